// The marked value of a spreadsheet chart: SprdChartMarkedLabel, a measurement that names one
// cell of the chart's table, and SprdChartClipItem, the clipboard item that carries a copy of
// a marked object.
#pragma once

#include <cstdint>

#include "apps/geometry/measure/geo_measure.h"
#include "apps/spreadsheet/graph/sprd_graph_data.h"
#include "math2d/edit/clip_item.h"

// The measure kind of a chart's value label; a geometry figure's label answers 8.
constexpr uint32_t kSprdValueLabelKind = 101;
constexpr uint32_t kSprdFigureLabelKind = 8;

class SprdChartMarkedLabel : public GeoMeasure {
 public:
  // kind 0 a plain value; 1 a value of a scatter chart whose x lies in column 0.
  SprdChartMarkedLabel(const SprdGraphDataRef& data, int row, int column, int kind);
  SprdChartMarkedLabel(const SprdChartMarkedLabel& other);
  ~SprdChartMarkedLabel() override;

  uint32_t TypeCode() const override { return kSprdValueLabelKind; }
  // Mode 1 (the view a label shows from its construction) the cell text, with the x value for
  // kind 1; mode 0 the linear text of the value matrix; empty in any other mode.
  MbString Text(MeasureView mode) override;
  // The label's value matrix: the box-and-whisker and histogram tables build their own, any
  // other table the matrix of the label's series (DataTable).
  void BuildNode(NodeRef* out) override;
  // The label's series as (x, y) columns: the row numbers (or column 0 for kind 1) and the
  // label's column.
  SprdGraphDataRef DataTable();
  // The value of the label's cell in the table's data source.
  DecimalNumber GetValue();
  // Into the table's data source, then the table recomputes.
  using GeoMeasure::SetValue;
  void SetValue(const DecimalNumber& value);
  // Column 0 of the label's row in the data source (the x of a kind-1 label), and its write.
  DecimalNumber GetXValue();
  void SetXValue(const DecimalNumber& value);

  SprdGraphDataRef data;
  int32_t row = 0;
  int32_t column = 0;
  int32_t kind = 0;
};

// A measurement is a chart's value label when it answers the value label's kind.
SprdChartMarkedLabel* SprdAsValueLabel(GeoMeasure* label);

// The clipboard item of a marked chart object: a math item of the label's value matrix that
// owns a copy of the label.
class SprdChartClipItem : public ClipMathItem {
 public:
  // Takes ownership of label.
  SprdChartClipItem(const NodeRef& node, GeoMeasure* label);
  ~SprdChartClipItem() override;
  SprdChartClipItem(const SprdChartClipItem&) = delete;
  SprdChartClipItem& operator=(const SprdChartClipItem&) = delete;

  GeoMeasure* Label() const { return label_.Get(); }

  int32_t word = 0;

 private:
  MeasureRef label_;
};
