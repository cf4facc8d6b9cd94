/*
 * Keeps a text in step with the main scene's level number by polling it on each update.
 */
#include "template/level_text.h"

#include "platform/core/entity.h"
#include "platform/ui/text.h"
#include "template/main_scene.h"

namespace tmpl {

void LevelText::Fields(engine::FieldVisitor& visit) {
  visit("m_main", m_main);
  visit("prefix", prefix);
}

void LevelText::OnEnable() {
  Refresh(true);
}

void LevelText::OnUpdate() {
  Refresh(false);
}

void LevelText::Refresh(bool always) {
  MainScene* main = m_main.Get();
  // shown_ starts at 0, so a first levelNum of 0 would look unchanged; OnEnable passes true to
  // write it anyway.
  if (main == nullptr || (!always && main->levelNum == shown_)) return;
  shown_ = main->levelNum;
  if (auto* text = GetEntity().GetComponent<engine::Text>())
    text->SetText(prefix + std::to_string(shown_));
}

}  // namespace tmpl
