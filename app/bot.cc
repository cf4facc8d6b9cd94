/*
 * Plays the game through its own input: on each frame ReadInput() looks at the game and presses,
 * moves or lifts one simulated finger. A state machine carries it: Idle answers dialogs, taps
 * buttons or starts a shot, Raising waits for the scope, and Aiming drags until Release() lets go.
 * Aiming is a feedback loop: Drag() moves the finger, later frames measure how the view answered,
 * and the learnt gain sizes the next drag. mouse_ and pressed_ mirror the finger, so they must
 * change together with every press, move and release. Configure() has to come first.
 */
#include "app/bot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "app/options.h"
#include "camera/camera_behaviour.h"
#include "camera/field_of_view_behaviour.h"
#include "camera/rotation_behaviour.h"
#include "camera/translate_behaviour.h"
#include "framework/declare.h"
#include "framework/screen_behaviour.h"
#include "gameplay/bullet_cam.h"
#include "gameplay/bystander_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/humanoid_node.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/player_controller.h"
#include "gameplay/stage_behaviour.h"
#include "gameplay/stage_score.h"
#include "input/touch_interface.h"
#include "input/user_interface.h"
#include "kit/game/tap_point.h"
#include "kit/ui/caution_screen.h"
#include "kit/ui/common_ui.h"
#include "kit/ui/logo_screen.h"
#include "kit/ui/rate_app.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/sdk/analytics.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include "spine/framework.h"

