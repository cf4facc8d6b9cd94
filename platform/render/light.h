// Light: the directional light of a scene, shining along its entity's forward axis.
// The renderer lights the lit and toon materials with the first active light it finds;
// without one it uses a default light from above, in front and to the right.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class Light : public Component {
 public:
  // What shines on the faces turned to the light, before `intensity`.
  Color color{1, 1, 1, 1};
  float intensity = 1;
  // The share of the light that faces turned away from it still get (0 black, 1 unshaded).
  float ambient = 0.45f;

  // The direction the light travels, in world space.
  Vec3 Direction() const;

  void Fields(FieldVisitor& visit) override;

  // The direction of the default light.
  static Vec3 DefaultDirection();
};

}  // namespace engine
