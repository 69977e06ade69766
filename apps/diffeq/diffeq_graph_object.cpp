// DiffEqGraphObject: construction, kind and equations, figures, drawing and
// the settings of the View Window dialog.
#include "apps/diffeq/diffeq_graph_object.h"

#include "apps/geometry/figures/geo_graph_figure.h"
#include "apps/graph/app_status_bar.h"
#include "apps/geometry/math/geo_function.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/main/window_notices.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_item_list.h"
#include "ui/ui_screen.h"
#include "ui/ui_status_line.h"

namespace {

// Limits such as 7.7 are given as text so that they reach the decimal type without passing through
// a binary double.
DecimalNumber FromText(const char* text) {
  DecimalNumber d;
  BcdFromText(text, &d);
  return d;
}

// FigureUsable relies on this test before it casts to GeoGraphFigure; a type added here must
// derive from that class.
bool IsGraphType(uint32_t type) { return type == 17 || type == 19 || type == 20; }

// Sets packed option 2 (the angle-unit override) from the global angle unit
// for the axes view's drawing and puts the previous value back.
class AngleOverrideScope {
 public:
  AngleOverrideScope() : previous_(StupGetPackedOption(2)) {
    const int unit = StupGetFlag(2);
    // Flag 0 becomes option 2, flag 2 becomes 3, and every other value becomes 1; the two settings
    // number the units differently.
    StupSetPackedOption(2, unit == 0 ? 2 : unit == 2 ? 3 : 1);
  }
  ~AngleOverrideScope() { StupSetPackedOption(2, previous_); }
  AngleOverrideScope(const AngleOverrideScope&) = delete;
  AngleOverrideScope& operator=(const AngleOverrideScope&) = delete;

 private:
  int previous_;
};

}  // namespace

// ---- construction and lifetime

DiffEqGraphObject::DiffEqGraphObject() : GeoFigureViewport(&figures_) {
  SetXRange(FromText("-7.7"), FromText("7.7"));
  SetYRange(FromText("-3.8"), FromText("3.8"));
  // The start value is the middle of the window, (-7.7 + 7.7) / 2 = 0, so the x range has to be
  // set before this line.
  const DecimalNumber t0 = (xRange.min + xRange.max) / DecimalNumber(2);
  MakeSets(t0, FromText("-7.7"), FromText("7.7"));
  SetKind(1);
  initial_.SetPositions(0, 1);
  initial_.SetKind(-1);
  initial_.direction = 0;
  initial_.axesMode = 2;
  initial_.fieldShown = 1;
  initial_.unitVectors = 0;
  initial_.arrows = 1;
  initial_.fieldColumns = 12;
  initial_.fieldRows = 12;
  MakeAxesView();
  errorCode_ = 0;
  reportErrors_ = redrawPending_ = contentChanged_ = 1;
}

// The equation sets go with their unique_ptr members; the field, the curves' list and the figures
// are emptied here by hand.
DiffEqGraphObject::~DiffEqGraphObject() {
  FreeField();
  initial_.Truncate(0);
  figures_.DeleteAll();
}

// Replaces all three sets and gives them the same range. current_ is left null because the set it
// pointed to is gone, so a caller must follow with SetKind before using any equation method.
void DiffEqGraphObject::MakeSets(const DecimalNumber& t0, const DecimalNumber& a, const DecimalNumber& b) {
  firstOrder_ = std::make_unique<DiffEqFirstOrderSet>();
  planeSystem_ = std::make_unique<DiffEqPlaneSystemSet>();
  general_ = std::make_unique<DiffEqEquationSet>();
  for (DiffEqEquationSet* set : {static_cast<DiffEqEquationSet*>(firstOrder_.get()),
                                 static_cast<DiffEqEquationSet*>(planeSystem_.get()), general_.get()})
    set->SetRange(t0, a, b);
  current_ = nullptr;
}

void DiffEqGraphObject::MakeAxesView() { axesView_ = std::make_unique<GeoFigureViewport>(&figures_); }

