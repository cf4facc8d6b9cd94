/*
 * Runs the social offer screen in a stepped kit runtime and follows the press of a page button to
 * its end. The press opens a page, or a caution when offline, passes characterId to TakeAction and
 * sets the social flag at once; about two seconds of game time later the screen is hidden and
 * CloseAction gets true. The fixture records both callbacks, so tests can compare the calls and
 * their number. A second fixture builds the screen without the kit root to show that the grant
 * does not depend on it.
 */
#include "kit/ui/social_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/services/access_manager.h"
#include "kit/services/sprite_atlas_manager.h"
#include "kit/ui/kit_root.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_atlas.h"
#include "platform/render/texture.h"
#include "platform/ui/image.h"

using namespace kit;

namespace {

class SocialScreenTest : public kit_test::KitRootTest {
 protected:
  void SetUp() override {
    KitRootTest::SetUp();
    MakeKitRoot();
    rt->Step();
    screen = MakeScreen("SocialScreen");
    screen->TakeAction = [this](int id) { taken.push_back(id); };
    screen->CloseAction = [this](bool granted) { closed.push_back(granted); };
  }

  // A social screen with its image and four buttons, the fields set before it is created.
  SocialScreen* MakeScreen(const char* name) {
    engine::Entity* e = engine::Entity::Create(name, true);
    // Kept inactive while the id, image and buttons are filled in; SetActive(true) at the end then
    // creates the screen with its fields in place.
    e->SetActive(false);
    auto* s = e->AddComponent<SocialScreen>();
    s->characterId = 7;
    s->characterImage = engine::Entity::Create("Character", &e->GetTransform(), true)
                            ->AddComponent<engine::Image>();
    auto button = [&](const char* n) {
      return engine::Entity::Create(n, &e->GetTransform(), true)->AddComponent<engine::Button>();
    };
    s->instagramButton = button("Instagram");
    s->facebookButton = button("Facebook");
    s->twitterButton = button("Twitter");
    s->notNowButton = button("NotNow");
    e->SetActive(true);
    return s;
  }
  static void Press(engine::Ref<engine::Button>& button) { button->onClick.Invoke(); }
  bool Shown() const { return screen->GetEntity().IsActiveSelf(); }
  // Turns seconds into whole frames of 0.1 s, rounded to the nearest: 1.9 gives 19 frames and 1.05
  // gives 11.
  void Seconds(double s) { rt->Run(static_cast<int>(s / 0.1 + 0.5)); }

