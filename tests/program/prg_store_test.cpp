// Program, text and function variables made from plain texts in a real
// store: the text part's bytes, the kinds, the trial run, memory limits and
// the old variable kept until its replacement is complete.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "numtext/prgtext.h"
#include "program_store_fixture.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "ui/prg_store.h"

namespace { inline namespace TLX_UNITY_ID {

// Stores programs, texts and functions through PrgStoreProgramText and checks the raw bytes that
// end up in the variable. The data start with three 32-bit words: the length P of the text part,
// the length of the converted part, and a word that differs between function forms. The text part
// follows at offset 12 and the converted part at 12 + P. The failure tests take the variable's
// bytes before a call and compare them afterwards, because a refused store must leave the old
// contents in place.
const std::string kArrow = "\xEE\x0F";

class PrgStoreTest : public ProgramStoreTest {
 protected:
  // The flag outlives a single test, so it is cleared here; otherwise a test that allows several
  // statements would change the result of the next one.
  void TearDown() override {
    SysSetMultiStatementFunctionsAllowed(0);
    ProgramStoreTest::TearDown();
  }
  static std::string TextPart(const std::vector<uint8_t>& data) {
    const uint32_t p = Word(data, 0);
    return std::string(reinterpret_cast<const char*>(&data[12]), p);
  }
  // Lets tests size their texts from the room actually left, so they do not depend on how much the
  // fixture has stored.
  static uint32_t FreeBytes() {
    uint32_t total = 0, used = 0, free = 0;
    McsGetMemoryUsage(&total, &used, &free);
    return free;
  }
};

TEST_F(PrgStoreTest, TextKindKeepsParametersBodyAndEndByte) {
  ASSERT_EQ(PrgStoreProgramText("main", "txt", kPrgStoreText, "b", "abc"), 0);
  uint8_t type = 0;
  const auto data = Bytes("main", "txt", &type);
  EXPECT_EQ(type, 71);
  // "abc" with its terminator is 4 bytes, "b" with its own is 2, and the 0xFF end byte makes 7.
  // The header brings that to 19, so one 0x11 byte pads the data to 20.
  EXPECT_EQ(Word(data, 0), 7u);
  EXPECT_EQ(Word(data, 4), 0u);
  EXPECT_EQ(Word(data, 8), 0u);
  ASSERT_EQ(data.size(), 20u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[12]), 8), std::string("abc\0b\0\xFF\x11", 8));
}

TEST_F(PrgStoreTest, AnEmptyBodyDropsTheParameters) {
  ASSERT_EQ(PrgStoreProgramText("main", "txt", kPrgStoreText, "", "abc"), 0);
  const auto data = Bytes("main", "txt");
  // Only two terminators and the end byte remain, although "abc" was passed as parameters: 12 + 3
  // = 15, padded to 16.
  EXPECT_EQ(Word(data, 0), 3u);
  ASSERT_EQ(data.size(), 16u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[12]), 4), std::string("\0\0\xFF\x11", 4));
}

TEST_F(PrgStoreTest, AProgramReadsBackAndItsJumpsLandInside) {
  const std::string body = "For 1" + kArrow + "i To 10\ri+1\rNext";
  ASSERT_EQ(PrgStoreProgramText("main", "prog", kPrgStoreProgram, body.c_str(), "x,y"), 0);
  const char* text = nullptr;
  const char* end = nullptr;
  int kind = -1;
  ASSERT_EQ(PrgFindText("main", "prog", &text, &end, &kind), 0);
  EXPECT_EQ(kind, kPrgTextProgram);
  EXPECT_STREQ(text, "x,y");
  // The offset 4 skips "x,y" and its terminator, since the parameters and the body lie one after
  // the other in the text part.
  EXPECT_EQ(std::string(text + 4), body);

  Converted c;
  c.data = Bytes("main", "prog");
  c.p = Word(c.data, 0);
  c.end = c.p + 12 + Word(c.data, 4);
  ASSERT_GT(Word(c.data, 4), 0u);
  // The converted part opens with its own terminated parameter list, so the statements begin one
  // byte after that string ends.
  c.body = c.p + 12 + static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(&c.data[c.p + 12]))) + 1;
  const auto jumps = Jumps(c);
  // One jump leaves the loop when the For test fails, the other goes from Next back to that test.
  ASSERT_EQ(jumps.size(), 2u);
  for (const auto& [token, target] : jumps) {
    EXPECT_GE(target, c.body) << std::hex << token;
    EXPECT_LE(target, c.end) << std::hex << token;
  }
  EXPECT_FALSE(McsFindVariable("@APLWORK", "prog") == kMcsOk) << "the trial is deleted";
}

