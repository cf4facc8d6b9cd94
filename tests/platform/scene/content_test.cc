/*
 * Loads content text, files and resources through the runtime and checks what comes out: entity
 * trees, log messages and the journal lines that probes leave. LoadContentText and LoadContentFile
 * hand their entities back through a roots list, while Instantiate turns a template or a live
 * entity into a new tree that runs. Take() returns the journal lines gathered so far and empties
 * the journal, so where it is called decides which steps a comparison covers. The Prefabs/Pair
 * template serves several tests: a root with an active child Left at index 0 and an inactive child
 * Right at index 1.
 */
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/scene_handle.h"
#include "platform/scene/content.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "support/probe.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using Content = RuntimeTest;

// One row of the table of refused inputs. The message is a fragment that has to occur in an error
// line, not the whole line, so a row pins down the entity path and field without fixing the rest
// of the wording.
struct BadFile {
  const char* what;
  const char* text;
  const char* message;
};

TEST_F(Content, MalformedFilesAreReportedWithEntityAndFieldAndNotLoaded) {
  const BadFile cases[] = {
      {"bad JSON", R"({"name": "A", )", "not valid JSON"},
      {"unknown type", R"({"name": "A", "components": [{"type": "Nope"}]})",
       "entity 'A': unknown component type \"Nope\""},
      {"unknown field", R"({"name": "A", "components": [{"type": "Probe", "colour": 1}]})",
       "entity 'A': Probe: field 'colour': unknown field"},
      {"wrong type",
       R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "label": 3}]}]})",
       "entity 'A/B': Probe: field 'label': expected a string"},
      {"dangling reference",
       R"({"name": "A", "components": [{"type": "Probe", "other": {"ref": "A/Gone"}}]})",
       "entity 'A': Probe: field 'other': dangling reference \"A/Gone\""},
      {"reference of the wrong type",
       R"({"name": "A", "children": [{"name": "B"}], "components": [{"type": "Probe", "peer": {"ref": "A/B"}}]})",
       "\"A/B\" has nothing of the field's type"},
      {"unknown layer", R"({"name": "A", "layer": "Nowhere"})",
       "entity 'A': unknown layer \"Nowhere\""},
      {"unknown tag", R"({"name": "A", "tag": "Boss"})", "entity 'A': unknown tag \"Boss\""},
      {"bad transform", R"({"name": "A", "transform": {"position": [1, 2]}})",
       "transform 'position': expected a list of 3 numbers"},
      {"unknown entity key", R"({"name": "A", "colour": "red"})",
       "entity 'A': unknown key 'colour'"},
      {"missing template", R"({"template": "Prefabs/Nope"})", "no template \"Prefabs/Nope\""},
      {"override of a missing child",
       R"({"template": "Prefabs/Pair", "overrides": {"Middle": {"active": true}}})",
       "overrides: no entity \"Middle\" in the template"},
      {"missing resource",
       R"({"name": "A", "components": [{"type": "Probe", "other": {"resource": "Nope/Nothing"}}]})",
       "no resource \"Nope/Nothing\""},
  };
  // The log and the roots list are made anew for each row, so a message or an entity left by one
  // row cannot satisfy the checks of the next.
  for (const auto& c : cases) {
    LogCapture log;
    std::vector<std::shared_ptr<Entity>> roots;
    // The text is passed in directly; "case.json" is the source name that the log prefix below has
    // to repeat.
    EXPECT_FALSE(LoadContentText(*rt, c.text, "case.json", nullptr, roots)) << c.what;
    EXPECT_TRUE(roots.empty()) << c.what;
    EXPECT_TRUE(log.Contains(std::string("content: case.json: "), LogLevel::Error)) << c.what;
    EXPECT_TRUE(log.Contains(c.message, LogLevel::Error))
        << c.what << ": got " << ::testing::PrintToString(log.Texts(LogLevel::Info));
  }
  // Taken once after the loop, so it covers all the rows. Several of them hold a well-formed Probe
  // beside the mistake, as in the dangling reference row; a loader that activated entities while
  // still reading would leave an OnCreate line here.
  EXPECT_TRUE(Take().empty()) << "nothing in a bad file ever runs";
}

