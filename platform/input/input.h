// Input: this frame's touches, mouse buttons, keys and virtual buttons (a
// service). The backend, tests and the bot feed events at any time; the
// ReadInput hook at the start of each frame turns what was fed since the last
// frame into the state every reader sees during the frame.
#pragma once

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/runtime.h"
#include "platform/input/key_code.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  // The lowest id free when the finger went down; reused after its release.
  int fingerId = -1;
  // Pixels from the bottom-left corner.
  Vec2 position{0, 0};
  // Since the previous frame.
  Vec2 deltaPosition{0, 0};
  TouchPhase phase = TouchPhase::Canceled;
  // 1 for a single tap, 2 for a second quick tap near the first, ...
  int tapCount = 0;
};

// A virtual button held while any of its sources is held.
struct ButtonBinding {
  std::string name;
  KeyCode key = KeyCode::None;
  KeyCode altKey = KeyCode::None;
  int mouseButton = -1;  // -1: none
};

class Input : public Subsystem {
 public:
  SubsystemOrder Order() const override { return SubsystemOrder::Input; }
  static constexpr int kMouseButtons = 3;

  explicit Input(Runtime& runtime);

  void ReadInput(Runtime&) override;
  // Losing focus lets go of everything held: the releases happen elsewhere.
  void AppFocus(Runtime&, bool focused) override;

  // --- This frame's state ------------------------------------------------
  // Current touches, oldest first.
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  // An empty touch (and one log line) for an index out of range.
  const Touch& GetTouch(int index) const;
  std::span<const Touch> Touches() const { return touches_; }

  // Buttons 0 left, 1 right, 2 middle. "Down" and "up" hold for exactly the frame
  // in which the button went down or up (both, when it was pressed and released
  // between two frames).
  bool GetMouseButtonDown(int button) const { return MouseBit(button, kDown); }
  bool GetMouseButton(int button) const { return MouseBit(button, kHeld); }
  bool GetMouseButtonUp(int button) const { return MouseBit(button, kUp); }
  // Pixels from the bottom-left corner.
  Vec2 MousePosition() const { return mousePosition_; }
  Vec2 MouseScrollDelta() const { return scrollDelta_; }

  bool GetKeyDown(KeyCode key) const { return KeyBit(key, kDown); }
  bool GetKey(KeyCode key) const { return KeyBit(key, kHeld); }
  bool GetKeyUp(KeyCode key) const { return KeyBit(key, kUp); }
  // By name ("f1", "escape"); an unknown name logs once and answers false.
  bool GetKeyDown(std::string_view name);
  bool GetKey(std::string_view name);
  bool GetKeyUp(std::string_view name);
  // Any key or mouse button.
  bool AnyKey() const;
  bool AnyKeyDown() const;

  // Virtual buttons ("Fire1": left mouse or left ctrl; "Fire2": right mouse or
  // left alt; ...). An unknown name logs once and answers false.
  bool GetButtonDown(std::string_view name);
  bool GetButton(std::string_view name);
  bool GetButtonUp(std::string_view name);
  // Adds a binding or replaces the one of the same name.
  void SetButtonBinding(ButtonBinding binding);
  const std::vector<ButtonBinding>& ButtonBindings() const { return bindings_; }

  // With it off, a finger that goes down while another is down is ignored.
  bool multiTouchEnabled = true;
  // With it on, the first finger also acts as mouse button 0 and moves the mouse.
  bool simulateMouseWithTouches = false;

  // --- Feed (backend, tests, bot): takes effect at the next frame ---------
  void PressMouse(int button, Vec2 position);
  void MoveMouse(Vec2 position);
  void ReleaseMouse(int button, Vec2 position);
  void ScrollMouse(Vec2 delta);
  // The finger's id, or -1 when it is ignored (multi-touch off and a finger down).
  int TouchDown(Vec2 position);
  void TouchMove(int fingerId, Vec2 position);
  void TouchUp(int fingerId, Vec2 position);
  // The system took the finger away: it ends as Canceled.
  void TouchCancel(int fingerId);
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  // Lets go of every key, button and finger (the app lost focus).
  void ReleaseAll();

 private:
  enum Bit : unsigned char { kHeld = 1, kDown = 2, kUp = 4 };
  enum class EventKind {
    MousePress,
    MouseMove,
    MouseRelease,
    Scroll,
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,
    KeyDown,
    KeyUp
  };
  struct Event {
    EventKind kind;
    int code;  // button, finger id or key
    Vec2 position;
  };
  // Feed-side state of a finger id.
  enum class Finger : unsigned char { Free, Down, Lifted };

  bool MouseBit(int button, unsigned char bit) const {
    return button >= 0 && button < kMouseButtons && (mouse_[button] & bit) != 0;
  }
  bool KeyBit(KeyCode key, unsigned char bit) const {
    int i = static_cast<int>(key);
    return i > 0 && i < static_cast<int>(KeyCode::Count) && (keys_[i] & bit) != 0;
  }
  static void Press(unsigned char& state);
  static void Release(unsigned char& state);
  // False when the event must wait for the next frame.
  bool Apply(const Event& e, double now);
  Touch* FindTouch(int fingerId);
  bool FingerIs(int fingerId, Finger state) const;
  const ButtonBinding* FindBinding(std::string_view name);
  KeyCode NamedKey(std::string_view name);
  bool ButtonBit(std::string_view name, unsigned char bit);

  Runtime& runtime_;
  std::vector<Event> pending_;
  std::vector<Event> deferred_;
  std::vector<int> deferredFingers_;
  unsigned char keys_[static_cast<int>(KeyCode::Count)] = {};
  unsigned char mouse_[kMouseButtons] = {};
  Vec2 mousePosition_{0, 0};
  Vec2 scrollDelta_{0, 0};
  std::vector<Touch> touches_;
  std::vector<Vec2> previousPositions_;  // parallel to touches_
  std::vector<Finger> fingers_;          // by finger id
  int mouseFinger_ = -1;                 // the finger acting as the mouse
  double lastTapTime_ = -1e9;
  Vec2 lastTapPosition_{0, 0};
  int lastTapCount_ = 0;
  std::vector<ButtonBinding> bindings_;
  std::set<std::string, std::less<>> warned_;
};

}  // namespace engine
