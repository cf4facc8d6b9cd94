// BoundaryBehaviour: an empty marker that stage scenes may put on their boundary entity.
#pragma once

#include "framework/entity_behaviour.h"

class BoundaryBehaviour : public TransformBehaviour {};
