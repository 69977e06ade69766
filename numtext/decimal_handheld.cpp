// Backend 1: the 67 wrappers that run the handheld's decimal routines in the
// processor interpreter, one slot each.
//
// A wrapper puts its arguments where the routine expects them: a decimal
// operand behind an operand window (the first of two of one kind in window
// 0), host-order data behind the argument window, small integers in R4 and
// R5. Read-only operands are shown as copies, so a routine never writes
// caller memory it was not given to write. A routine that faults in the
// interpreter leaves its result operand as it found it but for an error
// value of kBcdRoutineFault.
#include "numtext/decimal_handheld.h"

#include <cstring>
#include <span>

#include "numtext/sh_interpreter.h"

const uint32_t kBcdRoutineEntries[kBcdOpsSlots] = {
    0xA0010000, 0xA001001A, 0xA0010046, 0xA0010140, 0xA0010160, 0xA0010180, 0xA00101D0,  // 0-6
    0xA0010264, 0xA001023E, 0xA00109A0, 0xA0010B68, 0xA0010D58, 0xA0010F9C, 0xA0010FAC,  // 7-13
    0xA0010FE4, 0xA001108E, 0xA001114A, 0xA00111B4, 0xA00111D0, 0xA00111EC, 0xA0011218,  // 14-20
    0xA001122A, 0xA0010220, 0xA0011250, 0xA00112D8, 0xA0011324, 0xA0011404, 0xA0011394,  // 21-27
    0xA0011420, 0xA0011488, 0xA001151E, 0xA00115F2, 0xA00116D2, 0xA0011780, 0xA0011B48,  // 28-34
    0xA0011A80, 0xA001180C, 0xA00118BA,                                                    // 35-37
    0xA0011F22, 0xA0011D10, 0xA0011D54, 0xA0011CF0, 0xA0012330, 0xA00121BC, 0xA0012678,  // 38-44
    0xA0012882, 0xA0012876, 0xA0012910, 0xA0012DE4, 0xA0013244, 0xA0013750, 0xA00137EC, 0xA001383C,  // 45-52
    0xA0013A84, 0xA0013BAA, 0xA0013C10, 0xA0012CDC, 0xA0012CE0, 0xA0013620,                                                 // 53-58
    0xA0013F38, 0xA0013FC8, 0xA001405C, 0xA00140F0,                                        // 59-62
    0xA0010640, 0xA00105E4, 0xA0010260, 0xA001023A,                                        // 63-66
};

namespace {

uint64_t g_budget = kBcdRoutineBudget;
bool g_translated = true;
uint64_t g_last_instructions = 0;
uint64_t g_peak_instructions[kBcdOpsSlots] = {};

// The routines' image is mapped on first use and again whenever a test
// installed another one.
void MapImage() {
  if (gShState.image != kBcdCodeImage) ShUseCodeImage({kBcdCodeImage, kBcdCodeImageSize});
}

// One routine run.
class Run {
 public:
  explicit Run(int slot) : slot_(slot), entry_(kBcdRoutineEntries[slot]) {}

  // A decimal operand the routine may write, in register r (4 or 5).
  Run& Decimal(DecimalNumber* x, int r) {
    return Window(x->bytes, decimals_++ ? kShDecimalWindow1 : kShDecimalWindow0, r);
  }
  Run& Wide(WideDecimal* w, int r) { return Window(w->bytes, wides_++ ? kShWideWindow1 : kShWideWindow0, r); }
  // Host-order data (an exponent word, an integer result) of length bytes.
  Run& Data(void* p, uint32_t length, int r) {
    ShSetWindow(kShArgumentWindow, p, length);
    return Register(r, ShWindowAddress(kShArgumentWindow));
  }
  Run& Value(uint32_t v, int r) { return Register(r, v); }
  // The bytes that a fault restores and, for a decimal result, marks as an error value.
  Run& Result(uint8_t* bytes, uint32_t length, bool decimal) {
    result_ = bytes;
    result_length_ = length;
    result_decimal_ = decimal;
    return *this;
  }
  Run& Result(DecimalNumber* x) { return Result(x->bytes, sizeof x->bytes, true); }
  Run& Result(WideDecimal* w) { return Result(w->bytes, sizeof w->bytes, true); }

  // Runs the routine; the low 16 bits of R0, or fault_answer when it faulted.
  uint16_t Go(uint16_t fault_answer = kBcdRoutineFault) {
    uint8_t saved[16] = {};
    if (result_) std::memcpy(saved, result_, result_length_);
    MapImage();
    ShSetInstructionBudget(g_budget);
    if (g_translated) {
      ShRunRoutineTranslated(entry_);
    } else {
      ShRunRoutine(entry_);
    }
    g_last_instructions = gShState.executed;
    if (g_last_instructions > g_peak_instructions[slot_]) g_peak_instructions[slot_] = g_last_instructions;
    ShCloseWindows();
    if (ShLastFault().kind == ShFault::kNone) return static_cast<uint16_t>(gShState.r[0]);
    if (result_) {
      std::memcpy(result_, saved, result_length_);
      if (result_decimal_) {
        result_[0] = 0xF0;
        result_[result_length_ - 2] = static_cast<uint8_t>(kBcdRoutineFault);
        result_[result_length_ - 1] = 0;
      }
    }
    return fault_answer;
  }

