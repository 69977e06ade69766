// The document's editing operations behind the pen: snapping a tap, placing
// a point on what lies under the pen, the figures made from taps, the
// tangents, moving the selection, dragging one point and pasting figures.
#include <new>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_curve_figure.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/math/geo_construct.h"
#include "apps/geometry/math/geo_range.h"
#include "apps/geometry/math/geo_transform.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"

namespace {

// Label categories.
constexpr int32_t kVectorNames = 1;
constexpr int32_t kPointNames = 2;
constexpr int32_t kBoxNames = 8;

// The pick's answers (0: nothing under the pen, the point stays free).
constexpr int32_t kCodePoint = 1;
constexpr int32_t kCodeOneFigure = 3;
constexpr int32_t kCodeCrossing = 4;

// The static is filled once, on the first call, and later calls return a copy. Reading the value
// from decimal text avoids going through a binary fraction.
DecimalNumber Half() {
  static const DecimalNumber half = [] {
    DecimalNumber x;
    BcdFromText("0.5", &x);
    return x;
  }();
  return half;
}

DecimalNumber SnapToStep(const DecimalNumber& c, const DecimalNumber& g) {
  return DecFloor(DecDivideSafe(c, g) + Half()) * g;
}

// The tolerance is half the width of the range, so c = 2.97 with t = 0.05 lets GeoPickRoundValue
// choose between 2.92 and 3.02.
DecimalNumber ShortWithin(const DecimalNumber& c, const DecimalNumber& t) {
  GeoRange r;
  r.Set(c - t, c + t);
  return GeoPickRoundValue(r);
}

// The curves a point lies on through a point-on-curve constraint.
bool IsCurveType(uint32_t code) {
  // A type listed here is tied to a new point with CreatePointOnCurve; a type left out gets a
  // plain incidence instead.
  return code == 2 || code == 3 || code == 17 || code == 18 || code == 19 || code == 20 || code == 61;
}

// A box pinned to the screen, or a point held where it is by a typed value.
// A line or circle held by a typed value still moves with the construction.
bool IsPinned(const GeoFigure* f) {
  // MoveSelected leaves such figures behind and DragPoint refuses them. A single one among the
  // objects also stops DragPoint from shifting the whole construction.
  return f->IsScreenAnchored() || (f->TypeCode() == GeoPointFigure::kType && (f->Flags() & kGeoFlagMeasured) != 0);
}

// Accepts null, so DragPoint can call it before it has tested its point. A figure that is no curve
// also yields null.
GeoCurveFigure* CurveOf(GeoFigure* f) { return f ? f->AsCurve() : nullptr; }

}  // namespace

// Each coordinate is snapped by itself. With the grid on, step 1 and tolerance 0.2, a tap at (2.6,
// 1.3) lands on (3, 1).
GeoPoint GeoDocument::Snap(const GeoPoint& p, const DecimalNumber& t) const {
  GeoPoint out;
  // The grid counts only while its step is wider than the tolerance; otherwise the range rounding
  // below takes over. The zero test comes before SnapToStep because that divides by the step.
  if (gridOn_ && t < gridStep_ && !DecIsNearZero(gridStep_)) {
    out.SetXY(SnapToStep(p.x, gridStep_), SnapToStep(p.y, gridStep_));
    return out;
  }
  out.SetXY(ShortWithin(p.x, t), ShortWithin(p.y, t));
  return out;
}

