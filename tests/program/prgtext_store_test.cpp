// Program and function variables converted in a real store: control words
// compiled with resolved jump offsets, failures, bad variables, and the
// function writers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "numtext/prgtext.h"
#include "program_store_fixture.h"
#include "storage/mcs_variable.h"

namespace { inline namespace TLX_UNITY_ID {

const std::string kArrow = "\xEE\x0F";

std::string Tok(uint16_t token) { return {static_cast<char>(token >> 8), static_cast<char>(token & 0xFF)}; }

class PrgTokenizeTest : public ProgramStoreTest {
 protected:
  Converted Convert(const std::string& body, const std::string& parameters = "", int expected = 0) {
    WriteSource("main", "prog", body, parameters);
    int unchanged = -1;
    EXPECT_EQ(PrgTokenizeVariable("main", "prog", &unchanged), expected);
    EXPECT_EQ(unchanged, expected == 0 ? 0 : 1);
    Converted c;
    c.data = Bytes("main", "prog");
    c.p = Word(c.data, 0);
    const uint32_t converted = Word(c.data, 4);
    c.end = c.p + 12 + converted;
    EXPECT_LE(c.end, c.data.size());
    EXPECT_LT(c.data.size() - c.end, 4u) << "the surplus after the converted text is removed";
    c.body = c.p + 12 + static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(&c.data[c.p + 12]))) + 1;
    return c;
  }

  static uint16_t At(const Converted& c, uint32_t offset) {
    const uint8_t b = c.data[offset];
    return b < 0x80 ? b : static_cast<uint16_t>(b << 8 | c.data[offset + 1]);
  }
};

TEST_F(PrgTokenizeTest, ForLoopCompilesWithItsOffsets) {
  const Converted c = Convert("For 1" + kArrow + "i To 10\ri+1\rNext");
  const std::string expected = Tok(0xE809) + Tok(0xE814) + " 1" + Tok(0xE009) + "i " + Tok(0xE805) + "i" +
                               std::string(1, '\0') + Tok(0xE81D) + " 10" + Tok(0xE803) + "????" +
                               std::string(1, '\0') + "i+1" + std::string(1, '\0') + Tok(0xE804) + "????" +
                               Tok(0xE81A) + std::string(1, '\0');
  ASSERT_EQ(c.end - c.body, expected.size());
  const std::string got(reinterpret_cast<const char*>(&c.data[c.body]), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] != '?') {
      EXPECT_EQ(got[i], expected[i]) << "byte " << i;
    }
  }
  const uint32_t forTest = c.body + static_cast<uint32_t>(expected.find(Tok(0xE805)));
  const uint32_t next = c.body + static_cast<uint32_t>(expected.find(Tok(0xE81A)));
  const auto jumps = Jumps(c);
  ASSERT_EQ(jumps.size(), 2u);
  EXPECT_EQ(jumps[0], std::make_pair(uint16_t{0xE803}, next));
  EXPECT_EQ(jumps[1], std::make_pair(uint16_t{0xE804}, forTest));
  // The parameter list (empty) precedes the statements, and the source stays.
  EXPECT_EQ(c.data[c.p + 12], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c.data[13])), "For 1" + kArrow + "i To 10\ri+1\rNext");
}

const char* const kEveryWord[] = {
    "0\xEE\x0F" "a", "Lbl top", "If a=1", "Then", "1\xEE\x0F" "b", "ElseIf a=2", "Then", "2\xEE\x0F" "b", "Else",
    "3\xEE\x0F" "b", "IfEnd", "For 1\xEE\x0Fi To 3 Step 1", "If i=2", "Then", "Skip", "IfEnd", "Break", "Next",
    "While a<3", "a+1\xEE\x0F" "a", "WhileEnd", "Do", "a-1\xEE\x0F" "a", "LpWhile a>0", "Switch a", "Case 1", "Break",
    "Case 2", "b+1\xEE\x0F" "b", "Default", "0\xEE\x0F" "b", "SwitchEnd", "Goto top",
};

std::string Join(std::vector<std::string> statements) {
  std::string text;
  for (const auto& s : statements) text += (text.empty() ? "" : "\r") + s;
  return text;
}

std::vector<std::string> EveryWord() { return {std::begin(kEveryWord), std::end(kEveryWord)}; }

