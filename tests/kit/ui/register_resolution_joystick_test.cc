/*
 * Checks that the resolution, grid and joystick components can be filled from JSON content by type
 * name and field name. The fixture registers the component types, and the test loads a single
 * panel that carries four of them and reads the loaded values back through their C++ members. The
 * panel is then instantiated, which shows that plain values are copied while references move to
 * the copy's own children.
 */
#include "kit/ui/register_resolution_joystick.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kit/ui/grid_cell_positioner.h"
#include "kit/ui/joystick_input_manager.h"
#include "kit/ui/resolution_resolver.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/scene/content.h"
#include "support/probe.h"

using namespace kit;

namespace {

using engine::Vec2;

class ResolutionJoystickContentTest : public engine::test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // The base SetUp runs first so that rt is ready, and the types have to be registered before
    // content that names them is loaded.
    RegisterResolutionAndJoystickComponents(rt->Types());
  }
};

TEST_F(ResolutionJoystickContentTest, ContentSetsTheEditorFieldsOfEachType) {
  const char* text = R"({"name": "Panel", "rect": {"size": [100, 100]},
    "components": [
      {"type": "ResolutionResolver",
       "standard": {"Pos": [0, 120], "Scale": 2},
       "ipad": {"Size": [300, 0], "OffsetHorizontal": [1, 2], "OffsetVertical": [3, 4]}},
      {"type": "UIRectByResolution", "posGalaxy": [5, 6], "scaleGalaxyTab": 0.5,
       "offsetVerticalIpad": [7, 8]},
      {"type": "GridCellPositioner", "additionalHeight": [0, 50, 0]},
      {"type": "JoystickInputManager", "radius": 150, "fixedCenter": false, "showUI": true,
       "baseUI": {"ref": "Panel/Base"}, "joystickUI": {"ref": "Panel/Base/Knob"}}],
    "children": [{"name": "Base", "rect": {}, "children": [{"name": "Knob", "rect": {}}]}]})";
  std::vector<std::shared_ptr<engine::Entity>> roots;
  ASSERT_TRUE(engine::LoadContentText(*rt, text, "panel.json", nullptr, roots));
  // The roots vector shares ownership of the loaded template, so it has to outlive this reference.
  engine::Entity& panel = *roots[0];

  auto* resolver = panel.GetComponent<ResolutionResolver>();
  ASSERT_NE(resolver, nullptr);
  EXPECT_EQ(resolver->standard.Pos, Vec2(0, 120));
  EXPECT_EQ(resolver->standard.Scale, 2);
  EXPECT_EQ(resolver->ipad.Size, Vec2(300, 0));
  EXPECT_EQ(resolver->ipad.OffsetHorizontal, Vec2(1, 2));
  EXPECT_EQ(resolver->ipad.OffsetVertical, Vec2(3, 4));
  EXPECT_EQ(resolver->galaxy.Scale, 0) << "unlisted records keep their zeros";

  auto* flat = panel.GetComponent<UIRectByResolution>();
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->posGalaxy, Vec2(5, 6));
  EXPECT_EQ(flat->scaleGalaxyTab, 0.5f);
  EXPECT_EQ(flat->offsetVerticalIpad, Vec2(7, 8));

  auto* grid = panel.GetComponent<GridCellPositioner>();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->additionalHeight, (std::vector<float>{0, 50, 0}));

  auto* joystick = panel.GetComponent<JoystickInputManager>();
  ASSERT_NE(joystick, nullptr);
  EXPECT_EQ(joystick->radius, 150);
  EXPECT_FALSE(joystick->fixedCenter);
  EXPECT_TRUE(joystick->showUI);
  // Reference paths start at the root's own name, so "Panel/Base/Knob" is the first child of the
  // panel's first child, and the field takes that entity's rectangle.
  EXPECT_EQ(joystick->baseUI.Get(), panel.GetChild(0)->GetRectTransform());
  EXPECT_EQ(joystick->joystickUI.Get(), panel.GetChild(0)->GetChild(0)->GetRectTransform());

  // An instance keeps the authored values and its own references.
  engine::Entity* copy = rt->Instantiate(panel);
  auto* copied = copy->GetComponent<JoystickInputManager>();
  // A reference still aimed at the template's Base would fail here, because the copy's rectangle
  // is a different object.
  EXPECT_EQ(copied->baseUI.Get(), copy->GetChild(0)->GetRectTransform());
  EXPECT_EQ(copy->GetComponent<ResolutionResolver>()->ipad.Size, Vec2(300, 0));
}

}  // namespace
