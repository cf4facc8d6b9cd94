/*
 * Checks two visual components in a stepped runtime: one copies the main camera's orientation onto
 * its entity, the other builds an extra camera and a coloured quad that are drawn before the
 * scene. The billboard tests move, destroy and replace the camera and compare axes after a frame.
 * The gradient tests fill in the fields on an inactive entity, activate it, then read the result
 * back from the cameras, the mesh colours and the renderer. Both parts also cover what happens
 * when the camera is not there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kit/ui/billboard.h"
#include "kit/ui/gradient_background.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "support/probe.h"

using namespace kit;

namespace engine::test {
namespace {

void ExpectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

class BillboardTest : public RuntimeTest {
 protected:
  static Camera* MainCamera(Vec3 position, Vec3 euler) {
    Entity* e = Entity::Create("Main Camera");
    e->SetTag("MainCamera");
    e->GetTransform().SetPosition(position);
    e->GetTransform().SetEulerAngles(euler);
    return e->AddComponent<Camera>();
  }
  static Transform& Label(Vec3 position) {
    Entity* e = Entity::Create("Label");
    e->GetTransform().SetPosition(position);
    e->AddComponent<Billboard>();
    return e->GetTransform();
  }
  // Forward and up together fix the whole orientation. Forward alone would miss a roll about the
  // view axis, such as the 5 degrees the first test gives its camera.
  static void ExpectFacing(const Transform& label, const Transform& camera) {
    ExpectNear(label.Forward(), camera.Forward(), "forward");
    ExpectNear(label.Up(), camera.Up(), "up");
  }
};

TEST_F(BillboardTest, ALabelTakesTheCameraOrientationAndFollowsItWhenTheCameraMoves) {
  Camera* cam = MainCamera({0, 2, -10}, {10, 30, 5});
  Transform& label = Label({-6, 0, 0});
  rt->Step();
  ExpectFacing(label, cam->GetTransform());
  // Parallel to the view plane: it does not point at the camera from the side.
  const Vec3 toCamera = glm::normalize(cam->GetTransform().GetPosition() - label.GetPosition());
  // The dot product of two unit vectors is the cosine of the angle between them, so a label
  // pointing straight at the camera, or straight away from it, would give 1 here. With these
  // positions and angles it is about 0.5.
  EXPECT_LT(std::abs(glm::dot(label.Forward(), toCamera)), 0.95f);
  EXPECT_EQ(label.GetPosition(), Vec3(-6, 0, 0));

  cam->GetTransform().SetPosition({-20, 5, 3});
  cam->GetTransform().SetEulerAngles({-25, 120, 0});
  rt->Step();
  ExpectFacing(label, cam->GetTransform());
}

TEST_F(BillboardTest, WithoutACameraItWaitsAndFindsTheNextOne) {
  Transform& label = Label({1, 2, 3});
  label.SetEulerAngles({0, 45, 0});
  rt->Run(2);
  ExpectNear(label.GetEulerAngles(), {0, 45, 0}, "untouched without a camera");

  Camera* first = MainCamera({0, 0, -10}, {0, 90, 0});
  rt->Step();
  ExpectFacing(label, first->GetTransform());
  // The label has already found this camera, so the lookup must let go of it once it is destroyed
  // and come back null.
  rt->Destroy(&first->GetEntity());
  rt->Run(2);
  EXPECT_EQ(Billboard::MainCamera(), nullptr);

  // The angles differ from the first camera's, so a label still holding the old orientation fails
  // the check.
  Camera* second = MainCamera({0, 0, -10}, {30, -60, 0});
  rt->Step();
  EXPECT_EQ(Billboard::MainCamera(), &second->GetTransform());
  ExpectFacing(label, second->GetTransform());
}

class GradientTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Entity* e = Entity::Create("Main Camera");
    scene = e->AddComponent<Camera>();
    // A depth of 3 and a solid-colour clear are starting values that the set-up has to react to:
    // the gradient camera's depth is worked out from the first, and the second has to change.
    scene->SetDepth(3);
    scene->SetClearFlags(CameraClearFlags::SolidColor);
    material = std::make_shared<Material>(Shader::Find(*rt, "Unlit/VertexColor"), "VertexColor");
  }
  // A gradient with its fields set before it is created.
  GradientBackground* Make(bool withCamera, uint32_t mask, bool withMaterial = true) {
    Entity* e = Entity::Create("Sky");
    e->SetActive(false);
    auto* g = e->AddComponent<GradientBackground>();
    if (withCamera) g->backgroundCam = Ref<Camera>(scene);
    g->gradientLayerMask = {mask};
    if (withMaterial) g->vertexColorOnly = Ref<Material>(material);
    e->SetActive(true);
    return g;
  }
  // Gives an empty list when there is no mesh, so a comparison fails cleanly instead of reading
  // through null.
  static std::vector<Color> Colors(GradientBackground& g) {
    return g.GetMesh() ? g.GetMesh()->GetColors() : std::vector<Color>{};
  }

  Camera* scene = nullptr;
  std::shared_ptr<Material> material;
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
  const Color blue{0, 0, 1, 1}, white{1, 1, 1, 1};
};

TEST_F(GradientTest, SetUpMakesItsCameraAndQuadOnTheHighestLayerOfTheMaskAndDrawsFirst) {
  GradientBackground* g = Make(true, (1u << 8) | (1u << 9));
  EXPECT_EQ(g->topColor, blue);
  EXPECT_EQ(g->bottomColor, white);

  // The scene camera draws after the gradient, so it may clear only depth; a colour clear would
  // wipe the gradient out.
  EXPECT_EQ(scene->GetClearFlags(), CameraClearFlags::Depth);
  // The gradient's layers are taken out of the scene camera's mask, so the quad is not drawn a
  // second time: bits 8 and 9 are 0x300, which leaves 0xFFFFFCFF.
  EXPECT_EQ(scene->GetCullingMask().bits, ~((1u << 8) | (1u << 9)));

  Camera* cam = g->GradientCamera();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->GetEntity().GetName(), "GradientCamera");
  EXPECT_EQ(cam->GetTransform().GetParent(), &g->GetTransform());
  EXPECT_EQ(cam->GetTransform().GetLocalPosition(), Vec3(0));
  EXPECT_TRUE(cam->GetOrthographic());
  EXPECT_EQ(cam->GetOrthographicSize(), 1);
  EXPECT_EQ(cam->GetClearFlags(), CameraClearFlags::Depth);
  EXPECT_FALSE(cam->GetAllowHDR());
  EXPECT_FALSE(cam->GetAllowMSAA());
  // One below the scene camera's 3, which puts this camera first in the render order checked
  // below.
  EXPECT_EQ(cam->GetDepth(), 2);
  EXPECT_EQ(cam->GetCullingMask().bits, (1u << 8) | (1u << 9));
  std::vector<Camera*> order;
  Camera::RenderOrder(*rt, order);
  EXPECT_EQ(order, (std::vector<Camera*>{cam, scene}));

  Entity* plane = g->GradientPlane();
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->GetName(), "GradientPlane");
  EXPECT_EQ(plane->GetLayer(), 9);
  EXPECT_EQ(plane->GetTransform().GetParent(), &g->GetTransform());
  Mesh* mesh = plane->GetComponent<MeshFilter>()->GetMesh();
  ASSERT_EQ(mesh, g->GetMesh());
  // An orthographic size of 1 shows y from -1 to 1, so the quad fills the height exactly. The
  // half-width in view equals the aspect ratio, so a quad reaching 100 to each side covers aspect
  // ratios up to 100.
  EXPECT_EQ(mesh->GetVertices(),
            (std::vector<Vec3>{{-100, 1, 1}, {100, 1, 1}, {-100, -1, 1}, {100, -1, 1}}));
  // The vertices run top left, top right, bottom left, bottom right. Both triangles wind the same
  // way, so back-face culling would treat them alike.
  EXPECT_EQ(mesh->GetTriangles(), (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
  EXPECT_EQ(Colors(*g), (std::vector<Color>{blue, blue, white, white}));
  EXPECT_EQ(plane->GetComponent<MeshRenderer>()->GetSharedMaterial(), material.get());
  // The quad lies in the gradient camera's view, top edge at the top of the screen.
  const Vec3 top = cam->WorldToViewportPoint(plane->GetTransform().TransformPoint({0, 1, 1}));
  EXPECT_NEAR(top.y, 1, 1e-5f);
  EXPECT_GT(top.z, cam->GetNearClipPlane());
}

TEST_F(GradientTest, ColoursChangeEveryFrameOnlyWithUpdateImmediately) {
  GradientBackground* g = Make(true, 1u << 8);
  // Writing the field alone leaves the mesh as it was, even after a frame; SetColor writes both
  // fields and the mesh at once, with no step needed.
  g->topColor = red;
  rt->Step();
  EXPECT_EQ(Colors(*g), (std::vector<Color>{blue, blue, white, white}));
  g->SetColor(red, green);
  EXPECT_EQ(Colors(*g), (std::vector<Color>{red, red, green, green}));
  EXPECT_EQ(g->topColor, red);
  EXPECT_EQ(g->bottomColor, green);

  g->updateImmediately = true;
  g->topColor = white;
  rt->Step();
  EXPECT_EQ(Colors(*g), (std::vector<Color>{white, white, green, green}));
}

TEST_F(GradientTest, AMissingCameraOrAnEmptyMaskMakesNothingAndLeavesTheSceneCamera) {
  struct Case {
    const char* name;
    bool withCamera;
    uint32_t mask;
    const char* log;
  };
  const Case cases[] = {
      {"no camera", false, 1u << 8, "Must need reference background camera."},
      {"empty mask", true, 0, "gradientLayerMask names no layer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made before the component, because the error is logged during creation, and made anew in
    // each pass so that an earlier message cannot satisfy the check.
    LogCapture log;
    GradientBackground* g = Make(c.withCamera, c.mask);
    EXPECT_TRUE(log.Contains(c.log, LogLevel::Error));
    EXPECT_EQ(g->GradientCamera(), nullptr);
    EXPECT_EQ(g->GradientPlane(), nullptr);
    EXPECT_EQ(g->GetMesh(), nullptr);
    EXPECT_EQ(g->GetTransform().GetChildCount(), 0u);
    // Both passes share this camera, so a change made by the first would still be there in the
    // second.
    EXPECT_EQ(scene->GetClearFlags(), CameraClearFlags::SolidColor);
    EXPECT_EQ(scene->GetCullingMask().bits, 0xFFFFFFFFu);
    // Nothing to recolour: the colours are kept, every frame goes on.
    g->updateImmediately = true;
    g->SetColor(red, green);
    rt->Run(2);
    EXPECT_EQ(g->topColor, red);
    EXPECT_EQ(g->bottomColor, green);
  }
}

TEST_F(GradientTest, WithoutAMaterialTheQuadGetsAnUnlitVertexColourOne) {
  LogCapture log;
  GradientBackground* g = Make(true, 1u << 8, false);
  Material* m = g->GradientPlane()->GetComponent<MeshRenderer>()->GetSharedMaterial();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->GetShader(), nullptr);
  EXPECT_TRUE(m->GetShader()->GetOptions().vertexColor);
  EXPECT_TRUE(log.Contains("no vertexColorOnly material", LogLevel::Warning));
}

}  // namespace
}  // namespace engine::test
