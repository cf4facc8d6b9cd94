// Small interface elements the game makes in code (overlays, markers), placed as the content's
// own are: a UI rectangle under a parent, anchored and sized in reference pixels.
#pragma once

#include <string>

#include "platform/core/math.h"

namespace engine {
class Entity;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace sniper {

namespace ui_parts {

// A new rectangle under `parent`, anchored at `anchorMin`..`anchorMax` with its pivot at the
// centre, at `position` from the anchors with `size` added to their span.
engine::Entity* Make(const std::string& name, engine::Transform& parent, engine::Vec2 anchorMin,
                     engine::Vec2 anchorMax, engine::Vec2 position, engine::Vec2 size);
// Covers the whole of the parent.
engine::Entity* MakeFull(const std::string& name, engine::Transform& parent);
// A plain image of that colour that lets presses through.
engine::Image* AddImage(engine::Entity& entity, engine::Color color);
// A centred label in the font of `like` (the content's own faces), letting presses through.
engine::Text* AddLabel(engine::Entity& entity, const std::string& text, int fontSize,
                       engine::Color color, const engine::Text* like);

}  // namespace ui_parts

}  // namespace sniper
