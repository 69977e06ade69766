// The graph figures 17 to 20: construction from trees and texts, the
// definition setters, their texts, translation, copies and stored form.
#include "apps/geometry/figures/geo_graph_figures.h"

#include <new>

#include "apps/geometry/figures/geo_constraint_record.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/cas_settings.h"
#include "math2d/nodes/text_node.h"
#include "ui/data_stream.h"

namespace {

// The application-call flag for the span of one operation.
class AppCall {
 public:
  // The destructor sets the flag to 0 and does not restore an earlier value, so two of these spans
  // must not be nested: the inner one would end the outer one's effect.
  AppCall() { CasSetAppCall(1); }
  ~AppCall() { CasSetAppCall(0); }
  AppCall(const AppCall&) = delete;
  AppCall& operator=(const AppCall&) = delete;
};

// A copy of expression with its names hidden.
ExprHandle Hidden(const ExprHandle& expression) {
  // The names are hidden in a copy, which leaves the caller's expression as it was.
  ExprHandle h(expression);
  GeoHideVarNames(&h);
  return h;
}

// A figure's text as a handle: parsed without evaluation, names hidden,
// then evaluated, so that no stored value of x, y, t, r or theta enters. A
// text the engine refuses leaves an error tree, which makes the function
// unusable.
ExprHandle FromText(const MbString& text) {
  int code = 0;
  ExprHandle h(text, &code, 0, 0, 0);
  GeoHideVarNames(&h);
  if (h.IsValid()) h.Evaluate();
  // An empty result without an error code still gets code 1, so that the error tree never carries
  // 0.
  if (h.IsEmpty()) h.SetTree(CasMakeErrorTree(code ? code : 1));
  return h;
}

// The expression printed in plain names from a private copy.
MbString PlainText(const ExprHandle& expression) {
  ExprHandle copy(expression);
  GeoShowVarNames(&copy);
  return copy.ToText();
}

// Compares the working forms. A missing function equals nothing, so two figures that both lack a
// definition do not count as the same.
bool SameExpression(const GeoExprFunction* a, const GeoExprFunction* b) {
  if (!a || !b) return false;
  return (a->Working() != b->Working()) == 0;
}

// The text as it is stored: hidden names kept.
MbString StoredText(const GeoExprFunction* f) { return f ? f->Expression().ToText() : MbString(); }

NodeRef TextNodeOf(const MbString& text) { return NodeRef(new (std::nothrow) TextNode(text)); }

// Null when the plot holds another class of function; the callers test for that.
const GeoExprFunction* AsExprFunction(const GeoRealFunction& f) { return dynamic_cast<const GeoExprFunction*>(&f); }

}  // namespace

// ---- common

bool GeoGraphFigureCommon::GetBounds(GeoRect& rect, int32_t /*flag*/) const {
  // Without a plot the answer is false and rect is not touched.
  return Plot() && Plot()->GetBounds(&rect) != 0;
}

bool GeoGraphFigureCommon::CreateDragger(ConstraintRecord** out, bool make) {
  // A figure under any constraint gets no free dragger.
  if (ConstraintTotal() != 0) return false;
  return GeoBuildFreeDragger(this, out, make);
}

// ---- function

GeoFunctionFigure::GeoFunctionFigure(const ExprHandle& expression) { SetExpression(expression); }

GeoFunctionFigure::GeoFunctionFigure(const MbString& text) { SetExpressionText(text); }

// The figure keeps no pointer of its own to the new function: it belongs to the plot, and
// Function() finds it there.
void GeoFunctionFigure::SetExpression(const ExprHandle& expression) {
  const ExprHandle variable = GeoVarHandleX();
  auto* f = new GeoExprFunction(Hidden(expression), variable, true, false);
  InstallDefinition(new GeoFunctionPlot(f));
}

void GeoFunctionFigure::SetExpressionText(const MbString& text) {
  auto* f = new GeoExprFunction(FromText(text), GeoVarHandleX(), true, false);
  InstallDefinition(new GeoFunctionPlot(f));
}

