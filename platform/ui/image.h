// Image: a graphic showing a sprite, whole (simple; sliced draws as simple) or
// partly filled (horizontal, vertical or radial fill by fillAmount).
#pragma once

#include "platform/core/fields.h"
#include "platform/ui/graphic.h"

namespace engine {

class Sprite;

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Values of fillOrigin per method.
enum class OriginHorizontal { Left, Right };
enum class OriginVertical { Bottom, Top };
enum class Origin360 { Bottom, Right, Top, Left };

template <>
struct EnumNames<ImageType> {
  static constexpr EnumValueName values[] = {
      {0, "Simple"}, {1, "Sliced"}, {2, "Tiled"}, {3, "Filled"}};
};
template <>
struct EnumNames<FillMethod> {
  static constexpr EnumValueName values[] = {
      {0, "Horizontal"}, {1, "Vertical"}, {2, "Radial90"}, {3, "Radial180"}, {4, "Radial360"}};
};

class Image : public Graphic {
 public:
  Sprite* GetSprite() const;
  // The image refers to the sprite; the resources (or the caller) keep it alive.
  void SetSprite(Sprite* sprite);
  ImageType GetType() const { return type_; }
  void SetType(ImageType type) { type_ = type; }
  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod method) { fillMethod_ = method; }
  int GetFillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin) { fillOrigin_ = origin; }
  float GetFillAmount() const { return fillAmount_; }
  // Clamped to [0, 1].
  void SetFillAmount(float amount);
  bool GetFillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool clockwise) { fillClockwise_ = clockwise; }
  bool GetPreserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool preserve) { preserveAspect_ = preserve; }

  // Sprite pixels per canvas unit: the sprite's pixels per unit over the canvas's reference.
  float GetPixelsPerUnit() const;
  // Size delta := the sprite's size in canvas units; the anchors collapse onto anchor min.
  void SetNativeSize() override;

  // Where the sprite is drawn in the rectangle's space: the whole rectangle, or
  // with preserveAspect the largest part of it with the sprite's aspect, placed by the pivot.
  Rect GetDrawRect() const;
  // For horizontal and vertical fills: the visible part of the draw rectangle and
  // its texture coordinates. False for other types and methods (radial fills are
  // drawn by the backend from the fill values).
  bool GetFillRects(Rect& geometry, Vec2& uvMin, Vec2& uvMax) const;

  void Fields(FieldVisitor& visit) override;

 private:
  Ref<Sprite> sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  int fillOrigin_ = 0;
  float fillAmount_ = 1;
  bool fillClockwise_ = true;
  bool preserveAspect_ = false;
};

}  // namespace engine
