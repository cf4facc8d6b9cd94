/*
 * Finds a raw image below the entity, keeps it, and draws a render texture through it. Image()
 * brings the creation step forward when no image is held yet, so Set and GetDefaultColor do not
 * depend on the element having been active.
 */
#include "gameplay/preview_behaviour.h"

#include "platform/core/entity.h"
#include "platform/render/texture.h"
#include "platform/ui/raw_image.h"

namespace sniper {

void PreviewBehaviour::OnCreate() {
  // Once an image is held a second run stops here, so defaultColor keeps the colour read first.
  if (m_image) return;
  UIRectBehaviour::OnCreate();
  m_image = GetEntity().GetComponentInChildren<engine::RawImage>(true);
  if (m_image) defaultColor = m_image->GetColor();
}

engine::RawImage* PreviewBehaviour::Image() {
  if (!m_image) RunCreationStep();
  return m_image.Get();
}

float PreviewBehaviour::Width() {
  engine::RectTransform* rect = Transform();
  return rect != nullptr ? rect->GetRect().width : 0;
}

float PreviewBehaviour::Height() {
  engine::RectTransform* rect = Transform();
  return rect != nullptr ? rect->GetRect().height : 0;
}

void PreviewBehaviour::Set(engine::RenderTexture* renderTexture) {
  if (renderTexture == nullptr) return;
  if (engine::RawImage* image = Image()) image->SetTexture(renderTexture);
}

engine::Color PreviewBehaviour::GetDefaultColor() {
  Image();
  return defaultColor;
}

}  // namespace sniper