// Reuses the point under the pen, or makes a new one and ties it to what was picked. It opens and
// closes no edit itself; that is left to the callers. The created flag stays false both for a
// reused point and for a failed creation, so the null result tells these two apart.
GeoFigure* GeoDocument::PlacePoint(const GeoPoint& p, const DecimalNumber& h, const DecimalNumber& snapTolerance,
                                   const DecimalNumber& /*hitTolerance*/, bool* created, bool label, int32_t size) {
  if (created) *created = false;
  GeoRect pen;
  // The pick is made around the raw tap, before snapping, so the grid has no say in which figure
  // is hit.
  pen.SetAroundPoint(p, h);
  GeoFigure* first = nullptr;
  GeoFigure* second = nullptr;
  const int32_t code = PickPair(pen, 0, &first, &second);
  // An existing point comes back untouched: no snapping, new label or new size. Two close taps can
  // therefore give the same figure, which is why the callers compare their points.
  if (code == kCodePoint && first) return first;
  const GeoPoint at = Snap(p, snapTolerance);
  GeoFigure* point = CreatePoint(at.x, at.y);
  if (!point) return nullptr;
  if (label) point->SetLabel(labels_.NextLabel(kPointNames));
  store_.AddFigure(point);
  // The old width bits are cleared first, as they would otherwise mix with the new ones. Only the
  // low three bits of size are kept, so 9 would be stored as 1.
  point->SetAttributeBits(kGeoAttrWidthMask, false);
  point->SetAttributeBits(static_cast<uint16_t>((size & 7) << kGeoAttrWidthShift), true);
  if (created) *created = true;
  // The constraint refers to the point, so this runs after the point is in the store. If no
  // constraint can be made, the point simply stays without that tie.
  const auto attach = [this, point](GeoFigure* figure) {
    if (!figure) return;
    GeoFigure* constraint =
        IsCurveType(figure->TypeCode()) ? CreatePointOnCurve(point, figure) : CreateIncidence(point, figure);
    if (constraint) store_.AddObject(constraint);
  };
  if (code == kCodeOneFigure) attach(first);
  // At a crossing the point is tied to both figures, so it follows their intersection and not just
  // one of them. The second figure's constraint enters the store first.
  if (code == kCodeCrossing) {
    attach(second);
    attach(first);
  }
  return point;
}

GeoFigure* GeoDocument::PlacePoint(const GeoPoint& p, const DecimalNumber& h, const DecimalNumber& snapTolerance,
                                   const DecimalNumber& hitTolerance, bool label, int32_t size) {
  return PlacePoint(p, h, snapTolerance, hitTolerance, nullptr, label, size);
}

GeoFigure* GeoDocument::PlacePointEdit(const GeoPoint& p, const DecimalNumber& h, const DecimalNumber& snapTolerance,
                                       const DecimalNumber& hitTolerance) {
  BeginEdit();
  GeoFigure* point = PlacePoint(p, h, snapTolerance, hitTolerance, true, 1);
  EndEdit();
  return point;
}

// Falls back to the first point when no figure is made, so a non-null result does not prove that
// the figure exists. An unknown type still leaves the placed points in the document.
GeoFigure* GeoDocument::CreateFromTwoTaps(uint32_t type, const GeoPoint& a, const GeoPoint& b,
                                          const DecimalNumber& h, const DecimalNumber& snapTolerance,
                                          const DecimalNumber& hitTolerance) {
  BeginEdit();
  GeoFigure* first = PlacePoint(a, h, snapTolerance, hitTolerance, true, 1);
  GeoFigure* second = PlacePoint(b, h, snapTolerance, hitTolerance, true, 1);
  GeoFigure* made = nullptr;
  // The second tap may have picked the point just placed by the first, and these figures need two
  // different points.
  if (first && second && first != second) {
    switch (type) {
      case 10: made = CreateSegment(first, second); break;
      case 11: made = CreateRay(first, second); break;
      case 13: made = CreateVector(first, second); break;
      case 5: made = CreateCircle(first, second); break;
      default: break;
    }
    if (made && type == 13) made->SetLabel(labels_.NextLabel(kVectorNames));
    if (made) made = store_.AddFigure(made);
  }
  EndEdit();
  return made ? made : first;
}