namespace longshot {
namespace {

// Frames in a row without any turn of the view, and with the controller at rest, after which the
// view counts as stopped.
constexpr int kStuckFrames = 20;
// A target moving less than this (metres a frame) is aimed at as if it stood still.
constexpr float kStillSpeed = 0.002f;
// A jump of more than this in one frame is a walker starting its walk over.
constexpr float kJumpMetres = 0.5f;

// Brings an angle into the range from -180 up to but not including 180, so that a difference of
// two Euler angles survives the step from 359 to 0. A turn from 359 to 1 comes in as -358: plus
// 180 is -178, the negative branch makes it 182, and the result is 2.
float Wrap180(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  return degrees - 180.0f;
}

// A layer outside 0 to 31 gives no bit at all instead of an undefined shift, so it simply drops
// out of the masks built for the raycasts.
int LayerBit(int layer) {
  return layer >= 0 && layer < 32 ? 1 << layer : 0;
}

engine::Transform* RawCamera(sniper::CameraBehaviour* camera) {
  return camera != nullptr ? camera->GetRawCameraTransform() : nullptr;
}

// The screen point the shot is cast through: the centre in whole pixels.
engine::Vec2 ShotPoint(engine::Runtime& runtime) {
  auto& screen = runtime.Service<engine::Screen>();
  return {static_cast<float>(screen.Width() / 2), static_cast<float>(screen.Height() / 2)};
}

void CollectButtons(engine::Entity& entity, std::vector<engine::Button*>& out) {
  for (engine::Button* b : entity.GetComponentsInChildren<engine::Button>(false)) out.push_back(b);
}

}  // namespace

// Takes "perfect", "miss" or "mixed:" with a probability after it, so "mixed:0.7" aims to hit in
// about seven shots of ten. Only a mixed plan sets the chances for the hint, the settings and NEXT
// here; the other two keep the defaults of BotPlan.
std::optional<BotPlan> ParseBotPlan(const std::string& text) {
  if (text == "perfect") return BotPlan{BotStrategy::Perfect, 1};
  if (text == "miss") return BotPlan{BotStrategy::Miss, 0};
  if (text.rfind("mixed:", 0) != 0) return std::nullopt;
  double p = -1;
  // Written as a negated range test so that a NaN is refused too, since it fails both comparisons.
  if (!ParseNumber(std::string_view(text).substr(6), p) || !(p >= 0 && p <= 1)) return std::nullopt;
  BotPlan plan{BotStrategy::Mixed, p};
  plan.hintChance = 0.5;
  plan.settingsChance = 0.2;
  plan.nextChance = 0.5;
  return plan;
}

// Looks through the loaded scenes first and the persistent one after them. A button of the right
// name without a tap point is passed over, so another of the same name can still answer. An empty
// result thus means either that there is no such button or that none can be tapped at the moment;
// the callers look again on a later frame.
std::optional<engine::Vec2> ButtonPoint(engine::Runtime& runtime, const std::string& name) {
  std::vector<engine::Button*> buttons;
  auto& scenes = runtime.Scenes();
  for (int i = 0; i < scenes.SceneCount(); ++i)
    for (engine::Entity* root : scenes.GetSceneAt(i).GetRootEntities())
      CollectButtons(*root, buttons);
  for (engine::Entity* root : scenes.PersistentScene().GetRootEntities())
    CollectButtons(*root, buttons);
  for (engine::Button* button : buttons) {
    if (button->GetEntity().GetName() != name) continue;
    if (std::optional<engine::Vec2> point = kit::TapPoint(runtime, button)) return point;
  }
  return std::nullopt;
}

// Measures from the hips as projected on the screen, skipping targets that are dead, inactive or
// behind the camera. The strict comparison keeps the earlier one in Humans on a tie. The result is
// empty without a camera as well as without a target in front of it.
std::optional<TargetSight> NearestTargetSight(engine::Runtime& runtime) {
  sniper::CameraBehaviour* camera = sniper::Framework::Camera();
  engine::Camera* lens = camera != nullptr ? camera->Get() : nullptr;
  if (lens == nullptr) return std::nullopt;
  const engine::Vec2 centre = ShotPoint(runtime);
  std::optional<TargetSight> best;
  for (const engine::Ref<sniper::HumanBehaviour>& ref : sniper::HumanBehaviour::Humans) {
    sniper::HumanBehaviour* h = ref.Get();
    if (h == nullptr || !h->IsLife() || !h->IsActive()) continue;
    const engine::Vec3 p = lens->WorldToScreenPoint(h->GetHipsPosition());
    if (!(p.z > 0)) continue;
    const engine::Vec2 seen(p.x, p.y);
    if (!best || glm::length(seen - centre) < glm::length(best->target - centre))
      best = TargetSight{seen, centre, lens->GetFieldOfView()};
  }
  return best;
}

// Inactive targets count here as long as they live, unlike in NearestTargetSight() and
// ChooseTarget(), which also ask for IsActive().
int LivingTargets() {
  return static_cast<int>(std::count_if(sniper::HumanBehaviour::Humans.begin(),
                                        sniper::HumanBehaviour::Humans.end(),
                                        [](const engine::Ref<sniper::HumanBehaviour>& h) {
                                          return h.Get() != nullptr && h->IsLife();
                                        }));
}

Bot::Bot(engine::Runtime& runtime) : runtime_(runtime) {}

// Resets the state machine but not the counters, the queued taps or a finger that is down, so call
// Stop() first when a shot may be in progress. Without a seed the random sequence goes on from
// where it was.
void Bot::Configure(BotPlan plan, std::optional<uint64_t> seed) {
  plan_ = plan;
  if (seed) random_.Seed(*seed);
  configured_ = true;
  state_ = State::Idle;
  frames_ = 0;
}

// On an unknown strategy only error is written; the plan and the state stay as they were.
bool Bot::Configure(const std::string& strategy, std::optional<uint64_t> seed, std::string& error) {
  auto plan = ParseBotPlan(strategy);
  if (!plan) {
    error = "unknown bot strategy \"" + strategy + "\"";
    return false;
  }
  Configure(*plan, seed);
  return true;
}

// Meant to be polled: the first call that finds enough completed stages stores the time in
// roundsDoneAt_, where a negative value means not yet. After that it is done as soon as a stage
// start was sent later than the last completion, or when kAfterLastStageSeconds have passed
// without one.
bool Bot::RoundsDone(engine::Runtime& runtime, int rounds) {
  using engine::ProgressionStatus;
  const auto& analytics = runtime.Service<engine::Analytics>();
  if (static_cast<int>(analytics.SentCount(ProgressionStatus::Complete)) < rounds) return false;
  const bool startedAfter = analytics.LastSent(ProgressionStatus::Start) >
                            analytics.LastSent(ProgressionStatus::Complete);
  const double now = runtime.GetTime().time;
  if (roundsDoneAt_ < 0) roundsDoneAt_ = now;
  return startedAfter || now - roundsDoneAt_ >= kAfterLastStageSeconds;
}

// Empty while the bot is not configured, and therefore also after Stop(), so read it before
// stopping.
std::string Bot::Summary() const {
  if (!configured_) return "";
  return "the bot fired " + std::to_string(ShotsFired()) + " shots (" +
         std::to_string(AimedShots()) + " aimed) and tapped restart " +
         std::to_string(RestartTaps()) + " times, hint " + std::to_string(HintTaps()) +
         " times, settings " + std::to_string(SettingsVisits()) + " times, next " +
         std::to_string(NextTaps()) + " times, and answered " + std::to_string(DialogAnswers()) +
         " dialogs; it won " + StarsSummary();
}

// Stages won with 3, 2 and 2 stars and one skip give "3 stages with 7 stars: 3 2 2; skipped the
// bullet cam 1 times".
std::string Bot::StarsSummary() const {
  std::string stars;
  int total = 0;
  for (int n : StarsWon()) {
    stars += " " + std::to_string(n);
    total += n;
  }
  return std::to_string(StarsWon().size()) + " stages with " + std::to_string(total) +
         " stars:" + stars + "; skipped the bullet cam " + std::to_string(BulletCamSkips()) +
         " times";
}

// Runs exactly one state a frame. frames_ goes up before the handler runs, so a state entered with
// frames_ at 0 sees 1 on its first turn. Because a press only sets the next state, its release
// comes on a later frame and the game sees the two apart.
void Bot::ReadInput(engine::Runtime&) {
  if (!configured_) return;
  ++frames_;
  switch (state_) {
    case State::Idle:
      Idle();
      break;
    case State::Raising:
      Raising();
      break;
    case State::Aiming:
      Aiming();
      break;
    case State::Restarting:
      Restarting();
      break;
    case State::Tapping:
      Tapping();
      break;
    case State::AfterRestart:
      // Wait for the failure view to go. If it is still there after kRestartRetryFrames the tap is
      // taken as lost, and Idle() will read the view and press Restart again.
      if (!sniper::InterfaceEventListener::IsFailed() || frames_ > kRestartRetryFrames) {
        state_ = State::Idle;
        frames_ = 0;
      }
      break;
  }
}

// The order of the checks is a priority: dialogs, bullet cam, failure, success, queued taps, and a
// new shot only when none of these claims the frame and the camera rests. Each branch that presses
// returns at once, so a frame never carries two presses.
void Bot::Idle() {
  if (AnswerKitDialogs()) return;
  // The last kill's moment: watched a while, then tapped away.
  if (sniper::BulletCam::Running()) {
    if (++bulletCamFrames_ < kWatchBulletCamFrames) return;
    bulletCamFrames_ = 0;
    ++bulletCamSkips_;
    tapping_ = "BulletCam";
    mouse_ = ShotPoint(runtime_);
    runtime_.Service<engine::Input>().PressMouse(0, mouse_);
    pressed_ = true;
    state_ = State::Tapping;
    frames_ = 0;
    return;
  }
  bulletCamFrames_ = 0;
  if (!sniper::UserInterface::active) return;
  if (sniper::InterfaceEventListener::IsFailed()) {
    // Taps queued before the failure would otherwise hold up the bot after the restart while it
    // waits for their buttons.
    taps_.clear();
    // The counter goes back to 0 only when the button is found, so once the reading time is over
    // the search is repeated on every frame.
    if (++failedFrames_ < kReadFailureFrames) return;
    if (auto point = ButtonPoint(runtime_, "Restart")) {
      failedFrames_ = 0;
      mouse_ = *point;
      runtime_.Service<engine::Input>().PressMouse(0, mouse_);
      pressed_ = true;
      state_ = State::Restarting;
      frames_ = 0;
    }
    return;
  }
  failedFrames_ = 0;
  if (sniper::InterfaceEventListener::IsSuccess()) {
    // Read once per success view: tap NEXT, or wait for the stage to move on by itself.
    if (!successSeen_) {
      successSeen_ = true;
      starsWon_.push_back(sniper::StageScore::Stars());
      taps_.clear();
      if (plan_.nextChance > 0 && random_.Value() < plan_.nextChance) taps_.push_back("Next");
    }
    TapQueued();
    return;
  }
  // Makes the block above run again for the next success view.
  successSeen_ = false;
  NewStageChoices();
  // The wish stays set until the hint button is really showing, and then goes ahead of any
  // settings taps already queued.
  if (hintWanted_ && sniper::InterfaceEventListener::This &&
      sniper::InterfaceEventListener::This->m_hint &&
      sniper::InterfaceEventListener::This->m_hint->IsActiveInHierarchy()) {
    hintWanted_ = false;
    taps_.insert(taps_.begin(), "Hint");
  }
  if (TapQueued()) return;
  if (sniper::PlayerController::This.Get() == nullptr || !sniper::HumanBehaviour::IsLifes() ||
      sniper::PlayerBehaviour::Lifes() <= 0)
    return;
  if (!RigAtRest()) return;
  StartShot();
}

// stage_ remembers the stage object last decided on, so the dice are rolled once for each object
// and a hint wished for on the previous one is dropped. The chance is tested before
// random_.Value(), so a plan with a chance of 0 draws no number and its random sequence is not
// shifted.
void Bot::NewStageChoices() {
  sniper::StageBehaviour* stage = sniper::StageBehaviour::This.Get();
  if (stage == nullptr || stage_.Get() == stage) return;
  stage_ = stage;
  hintWanted_ = false;
  if (plan_.settingsChance > 0 && random_.Value() < plan_.settingsChance) {
    // A look at the settings: flip the vibration switch and keep it.
    taps_ = {"Setting", "NotVibration", "Save"};
  }
}

// Returns true while the queue claims the frame, whether it pressed or is still waiting, and false
// only when it is empty. A timeout drops just the front name and restarts the count, so in the
// queue of Setting, NotVibration and Save each button gets its own full wait.
bool Bot::TapQueued() {
  if (taps_.empty()) return false;
  auto point = ButtonPoint(runtime_, taps_.front());
  if (!point) {
    if (++tapWaitFrames_ > kButtonTimeoutFrames) {
      engine::Log::Warning("bot: the button \"" + taps_.front() + "\" never showed");
      taps_.erase(taps_.begin());
      tapWaitFrames_ = 0;
    }
    // Waiting for the button: nothing else is done meanwhile.
    return true;
  }
  tapWaitFrames_ = 0;
  tapping_ = taps_.front();
  taps_.erase(taps_.begin());
  mouse_ = *point;
  runtime_.Service<engine::Input>().PressMouse(0, mouse_);
  pressed_ = true;
  state_ = State::Tapping;
  frames_ = 0;
  return true;
}

// Second half of a tap: lifts the finger at the point where the earlier frame pressed it. tapping_
// names what was pressed, and the counters are raised here, when the tap is complete; names
// without a counter here are counted where they are pressed.
void Bot::Tapping() {
  runtime_.Service<engine::Input>().ReleaseMouse(0, mouse_);
  pressed_ = false;
  if (tapping_ == "Hint") ++hintTaps_;
  if (tapping_ == "Setting") ++settingsVisits_;
  if (tapping_ == "Next") ++nextTaps_;
  tapping_.clear();
  state_ = State::Idle;
  frames_ = 0;
}

// Returns true when the logo or a dialog claims the frame, so Idle() does nothing else. Dialogs
// are looked at in a fixed order and only the first open one is answered, after it has been up for
// kReadDialogFrames.
bool Bot::AnswerKitDialogs() {
  // The start-up logo covers the game: a player waits for it, then takes in the view.
  if (kit::LogoScreen::Active()) {
    // Refilled on every frame the logo is up, so the countdown below starts only once it has gone.
    afterLogoFrames_ = kReadDialogFrames;
    return true;
  }
  if (afterLogoFrames_ > 0) {
    --afterLogoFrames_;
    return true;
  }
  kit::CommonUI* ui = kit::CommonUI::Instance();
  auto open = [](const auto& screen) {
    return screen.Get() != nullptr && screen->GetEntity().IsActiveInHierarchy();
  };
  const char* answer = nullptr;
  if (ui == nullptr) {
    answer = nullptr;
  } else if (open(ui->rateAppScreen)) {
    answer = "NotNow";
  } else if (open(ui->internetCautionScreen) || open(ui->cautionScreen)) {
    answer = "OK";
  } else if (open(ui->exitScreen)) {
    // The exit screen gets no answer: the bot holds still until it closes.
    dialogFrames_ = 0;
    return true;
  }
  if (answer == nullptr) {
    dialogFrames_ = 0;
    return false;
  }
  if (++dialogFrames_ < kReadDialogFrames) return true;
  if (auto point = ButtonPoint(runtime_, answer)) {
    dialogFrames_ = 0;
    ++dialogAnswers_;
    tapping_ = answer;
    mouse_ = *point;
    runtime_.Service<engine::Input>().PressMouse(0, mouse_);
    pressed_ = true;
    state_ = State::Tapping;
    frames_ = 0;
  }
  return true;
}

// Picks a free point, presses there and clears what the last aim learnt. If no point is free it
// returns false before changing anything, and Idle() tries again next frame. The target looked up
// here only decides on which side the finger starts; for a new shot target_ is cleared and
// Aiming() chooses again with the scope up.
bool Bot::StartShot() {
  std::optional<engine::Vec2> towards;
  if (sniper::HumanBehaviour* target = regrip_ ? target_.Get() : ChooseTarget()) {
    if (auto seen = OnScreen(*target)) towards = *seen - ShotPoint(runtime_);
  }
  auto point = FreePressPoint(towards);
  if (!point) return false;
  // After a regrip the same shot goes on.
  if (!regrip_) {
    // Rolled once for a shot. A regrip skips this, since a second roll would change the odds given
    // by hitProbability.
    aimed_ = plan_.strategy == BotStrategy::Perfect ||
             (plan_.strategy == BotStrategy::Mixed && random_.Value() < plan_.hitProbability);
    target_ = nullptr;
  }
  regrip_ = false;
  mouse_ = *point;
  runtime_.Service<engine::Input>().PressMouse(0, mouse_);
  pressed_ = true;
  state_ = State::Raising;
  frames_ = 0;
  stuckFrames_ = 0;
  awaySign_ = 1;
  awaitingResponse_ = false;
  // A gain of 0 means not yet measured, which makes AimAt() try that axis before it relies on it.
  gain_ = {0, 0};
  // The view is expected to turn the way of the drag, so a target moves against it.
  probeSign_ = {-1, -1};
  seenFrames_ = 0;
  // arrivalFrame_ is a value of frames_, which starts again from 0 here and once more when aiming
  // begins, so one from an earlier grip would point at the wrong moment. -1 means no meeting is
  // planned.
  arrivalFrame_ = -1;
  leadFrames_ = 0;
  return true;
}

// Touch slot 0 belonging to the player controller is the proof that the press was taken as an aim.
// It gets three frames to show that; after them the finger is lifted and Idle() starts over.
void Bot::Raising() {
  sniper::PlayerController* controller = sniper::PlayerController::This.Get();
  sniper::tagTouch* slot = sniper::TouchInterface::GetTouch(0);
  bool taken = controller != nullptr && slot != nullptr && slot->Is(controller);
  if (!taken) {
    // The press was refused (or lost behind the gate): lift the finger and look again.
    if (frames_ > 3) {
      runtime_.Service<engine::Input>().ReleaseMouse(0, mouse_);
      pressed_ = false;
      state_ = State::Idle;
      frames_ = 0;
    }
    return;
  }
  sniper::CameraBehaviour* camera = sniper::Framework::Camera();
  // The scope is up once the view has stopped zooming and turning.
  if ((frames_ > 2 && RigAtRest()) || frames_ > kPressTimeoutFrames) {
    // The first two frames are not trusted above, because a rig that has not begun to move looks
    // the same as one that has finished. The angles are stored now so that the first frame of
    // Aiming() has something true to compare with.
    state_ = State::Aiming;
    frames_ = 0;
    if (engine::Transform* raw = RawCamera(camera)) lastAngles_ = raw->GetLocalEulerAngles();
  }
}

// Keeps the books on how the view moves, then hands over to AimAt() or AimAway(). Losing the
// touch, the camera or the last target, or a failed stage, ends the aim through Release().
void Bot::Aiming() {
  sniper::PlayerController* controller = sniper::PlayerController::This.Get();
  sniper::tagTouch* slot = sniper::TouchInterface::GetTouch(0);
  if (controller == nullptr || slot == nullptr || !slot->Is(controller) ||
      sniper::InterfaceEventListener::IsFailed()) {
    Release();
    return;
  }
  sniper::CameraBehaviour* camera = sniper::Framework::Camera();
  engine::Transform* raw = RawCamera(camera);
  if (raw == nullptr) {
    Release();
    return;
  }
  engine::Vec3 angles = raw->GetLocalEulerAngles();
  bool moved = glm::length(engine::Vec3(Wrap180(angles.x - lastAngles_.x),
                                        Wrap180(angles.y - lastAngles_.y), 0)) > 1e-4f;
  // Learns how far the finger must go for kStepDegrees once the controller has come to rest. If
  // measureDrag_ is 40 pixels and the view turned 2 degrees, stepPixels_ becomes kStepDegrees *
  // 20. Setting measureDrag_ to 0 lets Drag() begin the next measurement.
  if (measureDrag_ > 0 && !controller->IsEnabled()) {
    const float turned = glm::length(
        engine::Vec2(Wrap180(angles.x - measureFrom_.x), Wrap180(angles.y - measureFrom_.y)));
    // A drag the boundary refused tells nothing.
    if (turned > 1e-3f) stepPixels_ = kStepDegrees * measureDrag_ / turned;
    measureDrag_ = 0;
  }
  stuckFrames_ = moved || controller->IsEnabled() ? 0 : stuckFrames_ + 1;
  lastAngles_ = angles;

  if (aimed_) {
    sniper::HumanBehaviour* target = target_.Get();
    // A new target starts with seenFrames_ at 0, which marks the positions in track_ as worthless:
    // they belong to the previous one, and a prediction mixing both would point nowhere.
    if (target == nullptr || !target->IsLife() || !target->IsActive()) {
      target = ChooseTarget();
      target_ = target;
      seenFrames_ = 0;
      arrivalFrame_ = -1;
      leadFrames_ = 0;
    }
    if (target == nullptr) {
      Release();
      return;
    }
    AimAt(*target);
  } else {
    AimAway();
  }
}

// One turn of the feedback loop: find the point to aim at, learn from the last drag, then fire,
// wait or drag again. gain_ holds, for each axis, how many pixels the aimed point moves on the
// screen for one pixel of finger travel; it may be negative.
void Bot::AimAt(sniper::HumanBehaviour& target) {
  sniper::PlayerController* controller = sniper::PlayerController::This.Get();
  bool moving = false;
  // Has to run on every frame, also on those that return early below, because it records the
  // target's position and Predict() takes the records to be one frame apart.
  const engine::Vec3 aimWorld = AimWorldPoint(target, moving);
  bool anything = false;
  sniper::HumanBehaviour* under = UnderCrosshair(anything);
  // A moving target is shot the moment it is under the crosshair.
  if (moving && under == &target) {
    Release();
    return;
  }
  // Each drag is watched to its end before the next: the view follows it over a moment.
  if (controller->IsEnabled()) return;
  const engine::Vec2 centre = ShotPoint(runtime_);
  std::optional<engine::Vec2> seen = OnScreen(aimWorld);
  if (!seen) {
    // Behind the view: turn that way at full speed.
    Drag({MaxStepPixels(), 0});
    return;
  }
  if (awaitingResponse_) {
    awaitingResponse_ = false;
    // Measured on the point the drag was made for, so the target's own walk is left out.
    const engine::Vec2 moved = OnScreen(dragWorld_).value_or(seenBeforeDrag_) - seenBeforeDrag_;
    for (int axis = 0; axis < 2; ++axis) {
      // Too small a move to divide by, which also leaves out the axis that was not dragged.
      // Otherwise a drag of 2 pixels that shifted the point by -6 gives a gain of -3.
      if (std::abs(lastDrag_[axis]) < 0.05f) continue;
      const float g = moved[axis] / lastDrag_[axis];
      // A drag the view did not follow (the boundary) teaches nothing about the response;
      // a first try that went nowhere is tried the other way.
      if (std::abs(g) > 0.01f)
        gain_[axis] = g;
      else if (gain_[axis] == 0)
        probeSign_[axis] = -probeSign_[axis];
    }
  }
  const engine::Vec2 error = centre - *seen;
  const float miss = glm::length(error);
  // A still target is shot only with the crosshair on it. At first the aim must also be within
  // kAimedPixels of the chosen point; once the view is stuck or the time is up, any part of the
  // body will do.
  if (!moving && under == &target &&
      (miss < kAimedPixels || stuckFrames_ > kStuckFrames || frames_ > kAimTimeoutFrames)) {
    Release();
    return;
  }
  if (frames_ > (moving ? 4 : 2) * kAimTimeoutFrames) {
    // The target cannot be reached from here (outside the boundary, behind cover).
    Release();
    return;
  }
  // Close enough to stop dragging. A moving target is left to walk into the crosshair, and a still
  // one behind cover waits here until one of the limits above ends it.
  if (miss < (moving ? 1.0f : 0.25f)) return;
  engine::Vec2 drag(0, 0);
  // Not yet known: a small try along one axis at a time shows which way and how far the
  // view goes (a try along both would be refused whole at the boundary).
  int probe = -1;
  for (int axis = 0; axis < 2; ++axis)
    if (gain_[axis] == 0 && std::abs(error[axis]) >= 0.25f &&
        (probe < 0 || std::abs(error[axis]) > std::abs(error[probe])))
      probe = axis;
  if (probe >= 0) {
    // A try of one pixel. With probeSign_ at -1 and the point needing to go +30, the finger moves
    // by -1; if nothing happens the sign is turned for the next try.
    drag[probe] = probeSign_[probe] * (error[probe] > 0 ? 1.0f : -1.0f);
  } else {
    for (int axis = 0; axis < 2; ++axis) {
      if (std::abs(error[axis]) < 0.25f) continue;
      // A little short of the whole way: the response changes near a target.
      drag[axis] = 0.8f * error[axis] / gain_[axis];
    }
  }
  // Drag() may shorten the step, so the gain has to be worked out from what it returns and not
  // from what was asked for.
  lastDrag_ = Drag(drag, kMaxAimStepPixels);
  seenBeforeDrag_ = *seen;
  dragWorld_ = aimWorld;
  awaitingResponse_ = true;
}

// Gives the point to hold the crosshair on: a part of the body when the target stands, a meeting
// point on its way when it walks. track_ is a ring of hip positions with trackHead_ at the newest,
// and seenFrames_ tells how many of them count.
engine::Vec3 Bot::AimWorldPoint(sniper::HumanBehaviour& target, bool& moving) {
  const engine::Vec3 hips = target.GetHipsPosition();
  const int size = static_cast<int>(track_.size());
  if (seenFrames_ > 0 && glm::length(hips - track_[trackHead_]) > kJumpMetres) {
    // The walk started over: what was learnt of it no longer holds.
    seenFrames_ = 0;
    arrivalFrame_ = -1;
  }
  trackHead_ = (trackHead_ + 1) % size;
  track_[trackHead_] = hips;
  ++seenFrames_;
  // Compares positions up to 10 frames apart, so at full span the hips must have moved more than
  // 0.02 metres to count as walking. With fewer than three sightings the target is taken to stand.
  const int span = std::min(seenFrames_ - 1, 10);
  const engine::Vec3 recent = track_[(trackHead_ - span + size) % size];
  moving = span >= 2 && glm::length(hips - recent) > kStillSpeed * static_cast<float>(span);
  if (!moving) {
    arrivalFrame_ = -1;
    return AimPoint(target);
  }
  // Watched long enough to tell its way: wait for it ahead; until then follow it.
  if (!Predict(0)) return AimPoint(target);
  // Waited for too long past the meeting: wait farther ahead.
  if (arrivalFrame_ >= 0 && frames_ > arrivalFrame_ + 30) {
    // Forget the missed meeting and double the lead, which goes 90, 180, 360 and then stays at
    // 480.
    arrivalFrame_ = -1;
    leadFrames_ = std::min(leadFrames_ * 2, 480);
  }
  if (arrivalFrame_ < 0) {
    if (leadFrames_ <= 0) leadFrames_ = 90;
    // The first meeting point ahead where some part of the body shows.
    auto* headNode = target.GetEntity().GetComponentInChildren<sniper::HumanoidHead>();
    const engine::Vec3 head =
        headNode != nullptr ? headNode->GetPosition() : hips + engine::Vec3(0, 0.6f, 0);
    const bool headFirst = plan_.strategy == BotStrategy::Perfect;
    // Parts of the body as offsets from the hips, in order of preference, so that they can be
    // added to any predicted hip position.
    const engine::Vec3 offsets[] = {headFirst ? head - hips : engine::Vec3(0),
                                    0.45f * (head - hips),
                                    headFirst ? engine::Vec3(0) : head - hips};
    int lead = leadFrames_;
    waitOffset_ = offsets[0];
    // Cover that travels with the target (a gondola's side) hides the same part later as
    // now: a part seen now is preferred.
    bool seenNow[3] = {};
    bool anySeen = false;
    // The inner assignment fills seenNow for all three parts. If none can be seen now, anySeen
    // stays false and the loop below accepts any part that will be clear later.
    for (int i = 0; i < 3; ++i) anySeen |= seenNow[i] = Visible(target, hips + offsets[i]);
    // Starting from a lead of 90 the tries look 90, 135, 202, 303, 454 and 681 frames ahead, and
    // stop at the first with a clear line to some part.
    for (int tries = 0; tries < 6; ++tries) {
      bool found = false;
      for (int i = 0; i < 3; ++i) {
        const engine::Vec3& o = offsets[i];
        if ((seenNow[i] || !anySeen) && ClearTo(*Predict(lead) + o)) {
          waitOffset_ = o;
          found = true;
          break;
        }
      }
      if (found) break;
      lead += lead / 2;
    }
    arrivalFrame_ = frames_ + lead;
  }
  // Predict() surely has a value here, since that depends only on seenFrames_, already checked.
  // The lead shrinks by one each frame while the target comes one frame nearer, so the point stays
  // nearly fixed: planned at frame 100 for 190, it is 40 ahead at frame 150. Past the meeting the
  // lead stays 0 and the point goes along with the target.
  return *Predict(std::max(0, arrivalFrame_ - frames_)) + waitOffset_;
}

// Carries the path of the hips on from the oldest, the middle and the newest record, as a line or
// as a circle. Empty until the ring is full. The sums take the three to be kTrackGap frames apart,
// so track_ must hold 2 * kTrackGap + 1 entries.
std::optional<engine::Vec3> Bot::Predict(int frames) const {
  const int size = static_cast<int>(track_.size());
  if (seenFrames_ < size) return std::nullopt;
  const engine::Vec3 p0 = track_[(trackHead_ + 1) % size];
  const engine::Vec3 p1 = track_[(trackHead_ + 1 + kTrackGap) % size];
  const engine::Vec3 p2 = track_[trackHead_];
  const float ahead = static_cast<float>(frames);
  // Off the straight line by a hair: a walk.
  if (glm::length(p1 - 0.5f * (p0 + p2)) < 0.003f)
    return p2 + (p2 - p0) * (ahead / static_cast<float>(2 * kTrackGap));
  // Round the circle through the three sightings, at the same turn a frame.
  const engine::Vec3 u = p1 - p0, w = p2 - p0, n = glm::cross(u, w);
  // The centre of the circle through the three points. For (0,0,0), (1,1,0) and (2,0,0), u is
  // (1,1,0), w is (2,0,0) and n is (0,0,-2); the sum is (8,0,0), the divisor 8, and the centre
  // (1,0,0).
  const engine::Vec3 centre =
      p0 + (glm::dot(w, w) * glm::cross(n, u) + glm::dot(u, u) * glm::cross(w, n)) /
               (2.0f * glm::dot(n, n));
  const engine::Vec3 axis = glm::normalize(n);
  const engine::Vec3 r1 = p1 - centre, r2 = p2 - centre;
  // The signed angle from the middle to the newest sighting, shared out over the frames between
  // them. Taking atan2 of both products keeps the angle right beyond 90 degrees, where the cross
  // product alone could not tell.
  const float turn = std::atan2(glm::dot(glm::cross(r1, r2), axis), glm::dot(r1, r2)) /
                     static_cast<float>(kTrackGap);
  const float a = turn * ahead;
  // Rodrigues' rotation of r2 about the axis. With 0 frames ahead the angle is 0 and the result is
  // p2, the newest sighting.
  const engine::Vec3 turned = r2 * std::cos(a) + glm::cross(axis, r2) * std::sin(a) +
                              axis * glm::dot(axis, r2) * (1.0f - std::cos(a));
  return centre + turned;
}

// Returns the first part of the body that can be seen, or the hips when none can, so there is a
// point even for a target behind cover. A caller that needs a clear sight must test it separately,
// as ChooseTarget() does. Without a head node the head is taken to be 0.6 above the hips, which
// puts the chest 0.27 above them.
engine::Vec3 Bot::AimPoint(sniper::HumanBehaviour& target) {
  const engine::Vec3 hips = target.GetHipsPosition();
  auto* headNode = target.GetEntity().GetComponentInChildren<sniper::HumanoidHead>();
  const engine::Vec3 head =
      headNode != nullptr ? headNode->GetPosition() : hips + engine::Vec3(0, 0.6f, 0);
  // A perfect shot goes for the head; any other for the body first.
  const engine::Vec3 chest = hips + 0.45f * (head - hips);
  const bool headFirst = plan_.strategy == BotStrategy::Perfect;
  for (const engine::Vec3& p :
       headFirst ? std::array{head, chest, hips} : std::array{hips, chest, head})
    if (Visible(target, p)) return p;
  return hips;
}

// True when the ray from the camera meets a collider belonging to this target, whichever part of
// it that is. The ray runs half a metre past the point, so a collider lying slightly behind it is
// still met. Without a camera nothing is visible.
bool Bot::Visible(sniper::HumanBehaviour& target, engine::Vec3 point) {
  engine::Transform* raw = RawCamera(sniper::Framework::Camera());
  if (raw == nullptr) return false;
  const int mask = LayerBit(sniper::LAYER::FIELD) | LayerBit(sniper::LAYER::TARGET);
  const engine::Vec3 eye = raw->GetPosition();
  engine::RaycastHit hit;
  return engine::Physics::Raycast(runtime_, engine::Ray(eye, point - eye),
                                  glm::length(point - eye) + 0.5f,
                                  engine::LayerMask{static_cast<uint32_t>(mask)}, hit) &&
         hit.collider != nullptr &&
         hit.collider->GetEntity().GetComponentInParent<sniper::HumanBehaviour>() == &target;
}

// For places the target has yet to reach: there is no body there to hit, so unlike Visible() this
// asks only that nothing on the FIELD layer lies between the camera and the point.
bool Bot::ClearTo(engine::Vec3 point) {
  engine::Transform* raw = RawCamera(sniper::Framework::Camera());
  if (raw == nullptr) return false;
  const engine::Vec3 eye = raw->GetPosition();
  engine::RaycastHit hit;
  return !engine::Physics::Raycast(
      runtime_, engine::Ray(eye, point - eye), glm::length(point - eye),
      engine::LayerMask{static_cast<uint32_t>(LayerBit(sniper::LAYER::FIELD))}, hit);
}

std::optional<engine::Vec2> Bot::OnScreen(engine::Vec3 world) {
  sniper::CameraBehaviour* camera = sniper::Framework::Camera();
  engine::Camera* lens = camera != nullptr ? camera->Get() : nullptr;
  if (lens == nullptr) return std::nullopt;
  engine::Vec3 p = lens->WorldToScreenPoint(world);
  // A point behind the camera projects to some x and y as well, so the depth has to decide.
  if (!(p.z > 0)) return std::nullopt;
  return engine::Vec2(p.x, p.y);
}

std::optional<engine::Vec2> Bot::OnScreen(sniper::HumanBehaviour& target) {
  sniper::CameraBehaviour* camera = sniper::Framework::Camera();
  engine::Camera* lens = camera != nullptr ? camera->Get() : nullptr;
  if (lens == nullptr) return std::nullopt;
  engine::Vec3 p = lens->WorldToScreenPoint(target.GetHipsPosition());
  if (!(p.z > 0)) return std::nullopt;
  return engine::Vec2(p.x, p.y);
}

// Looks for a spot to miss at: the best is empty sky with the view at rest. When the view is stuck
// or the time is up, scenery will do, and after three times the limit the shot goes to Release()
// whatever is under the crosshair.
void Bot::AimAway() {
  sniper::PlayerController* controller = sniper::PlayerController::This.Get();
  bool settled = !controller->IsEnabled();
  bool anything = false;
  sniper::HumanBehaviour* under = UnderCrosshair(anything);
  if (settled && !anything) {
    Release();
    return;
  }
  if (settled && under == nullptr && (stuckFrames_ > kStuckFrames || frames_ > kAimTimeoutFrames)) {
    Release();  // only scenery in reach: still a miss
    return;
  }
  if (frames_ > 3 * kAimTimeoutFrames) {
    Release();
    return;
  }
  // Up towards the sky; sideways once the boundary stops the view.
  if (stuckFrames_ > kStuckFrames) {
    // With the view still stuck after 80 frames the sideways drag turns round, and the counter
    // returns to 21 so that the drag stays sideways. As soon as the view turns, Aiming() sets the
    // counter to 0 and the drag goes upwards again.
    if (stuckFrames_ > 4 * kStuckFrames) {
      awaySign_ = -awaySign_;
      stuckFrames_ = kStuckFrames + 1;
    }
    Drag({awaySign_ * MaxStepPixels(), 0});
  } else {
    Drag({0, MaxStepPixels()});
  }
}

bool Bot::InReach(engine::Vec2 point) const {
  auto& screen = runtime_.Service<engine::Screen>();
  const float w = static_cast<float>(screen.Width()), h = static_cast<float>(screen.Height());
  sniper::PlayerController* controller = sniper::PlayerController::This.Get();
  // fLowerBand is a share of the screen height: 0.2 on a screen 960 high keeps the finger above
  // 192 pixels, plus the margin.
  const float band = controller != nullptr ? controller->fLowerBand * h : 0;
  return point.x >= kEdgePixels && point.x <= w - kEdgePixels && point.y >= band + kEdgePixels &&
         point.y <= h - kEdgePixels;
}

// Ends the grip but not the shot: regrip_ makes the next StartShot() keep target_ and aimed_,
// while the gains are learnt afresh.
void Bot::Regrip() {
  // Into the "lower" band and let go there: the scope goes down with the aim kept, and the
  // finger presses again where it has room.
  sniper::PlayerController* controller = sniper::PlayerController::This.Get();
  const float h = static_cast<float>(runtime_.Service<engine::Screen>().Height());
  mouse_.y = controller != nullptr ? 0.5f * controller->fLowerBand * h : 1;
  auto& input = runtime_.Service<engine::Input>();
  // The move must go before the release, since letting go outside the band would fire.
  input.MoveMouse(mouse_);
  input.ReleaseMouse(0, mouse_);
  pressed_ = false;
  regrip_ = true;
  ++regrips_;
  state_ = State::Idle;
  frames_ = 0;
}

// Returns how far the finger really went. A longer step is cut to `most` with its direction kept,
// so (30,40) with a limit of 10 becomes (6,8); a limit of 0 or less stands for MaxStepPixels().
// After {0, 0} from a step out of reach the grip may already have ended and the state changed.
engine::Vec2 Bot::Drag(engine::Vec2 pixels, float most) {
  float length = glm::length(pixels);
  if (most <= 0) most = MaxStepPixels();
  if (length > most) pixels *= most / length;
  // A finger stops at the screen's edge (and must stay out of the "lower" band).
  if (!InReach(mouse_ + pixels)) {
    // A shot meant to miss goes off where the finger stops; one meant to hit grips again.
    if (aimed_)
      Regrip();
    else
      Release();
    return {0, 0};
  }
  if (engine::Transform* raw = RawCamera(sniper::Framework::Camera());
      raw != nullptr && measureDrag_ == 0) {
    // Starts a measurement only when none is running; Aiming() finishes it once the controller
    // rests.
    measureDrag_ = glm::length(pixels);
    measureFrom_ = raw->GetLocalEulerAngles();
  }
  mouse_ += pixels;
  runtime_.Service<engine::Input>().MoveMouse(mouse_);
  return pixels;
}

float Bot::MaxStepPixels() const {
  const float height = static_cast<float>(runtime_.Service<engine::Screen>().Height());
  // The inner max keeps the upper bound from falling below 6 on a very low screen, as std::clamp
  // needs its bounds in order.
  return std::clamp(stepPixels_, 6.0f, std::max(6.0f, kMaxStepOfHeight * height));
}

// Lifts a finger that is still down directly and not through Release(), so no shot is counted and
// no regrip follows.
void Bot::Stop() {
  if (pressed_) runtime_.Service<engine::Input>().ReleaseMouse(0, mouse_);
  pressed_ = false;
  configured_ = false;
  state_ = State::Idle;
  frames_ = 0;
}

void Bot::Release() {
  // A shot is never let go over someone who is not a target: the scope goes down instead.
  if (BystanderUnderCrosshair()) {
    ++bystanderHolds_;
    Regrip();
    return;
  }
  runtime_.Service<engine::Input>().ReleaseMouse(0, mouse_);
  pressed_ = false;
  ++shots_;
  if (aimed_) ++aimedShots_;
  // After a miss the hint shows; a player may take it.
  hintWanted_ = !aimed_ && plan_.hintChance > 0 && random_.Value() < plan_.hintChance;
  target_ = nullptr;
  state_ = State::Idle;
  frames_ = 0;
}

void Bot::Restarting() {
  runtime_.Service<engine::Input>().ReleaseMouse(0, mouse_);
  pressed_ = false;
  ++restartTaps_;
  state_ = State::AfterRestart;
  frames_ = 0;
}

// Ranks by sight first and by distance on the screen second: a target in plain sight 300 pixels
// off beats a covered one at 10. Being in sight also means lying nearer than the camera's
// Distance(), the length of the crosshair ray.
sniper::HumanBehaviour* Bot::ChooseTarget() {
  engine::Transform* raw = RawCamera(sniper::Framework::Camera());
  if (raw == nullptr) return nullptr;
  sniper::CameraBehaviour* camera = sniper::Framework::Camera();
  const float reach = camera != nullptr ? camera->Distance() : 0;
  const engine::Vec2 centre = ShotPoint(runtime_);
  // The nearest to the crosshair on the screen; a target in plain sight before one behind
  // cover, and any in view before one behind the camera.
  sniper::HumanBehaviour* best = nullptr;
  float bestDistance = 0;
  bool bestInSight = false;
  for (const engine::Ref<sniper::HumanBehaviour>& ref : sniper::HumanBehaviour::Humans) {
    sniper::HumanBehaviour* h = ref.Get();
    if (h == nullptr || !h->IsLife() || !h->IsActive()) continue;
    std::optional<engine::Vec2> seen = OnScreen(*h);
    // Behind the camera there is no screen distance, so the largest float puts such a target after
    // any that projects.
    float distance = seen ? glm::length(*seen - centre) : std::numeric_limits<float>::max();
    const engine::Vec3 point = AimPoint(*h);
    bool inSight = glm::length(point - raw->GetPosition()) < reach && Visible(*h, point);
    if (best == nullptr || inSight > bestInSight ||
        (inSight == bestInSight && distance < bestDistance)) {
      best = h;
      bestDistance = distance;
      bestInSight = inSight;
    }
  }
  return best;
}

// The two results together tell three cases apart: anything false is empty sky or no camera,
// anything true with nullptr is scenery, and a pointer is the target hit. AimAway() needs the
// difference between the first two.
sniper::HumanBehaviour* Bot::UnderCrosshair(bool& anything) {
  anything = false;
  sniper::CameraBehaviour* camera = sniper::Framework::Camera();
  if (camera == nullptr || camera->Get() == nullptr) return nullptr;
  const int mask = LayerBit(sniper::LAYER::FIELD) | LayerBit(sniper::LAYER::TARGET);
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(runtime_, camera->GetRay(ShotPoint(runtime_)), camera->Distance(),
                                engine::LayerMask{static_cast<uint32_t>(mask)}, hit))
    return nullptr;
  anything = true;
  if (hit.collider == nullptr) return nullptr;
  return hit.collider->GetEntity().GetComponentInParent<sniper::HumanBehaviour>();
}

