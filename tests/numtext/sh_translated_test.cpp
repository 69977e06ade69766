// The decimal routines' translation to host code against the interpreter:
// every routine from the same machine state through both, on valid, edge and
// random-byte operands, random registers and budgets, absent and misplaced
// windows; the whole final state, the caller's memory, the instruction count
// and the fault must be the same.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_handheld.h"
#include "numtext/sh_host_code.h"
#include "numtext/sh_interpreter.h"
#include "numtext/decimal_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// What a run leaves behind: the machine state but the interpreter's scratch
// (the word being decoded, the last delayed target), and the caller's memory.
struct Outcome {
  uint32_t r[16], r_bank[8], sr, gbr, vbr, ssr, spc, mach, macl, pr, pc, call_depth, halt;
  uint32_t stack[kShStackSlots];
  uint8_t ram[kShRamSize];
  ShBcdUnit bcd;
  uint64_t executed;
  ShFaultInfo fault;
  uint8_t windows[kShWindowCount][16];
};

// The input of one run: registers, the five windows' bytes and which are open.
struct RunInput {
  uint32_t r[16];
  uint32_t sr, mach, macl, pr, gbr;
  uint64_t budget;
  uint8_t windows[kShWindowCount][16];
  bool open[kShWindowCount];
  uint8_t ram[kShRamSize];
};

Outcome RunOnce(const RunInput& in, uint32_t entry, bool translated, RunInput* buffers) {
  *buffers = in;
  ShReset();
  ShUseCodeImage({kBcdCodeImage, kBcdCodeImageSize});
  std::memcpy(gShState.r, in.r, sizeof in.r);
  gShState.sr = in.sr;
  gShState.mach = in.mach;
  gShState.macl = in.macl;
  gShState.pr = in.pr;
  gShState.gbr = in.gbr;
  std::memcpy(gShState.ram, in.ram, sizeof in.ram);
  ShSetInstructionBudget(in.budget);
  for (uint32_t w = 0; w < kShWindowCount; ++w) {
    if (in.open[w]) ShSetWindow(static_cast<ShWindow>(w), buffers->windows[w], 16);
  }
  if (translated) {
    ShRunRoutineTranslated(entry);
  } else {
    ShRunRoutine(entry);
  }
  const ShState& s = gShState;
  Outcome o{};
  std::memcpy(o.r, s.r, sizeof o.r);
  std::memcpy(o.r_bank, s.r_bank, sizeof o.r_bank);
  o.sr = s.sr;
  o.gbr = s.gbr;
  o.vbr = s.vbr;
  o.ssr = s.ssr;
  o.spc = s.spc;
  o.mach = s.mach;
  o.macl = s.macl;
  o.pr = s.pr;
  o.pc = s.pc;
  o.call_depth = s.call_depth;
  o.halt = s.halt;
  std::memcpy(o.stack, s.stack, sizeof o.stack);
  std::memcpy(o.ram, s.ram, sizeof o.ram);
  o.bcd = s.bcd;
  o.executed = s.executed;
  o.fault = s.fault;
  std::memcpy(o.windows, buffers->windows, sizeof o.windows);
  ShCloseWindows();
  return o;
}

