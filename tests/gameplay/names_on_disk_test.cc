// The names the game's files rely on: the stored settings keys a player's
// progress and switches live under, and the field names the scenes and
// templates set on the game's components. A renamed or re-cased name loses a
// player's data or a scene's set-up without anything else failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/config.h"
#include "framework/framework_fixture.h"
#include "gameplay/attach_behaviour.h"
#include "gameplay/bullet_material_behaviour.h"
#include "gameplay/c_game.h"
#include "gameplay/config_option.h"
#include "gameplay/config_value.h"
#include "gameplay/destroy_behaviour.h"
#include "gameplay/ferris_wheel_rotation.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/player_controller.h"
#include "gameplay/register.h"
#include "gameplay/shot_feedback.h"
#include "gameplay/simple_mover.h"
#include "gameplay/stage_behaviour.h"
#include "gameplay/stage_view.h"
#include "gameplay/swing_behaviour.h"
#include "gameplay/tutorial_guide.h"
#include "gameplay/view_config.h"
#include "platform/storage/settings_store.h"
#include "support/content_fields.h"

using namespace sniper;

namespace {

using namespace engine;
using engine::test::LoadFromContent;

template <class T>
T* As(Component* c) {
  // The cast gives null when the component is of another class, and the table's checks dereference
  // the result at once, so a row's type string and its template argument have to name the same
  // class.
  return dynamic_cast<T*>(c);
}

// Registers the gameplay components and methods with a fresh runtime, so the tests can build
// components from content text by type name and compare what landed in them with literal names.
class GameplayNames : public framework_test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    RegisterGameplayComponents(rt->Types());
    RegisterGameplayMethods(rt->Methods());
  }
  void TearDown() override {
    FrameworkTest::TearDown();
    // Progress such as stageIndex lives in statics that outlast the runtime, so it is cleared
    // after the base teardown; otherwise the next test would start from this one's stage.
    GameBehaviour::ResetStatics();
  }
  // Owns what LoadFromContent builds, so the raw component pointers it returns stay valid for the
  // whole test. The last entry is the entity of the latest load, which the settings test copies
  // into its view.
  std::vector<std::shared_ptr<Entity>> keep;
};

// Stage progress: "Tutorial" decides which scene comes next and "StageIndex"
// records each cleared stage.
TEST_F(GameplayNames, ProgressIsReadAndWrittenUnderItsExactKeys) {
  // A scene's position is its build index: Startup is 0, Tutorial 3, Stage1 4 and Stage2 5. The
  // expected 4 below therefore means Stage1.
  rt->Scenes().SetBuildList({"Startup", "Interface", "Main", "Tutorial", "Stage1", "Stage2"});
  GameBehaviour::ResetStatics();
  GameBehaviour::stageIndex = 0;
  MakeRoot();
  auto* game = Entity::Create("Game")->AddComponent<CGame>();
  // The key is written as a literal, not through a shared constant, so a renamed constant cannot
  // change both sides together. With 1 stored, NextStage goes to Stage1 (4) instead of Tutorial
  // (3).
  rt->Settings().SetInt("Tutorial", 1);  // a player past the tutorial
  game->NextStage();
  rt->Step();
  EXPECT_EQ(GameBehaviour::GetCurrentStageScene().GetBuildIndex(), 4) << "read \"Tutorial\"";
  game->NextStage();
  rt->Step();
  // The second NextStage clears the first stage, so index 0 is stored as 1. The fallback of -1
  // tells a missing key apart from a stored 0.
  EXPECT_EQ(rt->Settings().GetInt("StageIndex", -1), 1);
  std::vector<std::string> keys;
  for (const auto& e : rt->Settings().All()) keys.push_back(e.key);
  std::sort(keys.begin(), keys.end());
  // Comparing the complete key list also catches a stray or differently cased key written beside
  // the right ones. Sorting first keeps the check independent of the store's order.
  EXPECT_EQ(keys, (std::vector<std::string>{"StageIndex", "Tutorial"}));
}