// A scene file loaded again is built from the document parsed the time before,
// but only while its text is the same: an edited file is read anew, and a broken
// one is refused rather than answered from the last good parse.
TEST_F(Content, ASceneFileLoadedAgainIsBuiltFromItsTextAsItIsNow) {
  // The process id keeps test processes that run at the same time from overwriting each other's
  // file in the shared temporary directory.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("longshot_scene_" + std::to_string(getpid()) + ".json");
  // The stream is a temporary, closed at the end of the statement, so the whole text is on disk
  // before the next load reads it.
  const auto write = [&](const char* text) { std::ofstream(file, std::ios::trunc) << text; };
  // Loads the file once and gives the root names in file order. An empty result alone does not
  // tell a failed load from a file without entities, so the outcome goes out through ok.
  const auto names = [&](bool& ok) {
    SceneData scene;
    std::vector<std::shared_ptr<Entity>> roots;
    ok = LoadContentFile(*rt, file, &scene, roots);
    std::vector<std::string> out;
    for (auto& r : roots) out.push_back(r->GetName());
    return out;
  };
  bool ok = false;
  write(R"({"entities": [{"name": "A"}, {"name": "B"}]})");
  EXPECT_THAT(names(ok), ElementsAre("A", "B"));
  EXPECT_THAT(names(ok), ElementsAre("A", "B")) << "twice from one parse, two sets of entities";
  write(R"({"entities": [{"name": "C"}]})");
  EXPECT_THAT(names(ok), ElementsAre("C"));
  LogCapture log;
  // The closing "]}" is missing. The text before it was a good one holding C, so an answer from
  // the earlier parse would show up as "C" instead of an empty list.
  write(R"({"entities": [{"name": "C"})");
  EXPECT_THAT(names(ok), ElementsAre());
  EXPECT_FALSE(ok);
  // The same text as before the broken one: a refusal must not stick to the path once the file is
  // good again.
  write(R"({"entities": [{"name": "C"}]})");
  EXPECT_THAT(names(ok), ElementsAre("C"));
  EXPECT_TRUE(ok);
  std::filesystem::remove(file);
}

TEST_F(Content, InstantiatedTemplateRepointsInternalReferencesAndRunsInPreOrder) {
  auto tmpl = rt->GetResources().LoadTemplate("Prefabs/Pair");
  ASSERT_TRUE(tmpl);
  EXPECT_FALSE(tmpl->IsActiveInHierarchy()) << "templates never run";
  Entity* copy = rt->Instantiate(*tmpl);
  ASSERT_NE(copy, nullptr);
  // The inactive child is copied but not created.
  EXPECT_THAT(Take(),
              ElementsAre("pair:OnCreate", "pair:OnEnable", "left:OnCreate", "left:OnEnable"));
  EXPECT_EQ(copy->GetName(), "Pair(Clone)");
  EXPECT_EQ(copy->GetLayer(), 8);
  // Children are indexed whether active or not, so Right is found at 1 although it is switched
  // off.
  Entity* left = copy->GetChild(0);
  Entity* right = copy->GetChild(1);
  EXPECT_EQ(left->GetName(), "Left");
  EXPECT_FALSE(right->IsActiveSelf());
  // The four references run from root to child, between siblings and from child back to root. Two
  // of them end in Right, so the mapping from template to copy has to include entities that are
  // not created yet.
  auto* p = copy->GetComponent<Probe>();
  EXPECT_EQ(p->other.Get(), right);
  EXPECT_EQ(p->peer.Get(), left->GetComponent<Probe>());
  EXPECT_EQ(left->GetComponent<Probe>()->peer.Get(), right->GetComponent<Probe>());
  EXPECT_EQ(right->GetComponent<Probe>()->other.Get(), copy);
  EXPECT_FLOAT_EQ(right->GetTransform().GetLocalEulerAngles().y, 90.0f);
  EXPECT_EQ(copy->GetScene(), rt->Scenes().GetActiveScene());
  // The template itself is untouched.
  EXPECT_EQ(tmpl->GetComponent<Probe>()->other.Get(), tmpl->GetChild(1));
  // Compares the pointers, not the contents. Since later users get this same object, a write that
  // reached the template during a copy would show in their copies too.
  EXPECT_EQ(rt->GetResources().LoadTemplate("Prefabs/Pair"), tmpl) << "cached";
}

