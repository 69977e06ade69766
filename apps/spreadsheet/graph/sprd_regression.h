// The regression trend models of the spreadsheet graphs: which points of a series a model uses,
// its fit (through the statistics calculations, or by its own least squares for the quintic)
// and the fitted formula twice, in the cells' units and in the graph's display units; the
// regression curve figure that draws one, and the coordinate map of a pasted function curve.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/plots/geo_viewport.h"
#include "apps/spreadsheet/graph/sprd_graph_data.h"
#include "cas/core/expr_handle.h"
#include "ui/mb_string.h"

class AppFrame;
class SprdWindow;

// The spreadsheet window among the frame's windows (panes and base); null when none.
SprdWindow* SprdFindSheetWindow(AppFrame* frame);

// The regression numbers of the Calc menu, the stored regression list and the models' Kind.
enum SprdRegressionKind : int {
  kSprdRegLinear = 1,
  kSprdRegQuadratic = 2,
  kSprdRegCubic = 3,
  kSprdRegQuartic = 4,
  kSprdRegQuintic = 5,
  kSprdRegExponential = 6,
  kSprdRegLogarithmic = 7,
  kSprdRegPower = 8,
  kSprdRegMedMed = 9,
  kSprdRegAbExponential = 10,
  kSprdRegSinusoidal = 11,
  kSprdRegLogistic = 12,
};

// What Check answers.
constexpr int kSprdFitUsable = 0;
constexpr int kSprdFitTooFew = 1;
constexpr int kSprdFitExcluded = 2;

// Point i is row i of the table: x in column 0, y in column 1.
class SprdRegressionModel {
 public:
  explicit SprdRegressionModel(const SprdGraphDataRef& data);
  virtual ~SprdRegressionModel();
  SprdRegressionModel(const SprdRegressionModel&) = delete;
  SprdRegressionModel& operator=(const SprdRegressionModel&) = delete;

  // Both formulas as trees in x; false when the fit failed (lastError then holds the code,
  // 0 when there was none).
  virtual bool Fit(ExprHandle* cells, ExprHandle* display, bool show) = 0;
  virtual bool X(int i, DecimalNumber* out);
  virtual bool Y(int i, DecimalNumber* out);
  virtual bool IsExcluded(int i);
  virtual int Kind() const { return 0; }
  virtual bool IsValid() { return CountValid() > 1; }

  int CountValid();
  int Check();
  int ScaleExponent();
  int PointCount();
  // Fills "SprdXLST", "SprdYLST" and "SprdFREQ" in "system" with the points in use, runs the
  // statistics calculation of engineKind on them and, with show, opens its results. 0 or the
  // engine's code, 1 after a break, 34 for a series broken by a half-missing point.
  int SprdCopyStatLists(int engineKind, bool show);
  // The least squares polynomial of degree on the raw values through the dense linear solver.
  bool PolyFit(int degree, ExprHandle* cells, ExprHandle* display);

  SprdGraphDataRef data;
  int lastError = 0;
  // The last fit's coefficients as fitted: a to e of the engine, c0 upwards of PolyFit.
  std::vector<DecimalNumber> coefficients;
};

// Linear Reg, the engine's exponentials, logarithm, power, median-median, sinusoid and
// logistic: one class, the kind choosing the engine's calculation, the points and the formula.
class SprdStatRegressionModel : public SprdRegressionModel {
 public:
  SprdStatRegressionModel(const SprdGraphDataRef& data, int kind);
  bool Fit(ExprHandle* cells, ExprHandle* display, bool show) override;
  bool IsExcluded(int i) override;
  int Kind() const override { return kind_; }
  bool IsValid() override;

 private:
  int kind_;
};

// Quadratic to quintic; degrees 2 to 4 fit through the engine, any other by PolyFit.
class SprdPolyRegressionModel : public SprdRegressionModel {
 public:
  SprdPolyRegressionModel(const SprdGraphDataRef& data, int degree);
  bool Fit(ExprHandle* cells, ExprHandle* display, bool show) override;
  bool IsExcluded(int i) override;
  int Kind() const override { return degree >= 2 && degree <= 4 ? degree : kSprdRegQuintic; }
  bool IsValid() override { return CountValid() > degree; }

  int32_t degree;
};

// The model of a regression number over the series' table; null for a number outside 1..12.
SprdRegressionModel* SprdMakeRegressionModel(int kind, const SprdGraphDataRef& series);

// The text of a curve's expression: simplified for display with x, y, t, r and theta under
// their hidden names, so that values the user stored under them stay out.
MbString SprdCurveText(const ExprHandle& expression);

// A function curve through a regression model: draws the display-units formula and shows the
// cells'-units one as its name.
class SprdRegressionCurve : public GeoFunctionFigure {
 public:
  // Owns model; fits it at once (with show, its statistics are shown).
  SprdRegressionCurve(SprdRegressionModel* model, bool show);
  ~SprdRegressionCurve() override;

  int32_t KindCode() const override { return 101; }
  MbString NameText() const override { return equation_; }
  // Fits again when the model has enough points: shown and valid on success, valid but hidden
  // after a failed fit, neither with too few points.
  void Update(bool show);

  SprdRegressionModel* Model() const { return model_; }
  int RegressionKind() const { return model_ ? model_->Kind() : 0; }
  // The series' column in the chart's table.
  int SeriesColumn() const { return seriesColumn; }
  const ExprHandle& Expression() const { return expression_; }

  int32_t word = 0;
  int seriesColumn = 0;

 private:
  SprdRegressionModel* model_;
  ExprHandle expression_;
  MbString equation_;
};

// The coordinate map of a function curve pasted over the graph's cell table: x unchanged, and
// a value of the cells brought into the display units of the table.
class SprdPastedCurveMap : public GeoViewport {
 public:
  SprdPastedCurveMap(int32_t number, const SprdGraphDataRef& table);
  ~SprdPastedCurveMap() override;
  DecimalNumber EvalX(const DecimalNumber& t) const override { return t; }
  // Divided by ten to the table's first-column exponent, times ten to its common exponent.
  DecimalNumber EvalY(const DecimalNumber& t) const override;
  // The same number and table.
  SprdPastedCurveMap* Clone() const override;

  int32_t number;
  SprdGraphDataRef table;
};
