// The preparation of the statistics graphs.
#include "apps/stat/app/stat_graph_preparer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_post_clear_all.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/stat_graph_plot.h"
#include "apps/stat/app/set_calc_dialog.h"
#include "apps/stat/app/set_interval_dialog.h"
#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_graph_set_dialog.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_norm_arith.h"
#include "apps/stat/app/stat_plot_builders.h"
#include "apps/stat/app/stat_plot_data.h"
#include "apps/stat/app/stat_read_list.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/engine/sta_summary.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/ui_message_window.h"
#include "ui/ui_screen.h"
#include "numtext/mbtext.h"

namespace {

// Eight bytes of name and the terminator.
constexpr int kNameField = 9;
constexpr int kStupFlagStatWindow = 24;
constexpr int kStupFlagLinearForm = 51;
constexpr uint16_t kXMin = 0xE41A, kXMax = 0xE41B, kXDot = 0xE41D;
constexpr uint16_t kYMin = 0xE41E, kYMax = 0xE41F, kYDot = 0xE4D0;
constexpr int kErrMemory = 4;
constexpr int kErrNoGraphs = 50;
constexpr int kErrGraphSetting = 51;
constexpr int kErrCalculation = 53;
constexpr int kErrViewRange = 84;
constexpr int kErrDialogClosed = 134;
constexpr int kErrBadType = 22;
constexpr int kErrReference = 33;
constexpr int kErrDimension = 9;
constexpr int kOk = 1002;
constexpr int kClosed = 1167;

bool IsHistogram(uint32_t t) { return t == kStatGraphHistogram || t == kStatGraphBroken; }
bool IsBox(uint32_t t) { return t == kStatGraphMedBox || t == kStatGraphModBox; }
// Relies on the regression types being numbered without a gap from linear to logistic;
// CopySettingLists and PrepareOne depend on the same order.
bool IsRegression(uint32_t t) { return t >= kStatGraphLinearR && t <= kStatGraphLogisticR; }

DecimalNumber Digit(int d) {
  DecimalNumber x;
  BcdFromDigit(&x, d);
  return x;
}
DecimalNumber Int(int n) {
  DecimalNumber x;
  BcdFromInt(n, &x);
  return x;
}
bool Finite(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalFinite; }
bool Less(const DecimalNumber& a, const DecimalNumber& b) { return a < b; }

// The whole field is zeroed first and the copy is given only 8 of its 9 bytes, which leaves the
// last one as the terminator.
void SetName(char* out, const char* text) {
  std::memset(out, 0, kNameField);
  MbStrCopyField(out, kNameField - 1, text);
}

// The name "1" means a frequency of one for every element, not a list, so it must never be looked
// up as a variable.
bool NamesAList(const char* name) { return name && name[0] && std::strcmp(name, "1") != 0; }

// One list copied for the engine when it needs evaluation: *working names the copy or the source.
int CopyList(const char* folder, const char* name, const char* workName, char* workingFolder, char* workingName) {
  uint8_t copied = 0;
  // The read makes a copy only where the list needs one and reports that in copied. On failure the
  // working names stay untouched and the code goes to the caller.
  const uint16_t code = StaReadList(StatListRef{folder, name}, StatListRef{kStaWorkFolder, workName}, &copied);
  if (code != 0) return code;
  if (copied) {
    SetName(workingFolder, kStaWorkFolder);
    SetName(workingName, workName);
  } else {
    SetName(workingFolder, folder);
    SetName(workingName, name);
  }
  return 0;
}

// A list that is still the source becomes a copy in its work list (the scatter data move it).
int EnsureWorkCopy(char* workingFolder, char* workingName, const char* workName) {
  // The folder alone tells whether CopyList has already made a copy, since source names keep their
  // own folder.
  if (std::strcmp(workingFolder, kStaWorkFolder) == 0) return 0;
  if (McsCopyVariable(workingFolder, workingName, kStaWorkFolder, workName) != kMcsOk) return kErrMemory;
  SetName(workingFolder, kStaWorkFolder);
  SetName(workingName, workName);
  return 0;
}

void SetCalcFreq(StatCalc* calc, const StatGraphSetting& working) {
  if (NamesAList(working.freqList)) {
    calc->SetFreq(working.freqFolder, working.freqList, false, false);
  } else {
    calc->SetFreq(nullptr, nullptr, true, false);
  }
}

// The running union of the intervals passed to Take. min and max mean nothing until set is true,
// so callers test set before they use them.
struct Range {
  bool set = false;
  DecimalNumber min, max;
  void Take(const DecimalNumber& low, const DecimalNumber& high) {
    // The first interval is taken whole, whatever the bounds held before. After that each bound
    // only moves outwards: 2 to 5 followed by 1 to 3 gives 1 to 5.
    if (!set || Less(low, min)) min = low;
    if (!set || Less(max, high)) max = high;
    set = true;
  }
};

// The dot size divisor: v with its lowest bit cleared.
int Even(int v) { return v < 0 ? 0 : v & ~1; }

}  // namespace

