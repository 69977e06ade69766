// ConstraintRecord: the transient records (draggers) that bind a figure to
// what it depends on while the construction solver drags or recomputes;
// FreeFigureRecord, the record of a figure that depends on nothing; and the
// bases of the records that hold figures, whose destructors release them.
#pragma once

#include <cstdint>

#include "ui/dep_node.h"

class GeoFigure;

// The solver owns the records a figure builds (CreateDragger) and calls
// SetChildFreedom, Bind and the destructor.
class ConstraintRecord {
 public:
  ConstraintRecord() = default;
  virtual ~ConstraintRecord() = default;
  ConstraintRecord(const ConstraintRecord&) = delete;
  ConstraintRecord& operator=(const ConstraintRecord&) = delete;

  // True when the child goes to the front of the solver's ready queue.
  virtual bool QueueFirst() const { return false; }
  // Whether everything the computation reads is defined (state bit 0).
  virtual bool ParentsDefined() const { return true; }
  // Makes the child undefined.
  virtual void SetUndefined() {}
  // Computes the child from its parents.
  virtual void Recompute() {}
  // Whether Recompute would succeed, changing nothing.
  virtual bool CanSolve() const { return true; }
  // Writes the child's freedom (state bits 2-5).
  virtual void SetChildFreedom() {}
  // Applies the binding to the child.
  virtual void Bind() {}
};

// A record that holds one figure, its target, through a counted reference:
// Bind makes the target defined and valid.
class OneFigureRecordBase : public ConstraintRecord {
 public:
  explicit OneFigureRecordBase(GeoFigure* target);
  // Sets the target's attribute bit 2 and state bit 0; its value stays.
  void Bind() override;
  GeoFigure* Target() const;

 private:
  ShortRef target_;
};

// The record of a figure with no constraint left (constraint total 0): it
// is never invalid, needs no computation, and leaves the figure freely
// movable.
class FreeFigureRecord final : public OneFigureRecordBase {
 public:
  explicit FreeFigureRecord(GeoFigure* figure) : OneFigureRecordBase(figure) {}
  // Freedom 2: the state word becomes (state & 0xFFCB) | 0x0008.
  void SetChildFreedom() override;
};

// The one-figure record: the figure and an auxiliary figure.
class OneFigureRecord : public OneFigureRecordBase {
 public:
  OneFigureRecord(GeoFigure* figure, GeoFigure* auxiliary);
  // The figure has state bit 0.
  bool ParentsDefined() const override;
  // Freedom 0: state bits 2-5 cleared.
  void SetChildFreedom() override;

 private:
  ShortRef auxiliary_;
};

// A record that holds two figures, the first its target.
class TwoFigureRecordBase : public ConstraintRecord {
 public:
  TwoFigureRecordBase(GeoFigure* target, GeoFigure* other);
  GeoFigure* Target() const;
  GeoFigure* Other() const;

 private:
  ShortRef target_;
  ShortRef other_;
};

// The two-figure record: both figures and an auxiliary figure.
class TwoFigureRecord : public TwoFigureRecordBase {
 public:
  TwoFigureRecord(GeoFigure* target, GeoFigure* other, GeoFigure* auxiliary);
  // Both figures have state bit 0.
  bool ParentsDefined() const override;
  // Freedom 1: the state word becomes (state & 0xFFC7) | 0x0004.
  void SetChildFreedom() override;

 private:
  ShortRef auxiliary_;
};

// A record that holds four figures, the first its target.
class FourFigureRecordBase : public ConstraintRecord {
 public:
  FourFigureRecordBase(GeoFigure* target, GeoFigure* a, GeoFigure* b, GeoFigure* c);
  GeoFigure* Figure(int index) const;

 private:
  ShortRef figures_[4];
};

// The four-figure record: no reference of its own.
class FourFigureRecord : public FourFigureRecordBase {
 public:
  using FourFigureRecordBase::FourFigureRecordBase;
  // All four figures have state bit 0.
  bool ParentsDefined() const override;
  // The target loses state bit 0 and attribute bit 2.
  void SetUndefined() override;
  // Freedom 0.
  void SetChildFreedom() override;
};

// The binding of a conic's defining point while the conic is recomputed:
// the figure, an auxiliary figure and one more, released last first.
class ConicBindingRecord : public ConstraintRecord {
 public:
  ConicBindingRecord(GeoFigure* figure, GeoFigure* auxiliary, GeoFigure* third);
  ~ConicBindingRecord() override;

 private:
  ShortRef figure_;
  ShortRef auxiliary_;
  ShortRef third_;
};

// The answers of CreateDragger's rows, for the figure classes. The free
// dragger: true, and with make a FreeFigureRecord on figure into *out (null
// when it cannot be allocated). A row whose construction dragger the relation
// classes build: true, and with make a null record for now.
bool GeoBuildFreeDragger(GeoFigure* figure, ConstraintRecord** out, bool make);
bool GeoBuildConstructionDragger(ConstraintRecord** out, bool make);
