// The pointer feed of the UI: a per-frame list of pointer events that the UI
// event step reads. The input layer (or a test, or the bot) pushes presses,
// moves and releases here; the UI event step of the next frame drains them.
//
// Pointer ids: the mouse buttons are -1 (left), -2 (right) and -3 (middle);
// fingers are 0, 1, 2 ... (the small reused indices of the input layer).
// Positions are screen pixels from the bottom-left corner.
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace engine {

class Runtime;

constexpr int kPointerMouseLeft = -1;
constexpr int kPointerMouseRight = -2;
constexpr int kPointerMouseMiddle = -3;

enum class PointerPhase { Down, Move, Up };

struct PointerInput {
  int pointerId = kPointerMouseLeft;
  PointerPhase phase = PointerPhase::Down;
  Vec2 position{0, 0};
};

class UiInput {
 public:
  explicit UiInput(Runtime&) {}
  // The feed of this world (made on first use).
  static UiInput& Of(Runtime& runtime);

  void Press(int pointerId, Vec2 position) { Push({pointerId, PointerPhase::Down, position}); }
  void Move(int pointerId, Vec2 position) { Push({pointerId, PointerPhase::Move, position}); }
  void Release(int pointerId, Vec2 position) { Push({pointerId, PointerPhase::Up, position}); }
  void Push(const PointerInput& input) { pending_.push_back(input); }

  // Events waiting for the next UI event step, in the order they were pushed.
  const std::vector<PointerInput>& Pending() const { return pending_; }
  // Moves the waiting events into `out`; both buffers keep their capacity.
  void TakeInto(std::vector<PointerInput>& out) {
    out.clear();
    out.swap(pending_);
  }

 private:
  std::vector<PointerInput> pending_;
};

}  // namespace engine
