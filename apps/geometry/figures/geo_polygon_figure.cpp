// The polygon figure: its stored record, outline and drawing, deletion and
// copying with its corners, its measures, and its making from a selection;
// the joins of figures that the making and the deletion follow.
#include "apps/geometry/figures/geo_polygon_figure.h"

#include <algorithm>
#include <new>
#include <utility>

#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_constraint_figures.h"
#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/figures/geo_figure_helpers.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/math/geo_measure.h"
#include "apps/geometry/plots/geo_view_transform.h"

namespace {

// The figures of a list in order, deleted ones included: the corners of a
// polygon keep their places whatever their undo states.
template <typename T>
std::vector<T*> Members(const GeoFigureList& list) {
  // A member that is not a T is left out without notice, so the result can be shorter than the
  // list's own count.
  std::vector<T*> out;
  for (PtrListNode* node = list.FirstRawNode(); node; node = list.NextRawNode(node)) {
    // The cast yields null for a null entry as well as for a figure of another class, so neither
    // reaches the result.
    if (auto* f = dynamic_cast<T*>(GeoFigureList::FigureAt(node))) out.push_back(f);
  }
  return out;
}

// The relations among f's dependents that are not deleted, in order, taken
// without the dependents list's cursor.
std::vector<GeoRelation*> RelationsOf(const GeoFigure* f) {
  std::vector<GeoRelation*> out;
  // A null figure counts as one without dependents, so callers may pass a corner they have not
  // checked.
  const GeoSortedFigureList* deps = f ? f->Dependents() : nullptr;
  if (!deps) return out;
  for (PtrListNode* node = deps->FirstRawNode(); node; node = deps->NextRawNode(node)) {
    GeoFigure* d = GeoFigureList::FigureAt(node);
    auto* r = dynamic_cast<GeoRelation*>(d);
    // The cast is tested first because it is also null for an empty entry; d is followed only once
    // r is known.
    if (r && !d->IsDeleted()) out.push_back(r);
  }
  return out;
}

constexpr int32_t kMaxDrawnPoints = 32767;

// The types that FindJoin accepts as a line joining two points when both are tied to it by type 27
// relations.
bool IsLineLike(uint32_t type) { return type == 6 || type == 10 || type == 11 || type == 13; }

// q is tied to figure by a relation of type 27.
bool TiedBy27(const GeoFigure* q, const GeoFigure* figure) {
  for (const GeoRelation* r : RelationsOf(q)) {
    if (r->TypeCode() == 27 && r->OtherParent(q) == figure) return true;
  }
  return false;
}

}  // namespace

// ---- joins

GeoFigure* GeoFigure::FindJoin(const GeoFigure* q, int32_t budget) const {
  // Looks for the figure that carries both this point and q. An arc tied to p counts when q is one
  // of its ends; a line-like figure counts when q is tied to it too. A type 46 relation to a
  // triple constraint instead moves the question to that constraint's first two figures. The first
  // pass is not a restart, so a budget of 2 allows three passes, and a budget of 0 still allows
  // one. Null means no join was found or the budget ran out.
  const GeoFigure* p = this;
  // Each midpoint constraint met starts the search again from its first
  // two figures; constraints that lead to one another would do so for
  // ever, so the restarts are counted.
  for (int32_t restarts = 0; p && restarts <= budget; ++restarts) {
    const GeoFigure* restartP = nullptr;
    const GeoFigure* restartQ = nullptr;
    bool restart = false;
    // The order of the dependents matters: whichever comes first, a join or a triple constraint,
    // decides this pass.
    for (GeoRelation* r : RelationsOf(p)) {
      GeoFigure* other = r->OtherParent(p);
      if (!other) continue;
      if (r->TypeCode() == 27) {
        if (other->TypeCode() == GeoArcFigure::kType) {
          const auto* arc = dynamic_cast<const GeoArcFigure*>(other);
          if (arc && q && (arc->Start() == q || arc->End() == q)) return other;
        } else if (IsLineLike(other->TypeCode()) && q && TiedBy27(q, other)) {
          return other;
        }
      } else if (r->TypeCode() == 46 && other->TypeCode() == GeoTripleConstraint::kType) {
        const auto* triple = dynamic_cast<const GeoTripleConstraint*>(other);
        if (!triple) continue;
        // The constraint speaks for this pair only when its third figure is p or q; otherwise the
        // whole search ends here without looking at p's remaining relations.
        if (triple->Figure(2) != p && triple->Figure(2) != q) return nullptr;
        restartP = triple->Figure(0);
        restartQ = triple->Figure(1);
        restart = true;
        // The new pair replaces p and q only after the loop, since the loop still walks the
        // relations of the old p.
        break;
      }
    }
    // A pass that met neither a join nor a constraint to follow has nothing left to try.
    if (!restart) return nullptr;
    p = restartP;
    q = restartQ;
  }
  return nullptr;
}

