// StatPlotData: the prepared data of one statistics graph, drawn by the graph window through
// the StatGraphPlot interface that the graph application owns. The drawing data live in list
// variables named by the plot; box plots add their five-number summary and fences.
#pragma once

#include <cstdint>
#include <string>

#include "apps/graph/stat_graph_plot.h"
#include "numtext/decimal.h"

inline constexpr int kStatPlotNameField = 9;  // 8 bytes of name and a terminator

// The drawing lists of plot i in "system": "sta_HX0" and "sta_HY0" for plot 0, the system lists
// of the tokens 0xE464 + 2(i - 1) and 0xE465 + 2(i - 1) (Sres11 and Sres12 to Sres91 and
// Sres92) for plots 1 to 9. False, and empty names, for another i. Names are 9-byte buffers.
bool StatPlotDrawingListNames(int plot, char* xName, char* yName);

class StatPlotData : public StatGraphPlot {
 public:
  // Created cleared: not shown, graph type 0, mark 1, no texts, empty list names and folders.
  StatPlotData();
  ~StatPlotData() override = default;

  // Frees the formula and the title.
  void FreeTexts();
  // Not shown, graph type 0, no formula and no title, the three list names (not their folders)
  // empty; the mark stays.
  void Clear();
  // Copies the text (null or empty: no formula) and its length.
  void SetFormula(const char* text);
  // Copies the text; null leaves no title.
  void SetTitle(const char* text);
  // Copies folder and name; a text longer than 8 bytes (or null) gives the empty text.
  void SetXList(const char* folder, const char* name);
  void SetYList(const char* folder, const char* name);
  void SetZList(const char* folder, const char* name);
  // Names the drawing lists of plot i (StatPlotDrawingListNames) in "system"; false for another i.
  bool SetDrawingLists(int plot);

  const char* Formula() const { return formulaLength != 0 ? formula_.c_str() : nullptr; }
  const char* Title() const { return hasTitle_ ? title_.c_str() : nullptr; }

  // Box accessors: one element of the x list into out (true when read), its index shifted by the
  // whisker entries present. flag chooses, where a side has a whisker end, between it (0) and
  // the extreme (1) for BoxLow of a MedBox and BoxHigh of a ModBox.
  bool BoxLow(DecimalNumber* out, int flag) const;
  bool BoxQ1(DecimalNumber* out) const;
  bool BoxMedian(DecimalNumber* out) const;
  bool BoxQ3(DecimalNumber* out) const;
  bool BoxHigh(DecimalNumber* out, int flag) const;
  // ModBox: outlier i (from 1) of side 0 (low) or 1 (high), from the y list; false outside.
  bool OutlierAt(int32_t i, DecimalNumber* out, int side) const;
  // Whether the extreme of the side read from the x list (side 0: element 2 with flag, else 1;
  // side 1: element 6 - (1 - lowFlag), plus one when flag is 0 and highFlag is 1) equals one of
  // that side's outliers.
  bool ExtremeIsOutlier(int side, int flag) const;
  // The side's points in ascending order: its outliers merged with its extreme (read with flag),
  // which is inserted before the first greater outlier unless it is one of them. The extreme
  // takes part only when the side's flag is set. False for i outside 1 to the count.
  bool LowPointAt(int32_t i, DecimalNumber* out, int flag) const;
  bool HighPointAt(int32_t i, DecimalNumber* out, int flag) const;

  // StatGraphPlot. The box plots' ends are the data's extremes (BoxLow and BoxHigh with flag
  // 1); the points at either end merge the outliers with the whisker end.
  int16_t GraphType() const override { return graphType; }
  int MarkType() const override { return mark; }
  const char* NameText() const override { return Title(); }
  const char* FormulaText() const override { return Formula(); }
  // The length of the x list (0 when it is missing or no list); for MedBox and ModBox one less
  // for each of lowFlag and highFlag that is 0.
  int32_t PointCount() const override;
  // Element i (from 1) of the x or the y list as a real.
  bool XAt(int32_t i, DecimalNumber* out) const override;
  bool YAt(int32_t i, DecimalNumber* out) const override;
  // halfStep for a histogram and a broken line.
  bool ColumnOffset(DecimalNumber* out) const override;
  bool Minimum(DecimalNumber* out) const override { return BoxLow(out, 1); }
  bool Q1(DecimalNumber* out) const override { return BoxQ1(out); }
  bool Median(DecimalNumber* out) const override { return BoxMedian(out); }
  bool Q3(DecimalNumber* out) const override { return BoxQ3(out); }
  bool Maximum(DecimalNumber* out) const override { return BoxHigh(out, 1); }
  // The outlier count, plus one when the side's flag is set and its whisker end is not one of
  // the outliers.
  int32_t LowPointCount() const override;
  int32_t HighPointCount() const override;
  bool LowPointAt(int32_t i, DecimalNumber* out) const override { return LowPointAt(i, out, 1); }
  bool HighPointAt(int32_t i, DecimalNumber* out) const override { return HighPointAt(i, out, 1); }
  StatGraphPlot* Clone() const override { return new StatPlotData(*this); }

  uint8_t shown = 0;
  int16_t graphType = 0;
  int32_t mark = 1;  // StatMarkType; histograms and broken lines force 1
  int32_t formulaLength = 0;
  // Box plots: positions 0 to 9 of the quartile calculation (1 minimum, 2 lower whisker end, 3
  // Q1, 4 median, 5 Q3, 6 upper whisker end, 7 maximum, 8 lower fence, 9 upper fence).
  DecimalNumber summary[10];
  uint8_t lowFlag = 0;
  uint8_t highFlag = 0;
  int32_t lowOutliers = 0;   // ModBox: distinct outliers below
  int32_t highOutliers = 0;  // and above
  DecimalNumber halfStep;    // histogram: HStep / 2
  char xFolder[kStatPlotNameField] = {};
  char xName[kStatPlotNameField] = {};
  char yFolder[kStatPlotNameField] = {};
  char yName[kStatPlotNameField] = {};
  char zFolder[kStatPlotNameField] = {};
  char zName[kStatPlotNameField] = {};

 private:
  bool XElement(int32_t i, DecimalNumber* out) const;
  bool IsMedBox() const;
  bool IsModBox() const;
  int32_t SideCount(int side) const;
  bool SidePointAt(int side, int32_t i, DecimalNumber* out, int flag) const;
  bool ReadExtreme(int side, int flag, DecimalNumber* out) const;

  std::string formula_;
  std::string title_;
  bool hasTitle_ = false;
};
