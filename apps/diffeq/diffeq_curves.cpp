// The initial conditions of DiffEqGraphObject: the operations the editors and
// tools call, the hit tests, and the computing and drawing of the solution
// curves and their starting points.
#include "apps/diffeq/diffeq_graph_object.h"
#include "apps/diffeq/diffeq_solver.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"

namespace {

DecimalNumber Undefined() {
  DecimalNumber d;
  BcdSetUndefined(&d);
  return d;
}

// The two coordinate arrays are counted separately, and the shorter one decides, so an index below
// this count exists in both. With 5 horizontal and 4 vertical values there are 4 points, 0 to 3.
int32_t PointCount(const DiffEqCurve& curve) {
  return curve.horizontal.Count() < curve.vertical.Count() ? curve.horizontal.Count() : curve.vertical.Count();
}

// k must lie in 0 .. PointCount - 1: both items are dereferenced without a check.
GeoPoint CurveAt(const DiffEqCurve& curve, int32_t k) {
  GeoPoint p;
  p.SetXY(*curve.horizontal.ItemAt(k), *curve.vertical.ItemAt(k));
  return p;
}

}  // namespace

// The list takes its kind from the graph object, which can change between calls. Methods here
// therefore sync before they read the list's count, conditions or positions.
void DiffEqGraphObject::SyncListKind() { initial_.SetKind(Kind()); }

int32_t DiffEqGraphObject::Count() {
  SyncListKind();
  return initial_.Count();
}

DiffEqInitialCondition* DiffEqGraphObject::InitialCondition(int32_t i) {
  SyncListKind();
  return initial_.Condition(i);
}

int32_t DiffEqGraphObject::CurvePointCount(int32_t i) {
  const DiffEqInitialCondition* c = InitialCondition(i);
  return c ? PointCount(c->Curve()) : 0;
}

// point may be null when the caller just asks whether point k exists. On false it is left
// untouched.
bool DiffEqGraphObject::CurvePoint(int32_t i, int32_t k, GeoPoint* point) {
  const DiffEqInitialCondition* c = InitialCondition(i);
  if (!c || k < 0 || k >= PointCount(c->Curve())) return false;
  if (point) *point = CurveAt(c->Curve(), k);
  return true;
}

int32_t DiffEqGraphObject::GetValue(int32_t i, int32_t v, DecimalNumber* value) {
  const DiffEqInitialCondition* c = InitialCondition(i);
  if (!c) {
    if (value) BcdSetUndefined(value);
    return -1;
  }
  DecimalNumber d;
  c->GetValue(v, &d);
  if (value) *value = d;
  return c->State();
}

// The point is written for any condition that exists, even when the result is 0. The raw state is
// reported for a valid or reserved condition, 0 for another, and -1 when there is none.
int32_t DiffEqGraphObject::GetStartPoint(int32_t i, GeoPoint* point) {
  const DiffEqInitialCondition* c = InitialCondition(i);
  if (!c) return -1;
  if (point) *point = c->StartPoint();
  return c->IsValid() || c->RawState() == DiffEqInitialCondition::kReserved ? c->RawState() : 0;
}

// An index equal to the count appends a condition, and a larger one is refused, so the list gets
// no gaps. With 3 conditions, i = 3 makes a fourth and i = 4 returns -1.
int32_t DiffEqGraphObject::SetValue(int32_t i, int32_t v, const DecimalNumber& value) {
  SyncListKind();
  if (i < 0 || i > initial_.Count() || v < 0) return -1;
  if (i == initial_.Count()) {
    const int32_t n = current_->Count();
    auto made = std::make_unique<DiffEqInitialCondition>(initial_.HorizontalPosition(), initial_.VerticalPosition());
    // The loop runs to n inclusive because there is one slot more than the set's count: for a
    // count of 2 it marks slots 0, 1 and 2 undefined.
    for (int32_t k = 0; k <= n; ++k) made->SetValue(k, Undefined());
    made->SetState(DiffEqInitialCondition::kOn);
    initial_.SetItem(i, std::move(made));
  }
  // Fetched again from the list, since an appended condition has been moved into it and made is
  // empty by now.
  DiffEqInitialCondition* c = initial_.Condition(i);
  if (!c) return -1;
  DecimalNumber old;
  // Entering the same value again keeps the computed curve and asks for no redraw.
  if (c->IsValid() && c->GetValue(v, &old) && old == value) return c->State();
  // DrawCurve solves only when a curve has no points, so the old points must go or they would be
  // drawn again for the new value.
  c->ClearCurve();
  c->SetValue(v, value);
  redrawPending_ = 1;
  reportErrors_ = 1;
  return c->State();
}

