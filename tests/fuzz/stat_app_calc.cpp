// Fuzz target of the statistics application's calculations: list variables of any element kind,
// result variables of any type and size, and "STATCALC" and "STATSYS" records of any bytes in a
// fresh main memory, then every calculation kind's run, the storing of its results, the residual
// list, the formula copy into graph function 1, the loading of the last calculation, the list
// reader and each builder of the statistics graphs' data, with the plot data's accessors. Each
// call returns one of the codes its Parts list; no work list of the driver survives its
// DeleteWorkLists; the store stays consistent. A poll budget ends long runs with a break.
// Then the statistics graph preparation in quiet mode over random "STATSYS" records, "ViewWindow"
// items and lists (the Set Interval dialog of histograms and broken lines answered OK by the
// idle pump), and the Set Interval dialog's checks over random field texts: the preparation
// answers one of its codes and leaves no "sta_WK" work list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <vector>

#include "app/startup/startup.h"
#include "apps/graph/graph_settings.h"
#include "apps/stat/app/set_interval_dialog.h"
#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_calc_params.h"
#include "apps/stat/app/stat_graph_preparer.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_plot_builders.h"
#include "apps/stat/app/stat_plot_data.h"
#include "apps/stat/app/stat_read_list.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/engine/sta_work.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_globals.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_round.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

#include "fuzz_step_budget.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t position = 0;
  uint8_t Byte() { return position < size ? data[position++] : 0; }
};

void Check(bool condition) {
  if (!condition) std::abort();
}

// Stored expressions of known values, made once: numbers, a division by zero, a complex value,
// a list, an undefined variable.
std::vector<std::vector<uint8_t>> expressions;

void MakeExpressions() {
  for (const char* text : {"2+3", "1/4", "1/0", "3+4*\xEE\x01", "{1,2}", "undefinedv", "-7.5E3", "\xEE\x02"}) {
    std::vector<uint8_t> image(kCasTextBufferSize);
    if (CasApiEvalTextMain(text, image.data()) != 0) continue;
    image.resize(std::max<size_t>(4, CasStoredSizeWord(image.data())));
    expressions.push_back(image);
  }
}

// The codes of the error values the lists hold: a list's range answers the code of an error
// value among its elements, whatever it is.
std::set<int> dataCodes;

// One element: its type and bytes.
void Element(Input& in, uint8_t* type, std::vector<uint8_t>* bytes) {
  const uint8_t mode = in.Byte() % 9;
  bytes->assign(12, 0);
  *type = 1;
  switch (mode) {
    case 0:
    case 1:
    case 2: {  // a small integer
      DecimalNumber x;
      BcdFromInt(static_cast<int32_t>(in.Byte() % (mode == 2 ? 200 : 9)) - (mode == 1 ? 4 : 0), &x);
      std::memcpy(bytes->data(), &x, 12);
      break;
    }
    case 3: {  // any twelve bytes
      for (uint8_t& b : *bytes) b = in.Byte();
      DecimalNumber x;
      std::memcpy(&x, bytes->data(), 12);
      if (BcdClassify(&x) == kDecimalError) dataCodes.insert(BcdGetError(&x));
      break;
    }
    case 4:  // a complex number
      *type = 2;
      bytes->assign(24, 0);
      (*bytes)[0] = 0x10;
      (*bytes)[11] = 0x10;
      (*bytes)[12] = 0x20;
      (*bytes)[23] = 0x10;
      break;
    case 5:  // a text
      *type = 5;
      bytes->assign(4, 'a');
      (*bytes)[3] = 0;
      break;
    case 6:  // a stored expression of a known value
      if (!expressions.empty()) {
        *type = 18;
        *bytes = expressions[in.Byte() % expressions.size()];
        break;
      }
      [[fallthrough]];
    case 7: {  // a stored-expression image of any bytes whose size word fits the element
      *type = 18;
      const size_t n = 4 + 4 * (in.Byte() % 8);
      bytes->assign(n, 0);
      for (size_t k = 2; k < n; ++k) (*bytes)[k] = in.Byte();
      (*bytes)[0] = static_cast<uint8_t>(n);
      break;
    }
    default:  // a real element shorter than a number
      bytes->assign(4, 0x10);
      break;
  }
}

void MakeList(Input& in, const char* folder, const char* name) {
  McsDeleteVariable(folder, name);
  const uint32_t length = in.Byte() % 14;
  if (length == 13) return;  // missing
  if (McsCreateList(folder, name, 12, length, 1) != kMcsOk) return;
  for (uint32_t k = 0; k < length; ++k) {
    uint8_t type = 0;
    std::vector<uint8_t> bytes;
    Element(in, &type, &bytes);
    McsSetListElement(folder, name, static_cast<uint32_t>(bytes.size()), k, type, bytes.data());
  }
}

