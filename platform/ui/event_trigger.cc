/*
 * Names the three pointer event lists for the field visitor.
 */
#include "platform/ui/event_trigger.h"

#include "platform/core/fields.h"

namespace engine {

void EventTrigger::Fields(FieldVisitor& visit) {
  visit("pointerDown", pointerDown);
  visit("pointerUp", pointerUp);
  visit("pointerClick", pointerClick);
}

}  // namespace engine
