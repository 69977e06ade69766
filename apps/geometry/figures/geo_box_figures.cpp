// The equal-length figures made on their segments, and the destruction order of
// the equal-length figures and the measurement box.
#include "apps/geometry/figures/geo_box_figures.h"

GeoEqualSidesAtVertex::~GeoEqualSidesAtVertex() {
  // The constraints are let go while both segments are still held.
  for (int i = 2; i >= 0; --i) constraints_[i].Release();
  second_.Release();
  first_.Release();
}

GeoEqualSegments::~GeoEqualSegments() {
  for (int i = 5; i >= 0; --i) refs_[i].Release();
}

// Dropping the decoration first also takes this box out of the registered set, so ForgetPartner
// then visits only other boxes. It must run before the object is gone, or their links would
// dangle.
GeoMeasureBox::~GeoMeasureBox() {
  DropDecoration();
  ForgetPartner(this);
  expressionText_ = MbString();
  measurement_.Release();
}

GeoEqualSidesAtVertex::GeoEqualSidesAtVertex(GeoFigure* first, GeoFigure* second, GeoFigure* vertex)
    : first_(first), second_(second) {
  SetVertex(vertex);
}

GeoFigure* GeoEqualSidesAtVertex::MarkedSegment(int index) const {
  const ShortRef* ref = index == 0 ? &first_ : index == 1 ? &second_ : nullptr;
  return ref ? static_cast<GeoFigure*>(ref->Get()) : nullptr;
}

// Only the first two slots are filled; the other four start empty and are for the constraints.
GeoEqualSegments::GeoEqualSegments(GeoFigure* first, GeoFigure* second) : refs_{ShortRef(first), ShortRef(second)} {}

GeoFigure* GeoEqualSegments::MarkedSegment(int index) const {
  return index == 0 || index == 1 ? static_cast<GeoFigure*>(refs_[index].Get()) : nullptr;
}
