// The template game loop on a small world written as content: level templates
// under an inactive holder, the chasing camera, the four screens with their
// buttons and the main scene, with the stored "LevelNum".
#include <gmock/gmock.h>

#include <climits>
#include <string>

#include "kit/world/register.h"
#include "platform/core/log.h"
#include "platform/scene/content.h"
#include "platform/ui/button.h"
#include "support/probe.h"
#include "template/legacy_main_ui.h"
#include "template/main_scene.h"
#include "template/prefs_manager.h"
#include "template/template_register.h"
#include "template/world.h"

using namespace kit;
using namespace tmpl;

namespace {

using namespace engine;

// Builds the content for a scene with the given number of templates, Level1 upward. The levels and
// the World's references to them are written in the same order, so stage index 0 is Level1. Zero
// leaves both lists empty, which is still valid content.
std::string SceneText(int templates) {
  std::string levels, stages;
  for (int i = 1; i <= templates; ++i) {
    const std::string name = "Level" + std::to_string(i);
    // The comma goes before each entry but the first, so three templates get two commas and none
    // trails.
    levels += std::string(i > 1 ? "," : "") + R"({"name": ")" + name +
              R"(", "components": [{"type": "Stage"}]})";
    stages += std::string(i > 1 ? "," : "") + R"({"ref": "Scene/Levels/)" + name + R"("})";
  }
  // The name serves as both the entity's name and its component's type, so it has to be a
  // registered type. PlayScreen is made without a button, so Click can't be used on it.
  auto screen = [](const char* name, bool button) {
    return std::string(R"({"name": ")") + name + R"(", "components": [{"type": ")" + name +
           R"("}])" +
           (button ? R"(, "children": [{"name": "Button", "components": [{"type": "Button"}]}])"
                   : "") +
           "}";
  };
  // References are full paths from the root, "Scene/..." included, so renaming an entity here
  // means changing the paths that name it. The World's two action lists lead to MainScene, which
  // is how a call to world->WinGame() reaches the screens and the stored number.
  return R"({"name": "Scene", "children": [
    {"name": "Levels", "active": false, "children": [)" +
         levels + R"(]},
    {"name": "Rig", "components": [{"type": "ChasingCameraUnit", "valueInfos": [
        {"Name": "Start", "Height": 3, "Length": 12}, {"Name": "Play", "Height": 1, "Length": 5}]}],
     "children": [{"name": "Pivot", "children": [{"name": "Camera"}]}]},
    {"name": "World", "components": [{"type": "World", "cameraUnit": {"ref": "Scene/Rig"},
       "stages": [)" +
         stages + R"(],
       "winGameAction": [{"target": {"ref": "Scene/Main"}, "method": "MainScene.WinGame"}],
       "loseGameAction": [{"target": {"ref": "Scene/Main"}, "method": "MainScene.LoseGame"}]}]},
    {"name": "Canvas", "components": [{"type": "Legacy.MainUI",
       "TitleScreen": {"ref": "Scene/Canvas/TitleScreen"}, "PlayScreen": {"ref": "Scene/Canvas/PlayScreen"},
       "WinScreen": {"ref": "Scene/Canvas/WinScreen"}, "FailScreen": {"ref": "Scene/Canvas/FailScreen"}}],
     "children": [)" +
         screen("TitleScreen", true) + "," + screen("PlayScreen", false) + "," +
         screen("WinScreen", true) + "," + screen("FailScreen", true) + R"(]},
    {"name": "Effect"},
    {"name": "Main", "components": [{"type": "MainScene", "ui": {"ref": "Scene/Canvas"},
       "world": {"ref": "Scene/World"}, "victoryEffect": {"ref": "Scene/Effect"}},
       {"type": "PrefsManager"}]}]})";
}

// Each test calls Build before using the pointers below, which refer into the instantiated scene.
// A test that needs a stored level number sets it before Build, because the level is chosen during
// Build's frames.
class TemplateLoop : public test::RuntimeTest {
 protected:
  void SetUp() override {
    // The base goes first: the registrations below need the runtime it provides.
    RuntimeTest::SetUp();
    RegisterKitWorld(*rt);
    RegisterTemplateGame(*rt);
  }