DecimalNumber StatGraphPreparer::DefaultHistStep(const DecimalNumber& start, const DecimalNumber& max) {
  // With start 2.5 and max 20 the floor is 2 and the step (20 - 2) / 9 = 2. Prepare passes a start
  // that is already floored, which the second floor does not change.
  DecimalNumber low = start;
  BcdFloor(&low);
  BcdNormalize(&low);
  DecimalNumber step = max;
  StaSubNorm(&step, low);
  DecimalNumber nine;
  BcdFromDigit(&nine, 9);
  StaDivNorm(&step, nine);
  // The rounding keeps one digit fewer than it is given.
  BcdRoundSignificant(&step, 4 + 1);
  BcdNormalize(&step);
  DecimalNumber stepCopy = step;
  // The step is 0 when max equals the floored start, as for a list holding only 5. Bars need a
  // width, so 1 is used.
  if (BcdIsZero(&stepCopy) == 1) BcdFromDigit(&step, 1);
  return step;
}

void StatGraphPreparer::WorkListNames(int i, char* x, char* y, char* f, bool withFreq) {
  char digit[4];
  // The index is forced to one digit because "sta_WKX3" already fills the 8 usable bytes of a name
  // field; a second digit would not fit.
  std::snprintf(digit, sizeof digit, "%d", i < 0 ? 0 : i % 10);
  SetName(x, (std::string("sta_WKX") + digit).c_str());
  SetName(y, (std::string("sta_WKY") + digit).c_str());
  SetName(f, withFreq ? (std::string("sta_WKF") + digit).c_str() : "");
}

void StatGraphPreparer::DeleteWorkLists() {
  for (int i = 0; i < kStatPlotCount; ++i) {
    char x[kNameField], y[kNameField], f[kNameField];
    WorkListNames(i, x, y, f, true);
    // The results are ignored on purpose: this also runs as a precaution, when many of these lists
    // were never made.
    for (const char* name : {x, y, f}) McsDeleteVariable(kStaWorkFolder, name);
  }
}

void StatGraphPreparer::DeleteAll() {
  DeleteWorkLists();
  for (int i = 0; i < kStatPlotCount; ++i) {
    char x[kNameField], y[kNameField];
    // Plots without drawing lists of their own are skipped.
    if (!StatPlotDrawingListNames(i, x, y)) continue;
    McsDeleteVariable("system", x);
    McsDeleteVariable("system", y);
  }
}

bool StaPlotListsFor(int i, StatPlotData* plot) { return plot && plot->SetDrawingLists(i); }

void StaClearPreviousRegGraphAndLists() {
  StaClearPreviousRegGraph();
  StatDeleteGraphResults();
}

