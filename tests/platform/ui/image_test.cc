/*
 * Checks the arithmetic of native sizes, partial fills and aspect fitting. The steps on the first
 * image build on each other, so each starts from the size, type and fill left by the earlier ones.
 */
#include <gtest/gtest.h>

#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/ui/raw_image.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

using ImageContent = UiTest;

TEST_F(ImageContent, NativeSizeFillAndAspect) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto texture = Texture2D::Create(128, 64);
  auto sprite = Sprite::Create(texture, {0, 0, 64, 32}, {0.5f, 0.5f}, 200);
  Image* image = MakeImage("Bar", canvas->GetTransform(), {0, 0}, {10, 10});
  RectTransform* r = image->GetRectTransform();
  r->SetAnchorMax({1, 1});
  image->SetSprite(sprite.get());
  // 200 sprite pixels per unit against the canvas's 100: half size.
  image->SetNativeSize();
  // The stretched anchors are collapsed to a point, so the size no longer depends on the parent.
  EXPECT_EQ(r->GetAnchorMax(), r->GetAnchorMin());
  EXPECT_EQ(r->GetSize(), Vec2(32, 16));

  image->SetFillAmount(1.7f);
  EXPECT_EQ(image->GetFillAmount(), 1.0f);
  image->SetFillAmount(-0.2f);
  EXPECT_EQ(image->GetFillAmount(), 0.0f);

  image->SetType(ImageType::Filled);
  image->SetFillMethod(FillMethod::Horizontal);
  image->SetFillOrigin(static_cast<int>(OriginHorizontal::Right));
  image->SetFillAmount(0.25f);
  Rect geometry;
  Vec2 uvMin, uvMax;
  ASSERT_TRUE(image->GetFillRects(geometry, uvMin, uvMax));
  // The rectangle runs from x = -16 to 16, so a quarter from the right keeps 8 to 16. The sprite
  // spans u from 0 to 0.5, so its last quarter starts at 0.375.
  EXPECT_EQ(geometry, (Rect{8, -8, 8, 16}));
  EXPECT_EQ(uvMin, Vec2(0.375f, 0));
  EXPECT_EQ(uvMax, Vec2(0.5f, 0.5f));

  // A wide sprite in a square keeps its aspect, centred by the pivot.
  r->SetSizeDelta({40, 40});
  image->SetPreserveAspect(true);
  // The sprite is 2:1, so a width of 40 gives a height of 20. The fill amount of 0.25 does not
  // narrow this rectangle.
  EXPECT_EQ(image->GetDrawRect(), (Rect{-20, -10, 40, 20}));

  RawImage* raw = MakeRect("Preview", canvas->GetTransform(), {0.5f, 0.5f}, {1, 1})
                      .GetEntity()
                      .AddComponent<RawImage>();
  auto target = RenderTexture::Create(256, 128, 24);
  raw->SetTexture(target.get());
  raw->SetUvRect({0, 0, 0.5f, 1});
  // Half of the 256 width and all of the 128 height are shown, which makes 128 x 128.
  raw->SetNativeSize();
  EXPECT_EQ(raw->GetRectTransform()->GetSize(), Vec2(128, 128));
}

}  // namespace
}  // namespace engine::test