// Copies settings, equation sets, window and figures, but not the initial conditions: this
// object's list is emptied and only its options are taken over. Figures are added to those already
// in the list; Clone calls it on a new object.
void DiffEqGraphObject::CopyFrom(const DiffEqGraphObject& other) {
  initial_.direction = other.initial_.direction;
  initial_.fieldShown = other.initial_.fieldShown;
  initial_.arrows = other.initial_.arrows;
  initial_.unitVectors = other.initial_.unitVectors;
  initial_.axesMode = other.initial_.axesMode;
  initial_.fieldColumns = other.initial_.fieldColumns;
  initial_.fieldRows = other.initial_.fieldRows;
  cachedScaleX_ = other.cachedScaleX_;
  cachedScaleY_ = other.cachedScaleY_;
  cachedOrigin_ = other.cachedOrigin_;
  FreeField();
  initial_.Truncate(0);
  // Clone returns the base type, so the pointer is released and cast to go back under an owner of
  // the derived type.
  firstOrder_.reset(static_cast<DiffEqFirstOrderSet*>(other.firstOrder_->Clone().release()));
  planeSystem_.reset(static_cast<DiffEqPlaneSystemSet*>(other.planeSystem_->Clone().release()));
  general_ = other.general_->Clone();
  // The old set has just been deleted. Without this, SetKind would read the kind of a dead object,
  // or return early and never point at the new set.
  current_ = nullptr;
  SetXRange(other.xRange.min, other.xRange.max);
  SetYRange(other.yRange.min, other.yRange.max);
  GeoFigureList& theirs = const_cast<GeoFigureList&>(other.figures_);
  for (PtrListNode* node = theirs.FirstRawNode(); node; node = theirs.NextRawNode(node)) {
    GeoFigure* figure = GeoFigureList::FigureAt(node);
    // The raw walk also meets figures marked deleted for undo; these and the types that are not
    // graphs stay behind.
    if (!figure || !IsGraphType(figure->TypeCode()) || figure->UndoState() == kGeoUndoDeleted) continue;
    // The clone joins this object's list through the figure's own copy.
    figure->CloneInto(figures_);
    figure->ClearCloneLink();
  }
  MakeAxesView();
  SetKind(other.Kind());
  FlagChange();
}

DiffEqGraphObject* DiffEqGraphObject::Clone() const {
  auto* copy = new DiffEqGraphObject();
  copy->CopyFrom(*this);
  return copy;
}

// Empties equations, conditions and figures but keeps the kind and the range. Both are read before
// MakeSets destroys the sets, and the first-order set's range goes to all three, whichever kind is
// current.
void DiffEqGraphObject::Reset() {
  const int32_t kind = Kind();
  FreeField();
  FreeCurves();
  figures_.DeleteAll();
  initial_.Truncate(0);
  const DecimalNumber t0 = firstOrder_->T0();
  const DecimalNumber a = firstOrder_->RangeStart();
  const DecimalNumber b = firstOrder_->RangeEnd();
  MakeSets(t0, a, b);
  SetKind(kind);
  FlagChange();
}

// ---- kind and equations

void DiffEqGraphObject::FlagChange() {
  reportErrors_ = 1;
  redrawPending_ = 1;
  contentChanged_ = 1;
}

// Hands the solver positions of the two axes to the initial conditions and keeps them apart when
// they coincide. With 3 valid equations, h = v = 1 becomes 1 and 2, while h = v = 3 becomes 2 and
// 3.
void DiffEqGraphObject::CopyPositions() {
  if (!current_) return;
  int32_t h = current_->HorizontalSolverPosition();
  int32_t v = current_->VerticalSolverPosition();
  if (h == v) {
    if (v < current_->ValidCount()) {
      ++v;
    } else {
      --h;
    }
  }
  // With no valid equation h = v = 0 turns h into -1; the clamp brings it back to 0, where the
  // cast alone would make it 255.
  initial_.SetPositions(static_cast<uint8_t>(h < 0 ? 0 : h), static_cast<uint8_t>(v < 0 ? 0 : v));
}

