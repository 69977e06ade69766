// The curve figure base: the stored value, the setters and validity, the
// tolerance of "same geometry", moves and their undo, transformations.
#include <gtest/gtest.h>

#include "geo_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// A curve figure of no particular class, to reach the setters directly.
class PlainCurve : public GeoCurveFigure {
 public:
  uint32_t TypeCode() const override { return 0; }
};

using Bytes = std::vector<uint8_t>;

}}  // namespace

TEST(GeoCurveFigures, TheStoredValueIsFortyEightBytes) {
  GeoCurveRecord record;
  record.kind = GeoCurveRecord::kCircle;
  record.a = DecimalNumber(1);
  record.b = DecimalNumber(-2);
  record.c = GeoNum("0.5");
  StreamResetByteOrder();
  const Bytes bytes = streamtest::WriteTwoPass([&](DataStream& s) { record.Save(s); }).bytes;
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12), (Bytes{0x40, 0, 0, 0, 0xD0, 0x36, 0x96, 0xB0, 0, 0, 0, 5}));
  // Another constant loads the same value.
  Bytes other = bytes;
  other[5] = 0x11;
  for (const Bytes& b : {bytes, other}) {
    auto reader = streamtest::ReaderOf(b);
    GeoCurveRecord back;
    back.Load(*reader);
    EXPECT_FALSE(reader->Failed());
    EXPECT_TRUE(back.IsExactlyEqual(record));
  }
  // In the computer's own order the block is read as it lies.
  const Bytes native = streamtest::WriteTwoPass([&](DataStream& s) {
                         StreamSetWriteNative(true);
                         record.Save(s);
                       }).bytes;
  ASSERT_EQ(native.size(), 48u);
  EXPECT_EQ(native[0], 0x40);
  EXPECT_EQ(native[4], 0xB0);  // the constant, least significant byte first
  StreamResetByteOrder();
  StreamSetReadNative(true);
  auto reader = streamtest::ReaderOf(native);
  GeoCurveRecord back;
  back.Load(*reader);
  EXPECT_TRUE(back.IsExactlyEqual(record));
  StreamResetByteOrder();
}

TEST(GeoCurveFigures, CircleValuesDefineAndUndefine) {
  PlainCurve f;
  f.SetCircleValue(DecimalNumber(1), DecimalNumber(2), DecimalNumber());
  EXPECT_TRUE(f.IsDefined());
  EXPECT_EQ(f.State() & kGeoStateGeometrySet, kGeoStateGeometrySet);
  f.SetCircleValue(DecimalNumber(1), DecimalNumber(2), DecimalNumber(-1));
  EXPECT_FALSE(f.IsDefined());
  EXPECT_EQ(f.State() & kGeoStateGeometrySet, 0);
  EXPECT_TRUE(f.PreviousValue().c == DecimalNumber());
  f.SetCircleValue(DecimalNumber(1), DecimalNumber(2), DecimalNumber(3));
  EXPECT_TRUE(f.IsDefined());
  EXPECT_EQ(f.DisplayCode(), 5u);
  EXPECT_TRUE(f.GetNumber() == DecimalNumber(3));
  EXPECT_TRUE(f.GetCurveCentre().y == DecimalNumber(2));
  f.SetCChecked(DecimalNumber(-2));
  EXPECT_FALSE(f.IsDefined());
  f.SetC(DecimalNumber(4));  // SetC leaves validity alone
  EXPECT_FALSE(f.IsDefined());
  f.SetAB(DecimalNumber(7), DecimalNumber(8));
  EXPECT_TRUE(f.IsDefined());
  EXPECT_EQ(f.Value().kind, 5u);
  EXPECT_TRUE(f.GetC() == DecimalNumber(4));
  // SetPointRaw leaves validity, SetPointValue makes valid; neither keeps
  // the previous value.
  f.SetValid(false);
  const GeoCurveRecord before = f.PreviousValue();
  f.SetPointRaw(DecimalNumber(1), DecimalNumber(1));
  EXPECT_FALSE(f.IsDefined());
  f.SetPointValue(DecimalNumber(2), DecimalNumber(2));
  EXPECT_TRUE(f.IsDefined());
  EXPECT_TRUE(f.PreviousValue().IsExactlyEqual(before));
  f.MoveBy(GeoPt(1, -1));
  EXPECT_TRUE(f.GetPosition().x == DecimalNumber(3) && f.GetPosition().y == DecimalNumber(1));
  EXPECT_TRUE(f.IsSettled());
}

