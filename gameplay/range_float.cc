/*
 * Passes both bounds to a field visitor under their own names.
 */
#include "gameplay/range_float.h"

void RangeFloat::Fields(engine::FieldVisitor& visit) {
  visit("min", min);
  visit("max", max);
}
