// The angle-mark pair of measurement boxes: the arc's geometry from the two
// measured lines and the quadrant, its drawing with an arrow head, the
// label's turn and distance, the value text and the stored data.
#include "apps/geometry/measure/geo_angle_mark.h"

#include <new>

#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/math/geo_angle.h"
#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_intersect.h"
#include "apps/geometry/math/geo_measure.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "cas/core/expr_handle.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_value.h"
#include "storage/setup_flags.h"
#include "ui/data_stream.h"
#include "ui/ui_object.h"

namespace {

using geo::FromText;
using geo::Pi;

// Draws, places and words the arc and the value of a measured angle, as two decorations that hang
// on two linked measurement boxes. The mark works out the arc afresh from its box's two figures
// and a two-bit quadrant; drawing, selection and the value text start from that result. The label
// owns no angle: it reaches the mark through link 1, asks it for the geometry and adds its own
// turn and pixel distance, while the mark reaches the label through link 0 for caption and text.
// Bounds and label drags rely on what the last drawing left behind.
constexpr int kMarkRadiusPixels = 20;
// The arrow head: its length along the arc and its half width, in pixels.
constexpr int kArrowLength = 5;
constexpr int kArrowHalfWidth = 3;

GeoPoint Along(const GeoPoint& from, const DecimalNumber& length, const DecimalNumber& angle) {
  GeoPoint p;
  p.SetXY(from.x + length * DecCos(angle), from.y + length * DecSin(angle));
  return p;
}

// The direction of a line from its normal, a quarter turn on.
GeoPoint LineDirection(const GeoLine& line) {
  // The length of the normal is kept, so a line without a normal gives a zero direction, which
  // Geometry tests for. A normal (0, 1) gives (-1, 0).
  GeoPoint d;
  d.SetXY(line.n.y.UnaryMinus(), line.n.x);
  return d;
}

// Tries the four pairings of ends and takes the first that coincides; farA and farB are then the
// other ends of a and b. The outputs stay untouched when nothing matches.
bool SharedEnd(const GeoFigure* a, const GeoFigure* b, GeoPoint* vertex, GeoPoint* farA, GeoPoint* farB) {
  const GeoPointPair s1 = GeoSegmentEnds(a);
  const GeoPointPair s2 = GeoSegmentEnds(b);
  for (int i = 0; i < 2; ++i) {
    const GeoPoint& v = i == 0 ? s1.first : s1.second;
    for (int j = 0; j < 2; ++j) {
      if (!GeoPointEqual(v, j == 0 ? s2.first : s2.second)) continue;
      *vertex = v;
      *farA = i == 0 ? s1.second : s1.first;
      *farB = j == 0 ? s2.second : s2.first;
      return true;
    }
  }
  return false;
}

// Null covers an empty link, a partner box without a decoration and one of another kind, so
// callers need a single test.
GeoBoxDecoration* PartnerOfKind(const GeoBoxDecoration& self, int link, int32_t kind) {
  GeoMeasureBox* box = self.Link(link);
  GeoBoxDecoration* d = box ? box->Decoration() : nullptr;
  return d && d->Kind() == kind ? d : nullptr;
}

// Null is a valid link as well as the result of a failure; only the stream's state tells them
// apart, so Load asks for it after each call.
GeoMeasureBox* ReadLink(DataStream& stream) {
  StreamObject* object = stream.ReadObject();
  if (stream.Failed() || !object) return nullptr;
  auto* box = dynamic_cast<GeoMeasureBox*>(object);
  if (!box) stream.SetErrorFlagged(kStreamErrBadLength);
  return box;
}

}  // namespace

// ---- the base --------------------------------------------------------------------------

void GeoBoxDecoration::SetLink(int i, GeoMeasureBox* box) {
  if (i == 0) first_ = box;
  if (i == 1) second_ = box;
}

// Both links are compared, since the box may stand in either or in both.
void GeoBoxDecoration::Forget(const GeoMeasureBox* box) {
  if (first_ == box) first_ = nullptr;
  if (second_ == box) second_ = nullptr;
}

