/*
 * Checks decoding of image bytes, pixel edits from code, and the sprites and atlases cut from
 * textures. Row 0 is the bottom row of an image, and the pixel coordinates here count from there.
 * A texture's version number stands for what the backend has been told: edits leave it alone,
 * Apply raises it, and a failed load must not touch it. Loads through Res() answer null on bad
 * input, while LoadImage on an existing texture answers false and keeps its contents.
 */
#include <gmock/gmock.h>

#include <cstdlib>

#include "platform/core/log.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_atlas.h"
#include "platform/render/texture.h"
#include "render_fixture.h"

namespace engine::test {
namespace {

using RenderTextures = RenderTest;

// Colour channels may differ by the tolerance because JPEG is lossy. Alpha has to match exactly:
// JPEG stores none, so its pixels decode as opaque.
void ExpectPixel(const Texture2D& t, int x, int y, Color32 want, int tolerance) {
  Color32 got = t.GetPixel32(x, y);
  EXPECT_LE(std::abs(got.r - want.r), tolerance) << "red at " << x << "," << y;
  EXPECT_LE(std::abs(got.g - want.g), tolerance) << "green at " << x << "," << y;
  EXPECT_LE(std::abs(got.b - want.b), tolerance) << "blue at " << x << "," << y;
  EXPECT_EQ(got.a, want.a) << "alpha at " << x << "," << y;
}

TEST_F(RenderTextures, DecodesPngAndJpegWithRowsFromTheBottom) {
  // The files hold red, green on the top row and blue, white on the bottom row.
  struct Case {
    const char* file;
    int tolerance;
  } cases[] = {{"Textures/Corners.png", 0}, {"Textures/CornersPhoto.jpg", 4}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The starting size differs from the image's on purpose, since LoadImage has to resize the
    // texture to 2 x 2.
    auto t = Texture2D::Create(512, 512);
    ASSERT_TRUE(t->LoadImage(ReadResource(c.file)));
    EXPECT_EQ(t->GetWidth(), 2);
    EXPECT_EQ(t->GetHeight(), 2);
    ExpectPixel(*t, 0, 0, {0, 0, 255}, c.tolerance);
    ExpectPixel(*t, 1, 0, {255, 255, 255}, c.tolerance);
    ExpectPixel(*t, 0, 1, {255, 0, 0}, c.tolerance);
    ExpectPixel(*t, 1, 1, {0, 255, 0}, c.tolerance);
    ASSERT_EQ(t->GetPixels32().size(), 4u);
    // Pixel (x, y) is at index y * width + x, so (1, 0) is index 1.
    EXPECT_EQ(t->GetPixels32()[1], t->GetPixel32(1, 0));  // bottom row first, left to right
  }
}

TEST_F(RenderTextures, UndecodableBytesAnswerFalseAndLeaveTheTexture) {
  auto png = ReadResource("Textures/Corners.png");
  // Half of a valid PNG still begins with the right signature, so the decoder has to notice that
  // the data ends early.
  std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
  const std::vector<std::vector<uint8_t>> bad = {
      ReadResource("Textures/Broken.png"), truncated, {}};
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    auto t = Texture2D::Create(3, 3);
    // One marked pixel, applied before the version is read, shows later that neither the contents
    // nor the version moved.
    t->SetPixel(1, 2, {1, 0, 1, 1});
    t->Apply();
    uint64_t version = t->GetVersion();
    LogCapture log;
    EXPECT_FALSE(t->LoadImage(bad[i]));
    EXPECT_TRUE(log.Count(LogLevel::Error) >= 1);
    EXPECT_EQ(t->GetWidth(), 3);
    EXPECT_EQ(t->GetHeight(), 3);
    EXPECT_EQ(t->GetPixel32(1, 2), (Color32{255, 0, 255, 255}));
    EXPECT_EQ(t->GetVersion(), version);
  }
  LogCapture log;
  EXPECT_EQ(Res().Load<Texture2D>("Textures/Broken"), nullptr);
  EXPECT_TRUE(log.Contains("Broken.png", LogLevel::Error));
}

TEST_F(RenderTextures, PixelsEditedInCodeReachTheBackendOnApply) {
  auto t = Texture2D::Create(512, 512);
  EXPECT_EQ(t->GetPixels32().size(), 512u * 512u);
  // A new texture starts out fully transparent black.
  EXPECT_EQ(t->GetPixel32(10, 10), (Color32{0, 0, 0, 0}));
  uint64_t version = t->GetVersion();
  t->SetPixel(511, 0, {1, 0.5f, 0, 1});
  // The last column is 511. In a row-by-row array x = 512 would land on the first pixel of the
  // next row, so the bound has to be checked on x itself.
  t->SetPixel(512, 0, {1, 1, 1, 1});  // outside: ignored
  // 0.5 x 255 is 127.5, which is rounded to 128; cutting off the fraction would give 127.
  EXPECT_EQ(t->GetPixel32(511, 0), (Color32{255, 128, 0, 255}));
  EXPECT_EQ(t->GetVersion(), version);
  t->Apply();
  EXPECT_GT(t->GetVersion(), version);
  // Three pixels cannot fill 512 x 512, so the call is refused.
  EXPECT_FALSE(t->SetPixels32(std::vector<Color32>(3)));
}

TEST_F(RenderTextures, ImagesLoadAsTexturesAndWholeImageSprites) {
  auto texture = Res().Load<Texture2D>("Textures/Corners");
  // The requested type decides what a path yields; the sprite refers to the same texture object
  // that the line above loaded.
  auto sprite = Res().Load<Sprite>("Textures/Corners");
  ASSERT_TRUE(texture && sprite);
  EXPECT_EQ(sprite->GetTexture(), texture.get());
  EXPECT_EQ(sprite->GetRect(), (Rect{0, 0, 2, 2}));
  EXPECT_EQ(sprite->GetName(), "Corners");
  EXPECT_EQ(Res().Load<Texture>("Textures/CornersPhoto")->GetHeight(), 2);
  LogCapture log;
  // Starting at 1 with a size of 2, the rectangle would reach 3 in a texture 2 pixels wide.
  EXPECT_EQ(Sprite::Create(texture, {1, 1, 2, 2}), nullptr);
  EXPECT_TRUE(log.Contains("(1, 1, 2, 2) is not inside texture 'Corners'", LogLevel::Error));
}

TEST_F(RenderTextures, AtlasHandsOutNamedCopies) {
  std::shared_ptr<SpriteAtlas> atlas;
  {
    LogCapture log;
    // One bad sprite is logged and left out, and the atlas still loads with the other two.
    atlas = Res().Load<SpriteAtlas>("Atlases/Icons");
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(log.Contains("Outside", LogLevel::Error));  // its rectangle leaves the image
  }
  auto all = atlas->GetSprites();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->GetName(), "01(Clone)");
  EXPECT_EQ(all[1]->GetName(), "Stage_07(Clone)");
  EXPECT_EQ(all[1]->GetRect(), (Rect{2, 0, 2, 2}));
  EXPECT_EQ(all[1]->GetPivot(), Vec2(0, 0));
  // The sprite's texture is the whole atlas image, so the pixel is read at the rectangle's own
  // corner, x = 2, and not at 0.
  EXPECT_EQ(all[1]->GetTexture()->GetPixel32(2, 0), (Color32{255, 255, 0, 255}));
  EXPECT_NE(atlas->GetSprites()[0], all[0]);  // fresh copies each time

  // A lookup accepts the name with or without the suffix, and the copy it returns carries the
  // suffix just once.
  for (const char* name : {"Stage_07", "Stage_07(Clone)"}) {
    auto s = atlas->GetSprite(name);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->GetName(), "Stage_07(Clone)");
  }
  EXPECT_EQ(atlas->GetSprite("Stage_08"), nullptr);
}

TEST_F(RenderTextures, RenderTextureKeepsItsDepthBits) {
  // Zero depth bits is a value in its own right and must not be replaced by a default.
  auto t = RenderTexture::Create(120, 80, 0);
  EXPECT_EQ(t->GetWidth(), 120);
  EXPECT_EQ(t->GetHeight(), 80);
  EXPECT_EQ(t->GetDepth(), 0);
  EXPECT_EQ(RenderTexture::Create(4, 4, 24)->GetDepth(), 24);
}

}  // namespace
}  // namespace engine::test
