// SpreadsheetOptions: the spreadsheet's options record "system"/"SSOpts".
#pragma once

#include <cstdint>

// The two options of the spreadsheet, kept as the type-78 record "SSOpts" in
// "system": the stream header ("Spreadsheet", "Options", version 1), the
// first value as a byte (0 or 1) and the second as a 32-bit integer.
class SpreadsheetOptions {
 public:
  // Reads the record. A copy left by older versions in "SheetSys" is
  // discarded first (and "SheetSys" with it when it is then empty); the one
  // in "system" stays as it was. A missing or unreadable record, or one of
  // another version, gives 1 and 1.
  void Load();
  // Writes the record (unlocking it first). 0 or the stream's error code; a
  // failure leaves the old record as it was.
  int32_t Save() const;

  int32_t scrollBars = 1;      // scroll bars shown (1) or not (0)
  int32_t cursorMovement = 1;  // after Enter: 1 down, 2 right, else stay
};
