/*
 * Looks up the graphic on the effect's own entity at each call, and hands the effect's settings to
 * field visitors by name.
 */
#include "platform/ui/shadow.h"

#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/ui/graphic.h"

namespace engine {

Graphic* Shadow::GetGraphic() const {
  return GetEntity().GetComponent<Graphic>();
}

void Shadow::Fields(FieldVisitor& visit) {
  visit("effectColor", effectColor_);
  visit("effectDistance", effectDistance_);
  visit("useGraphicAlpha", useGraphicAlpha_);
}

}  // namespace engine