int StaSetViewRange(const DecimalNumber& min, const DecimalNumber& max, bool isX) {
  // Both ends are checked before the first write, so a refused range leaves the old window whole.
  if (ViewWindowCheckExponent(min) != 0 || ViewWindowCheckExponent(max) != 0) return kErrViewRange;
  const uint16_t minCode = isX ? kXMin : kYMin, maxCode = isX ? kXMax : kYMax, dotCode = isX ? kXDot : kYDot;
  DecimalNumber old;
  const bool hadOld = StaReadResultVar(minCode, &old);
  if (!StaWriteResultVar(minCode, min)) return kErrMemory;
  if (!StaWriteResultVar(maxCode, max)) {
    // Puts the old minimum back, so that a failed second write does not leave a new minimum beside
    // an old maximum.
    if (hadOld) StaWriteResultVar(minCode, old);
    return kErrMemory;
  }
  const UiScreen* screen = UiGetScreen();
  const int w = screen ? screen->Width() : 160, h = screen ? screen->Height() : 240;
  // The dots the range is divided into. At 160 by 240, x gives 160 - 5 = 155, made even: 154. For
  // y, (240 - 50) / 2 - 18 = 77 becomes 76, and the remaining terms cancel to 0. They come to -1
  // when the height is odd, so a height of 241 gives 75.
  const int divisor = isX ? Even(w - 5) : Even((h - 50) / 2 - 18) + Even(h - 64) - h + 64;
  DecimalNumber dot = max;
  StaSubNorm(&dot, min);
  // On a very small screen the divisor can fall to 0 or below; 1 then avoids a division by zero.
  StaDivNorm(&dot, Int(divisor > 0 ? divisor : 1));
  if (!StaWriteResultVar(dotCode, dot)) return kErrMemory;
  return 0;
}

int StatGraphPreparer::CopySettingLists(const StatGraphSetting& setting, StatGraphSetting* working, int i) {
  char wx[kNameField], wy[kNameField], wf[kNameField];
  WorkListNames(i, wx, wy, wf, true);
  *working = setting;
  // The frequency names start blank and are filled only on the paths that use a frequency list.
  // For the other types SetCalcFreq therefore sees no list, even if the setting still names one.
  SetName(working->freqFolder, "");
  SetName(working->freqList, "");
  if (int code = CopyList(setting.xFolder, setting.xList, wx, working->xFolder, working->xList)) return code;
  const uint32_t t = setting.graphType;
  if (t == kStatGraphScatter || t == kStatGraphXyLine || t == kStatGraphSinR || t == kStatGraphLogisticR) {
    if (int code = CopyList(setting.yFolder, setting.yList, wy, working->yFolder, working->yList)) return code;
    const int nx = StaListLength(working->xFolder, working->xList);
    const int ny = StaListLength(working->yFolder, working->yList);
    if (nx <= 0 || ny <= 0) return kErrDimension;
    // Sine and logistic regressions need the elements in pairs, so lists of unequal length are
    // refused here. For the scatter and line types this function only asks that neither list is
    // empty.
    if ((t == kStatGraphSinR || t == kStatGraphLogisticR) && nx != ny) return kErrDimension;
    if (t == kStatGraphScatter || t == kStatGraphXyLine) {
      // An empty or unreadable frequency list is passed over for these two types, and the graph is
      // prepared without it.
      if (NamesAList(setting.freqList) && StaListLength(setting.freqFolder, setting.freqList) > 0) {
        if (int code = CopyList(setting.freqFolder, setting.freqList, wf, working->freqFolder, working->freqList))
          return code;
      }
      // Both lists must be copies from here on, because StaScatterData works on them in place and
      // would otherwise alter the user's own data.
      if (int code = EnsureWorkCopy(working->xFolder, working->xList, wx)) return code;
      if (int code = EnsureWorkCopy(working->yFolder, working->yList, wy)) return code;
    }
    return 0;
  }
  // The remaining types fall into three groups by number: linear to power regressions take y and
  // frequency, histogram to broken line take frequency only, and anything else is done with x
  // alone. A new graph type must be numbered with its group in mind.
  if (t >= kStatGraphLinearR && t <= kStatGraphPowerR) {
    if (int code = CopyList(setting.yFolder, setting.yList, wy, working->yFolder, working->yList)) return code;
  } else if (t < kStatGraphHistogram || t > kStatGraphBroken) {
    return 0;
  }
  if (NamesAList(setting.freqList)) {
    if (int code = CopyList(setting.freqFolder, setting.freqList, wf, working->freqFolder, working->freqList))
      return code;
  }
  return 0;
}

