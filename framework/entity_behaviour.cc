/*
 * Fills the cached entity and transform pointers, either in the creation step or on first access.
 * An accessor that finds its cache empty runs the most-derived step, then the base step if the
 * cache is still empty.
 */
#include "framework/entity_behaviour.h"

namespace sniper {

void EntityBehaviour::OnCreate() {
  if (!m_entity) m_entity = &GetEntity();
}

void EntityBehaviour::RunCreationStep() {
  // Without this guard, a creation step that calls _Entity() or Transform() too early would
  // re-enter itself endlessly.
  if (inCreationStep_) return;
  inCreationStep_ = true;
  try {
    OnCreate();
  } catch (...) {
    // Cleared on failure too, so a later access can try again.
    inCreationStep_ = false;
    throw;
  }
  inCreationStep_ = false;
}

engine::Entity* EntityBehaviour::_Entity() {
  if (!m_entity) RunCreationStep();
  // A creation step that asks for its entity before running the base step.
  if (!m_entity) EntityBehaviour::OnCreate();
  return m_entity.Get();
}

void TransformBehaviour::OnCreate() {
  if (m_transform) return;
  EntityBehaviour::OnCreate();
  m_transform = &m_entity->GetTransform();
}

engine::Transform* TransformBehaviour::Transform() {
  if (!m_transform) RunCreationStep();
  if (!m_transform) TransformBehaviour::OnCreate();
  return m_transform.Get();
}

void UIRectBehaviour::OnCreate() {
  if (m_transform) return;
  EntityBehaviour::OnCreate();
  // Stays empty without a UI rectangle, so each Transform() call then repeats the creation step.
  m_transform = m_entity->GetRectTransform();
}

engine::RectTransform* UIRectBehaviour::Transform() {
  if (!m_transform) RunCreationStep();
  if (!m_transform) UIRectBehaviour::OnCreate();
  return m_transform.Get();
}

}  // namespace sniper
