// The adaptive parameter stepper and its function forms.
#include "apps/geometry/math/geo_stepper.h"

#include "apps/geometry/math/geo_arith.h"
#include "storage/sys_services.h"

// Walks a parameter towards its end in three-point windows whose step adapts to the function. Next
// advances the window, asks the derived class's Classify for a verdict and halves or doubles the
// step until the verdict changes or a limit is met; the step it settles on carries over to the
// next window. Windows change through the virtual slot operations, which lets the function
// steppers keep y values beside t. Once Next has returned false it keeps doing so, since stopped_
// is never cleared.
GeoStepper::GeoStepper(const DecimalNumber& start, const DecimalNumber& end, const DecimalNumber& h, bool jump)
    : h_(h), start_(start), end_(end), jump_(jump ? 1 : 0) {
  SysBeginBusy();
  t_[2] = start;
  minStep_ = geo::Mul(geo::FromText("0.01"), h);
  maxStep_ = geo::Mul(DecimalNumber(5), h);
  if (jump) {
    mode_ = kGeoStepJump;
  } else {
    // With the base slots: the window (0, start, start + h), which the first
    // slide turns into (start, start, start + h).
    mode_ = kGeoStepSlide;
    Advance();
  }
  savedMode_ = mode_;
  savedStep_ = h_;
}

void GeoStepper::CopySlot(int32_t from, int32_t to) { t_[to] = t_[from]; }
void GeoStepper::SetSlot(int32_t i, const DecimalNumber& t) { t_[i] = t; }

void GeoStepper::SaveState() {
  for (int32_t i = 0; i < 3; ++i) savedT_[i] = t_[i];
  savedStep_ = h_;
  savedMode_ = mode_;
  savedCounter_ = counter_;
}

void GeoStepper::RestoreState() {
  for (int32_t i = 0; i < 3; ++i) t_[i] = savedT_[i];
  h_ = savedStep_;
  mode_ = savedMode_;
  counter_ = savedCounter_;
}

int32_t GeoStepper::Advance() {
  if (mode_ == kGeoStepJump) {
    CopySlot(2, 0);
    counter_ = 0;
    SetSlot(1, t_[0] + h_);
    SetSlot(2, t_[1] + h_);
  } else {
    // Slot 1 has to move before slot 2 overwrites it.
    CopySlot(1, 0);
    CopySlot(2, 1);
    counter_ = 0;
    SetSlot(2, t_[1] + h_);
    // Grow switches a jumping walk to sliding for a single advance; this puts it back.
    if (jump_) mode_ = kGeoStepJump;
  }
  return 1;
}

int32_t GeoStepper::Shrink() {
  // The old midpoint becomes the right end, so only the new midpoint is evaluated: (0, 1, 2) with
  // step 1 becomes (0, 0.5, 1) with step 0.5.
  CopySlot(1, 2);
  h_ = geo::Mul(h_, geo::Half());
  SetSlot(1, t_[0] + h_);
  counter_ = 0;
  return 1;
}

int32_t GeoStepper::Grow() {
  // Copying slot 0 into slot 1 makes the slide below keep t0 where it is: (0, 1, 2) with step 1
  // becomes (0, 2, 4) with step 2, and only the last point is new.
  CopySlot(0, 1);
  h_ = geo::Mul(geo::Two(), h_);
  mode_ = kGeoStepSlide;
  Advance();
  return 1;
}

bool GeoStepper::AtEnd() const { return t_[0] > end_ - geo::Tol() || SysPendingInterrupt() != 0; }

bool GeoStepper::Spend() {
  if (moves_ >= budget_) return false;
  ++moves_;
  return true;
}

bool GeoStepper::Next() {
  if (stopped_ || !Spend()) {
    stopped_ = true;
    return false;
  }
  // Every advance moves t2 on by at least one step; far from 0 a step below
  // the 15-digit resolution of t leaves it where it was, and so does a step
  // that is not a positive number: such a walk would never reach its end.
  const DecimalNumber before = t_[2];
  Advance();
  if (!(t_[2] > before)) {
    stopped_ = true;
    return false;
  }
  const int32_t c0 = Classify();
  int32_t c = c0;
  bool stop = false;
  while (c != 0 && !stop) {
    if (c != c0) {
      // A growth that turned the window rough is taken back, while a shrink that turned it smooth
      // is kept. The moves spent are not refunded.
      if (c0 == 1) RestoreState();  // undo the last growth
      stop = true;
    } else if (c == -1) {
      if (h_ > minStep_ && Spend()) {
        SaveState();
        Shrink();
      } else {
        stop = true;
      }
    } else {
      // The step is tested before it doubles, so it can pass maxStep_: a first step of 1 has the
      // limit 5 and may go 2, 4, 8. Spend comes last so that a refused growth costs no budget.
      if (h_ < maxStep_ && t_[0] < end_ - geo::Mul(geo::Two(), h_) && Spend()) {
        SaveState();
        Grow();
      } else {
        stop = true;
      }
    }
    if (!stop) c = Classify();
  }
  // Only the window's start is held against the end, so an accepted window may reach past it and
  // the function must accept such parameters.
  if (AtEnd()) {
    stopped_ = true;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- function steppers

GeoFunctionStepper::GeoFunctionStepper(const DecimalNumber& start, const DecimalNumber& end, const DecimalNumber& h,
                                       bool jump, const GeoRealFunction* f)
    : GeoStepper(start, end, h, jump), f_(f) {
  for (DecimalNumber& y : y_) y = DecimalNumber();
  // The base constructor could only run the base slot operations, so start is placed again here to
  // get its y value.
  SetSlot(2, start);
}

void GeoFunctionStepper::CopySlot(int32_t from, int32_t to) {
  t_[to] = t_[from];
  y_[to] = y_[from];
}

void GeoFunctionStepper::SetSlot(int32_t i, const DecimalNumber& t) {
  t_[i] = t;
  // Each placed slot costs one evaluation of f_, which must therefore outlive the stepper.
  y_[i] = f_->EvalY(t);
}

void GeoFunctionStepper::SaveState() {
  GeoStepper::SaveState();
  for (int32_t i = 0; i < 3; ++i) savedY_[i] = y_[i];
}

void GeoFunctionStepper::RestoreState() {
  GeoStepper::RestoreState();
  for (int32_t i = 0; i < 3; ++i) y_[i] = savedY_[i];
}

GeoSmoothStepper::GeoSmoothStepper(const DecimalNumber& start, const DecimalNumber& end, const DecimalNumber& h,
                                   bool jump, const GeoRealFunction* f, const DecimalNumber& lowerRatio,
                                   const DecimalNumber& upperRatio, const DecimalNumber& touchTolerance, int32_t sign)
    : GeoFunctionStepper(start, end, h, jump, f),
      touchTolerance_(touchTolerance),
      lowerRatio_(lowerRatio),
      upperRatio_(upperRatio),
      sign_(sign) {}

int32_t GeoSmoothStepper::Classify() {
  // The bend is the distance of y1 from the middle of the chord, taken relative to |y1|: values
  // (1, 2, 5) give |2 - 3| / 2 = 0.5.
  const DecimalNumber bend = geo::Abs(y_[1] - geo::Mul(y_[0] + y_[2], geo::Half()));
  const DecimalNumber r = geo::Div(bend, geo::Abs(y_[1]));
  if (r < lowerRatio_) return 1;
  if (r > upperRatio_) return -1;
  return 0;
}
