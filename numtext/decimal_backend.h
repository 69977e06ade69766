// The 67-slot decimal operation table, backend selection and primitive dispatch.
//
// The decimal API settles special values itself and hands finite operands to
// the primitives below. Each primitive runs the current table's slot, or the
// built-in double-precision code when no table is current. A table is plain
// function pointers, so any slot of a backend can be native code or a wrapper
// that runs the handheld's routine, slot by slot.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// Slot order is fixed: the handheld routines and the outside engine library
// fill tables in this order. W a WideDecimal, x a DecimalNumber; results in place.
struct BcdOpsTable {
  void (*widen)(const DecimalNumber* x, WideDecimal* w);              // 0
  void (*narrow)(const WideDecimal* w, DecimalNumber* x);             // 1
  void (*normalize)(DecimalNumber* x);                                // 2
  uint16_t (*error_code)(const DecimalNumber* x);                     // 3
  uint16_t (*wide_error_code)(const WideDecimal* w);                  // 4
  uint16_t (*classify)(const DecimalNumber* x);                       // 5
  uint16_t (*wide_classify)(const WideDecimal* w);                    // 6
  void (*wide_add)(WideDecimal* a, const WideDecimal* b);             // 7
  void (*wide_subtract)(WideDecimal* a, const WideDecimal* b);        // 8
  void (*wide_multiply)(WideDecimal* a, const WideDecimal* b);        // 9
  void (*wide_divide)(WideDecimal* a, const WideDecimal* b);          // 10
  void (*wide_sqrt)(WideDecimal* w);                                  // 11
  void (*abs_exponent_word)(uint16_t* word);                          // 12
  void (*signum)(DecimalNumber* x);                                   // 13
  void (*wide_int_part)(WideDecimal* w);                              // 14
  void (*wide_frac_part)(WideDecimal* w);                             // 15
  uint16_t (*compare)(DecimalNumber* a, const DecimalNumber* b);      // 16
  uint16_t (*sign)(const DecimalNumber* x);                           // 17
  uint16_t (*wide_sign)(const WideDecimal* w);                        // 18
  uint16_t (*equal)(DecimalNumber* a, const DecimalNumber* b);        // 19
  uint16_t (*is_zero)(const DecimalNumber* x);                        // 20
  uint16_t (*is_zero_by_exponent)(const DecimalNumber* x);            // 21
  void (*negate_exponent_word)(uint16_t* word);                       // 22
  void (*wide_floor)(WideDecimal* w);                                 // 23
  void (*wide_round)(WideDecimal* w);                                 // 24
  void (*wide_round_significant)(WideDecimal* w, uint16_t n);         // 25
  void (*wide_round_significant_alt)(WideDecimal* w, uint16_t n);     // 26
  void (*wide_normalize)(WideDecimal* w);                             // 27
  int16_t (*exponent_value)(const uint16_t* word);                    // 28
  void (*reserved29)(DecimalNumber* x);                               // 29
  uint16_t (*scale10)(DecimalNumber* x, int16_t n);                   // 30
  uint16_t (*wide_scale10)(WideDecimal* w, int16_t n);                // 31
  void (*from_short)(int16_t n, DecimalNumber* x);                    // 32
  void (*to_short)(const DecimalNumber* x, int16_t* out);             // 33
  void (*from_int)(int32_t n, DecimalNumber* x);                      // 34
  void (*to_int)(const DecimalNumber* x, int32_t* out);               // 35
  void (*reserved36)(WideDecimal* a, WideDecimal* b);                 // 36
  void (*reserved37)(WideDecimal* a, WideDecimal* b);                 // 37
  void (*wide_log10)(WideDecimal* w);                                 // 38
  void (*wide_ln)(WideDecimal* w);                                    // 39
  void (*wide_log10_one_plus)(WideDecimal* w);                        // 40
  void (*wide_ln_one_plus)(WideDecimal* w);                           // 41
  void (*wide_pow10)(WideDecimal* w);                                 // 42
  void (*wide_pow10_minus_one)(WideDecimal* w);                       // 43
  void (*wide_exp)(WideDecimal* w);                                   // 44
  void (*wide_power)(WideDecimal* a, const WideDecimal* b);           // 45
  void (*reserved46)(WideDecimal* a, WideDecimal* b);                 // 46
  void (*wide_sin)(WideDecimal* w, uint16_t unit);                    // 47
  void (*wide_cos)(WideDecimal* w, uint16_t unit);                    // 48
  void (*wide_tan)(WideDecimal* w, uint16_t unit);                    // 49
  void (*wide_asin)(WideDecimal* w);                                  // 50 (grads)
  void (*wide_acos)(WideDecimal* w);                                  // 51 (grads)
  void (*wide_atan)(WideDecimal* w);                                  // 52 (grads)
  void (*wide_sinh)(WideDecimal* w);                                  // 53
  void (*wide_cosh)(WideDecimal* w);                                  // 54
  void (*wide_tanh)(WideDecimal* w);                                  // 55
  void (*wide_asinh)(WideDecimal* w);                                 // 56
  void (*wide_acosh)(WideDecimal* w);                                 // 57
  void (*wide_atanh)(WideDecimal* w);                                 // 58
  void (*wide_sinh_small)(WideDecimal* w);                            // 59
  void (*wide_tanh_small)(WideDecimal* w);                            // 60
  void (*wide_asinh_small)(WideDecimal* w);                           // 61
  void (*wide_atanh_small)(WideDecimal* w);                           // 62
  uint16_t (*reserved63)(uint16_t binary);                            // 63 binary -> BCD word
  uint16_t (*reserved64)(uint16_t bcd);                               // 64 BCD word -> binary
  void (*wide_add_exact)(WideDecimal* a, const WideDecimal* b);       // 65
  void (*wide_subtract_exact)(WideDecimal* a, const WideDecimal* b);  // 66
};
constexpr int kBcdOpsSlots = 67;
static_assert(sizeof(BcdOpsTable) == kBcdOpsSlots * sizeof(void (*)()), "67 slots, no padding");

