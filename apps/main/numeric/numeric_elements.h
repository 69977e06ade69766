// List and matrix elements of main memory read and written as complex
// numbers: a real element is 12 bytes of type 1, a complex one 24 bytes of
// type 2. Reads give a full ComplexDecimal; writes keep the narrowest form
// that holds the value, except that a complex element stays complex.
//
// Each answers the store's code (0 success, 0x62 not a list or matrix, 0x63
// out of range, ...), or 25 for an element that is neither a 12-byte real
// nor a 24-byte complex; on failure no output is written.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

uint16_t NumListGetElement(const char* folder, const char* name, uint32_t index, uint32_t* elementSize,
                           uint8_t** address, uint8_t* elementType, ComplexDecimal* value);
// elementSize and elementType are decided inside; they keep the argument
// order of the store's element writer.
uint16_t NumListSetElement(const char* folder, const char* name, uint32_t elementSize, uint32_t index,
                           uint8_t elementType, const ComplexDecimal* value);
// The element's first 16-bit word in host byte order.
uint16_t NumListGetElementWord(const char* folder, const char* name, uint32_t index, uint32_t* elementSize,
                               uint8_t** address, uint8_t* elementType, uint16_t* word);
uint16_t NumMatrixGetElement(const char* folder, const char* name, uint32_t row, uint32_t column,
                             uint32_t* elementSize, uint8_t** address, uint8_t* elementType, ComplexDecimal* value);
uint16_t NumMatrixSetElement(const char* folder, const char* name, uint32_t elementSize, uint32_t row,
                             uint32_t column, uint8_t elementType, const ComplexDecimal* value);