bool GeoFigure::HasOwningConstraintOn(const GeoFigure* f) const {
  for (const GeoRelation* r : RelationsOf(this)) {
    if (r->TypeCode() != 46) continue;
    const auto* triple = dynamic_cast<const GeoTripleConstraint*>(r->SecondParent());
    // The test is directional: f must be the constraint's second figure, and the constraint must
    // have exactly the owning type, not merely derive from the triple constraint.
    if (triple && triple->TypeCode() == GeoOwningTripleConstraint::kType && triple->Figure(1) == f) return true;
  }
  return false;
}

// ---- the polygon

void GeoPolygonFigure::AddVertex(GeoPointFigure* point) {
  // Null is dropped here, so the loops over the corners can follow each pointer without a test.
  if (point) vertices_.Add(point);
}

void GeoPolygonFigure::AddSide(GeoArcFigure* arc) {
  if (arc) sides_.Add(arc);
}

std::vector<GeoPointFigure*> GeoPolygonFigure::Vertices() const { return Members<GeoPointFigure>(vertices_); }
std::vector<GeoArcFigure*> GeoPolygonFigure::Sides() const { return Members<GeoArcFigure>(sides_); }

// Both counts come from the filtered vectors and not from the lists, so each number equals the
// references written after it. Load reads the same order and must change together with this.
void GeoPolygonFigure::Save(DataStream& stream) {
  GeoFigure::Save(stream);
  const std::vector<GeoPointFigure*> vertices = Vertices();
  stream.WriteInt32(static_cast<int32_t>(vertices.size()));
  for (GeoPointFigure* v : vertices) stream.WriteObject(v);
  const std::vector<GeoArcFigure*> sides = Sides();
  stream.WriteInt32(static_cast<int32_t>(sides.size()));
  for (GeoArcFigure* s : sides) stream.WriteObject(s);
}

namespace {

// A count of references: each takes four bytes of what is left.
bool ReadCount(DataStream& stream, int32_t* n) {
  *n = stream.ReadInt32();
  // Tested before the range, so an error the stream already has is not replaced by the bad length
  // one.
  if (stream.Failed()) return false;
  // With 41 bytes left, 41 / 4 gives 10, so a count of 10 passes and 11 is refused before the
  // caller's loop starts.
  if (*n < 0 || *n > stream.MaxReadable() / 4) {
    stream.SetErrorFlagged(kStreamErrBadLength);
    return false;
  }
  return true;
}

}  // namespace

// The side mode is not in the record: it is reset here and worked out again at the end from the
// corners and arcs. Old contents are cleared before the first failure test, so a failed load never
// leaves earlier corners behind, though it may leave the part read so far.
void GeoPolygonFigure::Load(DataStream& stream) {
  GeoFigure::Load(stream);
  vertices_.DeleteAll();
  sides_.DeleteAll();
  sideMode_ = 0;
  if (stream.Failed()) return;
  int32_t n = 0;
  if (!ReadCount(stream, &n)) return;
  for (int32_t i = 0; i < n; ++i) {
    GeoPointFigure* point = nullptr;
    if (!geofig::ReadSlot(stream, &point, true)) return;
    vertices_.Add(point);
  }
  // Older records end after the corners; reading a side count from them would take bytes that
  // belong to whatever follows.
  if (stream.CurrentVersion() > 2) {
    int32_t m = 0;
    if (!ReadCount(stream, &m)) return;
    for (int32_t i = 0; i < m; ++i) {
      GeoArcFigure* arc = nullptr;
      if (!geofig::ReadSlot(stream, &arc, true)) return;
      sides_.Add(arc);
    }
  }
  const std::vector<GeoPointFigure*> vertices = Vertices();
  // With two corners FindSide is strict about direction. Arcs A to B and B to A close the outline
  // by themselves and keep mode 0. If both run from A to B, nothing leads back from B, and mode 1
  // makes Outline walk the second arc in reverse.
  if (vertices.size() == 2 && sides_.CountAll() == 2 && !FindSide(vertices[1], vertices[0])) sideMode_ = 1;
}