// Kinds 1 and 2 have their one or two equations selected at once; any other number means the
// general set. CopyPositions comes last because it reads the set that has just become current.
void DiffEqGraphObject::SetKind(int32_t kind) {
  if (current_ && current_->Kind() == kind) return;
  if (kind == 1) {
    current_ = firstOrder_.get();
    current_->Equation(0)->SetSelected(1);
  } else if (kind == 2) {
    current_ = planeSystem_.get();
    current_->Equation(0)->SetSelected(1);
    current_->Equation(1)->SetSelected(1);
  } else {
    current_ = general_.get();
  }
  FreeField();
  FreeCurves();
  FlagChange();
  CopyPositions();
}

// False means nothing changed, and then curves and field are kept. After a change the positions
// are copied again, since the count of valid equations may differ.
bool DiffEqGraphObject::SetEquationExpression(int32_t i, const ExprHandle& expression) {
  if (i < 0 || i >= kMaxEquations) return false;
  if (!current_->SetEquationExpression(i, expression)) return false;
  Invalidate(true);
  CopyPositions();
  return true;
}

bool DiffEqGraphObject::SetEquationSelected(int32_t i, bool on) {
  if (i < 0 || i >= kMaxEquations) return false;
  DiffEqEquation* e = current_->EquationAt(i);
  if (!e) {
    // Selecting the row just past the end creates it: with 2 equations, i = 2 is accepted and i =
    // 3 refused. Deselecting a row that does not exist does nothing.
    if (!on || i != current_->Count()) return false;
    e = current_->Equation(i);
  }
  if ((e->Selected() != 0) == on) return false;
  e->SetSelected(on ? 1 : 0);
  Invalidate(true);
  CopyPositions();
  return true;
}

void DiffEqGraphObject::ClearEquation(int32_t i) {
  DiffEqEquation* e = current_->EquationAt(i);
  if (!e) return;
  // Kinds 1 and 2 have fixed rows and the general set keeps at least one, so here the expression
  // is blanked and the entry stays.
  if (Kind() == 1 || Kind() == 2 || current_->Count() == 1) {
    e->SetExpression(ExprHandle());
  } else {
    // Curves and field are released before the equation they were computed from is removed.
    if (e->IsValid()) {
      FreeField();
      FreeCurves();
    }
    current_->RemoveAt(i);
  }
  Invalidate(true);
  CopyPositions();
}

bool DiffEqGraphObject::AppendEquation(const ExprHandle& expression) {
  if (current_->Count() >= kMaxEquations) return false;
  current_->AppendExpression(expression);
  Invalidate(true);
  CopyPositions();
  return true;
}

// Invalidates once after the loop, and only if some equation really was selected, so a repeated
// call costs no recalculation.
void DiffEqGraphObject::UnselectAll() {
  bool changed = false;
  for (int32_t i = 0; i < current_->Count(); ++i) {
    DiffEqEquation* e = current_->EquationAt(i);
    if (e && e->Selected()) {
      e->SetSelected(0);
      changed = true;
    }
  }
  if (changed) Invalidate(true);
}

// Compares the value read back from the set, not v, so a choice that the set does not take over
// leaves curves and field alone. SetVertical and SetIndependent work the same way.
void DiffEqGraphObject::SetHorizontal(int32_t v) {
  const int32_t before = current_->Horizontal();
  current_->SetHorizontal(v);
  CopyPositions();
  if (current_->Horizontal() != before) Invalidate(true);
}

void DiffEqGraphObject::SetVertical(int32_t v) {
  const int32_t before = current_->Vertical();
  current_->SetVertical(v);
  CopyPositions();
  if (current_->Vertical() != before) Invalidate(true);
}

void DiffEqGraphObject::SetIndependent(int32_t v) {
  const int32_t before = current_->Independent();
  current_->SetIndependent(v);
  CopyPositions();
  if (current_->Independent() != before) Invalidate(true);
}

