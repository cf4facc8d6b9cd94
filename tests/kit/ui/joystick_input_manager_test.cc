/*
 * Drives a drag joystick with simulated mouse and touch input, one runtime step per frame, and
 * checks its centre, direction, force, callbacks and on-screen parts. The callbacks append to one
 * shared list, which ExpectReported checks and empties frame by frame. On the 1080-pixel-wide
 * screen a radius of 200 becomes 216 pixels, so most expected forces are a distance divided by
 * 216. With a fixed centre the joystick reports every frame; with a movable one the centre follows
 * the finger and no callback runs. A test that needs the base and knob must call MakeUI before
 * Make, because Make copies those two pointers.
 */
#include "kit/ui/joystick_input_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/ui/register_resolution_joystick.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "support/probe.h"

using namespace kit;

namespace {

using engine::Vec2;
using engine::Vec3;

// One callback call: which one ('D'irection, 'F'orce, 'V'alue) and its argument.
struct Call {
  char kind;
  // A force is stored in x with y and z at 0, so one list can keep all three kinds of call in the
  // order they arrive.
  Vec3 value;
};

// Compares each component with a small tolerance, since directions and forces are results of float
// division; the label tells which quantity failed.
void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class JoystickTest : public engine::test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    RegisterResolutionAndJoystickComponents(rt->Types());
    rt->Service<engine::Screen>().SetSize(1080, 1920);
  }

  engine::Input& In() { return rt->Service<engine::Input>(); }

  // The entity stays inactive until every field and callback is set, so the joystick starts with
  // its final radius and mode. Without an earlier MakeUI, base and knob are still null here.
  JoystickInputManager* Make(bool fixedCenter, float radius = 200, bool showUI = false) {
    engine::Entity* e = engine::Entity::Create("Joystick");
    e->SetActive(false);
    auto* joystick = e->AddComponent<JoystickInputManager>();
    joystick->fixedCenter = fixedCenter;
    joystick->radius = radius;
    joystick->showUI = showUI;
    joystick->baseUI = base;
    joystick->joystickUI = knob;
    joystick->ChangeDirectionAction = [this](Vec3 v) { calls.push_back({'D', v}); };
    joystick->ChangeForceAction = [this](float f) { calls.push_back({'F', Vec3(f, 0, 0)}); };
    joystick->ChangeValueAction = [this](Vec3 v) { calls.push_back({'V', v}); };
    e->SetActive(true);
    return joystick;
  }

  // A canvas with the joystick's base (anchored at its centre, inactive) and knob.
  engine::Canvas* MakeUI() {
    engine::Entity* c = engine::Entity::Create("Canvas", /*rect=*/true);
    auto* canvas = c->AddComponent<engine::Canvas>();
    engine::Entity* b = engine::Entity::Create("Base", &c->GetTransform(), /*rect=*/true);
    b->SetActive(false);
    // Each call overwrites base and knob, so in tests that build a canvas per case they refer to
    // the newest one, and so does the next joystick from Make.
    base = b->GetRectTransform();
    base->SetSizeDelta({400, 400});
    knob = engine::Entity::Create("Knob", &b->GetTransform(), /*rect=*/true)->GetRectTransform();
    return canvas;
  }

  // Exactly the three calls of one frame, in order.
  void ExpectReported(Vec3 direction, float force) {
    // The fatal check leaves the helper before the list is indexed. It also means that calls left
    // over from an earlier frame fail the count, so tests clear the list after frames they don't
    // check.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, 'D');
    EXPECT_EQ(calls[1].kind, 'F');
    EXPECT_EQ(calls[2].kind, 'V');
    ExpectNear(calls[0].value, direction, "direction");
    EXPECT_NEAR(calls[1].value.x, force, 1e-4f) << "force";
    // The third callback carries direction times force: for a drag of (30, 40) that is (0.6, 0.8)
    // * 50 / 216.
    ExpectNear(calls[2].value, direction * force, "value");
    calls.clear();
  }

  std::vector<Call> calls;
  engine::RectTransform* base = nullptr;
  engine::RectTransform* knob = nullptr;
};

