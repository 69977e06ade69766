// GeoRelation: the invisible figures that tie one or two figures (their
// parents) together, and the relation classes named by their type codes.
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_curve_figure.h"
#include "apps/geometry/figures/geo_figure.h"

class DataStream;
class GeoDocument;
class GeoFigureList;

// A relation keeps plain pointers to its parents: it sits in their
// dependents lists, which hold the counted references the other way. A
// parent that is destroyed first clears the pointer (ForgetParent), so every
// operation here takes a missing parent as absent.
class GeoRelation : public GeoFigure {
 public:
  // Parents null, weight 2 (what the stream's makers build before Load).
  GeoRelation() = default;
  // The creating form: weight 1 unless the class sets another.
  GeoRelation(GeoFigure* first, GeoFigure* second);

  // The common record, a reference to each parent (0 for none), then the
  // class's own data.
  void Save(DataStream& stream) override;
  // Refuses with error 25 a first parent that is missing or no figure, and
  // a second parent that is no figure.
  void Load(DataStream& stream) override;
  // The delete mark, when a parent has it.
  void PropagateDeleteMark() override;
  // The copy mark, when the first parent is selected or copy-marked and the
  // second is absent, selected or copy-marked.
  void PropagateCopyMark() override;
  // Unless marked: the parents' delete requests are cleared.
  void KeepParents() override;
  void Unlink() override;
  void RequestSelfDelete() override;
  // The clone link, or a copy (CreateCopy) bound to the clones of the
  // parents, with this figure's words, added to list.
  GeoFigure* CloneInto(GeoFigureList& list) override;
  void LinkToParents(GeoDocument* document) override;
  void LinkToParents() override;
  int32_t IsRelation() const override { return 1; }
  GeoFigure* ParentAt(int32_t index) const override;
  void ForgetParent(const GeoFigure* parent) override;

  // ---- added operations
  // A relation of the same class on the given parents with this one's own
  // data and the class's weight; null where the class cannot be copied.
  virtual GeoRelation* CreateCopy(GeoFigure* /*first*/, GeoFigure* /*second*/) const { return nullptr; }
  virtual int32_t HasComputedValue() const { return 0; }
  virtual DecimalNumber GetRelationValue() const { return DecimalNumber(); }

  // The second parent when figure is the first, else the first.
  GeoFigure* OtherParent(const GeoFigure* figure) const { return figure == first_ ? second_ : first_; }
  GeoFigure* FirstParent() const { return first_; }
  GeoFigure* SecondParent() const { return second_; }
  // The number every relation carries; never stored.
  const DecimalNumber& Number() const { return number_; }

 protected:
  // The class's own data, after the parents.
  virtual void SaveOwn(DataStream& /*stream*/) {}
  virtual void LoadOwn(DataStream& /*stream*/) {}
  // The first parent's IsDefined (false without one).
  bool FirstParentDefined() const;

 private:
  GeoFigure* first_ = nullptr;
  GeoFigure* second_ = nullptr;
  DecimalNumber number_;
};

// The part every class shares: its codes, its weight, and whether it stays
// when the document asks every relation to delete itself.
template <uint32_t Type, int32_t Kind, int Weight, bool StaysOnSelfDelete>
class GeoRelationOf : public GeoRelation {
 public:
  static constexpr uint32_t kType = Type;
  GeoRelationOf() = default;
  GeoRelationOf(GeoFigure* first, GeoFigure* second) : GeoRelation(first, second) { SetConstraintWeight(Weight); }
  uint32_t TypeCode() const override { return Type; }
  int32_t KindCode() const override { return Kind; }
  void RequestSelfDelete() override {
    if (!StaysOnSelfDelete) GeoRelation::RequestSelfDelete();
  }
};

// A class without data of its own that copies itself.
template <uint32_t Type, int32_t Kind, int Weight, bool StaysOnSelfDelete>
class GeoCopyableRelation : public GeoRelationOf<Type, Kind, Weight, StaysOnSelfDelete> {
 public:
  using GeoRelationOf<Type, Kind, Weight, StaysOnSelfDelete>::GeoRelationOf;
  GeoRelation* CreateCopy(GeoFigure* first, GeoFigure* second) const override;
};

// Instantiated once, beside the classes' code.
extern template class GeoCopyableRelation<27, 21, 1, false>;
extern template class GeoCopyableRelation<28, 21, 1, false>;
extern template class GeoCopyableRelation<37, 18, 2, true>;
extern template class GeoCopyableRelation<38, 19, 2, true>;
extern template class GeoCopyableRelation<39, 20, 1, true>;
extern template class GeoCopyableRelation<46, 24, 2, false>;
extern template class GeoCopyableRelation<50, 32, 1, false>;
extern template class GeoCopyableRelation<55, 33, 2, true>;
extern template class GeoCopyableRelation<62, 36, 1, true>;
extern template class GeoCopyableRelation<63, 37, 1, false>;

