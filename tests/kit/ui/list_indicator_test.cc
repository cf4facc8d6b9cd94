/*
 * Checks a row of dots that marks one position in a list by colour. The dots are either copied
 * from a template when Init is called or found in the row when it becomes active, and the fixture
 * has a builder for each way. Tests then select with Show and Move and read the colours back as a
 * string such as "010". An index outside the row lights no dot, while Move brings the selection
 * back to the nearest end.
 */
#include "kit/ui/list_indicator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/register_engine.h"
#include "platform/ui/image.h"

using namespace kit;

namespace {

using engine::Entity;

// The two colours have to differ, because Lit recognises a highlighted dot by exact equality with
// the first and writes 0 for any other colour.
const engine::Color kOn{1, 0.5f, 0, 1};
const engine::Color kOff{0.2f, 0.2f, 0.2f, 1};

class ListIndicatorTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::RegisterEngineComponents(rt); }

  // A row whose dots are copies of a template dot lying beside it.
  ListIndicator* FromTemplate() {
    // Row and dot stand at different places on purpose. A copy that kept its local position under
    // the row would appear at (110, 70) instead of (10, 20).
    Entity* row = Entity::Create("Row", true);
    row->GetTransform().SetPosition({100, 50, 0});
    dot = Entity::Create("Dot", true);
    dot->GetTransform().SetPosition({10, 20, 0});
    dot->AddComponent<engine::Image>();
    row->SetActive(false);
    auto* list = row->AddComponent<ListIndicator>();
    list->IndicatorObject = engine::Ref<Entity>(dot);
    list->selectedColor = kOn;
    list->deselectedColor = kOff;
    row->SetActive(true);
    return list;
  }
  // A row that already holds `n` dots, the second of them inactive.
  ListIndicator* Prepared(int n) {
    Entity* row = Entity::Create("Row", true);
    for (int i = 0; i < n; ++i) {
      Entity* d = Entity::Create("Dot" + std::to_string(i), &row->GetTransform(), true);
      d->AddComponent<engine::Image>();
      // With n of at least 2, the row has n - 1 active dots; the inactive one must not be counted.
      if (i == 1) d->SetActive(false);
    }
    // The flag has to be set before the row becomes active, since the dots are expected to be
    // counted without a call to Init.
    row->SetActive(false);
    auto* list = row->AddComponent<ListIndicator>();
    list->UsePrepared = true;
    list->selectedColor = kOn;
    list->deselectedColor = kOff;
    row->SetActive(true);
    return list;
  }
  // "1" for a highlighted dot, "0" for the others.
  static std::string Lit(const ListIndicator& list) {
    std::string out;
    for (const auto& d : list.IndicatorImages()) out += d->GetColor() == kOn ? '1' : '0';
    return out;
  }

  engine::Runtime rt;
  Entity* dot = nullptr;
};

TEST_F(ListIndicatorTest, InitMakesTheDotsOnceUnderTheRowKeepingTheirPlace) {
  ListIndicator* list = FromTemplate();
  list->Init(3);
  ASSERT_EQ(list->ListNum(), 3);
  for (const auto& d : list->IndicatorImages()) {
    EXPECT_EQ(d->GetTransform().GetParent(), &list->GetTransform());
    EXPECT_TRUE(d->GetEntity().IsActiveInHierarchy());
    EXPECT_EQ(d->GetTransform().GetPosition(), engine::Vec3(10, 20, 0));
  }
  // The template itself is switched off, so only the copies are seen, and those are active.
  EXPECT_FALSE(dot->IsActiveSelf());
  // A second Init changes nothing, even with another count: still three dots and no extra
  // children.
  list->Init(5);
  EXPECT_EQ(list->ListNum(), 3);
  EXPECT_EQ(list->GetTransform().GetChildCount(), 3u);
}

TEST_F(ListIndicatorTest, PreparedDotsAreTheActiveImagesAndInitLeavesThem) {
  ListIndicator* list = Prepared(4);
  EXPECT_EQ(list->ListNum(), 3);
  list->Init(6);
  EXPECT_EQ(list->ListNum(), 3);
  // Index 2 counts active dots only, so it lights the fourth child, Dot3.
  list->Show(2);
  EXPECT_EQ(Lit(*list), "001");
}

TEST_F(ListIndicatorTest, MoveStepsOneDotAndStopsAtEitherEnd) {
  ListIndicator* list = FromTemplate();
  list->Init(3);
  list->Show(0);
  EXPECT_EQ(Lit(*list), "100");
  // At the first dot a step left keeps both the index and the highlight; it does not wrap round to
  // the last.
  list->Move(false);
  EXPECT_EQ(list->SelectedIndex(), 0);
  EXPECT_EQ(Lit(*list), "100");
  list->Move(true);
  list->Move(true);
  EXPECT_EQ(Lit(*list), "001");
  list->Move(true);
  EXPECT_EQ(list->SelectedIndex(), 2);
  EXPECT_EQ(Lit(*list), "001");
  list->Move(false);
  EXPECT_EQ(list->SelectedIndex(), 1);
  EXPECT_EQ(Lit(*list), "010");
}

TEST_F(ListIndicatorTest, AnIndexOutsideTheDotsHighlightsNothingAndMoveComesBackInside) {
  ListIndicator* list = FromTemplate();
  list->Init(3);
  for (int index : {-1, 3, 40}) {
    SCOPED_TRACE(index);
    list->Show(index);
    EXPECT_EQ(Lit(*list), "000");
  }
  // The step is clamped to the row: from 40 a step right ends on the last dot, 2, and from -5 a
  // step left ends on 0.
  list->Move(true);
  EXPECT_EQ(list->SelectedIndex(), 2);
  EXPECT_EQ(Lit(*list), "001");
  list->Show(-5);
  list->Move(false);
  EXPECT_EQ(list->SelectedIndex(), 0);
  EXPECT_EQ(Lit(*list), "100");

  // Init is not called here, so there are no dots and a last index of count - 1 would be -1. The
  // index must stay 0 in both directions, and Show(0) must cope with having no dot to light.
  ListIndicator* empty = FromTemplate();
  for (bool right : {true, false}) {
    empty->Move(right);
    EXPECT_EQ(empty->SelectedIndex(), 0);
  }
  empty->Show(0);
  EXPECT_EQ(empty->ListNum(), 0);
}

}  // namespace