TEST_F(JoystickTest, FixedCentreMeasuresFromThePressAndReportsEveryFrame) {
  JoystickInputManager* joystick = Make(/*fixedCenter=*/true);
  EXPECT_FLOAT_EQ(joystick->fixedRadius, 216) << "200 thousandths of 1080 pixels";

  rt->Step();
  ExpectReported(Vec3(0), 0);

  In().PressMouse(0, {500, 500});
  rt->Step();
  EXPECT_EQ(joystick->touchCenter, Vec3(500, 500, 0));
  ExpectReported(Vec3(0), 0);

  struct Drag {
    Vec2 pointer;
    Vec3 direction;
    float force;
  };
  // Offsets are measured from the press at (500, 500). A pointer at x = 608 is 108 pixels away,
  // and 108 / 216 = 0.5; (530, 540) is (30, 40) away, length 50, which gives the direction (0.6,
  // 0.8).
  const Drag drags[] = {
      {{608, 500}, {1, 0, 0}, 0.5f},
      {{500, 800}, {0, 1, 0}, 1},  // 300 pixels: clamped
      {{530, 540}, {0.6f, 0.8f, 0}, 50 / 216.f},
      {{284, 500}, {-1, 0, 0}, 1},  // exactly the radius
      {{500, 500}, {0, 0, 0}, 0},   // back on the centre
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(std::to_string(d.pointer.x) + "," + std::to_string(d.pointer.y));
    In().MoveMouse(d.pointer);
    rt->Step();
    ExpectReported(d.direction, d.force);
    ExpectNear(joystick->Direction(), d.direction, "Direction()");
    EXPECT_NEAR(joystick->Force(), d.force, 1e-4f);
    // This vector stays the raw pixel offset: for the pointer at (500, 800) it is (0, 300, 0),
    // although the force is clamped to 1.
    ExpectNear(joystick->toVector, Vec3(d.pointer, 0) - Vec3(500, 500, 0), "toVector");
    EXPECT_EQ(joystick->touchCenter, Vec3(500, 500, 0)) << "the centre stays";
  }

  In().MoveMouse({700, 500});
  rt->Step();
  calls.clear();
  In().ReleaseMouse(0, {700, 500});
  // Two frames are checked because the zero report must repeat in each frame after the release,
  // not come just once.
  for (int frame = 0; frame < 2; ++frame) {
    rt->Step();
    ExpectReported(Vec3(0), 0);
  }
  EXPECT_EQ(joystick->Force(), 0);

  // A new press measures from its own point.
  In().PressMouse(0, {100, 100});
  rt->Step();
  EXPECT_EQ(joystick->touchCenter, Vec3(100, 100, 0));
  In().MoveMouse({100, 208});
  rt->Step();
  ExpectNear(joystick->Direction(), {0, 1, 0}, "second press");
  calls.clear();
}

TEST_F(JoystickTest, TheBaseShowsUnderThePressAndTheKnobLeansTowardsTheFinger) {
  MakeUI();
  JoystickInputManager* joystick = Make(/*fixedCenter=*/true, 200, /*showUI=*/true);
  rt->Step();
  EXPECT_FALSE(base->GetEntity().IsActiveSelf());

  In().PressMouse(0, {700, 1100});
  rt->Step();
  EXPECT_TRUE(base->GetEntity().IsActiveSelf());
  // Anchored at the centre of a 1080 x 1920 overlay: the point minus half the screen.
  EXPECT_EQ(base->GetAnchoredPosition(), Vec2(160, 140));
  EXPECT_EQ(knob->GetAnchoredPosition(), Vec2(0, 0));

  // The knob moves by force times the radius of 200, not by the pixel offset: 808 - 700 = 108
  // pixels give force 0.5 and a shift of 100. The next drag, 400 pixels up, is clamped to force 1
  // and gives 200.
  In().MoveMouse({808, 1100});
  rt->Step();
  EXPECT_EQ(base->GetAnchoredPosition(), Vec2(160, 140)) << "the base stays at the centre";
  ExpectNear(Vec3(knob->GetAnchoredPosition(), 0), {100, 0, 0}, "half force x radius");
  In().MoveMouse({700, 1500});
  rt->Step();
  ExpectNear(Vec3(knob->GetAnchoredPosition(), 0), {0, 200, 0}, "full force");

  In().ReleaseMouse(0, {700, 1500});
  rt->Step();
  EXPECT_FALSE(base->GetEntity().IsActiveSelf());

  // Without showUI the base is left alone.
  joystick->showUI = false;
  In().PressMouse(0, {300, 300});
  rt->Step();
  EXPECT_FALSE(base->GetEntity().IsActiveSelf());
  // Had the base followed this press, it would be at (300 - 540, 300 - 960) = (-240, -660). The
  // flag was changed on a running joystick, so it has to take effect without a restart.
  EXPECT_EQ(base->GetAnchoredPosition(), Vec2(160, 140));
  calls.clear();
}

