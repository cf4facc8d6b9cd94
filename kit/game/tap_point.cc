/*
 * Turns the centre of a button's rect into a screen point and returns it only if the first UI
 * raycast hit there belongs to the button.
 */
#include "kit/game/tap_point.h"

#include <vector>

#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace kit {

std::optional<engine::Vec2> TapPoint(engine::Runtime& runtime, const engine::Button* button) {
  if (button == nullptr || !button->GetEntity().IsActiveInHierarchy()) return std::nullopt;
  const engine::Entity& entity = button->GetEntity();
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
  // Climbs from the hit entity through its parents, so a hit on a label inside the button counts
  // as the button. A dialog in front climbs to its own root without meeting it, and the result is
  // empty.
  for (const engine::Entity* e = hits.front().entity.Get(); e != nullptr;
       e = e->GetTransform().GetParent() ? &e->GetTransform().GetParent()->GetEntity() : nullptr)
    if (e == &entity) return point;
  return std::nullopt;
}

}  // namespace kit
