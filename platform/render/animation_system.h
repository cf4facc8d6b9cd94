// The animation step of the frame: evaluates every running animator, then steps every
// running particle system, each in creation order, once per frame on game time.
#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/core/runtime.h"

namespace engine {

class Animator;
class ParticleSystem;

class AnimationSystem : public Subsystem {
 public:
  SubsystemOrder Order() const override { return SubsystemOrder::Animation; }
  explicit AnimationSystem(Runtime& runtime);

  // Components join when created; destroyed ones drop out by themselves.
  void Add(Animator& animator);
  void Add(ParticleSystem& system);

  void Animate(Runtime& runtime) override;

 private:
  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<ParticleSystem>> particleSystems_;
};

}  // namespace engine
