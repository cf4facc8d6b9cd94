// RawImage: a graphic showing any texture (a loaded image, a render texture)
// through a rectangle of texture coordinates.
#pragma once

#include "platform/ui/graphic.h"

namespace engine {

class Texture;

class RawImage : public Graphic {
 public:
  Texture* GetTexture() const;
  // The image refers to the texture; its owner (resources, a camera, the caller) keeps it alive.
  void SetTexture(Texture* texture);
  Rect GetUvRect() const { return uvRect_; }
  void SetUvRect(Rect uv) { uvRect_ = uv; }

  // Size delta := the texture's size times the uv rectangle's size; anchors collapse.
  void SetNativeSize() override;

  void Fields(FieldVisitor& visit) override;

 private:
  Ref<Texture> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace engine
