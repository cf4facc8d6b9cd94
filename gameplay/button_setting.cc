/*
 * Saves before calling OFF on the view; a click without a view is taken but saves nothing.
 */
#include "gameplay/button_setting.h"

namespace sniper {

void ButtonSetting::OnCreate() {
  UIRectBehaviour::OnCreate();
  if (!m_view) m_view = GetEntity().GetComponentInParent<ViewConfig>(true);
}

bool ButtonSetting::ONCLICK() {
  if (m_view) {
    m_view->Save();
    m_view->OFF();
  }
  return true;
}

}  // namespace sniper
