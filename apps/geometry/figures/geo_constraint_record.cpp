// The constraint records' answers and the references their bases hold.
#include "apps/geometry/figures/geo_constraint_record.h"

#include <new>

#include "apps/geometry/figures/geo_figure.h"

namespace {

// Records that tie a target figure to the figures it depends on, held through counted references.
// Readiness rests on one state bit per figure: a ParentsDefined that tests figures passes once
// those figures have it, and a null figure fails. Freedom is a small number in the target's state
// word, rewritten through one mask-and-set helper that skips a null target. The two free functions
// at the end say that a dragger exists and, when asked to make it, hand the result to the caller.
GeoFigure* FigureOf(const ShortRef& ref) { return static_cast<GeoFigure*>(ref.Get()); }

bool GeometrySet(const GeoFigure* f) { return f && (f->State() & kGeoStateGeometrySet) != 0; }

// keep masks the bits that survive, and set holds the bits put in afterwards. With keep 0xFFCB and
// set 0x0008, state 0x0035 becomes 0x0001 and then 0x0009: bit 0 is untouched while bits 2-5 now
// read 2.
void SetFreedom(GeoFigure* f, uint16_t keep, uint16_t set) {
  if (f) f->SetState(static_cast<uint16_t>((f->State() & keep) | set));
}

}  // namespace

OneFigureRecordBase::OneFigureRecordBase(GeoFigure* target) : target_(target) {}

GeoFigure* OneFigureRecordBase::Target() const { return FigureOf(target_); }

void OneFigureRecordBase::Bind() {
  if (GeoFigure* f = Target()) f->SetValid(true);
}

void FreeFigureRecord::SetChildFreedom() { SetFreedom(Target(), 0xFFCB, 0x0008); }

OneFigureRecord::OneFigureRecord(GeoFigure* figure, GeoFigure* auxiliary)
    : OneFigureRecordBase(figure), auxiliary_(auxiliary) {}

bool OneFigureRecord::ParentsDefined() const { return GeometrySet(Target()); }

void OneFigureRecord::SetChildFreedom() {
  SetFreedom(Target(), static_cast<uint16_t>(~kGeoStateWeightMask), 0);
}

TwoFigureRecordBase::TwoFigureRecordBase(GeoFigure* target, GeoFigure* other) : target_(target), other_(other) {}

GeoFigure* TwoFigureRecordBase::Target() const { return FigureOf(target_); }
GeoFigure* TwoFigureRecordBase::Other() const { return FigureOf(other_); }

TwoFigureRecord::TwoFigureRecord(GeoFigure* target, GeoFigure* other, GeoFigure* auxiliary)
    : TwoFigureRecordBase(target, other), auxiliary_(auxiliary) {}

bool TwoFigureRecord::ParentsDefined() const { return GeometrySet(Target()) && GeometrySet(Other()); }

void TwoFigureRecord::SetChildFreedom() { SetFreedom(Target(), 0xFFC7, 0x0004); }

FourFigureRecordBase::FourFigureRecordBase(GeoFigure* target, GeoFigure* a, GeoFigure* b, GeoFigure* c)
    : figures_{ShortRef(target), ShortRef(a), ShortRef(b), ShortRef(c)} {}

GeoFigure* FourFigureRecordBase::Figure(int index) const {
  return index >= 0 && index < 4 ? FigureOf(figures_[index]) : nullptr;
}

bool FourFigureRecord::ParentsDefined() const {
  for (int i = 0; i < 4; ++i) {
    if (!GeometrySet(Figure(i))) return false;
  }
  return true;
}

void FourFigureRecord::SetUndefined() {
  if (GeoFigure* f = Figure(0)) f->SetValid(false);
}

void FourFigureRecord::SetChildFreedom() {
  SetFreedom(Figure(0), static_cast<uint16_t>(~kGeoStateWeightMask), 0);
}

ConicBindingRecord::ConicBindingRecord(GeoFigure* figure, GeoFigure* auxiliary, GeoFigure* third)
    : figure_(figure), auxiliary_(auxiliary), third_(third) {}

ConicBindingRecord::~ConicBindingRecord() {
  third_.Release();
  auxiliary_.Release();
  figure_.Release();
}

// With make false this is a pure query and *out is left alone. The answer stays true even when the
// allocation fails, so a caller must test *out for null before using it.
bool GeoBuildFreeDragger(GeoFigure* figure, ConstraintRecord** out, bool make) {
  if (make && out) *out = new (std::nothrow) FreeFigureRecord(figure);
  return true;
}

bool GeoBuildConstructionDragger(ConstraintRecord** out, bool make) {
  if (make && out) *out = nullptr;
  return true;
}