void GeoBoxDecoration::MarkLinkedMoving() {
  if (first_) first_->SetAttributeBits(kGeoAttrCopyMark, true);
  if (second_) second_->SetAttributeBits(kGeoAttrCopyMark, true);
}

void GeoBoxDecoration::Save(DataStream& stream) {
  // A partner on its way out is not written: it would come back as a box of
  // no list.
  stream.WriteObject(first_ && !first_->IsDeleted() ? first_ : nullptr);
  // Load reads the links back in this same order.
  stream.WriteObject(second_ && !second_->IsDeleted() ? second_ : nullptr);
}

void GeoBoxDecoration::Load(DataStream& stream) {
  // Both links are read into locals first, so a failure in the second leaves the old pair whole.
  GeoMeasureBox* a = ReadLink(stream);
  if (stream.Failed()) return;
  GeoMeasureBox* b = ReadLink(stream);
  if (stream.Failed()) return;
  first_ = a;
  second_ = b;
}

// The numbers must agree with what each class returns from Kind(), because partners are recognised
// by it. Null also means that memory ran out; the caller owns the result.
GeoBoxDecoration* GeoCreateBoxDecoration(int32_t kind) {
  if (kind == 1) return new (std::nothrow) GeoAngleMark();
  if (kind == 2) return new (std::nothrow) GeoAngleLabel();
  return nullptr;
}

// ---- the value -------------------------------------------------------------------------

DecimalNumber GeoAngleMarkValue(const GeoAngleMarkGeometry& g) {
  // Taken from the arc's points, not as endAngle minus startAngle, which fails where the arc
  // passes angle 0: from 350 to 30 degrees the subtraction gives -320 for an arc of 40. The radius
  // has no influence, so geometry made without a canvas serves as well.
  return GeoAngleToDisplayUnit(GeoAngleBetween(GeoPointSubtract(g.start, g.vertex), GeoPointSubtract(g.end, g.vertex)));
}

// Formats through the set-up flags: the box's format and digits are put in for the moment and the
// whole flag set is copied back afterwards. An early return in between would leave the user's
// set-up changed.
MbString GeoAngleMarkText(GeoMeasureBox* box, const GeoAngleMarkGeometry& g) {
  int32_t format = 0, digits = 0;
  box->GetNumberFormat(&format, &digits, true);
  uint8_t saved[kStupFlagCount] = {};
  StupCopyFlagsOut(saved);
  MbString text;
  {
    const BcdBackendScope backend;
    StupPokeFlag(0, static_cast<uint8_t>(format));
    StupPokeFlag(1, static_cast<uint8_t>(digits));
    DecimalNumber x = GeoAngleMarkValue(g);
    x.Normalize();
    // Rounding left over from the sines and cosines would otherwise show as a tiny number instead
    // of 0.
    if (DecIsNearZero(x)) x = DecimalNumber(0);
    ExprHandle h;
    h.AssignDecimal(x);
    h.FormatText(&text);
  }
  StupCopyFlagsIn(saved);
  // The caption comes first: "A=" and a value of 40 give "A=40".
  MbString full = box->GetText();
  full.Append(text);
  return full;
}

// ---- the mark --------------------------------------------------------------------------

void GeoAngleMark::SwapSnapshot() {
  // Exchanges rather than restores, so a second call brings the first state back.
  const int32_t q = quadrant_;
  quadrant_ = savedQuadrant_;
  savedQuadrant_ = q;
}

