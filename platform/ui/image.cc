/*
 * Works out how a sprite maps onto the image's rectangle: its native size, the area it covers
 * after aspect fitting, and what a straight fill leaves visible. The fill cuts into the fitted
 * area, so with a preserved aspect the fraction applies to the sprite as drawn and not to the
 * whole rectangle. Nothing is cached; each query reads the current sprite, rectangle and fill
 * values.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/render/sprite.h"
#include "platform/ui/canvas.h"

namespace engine {

Sprite* Image::GetSprite() const {
  return sprite_.Get();
}
void Image::SetSprite(Sprite* sprite) {
  sprite_.Reset(sprite);
}

void Image::SetFillAmount(float amount) {
  // std::clamp would pass NaN through into the fill geometry. Infinities also become 0, so
  // positive infinity empties the image.
  fillAmount_ = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

// A missing sprite or canvas counts as 100. A sprite at 200 on a reference of 100 gives 2, so 64
// pixels span 32 units.
float Image::GetPixelsPerUnit() const {
  Sprite* sprite = sprite_.Get();
  float spritePpu = sprite ? sprite->GetPixelsPerUnit() : 100;
  float reference = 100;
  if (Canvas* canvas = GetCanvas()) reference = canvas->GetReferencePixelsPerUnit();
  return reference > 0 ? spritePpu / reference : 1;
}

void Image::SetNativeSize() {
  Sprite* sprite = sprite_.Get();
  RectTransform* rect = GetRectTransform();
  if (sprite == nullptr || rect == nullptr) return;
  float ppu = GetPixelsPerUnit();
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(ppu > 0)) return;
  rect->SetAnchorMax(rect->GetAnchorMin());
  rect->SetSizeDelta(sprite->GetRect().Size() / ppu);
}

Rect Image::GetDrawRect() const {
  const RectTransform* rect = GetRectTransform();
  if (rect == nullptr) return {};
  Rect r = rect->GetRect();
  Sprite* sprite = sprite_.Get();
  if (!preserveAspect_ || sprite == nullptr || r.width <= 0 || r.height <= 0) return r;
  Vec2 size = sprite->GetRect().Size();
  if (size.x <= 0 || size.y <= 0) return r;
  float spriteAspect = size.x / size.y;
  float rectAspect = r.width / r.height;
  Vec2 pivot = rect->GetPivot();
  // The sprite is relatively wider, so width limits it: a 200 by 100 sprite in a 100 by 100
  // rectangle gets height 50, and a pivot y of 0.5 moves it up by 25.
  if (spriteAspect > rectAspect) {
    float h = r.width / spriteAspect;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  } else {
    float w = r.height * spriteAspect;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  }
  return r;
}

bool Image::GetFillRects(Rect& geometry, Vec2& uvMin, Vec2& uvMax) const {
  if (type_ != ImageType::Filled) return false;
  if (fillMethod_ != FillMethod::Horizontal && fillMethod_ != FillMethod::Vertical) return false;
  geometry = GetDrawRect();
  Sprite* sprite = sprite_.Get();
  uvMin = sprite ? sprite->GetUvMin() : Vec2(0, 0);
  uvMax = sprite ? sprite->GetUvMax() : Vec2(1, 1);
  float f = fillAmount_;
  if (fillMethod_ == FillMethod::Horizontal) {
    // Geometry and texture coordinates lose the same fraction, so the sprite is cropped and not
    // squeezed. At fill 0.25 a width of 200 loses 150.
    float cut = geometry.width * (1 - f);
    float uvCut = (uvMax.x - uvMin.x) * (1 - f);
    if (fillOrigin_ == static_cast<int>(OriginHorizontal::Right)) {
      geometry.x += cut;
      uvMin.x += uvCut;
    } else {
      uvMax.x -= uvCut;
    }
    geometry.width -= cut;
  } else {
    float cut = geometry.height * (1 - f);
    float uvCut = (uvMax.y - uvMin.y) * (1 - f);
    if (fillOrigin_ == static_cast<int>(OriginVertical::Top)) {
      geometry.y += cut;
      uvMin.y += uvCut;
    } else {
      uvMax.y -= uvCut;
    }
    geometry.height -= cut;
  }
  return true;
}

void Image::Fields(FieldVisitor& visit) {
  Graphic::Fields(visit);
  visit("sprite", sprite_);
  visit("imageType", type_);  // "type" names the component class in content
  visit("fillMethod", fillMethod_);
  visit("fillOrigin", fillOrigin_);
  visit("fillAmount", fillAmount_);
  visit("fillClockwise", fillClockwise_);
  visit("preserveAspect", preserveAspect_);
}

}  // namespace engine
