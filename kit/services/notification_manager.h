// NotificationManager: a placeholder component of the first scene; it has no
// fields and does nothing.
#pragma once

#include "platform/core/component.h"

class NotificationManager : public engine::Component {};