TEST_F(Content, CopyOfALiveEntityKeepsOutsideReferencesAndPlacement) {
  Entity* outside = Entity::Create("Outside");
  Entity* parent = Entity::Create("Parent");
  // The offset makes local and world positions differ: Thing is at (1, 2, 3) locally and at (11,
  // 2, 3) in the world.
  parent->GetTransform().SetPosition({10, 0, 0});
  Entity* e = Entity::Create("Thing", &parent->GetTransform());
  e->GetTransform().SetLocalPosition({1, 2, 3});
  auto* p = AddProbe(e, "orig");
  p->other = outside;
  p->SetEnabled(false);
  Take();
  // With false the copy keeps the local position (1, 2, 3) under the new parent. Were those
  // numbers taken as a world position instead, the local one would come out as (-9, 2, 3).
  Entity* copy = rt->Instantiate(*e, &parent->GetTransform(), false);
  EXPECT_EQ(copy->GetComponent<Probe>()->other.Get(), outside);
  EXPECT_FALSE(copy->GetComponent<Probe>()->IsEnabled());
  EXPECT_EQ(copy->GetTransform().GetLocalPosition(), Vec3(1, 2, 3));
  // This overload places the copy in the world and gives it no parent, even though the original
  // has one.
  Entity* top = rt->Instantiate(*e, Vec3(0, 5, 0), Quat(1, 0, 0, 0));
  EXPECT_EQ(top->GetParent(), nullptr);
  EXPECT_EQ(top->GetTransform().GetPosition(), Vec3(0, 5, 0));
  // Instantiating a component copies the whole entity that carries it and returns the matching
  // component of the copy.
  Probe* single = rt->Instantiate(*p);
  EXPECT_EQ(single->GetEntity().GetName(), "Thing(Clone)");
  EXPECT_EQ(single->other.Get(), outside);
}

TEST_F(Content, TemplateUseWithOverridesInAFile) {
  // The override path "Right" is relative to the template's root, while the reference in Watcher
  // goes through the name given at the place of use, Target1. That reference can only resolve once
  // the template has been expanded into the tree.
  const char* text = R"({"entities": [
    {"name": "Stage", "children": [
      {"template": "Prefabs/Pair", "name": "Target1",
       "transform": {"position": [0, 0, 5]},
       "overrides": {"Right": {"active": true, "components": {"Probe": {"label": "r1"}}}}}
    ]},
    {"name": "Watcher", "components": [{"type": "Probe", "label": "w", "other": {"ref": "Stage/Target1/Right"}}]}
  ]})";
  std::vector<std::shared_ptr<Entity>> roots;
  ASSERT_TRUE(LoadContentText(*rt, text, "scene.json", nullptr, roots));
  Entity* target = roots[0]->GetChild(0);
  EXPECT_EQ(target->GetName(), "Target1");
  EXPECT_EQ(target->GetTransform().GetLocalPosition(), Vec3(0, 0, 5));
  Entity* right = target->GetChild(1);
  EXPECT_TRUE(right->IsActiveSelf());
  // The override names only the label. The reference checked next comes from the template, so
  // overriding one field must leave the component's other fields as they were.
  EXPECT_EQ(right->GetComponent<Probe>()->label, "r1");
  EXPECT_EQ(right->GetComponent<Probe>()->other.Get(), target) << "template references re-pointed";
  EXPECT_EQ(roots[1]->GetComponent<Probe>()->other.Get(), right);
}

TEST_F(Content, TextAssetsAndMissingResources) {
  auto text = rt->GetResources().Load<TextAsset>("Data/hello");
  ASSERT_TRUE(text);
  // The multi-byte characters and the final newline show that the text arrives unaltered.
  EXPECT_EQ(text->GetText(), "안녕 hello\n");
  EXPECT_FALSE(rt->GetResources().Load<TextAsset>("Data/missing"));
  EXPECT_FALSE(rt->GetResources().Load<Entity>("Data/hello")) << "not a template";
  // Capturing starts only here, so messages from the failed loads above cannot pass for the
  // refusal.
  LogCapture log;
  EXPECT_FALSE(rt->GetResources().Load<TextAsset>("../build"));
  EXPECT_TRUE(log.Contains("refused path"));
}

}  // namespace
}  // namespace engine::test