void DiffEqGraphObject::SetDirection(int32_t d) {
  if (d == initial_.direction) return;
  initial_.direction = d;
  Invalidate(true);
}

// Only the solution curves depend on this range, so the field is kept and contentChanged_ is not
// raised, unlike in Invalidate(true).
void DiffEqGraphObject::SetRange(const DecimalNumber& t0, const DecimalNumber& a, const DecimalNumber& b) {
  if (!current_->SetRange(t0, a, b)) return;
  FreeCurves();
  redrawPending_ = 1;
  reportErrors_ = 1;
}

// False means out of range; an unchanged value still returns true but does not invalidate.
// SetFieldRows follows the same rule.
bool DiffEqGraphObject::SetFieldColumns(int32_t n) {
  if (n < 1 || n > kMaxGrid) return false;
  if (n != initial_.fieldColumns) {
    initial_.fieldColumns = n;
    Invalidate(true);
  }
  return true;
}

bool DiffEqGraphObject::SetFieldRows(int32_t n) {
  if (n < 1 || n > kMaxGrid) return false;
  if (n != initial_.fieldRows) {
    initial_.fieldRows = n;
    Invalidate(true);
  }
  return true;
}

void DiffEqGraphObject::SetFieldShown(uint8_t on) {
  if (on == initial_.fieldShown) return;
  initial_.fieldShown = on;
  Invalidate(true);
}

void DiffEqGraphObject::SetUnitVectors(uint8_t on) {
  if (on == initial_.unitVectors) return;
  initial_.unitVectors = on;
  Invalidate(true);
}

void DiffEqGraphObject::SetArrows(uint8_t arrows) {
  if (arrows == initial_.arrows) return;
  initial_.arrows = arrows;
  Invalidate(true);
}

void DiffEqGraphObject::SetCachedView(const DecimalNumber& sx, const DecimalNumber& sy, const GeoPoint& origin) {
  cachedScaleX_ = sx;
  cachedScaleY_ = sy;
  cachedOrigin_ = origin;
}

// When the independent variable lies on an axis, the window is the range: with it on the
// horizontal axis and x from -7.7 to 7.7, this gives -7.7. Only otherwise does the set's own range
// count. EffectiveRangeEnd must test in the same order, or start and end could come from different
// places.
DecimalNumber DiffEqGraphObject::EffectiveRangeStart() const {
  const int32_t t = current_->Independent();
  if (t == current_->EffectiveHorizontal()) return xRange.min;
  if (t == current_->EffectiveVertical(true)) return yRange.min;
  return current_->RangeStart();
}

DecimalNumber DiffEqGraphObject::EffectiveRangeEnd() const {
  const int32_t t = current_->Independent();
  if (t == current_->EffectiveHorizontal()) return xRange.max;
  if (t == current_->EffectiveVertical(true)) return yRange.max;
  return current_->RangeEnd();
}

// Detaches all three sets, not just the current one, and drops field and curves so that the next
// Draw computes them anew. It also lets an error be reported again. With content false,
// contentChanged_ keeps its value.
void DiffEqGraphObject::Invalidate(bool content) {
  for (DiffEqEquationSet* set : {static_cast<DiffEqEquationSet*>(firstOrder_.get()),
                                 static_cast<DiffEqEquationSet*>(planeSystem_.get()), general_.get()})
    set->DetachAll();
  FreeField();
  FreeCurves();
  reportErrors_ = 1;
  redrawPending_ = 1;
  if (content) contentChanged_ = 1;
}

void DiffEqGraphObject::FreeCurves() { initial_.FreeCurves(); }

bool DiffEqGraphObject::CanDrawField() const {
  return initial_.fieldShown != 0 && current_ && current_->HasField() && current_->NthValid(0) != nullptr;
}

// Asks for the second valid equation, so a system with only one usable equation does not count.
bool DiffEqGraphObject::HasPlaneSystem() const {
  return current_ && current_->Kind() == 2 && current_->NthValid(1) != nullptr;
}

// ---- figures

