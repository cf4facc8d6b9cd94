// PreviewBehaviour: the picture-in-picture element that shows a target's
// preview render through a raw image.
#pragma once

#include "framework/entity_behaviour.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class RawImage;
class RenderTexture;
}  // namespace engine

namespace sniper {

class PreviewBehaviour : public UIRectBehaviour {
 public:
  // The first raw image among the descendants, found when created.
  engine::Ref<engine::RawImage> m_image;
  // The image's colour when created.
  engine::Color defaultColor = engine::Color::White();

  void OnCreate() override;

  // Each runs the creation step first when the element has not been created
  // yet (it may sit inactive until a preview is shown).
  engine::RawImage* Image();
  // The UI rectangle's size; 0 without one.
  float Width();
  float Height();
  // Shows the texture in the image; none, or no image, does nothing.
  void Set(engine::RenderTexture* renderTexture);
  engine::Color GetDefaultColor();
};

}  // namespace sniper
