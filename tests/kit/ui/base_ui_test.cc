/*
 * Tests a registry of screens that builds one child per template and looks the screens up by
 * class. Make() fills the template list while the registry's entity is off and then switches it
 * on, which builds the screens; Init() afterwards prepares and hides them. The test screens write
 * what reaches them into one static list, so both the order of calls and the receiver can be
 * compared. Screens() keeps a slot for each template, while ScreenList() holds one entry per
 * class.
 */
#include "kit/ui/base_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/scene/content.h"
#include "platform/scene/resources.h"
#include "platform/ui/canvas.h"
#include "support/probe.h"

using namespace kit;

namespace {

// Shared by all the screens and alive for the whole process, so SetUp has to clear it for each
// test.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Writes what reaches it as "<entity name>.<operation>".
class JournalScreen : public BaseScreen {
 public:
  // Neither override calls the base class, so a call leaves its entry here and changes nothing
  // else on the screen.
  void Init() override { Calls().push_back(GetEntity().GetName() + ".Init"); }
  void OnClickBackButton() override { Calls().push_back(GetEntity().GetName() + ".Back"); }
};
class TitleScreen : public JournalScreen {};
class PlayScreen : public JournalScreen {};
// Never registered as a screen by any template.
class ResultScreen : public JournalScreen {};
// Unregistered, with the simple name of a registered screen class.
namespace other {
class PlayScreen : public JournalScreen {};
}  // namespace other

// Adds nothing of its own; it gives the registry a component type that content can name.
class TestUI : public BaseUI {};

class BaseUITest : public engine::test::RuntimeTest {
 protected:
  // The base SetUp comes first because everything after it uses rt.
  void SetUp() override {
    RuntimeTest::SetUp();
    Calls().clear();
    rt->GetResources().SetRoot(std::string(LONGSHOT_FIXTURES_DIR) + "/kit/content/resources");
    // Content refers to component types by these names, so they have to be known before a template
    // is loaded.
    rt->Types().Register<TitleScreen>("TitleScreen");
    rt->Types().Register<PlayScreen>("PlayScreen");
    rt->Types().Register<ResultScreen>("ResultScreen");
    rt->Types().Register<TestUI>("TestUI");
  }

  // The registry on a canvas under a holder, created with the templates at `paths`.
  TestUI* Make(const std::vector<std::string>& paths) {
    // An extra parent above the registry, so that a test can switch off the whole branch without
    // touching the screens' own active flags.
    holder = engine::Entity::Create("Holder");
    engine::Entity* e = engine::Entity::Create("UI", &holder->GetTransform(), true);
    // Off until the template list is complete: the screens are built on activation and would miss
    // templates added later.
    e->SetActive(false);
    e->AddComponent<engine::Canvas>();
    auto* ui = e->AddComponent<TestUI>();
    for (const std::string& path : paths)
      ui->screenTemplates.emplace_back(rt->GetResources().LoadTemplate(path));
    e->SetActive(true);
    return ui;
  }

