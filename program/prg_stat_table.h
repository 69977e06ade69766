// The statistical command table: for each calculation of the statistics
// wizard its command name, description, input and result fields and the
// command's handler. The input fields of a row are in the command's argument
// order, so the wizard composes a statement from a row.
#pragma once

#include <array>
#include <cstdint>

#include "program/prg_command_table.h"

// One input or result field.
struct StatArgDescriptor {
  int32_t labelMessage;  // message number of the label, 0 when it is labelText
  const char* labelText;  // handheld text, may hold a "%s" placeholder
  // Inputs: 2 real, 3 list name, 4 frequency, 5 positive integer, 6 test
  // condition, 7 On/Off, 8 ANOVA list name, 9 tail. Results: 1 number, 2 and
  // 3 condition lines, 4 hypothesis line, 5 matrix or list, 6 fixed text, 7 separator.
  int32_t kind;
  // 0 always, 1 list data only, 2 summary values only, 3 Pooled On or the
  // central tail, 5 a matrix or list result, 6 an echo of an input.
  int32_t group;
  int32_t helpMessage;
};

struct StatCommandEntry {
  int32_t inputCount;
  const StatArgDescriptor* inputs;
  int32_t outputCount;
  const StatArgDescriptor* outputs;
  int32_t resultOffset;  // added by the wizard to the start of the record's results
  int32_t dataChoice;    // 1: list data or summary values
  PrgCommandHandler handler;  // the command table's handler of the command's token
  int32_t titleMessage;
  const char* name;  // the command's token name
};

inline constexpr int kStatCommandCount = 57;

// Rows 38 to 52 are empty (all fields zero).
const std::array<StatCommandEntry, kStatCommandCount>& PrgStatCommandTable();
