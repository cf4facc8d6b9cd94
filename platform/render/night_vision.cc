/*
 * Presents the effect's tint, brightness and noise amount to a field visitor.
 */
#include "platform/render/night_vision.h"

#include "platform/core/fields.h"

namespace engine {

void NightVisionEffect::Fields(FieldVisitor& visit) {
  visit("tint", tint_);
  visit("brightness", brightness_);
  visit("noiseAmount", noiseAmount_);
}

}  // namespace engine
