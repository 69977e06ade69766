// What the graph window needs of the statistics application, which lies above this library:
// the statistics graph object that a statistics GraphFunction owns (the statistics
// application's plot data implements it), and one table of the statistics services that the
// statistics application's installers fill. An empty entry answers as "nothing to draw" or
// Cancel.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

class StatGraphSetting;
class StatCalcParams;

// One prepared statistics graph. Points and their parts are read into out; an accessor
// answers false (out untouched) when the value is not there.
class StatGraphPlot {
 public:
  virtual ~StatGraphPlot() = default;
  // The statistics graph type: 1 to 6 and 8 data graphs, 7 and 9 to 19 formula graphs.
  virtual int16_t GraphType() const = 0;
  virtual int MarkType() const = 0;
  // The graph's name and, for the formula graphs, its formula (command text in x); null for none.
  virtual const char* NameText() const = 0;
  virtual const char* FormulaText() const = 0;
  virtual int32_t PointCount() const = 0;
  // Point n, counted from 1.
  virtual bool XAt(int32_t n, DecimalNumber* out) const = 0;
  virtual bool YAt(int32_t n, DecimalNumber* out) const = 0;
  // The box plots' five-number summary.
  virtual bool Minimum(DecimalNumber* out) const = 0;
  virtual bool Q1(DecimalNumber* out) const = 0;
  virtual bool Median(DecimalNumber* out) const = 0;
  virtual bool Q3(DecimalNumber* out) const = 0;
  virtual bool Maximum(DecimalNumber* out) const = 0;
  // The box plot with outliers: the points at the low and the high end, i counted from 1.
  virtual int32_t LowPointCount() const = 0;
  virtual int32_t HighPointCount() const = 0;
  virtual bool LowPointAt(int32_t i, DecimalNumber* out) const = 0;
  virtual bool HighPointAt(int32_t i, DecimalNumber* out) const = 0;
  // The shift of a point's column from its x: half the class width of a histogram (whose trace
  // stands in the middle of each bar) and of a broken line (which joins the classes' middles);
  // false, out untouched, for a graph drawn at its x.
  virtual bool ColumnOffset(DecimalNumber*) const { return false; }
  // A new copy with its own texts, or null for a graph that cannot be copied (a copy of the
  // items then leaves it out).
  virtual StatGraphPlot* Clone() const { return nullptr; }
};

// A graph of points alone: it has no box plot summary and no outliers.
class StatGraphPointPlot : public StatGraphPlot {
 public:
  bool Minimum(DecimalNumber*) const override { return false; }
  bool Q1(DecimalNumber*) const override { return false; }
  bool Median(DecimalNumber*) const override { return false; }
  bool Q3(DecimalNumber*) const override { return false; }
  bool Maximum(DecimalNumber*) const override { return false; }
  int32_t LowPointCount() const override { return 0; }
  int32_t HighPointCount() const override { return 0; }
  bool LowPointAt(int32_t, DecimalNumber*) const override { return false; }
  bool HighPointAt(int32_t, DecimalNumber*) const override { return false; }
};

inline constexpr int kStatPlotCount = 10;

// The statistics services, each null until the statistics application installs it.
struct StatGraphServices {
  // The preparation of the ten plots from "STATSYS": true when they are ready, with *plots a
  // new array of kStatPlotCount entries (null where a plot is not drawn); with quiet set the
  // preparation shows no error and stores its code in *code (when given).
  bool (*plotArrayCreate)(StatGraphPlot*** plots, int quiet, int* code, int closeDestroys) = nullptr;
  // Frees every plot of an array made by plotArrayCreate, then the array.
  void (*plotArrayRelease)(StatGraphPlot** plots) = nullptr;
  // The "Graph Function" switch of "STATSYS".
  bool (*sysGetFlag)() = nullptr;
  bool (*sysSetFlag)(bool on) = nullptr;
  // Record r of "STATSYS" into / from a setting: 0, -1 for a record beyond the count, or the
  // store's code.
  int (*graphSettingLoad)(StatGraphSetting* setting, int record) = nullptr;
  int (*graphSettingStore)(const StatGraphSetting* setting, int record) = nullptr;
  // The last calculation into a record: 0, or 33 when it was not filled.
  int (*calcParamsLoad)(StatCalcParams* params) = nullptr;
  void (*residualsClear)() = nullptr;
  // The statistics calculation dialog (kind 1 to 14) and the StatGraph settings dialog: the
  // closing command (1002 OK).
  int (*calcDialog)(int kind) = nullptr;
  int (*graphSettingsDialog)() = nullptr;
  void (*windowSetCalcKind)(StatCalcParams* params, int argument) = nullptr;
  // The statistics data clearing of Clear All.
  void (*clearAll)() = nullptr;
};

// Installs the services (entries left null answer as below) and returns the previous table.
StatGraphServices StatSetGraphServices(const StatGraphServices& services);

// The entries as the graph window calls them.
// false (nothing to draw), *plots null, without a preparation.
bool StaPlotArrayCreate(StatGraphPlot*** plots, int quiet, int* code, int closeDestroys);
// Nothing for a null array.
void StatPlotArrayRelease(StatGraphPlot** plots);
// The "Graph Function" switch through the services (the statistics application's own
// StatSysGetFlag and StatSysSetFlag read and write the store).
bool StatGraphSysGetFlag();
bool StatGraphSysSetFlag(bool on);
int StatGraphSettingLoad(StatGraphSetting* setting, int record);
int StatGraphSettingStore(const StatGraphSetting* setting, int record);
int StatCalcParamsLoad(StatCalcParams* params);
void StatResidualsClear();
// 1003 (Cancel) without a dialog.
int StatCalcDialog(int kind);
int StatGraphSettingsDialog();
void StatWindowSetCalcKind(StatCalcParams* params, int argument);
void StatClearAllData();