// Casts the same ray as UnderCrosshair(). It answers only while aiming with the finger down, so a
// release from another state is never held back, and a bystander who is no longer alive does not
// count.
bool Bot::BystanderUnderCrosshair() {
  sniper::CameraBehaviour* camera = sniper::Framework::Camera();
  if (!pressed_ || state_ != State::Aiming || camera == nullptr || camera->Get() == nullptr)
    return false;
  const int mask = LayerBit(sniper::LAYER::FIELD) | LayerBit(sniper::LAYER::TARGET);
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(runtime_, camera->GetRay(ShotPoint(runtime_)), camera->Distance(),
                                engine::LayerMask{static_cast<uint32_t>(mask)}, hit) ||
      hit.collider == nullptr)
    return false;
  sniper::BystanderBehaviour* bystander =
      sniper::BystanderBehaviour::Of(&hit.collider->GetEntity());
  return bystander != nullptr && bystander->IsLife();
}

// At rest means that the controller is done following the finger and none of the zoom, shift or
// turn behaviours under the camera is in action. A missing camera counts as moving, so no shot
// starts without one; a missing controller does not matter here.
bool Bot::RigAtRest() {
  sniper::PlayerController* controller = sniper::PlayerController::This.Get();
  if (controller != nullptr && controller->IsEnabled()) return false;
  sniper::CameraBehaviour* camera = sniper::Framework::Camera();
  if (camera == nullptr) return false;
  engine::Entity& rig = camera->GetEntity();
  for (auto* f : rig.GetComponentsInChildren<sniper::FieldOfViewBehaviour>(false))
    if (f->IsAction()) return false;
  for (auto* t : rig.GetComponentsInChildren<sniper::TranslateBehaviour>(false))
    if (t->IsAction()) return false;
  for (auto* r : rig.GetComponentsInChildren<sniper::RotationBehaviour>(false))
    if (r->IsAction()) return false;
  return true;
}

