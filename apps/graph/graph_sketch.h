// The Sketch operations that draw into the graph window's canvas from typed values or pen
// positions (Plot, Line, Circle, Vertical, Horizontal, Distance), the equations they show in
// the edit line, the read-outs of a program's values, and the "Enter Value" dialog of the
// typed sketches.
#pragma once

#include <cstdint>
#include <vector>

#include "numtext/decimal.h"
#include "ui/dialog.h"
#include "ui/ui_rect.h"

class GraphWindow;
class SelectAllField;

// Operation states of the sketches (the graph window's operation state).
inline constexpr int kSketchLineDone = 13;
inline constexpr int kSketchCircleDone = 22;
inline constexpr int kSketchVerticalDone = 25;
inline constexpr int kSketchHorizontalDone = 28;

// Rows of the sketches are plot rows of the window's own view, which are its canvas rows.
// The point of canvas column and plot row set (cleared with clear) in the curve layer: 0, or
// 16 when it lies outside the plot area and report is set (0 when it is not).
int SketchPlotPoint(int column, int row, GraphWindow* window, int report, int clear);
int SketchPlotAt(const DecimalNumber& x, const DecimalNumber& y, GraphWindow* window, int report, int clear);
// The typed sketches: 0, or 16 (report set) when a value lies outside the plot area; nothing
// is drawn then. A finished Line, Circle, Vertical or Horizontal then follows set-up flag 26.
int SketchDrawVertical(const DecimalNumber& x, GraphWindow* window, int report);
int SketchDrawHorizontal(const DecimalNumber& y, GraphWindow* window, int report);
int SketchDrawCircle(const DecimalNumber& cx, const DecimalNumber& cy, const DecimalNumber& radius,
                     GraphWindow* window, int report);
int SketchDrawLine(const DecimalNumber& x1, const DecimalNumber& y1, const DecimalNumber& x2, const DecimalNumber& y2,
                   GraphWindow* window, int report);
int SketchDrawDistance(const DecimalNumber& x1, const DecimalNumber& y1, const DecimalNumber& x2,
                       const DecimalNumber& y2, GraphWindow* window, int report);
// The pen's sketches between canvas points (columns and plot rows), finished by set-up flag
// 26 (the operation ends unless a flag-2 sketch waits for EXE).
void SketchPenLine(GraphWindow* window, UiPoint first, UiPoint second);
void SketchPenCircle(GraphWindow* window, UiPoint centre, UiPoint through);
void SketchPenStraight(GraphWindow* window, UiPoint at, bool vertical);
void SketchPenCross(GraphWindow* window, UiPoint at);
// EXE on a flag-2 sketch of state: its equation from the kept numbers or pixels.
void SketchShowKeptEquation(GraphWindow* window, int state);

// The equations in the edit line, from values or (the Pixels twins) from canvas pixels.
void SketchEquationVertical(const DecimalNumber& x, GraphWindow* window);
void SketchEquationHorizontal(const DecimalNumber& y, GraphWindow* window);
void SketchEquationLine(const DecimalNumber& x1, const DecimalNumber& y1, const DecimalNumber& x2,
                        const DecimalNumber& y2, GraphWindow* window);
void SketchEquationCircle(const DecimalNumber& cx, const DecimalNumber& cy, const DecimalNumber& radius,
                          GraphWindow* window);
void SketchDistance(const DecimalNumber& x1, const DecimalNumber& y1, const DecimalNumber& x2,
                    const DecimalNumber& y2, GraphWindow* window);
void SketchEquationVerticalPixels(UiPoint point, GraphWindow* window);
void SketchEquationHorizontalPixels(UiPoint point, GraphWindow* window);
void SketchEquationLinePixels(UiPoint first, UiPoint second, GraphWindow* window);
void SketchEquationCirclePixels(UiPoint centre, const DecimalNumber& radius, GraphWindow* window);
void SketchDistancePixels(UiPoint first, UiPoint second, GraphWindow* window);
// The pixel of value on the canvas; false when it lies outside the plot area.
bool SketchColumnOf(GraphWindow* window, const DecimalNumber& x, int32_t* column);
bool SketchRowOf(GraphWindow* window, const DecimalNumber& y, int32_t* row);
// The layer row of a plot row (a canvas row): the layers hold the full-height rows, so a
// half-height window's rows lie lower by the half-height shift.
int SketchLayerRow(const GraphWindow* window, int plotRow);

// Up to two labelled values in read-out fields 1 and 2 (the Lower twin: fields 3 and 4) while
// the plotter shows coordinates; the window redrawn and in state 36.
void GraphShowReadouts(GraphWindow* window, const DecimalNumber* x, const DecimalNumber* y, const char* label1,
                       const char* label2);
void GraphShowReadoutsLower(GraphWindow* window, const DecimalNumber* x, const DecimalNumber* y,
                            const char* label1, const char* label2);

// "Enter Value" with three ("x-value:", "y-value:", "Radius") or four ("x1:", "y1:", "x2:",
// "y2:") number fields of ids 3000 to 3003. OK takes the values into values[] only when every
// field reads; an empty field keeps the dialog open with the focus on it.
class EnterValueDialog : public Dialog {
 public:
  static constexpr uint16_t kFirstId = 3000;
  EnterValueDialog(int fields, DecimalNumber* values, uint16_t initialKey);
  int16_t Message(UiMessage& message) override;
  SelectAllField* Field(int index) const {
    return index >= 0 && index < static_cast<int>(fields_.size()) ? fields_[static_cast<size_t>(index)] : nullptr;
  }

 private:
  bool Accept();
  DecimalNumber* values_;
  bool initialPending_;
  std::vector<SelectAllField*> fields_;
};