// Null when there is no plot, or when the plot or its function is of another class. The pointer is
// borrowed and must not be used after the next InstallDefinition, which may delete the plot behind
// it.
const GeoExprFunction* GeoFunctionFigure::Function() const {
  const auto* plot = dynamic_cast<const GeoFunctionPlot*>(Plot());
  return plot ? AsExprFunction(plot->Function()) : nullptr;
}

MbString GeoFunctionFigure::ExpressionText() const {
  const GeoExprFunction* f = Function();
  return f ? PlainText(f->Expression()) : MbString();
}

NodeRef GeoFunctionFigure::ExpressionNode() const { return TextNodeOf(ExpressionText()); }

bool GeoFunctionFigure::IsSameGeometry(const GeoFigure* other) const {
  // The static_cast below relies on this comparison of type codes. The same guard opens the
  // comparisons and copies of the other graph classes here.
  if (!other || other->TypeCode() != TypeCode()) return false;
  return SameExpression(Function(), static_cast<const GeoFunctionFigure*>(other)->Function());
}

void GeoFunctionFigure::CopyGeometryFrom(const GeoFigure* other) {
  if (!other || other->TypeCode() != TypeCode()) return;
  const GeoExprFunction* f = static_cast<const GeoFunctionFigure*>(other)->Function();
  if (!f) return;
  // The stored expression already has its names hidden and is used as it is. The new function is
  // complete before InstallDefinition can delete the old plot, so f is still valid here even when
  // other is this figure.
  InstallDefinition(new GeoFunctionPlot(new GeoExprFunction(f->Expression(), GeoVarHandleX(), true, false)));
}

// The order matters: the expression is examined only when there is a function and it is usable.
bool GeoFunctionFigure::IsDefinitionValid() const {
  const GeoExprFunction* f = Function();
  return f && !f->Unusable() && GeoIsFunctionExpressionValid(f->Working());
}

// Replaces f(x) by f(x - dx) + dy. Moving x^2 by dx = 3 and dy = 1 gives (x - 3)^2 + 1. If a step
// of the computation fails, the old definition stays and only the cache is emptied.
void GeoFunctionFigure::Translate(const DecimalNumber& dx, const DecimalNumber& dy) {
  const GeoExprFunction* f = Function();
  if (f) {
    const AppCall call;
    const ExprHandle a(dx);
    const ExprHandle b(dy);
    const ExprHandle v = GeoVarHandleX();
    // The shift dy is added before the substitution; being a plain number it holds no x and passes
    // through unchanged.
    const ExprHandle p = f->Expression().Sum(b);
    const ExprHandle d = v.Difference(a);
    // Null stands for a failure in the sum, the difference or the substitution, so one test below
    // covers all three.
    CasHeapTree* c = (p.IsEmpty() || d.IsEmpty()) ? nullptr
                                                  : CasSubstituteHeapTree(p.GetTree(), v.GetTree(), d.GetTree());
    if (c) {
      ExprHandle moved;
      moved.SetTree(c);
      auto* plot = new GeoFunctionPlot(new GeoExprFunction(moved, v, true, false));
      // Read while the old plot is still current, because a newly made plot does not know the
      // range that was set on it.
      const GeoRange range = Plot()->GetParamRange();
      plot->SetParamRange(range.min, range.max);
      InstallDefinition(plot);
      SetChanged(1);
    }
  }
  ResetCache();
}

// Stores the text alone after the common record. The plot's parameter range is not written, so a
// loaded figure starts with the one its new plot brings.
void GeoFunctionFigure::Save(DataStream& stream) {
  GeoFigure::Save(stream);
  StoredText(Function()).Save(stream);
}

void GeoFunctionFigure::Load(DataStream& stream) {
  GeoFigure::Load(stream);
  MbString text;
  text.Load(stream);
  // The text goes through FromText, so a stored text the engine refuses gives an unusable function
  // and not a failed read.
  SetExpressionText(text);
}

// ---- locus

