// Test helpers for the game's own scenes built in code: the application root
// with the services a stage needs, and the main camera rig.
#pragma once

#include "camera/camera_behaviour.h"
#include "camera/rotation_behaviour.h"
#include "camera/translate_behaviour.h"
#include "framework/application_behaviour.h"
#include "framework/c_sound.h"
#include "framework/message_queue.h"
#include "platform/audio/audio_source.h"
#include "platform/core/entity.h"
#include "platform/render/camera.h"
#include "spine/play_behaviour.h"

namespace engine::test {

// The root with its message queue and sound service, and the play root; built
// inactive and switched on at once, as the "Application" template would be.
inline void MakeGameRoot() {
  Entity* root = Entity::Create("Application");
  root->SetActive(false);
  root->AddComponent<sniper::ApplicationBehaviour>();
  root->AddComponent<AudioSource>();
  root->AddComponent<sniper::CMessageQueue>();
  root->AddComponent<sniper::CSound>();
  Entity::Create("Play", &root->GetTransform())->AddComponent<sniper::PlayBehaviour>();
  root->SetActive(true);
}

// The camera component on a rig entity and the engine camera, tagged
// "MainCamera", on its raw child with the rotation and local move of the aim.
// Answers the raw camera's transform.
inline Transform* MakeGameCamera() {
  Entity* rig = Entity::Create("Rig");
  rig->SetActive(false);
  Entity* lens = Entity::Create("Raw", &rig->GetTransform());
  lens->SetTag("MainCamera");
  auto* camera = lens->AddComponent<Camera>();
  camera->SetFieldOfView(60);
  camera->SetNearClipPlane(0.3f);
  camera->SetFarClipPlane(100);
  lens->AddComponent<sniper::RotationBehaviour>();
  lens->AddComponent<sniper::TranslateBehaviour>()->isLocal = true;
  rig->AddComponent<sniper::CameraBehaviour>();
  rig->SetActive(true);
  return &lens->GetTransform();
}

}  // namespace engine::test
