/*
 * Builds the slot table and resolves an index, a UI pointer or a raw slot to its record, answering
 * null when none fits.
 */
#include "input/touch_interface.h"

#include "platform/ui/pointer_event_data.h"

namespace sniper {

void TouchInterface::Create() {
  // Filled aside first, so the old records stay in place until the table is complete.
  std::vector<std::shared_ptr<tagTouch>> fresh;
  for (int i = 0; i < static_cast<int>(TOUCH_INDEX::END); ++i)
    fresh.push_back(std::make_shared<tagTouch>());
  touch = std::move(fresh);
}

tagTouch* TouchInterface::GetTouch(int touchIndex) {
  if (touchIndex < 0 || touchIndex >= static_cast<int>(touch.size())) return nullptr;
  return touch[touchIndex].get();
}

tagTouch* TouchInterface::GetTouch(const engine::PointerEventData* pointer) {
  if (pointer == nullptr) return nullptr;
  // A mouse button of value 1 therefore shares slot 1 with finger 1.
  if (pointer->pointerId < 0) return GetTouch(static_cast<int>(pointer->button));
  return GetTouch(pointer->pointerId);
}

std::shared_ptr<tagTouch> TouchInterface::Share(const tagTouch* slot) {
  if (slot == nullptr) return nullptr;
  for (auto& record : touch)
    if (record.get() == slot) return record;
  return nullptr;
}

}  // namespace sniper
