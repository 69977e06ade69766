// The trace state of a running trace or analysis, the blinking trace cursor, and the pointer
// icon of the graph window.
#pragma once

#include <cstdint>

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
  // Moves the cursor to rect (screen coordinates) and starts its timer; it draws from now on.
  void Place(const UiRect& rect);
  int Kind() const { return kind_; }
  bool Placed() const { return placed_; }

 private:
  void DrawShape(uint8_t mode);

  int32_t kind_;
  bool placed_ = false;
};

// The pointer picture of the graph window's pointer icon (7 x 7).
const UiBitmap* GraphPointerPicture();
