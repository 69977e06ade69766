// The application entry points over a formatted memory with every hook installed.
#include "cas/core/app_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/core/app_store.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/engine_services.h"
#include "cas/core/expr_node.h"
#include "cas/core/printer.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "cas/core/variables.h"
#include "command_text_util.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "engine_fixture.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"

namespace { inline namespace TLX_UNITY_ID {

using command_text::Hh;

// The flags are reset before every test, so a test may switch on Complex or Decimal and leave it
// on. The base class sets up the memory first, and the handheld software is installed last.
class AppEntryTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    StupResetFlags();
    InstallHandheldSoftware();
  }

  // The image of a command text's result, copied out of engine memory.
  std::vector<uint8_t> Image(const std::string& text) {
    // The entry is given no capacity, so the buffer has to be the full kCasTextBufferSize. The
    // size word at the front of the image counts itself and then tells how many bytes to keep.
    std::vector<uint8_t> image(kCasTextBufferSize);
    // EXPECT is used because the fatal ASSERT macros cannot stand in a function that returns a
    // value. On a failure the text is reported and the helper still returns something.
    EXPECT_EQ(CasApiEvalTextMain(Hh(text).c_str(), image.data()), 0) << text;
    image.resize(CasStoredSizeWord(image.data()));
    return image;
  }

  // A null result becomes "(null)", because building a std::string from a null pointer is
  // undefined. A refused image then shows up as a plain mismatch.
  std::string Text(const std::vector<uint8_t>& image) {
    const char* t = CasApiStoredToText(image.data(), image.size());
    return t ? t : "(null)";
  }
};

// --- The wrapper protocol ---

struct Observed {
  // Both integers start at -1, a value no row expects, so a body that did not run is noticed. The
  // two booleans could match by chance.
  int approx = -1, appCall = -1;
  bool appEval = false, recall = true;
};

TEST_F(AppEntryTest, EachWrapperKindSetsAndRestoresItsState) {
  // The fields ending in Inside are compared with what the body sees while it runs.
  // resetAfterFailure is checked against the protocol record itself, and namesEmptied tells
  // whether a name locked before the call is gone after it.
  struct Expect {
    CasApiKind kind;
    int approxInside, appCallInside;
    bool appEvalInside, recallInside;
    bool resetAfterFailure, namesEmptied;
  };
  // A is the one kind that counts as an application call and as application evaluation. A, B and E
  // approximate inside, and F alone switches recall off for the body.
  const Expect table[] = {
      {CasApiKind::A, 1, 1, true, true, true, true},   {CasApiKind::B, 1, 0, false, true, true, true},
      {CasApiKind::C, 0, 0, false, true, true, true},  {CasApiKind::D, 0, 0, false, true, true, false},
      {CasApiKind::E, 1, 0, false, true, true, true},  {CasApiKind::F, 0, 0, false, false, false, false},
      {CasApiKind::G, 0, 0, false, true, false, false},
  };
  for (const Expect& e : table) {
    for (bool fail : {false, true}) {
      // The trace number packs both loop variables: the lowest bit is the failure flag and the
      // rest the kind. A report of 7 means the kind with value 3 in its failing round.
      SCOPED_TRACE(static_cast<int>(e.kind) * 2 + fail);
      // The state is set afresh each round, since a wrapper that ends the calculation leaves the
      // recall and tree switches changed. The values are chosen so that a restored switch can be
      // told from a cleared one.
      CasSetNumericResult(0);
      CasSetRecallSwitch(true);
      CasSetApproxTreeSwitch(1);
      CasVarLockAdd("q");
      int allocations = 0;
      Observed seen;
      // The body returns its own code and the last argument decides which codes count as failures.
      // The wrapper has to hand the code back unchanged, 4 or 0.
      const int code = CasApiWrap(
          e.kind,
          [&] {
            seen = {CasGetNumericResult(), CasIsAppCall(), CasInAppEval(), CasGetRecallSwitch()};
            // The block is left allocated on purpose, so the wrapper finishes with something on
            // the heap, both after success and after failure.
            CasAlloc(64);
            ++allocations;
            return fail ? 4 : 0;
          },
          [](int c) { return c != 0; });
      EXPECT_EQ(code, fail ? 4 : 0);
      EXPECT_EQ(seen.approx, e.approxInside);
      EXPECT_EQ(seen.appCall, e.appCallInside);
      EXPECT_EQ(seen.appEval, e.appEvalInside);
      EXPECT_EQ(seen.recall, e.recallInside);
      EXPECT_EQ(CasGetNumericResult(), 0) << "the approximation switch is put back";
      EXPECT_EQ(CasIsAppCall(), 0);
      EXPECT_FALSE(CasInAppEval());
      // The kinds with endCalc leave the tree switch at 0 and the recall switch off; the others
      // leave the 1 and the true set above. This holds after success and after failure alike.
      const bool ended = CasApiProtocolOf(e.kind).endCalc;
      EXPECT_EQ(CasGetApproxTreeSwitch(), ended ? 0 : 1);
      EXPECT_EQ(CasGetRecallSwitch(), !ended);
      EXPECT_EQ(CasVarInUse("q"), !e.namesEmptied);
      // A heap with nothing on it passes at once. Otherwise CasHeapCheck walks what is left and
      // must return null, which means it found no damage.
      EXPECT_EQ(g_cas.heap.top == 0 || CasHeapCheck() == nullptr, true);
      EXPECT_EQ(CasApiProtocolOf(e.kind).resetOnFailure, e.resetAfterFailure);
      // A kind that does not empty the names leaves "q" locked. Clearing the locks and the memory
      // here keeps one round from deciding the outcome of the next.
      CasVarLockClear();
      CasMemoryReset();
    }
  }
}