GeoFigure* DiffEqGraphObject::Figure(int32_t i) {
  // The index counts every figure not marked deleted, but a figure of another type yields null.
  // For a list of types 17, 5, 20, index 1 gives null and index 2 the last one, so loops must test
  // each result and not stop at null.
  if (i < 0) return nullptr;
  int32_t n = 0;
  for (PtrListNode* node = figures_.FirstRawNode(); node; node = figures_.NextRawNode(node)) {
    GeoFigure* figure = GeoFigureList::FigureAt(node);
    if (!figure || figure->UndoState() == kGeoUndoDeleted) continue;
    if (n++ == i) return IsGraphType(figure->TypeCode()) ? figure : nullptr;
  }
  return nullptr;
}

bool DiffEqGraphObject::FigureUsable(const GeoFigure* figure) {
  if (!figure || !IsGraphType(figure->TypeCode())) return false;
  return static_cast<const GeoGraphFigure*>(figure)->IsDefinitionValid();
}

bool DiffEqGraphObject::AnyFigureUsable() {
  for (int32_t i = 0; i < figures_.Count(); ++i)
    if (FigureUsable(Figure(i))) return true;
  return false;
}

// Reuses the slot of a figure without a name before adding a new one, searching the first ten from
// the top down: 12 figures start at index 9, 3 at index 2, and an empty list skips the loop. An
// unusable figure is refused and the list left as it was.
bool DiffEqGraphObject::AddFigure(GeoFigure* figure) {
  if (!FigureUsable(figure)) return false;
  const ShortRef keep(figure);
  const int32_t count = figures_.Count();
  for (int32_t i = (count < 10 ? count : 10) - 1; i >= 0; --i) {
    GeoFigure* old = Figure(i);
    if (old && old->NameText().ByteLength() == 0) {
      figures_.Replace(old, figure);
      redrawPending_ = 1;
      return true;
    }
  }
  const bool added = figures_.Add(figure);
  redrawPending_ = 1;
  return added;
}

// A tie keeps the earlier figure. nearest may be null, and it is written only when a better figure
// is found, so it is untouched if the result is null.
GeoFigure* DiffEqGraphObject::NearestFigure(const GeoPoint& point, GeoPoint* nearest) {
  GeoFigure* best = nullptr;
  DecimalNumber bestDistance;
  for (int32_t i = 0; i < figures_.Count(); ++i) {
    GeoFigure* figure = Figure(i);
    if (!figure || !figure->IsVisible()) continue;
    const GeoPoint p = static_cast<GeoGraphFigure*>(figure)->NearestPoint(point.x, point.y);
    if (!p.IsFinite()) continue;
    const DecimalNumber d = GeoPointDistance(point, p);
    if (!best || d < bestDistance) {
      best = figure;
      bestDistance = d;
      if (nearest) *nearest = p;
    }
  }
  return best;
}

// ---- drawing