// Compares the two runs of one case; name says which.
::testing::AssertionResult Same(const Outcome& a, const Outcome& b) {
  auto fail = [](const char* what) { return ::testing::AssertionFailure() << what << " differs"; };
  if (std::memcmp(a.r, b.r, sizeof a.r) != 0) {
    auto f = fail("a register");
    for (int i = 0; i < 16; ++i) {
      if (a.r[i] != b.r[i]) f << " (R" << i << " " << a.r[i] << " vs " << b.r[i] << ")";
    }
    return f;
  }
  if (std::memcmp(a.r_bank, b.r_bank, sizeof a.r_bank) != 0) return fail("a banked register");
  if (a.sr != b.sr) return fail("SR");
  if (a.gbr != b.gbr || a.vbr != b.vbr || a.ssr != b.ssr || a.spc != b.spc) return fail("a control register");
  if (a.mach != b.mach || a.macl != b.macl) return fail("MAC");
  if (a.pr != b.pr) return fail("PR");
  if (a.pc != b.pc) return fail("PC") << " (" << a.pc << " vs " << b.pc << ")";
  if (a.call_depth != b.call_depth) return fail("the call depth");
  if (a.halt != b.halt) return fail("the halt flag");
  if (std::memcmp(a.stack, b.stack, sizeof a.stack) != 0) return fail("the stack");
  if (std::memcmp(a.ram, b.ram, sizeof a.ram) != 0) return fail("the RAM window");
  if (std::memcmp(&a.bcd, &b.bcd, sizeof a.bcd) != 0) return fail("the BCD unit");
  if (a.executed != b.executed) return fail("the instruction count") << " (" << a.executed << " vs " << b.executed << ")";
  if (a.fault.kind != b.fault.kind || a.fault.pc != b.fault.pc || a.fault.address != b.fault.address) {
    return fail("the fault") << " (" << ShFaultText(a.fault.kind) << " at " << a.fault.pc << " vs "
                             << ShFaultText(b.fault.kind) << " at " << b.fault.pc << ")";
  }
  if (std::memcmp(a.windows, b.windows, sizeof a.windows) != 0) return fail("caller memory");
  return ::testing::AssertionSuccess();
}

class ShTranslated : public ::testing::Test {
 protected:
  void SetUp() override {
    BcdResetBackend();
    MakeOperands();
  }
  void TearDown() override {
    ShReset();
    BcdResetBackend();
  }

  // Valid operands (random and edge values, widened by the built-in code)
  // for the routines to get past their checks into their real work.
  void MakeOperands() {
    const char* edges[] = {"0",  "1",     "-1",    "1.00000000000001", "0.99999999999999", "1e-7", "-1e-7",
                           "90", "180",   "360",   "45",               "1e999",            "1e-999", "2",
                           "10", "0.5",   "-0.5",  "999",              "-999",             "3.14159265358979",
                           "1.5707963267949", "1e10", "123.456789012345", "-2", "9.99999999999999e999"};
    for (const char* e : edges) operands_.push_back(Operand(e));
    std::mt19937 rng(36);
    for (int i = 0; i < 80; ++i) {
      std::string text = (rng() & 1) ? "-" : "";
      text += std::to_string(1 + rng() % 9) + ".";
      for (int d = 0; d < 14; ++d) text += std::to_string(rng() % 10);
      const int span = std::array{3, 20, 999}[rng() % 3];
      text += "e" + std::to_string(static_cast<int>(rng() % (2 * span + 1)) - span);
      operands_.push_back(Operand(text.c_str()));
    }
  }
  static std::vector<uint8_t> Operand(const char* text) {
    const DecimalNumber x = dectest::N(text);
    WideDecimal w{};
    kBcdBuiltinOpsTable.widen(&x, &w);
    return {w.bytes, w.bytes + sizeof w.bytes};
  }

  // A case for the routine of slot: the wrappers' layout (decimal or wide
  // operands in R4 and R5, an angle unit or digit count in R5) with operands
  // drawn from the valid ones or random bytes, or now and then a stray
  // register or a closed window.
  RunInput Draw(std::mt19937& rng) {
    RunInput in{};
    for (uint32_t& r : in.r) r = rng();
    in.sr = rng() & 0x0FFF0FFF;
    in.mach = rng();
    in.macl = rng();
    in.pr = rng();
    in.gbr = rng();
    in.budget = kBcdRoutineBudget;
    for (uint8_t& b : in.ram) b = static_cast<uint8_t>(rng());
    for (uint32_t w = 0; w < kShWindowCount; ++w) {
      in.open[w] = rng() % 16 != 0;
      if (rng() % 4 == 0) {
        for (uint8_t& b : in.windows[w]) b = static_cast<uint8_t>(rng());
      } else {
        const std::vector<uint8_t>& op = operands_[rng() % operands_.size()];
        // A decimal window shows the first 12 bytes' layout of a wide operand
        // closely enough for the routines to take it as a number.
        std::memcpy(in.windows[w], op.data(), op.size());
      }
    }
    auto pick = [&](int r) {
      switch (rng() % 8) {
        case 0: in.r[r] = ShWindowAddress(kShDecimalWindow0); break;
        case 1: in.r[r] = ShWindowAddress(kShDecimalWindow1); break;
        case 2:
        case 3: in.r[r] = ShWindowAddress(kShWideWindow0); break;
        case 4: in.r[r] = ShWindowAddress(kShWideWindow1); break;
        case 5: in.r[r] = rng() % 4; break;  // an angle unit, a digit count
        case 6: in.r[r] = ShWindowAddress(kShArgumentWindow); break;
        default: in.r[r] = ShWindowAddress(static_cast<ShWindow>(rng() % kShWindowCount)) + rng() % 3; break;
      }
    };
    pick(4);
    pick(5);
    return in;
  }

