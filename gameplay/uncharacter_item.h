// UncharacterItem: marks a part of a target figure that is not the person (a hat,
// a bag); it and its descendants keep their colours when the figure dies.
#pragma once

#include "platform/core/component.h"

namespace sniper {

class UncharacterItem : public engine::Component {};

}  // namespace sniper
