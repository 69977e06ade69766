// The distribution commands (densities, cumulative distributions and their
// inverses) and the proportion tests and intervals. Each reads its numbers, clears the statistics results, runs its
// kernel, stores "prob" or "xInv" (and the bounds some keep) in "system" and
// records the calculation in "STATCALC"; a failure leaves no result and
// "STATCALC" as it was.
#include <cstring>
#include <utility>

#include "program/prg_arguments.h"
#include "program/prg_command_table.h"
#include "program/prg_commands.h"
#include "program/prg_engine_services.h"
#include "program/prg_stat_args.h"
#include "program/prg_stat_services.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"

namespace {

constexpr int kErrSyntax = 2;
constexpr int kErrArgCount = 45;
constexpr uint8_t kTypeRecord = 78;
constexpr char kSystemFolder[] = "system";
constexpr char kStatCalcName[] = "STATCALC";

constexpr uint16_t kProb = 0xE49C;
constexpr uint16_t kX1InvN = 0xE4C9;
constexpr uint16_t kX2InvN = 0xE4CA;
constexpr uint16_t kZLower = 0xE4C7;
constexpr uint16_t kZUpper = 0xE4C8;
constexpr uint16_t kTLower = 0xE4CB;
constexpr uint16_t kTUpper = 0xE4CC;
constexpr uint16_t kXInv = 0xE4DE;
constexpr uint16_t kZValue = 0xE49D;
constexpr uint16_t kNStat = 0xE476;
constexpr uint16_t kN1 = 0xE4A3;
constexpr uint16_t kN2 = 0xE4A4;
constexpr uint16_t kPHat = 0xE4A5;
constexpr uint16_t kPHat1 = 0xE4A6;
constexpr uint16_t kPHat2 = 0xE4A7;
constexpr uint16_t kLInterval = 0xE4C0;
constexpr uint16_t kRInterval = 0xE4C1;

// "STATCALC" as it was before a command, put back when the command fails.
class SavedStatCalc {
 public:
  SavedStatCalc() {
    uint8_t type = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    existed_ = McsFindVariable(kSystemFolder, kStatCalcName, &type, nullptr, &data, &size) == kMcsOk &&
               type == kTypeRecord && size == sizeof bytes_;
    if (existed_) std::memcpy(bytes_, data, sizeof bytes_);
  }
  void Restore() const {
    McsDeleteVariable(kSystemFolder, kStatCalcName);
    if (existed_) McsWriteVariable(kSystemFolder, kStatCalcName, kTypeRecord, sizeof bytes_, bytes_);
  }

 private:
  bool existed_ = false;
  uint8_t bytes_[8] = {};
};

struct StatResult {
  uint16_t code;
  DecimalNumber value;
  bool whenValid;  // stored only when it is no error value
};

int StoreResult(const StatResult& r) {
  if (r.whenValid && BcdClassify(&r.value) == kDecimalError) return 0;
  const char name[3] = {static_cast<char>(r.code >> 8), static_cast<char>(r.code & 0xFF), 0};
  return PrgMapMcsError(McsStoreSystemNumber(name, &r.value));
}

// The common course: the arguments are read first (the statement loop takes
// the handler's final position relative to the program's place when it
// called it, so nothing may move variable data before), then the results
// are cleared and the new ones stored. A failure clears them as well and
// puts "STATCALC" back as it was.
class StatRun {
 public:
  int Fail(int code) const {
    PrgGetStatHooks().clearResults();
    saved_.Restore();
    return code;
  }
  // Stores the results in order and records the calculation.
  int Finish(int code, const StatResult* results, int count, uint32_t kind, uint32_t second) const {
    if (code) return Fail(code);
    PrgGetStatHooks().clearResults();
    for (int i = 0; code == 0 && i < count; ++i) code = StoreResult(results[i]);
    if (code == 0 && !PrgGetStatHooks().calcWrite(kind, second)) code = 4;
    return code ? Fail(code) : 0;
  }

