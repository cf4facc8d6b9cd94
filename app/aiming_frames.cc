/*
 * Boots the whole game without drawing, raises the scope on one stage and times the frames of a
 * drag. The constructor does all the setup and warm-up, so Step() only moves the finger and runs
 * one frame, and MedianMicroseconds() puts a clock around batches of Step(). The drag's position
 * and direction live in at_ and dx_, so each round carries on where the last one stopped.
 */
#include "app/aiming_frames.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <vector>

#include "app/bot.h"
#include "app/headless.h"
#include "gameplay/game_behaviour.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/register_engine.h"
#include "platform/scene/scene.h"

namespace longshot {

AimingFrames::AimingFrames() {
  using namespace engine;
  sniper::GameBehaviour::ResetStatics();
  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>(1.0 / 60.0);
  runtime_ = std::make_unique<Runtime>(std::move(o));
  Runtime& rt = *runtime_;
  RegisterEngineComponents(rt);
  rt.Service<Screen>().SetSize(540, 960);
  RegisterEverything(rt);
  rt.Settings().SetInt("Tutorial", 1);
  rt.Settings().SetInt("StageIndex", rt.Scenes().BuildCount() - 5);
  rt.Scenes().LoadSceneAsync(0, LoadSceneMode::Single);
  rt.Run(120);
  // A press while the stage's opening view still moves is not taken: pressed again until
  // the scope is up (the view narrowed).
  Input& input = rt.Service<Input>();
  const float wide = FieldOfView();
  for (int tries = 0; tries < 20; ++tries) {
    input.PressMouse(0, centre_);
    rt.Run(30);
    // Leaving the loop here keeps the button down, which makes the later moves of Step() a drag.
    if (FieldOfView() < wide / 2) break;
    input.ReleaseMouse(0, centre_);
    rt.Run(30);
  }
  for (int i = 0; i < 30; ++i) Step();  // every path of a drag warmed
}

AimingFrames::~AimingFrames() = default;

void AimingFrames::Step() {
  // Tested before the move, so at_.x overshoots by one: it reaches 311, dx_ turns to -1 and the
  // next position is 310.
  if (at_.x > centre_.x + 40 || at_.x < centre_.x - 40) dx_ = -dx_;
  at_.x += dx_;
  runtime_->Service<engine::Input>().MoveMouse(at_);
  runtime_->Step();
}

float AimingFrames::FieldOfView() {
  const auto sight = NearestTargetSight(*runtime_);
  return sight ? sight->fieldOfView : 0.0f;
}

double AimingFrames::MedianMicroseconds(int rounds, int frames) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> perFrame;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) Step();
    perFrame.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                       frames);
  }
  std::sort(perFrame.begin(), perFrame.end());
  // With 9 rounds this is index 4, the middle one; rounds must be at least 1.
  return perFrame[perFrame.size() / 2];
}

std::string AimingFrames::Report(int rounds, int frames) {
  const double us = MedianMicroseconds(rounds, frames);
  std::ostringstream out;
  out << "bench: the aiming frame takes " << us << " us (median of " << rounds << " rounds of "
      << frames << " frames; stage " << sniper::GameBehaviour::GetStageNumber()
      << ", field of view " << FieldOfView() << " degrees)";
  return out.str();
}

}  // namespace longshot
