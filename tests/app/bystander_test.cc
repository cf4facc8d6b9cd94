// Bystanders on the real content: a hit loses the stage with its own message and its own
// analytics record; the counters, the hint, the edge arrows and the bot see targets only.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/bot.h"
#include "app/real_game_test.h"
#include "camera/camera_behaviour.h"
#include "gameplay/bystander_behaviour.h"
#include "gameplay/game_text.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/scope_guides.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/sdk/analytics.h"
#include "platform/ui/text.h"
#include "spine/framework.h"

using namespace sniper;

namespace longshot {
namespace {

using engine::ProgressionStatus;
using engine::Vec3;

// The first stage with someone who is not a target.
constexpr int kStage = 6;

class BystanderTest : public RealGameTest {
 protected:
  void TearDown() override {
    BystanderBehaviour::Bystanders.clear();
    RealGameTest::TearDown();
  }
  void Boot() {
    StartAndWaitForTheStage(kStage);
    Seconds(1);
    raw = Framework::Camera()->GetRawCameraTransform();
    lens = Framework::Camera()->Get();
    ASSERT_FALSE(BystanderBehaviour::Bystanders.empty())
        << "stage " << kStage << " has no bystander";
    bystander = BystanderBehaviour::Bystanders[0].Get();
  }
  static Vec3 Chest(engine::Transform& figure) {
    return figure.GetPosition() + Vec3(0, 1.3f * figure.GetLossyScale().y, 0);
  }
  int Count(ProgressionStatus status, const std::string& name) {
    const auto& events = rt->Service<engine::Analytics>().Events();
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const auto& e) {
      return e.status == status && e.name == name;
    }));
  }
  engine::Transform* raw = nullptr;
  engine::Camera* lens = nullptr;
  BystanderBehaviour* bystander = nullptr;
};

TEST_F(BystanderTest, AHitLosesTheStageWithItsOwnMessageAndIsCountedApart) {
  Boot();
  const std::string stage = "Stage " + std::to_string(GameBehaviour::GetStageNumber());
  const int targets = HumanBehaviour::GetLifes();
  EXPECT_EQ(targets, static_cast<int>(HumanBehaviour::Humans.size()));
  auto* ui = InterfaceEventListener::This.Get();
  ASSERT_NE(ui, nullptr);
  // The enemy row counts the targets only.
  const auto hiddenIcons = [&] {
    return std::count_if(ui->Enemies.begin(), ui->Enemies.end(),
                         [](const auto& e) { return e && !e->IsActiveSelf(); });
  };
  EXPECT_EQ(hiddenIcons(), targets);
  rt->Service<engine::Analytics>().ClearEvents();

  ShootAt(Chest(bystander->GetTransform()));
  Seconds(3);
  EXPECT_FALSE(bystander->IsLife());
  EXPECT_TRUE(InterfaceEventListener::IsFailed());
  engine::Transform* reason = ui->m_FailedView->GetTransform().Find("Reason");
  ASSERT_NE(reason, nullptr);
  EXPECT_EQ(reason->GetEntity().GetComponent<engine::Text>()->GetText(),
            GameText::Get("fail.bystander"));
  EXPECT_FALSE(GameText::Texts("fail.bystander", GameText::Language::Chinese).empty());
  // The targets are all still there, and the stage's loss is sent once, the bystander apart.
  EXPECT_EQ(HumanBehaviour::GetLifes(), targets);
  EXPECT_EQ(Count(ProgressionStatus::Fail, stage), 1);
  EXPECT_EQ(Count(ProgressionStatus::Bystander, stage), 1);
}

TEST_F(BystanderTest, TheHintAndTheEdgeArrowsLeaveBystandersOut) {
  Boot();
  // Far off to the right, where a target would have its arrow.
  const Vec3 eye = raw->GetPosition();
  bystander->GetTransform().SetPosition(eye + raw->Right() * 60.0f + raw->Forward() * 10.0f);
  Seconds(0.1);
  ScopeGuides* guides = ScopeGuides::This.Get();
  ASSERT_NE(guides, nullptr);
  size_t outside = 0;
  for (auto& h : HumanBehaviour::Humans) {
    const Vec3 p = lens->WorldToScreenPoint(h->GetHipsPosition());
    if (h->IsLife() && !(p.z > 0 && p.x >= 0 && p.x <= 540 && p.y >= 0 && p.y <= 960)) ++outside;
  }
  EXPECT_EQ(guides->ShownArrows().size(), outside);
  for (engine::Entity* arrow : guides->ShownArrows())
    EXPECT_NE(guides->ArrowTarget(arrow), nullptr);

  // A miss brings the hint; the bystander then stands nearest the crosshair.
  ShootAt(eye + Vec3(0, 30, 5));
  Seconds(1);
  bystander->GetTransform().SetPosition(eye + raw->Forward() * 20.0f - Vec3(0, 1.3f, 0));
  HumanBehaviour* nearest = NearestLivingTarget(eye, raw->Forward());
  ASSERT_NE(nearest, nullptr);
  Tap("Hint");
  Seconds(0.8);
  const Vec3 p = lens->WorldToScreenPoint(nearest->GetHipsPosition());
  EXPECT_NEAR(p.x, 270, 3);
  EXPECT_NEAR(p.y, 480, 3);
}

