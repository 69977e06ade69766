// Test helper: a decimal number from plain number text, by value.
#pragma once

#include "numtext/number_text.h"

inline DecimalNumber DecimalFromText(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}
