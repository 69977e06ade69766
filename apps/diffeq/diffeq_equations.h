// The differential equations of the graph: one equation (a selected flag and
// a right-hand side), and the equation sets of the three kinds of problem
// with their plotted variables, independent variable, start value and range.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/diffeq/diffeq_list.h"
#include "cas/core/expr_handle.h"
#include "numtext/decimal.h"
#include "ui/mb_string.h"

// Variable numbers: 0 "t", 1 "x", 2 "y", n >= 3 "y" and the digits of n - 2.
constexpr int32_t kDiffEqMaxVariable = 102;

MbString DiffEqVariableName(int32_t n);

class DiffEqEquation : public DiffEqItem {
 public:
  DiffEqEquation() : rhs_(ExprHandle()) {}

  // The right-hand side as a stored expression block, then the selected byte.
  void Load(DataStream& stream) override;
  void Save(DataStream& stream) const override;

  // False, nothing changed, when both expressions print the same text; else
  // the new expression is shared into the equation.
  bool SetExpression(const ExprHandle& handle);
  // Selected, with an expression that is present and no error node.
  bool IsValid() const { return selected_ != 0 && rhs_.IsValid(); }
  const ExprPair& Expression() const { return rhs_; }
  // A private copy of the shared expression.
  void Detach() { rhs_.Detach(); }
  uint8_t Selected() const { return selected_; }
  void SetSelected(uint8_t selected) { selected_ = selected; }

 private:
  uint8_t selected_ = 0;
  ExprPair rhs_;
};

// Kind 0: y1' ... yN', one per valid equation, over "x" (or "t").
class DiffEqEquationSet : public DiffEqList {
 public:
  DiffEqEquationSet() : DiffEqEquationSet(1, 3, 1) {}
  DiffEqEquationSet(const DiffEqEquationSet& other);

  std::unique_ptr<DiffEqItem> CreateItem() const override { return std::make_unique<DiffEqEquation>(); }
  // The list record, then the three variables as bytes and t0, range start
  // and range end. Below stream version 9 only the list is read.
  void Load(DataStream& stream) override;
  void Save(DataStream& stream) override;

  virtual std::unique_ptr<DiffEqEquationSet> Clone() const { return std::make_unique<DiffEqEquationSet>(*this); }
  virtual int32_t Kind() const { return 0; }
  // Whether a slope or direction field can be drawn.
  virtual bool HasField() const { return false; }
  // Positions in the solver's variables of the plotted variables.
  virtual int32_t HorizontalSolverPosition() const;
  virtual int32_t VerticalSolverPosition() const;
  virtual int32_t EffectiveHorizontal() const;
  virtual int32_t EffectiveVertical(bool avoidHorizontal) const;
  virtual int32_t Independent() const { return independent_; }
  virtual void SetHorizontal(int32_t v) { horizontal_ = ClampVariable(v); }
  virtual void SetVertical(int32_t v) { vertical_ = ClampVariable(v); }
  virtual void SetIndependent(int32_t v) { independent_ = v < 0 ? 0 : v > 1 ? 1 : v; }
  virtual MbString IndependentName();
  // The name of dependent variable j (from 0).
  virtual MbString DependentName(int32_t j) const { return DiffEqVariableName(j + 3); }
  virtual MbString VariableName(int32_t n) const { return DiffEqVariableName(n); }
  virtual MbString EffectiveHorizontalName() const { return VariableName(EffectiveHorizontal()); }
  virtual MbString EffectiveVerticalName() const { return VariableName(EffectiveVertical(true)); }

  int32_t Horizontal() const { return horizontal_; }
  int32_t Vertical() const { return vertical_; }
  const DecimalNumber& T0() const { return t0_; }
  const DecimalNumber& RangeStart() const { return rangeStart_; }
  const DecimalNumber& RangeEnd() const { return rangeEnd_; }

  int32_t ValidCount() const;
  // The n-th valid equation (from 0), or null.
  DiffEqEquation* NthValid(int32_t n) const;
  // The equation at i; at the count (or in an empty set) a new one is
  // appended first; beyond the end the last one.
  DiffEqEquation* Equation(int32_t i);
  DiffEqEquation* EquationAt(int32_t i) const { return static_cast<DiffEqEquation*>(GetItem(i)); }
  // SetExpression on the equation at i, made when the slot is empty or
  // beyond the end.
  bool SetEquationExpression(int32_t i, const ExprHandle& handle);
  bool AppendExpression(const ExprHandle& handle) { return SetEquationExpression(Count(), handle); }
  void DetachAll();
  // False when t0, a and b are the stored values; else stores t0 and the
  // range ordered.
  bool SetRange(const DecimalNumber& t0, const DecimalNumber& a, const DecimalNumber& b);
  // The independent variable on neither axis.
  bool IsPhaseMode() const;

 protected:
  DiffEqEquationSet(int32_t horizontal, int32_t vertical, int32_t independent);
  static int32_t ClampVariable(int32_t v) { return v < 0 ? 0 : v > kDiffEqMaxVariable ? kDiffEqMaxVariable : v; }
  // The rule every kind shares, from a starting variable.
  int32_t AvoidHorizontal(int32_t v, bool avoidHorizontal) const;

  int32_t horizontal_;
  int32_t vertical_;
  int32_t independent_;
  DecimalNumber t0_;
  DecimalNumber rangeStart_;
  DecimalNumber rangeEnd_;
};

// Kind 1: y' = f(x, y), the first valid equation.
class DiffEqFirstOrderSet : public DiffEqEquationSet {
 public:
  DiffEqFirstOrderSet() : DiffEqEquationSet(1, 2, 1) {}
  DiffEqFirstOrderSet(const DiffEqFirstOrderSet& other) = default;

  std::unique_ptr<DiffEqEquationSet> Clone() const override { return std::make_unique<DiffEqFirstOrderSet>(*this); }
  int32_t Kind() const override { return 1; }
  bool HasField() const override { return NthValid(0) != nullptr; }
  int32_t HorizontalSolverPosition() const override { return 0; }
  int32_t VerticalSolverPosition() const override { return 1; }
  int32_t EffectiveHorizontal() const override { return independent_; }
  MbString IndependentName() override { return DiffEqVariableName(independent_ < 1 ? independent_ : 1); }
  MbString DependentName(int32_t) const override { return DiffEqVariableName(2); }
};

// Kind 2: x' = f(t, x, y), y' = g(t, x, y), the first two valid equations.
class DiffEqPlaneSystemSet : public DiffEqEquationSet {
 public:
  DiffEqPlaneSystemSet() : DiffEqEquationSet(1, 2, 0) {}
  DiffEqPlaneSystemSet(const DiffEqPlaneSystemSet& other) = default;

  std::unique_ptr<DiffEqEquationSet> Clone() const override { return std::make_unique<DiffEqPlaneSystemSet>(*this); }
  int32_t Kind() const override { return 2; }
  bool HasField() const override { return NthValid(1) != nullptr; }
  int32_t HorizontalSolverPosition() const override { return 1; }
  int32_t VerticalSolverPosition() const override { return 2; }
  int32_t EffectiveHorizontal() const override { return horizontal_; }
  // The independent variable of a plane system is always "t".
  MbString IndependentName() override {
    independent_ = 0;
    return DiffEqVariableName(0);
  }
  MbString DependentName(int32_t j) const override { return DiffEqVariableName(j + 1); }
};
