// BoundaryBehaviour: an empty marker that stage scenes may put on their boundary entity.
#pragma once

#include "framework/entity_behaviour.h"

namespace sniper {

class BoundaryBehaviour : public TransformBehaviour {};

}  // namespace sniper
