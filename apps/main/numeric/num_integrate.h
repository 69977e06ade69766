// Numeric integration: the 15-point Gauss-Kronrod rule with its embedded
// 7-point Gauss rule, applied adaptively on the panels of a heap-numbered
// subdivision of the interval; infinite bounds through x = tan t.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// The integral of integrand d variable from lower to upper to the tolerance
// (0 means 1e-5), rounded to 11 significant digits. 0 (also with an
// undefined value when a bound is undefined); 8 a negative or non-finite
// tolerance or a TRUE or FALSE bound; 27 the integral is undefined; 29 the
// 3500-evaluation limit, a level-41 panel still off by more than the
// tolerance, or a panel of zero width; an error value's or the evaluation's
// code. Set-up flags 2 and 3 hold angleUnit and complexMode for the call.
uint16_t NumIntegrate(const uint8_t* integrand, const uint8_t* variable, const DecimalNumber* lower,
                      const DecimalNumber* upper, const DecimalNumber* tolerance, int16_t angleUnit,
                      int16_t complexMode, ComplexDecimal* value);

// One panel [a, b] by the rule: its result, half-width and error estimate
// (its modulus, rounding noise dropped). 0, 29 for zero width, an evaluation
// code; an undefined node value makes *result undefined with code 0.
uint16_t NumIntegrateKronrod15(const uint8_t* integrand, const uint8_t* variable, bool tangent,
                               const DecimalNumber& a, const DecimalNumber& b, ComplexDecimal* result,
                               DecimalNumber* halfWidth, DecimalNumber* error);
// The integrand at t, or at tan t times 1/cos^2 t with the substitution.
uint16_t NumIntegrateEvalTransformed(const uint8_t* integrand, const uint8_t* variable, bool tangent,
                                     const DecimalNumber& t, ComplexDecimal* value);
uint16_t NumIntegrateEvalAt(const uint8_t* integrand, const uint8_t* variable, const DecimalNumber& x,
                            ComplexDecimal* value);
// The march over the panels; *sign is 1 or -1, the factor of the value.
uint16_t NumIntegrateAdaptive(const uint8_t* integrand, const uint8_t* variable, const DecimalNumber& lower,
                              const DecimalNumber& upper, const DecimalNumber& tolerance, ComplexDecimal* value,
                              int* sign);
