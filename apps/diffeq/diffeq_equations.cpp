/*
 * Keeps the equations of a problem and turns the stored axis variables into ones that can be
 * plotted together. Only valid equations count for the solver: ValidCount bounds its positions and
 * NthValid skips the rest, so deselecting an equation renumbers those after it. The stored axes
 * may coincide or name a variable the set cannot use; the Effective and SolverPosition methods
 * resolve that when asked and leave the members as they are. Load must read in the order in which
 * Save writes.
 */
#include "apps/diffeq/diffeq_equations.h"

#include <cstring>
#include <string>

#include "ui/data_stream.h"

MbString DiffEqVariableName(int32_t n) {
  MbString name;
  if (n <= 0) {
    name.AppendCStr("t");
  } else if (n == 1) {
    name.AppendCStr("x");
  } else if (n == 2) {
    name.AppendCStr("y");
  } else {
    name.AppendCStr(("y" + std::to_string(n - 2)).c_str());
  }
  return name;
}

// ---- DiffEqEquation

void DiffEqEquation::Load(DataStream& stream) {
  ExprHandle stored;
  stored.LoadStored(stream);
  rhs_.AssignHandle(stored);
  selected_ = stream.ReadByte();
}

void DiffEqEquation::Save(DataStream& stream) const {
  rhs_.SaveStored(stream);
  stream.WriteByte(selected_);
}

bool DiffEqEquation::SetExpression(const ExprHandle& handle) {
  const MbString now = rhs_.ToText();
  const MbString next = handle.ToText();
  if (std::strcmp(now.Text(), next.Text()) == 0) return false;
  rhs_.AssignHandle(handle);
  return true;
}

// ---- DiffEqEquationSet

DiffEqEquationSet::DiffEqEquationSet(int32_t horizontal, int32_t vertical, int32_t independent)
    : horizontal_(horizontal), vertical_(vertical), independent_(independent), rangeStart_(1), rangeEnd_(1) {}

// The base starts as a fresh list and CopyItemsFrom brings the equations. Clone of each kind comes
// through here, so a new member must be added to this list or clones lose its value.
DiffEqEquationSet::DiffEqEquationSet(const DiffEqEquationSet& other)
    : DiffEqList(),
      horizontal_(other.horizontal_),
      vertical_(other.vertical_),
      independent_(other.independent_),
      t0_(other.t0_),
      rangeStart_(other.rangeStart_),
      rangeEnd_(other.rangeEnd_) {
  CopyItemsFrom<DiffEqEquation>(other);
}

void DiffEqEquationSet::Load(DataStream& stream) {
  DiffEqList::Load(stream);
  if (stream.CurrentVersion() < 9 || stream.Failed()) return;
  const uint8_t h = stream.ReadByte();
  const uint8_t v = stream.ReadByte();
  const uint8_t t = stream.ReadByte();
  // Everything is read into locals first, so a stream that fails midway leaves the axes, t0 and
  // the range unchanged.
  DecimalNumber t0, a, b;
  stream.ReadNumber(&t0);
  stream.ReadNumber(&a);
  stream.ReadNumber(&b);
  if (stream.Failed()) return;
  SetHorizontal(h);
  SetVertical(v);
  SetIndependent(t);
  // Equal axes would plot a variable against itself, so the vertical one moves: 3 and 3 become 3
  // and 4, 1 and 1 become 1 and 2.
  if (vertical_ == horizontal_) vertical_ = vertical_ > 1 ? vertical_ + 1 : 2;
  t0_ = t0;
  rangeStart_ = a;
  rangeEnd_ = b;
}

void DiffEqEquationSet::Save(DataStream& stream) {
  DiffEqList::Save(stream);
  stream.WriteByte(static_cast<uint8_t>(horizontal_));
  stream.WriteByte(static_cast<uint8_t>(vertical_));
  stream.WriteByte(static_cast<uint8_t>(independent_));
  stream.WriteNumber(t0_);
  stream.WriteNumber(rangeStart_);
  stream.WriteNumber(rangeEnd_);
}

namespace {

// A variable number as a position among x, y1 ... yN.
int32_t SolverPosition(int32_t v, int32_t n) {
  // Numbers 0 to 2 share position 0, and y1, number 3, is position 1. With two valid equations,
  // number 9 is held to 2.
  const int32_t p = v >= 2 ? v - 2 : 0;
  return p > n ? n : p;
}

}  // namespace

