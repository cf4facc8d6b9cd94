/*
 * Tallies the running stage in static counters, turns them into one to three stars, and reads and
 * writes each stage's best in the settings store. Begin must run at every stage start, or the last
 * stage's misses and headshots carry over. Without a runtime, stored values read as 0 and no stage
 * counts as beaten.
 */
#include "gameplay/stage_score.h"

#include <algorithm>

#include "platform/core/runtime.h"
#include "platform/storage/settings_store.h"

namespace sniper {

namespace {

engine::SettingsStore* Settings() {
  engine::Runtime* rt = engine::Runtime::CurrentOrNull();
  return rt != nullptr ? &rt->Settings() : nullptr;
}

}  // namespace

void StageScore::Begin(int targets) {
  targets_ = std::max(0, targets);
  misses_ = 0;
  headshots_ = 0;
  bystander_ = false;
}

void StageScore::Miss() {
  ++misses_;
}

void StageScore::Kill(bool headshot) {
  if (headshot) ++headshots_;
}

void StageScore::BystanderHit() {
  bystander_ = true;
}

int StageScore::Stars(int misses, int headshots, int targets) {
  // A stage of two targets needs two headshots, one of five needs three. With no targets the need
  // is 0, so that star is given.
  const int needed = std::min(kHeadshotTargets, std::max(0, targets));
  return 1 + (misses == 0 ? 1 : 0) + (headshots >= needed ? 1 : 0);
}

int StageScore::Stars() {
  return Stars(misses_, headshots_, targets_);
}

std::string StageScore::Key(int stageNumber) {
  return "StageStars" + std::to_string(stageNumber);
}

int StageScore::Best(int stageNumber) {
  engine::SettingsStore* settings = Settings();
  if (settings == nullptr) return 0;
  return std::clamp(settings->GetInt(Key(stageNumber), 0), 0, kMaxStars);
}

int StageScore::Record(int stageNumber, int stars) {
  stars = std::clamp(stars, 0, kMaxStars);
  const int best = Best(stageNumber);
  // Only a higher result is written, so replaying a stage badly cannot lower its best.
  if (stars <= best) return best;
  if (engine::SettingsStore* settings = Settings()) settings->SetInt(Key(stageNumber), stars);
  return stars;
}

int StageScore::Total(int stageCount) {
  int total = 0;
  for (int n = 1; n <= stageCount; ++n) total += Best(n);
  return total;
}

bool StageScore::IsBeaten(int stageNumber) {
  engine::SettingsStore* settings = Settings();
  if (settings == nullptr) return false;
  if (stageNumber <= 0) return settings->GetInt("Tutorial", 0) != 0 || Best(0) > 0;
  return Best(stageNumber) > 0 || stageNumber <= settings->GetInt("StageIndex", 0);
}

bool StageScore::IsOpen(int stageNumber) {
  // Stage 5 is open only if FirstUnbeaten(4) answers 5, meaning that 0 to 4 are all beaten.
  return stageNumber <= 0 || FirstUnbeaten(stageNumber - 1) >= stageNumber;
}

int StageScore::FirstUnbeaten(int stageCount) {
  for (int n = 0; n <= stageCount; ++n)
    if (!IsBeaten(n)) return n;
  return stageCount + 1;
}

}  // namespace sniper
