// ParticleSystem: a simple emitter simulated headless (positions, velocities, ages,
// colours, sizes) in the animation step of every frame, on game time. Each system draws
// its randomness from its own generator, seeded with "randomSeed" whenever it starts
// playing, so the same run gives the same particles.
//
// Content form (all optional):
//   { "type": "ParticleSystem", "playOnAwake": true, "randomSeed": 0,
//     "main": { "duration": 1, "looping": false, "startDelay": 0, "startLifetime": 0.5,
//               "startSpeed": 3, "startSize": 0.2, "startColor": [1, 0, 0, 1],
//               "gravityModifier": 1, "simulationSpace": "World", "maxParticles": 100 },
//     "emission": { "enabled": true, "rateOverTime": 0, "bursts": [ { "time": 0, "count": 30 } ] },
//     "shape": { "enabled": true, "shapeType": "Cone", "radius": 0.1, "angle": 25 },
//     "colorOverLifetime": { "enabled": true, "startColor": [1,1,1,1], "endColor": [1,1,1,0] } }
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/random.h"

namespace engine {

enum class ParticleSimulationSpace { Local, World };
template <>
struct EnumNames<ParticleSimulationSpace> {
  static constexpr EnumValueName values[] = {{0, "Local"}, {1, "World"}};
};

// Sphere: from inside a ball, moving outwards. Cone: from a disc in the XY plane, moving
// along +Z, spread up to `angle` degrees at the rim. Point: from the centre, any way.
enum class ParticleShapeType { Sphere, Cone, Point };
template <>
struct EnumNames<ParticleShapeType> {
  static constexpr EnumValueName values[] = {{0, "Sphere"}, {1, "Cone"}, {2, "Point"}};
};

struct ParticleMainModule {
  float duration = 5;  // at least 0.05
  bool looping = true;
  float startDelay = 0;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor = Color::White();
  // Times the standard gravity (0, -9.81, 0).
  float gravityModifier = 0;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  int maxParticles = 1000;
  void Fields(FieldVisitor& visit);
};

struct ParticleBurst {
  float time = 0;  // seconds into each cycle
  int count = 30;
  void Fields(FieldVisitor& visit);
};

struct ParticleEmissionModule {
  bool enabled = true;
  float rateOverTime = 10;  // particles per second
  std::vector<ParticleBurst> bursts;
  void Fields(FieldVisitor& visit);
};

struct ParticleShapeModule {
  bool enabled = true;  // off: like Point
  ParticleShapeType shapeType = ParticleShapeType::Cone;
  float radius = 1;
  float angle = 25;  // degrees, cone only
  void Fields(FieldVisitor& visit);
};

// Multiplies the start colour, blending from startColor at birth to endColor at death.
struct ParticleColorOverLifetimeModule {
  bool enabled = false;
  Color startColor = Color::White();
  Color endColor = Color::White();
  void Fields(FieldVisitor& visit);
};

struct Particle {
  Vec3 position{0};  // in the system's space (local or world, by simulationSpace)
  Vec3 velocity{0};
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Color startColor;
  Color color;
};

class ParticleSystem : public Component {
 public:
  static constexpr float kGravity = 9.81f;

  // Starts emitting from time 0 unless already playing; also every particle system
  // among the active descendants when asked. A system on an inactive entity starts
  // simulating once the entity is active.
  void Play(bool withChildren = true);
  // Stops emitting; the particles alive go on until their lifetime ends, unless cleared.
  // With children: every descendant system, active or not.
  void Stop(bool withChildren = true, bool clear = false);
  // Removes every particle (with children: of every descendant system too).
  void Clear(bool withChildren = true);
  // Emits `count` particles now, playing or not.
  void Emit(int count);

  // Started and not stopped; a non-looping system stops by itself once its duration has
  // passed and its last particle has died.
  bool IsPlaying() const { return playing_; }
  bool IsEmitting() const { return emitting_; }
  // Emitting or holding particles (itself or, when asked, a descendant).
  bool IsAlive(bool withChildren = true) const;
  size_t GetParticleCount() const { return particles_.size(); }
  const std::vector<Particle>& GetParticles() const { return particles_; }
  Vec3 WorldPosition(const Particle& p) const;
  // Seconds into the current cycle.
  float GetTime() const { return static_cast<float>(cycleTime_); }

  ParticleMainModule& Main() { return main_; }
  const ParticleMainModule& Main() const { return main_; }
  ParticleEmissionModule& Emission() { return emission_; }
  ParticleShapeModule& Shape() { return shape_; }
  ParticleColorOverLifetimeModule& ColorOverLifetime() { return colorOverLifetime_; }
  bool GetPlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool v) { playOnAwake_ = v; }
  int GetRandomSeed() const { return randomSeed_; }
  void SetRandomSeed(int seed) { randomSeed_ = seed; }

  // One simulation step of `dt` seconds; the animation system calls it every frame.
  void Simulate(float dt);

  void OnCreate() override;
  // With playOnAwake, every activation starts the system.
  void OnEnable() override;
  void Fields(FieldVisitor& visit) override;

 private:
  void EmitOne();
  float Duration() const;

  ParticleMainModule main_;
  ParticleEmissionModule emission_;
  ParticleShapeModule shape_;
  ParticleColorOverLifetimeModule colorOverLifetime_;
  bool playOnAwake_ = true;
  int randomSeed_ = 0;

  std::vector<Particle> particles_;
  Random random_{0};
  bool playing_ = false;
  bool emitting_ = false;
  double delayLeft_ = 0;
  double cycleTime_ = 0;
  double rateCarry_ = 0;
};

}  // namespace engine
