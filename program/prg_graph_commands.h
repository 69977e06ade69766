// The graph, table, sequence and sheet commands' shared handlers and the
// operations the rest of the interpreter and the engine use: the graph
// function definitions of Define, the pixel and point tests, the window
// command and the message pump after each statement.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

class AppWindow;

// Shared handlers: the position is just after the command's token.
// Circle, Plot, Distance, Line, Horizontal, Vertical, PlotOn, PlotOff,
// PlotChg, PxlOn, PxlOff, PxlChg: real arguments (the Pxl ones finite
// integers, 16 otherwise) handed to the graph window.
int PrgGraphRealCommand(const char** position, uint16_t token);
// StoGMem, StoPict, StoVWin, RclGMem, RclPict, RclVWin: one variable name.
int PrgGraphMemoryCommand(const char** position, uint16_t token);
// The display commands without arguments (ClrGraph to DrawConics).
int PrgGraphDrawCommand(const char** position, uint16_t token);
// GTSelOn, GTSelOff, the PT commands, Inverse, NormalLine, TangentLine,
// SmryTSelOn, SelOn3D: a slot number 1 to 100 (16 outside).
int PrgGraphFunctionCommand(const char** position, uint16_t token);
// SeqSelOn, SeqSelOff: one of the nine sequence equations.
int PrgSequenceCommand(const char** position, uint16_t token);
// Whether a system variable's name (its two-byte token) is one of the nine sequence
// equations, and that equation selected as SeqSelOn selects it.
bool PrgIsSequenceEquation(const char* name);
int PrgSelectSequenceEquation(const char* name);
// SheetActive(3D), SheetName(3D), ClearSheet(3D).
int PrgSheetActivate(const char** position, uint16_t token);
int PrgSheetRename(const char** position, uint16_t token);
int PrgSheetClear(const char** position, uint16_t token);

// Kinds of graph functions: 0 x, 1 y, 2 r, 3 xt, 4 yt, 5 z, 6 Xst, 7 Yst, 8 Zst.
constexpr int kPrgGraphKindCount = 9;
// The slot's variable name in "system" (at least 9 bytes).
void PrgGraphFunctionName(int kind, int slot, char* out);
// Define of a graph function name: makes the slot's sheet current, deletes
// the slot's definitions of the other kinds (xt and yt keep each other, so do
// Xst, Yst and Zst) and, unless keep, writes the attribute word: selected,
// style 0 and the graph type of the kind. 0 or a result code.
int PrgDefineGraphFunction(uint32_t attribute, int slot, int kind, bool keep);

// 1 when the graph window's pixel (column, row) is on, 0 when off, -1 without
// a graph window, -2 outside its area; PrgPointTest the same for a point in
// view-window coordinates. The engine's pxlTest and plotTest ask these.
int PrgPixelTest(int16_t column, int16_t row);
int PrgPointTest(const DecimalNumber& x, const DecimalNumber& y);

// Sends window the command message (type command * 16 + 136, data command)
// and returns the window's result; 135 without a window.
int PrgSendWindowCommand(AppWindow* window, int command);
// Opens the window of number (the graph table's appOpenWindow) and sends it command,
// whose result the window shows itself: 0, or 135 without a window. Sent, not posted: the
// command is done when the statement ends, and a window that is already active is handed
// back by the opening without any command.
int PrgOpenWindowAndSend(int number, int command);

// Lets the window system's queue dispatch its pending messages (after every
// program statement).
void PrgProcessMessages();
