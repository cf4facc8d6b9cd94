// The guides about the view on the real content, headless at 540 x 960: the edge arrows for the
// living targets outside the view, the "lower" band and its gesture, the drag acceleration and
// the hint that turns the view.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "app/real_game_test.h"
#include "camera/camera_behaviour.h"
#include "framework/screen_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/player_controller.h"
#include "gameplay/scope_guides.h"
#include "gameplay/take_screenshot.h"
#include "gameplay/text_behaviour.h"
#include "input/touch_interface.h"
#include "kit/ui/common_ui.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/device/locale.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "spine/framework.h"

using namespace kit;
using namespace sniper;

namespace longshot {
namespace {

using engine::Vec2;
using engine::Vec3;

class ScopeGuidesTest : public RealGameTest {
 protected:
  void Boot(int stage = 1) {
    StartAndWaitForTheStage(stage);
    Seconds(1);
    controller = PlayerController::This.Get();
    ASSERT_NE(controller, nullptr);
    raw = Framework::Camera()->GetRawCameraTransform();
    lens = Framework::Camera()->Get();
  }
  engine::Input& input() { return rt->Service<engine::Input>(); }
  void Press(Vec2 at) {
    input().PressMouse(0, at);
    mouse = at;
    Seconds(0.5);
  }
  // A stroke of `by` pixels over `frames` frames, then the view settles.
  void Stroke(Vec2 by, int frames) {
    for (int i = 0; i < frames; ++i) {
      mouse += by / static_cast<float>(frames);
      input().MoveMouse(mouse);
      rt->Step();
    }
    Seconds(0.3);
  }
  float Yaw() { return raw->GetLocalEulerAngles().y; }
  static float Turned(float from, float to) {
    float d = to - from;
    return d - 360 * std::round(d / 360);
  }
  bool Scoped() {
    auto* ui = InterfaceEventListener::This.Get();
    return ui != nullptr && ui->m_scope && ui->m_scope->IsActiveInHierarchy();
  }
  PlayerController* controller = nullptr;
  engine::Transform* raw = nullptr;
  engine::Camera* lens = nullptr;
  Vec2 mouse{0, 0};
};

TEST_F(ScopeGuidesTest, AnArrowPointsToEveryLivingTargetOutsideTheView) {
  Boot();
  ScopeGuides* guides = ScopeGuides::This.Get();
  ASSERT_NE(guides, nullptr);
  // One target far to the right of the view, one behind the player.
  auto& humans = HumanBehaviour::Humans;
  ASSERT_GE(humans.size(), 3u);
  const Vec3 eye = raw->GetPosition();
  humans[0]->GetTransform().SetPosition(eye + raw->Right() * 60.0f + raw->Forward() * 10.0f);
  humans[1]->GetTransform().SetPosition(eye - raw->Forward() * 30.0f);
  Seconds(0.1);
  auto pointsTo = [&](HumanBehaviour* h) -> engine::Entity* {
    for (engine::Entity* a : guides->ShownArrows())
      if (guides->ArrowTarget(a) == h) return a;
    return nullptr;
  };
  engine::Entity* right = pointsTo(humans[0].Get());
  ASSERT_NE(right, nullptr) << "no arrow for the target off to the right";
  EXPECT_NE(pointsTo(humans[1].Get()), nullptr) << "no arrow for the target behind";
  for (size_t i = 2; i < humans.size(); ++i) {
    const Vec3 p = lens->WorldToScreenPoint(humans[i]->GetHipsPosition());
    if (p.z > 0 && p.x >= 0 && p.x <= 540 && p.y >= 0 && p.y <= 960) {
      EXPECT_EQ(pointsTo(humans[i].Get()), nullptr) << "an arrow for a target in view";
    }
  }
  // At the right edge, pointing right (the arrow's glyph points up, turned by -90 degrees).
  EXPECT_GT(right->GetRectTransform()->GetAnchoredPosition().x, 300);
  EXPECT_NEAR(right->GetTransform().GetLocalEulerAngles().z, 270, 20);

  // Through the scope the view is narrower: a target just outside it gets its arrow too.
  Press({270, 480});
  ASSERT_TRUE(Scoped());
  size_t outside = 0;
  for (auto& h : humans) {
    const Vec3 p = lens->WorldToScreenPoint(h->GetHipsPosition());
    if (h->IsLife() && !(p.z > 0 && p.x >= 0 && p.x <= 540 && p.y >= 0 && p.y <= 960)) ++outside;
  }
  EXPECT_GT(outside, 2u);
  EXPECT_EQ(guides->ShownArrows().size(), outside);

  // A dead target has none.
  humans[0]->Dead();
  Seconds(0.1);
  EXPECT_EQ(pointsTo(humans[0].Get()), nullptr);
}

}  // namespace
}  // namespace longshot