// Follows the append rule of SetValue, but compares and replaces both coordinates together, so one
// changed coordinate is enough to discard the curve.
int32_t DiffEqGraphObject::SetStartPoint(int32_t i, const DecimalNumber& x, const DecimalNumber& y) {
  SyncListKind();
  if (i < 0 || i > initial_.Count()) return -1;
  if (i == initial_.Count()) {
    const int32_t n = current_->Count();
    auto made = std::make_unique<DiffEqInitialCondition>(initial_.HorizontalPosition(), initial_.VerticalPosition());
    for (int32_t k = 0; k <= n; ++k) made->SetValue(k, Undefined());
    made->SetState(DiffEqInitialCondition::kOn);
    initial_.SetItem(i, std::move(made));
  }
  DiffEqInitialCondition* c = initial_.Condition(i);
  if (!c) return -1;
  if (c->IsValid() && c->StartX() == x && c->StartY() == y) return c->State();
  c->ClearCurve();
  c->SetStartPoint(x, y);
  redrawPending_ = 1;
  reportErrors_ = 1;
  return c->State();
}

void DiffEqGraphObject::SetState(int32_t i, bool on) {
  DiffEqInitialCondition* c = InitialCondition(i);
  if (!c) return;
  const uint8_t state = on ? DiffEqInitialCondition::kOn : DiffEqInitialCondition::kOff;
  // The raw state is compared, so switching on a condition whose point or curve is selected still
  // goes through and turns it back to plain kOn.
  if (c->RawState() == state) return;
  c->SetState(state);
  redrawPending_ = 1;
}

int32_t DiffEqGraphObject::Style(int32_t i) {
  const DiffEqInitialCondition* c = InitialCondition(i);
  return c ? c->Style() : 0;
}

// The curve is not cleared: the style affects just the line width chosen in DrawCurve, and the
// points stay usable.
void DiffEqGraphObject::SetStyle(int32_t i, uint8_t style) {
  DiffEqInitialCondition* c = InitialCondition(i);
  if (!c || c->Style() == style) return;
  c->SetStyle(style);
  redrawPending_ = 1;
}

void DiffEqGraphObject::Remove(int32_t i) {
  SyncListKind();
  if (initial_.RemoveAt(i)) redrawPending_ = 1;
}

void DiffEqGraphObject::RemoveAll() {
  SyncListKind();
  initial_.Truncate(0);
  redrawPending_ = 1;
}

// Unlike the conditions appended by SetValue, the slots start with default numbers instead of
// undefined ones. The start point is set after that fill so that the fill cannot overwrite it.
DiffEqInitialCondition* DiffEqGraphObject::AddInitialCondition(const DecimalNumber& x, const DecimalNumber& y,
                                                               bool draw) {
  auto made = std::make_unique<DiffEqInitialCondition>(initial_.HorizontalPosition(), initial_.VerticalPosition());
  const int32_t n = current_->Count();
  for (int32_t k = 0; k <= n; ++k) made->SetValue(k, DecimalNumber());
  made->SetStartPoint(x, y);
  made->SetState(DiffEqInitialCondition::kOn);
  return AddObject(std::move(made), draw);
}

