/*
 * Loads an authored dialog template, makes two copies and follows one click through them. The test
 * checks the components and references of the first copy, then presses and releases where both
 * buttons overlap, with one runtime step after each so that input and tint take effect. A counter
 * on each copy's probe shows which handler ran.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "platform/core/log.h"
#include "platform/scene/resources.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/shadow.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

// Counts clicks per instance, so a binding that still led to the template or to the other copy
// would show.
class DialogProbe : public Component {
 public:
  void OnOk() { ++oks; }
  int oks = 0;
};

class UiContent : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The type and its handler are registered by name before the test loads the dialog that uses
    // them.
    rt->Types().Register<DialogProbe>("DialogProbe");
    rt->Methods().Register<&DialogProbe::OnOk>("DialogProbe.OnOk");
    rt->GetResources().SetRoot(std::filesystem::path(LONGSHOT_FIXTURES_DIR) / "ui" / "resources");
  }
};

TEST_F(UiContent, AuthoredDialogLoadsCopiesAndClicksItsOwnHandler) {
  LogCapture log;
  auto dialog = rt->GetResources().LoadTemplate("Prefabs/Dialog");
  ASSERT_TRUE(dialog) << ::testing::PrintToString(log.Texts(LogLevel::Error));
  MakeEventSystem();
  Entity* first = rt->Instantiate(*dialog);
  Entity* second = rt->Instantiate(*dialog);
  // Order 1 lies below the authored 3 of the first copy, so the first is hit first.
  second->GetComponent<Canvas>()->SetSortingOrder(1);  // under the first

  Canvas* canvas = first->GetComponent<Canvas>();
  EXPECT_EQ(canvas->GetSortingOrder(), 3);
  EXPECT_NEAR(canvas->GetScaleFactor(), 0.5f, 1e-6f);
  EXPECT_EQ(canvas->GetRectTransform().GetSize(), Vec2(1080, 1920));
  Transform* ok = first->GetTransform().Find("Panel/Ok");
  ASSERT_NE(ok, nullptr);
  auto* image = ok->GetEntity().GetComponent<Image>();
  EXPECT_EQ(image->GetType(), ImageType::Filled);
  EXPECT_EQ(image->GetFillAmount(), 0.75f);
  auto* button = ok->GetEntity().GetComponent<Button>();
  EXPECT_EQ(button->GetTargetGraphic(), image);
  EXPECT_EQ(button->GetColors().pressedColor, Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(ok->GetEntity().GetComponent<Shadow>()->GetEffectDistance(), Vec2(3, -4));
  auto* label = first->GetTransform().Find("Panel/Ok/Label")->GetEntity().GetComponent<Text>();
  EXPECT_EQ(label->GetText(), "OK");
  EXPECT_EQ(label->GetAlignment(), TextAnchor::MiddleCenter);
  EXPECT_EQ(label->GetCanvas(), canvas);

  // The button sits 200 canvas units (100 pixels) below the centre, 200 x 80 pixels.
  EXPECT_THAT(HitNames({270, 380}), ::testing::ElementsAre("Ok", "Ok"));
  // The button spans (170, 340) to (370, 420), so this point lies inside it, near the bottom-right
  // corner.
  UiInput::Of(*rt).Press(0, {360, 350});
  rt->Step();
  // Pressed: the transition tint darkens it, and the group halves its alpha.
  Color drawn = image->GetDrawColor();
  // The image's own red of 0.2 times the pressed tint of 0.5 gives 0.1.
  EXPECT_NEAR(drawn.r, 0.2f * 0.5f, 1e-5f);
  EXPECT_NEAR(drawn.a, 0.5f, 1e-5f);
  UiInput::Of(*rt).Release(0, {360, 350});
  rt->Step();
  // The topmost copy got the click, through the binding re-pointed at that copy.
  EXPECT_EQ(first->GetComponent<DialogProbe>()->oks, 1);
  EXPECT_EQ(second->GetComponent<DialogProbe>()->oks, 0);
  // After the click the button remains selected, so it shows the selected tint and not the normal
  // one.
  EXPECT_EQ(image->GetDrawColor().r, 0.2f * button->GetColors().selectedColor.r);
}

}  // namespace
}  // namespace engine::test
