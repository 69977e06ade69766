// The 52 set-up flags: a fast in-memory array written through to "system"/"StupFLG1" and "@REV3"/"StupFLG2".
#pragma once

#include <cstdint>

inline constexpr int kStupFlagCount = 52;
inline constexpr int kStupFlag1Count = 40;  // flags 0 to 39 live in "StupFLG1"
inline constexpr int kStupFlag2Count = 12;  // flags 40 to 51 live in "StupFLG2"

// Flag numbers with a meaning of their own.
inline constexpr int kStupFlagAngleUnit = 2;  // 0 degrees, 1 radians, 2 grads
inline constexpr int kStupFlagField35 = 35;   // bits 0-6 one value, bit 7 a switch
inline constexpr int kStupFlagPacked38 = 38;  // options 0 (bits 0-4), 1 (bits 5-6), 4 (bit 7)
inline constexpr int kStupFlagPacked39 = 39;  // options 2 (bits 0-1), 3 (bits 2-3)

// The 52-byte flag array (owned by this module, valid for the whole run).
const uint8_t* StupGetFlagArray();

// Flag index: 0 to 39 from the array; 40 to 51 read from "StupFLG2" each
// time, so a change written straight into the variable is seen at once (the
// array's byte when the variable cannot be read). 0 for any other index.
uint8_t StupGetFlag(int index);

// All 52 flags as StupGetFlag reads them, the twelve of "StupFLG2" in one read.
void StupGetAllFlags(uint8_t out[kStupFlagCount]);

// Writes the flag into the array and through to its variable. Returns 1 when
// the variable's byte already held value, 0 otherwise (also for an index
// outside 0 to 51, which changes nothing).
int StupSetFlag(int index, uint8_t value);

// Reads "StupFLG1" into flags 0 to 39 and "StupFLG2" into 40 to 51; returns
// the OR of the two reads' McsError codes. A failed read leaves its flags.
uint8_t StupLoadFlags();

// Sets the array to zero and every flag to its default through StupSetFlag, in
// the fixed order the stored images expect, then the five packed options.
// Flags 40 and 50 are not written: they become 0 in the array and keep their
// bytes in "StupFLG2".
void StupResetFlags();

// Packed option 0 to 4 (bits of flags 38 and 39); -1 for another number.
int StupGetPackedOption(int option);
// Replaces only the option's bits (value cut to their width); StupSetFlag's
// result, 0 for another option number.
int StupSetPackedOption(int option, int value);

// Angle unit (0 degrees, 1 radians, 2 grads) after the override of packed
// option 1 (A) or 2 (B): 0 uses flag 2, 1 radians, 2 degrees, 3 grads.
int StupGetEffectiveAngleUnitA();
int StupGetEffectiveAngleUnitB();

// Display format from packed option 0: 0 gives kind = flag 0, number = flag 1;
// 1 and 2 give kind 0; 3 to 12 kind 1 with code - 3; 13 and up kind 2 with
// code - 13.
void StupGetPackedFormat(int* kind, int* number);

// Packed option 3: 1 or 2 for those values, else 0. The setter stores 1 for
// 1, 2 for 2 and 3 for anything else; it returns StupSetFlag's result.
int StupGetOption3();
int StupSetOption3(int value);

// Field 0 of flag 35 is bits 0-6, field 1 bit 7; -1 for another field. Setting
// field 0 stores the value's low four bits and clears bits 4-6; field 1 takes
// the value's bit 0. The setter returns StupSetFlag's result, 0 for another field.
int StupGetFlag35Field(int field);
int StupSetFlag35Field(int field, int value);

// Settings records in "@REV3": the first 32-bit value of the variable, or the
// default when it is missing: "softkey" 1, "fontset" 0, "imgchar" 0, "echoans"
// 1. The last three are read once and kept for the rest of the run.
uint32_t StupGetSoftkey();
uint32_t StupGetFontSet();
uint32_t StupGetImageChar();
uint32_t StupGetEchoAnswer();

// Memory-only copies of the whole array (buffers of kStupFlagCount bytes).
void StupCopyFlagsOut(uint8_t* out);
void StupCopyFlagsIn(const uint8_t* in);

// Sets one array byte without writing it through; an index outside 0 to 51
// does nothing.
void StupPokeFlag(int index, uint8_t value);

// Lets an operation change flags and put them back: saves the change bits and
// the array; on destruction writes the saved flags into "StupFLG1" and
// "StupFLG2" (reloading the array when both writes succeed) and restores the
// change bits, so the clients see no change.
class StupFlagsGuard {
 public:
  StupFlagsGuard();
  ~StupFlagsGuard();
  StupFlagsGuard(const StupFlagsGuard&) = delete;
  StupFlagsGuard& operator=(const StupFlagsGuard&) = delete;

 private:
  uint8_t flags_[kStupFlagCount];
  uint8_t changeBits_[16];
};

// Back to the start state: array zero, no settings record read yet. For tests.
void StupResetState();
