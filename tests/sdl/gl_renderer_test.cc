#include "platform/gles/gl_renderer.h"

#include "platform/core/routine.h"
#include "platform/gles/gl_render_phase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "platform/scene/scene.h"
#include "platform/sdl/ttf_text_rasteriser.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "platform/video/video_player.h"
#include "platform/video/video_writer.h"
#include "tests/sdl/gl_test_window.h"

namespace engine::test {
namespace {

class GlRendererTest : public GlWindowTest {
 protected:
  // A camera 5 units behind the origin, clearing to `background`.
  static Camera* MakeCamera(const char* name, Color background) {
    Entity* e = Entity::Create(name);
    e->GetTransform().SetPosition({0, 0, -5});
    auto* cam = e->AddComponent<Camera>();
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor(background);
    return cam;
  }
  // A unit cube at the origin drawn with `shader` in `color`.
  Entity* MakeCube(const char* shader, Color color) {
    Entity* cube = Entity::Create("Cube");
    cube->AddComponent<MeshFilter>()->SetMesh(Mesh::Builtin("Cube"));
    auto material = Material::Create(Shader::Find(*rt_, shader), shader);
    material->SetColor(color);
    cube->AddComponent<MeshRenderer>()->SetSharedMaterials({material});
    return cube;
  }
  // An element of `size` pixels in the corner `corner` (0 or 1 per axis) of a new overlay canvas.
  static Entity* MakeCornerElement(const char* name, Vec2 corner, Vec2 size) {
    Entity* canvasEntity = Entity::Create("Canvas", /*rect=*/true);
    canvasEntity->AddComponent<Canvas>();
    Entity* e = Entity::Create(name, &canvasEntity->GetTransform(), /*rect=*/true);
    RectTransform& r = *e->GetRectTransform();
    r.SetAnchorMin(corner);
    r.SetAnchorMax(corner);
    r.SetPivot(corner);
    r.SetSizeDelta(size);
    return e;
  }

