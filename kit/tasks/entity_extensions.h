// EntityExtensions: setting the layer of an entity and, optionally, of its whole
// subtree.
#pragma once

#include "platform/core/entity.h"

namespace kit {

class EntityExtensions {
 public:
  // With `includeChildren`, every entity below `parent` takes the layer too,
  // inactive ones included.
  static void SetLayer(engine::Entity& parent, int layer, bool includeChildren = false);
};

}  // namespace kit
