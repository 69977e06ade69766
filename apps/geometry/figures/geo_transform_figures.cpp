// The transformation figures: their stored records, undo copies, the
// transformation rebuilt from the parameters, and the choice of dragger.
#include "apps/geometry/figures/geo_transform_figures.h"

#include <utility>

#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/relations/geo_trio_relations.h"
#include "ui/data_stream.h"

namespace {

// LoadRows depends on this row-by-row order, in which m[i][j] is number 3i + j.
void SaveMatrix(DataStream& stream, const GeoMatrix3& m) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) stream.WriteNumber(m.m[i][j]);
  }
}

// The nine numbers; the third row is read and dropped.
void LoadRows(DataStream& stream, GeoPoint* u, GeoPoint* v, GeoPoint* t) {
  DecimalNumber n[9];
  // All nine are read, although three go unused, so that the stream stands at the next field
  // afterwards.
  for (DecimalNumber& x : n) stream.ReadNumber(&x);
  // u and v take the first two numbers of rows one and two, and t takes the third column. The
  // numbers 1 0 5 0 1 7 0 0 1 give u = (1, 0), v = (0, 1), t = (5, 7).
  u->SetXY(n[0], n[1]);
  v->SetXY(n[3], n[4]);
  t->SetXY(n[2], n[5]);
}

}  // namespace

// ---- GeoTransformFigure

GeoTransformFigure::GeoTransformFigure(uint8_t parametric) : parametric_(parametric) {}

// parametric_ keeps its initial 0, so IsParametric answers false for a figure made from a matrix.
GeoTransformFigure::GeoTransformFigure(const GeoTransform& t) : transform_(t) {}

// The way in for every rebuilt transformation, which also marks the figure valid and dirty. Load
// and SwapSnapshot write transform_ directly and do not pass through here.
void GeoTransformFigure::SetTransformation(const GeoTransform& t) {
  transform_ = t;
  SetValid(true);
  MarkDirty();
}

// Derived classes call this first and append their parameters, and their Load reads in the same
// order. A change to one side needs the same change on the other.
void GeoTransformFigure::Save(DataStream& stream) {
  GeoFigure::Save(stream);
  SaveMatrix(stream, transform_.M);
  SaveMatrix(stream, transform_.Inv);
}

void GeoTransformFigure::Load(DataStream& stream) {
  GeoFigure::Load(stream);
  GeoPoint u, v, t, ui, vi, ti;
  LoadRows(stream, &u, &v, &t);
  LoadRows(stream, &ui, &vi, &ti);
  transform_.FromRows(u, v, t, ui, vi, ti);
}

// The mark travels from a relation's second parent back to this figure, and the first match ends
// the walk.
void GeoTransformFigure::PropagateDeleteMark() {
  for (GeoFigure* f = FirstDependent(); f; f = NextDependent()) {
    const auto* relation = dynamic_cast<const GeoRelation*>(f);
    if (relation && f->TypeCode() == 41 && relation->SecondParent() && relation->SecondParent()->HasDeleteMark()) {
      SetStateBits(kGeoStateDeleteMark, true);
      return;
    }
  }
}

void GeoTransformFigure::Snapshot() {
  saved_ = transform_;
  GeoFigure::Snapshot();
}

// Because the two states are exchanged and not copied, a second call brings the first state back.
// Derived classes exchange their parameters in the same way, which keeps matrix and parameters in
// step without a rebuild.
void GeoTransformFigure::SwapSnapshot() {
  std::swap(transform_, saved_);
  GeoFigure::SwapSnapshot();
}

// With any constraint present the answer is false and out is left untouched.
bool GeoTransformFigure::CreateDragger(ConstraintRecord** out, bool make) {
  return ConstraintTotal() == 0 ? GeoBuildFreeDragger(this, out, make) : false;
}

bool GeoTransformFigure::DerivedDragger(ConstraintRecord** out, bool make) {
  return GeoCreateTransformRelation(this, out, make);
}

// ---- the translation

GeoTranslationFigure::GeoTranslationFigure(const GeoPoint& vector) : vector_(vector) { RecomputeTransform(); }

void GeoTranslationFigure::Save(DataStream& stream) {
  GeoTransformFigure::Save(stream);
  stream.WriteNumber(vector_.x);
  stream.WriteNumber(vector_.y);
}

