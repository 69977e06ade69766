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

void ShBcdUnitCompute(ShBcdUnit* unit) {
  const int64_t a = ShBcd8ToBinary(unit->operand_a);
  const int64_t b = ShBcd8ToBinary(unit->operand_b);
  int64_t carry_in = 0;
  if (unit->control & kShBcdForceCarry) {
    carry_in = 1;
  } else if (unit->control & kShBcdCarryIn) {
    carry_in = unit->carry;
  }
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
