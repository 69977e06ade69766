// Initial conditions: the starting values of one solution with the curve
// computed from them, and the list of them with the settings of the plot
// (plotted positions, kind, direction, field grid, axes).
#pragma once

#include <cstdint>
#include <memory>

#include "apps/diffeq/diffeq_list.h"
#include "apps/diffeq/diffeq_solver.h"
#include "apps/geometry/math/geo_number_array.h"
#include "apps/geometry/math/geo_point.h"
#include "apps/geometry/math/geo_rect.h"
#include "numtext/decimal.h"

class DiffEqInitialCondition : public DiffEqItem {
 public:
  // States: 0 off, 1 on, 2 starting point selected, 3 curve selected; 255 is
  // answered as it is and hit, but never valid.
  static constexpr uint8_t kOff = 0;
  static constexpr uint8_t kOn = 1;
  static constexpr uint8_t kPointSelected = 2;
  static constexpr uint8_t kCurveSelected = 3;
  static constexpr uint8_t kReserved = 255;

  DiffEqInitialCondition() = default;
  // State 1, then 0 when the plotted values do not make it valid.
  DiffEqInitialCondition(uint8_t horizontal, uint8_t vertical);

  // The values array, state, style and range; the record version decides
  // what is read (below 7 two plotted numbers in place of the array, from 3
  // the state, from 5 the style, from 9 the range).
  void Load(DataStream& stream) override;
  void Save(DataStream& stream) const override;

  // False, and undefined, outside the array.
  bool GetValue(int32_t i, DecimalNumber* value) const;
  // Grows the array to i + 1 when needed; false for a negative index or
  // when the array cannot grow.
  bool SetValue(int32_t i, const DecimalNumber& value);
  DecimalNumber StartX() const;
  DecimalNumber StartY() const;
  GeoPoint StartPoint() const;
  void SetStartX(const DecimalNumber& v) { SetValue(horizontal_, v); }
  void SetStartY(const DecimalNumber& v) { SetValue(vertical_, v); }
  void SetStartPoint(const DecimalNumber& px, const DecimalNumber& py);
  void ClearCurve();
  // False when (a, b) is the stored range; else the range ordered.
  bool SetRange(const DecimalNumber& a, const DecimalNumber& b);
  // The smallest rectangle holding the starting point and the curve's
  // finite points.
  void UpdateBounds();
  bool HitPoint(const GeoRect& rect, GeoPoint* point) const;
  bool HitCurve(const GeoRect& rect, GeoPoint* point) const;
  // 1 when the starting point (state 2) or, with flag 0, the curve (state 3)
  // lies in rect; else 0, a selection going back to on.
  int32_t HitTest(const GeoRect& rect, int32_t flag);

  // State neither 0 nor 255 and both plotted values finite.
  bool IsValid() const;
  // The state when valid or 255, else 0.
  uint8_t State() const { return IsValid() || state_ == kReserved ? state_ : kOff; }
  uint8_t RawState() const { return state_; }
  void SetState(uint8_t state) { state_ = state; }
  uint8_t Style() const { return style_; }
  void SetStyle(uint8_t style) { style_ = style; }
  void SetPositions(uint8_t horizontal, uint8_t vertical) {
    horizontal_ = horizontal;
    vertical_ = vertical;
  }
  uint8_t HorizontalPosition() const { return horizontal_; }
  uint8_t VerticalPosition() const { return vertical_; }
  const GeoNumberArray& Values() const { return values_; }
  GeoNumberArray& Values() { return values_; }
  DiffEqCurve& Curve() { return curve_; }
  const DiffEqCurve& Curve() const { return curve_; }
  const GeoRect& Bounds() const { return bounds_; }
  const DecimalNumber& RangeStart() const { return rangeStart_; }
  const DecimalNumber& RangeEnd() const { return rangeEnd_; }

 private:
  GeoNumberArray values_;
  DiffEqCurve curve_;
  GeoRect bounds_;
  DecimalNumber rangeStart_;
  DecimalNumber rangeEnd_;
  uint8_t style_ = 1;
  uint8_t state_ = kOff;
  uint8_t horizontal_ = 0;
  uint8_t vertical_ = 1;
};

class DiffEqInitialList : public DiffEqList {
 public:
  std::unique_ptr<DiffEqItem> CreateItem() const override;

  DiffEqInitialCondition* Condition(int32_t i) const { return static_cast<DiffEqInitialCondition*>(GetItem(i)); }
  // A condition with the list's positions and n values all fill, then the
  // plotted pair (px, py), stored at index (replacing what was there).
  DiffEqInitialCondition* PutNew(int32_t index, const DecimalNumber& px, const DecimalNumber& py,
                                 const DecimalNumber& fill, int32_t n);
  // Another kind deletes every condition (unless no kind was set yet).
  void SetKind(int32_t kind);
  void SetPositions(uint8_t horizontal, uint8_t vertical);
  void SetHorizontal(uint8_t horizontal) { SetPositions(horizontal, vertical_); }
  void SetVertical(uint8_t vertical) { SetPositions(horizontal_, vertical); }
  // From the last to the first, deletes each condition that is not valid or
  // not on; true when any went.
  bool RemoveInvalid();
  void FreeCurves();

  uint8_t HorizontalPosition() const { return horizontal_; }
  uint8_t VerticalPosition() const { return vertical_; }
  int32_t Kind() const { return kind_; }

  // 0 both directions, 1 forward, 2 backward.
  int32_t direction = 0;
  // The field grid, 1 to 40 each.
  int32_t fieldColumns = 10;
  int32_t fieldRows = 10;
  // 0 to 2, stored as one byte.
  int32_t axesMode = 2;
  uint8_t fieldShown = 1;
  uint8_t unitVectors = 0;
  uint8_t arrows = 0;
  DecimalNumber fieldVectorMaximum;
  int32_t fieldCellCount = 0;

 private:
  uint8_t horizontal_ = 0;
  uint8_t vertical_ = 1;
  int32_t kind_ = -1;
};
