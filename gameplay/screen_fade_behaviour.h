// ScreenFadeBehaviour: the marker of the "ScreenFade" template; the fade is
// the template's own animation.
#pragma once

#include "platform/core/component.h"

class ScreenFadeBehaviour : public engine::Component {};