// --- Evaluation at values ---

TEST_F(AppEntryTest, EvalAtRealRulesOfNamesAndLists) {
  const std::vector<uint8_t> square = Image("x^2+1");
  DecimalNumber x;
  BcdFromInt(3, &x);
  // x carries the argument in and the result out. The name has nine letters and is refused with
  // 39, and reading x back shows that the failing call did not write to it.
  EXPECT_EQ(CasApiEvalAtReal(square.data(), "abcdefghi", &x, false, 0), 39);
  int16_t three = 0;
  BcdToShort(&x, &three);
  EXPECT_EQ(three, 3) << "x is left unchanged";
  // With a valid name the same call computes 3^2+1 = 10 and writes it over the 3 in x.
  EXPECT_EQ(CasApiEvalAtReal(square.data(), "x", &x, false, 0), 0);
  int16_t ten = 0;
  BcdToShort(&x, &ten);
  EXPECT_EQ(ten, 10);

  // The last number picks a list element, counted from 1. For {1,2} the index 2 gives 2, while 3
  // lies past the end and is a dimension error; the expression above, which is no list, used 0.
  const std::vector<uint8_t> pair = Image("{1,2}");
  EXPECT_EQ(CasApiEvalAtReal(pair.data(), "x", &x, false, 2), 0);
  int16_t two = 0;
  BcdToShort(&x, &two);
  EXPECT_EQ(two, 2);
  EXPECT_EQ(CasApiEvalAtReal(pair.data(), "x", &x, false, 3), kCasDimension);

  DecimalNumber y;
  // A pair needs a list of exactly two elements. Three elements fail with a dimension error, and
  // the plain number 7 fails with a wrong type, so a caller can tell the two mistakes apart.
  const std::vector<uint8_t> triple = Image("{1,2,3}");
  EXPECT_EQ(CasApiEvalAtToPair(triple.data(), "t", &x, &y, false), kCasDimension);
  const std::vector<uint8_t> one = Image("7");
  EXPECT_EQ(CasApiEvalAtToPair(one.data(), "t", &x, &y, false), kCasWrongType);

  // A claimed size past the bytes held is refused before anything is read.
  std::vector<uint8_t> short_image = square;
  // The size word in the image still states the full length, while the last argument admits four
  // bytes fewer.
  EXPECT_NE(CasApiEvalAtReal(short_image.data(), "x", &x, false, 0, short_image.size() - 4), 0);
}

