// The statistics commands' argument readers and the program position slot.
#include "program/prg_stat_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cas/core/app_store.h"
#include "program/prg_arguments.h"
#include "program/prg_position.h"
#include "program/prg_run.h"
#include "program/prg_run_state.h"
#include "program_store_fixture.h"
#include "storage/mcs_check.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

// These tests call the argument readers directly on statement text instead of running whole
// programs. Each reader takes the address of a text pointer and returns 0 or an error code, while
// values, kinds and flags come back through out-parameters. Variables that the texts name are
// stored first, by StoreList and StoreNumber or directly, in the store that the fixture sets up
// for each test. The string built here must outlive the pointer into it, so callers keep it in a
// local. The last test covers the slot that keeps a program position valid while stored data
// moves.
std::string Statement(const std::string& text) { return text + '\0'; }

class PrgStatArgsTest : public ProgramStoreTest {
 protected:
  void SetUp() override {
    ProgramStoreTest::SetUp();
    PrgResetRunState();
    buffer_.assign(kPrgResultBufferSize, 0);
    // The value 1+2i stands ready as "cz" for every test; the real-only readers must refuse it
    // with 16.
    ComplexDecimal z{DecimalNumber(1), DecimalNumber(2)};
    ASSERT_EQ(McsWriteVariable("main", "cz", 2, sizeof z, &z), kMcsOk);
    StupSetFlag(3, 2);  // complex format, so a complex value reaches the readers
  }
  void TearDown() override {
    // Flags go back before the base teardown, so the complex format set above does not leak into
    // other tests.
    StupResetFlags();
    ProgramStoreTest::TearDown();
  }
  // A list variable from the value of text (as "{1,2}").
  void StoreList(const char* folder, const char* name, const std::string& text) {
    // The text is evaluated into buffer_ and stored from there, so a call overwrites whatever an
    // earlier reader left in that buffer.
    const std::string s = Statement(text);
    const char* p = s.c_str();
    ComplexDecimal z{};
    int kind = 0;
    uint8_t flags = 0;
    ASSERT_EQ(PrgEvalArgument(&p, &z, buffer_.data(), &kind, &flags, 0), 0);
    ASSERT_EQ(kind, kPrgValueList);
    ASSERT_EQ(CasApiStoreListVar(folder, name, buffer_.data(), false), 0);
  }
  static void StoreNumber(const char* name, const DecimalNumber& value) {
    ASSERT_EQ(McsWriteVariable("main", name, 1, sizeof value, &value), kMcsOk);
  }
  std::vector<uint8_t> buffer_;
};

TEST_F(PrgStatArgsTest, RealArgumentsStopAtCountOrStatementEnd) {
  PrgArgSlot values[5] = {};
  int kinds[5] = {};
  std::string s = Statement("1,2,3");
  const char* p = s.c_str();
  // With a count of 2 the third value is left over, which gives 8, yet the first two are already
  // written. In the other direction "7" with a count of 2 is accepted: fewer arguments than the
  // count are no error here.
  EXPECT_EQ(PrgReadRealArgs(&p, 2, values, kinds), 8);
  EXPECT_TRUE(values[1].re == DecimalNumber(2));
  s = Statement("7");
  p = s.c_str();
  EXPECT_EQ(PrgReadRealArgs(&p, 2, values, kinds), 0);
  EXPECT_TRUE(values[0].re == DecimalNumber(7));
  EXPECT_EQ(kinds[0], kPrgValueReal);

  // Each refusal of the finite-real check, and an empty position.
  DecimalNumber infinity;
  BcdSetPlusInfinity(&infinity);
  StoreNumber("inf", infinity);
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  StoreNumber("undef", undefined);
  DecimalNumber error;
  // An error value carries its own code, and the reader passes that on: "err" gives 28, while the
  // infinite and undefined values give 43.
  BcdSetError(28, &error);
  StoreNumber("err", error);
  const struct {
    const char* text;
    int code;
  } rows[] = {{"1,,2", 2}, {"inf", 43}, {"undef", 43}, {"err", 28}, {"cz", 16}, {"{1,2}", 43},
              {"\"a\"", 43}, {"1/2", 0}};
  for (const auto& row : rows) {
    s = Statement(row.text);
    p = s.c_str();
    EXPECT_EQ(PrgReadRealArgs(&p, 3, values, kinds), row.code) << row.text;
  }
}

