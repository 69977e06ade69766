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

// The picture of one of geometry's measurement views (19 x 13, framed), by the view's
// code, which is the command its selector entry sends; null when the table has none.
const UiBitmap* UiMeasureIcon(int view);

// The rows of the tables in their order.
const UiPictureInfo* UiToolIconList(size_t* count);
const UiPictureInfo* UiWindowIconList(size_t* count);
const UiPictureInfo* UiFigureToolIconList(size_t* count);
const UiPictureInfo* UiMeasureIconList(size_t* count);
