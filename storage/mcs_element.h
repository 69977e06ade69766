// Lists (type 10) and matrices (type 12): variables holding a sequence of typed elements, read
// and changed in place element by element.
//
// Data of a list: u16 count n (0 to 9999), u16 zero, n offset words, the elements packed in
// index order. A matrix: u16 rows, u16 columns, rows x columns offset words row by row, the
// elements. An offset word holds the element's tag in its top byte and its start, counted from
// the start of the element area, in the low 24 bits. Indexes, rows and columns count from 0.
// Element types: 1 number, 2 complex number, 5 string (lists only), 6 and 18 expressions.
// A variable of the right type whose data break these rules is answered with 0x62.
// Each operation changes nothing when it fails.
#pragma once

#include <cstdint>

#include "storage/mcs_image.h"

inline constexpr uint32_t kMcsListCountLimit = 10000;  // counts are below this

// Tag of an element type (0 for a type that cannot be an element) and back (0 for no tag).
uint8_t McsElementTag(uint8_t type);
uint8_t McsElementTypeFromTag(uint8_t tag);

// Creates (or replaces) a list of count zeroed elements of elementSize bytes and one type. An
// empty folder is resolved for writing. 0x61 size zero
// or not a multiple of 4; 0x63 count 10000 or more; 0x60 type; 0x73; 0x50 no room; the write's
// errors.
McsError McsCreateList(const char* folder, const char* name, uint32_t elementSize, uint32_t count, uint8_t elementType);
// The same for a matrix: 0x63 when rows or columns are 0 (or above 65535); strings refused.
McsError McsCreateMatrix(const char* folder, const char* name, uint32_t elementSize, uint32_t rows, uint32_t columns,
                         uint8_t elementType);

// Shape of a list / matrix; the other outputs are optional. 0x62 for another type.
McsError McsGetListLength(const char* folder, const char* name, uint32_t* count, uint32_t* size = nullptr,
                          uint8_t** data = nullptr, McsVarEntry** entry = nullptr);
McsError McsGetMatrixDims(const char* folder, const char* name, uint32_t* rows, uint32_t* columns,
                          uint32_t* size = nullptr, uint8_t** data = nullptr, McsVarEntry** entry = nullptr);

// One element: its size, address (valid until the next write) and type. 0x62; 0x63 out of range.
McsError McsGetListElement(const char* folder, const char* name, uint32_t index, uint32_t* elementSize,
                           uint8_t** address, uint8_t* elementType);
McsError McsGetMatrixElement(const char* folder, const char* name, uint32_t row, uint32_t column,
                             uint32_t* elementSize, uint8_t** address, uint8_t* elementType);
// The element area of a list or matrix whose count elements all have elementSize bytes and
// elementType, one after another in index order (row by row), so that element k lies at
// area + k * elementSize until main memory next changes: 0x62 for another variable type or
// another element layout.
McsError McsGetUniformElements(const char* folder, const char* name, uint32_t elementSize, uint8_t elementType,
                               uint32_t* count, uint8_t** area);
// Copies the first byteCount bytes of an element: 0x62, 0x63, 0x19 element shorter.
McsError McsReadListElement(const char* folder, const char* name, uint32_t byteCount, uint32_t index,
                            uint8_t* elementType, void* bytes);

// Inserts a zeroed element before index (index = count appends): 0x61, 0x60, 0x62, 0x63 (9999
// elements already, or index above the count), 0x51 no room for size + 4, 0x32, 0x34.
McsError McsInsertListElement(const char* folder, const char* name, uint32_t elementSize, uint32_t index,
                              uint8_t elementType);
// 0x62; 0x63 for an empty list or an index past the end; 0x32, 0x34.
McsError McsDeleteListElement(const char* folder, const char* name, uint32_t index);
// Grows (zeros at the end) or shrinks (bytes off the end) an element and sets its type:
// the find's errors, 0x61, 0x60, 0x51, 0x32, 0x34.
McsError McsResizeListElement(const char* folder, const char* name, uint32_t newSize, uint32_t index,
                              uint8_t elementType);
// Resizes the element to size and type, then copies size bytes of data into it (data may
// lie in the image): 0x32, 0x34, 0x62, 0x63 and the resize's errors.
McsError McsSetListElement(const char* folder, const char* name, uint32_t size, uint32_t index,
                           uint8_t elementType, const void* data);
// OR of the tags of all elements (0 for an empty list): 0x62.
McsError McsGetListElementTypes(const char* folder, const char* name, uint8_t* tags);

// Inserts a row of zeroed elements before row (row = rows appends): 0x61, 0x60, 0x62, 0x51
// no room for columns x (size + 4), 0x63 row above rows, 0x32, 0x34.
McsError McsInsertMatrixRow(const char* folder, const char* name, uint32_t elementSize, uint32_t row,
                            uint8_t elementType);
// 0x62; 0x63 for a one-row matrix or a row past the end; 0x32, 0x34.
McsError McsDeleteMatrixRow(const char* folder, const char* name, uint32_t row);
McsError McsResizeMatrixElement(const char* folder, const char* name, uint32_t newSize, uint32_t row,
                                uint32_t column, uint8_t elementType);
McsError McsSetMatrixElement(const char* folder, const char* name, uint32_t size, uint32_t row, uint32_t column,
                             uint8_t elementType, const void* data);
McsError McsGetMatrixElementTypes(const char* folder, const char* name, uint8_t* tags);
