// The point figure: construction, images and copies, drawing, picking,
// names and the choice of its dragger.
#include "apps/geometry/figures/geo_point_figure.h"

#include <new>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "numtext/decimal_value.h"
#include "storage/messages.h"
#include "apps/geometry/relations/geo_circle_relations.h"

namespace {

constexpr int kMsgPoint = 1186;
constexpr int kMsgSnapTo = 1195;

// The coordinates travel in the record's first two numbers, so the point (3, 5) is stored as a =
// 3, b = 5.
GeoCurveRecord PointRecord(const GeoPoint& p) {
  GeoCurveRecord r;
  r.kind = GeoCurveRecord::kPoint;
  r.a = p.x;
  r.b = p.y;
  return r;
}

bool Finite(const DecimalNumber& x) { return DecClassifyQuick(x) == 4; }

}  // namespace

GeoPointFigure::GeoPointFigure() : GeoPointFigure(GeoPoint{}) {}

GeoPointFigure::GeoPointFigure(const GeoPoint& position) {
  InitValue(PointRecord(position));
  SetFlagBits(kGeoFlagMeasured, false);
  SetFlagBits(kGeoFlagFree, true);
  SetWidth(1);
  SetAttributeBits(kGeoAttrLabelShown, true);
}

// Only the mapped position goes into the image; unlike CloneInto, this copies neither the words
// nor the label.
GeoFigure* GeoPointFigure::CreateImage(const GeoTransform& t) const {
  return new (std::nothrow) GeoPointFigure(t.ApplyToPoint(GetPosition()));
}

// CloneInto builds its copy through this virtual method, so an override decides the class of the
// clone.
GeoPointFigure* GeoPointFigure::CreatePoint() const { return new (std::nothrow) GeoPointFigure(GetPosition()); }

GeoFigure* GeoPointFigure::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  GeoPointFigure* copy = CreatePoint();
  if (!copy) return nullptr;
  // The counted reference keeps the copy alive while it is filled and added. If the list refuses
  // it, leaving the method drops this reference and the copy goes with it.
  const ShortRef keep(copy);
  copy->CopyWordsFrom(*this);
  copy->SetLabel(GetLabel());
  if (!list.Add(copy)) return nullptr;
  // The link is set only once the list has accepted the copy, so a refused copy is not returned by
  // a later call.
  SetCloneLink(copy);
  return copy;
}

bool GeoPointFigure::CreateDragger(ConstraintRecord** out, bool make) {
  // The choice of the circle and point records.
  return GeoCreateCircularRelation(this, out, make);
}

void GeoPointFigure::CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t /*flag*/) {
  // The image is left to the document's store, and without a document nothing happens.
  if (document) document->Store().AddImage(t, this);
}

bool GeoPointFigure::GetBounds(GeoRect& rect, int32_t /*flag*/) const {
  const GeoPoint p = GetPosition();
  rect.SetFromCorners(p, p);
  return true;
}

void GeoPointFigure::Draw(GeoViewTransform& canvas) {
  if (!IsDefined() || !IsVisible()) return;
  const GeoPoint p = GetPosition();
  canvas.DrawPointSymbol(p, Width());
  if (LabelShown()) canvas.DrawLabelOutward(p, GetLabel().Text(), 1);
}

int32_t GeoPointFigure::HitTest(const GeoRect& hitRect, int32_t /*flag*/) const {
  if (!IsDefined() || !IsVisible()) return 0;
  const GeoPoint p = GetPosition();
  // A coordinate that is not finite counts as a miss before the rectangle is asked to compare it.
  if (!Finite(p.x) || !Finite(p.y)) return 0;
  return hitRect.ContainsPoint(p) ? 1 : 0;
}

void GeoPointFigure::DrawMark(GeoViewTransform& canvas, int32_t mode) { canvas.DrawIconAt(GetPosition(), mode, 3); }

MbString GeoPointFigure::NameText() const {
  MbString text(MsgGetText(kMsgPoint));
  text.AppendCStr(" ");
  text.Append(GetLabel());
  return text;
}

MbString GeoPointFigure::SnapText() const {
  MbString text(MsgGetText(kMsgSnapTo));
  // No space is added here, unlike in NameText, so any gap before the label has to come from the
  // message text.
  text.Append(GetLabel());
  return text;
}

GeoFigure* GeoPointFigure::FindDependentOfType53() const {
  // The walk's position is kept outside this loop, as NextDependent takes no argument, so the body
  // must not start another walk over the same point's dependents.
  for (GeoFigure* f = FirstDependent(); f; f = NextDependent()) {
    if (f->TypeCode() == 53) return f;
  }
  return nullptr;
}

bool GeoPointFigure::IsOnCurve(const GeoFigure* curve) const {
  for (GeoFigure* f = FirstDependent(); f; f = NextDependent()) {
    const auto* relation = dynamic_cast<const GeoRelation*>(f);
    // The test is for a recorded tie to this very curve object. A point whose coordinates merely
    // happen to lie on the curve gives false, and so does a tie to another curve of equal value.
    if (relation && f->TypeCode() == 27 && relation->SecondParent() == curve) return true;
  }
  return false;
}
