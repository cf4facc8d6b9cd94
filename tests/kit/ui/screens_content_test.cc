/*
 * Loads one JSON tree that uses the kit's screens and UI helpers and checks that types, fields and
 * references arrive under the names used in content. The tree is loaded as a template and then
 * instantiated, and the checks are made on the copy, so a reference that still led to the template
 * would fail. Some components also do work as they are created, and the test reads those results
 * without stepping the runtime: the indicator counts its dots, and the gradient background builds
 * its plane and camera.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kit/services/register.h"
#include "kit/ui/billboard.h"
#include "kit/ui/gradient_background.h"
#include "kit/ui/list_indicator.h"
#include "kit/ui/settings_screen.h"
#include "kit/ui/social_screen.h"
#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/register_engine.h"
#include "platform/render/camera.h"
#include "platform/scene/content.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

using namespace kit;

namespace {

// Every type of the screens and helpers by its name and its fields by theirs,
// references re-pointed inside the copy.
constexpr const char* kTree = R"({"name": "Root", "rect": {}, "children": [
  {"name": "Social", "rect": {}, "components": [
    {"type": "SocialScreen", "characterId": 12, "characterImage": {"ref": "Root/Social/Face"},
     "instagramButton": {"ref": "Root/Social/A"}, "facebookButton": {"ref": "Root/Social/B"},
     "twitterButton": {"ref": "Root/Social/C"}, "notNowButton": {"ref": "Root/Social/D"}}],
   "children": [
    {"name": "Face", "rect": {}, "components": [{"type": "Image"}]},
    {"name": "A", "rect": {}, "components": [{"type": "Button"}]},
    {"name": "B", "rect": {}, "components": [{"type": "Button"}]},
    {"name": "C", "rect": {}, "components": [{"type": "Button"}]},
    {"name": "D", "rect": {}, "components": [{"type": "Button"}]}]},
  {"name": "Settings", "rect": {}, "components": [
    {"type": "SettingsScreen", "BackButton": {"ref": "Root/Settings/Back"},
     "SoundButton": {"ref": "Root/Settings/Sound"}, "SoundImage": {"ref": "Root/Settings/Sound"},
     "FacebookButton": {"ref": "Root/Settings/Back"}, "InstagramButton": {"ref": "Root/Settings/Back"},
     "TwitterButton": {"ref": "Root/Settings/Back"}}],
   "children": [
    {"name": "Back", "rect": {}, "components": [{"type": "Button"}]},
    {"name": "Sound", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"},
      {"type": "SettingsButton", "iconImage": {"ref": "Root/Settings/Sound"},
       "nameText": {"ref": "Root/Settings/Sound/Name"}, "button": {"ref": "Root/Settings/Sound"}}],
     "children": [{"name": "Name", "rect": {}, "components": [{"type": "Text"}]}]}]},
  {"name": "Dots", "rect": {}, "components": [
    {"type": "ListIndicator", "UsePrepared": true, "IndicatorObject": null,
     "selectedColor": [1, 0, 0, 1], "deselectedColor": [0, 0, 0, 0.5]}],
   "children": [
    {"name": "Dot1", "rect": {}, "components": [{"type": "Image"}]},
    {"name": "Dot2", "rect": {}, "components": [{"type": "Image"}]}]},
  {"name": "Camera", "components": [{"type": "Camera", "depth": 4}]},
  {"name": "Sky", "components": [
    {"type": "GradientBackground", "backgroundCam": {"ref": "Root/Camera"},
     "topColor": [0.2, 0.4, 0.8, 1], "bottomColor": [0.9, 0.9, 1, 1], "gradientLayerMask": 1024,
     "updateImmediately": true}]},
  {"name": "Label", "components": [{"type": "Billboard"}]}
]})";

TEST(ScreensContent, EveryTypeAndFieldLoadsByName) {
  engine::RuntimeOptions o;
  o.readBuildList = false;
  engine::Runtime rt(std::move(o));
  // Both sets are needed before loading, because the tree mixes engine types such as Image and
  // Button with the kit's own components.
  engine::RegisterEngineComponents(rt);
  RegisterKitComponents(rt.Types());
  std::vector<std::shared_ptr<engine::Entity>> roots;
  ASSERT_TRUE(engine::LoadContentText(rt, kTree, "screens.json", nullptr, roots));
  // The template stays in roots; the copy is what the rest of the test looks at.
  engine::Entity* root = rt.Instantiate(*roots[0]);
  ASSERT_TRUE(root);
  // Paths here start below the root, as in "Social/Face", whereas references in the content begin
  // with the root's name, as in "Root/Social/Face". The path must name an existing entity, because
  // the result of Find is used directly.
  auto at = [&](const char* path) -> engine::Entity& {
    return root->GetTransform().Find(path)->GetEntity();
  };

  auto* social = at("Social").GetComponent<SocialScreen>();
  ASSERT_TRUE(social);
  EXPECT_EQ(social->characterId, 12);
  // The content names only an entity; the type of the field decides which of its components the
  // reference leads to.
  EXPECT_EQ(social->characterImage.Get(), at("Social/Face").GetComponent<engine::Image>());
  EXPECT_EQ(social->instagramButton.Get(), at("Social/A").GetComponent<engine::Button>());
  EXPECT_EQ(social->facebookButton.Get(), at("Social/B").GetComponent<engine::Button>());
  EXPECT_EQ(social->twitterButton.Get(), at("Social/C").GetComponent<engine::Button>());
  EXPECT_EQ(social->notNowButton.Get(), at("Social/D").GetComponent<engine::Button>());

  auto* settings = at("Settings").GetComponent<SettingsScreen>();
  ASSERT_TRUE(settings);
  auto* back = at("Settings/Back").GetComponent<engine::Button>();
  EXPECT_EQ(settings->BackButton.Get(), back);
  // SoundButton and SoundImage give the same path, and each finds its own component on that
  // entity, the Button for one and the Image for the other.
  EXPECT_EQ(settings->SoundButton.Get(), at("Settings/Sound").GetComponent<engine::Button>());
  EXPECT_EQ(settings->SoundImage.Get(), at("Settings/Sound").GetComponent<engine::Image>());
  // Several fields may share one target: the back button and the three link fields all name the
  // Back entity.
  EXPECT_EQ(settings->FacebookButton.Get(), back);
  EXPECT_EQ(settings->InstagramButton.Get(), back);
  EXPECT_EQ(settings->TwitterButton.Get(), back);
  auto* item = at("Settings/Sound").GetComponent<SettingsButton>();
  ASSERT_TRUE(item);
  // The label sits on a child of the item, so this reference also covers a path one level deeper
  // than the others.
  EXPECT_EQ(item->nameText.Get(), at("Settings/Sound/Name").GetComponent<engine::Text>());

  auto* dots = at("Dots").GetComponent<ListIndicator>();
  ASSERT_TRUE(dots);
  EXPECT_TRUE(dots->UsePrepared);
  EXPECT_EQ(dots->selectedColor, engine::Color(1, 0, 0, 1));
  EXPECT_EQ(dots->deselectedColor, engine::Color(0, 0, 0, 0.5f));
  // With UsePrepared set and no IndicatorObject given, the two children already under Dots are the
  // indicators.
  EXPECT_EQ(dots->ListNum(), 2);

  auto* sky = at("Sky").GetComponent<GradientBackground>();
  ASSERT_TRUE(sky);
  EXPECT_EQ(sky->backgroundCam.Get(), at("Camera").GetComponent<engine::Camera>());
  EXPECT_EQ(sky->topColor, engine::Color(0.2f, 0.4f, 0.8f, 1));
  EXPECT_EQ(sky->bottomColor, engine::Color(0.9f, 0.9f, 1, 1));
  // The mask has a single bit set, 1024 = 1 << 10, and that bit's number is the layer the plane is
  // expected on below.
  EXPECT_EQ(sky->gradientLayerMask.bits, 1024u);
  EXPECT_TRUE(sky->updateImmediately);
  // Stops the test here if no plane was built, since the next check reads through the pointer.
  ASSERT_TRUE(sky->GradientPlane());
  EXPECT_EQ(sky->GradientPlane()->GetLayer(), 10);
  // The gradient camera's depth is one below that of the background camera: 4 in the content gives
  // 3 here.
  EXPECT_EQ(sky->GradientCamera()->GetDepth(), 3);
  // The content gives the Billboard no fields, so only its presence is checked.
  EXPECT_TRUE(at("Label").GetComponent<Billboard>());
}

}  // namespace