namespace {

// Makes an empty list plot: the capacity only reserves room in the x and y arrays, and the point
// count stays 0. A capacity of 0 or less reserves nothing.
GeoListPlot* NewList(int32_t capacity) {
  auto* x = new GeoArrayValueList();
  auto* y = new GeoArrayValueList();
  if (capacity > 0) {
    x->values.SetCapacity(capacity);
    y->values.SetCapacity(capacity);
  }
  return new GeoListPlot(new GeoRangeValueList(0, DecimalNumber(), DecimalNumber(1)), x, y);
}

}  // namespace

GeoTraceLocus::GeoTraceLocus(int32_t capacity) { InstallDefinition(NewList(capacity)); }

int32_t GeoTraceLocus::PointCount() const { return List() ? List()->EntryCount() : 0; }

// The x array answers for both, since NewList reserves the same room in each.
int32_t GeoTraceLocus::Capacity() const { return List() ? List()->XData().values.Capacity() : 0; }

// The point goes into the existing plot, so the cached screen points are not reset as they are by
// InstallDefinition. While SetRecording is on, IsCacheValid refuses to replay them.
void GeoTraceLocus::AppendPoint(const DecimalNumber& x, const DecimalNumber& y) {
  if (!List()) InstallDefinition(NewList(0));
  List()->AddEntry(x, y);
}

void GeoTraceLocus::Clear() {
  if (List()) List()->ClearEntries();
}

// Growing installs a new, empty list and does not carry the recorded points over, so room is to be
// reserved before recording. With a capacity of 100, Reserve(80) changes nothing, while
// Reserve(200) leaves a locus of no points with room for 200.
void GeoTraceLocus::Reserve(int32_t n) {
  if (List() && Capacity() >= n) return;
  InstallDefinition(NewList(n));
}

void GeoTraceLocus::Save(DataStream& stream) {
  GeoFigure::Save(stream);
  // Stands in for both arrays when there is no list, so that the record still holds the two arrays
  // Load expects.
  GeoNumberArray empty;
  (List() ? List()->XData().values : empty).Save(stream);
  (List() ? List()->YData().values : empty).Save(stream);
}

void GeoTraceLocus::Load(DataStream& stream) {
  GeoFigure::Load(stream);
  auto* x = new GeoArrayValueList();
  auto* y = new GeoArrayValueList();
  x->values.Load(stream);
  y->values.Load(stream);
  // The parameter values are not stored; their list is made again with as many entries as there
  // are x values.
  const int32_t count = x->values.Count();
  InstallDefinition(new GeoListPlot(new GeoRangeValueList(count, DecimalNumber(), DecimalNumber(1)), x, y));
}

// ---- polar

GeoPolarFigure::GeoPolarFigure(const ExprHandle& expression, const GeoRange& theta) {
  SetDefinition(expression, theta);
}

GeoPolarFigure::GeoPolarFigure(const MbString& text, const GeoRange& theta) { SetDefinition(text, theta); }

void GeoPolarFigure::SetDefinition(const ExprHandle& expression, const GeoRange& theta) {
  auto* f = new GeoExprFunction(Hidden(expression), GeoVarHandleTheta(), true, false);
  // The bounds live in the plot alone: ThetaRange asks the plot for them, and Save and the setters
  // go through ThetaRange.
  InstallDefinition(new GeoPolarPlot(f, theta.min, theta.max));
}

void GeoPolarFigure::SetDefinition(const MbString& text, const GeoRange& theta) {
  auto* f = new GeoExprFunction(FromText(text), GeoVarHandleTheta(), true, false);
  InstallDefinition(new GeoPolarPlot(f, theta.min, theta.max));
}

// Changes the radius expression and keeps the range, which is read from the old plot before the
// new one takes its place.
void GeoPolarFigure::SetExpressionText(const MbString& text) { SetDefinition(text, ThetaRange()); }

GeoRange GeoPolarFigure::ThetaRange() const { return Plot() ? Plot()->GetParamRange() : GeoRange(); }

const GeoExprFunction* GeoPolarFigure::Function() const {
  const auto* plot = dynamic_cast<const GeoPolarPlot*>(Plot());
  return plot ? AsExprFunction(plot->RadiusFunction()) : nullptr;
}

MbString GeoPolarFigure::ExpressionText() const {
  const GeoExprFunction* f = Function();
  return f ? PlainText(f->Expression()) : MbString();
}

