// The renderer drawing a two-colour background: an orthographic camera of lower
// depth draws a vertex-coloured quad on a layer of its own, then the scene camera
// draws over it without clearing the colour; and world-space elements drawn in
// the orientation they are given.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/gles/gl_renderer.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/sdl/ttf_text_rasteriser.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "tests/sdl/gl_test_window.h"

namespace engine::test {
namespace {

// A layer index, not a mask: the culling masks below use 1u << 8.
constexpr int kSkyLayer = 8;

class GlBackgroundTest : public GlWindowTest {
 protected:
  // A perspective camera 5 units behind the origin.
  static Camera* SceneCamera(CameraClearFlags clear) {
    Entity* e = Entity::Create("Scene Camera");
    e->GetTransform().SetPosition({0, 0, -5});
    auto* cam = e->AddComponent<Camera>();
    cam->SetClearFlags(clear);
    cam->SetBackgroundColor({0, 1, 0, 1});
    return cam;
  }
  // Far from the scene: an orthographic camera of half-height 1 drawing only the
  // sky layer, and in front of it the quad, blue at the top and white at the bottom.
  Mesh* Sky(float depth) {
    Entity* sky = Entity::Create("Sky");
    sky->GetTransform().SetPosition({0, 500, 0});
    Entity* camEntity = Entity::Create("GradientCamera", &sky->GetTransform());
    camEntity->GetTransform().SetLocalPosition({0, 0, 0});
    auto* cam = camEntity->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(1);
    cam->SetClearFlags(CameraClearFlags::Depth);
    cam->SetDepth(depth);
    cam->SetCullingMask({1u << kSkyLayer});
    mesh_ = std::make_shared<Mesh>("Gradient");
    mesh_->SetVertices({{-100, 1, 1}, {100, 1, 1}, {-100, -1, 1}, {100, -1, 1}});
    mesh_->SetTriangles({0, 1, 2, 1, 3, 2});
    mesh_->SetColors({{0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
    Entity* plane = Entity::Create("GradientPlane", &sky->GetTransform());
    plane->GetTransform().SetLocalPosition({0, 0, 0});
    plane->AddComponent<MeshFilter>()->SetMesh(Ref<Mesh>(mesh_));
    material_ = Material::Create(Shader::Find(*rt_, "Unlit/VertexColor"), "VertexColor");
    plane->AddComponent<MeshRenderer>()->SetSharedMaterials({material_});
    plane->SetLayer(kSkyLayer);
    return mesh_.get();
  }
  Entity* RedCube() {
    Entity* cube = Entity::Create("Cube");
    cube->AddComponent<MeshFilter>()->SetMesh(Mesh::Builtin("Cube"));
    auto material = Material::Create(Shader::Find(*rt_, "Unlit/Color"), "Red");
    material->SetColor({1, 0, 0, 1});
    cube->AddComponent<MeshRenderer>()->SetSharedMaterials({material});
    held_.push_back(material);
    return cube;
  }
  std::vector<uint8_t> Frame() {
    rt_->Step();
    if (!renderer_) {
      renderer_ = std::make_unique<GlRenderer>(*rt_, MakeTtfTextRasteriser());
      EXPECT_TRUE(renderer_->Init());
    }
    renderer_->Render(kW, kH);
    std::vector<uint8_t> px;
    EXPECT_TRUE(renderer_->ReadPixels(kW, kH, px));
    return px;
  }

  std::shared_ptr<Mesh> mesh_;
  std::shared_ptr<Material> material_;
  std::vector<std::shared_ptr<Material>> held_;
};

TEST_F(GlBackgroundTest, TheGradientIsDrawnFirstAndTheSceneDrawsOverItWithoutClearingColour) {
  Camera* scene = SceneCamera(CameraClearFlags::Depth);
  // The scene camera must skip the sky layer, and the sky's lower depth makes it draw first.
  scene->SetCullingMask({~(1u << kSkyLayer)});
  Mesh* quad = Sky(scene->GetDepth() - 1);
  RedCube();
  std::vector<uint8_t> px = Frame();
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(At(px, kW / 2, kH / 2), Color32(255, 0, 0, 255)) << "the scene's cube over the sky";
  // Column 4 is near the left edge, clear of the cube in the middle. Red grows from 0 at the top
  // to 255 at the bottom: the centre of row 60 is 60.5 / 120 of the way down, about 129.
  const Color32 top = At(px, 4, 0), bottom = At(px, 4, kH - 1), middle = At(px, 4, kH / 2);
  EXPECT_LT(top.r, 8);
  EXPECT_GT(top.b, 250);
  EXPECT_GT(bottom.r, 245);
  EXPECT_GT(bottom.g, 245);
  EXPECT_NEAR(middle.r, 128, 6) << "half way down, half way between the colours";
  EXPECT_GT(middle.b, 250);
  EXPECT_EQ(At(px, kW - 4, 0), top) << "the quad spans the width";

  // New colours reach the screen on the next frame.
  quad->SetColors({{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}});
  px = Frame();
  EXPECT_GT(At(px, 4, 0).r, 250);
  EXPECT_LT(At(px, 4, 0).b, 8);
  EXPECT_LT(At(px, 4, kH - 1).r, 8);
}

// A world-space element is drawn in its own orientation: turned as the camera
// looks it shows face-on, edge-on it all but disappears.
TEST_F(GlBackgroundTest, AWorldSpaceElementTurnedLikeTheCameraIsSeenFaceOn) {
  // Turned 90 degrees about the vertical axis, the camera looks along +x, towards the label 5
  // units away.
  Camera* cam = SceneCamera(CameraClearFlags::SolidColor);
  cam->GetTransform().SetPosition({0, 0, 0});
  cam->GetTransform().SetEulerAngles({0, 90, 0});
  Entity* label = Entity::Create("Label", true);
  auto* canvas = label->AddComponent<Canvas>();
  canvas->SetRenderMode(RenderMode::WorldSpace);
  // In world space these are world units, so the label and its face are 2 units square.
  label->GetRectTransform()->SetSizeDelta({2, 2});
  label->GetTransform().SetPosition({5, 0, 0});
  Entity* face = Entity::Create("Face", &label->GetTransform(), true);
  face->GetRectTransform()->SetSizeDelta({2, 2});
  face->AddComponent<Image>()->SetColor({1, 0, 1, 1});

  label->GetTransform().SetRotation(cam->GetTransform().GetRotation());
  std::vector<uint8_t> px = Frame();
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(At(px, kW / 2, kH / 2), Color32(255, 0, 255, 255));
  // A point up and to the right of the centre, so a face merely crossing the middle of the view
  // would not pass.
  EXPECT_EQ(At(px, kW / 2 + 15, kH / 2 - 15), Color32(255, 0, 255, 255));

  // Without rotation the face lies in a plane that contains the camera's line of sight, so it
  // shrinks to the centre column and the same off-centre pixel shows the green background.
  label->GetTransform().SetEulerAngles({0, 0, 0});
  px = Frame();
  EXPECT_EQ(At(px, kW / 2 + 15, kH / 2 - 15), Color32(0, 255, 0, 255));
}

}  // namespace
}  // namespace engine::test