 private:
  SavedStatCalc saved_;
};

bool Installed(const void* kernel) {
  const PrgStatHooks& hooks = PrgGetStatHooks();
  return kernel && hooks.clearResults && hooks.calcWrite;
}

// Reads between fewest and most finite reals (bounds: positions that may be
// infinite, or null); *count the number read.
int ReadNumbers(const char** position, PrgArgSlot* values, int fewest, int most, const int* bounds, int* count) {
  int kinds[5] = {};
  int index = 0;
  if (int c = PrgReadBoundedArgsCount(position, values, kinds, most, &index, bounds != nullptr, bounds)) return c;
  *count = index + 1;
  return *count < fewest ? kErrArgCount : 0;
}

constexpr int kCumulativeBounds[] = {0, 1, -1};

// A command of a fixed count of numbers whose kernel gives one result.
template <typename Kernel, typename Call>
int FixedCommand(const char** position, Kernel kernel, int count, const int* bounds, uint32_t kind, uint16_t result,
                 Call call) {
  if (!Installed(reinterpret_cast<const void*>(kernel))) return PrgLeastCommand(position);
  const StatRun run;
  PrgArgSlot v[5] = {};
  int read = 0;
  if (int c = ReadNumbers(position, v, count, count, bounds, &read)) return run.Fail(c);
  StatResult r{result, DecimalNumber(), false};
  return run.Finish(call(v, &r.value), &r, 1, kind, 1);
}

// The discrete cumulative commands: [Lower,] Upper and the parameters;
// without Lower the sum starts at 0.
template <typename Kernel, typename Call>
int OptionalLowerCommand(const char** position, Kernel kernel, int parameters, uint32_t kind, Call call) {
  if (!Installed(reinterpret_cast<const void*>(kernel))) return PrgLeastCommand(position);
  const StatRun run;
  PrgArgSlot v[5] = {};
  int read = 0;
  if (int c = ReadNumbers(position, v, parameters + 1, parameters + 2, nullptr, &read)) return run.Fail(c);
  const bool lower = read == parameters + 2;
  StatResult r{kProb, DecimalNumber(), false};
  return run.Finish(call(lower ? &v[0].re : nullptr, lower ? v + 1 : v, &r.value), &r, 1, kind, 1);
}

}  // namespace

int PrgNormPD(const char** position) {
  const auto k = PrgGetStatKernels().StaNormPDValue;
  return FixedCommand(position, k, 3, nullptr, 118, kProb,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, v[2].re, r); });
}

