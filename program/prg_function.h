// Writing function variables (type 72) from a parameter text and a converted
// body, after one evaluation of the body that refuses a break, a syntax error
// and a function that depends on itself.
#pragma once

#include <cstdint>

// Writes folder\name as a function: the header (0, the text length, 3,
// value) and the text (the converted parameter names, a zero byte, the body,
// a zero byte), the size rounded up to a multiple of 4. An empty folder is
// resolved for writing. A variable of that name is replaced; it is kept when
// the write fails. 0 or the interpreter's result code.
int PrgWriteFunction(const char* folder, const char* name, const char* parameters, const char* body,
                     int parameterLength, int bodyLength, uint32_t value, int programFlag);
