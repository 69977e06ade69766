// GeoCurveFigure: the figures that carry a geometric value of their own (a
// point, a line, a circle or a direction), with the value before the latest
// change and the value kept for undoing a move; GeoCurveRecord, that value.
#pragma once

#include <cstdint>
#include <type_traits>

#include "apps/geometry/figures/geo_figure.h"

class DataStream;
class GeoPointFigure;

// The value of a curve figure: kind 5 circle (centre x, y, radius), 6 line
// (a, b, c of a*x + b*y + c = 0), 7 point (x, y, 0), 13 direction (a, b, 0).
struct GeoCurveRecord {
  static constexpr uint32_t kCircle = 5;
  static constexpr uint32_t kLine = 6;
  static constexpr uint32_t kPoint = 7;
  static constexpr uint32_t kDirection = 13;
  // Bytes of the stored form inside a figure record.
  static constexpr int32_t kStoredBytes = 48;

  uint32_t kind = 0;
  DecimalNumber a;
  DecimalNumber b;
  DecimalNumber c;

  // Kinds equal, and the numbers that the kind uses (a, b, c for circles and
  // lines, a and b for points and directions) within 1e-10 of each other;
  // records of any other kind are never the same.
  bool IsSameGeometry(const GeoCurveRecord& other) const;
  // The same numbers compared exactly.
  bool IsExactlyEqual(const GeoCurveRecord& other) const;
  // The record mapped by t: circles' centres as points and radii times t's
  // scale, lines as lines, points as points, directions by t's linear part;
  // other kinds unchanged.
  GeoCurveRecord Transformed(const GeoTransform& t) const;
  // The 48-byte stored form: the byte 0x40 (a bit group of one-byte units
  // holding 0 and 1), three zero bytes, the constant 0xD03696B0, the kind,
  // then a, b, c.
  void Save(DataStream& stream) const;
  // Reads the stored form; in the native byte order as one block. The
  // constant is not compared.
  void Load(DataStream& stream);
};

static_assert(std::is_trivially_copyable_v<GeoCurveRecord>);

// Abstract: TypeCode stays 0. The concrete constructors set the kinds.
// "Valid" below is attribute bit 2 and state bit 0 together; every change
// of the value sets the set-dirty bit (MarkDirty).
class GeoCurveFigure : public GeoFigure {
 public:
  GeoCurveFigure() = default;

  // ---- overrides
  // The common record, then the value.
  void Save(DataStream& stream) override;
  // The common record, then the value; the previous value becomes it.
  void Load(DataStream& stream) override;
  uint32_t DisplayCode() const override { return value_.kind; }
  // SaveGeometry, then the figure's own snapshot.
  void Snapshot() override;
  // SwapGeometry, then the figure's own exchange; marks the figure dirty.
  void SwapSnapshot() override;
  DecimalNumber GetNumber() const override { return GetCurveRecord().radius; }
  GeoPoint GetPosition() const override;
  GeoPoint GetDirection() const override;
  GeoLine GetLine() const override;
  GeoCircle GetCurveRecord() const override;
  void Transform(const GeoTransform& t) override;
  // The value mapped by t (its inverse when inverse is non-zero) goes into
  // target: with mode -1 read as a line, normalised, through SetLineValue;
  // otherwise as the target's new value (previous value kept, valid, dirty).
  void TransformInto(GeoFigure* target, const GeoTransform& t, int32_t inverse, int32_t mode) override;
  bool IsSameGeometry(const GeoFigure* other) const override;
  void CopyGeometryFrom(const GeoFigure* other) override;
  GeoCurveFigure* AsCurve() override { return this; }

  // ---- added operations
  virtual void SaveGeometry() { saved_ = value_; }
  virtual void SwapGeometry();

  // ---- setters (the construction code and the window)
  using GeoFigure::SetValue;
  void SetLineValue(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c);
  // The previous value is not touched.
  void SetPointValue(const DecimalNumber& x, const DecimalNumber& y);
  // As SetPointValue without making the figure valid.
  void SetPointRaw(const DecimalNumber& x, const DecimalNumber& y);
  // Valid when r is not below 0, invalid when it is.
  void SetCircleValue(const DecimalNumber& x, const DecimalNumber& y, const DecimalNumber& r);
  // a and b replaced, kind and c kept; valid.
  void SetAB(const DecimalNumber& a, const DecimalNumber& b);
  void SetC(const DecimalNumber& c);
  // As SetC; a c below 0 makes the figure invalid.
  void SetCChecked(const DecimalNumber& c);
  void SetValue(const GeoCurveRecord& record);
  // A point at GetPosition + (dx, dy); validity and previous value kept.
  void MoveBy(const GeoPoint& delta);
  DecimalNumber GetC() const { return value_.c; }
  void CopyValueTo(GeoCurveRecord* out) const { *out = value_; }

  const GeoCurveRecord& Value() const { return value_; }
  const GeoCurveRecord& PreviousValue() const { return previous_; }
  // The value becomes the previous value too (a change that needs no
  // following by the figures built on it).
  void KeepAsPrevious() { previous_ = value_; }
  const GeoCurveRecord& SavedValue() const { return saved_; }

  // The point figure on both this curve and other: the first point of a
  // type-27 relation among this figure's dependents that lies on other.
  GeoPointFigure* FindCommonPoint(const GeoFigure* other) const;

 protected:
  // For the concrete constructors: the value; the previous and the saved
  // value get its kind and zero numbers.
  void InitValue(const GeoCurveRecord& record) {
    value_ = record;
    previous_ = saved_ = GeoCurveRecord{};
    previous_.kind = saved_.kind = record.kind;
  }
  GeoCurveRecord& MutableValue() { return value_; }

 private:
  GeoCurveRecord value_;
  GeoCurveRecord previous_;
  GeoCurveRecord saved_;
};