TEST_F(PrgStatArgsTest, BoundedArgumentsTakeInfinityOnlyAtTheirBounds) {
  DecimalNumber minus;
  BcdSetMinusInfinity(&minus);
  StoreNumber("lo", minus);
  PrgArgSlot values[5] = {};
  int kinds[5] = {};
  // Positions 0 and 1 are listed as bounds. Minus infinity therefore passes at position 0 in
  // "lo,2,3" but gets 43 at position 2 in "1,2,lo".
  const int bounds[] = {0, 1, -1};
  std::string s = Statement("lo,2,3");
  const char* p = s.c_str();
  EXPECT_EQ(PrgReadBoundedArgs(&p, values, kinds, 3, true, bounds), 0);
  EXPECT_EQ(BcdClassify(&values[0].re), kDecimalMinusInfinity);
  s = Statement("1,2,lo");
  p = s.c_str();
  // Starting at -1 shows that the reader itself wrote the index, which counts from 0 and names the
  // refused position.
  int index = -1;
  EXPECT_EQ(PrgReadBoundedArgsCount(&p, values, kinds, 3, &index, true, bounds), 43);
  EXPECT_EQ(index, 2);
  // Without bounds given infinity is refused everywhere; one too many is 45,
  // a sixth position 8, bounds announced but missing 45 at once.
  s = Statement("lo");
  p = s.c_str();
  EXPECT_EQ(PrgReadBoundedArgs(&p, values, kinds, 1, false, bounds), 43);
  s = Statement("1,2,3");
  p = s.c_str();
  EXPECT_EQ(PrgReadBoundedArgs(&p, values, kinds, 2, false, nullptr), 45);
  s = Statement("1,2,3,4,5,6");
  p = s.c_str();
  EXPECT_EQ(PrgReadBoundedArgsCount(&p, values, kinds, 6, &index, false, nullptr), 8);
  EXPECT_EQ(index, 5);
  s = Statement("1");
  p = s.c_str();
  EXPECT_EQ(PrgReadBoundedArgs(&p, values, kinds, 1, true, nullptr), 45);
}

TEST_F(PrgStatArgsTest, ConditionAndTailTextsMatchExactly) {
  // The quotes belong to the text, so a bare > or C matches nothing. For both parsers 2 means no
  // match; a condition otherwise gives -1, 0 or 1, and so does a tail. Tail letters match in
  // either case, as "R" and "r" show.
  const struct {
    std::string text;
    int condition, tail;
  } rows[] = {
      {"\">\"", -1, 2},         {"\"\xEE\x11\"", 0, 2}, {"\"<\"", 1, 2}, {">", 2, 2},   {"\"<=\"", 2, 2},
      {"<=", 2, 2},             {"\"L\"", 2, -1},       {"\"c\"", 2, 0}, {"\"R\"", 2, 1}, {"\"r\"", 2, 1},
      {"C", 2, 2},              {"\"LL\"", 2, 2},       {"", 2, 2},
  };
  for (const auto& row : rows) {
    // The length is passed on its own, so the parsers get the text without relying on a
    // terminator.
    const int length = static_cast<int>(row.text.size());
    EXPECT_EQ(PrgParseTestCondition(row.text.data(), length), row.condition) << row.text;
    EXPECT_EQ(PrgParseTailSetting(row.text.data(), length), row.tail) << row.text;
  }
}