void DiffEqGraphObject::Draw(GeoViewTransform& view) {
  // Draws in layers: axes and figures first, then the direction field, the axes once more over it,
  // and the solution curves on top. errorCode_ links the steps, since an error in the field skips
  // the curves; it is reported at the end and cleared.
  UiScreen* screen = UiGetScreen();
  if (axesView_) {
    if (screen) screen->BeginDraw(view.Target());
    if (screen && view.Target()) screen->Invalidate(view.TargetRect());
    for (int32_t i = 0; i < figures_.Count(); ++i) {
      GeoFigure* figure = Figure(i);
      // Figures whose definition is not valid are hidden before the axes view, which shares the
      // list, draws them.
      if (figure && !FigureUsable(figure)) figure->SetAttributeBits(kGeoAttrVisible, false);
    }
    // The axes view has to take over this object's present window before it draws.
    axesView_->Assign(*this);
    {
      const AngleOverrideScope angle;
      axesView_->Draw(view);
      axesView_->DrawCurve(view);
    }
    if (screen) screen->EndDraw();
  }
  errorCode_ = 0;
  // A plane system needs both of its equations for a field; the other kinds need only one valid
  // equation.
  if (CanDrawField() && (Kind() != 2 || HasPlaneSystem())) {
    DrawField(view);
    // The field's arrows would run through the axes' numbers: their boxes are cleared and the
    // axes drawn over again, so that every number stands on a clear ground.
    if (axesView_ && screen && view.Target()) {
      screen->BeginDraw(view.Target());
      for (UiRect box : AxisLabelBoxes(view)) {
        box.Inflate(1);
        screen->Invalidate(box);
        screen->Rectangle(view.Target(), box, Brush{view.Target()->colours[0], view.Target()->colours[0], Brush::kFill},
                          1, kUiReplace);
      }
      const AngleOverrideScope angle;
      axesView_->Draw(view);
      screen->EndDraw();
    }
  }
  if (errorCode_ == 0) {
    SysBeginBusy();
    SyncListKind();
    if (screen) screen->BeginDraw(view.Target());
    // The first condition whose curve sets an error ends the loop, so one failure is not repeated
    // for every curve.
    for (int32_t i = 0; i < initial_.Count() && errorCode_ == 0; ++i)
      if (DiffEqInitialCondition* c = initial_.Condition(i)) DrawCurve(view, *c);
    if (screen) screen->EndDraw();
  }
  redrawPending_ = 0;
  contentChanged_ = 0;
  SysEndBusy();
  if (errorCode_ != 0) {
    const int message = SysErrorMessageId(errorCode_);
    // Error 1 goes to the status line at each draw. Other errors raise a notice only once, until a
    // change sets reportErrors_ again; otherwise every repaint would bring the notice back.
    if (errorCode_ == 1) {
      ShowStatus(MsgGetText(message));
    } else if (reportErrors_) {
      PostNotice3888(static_cast<uint16_t>(message));
      reportErrors_ = 0;
    }
    errorCode_ = 0;
  }
}

// Finds the boxes that Draw clears before the second axes pass. They must agree with where the
// axes view puts its numbers, so a change to its tick walk or label placing has to be made here
// too. Empty when axes or tick labels are off.
std::vector<UiRect> DiffEqGraphObject::AxisLabelBoxes(GeoViewTransform& view) const {
  std::vector<UiRect> boxes;
  if (!axesView_ || !(axesView_->flags & kGeoViewAxes) || !(axesView_->flags & kGeoViewTickLabels)) return boxes;
  const GeoRect v = view.View();
  const DecimalNumber zero;
  // The labelled ticks of one axis: the outermost on each side of 0 when the axis crosses
  // 0, else the first and the last; the same walk as the axes view's, bounded alike.
  constexpr int32_t kMaxTicks = 200;
  // With limits -3.8 and 3.8 and step 1, the walks stop at 3 and -3, and those two are returned. A
  // tick exactly on the limit that a walk runs towards is left out.
  const auto outermost = [&](const DecimalNumber& lo, const DecimalNumber& hi, const DecimalNumber& step) {
    std::vector<DecimalNumber> out;
    // A zero or negative step would never bring the walk to its end.
    if (!(step > zero)) return out;
    const auto walk = [&](DecimalNumber v0, const DecimalNumber& by, bool up, const DecimalNumber& end) {
      DecimalNumber drawn = v0, at = v0;
      bool any = false;
      for (int32_t n = 0; n < kMaxTicks && (up ? at < end : at > end); ++n) {
        drawn = at;
        any = true;
        const DecimalNumber next = at + by;
        // If the step is too small to change the value at the number's precision, the walk ends
        // here and does not repeat one tick up to the bound.
        if (up ? !(next > at) : !(next < at)) break;
        at = next;
      }
      // The tick at 0 gets no box, as the walk that starts from a first tick of 0 shows.
      if (any && !(drawn == zero)) out.push_back(drawn);
    };
    if (lo < zero && zero < hi) {
      walk(step, step, true, hi);
      walk(step.UnaryMinus(), step.UnaryMinus(), false, lo);
    } else {
      // First multiple of the step at or above lo: for lo = 2.5 and step 2, the ceiling of 1.25 is
      // 2, so it is 4. With hi = 9 the walk then ends at 8, giving 4 and 8.
      const DecimalNumber first = step * DecCeil(lo / step);
      if (!(first == zero) && GeoIsFiniteValue(first)) out.push_back(first);
      walk(first, step, true, hi);
    }
    return out;
  };
  // Turns a distance of 3 on the screen into the view's units: at a scale of 20 the label's anchor
  // lies at -0.15.
  const DecimalNumber tx = DecimalNumber(-3) / view.ScaleX();
  const DecimalNumber ty = DecimalNumber(-3) / view.ScaleY();
  for (const DecimalNumber& y : outermost(v.ymin, v.ymax, axesView_->yScale)) {
    GeoPoint p;
    p.SetXY(tx, y);
    const UiRect box = view.LabelBox(p, MbString::FromNumber(y).Text(), kGeoLabelLeft, 1);
    if (!box.IsEmpty()) boxes.push_back(box);
  }
  for (const DecimalNumber& x : outermost(v.xmin, v.xmax, axesView_->xScale)) {
    GeoPoint p;
    p.SetXY(x, ty);
    const UiRect box = view.LabelBox(p, MbString::FromNumber(x).Text(), kGeoLabelBelow, 1);
    if (!box.IsEmpty()) boxes.push_back(box);
  }
  return boxes;
}

