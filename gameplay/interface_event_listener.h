// InterfaceEventListener: the in-game interface canvas's one listener. It holds
// every part of the interface and offers them to the game as static switches,
// so gameplay code never touches an interface element directly.
#pragma once

#include <string>
#include <vector>

#include "framework/framework_behaviour.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

namespace engine {
class Entity;
class Image;
class Text;
class TypeRegistry;
}  // namespace engine

namespace sniper {

class TextBehaviour;
class PreviewBehaviour;
class StageBehaviour;
class HumanBehaviour;

class InterfaceEventListener : public FrameworkBehaviour {
 public:
  static inline engine::Ref<InterfaceEventListener> This;

  engine::Ref<TextBehaviour> m_stageLabel;
  engine::Ref<engine::Entity> m_scope;
  engine::Ref<engine::Entity> m_PlayView;
  engine::Ref<engine::Entity> m_SuccessView;
  engine::Ref<engine::Entity> m_FailedView;
  engine::Ref<TextBehaviour> m_alert;
  std::vector<engine::Ref<engine::Entity>> Enemies;
  std::vector<engine::Ref<engine::Entity>> Bullets;
  // Found when created among the descendants, inactive ones included.
  engine::Ref<PreviewBehaviour> m_preview;
  engine::Ref<engine::Entity> m_status;
  engine::Ref<engine::Text> m_level_text;
  engine::Ref<engine::Text> m_status_text;
  // Its parent entity is the targets panel.
  engine::Ref<engine::Text> m_target_text;
  engine::Ref<engine::Entity> m_bullet;
  engine::Ref<engine::Image> m_status_bar;
  engine::Ref<engine::Entity> m_main;
  engine::Ref<engine::Entity> m_hint;
  engine::Ref<engine::Image> m_now_stage;
  engine::Ref<engine::Image> m_next_stage;
  engine::Ref<engine::Entity> m_tap_to_play;
  engine::Ref<engine::Entity> m_setting;
  engine::Ref<engine::Text> m_second;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnDestroy() override;

  // Every switch does nothing (or answers false / none) without a listener,
  // and skips an element that is not set.
  static void PlayView(bool value);
  static void Scope(bool value);
  // Then Status(value).
  static void Main(bool value);
  // true: the win sequence, once for each won stage (or round); false: hides the success view.
  static void Success(bool value);
  // Drops the queued steps of a win sequence (fade, hiding the view, the next stage), for
  // whoever moves on before they run.
  static void CancelSuccess();
  // true: hides the time label and shows the failure view; false: the reverse.
  static void Failed(bool value);
  // Shows the failure view with the reason under its title (its "Reason" line, where the view
  // has one); a plain Failed(true) leaves that line empty.
  static void FailedBy(const std::string& reason);
  static bool IsSuccess();
  static bool IsFailed();
  // An empty text changes nothing.
  static void Alert(const std::string& text);
  static void Alert(const char* text) { Alert(std::string(text)); }
  static void Alert(bool value);
  // Icon i is hidden when i < count (the shown icons count the targets left).
  static void SetEnemies(int count);
  // Icon i is shown when i < count.
  static void SetBullets(int count);
  // The row holds `count` bullets: the slots past them (the bullet and its empty case) are
  // hidden, so no spent case shows before the first shot.
  static void SetBulletSlots(int count);
  // "STAGE " + n.
  static void SetStageIndex(int n);
  // A stage label without a number (the tutorial's); the next SetStageIndex counts up from 1.
  static void SetStageTitle(const std::string& title);
  static PreviewBehaviour* Preview();
  static void Status(bool value);
  // Targets down / total.
  static void TargetInfo();
  // Shows or hides the targets panel.
  static void TargetInfo(bool value);
  static void Bullet(bool value);
  static void Hint(bool value);
  static void TapToPlay(bool value);
  static void Setting(bool value);
  // "MM:SS"-like: whole part, then the fraction as sixtieths, each two digits.
  static void Second(float f);

  // Message-queue forms.
  // Alert(bool) for a boxed bool in wParam; anything else is ignored.
  void funcAlert(const engine::Value& wParam, const engine::Value& lParam);
  // The boxed bool in wParam, or true when it is not a bool.
  void funcMain(const engine::Value& wParam, const engine::Value& lParam);
  void funcHint(const engine::Value& wParam, const engine::Value& lParam);
  void funcInactiveSuccessView(const engine::Value& wParam, const engine::Value& lParam);
  // A "ScreenFade" copy under the interface canvas.
  void funcScreenFade(const engine::Value& wParam, const engine::Value& lParam);

  // The text of Second(f), and the picture paths of the status panel.
  static std::string SecondText(float f);
  static std::string StageImagePath(int number);

 private:
  // The stage and round whose win sequence has been shown, until the game moves on.
  bool winShown_ = false;
  engine::Ref<StageBehaviour> wonStage_;
  engine::Ref<HumanBehaviour> wonRound_;
};

// Registers the interface component types (InterfaceEventListener, TextBehaviour,
// PreviewBehaviour, PreviewCamera, ScreenFadeBehaviour, objChubby, objDefaultScale).
void RegisterInterfaceComponents(engine::TypeRegistry& types);

}  // namespace sniper
