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

// The rows of the tables in their order.
const UiPictureInfo* UiToolIconList(size_t* count);
const UiPictureInfo* UiWindowIconList(size_t* count);
const UiPictureInfo* UiFigureToolIconList(size_t* count);

// The spreadsheet chart view's chart-type and regression choices, by their command (21 x 15,
// framed like a tool button); null for a command the table lacks.
const UiBitmap* UiChartIcon(int command);
// The spreadsheet tool line's and edit line's pictures (12 x 12, unframed: the lines are 12
// pixels high), by the command of the button or drop-down entry; the graph kinds by the Type
// command that draws them. Null for a command the table lacks.
const UiBitmap* UiSheetToolIcon(int command);
const UiPictureInfo* UiChartIconList(size_t* count);
const UiPictureInfo* UiSheetToolIconList(size_t* count);
