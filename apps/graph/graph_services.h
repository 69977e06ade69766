// Small services of the graph loops and of the program interpreter's graph commands: the
// pixel and point tests, matrix elements as numbers, logical values as numbers, the one
// filter of evaluation codes, products and quotients of expression handles, and the blank
// buttons of the graph family's tool bars.
#pragma once

#include <cstddef>
#include <cstdint>

#include "numtext/decimal.h"

class ExprHandle;
class MbString;
class ToolBar;
class UiObject;

// The program's pixel test: -1 without a graph window in the active pane, -2 outside the plot
// area (rows count from 1), else 1 when canvas pixel (column, row - 1), moved down by the
// half-height shift on a half-height window, is set in the curve or the shade layer, else 0.
int GraphPixelTest(int column, int row);
// The same for the point (x, y) of the view window: -2 outside xmin..xmax or ymin..ymax
// (compared on logarithms on a log axis).
int GraphPointTest(const DecimalNumber& x, const DecimalNumber& y);
// Element (row, column), both from 1, of a matrix of numbers: 0 and the value, or 4 when the
// matrix, the element or a number there is missing.
int MatrixElementToNumber(const char* folder, const char* name, int row, int column, DecimalNumber* out);
// TRUE becomes 1 and FALSE 0; any other value is left.
void BcdFromLogical(DecimalNumber* value);
// One evaluation's code in a graph, table or differential-equation loop: 0 accepted; 3, 14 to
// 18, 27 and 53 accepted with the value made undefined (the point is not drawn); any other
// code refused (1), which stops the drawing with that code.
int GraphEvalErrorFilter(int code, DecimalNumber* value);
// a * b and a / b as new handles (ops 12 and 122 applied through the handle).
ExprHandle ExprHandleProduct(const ExprHandle& a, const ExprHandle& b);
ExprHandle ExprHandleQuotient(const ExprHandle& a, const ExprHandle& b);
// Asks the object that owns the input for its content (a data request, message 3854, from
// asker) and gives it as linear text in out: true with a text, false (out untouched) when there
// is none, no input owner, or the owner is asker itself.
bool GraphTakeDroppedText(UiObject* asker, MbString* out);

// The graph family's tool bars: one blank 21 x 15 icon button for each command, in order.
void GraphAddToolButtons(ToolBar* bar, const uint16_t* commands, size_t count);
template <size_t N>
void GraphAddToolButtons(ToolBar* bar, const uint16_t (&commands)[N]) {
  GraphAddToolButtons(bar, commands, N);
}
