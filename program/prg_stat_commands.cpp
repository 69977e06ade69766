// The distribution commands (densities, cumulative distributions and their
// inverses) and the proportion tests and intervals. Each reads its numbers, clears the statistics results, runs its
// kernel, stores "prob" or "xInv" (and the bounds some keep) in "system" and
// records the calculation in "STATCALC"; a failure leaves no result and
// "STATCALC" as it was.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cas/core/app_store.h"
#include "numtext/number_text.h"
#include "numtext/tokens.h"
#include "program/prg_arguments.h"
#include "program/prg_command_table.h"
#include "program/prg_commands.h"
#include "program/prg_engine_services.h"
#include "program/prg_io_dialogs.h"
#include "program/prg_stat_args.h"
#include "program/prg_run.h"
#include "program/prg_stat_services.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"

namespace {

// Runs the statistics commands of a program statement: distributions, tests, intervals, analyses
// of variance and list sorts. Apart from the sorts, a handler checks that its kernel and hooks are
// installed, builds a StatRun, which copies "STATCALC", reads its arguments, runs the kernel and
// hands the code and values to StatRun::Finish. Finish clears the old results, stores the new ones
// and records the calculation, while errors after that point go through StatRun::Fail. Commands on
// lists also hold a TemporaryLists, whose slots name the numeric copies a kernel may be given and
// which deletes them on return. Variables are written only after the last argument has been read.
constexpr int kErrSyntax = 2;
constexpr int kErrArgCount = 45;
constexpr uint8_t kTypeRecord = 78;
constexpr char kSystemFolder[] = "system";
constexpr char kStatCalcName[] = "STATCALC";

// Each of these codes is a two-byte character that serves as the whole name of a system variable;
// StoreResult splits it into bytes to build the name.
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
  // Takes the copy at construction, so a StatRun must be built before anything in the command can
  // change the record. The bytes are copied out because the pointer from McsFindVariable leads to
  // the stored variable, which the command goes on to rewrite.
  SavedStatCalc() {
    uint8_t type = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // Only a variable of type 78 with exactly 8 bytes counts as an earlier record; anything else
    // is treated like a missing one, and Restore then leaves no "STATCALC" behind.
    existed_ = McsFindVariable(kSystemFolder, kStatCalcName, &type, nullptr, &data, &size) == kMcsOk &&
               type == kTypeRecord && size == sizeof bytes_;
    if (existed_) std::memcpy(bytes_, data, sizeof bytes_);
  }
  // Deletes first in both cases: with no earlier record the deletion is the whole restoration,
  // otherwise the saved 8 bytes are written afresh. The codes of both calls are ignored, so the
  // caller's own error code is the one reported.
  void Restore() const {
    McsDeleteVariable(kSystemFolder, kStatCalcName);
    if (existed_) McsWriteVariable(kSystemFolder, kStatCalcName, kTypeRecord, sizeof bytes_, bytes_);
  }

 private:
  bool existed_ = false;
  uint8_t bytes_[8] = {};
};

// One value to be stored and the variable it goes to. The value is held by copy, so a handler
// fills its array of these after the kernel has written the record, not before.
struct StatResult {
  uint16_t code;
  DecimalNumber value;
  bool whenValid;  // stored only when it is no error value
};

// Stores one value under its two-byte name. With whenValid set, an error value is skipped and
// counts as success, so the variable stays as clearResults left it; without it the error value
// itself is stored.
int StoreResult(const StatResult& r) {
  if (r.whenValid && BcdClassify(&r.value) == kDecimalError) return 0;
  // The high byte comes first, then the low byte and the terminator: kProb, 0xE49C, becomes the
  // bytes E4, 9C, 0.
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
  // Returns the code it was given, so a handler can write return run.Fail(c). It calls
  // clearResults unchecked, which is why a StatRun is built only after Installed has confirmed
  // that hook. It may also follow a successful Finish, when a later step such as storing the
  // answer value fails.
  int Fail(int code) const {
    PrgGetStatHooks().clearResults();
    saved_.Restore();
    return code;
  }
  // Stores the results in order and records the calculation.
  int Finish(int code, const StatResult* results, int count, uint32_t kind, uint32_t second) const {
    // A kernel error arrives here as code and takes the same way out as a failed argument, so
    // callers pass the kernel's code on without testing it first.
    if (code) return Fail(code);
    PrgGetStatHooks().clearResults();
    // The loop stops at the first store that fails, and calcWrite is reached only when all stores
    // succeeded. Values already stored by then are removed again through Fail.
    for (int i = 0; code == 0 && i < count; ++i) code = StoreResult(results[i]);
    if (code == 0 && !PrgGetStatHooks().calcWrite(kind, second)) code = 4;
    return code ? Fail(code) : 0;
  }

 private:
  SavedStatCalc saved_;
};

// The kernel is taken as an untyped pointer because each kernel has its own signature; only its
// being non-null matters. The two hooks tested are the ones StatRun calls without a check of its
// own.
bool Installed(const void* kernel) {
  const PrgStatHooks& hooks = PrgGetStatHooks();
  return kernel && hooks.clearResults && hooks.calcWrite;
}

// Reads between fewest and most finite reals (bounds: positions that may be
// infinite, or null); *count the number read.
int ReadNumbers(const char** position, PrgArgSlot* values, int fewest, int most, const int* bounds, int* count) {
  // A kind of 5 entries fits the reader's limit of 5 arguments, so most must not exceed 5; the
  // callers' value arrays have the same size.
  int kinds[5] = {};
  int index = 0;
  // A statement that goes on after most numbers already fails in the reader with 45, so only the
  // lower limit is left to test below. The index is that of the last argument read: index 2 means
  // three numbers.
  if (int c = PrgReadBoundedArgsCount(position, values, kinds, most, &index, bounds != nullptr, bounds)) return c;
  *count = index + 1;
  return *count < fewest ? kErrArgCount : 0;
}

// Positions 0 and 1, the lower and upper limit of a cumulative command, may be infinite; -1 ends
// the list.
constexpr int kCumulativeBounds[] = {0, 1, -1};

// A command of a fixed count of numbers whose kernel gives one result.
template <typename Kernel, typename Call>
int FixedCommand(const char** position, Kernel kernel, int count, const int* bounds, uint32_t kind, uint16_t result,
                 Call call) {
  // The check comes before the StatRun and before any reading, so without a kernel PrgLeastCommand
  // gets the position untouched and no result is cleared.
  if (!Installed(reinterpret_cast<const void*>(kernel))) return PrgLeastCommand(position);
  const StatRun run;
  PrgArgSlot v[5] = {};
  int read = 0;
  // Passing count as both limits makes the number of arguments exact: with count 3, two numbers
  // give 45 here and a fourth gives 45 in the reader.
  if (int c = ReadNumbers(position, v, count, count, bounds, &read)) return run.Fail(c);
  StatResult r{result, DecimalNumber(), false};
  // The kernel call is an argument of Finish, so it has run and written r.value before Finish
  // starts; r goes in by address, which makes the order in which the arguments are evaluated
  // unimportant. The old results are therefore cleared only after the kernel is done.
  return run.Finish(call(v, &r.value), &r, 1, kind, 1);
}

