/*
 * Writes a layer to an entity and, on request, recurses through its children depth first.
 */
#include "kit/tasks/entity_extensions.h"

namespace kit {

void EntityExtensions::SetLayer(engine::Entity& parent, int layer, bool includeChildren) {
  parent.SetLayer(layer);
  if (!includeChildren) return;
  for (const auto& child : parent.Children()) SetLayer(*child, layer, true);
}

}  // namespace kit