  // Set by Make() and null before it.
  engine::Entity* holder = nullptr;
};

TEST_F(BaseUITest, ScreensAreBuiltFromTheTemplatesInOrderNamedAfterThemAndFoundByClass) {
  engine::LogCapture log;
  TestUI* ui = Make({"Prefabs/Screens/Title", "Prefabs/Screens/Play", "Prefabs/Screens/Decor",
                     "Prefabs/Screens/SecondTitle"});
  EXPECT_EQ(ui->Canvas(), ui->GetEntity().GetComponent<engine::Canvas>());

  // The template without a screen is reported by name and leaves its slot empty;
  // the later ones are still built.
  EXPECT_TRUE(log.Contains("\"Decor\" has no screen component", engine::LogLevel::Error));
  const auto& screens = ui->Screens();
  // Four templates, four slots: the empty one keeps its place, so an index into the list is also
  // an index into the templates.
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(screens[2].Get(), nullptr);
  const char* names[] = {"Title", "Play", nullptr, "SecondTitle"};
  // Slot 2 belongs to the template without a screen and is left out here and in the loops below.
  for (size_t i : {0u, 1u, 3u}) {
    SCOPED_TRACE(names[i]);
    ASSERT_NE(screens[i].Get(), nullptr);
    engine::Entity& e = screens[i]->GetEntity();
    // The plain template name, without a suffix for being a copy.
    EXPECT_EQ(e.GetName(), names[i]);
    EXPECT_EQ(e.GetParent(), &ui->GetEntity());
    EXPECT_TRUE(e.IsActiveSelf());
    // Stretched over the registry whatever the template's own placement.
    engine::RectTransform* rect = e.GetRectTransform();
    ASSERT_NE(rect, nullptr);
    // Anchors at the parent's corners and offsets of zero make the screen exactly as large as the
    // registry.
    EXPECT_EQ(rect->GetAnchorMin(), engine::Vec2(0, 0));
    EXPECT_EQ(rect->GetAnchorMax(), engine::Vec2(1, 1));
    EXPECT_EQ(rect->GetOffsetMin(), engine::Vec2(0, 0));
    EXPECT_EQ(rect->GetOffsetMax(), engine::Vec2(0, 0));
    EXPECT_EQ(rect->GetLocalScale(), engine::Vec3(1));
    EXPECT_EQ(rect->GetLocalPosition().z, 0);
  }
  // Two screens of one class: both built, the later one registered.
  EXPECT_EQ(ui->ScreenList().size(), 2u);
  // Title and SecondTitle share a class, so the later one, slot 3, replaces slot 0 in the lookup.
  // Slot 0 stays in Screens().
  EXPECT_EQ(ui->GetScreen<TitleScreen>(), screens[3].Get());
  EXPECT_EQ(ui->GetScreen<PlayScreen>(), screens[1].Get());

  // Init prepares every screen in order and hides it.
  ui->Init();
  // The empty slot is passed over; touching it would follow a null pointer.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Title.Init", "Play.Init", "SecondTitle.Init"}));
  for (size_t i : {0u, 1u, 3u}) EXPECT_FALSE(screens[i]->GetEntity().IsActiveSelf());
  ui->SetScreensActive(true);
  for (size_t i : {0u, 1u, 3u}) EXPECT_TRUE(screens[i]->GetEntity().IsActiveSelf());
}

TEST_F(BaseUITest, TheBackKeyReachesOnlyTheLastScreenActiveInTheHierarchy) {
  TestUI* ui =
      Make({"Prefabs/Screens/Title", "Prefabs/Screens/Play", "Prefabs/Screens/SecondTitle"});
  // Leaves the screens hidden and their Init entries in the list, hence the reset of both before
  // each case.
  ui->Init();
  struct Case {
    std::vector<int> active;
    std::vector<std::string> told;
  };
  // Active slots and who hears the key. With 0 and 2 active only slot 2 is told: the key is not
  // passed on to the screens before it.
  const Case cases[] = {
      {{0, 2}, {"SecondTitle.Back"}},
      {{0, 1}, {"Play.Back"}},
      {{0}, {"Title.Back"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    ui->SetScreensActive(false);
    for (int i : c.active) ui->Screens()[i]->GetEntity().SetActive(true);
    Calls().clear();
    ui->OnClickBackButton();
    EXPECT_EQ(Calls(), c.told) << c.active.size() << " active";
  }
  // Active themselves, but under an inactive parent: none counts.
  ui->SetScreensActive(true);
  // Each screen's own flag stays on, so a check of that flag alone would still pass the key to the
  // last one.
  holder->SetActive(false);
  Calls().clear();
  ui->OnClickBackButton();
  EXPECT_TRUE(Calls().empty());
}

TEST_F(BaseUITest, ShowScreenRerunsShowAndAnUnknownOrMismatchedClassAnswersNone) {
  TestUI* ui = Make({"Prefabs/Screens/Title", "Prefabs/Screens/Play"});
  ui->Init();
  TitleScreen* title = ui->GetScreen<TitleScreen>();
  ASSERT_NE(title, nullptr);
  int shown = 0, hidden = 0;
  title->ShowAction = [&] { ++shown; };
  title->HideAction = [&] { ++hidden; };
  ui->ShowScreen<TitleScreen>();
  // The screen is already open, yet its show action runs again: two calls, two runs.
  ui->ShowScreen<TitleScreen>();
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(title->GetEntity().IsActiveSelf());
  // Runs the hide action and switches the entity off; it also leaves both screens closed for the
  // check at the end.
  title->Hide();
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(title->GetEntity().IsActiveSelf());

  engine::LogCapture log;
  // ResultScreen is a known component type, but no template brought one, so the lookup finds no
  // entry and reports the name.
  EXPECT_EQ(ui->GetScreen<ResultScreen>(), nullptr);
  EXPECT_TRUE(log.Contains("no screen \"ResultScreen\" is registered", engine::LogLevel::Error));
  // Another class of the same simple name finds the entry but is refused it.
  EXPECT_EQ(ui->GetScreen<other::PlayScreen>(), nullptr);
  EXPECT_TRUE(log.Contains("of another class", engine::LogLevel::Error));
  // A failed lookup must not open anything, neither a screen nor the entry with the matching name.
  ui->ShowScreen<ResultScreen>();
  ui->ShowScreen<other::PlayScreen>();
  for (const auto& screen : ui->Screens()) EXPECT_FALSE(screen->GetEntity().IsActiveSelf());
}

TEST_F(BaseUITest, ContentNamesTheTemplatesByResourcePath) {
  std::vector<std::shared_ptr<engine::Entity>> roots;
  // Loading fills the list with root entities only; the registry under test is the copy that
  // Instantiate makes of the first.
  ASSERT_TRUE(engine::LoadContentText(*rt, R"({"name": "UI", "rect": {},
      "components": [{"type": "Canvas"}, {"type": "TestUI", "screenTemplates": [
        {"resource": "Prefabs/Screens/Play"}, {"resource": "Prefabs/Screens/Title"}]}]})",
                                      "ui", nullptr, roots));
  engine::Entity* e = rt->Instantiate(*roots[0]);
  auto* ui = e->GetComponent<TestUI>();
  // The copy has its screens already, with no call to Init: building belongs to the activation,
  // preparing to Init.
  ASSERT_EQ(ui->Screens().size(), 2u);
  EXPECT_EQ(ui->Screens()[0]->GetEntity().GetName(), "Play");
  // Title is second in the content's list, so it has to sit in slot 1.
  EXPECT_EQ(ui->GetScreen<TitleScreen>(), ui->Screens()[1].Get());
}

TEST_F(BaseUITest, AnEmptyTemplateListGivesAnEmptyRegistry) {
  // With no templates each operation below has nothing to loop over and must pass without a call
  // or a child.
  TestUI* ui = Make({});
  EXPECT_TRUE(ui->Screens().empty());
  EXPECT_TRUE(ui->ScreenList().empty());
  ui->Init();
  ui->SetScreensActive(true);
  ui->OnClickBackButton();
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(ui->GetEntity().GetChildCount(), 0u);
}

}  // namespace
