// The figure filter: class masks, the pick under the pen with its preference
// rules, the pair pick of two-figure operations, the selection counts and
// the choice of the measurement that fits the selection.
#include "apps/geometry/measure/geo_figure_filter.h"

#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/math/geo_rect.h"
#include "apps/geometry/measure/geo_measure_kinds.h"

// ---- the shared handle --------------------------------------------------------------------

GeoSharedHandle& GeoSharedHandle::operator=(const GeoSharedHandle& other) {
  if (other.block_ == block_) return *this;
  GeoSharedBlock* block = other.block_;
  // The new block is counted before the old one is released. Freeing the old block may destroy an
  // object that holds the only other reference to the new one, and other may go with it, which is
  // why its pointer was copied out first.
  if (block) ++block->sharedCount_;
  Release();
  block_ = block;
  return *this;
}

void GeoSharedHandle::Release() {
  GeoSharedBlock* b = block_;
  // The handle is emptied before the delete, so a destructor that reaches this handle again finds
  // null and cannot free the block twice.
  block_ = nullptr;
  if (!b) return;
  if (b->sharedCount_ < 2) {
    delete b;
  } else {
    --b->sharedCount_;
  }
}

// ---- classes --------------------------------------------------------------------------------

uint32_t GeoFigureClassBit(uint32_t typeCode) {
  switch (typeCode) {
    case 7:
      return kGeoPickPoints;
    case 6:
    case 11:
      return kGeoPickLines;
    case 10:
      return kGeoPickSegments;
    case 1:
    case 4:
    case 5:
      return kGeoPickCircles;
    case 2:
    case 3:
    case 17:
    case 18:
    case 19:
    case 20:
    case 61:
    case 64:
      return kGeoPickCurves;
    case 13:
      return kGeoPickVectors;
    case 57:
    case 58:
    case 59:
      return kGeoPickBoxes;
    case 15:
      return kGeoPickExpressions;
    default:
      return 0;
  }
}

namespace {

bool IsVisibleSelected(const GeoFigure* f) {
  return (f->Attributes() & (kGeoAttrVisible | kGeoAttrSelected)) == (kGeoAttrVisible | kGeoAttrSelected);
}

// A segment whose midpoint lies in the pen area (borders included).
bool SegmentTouchedAtMiddle(const GeoFigure* f, const GeoRect& penArea) {
  if (f->TypeCode() != 10) return false;
  const GeoPointPair ends = GeoSegmentEnds(f);
  return penArea.Contains(GeoPointMidpoint(ends.first, ends.second));
}

bool IsLineLike(uint32_t t) { return t == 6 || t == 10 || t == 11 || t == 13; }
bool IsCircleLike(uint32_t t) { return t == 1 || t == 4 || t == 5; }
bool IsCurveLike(uint32_t t) { return t == 2 || t == 3 || (t >= 17 && t <= 20) || t == 61; }

}  // namespace

bool GeoFigureFilter::Accepts(const GeoFigure* figure) const {
  return figure && (GeoFigureClassBit(figure->TypeCode()) & classMask_) != 0;
}

bool GeoFigureFilter::Prefer(const GeoFigure* candidate, const GeoFigure* best, const GeoRect& penArea) const {
  if (!best) return true;
  // A held point is never displaced, so among several points under the pen the first in the list
  // wins.
  if (best->TypeCode() == 7) return false;
  if (candidate->TypeCode() == 7) return true;
  // Past the point tests nothing is asked about best, so of two segments touched at their
  // midpoints the later in the list wins, and a box that asks for preference also displaces such a
  // segment.
  if (SegmentTouchedAtMiddle(candidate, penArea)) return true;
  if (candidate->TypeCode() == 57) {
    const auto* box = dynamic_cast<const GeoMeasureBox*>(candidate);
    if (box && box->DecorationPreferred()) return true;
  }
  return false;
}

GeoFigure* GeoFigureFilter::PickAt(const GeoRect& penArea, int32_t tolerance) {
  if (!list_) return nullptr;
  GeoFigure* best = nullptr;
  GeoFigureListIter it(*list_);
  while (GeoFigure* f = it.Next()) {
    if (!f->IsVisible() || !f->IsDefined()) continue;
    if (!f->HitTestChecked(penArea, tolerance)) continue;
    if (!Accepts(f)) continue;
    if (Prefer(f, best, penArea)) best = f;
  }
  return best;
}