// Takes ownership and appends. The returned pointer belongs to the list, and a null condition
// gives null.
DiffEqInitialCondition* DiffEqGraphObject::AddObject(std::unique_ptr<DiffEqInitialCondition> condition, bool draw) {
  if (!condition) return nullptr;
  SyncListKind();
  // The condition may have been made under other axis positions, so it takes those of the list,
  // which the sync above has just brought up to date.
  condition->SetPositions(initial_.HorizontalPosition(), initial_.VerticalPosition());
  // The range follows the axis that carries the independent variable: the y window when that is
  // the vertical axis, otherwise the x window.
  if (current_->Independent() == current_->EffectiveVertical(true)) {
    condition->SetRange(yRange.min, yRange.max);
  } else {
    condition->SetRange(xRange.min, xRange.max);
  }
  // Taken before the move below, which leaves condition empty.
  DiffEqInitialCondition* c = condition.get();
  initial_.SetItem(initial_.Count(), std::move(condition));
  redrawPending_ = 1;
  reportErrors_ = 1;
  // Draws the new curve at once, without waiting for the pending redraw. DrawCurve runs even
  // without a screen or target; just the Invalidate, BeginDraw and EndDraw calls depend on them,
  // and BeginDraw and EndDraw must stay paired.
  if (draw && view_) {
    UiScreen* screen = UiGetScreen();
    if (screen && view_->Target()) {
      screen->Invalidate(view_->TargetRect());
      screen->BeginDraw(view_->Target());
    }
    // Reset so that the code left afterwards comes from this curve alone.
    errorCode_ = 0;
    DrawCurve(*view_, *c);
    if (screen && view_->Target()) screen->EndDraw();
  }
  return c;
}

// The lowest index wins. Validity is not asked for here, unlike in HitCurveAny.
int32_t DiffEqGraphObject::HitStart(const GeoRect& rect) {
  SyncListKind();
  for (int32_t i = 0; i < initial_.Count(); ++i) {
    const DiffEqInitialCondition* c = initial_.Condition(i);
    if (c && c->HitPoint(rect, nullptr)) return i;
  }
  return -1;
}

int32_t DiffEqGraphObject::HitCurveAny(const GeoRect& rect) {
  SyncListKind();
  for (int32_t i = 0; i < initial_.Count(); ++i) {
    const DiffEqInitialCondition* c = initial_.Condition(i);
    if (c && c->IsValid() && c->HitCurve(rect, nullptr)) return i;
  }
  return -1;
}

// There is no early exit, because HitTest can change a condition's state and each valid one must
// get its turn. The last hit wins: hits on 1 and 3 return 3. changed is set to true but never
// cleared, so the caller must initialise it to false.
int32_t DiffEqGraphObject::HitTestAll(const GeoRect& rect, bool* changed) {
  SyncListKind();
  int32_t hit = -1;
  for (int32_t i = 0; i < initial_.Count(); ++i) {
    DiffEqInitialCondition* c = initial_.Condition(i);
    if (!c || !c->IsValid()) continue;
    const uint8_t before = c->RawState();
    if (c->HitTest(rect, 1)) hit = i;
    if (changed && c->RawState() != before) *changed = true;
  }
  return hit;
}

// Selected conditions return to kOn, and those in other states are left alone. The result tells
// whether any changed; redrawPending_ is not touched.
bool DiffEqGraphObject::Deselect() {
  SyncListKind();
  bool any = false;
  for (int32_t i = 0; i < initial_.Count(); ++i) {
    DiffEqInitialCondition* c = initial_.Condition(i);
    if (c && (c->RawState() == DiffEqInitialCondition::kPointSelected ||
              c->RawState() == DiffEqInitialCondition::kCurveSelected)) {
      c->SetState(DiffEqInitialCondition::kOn);
      any = true;
    }
  }
  return any;
}

