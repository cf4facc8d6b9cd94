/*
 * Looks up the label's text on creation, keeping a reference that is already set; Text() can still
 * answer null when no descendant has one.
 */
#include "gameplay/text_behaviour.h"

#include "platform/core/entity.h"
#include "platform/ui/text.h"

namespace sniper {

void TextBehaviour::OnCreate() {
  TransformBehaviour::OnCreate();
  if (!m_text) m_text = GetEntity().GetComponentInChildren<engine::Text>(true);
}

engine::Text* TextBehaviour::Text() {
  if (!m_text) RunCreationStep();
  return m_text.Get();
}

}  // namespace sniper