void GeoFigureFilter::PairStep(GeoFigure* figure, const GeoRect& penArea, int* kept, GeoFigure** first,
                               GeoFigure** second) const {
  if (*kept == 0) {
    *first = figure;
    *kept = 1;
    return;
  }
  // The pair is final here, though PickPair goes on scanning because a later point still overrides
  // it.
  if (*kept >= 2) return;
  // Without the pair bit the count stays at 1, and the first figure keeps its place unless a later
  // segment is touched at its midpoint.
  if ((classMask_ & kGeoPickPairs) == 0) {
    if (SegmentTouchedAtMiddle(figure, penArea)) *first = figure;
    return;
  }
  const uint32_t a = (*first)->TypeCode();
  const uint32_t b = figure->TypeCode();
  bool pairs = false;
  // The rule depends on which figure came first. A circle (4) followed by a function curve (17)
  // makes no pair and the circle stays first, while a segment (10) followed by 17 does pair. Code
  // 64 is in none of the three groups, so it can only be returned alone.
  if (IsCircleLike(a)) {
    pairs = IsCircleLike(b) || IsLineLike(b);
  } else if (IsCurveLike(a)) {
    pairs = IsLineLike(b);
  } else if (IsLineLike(a)) {
    pairs = (b >= 1 && b <= 6) || IsLineLike(b) || IsCurveLike(b);
  }
  if (pairs) {
    *second = figure;
    *kept = 2;
  }
}

int32_t GeoFigureFilter::PickPair(const GeoRect& penArea, int32_t tolerance, GeoFigure** first,
                                  GeoFigure** second) {
  *first = nullptr;
  *second = nullptr;
  if (!list_) return 0;
  int kept = 0;
  GeoFigureListIter it(*list_);
  while (GeoFigure* f = it.Next()) {
    if (!f->IsVisible() || !f->HitTestChecked(penArea, tolerance)) continue;
    const uint32_t t = f->TypeCode();
    // A point ends the scan and clears what was kept so far, even a full pair: segment, circle,
    // point gives 1 with the point alone. With the points bit off it is passed over.
    if (t == 7) {
      if ((classMask_ & kGeoPickPoints) == 0) continue;
      *first = f;
      *second = nullptr;
      return 1;
    }
    if (!IsCircleLike(t) && !IsCurveLike(t) && t != 64 && !IsLineLike(t)) continue;
    if ((GeoFigureClassBit(t) & classMask_) == 0) continue;
    PairStep(f, penArea, &kept, first, second);
  }
  if (kept == 2) return 4;
  return kept == 1 ? 3 : 0;
}

int32_t GeoFigureFilter::CountSelected(GeoFigure** first, GeoFigure** second) const {
  *first = nullptr;
  *second = nullptr;
  if (!list_) return 0;
  int32_t n = 0;
  GeoFigureListIter it(*list_);
  while (GeoFigure* f = it.Next()) {
    if (!IsVisibleSelected(f)) continue;
    ++n;
    if (n == 1) {
      *first = f;
    } else if (n == 2) {
      *second = f;
    } else if (f->TypeCode() == 8) {
      // From the third figure on only polygons (8) are kept. Selected codes 10, 7, 8, 8 put the
      // first 8 in place of the 10 and the second 8 in place of the 7, while the count reaches 4.
      if ((*first)->TypeCode() == 8) {
        *second = f;
      } else {
        *first = f;
      }
    }
  }
  return n;
}

int32_t GeoFigureFilter::CountSelectedBoxes(GeoFigure** first, GeoFigure** second) const {
  *first = nullptr;
  *second = nullptr;
  if (!list_) return 0;
  int32_t n = 0;
  GeoFigureListIter it(*list_);
  while (GeoFigure* f = it.Next()) {
    if (f->TypeCode() != 57 || !IsVisibleSelected(f)) continue;
    ++n;
    if (n == 1) *first = f;
    if (n == 2) *second = f;
  }
  return n;
}
