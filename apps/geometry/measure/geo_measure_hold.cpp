// Holding measured values: the typed texts (numbers, angles, pairs,
// equations), the constraints that hold a value, the pinned definitions, the
// renaming, and the action views and follow-ups that go through the window.
#include <cmath>
#include <new>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/document/geo_figure_store.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_expr_function.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/figures/geo_shape_from_text.h"
#include "apps/geometry/figures/geo_transform_figures.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/math/geo_angle.h"
#include "apps/geometry/math/geo_line.h"
#include "apps/geometry/math/geo_range.h"
#include "apps/geometry/math/geo_transform.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_handle.h"
#include "math2d/nodes/text_node.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kMsgInvalidFunction = 1667;
// Typed texts longer than this are refused before anything reads them.
constexpr int32_t kMaxTypedBytes = 512;

// The outcome of the conversion is not looked at, so this is only for literals known to be well
// formed.
DecimalNumber Num(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}
const DecimalNumber& Pi() {
  // Converted once, on first use, and then shared by reference.
  static const DecimalNumber pi = Num("3.14159265358979");
  return pi;
}

GeoPoint Pt(const DecimalNumber& x, const DecimalNumber& y) {
  GeoPoint p;
  p.SetXY(x, y);
  return p;
}

void ShowError(int message) {
  if (GeoMeasureHost* host = GeoCurrentMeasureHost()) host->ShowError(MbString(MsgGetText(message)));
}

// The engine's angle unit set from the evaluation unit for as long as this lives.
class EvaluationUnitScope {
 public:
  EvaluationUnitScope() : saved_(CasGetAngleUnit()) {
    const int unit = StupGetEffectiveAngleUnitB();
    // Units 0 and 2 pass through and every other value becomes 1. The unit that was in force
    // before is put back by the destructor, on early returns too.
    CasSetAngleUnit(unit == 0 || unit == 2 ? unit : 1);
  }
  ~EvaluationUnitScope() { CasSetAngleUnit(saved_); }
  EvaluationUnitScope(const EvaluationUnitScope&) = delete;
  EvaluationUnitScope& operator=(const EvaluationUnitScope&) = delete;

 private:
  int saved_;
};

// The length counts bytes, not characters, so a text with multi-byte characters reaches the limit
// sooner. An empty text is refused as well.
bool Bounded(const MbString& text) { return text.ByteLength() > 0 && text.ByteLength() <= kMaxTypedBytes; }

// Both ends of a two-point figure.
GeoFigure* FirstEnd(GeoFigure* f) {
  // The cast gives null for a null figure and for one that is not defined by two points, so
  // callers need only test the result.
  auto* s = dynamic_cast<GeoTwoPointFigure*>(f);
  return s ? static_cast<GeoFigure*>(s->FirstPoint()) : nullptr;
}
GeoFigure* SecondEnd(GeoFigure* f) {
  auto* s = dynamic_cast<GeoTwoPointFigure*>(f);
  return s ? static_cast<GeoFigure*>(s->SecondPoint()) : nullptr;
}

// A figure read from a typed equation (held by the caller's reference).
ShortRef ReadEquation(const MbString& text) {
  if (!Bounded(text)) return ShortRef();
  // Declared before spec, so the evaluation unit is already in force when the equation is parsed
  // and stays so until the figure has been made.
  const EvaluationUnitScope unit;
  const GeoShapeSpec spec(text, 0, 1);
  return ShortRef(spec.MakeFigure());
}

// The pin protocol's end: the update decides; on failure restore() puts the
// old definition back where the kind keeps it.
template <typename Restore>
bool PinAndUpdate(GeoFigureStore& store, GeoFigure* f, Restore restore) {
  // The caller has already written the new definition into f. This marks it as measured and lets
  // the update judge it, so the caller must have saved the old definition beforehand if restore()
  // is to bring it back.
  f->SetFlagBits(kGeoFlagMeasured, true);
  if (f->TypeCode() == 7) f->SetFlagBits(kGeoFlagFree, false);
  f->MarkDirty();
  store.MarkDirty();
  if (store.Update() != 0) {
    // The old definition goes back before the second update, so that figures depending on f are
    // recomputed from it and not from the refused one.
    restore();
    f->SetFlagBits(kGeoFlagMeasured, false);
    f->MarkDirty();
    store.MarkDirty();
    store.Update();
    return false;
  }
  // Reached only after a successful update, so a refused definition is never saved as the curve's
  // geometry.
  if (GeoCurveFigure* c = f->AsCurve()) c->SaveGeometry();
  return true;
}

// The text reads as an expression that a graph can take.
bool GeoFunctionTextValid(const MbString& text) {
  if (!Bounded(text)) return false;
  int code = 0;
  const ExprHandle h(text, &code, 1, 0, 0);
  // The parse code is tested first, so the expression test only sees a text that was read without
  // error.
  return code == 0 && GeoIsFunctionExpressionValid(h);
}

// The expression as the curve would take it passes the validity test: the
// text is read the way the curve reads it, into a figure of its class that
// nothing holds. The text the curve prints, which a saved document keeps,
// must read again: "x(" reads as a call and prints as "x()", which does not,
// and a document holding it would not open.
bool CurveTextValid(uint32_t typeCode, const MbString& text) {
  if (!GeoFunctionTextValid(text)) return false;
  // Code 19 is tried on a polar probe and every other code on a function probe. The real curve is
  // not touched, so a refused text leaves it unchanged.
  if (typeCode == 19) {
    auto* probe = new (std::nothrow) GeoPolarFigure();
    // The reference is taken before anything can fail, so each return below frees the probe.
    const ShortRef keep(probe);
    if (!probe) return false;
    probe->SetExpressionText(text);
    return probe->IsDefinitionValid() && GeoFunctionTextValid(probe->ExpressionText());
  }
  auto* probe = new (std::nothrow) GeoFunctionFigure();
  const ShortRef keep(probe);
  if (!probe) return false;
  probe->SetExpressionText(text);
  return probe->IsDefinitionValid() && GeoFunctionTextValid(probe->ExpressionText());
}

