// Helper of the tokeniser tests and its fuzz target: one item through the
// reader and the checks, in the order the program-text converter runs them.
#pragma once

#include "numtext/tokreader.h"

namespace toktest {

// Reads the item at text into *item (keeping the last one in *previous), runs
// the placement, path, implicit-operator, function and bracket steps on it,
// and appends it at *cursor. Returns 0 or the first step's error code.
inline int ConvertItem(const char* text, TokItem* previous, TokItem* item, TokBrackets* brackets, int endMode,
                       char** cursor, int* length) {
  int code = TokReadItem(text, previous, item);
  if (code == 0) code = TokCheckAdjacent(previous, item);
  if (code == 0) code = TokCheckPath(previous, item);
  if (code == 0) TokInsertImplicitOps(previous, item);
  if (code == 0) code = TokPushFunction(item, brackets);
  if (code == 0) code = TokTrackBrackets(previous, item, brackets, endMode);
  if (code == 0) code = TokAppendItem(cursor, length, previous, item);
  return code;
}

}  // namespace toktest