// With from set, *index is also an input and limits the search to that condition. The point in
// found is in world coordinates even when distances are measured in pixels.
bool DiffEqGraphObject::NearestCurvePoint(const GeoPoint& point, bool from, bool pixel, int32_t* index,
                                          int32_t* pointIndex, GeoPoint* found) {
  SyncListKind();
  const auto toScreen = [&](const GeoPoint& p) {
    const UiPoint s = view_->PointToScreen(p);
    GeoPoint q;
    q.SetXY(DecimalNumber(s.x), DecimalNumber(s.y));
    return q;
  };
  // Without a view the search falls back to world distances. This must come before the first
  // toScreen call, which dereferences view_. The two measures can differ: at 10 pixels per x unit
  // and 1 per y unit, a point 1 unit to the right is 10 pixels away, but one 5 units up is just 5.
  pixel = pixel && view_;
  const GeoPoint target = pixel ? toScreen(point) : point;
  // For an empty list last is -1, so the loop does not run and any *index is refused.
  int32_t first = 0, last = initial_.Count() - 1;
  if (from) {
    if (!index || *index < 0 || *index > last) return false;
    first = last = *index;
  }
  bool any = false;
  DecimalNumber best;
  for (int32_t i = first; i <= last; ++i) {
    const DiffEqInitialCondition* c = initial_.Condition(i);
    if (!c || !c->IsValid()) continue;
    const int32_t n = PointCount(c->Curve());
    if (n < 2) continue;
    // Point 0 is passed over: a curve of 4 points offers 1, 2 and 3.
    for (int32_t k = 1; k < n; ++k) {
      const GeoPoint p = CurveAt(c->Curve(), k);
      if (!p.IsFinite()) continue;
      const DecimalNumber d = GeoPointDistance(target, pixel ? toScreen(p) : p);
      // any guards best until it holds a first distance. The strict comparison keeps the earlier
      // point on a tie.
      if (!any || d < best) {
        any = true;
        best = d;
        if (index) *index = i;
        if (pointIndex) *pointIndex = k;
        if (found) *found = p;
      }
    }
  }
  return any;
}

bool DiffEqGraphObject::HasContent() {
  SyncListKind();
  for (int32_t i = 0; i < initial_.Count(); ++i) {
    const DiffEqInitialCondition* c = initial_.Condition(i);
    if (c && c->IsValid()) return true;
  }
  return current_ && current_->ValidCount() > 0;
}

// Replays the stored points if there are some, and otherwise has ComputeCurve solve the curve.
// Changes to a condition must therefore clear its curve to take effect.
void DiffEqGraphObject::DrawCurve(GeoViewTransform& view, DiffEqInitialCondition& condition) {
  if (!condition.IsValid()) return;
  view.SetLineWidth(condition.Style() == 1 ? 1 : 2);
  const DiffEqCurve& curve = condition.Curve();
  const int32_t n = PointCount(curve);
  if (n > 0) {
    if (n >= 3) {
      // Each point is joined to the one before it, so 4 points give 3 segments.
      for (int32_t k = 1; k < n; ++k) {
        GeoPointPair segment;
        segment.FromPoints(CurveAt(curve, k - 1), CurveAt(curve, k));
        view.DrawSegmentInvalidate(segment);
        // A pending interrupt ends the replay between segments and leaves error code 1. The line
        // width is still restored below.
        if (SysPendingInterrupt() != 0) {
          errorCode_ = 1;
          break;
        }
      }
    }
  } else {
    ComputeCurve(view, condition);
  }
  view.SetLineWidth(1);
}

