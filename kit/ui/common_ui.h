// CommonUI: the kit's one overlay canvas for what every game shares — a
// full-screen blind, the start-up logo, objects shown once at start-up, the
// caution, no-internet, rate-app and quit dialogs, their share of the back key,
// and conversions between world, screen and canvas positions. It lives in the
// GameManager's tree; exactly one is registered. Every static does nothing (or
// answers zero, false or none) while no instance is registered.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/ui/base_screen.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class Camera;
class Canvas;
class CanvasScaler;
class Entity;
class RectTransform;
}  // namespace engine

namespace kit {

class CautionScreen;
class LogoScreen;
class RateAppScreen;

class CommonUI : public engine::Component {
 public:
  static constexpr const char* adCautionHead = "Is there no advertising?";
  static constexpr const char* adCautionBody = "Sorry, Ad inventory is missing";
  static constexpr const char* forceUpdateHead = "New version available";
  static constexpr const char* forceUpdateBody = "Please, update app to new version";
  // {0} stands for the app's product name.
  static constexpr const char* exitHead = "Quit {0}?";
  static constexpr const char* exitBody = "Would you like to quit the game?";

  static CommonUI* Instance() { return instance.Get(); }

  // A child of the own rectangle; its anchors and pivot set the origin of canvas positions.
  engine::Ref<engine::RectTransform> canvasPosReference;
  engine::Ref<engine::Entity> blind;
  engine::Ref<LogoScreen> logoScreen;
  // Switched on at creation and off before the first frame, so their own start-up work runs once.
  std::vector<engine::Ref<engine::Entity>> preloadObjects;
  engine::Ref<CautionScreen> cautionScreen;
  // Always shown without its head and body texts: its message is the template's.
  engine::Ref<CautionScreen> internetCautionScreen;
  engine::Ref<RateAppScreen> rateAppScreen;
  engine::Ref<CautionScreen> exitScreen;
  // The canvas is drawn by a camera: screen positions are projected to its plane.
  bool useCameraSpace = false;

  static engine::CanvasScaler* CanvasScaler();
  // Screen height × the scaler's reference width ÷ screen width.
  static float CanvasHeight();
  // The laid-out size of the own rectangle.
  static engine::Vec2 RectSize();
  // The own rectangle's size delta.
  static engine::Vec2 Size();

  // Gives one of the common UI's buttons the kit's press feedback (the shrink, the
  // click, a short buzz) unless it has its own; set where the kit's animations are
  // registered, and run on every button of the common UI when it starts.
  static inline std::function<void(engine::Entity& button)> AddPressFeedback;

  static void ShowBlind();
  static void HideBlind();
  static void ShowCautionScreen(const std::string& head, const std::string& body);
  // Only while the device reports network reachability.
  static void ShowAdCautionScreen();
  static void ShowInternetCautionScreen();
  // OK opens the store page and shows the dialog again: it never stays closed.
  static void ShowForceUpdateScreen();
  static void ShowRateAppScreen(Action notNowAction);
  static void ShowExitScreen();

  // The dialogs' share of the back key: the no-internet caution, then the
  // caution, then the rate-app flow. False when none of them is open.
  bool OnClickBackButton();

  // Where a world point shows, in canvas units from the reference's anchor;
  // (0, 0) while there is no main camera.
  static engine::Vec2 WorldToCanvasPos(engine::Vec3 worldPos);
  static engine::Vec3 CanvasToWorldPos(engine::Vec2 canvasPos);
  // Over a screen overlay canvas world and screen pixels coincide.
  static engine::Vec3 GetScreenPosByCanvasPos(engine::Vec2 canvasPos);
  static engine::Vec2 GetCanvasPosByScreenPos(engine::Vec2 screenPos);
  // An element of any canvas in the reference's anchored coordinates.
  static engine::Vec2 GetStandardCanvasPos(engine::RectTransform& rectTrans);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  static void OnClickForceUpdateOkButton();
  static void OnClickExitOkButton();
  // The registered instance's reference rectangle, or null (after a log line).
  static engine::RectTransform* Reference();
  static engine::Vec2 ReferenceAt(engine::Vec3 world);
  // The dialog, or null after a line naming the missing field.
  static CautionScreen* Dialog(const engine::Ref<CautionScreen>& dialog, const char* field);

  static inline engine::Ref<CommonUI> instance;
  static inline engine::Ref<engine::Camera> mainCamera;

  engine::Ref<engine::Canvas> canvas_;
  engine::Ref<engine::CanvasScaler> canvasScaler_;
  engine::Ref<engine::RectTransform> rectTrans_;
  bool registered_ = false;
};

}  // namespace kit
