// The statistics services of the graph window, with their answers while none is installed.
#include "apps/graph/stat_graph_plot.h"

#include "apps/graph/graph_globals.h"

namespace {

// The two dialog calls answer with this when their entry is null, so a caller sees the same result
// as for a user who backs out.
constexpr int kCancel = 1003;
constexpr int kNotFilled = 33;        // "Invalid Variable Reference"
constexpr int kStoreVarMissing = 0x30;

// Returns a reference into the application state instead of a copy, so a newly installed table
// counts from the next call on.
const StatGraphServices& Services() { return GraphAppState().stat; }

}  // namespace

// Replaces the whole table: an entry left null here also drops the service installed before it.
// Passing the returned copy back in restores the earlier state.
StatGraphServices StatSetGraphServices(const StatGraphServices& services) {
  const StatGraphServices previous = GraphAppState().stat;
  GraphAppState().stat = services;
  return previous;
}

// Clears *plots before looking for the service, so a false answer for lack of one leaves null,
// which StatPlotArrayRelease accepts. In that case *code is not written.
bool StaPlotArrayCreate(StatGraphPlot*** plots, int quiet, int* code, int closeDestroys) {
  if (plots) *plots = nullptr;
  if (!plots || !Services().plotArrayCreate) return false;
  return Services().plotArrayCreate(plots, quiet, code, closeDestroys);
}

void StatPlotArrayRelease(StatGraphPlot** plots) {
  if (!plots) return;
  if (Services().plotArrayRelease) {
    Services().plotArrayRelease(plots);
    return;
  }
  // Without the application's release the array is this library's to free.
  for (int i = 0; i < kStatPlotCount; ++i) delete plots[i];
  // The array must come from new[] with kStatPlotCount entries; null entries are harmless to
  // delete.
  delete[] plots;
}

bool StatGraphSysGetFlag() { return Services().sysGetFlag ? Services().sysGetFlag() : false; }

bool StatGraphSysSetFlag(bool on) { return Services().sysSetFlag ? Services().sysSetFlag(on) : false; }

// Without the service the setting stays untouched and the nonzero code tells the caller that
// nothing was loaded.
int StatGraphSettingLoad(StatGraphSetting* setting, int record) {
  return Services().graphSettingLoad ? Services().graphSettingLoad(setting, record) : kStoreVarMissing;
}

int StatGraphSettingStore(const StatGraphSetting* setting, int record) {
  return Services().graphSettingStore ? Services().graphSettingStore(setting, record) : kStoreVarMissing;
}

int StatCalcParamsLoad(StatCalcParams* params) {
  return Services().calcParamsLoad ? Services().calcParamsLoad(params) : kNotFilled;
}

void StatResidualsClear() {
  if (Services().residualsClear) Services().residualsClear();
}

int StatCalcDialog(int kind) { return Services().calcDialog ? Services().calcDialog(kind) : kCancel; }

int StatGraphSettingsDialog() { return Services().graphSettingsDialog ? Services().graphSettingsDialog() : kCancel; }

void StatWindowSetCalcKind(StatCalcParams* params, int argument) {
  if (Services().windowSetCalcKind) Services().windowSetCalcKind(params, argument);
}

void StatClearAllData() {
  if (Services().clearAll) Services().clearAll();
}
