// An auto-reset event between the port's threads: set wakes one wait, which resets it.
#pragma once

#include "platform/wake_event.h"

using LinkEvent = WakeEvent;
