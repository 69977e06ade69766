/*
 * Reads and writes the one table cell that a marked label names, and carries a copy of such a
 * label on the clipboard. Cell values are taken from and put into the table's data source, not the
 * table itself, so a write is followed by a recompute that brings the table up to date. Text and
 * nodes go through the table instead, where a plain series is first joined with its x column.
 * Without a table, or with a position outside the source, reads give a default result and writes
 * do nothing.
 */
#include "apps/spreadsheet/graph/sprd_chart_label.h"

#include "apps/spreadsheet/graph/sprd_graph_views.h"
#include "ui/mb_string.h"

SprdChartMarkedLabel::SprdChartMarkedLabel(const SprdGraphDataRef& table, int r, int c, int k)
    : data(table), row(r), column(c), kind(k) {
  // Qualified to reach the base's view setter, since this class adds a SetValue that writes a
  // cell.
  GeoMeasure::SetValue(1);
}

SprdChartMarkedLabel::SprdChartMarkedLabel(const SprdChartMarkedLabel& other)
    : GeoMeasure(), data(other.data), row(other.row), column(other.column), kind(other.kind) {
  // The base is built by default, so view and applied state are carried over by hand. The table
  // itself is shared, not copied.
  GeoMeasure::SetValue(other.View());
  SetApplied(other.Applied());
}

SprdChartMarkedLabel::~SprdChartMarkedLabel() { data.Release(); }

MbString SprdChartMarkedLabel::Text(MeasureView mode) {
  MbString out;
  if (!data.IsSet()) return out;
  if (mode == 1) {
    if (kind == 1) {
      data->CellTextWithPair(&out, row, column);
    } else {
      data->CellText(&out, row, column);
    }
  } else if (mode == 0) {
    NodeRef node;
    BuildNode(&node);
    if (node.IsSet()) out = node->ToLinearText(nullptr);
  }
  return out;
}

void SprdChartMarkedLabel::BuildNode(NodeRef* out) {
  if (!data.IsSet()) return;
  const int tableKind = data->GetKind();
  if (tableKind == kSprdDataBoxWhisker || tableKind == kSprdDataHistogram) {
    data->BuildValueMatrix(out, column);
    return;
  }
  SprdGraphDataRef table = DataTable();
  if (table.IsSet()) table->BuildValueMatrix(out, column);
}

SprdGraphDataRef SprdChartMarkedLabel::DataTable() {
  if (!data.IsSet()) return SprdGraphDataRef();
  // For column 3 this gives columns 0 and 3 with kind 1, and row numbers beside column 3 with kind
  // 0.
  SprdGraphDataRef series(new SprdColumnRangeData(data, column, column));
  SprdGraphDataRef x(kind == 1 ? static_cast<SprdGraphData*>(new SprdColumnRangeData(data, 0, 0))
                               : new SprdRowNumberData(data->GetRowCount()));
  return SprdGraphDataRef(new SprdJoinedData(x, series));
}

DecimalNumber SprdChartMarkedLabel::GetValue() {
  DecimalNumber v;
  if (!data.IsSet()) return v;
  SprdGraphDataRef source;
  data->GetDataSource(&source);
  if (source.IsSet() && source->Inside(row, column)) source->GetValue(&v, row, column);
  return v;
}

void SprdChartMarkedLabel::SetValue(const DecimalNumber& value) {
  if (!data.IsSet()) return;
  SprdGraphDataRef source;
  data->GetDataSource(&source);
  if (!source.IsSet() || !source->Inside(row, column)) return;
  source->SetValue(row, column, value);
  data->Recompute();
}

DecimalNumber SprdChartMarkedLabel::GetXValue() {
  DecimalNumber v;
  if (!data.IsSet()) return v;
  SprdGraphDataRef source;
  data->GetDataSource(&source);
  if (source.IsSet() && source->Inside(row, 0)) source->GetValue(&v, row, 0);
  return v;
}

void SprdChartMarkedLabel::SetXValue(const DecimalNumber& value) {
  if (!data.IsSet()) return;
  SprdGraphDataRef source;
  data->GetDataSource(&source);
  if (!source.IsSet() || !source->Inside(row, 0)) return;
  source->SetValue(row, 0, value);
  data->Recompute();
}

SprdChartMarkedLabel* SprdAsValueLabel(GeoMeasure* label) {
  // The type code is tested before the cast, so a figure's label, which answers 8, gives null just
  // as a null label does.
  return label && label->TypeCode() == kSprdValueLabelKind ? dynamic_cast<SprdChartMarkedLabel*>(label)
                                                               : nullptr;
}

SprdChartClipItem::SprdChartClipItem(const NodeRef& node, GeoMeasure* label) : ClipMathItem(node) {
  label_ = label;
}

SprdChartClipItem::~SprdChartClipItem() { label_.Release(); }