// The polygon falls with any of its corners, and also with any figure that joins two neighbouring
// corners. The corners work out their own marks first; a join's mark is read as it stands, so it
// has to be settled before this call.
void GeoPolygonFigure::PropagateDeleteMark() {
  const std::vector<GeoPointFigure*> vertices = Vertices();
  const size_t n = vertices.size();
  for (GeoPointFigure* v : vertices) {
    v->PropagateDeleteMark();
    if (v->HasDeleteMark()) {
      SetStateBits(kGeoStateDeleteMark, true);
      return;
    }
  }
  // The figures that join consecutive corners, the last and the first
  // pair taken first.
  for (size_t k = 0; k < n && n > 1; ++k) {
    const size_t from = k == 0 ? n - 1 : k - 1;
    const size_t to = k == 0 ? 0 : k;
    const GeoFigure* join = vertices[from]->FindJoin(vertices[to]);
    if (join && join->HasDeleteMark()) {
      SetStateBits(kGeoStateDeleteMark, true);
      return;
    }
  }
}

void GeoPolygonFigure::PropagateCopyMark() {
  for (GeoPointFigure* v : Vertices()) {
    // One corner that is not being copied is enough to leave the polygon out, since a copy needs a
    // clone of each corner.
    if (!geofig::SelectedOrCopyMarked(v)) return;
  }
  SetAttributeBits(kGeoAttrCopyMark, true);
}

void GeoPolygonFigure::KeepParents() {
  // A polygon that is going away itself must not hold back its corners. Otherwise their delete
  // requests are withdrawn, and each corner does the same for what it rests on.
  if (HasDeleteMark()) return;
  for (GeoPointFigure* v : Vertices()) {
    v->SetStateBits(kGeoStateDeleteRequest, false);
    v->KeepParents();
  }
}

GeoFigure* GeoPolygonFigure::CloneInto(GeoFigureList& list) {
  // Returning the existing link makes repeated requests during one copy yield the same clone, not
  // a second polygon.
  if (CloneLink()) return CloneLink();
  auto* copy = new (std::nothrow) GeoPolygonFigure();
  if (!copy) return nullptr;
  const ShortRef keep(copy);
  for (GeoPointFigure* v : Vertices()) {
    auto* clone = dynamic_cast<GeoPointFigure*>(v->CloneInto(list));
    if (!clone) return nullptr;
    copy->AddVertex(clone);
  }
  // FindSide compares ends by pointer, so a cloned arc serves as a side only if its ends are the
  // very clones the corners received above.
  for (GeoArcFigure* s : Sides()) {
    auto* clone = dynamic_cast<GeoArcFigure*>(s->CloneInto(list));
    if (!clone) return nullptr;
    copy->AddSide(clone);
  }
  copy->CopyWordsFrom(*this);
  // AddVertex and AddSide do not work out the mode, so it has to be carried over by hand.
  copy->sideMode_ = sideMode_;
  if (!list.Add(copy)) return nullptr;
  // The link is set last, so a copy that failed on the way is never handed out as the clone.
  SetCloneLink(copy);
  return copy;
}

bool GeoPolygonFigure::CreateDragger(ConstraintRecord** out, bool make) {
  // The free dragger is offered only while no constraint holds the polygon; otherwise out is left
  // untouched here.
  return ConstraintTotal() == 0 ? GeoBuildFreeDragger(this, out, make) : false;
}

// Unites the boxes of the corners that have one. The arcs are not asked, so a side that bulges
// past its corners does not widen the box. When no corner has a box, rect keeps what the caller
// put in it.
bool GeoPolygonFigure::GetBounds(GeoRect& rect, int32_t flag) const {
  bool any = false;
  for (GeoPointFigure* v : Vertices()) {
    GeoRect r;
    if (!v->GetBounds(r, flag)) continue;
    if (!any) {
      // The first box is assigned, because rect may hold anything on entry and uniting with it
      // would let that leak into the result.
      rect = r;
      any = true;
    } else {
      rect.Unite(r);
    }
  }
  return any;
}

