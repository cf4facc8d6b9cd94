// TextAnchor: where content sits in its rectangle, for text alignment and the
// child alignment of layout groups.
#pragma once

#include "platform/core/fields.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

template <>
struct EnumNames<TextAnchor> {
  static constexpr EnumValueName values[] = {
      {0, "UpperLeft"},  {1, "UpperCenter"},  {2, "UpperRight"},
      {3, "MiddleLeft"}, {4, "MiddleCenter"}, {5, "MiddleRight"},
      {6, "LowerLeft"},  {7, "LowerCenter"},  {8, "LowerRight"}};
};

// 0 left, 0.5 centre, 1 right.
inline float AnchorX(TextAnchor a) {
  return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
// 0 top, 0.5 middle, 1 bottom (measured downwards, as rows are).
inline float AnchorDown(TextAnchor a) {
  return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

}  // namespace engine
