// The graph figures: the graph of y = f(x) across the view (17), the locus
// of recorded points (18), the polar curve r = f(theta) (19) and the
// parametric curve (x(t), y(t)) (20). Their expressions are kept under the
// hidden variable names; what they save keeps those names.
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_expr_function.h"
#include "apps/geometry/figures/geo_graph_figure.h"
#include "apps/geometry/math/geo_range.h"
#include "apps/geometry/plots/geo_plots.h"
#include "math2d/nodes/math_node.h"

// The operations every concrete graph figure answers alike.
class GeoGraphFigureCommon : public GeoGraphFigure {
 public:
  void Draw(GeoViewTransform& canvas) override { DrawGraph(canvas); }
  void DrawMark(GeoViewTransform& canvas, int32_t mode) override { DrawGraphMark(canvas, mode); }
  int32_t HitTest(const GeoRect& hitRect, int32_t flag) const override { return HitTestGraph(hitRect, flag); }
  bool GetBounds(GeoRect& rect, int32_t flag) const override;
  GeoFigure* CloneInto(GeoFigureList& list) override { return CloneGraphInto(list); }
  // Only while the figure has received no constraint: its free dragger.
  bool CreateDragger(ConstraintRecord** out, bool make) override;
};

class GeoFunctionFigure : public GeoGraphFigureCommon {
 public:
  GeoFunctionFigure() = default;
  // expression in plain names; it is hidden here.
  explicit GeoFunctionFigure(const ExprHandle& expression);
  explicit GeoFunctionFigure(const MbString& text);

  uint32_t TypeCode() const override { return 17; }
  void Save(DataStream& stream) override;
  // The text, installed as SetExpressionText does.
  void Load(DataStream& stream) override;
  // A graph across the whole view has no bounds of its own.
  bool GetBounds(GeoRect& /*rect*/, int32_t /*flag*/) const override { return false; }
  MbString NameText() const override { return ExpressionText(); }
  // The same class and working expressions the engine finds equal (an
  // undecidable comparison counts as different).
  bool IsSameGeometry(const GeoFigure* other) const override;
  void CopyGeometryFrom(const GeoFigure* other) override;
  // The graph of f(x - dx) + dy; a failed substitution keeps f.
  void Translate(const DecimalNumber& dx, const DecimalNumber& dy) override;
  GeoGraphFigure* CreateEmpty() const override { return new (std::nothrow) GeoFunctionFigure(); }
  bool IsDefinitionValid() const override;
  // Parses text without evaluating, hides its names, then evaluates: a
  // value the user stored under x never enters the graph.
  virtual void SetExpressionText(const MbString& text);

  void SetExpression(const ExprHandle& expression);
  // The expression in plain names, and as a text node.
  MbString ExpressionText() const;
  NodeRef ExpressionNode() const;
  const GeoExprFunction* Function() const;
};

class GeoTraceLocus : public GeoGraphFigureCommon {
 public:
  GeoTraceLocus() = default;
  // Empty, with room for capacity points.
  explicit GeoTraceLocus(int32_t capacity);

  uint32_t TypeCode() const override { return 18; }
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  GeoGraphFigure* CreateEmpty() const override { return new (std::nothrow) GeoTraceLocus(); }

  void AppendPoint(const DecimalNumber& x, const DecimalNumber& y);
  void Clear();
  // A new empty definition (points dropped) only when there is no room for n.
  void Reserve(int32_t n);
  int32_t PointCount() const;
  int32_t Capacity() const;
  GeoListPlot* List() const { return static_cast<GeoListPlot*>(Plot()); }
};

class GeoPolarFigure : public GeoGraphFigureCommon {
 public:
  GeoPolarFigure() = default;
  GeoPolarFigure(const ExprHandle& expression, const GeoRange& theta);
  GeoPolarFigure(const MbString& text, const GeoRange& theta);

  uint32_t TypeCode() const override { return 19; }
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  MbString NameText() const override { return ExpressionText(); }
  bool IsSameGeometry(const GeoFigure* other) const override;
  // The other's expression over this figure's own theta range.
  void CopyGeometryFrom(const GeoFigure* other) override;
  GeoGraphFigure* CreateEmpty() const override { return new (std::nothrow) GeoPolarFigure(); }
  bool IsDefinitionValid() const override;
  // The text over the current theta range.
  virtual void SetExpressionText(const MbString& text);

  void SetDefinition(const ExprHandle& expression, const GeoRange& theta);
  void SetDefinition(const MbString& text, const GeoRange& theta);
  MbString ExpressionText() const;
  NodeRef ExpressionNode() const;
  GeoRange ThetaRange() const;
  const GeoExprFunction* Function() const;
};

class GeoParametricFigure : public GeoGraphFigureCommon {
 public:
  GeoParametricFigure() = default;
  GeoParametricFigure(const ExprHandle& x, const ExprHandle& y, const GeoRange& t);
  GeoParametricFigure(const MbString& x, const MbString& y, const GeoRange& t);

  uint32_t TypeCode() const override { return 20; }
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  MbString NameText() const override { return ExpressionText(); }
  bool IsSameGeometry(const GeoFigure* other) const override;
  void CopyGeometryFrom(const GeoFigure* other) override;
  // (x(t) + dx, y(t) + dy) over the same t range.
  void Translate(const DecimalNumber& dx, const DecimalNumber& dy) override;
  GeoGraphFigure* CreateEmpty() const override { return new (std::nothrow) GeoParametricFigure(); }
  bool IsDefinitionValid() const override;

  void SetDefinition(const ExprHandle& x, const ExprHandle& y, const GeoRange& t);
  void SetDefinitionText(const MbString& x, const MbString& y, const GeoRange& t);
  // "[" x(t) "," y(t) "]" in plain names.
  MbString ExpressionText() const;
  MbString XText() const;
  MbString YText() const;
  // The same texts as text nodes.
  NodeRef ExpressionNode() const;
  NodeRef XNode() const;
  NodeRef YNode() const;
  GeoRange ParamRange() const;
  const GeoExprFunction* XFunction() const;
  const GeoExprFunction* YFunction() const;
};