bool ParametricTextValid(const GeoParametricFigure& curve, const MbString& x, const MbString& y) {
  if (!GeoFunctionTextValid(x) || !GeoFunctionTextValid(y)) return false;
  auto* probe = new (std::nothrow) GeoParametricFigure();
  const ShortRef keep(probe);
  if (!probe) return false;
  // The probe gets the parameter range of the real curve, so the definition is judged as it would
  // be stored.
  probe->SetDefinitionText(x, y, curve.ParamRange());
  return probe->IsDefinitionValid() && GeoFunctionTextValid(probe->XText()) && GeoFunctionTextValid(probe->YText());
}

bool Pinned(const GeoFigure* f) { return f && (f->Flags() & kGeoFlagMeasured) != 0; }

// A line's new record from a typed equation, turned to keep its direction.
bool ApplyLineEquation(GeoFigureStore& store, GeoFigure* f, const MbString& text) {
  GeoCurveFigure* line = f ? f->AsCurve() : nullptr;
  if (!line) return false;
  const ShortRef read = ReadEquation(text);
  const auto* parsed = static_cast<GeoFigure*>(read.Get());
  // Only a text that reads as a line (6) is taken; a circle or a conic typed for a line is refused
  // before the line changes.
  if (!parsed || parsed->TypeCode() != 6) return false;
  GeoLine l = parsed->GetLine();
  // Negating the whole record keeps the same points and reverses the direction: x - y + 1 = 0 and
  // -x + y - 1 = 0 are one line. Without this, typing an equation could turn the line round under
  // the figures that use its direction.
  if (GeoPointDot(parsed->GetDirection(), f->GetDirection()).IsNegative()) l = l.Negated();
  line->SetLineValue(l.n.x, l.n.y, l.c);
  // A line that cannot take its new record keeps it, unpinned.
  return PinAndUpdate(store, f, [] {});
}

// The unit direction of a typed slope, turned to the current direction.
bool SlopeDirection(const GeoFigure* f, const MbString& text, GeoPoint* out) {
  *out = Pt(DecimalNumber(1), DecimalNumber(0));
  // The two fixed texts give the vertical directions (0, 1) and (0, -1). No finite slope can
  // express these, so they are matched before the number is parsed, and they are not turned to the
  // current direction.
  if (text == MbString("\xEE\x05")) {
    *out = Pt(DecimalNumber(0), DecimalNumber(1));
    return true;
  }
  if (text == MbString("-\xEE\x05")) {
    *out = Pt(DecimalNumber(0), DecimalNumber(-1));
    return true;
  }
  DecimalNumber m;
  if (!GeoParseTypedNumber(text, &m)) return false;
  // The direction of slope m is (1, m) scaled to length 1. For m = 0.75 the length is 1.25, giving
  // (0.8, 0.6). The length is at least 1, so the division is always defined.
  GeoPoint d = Pt(DecimalNumber(1), m);
  const DecimalNumber length = d.Length();
  d = Pt(DecimalNumber(1) / length, m / length);
  // A slope does not say which way the figure runs. If it now points along (-1, 0), the dot
  // product with (0.8, 0.6) is -0.8 and the result becomes (-0.8, -0.6), so the figure does not
  // flip.
  if (f && GeoPointDot(d, f->GetDirection()).IsNegative()) d = Pt(d.x.UnaryMinus(), d.y.UnaryMinus());
  *out = d;
  return true;
}

// Constraint 34 of a line-like figure for the slope and direction views.
GeoFigure* DirectionConstraint(GeoFigure* f, MeasureView view, const MbString* text) {
  if (!f) return nullptr;
  // This default direction serves the lookups that pass no text; a typed text replaces it below or
  // the constraint is refused.
  GeoPoint d = Pt(DecimalNumber(1), DecimalNumber(0));
  if (text && view == kDirectionView) {
    DecimalNumber theta;
    if (!GeoParseTypedAngle(*text, &theta)) return nullptr;
    // The angle is already converted from the display unit. In degrees a typed 90 becomes half of
    // pi and gives the direction (0, 1).
    d = Pt(DecCos(theta), DecSin(theta));
  } else if (text && view == kSlopeView) {
    if (!SlopeDirection(f, *text, &d)) return nullptr;
  }
  return new (std::nothrow) GeoRelation34(f, d);
}

// Constraint 29 between two figures with a typed distance (0 with no text).
GeoFigure* DistanceConstraint(GeoFigure* a, GeoFigure* b, const MbString* text, bool signTest) {
  if (!a || !b) return nullptr;
  DecimalNumber value(0);
  if (text) {
    if (!GeoParseTypedNumber(*text, &value)) return nullptr;
    // With signTest a typed -3 makes no constraint. Without it the -3 reaches the constraint with
    // its sign, for the pairs whose distance may be signed.
    if (signTest && value.IsNegative()) return nullptr;
  }
  return new (std::nothrow) GeoRelation29(a, b, value);
}

bool RenameFigure(GeoFigure* f, const MbString& text, bool showName) {
  // Unlike the number and equation readers, this accepts an empty text, which empties the label.
  // Only the upper limit applies.
  if (!f || text.ByteLength() > kMaxTypedBytes) return false;
  f->SetLabel(text);
  if (showName) f->SetAttributeBits(kGeoAttrLabelShown, true);
  f->MarkDirty();
  return true;
}

bool SetCaption(GeoFigure* f, const MbString& text) {
  auto* box = dynamic_cast<GeoTextBox*>(f);
  // An empty caption is allowed here too; a figure that is not a text box is refused.
  if (!box || text.ByteLength() > kMaxTypedBytes) return false;
  box->SetText(text);
  box->SetChanged(1);
  return true;
}

}  // namespace

// ---- typed texts --------------------------------------------------------------------------

