// The statistics engine's small list routines: error results, the sum of a
// frequency list, and the element ordering and check of its sorts. Lists
// are named by folder and variable; every element is read through the store
// with its size checked.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// The six numbers of a result record become error value code.
void StaSetErrorResults(uint16_t code, DecimalNumber* record);
// *sum = the exact sum of a list of real numbers. True when *sum ends as an
// error value: 65 the list or its folder is missing, 4 another store failure,
// 16 a complex element, 8 a text, type-6 or stored-expression element, 9 an
// empty list or one whose elements are all zero, or a pending break's code.
bool StaListSum(const char* folder, const char* name, DecimalNumber* sum);
// Orders elements a and b of a list: 4 a after b, 2 a before b, 1 equal, or
// 240 with *code. Numbers sort by value (complex ones by modulus) before
// texts, texts byte by byte; an undefined number sorts after every other and
// two undefined ones are equal; stored expressions count as their numeric
// value, or as their text when they have none. The kinds are the callers'
// view of the element types; the store's types decide.
uint16_t StaCompareElements(const char* folder, const char* name, uint32_t a, uint32_t b, uint8_t kindA,
                            uint8_t kindB, uint16_t* code);
// StaCompareElements for two real elements already read, as a sort over a
// list held wholly of reals sees them: the same results and codes.
uint16_t StaCompareReals(const DecimalNumber& a, const DecimalNumber& b, uint16_t* code);
// 0 when elements 0 to count - 1 can all be ordered, else a code: 16 an
// error value, TRUE, FALSE or a kind that cannot be ordered, 15 an
// expression that overflows, 4 a failed read, or a pending break's code.
uint16_t StaCheckSortable(const char* folder, const char* name, uint32_t count);
