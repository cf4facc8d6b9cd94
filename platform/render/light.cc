/*
 * Answers the light's normalised world direction, supplies a fixed one for scenes without a light,
 * and exposes the colour, intensity and ambient share as fields.
 */
#include "platform/render/light.h"

#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/transform.h"

namespace engine {

Vec3 Light::Direction() const {
  return glm::normalize(GetEntity().GetTransform().Forward());
}

Vec3 Light::DefaultDirection() {
  return glm::normalize(Vec3(0.3f, -0.8f, 0.5f));
}

void Light::Fields(FieldVisitor& visit) {
  visit("color", color);
  visit("intensity", intensity);
  visit("ambient", ambient);
}

}  // namespace engine
