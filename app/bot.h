// Bot: the built-in player. Each frame, before the engine reads input, it
// looks at the game as a player sees it (where the targets show on the screen,
// what lies under the crosshair, which views are up) and feeds the mouse of the
// Input service as a person's finger would: press to raise the scope, drag to
// aim, release to fire, and tap the interface's buttons (restart after a loss;
// in mixed play also the hint, the settings and NEXT). It aims by watching how
// far its own drags move the view, never from the controller's formulas, and
// it never moves the camera or changes game state itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/game/game_entry.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"

namespace sniper {
class HumanBehaviour;
class StageBehaviour;
}  // namespace sniper

namespace longshot {

enum class BotStrategy { Perfect, Miss, Mixed };

struct BotPlan {
  BotStrategy strategy = BotStrategy::Perfect;
  // For Mixed: the chance that a shot is aimed at a target.
  double hitProbability = 1;
  // The chances to tap Hint after a miss, to open the settings at a stage start (flip the
  // vibration switch, then save), and to tap NEXT on the success view.
  double hintChance = 0;
  double settingsChance = 0;
  double nextChance = 0;
};

// "perfect", "miss" or "mixed:P" with P from 0 to 1; nothing otherwise. Mixed play also
// taps the other buttons now and then; the other strategies only restart.
std::optional<BotPlan> ParseBotPlan(const std::string& text);

// The screen point where a finger reaches the shown button entity of that name (the
// topmost element there belongs to it); none while no such button can be reached.
std::optional<engine::Vec2> ButtonPoint(engine::Runtime& runtime, const std::string& name);

// Where a player sees the living target nearest the crosshair: the screen point of its hips
// and of the crosshair; none while no target shows. For a test that aims with a real finger.
struct TargetSight {
  engine::Vec2 target{0, 0};
  engine::Vec2 crosshair{0, 0};
  float fieldOfView = 0;  // the view's, vertical, in degrees
};
std::optional<TargetSight> NearestTargetSight(engine::Runtime& runtime);
// Targets of the stage still alive.
int LivingTargets();

class Bot : public kit::GameBot {
 public:
  // Largest mouse movement of one drag: what turns the view by about kStepDegrees (learnt
  // from the drags so far; 6 pixels before the first), and never more than a part of the
  // screen's height, about a player's quick stroke.
  static constexpr float kStepDegrees = 2.5f;
  static constexpr float kMaxStepOfHeight = 0.125f;
  float MaxStepPixels() const;
  // Largest movement of one aiming flick, in pixels: a finger sweeps a slow scope farther.
  static constexpr float kMaxAimStepPixels = 40;
  // Frames to wait for a press, an aim or a restart before giving up on it.
  static constexpr int kPressTimeoutFrames = 30;
  static constexpr int kAimTimeoutFrames = 300;
  static constexpr int kRestartRetryFrames = 120;
  // Frames the failure view shows before the bot taps restart, as a player reads it.
  static constexpr int kReadFailureFrames = 45;
  // After the last stage asked for, the run goes on until the next stage has started
  // (its Start line is part of the record), or for this many seconds.
  static constexpr double kAfterLastStageSeconds = 10;

  // Made as a service. It feeds the input before the Input service reads it
  // (SubsystemOrder::Feed), so what it does lands in the same frame.
  explicit Bot(engine::Runtime& runtime);

  // Without a seed the bot's generator keeps its clock seed.
  void Configure(BotPlan plan, std::optional<uint64_t> seed);
  // The --bot text: perfect, miss or mixed:P.
  bool Configure(const std::string& strategy, std::optional<uint64_t> seed,
                 std::string& error) override;
  // Until configured the bot does nothing.
  bool IsConfigured() const override { return configured_; }
  // Hands the game back: the bot does nothing until configured again. A finger it still holds
  // is lifted (the game sees that release), so no press is left behind.
  void Stop();
  // Stages completed (the tutorial counts as one), once the next one has started or a
  // few seconds have passed, so its Start line is part of the record.
  bool RoundsDone(engine::Runtime& runtime, int rounds) override;
  std::string Summary() const override;
  // "N stages with M stars: a b c…; skipped the bullet cam K times".
  std::string StarsSummary() const;

  void ReadInput(engine::Runtime& runtime) override;

  int ShotsFired() const { return shots_; }
  int AimedShots() const { return aimedShots_; }
  int RestartTaps() const { return restartTaps_; }
  int HintTaps() const { return hintTaps_; }
  int SettingsVisits() const { return settingsVisits_; }
  int NextTaps() const { return nextTaps_; }
  // Times the finger, at the screen's edge, lowered the scope in the "lower" band to press again.
  int Regrips() const { return regrips_; }
  // Shots held back because a bystander stood under the crosshair.
  int BystanderHolds() const { return bystanderHolds_; }
  // How near the screen's edges and the "lower" band the finger goes, in pixels.
  static constexpr float kEdgePixels = 8;
  // The common dialogs the bot answered ("not now" to the rate-app flow, OK to a caution).
  int DialogAnswers() const { return dialogAnswers_; }
  // Frames an opened common dialog is read before the bot answers it (and the view
  // is looked at once the start-up logo has gone).
  static constexpr int kReadDialogFrames = 40;

  // Frames the bot watches the last kill's bullet cam before it taps to skip the rest.
  static constexpr int kWatchBulletCamFrames = 40;
  int BulletCamSkips() const { return bulletCamSkips_; }
  // The stars of each win, in the order the success views showed.
  const std::vector<int>& StarsWon() const { return starsWon_; }