TEST_F(PrgStatArgsTest, FrequencyInTheListForm) {
  StoreList("main", "f", "{1,2,3}");
  StoreList("main", "g", "{1,2}");
  PrgArgSlot value{};
  PrgListName list{};
  uint8_t flags = 0;
  bool isList = true;
  // In this form a frequency is the number 1, nothing at all, or a list given by name. The number
  // 2 gives 16, and a list written out as a value gives 43.
  const struct {
    const char* text;
    int code;
    bool isList;
  } rows[] = {{"2", 16, false}, {"1", 0, false}, {"", 0, false}, {"f", 0, true}, {"nosuch", 65, false},
              {"{1,2}", 43, false}, {"cz", 16, false}};
  for (const auto& row : rows) {
    // The junk name makes a missing write visible: after "1" or an empty argument the name must
    // have been cleared, and after "f" it must have been replaced.
    std::memcpy(list.name, "junk", 5);
    const std::string s = Statement(row.text);
    const char* p = s.c_str();
    EXPECT_EQ(PrgReadFreqOrCount(&p, &value, &list, &flags, &isList, true), row.code) << row.text;
    if (row.code == 0) {
      EXPECT_EQ(isList, row.isList) << row.text;
      EXPECT_STREQ(list.name, row.isList ? "f" : "") << row.text;
    }
    // The temporary must be gone after refusals too, so this check stands outside the success
    // branch.
    EXPECT_NE(McsFindVariable("@APLWORK", "stmp"), kMcsOk) << row.text;
  }
  // The summary form wants a real that is there.
  const struct {
    // With the last argument false the rules change: 5 is accepted where the list form refused 2,
    // an empty argument is now error 2, and a list gives 32.
    const char* text;
    int code;
  } summary[] = {{"5", 0}, {"", 2}, {"cz", 16}, {"{1}", 32}};
  for (const auto& row : summary) {
    const std::string s = Statement(row.text);
    const char* p = s.c_str();
    EXPECT_EQ(PrgReadFreqOrCount(&p, &value, &list, &flags, &isList, false), row.code) << row.text;
  }
}

TEST_F(PrgStatArgsTest, NumberOrListByNameOrValue) {
  StoreList("main", "l", "{4,5}");
  StoreNumber("n", DecimalNumber(6));
  DecimalNumber infinity;
  BcdSetPlusInfinity(&infinity);
  StoreNumber("inf", infinity);
  PrgArgSlot value{};
  PrgListName list{};
  uint8_t flags = 0;
  int kind = 0;
  // Mode 2 wants the name of a list, so the number variable "n" gives 43. Mode 1 takes a number or
  // a list name, but still refuses a list written out as a value. Kind 10 is a list and 1 a real
  // number.
  const struct {
    const char* text;
    int mode;
    bool allowInfinity;
    int code, kind;
  } rows[] = {
      {"l", 2, false, 0, 10},  {"n", 2, false, 43, 1},     {"nosuch", 2, false, 65, 0}, {"l", 1, false, 0, 10},
      {"n", 1, false, 0, 1},   {"3", 1, false, 0, 1},      {"inf", 1, false, 43, 1},    {"inf", 1, true, 0, 1},
      {"", 1, false, 2, 0},    {"{1,2}", 1, false, 43, 0}, {"cz", 1, false, 16, 0},
  };
  for (const auto& row : rows) {
    const std::string s = Statement(row.text);
    const char* p = s.c_str();
    // Reset for each row so that a kind left by the row before cannot satisfy the check.
    kind = 0;
    EXPECT_EQ(PrgReadNumberOrList(&p, &value, buffer_.data(), &kind, &flags, row.mode, &list, row.allowInfinity),
              row.code)
        << row.text;
    if (row.code == 0) {
      EXPECT_EQ(kind, row.kind) << row.text;
    }
  }

  // A list in a local level is refused by name, as a value too.
  ASSERT_EQ(McsPushLocalFolder(), kMcsOk);
  // The folder name of the pushed level is made by the store, so it has to be asked for before a
  // list can be stored there.
  char local[9] = {};
  int level = 0;
  ASSERT_EQ(McsGetLocalFolderName(&level, local), kMcsOk);
  StoreList(local, "loc", "{1}");
  const std::string s = Statement("loc");
  for (int mode : {1, 2}) {
    const char* p = s.c_str();
    EXPECT_EQ(PrgReadNumberOrList(&p, &value, buffer_.data(), &kind, &flags, mode, &list, false), 38) << mode;
  }
  // Removes the pushed level, and "loc" with it, before the fixture is torn down.
  McsClearLocalFolders();
}

