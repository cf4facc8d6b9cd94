/*
 * Tests how an element's authored layout is corrected for the class of the current screen, both by
 * ResolutionResolver with one record per class and by UIRectByResolution with the same values in
 * flat fields. Each test first measures a screen through a new device manager, then builds
 * elements that stay inactive while their corrections are filled in. Activating an element applies
 * the corrections at once, so the results are read without a step in between. A last test covers a
 * device whose screen has not been measured and therefore needs a process with untouched state.
 */
#include "kit/ui/resolution_resolver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kit/services/device_manager.h"
#include "kit/services/register_access_device.h"
#include "kit/ui/register_resolution_joystick.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/device/locale.h"
#include "platform/device/screen.h"
#include "platform/ui/canvas.h"
#include "support/probe.h"

using namespace kit;

namespace {

using engine::Vec2;
using engine::Vec3;

class ResolutionTest : public engine::test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    RegisterAccessDeviceComponents(rt->Types());
    RegisterResolutionAndJoystickComponents(rt->Types());
    rt->Service<engine::UserLocale>().SetName("de_AT.UTF-8");
  }

  // The device manager measures the screen class when it registers.
  void MeasureScreen(int width, int height) {
    rt->Service<engine::Screen>().SetSize(width, height);
    // A manager left from an earlier call is destroyed and the runtime stepped before the next one
    // is added, so that the new manager becomes the instance and measures the new size.
    if (DeviceManager* m = DeviceManager::Instance()) {
      rt->Destroy(&m->GetEntity());
      rt->Step();
    }
    engine::Entity::Create("Device")->AddComponent<DeviceManager>();
  }

  engine::Transform* Canvas() {
    // Built on first use and then shared by the elements of the test; gtest makes a new fixture
    // for each test, so a canvas is not carried over.
    if (canvas_ == nullptr) {
      engine::Entity* e = engine::Entity::Create("Canvas", /*rect=*/true);
      e->AddComponent<engine::Canvas>();
      canvas_ = &e->GetTransform();
    }
    return canvas_;
  }

  // An inactive element of the canvas: its components are set up before they are created.
  engine::RectTransform* Element(const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                                 Vec2 size) {
    engine::Entity* e = engine::Entity::Create(name, Canvas(), /*rect=*/true);
    e->SetActive(false);
    // This rt is the element's rectangle and hides the fixture's runtime of the same name for the
    // rest of the method.
    engine::RectTransform* rt = e->GetRectTransform();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
  }
  engine::RectTransform* Panel(const char* name) {
    // The position (7, 9) and size (200, 100) are non-zero on both axes, so a kept value can be
    // told from one that was reset to zero.
    return Element(name, {0.5f, 0.5f}, {0.5f, 0.5f}, {7, 9}, {200, 100});
  }
  // Stretched across the canvas with 5 units of inset on every edge.
  engine::RectTransform* Bar(const char* name) {
    // With the anchors on the canvas corners, a size delta of -10 around the centre gives a
    // lower-left offset of (5, 5) and an upper-right one of (-5, -5).
    return Element(name, {0, 0}, {1, 1}, {0, 0}, {-10, -10});
  }

  engine::Transform* canvas_ = nullptr;
};

// Distinct corrections per screen class, so a wrong pick shows.
ResolutionInfo Record(int k) {
  // No correction here is zero, so each one applies: k = 3 gives position (30, -30), scale 1.3 and
  // size (103, 53). The edge offsets stay zero and leave the edges alone.
  ResolutionInfo info;
  info.Pos = {10.f * k, -10.f * k};
  info.Scale = 1 + 0.1f * k;
  info.Size = {100.f + k, 50.f + k};
  return info;
}
ResolutionInfo Edges(int k) {
  // The horizontal pair is left then right, the vertical pair top then bottom. For k = 2 that is
  // left 20, right 40, top 60 and bottom 80. Scale stays zero, which means no correction rather
  // than a scale of nothing.
  ResolutionInfo info;
  info.OffsetHorizontal = {10.f * k, 20.f * k};
  info.OffsetVertical = {30.f * k, 40.f * k};
  return info;
}

void SetFlat(UIRectByResolution& c, int screenClass, const ResolutionInfo& info) {
  // The index order standard, galaxy, galaxy tab, iPad must match the order in SetRecords and in
  // the test's cases, and screenClass must be 0 to 3.
  Vec2* pos[] = {&c.posStandard, &c.posGalaxy, &c.posGalaxyTab, &c.posIpad};
  float* scale[] = {&c.scaleStandard, &c.scaleGalaxy, &c.scaleGalaxyTab, &c.scaleIpad};
  Vec2* size[] = {&c.sizeStandard, &c.sizeGalaxy, &c.sizeGalaxyTab, &c.sizeIpad};
  Vec2* horizontal[] = {&c.offsetHorizontalStandard, &c.offsetHorizontalGalaxy,
                        &c.offsetHorizontalGalaxyTab, &c.offsetHorizontalIpad};
  Vec2* vertical[] = {&c.offsetVerticalStandard, &c.offsetVerticalGalaxy,
                      &c.offsetVerticalGalaxyTab, &c.offsetVerticalIpad};
  *pos[screenClass] = info.Pos;
  *scale[screenClass] = info.Scale;
  *size[screenClass] = info.Size;
  *horizontal[screenClass] = info.OffsetHorizontal;
  *vertical[screenClass] = info.OffsetVertical;
}

