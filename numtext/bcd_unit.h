// The handheld's 8-digit decimal adder device: four registers, a carry, and the
// computation a store to its control word starts.
#pragma once

#include <cstdint>

// Control word bits.
inline constexpr uint32_t kShBcdAdd = 0x0001;         // 1 add, 0 subtract
inline constexpr uint32_t kShBcdCarryIn = 0x0002;     // take the previous carry in
inline constexpr uint32_t kShBcdForceCarry = 0x0004;  // take a carry of 1 in (wins over bit 1)
inline constexpr uint32_t kShBcdCarryOut = 0x1000;    // last operation carried or borrowed

// Register numbers, in address order (each register is 4 bytes wide).
enum ShBcdRegister : uint32_t {
  kShBcdControl = 0,
  kShBcdOperandA = 1,
  kShBcdOperandB = 2,
  kShBcdResult = 3,
};

// The device's state, all in host byte order. The carry is not addressable:
// only control bit 1 reads it, so clearing bit 12 leaves a chained carry alone.
struct ShBcdUnit {
  uint32_t control = 0;
  uint32_t operand_a = 0;
  uint32_t operand_b = 0;
  uint32_t result = 0;
  uint32_t carry = 0;
};

// The number eight packed BCD digits stand for; a nibble above 9 counts with
// its own value (weighted by its power of ten).
uint32_t ShBcd8ToBinary(uint32_t digits);

// Eight packed BCD digits of value; value is taken modulo 100000000.
uint32_t ShBinaryToBcd8(uint32_t value);

// Adds or subtracts the operands as the control word says; sets the result,
// bit 12 of the control word and the carry. Digits that are not valid BCD
// still give a result: the sum is taken modulo 100000000.
void ShBcdUnitCompute(ShBcdUnit* unit);

// The processor's accesses, by register number (0-3) or byte offset (0-15);
// every value is the register's host-order (little-endian) view.
uint32_t ShBcdUnitLoadLong(const ShBcdUnit& unit, uint32_t reg);
uint16_t ShBcdUnitLoadWord(const ShBcdUnit& unit, uint32_t reg);
uint8_t ShBcdUnitLoadByte(const ShBcdUnit& unit, uint32_t offset);

// A 32-bit store: to the control word it stores and computes; to operand A or
// B it first sets the control word to 0 (bit 12 clears, the carry stays).
void ShBcdUnitStoreLong(ShBcdUnit* unit, uint32_t reg, uint32_t value);
// A 16-bit store: the control word takes the halfword zero-extended and
// computes; any other register changes its low-order halfword only.
void ShBcdUnitStoreWord(ShBcdUnit* unit, uint32_t reg, uint16_t value);
// An 8-bit store changes one byte and never computes.
void ShBcdUnitStoreByte(ShBcdUnit* unit, uint32_t offset, uint8_t value);
