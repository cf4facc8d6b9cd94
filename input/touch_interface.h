// TouchInterface: the table of pointer slots the touch capture fills, one
// record per finger id or mouse button.
#pragma once

#include <memory>
#include <vector>

#include "input/tag_touch.h"

namespace engine {
class PointerEventData;
}

namespace sniper {

class TouchInterface {
 public:
  // TOUCH_INDEX::END fresh records once a capture component exists; empty before.
  // Records are shared so a follower keeps a valid one if the table is remade.
  static inline std::vector<std::shared_ptr<tagTouch>> touch;

  // Replaces the table with fresh records (the capture component's creation step).
  static void Create();
  // The slot for 0 <= touchIndex < 10, otherwise none.
  static tagTouch* GetTouch(int touchIndex);
  // The slot of a UI pointer: a mouse pointer (id below 0) uses its button's
  // slot, a finger the slot of its id. None for no pointer.
  static tagTouch* GetTouch(const engine::PointerEventData* pointer);
  // The shared record behind a slot of the current table, or none.
  static std::shared_ptr<tagTouch> Share(const tagTouch* slot);
};

}  // namespace sniper
