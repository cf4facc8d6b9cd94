// Shared set-up of the UI tests: a runtime with the UI types, a 540 x 960 screen,
// and helpers that build canvases and elements in code.
#pragma once

#include <gtest/gtest.h>

#include "platform/device/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/image.h"
#include "platform/ui/register.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_system.h"
#include "support/probe.h"

namespace engine::test {

class UiTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    RegisterUiComponents(rt->Types());
    RegisterUiResources(*rt);
    rt->Service<Screen>().SetSize(540, 960);
  }

  Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    Entity* e = Entity::Create(name, /*rect=*/true);
    auto* canvas = e->AddComponent<Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    e->AddComponent<GraphicRaycaster>();
    return canvas;
  }

  // A rectangle under `parent` with equal anchors at `anchor`, centred pivot.
  static RectTransform& MakeRect(const std::string& name, Transform& parent, Vec2 anchor, Vec2 size,
                                 Vec2 position = {0, 0}) {
    Entity* e = Entity::Create(name, &parent, /*rect=*/true);
    RectTransform& r = *e->GetRectTransform();
    r.SetAnchorMin(anchor);
    r.SetAnchorMax(anchor);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(position);
    return r;
  }

  // An image element (a raycast target) centred at `position` from the parent's centre.
  static Image* MakeImage(const std::string& name, Transform& parent, Vec2 position, Vec2 size) {
    RectTransform& r = MakeRect(name, parent, {0.5f, 0.5f}, size, position);
    return r.GetEntity().AddComponent<Image>();
  }

  EventSystem* MakeEventSystem() {
    return Entity::Create("EventSystem")->AddComponent<EventSystem>();
  }

  // Presses and releases through the pointer feed, one frame each.
  void Tap(Vec2 down, Vec2 up, int pointer = kPointerMouseLeft) {
    UiInput::Of(*rt).Press(pointer, down);
    rt->Step();
    UiInput::Of(*rt).Release(pointer, up);
    rt->Step();
  }

  std::vector<std::string> HitNames(Vec2 point) {
    std::vector<RaycastResult> hits;
    UiSystem::Of(*rt).RaycastAll(point, hits);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.entity->GetName());
    return names;
  }
};

// Corners of a rectangle in world space (for overlay canvases: screen pixels).
inline Rect WorldRect(const RectTransform& r) {
  Rect local = r.GetRect();
  Vec3 a = r.TransformPoint(Vec3(local.Min(), 0));
  Vec3 b = r.TransformPoint(Vec3(local.Max(), 0));
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

}  // namespace engine::test
