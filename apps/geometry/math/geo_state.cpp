// The global state of the geometry kernels.
#include "apps/geometry/math/geo_state.h"

uint8_t GeoSolveCoarseTolerance = 1;

void GeoResetState() { GeoSolveCoarseTolerance = 1; }
