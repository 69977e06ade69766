// Backend selection and the dispatch of every decimal primitive through the current table.
#include "numtext/decimal_backend.h"

#include <chrono>

// null: the built-in code.
const BcdOpsTable* bcd_backend_state::g_table = nullptr;

namespace {

// The module state: set at start, changed only by selection.
struct BackendState {
  // Selection compares this number while dispatch follows bcd_backend_state::g_table, so the two
  // must change together. A number other than 1 or 2 stands for the built-in code and goes with a
  // null table.
  int32_t number = kBcdBackendBuiltin;
};
BackendState g_backend;

// Runs one slot of the current table. A slot that a backend left empty runs
// the built-in code rather than jumping through a null pointer.
template <auto Slot, typename... Args>
auto Call(Args... args) {
  // Slot is a member pointer fixed at compile time, while the table is looked up at each call, so
  // a change of backend takes effect from the next primitive on. The fallback entry is not tested
  // for null, so kBcdBuiltinOpsTable must fill each slot.
  const BcdOpsTable* table = bcd_backend_state::g_table;
  const auto fn = (table != nullptr && table->*Slot != nullptr) ? table->*Slot : kBcdBuiltinOpsTable.*Slot;
  return fn(args...);
}

// Runs one exact slot on the handheld routines and restores the backend found.
template <auto Slot>
void RunOnHandheld(WideDecimal* a, const WideDecimal* b) {
  // With the handheld routines already current, the install is skipped and the select at the end
  // returns at once, so the call costs no table change.
  const int32_t saved = g_backend.number;
  if (saved != kBcdBackendHandheld) {
    BcdUseHandheldRoutines();
    // The number has to follow the table here. If it still held the saved value,
    // BcdSelectBackend(saved) would see no difference, return early and leave the handheld table
    // current.
    g_backend.number = kBcdBackendHandheld;
  }
  Call<Slot>(a, b);
  BcdSelectBackend(saved);
}

}  // namespace

int32_t BcdSelectBackend(int32_t n) {
  const int32_t previous = g_backend.number;
  // Selecting the current number leaves the table as it is, even one that BcdSetOpsTable stored in
  // the meantime.
  if (n == previous) return previous;
  if (n == kBcdBackendHandheld) {
    BcdUseHandheldRoutines();
    g_backend.number = n;
  } else if (n == kBcdBackendEngine) {
    // The number moves only after a successful load, so a failed one leaves the old number in
    // place. The return value is the previous number in both cases; a caller that must know the
    // outcome asks BcdGetBackend afterwards.
    if (BcdLoadEngineLibrary()) g_backend.number = n;
  } else {
    // The number is kept as given: after selecting 7, BcdGetBackend answers 7 while the built-in
    // code runs, and a later restore to 7 comes back through this branch.
    bcd_backend_state::g_table = nullptr;
    g_backend.number = n;
  }
  return previous;
}

int32_t BcdGetBackend() { return g_backend.number; }
void BcdSetOpsTable(const BcdOpsTable* table) { bcd_backend_state::g_table = table; }
// Sets both halves of the state directly. BcdSelectBackend(0) would not do, as it returns early
// when the number is already 0 and so would keep a table stored by BcdSetOpsTable.
void BcdResetBackend() {
  g_backend = BackendState{};
  bcd_backend_state::g_table = nullptr;
}

// The initializer reads the old number before the body changes it. With backend 0 current, an
// outer scope saves 0 and an inner one saves 1; the inner destructor then changes nothing and the
// outer one goes back to 0.
BcdBackendScope::BcdBackendScope() : saved_(BcdGetBackend()) { BcdSelectBackend(kBcdBackendHandheld); }
BcdBackendScope::~BcdBackendScope() { BcdSelectBackend(saved_); }

namespace {
// Null means the steady clock in SysGetTickCount.
SysClockHook gClockHook = nullptr;
}  // namespace

SysClockHook SysSetClockHook(SysClockHook hook) {
  const SysClockHook old = gClockHook;
  gClockHook = hook;
  return old;
}

// The hook is asked at each reading, so a newly installed clock also takes over a wait already in
// progress.
uint32_t SysGetTickCount() {
  if (gClockHook) return gClockHook();
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits of the millisecond count, which gives the default clock the
  // same wrap at 2^32, after about 49.7 days, as a hook has.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int SysBusyWait(uint32_t ms) {
  // Unsigned differences stay right across the clock's wrap.
  const uint32_t start = SysGetTickCount();
  // With start at 0xFFFFFFF0 and a reading of 0x00000010 the difference is 32, not a huge or
  // negative number. An ms of 0 ends at the first test. The clock must advance between readings,
  // or a non-zero wait does not end.
  while (SysGetTickCount() - start < ms) {
  }
  return 1;
}