  // Loads the scene and runs its first two frames (the loop starts one frame after its first).
  void Build(int templates) {
    std::vector<std::shared_ptr<Entity>> roots;
    ASSERT_TRUE(LoadContentText(*rt, SceneText(templates), "loop.json", nullptr, roots));
    // The tests work on an instance of the loaded root, not on the root itself, so every lookup
    // goes through scene.
    scene = rt->Instantiate(*roots[0]);
    ASSERT_NE(scene, nullptr);
    main = Find("Main")->GetComponent<MainScene>();
    world = Find("World")->GetComponent<World>();
    ui = Find("Canvas")->GetComponent<Legacy::MainUI>();
    rt->Run(2);
  }
  // The path is relative to the scene's root, so it leaves out the "Scene/" that the content's
  // references carry. A missing path gives null, which Build doesn't check: Main, World and Canvas
  // must exist in SceneText.
  Entity* Find(const char* path) {
    Transform* t = scene->GetTransform().Find(path);
    return t != nullptr ? &t->GetEntity() : nullptr;
  }
  std::string CurrentLevel() {
    Stage* s = world->curStage.Get();
    if (s == nullptr) return "none";
    std::string name = s->GetEntity().GetName();
    // The suffix is 7 characters long: "Level2(Clone)" has 13 and is cut to 6, "Level2".
    if (name.ends_with("(Clone)")) name.resize(name.size() - 7);  // the copy's name
    return name;
  }
  static bool Shown(BaseScreen* s) { return s->GetEntity().IsActiveInHierarchy(); }
  // Invokes the button's event directly, without pointer input, so what is tested is the action
  // bound to it and not the hit on the screen.
  void Click(BaseScreen* screen) {
    Button* b = screen->GetEntity().GetComponentInChildren<Button>(true);
    ASSERT_NE(b, nullptr);
    b->onClick.Invoke();
  }

  Entity* scene = nullptr;
  MainScene* main = nullptr;
  World* world = nullptr;
  Legacy::MainUI* ui = nullptr;
};

// With three templates the index is (number - 1) modulo 3, taken non-negative. 5 gives 4, then 1,
// so Level2; 0 gives -1, then 2, so Level3; -1 gives -2, then 1, so Level2. INT_MIN is there
// because subtracting 1 from it doesn't fit an int; both extremes come out at index 0.
TEST_F(TemplateLoop, TheStoredLevelNumberChoosesTheTemplate) {
  struct Case {
    bool stored;
    int levelNum;
    const char* level;
  };
  // 0 and below used to give a negative index: the remainder is taken non-negative.
  const Case cases[] = {{false, 0, "Level1"},      {true, 1, "Level1"},      {true, 5, "Level2"},
                        {true, 0, "Level3"},       {true, -1, "Level2"},     {true, 3, "Level3"},
                        {true, INT_MIN, "Level1"}, {true, INT_MAX, "Level1"}};
  for (const Case& c : cases) {
    // The framework has already run SetUp once for this test, so that runtime is taken down before
    // a new one is made. Each case thus starts without the number stored by the one before, which
    // the "absent" case relies on.
    TearDown();
    SetUp();
    if (c.stored) rt->Settings().SetInt("LevelNum", c.levelNum);
    Build(3);
    EXPECT_EQ(CurrentLevel(), c.level) << (c.stored ? std::to_string(c.levelNum) : "absent");
    Entity* stage = world->curStage ? &world->curStage->GetEntity() : nullptr;
    ASSERT_NE(stage, nullptr);
    // The copy hangs under the World, while its template stays under the inactive Levels holder.
    EXPECT_EQ(stage->GetTransform().GetParent(), &world->GetTransform());
    EXPECT_TRUE(stage->IsActiveInHierarchy()) << "the copy lives, its template does not";
  }
}