bool GeoParseTypedNumber(const MbString& text, DecimalNumber* out) {
  if (!Bounded(text)) return false;
  DecimalNumber x;
  {
    // The inner block puts the angle unit back as soon as the text has been read, before the value
    // is judged.
    const EvaluationUnitScope unit;
    x.AssignFromText(text);
  }
  // The caller's number is written only after this test, so a refused text leaves it as it was.
  if (!x.IsBelowLimit()) return false;
  *out = x;
  return true;
}

bool GeoParseTypedAngle(const MbString& text, DecimalNumber* out) {
  DecimalNumber a;
  if (!GeoParseTypedNumber(text, &a)) return false;
  const DecimalNumber r = GeoAngleFromDisplayUnit(a);
  // The limit is tested again because callers work with the converted value, not with the typed
  // one.
  if (!r.IsBelowLimit()) return false;
  *out = r;
  return true;
}

bool GeoSplitPairText(const MbString& text, MbString* first, MbString* second) {
  if (!Bounded(text)) return false;
  const char* s = text.Text();
  const int32_t n = text.ByteLength();
  int32_t open = -1;
  char close = ']';
  // A square bracket anywhere takes precedence over a round one, which is looked for only when
  // there is none. So "[f(1),2]" splits into "f(1)" and "2" instead of starting at the inner
  // parenthesis.
  for (int32_t i = 0; i < n; ++i) {
    if (s[i] == '[') {
      open = i;
      break;
    }
  }
  if (open < 0) {
    close = ')';
    for (int32_t i = 0; i < n; ++i) {
      if (s[i] == '(') {
        open = i;
        break;
      }
    }
  }
  // The matching closer must be the very last byte, so a trailing space refuses the text. What
  // stands before the opener is ignored: "v=(3,4)" gives "3" and "4".
  if (open < 0 || s[n - 1] != close) return false;
  int32_t comma = -1;
  // The first comma after the opener divides the text and later ones stay in the second part:
  // "(1,2,3)" gives "1" and "2,3". Reading the parts as numbers or expressions is left to the
  // caller.
  for (int32_t i = open + 1; i < n - 1; ++i) {
    if (s[i] == ',') {
      comma = i;
      break;
    }
  }
  if (comma < 0) return false;
  *first = MbString(std::string(s + open + 1, s + comma).c_str());
  *second = MbString(std::string(s + comma + 1, s + n - 1).c_str());
  // For a text such as "(,2)" the outputs have been written by now although the answer is false,
  // so callers may use them only on true.
  return !first->IsEmpty() && !second->IsEmpty();
}

bool GeoParsePairText(const MbString& text, GeoPoint* out) {
  MbString a, b;
  DecimalNumber x, y;
  if (!GeoSplitPairText(text, &a, &b)) return false;
  // Each part must pass the limits of a typed number by itself, and the point is written only when
  // both do.
  if (!GeoParseTypedNumber(a, &x) || !GeoParseTypedNumber(b, &y)) return false;
  *out = Pt(x, y);
  return true;
}

// ---- kinds that hold nothing --------------------------------------------------------------

bool EmptyMeasure::Apply(GeoFigureStore& /*store*/, const MbString& /*text*/) {
  // This kind and the three below refuse each typed text here, without building a constraint or
  // touching the store.
  SetApplied(false);
  return false;
}
bool TotalAreaMeasure::Apply(GeoFigureStore& /*store*/, const MbString& /*text*/) {
  SetApplied(false);
  return false;
}
bool PolygonMeasure::Apply(GeoFigureStore& /*store*/, const MbString& /*text*/) {
  SetApplied(false);
  return false;
}
bool CircleConicMeasure::Apply(GeoFigureStore& /*store*/, const MbString& /*text*/) {
  SetApplied(false);
  return false;
}

// ---- segments and vectors ------------------------------------------------------------------

GeoFigure* SegmentMeasure::CreateConstraint(const MbString* text) {
  GeoFigure* f = First();
  switch (View()) {
    case kLengthView:
      // The length is held as a distance between the two end points, not on the segment itself. A
      // figure without two end points gives null ends and so no constraint.
      return DistanceConstraint(FirstEnd(f), SecondEnd(f), text, true);
    case kSlopeView:
    case kDirectionView:
      return DirectionConstraint(f, View(), text);
    default:
      // A null constraint makes the base Apply fail and the base IsApplied answer false, so views
      // not listed here cannot hold a value.
      return nullptr;
  }
}

bool SegmentMeasure::Apply(GeoFigureStore& store, const MbString& text) {
  // A name is written straight to the figure. No constraint is made and no update runs, so it
  // cannot fail on the geometry.
  if (View() == kNameView) {
    const bool named = RenameFigure(First(), text, true);
    SetApplied(named);
    return named;
  }
  // This is the code of the measurement, not of the measured figure. The equation is held by a
  // flag on the line instead of a constraint, so the three methods here must test the same
  // condition.
  if (View() == kEquationView && TypeCode() == 1) {
    const bool ok = ApplyLineEquation(store, First(), text);
    SetApplied(ok);
    return ok;
  }
  return GeoMeasure::Apply(store, text);
}

void SegmentMeasure::Release(GeoFigureStore& store) {
  if (View() == kNameView) return;
  if (View() == kEquationView && TypeCode() == 1) {
    // Clearing the flag is the whole release: the figure keeps its present definition and becomes
    // free to change again. The store is only marked dirty, and the update is left to the caller.
    if (First()) First()->SetFlagBits(kGeoFlagMeasured, false);
    store.MarkDirty();
    return;
  }
  GeoMeasure::Release(store);
}

bool SegmentMeasure::IsApplied(GeoFigureStore& store) {
  if (View() == kEquationView && TypeCode() == 1) {
    SetApplied(Pinned(First()));
    return Applied();
  }
  return GeoMeasureOne::IsApplied(store);
}