TEST_F(PrgStatArgsTest, OnOffAndLookups) {
  // The reader accepts the two token byte pairs and an empty argument, which means off. The
  // spelled word "On" and the number 1 are both refused with 2.
  const struct {
    std::string text;
    int code;
    bool on;
  } rows[] = {{"", 0, false}, {"\xE8\xB9", 0, true}, {"\xE8\xB8", 0, false}, {"On", 2, false}, {"1", 2, false}};
  for (const auto& row : rows) {
    const std::string s = Statement(row.text);
    const char* p = s.c_str();
    uint8_t flags = 0;
    // Starting from the opposite of the expected value makes a reader that forgets to write its
    // result fail.
    bool on = !row.on;
    EXPECT_EQ(PrgReadOnOff(&p, &flags, &on), row.code) << row.text;
    if (row.code == 0) {
      EXPECT_EQ(on, row.on) << row.text;
    }
  }
  StoreList("main", "l", "{1}");
  DecimalNumber value;
  int code = -1;
  // The return value and the code are separate answers: the kind found is 10, a list, while the
  // code 43 says that it gave no number.
  EXPECT_EQ(PrgLookupNumberOrList("main", "l", &value, &code), 10);
  EXPECT_EQ(code, 43);
  PrgLookupNumberOrList("main", "nosuch", &value, &code);
  EXPECT_EQ(code, 65);
  // A number variable too short to hold a number is not read past its end.
  const uint32_t word = 0;
  ASSERT_EQ(McsWriteVariable("main", "short", 1, 4, &word), kMcsOk);
  // The type still comes back as 1, and 14 reports that the four stored bytes do not make up a
  // number.
  EXPECT_EQ(PrgLookupNumberOrList("main", "short", &value, &code), 1);
  EXPECT_EQ(code, 14);
}

TEST_F(PrgStatArgsTest, PositionSlotFollowsMovedData) {
  WriteSource("main", "prog", "abc");
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(McsFindVariable("main", "prog", nullptr, nullptr, &data, &size), kMcsOk);
  // Any place within the variable's data will do, as the slot has to follow positions inside it.
  const char* at = reinterpret_cast<const char*>(data) + 13;
  // The byte is copied now, because the pointer may be stale once the data has moved.
  const char before = *at;
  // PrgRestorePosition fills the slot from a pointer, and PrgSavePosition reads the slot back into
  // the caller's pointer.
  PrgRestorePosition(at);
  const char* saved = nullptr;
  PrgSavePosition(&saved);
  EXPECT_EQ(saved, at);
  // A variable created in front of it moves the program's data.
  std::vector<uint8_t> big(4096, 0);
  // One successful write is enough. The second is tried only when the first fails, and either name
  // comes ahead of "main", "prog" in order.
  ASSERT_EQ(McsWriteVariable("aaa", "big", 5, static_cast<uint32_t>(big.size()), big.data()) == kMcsOk ||
                McsWriteVariable("main", "aaaa", 5, static_cast<uint32_t>(big.size()), big.data()) == kMcsOk,
            true);
  PrgSavePosition(&saved);
  ASSERT_NE(saved, nullptr);
  // The address may have changed, so the byte it points to is compared and not the pointer.
  EXPECT_EQ(*saved, before);
  // A position outside the main memory clears the slot.
  const std::string direct = Statement("1");
  PrgRestorePosition(direct.c_str());
  PrgSavePosition(&saved);
  EXPECT_EQ(saved, nullptr);
  ASSERT_NE(PrgPositionSlot(), nullptr);
  // The slot itself still exists; a zero in it stands for no position.
  EXPECT_EQ(static_cast<uint32_t>(*PrgPositionSlot()), 0u);
}

}}  // namespace
