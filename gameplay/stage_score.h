// StageScore: how the stage being played goes (shots that struck no target, targets killed
// by a shot to the head, a bystander hit) and the stars a win earns. The best stars of each
// stage are kept in the stored settings under "StageStars<N>", N the stage number (0 for the
// tutorial); the stage map opens the stages up to the first one not yet beaten.
#pragma once

#include <string>

namespace sniper {

class StageScore {
 public:
  static constexpr int kMaxStars = 3;
  // The third star asks for this many targets killed by a shot to the head (or every target
  // of a stage with fewer).
  static constexpr int kHeadshotTargets = 3;

  // A new stage (or a restart) with this many targets.
  static void Begin(int targets);
  static void Miss();
  static void Kill(bool headshot);
  static void BystanderHit();

  static int Misses() { return misses_; }
  static int Headshots() { return headshots_; }
  static bool IsBystanderHit() { return bystander_; }

  // One for the clear, one for no shot that struck no target, one for headshots on at least
  // kHeadshotTargets targets (every target when there are fewer).
  static int Stars(int misses, int headshots, int targets);
  // The stars of the stage as it stands.
  static int Stars();

  static std::string Key(int stageNumber);
  // The stored best of a stage; 0 when none.
  static int Best(int stageNumber);
  // Keeps `stars` unless the stage already holds more; answers the best.
  static int Record(int stageNumber, int stars);
  // The stored stars of every stage from 1 to `stageCount`.
  static int Total(int stageCount);

  // Won once: the tutorial by its stored switch; a stage by its stars or by the stored
  // progress (a stage before "StageIndex" was won before stars were kept).
  static bool IsBeaten(int stageNumber);
  // The map opens the tutorial always, and a stage once the tutorial and every stage before
  // it are beaten (so the first unbeaten one is open, the ones past it locked).
  static bool IsOpen(int stageNumber);
  // The first of 0 (the tutorial) to `stageCount` not yet beaten; stageCount + 1 when all are.
  static int FirstUnbeaten(int stageCount);

  // Forgets the running stage's figures (tests).
  static void Reset() { Begin(0); }

 private:
  static inline int targets_ = 0;
  static inline int misses_ = 0;
  static inline int headshots_ = 0;
  static inline bool bystander_ = false;
};

}  // namespace sniper
