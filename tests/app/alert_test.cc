// The shot's alert on the real content, headless at 540 x 960: it stands clear of every target
// on the screen while it shows, and a Chinese device reads the kill alerts in Chinese.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/real_game_test.h"
#include "camera/camera_behaviour.h"
#include "gameplay/game_text.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/text_behaviour.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/device/locale.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "spine/framework.h"

using namespace kit;
using namespace sniper;

namespace longshot {
namespace {

using engine::Vec2;
using engine::Vec3;

struct ScreenBox {
  Vec2 min{1e9f}, max{-1e9f};
  void Add(Vec2 p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  bool Overlaps(const ScreenBox& o) const {
    return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
  }
  bool Empty() const { return min.x > max.x; }
};

class AlertTest : public RealGameTest {
 protected:
  engine::Entity& AlertEntity() { return InterfaceEventListener::This->m_alert->GetEntity(); }
  bool AlertShown() { return AlertEntity().IsActiveInHierarchy(); }
  std::string AlertText() { return InterfaceEventListener::This->m_alert->Text()->GetText(); }

  // The alert's box in screen pixels, at its full size (it pops in from nothing).
  ScreenBox AlertBox() {
    engine::RectTransform& rect = *AlertEntity().GetRectTransform();
    const engine::Canvas* canvas = AlertEntity().GetComponentInParent<engine::Canvas>();
    const engine::Rect r = rect.GetRect();
    const Vec3 scale = rect.GetLocalScale();
    rect.SetLocalScale(Vec3(1));
    ScreenBox box;
    for (Vec2 corner : {r.Min(), r.Max(), Vec2(r.x, r.y + r.height), Vec2(r.x + r.width, r.y)})
      box.Add(Vec2(canvas->WorldToScreenPoint(rect.TransformPoint(Vec3(corner, 0)))));
    rect.SetLocalScale(scale);
    return box;
  }
  // What the target's drawn parts cover on the screen; empty when any of it is behind the view.
  static ScreenBox TargetBox(HumanBehaviour& human) {
    const engine::Camera* lens = Framework::Camera()->Get();
    ScreenBox box;
    for (engine::Renderer* r : human.GetEntity().GetComponentsInChildren<engine::Renderer>()) {
      const engine::Bounds b = r->GetBounds();
      for (int i = 0; i < 8; ++i) {
        const Vec3 corner =
            b.center + b.extents * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        const Vec3 p = lens->WorldToScreenPoint(corner);
        if (p.z <= 0) return {};
        box.Add(Vec2(p));
      }
    }
    return box;
  }
};

// Through a miss and every kill of the first stage, in every frame the alert shows, its box
// covers no part of any target still standing or falling.
TEST_F(AlertTest, TheAlertStandsClearOfEveryTarget) {
  StartAndWaitForTheStage(0);
  Seconds(1);
  const Vec3 eye = Framework::Camera()->GetRawCameraTransform()->GetPosition();
  ShootAt(eye + Vec3(0, 30, 5));
  // The look into the sky lies outside the stage's boundary, where no drag could aim.
  PlayerController::Reset();
  int shownFrames = 0, overlaps = 0;
  auto check = [&] {
    if (!AlertShown()) return;
    ++shownFrames;
    const ScreenBox alert = AlertBox();
    for (auto& h : HumanBehaviour::Humans) {
      if (!h || !h->IsActive()) continue;
      const ScreenBox target = TargetBox(*h);
      if (target.Empty() || !alert.Overlaps(target)) continue;
      if (++overlaps <= 5)
        ADD_FAILURE() << "\"" << AlertText() << "\" (" << alert.min.y << " to " << alert.max.y
                      << " px up) over " << h->GetEntity().GetPath() << " (" << target.min.y
                      << " to " << target.max.y << ")";
    }
  };
  for (int i = 0; i < 60; ++i) {
    rt->Step();
    check();
  }
  bot->Configure(*ParseBotPlan("perfect"), 7);
  for (int i = 0; i < 90 * 60 && !InterfaceEventListener::IsSuccess(); ++i) {
    rt->Step();
    check();
  }
  ASSERT_TRUE(InterfaceEventListener::IsSuccess());
  EXPECT_GT(shownFrames, 60) << "the alerts showed";
  EXPECT_EQ(overlaps, 0);
}

// On a device set to Chinese every kill alert (a headshot's included) is one of the Chinese
// texts for it, through a stage the bot clears.
TEST_F(AlertTest, AChineseDeviceReadsTheKillAlertsInChinese) {
  rt->Service<engine::UserLocale>().SetName("zh_CN.UTF-8");
  StartAndWaitForTheStage(0);
  Seconds(1);
  std::set<std::string> kills;
  for (const char* key : {"alert.kill", "alert.headshot"})
    for (std::string_view text : GameText::Texts(key, GameText::Language::Chinese))
      kills.emplace(text);
  ASSERT_FALSE(kills.empty());
  for (const std::string& text : kills)
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }))
        << "\"" << text << "\" is not Chinese";
  // Each alert as it comes up, and the kills there were.
  std::vector<std::string> seen;
  const int living = HumanBehaviour::GetLifes();
  ASSERT_GT(living, 0);
  bot->Configure(*ParseBotPlan("perfect"), 7);
  bool wasShown = false;
  for (int i = 0; i < 90 * 60 && !InterfaceEventListener::IsSuccess(); ++i) {
    rt->Step();
    const bool shown = AlertShown();
    if (shown && !wasShown) seen.push_back(AlertText());
    wasShown = shown;
  }
  ASSERT_TRUE(InterfaceEventListener::IsSuccess());
  EXPECT_EQ(HumanBehaviour::GetLifes(), 0);
  // An alert may still show when the next kill comes, and the last is hidden under the banner.
  EXPECT_GE(static_cast<int>(seen.size()), living / 2);
  for (const std::string& text : seen) EXPECT_TRUE(kills.count(text)) << "\"" << text << "\"";
}

}  // namespace
}  // namespace longshot