void DiffEqGraphObject::ComputeCurve(GeoViewTransform& view, DiffEqInitialCondition& condition) {
  DiffEqSolver solver;
  const MbString independent = current_->IndependentName();
  const MbString horizontal = current_->EffectiveHorizontalName();
  const MbString vertical = current_->EffectiveVerticalName();
  const int32_t valid = current_->ValidCount();
  GeoNumberArray values(condition.Values());
  if (values.Capacity() < valid + 1) values.SetCapacity(valid + 1);
  // The solver gets a value for the independent variable and one per valid equation. With 2 valid
  // equations and 1 stored value, slots 1 and 2 are filled with default numbers.
  for (int32_t k = values.Count(); k < valid + 1; ++k) values.Set(k, DecimalNumber());
  const auto name = [](const MbString& text) { return ExprHandle(text.Text(), 0); };
  bool any = false;
  // Each kind supplies one variable more than equations: kind 1 has one equation in the two axis
  // variables, kind 2 has two equations plus the independent variable, and the rest have one
  // dependent variable per equation.
  if (Kind() == 1) {
    if (const DiffEqEquation* e = current_->NthValid(0)) {
      solver.equations.AppendExpression(e->Expression());
      solver.variables.AppendExpression(name(horizontal));
      solver.variables.AppendExpression(name(vertical));
      any = true;
    }
  } else if (Kind() == 2) {
    const DiffEqEquation* e0 = current_->NthValid(0);
    const DiffEqEquation* e1 = current_->NthValid(1);
    if (e0 && e1) {
      solver.equations.AppendExpression(e0->Expression());
      solver.equations.AppendExpression(e1->Expression());
      solver.variables.AppendExpression(name(independent));
      solver.variables.AppendExpression(name(horizontal));
      solver.variables.AppendExpression(name(vertical));
      any = true;
    }
  } else {
    solver.variables.AppendExpression(name(independent));
    for (int32_t j = 0; j < valid; ++j) {
      solver.variables.AppendExpression(name(current_->DependentName(j)));
      solver.equations.AppendExpression(current_->NthValid(j)->Expression());
    }
    any = valid > 0;
  }
  // Index 0 fits each branch above: the independent variable is appended first, or for kind 1 the
  // horizontal one.
  solver.independentIndex = 0;
  solver.horizontalIndex = initial_.HorizontalPosition();
  solver.verticalIndex = initial_.VerticalPosition();
  solver.viewX = xRange;
  solver.viewY = yRange;
  solver.solveStart = EffectiveRangeStart();
  solver.solveEnd = EffectiveRangeEnd();
  // With nothing to solve, the curve and errorCode_ stay as they are.
  if (!any) return;
  // In phase mode the start of the independent variable comes from the equation set, so T0
  // replaces whatever slot 0 held.
  if (current_->IsPhaseMode()) values.Set(0, current_->T0());
  solver.direction = initial_.direction;
  const int32_t code = solver.SolveCurve(&view, values, &condition.Curve());
  // A success does not write 0, so the error of an earlier curve survives when later ones succeed.
  if (code != 0) errorCode_ = code;
  // Done after a failure as well, so that the bounds match whatever points the curve holds.
  condition.UpdateBounds();
}

void DiffEqGraphObject::DrawStartPoints(GeoViewTransform& view) {
  UiScreen* screen = UiGetScreen();
  UiObject* target = view.Target();
  if (!screen || !target) return;
  SyncListKind();
  for (int32_t i = 0; i < initial_.Count(); ++i) {
    const DiffEqInitialCondition* c = initial_.Condition(i);
    if (!c || !c->IsValid()) continue;
    const GeoPoint p = c->StartPoint();
    // A start point outside the view is skipped before its conversion to pixels.
    if (!view.View().ContainsPoint(p)) continue;
    const UiPoint s = view.PointToScreen(p);
    const bool selected = c->RawState() == DiffEqInitialCondition::kPointSelected;
    // A selected point is a larger, thin circle of radius 3 and pen 1; another has radius 2 and a
    // pen just as wide.
    const int32_t radius = selected ? 3 : 2;
    const int32_t pen = selected ? 1 : radius;
    screen->Invalidate(UiRect::Of(s.x - radius, s.y - radius, s.x + radius, s.y + radius));
    screen->DrawCircle(target, s.x, s.y, radius, *UiGetSystemColours(), pen, kUiReplace);
  }
}