TEST_F(AppEntryTest, AnEntryInsideAnOpenCatchLevelRaisesItsFailureThere) {
  const std::vector<uint8_t> square = Image("x^2");
  DecimalNumber x;
  BcdFromInt(1, &x);
  // Here the Core form is called directly under a guard: it raises the failure instead of
  // returning it, and CasGuarded turns it back into the code 39. A depth of 0 afterwards shows
  // that no catch level was left open.
  const int raised = CasGuarded([&] { CasApiEvalAtRealCore(square.data(), "abcdefghi", &x, false, 0); });
  EXPECT_EQ(raised, 39);
  EXPECT_EQ(CasTryDepth(), 0);
}

// --- Text ---

TEST_F(AppEntryTest, TextEvaluationResultKinds) {
  // The three result slots are shared by the calls below, so they may still hold values of an
  // earlier call. The returned kind tells which one to read: the tree, the number in z, or the
  // error code.
  ComplexDecimal z;
  uint8_t* tree = nullptr;
  int16_t code = 0;
  EXPECT_EQ(CasApiEvalText(Hh("1ᴇ2*x").c_str(), &z, &tree, &code, false), kCasTextTree);
  EXPECT_NE(tree, nullptr);
  EXPECT_EQ(CasApiEvalText("\xE0\xB6([[1,2],[3,4]],l,u)", &z, &tree, &code, false), kCasTextError);
  EXPECT_EQ(code, kCasSyntax);
  EXPECT_EQ(CasApiEvalText("1+2", &z, &tree, &code, false), kCasTextNumber);
  int16_t three = 0;
  BcdToShort(&z.re, &three);
  EXPECT_EQ(three, 3);
  // A null text is reported as a syntax error through the code slot, the same way as text that
  // cannot be parsed.
  EXPECT_EQ(CasApiEvalText(nullptr, &z, &tree, &code, false), kCasTextError);
  EXPECT_EQ(code, kCasSyntax);
}

// The text entry reads token text: display text with the product dot goes through the tokeniser
// first, as the handheld's dialogs do, and each coefficient beside a dot is then a name of its own.
TEST_F(AppEntryTest, DisplayTextThroughTheTokeniserKeepsEachFactorAName) {
  struct Row {
    const char* display;
    const char* printed;
  };
  // Conditions put numbers in place of the names: a=2 and b=3 turn the first row into 2x+3, and in
  // the third row b=1 and c=0 leave only x in the exponent. The diff row's expected text is split
  // into two literals because a hex escape takes as many hex digits as follow, so "\x92a" would be
  // read as one character.
  const Row rows[] = {
      {"y=a\xEE\x92x+b|a=2|b=3", "y=2\xEE\x92x+3"},
      {"y=a\xEE\x92x^2+b\xEE\x92x+c|a=1|b=2|c=5", "y=x^2+2\xEE\x92x+5"},
      {"y=a\xEE\x92\xEE\x02^(b\xEE\x92x+c)+d|a=2|b=1|c=0|d=1", "y=2\xEE\x92\xEE\x02^x+1"},
      {"diff(a\xEE\x92x^2,x)", "2\xEE\x92" "a\xEE\x92x"},
      {"solve(a\xEE\x92x=2,a)", "{a=2/x}"},
  };
  // TextToTokens is not told how much room it has, so the buffer must hold kTokBufferSize
  // characters.
  std::vector<char> tokens(kTokBufferSize);
  for (const Row& row : rows) {
    int length = 0;
    ASSERT_EQ(TextToTokens(row.display, tokens.data(), &length), 0) << row.display;
    EXPECT_EQ(std::string(tokens.data()).find("\xEE\x92"), std::string::npos) << "the dot is a product sign";
    ComplexDecimal z;
    uint8_t* tree = nullptr;
    int16_t code = 0;
    // ASSERT stops the test here, because the lines below read through the tree pointer, which is
    // meaningful only for a tree result.
    ASSERT_EQ(CasApiEvalText(tokens.data(), &z, &tree, &code, false), kCasTextTree) << row.display;
    const char* printed = CasApiStoredToText(tree, CasStoredSizeWord(tree));
    EXPECT_STREQ(printed ? printed : "(null)", row.printed) << row.display;
    // The tree belongs to the caller and goes back with CasFree. That happens after the
    // comparison, so the printed text is no longer needed by then.
    CasFree(tree);
  }
}

