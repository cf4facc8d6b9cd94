/*
 * Simulates particles on the CPU: each step ages and moves the living ones, removes the expired,
 * then emits new ones from a rate and timed bursts. OnCreate registers the system with the
 * AnimationSystem, and Play resets the clock that Simulate advances. Two flags drive the life
 * cycle: emitting_ ends with the last cycle, while playing_ lasts until the remaining particles
 * are gone, unless Stop ends both at once. The Fields methods expose the settings, not the running
 * state.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/render/animation_system.h"

namespace engine {
namespace {

constexpr double kMinDuration = 0.05;
// Rounding of float frame times must not lose a particle that is due.
constexpr double kCountSlack = 1e-4;
constexpr double kTimeSlack = 1e-5;

// Does not clamp t; Simulate does so before calling.
Color Lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Color Multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

void ParticleMainModule::Fields(FieldVisitor& visit) {
  visit("duration", duration);
  visit("looping", looping);
  visit("startDelay", startDelay);
  visit("startLifetime", startLifetime);
  visit("startSpeed", startSpeed);
  visit("startSize", startSize);
  visit("startColor", startColor);
  visit("gravityModifier", gravityModifier);
  visit("simulationSpace", simulationSpace);
  visit("maxParticles", maxParticles);
}

void ParticleBurst::Fields(FieldVisitor& visit) {
  visit("time", time);
  visit("count", count);
}

void ParticleEmissionModule::Fields(FieldVisitor& visit) {
  visit("enabled", enabled);
  visit("rateOverTime", rateOverTime);
  visit("bursts", bursts);
}

void ParticleShapeModule::Fields(FieldVisitor& visit) {
  visit("enabled", enabled);
  visit("shapeType", shapeType);
  visit("radius", radius);
  visit("angle", angle);
}

void ParticleColorOverLifetimeModule::Fields(FieldVisitor& visit) {
  visit("enabled", enabled);
  visit("startColor", startColor);
  visit("endColor", endColor);
}

void ParticleSystem::Play(bool withChildren) {
  // A system that has finished emitting but still has particles counts as playing, so Play leaves
  // it alone. Particles that outlived a Stop are kept.
  if (!playing_) {
    playing_ = true;
    emitting_ = true;
    delayLeft_ = std::max(0.0f, main_.startDelay);
    cycleTime_ = 0;
    rateCarry_ = 0;
    // Going through uint32_t keeps a negative seed within 32 bits: -1 becomes 4294967295.
    random_.Seed(static_cast<uint64_t>(static_cast<uint32_t>(randomSeed_)));
  }
  if (withChildren)
    for (auto* ps : GetEntity().GetComponentsInChildren<ParticleSystem>())
      if (ps != this) ps->Play(false);
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  playing_ = false;
  emitting_ = false;
  if (clear) particles_.clear();
  if (withChildren)
    for (auto* ps : GetEntity().GetComponentsInChildren<ParticleSystem>(true))
      if (ps != this) ps->Stop(false, clear);
}

void ParticleSystem::Clear(bool withChildren) {
  particles_.clear();
  if (withChildren)
    for (auto* ps : GetEntity().GetComponentsInChildren<ParticleSystem>(true))
      if (ps != this) ps->Clear(false);
}

// A zero or negative count emits nothing. Particles over the limit are dropped, not postponed.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

// Stays true after Stop while old particles live on, unlike IsPlaying.
bool ParticleSystem::IsAlive(bool withChildren) const {
  if (emitting_ || !particles_.empty()) return true;
  if (!withChildren) return false;
  for (auto* ps : GetEntity().GetComponentsInChildren<ParticleSystem>())
    if (ps != this && (ps->emitting_ || !ps->particles_.empty())) return true;
  return false;
}

// Local particles go through the current transform, so they follow the entity; world particles
// stay where they are.
Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  if (main_.simulationSpace == ParticleSimulationSpace::World) return p.position;
  return GetTransform().TransformPoint(p.position);
}

// The lower limit also keeps Simulate's loop moving: a looping cycle of length 0 would use up no
// time and never end.
float ParticleSystem::Duration() const {
  return static_cast<float>(std::max<double>(main_.duration, kMinDuration));
}

void ParticleSystem::EmitOne() {
  // A negative maxParticles counts as 0. Returning before any random draw means that dropped
  // particles do not advance the generator.
  if (static_cast<int>(particles_.size()) >= std::max(0, main_.maxParticles)) return;
  Vec3 position(0), direction(0, 0, 1);
  ParticleShapeType shape = shape_.enabled ? shape_.shapeType : ParticleShapeType::Point;
  switch (shape) {
    case ParticleShapeType::Sphere: {
      Vec3 p = random_.InsideUnitSphere();
      position = p * shape_.radius;
      // A point almost at the centre has no usable direction, and normalizing zero would give
      // invalid numbers, so it goes up.
      direction = glm::length(p) > 1e-6f ? glm::normalize(p) : Vec3(0, 1, 0);
      break;
    }
    case ParticleShapeType::Cone: {
      Vec2 c = random_.InsideUnitCircle();
      position = Vec3(c * shape_.radius, 0);
      // The same disc point sets both position and lean, so the centre goes straight ahead and the
      // rim leans most. At 25 degrees the tangent is about 0.466, and c = (1, 0) gives (0.466, 0,
      // 1) before normalizing. The clamp stays below 90, where the tangent runs away.
      float spread = std::tan(std::clamp(shape_.angle, 0.0f, 89.0f) * 3.14159265f / 180);
      direction = glm::normalize(Vec3(c * spread, 1));
      break;
    }
    case ParticleShapeType::Point: {
      Vec3 p = random_.InsideUnitSphere();
      direction = glm::length(p) > 1e-6f ? glm::normalize(p) : Vec3(0, 1, 0);
      break;
    }
  }
  Particle p;
  p.velocity = direction * main_.startSpeed;
  p.position = position;
  // World particles are converted once, at birth, so later movement of the emitter does not drag
  // them along.
  if (main_.simulationSpace == ParticleSimulationSpace::World) {
    const Transform& t = GetTransform();
    p.position = t.TransformPoint(position);
    p.velocity = t.TransformDirection(p.velocity);
  }
  // Never zero, because Simulate divides the age by it.
  p.lifetime = std::max(1e-4f, main_.startLifetime);
  p.size = main_.startSize;
  p.startColor = main_.startColor;
  // Matches what Simulate computes at age 0, so the colour is right before the first step.
  p.color = colorOverLifetime_.enabled ? Multiply(p.startColor, colorOverLifetime_.startColor)
                                       : p.startColor;
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) dt = 0;
  // Living particles are handled before emission, so newborns start at age 0 without moving in
  // this step, and the expired ones have made room under maxParticles.
  if (!particles_.empty()) {
    Vec3 gravity(0, -kGravity * main_.gravityModifier, 0);
    if (main_.simulationSpace == ParticleSimulationSpace::Local)
      gravity = GetTransform().InverseTransformDirection(gravity);
    for (auto& p : particles_) {
      p.age += dt;
      // Velocity is updated before position, so the step already uses the new velocity.
      p.velocity += gravity * dt;
      p.position += p.velocity * dt;
      if (colorOverLifetime_.enabled) {
        float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        p.color = Multiply(p.startColor,
                           Lerp(colorOverLifetime_.startColor, colorOverLifetime_.endColor, t));
      }
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  }

  if (emitting_) {
    double left = dt;
    // The delay takes its share of the step first: with 0.04 s left, a 0.1 s step has 0.06 s for
    // emission.
    if (delayLeft_ > 0) {
      double used = std::min(delayLeft_, left);
      delayLeft_ -= used;
      left -= used;
    }
    const double duration = Duration();
    // Each pass covers at most the rest of one cycle, so a long step crossing a cycle's end still
    // emits for both sides.
    while (emitting_ && delayLeft_ <= 0 && left > 0) {
      double from = cycleTime_;
      double span = std::min(left, duration - from);
      double to = from + span;
      if (emission_.enabled) {
        rateCarry_ += std::max(0.0f, emission_.rateOverTime) * span;
        // Fractions carry over: at 10 per second, a 0.25 s step makes 2.5, emits 2 and keeps 0.5.
        // With the slack, 0.99995 counts as 1, and the carry drops to -0.00005, so nothing is
        // gained over time.
        int due = static_cast<int>(std::floor(rateCarry_ + kCountSlack));
        if (due > 0) {
          rateCarry_ -= due;
          Emit(due);
        }
        for (auto& b : emission_.bursts) {
          // The start is included and the end is not, so a burst on the border between two steps
          // fires once, and one at time 0 fires as a cycle begins.
          if (b.time >= from && b.time < to) Emit(b.count);
        }
      }
      left -= span;
      // What float frame times leave over at a cycle's end is rounding, not time.
      if (left < kTimeSlack) left = 0;
      cycleTime_ = to;
      if (cycleTime_ >= duration - 1e-9) {
        if (main_.looping) {
          cycleTime_ = 0;
          if (left <= 0) break;
        } else {
          emitting_ = false;
        }
      }
    }
  }

  // Clearing the flag lets a later Play start afresh.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::OnCreate() {
  GetRuntime().Service<AnimationSystem>().Add(*this);
}

// Children are left out, since each system has its own playOnAwake.
void ParticleSystem::OnEnable() {
  if (playOnAwake_) Play(false);
}

void ParticleSystem::Fields(FieldVisitor& visit) {
  visit("playOnAwake", playOnAwake_);
  visit("randomSeed", randomSeed_);
  visit("main", main_);
  visit("emission", emission_);
  visit("shape", shape_);
  visit("colorOverLifetime", colorOverLifetime_);
}

}  // namespace engine
