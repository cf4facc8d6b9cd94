// RangeFloat: a small value type for a closed range of floats.
#pragma once

#include "platform/core/fields.h"

namespace sniper {

struct RangeFloat {
  float min = 0;
  float max = 0;

  RangeFloat() = default;
  RangeFloat(float minValue, float maxValue) : min(minValue), max(maxValue) {}

  void Fields(engine::FieldVisitor& visit);
};

}  // namespace sniper