 private:
  Run& Window(uint8_t* bytes, ShWindow w, int r) {
    ShSetWindow(w, bytes);
    return Register(r, ShWindowAddress(w));
  }
  Run& Register(int r, uint32_t v) {
    gShState.r[r] = v;
    return *this;
  }

  int slot_;
  uint32_t entry_;
  int decimals_ = 0;
  int wides_ = 0;
  uint8_t* result_ = nullptr;
  uint32_t result_length_ = 0;
  bool result_decimal_ = false;
};

// Every run starts with every window closed; the run opens those it needs.
Run Start(int slot) {
  ShCloseWindows();
  return Run(slot);
}

constexpr uint16_t kKindError = 240;

void Widen(const DecimalNumber* x, WideDecimal* w) {
  DecimalNumber in = *x;
  Start(0).Decimal(&in, 4).Wide(w, 5).Result(w).Go();
}
void Narrow(const WideDecimal* w, DecimalNumber* x) {
  WideDecimal in = *w;
  Start(1).Wide(&in, 4).Decimal(x, 5).Result(x).Go();
}
void Normalize(DecimalNumber* x) { Start(2).Decimal(x, 4).Result(x).Go(); }
uint16_t ErrorCode(const DecimalNumber* x) {
  DecimalNumber in = *x;
  return Start(3).Decimal(&in, 4).Go();
}
uint16_t WideErrorCode(const WideDecimal* w) {
  WideDecimal in = *w;
  return Start(4).Wide(&in, 4).Go();
}
uint16_t Classify(const DecimalNumber* x) {
  DecimalNumber in = *x;
  return Start(5).Decimal(&in, 4).Go(kKindError);
}
uint16_t WideClassify(const WideDecimal* w) {
  WideDecimal in = *w;
  return Start(6).Wide(&in, 4).Go(kKindError);
}

// a = a op b for the wide two-operand slots.
template <int Slot>
void WideBinary(WideDecimal* a, const WideDecimal* b) {
  WideDecimal in = *b;
  Start(Slot).Wide(a, 4).Wide(&in, 5).Result(a).Go();
}
template <int Slot>
void WideUnary(WideDecimal* w) {
  Start(Slot).Wide(w, 4).Result(w).Go();
}
template <int Slot>
void WideDigits(WideDecimal* w, uint16_t n) {
  Start(Slot).Wide(w, 4).Value(n, 5).Result(w).Go();
}
template <int Slot>
void WideAngle(WideDecimal* w, uint16_t unit) {
  Start(Slot).Wide(w, 4).Value(unit, 5).Result(w).Go();
}
template <int Slot>
void Word(uint16_t* word) {
  Start(Slot).Data(word, 2, 4).Result(reinterpret_cast<uint8_t*>(word), 2, false).Go();
}

void Signum(DecimalNumber* x) { Start(13).Decimal(x, 4).Result(x).Go(); }

// The comparisons answer 240 when the routine faults; a keeps its value.
template <int Slot>
uint16_t Compare2(DecimalNumber* a, const DecimalNumber* b) {
  DecimalNumber in = *b;
  return Start(Slot).Decimal(a, 4).Decimal(&in, 5).Result(a->bytes, sizeof a->bytes, false).Go(kKindError);
}
template <int Slot>
uint16_t Test1(const DecimalNumber* x) {
  DecimalNumber in = *x;
  return Start(Slot).Decimal(&in, 4).Go(kKindError);
}
uint16_t WideSign(const WideDecimal* w) {
  WideDecimal in = *w;
  return Start(18).Wide(&in, 4).Go(kKindError);
}

int16_t ExponentValue(const uint16_t* word) {
  uint16_t in = *word;
  return static_cast<int16_t>(Start(28).Data(&in, 2, 4).Go(0));
}
void Reserved29(DecimalNumber* x) { Start(29).Decimal(x, 4).Result(x).Go(); }
uint16_t Scale10(DecimalNumber* x, int16_t n) {
  return Start(30).Decimal(x, 4).Value(static_cast<uint32_t>(int32_t{n}), 5).Result(x).Go();
}
uint16_t WideScale10(WideDecimal* w, int16_t n) {
  return Start(31).Wide(w, 4).Value(static_cast<uint32_t>(int32_t{n}), 5).Result(w).Go();
}
void FromShort(int16_t n, DecimalNumber* x) {
  Start(32).Value(static_cast<uint32_t>(int32_t{n}), 4).Decimal(x, 5).Result(x).Go();
}
void ToShort(const DecimalNumber* x, int16_t* out) {
  DecimalNumber in = *x;
  Start(33).Decimal(&in, 4).Data(out, 2, 5).Result(reinterpret_cast<uint8_t*>(out), 2, false).Go();
}
void FromInt(int32_t n, DecimalNumber* x) {
  Start(34).Value(static_cast<uint32_t>(n), 4).Decimal(x, 5).Result(x).Go();
}
void ToInt(const DecimalNumber* x, int32_t* out) {
  DecimalNumber in = *x;
  Start(35).Decimal(&in, 4).Data(out, 4, 5).Result(reinterpret_cast<uint8_t*>(out), 4, false).Go();
}
template <int Slot>
void ReservedWide(WideDecimal* a, WideDecimal* b) {
  Start(Slot).Wide(a, 4).Wide(b, 5).Go();
}
template <int Slot>
uint16_t Convert16(uint16_t v) {
  return Start(Slot).Value(v, 4).Go(0);
}

BcdOpsTable MakeHandheldTable() {
  BcdOpsTable t = kBcdBuiltinOpsTable;
  t.widen = Widen;
  t.narrow = Narrow;
  t.normalize = Normalize;
  t.error_code = ErrorCode;
  t.wide_error_code = WideErrorCode;
  t.classify = Classify;
  t.wide_classify = WideClassify;
  t.wide_add = WideBinary<7>;
  t.wide_subtract = WideBinary<8>;
  t.wide_multiply = WideBinary<9>;
  t.wide_divide = WideBinary<10>;
  t.wide_sqrt = WideUnary<11>;
  t.abs_exponent_word = Word<12>;
  t.signum = Signum;
  t.wide_int_part = WideUnary<14>;
  t.wide_frac_part = WideUnary<15>;
  t.compare = Compare2<16>;
  t.sign = Test1<17>;
  t.wide_sign = WideSign;
  t.equal = Compare2<19>;
  t.is_zero = Test1<20>;
  t.is_zero_by_exponent = Test1<21>;
  t.negate_exponent_word = Word<22>;
  t.wide_floor = WideUnary<23>;
  t.wide_round = WideUnary<24>;
  t.wide_round_significant = WideDigits<25>;
  t.wide_round_significant_alt = WideDigits<26>;
  t.wide_normalize = WideUnary<27>;
  t.exponent_value = ExponentValue;
  t.reserved29 = Reserved29;
  t.scale10 = Scale10;
  t.wide_scale10 = WideScale10;
  t.from_short = FromShort;
  t.to_short = ToShort;
  t.from_int = FromInt;
  t.to_int = ToInt;
  t.reserved36 = ReservedWide<36>;
  t.reserved37 = ReservedWide<37>;
  t.wide_log10 = WideUnary<38>;
  t.wide_ln = WideUnary<39>;
  t.wide_log10_one_plus = WideUnary<40>;
  t.wide_ln_one_plus = WideUnary<41>;
  t.wide_pow10 = WideUnary<42>;
  t.wide_pow10_minus_one = WideUnary<43>;
  t.wide_exp = WideUnary<44>;
  t.wide_power = WideBinary<45>;
  t.reserved46 = ReservedWide<46>;
  t.wide_sin = WideAngle<47>;
  t.wide_cos = WideAngle<48>;
  t.wide_tan = WideAngle<49>;
  t.wide_asin = WideUnary<50>;
  t.wide_acos = WideUnary<51>;
  t.wide_atan = WideUnary<52>;
  t.wide_sinh = WideUnary<53>;
  t.wide_cosh = WideUnary<54>;
  t.wide_tanh = WideUnary<55>;
  t.wide_asinh = WideUnary<56>;
  t.wide_acosh = WideUnary<57>;
  t.wide_atanh = WideUnary<58>;
  t.wide_sinh_small = WideUnary<59>;
  t.wide_tanh_small = WideUnary<60>;
  t.wide_asinh_small = WideUnary<61>;
  t.wide_atanh_small = WideUnary<62>;
  t.reserved63 = Convert16<63>;
  t.reserved64 = Convert16<64>;
  t.wide_add_exact = WideBinary<65>;
  t.wide_subtract_exact = WideBinary<66>;
  return t;
}

}  // namespace

const BcdOpsTable BcdHandheldOpsTable = MakeHandheldTable();

uint64_t BcdLastRoutineInstructions() { return g_last_instructions; }
uint64_t BcdRoutinePeakInstructions(int slot) {
  return slot >= 0 && slot < kBcdOpsSlots ? g_peak_instructions[slot] : 0;
}
void BcdSetRoutineBudget(uint64_t budget) { g_budget = budget == 0 ? 1 : budget; }
void BcdUseTranslatedRoutines(bool on) { g_translated = on; }
void BcdResetRoutinePeaks() {
  for (uint64_t& peak : g_peak_instructions) peak = 0;
}

int BcdUseHandheldRoutines() {
  BcdSetOpsTable(&BcdHandheldOpsTable);
  return 1;
}