// The line is computed from the two positions as they are now, and the incidences added afterwards
// bind it to the points. Without them, it would keep its place when a point moves. As in
// CreateFromTwoTaps, the first point is the fallback result.
GeoFigure* GeoDocument::CreateFreeLine(const GeoPoint& a, const GeoPoint& b, const DecimalNumber& h,
                                       const DecimalNumber& snapTolerance, const DecimalNumber& hitTolerance) {
  BeginEdit();
  GeoFigure* first = PlacePoint(a, h, snapTolerance, hitTolerance, true, 1);
  GeoFigure* second = PlacePoint(b, h, snapTolerance, hitTolerance, true, 1);
  GeoFigure* line = nullptr;
  if (first && second && first != second) {
    const GeoLine l = GeoLineThroughPoints(first->GetPosition(), second->GetPosition(), GeoPoint{});
    line = CreateLine(l.n.x, l.n.y, l.c);
    if (line) {
      line = store_.AddFigure(line);
      for (GeoFigure* p : {first, second})
        if (GeoFigure* c = CreateIncidence(p, line)) store_.AddFigure(c);
    }
  }
  EndEdit();
  return line ? line : first;
}

GeoFigure* GeoDocument::CreateArcFromTaps(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c,
                                          const DecimalNumber& h, const DecimalNumber& snapTolerance,
                                          const DecimalNumber& hitTolerance) {
  BeginEdit();
  GeoFigure* first = PlacePoint(a, h, snapTolerance, hitTolerance, true, 1);
  GeoFigure* second = PlacePoint(b, h, snapTolerance, hitTolerance, true, 1);
  // The tap is tried again with a default h in place of the pen's size, so the wide pick that hit
  // the first point is not repeated.
  if (first && second == first) second = PlacePoint(b, DecimalNumber(), snapTolerance, hitTolerance, true, 1);
  // Records whether the latest placement of the third tap made a new point. The cleanup below
  // needs it to avoid removing a point that was there before.
  bool thirdMade = false;
  GeoFigure* third = PlacePoint(c, h, snapTolerance, hitTolerance, &thirdMade, true, 1);
  if (third && (third == first || third == second)) {
    third = PlacePoint(c, DecimalNumber(), snapTolerance, hitTolerance, &thirdMade, true, 1);
  }
  if (!first || !second || !third) {
    EndEdit();
    return nullptr;
  }
  // The first tap goes in as the last argument. The second attempt further down must keep this
  // same order.
  GeoFigure* arc = CreateArc(second, third, first);
  if (!arc) return nullptr;
  // Held until the store holds it: a duplicate goes with this reference.
  const ShortRef keep(arc);
  GeoFigureList& objects = store_.Objects();
  for (GeoFigure* o = objects.First(); o; o = objects.Next())
    if (o->IsSameAs(arc)) return nullptr;
  arc = store_.AddFigure(arc);
  // A nonzero result withdraws the arc and places the third tap again with a default h, so that
  // ties gained from the wide pick can be avoided. The first two points are kept.
  if (EndEdit() != 0) {
    // The arc goes before the point it was built on, and the point goes only if this call made it.
    store_.RemoveNow(arc);
    if (thirdMade) store_.RemoveNow(third);
    GeoFigure* fresh = PlacePoint(c, DecimalNumber(), snapTolerance, hitTolerance, true, 1);
    arc = fresh ? CreateArc(second, fresh, first) : nullptr;
    if (arc) arc = store_.AddFigure(arc);
    EndEdit();
  }
  return arc;
}

// Unlike the first two taps, the third never picks anything: it becomes a new snapped point with
// no constraint to the figures under it.
GeoFigure* GeoDocument::CreateConicFromTaps(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c,
                                            const DecimalNumber& h, const DecimalNumber& snapTolerance,
                                            const DecimalNumber& hitTolerance) {
  BeginEdit();
  GeoFigure* first = PlacePoint(a, h, snapTolerance, hitTolerance, true, 1);
  GeoFigure* second = PlacePoint(b, h, snapTolerance, hitTolerance, true, 1);
  GeoFigure* conic = nullptr;
  if (first && second && first != second) {
    const GeoPoint at = Snap(c, snapTolerance);
    GeoFigure* third = CreatePoint(at.x, at.y);
    if (third) {
      third->SetLabel(labels_.NextLabel(kPointNames));
      store_.AddFigure(third);
      conic = CreateConicThroughThree(first, second, third);
      if (conic) conic = store_.AddFigure(conic);
    }
  }
  EndEdit();
  return conic ? conic : first;
}

