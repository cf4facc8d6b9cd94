/*
 * Plays the game by feeding mouse events to the input service. ReadInput alternates press and
 * release on a frame counter, finding the Tapper through FindTapper and its button's screen point
 * through the kit. RoundsDone and Summary read progress from the same Tapper. Nothing is pressed
 * until Configure has accepted a strategy.
 */
#include "games/starter/bot.h"

#include <string>

#include "games/starter/tapper.h"
#include "kit/game/tap_point.h"
#include "platform/core/entity.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"

namespace starter {
namespace {

// Frames between one press or release and the next.
constexpr int kTapFrames = 3;

}  // namespace

// The seed is ignored, since this play has no randomness. A refused strategy fills `error` and
// leaves the bot's state as it was.
bool Bot::Configure(const std::string& strategy, std::optional<uint64_t>, std::string& error) {
  if (strategy != "perfect") {
    error = "the starter bot plays only \"perfect\"";
    return false;
  }
  configured_ = true;
  return true;
}

bool Bot::RoundsDone(engine::Runtime&, int rounds) {
  Tapper* tapper = FindTapper();
  return tapper != nullptr && tapper->RoundsWon() >= rounds;
}

std::string Bot::Summary() const {
  // Being const, this reads the cached reference without searching, and reports 0 rounds if there
  // is no live Tapper.
  const Tapper* tapper = tapper_.Get();
  return "the bot won " + std::to_string(tapper != nullptr ? tapper->RoundsWon() : 0) + " rounds";
}

Tapper* Bot::FindTapper() {
  // The cached reference is tried first; once its Tapper is gone, all root entities are searched
  // again.
  if (Tapper* tapper = tapper_.Get()) return tapper;
  auto& scenes = runtime_.Scenes();
  for (int i = 0; i < scenes.SceneCount(); ++i)
    for (engine::Entity* root : scenes.GetSceneAt(i).GetRootEntities())
      if (Tapper* tapper = root->GetComponentInChildren<Tapper>()) {
        tapper_.Reset(tapper);
        return tapper;
      }
  return nullptr;
}

void Bot::ReadInput(engine::Runtime&) {
  // The counter moves only once configured. Presses fall on calls 3, 9, 15 and releases on calls
  // 6, 12, 18, so a full tap takes six calls.
  if (!configured_ || ++frames_ < kTapFrames) return;
  frames_ = 0;
  auto& input = runtime_.Service<engine::Input>();
  // The release comes before any lookup, so a press is let go even if the Tapper or its button has
  // vanished meanwhile. It uses the stored point, keeping both halves of the tap in one place.
  if (pressed_) {
    input.ReleaseMouse(0, point_);
    pressed_ = false;
    return;
  }
  Tapper* tapper = FindTapper();
  if (tapper == nullptr) return;
  std::optional<engine::Vec2> point = kit::TapPoint(runtime_, tapper->button.Get());
  if (!point) return;
  point_ = *point;
  input.MoveMouse(point_);
  input.PressMouse(0, point_);
  pressed_ = true;
}

}  // namespace starter
