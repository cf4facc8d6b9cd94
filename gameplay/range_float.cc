/*
 * Hands both ends of the range to a field visitor by name.
 */
#include "gameplay/range_float.h"

namespace sniper {

void RangeFloat::Fields(engine::FieldVisitor& visit) {
  visit("min", min);
  visit("max", max);
}

}  // namespace sniper
