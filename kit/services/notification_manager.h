// NotificationManager: a placeholder component of the first scene; it has no
// fields and does nothing.
#pragma once

#include "platform/core/component.h"

namespace kit {

class NotificationManager : public engine::Component {};

}  // namespace kit