int PrgNormCD(const char** position) {
  const auto k = PrgGetStatKernels().StaNormCDValue;
  if (!Installed(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  PrgArgSlot v[5] = {};
  int read = 0;
  if (int c = ReadNumbers(position, v, 4, 4, kCumulativeBounds, &read)) return run.Fail(c);
  StatResult r[3] = {{kProb, DecimalNumber(), false}, {kZLower, DecimalNumber(), true}, {kZUpper, DecimalNumber(), true}};
  const int code = k(v[0].re, v[1].re, v[2].re, v[3].re, &r[0].value, &r[1].value, &r[2].value);
  return run.Finish(code, r, 3, 119, 1);
}

// InvNormCD and InvNorm: tail, area, sigma, mu. The central tail gives two
// boundaries, the smaller first.
int PrgInvNorm(const char** position) {
  const auto k = PrgGetStatKernels().StaInvNormValue;
  if (!Installed(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  const char* text = nullptr;
  int length = 0;
  uint8_t flags = 0;
  if (int c = PrgGetArgumentText(position, &text, &length, &flags)) return run.Fail(c);
  if (!(flags & kPrgArgPresent)) return run.Fail(kErrSyntax);
  const int tail = PrgParseTailSetting(text, length);
  if (tail == 2) return run.Fail(kErrSyntax);
  if (flags & kPrgArgLast) return run.Fail(kErrArgCount);
  PrgNextArgument(position);
  PrgArgSlot v[5] = {};
  int read = 0;
  if (int c = ReadNumbers(position, v, 3, 3, nullptr, &read)) return run.Fail(c);
  StatResult r[2] = {{kX1InvN, DecimalNumber(), false}, {kX2InvN, DecimalNumber(), false}};
  const bool central = tail == 0;
  const int code = k(tail, v[0].re, v[1].re, v[2].re, &r[0].value, central ? &r[1].value : nullptr);
  if (code == 0 && central && r[1].value < r[0].value) std::swap(r[0].value, r[1].value);
  return run.Finish(code, r, central ? 2 : 1, 120, central ? 33 : 17);
}

int PrgTPD(const char** position) {
  const auto k = PrgGetStatKernels().StaTPDValue;
  return FixedCommand(position, k, 2, nullptr, 121, kProb,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, r); });
}

int PrgTCD(const char** position) {
  const auto k = PrgGetStatKernels().StaTCDValue;
  if (!Installed(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  PrgArgSlot v[5] = {};
  int read = 0;
  if (int c = ReadNumbers(position, v, 3, 3, kCumulativeBounds, &read)) return run.Fail(c);
  StatResult r[3] = {{kProb, DecimalNumber(), false}, {kTLower, DecimalNumber(), false}, {kTUpper, DecimalNumber(), false}};
  const int code = k(v[0].re, v[1].re, v[2].re, &r[0].value, &r[1].value, &r[2].value);
  return run.Finish(code, r, 3, 122, 1);
}

int PrgChiPD(const char** position) {
  const auto k = PrgGetStatKernels().StaChiPDValue;
  return FixedCommand(position, k, 2, nullptr, 124, kProb,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, r); });
}

int PrgChiCD(const char** position) {
  const auto k = PrgGetStatKernels().StaChiCDValue;
  return FixedCommand(position, k, 3, kCumulativeBounds, 125, kProb,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, v[2].re, r); });
}

int PrgFPD(const char** position) {
  const auto k = PrgGetStatKernels().StaFPDValue;
  return FixedCommand(position, k, 3, nullptr, 126, kProb,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, v[2].re, r); });
}

int PrgFCD(const char** position) {
  const auto k = PrgGetStatKernels().StaFCDValue;
  return FixedCommand(position, k, 4, kCumulativeBounds, 127, kProb, [&](const PrgArgSlot* v, DecimalNumber* r) {
    return k(v[0].re, v[1].re, v[2].re, v[3].re, r);
  });
}

int PrgBinomialPD(const char** position) {
  const auto k = PrgGetStatKernels().StaBinomialPDValue;
  return FixedCommand(position, k, 3, nullptr, 128, kProb,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, v[2].re, r); });
}

int PrgBinomialCD(const char** position) {
  const auto k = PrgGetStatKernels().StaBinomialCD;
  return OptionalLowerCommand(position, k, 2, 129, [&](const DecimalNumber* lower, const PrgArgSlot* v,
                                                       DecimalNumber* r) {
    return k(lower, v[0].re, v[1].re, v[2].re, r);
  });
}

int PrgPoissonPD(const char** position) {
  const auto k = PrgGetStatKernels().StaPoissonPDValue;
  return FixedCommand(position, k, 2, nullptr, 130, kProb,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, r); });
}

int PrgPoissonCD(const char** position) {
  const auto k = PrgGetStatKernels().StaPoissonCD;
  return OptionalLowerCommand(position, k, 1, 131, [&](const DecimalNumber* lower, const PrgArgSlot* v,
                                                       DecimalNumber* r) { return k(lower, v[0].re, v[1].re, r); });
}

int PrgGeoPD(const char** position) {
  const auto k = PrgGetStatKernels().StaGeoPDValue;
  return FixedCommand(position, k, 2, nullptr, 132, kProb,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, r); });
}