using GeoRelation27 = GeoCopyableRelation<27, 21, 1, false>;
using GeoRelation28 = GeoCopyableRelation<28, 21, 1, false>;
using GeoRelation37 = GeoCopyableRelation<37, 18, 2, true>;
using GeoRelation38 = GeoCopyableRelation<38, 19, 2, true>;
using GeoRelation39 = GeoCopyableRelation<39, 20, 1, true>;
// Ties a transformation to a figure; never copied.
using GeoRelation41 = GeoRelationOf<41, 26, 2, false>;
using GeoRelation46 = GeoCopyableRelation<46, 24, 2, false>;
using GeoRelation50 = GeoCopyableRelation<50, 32, 1, false>;
using GeoRelation55 = GeoCopyableRelation<55, 33, 2, true>;
using GeoRelation62 = GeoCopyableRelation<62, 36, 1, true>;
using GeoRelation63 = GeoCopyableRelation<63, 37, 1, false>;

// One parent and a direction of its own.
class GeoRelation34 final : public GeoRelationOf<34, 23, 1, false> {
 public:
  GeoRelation34() = default;
  GeoRelation34(GeoFigure* parent, const GeoPoint& direction);
  bool IsDefined() const override { return FirstParentDefined(); }
  int32_t HasValue() const override { return 1; }
  GeoPoint GetDirection() const override { return direction_; }
  GeoRelation* CreateCopy(GeoFigure* first, GeoFigure* second) const override;

 protected:
  void SaveOwn(DataStream& stream) override;
  void LoadOwn(DataStream& stream) override;

 private:
  GeoPoint direction_;
};

// One parent and a value that the user enters; never copied.
class GeoRelation36 final : public GeoRelationOf<36, 27, 1, false> {
 public:
  GeoRelation36() = default;
  GeoRelation36(GeoFigure* parent, const DecimalNumber& value);
  bool IsDefined() const override { return FirstParentDefined(); }
  int32_t HasValue() const override { return 1; }
  void SetValue(const DecimalNumber& value) override { value_ = value; }
  DecimalNumber GetValue() const override { return value_; }
  DecimalNumber GetRelationValue() const override { return value_; }

 protected:
  void SaveOwn(DataStream& stream) override;
  void LoadOwn(DataStream& stream) override;

 private:
  DecimalNumber value_;
};

// One parent and a curve record; weight 3 for a circle record, else 2.
// Never stored: the stream has no maker for it.
class GeoRelation47 final : public GeoRelationOf<47, 28, 2, false> {
 public:
  GeoRelation47() = default;
  GeoRelation47(GeoFigure* parent, const GeoCurveRecord& record);
  bool IsDefined() const override { return FirstParentDefined(); }
  int32_t HasValue() const override { return 0; }
  GeoRelation* CreateCopy(GeoFigure* first, GeoFigure* second) const override;
  const GeoCurveRecord& Record() const { return record_; }

 protected:
  void SaveOwn(DataStream& stream) override;
  void LoadOwn(DataStream& stream) override;

 private:
  GeoCurveRecord record_;
};

// Two parents and a point, answered as the direction.
class GeoRelation48 final : public GeoRelationOf<48, 29, 2, false> {
 public:
  GeoRelation48() = default;
  GeoRelation48(GeoFigure* first, GeoFigure* second, const GeoPoint& point);
  GeoPoint GetDirection() const override { return point_; }
  GeoRelation* CreateCopy(GeoFigure* first, GeoFigure* second) const override;

 protected:
  void SaveOwn(DataStream& stream) override;
  void LoadOwn(DataStream& stream) override;

 private:
  GeoPoint point_;
};

// Two parents and a 32-bit value (72 when made for the stream); defined when
// both parents are.
class GeoRelation49 final : public GeoRelationOf<49, 30, 1, false> {
 public:
  GeoRelation49() = default;
  GeoRelation49(GeoFigure* first, GeoFigure* second, int32_t value);
  bool IsDefined() const override;
  GeoRelation* CreateCopy(GeoFigure* first, GeoFigure* second) const override;
  int32_t StoredValue() const { return value_; }

 protected:
  void SaveOwn(DataStream& stream) override;
  void LoadOwn(DataStream& stream) override;

 private:
  int32_t value_ = 72;
};

// Two parents and a 32-bit value; they stay when every relation is asked to
// delete itself.
template <uint32_t Type, int32_t Kind>
class GeoValueRelation final : public GeoRelationOf<Type, Kind, 2, true> {
 public:
  GeoValueRelation() = default;
  GeoValueRelation(GeoFigure* first, GeoFigure* second, int32_t value)
      : GeoRelationOf<Type, Kind, 2, true>(first, second), value_(value) {}
  GeoRelation* CreateCopy(GeoFigure* first, GeoFigure* second) const override;
  int32_t StoredValue() const { return value_; }

 protected:
  void SaveOwn(DataStream& stream) override;
  void LoadOwn(DataStream& stream) override;

 private:
  int32_t value_ = 0;
};

extern template class GeoValueRelation<56, 34>;
extern template class GeoValueRelation<60, 35>;

using GeoRelation56 = GeoValueRelation<56, 34>;
using GeoRelation60 = GeoValueRelation<60, 35>;
