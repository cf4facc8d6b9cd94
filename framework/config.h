// The player's on/off switches, kept in the stored settings: background music,
// sound effects and vibration. All three are on for a new player.
#pragma once

#include <string_view>

namespace sniper {

// The stored-settings keys of the switches (1 means the feature is off).
struct CONFIG {
  static constexpr std::string_view NotBgsound = "NotBgsound";
  static constexpr std::string_view NotSound = "NotSound";
  static constexpr std::string_view NotVibration = "NotVibration";
  // A float: the scale the player puts on every aiming drag.
  static constexpr std::string_view AimSensitivity = "AimSensitivity";
};

class Config {
 public:
  static bool IsBgsound();
  static bool IsSound();
  static bool IsVibrate();
  // The stored aim sensitivity, 1 when absent; a value outside [kMinAimSensitivity,
  // kMaxAimSensitivity] (a damaged or hand-edited file) is brought into it, and one that is
  // not a number reads as 1.
  static float AimSensitivity();
  static constexpr float kMinAimSensitivity = 0.25f;
  static constexpr float kMaxAimSensitivity = 4;
  // Hands the sound and vibration switches to the kit's managers, which play the
  // buttons' press feedback: a muted click and no buzz while they are off.
  static void ApplyToKit();
};

}  // namespace sniper