TEST_F(PrgStoreTest, AnExecutableProgramLosesItsText) {
  ASSERT_EQ(PrgStoreProgramText("main", "run", kPrgStoreExecutable, "1+2", ""), 0);
  const auto data = Bytes("main", "run");
  // With P = 0 the converted part starts right after the header, which is why the padding below is
  // computed from 12 alone.
  EXPECT_EQ(Word(data, 0), 0u);
  EXPECT_GT(Word(data, 4), 0u);
  EXPECT_EQ(data.size() % 4, 0u);
  EXPECT_LT(data.size() - 12 - Word(data, 4), 4u);
}

TEST_F(PrgStoreTest, SeveralStatementsInAFunctionNeedTheFlag) {
  // An older function is put in place first, so that the refusal has something to preserve.
  WriteSource("main", "f", "x+1", "x", 72, 2);
  const auto before = Bytes("main", "f");
  EXPECT_EQ(PrgStoreProgramText("main", "f", kPrgStoreFunction, "x+1:x+2", "x"), 42);
  EXPECT_EQ(Bytes("main", "f"), before);
  EXPECT_EQ(PrgStoreProgramText("main", "f", kPrgStoreFunction, "", "x"), 2);

  SysSetMultiStatementFunctionsAllowed(1);
  ASSERT_EQ(PrgStoreProgramText("main", "f", kPrgStoreFunction, "x+1:x+2", "x"), 0);
  uint8_t type = 0;
  const auto data = Bytes("main", "f", &type);
  EXPECT_EQ(type, 72);
  // This word is 2 for a function made of statements and 3 for a single expression, as the next
  // test shows.
  EXPECT_EQ(Word(data, 8), 2u);
}

TEST_F(PrgStoreTest, ASingleExpressionGoesThroughTheFunctionWriter) {
  ASSERT_EQ(PrgStoreProgramText("main", "g", kPrgStoreFunctionAlt, "x^2", "x"), 0);
  uint8_t type = 0;
  const auto data = Bytes("main", "g", &type);
  EXPECT_EQ(type, 72);
  EXPECT_EQ(Word(data, 8), 3u);
  EXPECT_FALSE(McsFindVariable("@APLWORK", "g") == kMcsOk);
}

TEST_F(PrgStoreTest, TextsLargerThanMemoryFailBeforeAnythingIsDeleted) {
  WriteSource("main", "big", "1", "");
  const auto before = Bytes("main", "big");
  // Exceeds the free memory by 100 bytes whatever the store holds; each kind must refuse it both
  // as a body and as a parameter list.
  const std::string huge(FreeBytes() + 100, 'a');
  for (int kind : {kPrgStoreProgram, kPrgStoreText, kPrgStoreFunction}) {
    EXPECT_EQ(PrgStoreProgramText("main", "big", kind, huge.c_str(), ""), 4) << kind;
    EXPECT_EQ(PrgStoreProgramText("main", "big", kind, "1", huge.c_str()), 4) << kind;
    EXPECT_EQ(Bytes("main", "big"), before) << kind;
  }
}

TEST_F(PrgStoreTest, AFailedRealRunKeepsTheOldVariable) {
  ASSERT_EQ(PrgStoreProgramText("main", "prog", kPrgStoreProgram, "1+2", ""), 0);
  const auto before = Bytes("main", "prog");
  int out = 0;
  const char body[] = "Next";
  // Calling the writer directly skips the trial run that PrgStoreProgramText makes first, so the
  // error from a Next without its For arises while the real variable is being replaced. The size
  // passed includes the terminator.
  EXPECT_NE(PrgCreateProgramVariable("main", "prog", kPrgStoreProgram, 71, 1, body, nullptr, sizeof body, 0, &out), 0);
  EXPECT_EQ(Bytes("main", "prog"), before);
  EXPECT_FALSE(McsFindVariable("main", kPrgKeptName) == kMcsOk);
  // And a good replacement leaves no kept copy behind.
  ASSERT_EQ(PrgStoreProgramText("main", "prog", kPrgStoreProgram, "3+4", ""), 0);
  EXPECT_NE(Bytes("main", "prog"), before);
  EXPECT_FALSE(McsFindVariable("main", kPrgKeptName) == kMcsOk);
}

TEST_F(PrgStoreTest, RoomIsCountedWithTheReplacedVariable) {
  const uint32_t free = FreeBytes();
  // needed = (L + 26) & ~3 = free + 4
  const uint64_t length = uint64_t{free} + 4 - 26;
  EXPECT_EQ(PrgCheckRoom(length, 0), 1);
  EXPECT_EQ(PrgCheckRoom(length - 4, 0), 0);
  EXPECT_EQ(PrgCheckRoom(length + 20, 1), 1);
  EXPECT_EQ(PrgCheckRoom(length + 16, 1), 0);
}

