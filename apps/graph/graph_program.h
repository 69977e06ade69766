// The graph window's entry points for programs and other applications: each opens or
// activates the graph window, brings it up to date with the settings and draws one thing
// into its canvas (a graph from text, a shaded region, a sketch, a text, a picture), or stores
// and recalls the canvas as a picture variable and the view window as a list.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

class GraphWindow;
class StatGraphPlot;
struct PrgGraphRequest;

// The refusal of every entry that opens the window: its redraw failed.
inline constexpr int kGraphWindowRefused = 135;

// Opens the graph window (forced check, 135 on failure) and draws text as a temporary graph
// of x, or without text every selected graph: 0, or 135 after a failed drawing.
int GraphWindowShowAndDraw(const char* text);
// Draws one graph built from token-form text (a parametric pair from both texts when flags
// hold 0x401) on window's plotter: 0, or the error (the graph removed, the view refreshed).
// A temporary graph is removed again once the list holds more than 30.
int GraphDrawFunctionText(const char* text, const char* text2, uint32_t flags, int functionNumber, GraphWindow* window,
                          int temporary);
// The region between the two expressions of a list text (token form) over lower to upper
// (null: the view's whole width), kind 1 to 5 (others 0): 0 or the error.
int GraphDrawShadeText(const char* text, const DecimalNumber* lower, const DecimalNumber* upper, int kind,
                       GraphWindow* window);
// DrawShade of a program: opens as GraphWindowShowAndDraw, then GraphDrawShadeText.
int GraphShadeCommand(const char* text, const DecimalNumber* lower, const DecimalNumber* upper, int kind);
// Inverse n: graph n of the sheet (y= or x=) drawn with its inverse: 0, 16, 32 or 135.
int GraphInverseCommand(int slot);
// TangentLine n, x (tangent 1) or NormalLine n, x: 0, 16 or 135.
int GraphTangentCommand(int slot, const DecimalNumber& x, int tangent);
// Text c, r: the text at canvas column c and plot row r in font 18: 0, 8 outside the area.
int GraphTextCommand(GraphWindow* window, int column, int row, const char* text);
// The canvas as a type-77 picture variable (the shade layer drawn over the curve layer):
// 0, 21 without a graph window, 47, 64 or 4 for store failures.
int GraphStorePicture(const char* folder, const char* name, GraphWindow* window);
// A type-77 variable drawn over the curve layer: 0, 32 for another type, 21 without a window.
int GraphRecallPicture(const char* folder, const char* name, GraphWindow* window);
// The view window and its three items as a list of 14 (and back): 0, 32, 4 or a store code.
int GraphStoreViewWindow(const char* folder, const char* name);
int GraphRecallViewWindow(const char* folder, const char* name);
// Labelled values of another application in read-out fields 1 and 2 of the window of that
// number (opened and checked, forced): 0 (also when it cannot be opened) or the check's
// result. The second form shows one value; the Upper form one value in fields 3 and 4.
int GraphProgramShowReadouts(const char* label1, const DecimalNumber& value1, const char* label2,
                             const DecimalNumber& value2, int windowNumber);
int GraphProgramShowReadouts(const char* label, const DecimalNumber& value, int windowNumber);
int GraphProgramShowReadoutsUpper(const char* label, const DecimalNumber& value, int windowNumber);

// Statistics graph items are arrays of kStatPlotCount graphs (null where none) made with
// new[], released with StatPlotArrayRelease.
// DrawStat of a program: the statistics graphs prepared from "STATSYS" (their error, or 134
// when the preparation gives none) and drawn in the statistics graph mode: 0 or 135.
int GraphStatDrawCommand();
// The scatter of two lists of "system" drawn in the statistics graph mode over the view
// window as it stands (StatGraph1 switched on and set-up flag 24 set meanwhile, then both
// restored): 0 or 135.
int GraphDrawStatLists(const char* xList, const char* yList);
// Opens the statistics graph mode and sends it 3209 with items, which it takes over (the
// window keeps them and draws copies): 0, or 135 when no window could be had or the drawing
// failed.
int GraphOpenStatItems(StatGraphPlot** items);
// *out := a new array of copies of the ten items with their texts (a graph that cannot be
// copied is left out); false, and *out null, without items.
bool GraphStatItemsCopy(StatGraphPlot* const* items, StatGraphPlot*** out);
// The interpreter's drawing request by its command token: 0, 135 or the error.
int GraphProgramDraw(const PrgGraphRequest& request);
// The interpreter's picture, graph-memory and view-window store and recall by token.
int GraphProgramMemory(uint16_t token, const char* folder, const char* name);