GeoFigure* GeoPolygonFigure::ParentAt(int32_t index) const {
  const std::vector<GeoPointFigure*> vertices = Vertices();
  if (index >= 0 && static_cast<size_t>(index) < vertices.size()) return vertices[static_cast<size_t>(index)];
  const std::vector<GeoArcFigure*> sides = Sides();
  // Sides are numbered after the corners: with 3 corners and 2 sides, index 3 gives side 0, index
  // 4 gives side 1 and 5 gives null. For a negative index the subtraction yields a meaningless k,
  // which the test on index below discards.
  const size_t k = static_cast<size_t>(index) - vertices.size();
  return index >= 0 && k < sides.size() ? sides[k] : nullptr;
}

// Order plays no part: corners A, B, C, D match A, C, B, D, although the two outlines differ.
bool GeoPolygonFigure::HasSameVertices(const GeoPolygonFigure* other) const {
  if (!other) return false;
  const std::vector<GeoPointFigure*> mine = Vertices();
  if (static_cast<int32_t>(mine.size()) != other->vertices_.CountAll()) return false;
  for (GeoPointFigure* v : mine) {
    if (!other->vertices_.Contains(v)) return false;
  }
  return true;
}

GeoArcFigure* GeoPolygonFigure::FindSide(const GeoFigure* a, const GeoFigure* b) const {
  // Two corners have two distinct sides, out and back, so direction must tell them apart. From
  // three corners on a pair has one side, and the arc may run either way along it.
  const bool either = vertices_.CountAll() > 2;
  for (GeoArcFigure* arc : Sides()) {
    if (arc->Start() == a && arc->End() == b) return arc;
    if (either && arc->Start() == b && arc->End() == a) return arc;
  }
  return nullptr;
}

// The count must agree with what Outline writes for the same mode and canvas, since callers size
// their buffer by it. For a triangle with one arc side of 10 samples, mode 0 gives 4, mode 1 gives
// 5 and mode 2 gives 1 + 1 + 1 + 9 = 12.
int32_t GeoPolygonFigure::OutlineCount(int32_t mode, const GeoViewTransform* canvas) const {
  if (sideMode_ != 0) {
    int32_t count = 1;
    // Neighbouring arcs share a point, so each adds one less than its samples: two arcs of 10 make
    // 1 + 9 + 9 = 19.
    for (GeoArcFigure* arc : Sides()) count += std::max<int32_t>(arc->SampleCount(canvas) - 1, 0);
    return count;
  }
  const std::vector<GeoPointFigure*> vertices = Vertices();
  const size_t n = vertices.size();
  int32_t count = 1;
  for (size_t i = 0; i < n; ++i) {
    GeoArcFigure* side = mode == 0 ? nullptr : FindSide(vertices[i], vertices[(i + 1) % n]);
    if (!side) {
      count += 1;
    } else if (mode == 1) {
      count += 2;
    } else {
      // At least 1, because Outline writes the corner itself when the arc has too few samples.
      count += std::max<int32_t>(side->SampleCount(canvas) - 1, 1);
    }
  }
  return count;
}

// Fills at most n points; a smaller n than OutlineCount cuts the outline short, losing the closing
// point first.
void GeoPolygonFigure::Outline(GeoPoint* points, int32_t n, int32_t mode, const GeoViewTransform* canvas) const {
  if (!points || n < 1) return;
  int32_t at = 0;
  if (sideMode_ != 0) {
    bool first = true;
    for (GeoArcFigure* arc : Sides()) {
      if (!first && at > 0) --at;  // the first sample goes over the last one before
      // Two arcs of 10 samples: the first fills 0 to 9, then the index steps back to 9 and the
      // second fills 9 to 18.
      const int32_t take = std::min(arc->SampleCount(canvas), n - at);
      if (take < 1) break;
      // Both arcs run from the same corner to the other, so each after the first is sampled
      // backwards to bring the outline home.
      arc->Sample(points + at, take, !first);
      at += take;
      first = false;
    }
    return;
  }
  const std::vector<GeoPointFigure*> vertices = Vertices();
  const size_t count = vertices.size();
  for (size_t i = 0; i < count && at < n; ++i) {
    GeoPointFigure* q = vertices[i];
    GeoPointFigure* s = vertices[(i + 1) % count];
    // In mode 0 no side is looked up, so arcs are cut straight from corner to corner.
    GeoArcFigure* side = mode == 0 ? nullptr : FindSide(q, s);
    if (!side) {
      points[at++] = q->GetPosition();
    } else if (mode == 1) {
      points[at++] = q->GetPosition();
      if (at < n) points[at++] = side->PointAt(geofig::Half());
    } else {
      // The samples from q; the last one is the next corner's to give.
      const int32_t samples = side->SampleCount(canvas);
      const int32_t take = std::min(samples, n - at);
      if (take >= 2) {
        // FindSide may return an arc that runs from s to q; it is then sampled from its end so
        // that the points still start at q.
        side->Sample(points + at, take, side->End() == q);
        at += std::max<int32_t>(take - 1, 1);
      } else {
        points[at++] = q->GetPosition();
      }
    }
  }
  // When the last side was an arc, this rewrites its last sample with the first corner's exact
  // position.
  if (at < n && count > 0) points[at++] = vertices[0]->GetPosition();
}

