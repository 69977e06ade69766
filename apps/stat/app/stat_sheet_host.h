// What the statistics application asks of an open spreadsheet window: its sheet's place, its
// Link flag, its selection and cursor, ranges by their text, and copies of cells into lists
// and matrix texts. The spreadsheet lies above this library: its window implements the
// interface and installs the hook that finds it for a window of number 228.
#pragma once

#include <cstdint>
#include <string>

class AppWindow;
struct UiRect;

// A cell range as the statistics application keeps it: rows 1 to 999, columns 1 to 64;
// all zero for none.
struct SprdRange {
  int16_t row1 = 0;
  int16_t column1 = 0;
  int16_t row2 = 0;
  int16_t column2 = 0;
};

class StatSheetHost {
 public:
  virtual ~StatSheetHost() = default;
  // The folder and name of the sheet's document variable.
  virtual std::string SheetFolder() const = 0;
  virtual std::string SheetName() const = 0;
  // 1 while the last statistics command repeats after each change, else 0.
  virtual int LinkFlag() const = 0;
  virtual SprdRange Selection() const = 0;
  virtual void MoveCursor(int row, int column) = 0;
  // Pastes a text at the cursor: a list text in braces fills cells downwards; false when
  // nothing was pasted.
  virtual bool PasteText(const char* text) = 0;
  // The range a text names (one reference, or two joined by a colon); false when it names none.
  virtual bool ParseRange(const char* text, SprdRange* range) const = 0;
  // The range narrowed to the cells that hold data; false when it holds none.
  virtual bool NarrowToData(SprdRange* range) const = 0;
  virtual std::string RangeText(const SprdRange& range) const = 0;
  virtual std::string CellText(int row, int column) const = 0;
  // The numbers of a one-column range into the list "cells" with two digits of n in folder:
  // their count, 0 when the text is no one-column range, -1 on a gap after the first number.
  virtual int32_t CopyColumnToList(const char* rangeText, int n, const char* folder) = 0;
  // "[[a,b],[c,d]]" of a range's values row by row; empty for a text that is no range.
  virtual std::string RangeToMatrixText(const char* rangeText) = 0;
  // What the statistics windows also ask; a sheet that does not offer them ignores them.
  // The Link flag set by the calculation view.
  virtual void SetLinkFlag(int on) { (void)on; }
  // The tool bar into (true) or out of its cell-entry layout.
  virtual void SetCellEntryLayout(bool on) { (void)on; }
  // Signal 8 of the sheet's control 2640 posted to its window.
  virtual void PostToolSignal() {}
};

// Opens a spreadsheet window on the sheet (folder, name) in rect of the frame; null when none
// can be made. The spreadsheet installs it; without it the window opener's 228 is used.
using StatSheetOpenHook = AppWindow* (*)(const char* folder, const char* name, const UiRect& rect);
StatSheetOpenHook StatSetSheetOpenHook(StatSheetOpenHook hook);
StatSheetOpenHook StatSheetOpener();

// Finds the host behind an application window (null when it is none).
using StatSheetHostHook = StatSheetHost* (*)(AppWindow* window);
// Installs the hook (null: none) and returns the previous one.
StatSheetHostHook StatSetSheetHostHook(StatSheetHostHook hook);
// The host of a window through the installed hook; null without one.
StatSheetHost* StatSheetHostOf(AppWindow* window);