// A variable of "system" of any type and bytes under name.
void AnyVariable(Input& in, const char* name) {
  McsDeleteVariable("system", name);
  const uint8_t choice = in.Byte() % 5;
  if (choice == 0) return;
  if (choice == 1) {  // a list
    char listName[3] = {name[0], name[1], 0};
    McsCreateList("system", listName, 12, in.Byte() % 3, 1);
    return;
  }
  static constexpr uint8_t kTypes[] = {1, 1, 10, 12, 78, 2, 72};
  const uint8_t type = choice == 2 ? 1 : kTypes[in.Byte() % sizeof kTypes];
  const uint32_t size = choice == 2 ? 12 : 4 * (in.Byte() % 20);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = in.Byte();
  if (choice == 2) {
    DecimalNumber x;
    BcdFromInt(in.Byte() - 100, &x);
    std::memcpy(bytes.data(), &x, 12);
  }
  McsWriteVariable("system", name, type, size, size ? bytes.data() : nullptr);
}

bool OneOf(int code, std::initializer_list<int> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The error table's codes that the calculations, the engine's kernels and the evaluation of a
// list's stored expressions can answer.
bool TableCode(int code) {
  return OneOf(code, {0, 1, 2, 3, 4, 8, 9, 14, 15, 16, 17, 18, 23, 27, 28, 32, 33, 43, 44, 45, 47, 51, 53, 65});
}

void CheckNoWorkLists() {
  for (const char* name : {kStatWorkListX, kStatWorkListY, kStatWorkListFreq}) {
    Check(McsFindVariable(kStaWorkFolder, name) != kMcsOk);
  }
  Check(McsCheckMemory() == kMcsOk);
}

// The plot data's accessors over whatever its lists hold.
void ReadPlot(const StatPlotData& plot) {
  DecimalNumber x;
  const int32_t n = plot.PointCount();
  for (int32_t i = 0; i <= std::min(n, 20) + 1; ++i) {
    plot.XAt(i, &x);
    plot.YAt(i, &x);
  }
  plot.Minimum(&x);
  plot.Q1(&x);
  plot.Median(&x);
  plot.Q3(&x);
  plot.Maximum(&x);
  for (int flag = 0; flag < 2; ++flag) {
    plot.BoxLow(&x, flag);
    plot.BoxHigh(&x, flag);
    for (int side = 0; side < 2; ++side) {
      plot.ExtremeIsOutlier(side, flag);
      plot.OutlierAt(1, &x, side);
    }
  }
  const int32_t low = plot.LowPointCount(), high = plot.HighPointCount();
  for (int32_t i = 0; i <= std::min(low, 20) + 1; ++i) plot.LowPointAt(i, &x);
  for (int32_t i = 0; i <= std::min(high, 20) + 1; ++i) plot.HighPointAt(i, &x);
}

void Builders(Input& in, StatCalc& calc) {
  StatGraphSetting setting;
  std::strcpy(setting.xFolder, "main");
  std::strcpy(setting.xList, "x");
  std::strcpy(setting.yFolder, "main");
  std::strcpy(setting.yList, "y");
  std::strcpy(setting.freqFolder, "main");
  std::strcpy(setting.freqList, in.Byte() & 1 ? "f" : "");
  StatPlotData plot;
  plot.graphType = static_cast<int16_t>(in.Byte() % 21);
  plot.SetDrawingLists(in.Byte() % 10);
  FuzzRestartStepBudget();
  int32_t bins = -1;
  DecimalNumber override = calc.values[in.Byte() % kStatCalcValueCount];
  const uint16_t histogram = StaHistogramData(setting, &plot, &bins, in.Byte() & 1 ? &override : nullptr);
  Check(TableCode(histogram) || dataCodes.count(histogram) != 0);
  Check(histogram != 0 ? bins == 0 : bins >= 1 && bins <= kStatHistogramMaxBins);
  ReadPlot(plot);

  FuzzRestartStepBudget();
  DecimalNumber box[11];
  calc.CopyBoxValues(box);
  std::copy(box, box + 10, plot.summary);
  plot.lowFlag = box[10].bytes[0];
  plot.highFlag = box[10].bytes[1];
  Check(OneOf(StaBoxData(&plot), {0, 4}));
  plot.lowOutliers = plot.highOutliers = 0;
  McsDeleteVariable(plot.yFolder, plot.yName);
  Check(TableCode(StaModBoxOutliers(setting, &plot)));
  Check(plot.lowOutliers >= 0 && plot.highOutliers >= 0);
  plot.graphType = in.Byte() & 1 ? 5 : 6;
  ReadPlot(plot);

  FuzzRestartStepBudget();
  Check(TableCode(StaNormalCurve(calc, &plot)));
  FuzzRestartStepBudget();
  Check(TableCode(StaNPPlotData(setting, &plot)));
  Check(OneOf(StaScatterData(setting, &plot), {0, 4}));
  ReadPlot(plot);
  DecimalNumber coefficients[5];
  StaLoadStoredCoefficients(coefficients, in.Byte() % 16);
  StaRegFormulaText(in.Byte() % 21, coefficients, &plot);
  StatGraphPreparer::DefaultHistStep(calc.values[in.Byte() % kStatCalcValueCount],
                                     calc.values[in.Byte() % kStatCalcValueCount]);
  for (const char* name : {"x", "y"}) {
    if (McsFindVariable("main", name) != kMcsOk) McsCreateList("main", name, 12, 0, 1);
  }
}

// The Set Interval dialog in front is answered with OK; a dialog that refuses its entries
// (they come from the store) is cancelled on the next turn, so that every run ends.
int pumpTurns = 0;
void AnswerDialogs() {
  ObjectManager* manager = UiGetObjectManager();
  UiObject* o = manager ? manager->GetInputTarget() : nullptr;
  while (o && !dynamic_cast<SetIntervalDialog*>(o)) o = o->parent;
  if (!o) return;
  UiMessage m;
  m.type = static_cast<uint16_t>(128 + 16 * (++pumpTurns % 3 == 0 ? 1003 : 1002) + 8);
  m.target = o;
  UiGetMessageQueue()->Push(m);
}

// The preparation's codes (its own, and those of the list reader and the calculations it runs).
bool PreparationCode(int code) { return TableCode(code) || OneOf(code, {22, 50, 84, 134}); }

void CheckNoGraphWorkLists() {
  for (int i = 0; i < 10; ++i) {
    char x[9], y[9], f[9];
    StatGraphPreparer::WorkListNames(i, x, y, f, true);
    for (const char* name : {x, y, f}) Check(McsFindVariable(kStaWorkFolder, name) != kMcsOk);
  }
  Check(McsCheckMemory() == kMcsOk);
}

void Preparation(Input& in) {
  // Ten records: the lists above or any bytes.
  const uint16_t count = 10;
  std::vector<uint8_t> record(4 + 60 * count, 0);
  record[0] = count;
  record[2] = in.Byte() & 1;
  for (int r = 0; r < count; ++r) {
    uint8_t* at = record.data() + 4 + 60 * r;
    if (in.Byte() % 4 == 0) {
      for (int k = 0; k < 60; ++k) at[k] = in.Byte();
      continue;
    }
    StatGraphSetting s;
    s.on = (in.Byte() & 3) != 0;
    s.graphType = in.Byte() % 21;
    std::strcpy(s.xFolder, "main");
    std::strcpy(s.xList, in.Byte() & 1 ? "x" : "y");
    std::strcpy(s.yFolder, "main");
    std::strcpy(s.yList, "y");
    std::strcpy(s.freqFolder, "main");
    std::strcpy(s.freqList, in.Byte() & 1 ? "f" : "");
    s.markType = in.Byte() % 5;
    McsWriteVariable("system", "STATSYS", 78, static_cast<uint32_t>(record.size()), record.data());
    s.Store(r);
    std::vector<uint8_t> stored(record.size());
    if (McsReadBytes("system", "STATSYS", 0, static_cast<uint32_t>(stored.size()), stored.data()) == kMcsOk)
      std::memcpy(at, stored.data() + 4 + 60 * r, 60);
  }
  McsWriteVariable("system", "STATSYS", 78, static_cast<uint32_t>(record.size()), record.data());
  for (int item = 0; item < 3; ++item) GraphSettingSet(kViewWindowList, item, in.Byte() % 4 == 0 ? 1 : 0);
  StupSetFlag(24, in.Byte() & 1);
  StatPlotData** plots = nullptr;
  int code = 0;
  pumpTurns = 0;
  FuzzRestartStepBudget();
  const bool ready = StaPlotArrayCreate(&plots, 1, &code, in.Byte() & 1);
  Check(PreparationCode(code));
  Check(ready == (plots != nullptr));
  if (plots) {
    for (int i = 0; i < 10; ++i)
      if (plots[i]->shown) ReadPlot(*plots[i]);
    StaPlotArrayFree(plots);
  }
  CheckNoGraphWorkLists();
  StatGraphPreparer::DeleteAll();

  // The Set Interval dialog's checks over random texts.
  auto* dialog = new SetIntervalDialog(false);
  for (int round = 0; round < 2; ++round) {
    char text[24] = {};
    const size_t n = in.Byte() % 12;
    for (size_t k = 0; k < n; ++k) {
      text[k] = static_cast<char>(in.Byte());
      if (!text[k]) text[k] = '1';
    }
    (round ? dialog->StepField() : dialog->StartField())->SetText(text);
    FuzzRestartStepBudget();
    const int answer = dialog->Validate(round + 1);
    Check(answer >= 0 && answer < 1000);
    if (answer == 0) {
      DecimalNumber stored;
      Check(StaReadResultVar(round ? SetIntervalDialog::kHStep : SetIntervalDialog::kHStart, &stored));
    }
  }
  delete dialog;
  UiMessage m;
  while (UiGetMessageQueue()->TryPop(&m)) {
  }
  Check(McsCheckMemory() == kMcsOk);
}

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  if (!UiSystemStart(nullptr)) std::abort();
  UiSetIdlePumpHook(AnswerDialogs);
  SysSetMessageBoxHook([](const SysMessageBox&) { return 1002; });
  InstallHandheldSoftware();
  MakeExpressions();
  FuzzInstallStoreStepBudget();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > 2048) return 0;
  Input in{data, size};
  dataCodes.clear();
  if (McsFormat() != kMcsOk) std::abort();
  BcdResetBackend();
  if ((in.Byte() & 7) == 7) BcdSelectBackend(kBcdBackendHandheld);
  StupSetFlag(kStupFlagAngleUnit, in.Byte() % 4);
  StupSetFlag(34, in.Byte() & 1);
  StupSetFlag(51, in.Byte() & 1);
  StupSetFlag(3, in.Byte() % 3);

  MakeList(in, "main", "x");
  MakeList(in, "main", "y");
  MakeList(in, "main", "f");
  for (const char* name : {"STATCALC", "STATSYS", "STATANS"}) {
    McsDeleteVariable("system", name);
    if (in.Byte() & 1) {
      const uint32_t bytes = 4 * (in.Byte() % 40);
      std::vector<uint8_t> record(bytes);
      for (uint8_t& b : record) b = in.Byte();
      McsWriteVariable("system", name, in.Byte() & 1 ? 78 : 1, bytes, bytes ? record.data() : nullptr);
    }
  }
  for (const char* name : {"\xE4\x86", "\xE4\x87", "\xE4\x88", "\xE4\x91", "\xE4\x94", "\xE4\x95", "\xE4\x9C",
                           "\xE4\x76", "\xE4\x63"}) {
    AnyVariable(in, name);
  }

  // The list reader on each list.
  for (const char* name : {"x", "y", "f"}) {
    FuzzRestartStepBudget();
    uint8_t copied = 9;
    const uint16_t code = StaReadList({"main", name}, {kStaWorkFolder, "prg_k1"}, &copied);
    Check(TableCode(code));
    Check(copied <= 1 && (code == 0 || copied == 0));
    Check((McsFindVariable(kStaWorkFolder, "prg_k1") == kMcsOk) == (copied == 1));
    McsDeleteVariable(kStaWorkFolder, "prg_k1");
  }

  const int kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 21, in.Byte()};
  for (int kind : kinds) {
    if ((kind == 12 || kind == 13) && !(in.Byte() & 1)) continue;
    StatCalc calc;
    calc.SetXList("main", "x", false);
    calc.SetYList("main", "y", false);
    switch (in.Byte() % 3) {
      case 0: calc.SetFreq("main", "f", false, false); break;
      case 1: calc.SetFreq("main", "1", true, false); break;
      default: calc.SetFreq(nullptr, nullptr, true, false); break;
    }
    calc.SetKind(kind, in.Byte() & 1);
    FuzzRestartStepBudget();
    const uint16_t run = calc.Run(in.Byte() & 1);
    Check(TableCode(run));
    if (run != 0) {
      Check(calc.valid == 0);
      CheckNoWorkLists();
    }
    FuzzRestartStepBudget();
    const uint16_t stored = calc.StoreResults();
    Check(OneOf(stored, {0, 4}));
    FuzzRestartStepBudget();
    const uint16_t residual =
        in.Byte() & 1 ? calc.MakeResidualList("system", "\xE4\x63") : calc.MakeResidualList("main", "res");
    Check(OneOf(residual, {0, 1, 4, 47}));
    FuzzRestartStepBudget();
    calc.CopyFormula(1);
    StaSetPreviousRegGraph(calc);
    StatCalcParams params;
    Check(OneOf(params.Load(), {0, 33}));
    Builders(in, calc);
    calc.DeleteWorkLists();
    CheckNoWorkLists();
  }
  StaClearPreviousRegGraph();
  Check(McsCheckMemory() == kMcsOk);
  Preparation(in);
  BcdResetBackend();
  return 0;
}