TEST_F(TemplateLoop, StartsOnTheTitleWithEveryOtherScreenHiddenAndTheCameraAtStart) {
  Build(3);
  EXPECT_TRUE(Shown(ui->TitleScreen()));
  EXPECT_FALSE(Shown(ui->PlayScreen()));
  EXPECT_FALSE(Shown(ui->WinScreen()));
  EXPECT_FALSE(Shown(ui->FailScreen()));
  EXPECT_FALSE(Find("Effect")->IsActiveSelf());
  EXPECT_EQ(main->levelNum, 1);
  ChasingCameraUnit* camera = world->cameraUnit.Get();
  // This scene has no runner, so the camera has nothing to follow. The length of 12 is that of the
  // "Start" view; "Play" would give 5.
  EXPECT_EQ(camera->Target(), nullptr);
  EXPECT_EQ(camera->Length(), 12);
  EXPECT_FALSE(rt->Settings().HasKey("LevelNum")) << "reading writes nothing";
}

TEST_F(TemplateLoop, AWinsNextButtonRebuildsTheWorldWithTheNextTemplate) {
  Build(3);
  // A Ref can still be asked after its entity is destroyed, where a plain pointer would dangle.
  // The check after the step depends on that.
  Ref<Entity> first(&world->curStage->GetEntity());
  Click(ui->TitleScreen());
  EXPECT_FALSE(Shown(ui->TitleScreen()));
  EXPECT_TRUE(Shown(ui->PlayScreen()));
  EXPECT_TRUE(main->IsPlaying());
  world->WinGame();  // through the content-bound event list
  EXPECT_TRUE(Shown(ui->WinScreen()));
  EXPECT_FALSE(Shown(ui->PlayScreen()));
  EXPECT_TRUE(Find("Effect")->IsActiveSelf());
  // The number moves from 1 to 2 at the win itself, while the stage changes only on the next
  // button. Between the two, the stored number is one ahead of the level on view.
  EXPECT_EQ(rt->Settings().GetInt("LevelNum", 0), 2);
  EXPECT_EQ(CurrentLevel(), "Level1") << "the world waits for the next button";

  Click(ui->WinScreen());
  EXPECT_EQ(CurrentLevel(), "Level2");
  EXPECT_TRUE(Shown(ui->TitleScreen()));
  EXPECT_FALSE(Shown(ui->WinScreen()));
  EXPECT_FALSE(Find("Effect")->IsActiveSelf());
  EXPECT_EQ(main->levelNum, 2);
  // The old stage is expected to be gone only once a frame has passed, so both checks below, the
  // dead reference and the single child, need this step first.
  rt->Step();
  EXPECT_FALSE(first) << "the level played is gone";
  EXPECT_EQ(world->GetTransform().GetChildCount(), 1u);
}

TEST_F(TemplateLoop, ALossKeepsTheLevelAndItsNextButtonBuildsItAgain) {
  rt->Settings().SetInt("LevelNum", 2);
  Build(3);
  Click(ui->TitleScreen());
  world->LoseGame();
  EXPECT_TRUE(Shown(ui->FailScreen()));
  EXPECT_FALSE(Shown(ui->PlayScreen()));
  EXPECT_FALSE(main->IsPlaying());
  EXPECT_EQ(rt->Settings().GetInt("LevelNum", 0), 2);
  // Only the address is kept, for comparison; it isn't read through after the click. No step runs
  // in between.
  Entity* before = &world->curStage->GetEntity();
  Click(ui->FailScreen());
  EXPECT_EQ(CurrentLevel(), "Level2");
  EXPECT_NE(&world->curStage->GetEntity(), before) << "a fresh copy";
  EXPECT_TRUE(Shown(ui->TitleScreen()));
}