int PrgGeoCD(const char** position) {
  const auto k = PrgGetStatKernels().StaGeoCD;
  return OptionalLowerCommand(position, k, 1, 133, [&](const DecimalNumber* lower, const PrgArgSlot* v,
                                                       DecimalNumber* r) { return k(lower, v[0].re, v[1].re, r); });
}

int PrgInvChiCD(const char** position) {
  const auto k = PrgGetStatKernels().StaInvChiCD;
  return FixedCommand(position, k, 2, nullptr, 134, kXInv,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, r); });
}

int PrgInvTCD(const char** position) {
  const auto k = PrgGetStatKernels().StaInvTCD;
  return FixedCommand(position, k, 2, nullptr, 135, kXInv,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, r); });
}

int PrgInvFCD(const char** position) {
  const auto k = PrgGetStatKernels().StaInvFCD;
  return FixedCommand(position, k, 3, nullptr, 136, kXInv,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, v[2].re, r); });
}

int PrgInvBinomialCD(const char** position) {
  const auto k = PrgGetStatKernels().StaInvBinomialCD;
  return FixedCommand(position, k, 3, nullptr, 137, kXInv,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, v[2].re, r); });
}

int PrgInvPoissonCD(const char** position) {
  const auto k = PrgGetStatKernels().StaInvPoissonCD;
  return FixedCommand(position, k, 2, nullptr, 138, kXInv,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, r); });
}

int PrgInvGeoCD(const char** position) {
  const auto k = PrgGetStatKernels().StaInvGeoCD;
  return FixedCommand(position, k, 2, nullptr, 139, kXInv,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, r); });
}

int PrgHypergeoPD(const char** position) {
  const auto k = PrgGetStatKernels().StaHypergeoPD;
  return FixedCommand(position, k, 4, nullptr, 140, kProb, [&](const PrgArgSlot* v, DecimalNumber* r) {
    return k(v[0].re, v[1].re, v[2].re, v[3].re, r);
  });
}

int PrgHypergeoCD(const char** position) {
  const auto k = PrgGetStatKernels().StaHypergeoCD;
  return FixedCommand(position, k, 5, nullptr, 141, kProb, [&](const PrgArgSlot* v, DecimalNumber* r) {
    return k(&v[0].re, v[1].re, v[2].re, v[3].re, v[4].re, r);
  });
}

// Recorded under the kind of InvGeoCD, as the statistics application reads it.
int PrgInvHypergeoCD(const char** position) {
  const auto k = PrgGetStatKernels().StaInvHypergeoCD;
  return FixedCommand(position, k, 4, nullptr, 139, kXInv, [&](const PrgArgSlot* v, DecimalNumber* r) {
    return k(v[0].re, v[1].re, v[2].re, v[3].re, r);
  });
}

namespace {

// The condition argument as its quoted text: -1 ">", 0 not equal, 1 "<".
int ReadCondition(const char** position, int* condition) {
  const char* text = nullptr;
  int length = 0;
  uint8_t flags = 0;
  if (int c = PrgGetArgumentText(position, &text, &length, &flags)) return c;
  if (!(flags & kPrgArgPresent)) return kErrSyntax;
  *condition = PrgParseTestCondition(text, length);
  if (*condition == 2) return kErrSyntax;
  if (flags & kPrgArgLast) return kErrArgCount;
  PrgNextArgument(position);
  return 0;
}

// Exactly count finite reals: fewer 45, more 8.
int ReadExactReals(const char** position, PrgArgSlot* values, int count) {
  int kinds[5] = {};
  if (int c = PrgReadRealArgs(position, count, values, kinds)) return c;
  return kinds[count - 1] == 0 ? kErrArgCount : 0;
}

// The second value of a test: the form and the condition's bit.
uint32_t TestSecond(uint32_t form, int condition) {
  return form | (condition < 0 ? 0x100u : condition > 0 ? 0x200u : 0u);
}

uint32_t SetupAngleUnit() { return StupGetFlag(2); }

}  // namespace

