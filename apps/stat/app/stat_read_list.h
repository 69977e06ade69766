// The reading of a list argument for the statistics engine, and the writing of one result
// variable by its character code.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_lists.h"
#include "numtext/decimal.h"

// Checks that source holds only finite reals, or stored expressions whose values are finite
// reals, before the engine reads it in place. A list of reals leaves *copied 0 and work
// untouched. A list with expressions is copied into work (created anew with one 12-byte real per
// element, each expression evaluated) and *copied is 1: the caller hands the engine work instead.
// 0, or: 65 source missing (or its tags unreadable), 43 no list or an element that is no finite
// real, 32 elements other than reals and expressions (found from the tags, before any element is
// read) or an expression image that does not fit its element, 9 an empty list, 16 a complex
// element or a value that is not real, an expression's own error code, 4 an unreadable element
// or a work list that cannot be made or written, 23 an evaluated value that cannot be written,
// 1 a pending break (polled once per element). Every failure after the length is read deletes
// work and leaves *copied 0.
uint16_t StaReadList(const StatListRef& source, const StatListRef& work, uint8_t* copied);

// Deletes the result variable of "system" named by code (two bytes, high first, from 0x100 on,
// else one), then writes value there as a 12-byte number unless it is an error value. 4 when
// the write fails, else the value's error code (0 for any other value).
uint16_t StaWriteResultByCode(uint16_t code, const DecimalNumber& value);
