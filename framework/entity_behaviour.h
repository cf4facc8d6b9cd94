// The base components of the game code: each caches its own entity and
// transform (or UI rectangle) in its creation step, and every accessor falls
// back to the most-derived creation step, so a component can be used by
// another's creation step before the engine has created it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace sniper {

class EntityBehaviour : public engine::Component {
 public:
  void OnCreate() override;
  virtual engine::Entity* _Entity();

  engine::Ref<engine::Entity> m_entity;

 protected:
  EntityBehaviour() = default;
  // Runs the most-derived creation step once through virtual dispatch; a call
  // made from inside a creation step does not start another one.
  void RunCreationStep();

 private:
  bool inCreationStep_ = false;
};

class TransformBehaviour : public EntityBehaviour {
 public:
  void OnCreate() override;
  virtual engine::Transform* Transform();

  engine::Ref<engine::Transform> m_transform;

 protected:
  TransformBehaviour() = default;
};

class UIRectBehaviour : public EntityBehaviour {
 public:
  void OnCreate() override;
  // Empty when the entity's transform is not a UI rectangle.
  virtual engine::RectTransform* Transform();

  engine::Ref<engine::RectTransform> m_transform;

 protected:
  UIRectBehaviour() = default;
};

}  // namespace sniper
