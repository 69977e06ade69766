/*
 * Holds one global flag byte, initially 0, and a function returning its current value.
 */
#include "apps/geometry/window/geo_animation_step.h"

uint8_t GeoAnimationStepFlag = 0;

uint8_t GeoGetAnimationStepFlag() { return GeoAnimationStepFlag; }
