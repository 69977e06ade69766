// The text and measurement boxes: their value texts, number formats,
// placement, drawing, tests, snapshots and stored layouts.
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/measure/geo_measure_kinds.h"

MbString GeoMeasureBox::ValueText12() const {
  GeoMeasure* m = measurement_.Get();
  if (!m) return MbString();
  if (m->IsNumeric()) return GeoMeasureNumberText(m->Value(m->View()), 12);
  if (m->IsPointValued()) return GeoMeasurePairText(m->PointValue(), 12, false);
  return m->Text(m->View());
}
