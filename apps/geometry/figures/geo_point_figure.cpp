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

namespace {

constexpr int kMsgPoint = 1186;
constexpr int kMsgSnapTo = 1195;

GeoCurveRecord PointRecord(const GeoPoint& p) {
  GeoCurveRecord r;
  r.kind = GeoCurveRecord::kPoint;
  r.a = p.x;
  r.b = p.y;
  return r;
}

bool Finite(const DecimalNumber& x) { return DecClassifyQuick(x) == 4; }

// The figure on the other side of relation from figure; null when the
// dependent is no relation.
GeoFigure* OtherSide(const GeoFigure* relation, const GeoFigure* figure) {
  const auto* r = dynamic_cast<const GeoRelation*>(relation);
  return r ? r->OtherParent(figure) : nullptr;
}

}  // namespace

GeoPointFigure::GeoPointFigure() : GeoPointFigure(GeoPoint{}) {}

GeoPointFigure::GeoPointFigure(const GeoPoint& position) {
  InitValue(PointRecord(position));
  SetFlagBits(kGeoFlagMeasured, false);
  SetFlagBits(kGeoFlagFree, true);
  SetWidth(1);
  SetAttributeBits(kGeoAttrLabelShown, true);
}

GeoFigure* GeoPointFigure::CreateImage(const GeoTransform& t) const {
  return new (std::nothrow) GeoPointFigure(t.ApplyToPoint(GetPosition()));
}

GeoPointFigure* GeoPointFigure::CreatePoint() const { return new (std::nothrow) GeoPointFigure(GetPosition()); }

GeoFigure* GeoPointFigure::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  GeoPointFigure* copy = CreatePoint();
  if (!copy) return nullptr;
  const ShortRef keep(copy);
  copy->CopyWordsFrom(*this);
  copy->SetLabel(GetLabel());
  if (!list.Add(copy)) return nullptr;
  SetCloneLink(copy);
  return copy;
}

bool GeoPointFigure::CreateDragger(ConstraintRecord** out, bool make) {
  const int32_t total = ConstraintTotal();
  if (total == 0) return GeoBuildFreeDragger(this, out, make);
  if (total < 1 || total > 3) return false;
  // Fetched first: the tests below walk other figures' dependents.
  GeoFigure* first = FirstActiveDependent();
  GeoFigure* second = first ? NextActiveDependent() : nullptr;
  GeoFigure* third = second ? NextActiveDependent() : nullptr;
  if (!first) return false;
  const int32_t c1 = first->ConstraintCode();
  const int32_t c2 = second ? second->ConstraintCode() : -1;
  const bool held = (Flags() & (kGeoFlagMeasured | kGeoFlagFree)) != 0;
  GeoFigure* other1 = OtherSide(first, this);
  GeoFigure* other2 = second ? OtherSide(second, this) : nullptr;
  const auto built = [out, make] { return GeoBuildConstructionDragger(out, make); };

  if (total == 1) {
    if (c1 == 20 || c1 == 21 || c1 == 27 || c1 == 30 || c1 == 31) return built();
    return false;
  }
  if (total == 3) {
    if (held || (Attributes() & kGeoAttrConstrained)) return false;
    if (c1 == 18 && c2 == 21) return other1 != other2 ? built() : false;
    if (c1 == 18 && c2 == 27) return built();
    if (c1 == 21 && c2 == 21 && third) {
      const int32_t c3 = third->ConstraintCode();
      return c3 == 21 || c3 == 27 ? built() : false;
    }
    if (c1 == 28 && !second) return built();
    return false;
  }
  // Total 2.
  if (held) return GeoBuildFreeDragger(this, out, make);
  switch (c1) {
    case 18:
    case 19:
      return !second ? built() : false;
    case 20:
      return c2 == 21 ? built() : false;
    case 21:
      if (c2 == 21) {
        if (!other1 || !other2) return false;
        const bool looselyTied = other1->KindCode() == 1 || other2->KindCode() == 1;
        const bool tied = looselyTied ? other1->IsRelatedTo(other2) : other1->FindRelation(other2, 37) != nullptr;
        // With attribute bit 6 the third relation joins the dragger.
        return tied ? false : built();
      }
      if (c2 == 27) return built();
      if (c2 == 30) {
        if (first->TypeCode() != 27 || !other1 || !other2) return false;
        if (other1->FindRelation(other2, 62)) return false;
        const uint32_t t = other2->TypeCode();
        const bool conic = t == 2 || t == 3 || t == 61;
        const bool graph = t >= 17 && t <= 20;
        return conic || graph ? built() : false;
      }
      return false;
    case 24: {
      // The relation accepts the figure it constrains: its first parent.
      const auto* relation = dynamic_cast<const GeoRelation*>(first);
      const bool accepts = relation && relation->FirstParent() == this;
      return !second && accepts ? GeoBuildFreeDragger(this, out, make) : false;
    }
    case 25:
    case 26:
    case 28:
    case 29:
      return !second ? built() : false;
    case 30:
      return c2 == 31 ? built() : false;
    case 33:
      return !second ? GeoBuildFreeDragger(this, out, make) : false;
    case 34:
      return !second ? built() : false;
    case 35:
      return built();
    default:
      return false;
  }
}

void GeoPointFigure::CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t /*flag*/) {
  if (document) document->ImageOf(this, t);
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
  text.Append(GetLabel());
  return text;
}

GeoFigure* GeoPointFigure::FindDependentOfType53() const {
  for (GeoFigure* f = FirstDependent(); f; f = NextDependent()) {
    if (f->TypeCode() == 53) return f;
  }
  return nullptr;
}

bool GeoPointFigure::IsOnCurve(const GeoFigure* curve) const {
  for (GeoFigure* f = FirstDependent(); f; f = NextDependent()) {
    const auto* relation = dynamic_cast<const GeoRelation*>(f);
    if (relation && f->TypeCode() == 27 && relation->SecondParent() == curve) return true;
  }
  return false;
}