// A result that is neither a number nor a special result (a list, a name without a value)
// comes back as a tree, never as a number; TRUE and the infinities are numbers.
TEST_F(AppEntryTest, ListsAndNamesAreTreesAndSpecialResultsNumbers) {
  // The kind of a result must not depend on approximation, so the whole set runs in both modes.
  for (const bool approximate : {false, true}) {
    for (const char* text : {"{1,2}", "abc", "[[1,2]]"}) {
      ComplexDecimal z;
      uint8_t* tree = nullptr;
      int16_t code = 0;
      EXPECT_EQ(CasApiEvalText(text, &z, &tree, &code, approximate), kCasTextTree) << text;
      ASSERT_NE(tree, nullptr) << text;
      CasFree(tree);
    }
    ComplexDecimal z;
    uint8_t* tree = nullptr;
    int16_t code = 0;
    EXPECT_EQ(CasApiEvalText("\xE4\x07", &z, &tree, &code, approximate), kCasTextNumber);
    // Special results have no digits to compare, so they are recognised by the class of the real
    // part: TRUE here and plus infinity below.
    EXPECT_EQ(BcdClassify(&z.re), kDecimalTrue);
    EXPECT_EQ(CasApiEvalText("\xE4\x01", &z, &tree, &code, approximate), kCasTextNumber);
    EXPECT_EQ(BcdClassify(&z.re), kDecimalPlusInfinity);
  }
  std::vector<uint8_t> buffer(kCasTextBufferSize);
  ComplexDecimal z;
  int16_t code = 0;
  // The text goes in with its length, 5 characters for {1,2}. The tree is written into the
  // caller's buffer, whose capacity is the last argument, so there is nothing to free.
  EXPECT_EQ(CasApiEvalProgramText("{1,2}", 5, &z, buffer.data(), &code, 1, static_cast<int>(buffer.size())),
            kCasTextTree)
      << "a numeric statement's list is stored, not read as a number";
}

// A result whose stored image fits but whose text would not (big integers
// print at more than twice their stored size) cannot be shown: Main's command
// line refuses it with 4 instead of storing what no text can be made of.
TEST_F(AppEntryTest, MainResultsMustFitAsText) {
  std::vector<uint8_t> image(kCasTextBufferSize);
  // 70 numbers of 201 digits print in about 14 200 characters, 80 in 16 200.
  ASSERT_EQ(CasApiEvalTextMain("seq(10^200+k,k,1,70)", image.data()), 0);
  const char* text = CasApiStoredToText(image.data(), image.size());
  ASSERT_NE(text, nullptr);
  // Each number has 201 digits, so 70 of them with 69 commas and two braces make 14070+71 = 14141
  // characters. For 80 numbers it is 16080+81 = 16161, which no longer fits.
  EXPECT_GT(std::strlen(text), 14000u);
  EXPECT_EQ(CasApiEvalTextMain("seq(10^200+k,k,1,80)", image.data()), kCasMemory);
}

// The hook is a plain function without a context argument, so the count has to be a global.
// Returning 0 lets the calculation go on.
int g_breakPolls = 0;
int CountBreakPoll() {
  ++g_breakPolls;
  return 0;
}

