// The adaptive parameter stepper: walks an interval in windows of three
// parameter values t0 <= t1 <= t2, shrinking its step where the function
// bends and growing it where it is flat.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_function.h"

// Advances, shrinks and grows one walk takes at most. The smallest step a
// caller can ask for (a pixel, 1/100 of the first step) keeps an ordinary
// walk far below it; a walk towards an end it cannot reach stops here.
inline constexpr int32_t kGeoStepperBudget = 65536;

enum GeoStepperMode : int32_t {
  kGeoStepSlide = 1,  // each advance moves the window by one step
  kGeoStepJump = 2,   // each advance starts the new window at the old one's last point
};

class GeoStepper {
 public:
  // Starts a computation of the system and places the first window (see the
  // cpp). The slot operations called here are the base ones; derived
  // constructors place slot 2 again with their own.
  GeoStepper(const DecimalNumber& start, const DecimalNumber& end, const DecimalNumber& h, bool jump);
  virtual ~GeoStepper() = default;
  GeoStepper(const GeoStepper&) = delete;
  GeoStepper& operator=(const GeoStepper&) = delete;

  // ---- the virtual operations, in their order
  // 1 smooth, -1 rough, 0 neither.
  virtual int32_t Classify() = 0;
  virtual void CopySlot(int32_t from, int32_t to);
  virtual void SetSlot(int32_t i, const DecimalNumber& t);
  virtual void SaveState();
  virtual void RestoreState();

  int32_t Advance();
  int32_t Shrink();
  int32_t Grow();
  // t0 past end - 1e-10, or a break pending.
  bool AtEnd() const;
  // The next window: false once the walk has passed the end, was broken, no
  // longer moves (a step below the resolution of t) or used up its budget.
  bool Next();
  const DecimalNumber& GetT(int32_t i) const { return t_[i]; }

  int32_t Mode() const { return mode_; }
  void SetMode(int32_t mode) { mode_ = mode; }
  const DecimalNumber& StepSize() const { return h_; }
  void SetMinStep(const DecimalNumber& s) { minStep_ = s; }
  // A walk answered while the user waits (a pick) takes a smaller budget.
  void SetBudget(int32_t moves) { budget_ = moves < kGeoStepperBudget ? moves : kGeoStepperBudget; }
  const DecimalNumber& MinStep() const { return minStep_; }
  const DecimalNumber& MaxStep() const { return maxStep_; }
  int32_t Moves() const { return moves_; }

 protected:
  DecimalNumber h_;
  DecimalNumber savedStep_;
  DecimalNumber start_;
  DecimalNumber end_;
  int32_t mode_ = kGeoStepSlide;
  int32_t savedMode_ = kGeoStepSlide;
  int32_t counter_ = 0;
  int32_t savedCounter_ = 0;
  DecimalNumber minStep_;
  DecimalNumber maxStep_;
  uint8_t jump_ = 0;
  DecimalNumber savedT_[3];
  DecimalNumber t_[3];

 private:
  bool Spend();

  int32_t moves_ = 0;
  int32_t budget_ = kGeoStepperBudget;
  bool stopped_ = false;
};

// A stepper over a function object (not owned) with the values y[i] = f(t[i]).
// Its Classify answers 0: the step never changes.
class GeoFunctionStepper : public GeoStepper {
 public:
  GeoFunctionStepper(const DecimalNumber& start, const DecimalNumber& end, const DecimalNumber& h, bool jump,
                     const GeoRealFunction* f);
  int32_t Classify() override { return 0; }
  void CopySlot(int32_t from, int32_t to) override;
  void SetSlot(int32_t i, const DecimalNumber& t) override;
  // The values go with their window: a restored window answers the values
  // evaluated for it, not those of the window tried after it.
  void SaveState() override;
  void RestoreState() override;
  const DecimalNumber& GetY(int32_t i) const { return y_[i]; }

 protected:
  const GeoRealFunction* f_;
  DecimalNumber y_[3];
  DecimalNumber savedY_[3];
};

// Smooth when |y1 - (y0 + y2)/2| / |y1| is below lowerRatio, rough above upperRatio.
class GeoSmoothStepper : public GeoFunctionStepper {
 public:
  GeoSmoothStepper(const DecimalNumber& start, const DecimalNumber& end, const DecimalNumber& h, bool jump,
                   const GeoRealFunction* f, const DecimalNumber& lowerRatio, const DecimalNumber& upperRatio,
                   const DecimalNumber& touchTolerance, int32_t sign);
  int32_t Classify() override;
  const DecimalNumber& TouchTolerance() const { return touchTolerance_; }
  int32_t Sign() const { return sign_; }
  void SetSign(int32_t sign) { sign_ = sign; }

 private:
  DecimalNumber touchTolerance_;
  DecimalNumber lowerRatio_;
  DecimalNumber upperRatio_;
  int32_t sign_;
};
