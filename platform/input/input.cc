/*
 * Turns fed input events into state that holds still for a whole frame. The feed methods at the
 * end check their arguments and append to pending_, claiming and lifting finger ids in fingers_ at
 * once. ReadInput then clears last frame's down and up bits, drops finished touches, plays the
 * queue in order through Apply and works out how far each touch moved. The queries in between read
 * only keys_, mouse_ and touches_, so an event fed in mid-frame shows up after the next ReadInput.
 * Virtual buttons keep no state of their own: they combine the bits of their bound keys and mouse
 * button at each query.
 */
#include "platform/input/input.h"

#include <algorithm>

#include "platform/core/log.h"

namespace engine {
namespace {

// A second tap counts as a repeat within this time and distance of the last one.
constexpr double kTapInterval = 0.5;
constexpr float kTapRadius = 40;

}  // namespace

Input::Input(Runtime& runtime) : runtime_(runtime) {
  pending_.reserve(64);
  deferred_.reserve(64);
  touches_.reserve(10);
  previousPositions_.reserve(10);
  // Sources left as KeyCode::None or -1 fail the range checks in KeyBit and MouseBit, so they read
  // as not held.
  bindings_ = {
      {"Fire1", KeyCode::LeftControl, KeyCode::None, 0},
      {"Fire2", KeyCode::LeftAlt, KeyCode::None, 1},
      {"Fire3", KeyCode::LeftShift, KeyCode::None, 2},
      {"Jump", KeyCode::Space, KeyCode::None, -1},
      {"Submit", KeyCode::Return, KeyCode::Space, -1},
      {"Cancel", KeyCode::Escape, KeyCode::None, -1},
  };
}

// ---------------------------------------------------------------------------
// The frame's state
// ---------------------------------------------------------------------------
void Input::Press(unsigned char& state) {
  // A press of something already held sets no second kDown, so repeated key-down events do not
  // look like new presses.
  if (!(state & kHeld)) state |= kHeld | kDown;
}

void Input::Release(unsigned char& state) {
  // A release of something not held leaves no kUp, which ReleaseAll relies on. Pressed and
  // released within one queue, a key goes 0, 3 (held and down), 6 (down and up).
  if (state & kHeld) {
    state &= static_cast<unsigned char>(~kHeld);
    state |= kUp;
  }
}

void Input::ReadInput(Runtime&) {
  const double now = runtime_.GetTime().realtimeSinceStartup;
  // Drops the down and up bits of the last frame and keeps the held one: 3 becomes 1, 6 becomes 0.
  // This has to come before the queue is applied, or the new edges would be lost.
  for (auto& k : keys_) k &= kHeld;
  for (auto& m : mouse_) m &= kHeld;
  scrollDelta_ = {0, 0};

  // Touches that ended last frame are gone; the rest start out still.
  for (size_t i = touches_.size(); i-- > 0;) {
    // Erased before the queue is applied, because the id of an ended touch is already free and a
    // new TouchDown with the same id may be waiting. Walking backward keeps the indexes still to
    // visit valid, and both vectors lose the same index to stay parallel.
    if (touches_[i].phase == TouchPhase::Ended || touches_[i].phase == TouchPhase::Canceled) {
      touches_.erase(touches_.begin() + static_cast<std::ptrdiff_t>(i));
      previousPositions_.erase(previousPositions_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (size_t i = 0; i < touches_.size(); ++i) {
    previousPositions_[i] = touches_[i].position;
    touches_[i].phase = TouchPhase::Stationary;
  }

  // A touch shows one phase a frame: a finger lifted in the frame it went down
  // ends in the next frame, and whatever was fed for it after that waits too.
  deferred_.clear();
  deferredFingers_.clear();
  for (const Event& e : pending_) {
    bool touch = e.kind == EventKind::TouchDown || e.kind == EventKind::TouchMove ||
                 e.kind == EventKind::TouchUp || e.kind == EventKind::TouchCancel;
    if (touch && std::find(deferredFingers_.begin(), deferredFingers_.end(), e.code) !=
                     deferredFingers_.end()) {
      deferred_.push_back(e);
      continue;
    }
    // Only the lift or cancel of a touch that is still Began is turned down here; mouse, key and
    // scroll events are applied in the frame that reads them.
    if (!Apply(e, now)) {
      deferred_.push_back(e);
      if (touch) deferredFingers_.push_back(e.code);
    }
  }
  // The waiting events become the head of the next queue, ahead of whatever is fed before the next
  // frame.
  pending_.swap(deferred_);
  deferred_.clear();

  for (size_t i = 0; i < touches_.size(); ++i) {
    Touch& t = touches_[i];
    // A touch that began this frame keeps a zero delta, even if a move in the same queue has
    // already shifted its position.
    if (t.phase == TouchPhase::Began) continue;
    t.deltaPosition = t.position - previousPositions_[i];
    // Judged by the net change over the frame: a finger that goes from x 10 to 15 and back to 10
    // stays Stationary.
    if (t.phase == TouchPhase::Stationary && t.deltaPosition != Vec2(0, 0))
      t.phase = TouchPhase::Moved;
    // Reported as ended this frame: the id may be given to the next finger.
    if ((t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) &&
        t.fingerId < static_cast<int>(fingers_.size()))
      fingers_[t.fingerId] = Finger::Free;
  }
}

void Input::AppFocus(Runtime&, bool focused) {
  // The releases are queued, so what was held still reads as held until the next ReadInput.
  if (!focused) ReleaseAll();
}

bool Input::Apply(const Event& e, double now) {
  switch (e.kind) {
    case EventKind::MousePress:
      mousePosition_ = e.position;
      Press(mouse_[e.code]);
      return true;
    case EventKind::MouseMove:
      mousePosition_ = e.position;
      return true;
    case EventKind::MouseRelease:
      mousePosition_ = e.position;
      Release(mouse_[e.code]);
      return true;
    case EventKind::Scroll:
      scrollDelta_ += e.position;
      return true;
    case EventKind::KeyDown:
      Press(keys_[e.code]);
      return true;
    case EventKind::KeyUp:
      Release(keys_[e.code]);
      return true;
    case EventKind::TouchDown: {
      Touch t;
      t.fingerId = e.code;
      t.position = e.position;
      t.phase = TouchPhase::Began;
      // The gap runs from the last lift to this press, both in the time of the ReadInput that
      // applied them. After a single tap lifted at 10.0 s, a press at 10.3 s and 20 pixels away
      // counts 2; at 10.6 s it counts 1 again.
      bool repeat = now - lastTapTime_ <= kTapInterval &&
                    glm::distance(e.position, lastTapPosition_) <= kTapRadius;
      t.tapCount = repeat ? lastTapCount_ + 1 : 1;
      touches_.push_back(t);
      previousPositions_.push_back(e.position);
      // While one finger acts as the mouse no other takes over. Once it lifts, the next finger to
      // go down does, not one that is already down.
      if (simulateMouseWithTouches && mouseFinger_ < 0) {
        mouseFinger_ = e.code;
        mousePosition_ = e.position;
        Press(mouse_[0]);
      }
      return true;
    }
    case EventKind::TouchMove: {
      Touch* t = FindTouch(e.code);
      if (t == nullptr || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)
        return true;
      t->position = e.position;
      if (e.code == mouseFinger_) mousePosition_ = e.position;
      return true;
    }
    case EventKind::TouchUp:
    case EventKind::TouchCancel: {
      Touch* t = FindTouch(e.code);
      if (t == nullptr) return true;
      // Must stay ahead of any change to the touch or the mouse, since the same event is applied
      // again in full next frame.
      if (t->phase == TouchPhase::Began) return false;
      bool cancel = e.kind == EventKind::TouchCancel;
      // A cancel event carries no position of its own; copying its zero vector would make the
      // touch jump to the corner.
      if (!cancel) t->position = e.position;
      t->phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
      // A cancelled touch is not a tap, so the next press is still compared with the last real
      // lift.
      if (!cancel) {
        lastTapTime_ = now;
        lastTapPosition_ = e.position;
        lastTapCount_ = t->tapCount;
      }
      if (e.code == mouseFinger_) {
        mouseFinger_ = -1;
        // Taken from the touch and not the event, so that it is right for a cancel too.
        mousePosition_ = t->position;
        Release(mouse_[0]);
      }
      return true;
    }
  }
  return true;
}

Touch* Input::FindTouch(int fingerId) {
  for (Touch& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

const Touch& Input::GetTouch(int index) const {
  // Static, so the returned reference outlives the call. A reference to a real touch is good only
  // until the next ReadInput, which may erase or add touches.
  static const Touch none;
  if (index < 0 || index >= TouchCount()) {
    Log::Error("Input.GetTouch: index " + std::to_string(index) + " is out of range (" +
               std::to_string(TouchCount()) + " touches)");
    return none;
  }
  return touches_[static_cast<size_t>(index)];
}

bool Input::AnyKey() const {
  for (unsigned char k : keys_)
    if (k & kHeld) return true;
  for (unsigned char m : mouse_)
    if (m & kHeld) return true;
  return false;
}

bool Input::AnyKeyDown() const {
  for (unsigned char k : keys_)
    if (k & kDown) return true;
  for (unsigned char m : mouse_)
    if (m & kDown) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Names and virtual buttons
// ---------------------------------------------------------------------------
KeyCode Input::NamedKey(std::string_view name) {
  // An unknown name comes back as KeyCode::None, which KeyBit answers with false, so the callers
  // need no check.
  KeyCode key = KeyFromName(name);
  if (key == KeyCode::None) {
    std::string id = "key:" + std::string(name);
    // insert reports true only for a new entry, which limits the log to one line per name. The
    // "key:" prefix keeps a key apart from a virtual button of the same name.
    if (warned_.insert(id).second) Log::Error("Input: no key is named '" + std::string(name) + "'");
  }
  return key;
}

bool Input::GetKeyDown(std::string_view name) {
  return GetKeyDown(NamedKey(name));
}
bool Input::GetKey(std::string_view name) {
  return GetKey(NamedKey(name));
}
bool Input::GetKeyUp(std::string_view name) {
  return GetKeyUp(NamedKey(name));
}

// Matches the exact name, letter case included. The pointer leads into bindings_, so it must not
// be kept across SetButtonBinding.
const ButtonBinding* Input::FindBinding(std::string_view name) {
  for (const ButtonBinding& b : bindings_)
    if (b.name == name) return &b;
  std::string id = "button:" + std::string(name);
  if (warned_.insert(id).second)
    Log::Error("Input: no virtual button is named '" + std::string(name) + "'");
  return nullptr;
}

bool Input::ButtonBit(std::string_view name, unsigned char bit) {
  const ButtonBinding* b = FindBinding(name);
  if (b == nullptr) return false;
  auto any = [&](unsigned char want) {
    return KeyBit(b->key, want) || KeyBit(b->altKey, want) || MouseBit(b->mouseButton, want);
  };
  // Up only once no source is held any more.
  if (bit == kUp) return any(kUp) && !any(kHeld);
  return any(bit);
}

bool Input::GetButtonDown(std::string_view name) {
  return ButtonBit(name, kDown);
}
bool Input::GetButton(std::string_view name) {
  return ButtonBit(name, kHeld);
}
bool Input::GetButtonUp(std::string_view name) {
  return ButtonBit(name, kUp);
}

void Input::SetButtonBinding(ButtonBinding binding) {
  // Replacing in place keeps names unique, so FindBinding can stop at its first match.
  for (ButtonBinding& b : bindings_) {
    if (b.name == binding.name) {
      b = std::move(binding);
      return;
    }
  }
  bindings_.push_back(std::move(binding));
}

// ---------------------------------------------------------------------------
// Feed
// ---------------------------------------------------------------------------
namespace {
// Checked while feeding because Apply uses the code as an index into mouse_ without looking again.
bool ValidButton(int button, const char* call) {
  if (button >= 0 && button < Input::kMouseButtons) return true;
  Log::Error(std::string("Input.") + call + ": mouse button " + std::to_string(button) +
             " does not exist (0 to 2)");
  return false;
}
// Guards the index into keys_ in the same way, and also rejects 0, which is KeyCode::None.
bool ValidKey(KeyCode key, const char* call) {
  int i = static_cast<int>(key);
  if (i > 0 && i < static_cast<int>(KeyCode::Count)) return true;
  Log::Error(std::string("Input.") + call + ": key code " + std::to_string(i) + " is not a key");
  return false;
}
}  // namespace

void Input::PressMouse(int button, Vec2 position) {
  if (ValidButton(button, "PressMouse"))
    pending_.push_back({EventKind::MousePress, button, position});
}

void Input::MoveMouse(Vec2 position) {
  pending_.push_back({EventKind::MouseMove, 0, position});
}

void Input::ReleaseMouse(int button, Vec2 position) {
  if (ValidButton(button, "ReleaseMouse"))
    pending_.push_back({EventKind::MouseRelease, button, position});
}

void Input::ScrollMouse(Vec2 delta) {
  pending_.push_back({EventKind::Scroll, 0, delta});
}

// False for an id out of range, so the -1 of an ignored finger can be passed on to the other touch
// calls, which then queue nothing.
bool Input::FingerIs(int fingerId, Finger state) const {
  return fingerId >= 0 && fingerId < static_cast<int>(fingers_.size()) &&
         fingers_[static_cast<size_t>(fingerId)] == state;
}

int Input::TouchDown(Vec2 position) {
  // A lifted finger still counts here until ReadInput has reported its end, so with multi-touch
  // off a new finger may be refused for that long.
  if (!multiTouchEnabled &&
      std::any_of(fingers_.begin(), fingers_.end(), [](Finger f) { return f != Finger::Free; }))
    return -1;
  // Takes the lowest free id: with 0 and 2 down and 1 free, the new finger gets 1. The table grows
  // only when no id is free.
  size_t id = 0;
  while (id < fingers_.size() && fingers_[id] != Finger::Free) ++id;
  if (id == fingers_.size()) fingers_.push_back(Finger::Free);
  fingers_[id] = Finger::Down;
  pending_.push_back({EventKind::TouchDown, static_cast<int>(id), position});
  return static_cast<int>(id);
}

void Input::TouchMove(int fingerId, Vec2 position) {
  if (!FingerIs(fingerId, Finger::Down)) {
    Log::Warning("Input.TouchMove: finger " + std::to_string(fingerId) + " is not down");
    return;
  }
  pending_.push_back({EventKind::TouchMove, fingerId, position});
}

void Input::TouchUp(int fingerId, Vec2 position) {
  if (!FingerIs(fingerId, Finger::Down)) {
    Log::Warning("Input.TouchUp: finger " + std::to_string(fingerId) + " is not down");
    return;
  }
  // Lifted and not yet Free: further moves are rejected, and the id cannot go to a new finger
  // while its end is still queued.
  fingers_[static_cast<size_t>(fingerId)] = Finger::Lifted;
  pending_.push_back({EventKind::TouchUp, fingerId, position});
}

void Input::TouchCancel(int fingerId) {
  if (!FingerIs(fingerId, Finger::Down)) return;
  fingers_[static_cast<size_t>(fingerId)] = Finger::Lifted;
  // It ends where it last was.
  pending_.push_back({EventKind::TouchCancel, fingerId, {}});
}

void Input::KeyDown(KeyCode key) {
  if (ValidKey(key, "KeyDown")) pending_.push_back({EventKind::KeyDown, static_cast<int>(key), {}});
}

void Input::KeyUp(KeyCode key) {
  if (ValidKey(key, "KeyUp")) pending_.push_back({EventKind::KeyUp, static_cast<int>(key), {}});
}

// Queues releases for everything without asking what is held, because a press may still be waiting
// in pending_; releases queued behind it undo that one too.
void Input::ReleaseAll() {
  for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
    pending_.push_back({EventKind::KeyUp, k, {}});
  // Applying a release writes mousePosition_, so the event has to carry the current position.
  for (int b = 0; b < kMouseButtons; ++b)
    pending_.push_back({EventKind::MouseRelease, b, mousePosition_});
  for (size_t id = 0; id < fingers_.size(); ++id)
    if (fingers_[id] == Finger::Down) TouchCancel(static_cast<int>(id));
}

}  // namespace engine