void SetRecords(ResolutionResolver& r, ResolutionInfo (*make)(int)) {
  // Numbering starts at 1 because make(0) would give zero offsets, which count as no correction.
  r.standard = make(1);
  r.galaxy = make(2);
  r.galaxyTab = make(3);
  r.ipad = make(4);
}

TEST_F(ResolutionTest, EachScreenClassGetsItsOwnCorrections) {
  struct Case {
    int width, height;
    const char* screenClass;
    int index;  // standard, galaxy, galaxy tab, iPad
  };
  const Case cases[] = {
      {1080, 1920, "standard", 0},
      {1080, 2340, "galaxy", 1},
      {1600, 2560, "galaxy tab", 2},
      {1536, 2048, "iPad", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenClass);
    MeasureScreen(c.width, c.height);
    // Turns the case index into the number its record was made with: the iPad, index 3, has k = 4
    // and so expects position (40, -40), scale 1.4 and size (104, 54).
    const int k = c.index + 1;

    engine::RectTransform* resolved = Panel("Resolved");
    auto* resolver = resolved->GetEntity().AddComponent<ResolutionResolver>();
    SetRecords(*resolver, Record);
    engine::RectTransform* resolvedBar = Bar("ResolvedBar");
    auto* barResolver = resolvedBar->GetEntity().AddComponent<ResolutionResolver>();
    SetRecords(*barResolver, Edges);

    engine::RectTransform* flat = Panel("Flat");
    auto* byResolution = flat->GetEntity().AddComponent<UIRectByResolution>();
    engine::RectTransform* flatBar = Bar("FlatBar");
    auto* barByResolution = flatBar->GetEntity().AddComponent<UIRectByResolution>();
    // Fills the flat fields with the same records as the resolvers, so both components can be held
    // to the same expected numbers.
    for (int i = 0; i < 4; ++i) {
      SetFlat(*byResolution, i, Record(i + 1));
      SetFlat(*barByResolution, i, Edges(i + 1));
    }

    EXPECT_EQ(resolver->CurResolutionInfo(), nullptr) << "nothing before it is created";
    for (engine::RectTransform* e : {resolved, resolvedBar, flat, flatBar})
      e->GetEntity().SetActive(true);

    const ResolutionInfo* records[] = {&resolver->standard, &resolver->galaxy, &resolver->galaxyTab,
                                       &resolver->ipad};
    // Compares addresses: the resolver hands out a pointer to its own record for the class, not to
    // a copy.
    EXPECT_EQ(resolver->CurResolutionInfo(), records[c.index]);
    for (engine::RectTransform* e : {resolved, flat}) {
      SCOPED_TRACE(e->GetEntity().GetName());
      EXPECT_EQ(e->GetAnchoredPosition(), Vec2(10.f * k, -10.f * k));
      // The expected scale repeats the float expression used in Record, so exact equality holds.
      // The factor applies to z as well as to x and y.
      EXPECT_EQ(e->GetLocalScale(), Vec3(1 + 0.1f * k));
      EXPECT_EQ(e->GetSizeDelta(), Vec2(100.f + k, 50.f + k));
    }
    // Left and bottom are the lower-left offset; right and top the negated upper-right one.
    for (engine::RectTransform* e : {resolvedBar, flatBar}) {
      SCOPED_TRACE(e->GetEntity().GetName());
      // For k = 1 the edges are left 10, bottom 40, right -20 and top -30; the last two are
      // negative because the upper-right offset is counted outward from its anchor.
      EXPECT_EQ(e->GetOffsetMin(), Vec2(10.f * k, 40.f * k));
      EXPECT_EQ(e->GetOffsetMax(), Vec2(-20.f * k, -30.f * k));
      EXPECT_EQ(e->GetLocalScale(), Vec3(1)) << "no scale correction";
    }
    // The canvas is kept for the next screen class; only the four elements are removed before the
    // loop builds new ones with the same names.
    for (engine::RectTransform* e : {resolved, resolvedBar, flat, flatBar})
      rt->Destroy(&e->GetEntity());
    rt->Step();
  }
}