int32_t DiffEqEquationSet::HorizontalSolverPosition() const {
  const int32_t n = ValidCount();
  int32_t h = SolverPosition(ClampVariable(horizontal_), n);
  const int32_t v = SolverPosition(ClampVariable(vertical_), n);
  // Horizontal gives way only when vertical has no room above. With two equations, axes 4 and 4
  // both map to 2, and horizontal becomes 1.
  if (h == v && h > 0 && v >= n) --h;
  return h;
}

int32_t DiffEqEquationSet::VerticalSolverPosition() const {
  const int32_t n = ValidCount();
  const int32_t h = SolverPosition(ClampVariable(horizontal_), n);
  int32_t v = SolverPosition(ClampVariable(vertical_), n);
  // The counterpart of the rule above: axes 3 and 3 with two equations both map to 1, and vertical
  // becomes 2. The two conditions exclude each other, so only one axis moves.
  if (v == h && v < n) ++v;
  return v;
}

int32_t DiffEqEquationSet::EffectiveHorizontal() const { return horizontal_ > 1 ? horizontal_ : independent_; }

int32_t DiffEqEquationSet::AvoidHorizontal(int32_t v, bool avoidHorizontal) const {
  if (!avoidHorizontal || v != EffectiveHorizontal()) return v;
  if (Kind() == 0 && v < 3) return 3;
  // The next variable is taken, or the previous one at the top: 4 becomes 5, 102 becomes 101.
  return v < kDiffEqMaxVariable ? v + 1 : v - 1;
}

int32_t DiffEqEquationSet::EffectiveVertical(bool avoidHorizontal) const {
  int32_t v = vertical_;
  // In a plane system x depends on t, so 0 and 1 stay distinct there; the other kinds treat both
  // as the independent variable.
  if (Kind() != 2 && v < 2) v = independent_;
  return AvoidHorizontal(v, avoidHorizontal);
}

MbString DiffEqEquationSet::IndependentName() { return DiffEqVariableName(independent_); }

int32_t DiffEqEquationSet::ValidCount() const {
  int32_t n = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const DiffEqEquation* e = EquationAt(i);
    if (e && e->IsValid()) ++n;
  }
  return n;
}

DiffEqEquation* DiffEqEquationSet::NthValid(int32_t n) const {
  if (n < 0) return nullptr;
  for (int32_t i = 0; i < Count(); ++i) {
    DiffEqEquation* e = EquationAt(i);
    // The count goes down only at valid equations, because the decrement stands last in the
    // condition.
    if (e && e->IsValid() && n-- == 0) return e;
  }
  return nullptr;
}

DiffEqEquation* DiffEqEquationSet::Equation(int32_t i) {
  // An empty set appends for any index, even a negative one, so this test comes before the
  // clamping.
  if (i == Count() || Count() == 0) {
    SetItem(Count(), CreateItem());
    return EquationAt(Count() - 1);
  }
  if (i > Count()) i = Count() - 1;
  if (i < 0) return nullptr;
  return EquationAt(i);
}

bool DiffEqEquationSet::SetEquationExpression(int32_t i, const ExprHandle& handle) {
  if (i < 0) return false;
  DiffEqEquation* e = EquationAt(i);
  if (!e) {
    auto made = std::make_unique<DiffEqEquation>();
    e = made.get();
    // An index beyond the end appends, leaving no gap. The new equation is not selected, so it
    // stays invalid until SetSelected is called.
    SetItem(i < Count() ? i : Count(), std::move(made));
  }
  return e->SetExpression(handle);
}

void DiffEqEquationSet::DetachAll() {
  for (int32_t i = 0; i < Count(); ++i)
    if (DiffEqEquation* e = EquationAt(i)) e->Detach();
}

bool DiffEqEquationSet::SetRange(const DecimalNumber& t0, const DecimalNumber& a, const DecimalNumber& b) {
  if (t0 == t0_ && a == rangeStart_ && b == rangeEnd_) return false;
  t0_ = t0;
  // Keeps rangeStart_ no greater than rangeEnd_: 5 and 1 are stored as 1 and 5.
  if (b < a) {
    rangeStart_ = b;
    rangeEnd_ = a;
  } else {
    rangeStart_ = a;
    rangeEnd_ = b;
  }
  return true;
}

bool DiffEqEquationSet::IsPhaseMode() const {
  const int32_t t = Independent();
  return t != EffectiveHorizontal() && t != EffectiveVertical(true);
}