TEST_F(PrgTokenizeTest, EveryControlWordJumpsWhereItsLabelSays) {
  const Converted c = Convert(Join(EveryWord()), "x,y");
  EXPECT_STREQ(reinterpret_cast<const char*>(&c.data[c.p + 12]), "x,y");
  // In order of appearance: the jump and the token at its target.
  const std::pair<uint16_t, uint16_t> expected[] = {
      {0xE803, 0xE801},  // If false: the condition of ElseIf
      {0xE804, 0xE817},  // end of the Then branch: IfEnd
      {0xE803, 0xE812},  // ElseIf false: Else
      {0xE804, 0xE817},  // end of the ElseIf branch: IfEnd
      {0xE803, 0xE81A},  // For test fails: Next
      {0xE803, 0xE817},  // If i=2 false: IfEnd
      {0xE804, 0xE805},  // Skip: the loop test
      {0xE804, 0xE81A},  // Break: Next
      {0xE804, 0xE805},  // Next: the loop test
      {0xE803, 0xE81F},  // While false: WhileEnd
      {0xE804, 0xE801},  // WhileEnd: the While condition
      {0xE802, 0xE811},  // LpWhile true: Do
      {0xE804, 0xE808},  // Switch: the first Case test
      {0xE804, 0x0000},  // fall-through into the body of Case 1
      {0xE803, 0xE808},  // Case 1 fails: the Case 2 test
      {0xE804, 0xE80A},  // Break: the end of the Switch
      {0xE804, 0x0000},  // fall-through into the body of Case 2
      {0xE803, 0xE822},  // Case 2 fails: Default
      {0xE804, 0xE818},  // Goto top: Lbl
  };
  const auto jumps = Jumps(c);
  ASSERT_EQ(jumps.size(), std::size(expected));
  for (size_t i = 0; i < jumps.size(); ++i) {
    EXPECT_EQ(jumps[i].first, expected[i].first) << "jump " << i;
    ASSERT_LT(jumps[i].second, c.end) << "jump " << i;
    EXPECT_EQ(At(c, jumps[i].second), expected[i].second) << "jump " << i;
    if (expected[i].second == 0) {  // a Case body starts right after its failing test
      EXPECT_EQ(At(c, jumps[i].second - 6), 0xE803) << "jump " << i;
    }
  }
}

TEST_F(PrgTokenizeTest, StructureErrors) {
  auto with = [](int at, std::vector<std::string> inserted) {
    std::vector<std::string> s = EveryWord();
    s.insert(s.begin() + at, inserted.begin(), inserted.end());
    return Join(s);
  };
  const struct {
    std::string text;
    int code;
  } cases[] = {
      {with(26, {"Switch b", "Case 1", "SwitchEnd"}), 2},  // a Switch inside the Switch
      {with(1, {"Break"}), 2},                             // Break outside any loop or Switch
      {with(1, {"Skip"}), 2},
      {with(1, {"Goto nowhere"}), 5},
      {with(1, {"WhileEnd"}), 2},
      {with(1, {"For 1 To 3"}), 2},                        // To without a store arrow
      {with(1, {"If a" + kArrow + "b"}), 2},               // a store arrow beside a control word
      {with(1, {"Lbl x y"}), 38},
      {with(1, {"If 1"}), 2},                              // left open at the end
      {"If 1\rFor 1" + kArrow + "i To 2\rNext", 2},         // For inside an If header
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Converted converted = Convert(c.text, "", c.code);
    // The converted length is recorded and nothing lies past it.
    EXPECT_GT(Word(converted.data, 4), 0u);
  }
}

TEST_F(PrgTokenizeTest, OpenStructuresBeyondTheStackAreRefused) {
  std::vector<std::string> s;
  for (int i = 0; i < 301; ++i) s.push_back("While 1");
  Convert(Join(s), "", 7);
}

// Of two Lbl with one name the first defined wins, on every run.
TEST_F(PrgTokenizeTest, DuplicateLabelsResolveToTheFirst) {
  const Converted c = Convert("Lbl a\r1\rLbl a\r2\rGoto a");
  const auto jumps = Jumps(c);
  ASSERT_EQ(jumps.size(), 1u);
  EXPECT_EQ(At(c, jumps[0].second), 0xE818);
  EXPECT_EQ(jumps[0].second, c.body);
}

TEST_F(PrgTokenizeTest, ParameterErrorsChangeNothing) {
  WriteSource("main", "prog", "1", "a,sin");
  const auto before = Bytes("main", "prog");
  int unchanged = -1;
  EXPECT_EQ(PrgTokenizeVariable("main", "prog", &unchanged), 35);
  EXPECT_EQ(Bytes("main", "prog"), before);
}

TEST_F(PrgTokenizeTest, MissingOrWrongVariables) {
  int unchanged = -1;
  EXPECT_EQ(PrgTokenizeVariable("main", "none", &unchanged), 4);
  const uint8_t number[12] = {};
  ASSERT_EQ(McsWriteVariable("main", "num", 1, 12, number), kMcsOk);
  EXPECT_EQ(PrgTokenizeVariable("main", "num", &unchanged), 32);
}

