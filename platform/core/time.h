// Frame and physics time, and the clock the frame loop reads (injectable, so
// tests decide the length of every frame).
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

struct Time {
  float deltaTime = 0;          // scaled, capped at maximumDeltaTime before scaling
  float unscaledDeltaTime = 0;  // raw frame length
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;
  int maxPhysicsStepsPerFrame = 8;
  int targetFrameRate = -1;  // -1: the platform default (vsync)
  double time = 0;           // game time, constant through a frame
  double unscaledTime = 0;
  double fixedTime = 0;
  double realtimeSinceStartup = 0;
  uint64_t frameCount = 0;
  uint64_t physicsStepCount = 0;

  // The physics step measured in real time (the fixed step while time stands still).
  float FixedUnscaledDeltaTime() const {
    return timeScale > 0 ? fixedDeltaTime / timeScale : fixedDeltaTime;
  }
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since some fixed point; read once per frame.
  virtual double Now() = 0;
  // Called at the start of each frame, before Now().
  virtual void BeginFrame() {}
};

class SteadyClock : public Clock {
 public:
  double Now() override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
};

// Each frame lasts `frameLength` seconds unless the test moves time itself.
class ManualClock : public Clock {
 public:
  explicit ManualClock(double frameLength = 1.0 / 60.0) : frameLength_(frameLength) {}
  double Now() override { return now_; }
  void BeginFrame() override { now_ += frameLength_; }
  void SetFrameLength(double seconds) { frameLength_ = seconds; }
  double FrameLength() const { return frameLength_; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0;
  double frameLength_;
};

}  // namespace engine