void DiffEqGraphObject::Refresh(GeoViewTransform& view) {
  SyncListKind();
  ApplyToCanvas(view);
  Draw(view);
}

// Does nothing unless the active window is the graph window, so a late message cannot land in
// another window's status line.
void DiffEqGraphObject::ShowStatus(const char* text) {
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return;
  AppWindow* active = frame->Active();
  if (!active || active->type != kGraphWindowNumber) return;
  if (auto* bar = dynamic_cast<AppStatusBar*>(active->StatusLine())) {
    // A text takes the bar's text mode; none gives the set-up's fields back.
    if (!text || !*text) {
      bar->LeaveTextMode();
      return;
    }
    bar->EnterTextMode();
    bar->SetItemText(AppStatusBar::kTextField, text);
    bar->RepaintNow();
    return;
  }
  // Reached only when the window's line is not an AppStatusBar; null text is shown as empty.
  if (UiStatusLine* line = frame->ActiveStatusLine()) line->SetItemText(1, text ? text : "");
}

// ---- choice lists

UiObject* DiffEqGraphObject::VariableChoice(int32_t selected, int32_t n) {
  // In these kinds the variable on the axis is fixed, so its name is shown on a plain button and
  // there is no list.
  if (Kind() == 1 || Kind() == 2) {
    const MbString name = current_->VariableName(selected);
    return new UiTextButton(0, 0, name.Text(), 0, 24609);
  }
  // Folded to one row until tapped, five lines high when open: two lists standing open at that
  // height, with the direction and independent rows and the start fields above them, ran past the
  // bottom of the View Window's Solutions page and over its buttons.
  const int32_t height = 5 * UiFontHeight(6) + 12;
  auto* list = new UiDropDownList(UiRect::Of(0, 0, 60, height), 0, 2);
  list->SetScrollMode(kUiScrollVerticalAuto);
  int shown = 0, current = -1;
  for (int32_t i = 0; i <= 12; ++i) {
    // Of the variables 0 to 2 only n is offered, and 3 to 12 all are, so list positions and
    // variable numbers differ. With n = 1 the entries are 1, 3, 4 and so on, and selected = 4
    // stands at position 2. A selected variable that was left out keeps current at -1.
    if (i <= 2 && i != n) continue;
    const MbString name = current_->VariableName(i);
    // The button id is the variable number plus 1, which leaves 0 free; IndependentChoice numbers
    // t and x the same way.
    list->AddToEnd(new UiTextButton(0, 0, name.Text(), static_cast<uint16_t>(i + 1), 41025), false);
    if (i == selected) current = shown;
    ++shown;
  }
  list->SelectIndex(current);
  return list;
}

