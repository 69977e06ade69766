// What the cell engine tells the layers above it: the progress of long walks, changes of
// a sheet with their status messages, the error box of a refused insertion and the
// low-memory report. The engine owns the interfaces; the spreadsheet window installs its
// implementations, tests install recording ones, and without one nothing is shown.
#pragma once

class SprdSheet;

// The frame's progress box: shown, set to a percentage 0..100, hidden.
class SprdProgress {
 public:
  virtual ~SprdProgress() = default;
  virtual void Show() = 0;
  virtual void Set(int percent) = 0;
  virtual void Hide() = 0;
};

class SprdSheetListener {
 public:
  virtual ~SprdSheetListener() = default;
  // The sheet changed; message is its pending status message (1504, 1629) or 0.
  virtual void SheetChanged(SprdSheet* sheet, int message) = 0;
  // An error box of a message number (1505 "Cannot add row or column").
  virtual void ErrorBox(int message) = 0;
  // A walk stopped because memory ran low.
  virtual void LowMemory() = 0;
};

// Installs a progress box or listener (null: none) and returns the previous one.
SprdProgress* SprdSetProgress(SprdProgress* progress);
SprdSheetListener* SprdSetListener(SprdSheetListener* listener);
SprdProgress* SprdCurrentProgress();
SprdSheetListener* SprdCurrentListener();

// Message numbers of the sheet.
inline constexpr int kSprdMsgOutside = 1504;    // "Data outside range"
inline constexpr int kSprdMsgNoInsert = 1505;   // "Cannot add row or column"
inline constexpr int kSprdMsgNewer = 1511;      // a stored form of a newer version
inline constexpr int kSprdMsgDataError = 458;   // "Data ERROR!"

// True when the 56320 bytes a walk may need are free; otherwise the listener hears of
// low memory and the answer is false.
bool SprdMemoryOk();
