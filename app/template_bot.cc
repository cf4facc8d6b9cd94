/*
 * Plays the template game through the mouse, one decision per frame. ReadInput finds the main
 * scene, works out which screen shows, counts a level when play gives way to a win or fail screen,
 * and only then, if a strategy was configured, acts through Tap or Steer. Both share one finger,
 * kept in pressed_ and mouse_, so a press made by one has to be lifted before the other can press
 * anew.
 */
#include "app/template_bot.h"

#include <cmath>
#include <vector>

#include "kit/game/tap_point.h"
#include "kit/ui/joystick_input_manager.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include "template/main_scene.h"
#include "template/runner.h"

namespace longshot {
namespace {

// Asks for activity in the hierarchy, so a screen under a hidden parent does not count as shown.
bool Shown(kit::BaseScreen* screen) {
  return screen != nullptr && screen->GetEntity().IsActiveInHierarchy();
}

}  // namespace

bool TemplateBot::Configure(const std::string& strategy, std::optional<uint64_t>,
                            std::string& error) {
  if (strategy != "perfect") {
    error = "the template game's bot plays \"perfect\" only, not \"" + strategy + "\"";
    return false;
  }
  configured_ = true;
  return true;
}

std::string TemplateBot::Summary() const {
  if (!configured_) return "";
  return "the bot won " + std::to_string(wins_) + " and lost " + std::to_string(losses_) +
         " levels";
}

tmpl::MainScene* TemplateBot::FindMainScene() {
  // The scene found last is reused; the search through every scene's root entities runs only when
  // that reference is empty.
  if (tmpl::MainScene* main = main_.Get()) return main;
  auto& scenes = runtime_.Scenes();
  for (int i = 0; i < scenes.SceneCount(); ++i)
    for (engine::Entity* root : scenes.GetSceneAt(i).GetRootEntities())
      if (tmpl::MainScene* main = root->GetComponentInChildren<tmpl::MainScene>()) {
        main_.Reset(main);
        return main;
      }
  return nullptr;
}

TemplateBot::Screen TemplateBot::Showing(tmpl::MainScene& main) const {
  tmpl::Legacy::MainUI* ui = main.ui.Get();
  if (ui == nullptr) return Screen::None;
  // The order decides when several screens are active: an end screen wins over the play screen,
  // and that over the title.
  if (Shown(ui->WinScreen())) return Screen::Win;
  if (Shown(ui->FailScreen())) return Screen::Fail;
  if (Shown(ui->PlayScreen())) return Screen::Play;
  if (Shown(ui->TitleScreen())) return Screen::Title;
  return Screen::None;
}

void TemplateBot::ReadInput(engine::Runtime&) {
  tmpl::MainScene* main = FindMainScene();
  if (main == nullptr) return;
  const Screen now = Showing(*main);
  if (now != last_) {
    // Before the loop's first Init every screen may show at once: only a level's end counts.
    if (last_ == Screen::Play && (now == Screen::Win || now == Screen::Fail)) {
      const bool won = now == Screen::Win;
      ++(won ? wins_ : losses_);
      tmpl::World* world = main->world.Get();
      tmpl::Stage* stage = world != nullptr ? world->curStage.Get() : nullptr;
      std::string name = stage != nullptr ? stage->GetEntity().GetName() : "a level";
      // The suffix "(Clone)" has 7 characters.
      if (name.ends_with("(Clone)")) name.resize(name.size() - 7);  // the copy of the template
      engine::Log::Info(std::string("longshot: ") + (won ? "won " : "lost ") + name);
    }
    last_ = now;
    // The first frame of a screen counts as 0, so with kReadFrames at 40 the button is tapped on
    // the 41st frame.
    frames_ = 0;
  } else {
    ++frames_;
  }
  if (!configured_) return;
  tmpl::Legacy::MainUI* ui = main->ui.Get();
  switch (now) {
    case Screen::Title:
      if (frames_ >= kReadFrames) Tap(kit::TapPoint(runtime_, ui->TitleScreen()->startButton()));
      break;
    case Screen::Play:
      Steer(*main);
      break;
    case Screen::Win:
      // The finger may still hold the joystick from play; it is lifted so that the button gets a
      // press of its own.
      if (pressed_) Release();
      if (frames_ >= kReadFrames) Tap(kit::TapPoint(runtime_, ui->WinScreen()->nextButton()));
      break;
    case Screen::Fail:
      if (pressed_) Release();
      if (frames_ >= kReadFrames) Tap(kit::TapPoint(runtime_, ui->FailScreen()->nextButton()));
      break;
    case Screen::None:
      if (pressed_) Release();
      break;
  }
}

void TemplateBot::Tap(std::optional<engine::Vec2> point) {
  auto& input = runtime_.Service<engine::Input>();
  // A call that finds the finger down only lifts it, even without a point, so press and release
  // fall in different frames.
  if (pressed_) {
    Release();
    frames_ = 0;  // the next tap, if the screen stays, after another read
    return;
  }
  // Without a point to tap, frames_ is left alone and the next frame tries again.
  if (!point) return;
  mouse_ = *point;
  input.MoveMouse(mouse_);
  input.PressMouse(0, mouse_);
  pressed_ = true;
  ++taps_;
}

void TemplateBot::Release() {
  runtime_.Service<engine::Input>().ReleaseMouse(0, mouse_);
  pressed_ = false;
}

void TemplateBot::Steer(tmpl::MainScene& main) {
  tmpl::World* world = main.world.Get();
  tmpl::Stage* stage = world != nullptr ? world->curStage.Get() : nullptr;
  if (stage == nullptr) return;
  // A new level starts again at the first point of its own path.
  if (stage != stage_.Get()) {
    stage_.Reset(stage);
    nextPoint_ = 0;
  }
  tmpl::Runner* runner = runner_.Get();
  if (runner == nullptr) {
    auto& scenes = runtime_.Scenes();
    for (int i = 0; i < scenes.SceneCount() && runner == nullptr; ++i)
      for (engine::Entity* root : scenes.GetSceneAt(i).GetRootEntities())
        if ((runner = root->GetComponentInChildren<tmpl::Runner>()) != nullptr) break;
    if (runner == nullptr) return;
    runner_.Reset(runner);
  }
  engine::Entity* runnerEntity = &runner->GetEntity();
  engine::Transform* path = stage->GetTransform().Find("Path");
  // With no path or a runner not running, the stick is let go; the next press sets its centre
  // afresh.
  if (path == nullptr || runner->GetState() != tmpl::Runner::State::Running) {
    if (pressed_) Release();
    return;
  }
  const engine::Vec3 at = runnerEntity->GetTransform().GetPosition();
  engine::Vec3 toward{0, 0, 0};
  // Skips every point already within reach, possibly several in one frame, and never turns back.
  // The last point is never skipped, so the bot keeps heading for the goal. Height is left out of
  // the distance.
  while (nextPoint_ < path->GetChildCount()) {
    engine::Vec3 d = path->GetChild(nextPoint_)->GetPosition() - at;
    d.y = 0;
    const bool last = nextPoint_ + 1 == path->GetChildCount();
    if (glm::length(d) > kReachedDistance || last) {
      toward = d;
      break;
    }
    ++nextPoint_;
  }
  // Normalising a zero vector would give NaN; the stick stays as it was.
  if (glm::length(toward) < 1e-4f) return;
  toward = glm::normalize(toward);
  // The stick's up is the camera's forward on the ground, as the runner reads it.
  engine::Vec3 forward{0, 0, 1};
  if (kit::ChasingCameraUnit* camera = world->cameraUnit.Get())
    if (engine::Transform* cam = camera->CamTrans()) {
      engine::Vec3 f = cam->Forward();
      f.y = 0;
      if (glm::length(f) > 1e-4f) forward = glm::normalize(f);
    }
  // Forward (0, 0, 1) gives right (1, 0, 0), so a target along +x gives the stick (1, 0).
  const engine::Vec3 right{forward.z, 0, -forward.x};
  const engine::Vec2 stick(glm::dot(toward, right), glm::dot(toward, forward));
  auto& screen = runtime_.Service<engine::Screen>();
  auto& input = runtime_.Service<engine::Input>();
  // The first frame only presses, at the stick's centre; the pull away from it starts in the next
  // one.
  if (!pressed_) {
    stickCentre_ = {screen.Width() * 0.5f, screen.Height() * 0.25f};
    mouse_ = stickCentre_;
    input.MoveMouse(mouse_);
    input.PressMouse(0, mouse_);
    pressed_ = true;
    return;
  }
  // Past the stick's radius: full force.
  const float reach = screen.Width() * 0.25f;
  // On a 540x960 screen the centre is (270, 240) and the reach 135, so the stick (1, 0) puts the
  // mouse at (405, 240).
  mouse_ = stickCentre_ + stick * reach;
  input.MoveMouse(mouse_);
}

}  // namespace longshot