// Tries up to 25 points row by row and takes the first with no interface element under it, so that
// the press goes to the game and not to a button. Each axis is chosen by itself: on a 540 by 960
// screen a target at (-100, 50) from the centre makes (378, 288) the first try, leaving room to
// drag left and up.
std::optional<engine::Vec2> Bot::FreePressPoint(std::optional<engine::Vec2> towards) {
  auto& screen = runtime_.Service<engine::Screen>();
  const float w = static_cast<float>(screen.Width());
  const float h = static_cast<float>(screen.Height());
  static constexpr std::array<float, 5> kFractions = {0.5f, 0.4f, 0.6f, 0.3f, 0.7f};
  // The drag goes the way of the target: the finger starts on the other side.
  static constexpr std::array<float, 5> kLow = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
  static constexpr std::array<float, 5> kHigh = {0.7f, 0.6f, 0.5f, 0.4f, 0.3f};
  const auto& xs = !towards ? kFractions : towards->x < 0 ? kHigh : kLow;
  const auto& ys = !towards ? kFractions : towards->y < 0 ? kHigh : kLow;
  std::vector<engine::RaycastResult> hits;
  for (float fy : ys) {
    for (float fx : xs) {
      engine::Vec2 p(std::round(w * fx), std::round(h * fy));
      hits.clear();
      engine::UiSystem::Of(runtime_).RaycastAll(p, hits);
      if (hits.empty()) return p;
    }
  }
  return std::nullopt;
}

}  // namespace longshot
