#include "framework/config.h"

#include <algorithm>
#include <cmath>

#include "kit/services/device_manager.h"
#include "kit/services/sound_manager.h"
#include "platform/core/runtime.h"
#include "platform/storage/settings_store.h"

namespace sniper {

namespace {
// On while the stored value is 0 or absent.
bool IsOn(std::string_view key) {
  engine::Runtime* rt = engine::Runtime::CurrentOrNull();
  return rt == nullptr || rt->Settings().GetInt(key, 0) == 0;
}
}  // namespace

bool Config::IsBgsound() {
  return IsOn(CONFIG::NotBgsound);
}
bool Config::IsSound() {
  return IsOn(CONFIG::NotSound);
}
bool Config::IsVibrate() {
  return IsOn(CONFIG::NotVibration);
}

float Config::AimSensitivity() {
  engine::Runtime* rt = engine::Runtime::CurrentOrNull();
  if (rt == nullptr) return 1;
  const float value = rt->Settings().GetFloat(CONFIG::AimSensitivity, 1);
  // Tested before the clamp, whose comparisons are all false for NaN and would return it
  // unchanged. A stored 10 becomes 4, and 0.1 becomes 0.25.
  if (std::isnan(value)) return 1;
  return std::clamp(value, kMinAimSensitivity, kMaxAimSensitivity);
}

void Config::ApplyToKit() {
  kit::DeviceManager::SetUseVibrate(IsVibrate());
  // Only on a change: unmuting an unmuted manager would overwrite its volume.
  const bool mute = !IsSound();
  if (kit::SoundManager::MuteOneShot() != mute) kit::SoundManager::MuteOneShot(mute);
}

}  // namespace sniper
