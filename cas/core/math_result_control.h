// MathResultControl (type 89, 'Y'): the math edit control that shows a
// result in the entry and result boxes; the engine hands it out through the
// two-dimensional mathematics' service table.
#pragma once

#include "math2d/edit/math_edit_control.h"

class MathResultControl : public MathEditControl {
 public:
  static constexpr uint8_t kType = 89;

  MathResultControl(const UiRect& bounds, int16_t id);
};

// The maker the service table holds.
UiObject* MakeMathResultControl(const UiRect& bounds, int16_t id);