UiObject* DiffEqGraphObject::IndependentChoice(int32_t selected) {
  if (Kind() == 2) {
    const MbString name = current_->IndependentName();
    return new UiTextButton(0, 0, name.Text(), 0, 24641);
  }
  auto* list = new UiItemList(UiRect::Of(0, 0, 60, 20), 0, 0);
  auto* t = new UiTextButton(0, 0, "t", 1, 41025);
  auto* x = new UiTextButton(0, 0, "x", 2, 41025);
  list->AddToEnd(t, false);
  list->AddToEnd(x, false);
  list->SetCurrent(selected == 1 ? x : t);
  return list;
}

// ---- settings record

void DiffEqSettingsRecord::Fill(DiffEqGraphObject& object) {
  DiffEqEquationSet* set = object.CurrentSet();
  kind = object.Kind();
  // The limits are rounded on copies, so opening the dialog does not change the object's own
  // window.
  GeoRange x = object.xRange;
  GeoRange y = object.yRange;
  x.RoundBoth(7);
  y.RoundBoth(7);
  xMin = x.min;
  xMax = x.max;
  yMin = y.min;
  yMax = y.max;
  t0 = set->T0();
  // These are the effective limits: with the independent variable on an axis, the record holds the
  // window's limits in place of the set's range.
  rangeStart = object.EffectiveRangeStart();
  rangeEnd = object.EffectiveRangeEnd();
  arrows = object.Arrows();
  unitVectors = object.UnitVectors();
  fieldShown = object.FieldShown();
  grid = object.FieldColumns();
  direction = object.Direction();
  independent = set->Independent();
  horizontal = set->EffectiveHorizontal();
  vertical = set->EffectiveVertical(true);
}

void DiffEqSettingsRecord::Apply(DiffEqGraphObject& object) const {
  DiffEqEquationSet* set = object.CurrentSet();
  // Limits entered the wrong way round are swapped: xMin = 5 and xMax = -5 give a window from -5
  // to 5.
  const DecimalNumber x0 = xMax < xMin ? xMax : xMin;
  const DecimalNumber x1 = xMax < xMin ? xMin : xMax;
  const DecimalNumber y0 = yMax < yMin ? yMax : yMin;
  const DecimalNumber y1 = yMax < yMin ? yMin : yMax;
  if (x0 != object.xRange.min || x1 != object.xRange.max) {
    object.SetXRange(x0, x1);
    object.Invalidate(true);
  }
  if (y0 != object.yRange.min || y1 != object.yRange.max) {
    object.SetYRange(y0, y1);
    object.Invalidate(true);
  }
  // A value outside 0 to 4 falls back to 0 before the cast to a byte could wrap it; unitVectors is
  // held to 0 or 1 likewise.
  object.SetArrows(static_cast<uint8_t>(arrows >= 5 || arrows < 0 ? 0 : arrows));
  object.SetUnitVectors(static_cast<uint8_t>(unitVectors >= 2 || unitVectors < 0 ? 0 : unitVectors));
  object.SetFieldShown(static_cast<uint8_t>(fieldShown != 0));
  // One number sets both columns and rows; a value outside 1 to kMaxGrid leaves the grid as it is.
  if (grid >= 1 && grid <= DiffEqGraphObject::kMaxGrid) {
    if (grid != object.FieldColumns()) object.SetFieldColumns(grid);
    if (grid != object.FieldRows()) object.SetFieldRows(grid);
  }
  if (direction != object.Direction()) object.SetDirection(direction);
  if (independent != set->Independent()) object.SetIndependent(independent);
  object.SetHorizontal(horizontal);
  object.SetVertical(vertical);
  // Comes last because it asks which variables are on the axes after the setters above. The
  // entered range counts only if the independent variable is on neither axis; otherwise the window
  // decides, and kind 1 takes no range from here.
  if (object.Kind() != 1 && independent != set->EffectiveHorizontal() && independent != set->EffectiveVertical(true))
    object.SetRange(t0, rangeStart, rangeEnd);
}
