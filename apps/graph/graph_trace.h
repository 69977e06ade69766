// The trace state of a running trace or analysis, the blinking trace cursor, and the pointer
// icon of the graph window.
#pragma once

#include <cstdint>
#include <string>

#include "numtext/decimal.h"
#include "ui/ui_controls.h"
#include "ui/ui_object.h"

// One per plotter while a trace or analysis command runs (the graph window makes it).
struct GraphTraceState {
  // dy/dx (range finding: x low), dr/dθ or dx/dt (x high), dy/dt (y low), r (y high).
  DecimalNumber dydx{};
  DecimalNumber drdtheta{};
  DecimalNumber dydt{};
  DecimalNumber r{};
  // The trace point and its parameter t or θ.
  DecimalNumber x{};
  DecimalNumber y{};
  DecimalNumber t{};
  DecimalNumber dxdy{};  // the reciprocal slope
  uint32_t functionFlags = 0;
  uint16_t readoutKind = 0;
  int32_t derivativesOn = 0;
  int32_t functionIndex = 0;
  int32_t strand = 0;  // from 1, or the position of a data point
  int32_t cursorColumn = 0;
  int32_t cursorRow = 0;
  int32_t cursorHidden = 0;
  int32_t pointerColumn = 0;
  int32_t pointerRow = 0;
  int32_t pointerAtCorner = 0;
  int32_t command = 0;
  int32_t analysisFunction = 0;
  int32_t analysisStrand = 0;
  int32_t secondFunction = 0;
  int32_t secondStrand = 0;
  // The bounds of ∫dx and π∫f(x)²dx as the trace chooses them.
  DecimalNumber lowerBound{};
  DecimalNumber upperBound{};
  // An analysis: the entered value of x-Cal (0 otherwise), the shown result and the position
  // the next step searches from.
  DecimalNumber target{};
  DecimalNumber result{};
  DecimalNumber searchFrom{};
  // Inflection: the candidates in view (a list text), their count, the shown one (from 0)
  // and the second derivative's text.
  std::string candidates;
  int32_t candidateCount = 0;
  int32_t candidateIndex = -1;
  std::string secondDerivative;
};

// The blinking trace cursor (type 12): a cross (kind 0) or a box (other kinds) in a 7 x 7
// rectangle, redrawn inverted on each tick of its timer 2500 while its parent is in the focus
// chain.
class TraceCursor : public UiObject {
 public:
  static constexpr uint16_t kTimer = 2500;
  static constexpr int kTicks = 9;
  static constexpr int kSize = 7;

  // At top-left corner (x, y): 7 x 7 for kind 0, 5 x 5 otherwise.
  TraceCursor(int x, int y, int kind);
  ~TraceCursor() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  // Moves the cursor to rect (screen coordinates) and shows it: it draws whole from now on,
  // over the read-out rows too, since it marks the point they name.
  void Place(const UiRect& rect);
  // The cursor stands for no point on the canvas: nothing of it is drawn until it is placed
  // again.
  void Conceal();
  int Kind() const { return kind_; }
  bool Placed() const { return placed_; }
  // Whether the cursor draws (placed, not concealed, visible).
  bool Shown() const { return placed_ && !hidden_ && (status & kUiVisible); }

 private:
  void DrawShape(uint8_t mode);

  void RepaintParent();

  int32_t kind_;
  bool placed_ = false;
  bool hidden_ = false;
  // Whether the blink shows the shape inverted now: a redraw of the canvas under the cursor
  // draws it in the same phase, so a redraw never shows another cursor than the blink did.
  bool inverted_ = false;
};

// The pointer picture of the graph window's pointer icon (7 x 7).
const UiBitmap* GraphPointerPicture();

// 0 for the keys that never start a number entry (0, 8, 9, 13, 27, 61, 600 to 616, 650 to
// 661), 1 for any other key.
int IsTraceNeutralKey(int key);
// 0 for the refresh key 602; otherwise the error box of error and 2.
int GraphRefuseUnlessKey(int error, int key);

// The trace point variables of folder "system".
inline constexpr char kTraceVarX[] = "\xE4\x30";
inline constexpr char kTraceVarY[] = "\xE4\x31";
inline constexpr char kTraceVarR[] = "\xE4\x33";
inline constexpr char kTraceVarTheta[] = "\xE4\x34";
inline constexpr char kTraceVarT[] = "\xE4\x35";
inline constexpr char kTraceVarFValue[] = "\xE4\xC4";
void GraphWriteTraceVariable(const char* name, const DecimalNumber& value);
class GraphWindow;
// Read-out field k (0 to 3) of the window, made when missing, shows label and value with
// digits significant digits.
void GraphSetReadout(GraphWindow* owner, int k, const char* label, const DecimalNumber& value, int digits);

class GraphFunction;
// A function text compiled for repeated evaluation (freed with the holder), or null with the
// code.
class GraphCompiledText {
 public:
  GraphCompiledText(const char* text, int* code);
  ~GraphCompiledText();
  GraphCompiledText(const GraphCompiledText&) = delete;
  GraphCompiledText& operator=(const GraphCompiledText&) = delete;
  const uint8_t* Get() const { return image_; }

 private:
  uint8_t* image_ = nullptr;
};
// The function's value at its variable = value on one strand, writing no variable: the
// engine's code after the graph filter.
int GraphEvalStrandAt(const GraphFunction& f, DecimalNumber* out, const DecimalNumber& value, int strand);

class UiObject;
// The x value a summary table window (the source of command 3120) holds for the graph:
// false when it has none. Without a source the link ends the trace.
using GraphLinkValueSource = bool (*)(const UiObject* source, DecimalNumber* x);
GraphLinkValueSource GraphSetLinkValueSource(GraphLinkValueSource source);

// The payload of command 3120 from a table window: the function (item) index, the table row
// and the end flag.
struct GraphTableLink {
  int16_t item = 0;
  int32_t row = 0;
  int16_t end = 0;
};
GraphTableLink GraphReadTableLink(const UiMessage& message);
void GraphWriteTableLink(UiMessage* message, const GraphTableLink& link);
