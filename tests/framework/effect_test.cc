/*
 * Checks that the effect helper copies a template, places the copy and returns its transform, or
 * returns null and leaves no new root in the scene when it has no template. The setup loads the
 * template for each test, which hands it over as a pointer; other calls name it by path and leave
 * the loading to the helper.
 */
#include "framework/effect.h"

#include <gtest/gtest.h>

#include "framework_fixture.h"
#include "platform/core/log.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"

using namespace sniper;

namespace framework_test {
namespace {

bool Near(engine::Vec3 a, engine::Vec3 b) {
  return glm::length(a - b) < 1e-4f;
}

class EffectTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    pair = rt->GetResources().LoadTemplate("Prefabs/Pair");
    // A fatal failure in SetUp makes gtest skip the test body, so pair is never null there.
    ASSERT_TRUE(pair);
  }
  std::shared_ptr<engine::Entity> pair;
};

TEST_F(EffectTest, OnPlacesCopiesUnderAParentOrAtAWorldPoint) {
  engine::Entity* parent = engine::Entity::Create("Parent");
  parent->GetTransform().SetPosition({0, 5, 0});
  parent->GetTransform().SetEulerAngles({0, 90, 0});
  engine::Transform* child = EffectBase::ON(&parent->GetTransform(), pair.get());
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetParent(), &parent->GetTransform());
  EXPECT_TRUE(Near(child->GetLocalPosition(), {0, 0, 0}));
  // A child at local (-1, 0, 0) turned 90 degrees about y lies at (0, 0, 1); the parent's (0, 5,
  // 0) brings it to (0, 5, 1).
  EXPECT_TRUE(Near(child->Find("Left")->GetPosition(), {0, 5, 1}));  // turned with the parent

  engine::Transform* at = EffectBase::ON(engine::Vec3(1, 2, 3), pair.get());
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->GetParent(), nullptr);
  EXPECT_TRUE(Near(at->GetPosition(), {1, 2, 3}));

  engine::Transform* turned =
      EffectBase::ON(engine::Vec3(1, 0, 0), engine::Vec3(0, 90, 0), "Prefabs/Pair");
  ASSERT_NE(turned, nullptr);
  EXPECT_TRUE(Near(turned->GetPosition(), {1, 0, 0}));
  EXPECT_TRUE(Near(turned->GetEulerAngles(), {0, 90, 0}));
  EXPECT_TRUE(Near(turned->Find("Left")->GetPosition(), {1, 0, 1}));

  engine::Transform* byPath = EffectBase::ON(engine::Vec3(0, 0, 7), "Prefabs/Pair");
  ASSERT_NE(byPath, nullptr);
  EXPECT_TRUE(Near(byPath->GetPosition(), {0, 0, 7}));
}

TEST_F(EffectTest, NothingWithoutATemplate) {
  // Compared again at the end, so a copy made and then abandoned at the top level would show.
  const size_t roots = rt->Scenes().GetActiveScene().GetRootCount();
  EXPECT_EQ(EffectBase::ON(static_cast<engine::Transform*>(nullptr), nullptr), nullptr);
  // The cast picks the template overload; a bare nullptr could also mean a path.
  EXPECT_EQ(EffectBase::ON(engine::Vec3(0), static_cast<const engine::Entity*>(nullptr)), nullptr);
  EXPECT_EQ(EffectBase::ON(engine::Vec3(0), engine::Vec3(0), ""), nullptr);
  engine::LogCapture quiet;
  EXPECT_EQ(EffectBase::ON(engine::Vec3(0), "Prefabs/Missing"), nullptr);
  EXPECT_EQ(rt->Scenes().GetActiveScene().GetRootCount(), roots);
}

}  // namespace
}  // namespace framework_test
