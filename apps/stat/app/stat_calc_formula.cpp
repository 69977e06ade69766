// After a regression: the model's prediction, the residual list, the formula text and its copy
// into a graph function, and the "Previous Reg" graph setting.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "apps/graph/editor_notify.h"
#include "apps/graph/graph_functions.h"
#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_formula_text.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_norm_arith.h"
#include "apps/stat/app/stat_plot_data.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/engine/sta_checks.h"
#include "numtext/decimal_arith.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace {

constexpr int kStupFlagLinearForm = 51;
constexpr uint16_t kStoreFull = 4;

bool IsRegression(int kind) {
  return kind >= static_cast<int>(kStatCalcLinearAxB) && kind <= static_cast<int>(kStatCalcLinearApBx);
}

// --- Formula texts ---------------------------------------------------------------------------

using stat_formula::Assemble;
using stat_formula::Capacity;
using stat_formula::Fragment;

constexpr Fragment A = stat_formula::Number(0), B = stat_formula::Number(1), C = stat_formula::Number(2),
                D = stat_formula::Number(3), E = stat_formula::Number(4);
constexpr Fragment L(const char* text) { return stat_formula::Text(text); }

// The handheld constant e.
constexpr char kConstantE[] = "\xEE\x02";

constexpr Fragment kLinearApBx[] = {A, L("+"), B, L("*x")};
constexpr Fragment kLinearAxB[] = {A, L("*x+"), B};
constexpr Fragment kQuad[] = {A, L("*x^2+"), B, L("*x+"), C};
constexpr Fragment kCubic[] = {A, L("*x^3+"), B, L("*x^2+"), C, L("*x+"), D};
constexpr Fragment kQuart[] = {A, L("*x^4+"), B, L("*x^3+"), C, L("*x^2+"), D, L("*x+"), E};
constexpr Fragment kLog[] = {A, L("+"), B, L("ln(x)")};
constexpr Fragment kExp[] = {A, L(kConstantE), L("^("), B, L("x)")};
constexpr Fragment kAbExp[] = {A, L("*("), B, L("^x)")};
constexpr Fragment kPower[] = {A, L("*(x^"), B, L(")")};
constexpr Fragment kSin[] = {A, L("*"), L("sin("), B, L("*x+"), C, L(")+"), D};
constexpr Fragment kLogistic[] = {C, L("/(1+"), A, L("*"), L(kConstantE), L("^(-"), B, L("*x))")};

// The longest regression formula a coefficient in the standard number format can make.
constexpr size_t kFormulaSize = std::max({Capacity(kLinearApBx), Capacity(kLinearAxB), Capacity(kQuad),
                                          Capacity(kCubic), Capacity(kQuart), Capacity(kLog), Capacity(kExp),
                                          Capacity(kAbExp), Capacity(kPower), Capacity(kSin), Capacity(kLogistic)});

// The formula of graphType; apbx chooses the linear form A+B*x.
bool BuildFormula(int graphType, const DecimalNumber* c, bool apbx, std::array<char, kFormulaSize>* text) {
  switch (graphType) {
    case kStatGraphLinearR: return apbx ? Assemble(kLinearApBx, c, text) : Assemble(kLinearAxB, c, text);
    case kStatGraphMedMed: return Assemble(kLinearAxB, c, text);
    case kStatGraphQuadR: return Assemble(kQuad, c, text);
    case kStatGraphCubicR: return Assemble(kCubic, c, text);
    case kStatGraphQuartR: return Assemble(kQuart, c, text);
    case kStatGraphLogR: return Assemble(kLog, c, text);
    case kStatGraphExpR: return Assemble(kExp, c, text);
    case kStatGraphAbExpR: return Assemble(kAbExp, c, text);
    case kStatGraphPowerR: return Assemble(kPower, c, text);
    case kStatGraphSinR: return Assemble(kSin, c, text);
    case kStatGraphLogisticR: return Assemble(kLogistic, c, text);
    default: return false;
  }
}

int FormulaInto(int graphType, const DecimalNumber* c, bool apbx, StatPlotData* plot) {
  std::array<char, kFormulaSize> text{};
  if (!BuildFormula(graphType, c, apbx, &text)) {
    plot->SetFormula("");
    return 0;
  }
  plot->SetFormula(text.data());
  return 1;
}

