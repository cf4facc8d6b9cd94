/*
 * Exercises a sprite atlas manager in two parts: finding sprites by name or number, and sampling
 * colours from a texture rectangle. The lookup tests build a small atlas in memory, hand it to a
 * manager component and go through the single registered instance, including what happens when
 * that instance is destroyed or a second one appears. The sampling tests call the static functions
 * directly on hand-written pixels, so they need no manager or runtime. The last test joins both
 * parts, loading a prefab from fixture content and sampling the rectangles of the sprites it
 * finds.
 */
#include "kit/services/sprite_atlas_manager.h"

#include <gmock/gmock.h>

#include <limits>

#include "kit/services/object_manager.h"
#include "kit/services/register_pool_atlas.h"
#include "platform/core/log.h"
#include "platform/scene/resources.h"
#include "support/probe.h"

using namespace kit;

namespace engine::test {
namespace {

// The entry names cover the shapes a lookup has to handle: a padded number, a three-digit number,
// a bare number, a (Clone) suffix and a repeated name. Each rectangle has its own x and y pair, so
// a test can tell from the rectangle which entry it was given.
std::shared_ptr<SpriteAtlas> MakeAtlas() {
  auto texture = Texture2D::Create(8, 2);
  texture->SetName("Atlas");
  std::vector<SpriteAtlas::Entry> entries = {
      {"Stage_07", {0, 0, 2, 2}},    {"Stage_123", {2, 0, 2, 2}}, {"05", {4, 0, 2, 2}},
      {"Boat(Clone)", {6, 0, 1, 1}}, {"Dup", {6, 1, 1, 1}},       {"Dup", {7, 1, 1, 1}},
  };
  return std::make_shared<SpriteAtlas>("Atlas", texture, entries);
}

class Atlas : public RuntimeTest {
 protected:
  // The entity is switched off while the component is added, so that spriteAtlas is already set
  // when activation happens. Only a raw pointer is handed over, so the caller must keep its
  // shared_ptr alive for as long as the manager uses the atlas.
  SpriteAtlasManager* MakeManager(const std::shared_ptr<SpriteAtlas>& atlas) {
    Entity* e = Entity::Create("Atlas");
    e->SetActive(false);
    auto* m = e->AddComponent<SpriteAtlasManager>();
    m->spriteAtlas = atlas.get();
    e->SetActive(true);
    return m;
  }
};

TEST_F(Atlas, SpritesByNameAndNumber) {
  auto atlas = MakeAtlas();
  SpriteAtlasManager* m = MakeManager(atlas);
  ASSERT_EQ(SpriteAtlasManager::Instance(), m);
  EXPECT_EQ(m->sprites.size(), 6u);

  // Numbers are padded to at least two digits: 7 finds Stage_07, 123 finds Stage_123 uncut, and
  // shark preview 5 finds the entry named just 05.
  auto thumbnail = m->GetStageThumbnail(7);
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->GetRect(), (Rect{0, 0, 2, 2}));
  EXPECT_EQ(thumbnail, m->GetSprite("Stage_07"));
  ASSERT_TRUE(m->GetStageThumbnail(123));
  EXPECT_EQ(m->GetStageThumbnail(123)->GetRect().x, 2);
  ASSERT_TRUE(m->GetSharkPreview(5));
  EXPECT_EQ(m->GetSharkPreview(5)->GetRect().x, 4);
  ASSERT_TRUE(m->GetSprite("Boat")) << "found under its name without (Clone)";
  EXPECT_EQ(m->GetSprite("Dup")->GetRect().x, 7) << "a later sprite of one name replaces the first";
  // A sprite refers to the whole atlas texture, which is why callers that sample its colours must
  // pass its rectangle as well.
  EXPECT_EQ(m->GetSprite("Boat")->GetTexture(), atlas->GetTexture());
}

TEST_F(Atlas, UnknownNamesAndAMissingAtlasAnswerNone) {
  auto atlas = MakeAtlas();
  SpriteAtlasManager* m = MakeManager(atlas);
  LogCapture log;
  EXPECT_EQ(m->GetSprite("Nope"), nullptr);
  EXPECT_EQ(m->GetStageThumbnail(8), nullptr);
  // The message carries the name built from the number, so this also pins the padding: 8 was
  // looked up as Stage_08.
  EXPECT_TRUE(log.Contains("no sprite named 'Stage_08' in atlas 'Atlas'", LogLevel::Error));

  // The destroyed manager has to be gone from Instance() after one step; otherwise the next
  // manager would count as a second one and stand down.
  rt->Destroy(&m->GetEntity());
  rt->Step();
  EXPECT_FALSE(SpriteAtlasManager::Instance());
  // A manager without an atlas still registers as the instance, and fails only when a sprite is
  // asked for.
  SpriteAtlasManager* bare = MakeManager(nullptr);
  EXPECT_EQ(SpriteAtlasManager::Instance(), bare);
  EXPECT_TRUE(bare->spriteList.empty());
  // Dropping the earlier messages means the check below can match only what this lookup logs.
  log.Clear();
  EXPECT_EQ(bare->GetStageThumbnail(1), nullptr);
  EXPECT_TRUE(log.Contains("no sprite atlas set", LogLevel::Error));

  // A second manager stands down and leaves the first registered.
  SpriteAtlasManager* second = MakeManager(atlas);
  // MakeManager ends by switching the entity on, so an inactive entity here means that it was
  // switched off again during activation.
  EXPECT_FALSE(second->GetEntity().IsActiveSelf());
  EXPECT_EQ(SpriteAtlasManager::Instance(), bare);
}

// 4 x 4, rows from the bottom: the lower half red and green, the upper half blue
// with a transparent right column.
std::shared_ptr<Texture2D> Quad() {
  // The transparent colour has nonzero channels, so counting those pixels by mistake would change
  // the sums as well as the divisor.
  const Color32 r(255, 0, 0), g(0, 255, 0), b(0, 0, 255), clear(9, 9, 9, 0);
  auto t = Texture2D::Create(4, 4);
  t->SetPixels32({r, r, g, r,  //
                  g, g, g, r,  //
                  b, b, b, clear, b, b, b, clear});
  return t;
}

struct SampleCase {
  const char* what;
  Rect rect;
  Color most;
  Color average;
};

// The colour channels get a small tolerance because averages are divisions; alpha must match
// exactly, so sampling may not average it or carry it over from the pixels.
void ExpectColor(Color got, Color want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 1e-6f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-6f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-6f) << what;
  EXPECT_EQ(got.a, want.a) << what;
}