  // Steps the world once and draws it with a new renderer: the pixels, top row first.
  std::vector<uint8_t> FirstFrame() {
    rt_->Step();
    renderer_ = std::make_unique<GlRenderer>(*rt_, MakeTtfTextRasteriser());
    std::vector<uint8_t> px;
    EXPECT_TRUE(renderer_->Init());
    renderer_->Render(kW, kH);
    EXPECT_TRUE(renderer_->ReadPixels(kW, kH, px));
    EXPECT_EQ(px.size(), static_cast<size_t>(kW * kH * 4));
    return px;
  }
};

TEST_F(GlRendererTest, CubeOnClearColourUnderOverlayImage) {
  MakeCamera("Camera", {0, 0, 1, 1});
  MakeCube("Toon/Lit", {1, 0, 0, 1});
  // A green image in the lower-left corner of an overlay canvas: 40 x 30 pixels.
  MakeCornerElement("Green", {0, 0}, {40, 30})->AddComponent<Image>()->SetColor({0, 1, 0, 1});
  const std::vector<uint8_t> px = FirstFrame();
  ASSERT_FALSE(HasFailure());

  Color32 centre = At(px, kW / 2, kH / 2);
  EXPECT_GT(centre.r, 100) << "centre should show the red cube";
  EXPECT_LT(centre.g, 40);
  EXPECT_LT(centre.b, 40);
  Color32 corner = At(px, kW - 2, 1);  // top-right: clear colour
  EXPECT_EQ(corner, Color32(0, 0, 255, 255));
  Color32 image = At(px, 20, kH - 15);  // inside the image, rows counted from the top
  EXPECT_EQ(image, Color32(0, 255, 0, 255));
  Color32 besideImage = At(px, 45, kH - 15);
  EXPECT_EQ(besideImage, Color32(0, 0, 255, 255));

  // A second frame reuses the uploaded mesh and gives the same picture.
  renderer_->Render(kW, kH);
  std::vector<uint8_t> again;
  ASSERT_TRUE(renderer_->ReadPixels(kW, kH, again));
  EXPECT_EQ(again, px);
}

// In a window wider than the game, the frame is drawn inside the letterbox only: the camera's
// clear, the scene and the overlay stay in it, and the bars are black.
TEST_F(GlRendererTest, ALetterboxedFrameKeepsToItsRectangleAndLeavesTheBarsBlack) {
  const PixelRect game = FitPortrait(kW, kH);
  ASSERT_EQ(game, (PixelRect{46, 0, 68, 120}));
  rt_->Service<Screen>().SetSize(game.width, game.height);
  MakeCamera("Camera", {0, 0, 1, 1});
  MakeCube("Toon/Lit", {1, 0, 0, 1});
  MakeCornerElement("Green", {0, 0}, {10, 10})->AddComponent<Image>()->SetColor({0, 1, 0, 1});
  rt_->Step();
  renderer_ = std::make_unique<GlRenderer>(*rt_, MakeTtfTextRasteriser());
  ASSERT_TRUE(renderer_->Init());
  renderer_->Render(kW, kH, game);
  std::vector<uint8_t> px;
  ASSERT_TRUE(renderer_->ReadPixels(kW, kH, px));
  for (int x : {0, 45, 114, kW - 1})
    for (int y : {0, kH / 2, kH - 1})
      EXPECT_EQ(At(px, x, y), Color32(0, 0, 0, 255)) << x << "," << y;
  EXPECT_EQ(At(px, 47, 1), Color32(0, 0, 255, 255)) << "the clear colour inside the letterbox";
  Color32 centre = At(px, kW / 2, kH / 2);
  EXPECT_GT(centre.r, 100) << "the cube in the middle of the game";
  EXPECT_EQ(At(px, 50, kH - 5), Color32(0, 255, 0, 255)) << "the overlay's corner is the game's";
  EXPECT_EQ(At(px, 58, kH - 5), Color32(0, 0, 255, 255));
}

// A scene's Light lights the lit materials: its colour on a face turned to it, only its ambient
// share on a face turned away; without one, the default light from above and in front.
TEST_F(GlRendererTest, TheScenesLightColoursTheFacesItShinesOn) {
  struct Case {
    const char* what;
    bool light;
    Vec3 euler;        // the light shines along its forward axis
    Color32 expected;  // the cube's face towards the camera
  };
  const Case cases[] = {
      {"no light: the default", false, {}, {186, 186, 186, 255}},
      {"shining on the face", true, {0, 0, 0}, {255, 128, 64, 255}},
      {"from behind the cube", true, {0, 180, 0}, {51, 26, 13, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeWorld();
    MakeCamera("Camera", {0, 0, 0, 1});
    MakeCube("Standard", {1, 1, 1, 1});
    if (c.light) {
      Entity* e = Entity::Create("Light");
      e->GetTransform().SetRotation(EulerToQuat(c.euler));
      auto* light = e->AddComponent<Light>();
      light->color = {1, 0.5f, 0.25f, 1};
      light->intensity = 1;
      light->ambient = 0.2f;
    }
    const std::vector<uint8_t> px = FirstFrame();
    const Color32 face = At(px, kW / 2, kH / 2);
    EXPECT_NEAR(face.r, c.expected.r, 3);
    EXPECT_NEAR(face.g, c.expected.g, 3);
    EXPECT_NEAR(face.b, c.expected.b, 3);
    renderer_.reset();
  }
}

// A scene whose unload has begun keeps its entities until the unload completes, and they
// stay drawn until then: a stage replaced by a fresh copy never leaves an empty frame.
TEST_F(GlRendererTest, AnUnloadingSceneIsDrawnUntilItsUnloadCompletes) {
  MakeCamera("Camera", {0, 0, 1, 1});
  Scene stage = rt_->Scenes().CreateScene("Stage");
  rt_->Scenes().SetActiveScene(stage);
  MakeCube("Toon/Lit", {1, 0, 0, 1});
  std::vector<uint8_t> px = FirstFrame();
  ASSERT_FALSE(HasFailure());
  ASSERT_GT(At(px, kW / 2, kH / 2).r, 100);

  ASSERT_TRUE(rt_->Scenes().UnloadSceneAsync(stage));
  ASSERT_FALSE(stage.IsLoaded());
  renderer_->Render(kW, kH);
  ASSERT_TRUE(renderer_->ReadPixels(kW, kH, px));
  EXPECT_GT(At(px, kW / 2, kH / 2).r, 100) << "still drawn while its unload is pending";

  rt_->Step();
  renderer_->Render(kW, kH);
  ASSERT_TRUE(renderer_->ReadPixels(kW, kH, px));
  EXPECT_EQ(At(px, kW / 2, kH / 2), Color32(0, 0, 255, 255)) << "gone once unloaded";
}

// Drawn in the frame's Render phase: a task waiting for the end of the frame
// reads the frame just drawn, before deferred destruction takes anything away.
TEST_F(GlRendererTest, TheRenderPhaseDrawsBeforeTheEndOfFrameWaits) {
  MakeCamera("Camera", {0, 0, 1, 1});
  Entity* cube = MakeCube("Toon/Lit", {1, 0, 0, 1});
  renderer_ = std::make_unique<GlRenderer>(*rt_, MakeTtfTextRasteriser());
  ASSERT_TRUE(renderer_->Init());
  GlRenderPhase phase(*rt_, *renderer_, [](int& w, int& h) {
    w = kW;
    h = kH;
  });
  std::vector<uint8_t> px;
  uint64_t framesAtEnd = 0;
  class Host : public Component {};
  auto* host = Entity::Create("Host")->AddComponent<Host>();
  host->StartTask([](Runtime& rt, GlRenderer& renderer, GlRenderPhase& p, uint64_t& frames,
                     std::vector<uint8_t>& pixels, Entity* doomed) -> Routine {
    rt.Destroy(doomed);
    co_await EndOfFrame{};
    frames = p.Frames();
    renderer.ReadPixels(kW, kH, pixels);
  }(*rt_, *renderer_, phase, framesAtEnd, px, cube));
  rt_->Step();
  EXPECT_EQ(framesAtEnd, 1u);
  ASSERT_EQ(px.size(), static_cast<size_t>(kW * kH * 4));
  EXPECT_GT(At(px, kW / 2, kH / 2).r, 100) << "the cube, destroyed only after the wait, is drawn";
  rt_->Step();
  EXPECT_EQ(phase.Frames(), 2u);
}

// A picture-in-picture: a second camera draws one layer into a render texture
// that an overlay raw image shows, as the target preview does.
TEST_F(GlRendererTest, RenderTextureCameraFeedsARawImage) {
  constexpr int kPreviewLayer = 9;
  MakeCamera("Main", {0, 0, 1, 1})->SetCullingMask(LayerMask{~(1u << kPreviewLayer)});
  Camera* previewCam = MakeCamera("PreviewCamera", {1, 1, 1, 1});
  auto texture = RenderTexture::Create(64, 64, 0);
  previewCam->SetTargetTexture(texture);
  previewCam->SetCullingMask(LayerMask{1u << kPreviewLayer});
  previewCam->SetOrthographic(true);
  previewCam->SetOrthographicSize(2);
  previewCam->SetNearClipPlane(-10);
  MakeCube("Custom/Preview", {1, 0, 0, 1})->SetLayer(kPreviewLayer);
  // The raw image covers the top-right 60 x 60 pixels.
  MakeCornerElement("Preview", {1, 1}, {60, 60})
      ->AddComponent<RawImage>()
      ->SetTexture(texture.get());
  const std::vector<uint8_t> px = FirstFrame();
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(At(px, kW / 2, kH / 2), Color32(0, 0, 255, 255)) << "the main camera skips the layer";
  // The cube (1 of the ortho view's 4 units) in the middle of the image, white around it.
  EXPECT_EQ(At(px, kW - 30, 30), Color32(255, 0, 0, 255)) << "the cube through the render texture";
  EXPECT_EQ(At(px, kW - 3, 3), Color32(255, 255, 255, 255)) << "the preview's background";
  EXPECT_EQ(At(px, kW - 70, 30), Color32(0, 0, 255, 255)) << "beside the image";
}

// A video in a raw image: each new frame reaches the screen, through the same GL texture
// refilled in place.
TEST_F(GlRendererTest, AVideoPlayerShowsEachNewFrameInItsRawImage) {
  auto file = std::filesystem::temp_directory_path() /
              ("longshot_gl_video_" + std::to_string(getpid()) + ".mp4");
  const Color32 colours[] = {{230, 30, 30}, {30, 220, 40}, {40, 60, 230}};
  VideoWriter writer;
  ASSERT_TRUE(writer.Open(file, 32, 32, 60)) << writer.ErrorText();
  for (Color32 c : colours) ASSERT_TRUE(writer.WriteFrame(std::vector<Color32>(32 * 32, c)));
  ASSERT_TRUE(writer.Close()) << writer.ErrorText();

  MakeCamera("Camera", {0, 0, 0, 1});
  Entity* e = MakeCornerElement("Video", {0, 0}, {40, 40});
  e->AddComponent<RawImage>();
  auto* player = e->AddComponent<VideoPlayer>();
  player->SetSource(file.string());
  player->Play();
  std::vector<uint8_t> px = FirstFrame();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(player->IsPrepared()) << player->ErrorText();
  auto near = [](Color32 a, Color32 b) {
    return std::abs(a.r - b.r) < 16 && std::abs(a.g - b.g) < 16 && std::abs(a.b - b.b) < 16;
  };
  EXPECT_TRUE(near(At(px, 20, kH - 20), colours[0]));
  for (int frame = 1; frame < 3; ++frame) {
    rt_->Step();
    renderer_->Render(kW, kH);
    ASSERT_TRUE(renderer_->ReadPixels(kW, kH, px));
    EXPECT_TRUE(near(At(px, 20, kH - 20), colours[frame])) << "frame " << frame;
  }
  std::filesystem::remove(file);
}

// The outline shader on a renderer's second slot draws a ring of its colour
// around what the first slot drew, as the hint shows a target.
TEST_F(GlRendererTest, OutlineOnTheSecondSlotRingsTheBody) {
  MakeCamera("Camera", {0, 0, 1, 1});
  Entity* ball = MakeCube("Toon/Lit", {1, 0, 0, 1});
  ball->GetComponent<MeshFilter>()->SetMesh(Mesh::Builtin("Sphere"));
  auto body = Material::Create(Shader::Find(*rt_, "Toon/Lit"), "Body");
  body->SetColor({1, 0, 0, 1});
  auto outline = Material::Create(Shader::Find(*rt_, "Toon/Blended Outline"), "Outline");
  outline->SetColor("_OutlineColor", {0, 1, 0, 1});
  outline->SetFloat("_Outline", 0.03f);
  ball->GetComponent<MeshRenderer>()->SetSharedMaterials({body, outline});
  const std::vector<uint8_t> px = FirstFrame();
  ASSERT_FALSE(HasFailure());
  EXPECT_GT(At(px, kW / 2, kH / 2).r, 100) << "the body from the first slot";

  int ring = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ring += At(px, x, y) == Color32(0, 255, 0, 255);
  // A ball about 10 pixels in radius with a hull about 3 pixels wide around it.
  EXPECT_GT(ring, 80) << "the outline ring";
  EXPECT_LT(ring, 600) << "only a ring, not a filled disc";
  EXPECT_EQ(At(px, 2, 2), Color32(0, 0, 255, 255));
}

TEST_F(GlRendererTest, MixedTextTakesEachGlyphFromTheFirstFaceThatHasIt) {
  Entity* canvasEntity = Entity::Create("Canvas", /*rect=*/true);
  canvasEntity->AddComponent<Canvas>();
  Entity* label = Entity::Create("Alert", &canvasEntity->GetTransform(), /*rect=*/true);
  RectTransform& r = *label->GetRectTransform();
  r.SetAnchorMin({0, 0});
  r.SetAnchorMax({1, 1});
  r.SetSizeDelta({0, 0});
  auto* text = label->AddComponent<Text>();
  text->SetText("\xe7\x89\x9b!");
  text->SetFontSize(60);
  text->SetAlignment(TextAnchor::MiddleCenter);
  text->SetColor({1, 1, 1, 1});
  const std::vector<uint8_t> px = FirstFrame();
  ASSERT_FALSE(HasFailure());
  // Lit columns form the glyphs; the CJK face lacks "!", which must come from the
  // Latin face as a thin stroke rather than as the CJK face's empty box.
  std::vector<bool> litColumn(kW, false);
  int lit = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Color32 c = At(px, x, y);
      if (c.r > 128 && c.g > 128 && c.b > 128) litColumn[x] = true, ++lit;
    }
  EXPECT_GT(lit, 100) << "the glyphs should cover part of the black screen";
  std::vector<std::pair<int, int>> clusters;  // [first, last] lit columns
  for (int x = 0; x < kW; ++x) {
    if (!litColumn[x]) continue;
    if (clusters.empty() || clusters.back().second < x - 1)
      clusters.push_back({x, x});
    else
      clusters.back().second = x;
  }
  ASSERT_GE(clusters.size(), 2u) << "two glyphs side by side";
  const int bangWidth = clusters.back().second - clusters.back().first + 1;
  EXPECT_LE(bangWidth, 12) << "the exclamation mark, not a missing-glyph box";
}

}  // namespace
}  // namespace engine::test
