/*
 * Registers one shared overlay and routes static calls to it. OnCreate claims the instance and
 * hands its canvas to DeviceManager, OnStart switches the preloaded objects off again, and
 * OnDestroy withdraws both registrations. Caution and force-update messages share one dialog, so
 * each opening sets its texts and callbacks anew. Position conversions work by moving a single
 * reference rectangle and reading it back in the other coordinate system, which makes that
 * rectangle shared scratch state.
 */
#include "kit/ui/common_ui.h"

#include "kit/services/device_manager.h"
#include "kit/services/game_manager.h"
#include "kit/services/publish_manager.h"
#include "kit/ui/caution_screen.h"
#include "kit/ui/logo_screen.h"
#include "kit/ui/rate_app.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/device/device_info.h"
#include "platform/device/screen.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"

namespace kit {

namespace {

// Replaces the first {0} only: with the product name "Blocks", "Quit {0}?" becomes "Quit Blocks?".
// A head without the mark is returned unchanged.
std::string ExitHead(const std::string& productName) {
  std::string head = CommonUI::exitHead;
  const size_t at = head.find("{0}");
  if (at != std::string::npos) head.replace(at, 3, productName);
  return head;
}

// An unassigned or vanished entity is skipped, so optional fields need no check at the call sites.
void SetActive(const engine::Ref<engine::Entity>& entity, bool value) {
  if (engine::Entity* e = entity.Get()) e->SetActive(value);
}

}  // namespace

void CommonUI::Fields(engine::FieldVisitor& visit) {
  visit("canvasPosReference", canvasPosReference);
  visit("blind", blind);
  visit("logoScreen", logoScreen);
  visit("preloadObjects", preloadObjects);
  visit("cautionScreen", cautionScreen);
  visit("internetCautionScreen", internetCautionScreen);
  visit("rateAppScreen", rateAppScreen);
  visit("exitScreen", exitScreen);
  visit("useCameraSpace", useCameraSpace);
}

void CommonUI::OnCreate() {
  // A second instance switches itself off and leaves registered_ false, which makes its OnStart
  // and OnDestroy return early and keeps the live instance's registration intact.
  if (CommonUI* live = Instance(); live != nullptr && live != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance = this;
  registered_ = true;
  canvas_ = GetEntity().GetComponent<engine::Canvas>();
  canvasScaler_ = GetEntity().GetComponent<engine::CanvasScaler>();
  rectTrans_ = GetEntity().GetRectTransform();
  DeviceManager::SetCommonCanvas(rectTrans_.Get(), canvasScaler_.Get());
  if (LogoScreen* logo = logoScreen.Get()) {
    logo->GetEntity().SetActive(true);
  } else {
    engine::Log::Error("CommonUI: no logo screen is assigned");
  }
  for (auto& entry : preloadObjects) SetActive(entry, true);
  SetActive(blind, false);
}

void CommonUI::OnStart() {
  if (!registered_) return;
  for (auto& entry : preloadObjects) SetActive(entry, false);
  // The hook is optional; it has to be set before this point to reach the buttons, because they
  // are visited only once.
  if (AddPressFeedback)
    for (engine::Button* button : GetEntity().GetComponentsInChildren<engine::Button>(true))
      AddPressFeedback(button->GetEntity());
}

void CommonUI::OnDestroy() {
  // Only the instance that holds the registration may clear it; otherwise a rejected duplicate
  // would take the canvas away from DeviceManager while the live one still uses it.
  if (!registered_ || instance.Raw() != this) return;
  instance.Reset();
  DeviceManager::SetCommonCanvas(nullptr, nullptr);
}

engine::CanvasScaler* CommonUI::CanvasScaler() {
  CommonUI* self = Instance();
  return self != nullptr ? self->canvasScaler_.Get() : nullptr;
}

float CommonUI::CanvasHeight() {
  CommonUI* self = Instance();
  engine::CanvasScaler* scaler = CanvasScaler();
  if (self == nullptr || scaler == nullptr) return 0;
  const engine::Screen& screen = self->GetRuntime().Service<engine::Screen>();
  // For a 1080 by 1920 screen and a reference width of 720 this gives 1920 × 720 ÷ 1080 = 1280.
  // The casts keep the arithmetic in floating point.
  return static_cast<float>(screen.Height()) * scaler->GetReferenceResolution().x /
         static_cast<float>(screen.Width());
}

engine::Vec2 CommonUI::RectSize() {
  CommonUI* self = Instance();
  engine::RectTransform* rect = self != nullptr ? self->rectTrans_.Get() : nullptr;
  return rect != nullptr ? rect->GetSize() : engine::Vec2(0);
}

engine::Vec2 CommonUI::Size() {
  CommonUI* self = Instance();
  engine::RectTransform* rect = self != nullptr ? self->rectTrans_.Get() : nullptr;
  return rect != nullptr ? rect->GetSizeDelta() : engine::Vec2(0);
}

void CommonUI::ShowBlind() {
  if (CommonUI* self = Instance()) SetActive(self->blind, true);
}

void CommonUI::HideBlind() {
  if (CommonUI* self = Instance()) SetActive(self->blind, false);
}

CautionScreen* CommonUI::Dialog(const engine::Ref<CautionScreen>& dialog, const char* field) {
  CautionScreen* screen = dialog.Get();
  if (screen == nullptr) engine::Log::Error(std::string("CommonUI: no ") + field + " is assigned");
  return screen;
}

void CommonUI::ShowCautionScreen(const std::string& head, const std::string& body) {
  CommonUI* self = Instance();
  if (self == nullptr) return;
  // The null callbacks matter: they replace the force-update callback that an earlier opening may
  // have left in this same dialog, so OK merely closes it.
  if (CautionScreen* dialog = Dialog(self->cautionScreen, "cautionScreen"))
    dialog->Show(head, body, nullptr, nullptr, false);
}

void CommonUI::ShowAdCautionScreen() {
  if (Instance() == nullptr || !DeviceManager::InternetEnabled()) return;
  ShowCautionScreen(adCautionHead, adCautionBody);
}

void CommonUI::ShowInternetCautionScreen() {
  CommonUI* self = Instance();
  if (self == nullptr) return;
  if (CautionScreen* dialog = Dialog(self->internetCautionScreen, "internetCautionScreen"))
    dialog->Show("", "", nullptr, nullptr, false);
}

void CommonUI::ShowForceUpdateScreen() {
  CommonUI* self = Instance();
  if (self == nullptr) return;
  if (CautionScreen* dialog = Dialog(self->cautionScreen, "cautionScreen"))
    dialog->Show(forceUpdateHead, forceUpdateBody, &CommonUI::OnClickForceUpdateOkButton, nullptr,
                 false);
}

// Runs after the dialog has closed itself. Showing it again stores this same function as the OK
// callback, so every further OK goes through the same round.
void CommonUI::OnClickForceUpdateOkButton() {
  PublishManager::OpenProductPage();
  ShowForceUpdateScreen();
}

void CommonUI::ShowRateAppScreen(Action notNowAction) {
  CommonUI* self = Instance();
  if (self == nullptr) return;
  if (RateAppScreen* screen = self->rateAppScreen.Get()) {
    screen->Show(std::move(notNowAction));
  } else {
    engine::Log::Error("CommonUI: no rateAppScreen is assigned");
  }
}

void CommonUI::ShowExitScreen() {
  CommonUI* self = Instance();
  if (self == nullptr) return;
  if (CautionScreen* dialog = Dialog(self->exitScreen, "exitScreen")) {
    const std::string& product = self->GetRuntime().Service<engine::Device>().ProductName();
    // No has a null callback, so it just closes the dialog; only OK goes on to quit.
    dialog->Show(ExitHead(product), exitBody, &CommonUI::OnClickExitOkButton, nullptr, true);
  }
}

void CommonUI::OnClickExitOkButton() {
  GameManager::QuitApplication();
}

// Handles at most one dialog per key press, the first open one in this order. For the two cautions
// the back key counts as OK, so on a force-update message it opens the product page and brings the
// dialog back.
bool CommonUI::OnClickBackButton() {
  // Generic because it is given both CautionScreen and RateAppScreen pointers; null counts as
  // closed.
  auto open = [](auto* dialog) {
    return dialog != nullptr && dialog->GetEntity().IsActiveInHierarchy();
  };
  if (CautionScreen* dialog = internetCautionScreen.Get(); open(dialog)) {
    dialog->OnClickOkButton();
    return true;
  }
  if (CautionScreen* dialog = cautionScreen.Get(); open(dialog)) {
    dialog->OnClickOkButton();
    return true;
  }
  if (RateAppScreen* screen = rateAppScreen.Get(); open(screen)) {
    screen->OnClickBackButton();
    return true;
  }
  return false;
}

engine::RectTransform* CommonUI::Reference() {
  CommonUI* self = Instance();
  if (self == nullptr) return nullptr;
  engine::RectTransform* reference = self->canvasPosReference.Get();
  if (reference == nullptr) engine::Log::Error("CommonUI: no canvasPosReference is assigned");
  return reference;
}

// The transform hierarchy does the conversion: the reference is put at the world position and its
// anchored position is read back. Each call overwrites where the reference was, so nothing may
// rely on its place between calls.
engine::Vec2 CommonUI::ReferenceAt(engine::Vec3 world) {
  engine::RectTransform* reference = Reference();
  if (reference == nullptr) return engine::Vec2(0);
  reference->SetPosition(world);
  return reference->GetAnchoredPosition();
}

engine::Vec2 CommonUI::WorldToCanvasPos(engine::Vec3 worldPos) {
  CommonUI* self = Instance();
  if (self == nullptr) return engine::Vec2(0);
  // The camera is cached across calls and looked up again once the cached one is gone.
  if (mainCamera.Get() == nullptr) mainCamera = engine::Camera::Main(self->GetRuntime());
  engine::Camera* camera = mainCamera.Get();
  if (camera == nullptr) return engine::Vec2(0);
  return ReferenceAt(camera->WorldToScreenPoint(worldPos));
}

// The reverse of ReferenceAt: the anchored position is set and the resulting world position is
// read.
engine::Vec3 CommonUI::CanvasToWorldPos(engine::Vec2 canvasPos) {
  engine::RectTransform* reference = Reference();
  if (reference == nullptr) return engine::Vec3(0);
  reference->SetAnchoredPosition(canvasPos);
  return reference->GetPosition();
}

engine::Vec3 CommonUI::GetScreenPosByCanvasPos(engine::Vec2 canvasPos) {
  return CanvasToWorldPos(canvasPos);
}

engine::Vec2 CommonUI::GetCanvasPosByScreenPos(engine::Vec2 screenPos) {
  CommonUI* self = Instance();
  if (self == nullptr) return engine::Vec2(0);
  engine::Vec3 world(screenPos, 0);
  if (self->useCameraSpace) {
    engine::Canvas* canvas = self->canvas_.Get();
    engine::Camera* camera = canvas != nullptr ? canvas->GetWorldCamera() : nullptr;
    if (camera == nullptr) {
      engine::Log::Warning("CommonUI: the canvas has no camera; the screen point is used as it is");
    } else {
      // A screen point has no depth of its own; the plane distance supplies it, so the point lands
      // on the plane where the canvas is drawn. Without a camera the pixels are passed on with a
      // depth of 0.
      world = camera->ScreenToWorldPoint(engine::Vec3(screenPos, canvas->GetPlaneDistance()));
    }
  }
  return ReferenceAt(world);
}

engine::Vec2 CommonUI::GetStandardCanvasPos(engine::RectTransform& rectTrans) {
  CommonUI* self = Instance();
  engine::RectTransform* reference = Reference();
  if (self == nullptr || reference == nullptr) return engine::Vec2(0);
  engine::Canvas* canvas = rectTrans.GetEntity().GetComponentInParent<engine::Canvas>();
  // Under the element's canvas the anchored position is measured against that canvas's rectangle
  // instead of this one's. An element outside any canvas is measured from the reference's usual
  // parent.
  if (canvas != nullptr) reference->SetParent(&canvas->GetTransform(), true);
  reference->SetPosition(rectTrans.GetPosition());
  const engine::Vec2 result = reference->GetAnchoredPosition();
  // Has to be undone before returning: left under the other canvas, the reference would make later
  // conversions measure from there.
  reference->SetParent(self->rectTrans_.Get(), true);
  return result;
}

}  // namespace kit
