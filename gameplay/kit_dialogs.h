// KitDialogs: the game's side of the kit's common UI. It keeps the back key from
// the kit's quit dialog away from the main view, offers the rate-app flow after a cleared stage,
// and keeps presses on the common UI away from the game's own touch handling. One copy lives in the
// start-up scene; it sets the kit's static actions while it exists.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class TypeRegistry;
}

namespace sniper {

class KitDialogs : public engine::Component {
 public:
  // The first stage whose clearing may bring the rate-app flow.
  static constexpr int kFirstRateStage = 5;
  // Real seconds between the win and the rate-app flow, so the win is seen first.
  static constexpr float kRateDelaySeconds = 1.0f;

  static KitDialogs* Instance() { return instance.Get(); }

  // The rule for offering the rate-app flow when a stage has just been cleared:
  // a stage from the fifth on (the tutorial never), at most once a run, and never
  // once the player has submitted a rating.
  static bool ShouldOfferRate(int clearedStageNumber, bool tutorial, bool offeredThisRun,
                              bool rated);
  // The win sequence calls this; after the last target of a stage it may start the
  // rate-app flow (after kRateDelaySeconds).
  static void OnStageWin();
  // Opens the rate-app flow now unless another dialog or the settings view is open;
  // true when it opened. It counts as this run's offer.
  static bool ShowRateNow();
  static bool RateOfferedThisRun() { return rateOffered; }

  // The back key after the kit passed on it: at the main view it is left to the
  // kit (its quit dialog opens); elsewhere (settings view, aiming, a win or a loss
  // on screen) it is taken and nothing happens.
  static bool OnBackButton();
  // A stage is on screen between shots (the scope down), with no win or loss shown.
  static bool AtMainView();
  static bool SettingsViewOpen();
  // Some dialog of the common UI is open (quit, caution, no-internet, rate app).
  static bool DialogOpen();
  // A press at this screen point lands on the common UI (a dialog, the blind, the
  // logo), or comes in the frame in which one of them went: a quick tap presses and
  // releases within one frame, and the release closes a dialog before the game's
  // touch handling reads the press.
  static bool TakesTouch(engine::Vec2 point);

  // Game time stands still while a dialog or the settings view is open over a stage.
  static bool HoldsGameTime();

  // Forgets the run's offer (a new process starts with it cleared).
  static void ResetStatics();

  void OnCreate() override;
  void OnLateUpdate() override;
  void OnDestroy() override;

 private:
  // A dialog, the blind or the logo is on screen now.
  static bool Covered();

  static void OnRateNotNow();

  static inline engine::Ref<KitDialogs> instance;
  static inline bool rateOffered = false;
  static inline bool coveredLastFrame = false;
  bool registered_ = false;
  bool holding_ = false;
};

void RegisterKitDialogComponents(engine::TypeRegistry& types);

}  // namespace sniper
