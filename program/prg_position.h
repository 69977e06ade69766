// The running program's position in the store's tracked pointer: the one
// place whose value follows the program's bytes when a store moves variable
// data, so a position published there before a call stays right after it.
#pragma once

#include "storage/mcs_image.h"

// The tracked pointer slot of the main memory's header; null without a store.
McsLe32* PrgPositionSlot();
// The pointer the slot holds now (null when it holds none or there is no store).
void PrgSavePosition(const char** position);
// Puts position into the slot; a position outside the main memory clears it.
void PrgRestorePosition(const char* position);

// Publishes *position in the slot for the time of a call that may move
// variable data, and reads it back; the slot's previous value is put back,
// so nested runs keep theirs. A position outside the main memory (direct
// text) is left alone.
class PrgTrackedPosition {
 public:
  explicit PrgTrackedPosition(const char** position);
  ~PrgTrackedPosition();
  PrgTrackedPosition(const PrgTrackedPosition&) = delete;
  PrgTrackedPosition& operator=(const PrgTrackedPosition&) = delete;

 private:
  const char** position_;
  uint32_t saved_ = 0;
  bool tracking_ = false;
};