// The discrete cumulative commands: [Lower,] Upper and the parameters;
// without Lower the sum starts at 0.
template <typename Kernel, typename Call>
int OptionalLowerCommand(const char** position, Kernel kernel, int parameters, uint32_t kind, Call call) {
  // Here parameters counts the numbers after Upper, so the statement holds parameters + 1 numbers
  // without Lower and parameters + 2 with it.
  if (!Installed(reinterpret_cast<const void*>(kernel))) return PrgLeastCommand(position);
  const StatRun run;
  PrgArgSlot v[5] = {};
  int read = 0;
  if (int c = ReadNumbers(position, v, parameters + 1, parameters + 2, nullptr, &read)) return run.Fail(c);
  // The count alone tells the two forms apart. For the binomial command, parameters is 2: three
  // numbers are Upper and the two parameters, four numbers start with Lower.
  const bool lower = read == parameters + 2;
  StatResult r{kProb, DecimalNumber(), false};
  // The kernel learns of a missing Lower by a null pointer. Shifting v by one when Lower is there
  // means that index 0 is Upper in both forms, so the callers' lambdas need no case of their own.
  return run.Finish(call(lower ? &v[0].re : nullptr, lower ? v + 1 : v, &r.value), &r, 1, kind, 1);
}

}  // namespace

// The lambda adapts the kernel's separate parameters to the slot array FixedCommand reads. It is
// called before FixedCommand returns, so capturing the local k by reference is sound.
int PrgNormPD(const char** position) {
  const auto k = PrgGetStatKernels().StaNormPDValue;
  return FixedCommand(position, k, 3, nullptr, 118, kProb,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, v[2].re, r); });
}

// Written out rather than passed to FixedCommand because the kernel returns three values. The
// first two of the four numbers may be infinite.
int PrgNormCD(const char** position) {
  const auto k = PrgGetStatKernels().StaNormCDValue;
  if (!Installed(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  PrgArgSlot v[5] = {};
  int read = 0;
  if (int c = ReadNumbers(position, v, 4, 4, kCumulativeBounds, &read)) return run.Fail(c);
  // The two z limits have whenValid set: where the kernel yields an error value for one, that
  // variable is left out and the command still succeeds.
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
  // The tail is taken as raw text and never evaluated, so it has to be one of the quoted letters
  // in the statement itself; a variable that holds such a string gives 2.
  if (int c = PrgGetArgumentText(position, &text, &length, &flags)) return run.Fail(c);
  if (!(flags & kPrgArgPresent)) return run.Fail(kErrSyntax);
  const int tail = PrgParseTailSetting(text, length);
  if (tail == 2) return run.Fail(kErrSyntax);
  // Three numbers must follow, so a statement that ends with the tail has too few arguments. Only
  // after this test may the position move on.
  if (flags & kPrgArgLast) return run.Fail(kErrArgCount);
  PrgNextArgument(position);
  PrgArgSlot v[5] = {};
  int read = 0;
  if (int c = ReadNumbers(position, v, 3, 3, nullptr, &read)) return run.Fail(c);
  StatResult r[2] = {{kX1InvN, DecimalNumber(), false}, {kX2InvN, DecimalNumber(), false}};
  const bool central = tail == 0;
  // Outside the central case the kernel gets a null pointer for the second boundary, and r[1]
  // keeps its initial value, which Finish never sees because the count is then 1.
  const int code = k(tail, v[0].re, v[1].re, v[2].re, &r[0].value, central ? &r[1].value : nullptr);
  // The kernel's order of the two boundaries is not relied on: results of 1.5 and -1.5 are
  // exchanged, so that kX1InvN gets -1.5 and kX2InvN gets 1.5.
  if (code == 0 && central && r[1].value < r[0].value) std::swap(r[0].value, r[1].value);
  // The second recorded value tells the forms apart: 33 goes with two boundaries, 17 with one.
  return run.Finish(code, r, central ? 2 : 1, 120, central ? 33 : 17);
}

int PrgTPD(const char** position) {
  const auto k = PrgGetStatKernels().StaTPDValue;
  return FixedCommand(position, k, 2, nullptr, 121, kProb,
                      [&](const PrgArgSlot* v, DecimalNumber* r) { return k(v[0].re, v[1].re, r); });
}

// Takes lower, upper and one further number. Unlike in PrgNormCD, the two limits are stored even
// when they are error values, since whenValid is false for all three results.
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

// The first two numbers are the limits and may be infinite, the third must be finite.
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

// The parameter count of 2 leaves out Upper, which the lambda finds at v[0]; lower is null when
// the statement has three numbers and points to the first of four otherwise.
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

// With one parameter the statement has two numbers, or three when it starts with Lower.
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

// The inverse commands differ from the densities in where the value goes: it is stored as kXInv,
// not kProb. None of their arguments may be infinite.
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

// This kernel takes its lower limit by address like those of OptionalLowerCommand, but the command
// always demands all five numbers, so the pointer is never null here. Five is also the most that
// ReadNumbers can take.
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
  // Reads the condition and moves on to the argument after it. The commands that call this all
  // need data behind the condition, which is why a condition that ends the statement is refused
  // with 45.
  const char* text = nullptr;
  int length = 0;
  uint8_t flags = 0;
  if (int c = PrgGetArgumentText(position, &text, &length, &flags)) return c;
  if (!(flags & kPrgArgPresent)) return kErrSyntax;
  *condition = PrgParseTestCondition(text, length);
  // The parser reports an unknown text as 2 in the same variable that carries the condition, so 2
  // must not get past this point: TestSecond would take it for "<".
  if (*condition == 2) return kErrSyntax;
  if (flags & kPrgArgLast) return kErrArgCount;
  PrgNextArgument(position);
  return 0;
}

// Exactly count finite reals: fewer 45, more 8.
int ReadExactReals(const char** position, PrgArgSlot* values, int count) {
  // PrgReadRealArgs leaves the kinds of arguments it did not reach at 0 and still returns 0 when
  // the statement ends early, so the last kind shows whether all were there. With count 3 and two
  // numbers given, kinds[2] is 0 and the result is 45.
  int kinds[5] = {};
  if (int c = PrgReadRealArgs(position, count, values, kinds)) return c;
  return kinds[count - 1] == 0 ? kErrArgCount : 0;
}

// The second value of a test: the form and the condition's bit.
uint32_t TestSecond(uint32_t form, int condition) {
  // For form 1, ">" (-1) gives 0x101, "<" (1) gives 0x201, and not equal (0) adds no bit and
  // leaves 1.
  return form | (condition < 0 ? 0x100u : condition > 0 ? 0x200u : 0u);
}

// Kernels that take a record get this setting in its angleUnit field; it is read from set-up flag
// 2 at the time of the command.
uint32_t SetupAngleUnit() { return StupGetFlag(2); }

}  // namespace