TEST(GeoCurveFigures, SameGeometryWithinTheTolerance) {
  const struct {
    const char* dx;
    bool same;
  } cases[] = {{"0", true}, {"1e-11", true}, {"-9e-11", true}, {"1e-9", false}, {"-1e-9", false}};
  for (const auto& c : cases) {
    GeoPointFigure p(GeoPt(1, 2));
    GeoPoint moved;
    moved.SetXY(DecimalNumber(1) + GeoNum(c.dx), DecimalNumber(2));
    GeoPointFigure q(moved);
    EXPECT_EQ(p.IsSameGeometry(&q), c.same) << c.dx;
    q.SetPointValue(DecimalNumber(1), DecimalNumber(2) + GeoNum(c.dx));
    EXPECT_EQ(p.IsSameGeometry(&q), c.same) << c.dx;
  }
  // The kinds must agree; unknown kinds never agree; a figure without a
  // value is never the same.
  GeoPointFigure p(GeoPt(0, 1));
  GeoLineFigure line(DecimalNumber(), DecimalNumber(1), DecimalNumber());
  EXPECT_FALSE(p.IsSameGeometry(&line));
  GeoCurveRecord odd;
  odd.kind = 9;
  EXPECT_FALSE(odd.IsSameGeometry(odd));
  GeoFigure plain;
  EXPECT_FALSE(p.IsSameGeometry(&plain));
  EXPECT_FALSE(p.IsSameGeometry(nullptr));
}

TEST(GeoCurveFigures, SavedGeometrySwapsBackTheMove) {
  GeoPointFigure p(GeoPt(1, 2));
  p.SaveGeometry();
  p.SetPointValue(DecimalNumber(5), DecimalNumber(6));
  p.SwapGeometry();
  EXPECT_TRUE(p.GetPosition().x == DecimalNumber(1));
  p.SwapGeometry();
  EXPECT_TRUE(p.GetPosition().x == DecimalNumber(5) && p.GetPosition().y == DecimalNumber(6));
  // The same through the snapshots, which mark the figure dirty.
  p.Snapshot();
  p.MoveBy(GeoPt(1, 1));
  p.SetChanged(0);
  p.SetSettled(false);
  p.SwapSnapshot();
  EXPECT_TRUE(p.GetPosition().x == DecimalNumber(5));
  EXPECT_TRUE(p.IsSettled());
}

TEST(GeoCurveFigures, TransformationsByKind) {
  const GeoTransform t = GeoTransformCompose(GeoTransformTranslation(GeoPt(1, 0)), GeoTransformScaleUniform(DecimalNumber(2)));
  PlainCurve f;
  f.SetCircleValue(DecimalNumber(1), DecimalNumber(1), DecimalNumber(3));
  f.Transform(t);
  EXPECT_TRUE(f.Value().a == DecimalNumber(3) && f.Value().b == DecimalNumber(2) && f.Value().c == DecimalNumber(6))
      << GeoText(f.Value().a) << " " << GeoText(f.Value().b) << " " << GeoText(f.Value().c);
  EXPECT_TRUE(f.PreviousValue().c == DecimalNumber(3));
  f.SetPointValue(DecimalNumber(1), DecimalNumber(1));
  f.Transform(t);
  EXPECT_TRUE(f.Value().a == DecimalNumber(3) && f.Value().b == DecimalNumber(2));
  GeoCurveRecord direction;
  direction.kind = GeoCurveRecord::kDirection;
  direction.a = DecimalNumber(1);
  direction.b = DecimalNumber(1);
  f.SetValue(direction);
  f.Transform(t);  // the linear part only
  EXPECT_TRUE(f.Value().a == DecimalNumber(2) && f.Value().b == DecimalNumber(2));
  GeoCurveRecord odd;
  odd.kind = 40;
  odd.a = DecimalNumber(1);
  f.SetValue(odd);
  f.Transform(t);
  EXPECT_TRUE(f.Value().a == DecimalNumber(1));
  // The line x = 1 becomes x = 3 (normalised).
  f.SetLineValue(DecimalNumber(1), DecimalNumber(), DecimalNumber(-1));
  f.Transform(t);
  EXPECT_TRUE(f.Value().a == DecimalNumber(1) && f.Value().c == DecimalNumber(-3)) << GeoText(f.Value().c);
  // Into another figure: as a value, or as a line through SetLineValue.
  GeoPointFigure source(GeoPt(2, 0));
  GeoPointFigure target(GeoPt(9, 9));
  target.SetValid(false);
  source.TransformInto(&target, t, 1, 0);  // the inverse: (2, 0) back to (0.5, 0)
  EXPECT_TRUE(target.GetPosition().x == GeoNum("0.5") && target.IsDefined()) << GeoText(target.GetPosition().x);
  EXPECT_TRUE(target.PreviousValue().a == DecimalNumber(9));
  GeoLineFigure from(DecimalNumber(2), DecimalNumber(), DecimalNumber(-2));
  GeoLineFigure to;
  from.TransformInto(&to, GeoTransform(), 0, -1);
  EXPECT_TRUE(to.Value().a == DecimalNumber(1) && to.Value().c == DecimalNumber(-1));
  from.TransformInto(nullptr, t, 0, 0);
  GeoFigure plain;
  from.TransformInto(&plain, t, 0, 0);
  // Copying the geometry keeps the previous value.
  to.CopyGeometryFrom(&source);
  EXPECT_EQ(to.Value().kind, 7u);
  EXPECT_EQ(to.PreviousValue().kind, 6u);
}
