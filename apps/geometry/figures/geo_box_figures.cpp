// The destruction order of the equal-length figures and the measurement box.
#include "apps/geometry/figures/geo_box_figures.h"

GeoEqualSidesAtVertex::~GeoEqualSidesAtVertex() {
  for (int i = 2; i >= 0; --i) constraints_[i].Release();
  second_.Release();
  first_.Release();
}

GeoEqualSegments::~GeoEqualSegments() {
  for (int i = 5; i >= 0; --i) refs_[i].Release();
}

GeoMeasureBox::~GeoMeasureBox() {
  expressionText_ = MbString();
  measurement_.Release();
}
