#include "input/proc_behaviour.h"

#include <deque>

#include <vector>

#include "camera/camera_behaviour.h"
#include "framework/platform.h"
#include "input/touch_behaviour.h"
#include "input/touch_interface.h"
#include "input/user_interface.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"

namespace sniper {

namespace {

bool SamePoint(engine::Vec2 a, engine::Vec2 b) {
  const engine::Vec2 d = a - b;
  return glm::dot(d, d) < 9.9999994e-11f;
}

bool AtOrigin(engine::Vec2 p) {
  return SamePoint(p, {0, 0});
}

// Offers an event to the handlers in registration order until one takes it. A
// copy of the list is walked, so a handler that registers or unregisters
// another (by creating or destroying it) during the offer cannot break the walk;
// a handler gone meanwhile is skipped.
// The copies live in a small pool, one per nesting level, so a steady frame
// allocates nothing.
template <class Offer>
void OfferToHandlers(Offer offer) {
  static std::deque<std::vector<engine::Ref<TouchBehaviour>>> pool;
  static size_t depth = 0;
  if (pool.size() <= depth) pool.resize(depth + 1);
  std::vector<engine::Ref<TouchBehaviour>>& handlers = pool[depth];
  handlers.assign(TouchBehaviour::Behaviours.begin(), TouchBehaviour::Behaviours.end());
  ++depth;
  struct Leave {
    ~Leave() { --depth; }
  } leave;
  for (size_t i = 0; i < handlers.size(); ++i) {
    TouchBehaviour* handler = handlers[i].Get();
    if (handler != nullptr && offer(*handler)) break;
  }
  pool[depth - 1].clear();
}

}  // namespace

void ProcBehaviour::OnCreate() {
  // Also reached lazily through the cache accessors; the table is made once.
  if (tableMade_) return;
  tableMade_ = true;
  TouchInterface::Create();
}

void ProcBehaviour::OnUpdate() {
  if (!UserInterface::active) return;
  // Keeps this frame's records alive should a handler remake the table.
  tableHold_.assign(TouchInterface::touch.begin(), TouchInterface::touch.end());
  engine::Input& input = GetRuntime().Service<engine::Input>();
  if (!Platform::IsDesktop()) {
    for (const engine::Touch& t : input.Touches()) {
      tagTouch* slot = TouchInterface::GetTouch(t.fingerId);
      if (slot == nullptr) continue;
      switch (t.phase) {
        case engine::TouchPhase::Began:
          slot->is_push = true;
          slot->position = t.position;
          ReportDown(t.position, *slot);
          break;
        case engine::TouchPhase::Moved:
          slot->position = t.position;
          ReportMove(t.position, *slot);
          break;
        case engine::TouchPhase::Ended:
          slot->is_push = false;
          slot->position = t.position;
          ReportUp(t.position, *slot);
          break;
        case engine::TouchPhase::Canceled:
          // No release is offered (no shot on a system cancel), but the finger
          // is no longer down for anything that follows the slot.
          slot->is_push = false;
          break;
        case engine::TouchPhase::Stationary:
          break;
      }
    }
    return;
  }
  for (int button = 0; button < engine::Input::kMouseButtons; ++button) Touch(button);
}

void ProcBehaviour::Touch(int touchIndex) {
  tagTouch* slot = TouchInterface::GetTouch(touchIndex);
  if (slot == nullptr) return;
  engine::Input& input = GetRuntime().Service<engine::Input>();
  const engine::Vec2 mouse = input.MousePosition();
  if (input.GetMouseButtonDown(touchIndex)) {
    slot->is_push = true;
    slot->position = mouse;
    ReportDown(mouse, *slot);
  }
  if (input.GetMouseButton(touchIndex)) {
    slot->position = mouse;
    ReportMove(mouse, *slot);
  }
  if (input.GetMouseButtonUp(touchIndex)) {
    slot->is_push = false;
    slot->position = mouse;
    ReportUp(mouse, *slot);
  } else if (slot->is_push && !input.GetMouseButton(touchIndex)) {
    // A release the app did not see (outside the window, or while the gate was closed).
    slot->is_push = false;
    ReportUp(mouse, *slot);
  }
}

void ProcBehaviour::ReportDown(engine::Vec2 point, tagTouch& slot) {
  slot.Reset();
  slot.point = point;
  slot.start = point;
  slot.length = 0;
  OfferToHandlers([&](TouchBehaviour& h) { return h.ONTOUCHDOWN(point, &slot); });
}

void ProcBehaviour::ReportMove(engine::Vec2 point, tagTouch& slot) {
  if (SamePoint(point, slot.point)) return;
  CameraBehaviour::Ray(point);
  if (!AtOrigin(slot.point)) slot.length += glm::distance(slot.point, point);
  OfferToHandlers([&](TouchBehaviour& h) { return h.ONDRAG(point, &slot); });
  slot.point = point;
}

void ProcBehaviour::ReportUp(engine::Vec2 point, tagTouch& slot) {
  if (!AtOrigin(slot.point)) slot.length += glm::distance(slot.point, point);
  OfferToHandlers([&](TouchBehaviour& h) { return h.ONTOUCHUP(point, &slot); });
  slot.Reset();
}

}  // namespace sniper
