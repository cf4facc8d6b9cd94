// EffectBase: spawns copies of effect templates at a parent or a world point;
// CEffect is the framework component effect templates may carry.
#pragma once

#include <string_view>

#include "framework/framework_behaviour.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace sniper {

class CEffect : public FrameworkBehaviour {};

class EffectBase {
 public:
  // A copy under `parent` (top level when empty) keeping its local placement.
  static engine::Transform* ON(engine::Transform* parent, const engine::Entity* templ);
  // A top-level copy placed at a world position.
  static engine::Transform* ON(engine::Vec3 position, const engine::Entity* templ);
  // The template at a resource path, top level, at a world position and world Euler angles.
  static engine::Transform* ON(engine::Vec3 position, engine::Vec3 angle, std::string_view source);
  static engine::Transform* ON(engine::Vec3 position, std::string_view source);
};

}  // namespace sniper