  std::vector<std::vector<uint8_t>> operands_;
};

// Every routine, 300 cases each, then each case again with a budget that
// runs out somewhere inside the routine.
TEST_F(ShTranslated, EveryRoutineMatchesTheInterpreter) {
  std::mt19937 rng(3636);
  RunInput scratch{};
  int budget_cases = 0;
  int long_runs = 0;  // runs that got deep into a routine's work
  for (int slot = 0; slot < kBcdOpsSlots; ++slot) {
    const uint32_t entry = kBcdRoutineEntries[slot];
    if (entry == 0) continue;
    for (int i = 0; i < 300; ++i) {
      RunInput in = Draw(rng);
      const Outcome a = RunOnce(in, entry, false, &scratch);
      const Outcome b = RunOnce(in, entry, true, &scratch);
      ASSERT_TRUE(Same(a, b)) << "slot " << slot << " case " << i;
      long_runs += a.fault.kind == ShFault::kNone && a.executed > 1500;
      if (a.executed > 1 && i % 3 == 0) {
        in.budget = 1 + rng() % (a.executed - 1);
        const Outcome c = RunOnce(in, entry, false, &scratch);
        const Outcome d = RunOnce(in, entry, true, &scratch);
        ASSERT_EQ(c.fault.kind, ShFault::kBudgetExhausted) << "slot " << slot;
        ASSERT_TRUE(Same(c, d)) << "slot " << slot << " case " << i << " budget " << in.budget;
        ++budget_cases;
      }
    }
  }
  EXPECT_GT(budget_cases, 3000);
  EXPECT_GT(long_runs, 1500) << "too few cases reach the routines' real work";
}

// The operand windows all closed, or the operand pointers aimed at the
// image, the stack's neighbourhood or odd places: the same fault at the same
// instruction after the same count.
TEST_F(ShTranslated, FaultsMatchTheInterpreter) {
  const uint32_t strays[] = {kShImageBase, kShImageBase + 2, kShRamBase + kShRamSize - 2, kShBcdBase + 1,
                             0, 0x7FC, 0xFFFFFFFF, ShWindowAddress(kShWideWindow0) + 13};
  std::mt19937 rng(99);
  RunInput scratch{};
  int faults = 0;
  for (int slot = 0; slot < kBcdOpsSlots; ++slot) {
    const uint32_t entry = kBcdRoutineEntries[slot];
    for (uint32_t stray : strays) {
      RunInput in = Draw(rng);
      in.r[4] = stray;
      if (rng() & 1) in.r[5] = strays[rng() % std::size(strays)];
      const Outcome a = RunOnce(in, entry, false, &scratch);
      const Outcome b = RunOnce(in, entry, true, &scratch);
      ASSERT_TRUE(Same(a, b)) << "slot " << slot << " R4 " << stray;
      faults += a.fault.kind != ShFault::kNone;
    }
  }
  EXPECT_GT(faults, 200);
}