TEST_F(BystanderTest, ThePerfectBotClearsAStageWithABystanderBesideAndInFrontOfTargets) {
  Boot();
  // One bystander half in front of a target (the target's side shows past it), another
  // close beside the next one.
  const Vec3 eye = raw->GetPosition();
  ASSERT_GE(HumanBehaviour::Humans.size(), 2u);
  engine::Transform& first = HumanBehaviour::Humans[0]->GetTransform();
  const Vec3 towards = first.GetPosition() - Vec3(eye.x, first.GetPosition().y, eye.z);
  const Vec3 side = glm::normalize(glm::cross(Vec3(0, 1, 0), towards));
  bystander->GetTransform().SetPosition(first.GetPosition() - 0.3f * towards + 0.3f * side);
  if (BystanderBehaviour::Bystanders.size() > 1) {
    engine::Transform& second = HumanBehaviour::Humans[1]->GetTransform();
    BystanderBehaviour::Bystanders[1]->GetTransform().SetPosition(second.GetPosition() +
                                                                  0.7f * side);
  }
  rt->Service<engine::Analytics>().ClearEvents();
  bot->Configure(*ParseBotPlan("perfect"), 7);
  for (int i = 0;
       i < 120 * 60 && !InterfaceEventListener::IsSuccess() && !InterfaceEventListener::IsFailed();
       ++i)
    rt->Step();
  EXPECT_TRUE(InterfaceEventListener::IsSuccess());
  for (auto& b : BystanderBehaviour::Bystanders) EXPECT_TRUE(b->IsLife());
  EXPECT_EQ(rt->Service<engine::Analytics>().SentCount(ProgressionStatus::Bystander), 0u);
}

}  // namespace
}  // namespace longshot

namespace longshot {
namespace {

// A figure as it reads from afar: its shirt, trousers and skin, its height and build.
struct Look {
  int shirt, pants, skin, height, build;
  auto operator<=>(const Look&) const = default;
};

int Shade(engine::Transform* part) {
  engine::Renderer* r =
      part != nullptr ? part->GetEntity().GetComponent<engine::Renderer>() : nullptr;
  engine::Material* m = r != nullptr ? r->GetSharedMaterial() : nullptr;
  if (m == nullptr) return -1;
  const engine::Color c = m->GetColor();
  return static_cast<int>(c.r * 100) * 10000 + static_cast<int>(c.g * 100) * 100 +
         static_cast<int>(c.b * 100);
}

TEST_F(RealGameTest, EveryStagesFiguresDifferFromThePreviousStagesAndFromEachOther) {
  std::vector<Look> previous;
  for (int k = 1; k <= 40; ++k) {
    MakeRuntime(nullptr);
    StartAndWaitForTheStage(k);
    // Heights against the stage's mean: the stage's own scale (smaller farther on) is no look.
    float mean = 0;
    for (auto& h : HumanBehaviour::Humans) mean += h->GetTransform().GetLossyScale().y;
    mean /= std::max<size_t>(HumanBehaviour::Humans.size(), 1);
    std::vector<Look> looks;
    for (auto& h : HumanBehaviour::Humans) {
      engine::Transform& t = h->GetTransform();
      const Vec3 s = t.GetLossyScale();
      const Vec3 torso = t.Find("Hips/Spine/Model")->GetLossyScale();
      looks.push_back({Shade(t.Find("Hips/Spine/Model")), Shade(t.Find("Hips/Model")),
                       Shade(t.Find("Hips/Spine/Head/Model")), static_cast<int>(s.y / mean * 50),
                       static_cast<int>(torso.x / torso.y * 50)});
    }
    ASSERT_EQ(looks.size(), 5u) << "stage " << k;
    std::vector<int> shirts;
    for (const Look& l : looks) shirts.push_back(l.shirt);
    std::sort(shirts.begin(), shirts.end());
    EXPECT_GE(std::unique(shirts.begin(), shirts.end()) - shirts.begin(), 3) << "stage " << k;
    // Most of a stage's figures are dressed or built unlike any of the previous stage's.
    int fresh = 0;
    for (const Look& l : looks)
      if (std::find(previous.begin(), previous.end(), l) == previous.end()) ++fresh;
    if (!previous.empty()) {
      EXPECT_GE(fresh, 4) << "stage " << k;
    }
    previous = looks;
  }
}

}  // namespace
}  // namespace longshot
