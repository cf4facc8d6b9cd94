/*
 * Places copies of resource templates under the interface canvas. The positioned overload builds
 * on the plain one, so an empty path, an absent canvas or a failed copy makes both return none.
 */
#include "spine/main_ui.h"

#include "framework/library.h"
#include "platform/core/log.h"

namespace sniper {

engine::Transform* MainUI::Create(std::string_view source) {
  // Tested before the canvas, so an empty path returns without a warning.
  if (source.empty()) return nullptr;
  engine::RectTransform* parent = CanvasRect();
  if (parent == nullptr) {
    engine::Log::Warning("MainUI.Create: there is no interface canvas yet for \"" +
                         std::string(source) + "\"");
    return nullptr;
  }
  return LibraryBase::Create(parent, source);
}

engine::RectTransform* MainUI::Create(engine::Vec2 position, std::string_view source) {
  engine::Transform* copy = Create(source);
  if (copy == nullptr) return nullptr;
  engine::RectTransform* rect = copy->AsRect();
  if (rect == nullptr) return nullptr;
  rect->SetPosition(engine::Vec3(position.x, position.y, 0));
  rect->SetRotation(engine::Quat(1, 0, 0, 0));
  rect->SetLocalScale(engine::Vec3(1, 1, 1));
  return rect;
}

}  // namespace sniper