GeoFigure* GeoDocument::CreateFocusConicFromTaps(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c,
                                                 int32_t mode, const DecimalNumber& h,
                                                 const DecimalNumber& snapTolerance,
                                                 const DecimalNumber& hitTolerance) {
  BeginEdit();
  GeoFigure* first = PlacePoint(a, h, snapTolerance, hitTolerance, true, 1);
  GeoFigure* second = PlacePoint(b, h, snapTolerance, hitTolerance, true, 1);
  GeoFigure* third = PlacePoint(c, h, snapTolerance, hitTolerance, true, 1);
  GeoFigure* conic = nullptr;
  if (first && second && third && first != second) {
    // The third tap may reuse an existing point, but not one of the other two. In that case a free
    // point is made at the snapped tap instead.
    if (third == first || third == second) {
      const GeoPoint at = Snap(c, snapTolerance);
      third = CreatePoint(at.x, at.y);
      if (third) {
        third->SetLabel(labels_.NextLabel(kPointNames));
        store_.AddFigure(third);
      }
    }
    // Tested again because the replacement point above may have failed to be created.
    if (third) conic = CreateConicWithMode(first, second, third, mode);
    if (conic) conic = store_.AddFigure(conic);
  }
  EndEdit();
  return conic ? conic : first;
}

GeoFigure* GeoDocument::CreateConicOnLineFromTaps(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c,
                                                  const DecimalNumber& h, const DecimalNumber& snapTolerance,
                                                  const DecimalNumber& hitTolerance) {
  GeoFigure* line = CreateFreeLine(a, b, h, snapTolerance, hitTolerance);
  // CreateFreeLine returns its first point when it could not make a line, so the type has to be
  // checked as well as null.
  if (!line || line->TypeCode() != GeoLineFigure::kType) return nullptr;
  GeoFigure* third = PlacePoint(c, h, snapTolerance, hitTolerance, true, 1);
  GeoFigure* conic = third ? CreateConicOnTwo(line, third) : nullptr;
  if (conic) conic = store_.AddFigure(conic);
  EndEdit();
  return conic;
}

// The tangency point is always a new one at the snapped tap, held to the curve by a constraint
// where one can be made.
GeoFigure* GeoDocument::CreateCurveTangentAt(GeoFigure* curve, const GeoPoint& p, const DecimalNumber& tolerance) {
  if (!curve) return nullptr;
  BeginEdit();
  const GeoPoint at = Snap(p, tolerance);
  GeoFigure* point = CreatePoint(at.x, at.y);
  if (!point) return nullptr;
  point->SetLabel(labels_.NextLabel(kPointNames));
  store_.AddFigure(point);
  if (GeoFigure* on = CreatePointOnCurve(point, curve)) store_.AddObject(on);
  // These starting coefficients take nothing from the curve or the point. The tangency added below
  // is what relates the line to both.
  GeoFigure* line = CreateLine(DecimalNumber(1), DecimalNumber(), DecimalNumber());
  if (line) {
    line = store_.AddFigure(line);
    if (GeoFigure* tangency = CreateCurveTangency(curve, point, line)) store_.AddObject(tangency);
  }
  EndEdit();
  return line;
}

