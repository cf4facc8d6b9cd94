/*
 * Builds interface elements in code: Make creates and places a rectangle, MakeFull is its
 * stretched case, and AddImage and AddLabel put visible content on an existing entity. The
 * returned pointers let the caller adjust the result further.
 */
#include "gameplay/ui_parts.h"

#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace sniper {

namespace ui_parts {

engine::Entity* Make(const std::string& name, engine::Transform& parent, engine::Vec2 anchorMin,
                     engine::Vec2 anchorMax, engine::Vec2 position, engine::Vec2 size) {
  engine::Entity* entity = engine::Entity::Create(name, &parent, true);
  // Takes the parent's layer, so the new element is treated like the interface around it by
  // whatever selects by layer.
  entity->SetLayer(parent.GetEntity().GetLayer());
  engine::RectTransform& rect = *entity->GetRectTransform();
  rect.SetAnchorMin(anchorMin);
  rect.SetAnchorMax(anchorMax);
  rect.SetPivot(engine::Vec2(0.5f));
  rect.SetAnchoredPosition(position);
  rect.SetSizeDelta(size);
  return entity;
}

engine::Entity* MakeFull(const std::string& name, engine::Transform& parent) {
  // Anchors at 0 and 1 span the parent, and a zero size adds nothing: under an 800 by 600 parent
  // the rectangle is 800 by 600, and it follows later resizes.
  return Make(name, parent, engine::Vec2(0), engine::Vec2(1), engine::Vec2(0), engine::Vec2(0));
}

engine::Image* AddImage(engine::Entity& entity, engine::Color color) {
  auto* image = entity.AddComponent<engine::Image>();
  image->SetColor(color);
  image->SetRaycastTarget(false);
  return image;
}

engine::Text* AddLabel(engine::Entity& entity, const std::string& text, int fontSize,
                       engine::Color color, const engine::Text* like) {
  auto* label = entity.AddComponent<engine::Text>();
  // Without a model text the label keeps the component's own default font.
  if (like != nullptr) label->SetFont(like->GetFont());
  label->SetText(text);
  label->SetFontSize(fontSize);
  label->SetFontStyle(engine::FontStyle::Bold);
  label->SetAlignment(engine::TextAnchor::MiddleCenter);
  // Overflow both ways means a text larger than its rectangle is neither wrapped nor cut, so
  // callers need not size the rectangle to the words.
  label->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
  label->SetVerticalOverflow(engine::VerticalWrapMode::Overflow);
  label->SetColor(color);
  label->SetRaycastTarget(false);
  return label;
}

}  // namespace ui_parts

}  // namespace sniper