// Fills one plot from the lists CopySettingLists named in working, so that call has to come first.
// Each graph type has its own builder, and most of them first need the plot's drawing lists set by
// StaPlotListsFor. Regressions store their source lists and a formula text instead of drawing
// data. Returns 0 or the code of the step that failed.
int StatGraphPreparer::PrepareOne(int i, const StatGraphSetting& setting, StatPlotData* plot,
                                  const StatGraphSetting& working, int32_t* binsOut, const DecimalNumber* maxOverride) {
  plot->shown = setting.on ? 1 : 0;
  plot->graphType = static_cast<int16_t>(setting.graphType);
  plot->mark = static_cast<int32_t>(setting.markType);
  const uint32_t t = setting.graphType;
  int32_t bins = 0;
  switch (t) {
    case kStatGraphScatter:
    case kStatGraphXyLine:
      StaPlotListsFor(i, plot);
      return StaScatterData(working, plot);
    case kStatGraphNPPlot:
      StaPlotListsFor(i, plot);
      return StaNPPlotData(working, plot);
    case kStatGraphHistogram:
    case kStatGraphBroken:
      // Replaces the mark copied from the setting above; these two types do not use the user's
      // choice.
      plot->mark = 1;
      StaPlotListsFor(i, plot);
      // The builder is given somewhere to put the bin count even when the caller, like
      // PrepareSettings, does not want it.
      return StaHistogramData(working, plot, binsOut ? binsOut : &bins, maxOverride);
    case kStatGraphMedBox:
    case kStatGraphModBox: {
      StatCalc calc;
      calc.SetXList(working.xFolder, working.xList, false);
      SetCalcFreq(&calc, working);
      calc.SetKind(t == kStatGraphModBox ? 21 : 20, false);
      uint16_t code = calc.Run(false);
      if (code == 0) {
        // Ten summary values, then an eleventh entry that is not a number: its first two bytes
        // carry the low and high flags.
        DecimalNumber box[11];
        calc.CopyBoxValues(box);
        for (int k = 0; k < 10; ++k) plot->summary[k] = box[k];
        plot->lowFlag = box[10].bytes[0];
        plot->highFlag = box[10].bytes[1];
        StaPlotListsFor(i, plot);
        // Only the modified box looks for outliers, and it does so before the box data are built.
        // A failure there skips StaBoxData, but still reaches the clean-up below.
        if (t == kStatGraphModBox) code = StaModBoxOutliers(working, plot);
        if (code == 0) code = StaBoxData(plot);
      }
      calc.DeleteWorkLists();
      return code;
    }
    case kStatGraphNDist: {
      StatCalc calc;
      calc.SetXList(working.xFolder, working.xList, false);
      SetCalcFreq(&calc, working);
      calc.SetKind(1, false);
      // The steps are run one by one instead of through Run because StaNormalCurve still reads the
      // calculation afterwards. Its work lists may be deleted only once the curve is built.
      uint16_t code = calc.PrepareWorkLists(1);
      if (code == 0) code = calc.RunOneVar(true);
      if (code == 0) {
        StaPlotListsFor(i, plot);
        code = StaNormalCurve(calc, plot);
      }
      calc.DeleteWorkLists();
      return code;
    }
    default: break;
  }
  if (!IsRegression(t)) return kErrBadType;
  // Other regressions get their calculation kind by subtracting 6 from the graph type, so the two
  // numberings must stay in step. Linear is the exception, with two forms: 14 when set-up flag 51
  // is 1, otherwise 3.
  const int kind = t == kStatGraphLinearR ? (StupGetFlag(kStupFlagLinearForm) == 1 ? 14 : 3) : static_cast<int>(t) - 6;
  plot->SetXList(working.xFolder, working.xList);
  plot->SetYList(working.yFolder, working.yList);
  StatCalc calc;
  calc.SetXList(working.xFolder, working.xList, false);
  calc.SetYList(working.yFolder, working.yList, false);
  if (t != kStatGraphSinR && t != kStatGraphLogisticR) {
    SetCalcFreq(&calc, working);
  } else {
    // CopySettingLists copies no frequency list for these two types, so the calculation is told
    // there is none.
    calc.SetFreq(nullptr, nullptr, true, false);
  }
  calc.SetKind(kind, false);
  DecimalNumber coefficients[kStatCalcValueCount];
  int code = 0;
  // Plot 0 is not calculated: it redraws the regression whose coefficients are already stored, and
  // fails with 33 when there are none for this kind. The other plots run the calculation and copy
  // its values out.
  if (i >= 1) {
    code = calc.Run(false);
    for (int k = 0; k < kStatCalcValueCount; ++k) coefficients[k] = calc.values[k];
    calc.DeleteWorkLists();
  } else if (!StaLoadStoredCoefficients(coefficients, kind)) {
    code = kErrReference;
  }
  if (code != 0) return code;
  return StaRegFormulaText(static_cast<int>(t), coefficients, plot) ? 0 : kErrMemory;
}