  // Frames to wait for a button to show before giving up on the tap.
  static constexpr int kButtonTimeoutFrames = 90;
  // Close enough to fire, in pixels between the target's hips and the screen centre.
  static constexpr float kAimedPixels = 2.5f;

 private:
  enum class State { Idle, Raising, Aiming, Restarting, AfterRestart, Tapping };

  void Idle();
  void Raising();
  void Aiming();
  void Restarting();

  bool StartShot();
  // While the start-up logo shows the bot waits; while a common dialog is open it
  // answers it through the mouse (the quit dialog it leaves to whoever opened it)
  // and does nothing else.
  bool AnswerKitDialogs();
  // Taps queued buttons one after another, each once it can be reached.
  bool TapQueued();
  void Tapping();
  void NewStageChoices();
  void AimAt(sniper::HumanBehaviour& target);
  // The part of the target to aim at: the hips, the chest or the head, the first that
  // the view reaches without cover in the way (the hips when none is seen).
  engine::Vec3 AimPoint(sniper::HumanBehaviour& target);
  // Nothing but the target itself lies between the eye and the point.
  bool Visible(sniper::HumanBehaviour& target, engine::Vec3 point);
  // Nothing of the scenery lies between the eye and the point.
  bool ClearTo(engine::Vec3 point);
  // Follows the target's movement; answers where to aim now (a moving target is waited
  // for where it will be, a still one aimed at directly).
  engine::Vec3 AimWorldPoint(sniper::HumanBehaviour& target, bool& moving);
  void AimAway();
  // Answers the movement made, cut to the largest step.
  // `most` 0: the learnt step (MaxStepPixels).
  engine::Vec2 Drag(engine::Vec2 pixels, float most = 0);
  void Release();
  bool InReach(engine::Vec2 point) const;
  void Regrip();
  sniper::HumanBehaviour* ChooseTarget();
  // The living target the shot through the screen centre would hit now, or the
  // dead one; none for scenery or sky. `anything` tells whether something was hit.
  sniper::HumanBehaviour* UnderCrosshair(bool& anything);
  bool BystanderUnderCrosshair();
  bool RigAtRest();
  // A point off the interface, on the side that leaves the finger room to drag towards
  // `towards` (screen pixels from the centre; none: the middle first).
  std::optional<engine::Vec2> FreePressPoint(std::optional<engine::Vec2> towards = {});
  // The hips as they show on the screen; none when behind the camera.
  std::optional<engine::Vec2> OnScreen(sniper::HumanBehaviour& target);
  std::optional<engine::Vec2> OnScreen(engine::Vec3 world);

  engine::Runtime& runtime_;
  BotPlan plan_;
  engine::Random random_;
  bool configured_ = false;
  double roundsDoneAt_ = -1;  // game time --stages was met; negative before
  State state_ = State::Idle;
  int frames_ = 0;        // in the current state
  int failedFrames_ = 0;  // the failure view has been up this long
  bool aimed_ = false;    // the current shot is meant to hit
  engine::Ref<sniper::HumanBehaviour> target_;
  engine::Vec2 mouse_{0, 0};
  bool pressed_ = false;
  engine::Vec3 lastAngles_{0, 0, 0};
  // The last drag's length and the view's angles when it was made, until its turn is measured.
  float measureDrag_ = 0;
  engine::Vec3 measureFrom_{0, 0, 0};
  float stepPixels_ = 6;
  int stuckFrames_ = 0;
  float awaySign_ = 1;
  // The view's measured response: screen pixels a target moves per pixel of drag, by axis.
  engine::Vec2 gain_{0, 0};
  engine::Vec2 probeSign_{-1, -1};
  bool awaitingResponse_ = false;
  engine::Vec2 lastDrag_{0, 0};
  engine::Vec2 seenBeforeDrag_{0, 0};
  engine::Vec3 dragWorld_{0, 0, 0};
  // Where the target is expected `frames` from now, from where its hips were seen over the
  // last frames: along a line, or round a circle (a wheel); none until seen long enough.
  std::optional<engine::Vec3> Predict(int frames) const;
  // The target's hips over the last frames, newest at trackHead_.
  static constexpr int kTrackGap = 40;
  std::array<engine::Vec3, 2 * kTrackGap + 1> track_{};
  int trackHead_ = 0;
  int seenFrames_ = 0;
  // Where a moving target is waited for: the frame it arrives and the part aimed at.
  int arrivalFrame_ = -1;
  int leadFrames_ = 0;
  engine::Vec3 waitOffset_{0, 0, 0};
  // Buttons still to tap, in order, and how long the first has been waited for.
  std::vector<std::string> taps_;
  int tapWaitFrames_ = 0;
  std::string tapping_;
  engine::Ref<sniper::StageBehaviour> stage_;
  bool successSeen_ = false;
  bool hintWanted_ = false;
  int shots_ = 0;
  int aimedShots_ = 0;
  int restartTaps_ = 0;
  int hintTaps_ = 0;
  int settingsVisits_ = 0;
  int dialogAnswers_ = 0;
  int dialogFrames_ = 0;
  int afterLogoFrames_ = 0;
  int nextTaps_ = 0;
  int regrips_ = 0;
  int bystanderHolds_ = 0;
  bool regrip_ = false;
  int bulletCamFrames_ = 0;
  int bulletCamSkips_ = 0;
  std::vector<int> starsWon_;
};

}  // namespace longshot
