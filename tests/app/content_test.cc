// The generated game content: every scene and template loads cleanly, the target
// figure carries what the gameplay code looks for, and the real start-up reaches a
// tutorial whose round count matches its targets, with the target in front of the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/headless.h"
#include "camera/camera_behaviour.h"
#include "gameplay/button_config.h"
#include "gameplay/config_option.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/humanoid_node.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/stage_behaviour.h"
#include "input/user_interface.h"
#include "kit/animation/ui_button_animation.h"
#include "kit/services/access_manager.h"
#include "kit/services/device_manager.h"
#include "kit/services/io_game_manager.h"
#include "kit/services/object_manager.h"
#include "kit/services/sound_manager.h"
#include "kit/services/sprite_atlas_manager.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/device/screen.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/register_engine.h"
#include "platform/scene/content.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "platform/sdk/sound_pool.h"
#include "spine/framework.h"

using namespace kit;
using namespace sniper;

namespace longshot {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

// Gives each test its own runtime, driven by hand through Step(). The game's static state outlives
// a runtime, so it is cleared on both sides of a test; otherwise one test's humans or stage would
// be counted in the next.
class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameBehaviour::ResetStatics();
    HumanBehaviour::Humans.clear();
    HumanBehaviour::current.Reset();
    engine::RuntimeOptions o;
    // A manual clock with a step of 1/60 s keeps the frame budgets below independent of the
    // machine's speed: 600 steps stand for ten seconds of game time.
    o.clock = std::make_shared<engine::ManualClock>(1.0 / 60.0);
    rt = std::make_unique<engine::Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt);
    rt->Service<engine::Screen>().SetSize(540, 960);
    RegisterEverything(*rt);
  }
  // The runtime goes first, so the entities it owns are destroyed while the statics still hold
  // their values; the resets then drop whatever is left pointing at them.
  void TearDown() override {
    rt.reset();
    GameBehaviour::ResetStatics();
    HumanBehaviour::Humans.clear();
  }

  // Joins the captured error texts, one per line, for use as a failure message; the result is
  // empty when nothing was logged at that level.
  std::string Errors(const engine::LogCapture& log) {
    std::string out;
    for (auto& t : log.Texts(LogLevel::Error)) out += t + "\n";
    return out;
  }

  std::unique_ptr<engine::Runtime> rt;
};

TEST_F(ContentTest, EverySceneAndTemplateLoadsWithoutAnError) {
  const auto& scenes = rt->Scenes().BuildList();
  // Must stop the test when it fails, because the fixed indices 0 and 3 are read next.
  ASSERT_GE(scenes.size(), 6u);
  EXPECT_EQ(scenes[0], "Startup");
  EXPECT_EQ(scenes[3], "Tutorial");
  for (const auto& name : scenes) {
    // A new capture for each scene, so the count and the message belong to that scene alone.
    engine::LogCapture log;
    std::vector<std::shared_ptr<engine::Entity>> roots;
    EXPECT_TRUE(engine::LoadContentFile(*rt, rt->ContentDir() / "scenes" / (name + ".scene.json"),
                                        nullptr, roots))
        << name;
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << name << ":\n" << Errors(log);
  }
  const fs::path resources = rt->ContentDir() / "resources";
  int templates = 0;
  for (const auto& file : fs::recursive_directory_iterator(resources)) {
    // Template names are relative to the resources folder, with forward slashes and no suffix:
    // "Prefabs/Human.prefab.json" has 25 characters, loses the 12 of the suffix and becomes
    // "Prefabs/Human".
    std::string rel = fs::relative(file.path(), resources).generic_string();
    const std::string suffix = ".prefab.json";
    // The length is tested first because the sizes are unsigned: a shorter name would wrap the
    // subtraction round to a huge offset. compare() returns non-zero when the ending differs,
    // which skips the file.
    if (rel.size() <= suffix.size() ||
        rel.compare(rel.size() - suffix.size(), suffix.size(), suffix))
      continue;
    rel.resize(rel.size() - suffix.size());
    engine::LogCapture log;
    EXPECT_TRUE(rt->GetResources().LoadTemplate(rel)) << rel;
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << rel << ":\n" << Errors(log);
    ++templates;
  }
  // Guards against a walk that finds next to nothing, which would pass the loop above without
  // checking anything.
  EXPECT_GE(templates, 8);
  for (const char* path : {"Impact", "Victory_Effect Variant", "ScreenFade", "SettingsScreen",
                           "Application", "Scene", "Thirdparts", "Prefabs/Human"})
    EXPECT_TRUE(rt->GetResources().LoadTemplate(path)) << path;
}