// The attribute word of a y = f(x) slot with the Normal line style, selected: the type in memory
// byte order, then the style and selected bytes.
uint32_t SelectedYFunctionAttr() {
  const uint16_t type = kGraphTypeY;
  uint8_t bytes[4];
  std::memcpy(bytes, &type, sizeof type);
  bytes[2] = 0;
  bytes[3] = 1;
  uint32_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Room for n elements in the residual target before it is written: a missing variable or a
// shorter list is made as a list of n reals at once, since growing it one element at a time would
// move the rest of main memory for each. Variables of other types are left to the writes, which
// refuse them.
void PrepareTarget(const char* folder, const char* name, int n) {
  const int count = StaListLength(folder, name);
  if ((count < 0 && McsFindVariable(folder, name) == kMcsOk) || count >= n) return;
  McsCreateList(folder, name, sizeof(DecimalNumber), static_cast<uint32_t>(n), kMcsTypeNumber);
}

}  // namespace

void StatCalc::PredictAt(const DecimalNumber& x, DecimalNumber* out) const {
  const DecimalNumber &a = values[0], &b = values[1], &c = values[2], &d = values[3], &e = values[4];
  // term = k·x^p with the power by repeated multiplication.
  auto term = [&x](const DecimalNumber& k, int power) {
    DecimalNumber p = x;
    for (int i = 1; i < power; ++i) StaMulNorm(&p, x);
    DecimalNumber t = k;
    StaMulNorm(&t, p);
    return t;
  };
  DecimalNumber r;
  switch (kind) {
    case kStatCalcLinearAxB:
    case kStatCalcMedMed:
    case kStatCalcLinearApBx:
      r = term(a, 1);
      StaAddNorm(&r, b);
      break;
    case kStatCalcQuadR:
      r = term(a, 2);
      StaAddNorm(&r, term(b, 1));
      StaAddNorm(&r, c);
      break;
    case kStatCalcCubicR:
      r = term(a, 3);
      StaAddNorm(&r, term(b, 2));
      StaAddNorm(&r, term(c, 1));
      StaAddNorm(&r, d);
      break;
    case kStatCalcQuartR:
      r = term(a, 4);
      StaAddNorm(&r, term(b, 3));
      StaAddNorm(&r, term(c, 2));
      StaAddNorm(&r, term(d, 1));
      StaAddNorm(&r, e);
      break;
    case kStatCalcLogR: {
      DecimalNumber t = x;
      StaLnNorm(&t);
      StaMulNorm(&t, b);
      r = a;
      StaAddNorm(&r, t);
      break;
    }
    case kStatCalcExpR: {
      DecimalNumber t = b;
      StaMulNorm(&t, x);
      StaExpNorm(&t);
      r = a;
      StaMulNorm(&r, t);
      break;
    }
    case kStatCalcAbExpR: {
      DecimalNumber t = b;
      StaPowNorm(&t, x);
      r = a;
      StaMulNorm(&r, t);
      break;
    }
    case kStatCalcPowerR: {
      DecimalNumber t = x;
      StaPowNorm(&t, b);
      r = a;
      StaMulNorm(&r, t);
      break;
    }
    case kStatCalcSinR: {
      DecimalNumber t = b;
      StaMulNorm(&t, x);
      StaAddNorm(&t, c);
      StaSinNorm(&t);
      r = a;
      StaMulNorm(&r, t);
      StaAddNorm(&r, d);
      break;
    }
    case kStatCalcLogisticR: {
      DecimalNumber t = b;
      StaMulNorm(&t, x);
      BcdNegate(&t);
      BcdNormalize(&t);
      StaExpNorm(&t);
      StaMulNorm(&t, a);
      DecimalNumber one;
      BcdFromDigit(&one, 1);
      StaAddNorm(&one, t);
      r = c;
      StaDivNorm(&r, one);
      break;
    }
    default: BcdSetUndefined(&r); break;
  }
  *out = r;
}