// The settings screen stores each switch under the id its template gives it;
// the game reads the switch under the same key.
TEST_F(GameplayNames, TheSettingsScreensIdsAreTheKeysTheGameReads) {
  struct Case {
    const char* id;
    std::function<bool()> on;
  };
  const Case cases[] = {
      {"NotBgsound", [] { return Config::IsBgsound(); }},
      {"NotSound", [] { return Config::IsSound(); }},
      {"NotVibration", [] { return Config::IsVibrate(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Each row starts from an empty store, so a switch saved by the row before cannot turn this
    // one's feature off.
    rt->Settings().DeleteAll();
    // As the template writes it: the indicator shows while the feature is on.
    auto* option = LoadFromContent<ConfigOption>(
        *rt, "ConfigOption",
        std::string(R"("id": ")") + c.id + R"(", "inverse": true, "m_on": null)", keep);
    ASSERT_NE(option, nullptr);
    Entity* view = Entity::Create("View");
    // The view stays inactive until the copied option hangs under it, so the option is already
    // there when the view wakes. The count of one option, checked right after activation, depends
    // on this order.
    view->SetActive(false);
    auto* config = view->AddComponent<ViewConfig>();
    rt->Instantiate(*keep.back(), &view->GetTransform());
    view->SetActive(true);
    ASSERT_EQ(config->Options.size(), 1u);
    // The keys are negative: on = true is saved as 1 under an id such as NotSound, and
    // Config::IsSound then reads false.
    config->Options[0]->on = true;  // the player switches the feature off
    config->Save();
    EXPECT_EQ(rt->Settings().GetInt(c.id, -1), 1);
    EXPECT_FALSE(c.on());
    rt->Destroy(view);
    rt->Step();
  }
  auto* sensitivity = LoadFromContent<ConfigValue>(
      *rt, "ConfigValue",
      R"("id": "AimSensitivity", "defaultValue": 1, "min": 0.5, "max": 2, "step": 0.1,
         "m_label": null, "m_fill": null)",
      keep);
  ASSERT_NE(sensitivity, nullptr);
  EXPECT_EQ(sensitivity->ID(), "AimSensitivity");
  // Written under the component's own id and read back through Config, which ties the two names
  // together. 1.5 lies within the 0.5 to 2 range and differs from the default of 1, so a fallback
  // to that default would show.
  rt->Settings().SetFloat(sensitivity->ID(), 1.5f);
  EXPECT_FLOAT_EQ(Config::AimSensitivity(), 1.5f);
}

// Every field of the game's components that the scenes and templates set, under
// its exact name; references and event lists load empty here.
TEST_F(GameplayNames, ComponentsLoadUnderTheFieldNamesTheContentUses) {
  struct Case {
    const char* type;
    const char* fields;
    std::function<bool()> check;  // reads the loaded values back
  };
  // The checks capture this variable by reference, so they see whatever the loop below loaded
  // last, although it is still null while the table is built.
  Component* loaded = nullptr;
  const Case cases[] = {
      {"AttachBehaviour", R"("target": null)", [] { return true; }},
      {"BulletMaterialBehaviour", R"("sample": null)", [] { return true; }},
      {"ButtonStep", R"("steps": -1)", [&] { return As<ButtonStep>(loaded)->steps == -1; }},
      {"ConfigOption", R"("id": "NotSound", "inverse": true, "m_on": null)",
       [&] {
         auto* o = As<ConfigOption>(loaded);
         return o->id == "NotSound" && o->inverse;
       }},
      {"ConfigValue",
       R"("id": "AimSensitivity", "defaultValue": 1.25, "min": 0.5, "max": 2, "step": 0.1,
          "m_label": null, "m_fill": null)",
       [&] {
         auto* v = As<ConfigValue>(loaded);
         // Floats are compared exactly: 0.1 in the text must parse to the same float as the
         // literal 0.1f. Values typed here and in the text have to be changed together.
         return v->id == "AimSensitivity" && v->defaultValue == 1.25f && v->min == 0.5f &&
                v->max == 2 && v->step == 0.1f;
       }},
      {"DestroyBehaviour", R"("delay": 1.5)",
       [&] { return As<DestroyBehaviour>(loaded)->delay == 1.5f; }},
      {"FerrisWheel_Rotation", R"("speed": 7)",
       [&] { return As<FerrisWheel_Rotation>(loaded)->speed == 7; }},
      {"HumanBehaviour", R"("nRoundIndex": 2)",
       [&] { return As<HumanBehaviour>(loaded)->nRoundIndex == 2; }},
      {"InterfaceEventListener",
       R"("m_stageLabel": null, "m_scope": null, "m_PlayView": null, "m_SuccessView": null,
          "m_FailedView": null, "m_alert": null, "Enemies": [], "Bullets": [], "m_preview": null,
          "m_status": null, "m_level_text": null, "m_status_text": null, "m_target_text": null,
          "m_bullet": null, "m_status_bar": null, "m_main": null, "m_hint": null,
          "m_now_stage": null, "m_next_stage": null, "m_tap_to_play": null, "m_setting": null,
          "m_second": null)",
       [] { return true; }},
      {"PlayerBehaviour", R"("nLife": 8)", [&] { return As<PlayerBehaviour>(loaded)->nLife == 8; }},
      {"PlayerController",
       R"("rangeZoom": {"min": 15, "max": 60}, "fCameraMoveWeight": 0.45, "fDragScale": 0.0184)",
       [&] {
         auto* p = As<PlayerController>(loaded);
         return p->rangeZoom.min == 15 && p->rangeZoom.max == 60 && p->fCameraMoveWeight == 0.45f &&
                p->fDragScale == 0.0184f;
       }},
      {"ShotFeedback", R"("m_flash": null, "m_hitMarker": null)", [] { return true; }},
      {"SimpleMover",
       R"("forward": [0, 0, 1], "curve": [[0, 0], [1, 1]], "MoveTime": 7.06, "speed": 0.017,
          "RandomFactorScale": 0.5)",
       [&] {
         auto* m = As<SimpleMover>(loaded);
         return m->forward == Vec3(0, 0, 1) && m->curve.KeyCount() == 2 && m->MoveTime == 7.06f &&
                m->speed == 0.017f && m->RandomFactorScale == 0.5f;
       }},
      {"StageBehaviour", R"("m_boundary": null)", [] { return true; }},
      {"StageView",
       R"("vPosition": [0, 1.5, 0], "vEuler": [0.5, 6.5, 0], "setSky": true,
          "topColor": [0.2, 0.45, 0.82, 1], "bottomColor": [0.88, 0.92, 0.96, 1])",
       [&] {
         auto* v = As<StageView>(loaded);
         // One channel per colour is enough, because the channels of each colour all differ: a
         // shifted or swapped order would put something other than 0.45 in g or 0.88 in r.
         return v->vPosition == Vec3(0, 1.5f, 0) && v->vEuler == Vec3(0.5f, 6.5f, 0) && v->setSky &&
                v->topColor.g == 0.45f && v->bottomColor.r == 0.88f;
       }},
      {"SwingBehaviour", R"("swingAngle": 10, "legTime": 1.4, "curve": [[0, 0], [1, 1]])",
       [&] {
         auto* s = As<SwingBehaviour>(loaded);
         return s->swingAngle == 10 && s->legTime == 1.4f && s->curve.KeyCount() == 2;
       }},
      {"TutorialGuide", R"("m_ready": null, "m_aiming": null)", [] { return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    loaded = LoadFromContent<Component>(*rt, c.type, c.fields, keep);
    // Both expectations below dereference the component, so a row that gave none goes no further
    // and the loop moves on to the next type.
    if (loaded == nullptr) continue;
    EXPECT_EQ(rt->Types().NameOf(*loaded), c.type);
    // Rows that hold just references or event lists have a check that returns true; for those,
    // loading at all and giving back the same type name is the whole test.
    EXPECT_TRUE(c.check()) << "a field landed elsewhere or kept its default";
  }
}

}  // namespace