namespace longshot {
namespace {

TEST_F(ScopeGuidesTest, SlowStrokesStayOneToOneAndAFastFlickTurnsFurther) {
  Boot();
  for (auto& h : HumanBehaviour::Humans)
    if (h) h->GetTransform().SetPosition({0, 0, -80});
  Press({270, 330});
  const float s = ScreenBehaviour::GetScreenSize();
  const float oneToOne = controller->fCameraMoveWeight * s * controller->fDragScale;
  // 60 px over a second: a fine stroke.
  float before = Yaw();
  Stroke({60, 0}, 60);
  EXPECT_NEAR(Turned(before, Yaw()), 60 * oneToOne, 0.01f);
  // 150 px in 5 frames (1800 px a second): a flick turns the view at least twice as far.
  before = Yaw();
  Stroke({150, 0}, 5);
  EXPECT_GT(Turned(before, Yaw()), 2 * 150 * oneToOne);
  // The curve itself: flat, then a smooth rise to its top.
  EXPECT_FLOAT_EQ(controller->DragGain(0), 1);
  EXPECT_FLOAT_EQ(controller->DragGain(controller->fAccelSlowSpeed), 1);
  EXPECT_FLOAT_EQ(controller->DragGain(controller->fAccelFastSpeed), controller->fAccelMax);
  EXPECT_FLOAT_EQ(controller->DragGain(1e6f), controller->fAccelMax);
}

TEST_F(ScopeGuidesTest, ReleasingInTheLowerBandLowersTheScopeWithoutAShot) {
  Boot();
  const int bullets = PlayerBehaviour::Lifes();
  Press({270, 480});
  ASSERT_TRUE(Scoped());
  ASSERT_TRUE(ScopeGuides::This->LowerBand()->IsActiveInHierarchy()) << "the band shows";
  Stroke({200, 0}, 40);
  // Down into the band, where the band lights up and a drag no longer aims.
  Stroke({0, -440}, 10);
  EXPECT_TRUE(PlayerController::WouldLower());
  const engine::Quat aimed = raw->GetLocalRotation();
  Stroke({-150, 0}, 10);
  EXPECT_GT(std::abs(glm::dot(raw->GetLocalRotation(), aimed)), 0.99999f);
  input().ReleaseMouse(0, mouse);
  Seconds(0.8);
  EXPECT_FALSE(Scoped());
  EXPECT_EQ(PlayerBehaviour::Lifes(), bullets) << "no bullet spent";
  EXPECT_NEAR(lens->GetFieldOfView(), controller->rangeZoom.max, 0.01f);
  EXPECT_TRUE(PlayerBehaviour::This->GetEntity().IsActiveSelf()) << "the gun is back";
  // The next press opens where the view was aimed.
  Press({270, 480});
  EXPECT_GT(std::abs(glm::dot(raw->GetLocalRotation(), aimed)), 0.9999f);
  // A press that starts in the band fires as ever when let go there.
  input().ReleaseMouse(0, mouse);
  Seconds(1);
  Press({270, 40});
  ASSERT_TRUE(Scoped());
  input().ReleaseMouse(0, mouse);
  Seconds(1);
  EXPECT_EQ(PlayerBehaviour::Lifes(), bullets - 2);
}

TEST_F(ScopeGuidesTest, AQuickTapLeavesTheViewWideWithTheGunBack) {
  Boot();
  for (int frames : {1, 2}) {
    input().PressMouse(0, {270, 480});
    if (frames == 2) rt->Step();
    input().ReleaseMouse(0, {270, 480});
    Seconds(1.2);
    EXPECT_NEAR(lens->GetFieldOfView(), controller->rangeZoom.max, 0.01f) << frames << " frames";
    EXPECT_FALSE(Scoped());
    EXPECT_TRUE(PlayerBehaviour::This->GetEntity().IsActiveSelf()) << frames << " frames";
  }
}

TEST_F(ScopeGuidesTest, TheHintTurnsTheViewTowardsTheNearestLivingTarget) {
  Boot();
  // A miss brings the hint.
  ShootAt(raw->GetPosition() + engine::Vec3(0, 30, 5));
  Seconds(1);
  ASSERT_NE(ButtonPoint(*rt, "Hint"), std::nullopt);
  HumanBehaviour* nearest = NearestLivingTarget(raw->GetPosition(), raw->Forward());
  ASSERT_NE(nearest, nullptr);
  Tap("Hint");
  Seconds(0.8);
  const Vec3 p = lens->WorldToScreenPoint(nearest->GetHipsPosition());
  EXPECT_NEAR(p.x, 270, 3);
  EXPECT_NEAR(p.y, 480, 3);
}

}  // namespace
}  // namespace longshot

