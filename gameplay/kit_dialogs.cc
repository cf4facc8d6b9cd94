#include "gameplay/kit_dialogs.h"

#include <cstdint>
#include <string>
#include <vector>

#include "camera/canvas_behaviour.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/stage_behaviour.h"
#include "gameplay/view_config.h"
#include "kit/services/access_manager.h"
#include "kit/services/game_manager.h"
#include "kit/ui/caution_screen.h"
#include "kit/ui/common_ui.h"
#include "kit/ui/logo_screen.h"
#include "kit/ui/rate_app.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/ui/graphic_raycaster.h"
#include "spine/main_ui.h"

namespace sniper {

namespace {

// An unset screen counts as closed, as does one under an inactive parent.
template <class Screen>
bool IsOpen(const engine::Ref<Screen>& screen) {
  const Screen* s = screen.Get();
  return s != nullptr && s->GetEntity().IsActiveInHierarchy();
}

bool IsShown(const engine::Ref<engine::Entity>& entity) {
  const engine::Entity* e = entity.Get();
  return e != nullptr && e->IsActiveInHierarchy();
}

// The stage number is passed in by value because the game may move on during the wait. Whether a
// dialog is open is asked only after the wait, in ShowRateNow.
engine::Routine OfferRateLater(int clearedStage) {
  co_await engine::WaitRealSeconds{KitDialogs::kRateDelaySeconds};
  if (KitDialogs::ShowRateNow())
    engine::Log::Info("KitDialogs: stage " + std::to_string(clearedStage) +
                      " cleared; the rate-app flow is offered");
  else
    engine::Log::Info(
        "KitDialogs: a dialog or the settings view is open; the rate-app flow waits "
        "for a later stage");
}

}  // namespace

// Works from its arguments alone; kFirstRateStage itself already qualifies.
bool KitDialogs::ShouldOfferRate(int clearedStageNumber, bool tutorial, bool offeredThisRun,
                                 bool rated) {
  return !tutorial && clearedStageNumber >= kFirstRateStage && !offeredThisRun && !rated;
}

void KitDialogs::OnStageWin() {
  if (Instance() == nullptr || kit::CommonUI::Instance() == nullptr) return;
  // A round won with targets left is no break in the stage.
  if (HumanBehaviour::IsLifes()) return;
  if (!ShouldOfferRate(GameBehaviour::GetStageNumber(), GameBehaviour::IsTutorial(), rateOffered,
                       kit::AccessManager::RateApp()))
    return;
  kit::GameManager::StartStaticTask(OfferRateLater(GameBehaviour::GetStageNumber()));
}

bool KitDialogs::ShowRateNow() {
  kit::CommonUI* ui = kit::CommonUI::Instance();
  if (ui == nullptr || ui->rateAppScreen.Get() == nullptr) return false;
  if (rateOffered || DialogOpen() || SettingsViewOpen()) return false;
  rateOffered = true;
  kit::CommonUI::ShowRateAppScreen(&KitDialogs::OnRateNotNow);
  return true;
}

void KitDialogs::OnRateNotNow() {
  engine::Log::Info("KitDialogs: the rate-app flow was put off; it is not offered again this run");
}

bool KitDialogs::OnBackButton() {
  // The settings view closes itself when the key comes up.
  return SettingsViewOpen() || DialogOpen() || !AtMainView();
}

bool KitDialogs::AtMainView() {
  InterfaceEventListener* l = InterfaceEventListener::This.Get();
  // The scope is up while a finger aims; the tutorial has no status panel, so the
  // scope, not the main panel, tells the views apart.
  if (l == nullptr || IsShown(l->m_scope)) return false;
  return !InterfaceEventListener::IsSuccess() && !InterfaceEventListener::IsFailed();
}

namespace {
// The settings views under the canvas, looked for again only when the hierarchy
// changed: the question is asked several times a frame, and a search of the whole
// interface was most of an aiming frame.
struct SettingsViews {
  engine::Ref<CanvasBehaviour> canvas;
  uint64_t version = 0;
  std::vector<ViewConfig*> views;
};
}  // namespace

bool KitDialogs::SettingsViewOpen() {
  CanvasBehaviour* canvas = MainUI::Canvas();
  if (canvas == nullptr) return false;
  static SettingsViews found;
  if (found.canvas.Get() != canvas || found.version != engine::Entity::StructureVersion()) {
    found.canvas = canvas;
    found.version = engine::Entity::StructureVersion();
    found.views.clear();
    canvas->GetEntity().GetComponentsInChildren(found.views, /*includeInactive=*/true);
  }
  for (ViewConfig* view : found.views)
    if (view->GetEntity().IsActiveInHierarchy()) return true;
  return false;
}

bool KitDialogs::DialogOpen() {
  kit::CommonUI* ui = kit::CommonUI::Instance();
  if (ui == nullptr) return false;
  return IsOpen(ui->exitScreen) || IsOpen(ui->cautionScreen) || IsOpen(ui->internetCautionScreen) ||
         IsOpen(ui->rateAppScreen);
}

bool KitDialogs::Covered() {
  kit::CommonUI* ui = kit::CommonUI::Instance();
  return ui != nullptr && (DialogOpen() || kit::LogoScreen::Active() || IsShown(ui->blind));
}

void KitDialogs::OnLateUpdate() {
  coveredLastFrame = Covered();
  // A dialog or the settings view over a stage holds its game time: nothing moves, no queued
  // step (the next stage after a win) runs beneath it.
  const bool hold = StageBehaviour::This && (DialogOpen() || SettingsViewOpen());
  if (hold != holding_) {
    holding_ = hold;
    kit::GameManager::Pause(hold);
  }
}

bool KitDialogs::HoldsGameTime() {
  KitDialogs* self = Instance();
  return self != nullptr && self->holding_;
}

bool KitDialogs::TakesTouch(engine::Vec2 point) {
  if (coveredLastFrame && Instance() != nullptr) return true;
  kit::CommonUI* ui = kit::CommonUI::Instance();
  if (ui == nullptr || !ui->GetEntity().IsActiveInHierarchy()) return false;
  auto* raycaster = ui->GetEntity().GetComponent<engine::GraphicRaycaster>();
  if (raycaster == nullptr) return false;
  std::vector<engine::RaycastResult> hits;
  raycaster->Raycast(point, hits);
  return !hits.empty();
}

void KitDialogs::ResetStatics() {
  rateOffered = false;
  coveredLastFrame = false;
}

void KitDialogs::OnCreate() {
  if (KitDialogs* live = Instance(); live != nullptr && live != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance = this;
  registered_ = true;
  kit::GameManager::BackButtonAction = &KitDialogs::OnBackButton;
}

void KitDialogs::OnDestroy() {
  if (!registered_) return;
  kit::GameManager::BackButtonAction = nullptr;
  coveredLastFrame = false;
  if (holding_) kit::GameManager::Pause(false);
  holding_ = false;
  if (instance.Raw() == this) instance.Reset();
}

void RegisterKitDialogComponents(engine::TypeRegistry& types) {
  types.Register<KitDialogs>("KitDialogs");
}

}  // namespace sniper