GeoFigure* VectorMeasure::CreateConstraint(const MbString* text) {
  if (View() != kEquationView) return SegmentMeasure::CreateConstraint(text);
  GeoFigure* f = First();
  GeoPoint pair = Pt(DecimalNumber(0), DecimalNumber(0));
  // With no text the pair stays (0, 0), which is enough for a lookup. A text that does not split
  // into two numbers makes no constraint.
  if (text && !GeoParsePairText(*text, &pair)) return nullptr;
  if (!FirstEnd(f) || !SecondEnd(f)) return nullptr;
  return new (std::nothrow) GeoRelation48(FirstEnd(f), SecondEnd(f), pair);
}

bool VectorMeasure::Apply(GeoFigureStore& store, const MbString& text) {
  // Goes to the root directly, because for a vector the equation is a pair of components held by a
  // constraint and not a line equation held by a flag.
  if (View() == kEquationView) return GeoMeasure::Apply(store, text);
  return SegmentMeasure::Apply(store, text);
}

void VectorMeasure::Release(GeoFigureStore& store) {
  if (View() == kEquationView) {
    GeoMeasure::Release(store);
    return;
  }
  SegmentMeasure::Release(store);
}

bool VectorMeasure::IsApplied(GeoFigureStore& store) {
  if (View() == kEquationView) return GeoMeasure::IsApplied(store);
  return SegmentMeasure::IsApplied(store);
}

// ---- lines ---------------------------------------------------------------------------------

GeoFigure* LineMeasure::CreateConstraint(const MbString* text) {
  // A line has no ends to measure between, so only its direction can be held by a constraint; its
  // equation is pinned in Apply.
  if (View() != kSlopeView && View() != kDirectionView) return nullptr;
  return DirectionConstraint(First(), View(), text);
}

bool LineMeasure::Apply(GeoFigureStore& store, const MbString& text) {
  if (View() == kNameView) {
    const bool named = RenameFigure(First(), text, true);
    SetApplied(named);
    return named;
  }
  if (View() == kEquationView) {
    // Success means that the line took the new record and the update accepted it with the flag
    // set; Release then only has to clear that flag.
    const bool ok = ApplyLineEquation(store, First(), text);
    SetApplied(ok);
    return ok;
  }
  return GeoMeasure::Apply(store, text);
}

void LineMeasure::Release(GeoFigureStore& store) {
  if (View() == kNameView) return;
  if (View() == kEquationView) {
    if (First()) First()->SetFlagBits(kGeoFlagMeasured, false);
    store.MarkDirty();
    return;
  }
  GeoMeasure::Release(store);
}

bool LineMeasure::IsApplied(GeoFigureStore& store) {
  if (View() == kEquationView) {
    SetApplied(Pinned(First()));
    return Applied();
  }
  return GeoMeasureOne::IsApplied(store);
}

// ---- circles -------------------------------------------------------------------------------

namespace {

bool IsArc(const GeoFigure* f) { return f && f->TypeCode() == 1; }

// The radius a typed radius, circumference or area gives; false when the
// number is refused or not above 0.
bool RadiusFromTyped(const GeoFigure* f, MeasureView view, const MbString& text, DecimalNumber* r) {
  DecimalNumber x;
  // Written as not above 0, so zero is refused along with negative numbers before any division or
  // root.
  if (!GeoParseTypedNumber(text, &x) || !(x > DecimalNumber(0))) return false;
  DecimalNumber share(1);
  // The share is the part of the full turn that the arc covers: a sweep of pi gives 0.5, and a
  // full circle keeps 1.
  if (const auto* arc = dynamic_cast<const GeoArcFigure*>(f)) share = arc->Sweep() / (Pi() * DecimalNumber(2));
  if (!(share > DecimalNumber(0))) return false;
  DecimalNumber value = x;
  // The typed length is first scaled up to the full circle. With a share of 0.5 a length of 6.283
  // becomes 12.566, and dividing by 2 pi gives a radius of 2.
  if (view == kPerimeterView) value = (x / share) / (Pi() * DecimalNumber(2));
  // An area works the same way: 12.566 on a full circle divided by pi is 4, whose root gives a
  // radius of 2.
  if (view == kAreaView) value = DecSqrt((x / share) / Pi());
  // Tested again after the conversion, because a small share can push an accepted number beyond
  // the limit.
  if (!value.IsBelowLimit() || !(value > DecimalNumber(0))) return false;
  *r = value;
  return true;
}

bool SizeView(MeasureView v) { return v == kRadiusView || v == kPerimeterView || v == kAreaView; }

}  // namespace

GeoFigure* CircleMeasure::CreateConstraint(const MbString* text) {
  GeoFigure* f = First();
  if (!f || !SizeView(View())) return nullptr;
  // A lookup without text uses the present radius, so it needs no valid input.
  DecimalNumber r = f->GetNumber();
  if (text && !RadiusFromTyped(f, View(), *text, &r)) return nullptr;
  return new (std::nothrow) GeoRelation36(f, r);
}

