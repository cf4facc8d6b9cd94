/*
 * Loads authored prefabs from the test resource directory, instantiates them and checks that their
 * camera components come out with the stored settings and wired to each other. The shared fixture
 * registers the component types and records main camera announcements, so its setup has to run
 * before a template is loaded or copied. One test follows a rig through its first frame; the other
 * compares two copies of a single template.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "camera/canvas_behaviour.h"
#include "camera/field_of_view_behaviour.h"
#include "camera/game_camera.h"
#include "camera/rotation_behaviour.h"
#include "camera/translate_behaviour.h"
#include "camera/zoom_behaviour.h"
#include "camera_fixture.h"
#include "platform/core/log.h"
#include "platform/scene/resources.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic_raycaster.h"

using namespace sniper;

namespace camera_test {
namespace {

class CameraContentTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    // Paths such as Prefabs/Rig are looked up below this root, so it has to be set before the
    // first LoadTemplate call.
    rt->GetResources().SetRoot(std::filesystem::path(LONGSHOT_FIXTURES_DIR) / "camera" /
                               "resources");
  }
};

TEST_F(CameraContentTest, AnAuthoredRigLoadsWithItsSettingsAndAnnouncesItselfAsMainCamera) {
  engine::LogCapture log;
  auto templ = rt->GetResources().LoadTemplate("Prefabs/Rig");
  ASSERT_TRUE(templ) << ::testing::PrintToString(log.Texts(engine::LogLevel::Error));
  engine::Entity* rig = rt->Instantiate(*templ);
  auto* camera = rig->GetComponent<GameCamera>();
  EXPECT_EQ(GameCamera::This.Get(), camera);
  // Exactly one entry: loading the template announces nothing, only the copy does.
  EXPECT_THAT(mainCameras, ::testing::ElementsAre(camera));
  EXPECT_NE(GameCamera::NightVision(), nullptr);
  EXPECT_EQ(camera->FieldOfView()->fPow, 3);
  EXPECT_EQ(camera->Translate()->fSpeed, 2);
  EXPECT_TRUE(camera->Translate()->isLocal);
  EXPECT_EQ(camera->Zoom()->fPow, 1.5f);
  EXPECT_EQ(camera->Zoom()->Get(), 6);
  EXPECT_EQ(camera->FieldOfView()->Get(), 45);
  // The turn component sits on the raw camera's entity, not on the rig's own, so it is reached
  // through the raw transform.
  auto* turn = camera->GetRawCameraTransform()->GetEntity().GetComponent<RotationBehaviour>();
  EXPECT_EQ(turn->fPow, 4);
  // Every rig component is idle once the copy has had its first frame.
  rt->Step();
  EXPECT_FALSE(camera->IsAction());
  EXPECT_FALSE(turn->IsEnabled());
  EXPECT_FALSE(camera->Zoom()->IsEnabled());
}

TEST_F(CameraContentTest, EachCopyOfACanvasTemplateGetsItsOwnCamera) {
  auto templ = rt->GetResources().LoadTemplate("Prefabs/Interface");
  ASSERT_TRUE(templ);
  engine::Entity* first = rt->Instantiate(*templ);
  engine::Entity* second = rt->Instantiate(*templ);
  auto* a = first->GetComponent<CanvasBehaviour>();
  auto* b = second->GetComponent<CanvasBehaviour>();
  EXPECT_EQ(a->nDepth, DEPTH::CONTENT_UI);
  ASSERT_NE(a->Camera(), nullptr);
  ASSERT_NE(b->Camera(), nullptr);
  // A reference still pointing into the template or the first copy would make the two equal.
  EXPECT_NE(a->Camera(), b->Camera());
  EXPECT_EQ(b->Camera()->GetEntity().GetParent(), second);
  EXPECT_EQ(b->Camera()->Get()->GetDepth(), 5);
  EXPECT_EQ(b->Canvas()->GetWorldCamera(), b->Camera()->Get());
  EXPECT_EQ(b->GraphicRaycaster(), second->GetComponent<engine::GraphicRaycaster>());
}

}  // namespace
}  // namespace camera_test