// Anything but a routine entry of the image the translation was made from
// runs in the interpreter: an entry inside a routine, an odd one, one
// outside the image, and the same image at another address.
TEST_F(ShTranslated, OtherEntriesAndImagesTakeTheInterpreter) {
  std::mt19937 rng(7);
  RunInput scratch{};
  for (uint32_t entry : {kBcdRoutineEntries[38] + 2, kBcdRoutineEntries[9] + 1, kShImageBase - 2, kShStopPc}) {
    const RunInput in = Draw(rng);
    EXPECT_TRUE(Same(RunOnce(in, entry, false, &scratch), RunOnce(in, entry, true, &scratch))) << entry;
  }

  // A copy of the image elsewhere in memory: the interpreter runs it, with
  // the answers of the original.
  const std::vector<uint8_t> copy(kBcdCodeImage, kBcdCodeImage + kBcdCodeImageSize);
  const DecimalNumber x = dectest::N("123.456789012345");
  WideDecimal w{}, v{};
  kBcdBuiltinOpsTable.widen(&x, &w);
  v = w;
  ShReset();
  ShUseCodeImage({kBcdCodeImage, kBcdCodeImageSize});
  ShSetWindow(kShWideWindow0, v.bytes);
  gShState.r[4] = ShWindowAddress(kShWideWindow0);
  ShRunRoutineTranslated(kBcdRoutineEntries[39]);
  const uint64_t count = gShState.executed;
  ASSERT_TRUE(ShSetCodeImage(copy));
  ShReset();
  ShSetWindow(kShWideWindow0, w.bytes);
  gShState.r[4] = ShWindowAddress(kShWideWindow0);
  ShRunRoutineTranslated(kBcdRoutineEntries[39]);
  EXPECT_EQ(ShLastFault().kind, ShFault::kNone);
  EXPECT_EQ(gShState.executed, count);
  EXPECT_EQ(std::memcmp(w.bytes, v.bytes, sizeof w.bytes), 0);
  ShCloseWindows();
  ShUseCodeImage({kBcdCodeImage, kBcdCodeImageSize});
}

// Through the decimal API: the translated and the interpreted routines give
// the same digits and counts (the wrappers select either).
TEST_F(ShTranslated, WrappersGiveTheSameDigitsEitherWay) {
  BcdSelectBackend(kBcdBackendHandheld);
  using F = uint16_t (*)(DecimalNumber*);
  const F functions[] = {BcdLn, BcdLog10, BcdExp, BcdPow10, BcdSinh, BcdCosh, BcdTanh, BcdAsinh, BcdAtanh};
  for (const char* text : {"0.5", "2", "123.456789012345", "-7.25", "1e-9", "0.999999999999999"}) {
    const DecimalNumber x = dectest::N(text);
    for (F f : functions) {
      DecimalNumber a = x, b = x;
      BcdUseTranslatedRoutines(false);
      const uint16_t ea = f(&a);
      const uint64_t na = BcdLastRoutineInstructions();
      BcdUseTranslatedRoutines(true);
      const uint16_t eb = f(&b);
      EXPECT_EQ(ea, eb) << text;
      EXPECT_EQ(na, BcdLastRoutineInstructions()) << text;
      EXPECT_EQ(std::memcmp(a.bytes, b.bytes, sizeof a.bytes), 0) << text;
    }
  }
}

// Real arguments run through the translation from end to end: no block
// hands the run over to the interpreter.
TEST_F(ShTranslated, RealArgumentsNeedNoInterpreter) {
  BcdSelectBackend(kBcdBackendHandheld);
  const uint64_t before = gShHostHandovers;
  for (const char* text : {"0.5", "2", "123.456789012345", "-7.25", "1e-9", "0.999999999999999", "-0.3"}) {
    const DecimalNumber x = dectest::N(text);
    for (int unit = 0; unit < 3; ++unit) {
      using F = uint16_t (*)(DecimalNumber*, AngleUnit);
      for (F f : {F{BcdSin}, F{BcdCos}, F{BcdTan}, F{BcdAsin}, F{BcdAcos}, F{BcdAtan}}) {
        DecimalNumber y = x;
        f(&y, static_cast<AngleUnit>(unit));
      }
    }
    using G = uint16_t (*)(DecimalNumber*);
    for (G g : {G{BcdLn}, G{BcdLog10}, G{BcdLog10OnePlus}, G{BcdLnOnePlus}, G{BcdExp}, G{BcdPow10},
                G{BcdPow10MinusOne}, G{BcdSinh}, G{BcdCosh}, G{BcdTanh}, G{BcdAsinh}, G{BcdAcosh}, G{BcdAtanh},
                G{BcdSqrt}}) {
      DecimalNumber y = x;
      g(&y);
    }
    DecimalNumber y = x;
    const DecimalNumber e = dectest::N("2.5");
    BcdPower(&y, &e);
    y = x;
    BcdMultiply(&y, &e);
    y = x;
    BcdDivide(&y, &e);
  }
  EXPECT_EQ(gShHostHandovers, before);
}

}}  // namespace