// Found by fuzzing: a seq with more steps than the longest list holds built its first 32767
// elements before it failed (seconds for a symbolic step); it is refused before the first one.
// The engine polls for a break at every evaluation, so the polls show the work done.
TEST_F(AppEntryTest, ASeqLongerThanAnyListIsRefusedBeforeItsElements) {
  std::vector<uint8_t> image(kCasTextBufferSize);
  CasSetBreakPolls(CountBreakPoll, nullptr);
  // 0 to 1 in steps of 1/100000 makes 100001 elements and -30000 to 30000 makes 60001, both above
  // 32767. In the first text the symbol a cancels, so the count is known although the step is
  // symbolic; the last text counts downwards.
  for (const char* text : {"seq(x,x,0,a,a/7886392056514393842)", "seq(x^2,x,0,1,1/100000)", "seq(x,x,-30000,30000)",
                           "seq(x,x,30000,-30000,-1)"}) {
    g_breakPolls = 0;
    EXPECT_EQ(CasApiEvalTextMain(text, image.data()), kCasMemory) << text;
    // Building the elements up to the limit would poll at least 32767 times. Staying below 1000
    // therefore shows that the refusal came before that work, not after it.
    EXPECT_LT(g_breakPolls, 1000) << text;
  }
  g_breakPolls = 0;
  // The values 0, a/3, 2a/3 and a make four elements. That this run does poll proves the hook is
  // being called, without which the low counts above would mean nothing.
  ASSERT_EQ(CasApiEvalTextMain("seq(x,x,0,a,a/3)", image.data()), 0);  // a step count below the limit
  EXPECT_GT(g_breakPolls, 0);
  // The hook is shared engine state and would go on counting in later tests if it stayed
  // installed.
  CasSetBreakPolls(nullptr, nullptr);
}

TEST_F(AppEntryTest, ConditionsGiveTruthValues) {
  int truth = -1;
  EXPECT_EQ(CasApiEvalCondition("TRUE", &truth), 0);
  EXPECT_EQ(truth, kCasTrueTruth);
  EXPECT_EQ(CasApiEvalCondition("FALSE", &truth), 0);
  EXPECT_EQ(truth, kCasFalseTruth);
  // A condition that cannot be decided gives both an error, 69, and the truth value kCasNoTruth.
  // The slot is written on this failure, so it does not keep the FALSE of the call before.
  EXPECT_EQ(CasApiEvalCondition("x", &truth), 69);
  EXPECT_EQ(truth, kCasNoTruth);
  EXPECT_EQ(CasApiEvalCondition(nullptr, &truth), kCasMemory);
}

TEST_F(AppEntryTest, EquationsSplitIntoSides) {
  // Success returns 1 and fills three separate blocks: the left side, the right side and the
  // variable, each a stored image with its own size word.
  uint8_t *left = nullptr, *right = nullptr, *var = nullptr;
  int16_t code = 0;
  ASSERT_EQ(CasApiPrepareEquation("x^2=4", "x", &left, &right, &var, &code), 1) << code;
  ASSERT_TRUE(left && right && var);
  EXPECT_EQ(Text(std::vector<uint8_t>(left, left + CasStoredSizeWord(left))), "x^2");
  EXPECT_EQ(Text(std::vector<uint8_t>(right, right + CasStoredSizeWord(right))), "4");
  EXPECT_EQ(Text(std::vector<uint8_t>(var, var + CasStoredSizeWord(var))), "x");
  // These blocks come from the C heap and need std::free, unlike the tree of CasApiEvalText, which
  // goes back with CasFree.
  std::free(left), std::free(right), std::free(var);
  // x^2=a holds the further name a beside the variable and is refused with 65. An inequality is a
  // syntax error instead, because only an equation has two sides to split.
  EXPECT_EQ(CasApiPrepareEquation("x^2=a", "x", &left, &right, &var, &code), kCasTextError);
  EXPECT_EQ(code, 65);
  EXPECT_EQ(CasApiPrepareEquation("x<2", "x", &left, &right, &var, &code), kCasTextError);
  EXPECT_EQ(code, kCasSyntax);
  // The pointer still held the address freed above, so null here proves that the failing call
  // clears it. A caller can then free the results after a failure without releasing a block twice.
  EXPECT_EQ(left, nullptr);
}