// The matrix comes from the base part and is not rebuilt from the vector, so the stream must hold
// a matching pair.
void GeoTranslationFigure::Load(DataStream& stream) {
  GeoTransformFigure::Load(stream);
  stream.ReadNumber(&vector_.x);
  stream.ReadNumber(&vector_.y);
}

void GeoTranslationFigure::Snapshot() {
  savedVector_ = vector_;
  GeoTransformFigure::Snapshot();
}

void GeoTranslationFigure::SwapSnapshot() {
  std::swap(vector_, savedVector_);
  GeoTransformFigure::SwapSnapshot();
}

// The constructor and SetVector both end here, so a new vector always brings a new matrix.
void GeoTranslationFigure::RecomputeTransform() { SetTransformation(GeoTransformTranslation(vector_)); }

// ---- the reflection

GeoReflectionFigure::GeoReflectionFigure(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c) {
  GeoPoint n;
  n.SetXY(a, b);
  line_.Set(n, c);
  RecomputeTransform();
}

void GeoReflectionFigure::Save(DataStream& stream) {
  GeoTransformFigure::Save(stream);
  stream.WriteNumber(line_.n.x);
  stream.WriteNumber(line_.n.y);
  stream.WriteNumber(line_.c);
}

void GeoReflectionFigure::Load(DataStream& stream) {
  GeoTransformFigure::Load(stream);
  // Read into locals first, because the line takes its normal and constant together through Set.
  GeoPoint n;
  DecimalNumber c;
  stream.ReadNumber(&n.x);
  stream.ReadNumber(&n.y);
  stream.ReadNumber(&c);
  line_.Set(n, c);
}

void GeoReflectionFigure::Snapshot() {
  savedLine_ = line_;
  GeoTransformFigure::Snapshot();
}

void GeoReflectionFigure::SwapSnapshot() {
  std::swap(line_, savedLine_);
  GeoTransformFigure::SwapSnapshot();
}

bool GeoReflectionFigure::CreateDragger(ConstraintRecord** out, bool make) {
  return GeoCreateTransformRelation(this, out, make);
}

void GeoReflectionFigure::RecomputeTransform() { SetTransformation(GeoTransformReflectInLine(line_)); }

// ---- the centred classes

GeoCenteredTransformFigure::GeoCenteredTransformFigure(const GeoPoint& centre, const DecimalNumber& parameter)
    : centre_(centre), parameter_(parameter) {}

void GeoCenteredTransformFigure::Save(DataStream& stream) {
  GeoTransformFigure::Save(stream);
  stream.WriteNumber(centre_.x);
  stream.WriteNumber(centre_.y);
  stream.WriteNumber(parameter_);
}

void GeoCenteredTransformFigure::Load(DataStream& stream) {
  GeoTransformFigure::Load(stream);
  stream.ReadNumber(&centre_.x);
  stream.ReadNumber(&centre_.y);
  stream.ReadNumber(&parameter_);
}

void GeoCenteredTransformFigure::Snapshot() {
  savedCentre_ = centre_;
  savedParameter_ = parameter_;
  GeoTransformFigure::Snapshot();
}

void GeoCenteredTransformFigure::SwapSnapshot() {
  std::swap(centre_, savedCentre_);
  std::swap(parameter_, savedParameter_);
  GeoTransformFigure::SwapSnapshot();
}

// Only the centre is mapped; the angle or factor stays as it is. A rotation about (1, 0) moved by
// a translation of (2, 0) becomes a rotation by the same angle about (3, 0).
void GeoCenteredTransformFigure::Transform(const GeoTransform& t) {
  centre_ = t.ApplyToPoint(centre_);
  RecomputeTransform();
}

GeoRotationFigure::GeoRotationFigure(const GeoPoint& centre, const DecimalNumber& angle)
    : GeoCenteredTransformFigure(centre, angle) {
  // Called here and not in the base constructor, where the virtual call would still reach the
  // empty base version.
  RecomputeTransform();
}

void GeoRotationFigure::RecomputeTransform() {
  SetTransformation(GeoTransformRotationAbout(Parameter(), Centre()));
}

GeoDilationFigure::GeoDilationFigure(const GeoPoint& centre, const DecimalNumber& factor)
    : GeoCenteredTransformFigure(centre, factor) {
  RecomputeTransform();
}

// A factor of 2 about (1, 1) takes (2, 1) to (3, 1).
void GeoDilationFigure::RecomputeTransform() {
  SetTransformation(GeoTransformDilationAbout(Parameter(), Centre()));
}
