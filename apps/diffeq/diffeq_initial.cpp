/*
 * Keeps the starting values of solutions, decides whether each can be plotted, and answers
 * selection hits on its starting point or computed curve. A condition holds an array of values,
 * and two position indices choose which of them form the plotted point; validity rests on that
 * pair and on the state. The list hands its own positions to the conditions it makes, which must
 * happen before an old record is read. Curves are derived data, cleared on load and left out of
 * the saved record.
 */
#include "apps/diffeq/diffeq_initial.h"

#include "ui/data_stream.h"

namespace {

bool IsFinite(const DecimalNumber& d) { return BcdClassify(&d) == kDecimalFinite; }

}  // namespace

DiffEqInitialCondition::DiffEqInitialCondition(uint8_t horizontal, uint8_t vertical)
    : state_(kOn), horizontal_(horizontal), vertical_(vertical) {
  // IsValid answers false for the off state, so the state starts as on and drops to off only after
  // this check.
  if (!IsValid()) state_ = kOff;
}

bool DiffEqInitialCondition::GetValue(int32_t i, DecimalNumber* value) const {
  if (i < 0 || i >= values_.Count()) {
    BcdSetUndefined(value);
    return false;
  }
  return values_.Get(i, value);
}

bool DiffEqInitialCondition::SetValue(int32_t i, const DecimalNumber& value) {
  if (i < 0) return false;
  if (i >= values_.Capacity() && !values_.SetCapacity(i + 1)) return false;
  return values_.Set(i, value);
}

// A position outside the array leaves the number undefined, which IsValid then rejects, so the
// result of GetValue can be ignored.
DecimalNumber DiffEqInitialCondition::StartX() const {
  DecimalNumber v;
  GetValue(horizontal_, &v);
  return v;
}

DecimalNumber DiffEqInitialCondition::StartY() const {
  DecimalNumber v;
  GetValue(vertical_, &v);
  return v;
}

GeoPoint DiffEqInitialCondition::StartPoint() const {
  GeoPoint p;
  p.SetXY(StartX(), StartY());
  return p;
}

void DiffEqInitialCondition::SetStartPoint(const DecimalNumber& px, const DecimalNumber& py) {
  SetStartX(px);
  SetStartY(py);
}

void DiffEqInitialCondition::ClearCurve() {
  curve_.horizontal.Clear();
  curve_.vertical.Clear();
}

// The ends are stored in ascending order: (5, 2) becomes 2 to 5 and returns true.
bool DiffEqInitialCondition::SetRange(const DecimalNumber& a, const DecimalNumber& b) {
  if (a == rangeStart_ && b == rangeEnd_) return false;
  rangeStart_ = b < a ? b : a;
  rangeEnd_ = b < a ? a : b;
  return true;
}

void DiffEqInitialCondition::UpdateBounds() {
  bounds_ = GeoRect();
  const GeoPoint start = StartPoint();
  if (start.IsFinite()) bounds_.AddPoint(start);
  // The coordinates lie in two separate arrays, so the shorter count keeps both lookups in range.
  const int32_t n = curve_.horizontal.Count() < curve_.vertical.Count() ? curve_.horizontal.Count()
                                                                         : curve_.vertical.Count();
  for (int32_t k = 0; k < n; ++k) {
    GeoPoint p;
    p.SetXY(*curve_.horizontal.ItemAt(k), *curve_.vertical.ItemAt(k));
    if (p.IsFinite()) bounds_.AddPoint(p);
  }
}

bool DiffEqInitialCondition::HitPoint(const GeoRect& rect, GeoPoint* point) const {
  const GeoPoint p = StartPoint();
  if (!p.IsFinite() || !rect.ContainsPoint(p)) return false;
  if (point) *point = p;
  return true;
}

// Tests the computed points, not the segments between them.
bool DiffEqInitialCondition::HitCurve(const GeoRect& rect, GeoPoint* point) const {
  const int32_t n = curve_.horizontal.Count() < curve_.vertical.Count() ? curve_.horizontal.Count()
                                                                         : curve_.vertical.Count();
  if (n < 2) return false;
  for (int32_t k = 0; k < n; ++k) {
    GeoPoint p;
    p.SetXY(*curve_.horizontal.ItemAt(k), *curve_.vertical.ItemAt(k));
    if (p.IsFinite() && rect.ContainsPoint(p)) {
      if (point) *point = p;
      return true;
    }
  }
  return false;
}