// The tangent is perpendicular to the radius, so the unit vector from the centre to the point
// serves as the line's normal. With centre (0, 0) and point (3, 4) the normal is (0.6, 0.8) and c
// is -5, and 0.6x + 0.8y - 5 = 0 passes through the point.
GeoFigure* GeoDocument::CreateTangentLineAt(GeoFigure* figure, GeoFigure* point) {
  if (!figure || !point) return nullptr;
  if (GeoFigure* on = CreateIncidence(point, figure)) {
    if (store_.FindDuplicate(on)) {
      // The point already lies on the figure by an equal constraint. This short-lived reference
      // releases the unused one at the end of the block.
      const ShortRef drop(on);
    } else {
      store_.AddObject(on);
    }
  }
  const GeoPoint p = point->GetPosition();
  GeoPoint normal = GeoPointSubtract(p, figure->GetCurveCentre());
  normal.MakeUnit();
  GeoLine l;
  l.n = normal;
  l.c = (GeoPointDot(normal, p)).UnaryMinus();
  GeoFigure* line = CreateLine(l.n.x, l.n.y, l.c);
  if (line) {
    line = store_.AddFigure(line);
    // The line already starts out in the right place; the two constraints keep it through the
    // point and tangent when the construction changes later.
    if (GeoFigure* c = CreateIncidence(point, line)) store_.AddObject(c);
    if (GeoFigure* t = CreateTangency(line, figure)) store_.AddObject(t);
  }
  EndEdit();
  return line;
}

// Takes p as given, without snapping. The edit begun here is ended by CreateTangentLineAt, which
// also ties the new point to the figure.
GeoFigure* GeoDocument::CreatePointAndTangent(GeoFigure* figure, const GeoPoint& p) {
  BeginEdit();
  GeoFigure* point = CreatePoint(p.x, p.y);
  if (!point) return nullptr;
  point->SetLabel(labels_.NextLabel(kPointNames));
  store_.AddFigure(point);
  return CreateTangentLineAt(figure, point);
}

// With a type 7 measurement of a point, that point is dragged instead of the selection, and the
// result is true even if DragPoint declines. Otherwise only the end is snapped: with grid step 1,
// going from x = 1.2 to 3.1 shifts by 3 - 1.2 = 1.8.
bool GeoDocument::MoveSelection(const GeoPoint& start, const GeoPoint& end, const DecimalNumber& tolerance) {
  BeginEdit();
  GeoMeasure* m = measurement_.Get();
  if (m && m->TypeCode() == 7 && m->Figure(0) && m->Figure(0)->TypeCode() == GeoPointFigure::kType) {
    DragPoint(m->Figure(0), GeoPointSubtract(end, start), tolerance);
    return true;
  }
  return MoveSelected(GeoPointSubtract(Snap(end, tolerance), start));
}

bool GeoDocument::MoveSelectionBy(const GeoPoint& v) {
  BeginEdit();
  return MoveSelected(v);
}

// Returns false both when nothing could move and when the move was taken back. The movers are
// gathered with references first, so no figure is changed while the list is being walked.
bool GeoDocument::MoveSelected(const GeoPoint& v) {
  const GeoTransform shift = GeoTransformTranslation(v);
  store_.ClearMarks();
  bool moved = false;
  GeoFigureList& figures = store_.Figures();
  std::vector<ShortRef> movers;
  for (GeoFigure* f = figures.First(); f; f = figures.Next())
    if ((f->IsSelected() || (f->Attributes() & kGeoAttrCopyMark)) && !IsPinned(f)) movers.emplace_back(f);
  for (const ShortRef& ref : movers) {
    auto* f = static_cast<GeoFigure*>(ref.Get());
    const uint32_t code = f->TypeCode();
    if (code == GeoPointFigure::kType) {
      if (GeoCurveFigure* c = CurveOf(f)) {
        const GeoPoint to = GeoPointAdd(f->GetPosition(), v);
        c->SetPointValue(to.x, to.y);
      }
      store_.Reanchor(f);
    } else {
      f->Transform(shift);
      // Besides points, only these three types are anchored again after the shift; other figures
      // are just transformed.
      if (code == 4 || code == 5 || code == 6) store_.Reanchor(f);
    }
    RecordChange(f);
    moved = true;
  }
  if (!moved) return false;
  // A move that ends with a nonzero result is undone as a whole, and a new edit is opened before
  // returning.
  if (EndEdit() != 0) {
    Undo();
    BeginEdit();
    return false;
  }
  return true;
}