TEST_F(JoystickTest, TheBaseLiesUnderThePressOnEveryKindOfCanvas) {
  struct Case {
    const char* what;
    engine::RenderMode mode;
  };
  const Case cases[] = {
      {"overlay", engine::RenderMode::ScreenSpaceOverlay},
      {"camera canvas", engine::RenderMode::ScreenSpaceCamera},
      {"world-space canvas", engine::RenderMode::WorldSpace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Entity* cameraEntity = engine::Entity::Create("Camera");
    // The camera is off the origin, so a placement that ignored its position would miss the
    // pressed point.
    cameraEntity->GetTransform().SetLocalPosition({1, 2, -3});
    auto* camera = cameraEntity->AddComponent<engine::Camera>();
    engine::Canvas* canvas = MakeUI();
    canvas->SetRenderMode(c.mode);
    if (c.mode != engine::RenderMode::ScreenSpaceOverlay) canvas->SetWorldCamera(camera);
    canvas->SetPlaneDistance(5);
    if (c.mode == engine::RenderMode::WorldSpace) {
      engine::Transform& t = canvas->GetTransform();
      // The world-space canvas is turned by 20 degrees, so its plane is not parallel to the screen
      // and depth varies across it. The scale of 0.01 shrinks 1080 x 1920 units to 10.8 x 19.2 in
      // the world.
      t.SetLocalPosition({0, 0, 10});
      t.SetLocalEulerAngles({0, 20, 0});
      t.SetLocalScale(Vec3(0.01f));
      canvas->GetEntity().GetRectTransform()->SetSizeDelta({1080, 1920});
    }
    JoystickInputManager* joystick = Make(/*fixedCenter=*/true, 200, /*showUI=*/true);
    In().PressMouse(0, {700, 1100});
    rt->Step();
    const Vec3 world = base->GetPosition();
    // On an overlay canvas world positions are already screen pixels; for the other modes the base
    // is projected back through the camera and must land on the pressed point.
    const Vec3 screen = c.mode == engine::RenderMode::ScreenSpaceOverlay
                            ? world
                            : camera->WorldToScreenPoint(world);
    EXPECT_NEAR(screen.x, 700, 0.05f);
    EXPECT_NEAR(screen.y, 1100, 0.05f);
    // The button is released and a frame run before the entities are destroyed, so the next case
    // begins with a new press rather than one still held.
    In().ReleaseMouse(0, {700, 1100});
    rt->Step();
    for (engine::Entity* e : {cameraEntity, &canvas->GetEntity(), &joystick->GetEntity()})
      rt->Destroy(e);
    rt->Step();
    calls.clear();
  }
}

TEST_F(JoystickTest, MovableCentreFollowsTheFingerAndReportsNothing) {
  MakeUI();
  JoystickInputManager* joystick = Make(/*fixedCenter=*/false, 200, /*showUI=*/true);
  In().PressMouse(0, {500, 500});
  rt->Step();
  EXPECT_EQ(joystick->touchCenter, Vec3(500, 500, 0));

  struct Drag {
    const char* what;
    float x;
    float force;
    float direction;  // along x
    float centre;     // x of the centre after the frame
  };
  // Half the radius is 108 pixels. Moving from 500 to 700 is 200 away, so the frame still reports
  // 200 / 216 from the old centre and then moves the centre to 700. At 720 the distance is 20,
  // less than the 200 before, which resets force, direction and centre. At 620 it is 100, more
  // than 0 but within 108, so the centre stays; at 640 it is 80, less than 100, and resets again.
  const Drag drags[] = {
      {"a short drag keeps the centre", 550, 50 / 216.f, 1, 500},
      {"beyond half the radius the centre jumps to the finger", 700, 200 / 216.f, 1, 700},
      {"the next frame measures from there; closer than before: reset", 720, 0, 0, 720},
      {"away again", 620, 100 / 216.f, -1, 720},
      {"back towards the centre: reset", 640, 0, 0, 640},
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.what);
    In().MoveMouse({d.x, 500});
    rt->Step();
    EXPECT_NEAR(joystick->Force(), d.force, 1e-4f);
    ExpectNear(joystick->Direction(), {d.direction, 0, 0}, "direction");
    EXPECT_EQ(joystick->touchCenter, Vec3(d.centre, 500, 0));
  }
  // The reset also clears the remembered distance, so the next drag is compared with 0 and not
  // with the earlier 100.
  EXPECT_FLOAT_EQ(joystick->oldDis, 0);

  In().ReleaseMouse(0, {640, 500});
  rt->Step();
  EXPECT_EQ(joystick->Force(), 0);
  EXPECT_EQ(joystick->Direction(), Vec3(0));
  EXPECT_TRUE(calls.empty()) << "no callbacks in this mode";
  EXPECT_FALSE(base->GetEntity().IsActiveSelf()) << "no UI in this mode";
}

