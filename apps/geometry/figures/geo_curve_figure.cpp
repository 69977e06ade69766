// The curve figure base: its value record, the record's stored form and
// transformation, and the setters through which values change.
#include "apps/geometry/figures/geo_curve_figure.h"

#include <cstring>
#include <utility>

#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "numtext/decimal_value.h"
#include "ui/data_stream.h"

namespace {

// Gives curve figures a tagged value of three numbers whose meaning depends on the kind, and keeps
// that value in three copies: current, previous and saved. Most changes copy the current value to
// the previous one first, so that order matters in each setter; the point setters and MoveBy leave
// the previous value alone. The saved copy serves snapshots only and is exchanged, not
// overwritten, when one is swapped in. Setters also mark the figure dirty, but they differ in
// whether they touch validity, so choosing between them is part of the contract.
constexpr uint32_t kRecordConstant = 0xD03696B0u;

bool Near(const DecimalNumber& x, const DecimalNumber& y) { return DecIsNearZero(x - y); }

}  // namespace

// ---- the record

bool GeoCurveRecord::IsSameGeometry(const GeoCurveRecord& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case kCircle:
    case kLine:
      // Lines are compared by coefficients, not by the set of points they describe: (1, 0, -2) and
      // (2, 0, -4) are the same line but compare as different, so both sides need the same
      // scaling.
      return Near(a, other.a) && Near(b, other.b) && Near(c, other.c);
    case kPoint:
    case kDirection:
      return Near(a, other.a) && Near(b, other.b);
    default:
      return false;
  }
}

bool GeoCurveRecord::IsExactlyEqual(const GeoCurveRecord& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case kCircle:
    case kLine:
      return a == other.a && b == other.b && c == other.c;
    case kPoint:
    case kDirection:
      return a == other.a && b == other.b;
    default:
      return false;
  }
}

GeoCurveRecord GeoCurveRecord::Transformed(const GeoTransform& t) const {
  GeoCurveRecord out = *this;
  GeoPoint p;
  // p carries a and b for every kind, be it a centre, a line's normal, a position or a direction;
  // the switch then picks the mapping that suits that meaning.
  p.SetXY(a, b);
  switch (kind) {
    case kCircle: {
      const GeoPoint centre = t.ApplyToPoint(p);
      out.a = centre.x;
      out.b = centre.y;
      out.c = DecMultiplySpecial(c, t.Scale());
      break;
    }
    case kLine: {
      GeoLine line;
      line.Set(p, c);
      const GeoLine image = t.ApplyToLine(line);
      out.a = image.n.x;
      out.b = image.n.y;
      out.c = image.c;
      break;
    }
    case kPoint: {
      const GeoPoint image = t.ApplyToPoint(p);
      out.a = image.x;
      out.b = image.y;
      break;
    }
    case kDirection: {
      const GeoPoint image = t.ApplyToVector(p);
      out.a = image.x;
      out.b = image.y;
      break;
    }
    default:
      break;
  }
  return out;
}

void GeoCurveRecord::Save(DataStream& stream) const {
  BitWriter& bits = stream.BitOut();
  bits.SetAlignment(1);
  bits.WriteBits(0, 1);
  bits.WriteBits(1, 1);
  bits.Align();
  const uint8_t zeros[3] = {0, 0, 0};
  stream.WriteBytes(zeros, 3);
  stream.WriteInt32(static_cast<int32_t>(kRecordConstant));
  stream.WriteInt32(static_cast<int32_t>(kind));
  stream.WriteNumber(a);
  stream.WriteNumber(b);
  stream.WriteNumber(c);
}

void GeoCurveRecord::Load(DataStream& stream) {
  // Both paths must consume the same 48 bytes. One byte of bits, three zeros, the constant and the
  // kind at four bytes each and three 12-byte numbers give 1 + 3 + 4 + 4 + 36, which puts the kind
  // at offset 8 and the numbers at 12, 24 and 36.
  if (StreamAnyNative()) {
    // In this computer's order the record lies as it does in memory.
    uint8_t block[kStoredBytes];
    stream.ReadBytes(block, kStoredBytes);
    std::memcpy(&kind, block + 8, 4);
    std::memcpy(a.bytes, block + 12, 12);
    std::memcpy(b.bytes, block + 24, 12);
    std::memcpy(c.bytes, block + 36, 12);
    return;
  }
  BitReader& bits = stream.BitIn();
  bits.SetAlignment(1);
  bits.ReadBits(1);
  bits.ReadBits(1);
  bits.Align();
  uint8_t skipped[3];
  stream.ReadBytes(skipped, 3);
  stream.ReadInt32();  // the constant, not compared
  kind = static_cast<uint32_t>(stream.ReadInt32());
  stream.ReadNumber(&a);
  stream.ReadNumber(&b);
  stream.ReadNumber(&c);
}

// ---- the figure

void GeoCurveFigure::Save(DataStream& stream) {
  GeoFigure::Save(stream);
  value_.Save(stream);
}

void GeoCurveFigure::Load(DataStream& stream) {
  GeoFigure::Load(stream);
  value_.Load(stream);
  previous_ = value_;
}

void GeoCurveFigure::Snapshot() {
  SaveGeometry();
  GeoFigure::Snapshot();
}

// Because the values are exchanged, a second call brings back the state before the first, which
// lets the same call serve undo and redo.
void GeoCurveFigure::SwapSnapshot() {
  SwapGeometry();
  GeoFigure::SwapSnapshot();
  MarkDirty();
}