int StatGraphPreparer::AutoWindow(const DecimalNumber& xmin, const DecimalNumber& xmax, StatPlotData** plots,
                                  int count) {
  // A range without width cannot be scaled, so this is an error and nothing is written.
  if (xmin == xmax) return kErrCalculation;
  DecimalNumber margin = xmax;
  StaSubNorm(&margin, xmin);
  // Data from 0 to 10 give a margin of 1 and a window from -1 to 11.
  StaDivNorm(&margin, Int(10));
  DecimalNumber low = xmin, high = xmax;
  StaSubNorm(&low, margin);
  StaAddNorm(&high, margin);
  if (int code = StaSetViewRange(low, high, true)) return code;

  Range y;
  // Plot 0 is left out, so the stored regression does not influence the window.
  for (int i = 1; i < count; ++i) {
    StatPlotData* plot = plots[i];
    if (!plot || !plot->shown) continue;
    const uint32_t t = static_cast<uint32_t>(plot->graphType);
    // Box plots have no y data to fit.
    if (IsBox(t)) continue;
    DecimalNumber min, max;
    if (t == kStatGraphNDist) {
      // The curve's height is read from the plot's own x data at index 1, and the range runs up to
      // it from 0.
      if (!plot->XAt(1, &max)) continue;
      y.Take(Digit(0), max);
      continue;
    }
    if (StaListMinMax(StatListRef{plot->yFolder, plot->yName}, &min, &max) != 0) continue;
    if (t == kStatGraphScatter || t == kStatGraphXyLine) {
      // Points at one height would give no range, so it is stretched to 0: a constant 5 becomes 0
      // to 5, a constant -3 becomes -3 to 0. Points that are all 0 stay flat and, if nothing else
      // is shown, end in the error below.
      if (min == max && Less(Digit(0), min)) min = Digit(0);
      if (min == max && Less(max, Digit(0))) max = Digit(0);
    } else if (IsHistogram(t)) {
      // Bars stand on the axis, so the range has to include 0.
      if (Less(Digit(0), min)) min = Digit(0);
      if (Less(max, Digit(0))) max = Digit(0);
    }
    y.Take(min, max);
  }
  // With nothing but box plots shown, the y window stays as it is.
  if (!y.set) return 0;
  if (y.min == y.max) return kErrCalculation;
  margin = y.max;
  StaSubNorm(&margin, y.min);
  // A y range from 0 to 5 gives a margin of 1 and a window from -1 to 6.
  StaDivNorm(&margin, Int(5));
  low = y.min;
  high = y.max;
  StaSubNorm(&low, margin);
  StaAddNorm(&high, margin);
  return StaSetViewRange(low, high, false);
}