uint16_t StatCalc::MakeResidualList(const char* folder, const char* name) {
  StaDeleteResultVar(stat_result::kResidual);
  if (name == nullptr || name[0] == 0) return 0;
  if (StaListDelete(folder, name) != 0) StaListCreateUnlessSystem(folder, name);
  if (!IsRegression(kind) || valid == 0) return 0;
  const int n = StaListLength(xList.folder, xList.name);
  if (n <= 0) return 0;
  SysBeginBusy();
  PrepareTarget(folder, name, n);
  // The data read at once where they can be; a list that holds something else is read element by
  // element, and an element that is no real gives the undefined value.
  std::vector<DecimalNumber> xs, ys;
  const bool xsRead = StaListReadReals(xList.folder, xList.name, &xs) == 0 && xs.size() >= static_cast<size_t>(n);
  const bool ysRead = StaListReadReals(yList.folder, yList.name, &ys) == 0 && ys.size() >= static_cast<size_t>(n);
  const bool prepared = StaListLength(folder, name) >= n;
  for (int i = 1; i <= n; ++i) {
    DecimalNumber residual, x, y;
    BcdSetUndefined(&residual);
    const bool xOk = xsRead ? (x = xs[static_cast<size_t>(i) - 1], true)
                            : StaListReadReal(xList.folder, xList.name, i, &x) == 0;
    const bool yOk = ysRead ? (y = ys[static_cast<size_t>(i) - 1], true)
                            : StaListReadReal(yList.folder, yList.name, i, &y) == 0;
    if (xOk && yOk) {
      DecimalNumber predicted;
      PredictAt(x, &predicted);
      residual = y;
      StaSubNorm(&residual, predicted);
    }
    const bool written =
        prepared ? McsSetListElement(folder, name, sizeof residual, static_cast<uint32_t>(i - 1), kMcsTypeNumber,
                                     &residual) == kMcsOk
                 : StaListWriteReal(folder, name, i, residual);
    const uint16_t poll = written ? SysPendingInterrupt() : 0;
    if (!written || poll != 0) {
      const bool locked = McsIsVariableLocked(folder, name) != 0;
      StaDeleteResultVar(stat_result::kResidual);
      DeleteWorkLists();
      ClearResults();
      valid = 0;
      if (locked) return kStaLockedOrProtected;
      return poll != 0 ? poll : kStaInsufficientMemory;
    }
  }
  return 0;
}

bool StatCalc::CopyFormula(int n) {
  if (!IsRegression(kind) || n == 0) return true;
  if (n < 0 || n > kGraphSlotCount) return false;
  // The linear form follows the calculation: kind 14 holds the slope in position 0 and is
  // written intercept first. The swap is made on a copy, so the values stay as the run left them.
  DecimalNumber coefficients[5];
  std::memcpy(coefficients, values, sizeof coefficients);
  const bool apbx = kind == kStatCalcLinearApBx;
  if (apbx) std::swap(coefficients[0], coefficients[1]);
  char name[kGraphFuncNameSize];
  GraphFuncName(name, kGraphTypeY, n);
  StatPlotData plot;
  if (FormulaInto(StaGraphTypeForKind(kind), coefficients, apbx, &plot) == 0) return false;
  int size = 0;
  int code = PrgTextToGraphFunc("system", name, plot.Formula(), "x", SelectedYFunctionAttr(), &size);
  if (code == kStoreFull) {
    GraphFuncDeleteSlot(n);
    code = PrgTextToGraphFunc("system", name, plot.Formula(), "x", SelectedYFunctionAttr(), &size);
  }
  if (code != 0) return false;
  AppNotifyEditors(0);
  return true;
}

int StaGraphTypeForKind(int kind) { return kind < 0 ? kStatGraphNone : StatCalcGraphType(static_cast<uint32_t>(kind)); }

int StaRegFormulaText(int graphType, const DecimalNumber* coefficients, StatPlotData* plot) {
  return FormulaInto(graphType, coefficients, StupGetFlag(kStupFlagLinearForm) == 1, plot);
}

void StaSetPreviousRegGraph(const StatCalc& calc) {
  if (calc.kind == kStatCalcOneVariable || calc.kind == kStatCalcTwoVariable) return;
  StatGraphSetting setting;
  if (setting.Load(0) != 0) return;
  const int type = StaGraphTypeForKind(calc.kind);
  if (type != kStatGraphNone) {
    setting.graphType = static_cast<uint32_t>(type);
    setting.on = true;
    std::memcpy(setting.xFolder, calc.xFolder, kStatNameField);
    std::memcpy(setting.xList, calc.xName, kStatNameField);
    std::memcpy(setting.yFolder, calc.yFolder, kStatNameField);
    std::memcpy(setting.yList, calc.yName, kStatNameField);
    std::memcpy(setting.freqFolder, calc.freqFolder, kStatNameField);
    std::memcpy(setting.freqList, calc.freqName, kStatNameField);
  } else {
    setting.on = false;
  }
  setting.Store(0);
}

void StaClearPreviousRegGraph() {
  StatGraphSetting setting;
  if (setting.Load(0) != 0) return;
  setting.on = false;
  setting.Store(0);
}