TEST(ColourSampling, MostAndAverageColourOverARectangle) {
  auto t = Quad();
  const Color red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1}, white{1, 1, 1};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Averages divide by the number of counted pixels, not by the area of the rectangle: the whole
  // texture has 16 pixels but divides by 14. In the edges case the four pixels are one red and
  // three green, which gives 0.25 and 0.75. Rectangles are clipped to the texture, and white is
  // the answer whenever no pixel is left to count.
  const SampleCase cases[] = {
      // 4 red, 4 green, 6 blue counted; the transparent column is left out.
      {"whole texture", {0, 0, 4, 4}, blue, {4 / 14.f, 4 / 14.f, 6 / 14.f}},
      // Counters tie at two each: the colour seen first (bottom row, left) wins.
      {"lower half", {0, 0, 4, 2}, red, {0.5f, 0.5f, 0}},
      // Columns 1 and 2 (from 1.75 while below 3), rows 0 and 1 (from 0.5 while below 1.5).
      {"edges: integer part to the start, far edge exclusive",
       {1.75f, 0.5f, 1.25f, 1},
       green,
       {0.25f, 0.75f, 0}},
      {"only transparent pixels", {3, 2, 1, 2}, white, white},
      {"reaching past every edge", {-3, -3, 20, 20}, blue, {4 / 14.f, 4 / 14.f, 6 / 14.f}},
      {"wholly outside", {10, 0, 2, 2}, white, white},
      {"wholly below", {0, -5, 4, 2}, white, white},
      {"empty", {1, 1, 0, 0}, white, white},
      {"not a number", {nan, 0, 2, 2}, white, white},
  };
  for (const auto& c : cases) {
    ExpectColor(SpriteAtlasManager::GetMostColor(t.get(), c.rect), c.most,
                std::string("most: ") + c.what);
    ExpectColor(SpriteAtlasManager::GetAverageColor(t.get(), c.rect), c.average,
                std::string("average: ") + c.what);
  }
}