int PrgOnePropZTest(const char** position) {
  const auto k = PrgGetStatKernels().StaOnePropZTest;
  // The ansStoreValue hook is tested up front because it is called without a check once the
  // results have been stored.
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
  // On failure Finish has already gone through Fail, so its code is returned as it is.
  if (int c = run.Finish(code, results, 4, 102, TestSecond(1, r.condition))) return c;
  // The hypothesis value becomes the stored answer only after everything else has succeeded. If
  // that last step fails, Fail takes back the results and the "STATCALC" entry just written.
  return PrgGetStatHooks().ansStoreValue(r.p0) ? 0 : run.Fail(4);
}

int PrgTwoPropZTest(const char** position) {
  const auto k = PrgGetStatKernels().StaTwoPropZTest;
  if (!Installed(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  PrgTwoPropZTestRecord r{};
  PrgArgSlot v[5] = {};
  // Takes the condition, then x1, n1, x2, n2. The sizes stored as kN1 and kN2 are read back from
  // the record the kernel has worked on.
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
  // An interval has no condition, so the confidence level is the first argument, followed by the
  // count and the size. The recorded second value is then the plain form number 1.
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
  // Level, x1, n1, x2, n2: five numbers fill the value array and the kinds array of ReadExactReals
  // completely, so neither has room for another argument.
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
  // The sorts use no StatRun: they produce no result variables, so the stored results and
  // "STATCALC" stay as they are, whether the sort succeeds or fails.
  if (!kernel) return PrgLeastCommand(position);
  PrgListName lists[kMaxSortLists] = {};
  int count = 0;
  for (;;) {
    // Reached only when the argument before was not the last. A sixth list that ends the statement
    // leaves the loop by the break; a seventh argument is refused here before it could be written
    // past the array.
    if (count == kMaxSortLists) return kErrArgCount;
    bool given = false;
    uint8_t flags = 0;
    // Required is set, so an absent argument is an error and given needs no test afterwards.
    if (int c = PrgGetListArgumentName(position, &lists[count], &given, &flags, true, false)) return c;
    ++count;
    if (flags & kPrgArgLast) break;
    PrgNextArgument(position);
  }
  // The kernel takes parallel arrays of C strings. The pointers lead into lists, which therefore
  // has to stay in place until the kernel returns.
  const char* folders[kMaxSortLists];
  const char* names[kMaxSortLists];
  for (int i = 0; i < count; ++i) {
    folders[i] = lists[i].folder;
    names[i] = lists[i].name;
  }
  // Nothing between the two busy calls returns early, so the busy state also ends when the kernel
  // fails.
  SysBeginBusy();
  const int code = kernel(count, folders, names);
  SysEndBusy();
  // The list editor is refreshed only after a successful sort, and only where that hook is
  // installed.
  if (code == 0 && PrgGetStatHooks().listEditorRefresh) PrgGetStatHooks().listEditorRefresh();
  return code;
}

}  // namespace

int PrgMultiSortA(const char** position) { return MultiSortCommand(position, PrgGetStatKernels().StaMultiSortA); }
int PrgMultiSortD(const char** position) { return MultiSortCommand(position, PrgGetStatKernels().StaMultiSortD); }

namespace {

// PrgReadRealArgs returns this same code when it has read all it was asked for and the statement
// goes on. Readers of leading numbers therefore take it as success, while ReadExactReals passes it
// on as an error.
constexpr int kErrArgument = 8;
constexpr uint8_t kTypeListVariable = 10;
constexpr uint16_t kTValue = 0xE4A8;
constexpr uint16_t kMean = 0xE477;
constexpr uint16_t kSx = 0xE47B;
// The standard deviations go under two names each; the codes ending in Second receive the same
// value as their counterparts. Where the first store has whenValid set, the second does not, so an
// error value appears only under the second name.
constexpr uint16_t kSxSecond = 0xE4E1;
constexpr char kWorkFolder[] = "@APLWORK";
// The index is the slot given to TemporaryLists::Read, so a command can have at most four lists
// copied at once.
constexpr const char* kTemporaryNames[] = {"prg_k1", "prg_k2", "prg_k3", "prg_k4"};
constexpr uint32_t kFormSummary = 1;
constexpr uint32_t kFormList = 2;

// The numeric copies a list command may leave in the work folder: all of
// them go when the command returns, whichever way it ends.
class TemporaryLists {
 public:
  TemporaryLists() = default;
  // Not copyable, since the destructor of a copy would delete the work lists while the kernel
  // still needs them.
  TemporaryLists(const TemporaryLists&) = delete;
  TemporaryLists& operator=(const TemporaryLists&) = delete;
  // Deletes all four names without asking which were made, and ignores the codes. In the handlers
  // the object is declared after the StatRun and before the readers, so this runs on each return
  // that follows, after Fail or Finish.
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
  // Code 8 is the success case, because the data must come next and the reader has already moved
  // on to it. A return of 0 means the statement ended with these numbers or before them, and
  // becomes 45.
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

// The first data argument decides the form: the name of a list variable selects lists, any finite
// number the summary values. Extra arguments give 8 in either form, and too few summary values
// give 45. Here summaryCount is 2 or 3 and must be at least 2, as the last kind is looked up at
// summaryCount - 2.
int ReadOneSample(const char** position, int summaryCount, OneSample* s) {
  // Room for a stored expression that has to be evaluated to yield the argument; its contents are
  // not used afterwards.
  uint8_t buffer[kPrgStatWorkBuffer];
  int kind = 0;
  uint8_t flags = 0;
  if (int c = PrgReadNumberOrList(position, &s->summary[0], buffer, &kind, &flags, 1, &s->list, false)) return c;
  s->listForm = kind == kTypeListVariable;
  if (s->listForm) {
    // A list alone is complete: freq stays empty and freqList false, which later sets the record's
    // freqSwitch to 0.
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
  // The remaining values go in from index 1, behind the one already read. For a t command
  // summaryCount is 3, so two more are read, the deviation and the size, and kinds[1] shows
  // whether the size was there.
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
  // With summary values there is no list to check; the record keeps empty names and the kernel is
  // told the form by its first argument.
  if (!s.listForm) return 0;
  // The data list uses slot 0 and the frequency slot 1, so their copies cannot overwrite each
  // other. A frequency of 1 has no list to read.
  if (int c = temporaries.Read(0, list)) return c;
  return s.freqList ? temporaries.Read(1, freq) : 0;
}

// The extra hook is the one TemporaryLists::Read calls unchecked, so commands that read lists test
// with this instead of Installed.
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
  // The readers each leave the position on the next argument, so their order here is the order in
  // the statement: condition, mu0 and sigma, then the data. BindLists comes last because it may
  // write copies.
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
  // The first argument of the kernel selects the form: 1 takes the lists of the record, 0 the mean
  // and n filled in above.
  const int code = k(s.listForm ? 1 : 0, &r);
  // In the summary form the output fields are overwritten with the given mean and size, so the
  // results below can read the same fields for both forms.
  if (!s.listForm) {
    r.meanOut = r.mean;
    r.nOut = r.n;
  }
  const StatResult results[] = {{kZValue, r.z, false}, {kProb, r.prob, false}, {kMean, r.meanOut, false},
                                {kSx, r.sx, true},     {kNStat, r.nOut, false}, {kSxSecond, r.sx, false}};
  // Summary data has no deviation of its own, so entries 3 and 5, the two names of sx, are left
  // out and four of the six results remain.
  const StatResult summary[] = {results[0], results[1], results[2], results[4]};
  // Lists with "<" are recorded as 2 | 0x200 = 0x202, summary values with not equal as 1.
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
  // Three summary values: mean, deviation and size. The deviation is input here, so unlike in the
  // z test both forms store all six results.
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
  // The given deviation is repeated along with mean and size; the record keeps inputs (sx) and
  // outputs (sxOut) in separate fields.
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
  // Level and sigma come before the data. Both must be followed by more, so a statement that stops
  // after sigma gives 45.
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
  if (!s.listForm) {
    r.meanOut = r.mean;
    r.nOut = r.n;
  }
  const StatResult list[] = {{kLInterval, r.lower, false}, {kRInterval, r.upper, false}, {kSx, r.sx, true},
                             {kMean, r.meanOut, false},     {kNStat, r.nOut, false},      {kSxSecond, r.sx, false}};
  // Picks the limits, mean and size out of the list results; entries 2 and 5 hold the deviation,
  // which exists only for list data.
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
  // Only the level precedes the data; the deviation belongs to the sample and is either computed
  // from the list or given as the second summary value.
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

namespace {

constexpr uint16_t kMean1 = 0xE49E;
constexpr uint16_t kMean2 = 0xE49F;
constexpr uint16_t kSx1 = 0xE4A0;
constexpr uint16_t kSx2 = 0xE4A1;
constexpr uint16_t kSxPooled = 0xE4A2;
constexpr uint16_t kSx1Second = 0xE4E4;
constexpr uint16_t kSx2Second = 0xE4E5;
constexpr uint16_t kSxPooledSecond = 0xE4E6;
constexpr uint16_t kDf = 0xE4A9;
constexpr int kErrDataType = 32;

// The arguments of a statement read one after another; ended once the last
// one has been read.
struct ArgumentCursor {
  const char** position;
  bool ended = false;
  void Step(uint8_t flags) {
    if (flags & kPrgArgLast) {
      ended = true;
    } else {
      PrgNextArgument(position);
    }
  }
};

// count finite reals that must all be there.
int ReadRequiredReals(ArgumentCursor* a, PrgArgSlot* values, int count) {
  if (a->ended) return kErrArgCount;
  int kinds[5] = {};
  const int c = PrgReadRealArgs(a->position, count, values, kinds);
  if (c == kErrArgument) return 0;
  if (c) return c;
  if (kinds[count - 1] == 0) return kErrArgCount;
  a->ended = true;
  return 0;
}

// Reads one argument that must be there, as a list variable's name or a number, and reports which
// it was. The caller decides whether that form is acceptable at this place.
int ReadListOrNumber(ArgumentCursor* a, PrgArgSlot* value, PrgListName* list, bool* isList) {
  if (a->ended) return kErrArgCount;
  uint8_t buffer[kPrgStatWorkBuffer];
  int kind = 0;
  uint8_t flags = 0;
  if (int c = PrgReadNumberOrList(a->position, value, buffer, &kind, &flags, 1, list, false)) return c;
  *isList = kind == kTypeListVariable;
  a->Step(flags);
  return 0;
}

// An optional frequency of the list form: absent or 1 is frequency 1.
int ReadOptionalFreq(ArgumentCursor* a, PrgListName* freq, bool* isList) {
  *isList = false;
  if (a->ended) return 0;
  PrgArgSlot unused{};
  uint8_t flags = 0;
  if (int c = PrgReadFreqOrCount(a->position, &unused, freq, &flags, isList, true)) return c;
  a->Step(flags);
  return 0;
}

// Pooled counts as Off when the statement has already ended. The output is set before the test, so
// the caller gets a defined value in that case too.
int ReadOptionalPooled(ArgumentCursor* a, bool* on) {
  *on = false;
  if (a->ended) return 0;
  uint8_t flags = 0;
  if (int c = PrgReadOnOff(a->position, &flags, on)) return c;
  a->Step(flags);
  return 0;
}

// The data of a two-sample command after its leading numbers: List(1),
// List(2) [, Freq(1), Freq(2)] or the summary values of both samples (each
// summaryCount numbers, the first of the second sample in the place that
// decides its form, which must be the first's), then Pooled where the
// command has it. overflow: the code of an argument after the last one.
struct TwoSamples {
  bool listForm = false;
  PrgListName list1{}, list2{}, freq1{}, freq2{};
  bool freq1List = false, freq2List = false;
  PrgArgSlot first[3] = {}, second[3] = {};
  bool pooled = false;
};

// The z and F commands pass a summaryCount of 2, the t commands 3. For a t command with numbers
// the order is mean, deviation and size of the first sample, the same three of the second, then
// Pooled.
int ReadTwoSamples(ArgumentCursor* a, int summaryCount, bool withPooled, int listOverflow, TwoSamples* s) {
  if (int c = ReadListOrNumber(a, &s->first[0], &s->list1, &s->listForm)) return c;
  if (s->listForm) {
    bool isList = false;
    PrgArgSlot unused{};
    if (int c = ReadListOrNumber(a, &unused, &s->list2, &isList)) return c;
    // Both samples must have the same form: a number after a list gives 32 here, and a list in the
    // second sample's first place gives 32 in the summary branch below.
    if (!isList) return kErrDataType;
    // The frequencies are read by position, so Pooled is the fifth data argument: a statement that
    // sets it has to fill or leave empty both frequency places before it.
    if (int c = ReadOptionalFreq(a, &s->freq1, &s->freq1List)) return c;
    if (int c = ReadOptionalFreq(a, &s->freq2, &s->freq2List)) return c;
    if (withPooled) {
      if (int c = ReadOptionalPooled(a, &s->pooled)) return c;
    }
    // An argument too many gives the caller's code for list data, 2 for the t commands and 8 for
    // the others; with summary values it is 8 for all of them.
    return a->ended ? 0 : listOverflow;
  }
  if (int c = ReadRequiredReals(a, s->first + 1, summaryCount - 1)) return c;
  bool isList = false;
  PrgListName unused{};
  if (int c = ReadListOrNumber(a, &s->second[0], &unused, &isList)) return c;
  if (isList) return kErrDataType;
  if (int c = ReadRequiredReals(a, s->second + 1, summaryCount - 1)) return c;
  if (withPooled) {
    if (int c = ReadOptionalPooled(a, &s->pooled)) return c;
  }
  return a->ended ? 0 : kErrArgument;
}

// The lists in argument order: List(1), List(2), Freq(1), Freq(2).
struct BoundLists {
  PrgStatListRef list1, list2, freq1, freq2;
  uint16_t freqSwitch1, freqSwitch2;
};

// Each list has a fixed slot: a second frequency without a first still uses slot 3. With summary
// values the names are empty and nothing is read.
int BindTwoSamples(const TemporaryLists& temporaries, const TwoSamples& s, BoundLists* b) {
  b->list1 = {s.list1.folder, s.list1.name};
  b->list2 = {s.list2.folder, s.list2.name};
  b->freq1 = {s.freq1.folder, s.freq1.name};
  b->freq2 = {s.freq2.folder, s.freq2.name};
  b->freqSwitch1 = s.freq1List ? 1 : 0;
  b->freqSwitch2 = s.freq2List ? 1 : 0;
  if (!s.listForm) return 0;
  if (int c = temporaries.Read(0, &b->list1)) return c;
  if (int c = temporaries.Read(1, &b->list2)) return c;
  if (s.freq1List) {
    if (int c = temporaries.Read(2, &b->freq1)) return c;
  }
  return s.freq2List ? temporaries.Read(3, &b->freq2) : 0;
}

// A template because the records of the two-sample commands are separate types that merely share
// these six member names.
template <typename Record>
void CopyLists(const BoundLists& b, Record* r) {
  r->list1 = b.list1;
  r->list2 = b.list2;
  r->freq1 = b.freq1;
  r->freq2 = b.freq2;
  r->freqSwitch1 = b.freqSwitch1;
  r->freqSwitch2 = b.freqSwitch2;
}

uint32_t Form(bool listForm) { return listForm ? kFormList : kFormSummary; }
// These bits are combined with the form: lists with Pooled On are recorded as 2 | 8 = 10, summary
// values with Pooled Off as 1 | 4 = 5.
uint32_t PooledBits(bool on) { return on ? 8u : 4u; }

// Keeps the results that apply: list-only ones with list data, pooled-only
// ones with Pooled On.
struct Slot {
  StatResult result;
  bool listOnly;
  bool pooledOnly;
};
// Takes the array by reference so that N is its real length and kept has room even if no slot is
// dropped. The order of the remaining slots is preserved. The filter runs on a failed code as
// well, harmlessly, since Finish then stores none of them.
template <size_t N>
int FinishSlots(const StatRun& run, int code, const Slot (&slots)[N], bool listForm, bool pooled, uint32_t kind,
                uint32_t second) {
  StatResult kept[N];
  int count = 0;
  for (const Slot& slot : slots)
    if ((listForm || !slot.listOnly) && (pooled || !slot.pooledOnly)) kept[count++] = slot.result;
  return run.Finish(code, kept, count, kind, second);
}

}  // namespace

int PrgTwoSampleZTest(const char** position) {
  const auto k = PrgGetStatKernels().StaTwoSampleZTest;
  if (!ListHooksInstalled(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  const TemporaryLists temporaries;
  PrgTwoSampleZTestRecord r{};
  PrgArgSlot v[2] = {};
  TwoSamples s;
  ArgumentCursor a{position};
  BoundLists b{};
  if (int c = ReadCondition(position, &r.condition)) return run.Fail(c);
  // The two sigmas come before the data. If they end the statement, ReadRequiredReals sets ended
  // and the missing data is then reported as 45 by ReadTwoSamples.
  if (int c = ReadRequiredReals(&a, v, 2)) return run.Fail(c);
  if (int c = ReadTwoSamples(&a, 2, false, kErrArgument, &s)) return run.Fail(c);
  if (int c = BindTwoSamples(temporaries, s, &b)) return run.Fail(c);
  // Must follow BindTwoSamples, which may redirect the references to the copies; copied earlier,
  // the record would still name the user's lists.
  CopyLists(b, &r);
  r.angleUnit = SetupAngleUnit();
  r.sigma1 = v[0].re;
  r.sigma2 = v[1].re;
  if (!s.listForm) {
    r.mean1 = s.first[0].re;
    r.n1 = s.first[1].re;
    r.mean2 = s.second[0].re;
    r.n2 = s.second[1].re;
  }
  const int code = k(s.listForm ? 1 : 0, &r);
  // The interval kernel leaves the means of summary values unwritten; the
  // results repeat the given ones, as the sizes do.
  if (!s.listForm) {
    r.mean1Out = r.mean1;
    r.mean2Out = r.mean2;
    r.n1Out = r.n1;
    r.n2Out = r.n2;
  }
  // Of the ten results, the four deviations apply to list data only, so six remain for summary
  // values.
  const Slot slots[] = {{{kZValue, r.z, false}, false, false},   {{kProb, r.prob, false}, false, false},
                        {{kMean1, r.mean1Out, false}, false, false}, {{kMean2, r.mean2Out, false}, false, false},
                        {{kSx1, r.sx1, true}, true, false},       {{kSx2, r.sx2, true}, true, false},
                        {{kN1, r.n1Out, false}, false, false},    {{kN2, r.n2Out, false}, false, false},
                        {{kSx1Second, r.sx1, false}, true, false}, {{kSx2Second, r.sx2, false}, true, false}};
  return FinishSlots(run, code, slots, s.listForm, false, 101, TestSecond(Form(s.listForm), r.condition));
}

int PrgTwoSampleZInt(const char** position) {
  const auto k = PrgGetStatKernels().StaTwoSampleZInt;
  if (!ListHooksInstalled(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  const TemporaryLists temporaries;
  PrgTwoSampleZIntRecord r{};
  PrgArgSlot v[3] = {};
  TwoSamples s;
  ArgumentCursor a{position};
  BoundLists b{};
  // Three leading numbers: the level, then the two sigmas, in the order in which they are copied
  // to the record below.
  if (int c = ReadRequiredReals(&a, v, 3)) return run.Fail(c);
  if (int c = ReadTwoSamples(&a, 2, false, kErrArgument, &s)) return run.Fail(c);
  if (int c = BindTwoSamples(temporaries, s, &b)) return run.Fail(c);
  CopyLists(b, &r);
  r.angleUnit = SetupAngleUnit();
  r.level = v[0].re;
  r.sigma1 = v[1].re;
  r.sigma2 = v[2].re;
  if (!s.listForm) {
    r.mean1 = s.first[0].re;
    r.n1 = s.first[1].re;
    r.mean2 = s.second[0].re;
    r.n2 = s.second[1].re;
  }
  const int code = k(s.listForm ? 1 : 0, &r);
  // The interval kernel leaves the means of summary values unwritten; the
  // results repeat the given ones, as the sizes do.
  if (!s.listForm) {
    r.mean1Out = r.mean1;
    r.mean2Out = r.mean2;
    r.n1Out = r.n1;
    r.n2Out = r.n2;
  }
  const Slot slots[] = {{{kLInterval, r.lower, false}, false, false}, {{kRInterval, r.upper, false}, false, false},
                        {{kSx1, r.sx1, true}, true, false},           {{kSx2, r.sx2, true}, true, false},
                        {{kMean1, r.mean1Out, false}, false, false},  {{kMean2, r.mean2Out, false}, false, false},
                        {{kN1, r.n1Out, false}, false, false},        {{kN2, r.n2Out, false}, false, false},
                        {{kSx1Second, r.sx1, false}, true, false},    {{kSx2Second, r.sx2, false}, true, false}};
  return FinishSlots(run, code, slots, s.listForm, false, 113, Form(s.listForm));
}

int PrgTwoSampleTTest(const char** position) {
  const auto k = PrgGetStatKernels().StaTwoSampleTTest;
  if (!ListHooksInstalled(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  const TemporaryLists temporaries;
  PrgTwoSampleTTestRecord r{};
  TwoSamples s;
  ArgumentCursor a{position};
  BoundLists b{};
  if (int c = ReadCondition(position, &r.condition)) return run.Fail(c);
  // The test has no numbers between the condition and the data. Pooled is allowed, and an argument
  // too many after lists gives 2.
  if (int c = ReadTwoSamples(&a, 3, true, kErrSyntax, &s)) return run.Fail(c);
  if (int c = BindTwoSamples(temporaries, s, &b)) return run.Fail(c);
  CopyLists(b, &r);
  r.angleUnit = SetupAngleUnit();
  // Pooled is set for both forms, outside the summary branch, because the kernel needs it for list
  // data as well.
  r.pooled = s.pooled ? 1 : 0;
  if (!s.listForm) {
    r.mean1 = s.first[0].re;
    r.sx1 = s.first[1].re;
    r.n1 = s.first[2].re;
    r.mean2 = s.second[0].re;
    r.sx2 = s.second[1].re;
    r.n2 = s.second[2].re;
  }
  const int code = k(s.listForm ? 1 : 0, &r);
  if (!s.listForm) {
    r.mean1Out = r.mean1;
    r.mean2Out = r.mean2;
    r.sx1Out = r.sx1;
    r.sx2Out = r.sx2;
    r.n1Out = r.n1;
    r.n2Out = r.n2;
  }
  // Both pooled deviations are dropped with Pooled Off, which leaves 11 of the 13 results. The
  // sample deviations are never list-only here, as they are given values in the summary form.
  const Slot slots[] = {{{kTValue, r.t, false}, false, false},         {{kProb, r.prob, false}, false, false},
                        {{kDf, r.df, false}, false, false},            {{kMean1, r.mean1Out, false}, false, false},
                        {{kMean2, r.mean2Out, false}, false, false},   {{kSx1, r.sx1Out, false}, false, false},
                        {{kSx2, r.sx2Out, false}, false, false},       {{kN1, r.n1Out, false}, false, false},
                        {{kN2, r.n2Out, false}, false, false},         {{kSxPooled, r.sp, true}, false, true},
                        {{kSx1Second, r.sx1Out, false}, false, false}, {{kSx2Second, r.sx2Out, false}, false, false},
                        {{kSxPooledSecond, r.sp, false}, false, true}};
  // For lists, Pooled On and ">" the recorded value is 2 | 8 | 0x100 = 0x10A.
  return FinishSlots(run, code, slots, s.listForm, s.pooled, 105,
                     TestSecond(Form(s.listForm) | PooledBits(s.pooled), r.condition));
}

int PrgTwoSampleTInt(const char** position) {
  const auto k = PrgGetStatKernels().StaTwoSampleTInt;
  if (!ListHooksInstalled(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  const TemporaryLists temporaries;
  PrgTwoSampleTIntRecord r{};
  PrgArgSlot v[1] = {};
  TwoSamples s;
  ArgumentCursor a{position};
  BoundLists b{};
  // The level must be followed by data; the rest of the statement reads as in PrgTwoSampleTTest
  // without a condition.
  if (int c = ReadRequiredReals(&a, v, 1)) return run.Fail(c);
  if (int c = ReadTwoSamples(&a, 3, true, kErrSyntax, &s)) return run.Fail(c);
  if (int c = BindTwoSamples(temporaries, s, &b)) return run.Fail(c);
  CopyLists(b, &r);
  r.angleUnit = SetupAngleUnit();
  r.level = v[0].re;
  r.pooled = s.pooled ? 1 : 0;
  if (!s.listForm) {
    r.mean1 = s.first[0].re;
    r.sx1 = s.first[1].re;
    r.n1 = s.first[2].re;
    r.mean2 = s.second[0].re;
    r.sx2 = s.second[1].re;
    r.n2 = s.second[2].re;
  }
  const int code = k(s.listForm ? 1 : 0, &r);
  if (!s.listForm) {
    r.mean1Out = r.mean1;
    r.mean2Out = r.mean2;
    r.sx1Out = r.sx1;
    r.sx2Out = r.sx2;
    r.n1Out = r.n1;
    r.n2Out = r.n2;
  }
  const Slot slots[] = {{{kLInterval, r.lower, false}, false, false},  {{kRInterval, r.upper, false}, false, false},
                        {{kDf, r.df, false}, false, false},            {{kSx1, r.sx1Out, false}, false, false},
                        {{kSx2, r.sx2Out, false}, false, false},       {{kMean1, r.mean1Out, false}, false, false},
                        {{kMean2, r.mean2Out, false}, false, false},   {{kN1, r.n1Out, false}, false, false},
                        {{kN2, r.n2Out, false}, false, false},         {{kSxPooled, r.sp, true}, false, true},
                        {{kSx1Second, r.sx1Out, false}, false, false}, {{kSx2Second, r.sx2Out, false}, false, false},
                        {{kSxPooledSecond, r.sp, false}, false, true}};
  // Without a condition only form and pooling are recorded, for example 2 | 4 = 6 for lists with
  // Pooled Off.
  return FinishSlots(run, code, slots, s.listForm, s.pooled, 117, Form(s.listForm) | PooledBits(s.pooled));
}

int PrgTwoSampleFTest(const char** position) {
  const auto k = PrgGetStatKernels().StaTwoSampleFTest;
  if (!ListHooksInstalled(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  const TemporaryLists temporaries;
  PrgTwoSampleFTestRecord r{};
  TwoSamples s;
  ArgumentCursor a{position};
  BoundLists b{};
  if (int c = ReadCondition(position, &r.condition)) return run.Fail(c);
  // A summary sample consists of a deviation and a size, with no mean, so first[0] is a deviation
  // here although the z command finds a mean in the same place.
  if (int c = ReadTwoSamples(&a, 2, false, kErrArgument, &s)) return run.Fail(c);
  if (int c = BindTwoSamples(temporaries, s, &b)) return run.Fail(c);
  CopyLists(b, &r);
  r.angleUnit = SetupAngleUnit();
  if (!s.listForm) {
    r.sx1 = s.first[0].re;
    r.n1 = s.first[1].re;
    r.sx2 = s.second[0].re;
    r.n2 = s.second[1].re;
  }
  const int code = k(s.listForm ? 1 : 0, &r);
  if (!s.listForm) {
    r.sx1Out = r.sx1;
    r.sx2Out = r.sx2;
    r.n1Out = r.n1;
    r.n2Out = r.n2;
  }
  // The means can only come from list data, so summary values store eight of the ten results; with
  // lists a mean that is an error value is skipped.
  const Slot slots[] = {{{0xE4AD, r.f, false}, false, false},           {{kProb, r.prob, false}, false, false},
                        {{kSx1, r.sx1Out, false}, false, false},       {{kSx2, r.sx2Out, false}, false, false},
                        {{kMean1, r.mean1Out, true}, true, false},     {{kMean2, r.mean2Out, true}, true, false},
                        {{kN1, r.n1Out, false}, false, false},         {{kN2, r.n2Out, false}, false, false},
                        {{kSx1Second, r.sx1Out, false}, false, false}, {{kSx2Second, r.sx2Out, false}, false, false}};
  return FinishSlots(run, code, slots, s.listForm, false, 108, TestSecond(Form(s.listForm), r.condition));
}

int PrgChiGOFTest(const char** position) {
  const auto k = PrgGetStatKernels().StaChiGOFTest;
  if (!ListHooksInstalled(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  const TemporaryLists temporaries;
  ArgumentCursor a{position};
  PrgListName lists[2] = {};
  for (PrgListName& list : lists) {
    // Missing arguments give 2 in this command, so the end is tested here before ReadListOrNumber
    // could answer with 45.
    if (a.ended) return run.Fail(kErrSyntax);
    bool isList = false;
    PrgArgSlot unused{};
    if (int c = ReadListOrNumber(&a, &unused, &list, &isList)) return run.Fail(c);
    if (!isList) return run.Fail(kErrDataType);
  }
  if (a.ended) return run.Fail(kErrSyntax);
  PrgArgSlot df{};
  PrgListName unusedList{};
  bool unusedIsList = false;
  uint8_t flags = 0;
  // With listForm false this reads a plain real number that must be there; the list outputs are
  // needed only for the call. The flags then show whether the statement really ends with it.
  if (int c = PrgReadFreqOrCount(position, &df, &unusedList, &flags, &unusedIsList, false)) return run.Fail(c);
  if (!(flags & kPrgArgLast)) return run.Fail(kErrArgument);
  PrgChiGOFTestRecord r{};
  r.observed = {lists[0].folder, lists[0].name};
  r.expected = {lists[1].folder, lists[1].name};
  // The copies are made only now, after the degrees of freedom have been read, because they write
  // variables.
  if (int c = temporaries.Read(0, &r.observed)) return run.Fail(c);
  if (int c = temporaries.Read(1, &r.expected)) return run.Fail(c);
  r.contributions = {kSystemFolder, "Contrib"};
  r.angleUnit = SetupAngleUnit();
  r.df = df.re;
  const int code = k(&r);
  const StatResult results[] = {{0xE4AB, r.chiSquare, false}, {kProb, r.prob, false}, {kDf, r.dfOut, false}};
  // The data can only be lists and there is no condition, so the second value is always 2.
  return run.Finish(code, results, 3, 143, kFormList);
}

namespace {

constexpr uint16_t kACoef = 0xE486;
constexpr uint16_t kBCoef = 0xE487;
constexpr int kErrFormat = 22;

// The equation name of LinRegTTest: a 2D graph function y1 to y100 written
// as raw text. Its normalised name and parameter text go to name and
// parameters; 2 for any other text.
int ReadEquationName(const char** position, char (&name)[9], const char** parameters, uint8_t* flags) {
  const char* text = nullptr;
  int length = 0;
  if (int c = PrgGetArgumentText(position, &text, &length, flags)) return c;
  // The length of 2 to 4 spans "y1" to "y100". An empty argument is refused here too: whoever
  // writes the separator must give a name.
  if (!(*flags & kPrgArgPresent) || length < 2 || length > 4) return kErrSyntax;
  // A second character t is ruled out by itself, so that names starting with yt are refused before
  // the general graph function test could accept them.
  if (text[0] != 'y' || text[1] == 't' || !IsGraphFuncName(text, length)) return kErrSyntax;
  if (!GraphFuncNormalise(text, name, length)) return kErrSyntax;
  *parameters = GraphFuncVariable(name);
  return *parameters ? 0 : kErrSyntax;
}

// The fitted line a+(b)*x in the standard number format; 22 when either
// coefficient is no finite number.
int FittedLineText(const DecimalNumber& a, const DecimalNumber& b, std::string* text) {
  char aText[kNumTextStandardSize] = {}, bText[kNumTextStandardSize] = {};
  // Both coefficients are checked before either is converted, so text is left untouched on an
  // error.
  for (const DecimalNumber* x : {&a, &b})
    if (BcdClassify(x) != kDecimalFinite) return kErrFormat;
  BcdToTextStandard(&a, aText);
  BcdToTextStandard(&b, bText);
  *text = std::string(aText) + "+(" + bText + ")*x";
  return 0;
}

}  // namespace

// LinRegTTest condition, XList, YList [, Freq [, equation name]]: the slope
// test on list data; with an equation name the fitted line is defined as
// that graph function of "system".
int PrgLinRegTTest(const char** position) {
  const auto k = PrgGetStatKernels().StaLinRegTTest;
  if (!ListHooksInstalled(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  const TemporaryLists temporaries;
  PrgLinRegTTestRecord r{};
  ArgumentCursor a{position};
  PrgListName lists[2] = {};
  PrgListName freq{};
  bool freqList = false;
  char equation[9] = {};
  const char* parameters = nullptr;
  if (int c = ReadCondition(position, &r.condition)) return run.Fail(c);
  for (PrgListName& list : lists) {
    bool isList = false;
    PrgArgSlot unused{};
    if (int c = ReadListOrNumber(&a, &unused, &list, &isList)) return run.Fail(c);
    if (!isList) return run.Fail(kErrDataType);
  }
  if (int c = ReadOptionalFreq(&a, &freq, &freqList)) return run.Fail(c);
  // Parameters stays null when the statement has no equation name, and that null is what later
  // tells that no function is to be defined.
  if (!a.ended) {
    uint8_t flags = 0;
    if (int c = ReadEquationName(position, equation, &parameters, &flags)) return run.Fail(c);
    if (!(flags & kPrgArgLast)) return run.Fail(kErrArgument);
  }
  r.x = {lists[0].folder, lists[0].name};
  r.y = {lists[1].folder, lists[1].name};
  r.freq = {freq.folder, freq.name};
  r.freqSwitch = freqList ? 1 : 0;
  if (int c = temporaries.Read(0, &r.x)) return run.Fail(c);
  if (int c = temporaries.Read(1, &r.y)) return run.Fail(c);
  // Slots 0 and 1 belong to x and y; slot 2 is used only when the frequency is a list.
  if (freqList) {
    if (int c = temporaries.Read(2, &r.freq)) return run.Fail(c);
  }
  r.angleUnit = SetupAngleUnit();
  const int code = k(&r);
  // The entries with whenValid set, r.s, r.r and r.r2, are passed over when they are error values;
  // the other six are stored in any case.
  const StatResult results[] = {{kTValue, r.t, false}, {kProb, r.prob, false}, {kDf, r.df, false},
                                {kACoef, r.a, false},  {kBCoef, r.b, false},   {0xE4AA, r.s, true},
                                {0xE48B, r.r, true},   {0xE48C, r.r2, true},   {0xE4DC, r.seb, false}};
  if (int c = run.Finish(code, results, 9, 106, TestSecond(kFormList, r.condition))) return c;
  if (!parameters) return 0;
  std::string line;
  // The function is defined after the results are stored, so a coefficient that is not finite or a
  // failed definition still ends in Fail, which clears the finished calculation again.
  if (int c = FittedLineText(r.a, r.b, &line)) return run.Fail(c);
  if (int c = PrgDefineFunction(kSystemFolder, equation, parameters, line.c_str())) return run.Fail(c);
  return 0;
}

namespace {

// The list names of an analysis of variance, each an existing list
// variable outside a local level, checked through the list reader (the
// kernels are given the numeric copies of lists holding expressions).
template <int N>
int ReadAnovaLists(const char** position, const TemporaryLists& temporaries, PrgListName (&lists)[N],
                   PrgStatListRef (&refs)[N]) {
  // Two passes on purpose: the first reads and checks all names, the second makes the copies. In a
  // single pass a copy could move variable data while later arguments were still to be read.
  for (int i = 0; i < N; ++i) {
    bool given = false;
    uint8_t flags = 0;
    if (int c = PrgGetListArgumentName(position, &lists[i], &given, &flags, true, false)) return c;
    DecimalNumber unused;
    int code = 0;
    // The looked-up value is not needed, only the kind. A variable that holds something else, such
    // as a number, gives 43.
    if (PrgLookupNumberOrList(lists[i].folder, lists[i].name, &unused, &code) != kTypeListVariable)
      return 43;
    const bool last = flags & kPrgArgLast;
    // The count must be exactly N: for N of 3 a statement ending at the second list gives 45, and
    // one going on after the third gives 8.
    if (i + 1 < N && last) return kErrArgCount;
    if (i + 1 == N && !last) return kErrArgument;
    if (!last) PrgNextArgument(position);
  }
  for (int i = 0; i < N; ++i) {
    refs[i] = {lists[i].folder, lists[i].name};
    // The index is the slot as well, so N may not exceed the four temporary names.
    if (int c = temporaries.Read(i, &refs[i])) return c;
  }
  return 0;
}

}  // namespace

int PrgOneWayANOVA(const char** position) {
  const auto k = PrgGetStatKernels().StaOneWayANOVA;
  if (!ListHooksInstalled(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  const TemporaryLists temporaries;
  PrgListName lists[2] = {};
  PrgStatListRef refs[2] = {};
  if (int c = ReadAnovaLists(position, temporaries, lists, refs)) return run.Fail(c);
  PrgOneWayANOVARecord r{};
  r.angleUnit = SetupAngleUnit();
  // The argument order is factor first, dependent values second.
  r.factor = refs[0];
  r.dependent = refs[1];
  const int code = k(&r);
  const StatResult results[] = {{0xE4B1, r.f, false},     {0xE4B2, r.prob, false},  {0xE4AE, r.dfA, false},
                                {0xE4AF, r.ssA, false},   {0xE4B0, r.msA, false},   {0xE4BD, r.dfErr, false},
                                {0xE4BE, r.ssErr, false}, {0xE4BF, r.msErr, false}};
  return run.Finish(code, results, 8, 109, 1);
}

int PrgTwoWayANOVA(const char** position) {
  const auto k = PrgGetStatKernels().StaTwoWayANOVA;
  if (!ListHooksInstalled(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  const TemporaryLists temporaries;
  PrgListName lists[3] = {};
  PrgStatListRef refs[3] = {};
  if (int c = ReadAnovaLists(position, temporaries, lists, refs)) return run.Fail(c);
  PrgTwoWayANOVARecord r{};
  r.angleUnit = SetupAngleUnit();
  r.factorA = refs[0];
  r.factorB = refs[1];
  // The dependent list is always the last argument, behind both factors.
  r.dependent = refs[2];
  const int code = k(&r);
  const StatResult results[] = {
      {0xE4B1, r.fA, false},    {0xE4B2, r.probA, false}, {0xE4AE, r.dfA, false},   {0xE4AF, r.ssA, false},
      {0xE4B0, r.msA, false},   {0xE4B6, r.fB, false},    {0xE4B7, r.probB, false}, {0xE4B3, r.dfB, false},
      {0xE4B4, r.ssB, false},   {0xE4B5, r.msB, false},   {0xE4BD, r.dfErr, false}, {0xE4BE, r.ssErr, false},
      {0xE4BF, r.msErr, false}, {0xE4BB, r.fAB, false},   {0xE4BC, r.probAB, false}, {0xE4B8, r.dfAB, false},
      {0xE4B9, r.ssAB, false},  {0xE4BA, r.msAB, false}};
  // The five interaction results stand at the end of the array, so a count of 13 cuts off exactly
  // those. A replication of 0 from the kernel selects all 18 and kind 110, any other value 13 and
  // kind 111.
  const bool interaction = r.replication == 0;
  return run.Finish(code, results, interaction ? 18 : 13, interaction ? 110 : 111, 1);
}

int PrgChiTest(const char** position) {
  const auto k = PrgGetStatKernels().StaChiTest;
  // The data is a matrix and not a list, so the list reader hook is not needed and Installed is
  // enough.
  if (!Installed(reinterpret_cast<const void*>(k))) return PrgLeastCommand(position);
  const StatRun run;
  // The evaluated matrix is kept in a heap buffer because both stores below take their data from
  // it.
  std::vector<uint8_t> buffer(kPrgResultBufferSize);
  PrgArgSlot unused{};
  int kind = 0;
  uint8_t flags = 0;
  if (int c = PrgEvalArgument(position, &unused, buffer.data(), &kind, &flags, 1)) return run.Fail(c);
  if (!(flags & kPrgArgPresent)) return run.Fail(kErrSyntax);
  // Type comes before count: a wrong kind gives 32 even if further arguments follow, which alone
  // would give 8.
  if (kind != kPrgValueMatrix) return run.Fail(kErrDataType);
  if (!(flags & kPrgArgLast)) return run.Fail(kErrArgument);
  // The observed counts stay as given; the kernel overwrites "Expected".
  for (const char* name : {"Observed", "Expected"})
    if (int c = CasApiStoreMatrixVar(kSystemFolder, name, buffer.data(), false)) return run.Fail(c);
  PrgChiTestRecord r{};
  r.angleUnit = SetupAngleUnit();
  // The kernel is pointed at "Expected", which holds the observed counts when it starts.
  r.matrix = {kSystemFolder, "Expected"};
  const int code = k(&r);
  const StatResult results[] = {{0xE4AB, r.chiSquare, false}, {kProb, r.prob, false}, {kDf, r.df, false}};
  return run.Finish(code, results, 3, 107, 1);
}