bool GeoAngleMark::Geometry(GeoMeasureBox* box, GeoViewTransform* canvas, GeoAngleMarkGeometry* out) const {
  GeoMeasure* m = box ? box->Measurement() : nullptr;
  GeoFigure* f1 = m ? m->Figure(0) : nullptr;
  GeoFigure* f2 = m ? m->Figure(1) : nullptr;
  if (!f1 || !f2) return false;
  const GeoLine l1 = f1->GetLine();
  const GeoLine l2 = f2->GetLine();
  GeoPoint d1 = LineDirection(l1);
  GeoPoint d2 = LineDirection(l2);
  if (GeoSign(d1.Length()) == 0 || GeoSign(d2.Length()) == 0) return false;
  GeoPoint vertex, farA, farB;
  // A shared end is the vertex itself, so no crossing has to be computed and the test for
  // parallels is skipped.
  if (!(m->TypeCode() == 17 && SharedEnd(f1, f2, &vertex, &farA, &farB))) {
    GeoLine a = l1, b = l2;
    a.Normalize();
    b.Normalize();
    // With unit normals the cross product is the sine of the angle between the lines, so the limit
    // means about 0.00006 degrees. Without Normalize the limit would depend on how the lines are
    // scaled.
    if (DecAbs(GeoPointCross(a.n, b.n)) < FromText("0.000001")) return false;
    int32_t flag = 0;
    vertex = GeoIntersectLines(a, b, &flag, GeoPoint{});
    if (!vertex.IsFinite()) return false;
  }
  const DecimalNumber radius = canvas ? canvas->PixelWidth() * DecimalNumber(kMarkRadiusPixels) : DecimalNumber(1);
  // Each direction is turned until it points to the wanted side of the other line. With normals
  // (0, 1) and (1, 1) and quadrant 1, d2 = (-1, 1) becomes (1, -1) and d1 = (-1, 0) becomes (1,
  // 0).
  if (GeoPointDot(d2, l1.n).IsNegative() != ((quadrant_ & 1) != 0)) d2 = d2.Negated();
  if (GeoPointDot(d1, l2.n).IsNegative() != ((quadrant_ & 2) != 0)) d1 = d1.Negated();
  // Has to follow both turns above, because the quadrant bits belong to figure 0 and figure 1 in
  // that order. In the example above the cross product is -1, so the arc starts at (1, -1), 315
  // degrees, and ends at (1, 0).
  if (GeoPointCross(d1, d2).IsNegative()) std::swap(d1, d2);
  const DecimalNumber start = GeoDirectionAngle(d1);
  const DecimalNumber end = GeoDirectionAngle(d2);
  const DecimalNumber twoPi = Pi() * DecimalNumber(2);
  // A plain mean would land on the far side of an arc that passes angle 0: 350 and 30 degrees have
  // the mean 190, while 350 + (360 - 350 + 30) / 2 = 370 is the direction of 10 degrees. The
  // result may therefore exceed a full turn.
  const DecimalNumber middle =
      start < end ? (start + end) / DecimalNumber(2) : start + (twoPi - start + end) / DecimalNumber(2);
  out->vertex = vertex;
  out->radius = radius;
  out->startAngle = start;
  out->middleAngle = middle;
  out->endAngle = end;
  out->start = Along(vertex, radius, start);
  out->middle = Along(vertex, radius, middle);
  out->end = Along(vertex, radius, end);
  return true;
}

// The mark keeps no caption of its own; reading and setting both go to the label's box.
bool GeoAngleMark::Caption(GeoMeasureBox* /*box*/, MbString* out) {
  if (!PartnerOfKind(*this, 0, 2)) return false;
  *out = Link(0)->GetText();
  return true;
}

bool GeoAngleMark::SetCaption(GeoMeasureBox* /*box*/, const MbString& text) {
  if (!PartnerOfKind(*this, 0, 2)) return false;
  Link(0)->SetText(text);
  return true;
}

bool GeoAngleMark::AdjustText(GeoMeasureBox* /*box*/, MbString* text) {
  // Only a label is asked: a label never asks back, so no chain can loop.
  if (!PartnerOfKind(*this, 0, 2)) return false;
  // Refreshed before it is read, so the mark does not pass on a text from earlier figures.
  Link(0)->RefreshValueText();
  *text = Link(0)->GetShownText();
  return true;
}

