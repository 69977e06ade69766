// The handheld's 8-digit decimal adder device.
#include "numtext/bcd_unit.h"

namespace {

constexpr int64_t kModulus = 100000000;

// The register a number names; Unit is ShBcdUnit or const ShBcdUnit.
template <typename Unit>
auto Register(Unit* unit, uint32_t reg) -> decltype(&unit->control) {
  switch (reg & 3) {
    case kShBcdControl: return &unit->control;
    case kShBcdOperandA: return &unit->operand_a;
    case kShBcdOperandB: return &unit->operand_b;
    default: return &unit->result;
  }
}

}  // namespace

uint32_t ShBcd8ToBinary(uint32_t digits) {
  uint32_t value = 0;
  for (int shift = 28; shift >= 0; shift -= 4) value = value * 10 + ((digits >> shift) & 0xF);
  return value;
}

uint32_t ShBinaryToBcd8(uint32_t value) {
  value %= kModulus;
  uint32_t digits = 0;
  for (int shift = 0; shift < 32; shift += 4) {
    digits |= (value % 10) << shift;
    value /= 10;
  }
  return digits;
}

namespace {

// Whether every nibble of x is a decimal digit: adding 6 to a nibble above 9
// carries out of it.
bool ValidDigits(uint32_t x) {
  return ((((x & 0x0F0F0F0Fu) + 0x06060606u) | (((x >> 4) & 0x0F0F0F0Fu) + 0x06060606u)) & 0x10101010u) == 0;
}

// a + b + carry_in on eight packed digits each, in one binary addition: every
// digit is biased by 6 so that a decimal carry is a binary one, and the bias
// comes off again where no carry left the digit. Bit 32 is the carry out.
uint64_t AddPacked(uint32_t a, uint32_t b, uint32_t carry_in) {
  const uint64_t biased = uint64_t{a} + 0x66666666u;
  const uint64_t sum = biased + b + carry_in;
  const uint64_t no_carry = ~(sum ^ biased ^ b) & 0x111111110ull;
  return sum - ((no_carry >> 2) | (no_carry >> 3));
}

}  // namespace

void ShBcdUnitCompute(ShBcdUnit* unit) {
  uint32_t carry_in = 0;
  if (unit->control & kShBcdForceCarry) {
    carry_in = 1;
  } else if (unit->control & kShBcdCarryIn) {
    carry_in = unit->carry;
  }
  if (ValidDigits(unit->operand_a) && ValidDigits(unit->operand_b) && carry_in <= 1) {
    // The routines' own case, without the conversions: a difference is a
    // plus the nines' complement of b plus the complement of the borrow, and
    // borrows exactly when that sum does not carry.
    const bool add = (unit->control & kShBcdAdd) != 0;
    const uint64_t s = add ? AddPacked(unit->operand_a, unit->operand_b, carry_in)
                           : AddPacked(unit->operand_a, 0x99999999u - unit->operand_b, 1 - carry_in);
    const bool carried = ((s >> 32) != 0) == add;
    unit->result = static_cast<uint32_t>(s);
    unit->carry = carried ? 1 : 0;
    unit->control = carried ? (unit->control | kShBcdCarryOut) : (unit->control & ~kShBcdCarryOut);
    return;
  }
  const int64_t a = ShBcd8ToBinary(unit->operand_a);
  const int64_t b = ShBcd8ToBinary(unit->operand_b);
  int64_t s = (unit->control & kShBcdAdd) ? a + b + carry_in : a - b - carry_in;
  // Valid digits stay within one modulus of the range; the floor modulo keeps
  // operands with nibbles above 9 inside eight digits as well.
  const bool carried = s < 0 || s >= kModulus;
  s %= kModulus;
  if (s < 0) s += kModulus;
  unit->result = ShBinaryToBcd8(static_cast<uint32_t>(s));
  unit->carry = carried ? 1 : 0;
  if (carried) {
    unit->control |= kShBcdCarryOut;
  } else {
    unit->control &= ~kShBcdCarryOut;
  }
}

uint32_t ShBcdUnitLoadLong(const ShBcdUnit& unit, uint32_t reg) {
  return *Register(&unit, reg);
}

uint16_t ShBcdUnitLoadWord(const ShBcdUnit& unit, uint32_t reg) {
  return static_cast<uint16_t>(ShBcdUnitLoadLong(unit, reg));
}

uint8_t ShBcdUnitLoadByte(const ShBcdUnit& unit, uint32_t offset) {
  return static_cast<uint8_t>(ShBcdUnitLoadLong(unit, offset >> 2) >> ((offset & 3) * 8));
}

void ShBcdUnitStoreLong(ShBcdUnit* unit, uint32_t reg, uint32_t value) {
  reg &= 3;
  if (reg == kShBcdOperandA || reg == kShBcdOperandB) unit->control = 0;
  *Register(unit, reg) = value;
  if (reg == kShBcdControl) ShBcdUnitCompute(unit);
}

void ShBcdUnitStoreWord(ShBcdUnit* unit, uint32_t reg, uint16_t value) {
  reg &= 3;
  uint32_t* target = Register(unit, reg);
  if (reg == kShBcdControl) {
    *target = value;
    ShBcdUnitCompute(unit);
  } else {
    *target = (*target & 0xFFFF0000u) | value;
  }
}

void ShBcdUnitStoreByte(ShBcdUnit* unit, uint32_t offset, uint8_t value) {
  uint32_t* target = Register(unit, offset >> 2);
  const uint32_t shift = (offset & 3) * 8;
  *target = (*target & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
}