bool CircleMeasure::Apply(GeoFigureStore& store, const MbString& text) {
  GeoFigure* f = First();
  if (!f) return false;
  if (View() == kNameView) {
    const bool named = RenameFigure(f, text, false);
    SetApplied(named);
    return named;
  }
  if (SizeView(View())) {
    // For an arc only the radius can be held; a typed arc length or area is refused.
    if (IsArc(f) && View() != kRadiusView) {
      SetApplied(false);
      return false;
    }
    // A radius that is already held is not changed: the new text is ignored and the answer is
    // true. Release must come first for another value to take effect.
    if ((f->Attributes() & kGeoAttrConstrained) != 0) {
      SetApplied(true);
      return true;
    }
    DecimalNumber r;
    if (!RadiusFromTyped(f, View(), text, &r)) {
      SetApplied(false);
      return false;
    }
    // Read before SetRadius overwrites it, since the failure path needs it to put the figure back.
    const DecimalNumber old = f->GetNumber();
    store.SetRadius(f, r);
    if (store.Update() != 0) {
      // The old radius and the cleared attribute must both be in place before the second update,
      // or it would again try to hold the refused value.
      if (GeoCurveFigure* c = f->AsCurve()) c->SetCChecked(old);
      f->SetAttributeBits(kGeoAttrConstrained, false);
      store.MarkDirty();
      store.Update();
      SetApplied(false);
      return false;
    }
    SetApplied(true);
    return true;
  }
  if (View() == kEquationView) {
    const ShortRef read = ReadEquation(text);
    const auto* parsed = static_cast<GeoFigure*>(read.Get());
    GeoCurveFigure* c = f->AsCurve();
    // Only a full circle (4) read from the equation is accepted, and it is checked before the
    // present record changes.
    if (!parsed || parsed->TypeCode() != 4 || !c) {
      SetApplied(false);
      return false;
    }
    const GeoCircle old = f->GetCurveRecord();
    const GeoCircle now = parsed->GetCurveRecord();
    c->SetCircleValue(now.centre.x, now.centre.y, now.radius);
    // The old record is captured by value, because restore runs after the figure has been
    // overwritten.
    const bool ok = PinAndUpdate(store, f, [c, old] { c->SetCircleValue(old.centre.x, old.centre.y, old.radius); });
    SetApplied(ok);
    return ok;
  }
  // The remaining views have no constraint, so the root refuses the text and clears the applied
  // state.
  return GeoMeasure::Apply(store, text);
}

void CircleMeasure::Release(GeoFigureStore& store) {
  GeoFigure* f = First();
  if (!f || View() == kNameView) return;
  if (SizeView(View())) {
    // The radius hold is an attribute of the figure itself, so there is no constraint to look up
    // in the store.
    f->SetAttributeBits(kGeoAttrConstrained, false);
    store.MarkDirty();
    SetApplied(false);
    return;
  }
  if (View() == kEquationView) {
    f->SetFlagBits(kGeoFlagMeasured, false);
    store.MarkDirty();
  }
}

bool CircleMeasure::IsApplied(GeoFigureStore& /*store*/) {
  const GeoFigure* f = First();
  bool held = false;
  if (f && SizeView(View())) {
    // Mirrors Apply: an arc whose radius is held shows as held in the radius view, but not in the
    // length or area view.
    held = !(IsArc(f) && View() != kRadiusView) && (f->Attributes() & kGeoAttrConstrained) != 0;
  } else if (f && View() == kEquationView) {
    held = Pinned(f);
  }
  SetApplied(held);
  return held;
}

// ---- conics --------------------------------------------------------------------------------

bool ConicMeasure::Apply(GeoFigureStore& store, const MbString& text) {
  auto* c = dynamic_cast<GeoConicFigure*>(First());
  if (!c) return false;
  if (View() == kNameView) {
    const bool named = RenameFigure(c, text, true);
    SetApplied(named);
    return named;
  }
  if (View() != kEquationView) return GeoMeasure::Apply(store, text);
  const ShortRef read = ReadEquation(text);
  const auto* parsed = dynamic_cast<const GeoConicFigure*>(static_cast<GeoFigure*>(read.Get()));
  // Nothing could be read from the text. This alone of the equation checks answers false; the
  // mismatches below answer true.
  if (!read.Get()) return false;
  // Not a conic, or one of another family: nothing changes.
  if (!parsed) return true;
  const int mine = c->Conic().kind;
  const int theirs = parsed->Conic().kind;
  // Kinds 0 and 1 may replace each other, while kind 2 only takes another kind 2. A conic of kind
  // 1 can thus become kind 0 but not kind 2.
  const bool compatible = ((mine == 0 || mine == 1) && (theirs == 0 || theirs == 1)) || (mine == 2 && theirs == 2);
  if (!compatible) return true;
  c->SetConic(parsed->Conic());
  // The restore step is empty, so after a failed update the conic keeps the new record but loses
  // the pin.
  return PinAndUpdate(store, c, [] {});
}

void ConicMeasure::Release(GeoFigureStore& store) {
  if (View() == kEquationView && First()) {
    First()->SetFlagBits(kGeoFlagMeasured, false);
    store.MarkDirty();
    return;
  }
  if (View() != kNameView) GeoMeasure::Release(store);
}

bool ConicMeasure::IsApplied(GeoFigureStore& store) {
  if (View() == kEquationView) {
    SetApplied(Pinned(First()));
    return Applied();
  }
  return GeoMeasureOne::IsApplied(store);
}

// ---- points --------------------------------------------------------------------------------

bool PointMeasure::Apply(GeoFigureStore& store, const MbString& text) {
  GeoFigure* f = First();
  GeoCurveFigure* c = f ? f->AsCurve() : nullptr;
  if (!c) return false;
  if (View() == kNameView) {
    const bool named = RenameFigure(f, text, false);
    SetApplied(named);
    return named;
  }
  // A pinned point does not move: the text is not even read, and true is returned. Release has to
  // clear the pin before new coordinates are taken.
  if (Pinned(f)) {
    SetApplied(true);
    return true;
  }
  GeoPoint p;
  if (!GeoParsePairText(text, &p)) {
    SetApplied(false);
    return false;
  }
  // Taken before the point moves, so that a failed update can return it to exactly this position.
  const GeoPoint old = f->GetPosition();
  c->SetPointValue(p.x, p.y);
  const bool ok = PinAndUpdate(store, f, [c, old] { c->SetPointValue(old.x, old.y); });
  SetApplied(ok);
  return ok;
}

void PointMeasure::Release(GeoFigureStore& store) {
  if (View() == kNameView || !First()) return;
  First()->SetFlagBits(kGeoFlagMeasured, false);
  store.MarkDirty();
}

bool PointMeasure::IsApplied(GeoFigureStore& /*store*/) {
  // The name view always answers false, even for a pinned point, since a name is not held.
  SetApplied(View() != kNameView && Pinned(First()));
  return Applied();
}

// ---- curves --------------------------------------------------------------------------------