// Works in two passes. The first copies the lists and gathers the x range and the histogram
// defaults; the second builds the plots. The interval dialog sits between them because its
// defaults come from the first pass and its answer shapes the bars of the second. Callers should
// look at *aborted as well as the code, since a cancelled dialog can return 0.
int StatGraphPreparer::Prepare(StatPlotData** plots, bool automatic, int count, uint8_t* aborted, bool showErrors,
                               bool graphFunctionOn, bool closeDestroys) {
  uint8_t abortedLocal = 0;
  if (!aborted) aborted = &abortedLocal;
  *aborted = 0;
  if (count > kStatPlotCount) count = kStatPlotCount;
  ViewWindowSetItem0(0);
  DeleteAll();
  StatDeleteGraphResults();
  SysBeginBusy();

  StatGraphSetting settings[kStatPlotCount];
  StatGraphSetting working[kStatPlotCount];
  for (int i = 0; i < count; ++i) {
    // A setting that cannot be loaded counts as switched off and does not stop the other graphs.
    if (settings[i].Load(i) != 0) settings[i].on = false;
  }
  int code = 0;
  bool plot0 = false;
  bool anyHistogram = false;
  Range x;
  DecimalNumber histMax, histStart, histStep;
  bool histSet = false;
  int prepared = 0;

  for (int i = 0; i < count && code == 0; ++i) {
    const StatGraphSetting& s = settings[i];
    if (!s.on) continue;
    if ((IsHistogram(s.graphType) || IsBox(s.graphType)) && (ViewWindowGetItem1() != 0 || ViewWindowGetItem2() != 0)) {
      code = kErrGraphSetting;
      break;
    }
    const int copy = CopySettingLists(s, &working[i], i);
    if (copy != 0) {
      // Plot 0 is optional: when its lists cannot be copied, plot0 stays false and the second pass
      // passes over it.
      if (i == 0) continue;
      code = copy;
      break;
    }
    if (i == 0) {
      // Leaves before the range is gathered, so plot 0 affects neither the x window nor the
      // histogram interval.
      plot0 = true;
      continue;
    }
    DecimalNumber min, max;
    if (const uint16_t c = StaListMinMax(StatListRef{working[i].xFolder, working[i].xList}, &min, &max)) {
      code = c;
      break;
    }
    if (IsHistogram(s.graphType)) {
      anyHistogram = true;
      DecimalNumber floorMin = min;
      BcdFloor(&floorMin);
      BcdNormalize(&floorMin);
      // All histograms share one interval: the lowest start, the highest maximum and the smallest
      // step. Data from 2 to 20 suggest step 2 and data from 5 to 9.5 suggest 0.5, so together
      // they get start 2, maximum 20 and step 0.5.
      const DecimalNumber step = DefaultHistStep(floorMin, max);
      if (!histSet || Less(histMax, max)) histMax = max;
      if (!histSet || Less(floorMin, histStart)) histStart = floorMin;
      if (!histSet || Less(step, histStep)) histStep = step;
      histSet = true;
    } else {
      // Histograms are not added here, because their width on screen depends on the interval still
      // to be chosen.
      x.Take(min, max);
    }
  }

  if (code == 0 && anyHistogram) {
    // In automatic mode the suggested interval is stored first, so the dialog opens on it.
    // Otherwise the user's last stored values remain. The dialog appears either way.
    if (automatic) {
      if (!Finite(histStart) || !Finite(histStep)) {
        code = kErrGraphSetting;
      } else if (!StaWriteResultVar(SetIntervalDialog::kHStart, histStart) ||
                 !StaWriteResultVar(SetIntervalDialog::kHStep, histStep)) {
        code = kErrMemory;
      }
    }
    if (code == 0) {
      ModalHolder holder(new SetIntervalDialog(closeDestroys));
      const int answer = holder.Run();
      // This path does its own clean-up and returns at once. Only a closed dialog gives 134; any
      // other refusal returns 0 with *aborted set.
      if (answer != kOk) {
        *aborted = 1;
        GraphPostClearAll();
        result = answer == kClosed ? kErrDialogClosed : 0;
        DeleteAll();
        StatDeleteGraphResults();
        for (int i = 0; i < count; ++i)
          if (plots[i]) plots[i]->shown = 0;
        SysEndBusy();
        return result;
      }
    }
  }

  if (code == 0) {
    SysBeginBusy();
    for (int i = 0; i < count && code == 0; ++i) {
      const StatGraphSetting& s = settings[i];
      if (!s.on || !plots[i] || (i == 0 && !plot0)) continue;
      int32_t bins = 0;
      const bool histogram = IsHistogram(s.graphType);
      // Every histogram gets the shared maximum rather than its own, and bins brings back how many
      // bars were made.
      const int one = PrepareOne(i, s, plots[i], working[i], &bins, histogram && histSet ? &histMax : nullptr);
      if (one != 0) {
        plots[i]->shown = 0;
        // A failing plot 0 is only hidden; for any other plot the whole preparation stops.
        if (i == 0) continue;
        code = one;
        break;
      }
      plots[i]->shown = 1;
      ++prepared;
      if (i >= 1) {
        // Plot 1 takes message 556, plot 2 message 557 and so on.
        plots[i]->SetTitle(MsgGetText(555 + i));
        // The interval is read back from the variables because the dialog may have changed it. The
        // bars end at start + step * bins: start 2, step 2 and 10 bins add the range 2 to 22.
        if (automatic && histogram) {
          DecimalNumber start, step;
          if (!StaReadResultVar(SetIntervalDialog::kHStart, &start) ||
              !StaReadResultVar(SetIntervalDialog::kHStep, &step)) {
            code = kErrMemory;
            break;
          }
          DecimalNumber end = step;
          StaMulNorm(&end, Int(bins));
          StaAddNorm(&end, start);
          x.Take(start, end);
        }
      } else if (const char* formula = plots[0]->Formula()) {
        MbString tokens, text;
        int error = 0;
        // Tokenising the formula and turning it back into text gives the title its readable form.
        TokenTextString(&tokens, MbString(formula), &error);
        DetokenTextString(&text, tokens.Text());
        plots[0]->SetTitle((std::string("y=") + text.Text()).c_str());
      }
    }
  }

  if (code == 0 && automatic && x.set) code = AutoWindow(x.min, x.max, plots, count);
  // Having no statistics graph is an error only when there are no function graphs to draw instead.
  if (code == 0 && prepared == 0 && !graphFunctionOn) code = kErrNoGraphs;

  result = code;
  // Work lists serve only the preparation and go in every case. The drawing lists are still needed
  // by the plots, so they are removed only on failure.
  DeleteWorkLists();
  if (code != 0) {
    DeleteAll();
    StatDeleteGraphResults();
    if (showErrors) {
      SysShowError(code, 0);
      GraphPostClearAll();
    }
    for (int i = 0; i < count; ++i)
      if (plots[i]) plots[i]->shown = 0;
    *aborted = 1;
  }
  SysEndBusy();
  return code;
}

