// UIRectExtensions: edge offsets, anchored position, local z, size, full-screen
// stretch and anchor presets of a UI rectangle. The edge setters return the
// rectangle so that calls chain.
#pragma once

#include "platform/core/fields.h"
#include "platform/core/transform.h"

namespace kit {

enum class HorizontalAnchor { Left = 0, Middle = 1, Right = 2, Stretch = 3 };
enum class VerticalAnchor { Bottom = 0, Middle = 1, Top = 2, Stretch = 3 };

// Content may name the presets instead of numbering them.
}  // namespace kit

template <>
struct engine::EnumNames<kit::HorizontalAnchor> {
  static constexpr engine::EnumValueName values[] = {
      {0, "Left"}, {1, "Middle"}, {2, "Right"}, {3, "Stretch"}};
};

template <>
struct engine::EnumNames<kit::VerticalAnchor> {
  static constexpr engine::EnumValueName values[] = {
      {0, "Bottom"}, {1, "Middle"}, {2, "Top"}, {3, "Stretch"}};
};

namespace kit {

class UIRectExtensions {
 public:
  // Offset of the left edge from its anchor.
  static engine::RectTransform& Left(engine::RectTransform& rt, float x);
  // The right edge sits `x` units inside its anchor (upper-right offset x = -x).
  static engine::RectTransform& Right(engine::RectTransform& rt, float x);
  static engine::RectTransform& Bottom(engine::RectTransform& rt, float y);
  // The top edge sits `y` units inside its anchor.
  static engine::RectTransform& Top(engine::RectTransform& rt, float y);

  static void SetAnchoredPositionX(engine::RectTransform& rt, float x);
  static void SetAnchoredPositionY(engine::RectTransform& rt, float y);
  // The local position's z; the anchored position stays as it is.
  static void SetPosZ(engine::RectTransform& rt, float z);
  // The size delta's x or y.
  static void SetWidth(engine::RectTransform& rt, float width);
  static void SetHeight(engine::RectTransform& rt, float height);

  // Makes the rectangle exactly fill its parent: anchors (0, 0)-(1, 1), no edge
  // offsets, anchored position and z 0, scale 1, no rotation.
  static void SetFullScreen(engine::RectTransform& rt);
  // Anchors for the preset; with `withPivot` the pivot moves to their midpoint. A
  // stretched axis spans its parent (edge offsets 0); other offsets, the anchored
  // position and the size delta of a non-stretched axis are left alone.
  static void SetAnchor(engine::RectTransform& rt, HorizontalAnchor horizontalAnchor,
                        VerticalAnchor verticalAnchor, bool withPivot);

 private:
  static float GetAnchorX(HorizontalAnchor anchor, bool min);
  static float GetAnchorY(VerticalAnchor anchor, bool min);
};

}  // namespace kit
