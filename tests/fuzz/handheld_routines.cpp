// Fuzz target of the handheld's decimal routines: random 12- and 14-byte
// operands and a random n through every slot of the handheld table. No run may
// fault or exhaust its budget: bad bytes give an error value or a normalised
// number.
//
// Input: one slot byte, two bytes of n, then up to 28 operand bytes (two
// wide operands; the 12-byte slots take the first 12 bytes of each). The
// trigonometric slots take n as their angle unit.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "numtext/decimal_handheld.h"
#include "numtext/sh_interpreter.h"

namespace {

// Aborts when the interpreter's last fault is anything but kNone, so it has to run straight after
// the call it judges. A slot whose entry in kBcdRoutineEntries is 0 is exempt, and its fault
// record is not looked at.
void Check(int slot) {
  if (kBcdRoutineEntries[slot] != 0 && ShLastFault().kind != ShFault::kNone) std::abort();
}

}  // namespace

// Makes at most one table call per input and judges it by the fault record alone. Return values
// and results are dropped, so this tests for faults, not for correct digits. The slot byte and n
// need three bytes, hence the size test before data is read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // The remainder turns every byte value into a slot number below kBcdOpsSlots, which also keeps
  // Check's index in range.
  const int slot = data[0] % kBcdOpsSlots;
  // High byte first: 0x01 0x02 gives 258.
  const uint16_t n = static_cast<uint16_t>(data[1] << 8 | data[2]);
  uint8_t bytes[28] = {};
  // At most 28 bytes are copied, and whatever the input lacks stays zero. A 15-byte input fills
  // the first 12 bytes and leaves the second operand all zero.
  std::memcpy(bytes, data + 3, size - 3 < sizeof bytes ? size - 3 : sizeof bytes);
  DecimalNumber x, y;
  WideDecimal a, b;
  // The narrow and wide operands are views of the same input: x and a both start at byte 0, y and
  // b at byte 14. Bytes 12, 13, 26 and 27 reach only the wide ones.
  std::memcpy(x.bytes, bytes, 12);
  std::memcpy(y.bytes, bytes + 14, 12);
  std::memcpy(a.bytes, bytes, 14);
  std::memcpy(b.bytes, bytes + 14, 14);
  uint16_t word = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
  int16_t out16 = 0;
  int32_t out32 = 0;
  const BcdOpsTable& t = BcdHandheldOpsTable;
  // Set again for each input, before its single call.
  ShSetInstructionBudget(kBcdRoutineBudget);
  switch (slot) {
    case 0: t.widen(&x, &a); break;
    case 1: t.narrow(&a, &x); break;
    case 2: t.normalize(&x); break;
    case 3: t.error_code(&x); break;
    case 4: t.wide_error_code(&a); break;
    case 5: t.classify(&x); break;
    case 6: t.wide_classify(&a); break;
    case 7: t.wide_add(&a, &b); break;
    case 8: t.wide_subtract(&a, &b); break;
    case 9: t.wide_multiply(&a, &b); break;
    case 10: t.wide_divide(&a, &b); break;
    case 11: t.wide_sqrt(&a); break;
    case 12: t.abs_exponent_word(&word); break;
    case 13: t.signum(&x); break;
    case 14: t.wide_int_part(&a); break;
    case 15: t.wide_frac_part(&a); break;
    case 16: t.compare(&x, &y); break;
    case 17: t.sign(&x); break;
    case 18: t.wide_sign(&a); break;
    case 19: t.equal(&x, &y); break;
    case 20: t.is_zero(&x); break;
    case 21: t.is_zero_by_exponent(&x); break;
    case 22: t.negate_exponent_word(&word); break;
    case 23: t.wide_floor(&a); break;
    case 24: t.wide_round(&a); break;
    // n is passed unreduced here and to the trigonometric slots, so values up to 65535 are tried.
    case 25: t.wide_round_significant(&a, n); break;
    case 26: t.wide_round_significant_alt(&a, n); break;
    case 27: t.wide_normalize(&a); break;
    case 28: t.exponent_value(&word); break;
    case 29: t.reserved29(&x); break;
    // The cast makes the upper half of n negative, so 0xFFFF scales by -1.
    case 30: t.scale10(&x, static_cast<int16_t>(n)); break;
    case 31: t.wide_scale10(&a, static_cast<int16_t>(n)); break;
    case 32: t.from_short(static_cast<int16_t>(n), &x); break;
    case 33: t.to_short(&x, &out16); break;
    // n is the high half and the first two operand bytes the low half: 0xFFFF and 0xFFFE make -2.
    case 34: t.from_int(static_cast<int32_t>(n << 16 | word), &x); break;
    case 35: t.to_int(&x, &out32); break;
    case 36: t.reserved36(&a, &b); break;
    case 37: t.reserved37(&a, &b); break;
    case 38: t.wide_log10(&a); break;
    case 39: t.wide_ln(&a); break;
    case 40: t.wide_log10_one_plus(&a); break;
    case 41: t.wide_ln_one_plus(&a); break;
    case 42: t.wide_pow10(&a); break;
    case 43: t.wide_pow10_minus_one(&a); break;
    case 44: t.wide_exp(&a); break;
    case 45: t.wide_power(&a, &b); break;
    case 46: t.reserved46(&a, &b); break;
    case 47: t.wide_sin(&a, n); break;
    case 48: t.wide_cos(&a, n); break;
    case 49: t.wide_tan(&a, n); break;
    case 50: t.wide_asin(&a); break;
    case 51: t.wide_acos(&a); break;
    case 52: t.wide_atan(&a); break;
    case 53: t.wide_sinh(&a); break;
    case 54: t.wide_cosh(&a); break;
    case 55: t.wide_tanh(&a); break;
    case 56: t.wide_asinh(&a); break;
    case 57: t.wide_acosh(&a); break;
    case 58: t.wide_atanh(&a); break;
    case 59: t.wide_sinh_small(&a); break;
    case 60: t.wide_tanh_small(&a); break;
    case 61: t.wide_asinh_small(&a); break;
    case 62: t.wide_atanh_small(&a); break;
    case 63: t.reserved63(n); break;
    case 64: t.reserved64(n); break;
    case 65: t.wide_add_exact(&a, &b); break;
    case 66: t.wide_subtract_exact(&a, &b); break;
    // Nothing was called, so this leaves without reaching Check.
    default: return 0;
  }
  Check(slot);
  return 0;
}