// A single hidden or undefined corner is enough for false; a polygon without corners gives true.
bool GeoPolygonFigure::CornersShown() const {
  for (GeoPointFigure* v : Vertices()) {
    if (!v->IsVisible() || !v->IsDefined()) return false;
  }
  return true;
}

void GeoPolygonFigure::Draw(GeoViewTransform& canvas) {
  if (!CornersShown()) return;
  // The screen's polygon takes at most 32767 points; a stored polygon may
  // name far more (the same arc again and again), which are never drawn.
  const int32_t n = std::min<int32_t>(OutlineCount(2, &canvas), kMaxDrawnPoints);
  std::vector<GeoPoint> points(static_cast<size_t>(n));
  // The capped count is passed on as the limit, so Outline stops there and cannot write past the
  // vector.
  Outline(points.data(), n, 2, &canvas);
  canvas.DrawPolygon(points.data(), n);
}

// Zero when a corner is hidden or undefined, the same condition under which Draw paints nothing.
DecimalNumber GeoPolygonFigure::Area() const {
  if (!CornersShown()) return DecimalNumber();
  DecimalNumber sum;
  if (sideMode_ != 0) {
    for (GeoArcFigure* arc : Sides()) {
      // A zero sum stands for the first arc. Segments of 5 and 2 on the same chord leave 3 between
      // the arcs. If the first segment is itself zero, the second is added rather than subtracted,
      // which the absolute value makes equal.
      if (sum == DecimalNumber()) {
        sum = sum + arc->SegmentArea();
      } else {
        sum = sum - arc->SegmentArea();
      }
    }
    return DecAbs(sum);
  }
  const std::vector<GeoPointFigure*> vertices = Vertices();
  const size_t n = vertices.size();
  for (size_t i = 0; i < n; ++i) {
    GeoPointFigure* p = vertices[i];
    GeoPointFigure* q = vertices[(i + 1) % n];
    const GeoPoint a = p->GetPosition(), b = q->GetPosition();
    // Signed area between the edge and the x axis. For the unit square (0,0), (1,0), (1,1), (0,1)
    // only the top edge counts: half of 2 times -1 gives -1, and the final absolute value gives 1.
    sum = sum + DecMultiplySpecial(DecMultiplySpecial(geofig::Half(), a.y + b.y), b.x - a.x);
    if (GeoArcFigure* side = FindSide(p, q)) {
      // An arc that runs on from p bulges out of a polygon that runs
      // counter-clockwise, and the sum counts such a polygon negative.
      sum = side->Start() == p ? sum - side->SegmentArea() : sum + side->SegmentArea();
    }
  }
  return DecAbs(sum);
}

// Unlike Area this does not ask whether corners are visible; an edge with an undefined end is just
// left out of the sum.
DecimalNumber GeoPolygonFigure::Perimeter() const {
  DecimalNumber sum;
  if (sideMode_ != 0) {
    for (GeoArcFigure* arc : Sides()) sum = sum + arc->Length();
    return sum;
  }
  const std::vector<GeoPointFigure*> vertices = Vertices();
  const size_t n = vertices.size();
  for (size_t i = 0; i < n; ++i) {
    GeoPointFigure* p = vertices[i];
    GeoPointFigure* q = vertices[(i + 1) % n];
    if (!p->IsDefined() || !q->IsDefined()) continue;
    GeoArcFigure* side = FindSide(p, q);
    // With two corners and one arc from A to B, the way back finds no side and adds the straight
    // chord.
    sum = sum + (side ? side->Length() : GeoPointDistance(p->GetPosition(), q->GetPosition()));
  }
  return sum;
}

