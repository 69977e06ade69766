// The relation list's passes, the shape tests and the side sign.
#include "apps/geometry/relations/geo_relation_list.h"

#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/math/geo_intersect.h"
#include "apps/geometry/math/geo_line.h"
#include "numtext/decimal_value.h"

// Walks construction records in list order to bind them, set their children's freedom and
// recompute them, and answers how two figures are tied. The three passes share the one cursor that
// Begin sets and Next moves, so a pass must not start inside another. Recomputing relies on
// parents standing before children: a child undefined early in the pass is seen as undefined by
// the records after it. The tie tests and the side sign read figures and relations without
// changing them.
GeoRelationList::~GeoRelationList() { DeleteAll(); }

int GeoRelationList::Prepend(void* record) { return record ? PtrList::Prepend(record) : 0; }

ConstraintRecord* GeoRelationList::Begin() {
  walking_ = true;
  // The list is a ring held by its tail, so the node after the tail is the first one.
  cursor_ = Tail() ? Tail()->next : nullptr;
  return cursor_ ? static_cast<ConstraintRecord*>(cursor_->data) : nullptr;
}

ConstraintRecord* GeoRelationList::Next() {
  // Stopping at the tail keeps the walk from running round the ring again; the cleared cursor
  // makes further calls answer null too.
  if (!walking_ || !cursor_ || cursor_ == Tail()) {
    cursor_ = nullptr;
    return nullptr;
  }
  cursor_ = cursor_->next;
  return static_cast<ConstraintRecord*>(cursor_->data);
}

void GeoRelationList::BindAll() {
  for (ConstraintRecord* r = Begin(); r; r = Next()) r->Bind();
}

void GeoRelationList::SetFreedomAll() {
  for (ConstraintRecord* r = Begin(); r; r = Next()) r->SetChildFreedom();
}

void GeoRelationList::RecomputeAll() {
  for (ConstraintRecord* r = Begin(); r; r = Next()) {
    if (r->ParentsDefined()) {
      r->Recompute();
    } else {
      r->SetUndefined();
    }
  }
}

void GeoRelationList::DeleteAll() {
  // The cursor goes first, as its node is about to be removed.
  cursor_ = nullptr;
  walking_ = false;
  while (void* p = RemoveFirst()) delete static_cast<ConstraintRecord*>(p);
}

bool GeoIsCircularShape(const GeoFigure* figure) {
  if (!figure) return false;
  const uint32_t kind = figure->DisplayCode();
  return kind == 5 || kind == 7;
}

bool GeoIsStraightShape(const GeoFigure* figure) {
  if (!figure) return false;
  const uint32_t kind = figure->DisplayCode();
  return kind == 6 || kind == 10;
}

namespace {

int32_t DependentCount(const GeoFigure* f) { return f->Dependents() ? f->Dependents()->CountAll() : 0; }

template <typename Match>
bool AnyTie(const GeoFigure* a, const GeoFigure* b, Match match) {
  if (!a || !b) return false;
  // A figure without a list counts as 0 and is picked, so the answer is then false at once. On
  // equal counts a is walked.
  const GeoFigure* from = DependentCount(a) <= DependentCount(b) ? a : b;
  const GeoFigure* to = from == a ? b : a;
  const GeoSortedFigureList* list = from->Dependents();
  if (!list) return false;
  for (PtrListNode* n = list->FirstRawNode(); n; n = list->NextRawNode(n)) {
    const auto* r = dynamic_cast<const GeoRelation*>(GeoFigureList::FigureAt(n));
    if (r && !r->IsDeleted() && r->OtherParent(from) == to && match(r)) return true;
  }
  return false;
}

}  // namespace

bool GeoFiguresTied(const GeoFigure* a, const GeoFigure* b, uint32_t type) {
  return AnyTie(a, b, [type](const GeoRelation* r) { return r->TypeCode() == type; });
}

bool GeoFiguresTiedOpen(const GeoFigure* a, const GeoFigure* b) {
  return AnyTie(a, b, [](const GeoRelation* r) { return (r->State() & kGeoStateVisited) == 0; });
}

int32_t GeoConstraintSide(const GeoRelation* constraint) {
  if (!constraint) return -1;
  const GeoFigure* a = constraint->FirstParent();
  const GeoFigure* b = constraint->SecondParent();
  if (!a || !b) return -1;
  const DecimalNumber zero;
  if (GeoIsCircularShape(a) && GeoIsCircularShape(b)) {
    const GeoCircle ca = a->GetCurveRecord();
    const GeoCircle cb = b->GetCurveRecord();
    const DecimalNumber d = GeoPointDistance(ca.centre, cb.centre);
    // The radii are compared singly, not summed: with radii 2 and 5, a distance of 4 gives 1 and a
    // distance of 5 gives -1.
    return !(d < ca.radius) && !(d < cb.radius) ? -1 : 1;
  }
  if (GeoIsCircularShape(a) && GeoIsStraightShape(b)) {
    return GeoLineValueAt(a->GetCurveCentre(), b->GetLine()) < zero ? 1 : -1;
  }
  if (GeoIsStraightShape(a) && GeoIsCircularShape(b)) {
    return GeoLineValueAt(b->GetCurveCentre(), a->GetLine()) < zero ? 1 : -1;
  }
  if (GeoIsStraightShape(a) && GeoIsStraightShape(b)) {
    const GeoLine la = a->GetLine();
    const GeoLine lb = b->GetLine();
    int32_t flag = 0;
    GeoIntersectLines(la, lb, &flag, GeoPoint{});
    if (flag != 1) return -1;  // crossing or the same line
    // Along a parallel line the other line's value is constant up to rounding, so one point of la
    // settles the side for the whole line.
    return GeoLineValueAt(la.PointNearestOrigin(), lb) < zero ? 1 : -1;
  }
  return -1;
}