int PrgOnePropZTest(const char** position) {
  const auto k = PrgGetStatKernels().StaOnePropZTest;
  if (!Installed(reinterpret_cast<const void*>(k)) || !PrgGetStatHooks().ansStoreValue)
    return PrgLeastCommand(position);
  const StatRun run;
  PrgOnePropZTestRecord r{};
  PrgArgSlot v[5] = {};
  if (int c = ReadCondition(position, &r.condition)) return run.Fail(c);
  if (int c = ReadExactReals(position, v, 3)) return run.Fail(c);
  r.angleUnit = SetupAngleUnit();
  r.p0 = v[0].re;
  r.x = v[1].re;
  r.n = v[2].re;
  const int code = k(&r);
  const StatResult results[] = {{kZValue, r.z, false}, {kProb, r.prob, false}, {kPHat, r.pHat, false},
                                {kNStat, r.n, false}};
  if (int c = run.Finish(code, results, 4, 102, TestSecond(1, r.condition))) return c;
  return PrgGetStatHooks().ansStoreValue(r.p0) ? 0 : run.Fail(4);
}

int PrgTwoPropZTest(const char** position) {
  const auto k = PrgGetStatKernels().StaTwoPropZTest;
  if (!Installed(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  PrgTwoPropZTestRecord r{};
  PrgArgSlot v[5] = {};
  if (int c = ReadCondition(position, &r.condition)) return run.Fail(c);
  if (int c = ReadExactReals(position, v, 4)) return run.Fail(c);
  r.angleUnit = SetupAngleUnit();
  r.x1 = v[0].re;
  r.n1 = v[1].re;
  r.x2 = v[2].re;
  r.n2 = v[3].re;
  const int code = k(&r);
  const StatResult results[] = {{kZValue, r.z, false}, {kProb, r.prob, false}, {kPHat1, r.pHat1, false},
                                {kPHat2, r.pHat2, false}, {kPHat, r.pHat, false}, {kN1, r.n1, false},
                                {kN2, r.n2, false}};
  return run.Finish(code, results, 7, 103, TestSecond(1, r.condition));
}

int PrgOnePropZInt(const char** position) {
  const auto k = PrgGetStatKernels().StaOnePropZInt;
  if (!Installed(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  PrgOnePropZIntRecord r{};
  PrgArgSlot v[5] = {};
  if (int c = ReadExactReals(position, v, 3)) return run.Fail(c);
  r.angleUnit = SetupAngleUnit();
  r.level = v[0].re;
  r.x = v[1].re;
  r.n = v[2].re;
  const int code = k(&r);
  const StatResult results[] = {{kLInterval, r.lower, false}, {kRInterval, r.upper, false},
                                {kPHat, r.pHat, false}, {kNStat, r.n, false}};
  return run.Finish(code, results, 4, 114, 1);
}

int PrgTwoPropZInt(const char** position) {
  const auto k = PrgGetStatKernels().StaTwoPropZInt;
  if (!Installed(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  PrgTwoPropZIntRecord r{};
  PrgArgSlot v[5] = {};
  if (int c = ReadExactReals(position, v, 5)) return run.Fail(c);
  r.angleUnit = SetupAngleUnit();
  r.level = v[0].re;
  r.x1 = v[1].re;
  r.n1 = v[2].re;
  r.x2 = v[3].re;
  r.n2 = v[4].re;
  const int code = k(&r);
  const StatResult results[] = {{kLInterval, r.lower, false}, {kRInterval, r.upper, false},
                                {kPHat1, r.pHat1, false},     {kPHat2, r.pHat2, false},
                                {kN1, r.n1, false},           {kN2, r.n2, false}};
  return run.Finish(code, results, 6, 115, 1);
}

namespace {

constexpr int kMaxSortLists = 6;

// MultiSortA and MultiSortD: one to six list names, the first the base.
template <typename Kernel>
int MultiSortCommand(const char** position, Kernel kernel) {
  if (!kernel) return PrgLeastCommand(position);
  PrgListName lists[kMaxSortLists] = {};
  int count = 0;
  for (;;) {
    if (count == kMaxSortLists) return kErrArgCount;
    bool given = false;
    uint8_t flags = 0;
    if (int c = PrgGetListArgumentName(position, &lists[count], &given, &flags, true, false)) return c;
    ++count;
    if (flags & kPrgArgLast) break;
    PrgNextArgument(position);
  }
  const char* folders[kMaxSortLists];
  const char* names[kMaxSortLists];
  for (int i = 0; i < count; ++i) {
    folders[i] = lists[i].folder;
    names[i] = lists[i].name;
  }
  SysBeginBusy();
  const int code = kernel(count, folders, names);
  SysEndBusy();
  if (code == 0 && PrgGetStatHooks().listEditorRefresh) PrgGetStatHooks().listEditorRefresh();
  return code;
}

}  // namespace

int PrgMultiSortA(const char** position) { return MultiSortCommand(position, PrgGetStatKernels().StaMultiSortA); }
int PrgMultiSortD(const char** position) { return MultiSortCommand(position, PrgGetStatKernels().StaMultiSortD); }

namespace {

constexpr int kErrArgument = 8;
constexpr uint8_t kTypeListVariable = 10;
constexpr uint16_t kTValue = 0xE4A8;
constexpr uint16_t kMean = 0xE477;
constexpr uint16_t kSx = 0xE47B;
constexpr uint16_t kSxSecond = 0xE4E1;
constexpr char kWorkFolder[] = "@APLWORK";
constexpr const char* kTemporaryNames[] = {"prg_k1", "prg_k2", "prg_k3", "prg_k4"};
constexpr uint32_t kFormSummary = 1;
constexpr uint32_t kFormList = 2;

// The numeric copies a list command may leave in the work folder: all of
// them go when the command returns, whichever way it ends.
class TemporaryLists {
 public:
  TemporaryLists() = default;
  TemporaryLists(const TemporaryLists&) = delete;
  TemporaryLists& operator=(const TemporaryLists&) = delete;
  ~TemporaryLists() {
    for (const char* name : kTemporaryNames) McsDeleteVariable(kWorkFolder, name);
  }
  // Checks the list through the application's reader; where it made a copy
  // under the slot's name the kernel is pointed at the copy.
  int Read(int slot, PrgStatListRef* list) const {
    uint8_t copied = 0;
    const PrgStatListRef work{kWorkFolder, kTemporaryNames[slot]};
    if (int c = PrgGetStatHooks().readList(*list, work, &copied)) return c;
    if (copied) *list = work;
    return 0;
  }
};

// The numbers before the data of a one-sample command; more must follow.
int ReadLeadingReals(const char** position, PrgArgSlot* values, int count) {
  int kinds[5] = {};
  const int c = PrgReadRealArgs(position, count, values, kinds);
  if (c == kErrArgument) return 0;
  return c ? c : kErrArgCount;
}

// The data of a one-sample command: a list with an optional frequency, or
// the summary values (the first of them a number in the list's place).
struct OneSample {
  bool listForm = false;
  PrgListName list{};
  PrgListName freq{};
  bool freqList = false;
  PrgArgSlot summary[3] = {};
};

int ReadOneSample(const char** position, int summaryCount, OneSample* s) {
  uint8_t buffer[kPrgStatWorkBuffer];
  int kind = 0;
  uint8_t flags = 0;
  if (int c = PrgReadNumberOrList(position, &s->summary[0], buffer, &kind, &flags, 1, &s->list, false)) return c;
  s->listForm = kind == kTypeListVariable;
  if (s->listForm) {
    if (flags & kPrgArgLast) return 0;
    PrgNextArgument(position);
    PrgArgSlot unused{};
    if (int c = PrgReadFreqOrCount(position, &unused, &s->freq, &flags, &s->freqList, true)) return c;
    return flags & kPrgArgLast ? 0 : kErrArgument;
  }
  if (flags & kPrgArgLast) return kErrArgCount;
  PrgNextArgument(position);
  const int rest = summaryCount - 1;
  int kinds[5] = {};
  if (int c = PrgReadRealArgs(position, rest, s->summary + 1, kinds)) return c;
  return kinds[rest - 1] == 0 ? kErrArgCount : 0;
}

// Points the record at the sample's lists, read through the application's
// list reader with the temporary names in argument order.
int BindLists(const TemporaryLists& temporaries, const OneSample& s, PrgStatListRef* list, PrgStatListRef* freq,
              uint16_t* freqSwitch) {
  *list = {s.list.folder, s.list.name};
  *freq = {s.freq.folder, s.freq.name};
  *freqSwitch = s.freqList ? 1 : 0;
  if (!s.listForm) return 0;
  if (int c = temporaries.Read(0, list)) return c;
  return s.freqList ? temporaries.Read(1, freq) : 0;
}

bool ListHooksInstalled(const void* kernel) { return Installed(kernel) && PrgGetStatHooks().readList; }

}  // namespace

int PrgOneSampleZTest(const char** position) {
  const auto k = PrgGetStatKernels().StaOneSampleZTest;
  if (!ListHooksInstalled(reinterpret_cast<const void*>(k)) || !PrgGetStatHooks().ansStoreValue)
    return PrgLeastCommand(position);
  const StatRun run;
  const TemporaryLists temporaries;
  PrgOneSampleZTestRecord r{};
  PrgArgSlot v[2] = {};
  OneSample s;
  if (int c = ReadCondition(position, &r.condition)) return run.Fail(c);
  if (int c = ReadLeadingReals(position, v, 2)) return run.Fail(c);
  if (int c = ReadOneSample(position, 2, &s)) return run.Fail(c);
  if (int c = BindLists(temporaries, s, &r.list, &r.freq, &r.freqSwitch)) return run.Fail(c);
  r.angleUnit = SetupAngleUnit();
  r.mu0 = v[0].re;
  r.sigma = v[1].re;
  if (!s.listForm) {
    r.mean = s.summary[0].re;
    r.n = s.summary[1].re;
  }
  const int code = k(s.listForm ? 1 : 0, &r);
  if (!s.listForm) r.nOut = r.n;
  const StatResult results[] = {{kZValue, r.z, false}, {kProb, r.prob, false}, {kMean, r.meanOut, false},
                                {kSx, r.sx, true},     {kNStat, r.nOut, false}, {kSxSecond, r.sx, false}};
  const StatResult summary[] = {results[0], results[1], results[2], results[4]};
  if (int c = run.Finish(code, s.listForm ? results : summary, s.listForm ? 6 : 4, 100,
                         TestSecond(s.listForm ? kFormList : kFormSummary, r.condition)))
    return c;
  return PrgGetStatHooks().ansStoreValue(r.mu0) ? 0 : run.Fail(4);
}

int PrgOneSampleTTest(const char** position) {
  const auto k = PrgGetStatKernels().StaOneSampleTTest;
  if (!ListHooksInstalled(reinterpret_cast<const void*>(k)) || !PrgGetStatHooks().ansStoreValue)
    return PrgLeastCommand(position);
  const StatRun run;
  const TemporaryLists temporaries;
  PrgOneSampleTTestRecord r{};
  PrgArgSlot v[1] = {};
  OneSample s;
  if (int c = ReadCondition(position, &r.condition)) return run.Fail(c);
  if (int c = ReadLeadingReals(position, v, 1)) return run.Fail(c);
  if (int c = ReadOneSample(position, 3, &s)) return run.Fail(c);
  if (int c = BindLists(temporaries, s, &r.list, &r.freq, &r.freqSwitch)) return run.Fail(c);
  r.angleUnit = SetupAngleUnit();
  r.mu0 = v[0].re;
  if (!s.listForm) {
    r.mean = s.summary[0].re;
    r.sx = s.summary[1].re;
    r.n = s.summary[2].re;
  }
  const int code = k(s.listForm ? 1 : 0, &r);
  if (!s.listForm) {
    r.meanOut = r.mean;
    r.sxOut = r.sx;
    r.nOut = r.n;
  }
  const StatResult results[] = {{kTValue, r.t, false},   {kProb, r.prob, false},  {kMean, r.meanOut, false},
                                {kSx, r.sxOut, false}, {kNStat, r.nOut, false}, {kSxSecond, r.sxOut, false}};
  if (int c = run.Finish(code, results, 6, 104, TestSecond(s.listForm ? kFormList : kFormSummary, r.condition)))
    return c;
  return PrgGetStatHooks().ansStoreValue(r.mu0) ? 0 : run.Fail(4);
}

int PrgOneSampleZInt(const char** position) {
  const auto k = PrgGetStatKernels().StaOneSampleZInt;
  if (!ListHooksInstalled(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  const TemporaryLists temporaries;
  PrgOneSampleZIntRecord r{};
  PrgArgSlot v[2] = {};
  OneSample s;
  if (int c = ReadLeadingReals(position, v, 2)) return run.Fail(c);
  if (int c = ReadOneSample(position, 2, &s)) return run.Fail(c);
  if (int c = BindLists(temporaries, s, &r.list, &r.freq, &r.freqSwitch)) return run.Fail(c);
  r.angleUnit = SetupAngleUnit();
  r.level = v[0].re;
  r.sigma = v[1].re;
  if (!s.listForm) {
    r.mean = s.summary[0].re;
    r.n = s.summary[1].re;
  }
  const int code = k(s.listForm ? 1 : 0, &r);
  if (!s.listForm) r.nOut = r.n;
  const StatResult list[] = {{kLInterval, r.lower, false}, {kRInterval, r.upper, false}, {kSx, r.sx, true},
                             {kMean, r.meanOut, false},     {kNStat, r.nOut, false},      {kSxSecond, r.sx, false}};
  const StatResult summary[] = {list[0], list[1], list[3], list[4]};
  return run.Finish(code, s.listForm ? list : summary, s.listForm ? 6 : 4, 112,
                    s.listForm ? kFormList : kFormSummary);
}

int PrgOneSampleTInt(const char** position) {
  const auto k = PrgGetStatKernels().StaOneSampleTInt;
  if (!ListHooksInstalled(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  const TemporaryLists temporaries;
  PrgOneSampleTIntRecord r{};
  PrgArgSlot v[1] = {};
  OneSample s;
  if (int c = ReadLeadingReals(position, v, 1)) return run.Fail(c);
  if (int c = ReadOneSample(position, 3, &s)) return run.Fail(c);
  if (int c = BindLists(temporaries, s, &r.list, &r.freq, &r.freqSwitch)) return run.Fail(c);
  r.angleUnit = SetupAngleUnit();
  r.level = v[0].re;
  if (!s.listForm) {
    r.mean = s.summary[0].re;
    r.sx = s.summary[1].re;
    r.n = s.summary[2].re;
  }
  const int code = k(s.listForm ? 1 : 0, &r);
  if (!s.listForm) {
    r.meanOut = r.mean;
    r.sxOut = r.sx;
    r.nOut = r.n;
  }
  const StatResult results[] = {{kLInterval, r.lower, false}, {kRInterval, r.upper, false},
                                {kSx, r.sxOut, false},        {kMean, r.meanOut, false},
                                {kNStat, r.nOut, false},      {kSxSecond, r.sxOut, false}};
  return run.Finish(code, results, 6, 116, s.listForm ? kFormList : kFormSummary);
}
