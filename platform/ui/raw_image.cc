/*
 * Sizes a raw image by the part of the texture its coordinate rectangle covers, and passes that
 * rectangle through the field visitor as one four-component value.
 */
#include "platform/ui/raw_image.h"

#include "platform/core/fields.h"
#include "platform/render/texture.h"

namespace engine {

Texture* RawImage::GetTexture() const {
  return texture_.Get();
}
void RawImage::SetTexture(Texture* texture) {
  texture_.Reset(texture);
}

void RawImage::SetNativeSize() {
  Texture* texture = texture_.Get();
  RectTransform* rect = GetRectTransform();
  if (texture == nullptr || rect == nullptr) return;
  rect->SetAnchorMax(rect->GetAnchorMin());
  // A 256 by 128 texture with a uv rectangle 0.5 wide and 1 high becomes 128 by 128.
  rect->SetSizeDelta({texture->GetWidth() * uvRect_.width, texture->GetHeight() * uvRect_.height});
}

void RawImage::Fields(FieldVisitor& visit) {
  Graphic::Fields(visit);
  visit("texture", texture_);
  // x, y, width, height.
  Vec4 uv(uvRect_.x, uvRect_.y, uvRect_.width, uvRect_.height);
  visit("uvRect", uv);
  uvRect_ = {uv.x, uv.y, uv.z, uv.w};
}

}  // namespace engine
