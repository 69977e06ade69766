// The handheld's own pictures of commands and windows: one table of one-bit
// pictograms, each drawn as a text grid in tool_icons.cpp and looked up by
// the command its tool button sends or by the window number it stands for.
#pragma once

#include <cstddef>
#include <cstdint>

struct UiBitmap;

// One row of the tables: the command or window number and what it is, as the
// viewer's list of pictures names it.
struct UiPictureInfo {
  uint16_t key;
  const char* what;
};

// The tool-button picture of a command (21 x 15, framed), kept for the
// program's life; null when the table has none.
const UiBitmap* UiToolIcon(int command);
// The picture of an application window (19 x 12, framed) for the window
// button's palette; null for a number the table lacks.
const UiBitmap* UiWindowIcon(int number);
// The small picture of a figure view's tool (16 x 11, framed: geometry's
// drop-down tools and bar buttons); null when the table has none.
const UiBitmap* UiFigureToolIcon(int command);

// The editors' choosers of values, each a list whose values may mean something else in
// another list (3123 is y= for the graph editor and z= for the 3D graph editor).
enum class UiChooser : uint8_t {
  kGraphType,      // the graph editor's function types, 3123 to 3134 and 3199
  kGraph3dType,    // the 3D graph editor's: 3123 z=, 3124 parametric in s and t
  kSequenceTable,  // the sequence tables' kinds, by their commands 3104 to 3108
  kSequenceForm,   // the recursive forms, by their commands 3136 to 3139
  kDiffEqKind,     // the differential equations' order: 1 first, 2 second, 0 Nth
  kDiffEqCurve,    // the differential-equation graphs' curves: 17 f(x), 20 parametric
  kDiffEqStyle,    // the solution curves' line: 1 thin, 2 thick
};
// The picture of a value on an editor's chooser (18 x 11, framed), kept for the program's
// life; null when the chooser has no such value.
const UiBitmap* UiChoiceIcon(UiChooser chooser, int value);
// The picture of one of geometry's measurement views (19 x 13, framed), by the view's
// code, which is the command its selector entry sends; null when the table has none.
const UiBitmap* UiMeasureIcon(int view);

// The rows of the tables in their order.
const UiPictureInfo* UiToolIconList(size_t* count);
const UiPictureInfo* UiWindowIconList(size_t* count);
const UiPictureInfo* UiFigureToolIconList(size_t* count);

// One row of the choosers' table: the chooser (and its name in the viewer's list of
// pictures), the value and what it is.
struct UiChoicePictureInfo {
  UiChooser chooser;
  const char* chooserName;
  int32_t value;
  const char* what;
};
const UiChoicePictureInfo* UiChoiceIconList(size_t* count);

// The spreadsheet chart view's chart-type and regression choices, by their command (21 x 15,
// framed like a tool button); null for a command the table lacks.
const UiBitmap* UiChartIcon(int command);
// The spreadsheet tool line's and edit line's pictures (12 x 12, unframed: the lines are 12
// pixels high), by the command of the button or drop-down entry; the graph kinds by the Type
// command that draws them. Null for a command the table lacks.
const UiBitmap* UiSheetToolIcon(int command);
const UiPictureInfo* UiChartIconList(size_t* count);
const UiPictureInfo* UiSheetToolIconList(size_t* count);
const UiPictureInfo* UiMeasureIconList(size_t* count);
