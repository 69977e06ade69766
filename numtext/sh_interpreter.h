// Interpreter of the handheld processor's code: one global machine state, the
// memory map the decimal routines see, and ShRunRoutine, which runs a routine
// from its entry address until it returns or faults.
//
// Addresses. A register that holds a pointer holds a 32-bit address of this
// map, never a host pointer: the code image, the RAM window and the BCD unit
// sit at their handheld addresses (so literal translation and the way back
// for JMP and JSR are the identity), the caller's operand windows at fixed
// addresses of their own, and an access based on R15 is a byte offset into
// the stack. Every other access, a stack offset outside the stack, a PC
// outside the image and an exhausted instruction budget are faults: the run
// stops and ShLastFault tells why. Host memory outside the windows is never
// reached, whatever the code does.
#pragma once

#include <cstdint>
#include <span>

#include "numtext/bcd_unit.h"

// Memory map.
inline constexpr uint32_t kShImageBase = 0xA0010000;
inline constexpr uint32_t kShImageMaxSize = 0x00100000;  // bound on an injected image
inline constexpr uint32_t kShRamBase = 0x80302000;
inline constexpr uint32_t kShRamSize = 0x72;
inline constexpr uint32_t kShBcdBase = 0xA44C0010;  // control, A, B, result: 4 bytes each
inline constexpr uint32_t kShBcdSize = 16;
inline constexpr uint32_t kShStackSlots = 512;
inline constexpr uint32_t kShStackBytes = kShStackSlots * 4;
inline constexpr uint32_t kShStackStart = 0x7FC;  // R15 at the start of every run
inline constexpr uint32_t kShStopPc = 4;          // a run also ends when PC reaches it

// Windows onto caller memory. The four operand windows show a DecimalNumber
// (12 bytes) or a WideDecimal (14 bytes) in the handheld's layout; the
// argument window shows host-order data (an exponent word, an integer result)
// as it is. Host order is little-endian, the order in which the decimal types
// keep their exponent word. Window w sits at kShWindowBase + w * kShWindowStride.
enum ShWindow : uint32_t {
  kShDecimalWindow0 = 0,
  kShDecimalWindow1 = 1,
  kShWideWindow0 = 2,
  kShWideWindow1 = 3,
  kShArgumentWindow = 4,
  kShWindowCount = 5,
};
inline constexpr uint32_t kShWindowBase = 0x70000000;
inline constexpr uint32_t kShWindowStride = 0x100;
inline constexpr uint32_t kShDecimalWindowSize = 12;
inline constexpr uint32_t kShWideWindowSize = 14;
inline constexpr uint32_t kShArgumentWindowMaxSize = 16;

// Status bits of SR.
inline constexpr uint32_t kShSrT = 1u << 31;
inline constexpr uint32_t kShSrS = 1u << 30;
inline constexpr uint32_t kShSrQ = 1u << 23;
inline constexpr uint32_t kShSrM = 1u << 22;

// Why a run stopped early.
enum class ShFault : uint8_t {
  kNone = 0,
  kPcOutsideImage,    // an instruction fetch outside the code image
  kUnmappedAccess,    // a load, store or literal read that hits no region or crosses its end
  kImageWrite,        // a store into the code image
  kStackOverflow,     // an R15-based access below the stack
  kStackUnderflow,    // an R15-based access above the stack
  kBudgetExhausted,   // the run executed its whole instruction budget
};

struct ShFaultInfo {
  ShFault kind = ShFault::kNone;
  uint32_t pc = 0;       // address of the instruction that faulted
  uint32_t address = 0;  // the address it tried to reach (the PC for a fetch)
};

// One caller buffer shown to the code. start null means the window is absent.
struct ShWindowMapping {
  uint8_t* start = nullptr;
  uint32_t length = 0;
};

// The machine state: the processor's registers, the stack, the RAM window and
// the BCD unit, plus what the interpreter needs to run and stop.
struct ShState {
  uint32_t r[16];
  uint32_t r_bank[8];  // reached only by the banked transfers; no bank switching
  uint32_t sr;         // T bit 31, S bit 30, Q bit 23, M bit 22
  uint32_t gbr, vbr, ssr, spc;
  uint32_t mach, macl;
  uint32_t pr;  // address of the last call instruction; returns go to pr + 4
  uint32_t pc;
  uint16_t instruction;         // the word being executed
  uint16_t group, key, index;   // its decoding
  uint32_t delayed_target;
  uint32_t call_depth;
  uint32_t halt;
  uint32_t stack[kShStackSlots];  // host-order values
  uint8_t ram[kShRamSize];        // big-endian, as the handheld holds it
  ShBcdUnit bcd;
  ShWindowMapping windows[kShWindowCount];

