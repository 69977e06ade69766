/*
 * Constructs a math edit control with fixed options, then replaces its type with kType.
 */
#include "cas/core/math_result_control.h"

MathResultControl::MathResultControl(const UiRect& bounds, int16_t id)
    : MathEditControl(bounds, true, id, false, 0, -1, -1) {
  type = kType;
}

UiObject* MakeMathResultControl(const UiRect& bounds, int16_t id) { return new MathResultControl(bounds, id); }