TEST_F(ContentTest, HumanTemplateCarriesMarkersAndTargetColliders) {
  auto human = rt->GetResources().LoadTemplate("Prefabs/Human");
  ASSERT_TRUE(human);
  EXPECT_TRUE(human->GetComponent<HumanBehaviour>());
  EXPECT_TRUE(human->GetComponentInChildren<HumanoidHips>(true));
  EXPECT_TRUE(human->GetComponentInChildren<HumanoidHead>(true));
  const int target = rt->Layers().NameToLayer("Target");
  auto colliders = human->GetComponentsInChildren<engine::Collider>(true);
  // Without a minimum, a figure with no colliders would pass the layer loop below.
  EXPECT_GE(colliders.size(), 6u);
  for (engine::Collider* c : colliders)
    EXPECT_EQ(c->GetEntity().GetLayer(), target) << c->GetEntity().GetPath();
}

TEST_F(ContentTest, StartupReachesTheTutorialWithItsTargetsInView) {
  engine::LogCapture log;
  // Only build index 0 is requested; the game's own start-up has to bring in the tutorial from
  // there.
  ASSERT_TRUE(rt->Scenes().LoadSceneAsync(0, engine::LoadSceneMode::Single));
  // Stops as soon as both the stage and the player exist, or after 600 frames; a start-up that
  // never gets there is reported by the assertion below instead of hanging.
  for (int frame = 0; frame < 600 && !(StageBehaviour::This && PlayerBehaviour::This); ++frame)
    rt->Step();
  for (int frame = 0; frame < 10; ++frame) rt->Step();
  ASSERT_TRUE(StageBehaviour::This) << "no stage started";
  EXPECT_TRUE(GameBehaviour::IsTutorial());
  // Together with the next line this ties three numbers together: the rounds, the humans
  // registered and the configured target count.
  EXPECT_EQ(StageBehaviour::GetRoundCount(), static_cast<int>(HumanBehaviour::Humans.size()));
  EXPECT_EQ(StageBehaviour::GetRoundCount(), GAME::STAGE_TARGET_COUNT);
  ASSERT_TRUE(StageBehaviour::Boundary());

  CameraBehaviour* camera = Framework::Camera();
  ASSERT_NE(camera, nullptr);
  engine::Transform* raw = camera->GetRawCameraTransform();
  ASSERT_NE(raw, nullptr);
  for (auto& h : HumanBehaviour::Humans) {
    engine::Vec3 to = h->GetHipsPosition() - raw->GetPosition();
    // The dot product of two unit vectors is the cosine of the angle between them, here turned
    // into degrees. A target 10 units ahead and 2 to the side is at about 11.3 degrees and passes;
    // 3 to the side gives about 16.7 and fails.
    float angle = std::acos(glm::dot(glm::normalize(to), raw->Forward())) * 180 / 3.14159265f;
    EXPECT_LT(angle, 15.0f);
  }
  // The centre ray meets the boundary, so the aim can move.
  engine::RaycastHit hit;
  // Half of the 540 by 960 screen set up by the fixture.
  engine::Vec2 centre(270, 480);
  // The ray is limited to the camera's distance, so a boundary lying further away counts as a
  // miss.
  EXPECT_TRUE(StageBehaviour::Boundary()->Raycast(camera->GetRay(centre), hit, camera->Distance()));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u) << Errors(log);
}

