// The constraint figures: invisible figures that tie two or three figures
// together for the construction code. GeoPairConstraint (type code 54)
// over two figures with a stored integer; the triple constraints
// GeoTripleConstraint (44), GeoTripleConstraintB (42, with its mirror line),
// GeoSidedTripleConstraint (43, with its bisector line and two signs) and
// GeoOwningTripleConstraint (51, which owns its third figure).
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_figure.h"

class GeoRelation;

class GeoPairConstraint final : public GeoFigure {
 public:
  static constexpr uint32_t kType = 54;
  GeoPairConstraint() = default;
  GeoPairConstraint(GeoFigure* first, GeoFigure* second, int32_t value);
  ~GeoPairConstraint() override;

  // The common record, the two figures' references, the value. Load
  // refuses with error 25 a slot that holds no figure.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  uint32_t TypeCode() const override { return kType; }
  int32_t KindCode() const override { return 14; }
  void PropagateDeleteMark() override;
  void PropagateCopyMark() override;
  void RequestParentsDelete() override;
  void KeepParents() override;
  GeoFigure* CloneInto(GeoFigureList& list) override;
  bool CreateDragger(ConstraintRecord** out, bool make) override;
  int32_t IsRelation() const override { return 0; }
  void PropagateSelection() override;
  void CopyGeometryFrom(const GeoFigure* other) override;
  GeoFigure* ParentAt(int32_t index) const override;

  // ---- added operation: a new pair constraint with this value
  virtual GeoPairConstraint* CreatePair(GeoFigure* first, GeoFigure* second) const;

  GeoFigure* First() const;
  GeoFigure* Second() const;
  int32_t Value() const { return value_; }

 private:
  ShortRef first_;
  ShortRef second_;
  int32_t value_ = 0;
};

// The figures in the order a triple constraint hands them to its dragger,
// and which dragger takes them.
struct GeoTripleDraggerOrder {
  enum Kind : int32_t {
    kMidpoint = 0,     // type 44, with its variant
    kThreeFigure = 1,  // type 42, third figure recomputed
    kTwoLine = 2,      // types 42 and 43, a figure recomputed from the others
    kSided = 3,        // type 43, third figure recomputed with the signs
    kOwning = 4,       // type 51
  };
  Kind kind = kMidpoint;
  GeoFigure* figures[3] = {nullptr, nullptr, nullptr};
  int32_t variant = 0;
  // The sided dragger's two signs (type 43).
  int32_t signs[2] = {1, 1};
};

class GeoTripleConstraint : public GeoFigure {
 public:
  static constexpr uint32_t kType = 44;
  GeoTripleConstraint() = default;
  GeoTripleConstraint(GeoFigure* first, GeoFigure* second, GeoFigure* third);
  ~GeoTripleConstraint() override;

  // The common record, then the three figures and the three relations.
  // Load refuses with error 25 a figure slot that holds no figure (only the
  // third may be empty) and a relation slot that holds no relation of this
  // constraint.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  uint32_t TypeCode() const override { return kType; }
  int32_t KindCode() const override { return 0; }
  int32_t ConstraintCode() const override { return 2; }
  void PropagateDeleteMark() override;
  void PropagateCopyMark() override;
  void Unlink() override;
  void RequestSelfDelete() override { SetStateBits(kGeoStateDeleteRequest, true); }
  GeoFigure* CloneInto(GeoFigureList& list) override;
  using GeoFigure::LinkToParents;
  // The three relations (type 46), after the auxiliary third figure where
  // the class makes one.
  void LinkToParents(GeoDocument* document) override;
  // Only with the constraint total 4.
  bool CreateDragger(ConstraintRecord** out, bool make) override;
  int32_t IsRelation() const override { return 0; }
  // The first and the second figure: the third may be made after the
  // constraint.
  GeoFigure* ParentAt(int32_t index) const override;

