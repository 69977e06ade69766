// Entry text evaluated to a number through the engine, and entry text to and from token
// form: result codes, the error value left after every failure, and long or broken texts.
#include "apps/graph/entry_text.h"

#include <gtest/gtest.h>

#include <string>

#include "app/startup/startup.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_settings.h"
#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/number_text.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/field_services.h"
#include "ui/mb_string.h"

namespace { inline namespace TLX_UNITY_ID {

// The engine, the store, the flags and the number backend are global, so each test starts from a
// formatted, empty store and a reset engine, and TearDown puts them back.
class EntryTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    McsResetStore();
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on an
    // unformatted store.
    ASSERT_EQ(McsFormat(), kMcsOk);
    StupResetState();
    StupResetFlags();
    SysResetState();
    CasResetEngineForTest();
    BcdResetBackend();
    InstallHandheldSoftware();
  }
  void TearDown() override {
    // A test may have replaced the evaluator and then stopped at a failed ASSERT; null restores
    // the engine's own, so the next test is not affected.
    EntrySetTextEvaluator(nullptr);
    // Checked before the engine is reset, so that it measures what the test itself left open.
    EXPECT_EQ(CasTryDepth(), 0) << "no engine catch level is left open";
    CasResetEngineForTest();
    SysResetState();
    StupResetState();
    McsResetStore();
  }
  // The number's standard text.
  static std::string Shown(const DecimalNumber& d) {
    char text[64] = {};
    BcdToTextStandard(&d, text);
    return text;
  }
  // Both parts count: the number has to be of the error class and also carry the code
  // kEntryErrorValue.
  static bool IsErrorValue3(const DecimalNumber& d) {
    return BcdClassify(&d) == kDecimalError && BcdGetError(&d) == kEntryErrorValue;
  }
};

constexpr char kSqrt[] = "\xEE\x50";
constexpr char kInfinity[] = "\xEE\x05";
constexpr char kTrue[] = "TRUE";

// One entry text with the outcome expected of it. value is read only when code is 0 and is null in
// the failing cases.
struct EntryCase {
  std::string text;
  int requireReal;
  int code;
  const char* value;  // the standard text on success
};

TEST_F(EntryTextTest, CodesOfTheEntryKinds) {
  const EntryCase cases[] = {
      {"1/3", 1, 0, "0.333333333333333"},
      {"2^10", 1, 0, "1024"},
      {std::string(kSqrt) + "(-1)", 1, kEntryNonReal, nullptr},
      {std::string(kSqrt) + "(-1)", 0, kEntryNonReal, nullptr},
      {"{1,2}", 1, kEntryWrongType, nullptr},
      {"[[1,2]]", 0, kEntryWrongType, nullptr},
      {"abc", 1, kEntryWrongType, nullptr},
      {"\"text\"", 0, kEntryWrongType, nullptr},
      {"1/0", 1, kEntryWrongType, nullptr},  // undefined: no finite value
      {"10^(10^5)", 1, 15, nullptr},         // the engine's own code: "Overflow"
      {"1+", 1, kEntrySyntax, nullptr},
      {"If", 1, kEntrySyntax, nullptr},
  };
  for (const EntryCase& c : cases) {
    DecimalNumber out;
    // A valid number beforehand, so that a failure that leaves the output untouched is caught: 77
    // would still be there instead of the error value.
    BcdFromInt(77, &out);
    EXPECT_EQ(EvalTextToNumber(c.text.c_str(), &out, c.requireReal), c.code) << c.text;
    if (c.code == 0) {
      EXPECT_EQ(Shown(out), c.value) << c.text;
    } else {
      EXPECT_TRUE(IsErrorValue3(out)) << c.text << ": " << Shown(out);
    }
  }
}

TEST_F(EntryTextTest, TruthAndInfinityAreNumbersOnlyWhenNoRealIsRequired) {
  for (const std::string& text : {std::string(kTrue), std::string(kInfinity), "-" + std::string(kInfinity)}) {
    DecimalNumber out;
    // The same text is refused when a real is required and accepted when not. In the second case
    // the result is neither finite nor an error, so callers passing 0 must be ready for a number
    // they cannot calculate with.
    EXPECT_EQ(EvalTextToNumber(text.c_str(), &out, 1), kEntryWrongType) << text;
    EXPECT_TRUE(IsErrorValue3(out)) << text;
    EXPECT_EQ(EvalTextToNumber(text.c_str(), &out, 0), 0) << text;
    EXPECT_NE(BcdClassify(&out), kDecimalFinite) << text;
    EXPECT_NE(BcdClassify(&out), kDecimalError) << text;
  }
}

// The engine answers a result kind it refuses with neither a number nor an error: that is
// no number either, or a caller without a range check would store the error value.
int RefusedKind(const char*, ComplexDecimal* z, uint8_t** tree, int16_t* code, bool) {
  // A plausible 5 is left in the result while the error code stays 0. Only the returned kind, 2,
  // says that this is no number, so a caller that looks at the code alone would accept the 5.
  BcdFromInt(5, &z->re);
  *tree = nullptr;
  *code = 0;
  return 2;
}