// Settings are shifted by one because plot 0 is reserved for the stored regression, which is not
// touched here. At most nine are used, no interval is asked for, and the x range comes straight
// from the data, for histograms too.
int StatGraphPreparer::PrepareSettings(const StatGraphSetting* settings, StatPlotData** plots, int flag, int count) {
  (void)flag;
  DeleteAll();
  Range x;
  result = 0;
  for (int i = 0; i < count && i + 1 < kStatPlotCount; ++i) {
    const StatGraphSetting& s = settings[i];
    if (!s.on) continue;
    StatGraphSetting working;
    if (const int code = CopySettingLists(s, &working, i + 1)) {
      result = code;
      DeleteAll();
      StatDeleteGraphResults();
      SysShowError(code, 0);
      GraphPostClearAll();
      return code;
    }
    if (plots[i + 1]) PrepareOne(i + 1, s, plots[i + 1], working, nullptr, nullptr);
    DecimalNumber min, max;
    if (StaListMinMax(StatListRef{working.xFolder, working.xList}, &min, &max) == 0) x.Take(min, max);
  }
  // AutoWindow counts plot slots, not settings, hence the extra one: 3 settings occupy plots 1 to
  // 3 and need a count of 4. The limit is the size of the array.
  if (x.set) result = AutoWindow(x.min, x.max, plots, count + 1 < kStatPlotCount ? count + 1 : kStatPlotCount);
  DeleteWorkLists();
  return result;
}