// The starting point wins over the curve, and a nonzero flag skips the curve. A miss turns a valid
// selection back to on, while an off condition is left alone.
int32_t DiffEqInitialCondition::HitTest(const GeoRect& rect, int32_t flag) {
  const bool valid = IsValid();
  if (state_ == kOff || (!valid && state_ != kReserved)) return 0;
  if (HitPoint(rect, nullptr)) {
    if ((valid || state_ == kReserved) && state_ != kOff) state_ = kPointSelected;
    return 1;
  }
  if (flag == 0 && HitCurve(rect, nullptr)) {
    state_ = kCurveSelected;
    return 1;
  }
  if (valid && (state_ == kPointSelected || state_ == kCurveSelected)) state_ = kOn;
  return 0;
}

bool DiffEqInitialCondition::IsValid() const {
  if (state_ == kOff || state_ == kReserved) return false;
  return IsFinite(StartX()) && IsFinite(StartY());
}

void DiffEqInitialCondition::Load(DataStream& stream) {
  const uint16_t version = stream.CurrentVersion();
  ClearCurve();
  state_ = kOn;
  style_ = 1;
  // Old records hold just the plotted pair, which lands at the current positions. Version 8, for
  // instance, reads the array, state and style but leaves the range as it was.
  if (version < 7) {
    DecimalNumber px, py;
    stream.ReadNumber(&px);
    stream.ReadNumber(&py);
    if (stream.Failed()) return;
    SetStartPoint(px, py);
  } else {
    values_.Load(stream);
  }
  if (version >= 3) state_ = stream.ReadByte();
  if (version >= 5) style_ = stream.ReadByte();
  if (version >= 9) {
    // Both ends are read before either is stored, so a failed read keeps the old range.
    DecimalNumber a, b;
    stream.ReadNumber(&a);
    stream.ReadNumber(&b);
    if (stream.Failed()) return;
    rangeStart_ = a;
    rangeEnd_ = b;
  }
}

void DiffEqInitialCondition::Save(DataStream& stream) const {
  values_.Save(stream);
  stream.WriteByte(state_);
  stream.WriteByte(style_);
  stream.WriteNumber(rangeStart_);
  stream.WriteNumber(rangeEnd_);
}

// ---- DiffEqInitialList

std::unique_ptr<DiffEqItem> DiffEqInitialList::CreateItem() const {
  auto condition = std::make_unique<DiffEqInitialCondition>();
  condition->SetPositions(horizontal_, vertical_);
  return condition;
}

DiffEqInitialCondition* DiffEqInitialList::PutNew(int32_t index, const DecimalNumber& px, const DecimalNumber& py,
                                                  const DecimalNumber& fill, int32_t n) {
  if (index < 0) return nullptr;
  auto condition = std::make_unique<DiffEqInitialCondition>(horizontal_, vertical_);
  // Filling comes first because the starting point overwrites two entries: with n 3 and positions
  // 0 and 1 the values become px, py, fill.
  for (int32_t i = 0; i < n; ++i) condition->SetValue(i, fill);
  condition->SetStartPoint(px, py);
  condition->SetState(DiffEqInitialCondition::kOn);
  if (!condition->IsValid()) condition->SetState(DiffEqInitialCondition::kOff);
  // Taken before the move; the list then owns the condition, so the pointer lasts until that item
  // is replaced or removed.
  DiffEqInitialCondition* made = condition.get();
  SetItem(index, std::move(condition));
  return made;
}

void DiffEqInitialList::SetKind(int32_t kind) {
  if (kind != kind_ && kind_ != -1) Truncate(0);
  kind_ = kind;
}

void DiffEqInitialList::SetPositions(uint8_t horizontal, uint8_t vertical) {
  horizontal_ = horizontal;
  vertical_ = vertical;
  for (int32_t i = 0; i < Count(); ++i)
    if (DiffEqInitialCondition* c = Condition(i)) c->SetPositions(horizontal, vertical);
}

bool DiffEqInitialList::RemoveInvalid() {
  bool removed = false;
  // Runs backwards because a removal shifts later items down. Selected conditions go too, as their
  // state is 2 or 3 rather than on.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    DiffEqInitialCondition* c = Condition(i);
    if (c && c->IsValid() && c->RawState() == DiffEqInitialCondition::kOn) continue;
    if (RemoveAt(i)) removed = true;
  }
  return removed;
}

void DiffEqInitialList::FreeCurves() {
  for (int32_t i = 0; i < Count(); ++i)
    if (DiffEqInitialCondition* c = Condition(i)) c->ClearCurve();
}