TEST_F(PrgStoreTest, SourceByteOperationsRefuseWhatIsNotTheirs) {
  const uint8_t number[12] = {};
  ASSERT_EQ(McsWriteVariable("main", "num", 1, 12, number), kMcsOk);
  EXPECT_EQ(PrgInsertSourceBytes("main", "num", 0, 1, "a"), 0x33);
  EXPECT_EQ(PrgRemoveSourceBytes("main", "num", 0, 1), 0x33);
  ASSERT_EQ(PrgStoreProgramText("main", "t", kPrgStoreText, "ab", ""), 0);  // P = 5
  // With P = 5 the valid offsets are 0 to 4, so 5 is already outside.
  EXPECT_EQ(PrgInsertSourceBytes("main", "t", 5, 1, "x"), 0x90);
  EXPECT_EQ(PrgRemoveSourceBytes("main", "t", 5, 1), 0x90);
  // Four bytes from offset 1 would take the end byte at offset 4 as well, which is refused; three
  // bytes stop just before it.
  EXPECT_EQ(PrgRemoveSourceBytes("main", "t", 1, 4), 0x17);
  EXPECT_EQ(PrgInsertSourceBytes("main", "t", 0, 0, nullptr), 0);
  ASSERT_EQ(PrgRemoveSourceBytes("main", "t", 1, 3), 0);  // "\0" "ab" "\0" -> "\0" then 0xFF
  const auto data = Bytes("main", "t");
  EXPECT_EQ(Word(data, 0), 2u);
  EXPECT_EQ(data.size(), 16u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[12]), 4), std::string("\0\xFF\x11\x11", 4));
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST_F(PrgStoreTest, RandomTextsEitherStoreWholeOrLeaveTheTargetAlone) {
  // The fixed seed makes each run produce the same texts, so a reported step can be reproduced.
  std::mt19937 random(153);
  // Besides whole statements the pieces hold fragments that break the syntax, a lone first byte of
  // a control word token, and 0xFF, the value that also ends the text part.
  const std::string pieces[] = {"1+2", ":", "\r", "If ", "Then ", "IfEnd", "For 1" + kArrow + "i To 3", "Next",
                                "\"txt\"", "\xEC\x41", "\xEE\x10", "\xE8", "x", "(", ")", ",", " ", "Lbl 1",
                                "Goto 1", "\xFF"};
  ASSERT_EQ(PrgStoreProgramText("main", "t", kPrgStoreProgram, "0", ""), 0);
  int stored = 0, failures = 0;
  for (int step = 0; step < 300; ++step) {
    std::string body, parameters;
    const int n = static_cast<int>(random() % 12);
    for (int i = 0; i < n; ++i) body += pieces[random() % std::size(pieces)];
    if (random() % 3 == 0) parameters = random() % 2 ? "a,b" : "x";
    const int kind = static_cast<int>(random() % 6);
    SysSetMultiStatementFunctionsAllowed(static_cast<uint8_t>(random() % 2));
    const auto before = Bytes("main", "t");
    const int code = PrgStoreProgramText("main", "t", kind, body.c_str(), parameters.c_str());
    // Holds after success and failure alike: no kept copy may survive the call.
    ASSERT_FALSE(McsFindVariable("main", kPrgKeptName) == kMcsOk) << step;
    if (code != 0) {
      // A single-expression function may leave what the function writer left.
      ++failures;
      if (!(kind == 3 || kind == 4)) {
        ASSERT_EQ(Bytes("main", "t"), before) << step << " code " << code;
      }
      continue;
    }
    ++stored;
    const auto after = Bytes("main", "t");
    ASSERT_FALSE(after.empty()) << step;
    ASSERT_EQ(after.size() % 4, 0u) << step;
    const uint32_t p = Word(after, 0), converted = Word(after, 4);
    // The sum is made in 64 bits so that a corrupt length cannot wrap around and pass.
    ASSERT_LE(uint64_t{p} + converted + 12, after.size()) << step;
    if (kind == kPrgStoreText || kind == kPrgStoreProgram || kind > 4) {
      const char* text = nullptr;
      const char* end = nullptr;
      int found = -1;
      ASSERT_EQ(PrgFindText("main", "t", &text, &end, &found), 0) << step;
      if (!body.empty()) {
        ASSERT_EQ(std::string(end), body) << step;
      }
    }
  }
  // Both outcomes must be frequent, or the loop would have exercised only one side of the rule.
  EXPECT_GT(stored, 30);
  EXPECT_GT(failures, 30);
}

}}  // namespace