bool StaPlotArrayCreate(StatPlotData*** plotsOut, int quiet, int* code, int closeDestroys) {
  auto** plots = new StatPlotData*[kStatPlotCount];
  for (int i = 0; i < kStatPlotCount; ++i) plots[i] = new StatPlotData();
  *plotsOut = plots;
  StatGraphPreparer preparer;
  uint8_t aborted = 0;
  const int result = preparer.Prepare(plots, StupGetFlag(kStupFlagStatWindow) == 0, kStatPlotCount, &aborted,
                                      quiet == 0, StatSysGetFlag(), closeDestroys != 0);
  if (quiet && result != 0) {
    // Prepare tells the graph window itself only when it shows the error, so the quiet case has to
    // do it here.
    if (code) *code = result;
    GraphPostClearAll();
  }
  // Tested instead of the code, because a cancelled interval dialog aborts with code 0.
  if (aborted) {
    StaPlotArrayFree(plots);
    *plotsOut = nullptr;
    return false;
  }
  return true;
}

void StaPlotArrayFree(StatPlotData** plots) {
  if (!plots) return;
  for (int i = 0; i < kStatPlotCount; ++i) delete plots[i];
  delete[] plots;
}

void StatInstallPlotServices() {
  // Installing an empty table hands back the current one. It is then completed and installed
  // again, so entries that are not assigned here keep their values.
  StatGraphServices services = StatSetGraphServices(StatGraphServices{});
  // The graph window takes the shown plots; the others are freed here.
  services.plotArrayCreate = [](StatGraphPlot*** out, int quiet, int* code, int closeDestroys) {
    *out = nullptr;
    StatPlotData** plots = nullptr;
    if (!StaPlotArrayCreate(&plots, quiet, code, closeDestroys)) return false;
    // The array is rebuilt with the base type, since an array of derived pointers cannot be passed
    // as one of base pointers. Each plot keeps its index, with null where nothing is shown.
    auto** shown = new StatGraphPlot*[kStatPlotCount];
    for (int i = 0; i < kStatPlotCount; ++i) {
      if (plots[i] && plots[i]->shown) {
        shown[i] = plots[i];
      } else {
        delete plots[i];
        shown[i] = nullptr;
      }
    }
    // Only the old array goes; the shown plots now belong to the new one until plotArrayRelease.
    delete[] plots;
    *out = shown;
    return true;
  };
  services.plotArrayRelease = [](StatGraphPlot** plots) {
    if (!plots) return;
    // Null slots are harmless to delete. The plots are deleted through their base type, which
    // therefore needs a virtual destructor.
    for (int i = 0; i < kStatPlotCount; ++i) delete plots[i];
    delete[] plots;
  };
  services.calcDialog = StatRunCalcDialog;
  services.graphSettingsDialog = StatRunGraphSetDialog;
  // The graph window clears the plots' result lists before it prepares them again; its
  // Clear All also takes "Previous Reg" off.
  services.residualsClear = StatDeleteGraphResults;
  services.clearAll = StaClearPreviousRegGraphAndLists;
  StatSetGraphServices(services);
}
