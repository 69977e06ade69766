// The relation classes that hold a value with behaviour of its own:
// GeoRelation29 (a value between two figures), GeoRelation33 (a value
// between two straight figures with two orientation bits), GeoRelation40
// (paired relations) and GeoRelation53 (the parameter of a point along a
// curve between two bounds, which the animation runs over).
#pragma once

#include <cstdint>
#include <vector>

#include "apps/geometry/figures/geo_relation.h"

class GeoRelation29 final : public GeoRelationOf<29, 21, 1, false> {
 public:
  GeoRelation29() = default;
  // Weight 2 when both parents have KindCode 9, else 1.
  GeoRelation29(GeoFigure* first, GeoFigure* second, const DecimalNumber& value);
  // Both parents defined.
  bool IsDefined() const override;
  int32_t HasValue() const override { return 1; }
  void SetValue(const DecimalNumber& value) override;
  DecimalNumber GetRelationValue() const override { return value_; }
  int32_t HasComputedValue() const override { return 1; }
  GeoRelation* CreateCopy(GeoFigure* first, GeoFigure* second) const override;

  // ---- added operation
  // The value the parents' geometry gives now: the distance of two points,
  // of a point from a straight figure, or of two straight figures' points.
  virtual DecimalNumber ComputeRelationValue() const;

 protected:
  void SaveOwn(DataStream& stream) override;
  void LoadOwn(DataStream& stream) override;

 private:
  DecimalNumber value_;
};

class GeoRelation33 final : public GeoRelationOf<33, 22, 1, false> {
 public:
  static constexpr uint8_t kSameSide = 0x01;
  static constexpr uint8_t kTurn = 0x02;

  GeoRelation33() = default;
  // Stores the value and the orientation bits of the two parents.
  GeoRelation33(GeoFigure* first, GeoFigure* second, const DecimalNumber& value);
  bool IsDefined() const override;
  int32_t HasValue() const override { return 1; }
  void SetValue(const DecimalNumber& value) override;
  DecimalNumber GetRelationValue() const override { return value_; }
  GeoRelation* CreateCopy(GeoFigure* first, GeoFigure* second) const override;

  // The same-side bit (bit 0) and the turn bit (bit 1) of two straight
  // figures.
  static uint8_t ComputeOrientationBits(const GeoFigure* a, const GeoFigure* b);
  uint8_t Orientation() const { return orientation_; }

 protected:
  // The value, then a bit group of one-byte units: the same-side bit, the
  // turn bit.
  void SaveOwn(DataStream& stream) override;
  void LoadOwn(DataStream& stream) override;

 private:
  DecimalNumber value_;
  uint8_t orientation_ = 0;
};

// One of the two relations of a pair: each holds the other as its partner
// and in its own dependents, so that deleting one deletes the other.
class GeoRelation40 final : public GeoRelationOf<40, 25, 2, false> {
 public:
  GeoRelation40() = default;
  GeoRelation40(GeoFigure* first, GeoFigure* second, int32_t value);
  // Tells the relations whose partner this is that it goes.
  ~GeoRelation40() override;
  // Never copied with its parents.
  GeoFigure* CloneInto(GeoFigureList& /*list*/) override { return nullptr; }
  // When marked: the partner is marked too.
  void RequestParentsDelete() override;
  void KeepParents() override {}
  // Leaves the pair: neither stays in the other's dependents.
  void Unlink() override;
  // The parents' dependents, and the partner into this relation's own (a
  // loaded pair is joined here rather than while it is read, so that a pair
  // that a failed stream leaves behind holds nothing of each other).
  void LinkToParents() override;
  using GeoRelation::LinkToParents;

  // Stores the partner and adds it to this relation's dependents.
  void SetPartner(GeoRelation40* partner);
  GeoRelation40* Partner() const { return partner_; }
  int32_t StoredValue() const { return value_; }

 protected:
  // The partner's reference, then the 32-bit value. Load refuses with error
  // 25 a partner that is no relation of type 40.
  void SaveOwn(DataStream& stream) override;
  void LoadOwn(DataStream& stream) override;

 private:
  // Sets partner_, keeping the partner's list of referrers right.
  void LinkPartner(GeoRelation40* partner);

  // Not counted: a partner joins the dependents only when linked, and one
  // that goes before (a pair read but never linked) clears this pointer
  // through its referrers.
  GeoRelation40* partner_ = nullptr;
  std::vector<GeoRelation40*> referrers_;
  int32_t value_ = 0;
};

class GeoRelation53 final : public GeoRelationOf<53, 31, 1, false> {
 public:
  // Made by the stream: the bounds 0 and 1 until it is read.
  GeoRelation53() = default;
  // The point first along the curve second: the 32-bit value 72, the bounds
  // stored, the parameter taken from the point's position.
  GeoRelation53(GeoFigure* first, GeoFigure* second, const DecimalNumber& start, const DecimalNumber& firstBound,
                const DecimalNumber& secondBound);
  bool IsDefined() const override;
  GeoFigure* CloneInto(GeoFigureList& /*list*/) override { return nullptr; }
  GeoRelation* CreateCopy(GeoFigure* first, GeoFigure* second) const override;

  // ---- added operations
  // The bounds as text; through the display angle unit for a polar graph.
  virtual MbString GetFirstBoundText() const;
  virtual MbString GetSecondBoundText() const;
  // False when either text is not a finite number; true without a change
  // when either has a magnitude of 1000000 or more; else the bounds are
  // stored and the parameter taken again.
  virtual bool SetBoundsFromText(const MbString& first, const MbString& second);

  // ---- non-virtual
  void ParameterFromPosition();
  void SetFromFraction(const DecimalNumber& f);
  DecimalNumber FractionOf(const DecimalNumber& x) const;
  DecimalNumber StoredFraction() const { return FractionOf(parameter_); }
  DecimalNumber CurrentFraction() const { return FractionOf(current_); }

  const DecimalNumber& Parameter() const { return parameter_; }
  const DecimalNumber& FirstBound() const { return firstBound_; }
  const DecimalNumber& SecondBound() const { return secondBound_; }
  const DecimalNumber& Current() const { return current_; }
  int32_t StoredValue() const { return value_; }
  // The animation's driving parameter and its step (the fourth number).
  void SetCurrent(const DecimalNumber& t) { current_ = t; }
  const DecimalNumber& StepSize() const { return fourth_; }
  void SetStepSize(const DecimalNumber& step) { fourth_ = step; }
  // The record that places the point has placed it at the current number.
  void SetPlaced() { parameter_ = current_; }

 protected:
  // The four numbers: parameter, first bound, second bound, the fourth.
  void SaveOwn(DataStream& stream) override;
  void LoadOwn(DataStream& stream) override;

 private:
  bool SecondIsPolarGraph() const;

  int32_t value_ = 72;
  DecimalNumber current_;
  DecimalNumber parameter_;
  DecimalNumber firstBound_;
  DecimalNumber secondBound_ = DecimalNumber(1);
  DecimalNumber fourth_;
};