void GeoCurveFigure::SwapGeometry() { std::swap(value_, saved_); }

GeoPoint GeoCurveFigure::GetPosition() const {
  GeoPoint p;
  p.SetXY(value_.a, value_.b);
  return p;
}

GeoPoint GeoCurveFigure::GetDirection() const { return GetPosition(); }

GeoLine GeoCurveFigure::GetLine() const {
  GeoLine line;
  line.Set(GetPosition(), value_.c);
  return line;
}

GeoCircle GeoCurveFigure::GetCurveRecord() const {
  GeoCircle circle;
  circle.Set(value_.a, value_.b, value_.c);
  return circle;
}

void GeoCurveFigure::Transform(const GeoTransform& t) {
  previous_ = value_;
  value_ = value_.Transformed(t);
  MarkDirty();
}

void GeoCurveFigure::TransformInto(GeoFigure* target, const GeoTransform& t, int32_t inverse, int32_t mode) {
  GeoCurveFigure* curve = target ? target->AsCurve() : nullptr;
  if (!curve) return;
  // The image is finished before the target is written, so the target may be this very figure.
  const GeoCurveRecord image = value_.Transformed(inverse != 0 ? t.Inverted() : t);
  if (mode == -1) {
    GeoLine line;
    GeoPoint n;
    n.SetXY(image.a, image.b);
    line.Set(n, image.c);
    line.Normalize();
    curve->SetLineValue(line.n.x, line.n.y, line.c);
    return;
  }
  curve->previous_ = curve->value_;
  curve->value_ = image;
  curve->MarkDirty();
  curve->SetValid(true);
}

bool GeoCurveFigure::IsSameGeometry(const GeoFigure* other) const {
  const GeoCurveFigure* curve = other ? const_cast<GeoFigure*>(other)->AsCurve() : nullptr;
  return curve && value_.IsSameGeometry(curve->value_);
}

void GeoCurveFigure::CopyGeometryFrom(const GeoFigure* other) {
  const GeoCurveFigure* curve = other ? const_cast<GeoFigure*>(other)->AsCurve() : nullptr;
  if (!curve) return;
  previous_ = value_;
  value_ = curve->value_;
  MarkDirty();
}

// ---- setters

void GeoCurveFigure::SetLineValue(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c) {
  previous_ = value_;
  value_.kind = GeoCurveRecord::kLine;
  value_.a = a, value_.b = b, value_.c = c;
  SetValid(true);
  MarkDirty();
}

void GeoCurveFigure::SetPointValue(const DecimalNumber& x, const DecimalNumber& y) {
  SetPointRaw(x, y);
  SetValid(true);
}

void GeoCurveFigure::SetPointRaw(const DecimalNumber& x, const DecimalNumber& y) {
  value_.kind = GeoCurveRecord::kPoint;
  value_.a = x, value_.b = y, value_.c = DecimalNumber();
  MarkDirty();
}

// A radius of 0 still counts as valid. A negative one is stored all the same, with the figure
// marked invalid, so readers must check validity before using the radius.
void GeoCurveFigure::SetCircleValue(const DecimalNumber& x, const DecimalNumber& y, const DecimalNumber& r) {
  previous_ = value_;
  value_.kind = GeoCurveRecord::kCircle;
  value_.a = x, value_.b = y, value_.c = r;
  SetValid(!(r < DecimalNumber()));
  MarkDirty();
}

void GeoCurveFigure::SetAB(const DecimalNumber& a, const DecimalNumber& b) {
  previous_ = value_;
  value_.a = a, value_.b = b;
  SetValid(true);
  MarkDirty();
}

void GeoCurveFigure::SetC(const DecimalNumber& c) {
  previous_ = value_;
  value_.c = c;
  MarkDirty();
}

// This can only take validity away. After a c of -1 has made the figure invalid, a c of 3 is
// stored but the figure stays invalid until something else makes it valid, unlike SetCircleValue,
// which decides validity afresh each time.
void GeoCurveFigure::SetCChecked(const DecimalNumber& c) {
  previous_ = value_;
  value_.c = c;
  if (c < DecimalNumber()) SetValid(false);
  MarkDirty();
}

void GeoCurveFigure::SetValue(const GeoCurveRecord& record) {
  previous_ = value_;
  value_ = record;
  MarkDirty();
}

// The kind is forced to point and c is cleared, so this does not suit moving other shapes: a
// circle with centre (1, 2) and radius 3 moved by (4, 0) would end as the point (5, 2).
void GeoCurveFigure::MoveBy(const GeoPoint& delta) {
  const GeoPoint p = GeoPointAdd(GetPosition(), delta);
  value_.kind = GeoCurveRecord::kPoint;
  value_.a = p.x, value_.b = p.y, value_.c = DecimalNumber();
  MarkDirty();
}

// NextDependent takes no argument, so the position in the walk is not kept in f; avoid starting
// another walk over this figure's dependents inside the loop. The first match wins, and null means
// that no dependent qualified.
GeoPointFigure* GeoCurveFigure::FindCommonPoint(const GeoFigure* other) const {
  for (GeoFigure* f = FirstDependent(); f; f = NextDependent()) {
    const auto* relation = dynamic_cast<const GeoRelation*>(f);
    if (!relation || f->TypeCode() != 27) continue;
    auto* point = dynamic_cast<GeoPointFigure*>(relation->FirstParent());
    if (point && point->TypeCode() == 7 && point->IsOnCurve(other)) return point;
  }
  return nullptr;
}
