/*
 * Edits a rectangle mostly by reading a vector property, replacing one component and writing it
 * back, so the other component survives. Edge distances count inward: Left and Bottom store the
 * value in the minimum offset as given, Right and Top store it negated in the maximum offset.
 * SetFullScreen and SetAnchor set the anchors first and then reuse these setters.
 */
#include "kit/tasks/ui_rect_extensions.h"

namespace kit {

engine::RectTransform& UIRectExtensions::Left(engine::RectTransform& rt, float x) {
  engine::Vec2 offset = rt.GetOffsetMin();
  rt.SetOffsetMin({x, offset.y});
  return rt;
}

engine::RectTransform& UIRectExtensions::Right(engine::RectTransform& rt, float x) {
  engine::Vec2 offset = rt.GetOffsetMax();
  // An inset of 10 is stored as -10; a negative inset moves the edge outward past its anchor.
  rt.SetOffsetMax({-x, offset.y});
  return rt;
}

engine::RectTransform& UIRectExtensions::Bottom(engine::RectTransform& rt, float y) {
  engine::Vec2 offset = rt.GetOffsetMin();
  rt.SetOffsetMin({offset.x, y});
  return rt;
}

engine::RectTransform& UIRectExtensions::Top(engine::RectTransform& rt, float y) {
  engine::Vec2 offset = rt.GetOffsetMax();
  rt.SetOffsetMax({offset.x, -y});
  return rt;
}

void UIRectExtensions::SetAnchoredPositionX(engine::RectTransform& rt, float x) {
  rt.SetAnchoredPosition({x, rt.GetAnchoredPosition().y});
}

void UIRectExtensions::SetAnchoredPositionY(engine::RectTransform& rt, float y) {
  rt.SetAnchoredPosition({rt.GetAnchoredPosition().x, y});
}

void UIRectExtensions::SetPosZ(engine::RectTransform& rt, float z) {
  // Going through the laid-out x and y would round the anchored position.
  const engine::Vec2 anchored = rt.GetAnchoredPosition();
  engine::Vec3 position = rt.GetLocalPosition();
  position.z = z;
  rt.SetLocalPosition(position);
  // Written last so that the saved value stands after the local position has been set.
  rt.SetAnchoredPosition(anchored);
}

void UIRectExtensions::SetWidth(engine::RectTransform& rt, float width) {
  rt.SetSizeDelta({width, rt.GetSizeDelta().y});
}

void UIRectExtensions::SetHeight(engine::RectTransform& rt, float height) {
  rt.SetSizeDelta({rt.GetSizeDelta().x, height});
}

void UIRectExtensions::SetFullScreen(engine::RectTransform& rt) {
  // Offsets are measured from the anchors, so the zero offsets below mean the parent's edges only
  // with these corners.
  rt.SetAnchorMin({0, 0});
  rt.SetAnchorMax({1, 1});
  Left(rt, 0);
  Top(rt, 0);
  Right(rt, 0);
  Bottom(rt, 0);
  rt.SetAnchoredPosition({0, 0});
  SetPosZ(rt, 0);
  rt.SetLocalScale({1, 1, 1});
  // The identity rotation, with the scalar part first.
  rt.SetLocalRotation(engine::Quat(1, 0, 0, 0));
}

void UIRectExtensions::SetAnchor(engine::RectTransform& rt, HorizontalAnchor horizontalAnchor,
                                 VerticalAnchor verticalAnchor, bool withPivot) {
  // Left with a vertical Stretch gives min (0, 0) and max (0, 1); the pivot, if requested, becomes
  // (0, 0.5).
  const engine::Vec2 min{GetAnchorX(horizontalAnchor, true), GetAnchorY(verticalAnchor, true)};
  const engine::Vec2 max{GetAnchorX(horizontalAnchor, false), GetAnchorY(verticalAnchor, false)};
  rt.SetAnchorMin(min);
  rt.SetAnchorMax(max);
  if (withPivot) rt.SetPivot((min + max) * 0.5f);
  if (horizontalAnchor == HorizontalAnchor::Stretch) {
    Left(rt, 0);
    Right(rt, 0);
  }
  if (verticalAnchor == VerticalAnchor::Stretch) {
    Top(rt, 0);
    Bottom(rt, 0);
  }
}

// `min` selects the lower or upper anchor and matters only for Stretch, whose two anchors differ;
// the other presets put both at one point.
float UIRectExtensions::GetAnchorX(HorizontalAnchor anchor, bool min) {
  switch (anchor) {
    case HorizontalAnchor::Left:
      return 0;
    case HorizontalAnchor::Middle:
      return 0.5f;
    case HorizontalAnchor::Right:
      return 1;
    case HorizontalAnchor::Stretch:
      return min ? 0 : 1;
  }
  // Reached only by a value outside the enumerators, such as a number cast to the type; it acts
  // like Left.
  return 0;
}

// The vertical counterpart, with y growing upward: Bottom is 0 and Top is 1.
float UIRectExtensions::GetAnchorY(VerticalAnchor anchor, bool min) {
  switch (anchor) {
    case VerticalAnchor::Bottom:
      return 0;
    case VerticalAnchor::Middle:
      return 0.5f;
    case VerticalAnchor::Top:
      return 1;
    case VerticalAnchor::Stretch:
      return min ? 0 : 1;
  }
  // A value outside the enumerators acts like Bottom.
  return 0;
}

}  // namespace kit
