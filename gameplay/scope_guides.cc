/*
 * Draws the arrows that point to living targets outside the view and the strip in which letting go
 * lowers the scope. Everything happens in the late update: the elements are built on the first
 * frame that has both a player and a stage, hidden while a result or dialog is up, and otherwise
 * refreshed from the camera and the target list. Arrows are pooled in arrows_, and arrowTargets_
 * runs parallel to it, so one index must mean the same arrow in both. The strip only displays the
 * state; PlayerController decides whether a release would lower the scope.
 */
#include "gameplay/scope_guides.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "camera/camera_behaviour.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/game_text.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/kit_dialogs.h"
#include "gameplay/player_controller.h"
#include "gameplay/stage_behaviour.h"
#include "gameplay/text_behaviour.h"
#include "gameplay/ui_parts.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/device/screen.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "spine/framework.h"

namespace sniper {

namespace {

// Borrows the alert's text as the font source for the labels; null when there is no interface or
// no alert.
const engine::Text* ContentFont() {
  InterfaceEventListener* ui = InterfaceEventListener::This.Get();
  return ui != nullptr && ui->m_alert ? ui->m_alert->Text() : nullptr;
}

bool Shown(const engine::Ref<engine::Entity>& e) {
  return e && e->IsActiveInHierarchy();
}

// Compares the entity's own flag rather than its state in the hierarchy, so a child under a hidden
// root is not set again every frame.
void SetShown(engine::Entity* e, bool show) {
  if (e != nullptr && e->IsActiveSelf() != show) e->SetActive(show);
}

}  // namespace

void ScopeGuides::OnCreate() {
  This = this;
}

void ScopeGuides::OnDestroy() {
  // Another instance may have taken over This by now, and its entry must stay.
  if (This.Get() == this) This = nullptr;
}

bool ScopeGuides::OutsideView(engine::Vec3 screenPoint, engine::Vec2 screenSize,
                              engine::Vec2 sideways, engine::Vec2& towards) {
  const engine::Vec2 centre = screenSize * 0.5f;
  const engine::Vec2 offset = engine::Vec2(screenPoint) - centre;
  // All three conditions must hold for a point to be in view, and the exact edge still counts as
  // inside. On a 1920 by 1080 screen the point (2000, 540) lies 1040 from the centre, more than
  // 960, so it is outside.
  if (screenPoint.z > 0 && std::abs(offset.x) <= centre.x && std::abs(offset.y) <= centre.y)
    return false;
  // The way across the view, taken from the eye rather than the projection, which mirrors a
  // point behind the eye; straight behind counts as below.
  towards = glm::length(sideways) > 1e-4f ? sideways : engine::Vec2(0, -1);
  return true;
}

void ScopeGuides::Build() {
  if (root_) return;
  root_ = ui_parts::MakeFull("ScopeGuides", GetEntity().GetTransform());
  const engine::Text* font = ContentFont();

  // Read once while building, so a later change of fLowerBand does not resize the strip. Used as
  // the upper anchor, 0.12 covers the lowest 12% of the root.
  const float band = PlayerController::This ? PlayerController::This->fLowerBand : 0.12f;
  band_ = ui_parts::Make("LowerBand", root_->GetTransform(), engine::Vec2(0, 0),
                         engine::Vec2(1, band), engine::Vec2(0), engine::Vec2(0));
  ui_parts::AddImage(*band_, engine::Color(0.05f, 0.07f, 0.1f, 0.55f));
  engine::Entity* label = ui_parts::MakeFull("Label", band_->GetTransform());
  ui_parts::AddLabel(*label, GameText::Get("scope.lower"), 44, engine::Color(1, 1, 1, 0.85f), font);
  band_->SetActive(false);
}

void ScopeGuides::OnLateUpdate() {
  // Without a player or a stage nothing is built, and elements made earlier are hidden.
  if (!PlayerController::This || !StageBehaviour::This) {
    if (root_) SetShown(root_.Get(), false);
    return;
  }
  Build();
  InterfaceEventListener* ui = InterfaceEventListener::This.Get();
  const bool over = InterfaceEventListener::IsSuccess() || InterfaceEventListener::IsFailed() ||
                    KitDialogs::SettingsViewOpen() || KitDialogs::DialogOpen();
  // Hiding the root hides arrows and strip together, so their own flags can stay as they are until
  // the view returns.
  SetShown(root_.Get(), !over);
  // Last among the interface's parts, so the scope's black does not cover them.
  engine::Transform& t = root_->GetTransform();
  const int last = static_cast<int>(t.GetParent()->GetChildCount()) - 1;
  if (t.GetSiblingIndex() != last) t.SetSiblingIndex(last);
  if (over) return;
  UpdateArrows(true);
  UpdateBand(ui != nullptr && Shown(ui->m_scope));
}

void ScopeGuides::UpdateArrows(bool show) {
  CameraBehaviour* camera = Framework::Camera();
  engine::Camera* lens = camera != nullptr ? camera->Get() : nullptr;
  auto& screen = GetRuntime().Service<engine::Screen>();
  const engine::Vec2 screenSize(static_cast<float>(screen.Width()),
                                static_cast<float>(screen.Height()));
  const engine::Vec2 area = root_->GetRectTransform()->GetSize();
  size_t used = 0;
  for (const auto& ref : HumanBehaviour::Humans) {
    HumanBehaviour* human = ref.Get();
    // Without a camera every target is skipped, and the loop at the end then hides all arrows.
    if (!show || lens == nullptr || human == nullptr || !human->IsLife() || !human->IsActive())
      continue;
    const engine::Vec3 hips = human->GetHipsPosition();
    const engine::Vec3 eye = lens->GetTransform().InverseTransformPoint(hips);
    engine::Vec2 towards;
    if (!OutsideView(lens->WorldToScreenPoint(hips), screenSize, engine::Vec2(eye), towards))
      continue;
    // A new arrow is made only when more targets are outside than the pool can serve. Both lists
    // grow together to keep their indices matched.
    if (used == arrows_.size()) {
      engine::Entity* arrow = ui_parts::Make(
          "Arrow" + std::to_string(used + 1), root_->GetTransform(), engine::Vec2(0.5f),
          engine::Vec2(0.5f), engine::Vec2(0), engine::Vec2(static_cast<float>(nArrowSize)));
      ui_parts::AddLabel(*arrow, "\u25B2", nArrowSize, arrowColor, ContentFont());
      arrows_.emplace_back(arrow);
      arrowTargets_.emplace_back();
    }
    engine::Entity* arrow = arrows_[used].Get();
    arrowTargets_[used] = human;
    ++used;
    // In the interface's own units, kept inside the screen by the inset.
    const engine::Vec2 d = glm::normalize(towards) * glm::length(area);
    // The floor of 1 keeps the half extents positive when the area is smaller than twice the
    // inset.
    const engine::Vec2 half = glm::max(area * 0.5f - engine::Vec2(fArrowInset), engine::Vec2(1));
    // Scales the direction until it meets the nearer edge. With an area of 1920 by 1080 and an
    // inset of 70, half is (890, 470); a diagonal d of about (1558, 1558) gives k = min(0.57,
    // 0.30), which puts the arrow at (470, 470) on the top edge. An axis with almost no movement
    // gets a huge factor, so the other one decides.
    const float k = std::min(std::abs(d.x) > 1e-4f ? half.x / std::abs(d.x) : 1e9f,
                             std::abs(d.y) > 1e-4f ? half.y / std::abs(d.y) : 1e9f);
    engine::RectTransform& rect = *arrow->GetRectTransform();
    rect.SetAnchoredPosition(d * k);
    // The glyph points up while an angle of 0 means right, hence the 90 degrees taken off: a
    // target to the right gives -90, one above gives 0.
    const float angle = glm::degrees(std::atan2(d.y, d.x)) - 90;
    rect.SetLocalEulerAngles(engine::Vec3(0, 0, angle));
    SetShown(arrow, true);
  }
  // Entries left over from a frame with more targets outside: with four arrows made and two used,
  // indices 2 and 3 are hidden and lose their target.
  for (size_t i = used; i < arrows_.size(); ++i) {
    SetShown(arrows_[i].Get(), false);
    arrowTargets_[i] = nullptr;
  }
}

void ScopeGuides::UpdateBand(bool scoped) {
  engine::Entity* band = band_.Get();
  if (band == nullptr) return;
  SetShown(band, scoped);
  if (!scoped) return;
  const bool lit = PlayerController::WouldLower();
  // The tutorial draws the eye to it.
  pulse_ += GetRuntime().GetTime().unscaledDeltaTime;
  // Swings between 0 and 1 about once a second (2π / 6 is roughly 1.05 s). It is 0 outside the
  // tutorial and while the strip is lit, which leaves the plain dark colour.
  const float glow =
      GameBehaviour::IsTutorial() && !lit ? 0.5f + 0.5f * std::sin(pulse_ * 6.0f) : 0.0f;
  if (auto* image = band->GetComponent<engine::Image>())
    image->SetColor(
        lit ? engine::Color(1, 0.62f, 0.1f, 0.8f)
            : engine::Color(0.05f + 0.5f * glow, 0.07f + 0.35f * glow, 0.1f, 0.55f + 0.2f * glow));
}

std::vector<engine::Entity*> ScopeGuides::ShownArrows() const {
  std::vector<engine::Entity*> shown;
  // Asks the hierarchy, so a hidden root gives an empty list even if the arrows' own flags are on.
  for (const auto& a : arrows_)
    if (a && a->IsActiveInHierarchy()) shown.push_back(a.Get());
  return shown;
}

HumanBehaviour* ScopeGuides::ArrowTarget(const engine::Entity* arrow) const {
  for (size_t i = 0; i < arrows_.size(); ++i)
    if (arrows_[i].Get() == arrow) return arrowTargets_[i].Get();
  return nullptr;
}

void RegisterScopeGuideComponents(engine::TypeRegistry& types) {
  types.Register<ScopeGuides>("ScopeGuides");
}

}  // namespace sniper
