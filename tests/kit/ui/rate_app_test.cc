/*
 * Walks through the rating dialog of the kit's real template by clicking its buttons, then checks
 * which boxes are open, what is stored and which addresses the device was asked to open. The
 * player picks a star and submits: one to three stars lead to a second box that offers a support
 * mail, four or five go straight to the store page. Submitting already stores the rating, so tests
 * that repeat the dialog reset that flag first. Closing the first box instead leaves the rating
 * unset.
 */
#include "kit/ui/rate_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/services/access_manager.h"
#include "kit/ui/common_ui.h"
#include "kit/ui/kit_root.h"
#include "platform/scene/content.h"
#include "platform/ui/image.h"

using namespace kit;

namespace {

const char* kProductPage =
    "https://play.google.com/store/apps/details?id=com.longshotgames.longshot";
// The percent-encoded mail text, compared character by character, so the lower-case hex digits
// matter: %3a is a colon, %0a a line break and %27 an apostrophe. X and Y are the device model and
// operating system that KitRootTest sets.
const char* kMailBody =
    "Device%20Model%20%3a%20X%0a%0aDevice%20OS%20%3a%20Y%0a%0a______%0a%0a"
    "Tell%20us%20what%20you%20didn%27t%20like%20%3a%20%0a%0a";

class RateAppTest : public kit_test::KitRootTest {
 protected:
  void SetUp() override {
    KitRootTest::SetUp();
    MakeKitRoot();
    // The tests show the dialog through static functions of CommonUI, so its instance must exist
    // by now; a fatal failure in SetUp keeps the test body from running.
    ASSERT_NE(CommonUI::Instance(), nullptr);
    rt->Step();
  }
  RateAppScreen& Screen() { return *At("RateAppScreen").GetComponent<RateAppScreen>(); }
  RateStar& Star(int n) {
    return *At("RateAppScreen/RateAppBox/Stars/Star" + std::to_string(n)).GetComponent<RateStar>();
  }
  void ClickStar(int n) { Click("RateAppScreen/RateAppBox/Stars/Star" + std::to_string(n)); }
  // Click invokes the button's event directly without asking whether the button is interactable,
  // so that state has to be checked through SubmitEnabled.
  void Submit() { Click("RateAppScreen/RateAppBox/Submit"); }
  bool SubmitEnabled() {
    return At("RateAppScreen/RateAppBox/Submit").GetComponent<engine::Button>()->GetInteractable();
  }
  float SubmitLabelAlpha() {
    return At("RateAppScreen/RateAppBox/Submit/Label").GetComponent<engine::Text>()->GetColor().a;
  }
  // Stars are numbered from 1, so element 0 of the result is star 1.
  std::vector<bool> Selected() {
    std::vector<bool> out;
    for (int n = 1; n <= 5; ++n) out.push_back(Star(n).rate);
    return out;
  }
};

TEST_F(RateAppTest, EachStarAnswerGoesToTheStoreOrOffersTheSupportMail) {
  const std::string mail =
      std::string("mailto:support@longshot-games.example?subject=Alpha%20Issue") +
      "&body=" + kMailBody;
  for (int stars = 1; stars <= 5; ++stars) {
    SCOPED_TRACE(std::to_string(stars) + " stars");
    // The previous turn left the rating stored and an address in the device's list; both are reset
    // so that each star count is judged alone.
    AccessManager::SetRateApp(false);
    Device().ClearOpenedUrls();
    CommonUI::ShowRateAppScreen(nullptr);
    ClickStar(stars);
    Submit();
    // The rating is stored on Submit, before the mail question is answered.
    EXPECT_TRUE(AccessManager::RateApp());
    EXPECT_EQ(rt->Settings().GetInt("RateApp"), 1);
    EXPECT_FALSE(Open("RateAppScreen/RateAppBox"));
    if (stars <= 3) {
      EXPECT_TRUE(Open("RateAppScreen/SendEmailBox"));
      EXPECT_TRUE(Device().OpenedUrls().empty());
      Click("RateAppScreen/SendEmailBox/Yes");
      EXPECT_EQ(Device().OpenedUrls(), std::vector<std::string>{mail});
      EXPECT_EQ(Screen().MailSubject(), "Alpha Issue");
      EXPECT_EQ(Screen().MailBody(), kMailBody);
    } else {
      EXPECT_EQ(Device().OpenedUrls(), std::vector<std::string>{kProductPage});
    }
    EXPECT_FALSE(Open("RateAppScreen"));
  }
  EXPECT_EQ(rt->Settings().GetInt("TodayRateApp"), 0);
}

TEST_F(RateAppTest, TheMailSubjectIsEscapedSoAProductNameCannotBreakTheAddress) {
  Device().SetProductName("Sniper & Spy #1?");
  Device().SetDeviceModel("Pixel 7");
  CommonUI::ShowRateAppScreen(nullptr);
  ClickStar(1);
  Submit();
  Click("RateAppScreen/SendEmailBox/Yes");
  ASSERT_EQ(Device().OpenedUrls().size(), 1u);
  const std::string& url = Device().OpenedUrls()[0];
  // Left as they are, & would start a new field of the mail address and # a fragment. Since the
  // subject's own & becomes %26, the first "&body=" found is the real start of the body.
  EXPECT_EQ(url.substr(0, url.find("&body=")),
            "mailto:support@longshot-games.example?subject=Sniper%20%26%20Spy%20%231%3f%20Issue");
  EXPECT_EQ(url.substr(url.find("&body=")),
            "&body=Device%20Model%20%3a%20Pixel%207%0a%0aDevice"
            "%20OS%20%3a%20Y%0a%0a______%0a%0aTell%20us%20what%20"
            "you%20didn%27t%20like%20%3a%20%0a%0a");
}

TEST_F(RateAppTest, StarsCanBeChangedUntilSubmitAndSubmitWaitsForOne) {
  CommonUI::ShowRateAppScreen(nullptr);
  rt->Step();
  EXPECT_FALSE(SubmitEnabled());
  EXPECT_NEAR(SubmitLabelAlpha(), 0.33f, 1e-6f);
  EXPECT_EQ(Selected(), std::vector<bool>(5, false));
  EXPECT_TRUE(At("RateAppScreen/RateAppBox/Stars/Star1/Border").IsActiveSelf());

  // Five stars first and then two: the lower choice must switch stars 3 to 5 off again, as a
  // choice lights all stars up to the clicked one.
  ClickStar(5);
  EXPECT_TRUE(SubmitEnabled());
  EXPECT_EQ(SubmitLabelAlpha(), 1);
  ClickStar(2);
  EXPECT_EQ(Selected(), (std::vector<bool>{true, true, false, false, false}));
  // The colours are read from the stars themselves, so the test follows the template. They must
  // differ, or the checks below could not tell a rated star from a normal one.
  const engine::Color rated = Star(1).rateColor, normal = Star(3).normalColor;
  EXPECT_NE(rated, normal);
  EXPECT_EQ(At("RateAppScreen/RateAppBox/Stars/Star2").GetComponent<engine::Image>()->GetColor(),
            rated);
  EXPECT_EQ(At("RateAppScreen/RateAppBox/Stars/Star3").GetComponent<engine::Image>()->GetColor(),
            normal);
  EXPECT_FALSE(At("RateAppScreen/RateAppBox/Stars/Star2/Border").IsActiveSelf());
  EXPECT_TRUE(At("RateAppScreen/RateAppBox/Stars/Star3/Border").IsActiveSelf());

  std::vector<int> submitted;
  auto* box = At("RateAppScreen/RateAppBox").GetComponent<RateAppBox>();
  auto earlier = box->SubmitAction;
  // The new action records the number and then calls the one it replaces; without that call the
  // dialog would not move on to the mail box checked below.
  box->SubmitAction = [&, earlier](int n) {
    submitted.push_back(n);
    earlier(n);
  };
  Submit();
  EXPECT_EQ(submitted, std::vector<int>{2});
  EXPECT_TRUE(Open("RateAppScreen/SendEmailBox"));

  // Showing again starts over.
  CommonUI::ShowRateAppScreen(nullptr);
  EXPECT_TRUE(Open("RateAppScreen/RateAppBox"));
  EXPECT_FALSE(Open("RateAppScreen/SendEmailBox"));
  EXPECT_EQ(Selected(), std::vector<bool>(5, false));
  EXPECT_FALSE(SubmitEnabled());
}

TEST_F(RateAppTest, NotNowRaisesTheCallersActionOnceAndTheBackKeyNever) {
  int notNow = 0;
  CommonUI::ShowRateAppScreen([&] { ++notNow; });
  Click("RateAppScreen/RateAppBox/NotNow");
  EXPECT_EQ(notNow, 1);
  EXPECT_FALSE(Open("RateAppScreen"));
  EXPECT_FALSE(AccessManager::RateApp());

  CommonUI::ShowRateAppScreen([&] { ++notNow; });
  // A star is chosen but not submitted, so the back key must discard it: no rating is stored and
  // the caller's action is not raised a second time.
  ClickStar(3);
  PressBack();
  EXPECT_EQ(notNow, 1);
  EXPECT_FALSE(Open("RateAppScreen"));
  EXPECT_FALSE(AccessManager::RateApp());
}

TEST_F(RateAppTest, NoOrTheBackKeyOnTheMailStepClosesWithTheRatingKept) {
  struct Case {
    const char* name;
    bool backKey;
  };
  for (const Case& c : {Case{"No", false}, Case{"back key", true}}) {
    SCOPED_TRACE(c.name);
    AccessManager::SetRateApp(false);
    CommonUI::ShowRateAppScreen(nullptr);
    ClickStar(2);
    Submit();
    ASSERT_TRUE(Open("RateAppScreen/SendEmailBox"));
    if (c.backKey) {
      PressBack();
    } else {
      Click("RateAppScreen/SendEmailBox/No");
    }
    EXPECT_FALSE(Open("RateAppScreen"));
    EXPECT_TRUE(AccessManager::RateApp());
    // The device's list is not cleared between the two cases, because neither way of leaving may
    // open an address.
    EXPECT_TRUE(Device().OpenedUrls().empty());
  }
}

TEST_F(RateAppTest, TheTemplatesOwnAddressWinsOverThePublishersSupportMail) {
  EXPECT_EQ(Screen().MailAddress(), "support@longshot-games.example");
  std::vector<std::shared_ptr<engine::Entity>> roots;
  ASSERT_TRUE(engine::LoadContentText(*rt,
                                      R"({"name": "Rate", "components": [{"type": "RateAppScreen",
                                                "mailAddress": "team@example.org"}]})",
                                      "rate", nullptr, roots));
  // The address is read from the loaded template directly, without instantiating it or running a
  // frame, so the content's own value must be there right after loading.
  EXPECT_EQ(roots[0]->GetComponent<RateAppScreen>()->MailAddress(), "team@example.org");
}

}  // namespace