TEST(ColourSampling, NonSquareAndEmptyTexturesUseTheirRealSize) {
  const Color32 r(255, 0, 0), g(0, 255, 0), b(0, 0, 255), y(255, 255, 0);
  // 4 x 2, rows from the bottom. Read as a square of width 2, the top row would
  // start inside the bottom one (blue, then green ahead of it).
  auto wide = Texture2D::Create(4, 2);
  wide->SetPixels32({r, r, g, g, b, b, y, y});
  // Row 1 starts at index 4, so columns 2 and 3 are pixels 6 and 7, both yellow.
  ExpectColor(SpriteAtlasManager::GetAverageColor(wide.get(), {2, 1, 2, 1}), {1, 1, 0}, "wide");
  // The top row holds two blue and two yellow pixels; blue wins the tie because it is met first.
  ExpectColor(SpriteAtlasManager::GetMostColor(wide.get(), {0, 1, 4, 1}), {0, 0, 1}, "wide most");
  // 2 x 8: a square reading (width 4) would run far past the 16 pixels.
  auto tall = Texture2D::Create(2, 8);
  std::vector<Color32> column(16, g);
  // Indexes 14 and 15 are the topmost row of two, so a full average must reach the very last pixel
  // to give 14 green to 2 blue.
  column[14] = column[15] = b;
  tall->SetPixels32(column);
  ExpectColor(SpriteAtlasManager::GetAverageColor(tall.get(), {0, 0, 2, 8}),
              {0, 14 / 16.f, 2 / 16.f}, "tall");
  // Rows 6 and 7 hold two green pixels, then two blue, so the tie again goes to the lower row.
  ExpectColor(SpriteAtlasManager::GetMostColor(tall.get(), {0, 6, 2, 2}), {0, 1, 0}, "tall most");

  const Color white{1, 1, 1};
  auto none = std::make_shared<Texture2D>();  // never decoded: no pixels at all
  ExpectColor(SpriteAtlasManager::GetMostColor(none.get(), {0, 0, 4, 4}), white, "no pixels");
  ExpectColor(SpriteAtlasManager::GetAverageColor(none.get(), {0, 0, 4, 4}), white, "no pixels");
  ExpectColor(SpriteAtlasManager::GetAverageColor(nullptr, {0, 0, 4, 4}), white, "no texture");
}

TEST(ColourSampling, FractionalAverage) {
  auto t = Texture2D::Create(2, 1);
  // An alpha of 1 is enough to count with full weight: red is (10 + 11) / 2 = 10.5, neither
  // weighted by alpha nor rounded to a whole step.
  t->SetPixels32({Color32(10, 20, 30), Color32(11, 21, 31, 1)});
  ExpectColor(SpriteAtlasManager::GetAverageColor(t.get(), {0, 0, 2, 1}),
              {10.5f / 255, 20.5f / 255, 30.5f / 255}, "barely opaque pixels count");
}

// What a scene carries for these managers: both component types, the atlas by resource path.
TEST(KitServicesContent, TheManagersComeUpFromContent) {
  RuntimeOptions o;
  o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/kit/content";
  o.clock = std::make_shared<ManualClock>(0.1);
  o.readBuildList = false;
  Runtime rt(std::move(o));
  RegisterEngineComponents(rt);
  RegisterTestComponents(rt);
  // The component types are registered before the template is loaded, since the prefab refers to
  // them.
  RegisterPoolAndAtlasComponents(rt.Types());
  LogCapture log;
  auto services = rt.GetResources().LoadTemplate("Prefabs/KitServices");
  ASSERT_TRUE(services) << ::testing::PrintToString(log.Texts(LogLevel::Info));
  rt.Instantiate(*services);
  ASSERT_TRUE(ObjectManager::Instance());
  ASSERT_TRUE(SpriteAtlasManager::Instance());
  SpriteAtlasManager& atlas = *SpriteAtlasManager::Instance();

  // Stages.png, rows from the top: red | green over yellow | blue with a clear corner.
  auto stage2 = atlas.GetStageThumbnail(2);
  ASSERT_TRUE(stage2);
  // Green (0, 1, 0) and yellow (1, 1, 0) in equal parts average to (0.5, 1, 0).
  ExpectColor(SpriteAtlasManager::GetAverageColor(stage2->GetTexture(), stage2->GetRect()),
              {0.5f, 1, 0}, "green over yellow");
  ExpectColor(SpriteAtlasManager::GetMostColor(stage2->GetTexture(), stage2->GetRect()), {1, 1, 0},
              "the bottom row is seen first");
  auto preview = atlas.GetSharkPreview(7);
  ASSERT_TRUE(preview);
  ExpectColor(SpriteAtlasManager::GetAverageColor(preview->GetTexture(), preview->GetRect()),
              {0, 0, 1}, "the clear pixel is left out");
  ExpectColor(SpriteAtlasManager::GetMostColor(atlas.GetStageThumbnail(1)->GetTexture(),
                                               atlas.GetStageThumbnail(1)->GetRect()),
              {1, 0, 0}, "Stage_01");

  auto bullet = rt.GetResources().LoadTemplate("Prefabs/Bullet");
  ASSERT_TRUE(bullet);
  // Pull is static and relies on the ObjectManager instantiated from the prefab above; the pulled
  // entity is expected under a parent named Bullet.
  Entity* shot = ObjectManager::Pull(bullet.get());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->GetTransform().GetParent()->GetEntity().GetName(), "Bullet");
  // The capture began before the prefab was loaded, so this covers errors from loading,
  // instantiation and every lookup above.
  EXPECT_EQ(log.Count(LogLevel::Error), 0u) << ::testing::PrintToString(log.Texts(LogLevel::Error));
}

}  // namespace
}  // namespace engine::test