// Variables loaded from files: a header that claims more than the data hold.
TEST_F(PrgTokenizeTest, BadVariablesAreRefusedUntouched) {
  const struct {
    const char* what;
    uint32_t p, converted;
    std::string text;
  } cases[] = {
      {"P past the data", 64, 0, std::string("x\0y\0\xFF\x11\x11\x11", 8)},
      {"no parameter terminator", 8, 0, "abcdefgh"},
      {"no program terminator", 8, 0, std::string("a\0bcdefg", 8)},
      {"converted length past the end", 5, 40, std::string("\0y\0\xFF\x11\x11\x11\x11", 8)},
      {"shorter than a header", 0, 0, ""},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> data(12 + c.text.size());
    const uint32_t field = 1;
    std::memcpy(&data[0], &c.p, 4);
    std::memcpy(&data[4], &c.converted, 4);
    std::memcpy(&data[8], &field, 4);
    std::memcpy(&data[12], c.text.data(), c.text.size());
    const uint32_t size = c.text.empty() ? 8 : static_cast<uint32_t>(data.size());
    ASSERT_EQ(McsWriteVariable("main", "bad", 71, size, data.data()), kMcsOk);
    const auto before = Bytes("main", "bad");
    int unchanged = -1;
    EXPECT_EQ(PrgTokenizeVariable("main", "bad", &unchanged), 32) << c.what;
    EXPECT_EQ(Bytes("main", "bad"), before) << c.what;
    const char* text = nullptr;
    const char* end = nullptr;
    int kind = -1;
    if (c.text.empty()) {
      EXPECT_EQ(PrgFindText("main", "bad", &text, &end, &kind), 32) << c.what;
    }
    McsDeleteVariable("main", "bad");
  }
}

TEST_F(PrgTokenizeTest, FindTextOfAProgram) {
  WriteSource("main", "prog", "1+2", "", 71, 2);
  const char* text = nullptr;
  const char* end = nullptr;
  int kind = -1;
  ASSERT_EQ(PrgFindText("main", "prog", &text, &end, &kind), 0);
  EXPECT_EQ(kind, kPrgTextFunctionProgram);
  EXPECT_STREQ(text, "");
  EXPECT_STREQ(end, "1+2");
  EXPECT_EQ(PrgFindText("main", "none", &text, &end, &kind), 4);
}

class PrgFunctionTest : public ProgramStoreTest {
 protected:
  void Check(const char* name, uint32_t field12, int size) {
    uint8_t type = 0;
    const auto data = Bytes("main", name, &type);
    ASSERT_EQ(type, 72);
    EXPECT_EQ(Word(data, 0), 0u);
    EXPECT_EQ(Word(data, 8), 3u);
    EXPECT_EQ(Word(data, 12), field12);
    uint32_t value = 0;
    EXPECT_EQ(PrgGetField8("main", name, &value), 0);
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(PrgGetField12("main", name, &value), 0);
    EXPECT_EQ(value, field12);
    const char* text = nullptr;
    const char* end = nullptr;
    int kind = -1;
    ASSERT_EQ(PrgFindText("main", name, &text, &end, &kind), 0);
    EXPECT_EQ(kind, kPrgTextFunction);
    EXPECT_STREQ(text, "x");
    char out[kTokBufferSize];
    int length = 0;
    ASSERT_EQ(PrgDetokenize(end, out, &length), 0);
    EXPECT_STREQ(out, "x+1");
    EXPECT_EQ(static_cast<int>(16 + std::strlen(text) + 1 + std::strlen(end) + 1), size);
    uint32_t bodySize = 0, bodyLength = 0;
    ASSERT_EQ(PrgGetBodyLength("main", name, &bodySize, &bodyLength), 0);
    EXPECT_EQ(bodySize, 18u);
    EXPECT_EQ(bodyLength, std::strlen(end) + 1);
  }
};

TEST_F(PrgFunctionTest, TextToFunctionWritesAFunctionVariable) {
  int size = -1;
  ASSERT_EQ(PrgTextToFunction("main", "f", "x+1", "x", 5, &size), 0);
  EXPECT_EQ(size, 4 + 1 + 17);
  Check("f", 5, size);
  // A control word is no expression; nothing is written.
  EXPECT_EQ(PrgTextToFunction("main", "g", "If x", "x", 5, &size), 41);
  EXPECT_EQ(size, 0);
  EXPECT_TRUE(Bytes("main", "g").empty());
}

TEST_F(PrgFunctionTest, TextToGraphFuncKeepsItsValue) {
  int size = -1;
  ASSERT_EQ(PrgTextToGraphFunc("main", "gf", "x+1", "x", 0x1234, &size), 0);
  Check("gf", 0x1234, size);
  EXPECT_EQ(PrgSetField12("main", "gf", 7), 0);
  uint32_t value = 0;
  EXPECT_EQ(PrgGetField12("main", "gf", &value), 0);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(PrgGetField12("main", "none", &value), 4);
  EXPECT_EQ(PrgSetField12("main", "none", 1), 4);
}

// A function replaces a function of the same name; a write that fails keeps
// the variable that was there.
TEST_F(PrgFunctionTest, ReplacesAndKeepsOnFailure) {
  int size = 0;
  ASSERT_EQ(PrgTextToFunction("main", "f", "x+2", "x", 1, &size), 0);
  ASSERT_EQ(PrgTextToFunction("main", "f", "x+1", "x", 5, &size), 0);
  Check("f", 5, size);
  const auto before = Bytes("main", "f");
  EXPECT_EQ(PrgTextToFunction("main", "f", "x+1", "x,sin", 5, &size), 35);
  EXPECT_EQ(Bytes("main", "f"), before);
  EXPECT_TRUE(Bytes("@APLWORK", "prg_k1").empty());
}

}}  // namespace