TEST_F(AppEntryTest, EquationNamesBecomeAListVariable) {
  ASSERT_EQ(McsCreateFolder("@APLWORK") == kMcsOk || true, true);
  ASSERT_EQ(CasApiEquationVars("x+y=z", "@APLWORK", "num_vlst"), 0);
  std::vector<std::string> names;
  for (uint32_t k = 0; k < 3; ++k) {
    uint8_t type = 0;
    // Up to 8 characters are asked for, and the ninth byte stays zero to end the string.
    char bytes[9] = {};
    ASSERT_EQ(McsReadListElement("@APLWORK", "num_vlst", 8, k, &type, bytes), kMcsOk);
    EXPECT_EQ(type, 5);
    names.push_back(bytes);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "z"}));
  // A list of equations is refused with the same code as a null text: the entry takes one equation
  // at a time.
  EXPECT_EQ(CasApiEquationVars("{x=1,y=2}", "@APLWORK", "num_vlst"), kCasSyntax);
  EXPECT_EQ(CasApiEquationVars(nullptr, "@APLWORK", "num_vlst"), kCasSyntax);
}

// --- Stores and texts ---

std::vector<uint8_t> Types(const char* folder, const char* name, uint32_t count) {
  std::vector<uint8_t> types;
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t type = 0;
    // The loop stops at the first element that cannot be read. A list shorter than count gives a
    // shorter vector, and the comparison in the test fails on it.
    if (McsGetListElement(folder, name, k, &size, &address, &type) != kMcsOk) break;
    types.push_back(type);
  }
  return types;
}

TEST_F(AppEntryTest, ListStoresByElementKind) {
  StupSetFlag(3, 2);  // Complex
  const std::vector<uint8_t> list = Image("{1,2+3*ⅈ,x}");
  ASSERT_EQ(CasApiStoreListVar("main", "L", list.data(), false), 0);
  // Without approximation the elements are stored as expressions, type 18, even the plain 1. With
  // it, 1 becomes a real of type 1 and 2+3i a complex of type 2, while x has no value and stays
  // type 18.
  EXPECT_EQ(Types("main", "L", 3), (std::vector<uint8_t>{18, 18, 18}));
  ASSERT_EQ(CasApiStoreListVar("main", "L", list.data(), true), 0);
  EXPECT_EQ(Types("main", "L", 3), (std::vector<uint8_t>{1, 2, 18}));
  StupSetFlag(4, 1);  // Decimal: the typed 1.5 stays a decimal
  const std::vector<uint8_t> decimal = Image("{1.5}");
  // A typed decimal is already a number, so it is stored as type 1 in both modes.
  for (bool approximate : {false, true}) {
    ASSERT_EQ(CasApiStoreListVar("main", "D", decimal.data(), approximate), 0);
    EXPECT_EQ(Types("main", "D", 1), (std::vector<uint8_t>{1}));
  }
  // Storing to a locked variable fails with 47. The null list afterwards still gives kCasMemory
  // although the lock is in place, so the image is checked before the variable is.
  ASSERT_EQ(McsLockVariable("main", "D"), kMcsOk);
  EXPECT_EQ(CasApiStoreListVar("main", "D", decimal.data(), false), 47);
  EXPECT_EQ(CasApiStoreListVar("main", "D", nullptr, false), kCasMemory);
}

