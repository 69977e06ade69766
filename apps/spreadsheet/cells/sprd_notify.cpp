// The installed progress box and listener, and the free-memory test of the walks.
#include "apps/spreadsheet/cells/sprd_notify.h"

#include "apps/spreadsheet/cells/sprd_globals.h"
#include "math2d/math_services.h"

namespace {

// Keeps the progress box and listener in the shared spreadsheet state and hands back the previous
// one on each change, so a caller can restore it.
constexpr int kWalkReserve = 56320;

}  // namespace

SprdProgress* SprdSetProgress(SprdProgress* progress) {
  SprdProgress* previous = SprdState().progress;
  SprdState().progress = progress;
  return previous;
}

SprdSheetListener* SprdSetListener(SprdSheetListener* listener) {
  SprdSheetListener* previous = SprdState().listener;
  SprdState().listener = listener;
  return previous;
}

SprdProgress* SprdCurrentProgress() { return SprdState().progress; }
SprdSheetListener* SprdCurrentListener() { return SprdState().listener; }

bool SprdMemoryOk() {
  if (MemHasFree(kWalkReserve)) return true;
  // The listener is optional; the false answer alone must be enough to make a walk stop.
  if (SprdSheetListener* listener = SprdState().listener) listener->LowMemory();
  return false;
}
