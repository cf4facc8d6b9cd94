#include "games/starter/bot.h"

#include <vector>

#include "games/starter/tapper.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace starter {
namespace {

// Frames between one press or release and the next.
constexpr int kTapFrames = 3;

// The button's centre on the screen, when a tap there lands on it.
std::optional<engine::Vec2> Reachable(engine::Runtime& runtime, engine::Button* button) {
  if (button == nullptr || !button->GetEntity().IsActiveInHierarchy()) return std::nullopt;
  engine::Entity& entity = button->GetEntity();
  engine::RectTransform* rect = entity.GetTransform().AsRect();
  engine::Canvas* canvas = entity.GetComponentInParent<engine::Canvas>();
  if (rect == nullptr || canvas == nullptr || canvas->GetRootCanvas() == nullptr)
    return std::nullopt;
  engine::Vec3 world = rect->TransformPoint(engine::Vec3(rect->GetRect().Center(), 0));
  engine::Vec3 screen = canvas->GetRootCanvas()->WorldToScreenPoint(world);
  engine::Vec2 point(screen.x, screen.y);
  std::vector<engine::RaycastResult> hits;
  engine::UiSystem::Of(runtime).RaycastAll(point, hits);
  if (hits.empty()) return std::nullopt;
  for (engine::Entity* e = hits.front().entity.Get(); e != nullptr;
       e = e->GetTransform().GetParent() ? &e->GetTransform().GetParent()->GetEntity() : nullptr)
    if (e == &entity) return point;
  return std::nullopt;
}

}  // namespace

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
  const Tapper* tapper = tapper_.Get();
  return "the bot won " + std::to_string(tapper != nullptr ? tapper->RoundsWon() : 0) + " rounds";
}

Tapper* Bot::FindTapper() {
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
  if (!configured_ || ++frames_ < kTapFrames) return;
  frames_ = 0;
  auto& input = runtime_.Service<engine::Input>();
  if (pressed_) {
    input.ReleaseMouse(0, point_);
    pressed_ = false;
    return;
  }
  Tapper* tapper = FindTapper();
  if (tapper == nullptr) return;
  std::optional<engine::Vec2> point = Reachable(runtime_, tapper->button.Get());
  if (!point) return;
  point_ = *point;
  input.MoveMouse(point_);
  input.PressMouse(0, point_);
  pressed_ = true;
}

}  // namespace starter
