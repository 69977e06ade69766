// The services of the graph and sequence applications that the interpreter's
// graph, table, sequence and sheet commands call: one table that the
// interpreter owns and the applications' installers fill at start-up. An entry
// that is not installed makes a window command answer 135 (the window refused)
// and the pixel and point tests answer -1.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

class AppWindow;

// One drawing request to the graph window: the command's token selects the
// operation (Circle, Plot, Distance, Line, Horizontal, Vertical, PlotOn,
// PlotOff, PlotChg, PxlOn, PxlOff, PxlChg, Text, DrawShade, Inverse,
// NormalLine, TangentLine, ClrGraph).
struct PrgGraphRequest {
  uint16_t token = 0;
  int count = 0;                // numbers used in values
  DecimalNumber values[4] = {};  // the real arguments in order (Text: row, column; DrawShade: start, end)
  int slot = 0;                 // Inverse, NormalLine, TangentLine: the slot 1 to 100
  const char* text = nullptr;   // Text: the text written; DrawShade: "{lower,upper}"
  int style = 0;                // DrawShade: the style 1 to 5, 0 without one
  bool hasStart = false;        // DrawShade: start and end given
};

struct PrgGraphServices {
  // Opens or activates the window of a window number or menu command
  // (AppOpenWindow): the window, or null.
  AppWindow* (*appOpenWindow)(int number, intptr_t value, int focus) = nullptr;
  // Shows the graph window and draws; text: an expression to draw, or null
  // for the selected functions. 0 or a code.
  int (*graphWindowShowAndDraw)(const char* text) = nullptr;
  // The graph window's drawing operations: 0 or a code.
  int (*graphDraw)(const PrgGraphRequest& request) = nullptr;
  // Graph memory, picture and view-window store and recall of folder\name
  // (the token of StoGMem, StoPict, StoVWin, RclGMem, RclPict or RclVWin;
  // the folder is resolved): 0 or a code.
  int (*graphMemory)(uint16_t token, const char* folder, const char* name) = nullptr;
  // The 3D graph window (number 207): shows title and draws the selected
  // 3D functions; 0 or a code.
  int (*graph3DDraw)(const char* title) = nullptr;
  // The conics graph window: parses and draws the readable equation text.
  int (*conicsDraw)(const char* text) = nullptr;
  // The table window (number 205) in the form the command needs, sent the
  // command (3102 to 3108); 0 or a code.
  int (*tableWindow)(int command) = nullptr;
  // The settings lists "Graph2D", "Graph3D", "ViewWindow" and "Sequence":
  // the first byte of an element (0 when missing) and its write (the store's code).
  int (*settingGet)(const char* list, int index) = nullptr;
  int (*settingSet)(const char* list, int index, int value) = nullptr;
  // The view-window value check: 0 when usable, else the code.
  int (*viewWindowCheck)(const DecimalNumber& value) = nullptr;
  // Recomputes the dot sizes from the ranges and the graph area's size.
  void (*viewWindowDotSize)() = nullptr;
  // The 2D and 3D view windows back to their defaults.
  void (*viewWindowInitialize)() = nullptr;
  void (*graph3DViewWindowDefaults)() = nullptr;
  // The graph window's pixel and point tests (see PrgPixelTest).
  int (*pixelTest)(int column, int row) = nullptr;
  int (*pointTest)(const DecimalNumber& x, const DecimalNumber& y) = nullptr;
  // The graph window draws the selected statistics graphs of "STATSYS":
  // 0 or a code.
  int (*statGraphDraw)() = nullptr;
};

// The installed table (every entry null until an installer fills it).
const PrgGraphServices& PrgGetGraphServices();
// Replaces the whole table and returns the previous one. An installer that
// fills some entries reads the table, sets its own and writes it back.
PrgGraphServices PrgSetGraphServices(const PrgGraphServices& services);

// The code of a window that refused its command (or is not there).
constexpr int kPrgWindowRefused = 135;
