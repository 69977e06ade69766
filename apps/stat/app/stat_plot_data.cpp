// StatPlotData: the prepared statistics graph and its accessors.
#include "apps/stat/app/stat_plot_data.h"

#include <cstring>
#include <vector>

#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_system_vars.h"
#include "numtext/decimal_arith.h"

namespace {

// The whole field is zeroed first, so bytes after a short name are 0. A text of 8 bytes still fits
// with its terminator; one of 9 or more is not cut but leaves the field empty, so a wrong
// shortened name can't match another list.
void CopyName(char* field, const char* text) {
  std::memset(field, 0, kStatPlotNameField);
  if (text == nullptr) return;
  const size_t length = std::strlen(text);
  if (length < kStatPlotNameField) std::memcpy(field, text, length);
}

// BcdCompare answers a code, not a sign: 1 stands for equal here, and SidePointAt takes 4 as the
// first operand being greater.
bool Equal(const DecimalNumber& a, const DecimalNumber& b) { return BcdCompare(&a, &b) == 1; }

}  // namespace

bool StatPlotDrawingListNames(int plot, char* xName, char* yName) {
  CopyName(xName, nullptr);
  CopyName(yName, nullptr);
  if (plot == 0) {
    CopyName(xName, "sta_HX0");
    CopyName(yName, "sta_HY0");
    return true;
  }
  // Both names were emptied above, so a refused plot number leaves no stale name in the caller's
  // buffers.
  if (plot < 1 || plot >= kStatPlotCount) return false;
  // Each plot takes two neighbouring tokens, x first: plot 3 gives 0xE468 and 0xE469.
  StaResultVarName(static_cast<uint16_t>(0xE464 + 2 * (plot - 1)), xName);
  StaResultVarName(static_cast<uint16_t>(0xE465 + 2 * (plot - 1)), yName);
  return true;
}

StatPlotData::StatPlotData() = default;

// formulaLength and hasTitle_ must be reset along with the strings, because Formula() and Title()
// decide by them whether to answer null.
void StatPlotData::FreeTexts() {
  formula_.clear();
  formula_.shrink_to_fit();
  formulaLength = 0;
  title_.clear();
  title_.shrink_to_fit();
  hasTitle_ = false;
}

// The box flags, outlier counts, summary and halfStep keep their values. Whoever prepares a box
// plot next must set them, since the accessors compute list positions from them.
void StatPlotData::Clear() {
  shown = 0;
  graphType = 0;
  FreeTexts();
  xName[0] = yName[0] = zName[0] = 0;
}

void StatPlotData::SetFormula(const char* text) {
  formula_ = text != nullptr ? text : "";
  formulaLength = static_cast<int32_t>(formula_.size());
}

// An empty but non-null text still counts as a title, whereas an empty formula reads as none.
void StatPlotData::SetTitle(const char* text) {
  hasTitle_ = text != nullptr;
  title_ = hasTitle_ ? text : "";
}

void StatPlotData::SetXList(const char* folder, const char* name) {
  CopyName(xFolder, folder);
  CopyName(xName, name);
}

void StatPlotData::SetYList(const char* folder, const char* name) {
  CopyName(yFolder, folder);
  CopyName(yName, name);
}

void StatPlotData::SetZList(const char* folder, const char* name) {
  CopyName(zFolder, folder);
  CopyName(zName, name);
}

// The names go through local buffers, so a refused plot number leaves the present lists untouched.
bool StatPlotData::SetDrawingLists(int plot) {
  char x[kStatPlotNameField], y[kStatPlotNameField];
  if (!StatPlotDrawingListNames(plot, x, y)) return false;
  SetXList("system", x);
  SetYList("system", y);
  return true;
}

bool StatPlotData::IsMedBox() const { return graphType == kStatGraphMedBox; }
bool StatPlotData::IsModBox() const { return graphType == kStatGraphModBox; }

bool StatPlotData::XElement(int32_t i, DecimalNumber* out) const {
  return StaListReadReal(xFolder, xName, i, out) == 0;
}

int32_t StatPlotData::PointCount() const {
  int32_t n = StaListLength(xFolder, xName);
  if (n < 0) return 0;
  // The flags enter the sum as numbers and must be exactly 0 or 1. With 7 elements, lowFlag 1 and
  // highFlag 0 the count is 6.
  if (IsMedBox() || IsModBox()) n -= (1 - lowFlag) + (1 - highFlag);
  return n;
}

bool StatPlotData::XAt(int32_t i, DecimalNumber* out) const { return XElement(i, out); }

bool StatPlotData::YAt(int32_t i, DecimalNumber* out) const {
  return StaListReadReal(yFolder, yName, i, out) == 0;
}

bool StatPlotData::ColumnOffset(DecimalNumber* out) const {
  if (graphType != kStatGraphHistogram && graphType != kStatGraphBroken) return false;
  *out = halfStep;
  return true;
}

bool StatPlotData::BoxLow(DecimalNumber* out, int flag) const {
  return XElement(IsMedBox() && lowFlag == 1 && flag == 0 ? 2 : 1, out);
}