// Answers true even when there is no arc, since false would hand the drawing back to the box.
// Stores the bounds and whether there was an arc for Bounds, which gets no canvas.
bool GeoAngleMark::Draw(GeoMeasureBox* box, GeoViewTransform& canvas) {
  GeoAngleMarkGeometry g;
  hasGeometry_ = Geometry(box, &canvas, &g);
  bounds_ = GeoRect();
  if (!hasGeometry_) return true;
  canvas.DrawArc(g.vertex, g.radius, g.startAngle, g.endAngle);
  // The head points along the arc at its end, counter-clockwise.
  const DecimalNumber pixel = canvas.PixelWidth();
  // Example in pixels, vertex at the origin and end angle 0: the tip is (20, 0), the tangent (0,
  // 1), back is (20, -5), and the wings are (23, -5) and (17, -5).
  const GeoPoint tangent = Along(GeoPoint{}, DecimalNumber(1), g.endAngle + Pi() / DecimalNumber(2));
  const GeoPoint radial = GeoPointSubtract(g.end, g.vertex).Unit();
  const GeoPoint back = GeoPointSubtract(g.end, GeoPointScale(tangent, pixel * DecimalNumber(kArrowLength)));
  const GeoPoint side = GeoPointScale(radial, pixel * DecimalNumber(kArrowHalfWidth));
  const GeoPoint wing1 = GeoPointAdd(back, side);
  const GeoPoint wing2 = GeoPointSubtract(back, side);
  const UiPoint tip = canvas.PointToScreen(g.end);
  canvas.DrawScreenLine(canvas.PointToScreen(wing1), tip);
  canvas.DrawScreenLine(canvas.PointToScreen(wing2), tip);
  // The wings have to be added too, as the outer one lies beyond the radius.
  for (const GeoPoint& p : {g.start, g.middle, g.end, wing1, wing2}) bounds_.AddPoint(p);
  // The arc's extreme points on the axes that it passes.
  const DecimalNumber twoPi = Pi() * DecimalNumber(2);
  // Two turns of quarter steps are tried because an arc past angle 0 is measured up to endAngle
  // plus a full turn. From 300 to 30 degrees the limit is 390, so k = 4 (360 degrees) counts and k
  // = 3 (270) does not.
  for (int k = 0; k < 8; ++k) {
    const DecimalNumber a = Pi() / DecimalNumber(2) * DecimalNumber(k);
    if (a > g.startAngle && (g.startAngle < g.endAngle ? a < g.endAngle : a < g.endAngle + twoPi)) {
      bounds_.AddPoint(Along(g.vertex, g.radius, a));
    }
  }
  return true;
}

bool GeoAngleMark::DrawSelection(GeoMeasureBox* box, GeoViewTransform& canvas, int32_t /*flag*/) {
  GeoAngleMarkGeometry g;
  // Uses fresh geometry instead of the stored bounds, so the symbol sits on the arc for the
  // figures as they are now.
  if (Geometry(box, &canvas, &g)) canvas.DrawPointSymbolInk(g.middle, 2);
  return true;
}

// Finds the sector that the two segments enclose: the far end of each is tested against the normal
// of the other, the same test that Geometry makes with the directions. Figures other than two
// segments with a common end keep quadrant 0.
void GeoAngleMark::Attach(GeoMeasureBox* box) {
  quadrant_ = 0;
  GeoMeasure* m = box ? box->Measurement() : nullptr;
  GeoFigure* f1 = m ? m->Figure(0) : nullptr;
  GeoFigure* f2 = m ? m->Figure(1) : nullptr;
  if (!f1 || !f2 || f1->TypeCode() != 10 || f2->TypeCode() != 10) return;
  GeoPoint v, a, b;
  if (!SharedEnd(f1, f2, &v, &a, &b)) return;
  if (GeoPointDot(GeoPointSubtract(b, v), f1->GetLine().n).IsNegative()) quadrant_ |= 1;
  if (GeoPointDot(GeoPointSubtract(a, v), f2->GetLine().n).IsNegative()) quadrant_ |= 2;
}

