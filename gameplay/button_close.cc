/*
 * Keeps a view already set, otherwise looks one up at creation; a click without a view is still
 * taken.
 */
#include "gameplay/button_close.h"

namespace sniper {

void ButtonClose::OnCreate() {
  UIRectBehaviour::OnCreate();
  if (!m_view) m_view = GetEntity().GetComponentInParent<ViewBehaviour>(true);
}

bool ButtonClose::ONCLICK() {
  if (m_view) m_view->OFF();
  return true;
}

}  // namespace sniper