// A radius of nothing would make the force 0 / 0; it reads as no force instead.
TEST_F(JoystickTest, ANonPositiveRadiusGivesNoForce) {
  for (float radius : {0.f, -50.f}) {
    for (bool fixedCenter : {true, false}) {
      SCOPED_TRACE(std::to_string(radius) + (fixedCenter ? " fixed" : " movable"));
      engine::Canvas* canvas = MakeUI();
      JoystickInputManager* joystick = Make(fixedCenter, radius, /*showUI=*/true);
      In().PressMouse(0, {500, 500});
      rt->Step();
      // Drops the reports of the press frame, so that ExpectReported below finds just the three
      // calls of the drag frame.
      calls.clear();
      // The offset is (30, 40), of length 50, so the direction is (0.6, 0.8) whatever the radius
      // is.
      In().MoveMouse({530, 540});
      rt->Step();
      EXPECT_EQ(joystick->Force(), 0);
      ExpectNear(joystick->Direction(), {0.6f, 0.8f, 0}, "the direction still holds");
      if (fixedCenter) {
        ExpectReported({0.6f, 0.8f, 0}, 0);
        EXPECT_EQ(knob->GetAnchoredPosition(), Vec2(0, 0));
      } else {
        // The finger is 50 pixels away, which is more than half of a radius of 0 or less, yet the
        // centre must not jump to it.
        EXPECT_EQ(joystick->touchCenter, Vec3(500, 500, 0)) << "never far enough to follow";
      }
      In().ReleaseMouse(0, {530, 540});
      rt->Step();
      rt->Destroy(&joystick->GetEntity());
      rt->Destroy(&canvas->GetEntity());
      rt->Step();
      calls.clear();
    }
  }
}

TEST_F(JoystickTest, TheFirstTouchAndAPressAlreadyHeldDriveItToo) {
  // A finger, with touches not acting as the mouse.
  In().simulateMouseWithTouches = false;
  JoystickInputManager* joystick = Make(/*fixedCenter=*/true);
  const int finger = In().TouchDown({400, 400});
  rt->Step();
  EXPECT_EQ(joystick->touchCenter, Vec3(400, 400, 0));
  In().TouchMove(finger, {400, 508});
  rt->Step();
  // The reports of the moving frame are dropped; those checked next come from a frame without any
  // touch event, showing that a resting finger keeps its force of 108 / 216 = 0.5.
  calls.clear();
  rt->Step();  // held still
  ExpectReported({0, 1, 0}, 0.5f);
  In().TouchUp(finger, {400, 508});
  rt->Step();
  ExpectReported(Vec3(0), 0);

  // A press that went down before the joystick ran starts where it is first seen.
  In().PressMouse(0, {50, 60});
  rt->Step();
  In().MoveMouse({80, 100});
  rt->Step();
  // From here two fixed-centre joysticks write into the same list, six calls a frame, so the
  // checks read this one's state directly instead of using ExpectReported.
  JoystickInputManager* late = Make(/*fixedCenter=*/true);
  rt->Step();
  // The centre is where the pointer was in the joystick's first frame, not (50, 60) where the
  // button went down.
  EXPECT_EQ(late->touchCenter, Vec3(80, 100, 0));
  EXPECT_EQ(late->Force(), 0);

  // ResetTouchCenter: the centre moves to the pointer now.
  In().MoveMouse({200, 100});
  rt->Step();
  // 200 - 80 = 120 pixels from the centre taken above.
  EXPECT_NEAR(late->Force(), 120 / 216.f, 1e-4f);
  // The centre changes within the call itself, while the force is checked only after a step has
  // measured from the new centre.
  late->ResetTouchCenter();
  EXPECT_EQ(late->touchCenter, Vec3(200, 100, 0));
  rt->Step();
  EXPECT_EQ(late->Force(), 0);
  calls.clear();
}

}  // namespace