// The order is minimum, lower whisker end if present, Q1, median, Q3, so lowFlag moves Q1 from
// element 2 to 3, and the median and Q3 likewise by one.
bool StatPlotData::BoxQ1(DecimalNumber* out) const {
  if (IsMedBox()) return XElement(lowFlag ? 3 : 2, out);
  return XElement(IsModBox() ? 2 + lowFlag : 2, out);
}

bool StatPlotData::BoxMedian(DecimalNumber* out) const {
  if (IsMedBox()) return XElement(lowFlag ? 4 : 3, out);
  return XElement(IsModBox() ? 3 + lowFlag : 3, out);
}

bool StatPlotData::BoxQ3(DecimalNumber* out) const {
  if (IsMedBox()) return XElement(lowFlag ? 5 : 4, out);
  return XElement(IsModBox() ? 4 + lowFlag : 4, out);
}

// A MedBox ignores flag and takes the last entry: 7 with both whisker ends, 5 with neither. For a
// ModBox with both, flag 1 gives 7, the maximum, and flag 0 gives 6, the upper whisker end.
bool StatPlotData::BoxHigh(DecimalNumber* out, int flag) const {
  if (IsMedBox()) return XElement(7 - (1 - lowFlag) - (1 - highFlag), out);
  if (IsModBox()) return XElement(5 + (flag != 0 ? 1 : 0) + lowFlag - (1 - highFlag), out);
  return XElement(5, out);
}

bool StatPlotData::OutlierAt(int32_t i, DecimalNumber* out, int side) const {
  const int32_t count = side == 0 ? lowOutliers : highOutliers;
  if (i < 1 || i > count) return false;
  // The y list holds the low outliers first, then the high ones: with 2 low outliers, high outlier
  // 1 is element 3.
  return YAt(side == 0 ? i : lowOutliers + i, out);
}

// Here a nonzero flag picks the whisker end and 0 the data's extreme, the reverse of BoxLow and
// BoxHigh. With both whisker ends present, side 1 reads element 6 for flag 1 and 7 for flag 0.
bool StatPlotData::ReadExtreme(int side, int flag, DecimalNumber* out) const {
  if (side == 0) return XElement(flag ? 2 : 1, out);
  return XElement(6 - (1 - lowFlag) + (flag == 0 && highFlag == 1 ? 1 : 0), out);
}

bool StatPlotData::ExtremeIsOutlier(int side, int flag) const {
  DecimalNumber extreme;
  if (!ReadExtreme(side, flag, &extreme)) return false;
  const int32_t count = side == 0 ? lowOutliers : highOutliers;
  for (int32_t i = 1; i <= count; ++i) {
    DecimalNumber outlier;
    if (!OutlierAt(i, &outlier, side)) break;
    if (Equal(outlier, extreme)) return true;
  }
  return false;
}

// The merged row is rebuilt from the lists on each call. High outliers 9 and 12 with a whisker end
// of 7 give 7, 9, 12. An unreadable outlier fails the call, but an unreadable extreme is merely
// left out.
bool StatPlotData::SidePointAt(int side, int32_t i, DecimalNumber* out, int flag) const {
  const int32_t count = side == 0 ? lowOutliers : highOutliers;
  std::vector<DecimalNumber> points;
  for (int32_t k = 1; k <= count; ++k) {
    DecimalNumber outlier;
    if (!OutlierAt(k, &outlier, side)) return false;
    points.push_back(outlier);
  }
  DecimalNumber extreme;
  if ((side == 0 ? lowFlag : highFlag) != 0 && ReadExtreme(side, flag, &extreme)) {
    bool listed = false;
    // Starting at the end means the extreme is appended when no outlier is greater.
    size_t place = points.size();
    for (size_t k = 0; k < points.size(); ++k) {
      if (Equal(points[k], extreme)) listed = true;
      if (place == points.size() && BcdCompare(&points[k], &extreme) == 4) place = k;
    }
    if (!listed) points.insert(points.begin() + static_cast<std::ptrdiff_t>(place), extreme);
  }
  if (i < 1 || static_cast<size_t>(i) > points.size()) return false;
  *out = points[static_cast<size_t>(i) - 1];
  return true;
}

bool StatPlotData::LowPointAt(int32_t i, DecimalNumber* out, int flag) const { return SidePointAt(0, i, out, flag); }
bool StatPlotData::HighPointAt(int32_t i, DecimalNumber* out, int flag) const { return SidePointAt(1, i, out, flag); }

// Flag 1 matches the two-argument LowPointAt and HighPointAt, so this count and the points they
// deliver agree: 3 outliers and a separate whisker end make 4.
int32_t StatPlotData::SideCount(int side) const {
  const int32_t count = side == 0 ? lowOutliers : highOutliers;
  const uint8_t flag = side == 0 ? lowFlag : highFlag;
  return count + (flag != 0 && !ExtremeIsOutlier(side, 1) ? 1 : 0);
}

int32_t StatPlotData::LowPointCount() const { return SideCount(0); }
int32_t StatPlotData::HighPointCount() const { return SideCount(1); }
