/*
 * Keeps references to animators and particle systems that turn null once their target dies, and
 * advances the live, enabled ones. Animators go first, so particles step after this frame's
 * animated values are written.
 */
#include "platform/render/animation_system.h"

#include <algorithm>

#include "platform/render/animator.h"
#include "platform/render/particle_system.h"

namespace engine {
namespace {

// Steps the members present when the pass began; ones that join during it wait a frame.
template <class T, class F>
void StepAll(std::vector<Ref<T>>& list, F step) {
  const size_t count = list.size();
  bool dead = false;
  // Indexing survives a step that appends to the vector and reallocates it, where an iterator
  // would dangle.
  for (size_t i = 0; i < count && i < list.size(); ++i) {
    T* c = list[i].Get();
    if (c == nullptr) {
      dead = true;
      continue;
    }
    if (c->IsActiveAndEnabled()) step(*c);
  }
  // Erasing waits until the loop is over, so no index shifts under it.
  if (dead) std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

}  // namespace

AnimationSystem::AnimationSystem(Runtime&) {}

void AnimationSystem::Add(Animator& animator) {
  animators_.emplace_back(&animator);
}

void AnimationSystem::Add(ParticleSystem& system) {
  particleSystems_.emplace_back(&system);
}

void AnimationSystem::Animate(Runtime& runtime) {
  const Time& time = runtime.GetTime();
  const float scaled = time.deltaTime;
  // With a cap of 0.1, a 2 second stall advances unscaled animators by 0.1.
  const float unscaled = std::min(time.unscaledDeltaTime, time.maximumDeltaTime);
  StepAll(animators_, [&](Animator& a) {
    runtime.Guard(a, "Animate", [&] {
      a.Advance(a.GetUpdateMode() == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled);
    });
  });
  StepAll(particleSystems_,
          [&](ParticleSystem& p) { runtime.Guard(p, "Animate", [&] { p.Simulate(scaled); }); });
}

}  // namespace engine