// Backend numbers: 0 built-in code, 1 the handheld's routines, 2 the outside engine.
constexpr int32_t kBcdBackendBuiltin = 0;
constexpr int32_t kBcdBackendHandheld = 1;
constexpr int32_t kBcdBackendEngine = 2;

// The built-in backend as a table, so that another backend may start from it.
// A null slot of a current table also runs the built-in entry.
extern const BcdOpsTable kBcdBuiltinOpsTable;

// Selects backend n and returns the number current before. n = 1 installs the
// handheld routines; n = 2 loads the outside engine and keeps the current
// backend when it cannot; any other n runs the built-in code under number n.
int32_t BcdSelectBackend(int32_t n);
int32_t BcdGetBackend();
// Stores the current table pointer (null = built-in code); for the installers only.
void BcdSetOpsTable(const BcdOpsTable* table);
// The current table pointer; read inline, as every arithmetic operation asks it.
namespace bcd_backend_state {
extern const BcdOpsTable* g_table;
}
inline const BcdOpsTable* BcdGetOpsTable() { return bcd_backend_state::g_table; }
// Back to the start state (backend 0, no table); for tests.
void BcdResetBackend();

// Installs the handheld routines' table; always succeeds, returns 1.
int BcdUseHandheldRoutines();
// Makes the outside engine's table current when it can: 1, else 0.
int BcdLoadEngineLibrary();

// Runs a calculation on the handheld routines and restores the previous
// backend on leaving, by return or by exception. Scopes nest.
class BcdBackendScope {
 public:
  BcdBackendScope();
  ~BcdBackendScope();
  BcdBackendScope(const BcdBackendScope&) = delete;
  BcdBackendScope& operator=(const BcdBackendScope&) = delete;

 private:
  int32_t saved_;
};

// The millisecond clock under every wait of the handheld software: a hook
// answering milliseconds since any fixed start (wrapping at 2^32). Null puts
// back the default, the host's monotonic clock; tests install a virtual clock
// that advances at every reading, so that no test waits in real time.
using SysClockHook = uint32_t (*)();
// Installs the clock and returns the previous hook (null for the default).
SysClockHook SysSetClockHook(SysClockHook hook);
// The clock's milliseconds; differences of two readings are elapsed time.
uint32_t SysGetTickCount();
// Busy-waits at least ms milliseconds of the clock without dispatching
// anything; returns 1.
int SysBusyWait(uint32_t ms);
// The fixed time base (720) from which the program command Wait derives its longest wait.
uint32_t SysGetTimeBase();