  // ---- added operations
  virtual GeoTripleConstraint* CreateTriple(GeoFigure* first, GeoFigure* second, GeoFigure* third) const;
  // The order of the figures for the dragger, by the relation whose figure
  // is excluded (state bit 1).
  virtual GeoTripleDraggerOrder DraggerOrder() const;

  GeoFigure* Figure(int index) const;
  GeoRelation* Relation(int index) const;

 protected:
  // Made before the relations by the classes that need it; nothing here.
  virtual void MakeThirdFigure(GeoDocument* /*document*/) {}
  void SetThird(GeoFigure* figure);
  // 1 for the first relation excluded, 2 the second, 3 the third, else 0.
  int ExcludedRelation() const;
  // The dragger's order by the excluded relation: all three figures in their order (of the given
  // kind) when the third is excluded, else the two lines first.
  GeoTripleDraggerOrder OrderByExclusion(GeoTripleDraggerOrder::Kind allThree) const;
  // The class's own stored numbers, after the relations.
  virtual void SaveOwn(DataStream& /*stream*/) {}
  virtual void LoadOwn(DataStream& /*stream*/) {}
  // Whether the relations run from the figures to this constraint.
  virtual bool RelationsTowardThis() const { return false; }

 private:
  ShortRef figures_[3];
  ShortRef relations_[3];
};

class GeoTripleConstraintB final : public GeoTripleConstraint {
 public:
  static constexpr uint32_t kType = 42;
  using GeoTripleConstraint::GeoTripleConstraint;
  uint32_t TypeCode() const override { return kType; }
  void RequestSelfDelete() override { SetStateBits(kGeoStateDeleteMark, true); }
  GeoTripleConstraint* CreateTriple(GeoFigure* first, GeoFigure* second, GeoFigure* third) const override;
  GeoTripleDraggerOrder DraggerOrder() const override;

 protected:
  // The perpendicular bisector of the first two positions, as a line.
  void MakeThirdFigure(GeoDocument* document) override;
};

class GeoSidedTripleConstraint final : public GeoTripleConstraint {
 public:
  static constexpr uint32_t kType = 43;
  GeoSidedTripleConstraint() = default;
  // The signs from UpdateSigns.
  GeoSidedTripleConstraint(GeoFigure* first, GeoFigure* second, GeoFigure* third);
  uint32_t TypeCode() const override { return kType; }
  GeoTripleConstraint* CreateTriple(GeoFigure* first, GeoFigure* second, GeoFigure* third) const override;
  GeoTripleDraggerOrder DraggerOrder() const override;

  // From the first and second figure's lines at the middle of their points.
  void UpdateSigns();
  int32_t FirstSign() const { return firstSign_; }
  int32_t SecondSign() const { return secondSign_; }
  void SetSigns(int32_t first, int32_t second) {
    firstSign_ = first;
    secondSign_ = second;
  }

 protected:
  // The bisector of the first two figures' lines with the two signs.
  void MakeThirdFigure(GeoDocument* document) override;
  // The two signs (32-bit each).
  void SaveOwn(DataStream& stream) override;
  void LoadOwn(DataStream& stream) override;

 private:
  int32_t firstSign_ = 1;
  int32_t secondSign_ = 1;
};

class GeoOwningTripleConstraint final : public GeoTripleConstraint {
 public:
  static constexpr uint32_t kType = 51;
  using GeoTripleConstraint::GeoTripleConstraint;
  uint32_t TypeCode() const override { return kType; }
  // Also the three relations and the third figure take the mark.
  void PropagateDeleteMark() override;
  // When the first and the third figure are selected or copy-marked: this
  // constraint and its second figure.
  void PropagateCopyMark() override;
  GeoTripleConstraint* CreateTriple(GeoFigure* first, GeoFigure* second, GeoFigure* third) const override;
  GeoTripleDraggerOrder DraggerOrder() const override;

 protected:
  bool RelationsTowardThis() const override { return true; }
};