NodeRef GeoPolarFigure::ExpressionNode() const { return TextNodeOf(ExpressionText()); }

// Only the radius expressions are compared: two figures with the same expression over different
// theta ranges count as the same.
bool GeoPolarFigure::IsSameGeometry(const GeoFigure* other) const {
  if (!other || other->TypeCode() != TypeCode()) return false;
  return SameExpression(Function(), static_cast<const GeoPolarFigure*>(other)->Function());
}

void GeoPolarFigure::CopyGeometryFrom(const GeoFigure* other) {
  if (!other || other->TypeCode() != TypeCode()) return;
  const GeoExprFunction* f = static_cast<const GeoPolarFigure*>(other)->Function();
  if (!f) return;
  // The range is this figure's own, not the other's: only the expression is copied. It is read
  // before the plot that holds it is replaced.
  const GeoRange theta = ThetaRange();
  InstallDefinition(
      new GeoPolarPlot(new GeoExprFunction(f->Expression(), GeoVarHandleTheta(), true, false), theta.min, theta.max));
}

bool GeoPolarFigure::IsDefinitionValid() const {
  const GeoExprFunction* f = Function();
  return f && !f->Unusable() && GeoIsFunctionExpressionValid(f->Working());
}

void GeoPolarFigure::Save(DataStream& stream) {
  GeoFigure::Save(stream);
  StoredText(Function()).Save(stream);
  ThetaRange().Save(stream);
}

// Text and range are both read before the definition is set, because the plot needs the two
// together. Their order is that of Save.
void GeoPolarFigure::Load(DataStream& stream) {
  GeoFigure::Load(stream);
  MbString text;
  text.Load(stream);
  GeoRange theta;
  theta.Load(stream);
  SetDefinition(text, theta);
}

// ---- parametric

GeoParametricFigure::GeoParametricFigure(const ExprHandle& x, const ExprHandle& y, const GeoRange& t) {
  SetDefinition(x, y, t);
}

GeoParametricFigure::GeoParametricFigure(const MbString& x, const MbString& y, const GeoRange& t) {
  SetDefinitionText(x, y, t);
}

// Both functions get the same variable, so one value of t yields both coordinates of a point.
void GeoParametricFigure::SetDefinition(const ExprHandle& x, const ExprHandle& y, const GeoRange& t) {
  const ExprHandle variable = GeoVarHandleT();
  auto* fy = new GeoExprFunction(Hidden(y), variable, true, false);
  auto* fx = new GeoExprFunction(Hidden(x), variable, true, false);
  InstallDefinition(new GeoParametricPlot(fx, fy, t.min, t.max));
}

void GeoParametricFigure::SetDefinitionText(const MbString& x, const MbString& y, const GeoRange& t) {
  const ExprHandle variable = GeoVarHandleT();
  auto* fy = new GeoExprFunction(FromText(y), variable, true, false);
  auto* fx = new GeoExprFunction(FromText(x), variable, true, false);
  InstallDefinition(new GeoParametricPlot(fx, fy, t.min, t.max));
}

// Without a plot this is a default range, which the copy and store operations then use as it is.
GeoRange GeoParametricFigure::ParamRange() const { return Plot() ? Plot()->GetParamRange() : GeoRange(); }

const GeoExprFunction* GeoParametricFigure::XFunction() const {
  const auto* plot = dynamic_cast<const GeoParametricPlot*>(Plot());
  return plot ? AsExprFunction(plot->XFunction()) : nullptr;
}

const GeoExprFunction* GeoParametricFigure::YFunction() const {
  const auto* plot = dynamic_cast<const GeoParametricPlot*>(Plot());
  return plot ? AsExprFunction(plot->YFunction()) : nullptr;
}

MbString GeoParametricFigure::XText() const {
  const GeoExprFunction* f = XFunction();
  return f ? PlainText(f->Expression()) : MbString();
}

MbString GeoParametricFigure::YText() const {
  const GeoExprFunction* f = YFunction();
  return f ? PlainText(f->Expression()) : MbString();
}

