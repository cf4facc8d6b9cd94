/*
 * Counts the frames each camera change needs and compares the count with the duration asked for. A
 * table gives each component a way to start, a test for still running and a test for having
 * arrived; one loop runs it over two frame rates and two time scales, with a fresh rig each time.
 * With the two scaled rows left out at time scale 0, that makes 2 * (4 + 2) = 12 runs.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "camera/field_of_view_behaviour.h"
#include "camera/rotation_behaviour.h"
#include "camera/translate_behaviour.h"
#include "camera/zoom_behaviour.h"
#include "camera_fixture.h"
#include "platform/render/camera.h"

using namespace sniper;

namespace camera_test {
namespace {

// How many frames each rig component takes to finish a 0.5 s change at 30 and
// 60 frames per second; the lens components count real time, so they take as
// long with the game stopped.
TEST_F(CameraTest, RigTimingAtThirtyAndSixtyFramesPerSecond) {
  struct Row {
    const char* name;
    bool realTime;
    std::function<void(CameraBehaviour&)> start;
    std::function<bool(CameraBehaviour&)> running;
    std::function<bool(CameraBehaviour&)> onTarget;
  };
  const engine::Quat turned = engine::EulerToQuat({0, 40, 0});
  const Row rows[] = {
      {"translate", false,
       [](CameraBehaviour& c) {
         c.Translate()->ON({4, 0, 0}, 0.5f, 2);
       },
       [](CameraBehaviour& c) { return c.Translate()->IsAction(); },
       [](CameraBehaviour& c) { return c.Transform()->GetPosition().x == 4; }},
      {"rotation", false,
       [&](CameraBehaviour& c) {
         c.GetRawCameraTransform()->GetEntity().AddComponent<RotationBehaviour>()->ON(turned, 0.5f);
       },
       [](CameraBehaviour& c) {
         return c.GetRawCameraTransform()
             ->GetEntity()
             .GetComponent<RotationBehaviour>()
             ->IsAction();
       },
       [&](CameraBehaviour& c) {
         return engine::NearlyEqual(c.GetRawCameraTransform()->GetLocalRotation(), turned);
       }},
      {"field of view", true, [](CameraBehaviour& c) { c.FieldOfView()->ON(10, 0.5f); },
       [](CameraBehaviour& c) { return c.FieldOfView()->IsAction(); },
       [](CameraBehaviour& c) { return c.Get()->GetFieldOfView() == 10; }},
      {"zoom", true, [](CameraBehaviour& c) { c.Zoom()->ON(2, 0.5f); },
       [](CameraBehaviour& c) { return c.Zoom()->IsAction(); },
       [](CameraBehaviour& c) { return std::abs(c.Zoom()->Get() - 2) < 1e-4f; }},
  };
  for (int fps : {30, 60}) {
    for (float scale : {1.0f, 0.0f}) {
      for (const Row& row : rows) {
        // Move and turn follow scaled time, so at scale 0 they would make no progress and only run
        // into the frame limit.
        if (scale == 0 && !row.realTime) continue;
        SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(fps) + " fps, time scale " +
                     std::to_string(scale));
        clock->SetFrameLength(1.0 / fps);
        // The previous pass may have left the scale at 0; the new rig gets its first two frames at
        // normal speed before the scale under test applies.
        rt->GetTime().timeScale = 1;
        CameraBehaviour* rig = MakeRig();
        Frames(2);
        rt->GetTime().timeScale = scale;
        row.start(*rig);
        int frames = 0;
        // The limit turns a change that never ends into a failed upper bound instead of a hang.
        while (row.running(*rig) && frames < 200) {
          Frames(1);
          ++frames;
        }
        // 15 frames at 30 fps and 30 at 60 fps; one frame either way is accepted, so 14 to 16 and
        // 29 to 31.
        const int due = fps / 2;  // 0.5 s
        EXPECT_GE(frames, due - 1);
        EXPECT_LE(frames, due + 1);
        EXPECT_TRUE(row.onTarget(*rig));
        rt->Destroy(&rig->GetEntity());
        Frames(1);
      }
    }
  }
}

}  // namespace
}  // namespace camera_test
