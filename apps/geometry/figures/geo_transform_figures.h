// The transformation figures: invisible figures that hold an affine
// transformation of the plane. GeoTransformFigure (type code 21) holds a
// general one by its matrix; GeoTranslationFigure (22), GeoReflectionFigure
// (23), and the centred GeoRotationFigure (24) and GeoDilationFigure (25)
// rebuild theirs from their parameters.
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/math/geo_transform.h"

class GeoTransformFigure : public GeoFigure {
 public:
  static constexpr uint32_t kType = 21;
  // The identity; the flag byte answers IsParametric (0 when the stream's
  // maker builds the figure).
  explicit GeoTransformFigure(uint8_t parametric = 0);
  // A general transformation.
  explicit GeoTransformFigure(const GeoTransform& t);

  // The common record, the nine numbers of the matrix row by row, then the
  // nine of the inverse. Load rebuilds the transformation from the first
  // two rows of each; the third rows are read and dropped.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  uint32_t TypeCode() const override { return kType; }
  // The delete mark when a dependent of type 41 has a marked second parent.
  void PropagateDeleteMark() override;
  void Snapshot() override;
  void SwapSnapshot() override;
  void RequestSelfDelete() override { SetStateBits(kGeoStateDeleteMark, true); }
  bool CreateDragger(ConstraintRecord** out, bool make) override;
  bool TransformRecord(GeoTransform* out) const override {
    *out = transform_;
    return true;
  }

  // ---- added operations
  virtual bool IsParametric() const { return parametric_ != 0; }
  // Builds the transformation from the parameters; nothing here.
  virtual void RecomputeTransform() {}

  const GeoTransform& Transformation() const { return transform_; }
  const GeoTransform& SavedTransformation() const { return saved_; }

 protected:
  void SetTransformation(const GeoTransform& t);
  // Total 2 with a first active dependent of code 26, for the derived
  // classes (the reflection adds total 4).
  bool DerivedDragger(ConstraintRecord** out, bool make);

 private:
  GeoTransform transform_;
  GeoTransform saved_;
  uint8_t parametric_ = 0;
};

class GeoTranslationFigure final : public GeoTransformFigure {
 public:
  static constexpr uint32_t kType = 22;
  GeoTranslationFigure() = default;
  explicit GeoTranslationFigure(const GeoPoint& vector);

  // The base part, then the vector's x and y.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  uint32_t TypeCode() const override { return kType; }
  int32_t KindCode() const override { return 0; }
  void Snapshot() override;
  void SwapSnapshot() override;
  bool CreateDragger(ConstraintRecord** out, bool make) override { return DerivedDragger(out, make); }
  GeoPoint GetDirection() const override { return vector_; }
  bool IsParametric() const override { return true; }
  void RecomputeTransform() override;

  const GeoPoint& Vector() const { return vector_; }
  // A new vector, the transformation rebuilt.
  void SetVector(const GeoPoint& v) {
    vector_ = v;
    RecomputeTransform();
  }

 private:
  GeoPoint vector_;
  GeoPoint savedVector_;
};

class GeoReflectionFigure final : public GeoTransformFigure {
 public:
  static constexpr uint32_t kType = 23;
  GeoReflectionFigure() = default;
  GeoReflectionFigure(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c);

  // The base part, then the line's a, b and c.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  uint32_t TypeCode() const override { return kType; }
  int32_t KindCode() const override { return 0; }
  void Snapshot() override;
  void SwapSnapshot() override;
  // Totals 2 and 4 (two dependents of code 25 whose other parents are
  // points).
  bool CreateDragger(ConstraintRecord** out, bool make) override;
  bool IsParametric() const override { return true; }
  void RecomputeTransform() override;

  const GeoLine& Line() const { return line_; }
  // A new mirror line, the transformation rebuilt.
  void SetMirrorLine(const GeoLine& l) {
    line_ = l;
    RecomputeTransform();
  }

 private:
  GeoLine line_;
  GeoLine savedLine_;
};

// Abstract: RecomputeTransform does nothing here.
class GeoCenteredTransformFigure : public GeoTransformFigure {
 public:
  GeoCenteredTransformFigure() = default;
  GeoCenteredTransformFigure(const GeoPoint& centre, const DecimalNumber& parameter);

  // The base part, then the centre's x and y, then the parameter.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  int32_t KindCode() const override { return 0; }
  void Snapshot() override;
  void SwapSnapshot() override;
  bool CreateDragger(ConstraintRecord** out, bool make) override { return DerivedDragger(out, make); }
  // The centre is mapped by t; the transformation is rebuilt.
  void Transform(const GeoTransform& t) override;
  bool IsParametric() const override { return true; }

  const GeoPoint& Centre() const { return centre_; }
  // A new centre, the transformation rebuilt.
  void SetCentre(const GeoPoint& c) {
    centre_ = c;
    RecomputeTransform();
  }
  const DecimalNumber& Parameter() const { return parameter_; }
  // A new angle or factor (a typed measurement), the transformation rebuilt.
  void SetParameter(const DecimalNumber& p) {
    parameter_ = p;
    RecomputeTransform();
  }

 private:
  GeoPoint centre_;
  GeoPoint savedCentre_;
  DecimalNumber parameter_;
  DecimalNumber savedParameter_;
};

// The rotation about the centre by the parameter, an angle in radians.
class GeoRotationFigure final : public GeoCenteredTransformFigure {
 public:
  static constexpr uint32_t kType = 24;
  GeoRotationFigure() = default;
  GeoRotationFigure(const GeoPoint& centre, const DecimalNumber& angle);
  uint32_t TypeCode() const override { return kType; }
  int32_t KindCode() const override { return 7; }
  void RecomputeTransform() override;
};

// The dilation about the centre with the parameter as its factor.
class GeoDilationFigure final : public GeoCenteredTransformFigure {
 public:
  static constexpr uint32_t kType = 25;
  GeoDilationFigure() = default;
  GeoDilationFigure(const GeoPoint& centre, const DecimalNumber& factor);
  uint32_t TypeCode() const override { return kType; }
  int32_t KindCode() const override { return 6; }
  void RecomputeTransform() override;
};