// Puts the two texts in brackets: cos(t) and sin(t) become [cos(t),sin(t)]. Without a definition
// both parts are empty and the text is [,].
MbString GeoParametricFigure::ExpressionText() const {
  std::string text = "[";
  text += XText().Text();
  text += ",";
  text += YText().Text();
  text += "]";
  return MbString(text.c_str());
}

NodeRef GeoParametricFigure::ExpressionNode() const { return TextNodeOf(ExpressionText()); }
NodeRef GeoParametricFigure::XNode() const { return TextNodeOf(XText()); }
NodeRef GeoParametricFigure::YNode() const { return TextNodeOf(YText()); }

bool GeoParametricFigure::IsSameGeometry(const GeoFigure* other) const {
  if (!other || other->TypeCode() != TypeCode()) return false;
  const auto* p = static_cast<const GeoParametricFigure*>(other);
  // Both coordinates have to agree; as with the polar figure, the parameter ranges play no part.
  return SameExpression(XFunction(), p->XFunction()) && SameExpression(YFunction(), p->YFunction());
}

void GeoParametricFigure::CopyGeometryFrom(const GeoFigure* other) {
  if (!other || other->TypeCode() != TypeCode()) return;
  const auto* p = static_cast<const GeoParametricFigure*>(other);
  // With only one of the two functions present nothing is copied, so the figure never ends up with
  // half of another's definition.
  if (!p->XFunction() || !p->YFunction()) return;
  const ExprHandle variable = GeoVarHandleT();
  // The copy keeps this figure's own parameter range, read before its plot is replaced.
  const GeoRange t = ParamRange();
  auto* fy = new GeoExprFunction(p->YFunction()->Expression(), variable, true, false);
  auto* fx = new GeoExprFunction(p->XFunction()->Expression(), variable, true, false);
  InstallDefinition(new GeoParametricPlot(fx, fy, t.min, t.max));
}

// Both functions must pass the test made for a function figure; one unusable coordinate makes the
// whole curve invalid.
bool GeoParametricFigure::IsDefinitionValid() const {
  const GeoExprFunction* fx = XFunction();
  const GeoExprFunction* fy = YFunction();
  return fx && fy && !fx->Unusable() && !fy->Unusable() && GeoIsFunctionExpressionValid(fx->Working()) &&
         GeoIsFunctionExpressionValid(fy->Working());
}

// No substitution is needed here, since each coordinate has a function of its own: moving (cos(t),
// sin(t)) by (2, -1) gives (cos(t) + 2, sin(t) - 1). The parameter of each point stays the same,
// and so does the range.
void GeoParametricFigure::Translate(const DecimalNumber& dx, const DecimalNumber& dy) {
  const GeoExprFunction* fx = XFunction();
  const GeoExprFunction* fy = YFunction();
  if (fx && fy) {
    const AppCall call;
    const ExprHandle x = fx->Expression().Sum(ExprHandle(dx));
    const ExprHandle y = fy->Expression().Sum(ExprHandle(dy));
    const ExprHandle variable = GeoVarHandleT();
    const GeoRange t = ParamRange();
    // Already hidden: set the functions directly.
    auto* ny = new GeoExprFunction(y, variable, true, false);
    auto* nx = new GeoExprFunction(x, variable, true, false);
    InstallDefinition(new GeoParametricPlot(nx, ny, t.min, t.max));
    // Marked as changed only when a new definition was installed; the cache below is emptied in
    // either case.
    SetChanged(1);
  }
  ResetCache();
}

// The order x, y, range is the stored format, and Load depends on it.
void GeoParametricFigure::Save(DataStream& stream) {
  GeoFigure::Save(stream);
  StoredText(XFunction()).Save(stream);
  StoredText(YFunction()).Save(stream);
  ParamRange().Save(stream);
}

void GeoParametricFigure::Load(DataStream& stream) {
  GeoFigure::Load(stream);
  MbString x, y;
  x.Load(stream);
  y.Load(stream);
  GeoRange t;
  t.Load(stream);
  // The definition is set once, after all three parts have been read, because the plot is built
  // from them together.
  SetDefinitionText(x, y, t);
}