namespace {

// What follows "y=" or "r=" (spaces and the letters y and r only before the
// first "="), else the whole text.
MbString CurveExpression(const MbString& text) {
  const char* s = text.Text();
  const int32_t n = text.ByteLength();
  for (int32_t i = 0; i < n; ++i) {
    // "y=x^2" gives "x^2" and "y = 2" gives " 2". "x+1" stops at the x and "y+1=2" at the plus
    // sign, so both come back whole, as does a text with no equals sign.
    if (s[i] == '=') return MbString(s + i + 1);
    if (s[i] != ' ' && s[i] != 'y' && s[i] != 'r') break;
  }
  return text;
}

}  // namespace

bool FunctionCurveMeasure::Apply(GeoFigureStore& store, const MbString& text) {
  GeoFigure* f = First();
  const MbString expression = CurveExpression(text);
  bool ok = f && Bounded(expression);
  if (ok) {
    const EvaluationUnitScope unit;
    // The text is tried on a probe before the real curve is changed, so a refusal needs nothing
    // restored. The earlier null test on f makes TypeCode valid here.
    ok = CurveTextValid(f->TypeCode(), expression);
  }
  if (!ok) {
    ShowError(kMsgInvalidFunction);
    return false;
  }
  if (auto* fn = dynamic_cast<GeoFunctionFigure*>(f)) {
    fn->SetExpressionText(expression);
  } else if (auto* polar = dynamic_cast<GeoPolarFigure*>(f)) {
    polar->SetExpressionText(expression);
  } else {
    return false;
  }
  // The curve and the store must both be marked before the update, so that the new expression is
  // seen and figures depending on the curve follow it.
  f->SetChanged(1);
  f->MarkDirty();
  store.MarkDirty();
  store.Update();
  return true;
}

bool ParametricCurveMeasure::Apply(GeoFigureStore& store, const MbString& text) {
  auto* f = dynamic_cast<GeoParametricFigure*>(First());
  MbString x, y;
  // The pair rules split "(cos(t),sin(t))" into "cos(t)" and "sin(t)": the first parenthesis
  // opens, the last byte closes and the first comma divides.
  bool ok = f && GeoSplitPairText(text, &x, &y);
  if (ok) {
    const EvaluationUnitScope unit;
    ok = ParametricTextValid(*f, x, y);
  }
  if (!ok) {
    ShowError(kMsgInvalidFunction);
    SetApplied(false);
    return false;
  }
  // Only the two expressions change; the curve keeps its own parameter range.
  f->SetDefinitionText(x, y, f->ParamRange());
  f->SetChanged(1);
  f->MarkDirty();
  store.MarkDirty();
  store.Update();
  SetApplied(true);
  return true;
}

bool FunctionCurveMeasure::RunViewAction(GeoMeasureHost* host, MbString* message) {
  if (message) *message = MbString();
  GeoFigure* f = First();
  if (View() != kEditCurveView || !host || !f) return false;
  const uint32_t t = f->TypeCode();
  if (t != 17 && t != 19) return false;
  MbString why;
  if (!host->EditCurveDefinition(f, &why)) {
    // The host writes its reason into a local, so callers may pass a null message.
    if (message) *message = why;
    return false;
  }
  if (auto* fn = dynamic_cast<GeoFunctionFigure*>(f)) {
    // The editor has confirmed by now, but a function curve (17) must still prove valid. Otherwise
    // the action fails with the general message instead of one from the editor.
    if (t == 17 && !fn->IsDefinitionValid()) {
      if (message) *message = MbString(MsgGetText(kMsgInvalidFunction));
      return false;
    }
  }
  return true;
}

bool ParametricCurveMeasure::RunViewAction(GeoMeasureHost* host, MbString* message) {
  if (message) *message = MbString();
  GeoFigure* f = First();
  if (View() != kEditCurveView || !host || !f || f->TypeCode() != 20) return false;
  MbString why;
  const bool ok = host->EditCurveDefinition(f, &why);
  // The reason is handed on only after a failure; on success the message stays empty.
  if (!ok && message) *message = why;
  return ok;
}

// ---- two figures ---------------------------------------------------------------------------

GeoFigure* PointFigureMeasure::CreateConstraint(const MbString* text) {
  if (View() == kLengthView) return DistanceConstraint(First(), Second(), text, true);
  if (View() == kIncidenceView && First() && Second()) return new (std::nothrow) GeoRelation27(First(), Second());
  return nullptr;
}

void PointFigureMeasure::Release(GeoFigureStore& store) {
  GeoFigure* a = First();
  GeoFigure* f = Second();
  // A point that is an end or a parent of the figure belongs to its construction, so there is no
  // held incidence to give up and nothing is released.
  if (a && f && (a == FirstEnd(f) || a == SecondEnd(f) || f->HasParent(a))) return;
  GeoMeasure::Release(store);
}

GeoFigure* PointFigureMeasure::AttachIncidence(GeoDocument& document) {
  GeoFigure* a = First();
  GeoFigure* f = Second();
  if (!a || !f) return nullptr;
  const uint32_t t = f->TypeCode();
  if (t != 1 && t != 4 && t != 5 && t != 10) return nullptr;
  // A segment or arc already passes through its own defining points, so making one of them
  // incident again is refused.
  if ((t == 1 || t == 10) && (a == FirstEnd(f) || a == SecondEnd(f) || f->HasParent(a))) return nullptr;
  // The root version is called by name to skip the early return in this class. Any constraint held
  // for the current view goes before the new incidence is made, so the two do not work against
  // each other.
  GeoMeasure::Release(document.Store());
  GeoFigure* c = document.CreateIncidence(a, f);
  if (c) document.Store().AddObject(c);
  return c;
}

GeoFigure* CircleLineMeasure::CreateConstraint(const MbString* text) {
  // The sign of a typed distance between a circle and a line is kept; between two circles, below,
  // a negative one is refused.
  if (View() == kLengthView) return DistanceConstraint(First(), Second(), text, false);
  if (View() == kTangencyView && First() && Second()) return new (std::nothrow) GeoRelation28(First(), Second());
  return nullptr;
}

