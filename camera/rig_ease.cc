#include "camera/rig_ease.h"

#include <algorithm>
#include <cmath>

namespace sniper {

float RigEase(float t, float power) {
  return std::sin(std::pow(t, power) * kRigPi / 2);
}

float RigEaseClamped(float t, float power) {
  if (t >= 1) return 1;
  const float k = RigEase(t, power);
  // A non-positive authored power can give a non-number near t = 0.
  if (!std::isfinite(k)) return 1;
  return std::clamp(k, 0.0f, 1.0f);
}

bool RigFinishesAtOnce(float speed) {
  return !(speed > 0);
}

}  // namespace sniper
