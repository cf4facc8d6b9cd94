/*
 * Keeps one current gun in a static reference and routes the static calls to it, so callers need
 * no gun of their own. The newest gun created takes the place.
 */
#include "gameplay/player_behaviour.h"

#include "framework/library.h"
#include "framework/sound.h"
#include "platform/render/animator.h"

namespace sniper {

namespace {
constexpr float kReloadSoundDelay = 0.85f;
}

void PlayerBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("m_animator", m_animator);
  visit("nLife", nLife);
}

void PlayerBehaviour::OnCreate() {
  TransformBehaviour::OnCreate();
  This = this;
  m_animator = GetEntity().GetComponentInChildren<engine::Animator>();
}

void PlayerBehaviour::OnDestroy() {
  // A newer gun may already have taken over, and the old one going must not clear it.
  if (This.Get() == this) This = nullptr;
}

void PlayerBehaviour::Fire() {
  // The count has no floor here; PlayerController refuses a press once none are left.
  if (PlayerBehaviour* gun = This.Get()) --gun->nLife;
}

int PlayerBehaviour::Lifes() {
  PlayerBehaviour* gun = This.Get();
  return gun ? gun->nLife : 0;
}

void PlayerBehaviour::Reload() {
  PlayerBehaviour* gun = This.Get();
  if (!gun) return;
  if (engine::Animator* animator = gun->m_animator.Get()) animator->Play("Reroad");
  Sound::ON("Sounds/Sniper Reload", 1, kReloadSoundDelay);
}

void PlayerBehaviour::Active() {
  if (PlayerBehaviour* gun = This.Get()) LibraryBase::Active(gun->_Entity());
}

void PlayerBehaviour::Inactive() {
  if (PlayerBehaviour* gun = This.Get()) LibraryBase::Inactive(gun->_Entity());
}

}  // namespace sniper
