// The renderer's batches: a scene drawn in few draw calls gives the picture each mesh
// drawn on its own gives, in every frame, through moves and material changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/entity.h"
#include "platform/gles/draw_batches.h"
#include "platform/gles/pixel_difference.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "tests/sdl/gl_test_window.h"

namespace engine::test {
namespace {

class GlBatchesTest : public GlWindowTest {
 protected:
  void SetUp() override {
    GlWindowTest::SetUp();
    if (IsSkipped()) return;
    Entity* camera = Entity::Create("Camera");
    camera->GetTransform().SetPosition({0, 1, -9});
    cam_ = camera->AddComponent<Camera>();
    Camera* cam = cam_;
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor({0.1f, 0.1f, 0.2f, 1});
    Entity* light = Entity::Create("Light");
    light->GetTransform().SetRotation(EulerToQuat({40, 30, 0}));
    light->AddComponent<Light>();
    red_ = Material::Create(Shader::Find(*rt_, "Standard"), "Red");
    red_->SetColor({0.9f, 0.2f, 0.1f, 1});
    blue_ = Material::Create(Shader::Find(*rt_, "Toon/Lit"), "Blue");
    blue_->SetColor({0.1f, 0.3f, 0.9f, 1});
    // Two rows of boxes, the materials alternating, one a sphere.
    for (int i = 0; i < 8; ++i) {
      Entity* box = Entity::Create("Box");
      box->GetTransform().SetPosition({-3.5f + i, i % 2 ? 1.5f : -0.5f, 0});
      box->GetTransform().SetEulerAngles({10.0f * i, 25.0f * i, 0});
      box->GetTransform().SetLocalScale({0.7f, 0.7f + 0.1f * i, 0.7f});
      box->AddComponent<MeshFilter>()->SetMesh(Mesh::Builtin(i == 5 ? "Sphere" : "Cube"));
      box->AddComponent<MeshRenderer>()->SetSharedMaterials({i % 2 ? blue_ : red_});
      boxes_.push_back(box);
    }
    renderer_ = std::make_unique<GlRenderer>(*rt_);
    ASSERT_TRUE(renderer_->Init());
  }

  // A frame stepped and drawn once batched: its pixels, and its draw calls in `draws`.
  std::vector<uint8_t> Frame(int* draws = nullptr) {
    rt_->Step();
    renderer_->Render(kW, kH);
    if (draws) *draws = renderer_->DrawCalls();
    std::vector<uint8_t> px;
    EXPECT_TRUE(renderer_->ReadPixels(kW, kH, px));
    return px;
  }
  // The last frame drawn again with every mesh on its own.
  std::vector<uint8_t> Unbatched() {
    renderer_->SetBatching(false);
    renderer_->Render(kW, kH);
    renderer_->SetBatching(true);
    std::vector<uint8_t> px;
    EXPECT_TRUE(renderer_->ReadPixels(kW, kH, px));
    return px;
  }
  // Steps until what stands still is merged with the scenery.
  void Settle() {
    for (int i = 0; i <= DrawBatches::kSettleFrames; ++i) Frame();
  }
  // The pixel where box i's centre is seen.
  Color32 AtBox(const std::vector<uint8_t>& px, int i) {
    Vec3 p = cam_->WorldToScreenPoint(boxes_[i]->GetTransform().GetPosition());
    return At(px, static_cast<int>(p.x), kH - 1 - static_cast<int>(p.y));
  }

  Camera* cam_ = nullptr;
  std::shared_ptr<Material> red_, blue_;
  std::vector<Entity*> boxes_;
};

TEST_F(GlBatchesTest, StillBoxesDrawInOneCallPerShadingWithTheSamePicture) {
  int unsettled = 0, settled = 0, unbatched = 0;
  // New renderers are drawn by instancing first: one call per mesh and shading.
  std::vector<uint8_t> first = Frame(&unsettled);
  EXPECT_EQ(PixelsApart(first, Unbatched()), 0);
  unbatched = renderer_->DrawCalls();
  EXPECT_EQ(unbatched, 8);
  EXPECT_LE(unsettled, 3);
  Settle();
  std::vector<uint8_t> still = Frame(&settled);
  EXPECT_EQ(settled, 2) << "the red boxes and the blue ones, each merged into one";
  EXPECT_EQ(PixelsApart(still, Unbatched()), 0);
  EXPECT_EQ(PixelsApart(still, first), 0);
}

TEST_F(GlBatchesTest, AMovedOrRecolouredBoxDrawsRightInTheNextFrame) {
  Settle();
  const std::vector<uint8_t> before = Frame();
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a box moved",
       [this] {
         boxes_[2]->GetTransform().Translate({0, 0.6f, 0}, Space::World);
       }},
      {"one box's own material recoloured",
       [this] {
         boxes_[4]->GetComponent<MeshRenderer>()->GetMaterial()->SetColor({0, 1, 0, 1});
       }},
      {"a shared material recoloured",
       [this] {
         blue_->SetColor({1, 1, 0, 1});
       }},
      {"a box greyed out by a shader swap",
       [this] {
         Material* m = boxes_[6]->GetComponent<MeshRenderer>()->GetMaterial();
         m->SetShader(Shader::Find(*rt_, "Custom/DeadHuman"));
         m->SetColor({0.5f, 0.5f, 0.5f, 1});
       }},
      {"an outline added in a second slot",
       [this] {
         auto outline = Material::Create(Shader::Find(*rt_, "Toon/Blended Outline"), "Ring");
         outline->SetColor("_OutlineColor", {1, 1, 1, 1});
         outline->SetFloat("_Outline", 0.02f);
         boxes_[3]->GetComponent<MeshRenderer>()->SetSharedMaterials({blue_, outline});
       }},
      {"a box switched off", [this] { boxes_[0]->SetActive(false); }},
  };
  std::vector<uint8_t> last = before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    const std::vector<uint8_t> next = Frame();
    EXPECT_GT(PixelsApart(next, last), 0) << "the change shows";
    EXPECT_EQ(PixelsApart(next, Unbatched()), 0);
    last = next;
  }
  const Color32 green = AtBox(last, 4);
  EXPECT_GT(green.g, 3 * green.r) << "the recoloured box";
  // Once all stands still again it is merged again, and still the same picture.
  Settle();
  int draws = 0;
  const std::vector<uint8_t> settled = Frame(&draws);
  EXPECT_EQ(PixelsApart(settled, last), 0);
  EXPECT_EQ(PixelsApart(settled, Unbatched()), 0);
  EXPECT_LE(draws, 5);
}

TEST_F(GlBatchesTest, MovingBoxesAreInstancedPerMeshAndShading) {
  Settle();
  int draws = 0;
  for (int frame = 0; frame < 3; ++frame) {
    for (Entity* box : boxes_) box->GetTransform().Rotate({0, 7, 0});
    const std::vector<uint8_t> px = Frame(&draws);
    EXPECT_EQ(PixelsApart(px, Unbatched()), 0);
  }
  // Red cubes, blue cubes and the blue sphere.
  EXPECT_EQ(draws, 3);
}

}  // namespace
}  // namespace engine::test