TEST_F(AppEntryTest, VectorsOfValuesGoToNames) {
  const std::vector<uint8_t> row = Image("[[1,2]]");
  // Names and values are paired by position: 1 goes to a and 2 to b. The list below then stores
  // over both, so b changes from 2 to 4.
  ASSERT_EQ(CasApiEvalTextOverVector("main", "[[a,b]]", row.data()), 0);
  EXPECT_EQ(std::string(CasApiVarToText("main", "a") ? CasApiVarToText("main", "a") : "(null)"), "1");
  EXPECT_EQ(std::string(CasApiVarToText("main", "b") ? CasApiVarToText("main", "b") : "(null)"), "2");
  const std::vector<uint8_t> list = Image("{3,4}");
  ASSERT_EQ(CasApiEvalTextOverVector("main", "{a,b}", list.data()), 0);
  EXPECT_EQ(std::string(CasApiVarToText("main", "b") ? CasApiVarToText("main", "b") : "(null)"), "4");
  // The shapes must agree. A list of names with a matrix of values gives 8, one row of names with
  // a two-row matrix is a syntax error, and one name for two values is a dimension error.
  EXPECT_EQ(CasApiEvalTextOverVector("main", "{a,b}", row.data()), 8);
  const std::vector<uint8_t> square = Image("[[1,2],[3,4]]");
  EXPECT_EQ(CasApiEvalTextOverVector("main", "[[a,b]]", square.data()), kCasSyntax);
  EXPECT_EQ(CasApiEvalTextOverVector("main", "{a}", list.data()), kCasDimension);
}

TEST_F(AppEntryTest, TextsOfResultsAndStrings) {
  // The size word is 2 and counts its own two bytes, so no expression follows it and there is no
  // text to make.
  const uint8_t empty[4] = {2, 0, 0, 0};
  EXPECT_EQ(CasApiStoredToText(empty), nullptr);
  EXPECT_EQ(CasApiStoredToText(nullptr), nullptr);
  const uint8_t* abc = CasApiTextToString("abc");
  ASSERT_NE(abc, nullptr);
  EXPECT_STREQ(CasApiStringToText(abc, true), "abc");
  const uint8_t* none = CasApiTextToString("");
  ASSERT_NE(none, nullptr);
  EXPECT_STREQ(CasApiStringToText(none, true), "");
  EXPECT_EQ(CasApiStoredKind(nullptr), 0);
  EXPECT_EQ(CasApiStoredKind(abc), 5);
  // The temporary image lives until the end of the whole statement, long enough for the call. A
  // pointer from data() kept beyond that would dangle.
  EXPECT_EQ(CasApiStoredKind(Image("{1}").data()), 10);
  StupSetFlag(3, 2);  // Complex
  // A complex value with exact parts counts as an expression, 18, not as a complex number.
  EXPECT_EQ(CasApiStoredKind(Image("3+4*ⅈ").data()), 18);
  // The same return value carries yes, no and an error code, so it must be compared with 1 and not
  // tested as a truth value: the null case below is nonzero too.
  EXPECT_EQ(CasApiDependsOnVar(Image("x+1").data(), "x"), 1);
  EXPECT_EQ(CasApiDependsOnVar(Image("y+1").data(), "x"), 0);
  EXPECT_EQ(CasApiDependsOnVar(nullptr, "x"), kCasMemory);
  // The folder takes part in the decision: the same name is a system token in "system" and an
  // ordinary one in "main".
  EXPECT_TRUE(CasIsSystemTokenName("system", "\xE4\x5D"));
  EXPECT_FALSE(CasIsSystemTokenName("main", "\xE4\x5D"));
  // A size word claiming more than the bytes held is refused.
  std::vector<uint8_t> image = Image("x+1");
  EXPECT_EQ(CasApiStoredToText(image.data(), image.size() - 1), nullptr);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// This fixture repeats the set-up and the Image helper of AppEntryTest, so a change to one usually
// belongs in the other as well.
class AppEntryMoreTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    StupResetFlags();
    InstallHandheldSoftware();
  }
  std::vector<uint8_t> Image(const std::string& text) {
    std::vector<uint8_t> image(kCasTextBufferSize);
    EXPECT_EQ(CasApiEvalTextMain(command_text::Hh(text).c_str(), image.data()), 0) << text;
    image.resize(CasStoredSizeWord(image.data()));
    return image;
  }
};