bool GeoPolygonFigure::IsSelfIntersecting() const {
  // Works on the mode 2 outline without a canvas, so curved sides are tested as their sampled
  // chords and not as exact arcs.
  const int32_t n = OutlineCount(2, nullptr);
  std::vector<GeoPoint> points(static_cast<size_t>(n));
  Outline(points.data(), n, 2, nullptr);
  // Edge k runs from point k to point k + 1: n - 1 edges.
  for (int32_t i = 0; i <= n - 4; ++i) {
    // Starts at i + 2 because neighbouring edges share a point and would always meet. A square has
    // 5 points and edges 0 to 3: the pairs (0, 2) and (1, 3) are tested, and (0, 3) is skipped
    // below. A triangle has no pair to test.
    for (int32_t j = i + 2; j <= n - 2; ++j) {
      if (i == 0 && j == n - 2) continue;  // the first and the last edge meet at the first corner
      const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(j);
      if (GeoSegmentsMeet(points[a], points[a + 1], points[b], points[b + 1]) != kGeoSegmentsApart) return true;
    }
  }
  return false;
}

// ---- making from a selection

GeoPolygonFigure* GeoPolygonFigure::CreateFromPoints(GeoFigureList& list) {
  std::vector<GeoPointFigure*> points;
  std::vector<GeoArcFigure*> arcs;
  for (GeoFigure* f = list.First(); f; f = list.Next()) {
    // Arcs are gathered before the selection test: an unselected arc between two neighbouring
    // corners still becomes a side.
    if (f->TypeCode() == GeoArcFigure::kType) {
      if (auto* arc = dynamic_cast<GeoArcFigure*>(f)) arcs.push_back(arc);
    }
    if (!f->IsSelected()) continue;
    auto* point = dynamic_cast<GeoPointFigure*>(f);
    // One selected figure of any other type refuses the whole selection.
    if (!point || f->TypeCode() != GeoPointFigure::kType) return nullptr;
    points.push_back(point);
  }
  const size_t n = points.size();
  if (n < 3) return nullptr;
  const int32_t budget = list.CountAll();
  // Three points make the same triangle in any order, so they need no joins. From four on the
  // order decides the shape, and the joins supply it.
  if (n >= 4) {
    // Chain order: each next corner is a remaining point joined to the one
    // before; every search is bounded by the selection.
    for (size_t i = 1; i < n; ++i) {
      size_t found = n;
      for (size_t j = i; j < n; ++j) {
        // The first joined point is taken and never reconsidered. With A, C, B, D joined as a ring
        // A-B-C-D, the step from A passes over C, finds B and swaps it into place.
        if (points[i - 1]->FindJoin(points[j], budget)) {
          found = j;
          break;
        }
      }
      if (found == n) return nullptr;
      std::swap(points[i], points[found]);
    }
    // The chain must also close; an open run of joined points encloses nothing.
    if (!points[n - 1]->FindJoin(points[0], budget)) return nullptr;
  }
  auto* polygon = new (std::nothrow) GeoPolygonFigure();
  if (!polygon) return nullptr;
  for (GeoPointFigure* p : points) polygon->AddVertex(p);
  for (GeoArcFigure* arc : arcs) {
    for (size_t i = 0; i < n; ++i) {
      const GeoPointFigure* a = points[i];
      const GeoPointFigure* b = points[(i + 1) % n];
      if ((arc->Start() == a && arc->End() == b) || (arc->Start() == b && arc->End() == a)) {
        polygon->AddSide(arc);
        // An arc is added once, even if a further pair of corners would match it.
        break;
      }
    }
  }
  return polygon;
}

