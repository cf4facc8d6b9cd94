// The guides about the view on the real content, headless at 540 x 960: the edge arrows for the
// living targets outside the view, the "lower" band and its gesture, the drag acceleration and
// the hint that turns the view.
#include <gtest/gtest.h>

#include <cmath>

#include "app/real_game_test.h"
#include "camera/camera_behaviour.h"
#include "framework/screen_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/player_controller.h"
#include "gameplay/scope_guides.h"
#include "input/touch_interface.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "spine/framework.h"

namespace longshot {
namespace {

using engine::Vec2;
using engine::Vec3;

class ScopeGuidesTest : public RealGameTest {
 protected:
  void Boot(int stage = 1) {
    StartAndWaitForTheStage(stage);
    Seconds(1);
    controller = PlayerController::This.Get();
    ASSERT_NE(controller, nullptr);
    raw = Framework::Camera()->GetRawCameraTransform();
    lens = Framework::Camera()->Get();
  }
  engine::Input& input() { return rt->Service<engine::Input>(); }
  void Press(Vec2 at) {
    input().PressMouse(0, at);
    mouse = at;
    Seconds(0.5);
  }
  // A stroke of `by` pixels over `frames` frames, then the view settles.
  void Stroke(Vec2 by, int frames) {
    for (int i = 0; i < frames; ++i) {
      mouse += by / static_cast<float>(frames);
      input().MoveMouse(mouse);
      rt->Step();
    }
    Seconds(0.3);
  }
  float Yaw() { return raw->GetLocalEulerAngles().y; }
  static float Turned(float from, float to) {
    float d = to - from;
    return d - 360 * std::round(d / 360);
  }
  bool Scoped() {
    auto* ui = InterfaceEventListener::This.Get();
    return ui != nullptr && ui->m_scope && ui->m_scope->IsActiveInHierarchy();
  }
  PlayerController* controller = nullptr;
  engine::Transform* raw = nullptr;
  engine::Camera* lens = nullptr;
  Vec2 mouse{0, 0};
};

TEST_F(ScopeGuidesTest, AnArrowPointsToEveryLivingTargetOutsideTheView) {
  Boot();
  ScopeGuides* guides = ScopeGuides::This.Get();
  ASSERT_NE(guides, nullptr);
  // One target far to the right of the view, one behind the player.
  auto& humans = HumanBehaviour::Humans;
  ASSERT_GE(humans.size(), 3u);
  const Vec3 eye = raw->GetPosition();
  humans[0]->GetTransform().SetPosition(eye + raw->Right() * 60.0f + raw->Forward() * 10.0f);
  humans[1]->GetTransform().SetPosition(eye - raw->Forward() * 30.0f);
  Seconds(0.1);
  auto pointsTo = [&](HumanBehaviour* h) -> engine::Entity* {
    for (engine::Entity* a : guides->ShownArrows())
      if (guides->ArrowTarget(a) == h) return a;
    return nullptr;
  };
  engine::Entity* right = pointsTo(humans[0].Get());
  ASSERT_NE(right, nullptr) << "no arrow for the target off to the right";
  EXPECT_NE(pointsTo(humans[1].Get()), nullptr) << "no arrow for the target behind";
  for (size_t i = 2; i < humans.size(); ++i) {
    const Vec3 p = lens->WorldToScreenPoint(humans[i]->GetHipsPosition());
    if (p.z > 0 && p.x >= 0 && p.x <= 540 && p.y >= 0 && p.y <= 960)
      EXPECT_EQ(pointsTo(humans[i].Get()), nullptr) << "an arrow for a target in view";
  }
  // At the right edge, pointing right (the arrow's glyph points up, turned by -90 degrees).
  EXPECT_GT(right->GetRectTransform()->GetAnchoredPosition().x, 300);
  EXPECT_NEAR(right->GetTransform().GetLocalEulerAngles().z, 270, 20);

  // Through the scope the view is narrower: a target just outside it gets its arrow too.
  Press({270, 480});
  ASSERT_TRUE(Scoped());
  size_t outside = 0;
  for (auto& h : humans) {
    const Vec3 p = lens->WorldToScreenPoint(h->GetHipsPosition());
    if (h->IsLife() && !(p.z > 0 && p.x >= 0 && p.x <= 540 && p.y >= 0 && p.y <= 960)) ++outside;
  }
  EXPECT_GT(outside, 2u);
  EXPECT_EQ(guides->ShownArrows().size(), outside);

  // A dead target has none.
  humans[0]->Dead();
  Seconds(0.1);
  EXPECT_EQ(pointsTo(humans[0].Get()), nullptr);
}

}  // namespace
}  // namespace longshot