TEST_F(EntryTextTest, AResultKindTheEngineRefusesIsNoNumber) {
  // Installing an evaluator returns the one it replaces, which is kept here to check below that
  // null brings it back.
  const EntryTextEvaluator engine = EntrySetTextEvaluator(RefusedKind);
  DecimalNumber out;
  BcdFromInt(7, &out);
  EXPECT_EQ(EvalTextToNumber("1", &out, 0), kEntryWrongType);
  EXPECT_TRUE(IsErrorValue3(out));
  EXPECT_EQ(EvalTextToNumber("1", &out, 1), kEntryWrongType);
  EntrySetTextEvaluator(nullptr);
  // The call returns what was installed just before, so equality proves the restore; it also
  // installs the engine's evaluator once more.
  EXPECT_EQ(EntrySetTextEvaluator(engine), engine) << "null put the engine's back";
  EXPECT_EQ(EvalTextToNumber("1", &out, 0), 0);
}

TEST_F(EntryTextTest, ComplexModeStillRefusesAnImaginaryPart) {
  CasSetComplexFormat(2);
  DecimalNumber out;
  // Complex format 2 lets the engine work out the root, but the result still has an imaginary part
  // and a number field cannot hold it. The root of 4 is real and passes in the same mode.
  EXPECT_EQ(EvalTextToNumber((std::string(kSqrt) + "(-4)").c_str(), &out, 0), kEntryNonReal);
  EXPECT_TRUE(IsErrorValue3(out));
  EXPECT_EQ(EvalTextToNumber((std::string(kSqrt) + "(4)").c_str(), &out, 1), 0);
  EXPECT_EQ(Shown(out), "2");
}

TEST_F(EntryTextTest, TheFieldsReadNumbersThroughIt) {
  DecimalNumber out;
  // Goes through the field services instead of calling the evaluator directly; codes and error
  // value must be the same as there.
  EXPECT_EQ(FieldEvalTextToNumber("1/4", &out, 1), 0);
  EXPECT_EQ(Shown(out), "0.25");
  EXPECT_EQ(FieldEvalTextToNumber("x", &out, 1), kEntryWrongType) << "a name without a value";
  EXPECT_TRUE(IsErrorValue3(out));
}

TEST_F(EntryTextTest, BrokenAndOverlongTextsGiveACodeAndTheErrorValue) {
  // Correct syntax that is merely too long: 1 followed by 10000 times "+1" makes 20001 bytes, and
  // the sum would be only 10001. It fails because of its length, not its value.
  const std::string longSum = [] {
    std::string s = "1";
    while (s.size() < 20000) s += "+1";
    return s;
  }();
  const std::string cases[] = {
      "",
      std::string("1+\xEE"),          // a lead byte before the terminator
      std::string("\xE0"),
      std::string(16000, '('),
      longSum,
      std::string(40000, '9'),
  };
  for (const std::string& text : cases) {
    DecimalNumber out;
    const int code = EvalTextToNumber(text.c_str(), &out, 1);
    EXPECT_NE(code, 0) << text.size();
    EXPECT_TRUE(IsErrorValue3(out)) << text.size();
    // Each failure must close the catch levels it opened; otherwise they would add up from one
    // text to the next.
    EXPECT_EQ(CasTryDepth(), 0);
  }
  DecimalNumber out;
  EXPECT_NE(EvalTextToNumber(nullptr, &out, 0), 0);
  EXPECT_TRUE(IsErrorValue3(out));
}

TEST_F(EntryTextTest, TokenFormAndBack) {
  MbString tokens;
  // Starts at -1, so that the 0 expected below must have been written by the call.
  int error = -1;
  TokenTextString(&tokens, MbString("sin(x)+2"), &error);
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(tokens.IsEmpty());
  EXPECT_NE(std::string(tokens.Text()), "sin(x)+2") << "sin( is a token";
  MbString back;
  DetokenTextString(&back, tokens.Text());
  EXPECT_STREQ(back.Text(), "sin(x)+2");

  // An empty text is no error: it gives an empty token text and code 0.
  TokenTextString(&tokens, MbString(""), &error);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(tokens.IsEmpty());
  DetokenTextString(&back, nullptr);
  EXPECT_TRUE(back.IsEmpty());
  DetokenTextString(&back, "");
  EXPECT_TRUE(back.IsEmpty());
}

TEST_F(EntryTextTest, TextsThatDoNotTokeniseGiveAnEmptyTextAndTheCode) {
  for (const std::string& text : {std::string("If x"), std::string(20000, '(') + "1"}) {
    // The old content must be gone after a failure, so that a caller that ignores the code does
    // not go on with a stale text.
    MbString tokens("stale");
    int error = 0;
    TokenTextString(&tokens, MbString(text.c_str()), &error);
    EXPECT_NE(error, 0) << text.substr(0, 8);
    EXPECT_TRUE(tokens.IsEmpty());
    // The error pointer is optional; without it the empty text is the only sign of the failure.
    TokenTextString(&tokens, MbString(text.c_str()), nullptr);
    EXPECT_TRUE(tokens.IsEmpty());
  }
}

TEST_F(EntryTextTest, TokenTextsThatDoNotExpandGiveAnEmptyText) {
  // Every sin( expands to four bytes: far past the work buffer.
  std::string tokens;
  MbString sin;
  int error = 0;
  TokenTextString(&sin, MbString("sin("), &error);
  // An ASSERT, because the loop below appends this token until 20000 bytes are reached and would
  // never end with an empty one.
  ASSERT_EQ(error, 0);
  while (tokens.size() < 20000) tokens += sin.Text();
  MbString back("stale");
  DetokenTextString(&back, tokens.c_str());
  EXPECT_TRUE(back.IsEmpty());
  // A lone lead byte with only the terminator after it: the result must not be two bytes long, as
  // if the terminator had been taken for its second byte.
  DetokenTextString(&back, "\xE0");
  EXPECT_NE(back.ByteLength(), 2);
}

}}  // namespace
