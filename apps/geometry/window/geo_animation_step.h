// The one-byte flag that is 1 while the geometry window computes one step of
// an animation. The host's pump reads it: while it is set, a button release
// that arrives meanwhile is held back, so the step still sees the pen down.
#pragma once

#include <cstdint>

extern uint8_t GeoAnimationStepFlag;

uint8_t GeoGetAnimationStepFlag();
