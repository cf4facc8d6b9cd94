// ScreenFadeBehaviour: the marker of the "ScreenFade" template; the fade is
// the template's own animation.
#pragma once

#include "platform/core/component.h"

namespace sniper {

class ScreenFadeBehaviour : public engine::Component {};

}  // namespace sniper