uint32_t SysGetTimeBase() { return 720; }

void BcdPrimWiden(const DecimalNumber* x, WideDecimal* w) { Call<&BcdOpsTable::widen>(x, w); }
void BcdPrimNarrow(const WideDecimal* w, DecimalNumber* x) { Call<&BcdOpsTable::narrow>(w, x); }
void BcdPrimNormalize(DecimalNumber* x) { Call<&BcdOpsTable::normalize>(x); }
uint16_t BcdPrimErrorCode(const DecimalNumber* x) { return Call<&BcdOpsTable::error_code>(x); }
uint16_t BcdPrimWideErrorCode(const WideDecimal* w) { return Call<&BcdOpsTable::wide_error_code>(w); }
DecimalKind BcdPrimClassify(const DecimalNumber* x) {
  // Table slots answer plain 16-bit numbers so that they stay simple function pointers; the
  // enumeration needs the explicit cast.
  return static_cast<DecimalKind>(Call<&BcdOpsTable::classify>(x));
}
DecimalKind BcdPrimWideClassify(const WideDecimal* w) {
  return static_cast<DecimalKind>(Call<&BcdOpsTable::wide_classify>(w));
}
void BcdPrimWideAdd(WideDecimal* a, const WideDecimal* b) { Call<&BcdOpsTable::wide_add>(a, b); }
void BcdPrimWideSubtract(WideDecimal* a, const WideDecimal* b) { Call<&BcdOpsTable::wide_subtract>(a, b); }
void BcdPrimWideMultiply(WideDecimal* a, const WideDecimal* b) { Call<&BcdOpsTable::wide_multiply>(a, b); }
void BcdPrimWideDivide(WideDecimal* a, const WideDecimal* b) { Call<&BcdOpsTable::wide_divide>(a, b); }
void BcdPrimWideSqrt(WideDecimal* w) { Call<&BcdOpsTable::wide_sqrt>(w); }
void BcdPrimAbsExponentWord(uint16_t* word) { Call<&BcdOpsTable::abs_exponent_word>(word); }
void BcdPrimSignum(DecimalNumber* x) { Call<&BcdOpsTable::signum>(x); }
void BcdPrimWideIntPart(WideDecimal* w) { Call<&BcdOpsTable::wide_int_part>(w); }
void BcdPrimWideFracPart(WideDecimal* w) { Call<&BcdOpsTable::wide_frac_part>(w); }
// The first operand is writable because a comparison can overwrite it: the built-in slot makes it
// undefined for two infinities of one sign.
BcdCompareResult BcdPrimCompare(DecimalNumber* a, const DecimalNumber* b) { return Call<&BcdOpsTable::compare>(a, b); }
BcdCompareResult BcdPrimSign(const DecimalNumber* x) { return Call<&BcdOpsTable::sign>(x); }
BcdCompareResult BcdPrimWideSign(const WideDecimal* w) { return Call<&BcdOpsTable::wide_sign>(w); }
BcdCompareResult BcdPrimEqual(DecimalNumber* a, const DecimalNumber* b) { return Call<&BcdOpsTable::equal>(a, b); }
BcdCompareResult BcdPrimIsZero(const DecimalNumber* x) { return Call<&BcdOpsTable::is_zero>(x); }
BcdCompareResult BcdPrimIsZeroByExponent(const DecimalNumber* x) { return Call<&BcdOpsTable::is_zero_by_exponent>(x); }
void BcdPrimNegateExponentWord(uint16_t* word) { Call<&BcdOpsTable::negate_exponent_word>(word); }
void BcdPrimWideFloor(WideDecimal* w) { Call<&BcdOpsTable::wide_floor>(w); }
void BcdPrimWideRound(WideDecimal* w) { Call<&BcdOpsTable::wide_round>(w); }
void BcdPrimWideRoundSignificant(WideDecimal* w, uint16_t n) { Call<&BcdOpsTable::wide_round_significant>(w, n); }
void BcdPrimWideRoundSignificantAlt(WideDecimal* w, uint16_t n) {
  Call<&BcdOpsTable::wide_round_significant_alt>(w, n);
}
void BcdPrimWideNormalize(WideDecimal* w) { Call<&BcdOpsTable::wide_normalize>(w); }
// The slot takes a pointer, so it gets the address of this function's own copy and the caller's
// word stays out of its reach.
int16_t BcdPrimExponentValue(uint16_t word) { return Call<&BcdOpsTable::exponent_value>(&word); }
uint16_t BcdPrimScale10(DecimalNumber* x, int16_t n) { return Call<&BcdOpsTable::scale10>(x, n); }
uint16_t BcdPrimWideScale10(WideDecimal* w, int16_t n) { return Call<&BcdOpsTable::wide_scale10>(w, n); }
void BcdPrimFromShort(int16_t n, DecimalNumber* x) { Call<&BcdOpsTable::from_short>(n, x); }
void BcdPrimToShort(const DecimalNumber* x, int16_t* out) { Call<&BcdOpsTable::to_short>(x, out); }
void BcdPrimFromInt(int32_t n, DecimalNumber* x) { Call<&BcdOpsTable::from_int>(n, x); }
void BcdPrimToInt(const DecimalNumber* x, int32_t* out) { Call<&BcdOpsTable::to_int>(x, out); }
void BcdPrimWideLog10(WideDecimal* w) { Call<&BcdOpsTable::wide_log10>(w); }
void BcdPrimWideLn(WideDecimal* w) { Call<&BcdOpsTable::wide_ln>(w); }
void BcdPrimWideLog10OnePlus(WideDecimal* w) { Call<&BcdOpsTable::wide_log10_one_plus>(w); }
void BcdPrimWideLnOnePlus(WideDecimal* w) { Call<&BcdOpsTable::wide_ln_one_plus>(w); }
void BcdPrimWidePow10(WideDecimal* w) { Call<&BcdOpsTable::wide_pow10>(w); }
void BcdPrimWidePow10MinusOne(WideDecimal* w) { Call<&BcdOpsTable::wide_pow10_minus_one>(w); }
void BcdPrimWideExp(WideDecimal* w) { Call<&BcdOpsTable::wide_exp>(w); }
void BcdPrimWidePower(WideDecimal* a, const WideDecimal* b) { Call<&BcdOpsTable::wide_power>(a, b); }
// The unit converts to the slot's uint16_t at the call through the table.
void BcdPrimWideSin(WideDecimal* w, AngleUnit unit) { Call<&BcdOpsTable::wide_sin>(w, unit); }
void BcdPrimWideCos(WideDecimal* w, AngleUnit unit) { Call<&BcdOpsTable::wide_cos>(w, unit); }
void BcdPrimWideTan(WideDecimal* w, AngleUnit unit) { Call<&BcdOpsTable::wide_tan>(w, unit); }
void BcdPrimWideAsin(WideDecimal* w) { Call<&BcdOpsTable::wide_asin>(w); }
void BcdPrimWideAcos(WideDecimal* w) { Call<&BcdOpsTable::wide_acos>(w); }
void BcdPrimWideAtan(WideDecimal* w) { Call<&BcdOpsTable::wide_atan>(w); }
void BcdPrimWideSinh(WideDecimal* w) { Call<&BcdOpsTable::wide_sinh>(w); }
void BcdPrimWideCosh(WideDecimal* w) { Call<&BcdOpsTable::wide_cosh>(w); }
void BcdPrimWideTanh(WideDecimal* w) { Call<&BcdOpsTable::wide_tanh>(w); }
void BcdPrimWideAsinh(WideDecimal* w) { Call<&BcdOpsTable::wide_asinh>(w); }
void BcdPrimWideAcosh(WideDecimal* w) { Call<&BcdOpsTable::wide_acosh>(w); }
void BcdPrimWideAtanh(WideDecimal* w) { Call<&BcdOpsTable::wide_atanh>(w); }
void BcdPrimWideSinhSmall(WideDecimal* w) { Call<&BcdOpsTable::wide_sinh_small>(w); }
void BcdPrimWideTanhSmall(WideDecimal* w) { Call<&BcdOpsTable::wide_tanh_small>(w); }
void BcdPrimWideAsinhSmall(WideDecimal* w) { Call<&BcdOpsTable::wide_asinh_small>(w); }
void BcdPrimWideAtanhSmall(WideDecimal* w) { Call<&BcdOpsTable::wide_atanh_small>(w); }
// Switches backend and back within this one call; under a BcdBackendScope the handheld routines
// are already current and no switch takes place.
void BcdPrimWideAddExact(WideDecimal* a, const WideDecimal* b) { RunOnHandheld<&BcdOpsTable::wide_add_exact>(a, b); }
void BcdPrimWideSubtractExact(WideDecimal* a, const WideDecimal* b) {
  RunOnHandheld<&BcdOpsTable::wide_subtract_exact>(a, b);
}