TEST_F(ResolutionTest, ZeroKeepsTheAuthoredValueAndOnlyTheFirstInitCounts) {
  MeasureScreen(1080, 1920);
  engine::RectTransform* panel = Panel("Panel");
  auto* resolver = panel->GetEntity().AddComponent<ResolutionResolver>();
  // Zero is judged per axis: from the authored (7, 9) only y is replaced, giving (7, 120), and
  // from the size (200, 100) only the height, giving (200, 300).
  resolver->standard.Pos = {0, 120};
  resolver->standard.Size = {0, 300};
  resolver->standard.OffsetHorizontal = {0, 0};
  resolver->galaxy.Scale = 3;  // another class: never applied here
  engine::RectTransform* bar = Bar("Bar");
  auto* barByResolution = bar->GetEntity().AddComponent<UIRectByResolution>();
  // The position is applied before the edges. Moving x to 33 shifts the left edge from 5 to 38 and
  // the right from -5 to 28, then the right edge is set to -25. In the opposite order the move
  // would shift the corrected right edge too.
  barByResolution->offsetHorizontalStandard = {0, 25};
  barByResolution->offsetVerticalStandard = {15, 0};
  barByResolution->posStandard = {33, 0};
  panel->GetEntity().SetActive(true);
  bar->GetEntity().SetActive(true);

  EXPECT_EQ(panel->GetAnchoredPosition(), Vec2(7, 120)) << "only y changes";
  EXPECT_EQ(panel->GetSizeDelta(), Vec2(200, 300)) << "the width stays the laid-out one";
  EXPECT_EQ(panel->GetLocalScale(), Vec3(1));
  EXPECT_EQ(bar->GetOffsetMin(), Vec2(38, 5)) << "left moved with the position; bottom kept";
  EXPECT_EQ(bar->GetOffsetMax(), Vec2(-25, -15));

  // A second Init, even with other values, changes nothing.
  panel->SetAnchoredPosition({1, 2});
  // Activation has already run the first Init. The panel was moved by hand to (1, 2), so a
  // repeated correction would show as (50, 60).
  resolver->standard.Pos = {50, 60};
  resolver->Init();
  barByResolution->posStandard = {99, 99};
  barByResolution->Init();
  EXPECT_EQ(panel->GetAnchoredPosition(), Vec2(1, 2));
  EXPECT_EQ(bar->GetOffsetMin(), Vec2(38, 5));
}

TEST_F(ResolutionTest, APlainTransformTakesPositionAndScaleOnly) {
  MeasureScreen(1536, 2048);
  engine::Entity* e = engine::Entity::Create("Prop");
  e->GetTransform().SetLocalPosition({1, 2, 3});
  e->SetActive(false);
  // The entity has no rectangle, so position and scale go to the plain transform: x becomes 5,
  // while y has a zero correction and keeps its 2.
  auto* resolver = e->AddComponent<ResolutionResolver>();
  resolver->ipad.Pos = {5, 0};
  resolver->ipad.Scale = 0.5f;
  resolver->ipad.Size = {10, 10};
  // The capture has to begin before activation, since that is when the size correction, which
  // needs a rectangle, is skipped with a warning.
  engine::LogCapture log;
  e->SetActive(true);
  EXPECT_EQ(e->GetTransform().GetLocalPosition(), Vec3(5, 2, 3)) << "the depth is kept";
  EXPECT_EQ(e->GetTransform().GetLocalScale(), Vec3(0.5f));
  EXPECT_EQ(resolver->CurResolutionInfo(), &resolver->ipad);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains("\"Prop\" has no UI rectangle"));

  // The flat form touches nothing without a UI rectangle, not even the scale.
  engine::Entity* other = engine::Entity::Create("Other");
  other->SetActive(false);
  auto* flat = other->AddComponent<UIRectByResolution>();
  flat->posIpad = {5, 5};
  flat->scaleIpad = 2;
  other->SetActive(true);
  EXPECT_EQ(other->GetTransform().GetLocalPosition(), Vec3(0));
  EXPECT_EQ(other->GetTransform().GetLocalScale(), Vec3(1));
}

// Until a device manager has measured the screen the device is in no class. The
// measurement is process-wide, so this runs in a fresh process of its own.
TEST_F(ResolutionTest, NoScreenClassLeavesTheElementAsAuthored) {
  // The threadsafe style starts the test program again for the child and runs this test alone in
  // it, so measurements made by earlier tests are not inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code: 2 if a screen was already measured, 1 if the element
  // was changed or a record was picked, and 0 if all is as authored. _Exit ends it at once without
  // running destructors.
  EXPECT_EXIT(
      {
        if (DeviceManager::ScreenRatio() != 0) std::_Exit(2);
        engine::RectTransform* panel = Panel("Panel");
        auto* resolver = panel->GetEntity().AddComponent<ResolutionResolver>();
        SetRecords(*resolver, Record);
        auto* flat = panel->GetEntity().AddComponent<UIRectByResolution>();
        for (int i = 0; i < 4; ++i) SetFlat(*flat, i, Edges(i + 1));
        panel->GetEntity().SetActive(true);
        const bool untouched = resolver->CurResolutionInfo() == nullptr &&
                               panel->GetAnchoredPosition() == Vec2(7, 9) &&
                               panel->GetSizeDelta() == Vec2(200, 100) &&
                               panel->GetLocalScale() == Vec3(1);
        std::_Exit(untouched ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