// Puts the arc into the sector under the pointer, from the side of each line on which it lies. A
// point exactly on a line counts as the positive side. The box is marked changed only when the
// sector changes, not on each small move.
bool GeoAngleMark::Drag(GeoMeasureBox* box, const GeoPoint& position) {
  GeoMeasure* m = box ? box->Measurement() : nullptr;
  GeoFigure* f1 = m ? m->Figure(0) : nullptr;
  GeoFigure* f2 = m ? m->Figure(1) : nullptr;
  if (!f1 || !f2) return true;
  int32_t q = 0;
  if (GeoLineValueAt(position, f1->GetLine()).IsNegative()) q |= 1;
  if (GeoLineValueAt(position, f2->GetLine()).IsNegative()) q |= 2;
  if (q != quadrant_) {
    quadrant_ = q;
    box->SetChanged(1);
  }
  return true;
}

// The radius is a number of pixels, so the plane size depends on the canvas; the rectangle is that
// of the last drawing, and empty before any.
bool GeoAngleMark::Bounds(GeoRect* out) {
  *out = hasGeometry_ ? bounds_ : GeoRect();
  return true;
}

bool GeoAngleMark::ValueText(GeoMeasureBox* box, int32_t digits, MbString* out) {
  GeoAngleMarkGeometry g;
  if (!Geometry(box, nullptr, &g)) return false;
  *out = GeoMeasureNumberText(GeoAngleMarkValue(g), digits);
  return true;
}

void GeoAngleMark::Save(DataStream& stream) {
  GeoBoxDecoration::Save(stream);
  // Follows the links, as Load expects.
  stream.WriteInt32(quadrant_);
}

void GeoAngleMark::Load(DataStream& stream) {
  GeoBoxDecoration::Load(stream);
  if (stream.Failed()) return;
  const int32_t q = stream.ReadInt32();
  if (stream.Failed()) return;
  // Only the two low bits choose a quadrant.
  quadrant_ = q & 3;
}

// ---- the label -------------------------------------------------------------------------

GeoAngleLabel::GeoAngleLabel() : turn_(0), distance_(40), scale_(0), savedTurn_(0), savedDistance_(40) {}

// scale_ stays out: it belongs to the last drawing, not to the placement.
void GeoAngleLabel::Snapshot() {
  savedTurn_ = turn_;
  savedDistance_ = distance_;
}

void GeoAngleLabel::SwapSnapshot() {
  std::swap(turn_, savedTurn_);
  std::swap(distance_, savedDistance_);
}

// The cast rests on the kind test, as GeoAngleMark is the class that reports kind 1. The mark gets
// its own box, Link(1), because the measurement is read from there and not from the label's box.
bool GeoAngleLabel::MarkGeometry(GeoViewTransform* canvas, GeoAngleMarkGeometry* out) const {
  auto* mark = static_cast<GeoAngleMark*>(PartnerOfKind(*this, 1, 1));
  return mark && mark->Geometry(Link(1), canvas, out);
}

// Caption and number format come from the label's box, the angle from the mark.
bool GeoAngleLabel::AdjustText(GeoMeasureBox* box, MbString* text) {
  GeoAngleMarkGeometry g;
  if (!MarkGeometry(nullptr, &g)) return false;
  *text = GeoAngleMarkText(box, g);
  return true;
}

bool GeoAngleLabel::CanMakeFigure(GeoMeasureBox* /*box*/) { return !(Link(1) && Link(1)->IsSelected()); }

