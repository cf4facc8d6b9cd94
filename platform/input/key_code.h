// Keyboard keys, and their conventional lower-case names ("escape", "f1",
// "left ctrl") for code and content that name keys as text.
#pragma once

#include <string_view>

namespace engine {

enum class KeyCode : int {
  None = 0,
  Backspace,
  Tab,
  Return,
  Escape,  // also the phone's back button
  Space,
  Delete,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Count
};

// "" for None and out-of-range values.
std::string_view KeyName(KeyCode key);
// KeyCode::None for a name no key has.
KeyCode KeyFromName(std::string_view name);

}  // namespace engine