// Snaps the target position, not the offset, so the point itself aims for the grid. If constraints
// keep a point from reaching the target, the rest of the way may be made up by shifting
// everything.
void GeoDocument::DragPoint(GeoFigure* point, const GeoPoint& v, const DecimalNumber& tolerance) {
  GeoCurveFigure* curve = CurveOf(point);
  if (!point || !curve || IsPinned(point)) return;
  const GeoPoint wanted = Snap(GeoPointAdd(point->GetPosition(), v), tolerance);
  curve->SetPointValue(wanted.x, wanted.y);
  GeoFigure* onCurve = nullptr;
  // If several dependents have type 49, the last one found is used.
  for (GeoFigure* d = point->FirstDependent(); d; d = point->NextDependent())
    if (d->TypeCode() == 49) onCurve = d;
  if (onCurve) {
    // A point on a curve is placed by its parameter: the curve's nearest point to the target
    // supplies t, which is handed to the animation positions in place of reanchoring.
    GeoFigure* path = onCurve->ParentAt(1);
    DecimalNumber t;
    if (path) {
      path->NearestPoint(wanted, &t);
      animation_.SetAllPositions(t);
    }
  } else {
    store_.Reanchor(point);
  }
  RecordChange(point);
  EndEdit();
  if (onCurve) return;
  // What remains after the edit is the distance the constraints did not allow. If the target was
  // (5, 2) and the point settled at (4, 2), every object is shifted by (1, 0).
  const GeoPoint rest = GeoPointSubtract(wanted, point->GetPosition());
  if (DecIsNearZero(rest.x) && DecIsNearZero(rest.y)) return;
  GeoFigureList& objects = store_.Objects();
  // The shift must carry everything or nothing, so one pinned object or type 49 constraint leaves
  // the point where it settled.
  for (GeoFigure* o = objects.First(); o; o = objects.Next())
    if (IsPinned(o) || o->TypeCode() == 49) return;
  const GeoTransform shift = GeoTransformTranslation(rest);
  std::vector<ShortRef> all;
  for (GeoFigure* o = objects.First(); o; o = objects.Next()) all.emplace_back(o);
  for (const ShortRef& ref : all) {
    auto* o = static_cast<GeoFigure*>(ref.Get());
    o->Transform(shift);
    RecordChange(o);
  }
  EndEdit();
}

// The offset applies only within the same document; figures from another one keep their
// coordinates. Points keep a label they already carry, while types 13 and 15 always get a fresh
// one.
void GeoDocument::PasteFigures(GeoFigureList& figures, bool sameDocument, const GeoPoint& offset) {
  BeginEdit();
  GeoFigureList copies;
  for (GeoFigure* f = figures.First(); f; f = figures.Next()) f->CloneInto(copies);
  // Clearing is a separate pass so that the links remain in place until the last figure has been
  // cloned.
  for (GeoFigure* f = figures.First(); f; f = figures.Next()) f->ClearCloneLink();
  const GeoTransform shift = GeoTransformTranslation(offset);
  std::vector<ShortRef> made;
  for (GeoFigure* c = copies.First(); c; c = copies.Next()) made.emplace_back(c);
  for (const ShortRef& ref : made) {
    auto* c = static_cast<GeoFigure*>(ref.Get());
    if (sameDocument) c->Transform(shift);
    const uint32_t code = c->TypeCode();
    if (code == GeoPointFigure::kType && c->GetLabel().IsEmpty()) c->SetLabel(labels_.NextLabel(kPointNames));
    if (code == 13) c->SetLabel(labels_.NextLabel(kVectorNames));
    if (code == 15) c->SetLabel(labels_.NextLabel(kBoxNames));
    if (code == 57) {
      auto* box = dynamic_cast<GeoMeasureBox*>(c);
      if (box && box->ShowsName()) c->SetLabel(labels_.NextLabel(kBoxNames));
    }
    // Relations and figures enter the store by different calls, as they do when first created.
    if (c->IsRelation()) {
      store_.AddObject(c);
    } else {
      store_.AddFigure(c);
    }
  }
  EndEdit();
}
