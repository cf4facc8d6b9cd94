// The world components as a maker sets them up in content: every field by its
// name, and a goal wired to its own probe through an event list.
#include <gmock/gmock.h>

#include "kit/world/chasing_camera_unit.h"
#include "kit/world/collision_detector.h"
#include "kit/world/goal_flag.h"
#include "kit/world/raycaster.h"
#include "kit/world/world_fixture.h"
#include "platform/scene/content.h"

using namespace kit;

namespace engine::test {
namespace {

class WorldContent : public WorldTest {
 protected:
  // Parses the text into root entities and returns an instance of the first one, so the tests look
  // at a copy made from content. A failed load is recorded by EXPECT_TRUE, which does not stop the
  // function, hence the check for empty roots before indexing. Callers assert that the result is
  // not null.
  Entity* Load(const char* text) {
    std::vector<std::shared_ptr<Entity>> roots;
    LogCapture log(false);
    EXPECT_TRUE(LoadContentText(*rt, text, "world.json", nullptr, roots));
    if (roots.empty()) return nullptr;
    return rt->Instantiate(*roots[0]);
  }
};

TEST_F(WorldContent, ARigReadsItsValueSetsCurveAndAxes) {
  // The second value set leaves out Length, Angles and Offset on purpose, to show that a partly
  // written entry keeps defaults for the rest.
  Entity* rig = Load(R"({"name": "Rig", "transform": {"position": [1, 2, 3]},
    "components": [{"type": "ChasingCameraUnit", "animTime": 0.5,
      "animCurve": [[0, 0, 0, 0], [1, 1, 0, 0]], "chaseAxis": 2,
      "valueInfos": [{"Name": "Start", "Height": 4, "Length": 6, "Angles": [10, 20, 0],
                      "Offset": [0, 1, 0]},
                     {"Name": "Win", "Height": 1}]}],
    "children": [{"name": "Pivot", "children": [{"name": "Camera"}]}]})");
  ASSERT_NE(rig, nullptr);
  auto* unit = rig->GetComponent<ChasingCameraUnit>();
  ASSERT_NE(unit, nullptr);
  // The number 2 in the content selects Y. The leading :: picks the enum at global scope.
  EXPECT_EQ(unit->ChaseAxis(), ::ChaseAxis::Y);
  EXPECT_EQ(unit->animCurve.KeyCount(), 2u);
  ASSERT_EQ(unit->valueInfos.size(), 2u);
  EXPECT_EQ(unit->valueInfos[1].Length, 10) << "unset fields keep their defaults";
  EXPECT_EQ(unit->Height(), 4) << "set 0 applied when created";
  EXPECT_EQ(unit->Offset(), Vec3(0, 1, 0));
  EXPECT_EQ(unit->Pivot()->GetEntity().GetName(), "Pivot");
  EXPECT_EQ(unit->CamTrans()->GetEntity().GetName(), "Camera");
  rt->Step();
  // Set 0 gives the place: its Offset (0, 1, 0) supplies x and y, and its Length of 6 puts the
  // camera at z = -6.
  EXPECT_EQ(unit->CamTrans()->GetLocalPosition(), Vec3(0, 1, -6));
}

TEST_F(WorldContent, AGoalWiredToItsProbeBurstsOnceWhenThePlayerReachesIt) {
  // The probe's event list names the goal entity and GoalFlag.Touch, so no test code calls Touch
  // here. The layerMask 256 is 1 << 8, the bit of kPlayer.
  Entity* goal = Load(R"({"name": "Goal", "transform": {"position": [0, 0, 10]},
    "components": [
      {"type": "GoalFlag", "blockParent": {"ref": "Goal/Blocks"},
       "pillars": [{"ref": "Goal/Pillar"}]},
      {"type": "CollisionDetector", "shape": "Sphere", "radius": 1.5, "layerMask": 256,
       "OnDetectCollision": [{"target": {"ref": "Goal"}, "method": "GoalFlag.Touch"}]}],
    "children": [
      {"name": "Blocks", "children": [
        {"name": "Block", "transform": {"position": [0, 2, 0]},
         "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
                        {"type": "Rigidbody", "isKinematic": true}]}]},
      {"name": "Pillar", "transform": {"position": [1, 1, 0]},
       "components": [{"type": "BoxCollider", "size": [0.2, 2, 0.2]},
                      {"type": "Rigidbody", "isKinematic": true}]}]})");
  ASSERT_NE(goal, nullptr);
  auto* flag = goal->GetComponent<GoalFlag>();
  auto* probe = goal->GetComponent<CollisionDetector>();
  ASSERT_EQ(flag->Blocks().size(), 1u);
  EXPECT_EQ(probe->shape, CollisionDetectorShape::Sphere);
  EXPECT_EQ(CollisionDetector::GetListenerNumber(probe->OnDetectCollision), 1);
  flag->Init();

  // The player walks up to the goal along z.
  BoxCollider* player = Box("Player", {0, 0, 5}, {0.5f, 0.5f, 0.5f}, kPlayer);
  // The probe's sphere starts at z = 10 - 1.5 = 8.5, while the player's box ends at z = 5.25, so
  // twenty frames pass with no detection and no burst.
  rt->Run(20);
  EXPECT_FALSE(flag->IsBroken());
  EXPECT_FALSE(probe->detectPlayer);
  Vec3 blockAt = flag->Blocks()[0]->GetTransform().GetPosition();
  player->GetTransform().SetPosition({0, 0, 9});
  // At z = 9 the player's box spans 8.75 to 9.25, inside the sphere. One step is enough for the
  // probe to find it, call its listener and break the goal.
  rt->Step();
  EXPECT_TRUE(probe->detectPlayer);
  EXPECT_TRUE(flag->IsBroken());
  EXPECT_FALSE(flag->Blocks()[0]->isKinematic);
  rt->Run(10);
  EXPECT_GT(flag->Blocks()[0]->GetTransform().GetPosition().z, blockAt.z + 0.05f);
}

TEST_F(WorldContent, ARaycasterReadsItsDirectionLengthAndMask) {
  Box("Wall", {2, 0, 0}, {1, 4, 4}, kWall);
  // The wall's near face is at x = 2 - 0.5 = 1.5, out of reach of the default ray, which points
  // down and is 0.5 long. A hit therefore needs the authored direction and length. The mask 512 is
  // 1 << 9, the bit of kWall.
  Entity* feet = Load(R"({"name": "Feet", "components": [{"type": "Raycaster",
    "direction": [1, 0, 0], "length": 3, "resultSize": 2, "mask": 512}]})");
  ASSERT_NE(feet, nullptr);
  auto* ray = feet->GetComponent<Raycaster>();
  rt->Step();
  EXPECT_EQ(ray->Results().size(), 2u);
  EXPECT_NEAR(ray->GetNormal().x, -1, 1e-4f);
}

}  // namespace
}  // namespace engine::test