// Adding 1 to INT_MAX would overflow a signed int, which is undefined behaviour, so a win at that
// number has to leave it as it is.
TEST_F(TemplateLoop, TheLevelNumberStopsAtItsLargestInsteadOfWrapping) {
  rt->Settings().SetInt("LevelNum", INT_MAX);
  Build(3);
  Click(ui->TitleScreen());
  world->WinGame();
  EXPECT_EQ(rt->Settings().GetInt("LevelNum", 0), INT_MAX);
}

TEST_F(TemplateLoop, AWorldWithoutTemplatesBuildsNothingAndSaysSo) {
  // Opened before Build, since the message is logged while the scene starts up.
  LogCapture log;
  Build(0);
  EXPECT_EQ(world->curStage.Get(), nullptr);
  EXPECT_TRUE(Shown(ui->TitleScreen()));
  bool said = false;
  for (const auto& line : log.Lines())
    said |= line.text.find("no level templates") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST_F(TemplateLoop, PrefsKeysAndDefaults) {
  Build(1);
  struct Key {
    const char* key;
    int def;
    // Getter and setter share one name as overloads. The types of these two fields pick the right
    // one, which is why each row below can list the same name twice.
    int (*get)();
    void (*set)(int);
  };
  const Key keys[] = {
      {"SkinNum", 0, PrefsManager::SkinIndex, PrefsManager::SkinIndex},
      {"ItemIndex", 0, PrefsManager::ItemIndex, PrefsManager::ItemIndex},
      {"TrailIndex", 0, PrefsManager::TrailIndex, PrefsManager::TrailIndex},
      {"ProgressSkinIndex", 1, PrefsManager::ProgressSkinIndex, PrefsManager::ProgressSkinIndex},
      {"ProgressSkinValue", 0, PrefsManager::ProgressSkinValue, PrefsManager::ProgressSkinValue},
      {"LevelNum", 1, PrefsManager::LevelNum, PrefsManager::LevelNum},
      {"Gold", 0, PrefsManager::Gold, PrefsManager::Gold}};
  for (const Key& k : keys) {
    // Read before anything is stored under the key, so this is the default: 1 for
    // ProgressSkinIndex and LevelNum, 0 for the others.
    EXPECT_EQ(k.get(), k.def) << k.key;
    k.set(42);
    EXPECT_EQ(rt->Settings().GetInt(k.key, -1), 42) << k.key;
    // Written behind the accessor's back: a getter that had kept the 42 would fail the next check.
    // The fallback of -1 above likewise tells a missing key from a stored value.
    rt->Settings().SetInt(k.key, 7);
    EXPECT_EQ(k.get(), 7) << k.key << " is read on every access";
  }
}

TEST_F(TemplateLoop, ASecondPrefsManagerStandsDown) {
  Build(1);
  PrefsManager* first = PrefsManager::Instance();
  ASSERT_NE(first, nullptr);
  Entity* again = Entity::Create("Again");
  // Adding the component is enough to trigger the check, with no step needed. The newcomer's
  // entity is switched off and the first instance stays in place.
  again->AddComponent<PrefsManager>();
  EXPECT_EQ(PrefsManager::Instance(), first);
  EXPECT_FALSE(again->IsActiveSelf());
}

TEST_F(TemplateLoop, ButtonsOfAScreenWhoseLoopIsGoneDoNothing) {
  Build(3);
  Entity* mainEntity = &main->GetEntity();
  // From the next step on, main points at a destroyed component, so the rest of the test leaves it
  // alone.
  rt->Destroy(mainEntity);
  rt->Step();
  Click(ui->TitleScreen());  // the start action's scene is gone
  EXPECT_TRUE(Shown(ui->TitleScreen()));
  // This destroys the screen component and not its entity, so the button below it can still be
  // found. It is fetched by path because Click would need the screen that is now gone.
  rt->Destroy(ui->TitleScreen());
  rt->Step();
  Button* start = Find("Canvas/TitleScreen/Button")->GetComponent<Button>();
  start->onClick.Invoke();  // and now the screen as well
  // Neither click may reach the world: the level built at the start is still the current one.
  EXPECT_EQ(CurrentLevel(), "Level1");
}

}  // namespace