void CircleLineMeasure::NoteTangency(GeoMeasureHost* host) {
  if (View() != kTangencyView || !host || !First() || !Second()) return;
  GeoDocument* doc = host->Document();
  // Figures already related to both, such as an earlier intersection, make a second construction
  // unnecessary. Without a document this cannot be checked and the construction goes ahead.
  if (doc && doc->Figures().HasRelationsToBoth(First(), Second())) return;
  host->ConstructIntersection(First(), Second());
}

GeoFigure* CirclePairMeasure::CreateConstraint(const MbString* text) {
  if (View() == kLengthView) return DistanceConstraint(First(), Second(), text, true);
  if (View() == kTangencyView && First() && Second()) return new (std::nothrow) GeoRelation28(First(), Second());
  return nullptr;
}

void CirclePairMeasure::NoteTangency(GeoMeasureHost* host) {
  if (!host || !First() || !Second()) return;
  GeoDocument* doc = host->Document();
  if (doc && doc->Figures().HasRelationsToBoth(First(), Second())) return;
  host->ConstructIntersection(First(), Second());
}

bool LinePairMeasure::TypedAngle(const MbString& text, bool supplementary, DecimalNumber* out) {
  DecimalNumber theta;
  if (!GeoParseTypedAngle(text, &theta)) return false;
  // Folds the angle into 0 to pi in at most eight steps each way. In degrees, 450 becomes 270 and
  // then 90, and -30 becomes 150. 2000 is still at 560 after eight steps and is refused below.
  for (int i = 0; i < 8 && theta > Pi(); ++i) theta = theta - Pi();
  for (int i = 0; i < 8 && theta.IsNegative(); ++i) theta = theta + Pi();
  if (theta > Pi() || theta.IsNegative()) return false;
  if (supplementary) {
    // The constraint takes a single angle, so a typed supplement is turned back first: 30 becomes
    // 150 unless flipped_ already stands for that exchange.
    if (!flipped_) theta = Pi() - theta;
  } else {
    if (flipped_) theta = Pi() - theta;
    auto* s1 = dynamic_cast<GeoTwoPointFigure*>(First());
    auto* s2 = dynamic_cast<GeoTwoPointFigure*>(Second());
    if (s1 && s2 && First()->TypeCode() != 11 && Second()->TypeCode() != 11) {
      const GeoPointPair e1 = GeoSegmentEnds(s1);
      const GeoPointPair e2 = GeoSegmentEnds(s2);
      const DecimalNumber d1 = GeoPointDot(GeoPointSubtract(e1.second, e1.first), s1->GetDirection());
      const DecimalNumber d2 = GeoPointDot(GeoPointSubtract(e2.second, e2.first), s2->GetDirection());
      // Each figure's run from first to second end is compared with its stored direction. If
      // exactly one of them runs the other way, the product is negative and the angle is replaced
      // by its supplement, 40 by 140. If both do, the signs cancel.
      if ((d1 * d2).IsNegative()) theta = Pi() - theta;
    }
  }
  *out = theta;
  return true;
}

GeoFigure* LinePairMeasure::CreateConstraint(const MbString* text) {
  GeoFigure* a = First();
  GeoFigure* b = Second();
  if (!a || !b) return nullptr;
  if (View() == kAngleView || View() == kSupplementaryAngleView) {
    DecimalNumber theta(0);
    if (text && !TypedAngle(*text, View() == kSupplementaryAngleView, &theta)) return nullptr;
    return new (std::nothrow) GeoRelation33(a, b, theta);
  }
  if (View() == kLengthView) {
    // Parallelism is tested only for a typed text. A lookup without text must still find a held
    // distance, even if the lines have turned since.
    if (text) {
      // Only parallel lines have a distance to hold.
      const DecimalNumber cross = GeoPointCross(a->GetDirection(), b->GetDirection());
      if (!(DecAbs(cross) < Num("1\xE4\x04-10"))) return nullptr;
    }
    return DistanceConstraint(a, b, text, false);
  }
  return nullptr;
}

bool SegmentPairMeasure::Apply(GeoFigureStore& store, const MbString& text) {
  if (View() != kEqualLengthView) return GeoMeasure::Apply(store, text);
  // Equal length is held by a mark that the store makes and adds itself, so the constraint
  // protocol of the root is not used for this view.
  GeoFigure* mark = store.AddEqualLengthMark(First(), Second());
  if (!mark) return false;
  if (store.Update() != 0) {
    // The refused mark leaves the store and the groups are numbered anew before the second update,
    // so no number remains for a mark that is gone.
    store.RemoveNow(mark);
    store.RenumberEqualLengthGroups();
    store.MarkDirty();
    store.Update();
    return false;
  }
  return true;
}

void SegmentPairMeasure::Release(GeoFigureStore& store) {
  if (View() != kEqualLengthView) {
    GeoMeasure::Release(store);
    return;
  }
  // The mark is found by its two segments, with no probe constraint to build or discard.
  if (GeoFigure* mark = store.FindLink(First(), Second())) store.DeleteOne(mark);
}

bool SegmentPairMeasure::IsApplied(GeoFigureStore& store) {
  if (View() != kEqualLengthView) return GeoMeasure::IsApplied(store);
  SetApplied(store.FindLink(First(), Second()) != nullptr);
  return Applied();
}

GeoFigure* PointPairMeasure::CreateConstraint(const MbString* text) {
  if (View() == kLengthView) return DistanceConstraint(First(), Second(), text, false);
  return nullptr;
}