bool GeoAngleLabel::Draw(GeoMeasureBox* box, GeoViewTransform& canvas) {
  if (!box->IsDefined() || !box->IsVisible()) return true;
  GeoAngleMarkGeometry g;
  if (!MarkGeometry(&canvas, &g)) return true;
  UiObject* target = canvas.Target();
  if (!target) return true;
  // Kept for Drag, which has no canvas to ask for the scale.
  scale_ = canvas.ScaleX();
  const DecimalNumber pixel = canvas.PixelWidth();
  // The distance is held in pixels, so the label keeps its gap on the screen at any zoom. The
  // initial 40 puts its centre 20 pixels outside the arc.
  const GeoPoint centre = Along(g.vertex, distance_ * pixel, g.middleAngle + turn_);
  const MbString text = GeoAngleMarkText(box, g);
  int w = 0, h = 0;
  target->TextExtent(text.Text(), &w, &h);
  const UiPoint c = canvas.PointToScreen(centre);
  const UiPoint corner{static_cast<int16_t>(c.x - w / 2), static_cast<int16_t>(c.y - h / 2)};
  canvas.DrawScreenText(corner, text.Text());
  // Without this test each drawing would mark the box as changed again.
  if (!GeoPointEqual(centre, box->GetPosition())) {
    box->SetPointValue(centre.x, centre.y);
    box->SetChanged(1);
  }
  box->SetBounds(canvas.RectFromScreen(UiRect::Of(corner.x, corner.y, corner.x + w, corner.y + h)));
  return true;
}

// False leaves the selection to the box, which has a rectangle from Draw; true means that there is
// no label to mark.
bool GeoAngleLabel::DrawSelection(GeoMeasureBox* box, GeoViewTransform& canvas, int32_t /*flag*/) {
  GeoAngleMarkGeometry g;
  return !(box->IsDefined() && box->IsVisible() && MarkGeometry(&canvas, &g));
}

// The inverse of Draw: the pointer becomes a turn from the arc's middle direction and a distance
// in pixels. With scale_ 10, a pointer 5 units from the vertex gives 5 / 0.1 = 50.
bool GeoAngleLabel::Drag(GeoMeasureBox* box, const GeoPoint& position) {
  GeoAngleMarkGeometry g;
  if (!MarkGeometry(nullptr, &g)) return true;
  // The size of a pixel at the last drawing; one plane unit before any.
  const DecimalNumber pixel = scale_ == DecimalNumber(0) ? DecimalNumber(1) : DecimalNumber(1) / scale_;
  const GeoPoint to = GeoPointSubtract(position, g.vertex);
  turn_ = GeoAngleBetween(GeoPointSubtract(g.middle, g.vertex), to);
  distance_ = to.Length() / pixel;
  box->SetChanged(1);
  return true;
}

// False lets the box use the rectangle that Draw set. The rectangle is emptied only when a mark is
// linked but has no arc.
bool GeoAngleLabel::Bounds(GeoRect* out) {
  GeoAngleMarkGeometry g;
  if (!Link(1) || MarkGeometry(nullptr, &g)) return false;
  *out = GeoRect();
  return true;
}

// The number alone, without the caption that AdjustText puts before it.
bool GeoAngleLabel::ValueText(GeoMeasureBox* /*box*/, int32_t digits, MbString* out) {
  GeoAngleMarkGeometry g;
  if (!MarkGeometry(nullptr, &g)) return false;
  *out = GeoMeasureNumberText(GeoAngleMarkValue(g), digits);
  return true;
}

void GeoAngleLabel::Save(DataStream& stream) {
  GeoBoxDecoration::Save(stream);
  stream.WriteNumber(turn_);
  stream.WriteNumber(distance_);
}

void GeoAngleLabel::Load(DataStream& stream) {
  GeoBoxDecoration::Load(stream);
  if (stream.Failed()) return;
  // Locals again, so the old placement survives a failed or refused read.
  DecimalNumber turn, distance;
  stream.ReadNumber(&turn);
  stream.ReadNumber(&distance);
  if (stream.Failed()) return;
  // A placement that is no number would put the label nowhere.
  GeoPoint placement;
  // The point is only a carrier, so that one test covers both numbers.
  placement.SetXY(turn, distance);
  if (!placement.IsFinite()) {
    stream.SetErrorFlagged(kStreamErrBadLength);
    return;
  }
  turn_ = turn;
  distance_ = distance;
}