// The start-up scene carries the kit's managers, and the game's buttons click
// through the kit's sound manager (at its default 0.5 × 0.5), from their press
// feedback only.
TEST_F(ContentTest, TheKitsManagersAreLiveAndTheButtonsClickThroughTheSoundManager) {
  engine::LogCapture log;
  ASSERT_TRUE(rt->Scenes().LoadSceneAsync(0, engine::LoadSceneMode::Single));
  for (int frame = 0; frame < 600 && !StageBehaviour::This; ++frame) rt->Step();
  ASSERT_TRUE(StageBehaviour::This) << "no stage started";
  EXPECT_TRUE(AccessManager::Instance());
  EXPECT_TRUE(DeviceManager::Instance());
  EXPECT_TRUE(ObjectManager::Instance());
  ASSERT_TRUE(SpriteAtlasManager::Instance());
  EXPECT_NE(SpriteAtlasManager::Instance()->GetStageThumbnail(1), nullptr);
  ASSERT_TRUE(IoGameManager::Instance());
  EXPECT_FALSE(IoGameManager::EnglishNamesMake().empty());
  // at() throws on an empty list, which gtest reports as a failure.
  EXPECT_NE(IoGameManager::GetCountryFlag(IoGameManager::CountryNamesHigh().at(0)), nullptr);
  // The accented letter and the typographic apostrophe check that the lookup matches names beyond
  // plain ASCII.
  EXPECT_NE(IoGameManager::GetCountryFlag("Côte d\u2019Ivoire"), nullptr);
  ASSERT_NE(SoundManager::Instance(), nullptr);
  ASSERT_NE(SoundManager::GetClip("Button"), nullptr) << "the click loads from the raw assets";

  ButtonConfig* settings = nullptr;
  // The assignment sits inside the condition: the search ends at the first root that has the
  // button, and the pointer stays null if none does.
  for (engine::Entity* root : rt->Scenes().GetSceneByBuildIndex(1).GetRootEntities())
    if ((settings = root->GetComponentInChildren<ButtonConfig>(true)) != nullptr) break;
  ASSERT_NE(settings, nullptr);
  // The click is the press feedback's (UIButtonAnimation): the click handler adds none.
  EXPECT_NE(settings->GetEntity().GetComponent<UIButtonAnimation>(), nullptr);
  UserInterface::active = true;
  const int before = SoundManager::OneShotSoundId();
  // The handler is called directly, with no pointer press, so the press feedback does not run and
  // the latest sound id has to stay as it was.
  settings->OnClick();
  EXPECT_EQ(SoundManager::OneShotSoundId(), before) << "a press clicks once, not twice";
  SoundManager::PlayButtonSound();
  const int click = SoundManager::OneShotSoundId();
  // A new id proves that a sound was started; otherwise the volume read next could belong to an
  // older stream.
  ASSERT_NE(click, before);
  EXPECT_FLOAT_EQ(SoundManager::Pool()->StreamVolume(click), 0.25f);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u) << Errors(log);
}

// A new player has music, sounds and vibration on, and the settings view says so.
TEST_F(ContentTest, SettingsViewShowsEveryOptionOnForANewPlayer) {
  auto templ = rt->GetResources().LoadTemplate("SettingsScreen");
  ASSERT_TRUE(templ);
  engine::Entity* view = rt->Instantiate(*templ);
  ASSERT_NE(view, nullptr);
  // One frame lets the new view run its start-up before its indicators are read.
  rt->Step();
  auto options = view->GetComponentsInChildren<ConfigOption>(true);
  // The exact count also keeps the loop below from passing on an empty list.
  ASSERT_EQ(options.size(), 3u);
  for (ConfigOption* o : options) {
    ASSERT_TRUE(o->m_on) << o->GetEntity().GetPath();
    // Reads the indicator's own flag, so the result does not depend on whether its parents are
    // shown.
    EXPECT_TRUE(o->m_on->IsActiveSelf()) << o->GetEntity().GetPath() << " shows its indicator";
  }
}

}  // namespace
}  // namespace longshot