  // Run control.
  const uint8_t* image;  // the installed code image: the interpreter's copy, or a constant mapped in place
  uint32_t image_size;
  uint64_t budget;       // instructions one run may execute
  uint64_t executed;     // instructions the current or last run executed
  ShFaultInfo fault;
  bool in_delay_slot;
  bool slot_branched;    // a delayed branch ran inside a delay slot
};

// The one machine state; tests and the routine wrappers set registers here.
extern ShState gShState;

inline constexpr uint64_t kShDefaultBudget = 10'000'000;

// Clears the whole state (registers, stack, RAM window, BCD unit, windows,
// fault) to its start-up value and the budget to kShDefaultBudget. The code
// image stays installed.
void ShReset();

// Installs a copy of bytes as the code image at kShImageBase. Returns false
// (and installs nothing) when the image is empty or larger than
// kShImageMaxSize.
bool ShSetCodeImage(std::span<const uint8_t> bytes);

// Maps bytes, which stay alive and unchanged for the rest of the process, as
// the code image without copying them (the decimal routines' constant image).
// Returns false as ShSetCodeImage does.
bool ShUseCodeImage(std::span<const uint8_t> bytes);

// Instructions a run may execute before it faults (at least 1).
void ShSetInstructionBudget(uint64_t budget);

// Shows length bytes of caller memory at start through window w; the caller
// keeps the memory alive and unmoved until the window is closed (start null)
// or replaced. Operand windows take their fixed length (length is ignored);
// the argument window takes length up to kShArgumentWindowMaxSize.
void ShSetWindow(ShWindow w, void* start, uint32_t length = 0);
void ShCloseWindows();
// The address at which window w appears to the code (for R4 and R5).
constexpr uint32_t ShWindowAddress(ShWindow w) { return kShWindowBase + w * kShWindowStride; }

// Runs the routine at entry (a code-image address): sets R15 to 0x7FC, PC to
// entry, the halt flag, the call depth and the fault to 0, keeps every other
// part of the state, and runs until the routine's final return, PC 4, or a
// fault. Returns the PC at which the run stopped. Not re-entrant.
uint32_t ShRunRoutine(uint32_t entry);

// Runs the routine at entry as ShRunRoutine does, through the decimal
// routines' translation to host code when the installed image is theirs and
// entry is one of their routines, else in the interpreter. Results, faults and
// instruction counts are the interpreter's.
uint32_t ShRunRoutineTranslated(uint32_t entry);

// Why the last run stopped early (kind kNone when it returned).
const ShFaultInfo& ShLastFault();
// English text naming a fault.
const char* ShFaultText(ShFault fault);

// Loads and stores of the instruction handlers. base is the number of the
// register that formed the address; 15 selects the stack. Words are
// zero-extended; a fault stops the run and a faulting load gives 0.
uint32_t ShReadLong(uint32_t address, int base);
uint32_t ShReadWord(uint32_t address, int base);
uint32_t ShReadByte(uint32_t address, int base);
void ShWriteLong(uint32_t address, uint32_t value, int base);
void ShWriteWord(uint32_t address, uint32_t value, int base);
void ShWriteByte(uint32_t address, uint32_t value, int base);

// The direct paths (byte forms, GBR forms, TAS.B): size bytes (1, 2 or 4) at
// the location an address names, in host order, with no window or device
// rule; base 15 reaches the low bits of a stack slot.
uint32_t ShReadDirect(uint32_t address, int size, int base);
void ShWriteDirect(uint32_t address, uint32_t value, int size, int base);

// The value of the literal at a code-image address (MOV.L @(disp,PC),Rn).
uint32_t ShLoadLiteral(uint32_t handheld_address);
// The big-endian word at an address inside the image or the RAM window, into
// *value; false (and *value untouched) when the word does not lie there.
bool ShTranslateLiteral(uint32_t address, uint32_t* value);

// Decodes the current instruction word into group, key and index and
// returns its entry in the handler table; ShExecute runs that entry.
uint32_t ShDecode(uint16_t word);
void ShExecute();

// Number of entries of the handler table.
inline constexpr uint32_t kShHandlerCount = 420;

constexpr uint32_t ShSwap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