bool PointPairMeasure::Apply(GeoFigureStore& store, const MbString& text) {
  // These two views change the parameter of an existing transformation instead of adding a
  // constraint, so they leave the root protocol here.
  if (View() != kScaleFactorView && View() != kRotationAngleView) return GeoMeasure::Apply(store, text);
  GeoFigure* t = Transformation();
  DecimalNumber value;
  // A scale factor is a plain number, while a rotation angle also passes through the display unit.
  const bool ok = View() == kScaleFactorView ? GeoParseTypedNumber(text, &value) : GeoParseTypedAngle(text, &value);
  auto* centred = dynamic_cast<GeoCenteredTransformFigure*>(t);
  if (!centred || !ok) return false;
  // Factors and angles within 1e-10 of zero make no transformation.
  if (DecAbs(value) < Num("1\xE4\x04-10")) return false;
  // The zero test above looks at the magnitude only, so a negative factor such as -2 is accepted
  // and stored with its sign.
  centred->SetParameter(value);
  t->SetChanged(1);
  t->MarkDirty();
  store.MarkDirty();
  store.Update();
  return true;
}

bool PointPairMeasure::RunViewAction(GeoMeasureHost* host, MbString* message) {
  if (message) *message = MbString();
  if (View() != kEditTransformView) return false;
  GeoFigure* t = Transformation();
  GeoTransform edited;
  // The conditions run in order, so the dialog opens for any transformation, but its result is
  // used only for code 21.
  if (host && t && host->EditTransform(t, &edited) && t->TypeCode() == 21) {
    if (GeoDocument* doc = host->Document()) {
      // Commit runs while the figure still has its old matrix, so it has to stay ahead of
      // Transform.
      doc->Store().Commit();
      t->Transform(edited);
      t->SetChanged(1);
      t->MarkDirty();
      doc->Store().MarkDirty();
      doc->Store().Update();
    }
  }
  // The editing view is left whether or not the dialog was confirmed, and the length view is also
  // remembered for the kind, so the pair does not come back in an action view.
  SetValue(kLengthView);
  return true;
}

GeoFigure* PointCurveMeasure::CreateConstraint(const MbString* /*text*/) {
  // Incidence has no value to type, so the text is ignored and Apply, Release and IsApplied all
  // work with the same constraint.
  if (View() != kIncidenceView || !First() || !Second()) return nullptr;
  return new (std::nothrow) GeoRelation49(First(), Second(), 0);
}

void PointCurveMeasure::Release(GeoFigureStore& store) {
  GeoFigure* a = First();
  GeoFigure* k = Second();
  if (!a || !k) return;
  // A point from which the curve was built cannot be separated from it, so the release stops here.
  if (k->HasParent(a)) return;
  // The walk keeps its position in k, not in d, so nothing inside the loop may start another walk
  // over the dependents of k.
  for (GeoFigure* d = k->FirstDependent(); d; d = k->NextDependent()) {
    if (d->TypeCode() == 46 && d->HasOwningConstraintOn(a)) return;
  }
  if (k->HasOwningConstraintOn(a)) return;
  GeoMeasure::Release(store);
}

GeoFigure* PointCurveMeasure::AttachIncidence(GeoDocument& document) {
  GeoFigure* a = First();
  GeoFigure* k = Second();
  if (!a || !k) return nullptr;
  // Calls the root by name and so passes over the guards in Release above; a constraint held for
  // the current view is removed before the new one is made.
  GeoMeasure::Release(document.Store());
  const uint32_t t = k->TypeCode();
  // Curves 17 to 20, 61 and 64 take the point through CreatePointOnCurve; other figures, such as
  // the conic codes 2 and 3, go through a plain incidence.
  GeoFigure* c = (t >= 17 && t <= 20) || t == 64 || t == 61 ? document.CreatePointOnCurve(a, k)
                                                               : document.CreateIncidence(a, k);
  if (c) document.Store().AddObject(c);
  return c;
}

GeoFigure* ConicLineMeasure::CreateConstraint(const MbString* /*text*/) {
  // Tangency has no number to type, so the text is ignored and a lookup builds the same constraint
  // as Apply.
  if (View() != kTangencyView || !First() || !Second()) return nullptr;
  return new (std::nothrow) GeoRelation63(First(), Second());
}

// ---- boxes ---------------------------------------------------------------------------------

bool BoxFigureMeasure::Apply(GeoFigureStore& store, const MbString& text) {
  if (View() == kNameView) return SetCaption(First(), text);
  return GeoMeasure::Apply(store, text);
}

bool ExpressionFigureMeasure::Apply(GeoFigureStore& store, const MbString& text) {
  if (View() == kNameView) return SetCaption(First(), text);
  if (View() == kExpressionView) {
    auto* box = dynamic_cast<GeoExpressionBox*>(First());
    if (!box || !Bounded(text)) return false;
    MbString error;
    // The box reports success as -1. With any other result the reason it wrote into error is
    // shown, if a host is installed.
    if (box->SetExpressionText(text, &store, &error) == -1) return true;
    if (GeoMeasureHost* host = GeoCurrentMeasureHost()) host->ShowError(error);
    return false;
  }
  return GeoMeasure::Apply(store, text);
}

bool MathTextMeasure::Apply(GeoFigureStore& /*store*/, const MbString& text) {
  auto* box = dynamic_cast<GeoMathTextBox*>(First());
  // An empty text is accepted and becomes an empty text node, which clears the content.
  if (!box || text.ByteLength() > kMaxTypedBytes) return false;
  auto* node = new (std::nothrow) TextNode(text);
  if (!node) return false;
  // This reference keeps the node alive while the box takes it over, and nothing has to be deleted
  // by hand afterwards.
  const NodeRef content(node);
  box->SetContent(content.Get());
  box->SetChanged(1);
  SetApplied(true);
  return true;
}

bool MathTextMeasure::RunViewAction(GeoMeasureHost* host, MbString* message) {
  if (message) *message = MbString();
  if (View() != kEditContentView || !host || !First()) return false;
  // The edit is opened before the dialog, because the dialog works on the content of the box
  // itself.
  if (GeoDocument* doc = host->Document()) doc->BeginEdit();
  host->EditMathText(First());
  return true;
}
