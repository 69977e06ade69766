// The global state of the geometry kernels, and the reset the tests call.
#pragma once

#include <cstdint>

// The mode byte of the linear system solver (GeoSolveLinear): set, its zero
// test is the kernels' 1e-10 and every quotient the safe one; clear, the zero
// test is 1e-30 and quotients are exact. 1 at start-up; a caller that clears
// it sets it back to 1 after its call.
extern uint8_t GeoSolveCoarseTolerance;

// Every global of the kernels back to its start-up value.
void GeoResetState();
