// The player's on/off switches, kept in the stored settings: background music,
// sound effects and vibration. All three are on for a new player.
#pragma once

#include <string_view>

// The stored-settings keys of the switches (1 means the feature is off).
struct CONFIG {
  static constexpr std::string_view NotBgsound = "NotBgsound";
  static constexpr std::string_view NotSound = "NotSound";
  static constexpr std::string_view NotVibration = "NotVibration";
};

class Config {
 public:
  static bool IsBgsound();
  static bool IsSound();
  static bool IsVibrate();
  // Hands the sound and vibration switches to the kit's managers, which play the
  // buttons' press feedback: a muted click and no buzz while they are off.
  static void ApplyToKit();
};