// --- Primitives: each runs the current table's slot or the built-in code ---
void BcdPrimWiden(const DecimalNumber* x, WideDecimal* w);
void BcdPrimNarrow(const WideDecimal* w, DecimalNumber* x);
void BcdPrimNormalize(DecimalNumber* x);
uint16_t BcdPrimErrorCode(const DecimalNumber* x);
uint16_t BcdPrimWideErrorCode(const WideDecimal* w);
DecimalKind BcdPrimClassify(const DecimalNumber* x);
DecimalKind BcdPrimWideClassify(const WideDecimal* w);
void BcdPrimWideAdd(WideDecimal* a, const WideDecimal* b);
void BcdPrimWideSubtract(WideDecimal* a, const WideDecimal* b);
void BcdPrimWideMultiply(WideDecimal* a, const WideDecimal* b);
void BcdPrimWideDivide(WideDecimal* a, const WideDecimal* b);
void BcdPrimWideSqrt(WideDecimal* w);
void BcdPrimAbsExponentWord(uint16_t* word);
void BcdPrimSignum(DecimalNumber* x);
void BcdPrimWideIntPart(WideDecimal* w);
void BcdPrimWideFracPart(WideDecimal* w);
BcdCompareResult BcdPrimCompare(DecimalNumber* a, const DecimalNumber* b);
BcdCompareResult BcdPrimSign(const DecimalNumber* x);
BcdCompareResult BcdPrimWideSign(const WideDecimal* w);
BcdCompareResult BcdPrimEqual(DecimalNumber* a, const DecimalNumber* b);
BcdCompareResult BcdPrimIsZero(const DecimalNumber* x);
BcdCompareResult BcdPrimIsZeroByExponent(const DecimalNumber* x);
void BcdPrimNegateExponentWord(uint16_t* word);
void BcdPrimWideFloor(WideDecimal* w);
void BcdPrimWideRound(WideDecimal* w);
void BcdPrimWideRoundSignificant(WideDecimal* w, uint16_t n);
void BcdPrimWideRoundSignificantAlt(WideDecimal* w, uint16_t n);
void BcdPrimWideNormalize(WideDecimal* w);
int16_t BcdPrimExponentValue(uint16_t word);
uint16_t BcdPrimScale10(DecimalNumber* x, int16_t n);
uint16_t BcdPrimWideScale10(WideDecimal* w, int16_t n);
void BcdPrimFromShort(int16_t n, DecimalNumber* x);
void BcdPrimToShort(const DecimalNumber* x, int16_t* out);
void BcdPrimFromInt(int32_t n, DecimalNumber* x);
void BcdPrimToInt(const DecimalNumber* x, int32_t* out);
void BcdPrimWideLog10(WideDecimal* w);
void BcdPrimWideLn(WideDecimal* w);
void BcdPrimWideLog10OnePlus(WideDecimal* w);
void BcdPrimWideLnOnePlus(WideDecimal* w);
void BcdPrimWidePow10(WideDecimal* w);
void BcdPrimWidePow10MinusOne(WideDecimal* w);
void BcdPrimWideExp(WideDecimal* w);
void BcdPrimWidePower(WideDecimal* a, const WideDecimal* b);
void BcdPrimWideSin(WideDecimal* w, AngleUnit unit);
void BcdPrimWideCos(WideDecimal* w, AngleUnit unit);
void BcdPrimWideTan(WideDecimal* w, AngleUnit unit);
void BcdPrimWideAsin(WideDecimal* w);
void BcdPrimWideAcos(WideDecimal* w);
void BcdPrimWideAtan(WideDecimal* w);
void BcdPrimWideSinh(WideDecimal* w);
void BcdPrimWideCosh(WideDecimal* w);
void BcdPrimWideTanh(WideDecimal* w);
void BcdPrimWideAsinh(WideDecimal* w);
void BcdPrimWideAcosh(WideDecimal* w);
void BcdPrimWideAtanh(WideDecimal* w);
void BcdPrimWideSinhSmall(WideDecimal* w);
void BcdPrimWideTanhSmall(WideDecimal* w);
void BcdPrimWideAsinhSmall(WideDecimal* w);
void BcdPrimWideAtanhSmall(WideDecimal* w);
// Always on the handheld routines, whatever backend is current.
void BcdPrimWideAddExact(WideDecimal* a, const WideDecimal* b);
void BcdPrimWideSubtractExact(WideDecimal* a, const WideDecimal* b);