  SocialScreen* screen = nullptr;
  std::vector<int> taken;
  std::vector<bool> closed;
};

TEST_F(SocialScreenTest, APageButtonOpensThePageGrantsTheCharacterAndClosesTwoSecondsLater) {
  struct Case {
    const char* name;
    engine::Ref<engine::Button> SocialScreen::*button;
    const char* url;
  };
  const Case cases[] = {
      {"Instagram", &SocialScreen::instagramButton, "https://www.instagram.com/longshotgames"},
      {"Facebook", &SocialScreen::facebookButton, "https://www.facebook.com/longshotgames"},
      {"Twitter", &SocialScreen::twitterButton, "https://twitter.com/longshotgames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag, the opened pages and the records carry over between passes, so each is reset;
    // otherwise a later case could pass on what an earlier one left behind.
    AccessManager::SetSocial(false);
    Device().ClearOpenedUrls();
    taken.clear();
    closed.clear();
    screen->Show();
    Press(screen->*c.button);
    EXPECT_EQ(Device().OpenedUrls(), std::vector<std::string>{c.url});
    EXPECT_EQ(taken, std::vector<int>{7});
    EXPECT_TRUE(AccessManager::Social());
    EXPECT_EQ(rt->Settings().GetInt("Social"), 1);
    EXPECT_TRUE(screen->IsTakingCharacter());
    // 19 frames leave the screen open and 2 more take it to 2.1 s, which pins the close to between
    // 1.9 and 2.1 s after the press.
    Seconds(1.9);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(closed.empty());
    Seconds(0.2);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(closed, std::vector<bool>{true});
  }
}

TEST_F(SocialScreenTest, WithoutNetworkTheCautionShowsAndTheCharacterIsStillGranted) {
  Device().SetInternetReachability(engine::NetworkReachability::NotReachable);
  screen->Show();
  Press(screen->facebookButton);
  EXPECT_TRUE(Device().OpenedUrls().empty());
  EXPECT_TRUE(Open("InternetCautionScreen"));
  EXPECT_EQ(taken, std::vector<int>{7});
  EXPECT_TRUE(AccessManager::Social());
  Seconds(2.1);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(closed, std::vector<bool>{true});
}

TEST_F(SocialScreenTest, BackIsIgnoredWhileGrantingAndShowingAgainMakesAFreshOffer) {
  screen->Show();
  Press(screen->twitterButton);
  Press(screen->notNowButton);
  screen->OnClickBackButton();
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(closed.empty());
  Seconds(2.1);
  EXPECT_EQ(closed, std::vector<bool>{true});

  // Showing again has to drop the granting state, or the refusal below would be ignored like the
  // presses above.
  screen->Show();
  EXPECT_FALSE(screen->IsTakingCharacter());
  Press(screen->notNowButton);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(closed, (std::vector<bool>{true, false}));
  screen->Show();
  screen->OnClickBackButton();
  EXPECT_EQ(closed, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(taken, std::vector<int>{7});
}

// Each page press is its own grant: the game's TakeAction must be idempotent.
TEST_F(SocialScreenTest, TwoPageButtonsWithinTheDelayGrantAndCloseOncePerPress) {
  screen->Show();
  // This press is due to close at 2 s and the one below, made at 1 s, at 3 s. The checks fall at
  // 2.1 s (10 frames plus 11) and 3.1 s, so each sees one new close, the second on a screen
  // already hidden.
  Press(screen->instagramButton);
  Seconds(1);
  Press(screen->facebookButton);
  EXPECT_EQ(taken, (std::vector<int>{7, 7}));
  Seconds(1.05);
  EXPECT_EQ(closed, std::vector<bool>{true});
  EXPECT_FALSE(Shown());
  Seconds(1);
  EXPECT_EQ(closed, (std::vector<bool>{true, true}));
}

TEST_F(SocialScreenTest, TheGrantWaitsInGameTimeAndOutlivesTheScreen) {
  screen->Show();
  Press(screen->instagramButton);
  rt->GetTime().timeScale = 0;
  // 30 frames pass without adding game time, so the two-second wait is still ahead when the scale
  // goes back to 1.
  Seconds(3);
  EXPECT_TRUE(Shown());
  rt->GetTime().timeScale = 1;
  // Hidden by the game meanwhile: the grant still ends with its close.
  screen->GetEntity().SetActive(false);
  Seconds(2.1);
  EXPECT_EQ(closed, std::vector<bool>{true});

  screen->Show();
  Press(screen->facebookButton);
  // Destroying the screen drops its pending close: the list keeps only the entry from the first
  // grant.
  rt->Destroy(&screen->GetEntity());
  Seconds(2.1);
  EXPECT_EQ(closed, std::vector<bool>{true});
  EXPECT_TRUE(AccessManager::Social());
  EXPECT_EQ(SocialScreen::Instance(), nullptr);
}

TEST_F(SocialScreenTest, OnlyTheFirstScreenRegistersAndShowsTheCharacterPreview) {
  EXPECT_EQ(SocialScreen::Instance(), screen);
  EXPECT_EQ(SocialScreen::CharacterId(), 7);
  SocialScreen* second = MakeScreen("Second");
  // MakeScreen ends by activating the entity, so finding it inactive means the second screen was
  // switched off again.
  EXPECT_FALSE(second->GetEntity().IsActiveSelf());
  EXPECT_EQ(SocialScreen::Instance(), screen);

  // The texture is cut into two 2 × 2 halves, so the rectangle's x tells which sprite was picked:
  // 0 for 06, 2 for 07, the one wanted for character 7.
  auto texture = engine::Texture2D::Create(4, 2);
  auto atlas = std::make_shared<engine::SpriteAtlas>(
      "Sharks", texture,
      std::vector<engine::SpriteAtlas::Entry>{{"06", {0, 0, 2, 2}}, {"07", {2, 0, 2, 2}}});
  engine::Entity* holder = engine::Entity::Create("Atlas");
  holder->SetActive(false);
  holder->AddComponent<SpriteAtlasManager>()->spriteAtlas = engine::Ref<engine::SpriteAtlas>(atlas);
  holder->SetActive(true);
  screen->Show();
  engine::Sprite* shown = screen->characterImage->GetSprite();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetRect(), (engine::Rect{2, 0, 2, 2}));
  rt->Step();
  EXPECT_EQ(screen->characterImage->GetSprite(), shown);
  // A character without a preview keeps the picture it has.
  screen->characterId = 3;
  screen->Show();
  EXPECT_EQ(screen->characterImage->GetSprite(), shown);
}

}  // namespace

namespace {

// Without the kit's root the screen runs the grant itself, so it is not lost.
class SocialScreenAloneTest : public kit_test::KitRootTest {};

TEST_F(SocialScreenAloneTest, WithoutTheKitRootTheScreenStillGrantsAndCloses) {
  engine::Entity* e = engine::Entity::Create("Social", true);
  e->SetActive(false);
  // The image, the other buttons and TakeAction stay unset here, so the grant has to run without
  // them.
  auto* screen = e->AddComponent<SocialScreen>();
  screen->facebookButton =
      engine::Entity::Create("Facebook", &e->GetTransform(), true)->AddComponent<engine::Button>();
  std::vector<bool> closed;
  screen->CloseAction = [&](bool granted) { closed.push_back(granted); };
  e->SetActive(true);
  screen->Show();
  screen->facebookButton->onClick.Invoke();
  EXPECT_TRUE(AccessManager::Social());
  rt->Run(21);
  EXPECT_EQ(closed, std::vector<bool>{true});
  EXPECT_FALSE(e->IsActiveSelf());
}

}  // namespace