// Turns selected segments, vectors and arcs into pairs of end points, puts the pairs in chain
// order, and takes the points shared by neighbours as corners. Selected points are allowed beside
// them only as ends of the chosen sides.
GeoPolygonFigure* GeoPolygonFigure::CreateFromSides(GeoFigureList& list) {
  struct Side {
    GeoPointFigure* ends[2];
  };
  std::vector<Side> sides;
  std::vector<GeoArcFigure*> arcs;
  std::vector<GeoPointFigure*> points;
  for (GeoFigure* f = list.First(); f; f = list.Next()) {
    if (!f->IsSelected()) continue;
    const uint32_t type = f->TypeCode();
    if (type == GeoSegmentFigure::kType || type == GeoVectorFigure::kType) {
      const auto* two = dynamic_cast<const GeoTwoPointFigure*>(f);
      if (!two || !two->FirstPoint() || !two->SecondPoint()) return nullptr;
      sides.push_back(Side{{two->FirstPoint(), two->SecondPoint()}});
    } else if (type == GeoArcFigure::kType) {
      // An arc stands as its chord: the segment between its two ends.
      auto* arc = dynamic_cast<GeoArcFigure*>(f);
      if (!arc || !arc->Start() || !arc->End()) return nullptr;
      sides.push_back(Side{{arc->Start(), arc->End()}});
      arcs.push_back(arc);
    } else if (type == GeoPointFigure::kType) {
      if (auto* point = dynamic_cast<GeoPointFigure*>(f)) points.push_back(point);
    } else if (type == 31 || type == 32) {
      // These two types are passed over even when visible, while any other visible figure refuses
      // the selection.
      continue;
    } else if (f->IsVisible()) {
      return nullptr;
    }
  }
  const auto selected = [&points](const GeoPointFigure* p) {
    return std::find(points.begin(), points.end(), p) != points.end();
  };
  size_t ends = 0;
  for (const Side& s : sides) ends += (selected(s.ends[0]) ? 1 : 0) + (selected(s.ends[1]) ? 1 : 0);
  const size_t m = sides.size();
  // In a closed ring each corner ends two sides, so selected points must account for twice their
  // number of side ends. A triangle with its three points selected gives 6 = 2 * 3; a stray fourth
  // point would need 8 and is refused. No selected points gives 0 = 0, which passes. Two sides
  // need an arc, as two straight ones enclose nothing.
  if (ends != 2 * points.size() || m < 2 || (m == 2 && arcs.empty())) return nullptr;
  // The end two sides share (null when none).
  const auto shared = [](const Side& a, const Side& b) -> GeoPointFigure* {
    for (GeoPointFigure* x : a.ends) {
      if (x == b.ends[0] || x == b.ends[1]) return x;
    }
    return nullptr;
  };
  std::vector<GeoPointFigure*> corners;
  if (m == 2) {
    const Side &a = sides[0], &b = sides[1];
    const bool same = (a.ends[0] == b.ends[0] && a.ends[1] == b.ends[1]) ||
                      (a.ends[0] == b.ends[1] && a.ends[1] == b.ends[0]);
    if (!same) return nullptr;
    // The first side's direction sets the corner order, which the direction test for side mode
    // below depends on.
    corners = {a.ends[0], a.ends[1]};
  } else {
    // Chain order, each search bounded by the selection.
    for (size_t i = 1; i < m; ++i) {
      size_t found = m;
      for (size_t j = i; j < m; ++j) {
        if (shared(sides[i - 1], sides[j])) {
          found = j;
          break;
        }
      }
      if (found == m) return nullptr;
      std::swap(sides[i], sides[found]);
    }
    GeoPointFigure* start = shared(sides[0], sides[m - 1]);
    if (!start) return nullptr;
    corners.push_back(start);
    // For sides AB, BC, CA the start is A, shared by the first and last, then come B and C. None
    // of these is null, since the chain above accepted a neighbour only when it shared an end.
    for (size_t i = 1; i < m; ++i) corners.push_back(shared(sides[i], sides[i - 1]));
  }
  auto* polygon = new (std::nothrow) GeoPolygonFigure();
  if (!polygon) return nullptr;
  for (GeoPointFigure* c : corners) polygon->AddVertex(c);
  for (GeoArcFigure* arc : arcs) polygon->AddSide(arc);
  // The same rule as at the end of Load, so a stored polygon comes back with the mode it was made
  // with.
  if (corners.size() == 2 && arcs.size() == 2 && !polygon->FindSide(corners[1], corners[0])) {
    polygon->sideMode_ = 1;
  }
  return polygon;
}

GeoPolygonFigure* GeoPolygonFigure::CreateFromSelection(GeoFigureList& list) {
  // Sides go first: a selection of points alone yields no sides there and falls through to the
  // points, whereas CreateFromPoints would refuse a selection that contains a segment.
  if (GeoPolygonFigure* polygon = CreateFromSides(list)) return polygon;
  return CreateFromPoints(list);
}