namespace longshot {
namespace {

TEST_F(ScopeGuidesTest, TheAlertIsGoneBeforeTheBannerAndSpeaksTheDevicesLanguage) {
  rt->Service<engine::UserLocale>().SetName("zh_CN.UTF-8");
  Boot();
  auto* ui = InterfaceEventListener::This.Get();
  ShootAt(raw->GetPosition() + engine::Vec3(0, 30, 5));
  ASSERT_TRUE(ui->m_alert->GetEntity().IsActiveInHierarchy());
  EXPECT_EQ(ui->m_alert->Text()->GetText(), "未命中..");
  Seconds(1);
  // The test's look into the sky lies outside the stage's boundary, where no drag could aim.
  PlayerController::Reset();
  rt->Service<engine::UserLocale>().SetName("de_DE.UTF-8");
  // The bot clears the stage: the last kill's alert must not show under STAGE CLEAR.
  bot->Configure(*ParseBotPlan("perfect"), 7);
  bool bannerWithAlert = false, banner = false, english = false;
  for (int i = 0; i < 60 * 60 && !banner; ++i) {
    rt->Step();
    banner = InterfaceEventListener::IsSuccess();
    bannerWithAlert |= banner && ui->m_alert->GetEntity().IsActiveInHierarchy();
    const std::string alert = ui->m_alert->Text()->GetText();
    english |=
        alert == "NICE!" || alert == "GREAT!" || alert == "GOOD SHOT!" || alert == "HEADSHOT";
  }
  EXPECT_TRUE(english) << "English on a German device";
  EXPECT_TRUE(banner);
  EXPECT_FALSE(bannerWithAlert);
}

TEST_F(ScopeGuidesTest, ADialogOverPlayHoldsGameTime) {
  Boot();
  CommonUI::ShowExitScreen();
  Seconds(0.2);
  EXPECT_EQ(rt->GetTime().timeScale, 0);
  const double before = rt->GetTime().time;
  Seconds(0.5);
  EXPECT_EQ(rt->GetTime().time, before) << "the stage stands still beneath the dialog";
  Tap("No");
  Seconds(0.2);
  EXPECT_EQ(rt->GetTime().timeScale, 1);
}

TEST_F(ScopeGuidesTest, ASevenBulletStageShowsSevenSlots) {
  Boot(10);  // the eleventh stage holds 7 bullets
  ASSERT_EQ(PlayerBehaviour::Lifes(), 7);
  auto* ui = InterfaceEventListener::This.Get();
  int slots = 0;
  for (auto& child : ui->m_PlayView->GetTransform().Find("Bullets")->GetEntity().Children())
    if (child->IsActiveInHierarchy() && child->GetName().rfind("Case", 0) == 0) ++slots;
  EXPECT_EQ(slots, 7) << "no spent case before the first shot";
}

// The enemy row's empty slots keep their contrast over any wall: every pixel of a slot's
// rounded backing, the faint figure on it included, is opaque.
TEST_F(ScopeGuidesTest, TheEnemyRowSlotsHaveAnOpaqueBacking) {
  Boot();
  auto* ui = InterfaceEventListener::This.Get();
  int slots = 0;
  for (auto& child : ui->m_PlayView->GetTransform().Find("Enemies")->GetEntity().Children()) {
    if (child->GetName().rfind("Slot", 0) != 0) continue;
    ++slots;
    auto* image = child->GetComponent<engine::Image>();
    ASSERT_TRUE(image != nullptr && image->GetSprite() != nullptr) << child->GetName();
    EXPECT_FLOAT_EQ(image->GetColor().a, 1.0f);
    const engine::Sprite& sprite = *image->GetSprite();
    const engine::Texture2D& texture = *sprite.GetTexture();
    const engine::Rect r = sprite.GetRect();
    int seeThrough = 0;
    // Inside the rounded frame, clear of its corners' curves.
    for (int y = 0; y < static_cast<int>(r.height); ++y) {
      for (int x = 0; x < static_cast<int>(r.width); ++x) {
        const float u = (x + 0.5f) / r.width, v = (y + 0.5f) / r.height;
        if (u < 0.12f || u > 0.88f || v < 0.12f || v > 0.88f) continue;
        const auto c = texture.GetPixel32(static_cast<int>(r.x) + x, static_cast<int>(r.y) + y);
        seeThrough += c.a < 255 ? 1 : 0;
      }
    }
    EXPECT_EQ(seeThrough, 0) << child->GetName() << ": pixels the wall shows through";
  }
  EXPECT_EQ(slots, 5);
}

// F1 writes the screen through the platform's capture into the data folder, says where in the
// log, and flashes the screen from the next frame (out of the picture) for a moment; a capture
// that fails is said as a warning and shows no flash.
TEST_F(ScopeGuidesTest, FOneWritesAFileSaysWhereAndFlashes) {
  Boot();
  std::vector<std::filesystem::path> files;
  bool writes = true;
  TakeScreenshot::SetCapture([&](const std::filesystem::path& file) {
    files.push_back(file);
    return writes;
  });
  TakeScreenshot* shots = nullptr;
  for (int scene = 0; scene < 3 && shots == nullptr; ++scene)
    for (engine::Entity* root : rt->Scenes().GetSceneByBuildIndex(scene).GetRootEntities())
      if (shots == nullptr) shots = root->GetComponentInChildren<TakeScreenshot>();
  ASSERT_NE(shots, nullptr) << "the game scene carries the screenshot key";
  auto pressF1 = [&] {
    input().KeyDown(engine::KeyCode::F1);
    rt->Step();
    input().KeyUp(engine::KeyCode::F1);
  };
  {
    engine::LogCapture log;
    pressF1();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().rfind("screenshot", 0), 0u);
    EXPECT_TRUE(log.Contains(files[0].string())) << "the log names the file";
    EXPECT_EQ(shots->Flash(), nullptr) << "the flash would be in the picture";
    rt->Step();
    ASSERT_NE(shots->Flash(), nullptr);
    EXPECT_TRUE(shots->Flash()->IsActiveInHierarchy());
    Seconds(TakeScreenshot::kFlashTime + 0.1);
    EXPECT_EQ(shots->Flash(), nullptr) << "the flash is over";
  }
  {
    writes = false;
    engine::LogCapture log;
    pressF1();
    rt->Step();
    EXPECT_EQ(files.size(), 2u);
    EXPECT_TRUE(log.Contains("could not write", engine::LogLevel::Warning));
    EXPECT_EQ(shots->Flash(), nullptr);
  }
  TakeScreenshot::SetCapture(nullptr);
}

}  // namespace
}  // namespace longshot