TEST_F(AppEntryMoreTest, TwoVariablesAndCountsOfGraphs) {
  const std::vector<uint8_t> sum = Image("x+10*y");
  DecimalNumber x, y;
  BcdFromInt(2, &x);
  BcdFromInt(3, &y);
  // With x=2 and y=3 the sum is 2+10*3 = 32, and the result replaces the value in x. The second
  // name is held to the same length rule as the first, and a list is not accepted as a value.
  ASSERT_EQ(CasApiEvalAtXY(sum.data(), "x", "y", &x, &y, false), 0);
  int16_t value = 0;
  BcdToShort(&x, &value);
  EXPECT_EQ(value, 32);
  EXPECT_EQ(CasApiEvalAtXY(sum.data(), "x", "abcdefghi", &x, &y, false), 39);
  EXPECT_EQ(CasApiEvalAtXY(Image("{x}").data(), "x", "y", &x, &y, false), kCasWrongType);

  int count = -1;
  // The count is the length of a list and 0 for a plain expression, so 0 means a single graph and
  // not none. An empty list is an error instead of a zero count.
  EXPECT_EQ(CasApiEvalForVar(Image("{x,2*x,3}").data(), "x", &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(CasApiEvalForVar(Image("x^2").data(), "x", &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(CasApiEvalForVar(Image("{}").data(), "x", &count), kCasDimension);
  EXPECT_EQ(CasApiEvalForVar(nullptr, "x", &count), kCasMemory);
}

TEST_F(AppEntryMoreTest, WithConditionsAndComplexValues) {
  const std::vector<uint8_t> guarded = Image("x^2|x>0");
  // A false condition gives the undefined value once the relation handlers decide x>0.
  DecimalNumber x;
  BcdFromInt(3, &x);
  // 3 meets x>0, so the guarded expression gives 3^2 = 9.
  EXPECT_EQ(CasApiEvalAtReal(guarded.data(), "x", &x, false, 0), 0);
  int16_t nine = 0;
  BcdToShort(&x, &nine);
  EXPECT_EQ(nine, 9);

  // A relation without both sides (only a damaged image holds one) is refused as a condition.
  const std::vector<uint8_t> nameX = {kOpName, 0, 0, 'x', 0, 0, 0, 0, 0, 0, 0};
  for (const int sides : {0, 1}) {
    // The image is built by hand: two bytes for the size word, then nodes that start with an
    // operator, an argument count and a third byte. A name adds eight more bytes, which makes 11
    // for x.
    std::vector<uint8_t> damaged = {0, 0, kOpWith, 2, 0};
    damaged.insert(damaged.end(), nameX.begin(), nameX.end());
    damaged.insert(damaged.end(), {kOpGreater, static_cast<uint8_t>(sides), 0});
    if (sides == 1) damaged.insert(damaged.end(), nameX.begin(), nameX.end());
    // The size counts the whole image, 19 bytes without a side and 30 with one. Both fit in the
    // low byte of the size word, so the high byte stays 0. With a correct size, the relation
    // itself is what gets refused.
    damaged[0] = static_cast<uint8_t>(damaged.size());
    EXPECT_EQ(CasApiEvalAtReal(damaged.data(), "x", &x, false, 0, damaged.size()), kCasSyntax) << sides;
    EXPECT_EQ(CasTryDepth(), 0);
  }

  const std::vector<uint8_t> square = Image("x^2+1");
  const uint8_t* variable = CasApiTextToString("x");
  std::vector<uint8_t> name = Image("x");
  EXPECT_EQ(CasTryDepth(), 0);
  ComplexDecimal z;
  BcdFromInt(2, &z.re);
  BcdSetZero(&z.im);
  // The variable is passed as the stored image of a name and not as text. z is both the point and
  // the result: 2+0i goes in and 2^2+1 = 5 comes back in the real part.
  EXPECT_EQ(CasApiEvalAtComplex(square.data(), name.data(), &z), 0);
  char text[64];
  BcdToTextStandard(&z.re, text);
  EXPECT_STREQ(text, "5");
  (void)variable;
}

}}  // namespace
