#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "framework/framework_fixture.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/obj_chubby.h"
#include "gameplay/obj_default_scale.h"
#include "gameplay/preview_camera.h"
#include "platform/ui/image.h"

using namespace sniper;

namespace {

using namespace engine;

class ChubbyTest : public framework_test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    RegisterInterfaceComponents(rt->Types());
    clock->SetFrameLength(0.01);
  }
  // An element at scale 2, assembled inactive so every part exists when it is created.
  objChubby* Element(bool withImage, bool withDefault, float delay = 0) {
    Entity* e = Entity::Create("Element", true);
    e->SetActive(false);
    e->GetTransform().SetLocalScale({2, 2, 2});
    if (withImage) e->AddComponent<Image>();
    if (withDefault) e->AddComponent<objDefaultScale>();
    auto* c = e->AddComponent<objChubby>();
    c->delay = delay;
    e->SetActive(true);
    return c;
  }
  Vec3 ScaleOf(objChubby* c) { return c->GetTransform().GetLocalScale(); }
  // Steps until the animation ends; the frames it took.
  int RunOut(objChubby* c) {
    int frames = 0;
    while (c->IsAction() && frames < 100) {
      rt->Step();
      ++frames;
    }
    return frames;
  }
};

TEST_F(ChubbyTest, PopsAboveRestScaleThenSettlesAndSwitchesOff) {
  objChubby* c = Element(false, false);
  rt->Step();
  // First frame: from 0 straight to rest + Power on x and y only.
  EXPECT_FLOAT_EQ(ScaleOf(c).x, 2.025f);
  EXPECT_FLOAT_EQ(ScaleOf(c).y, 2.025f);
  EXPECT_FLOAT_EQ(ScaleOf(c).z, 2.0f);
  rt->Step();
  EXPECT_LT(ScaleOf(c).x, 2.025f);
  // pi / 20 s at 0.01 s a frame.
  EXPECT_EQ(RunOut(c) + 2, 16);
  EXPECT_EQ(ScaleOf(c), Vec3(2, 2, 2));
  EXPECT_FLOAT_EQ(c->time, std::numbers::pi_v<float>);
}

TEST_F(ChubbyTest, RestScaleComesFromTheDefaultScaleRecord) {
  objChubby* c = Element(false, true);
  c->Scale = {5, 5, 5};
  c->is3D = true;
  rt->Step();
  EXPECT_EQ(ScaleOf(c), Vec3(2.025f, 2.025f, 2.025f));
  RunOut(c);
  EXPECT_EQ(ScaleOf(c), Vec3(2, 2, 2));
}

TEST_F(ChubbyTest, DelayHidesTheImageUntilItHasPassed) {
  objChubby* c = Element(true, false, 0.045f);
  Image* image = c->Image();
  rt->Step();
  EXPECT_FALSE(image->IsEnabled());
  EXPECT_EQ(ScaleOf(c), Vec3(0, 0, 0));
  for (int i = 0; i < 4; ++i) rt->Step();
  EXPECT_FALSE(image->IsEnabled()) << "the frame that uses up the delay does nothing else";
  rt->Step();
  EXPECT_TRUE(image->IsEnabled());
  EXPECT_FLOAT_EQ(ScaleOf(c).x, 2.025f);
}

TEST_F(ChubbyTest, AutoStartOffWaitsForOn) {
  objChubby* c = Element(false, false);
  c->AutoStart = false;
  rt->Step();
  EXPECT_FALSE(c->IsAction());
  EXPECT_EQ(ScaleOf(c), Vec3(2, 2, 2));

  // ON from idle takes the current scale as the rest scale.
  c->GetTransform().SetLocalScale({3, 3, 3});
  c->funcON({}, Value::Box(1));  // not a bool: no compulsion, and none is needed
  EXPECT_TRUE(c->IsAction());
  rt->Step();
  EXPECT_FLOAT_EQ(ScaleOf(c).x, 3.025f);

  // While running only compulsion restarts it.
  const float phase = c->time;
  c->ON(0, false);
  EXPECT_FLOAT_EQ(c->time, phase);
  c->funcON({}, Value::Box(true));
  EXPECT_FLOAT_EQ(c->time, 0);
  RunOut(c);
  EXPECT_EQ(ScaleOf(c), Vec3(3, 3, 3));
}

TEST_F(ChubbyTest, PreviewCameraWaitsThreeFrameEnds) {
  auto* p = Entity::Create("PreviewCopy")->AddComponent<PreviewCamera>();
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    rt->Step();
    seen.push_back(p->FramesWaited());
  }
  EXPECT_THAT(seen, ::testing::ElementsAre(1, 2, 3, 3, 3));
}

}  // namespace
