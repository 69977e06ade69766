// The expression handle, the heap trees under it and the services it calls.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/applayer/eval_at_decimal.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/applayer/num_eval.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/engine_services.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_handle.h"
#include "cas/core/expr_node.h"
#include "cas/core/tri_state.h"
#include "cas/core/variables.h"
#include "engine_fixture.h"
#include "example_runner.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"
#include "storage/stream_file.h"
#include "storage/sys_services.h"
#include "ui/app_view.h"
#include "ui/data_stream.h"
#include "ui/var_stream.h"
#include "cas/core/approximation.h"
#include "cas/core/stored_expr.h"

namespace { inline namespace TLX_UNITY_ID {

// Flags are reset before each test, so a test may change them and leave them changed.
class HandleTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    StupResetFlags();
    InstallHandheldSoftware();
  }
};

DecimalNumber DecInt(int n) {
  DecimalNumber d{};
  BcdFromInt(n, &d);
  return d;
}

// BcdDivide leaves the quotient in its first operand, so d is the result: Ratio(1, 4) is 0.25.
DecimalNumber Ratio(int a, int b) {
  DecimalNumber d = DecInt(a), e = DecInt(b);
  BcdDivide(&d, &e);
  return d;
}

// A handle on a bare name, made without parsing or evaluation. The handle takes the tree over, so
// callers free nothing.
ExprHandle Name(const char* name) {
  ExprHandle h;
  h.SetTree(CasHeapName(name));
  return h;
}

std::string Text(const ExprHandle& h, int* code = nullptr) { return h.ToText(code).Text(); }

// What SaveStored writes, through a measuring and a writing pass.
std::vector<uint8_t> Saved(const ExprHandle& h) {
  // The writer owns the file; the plain pointer is kept to reach the content, which is copied into
  // the return value before the writer is destroyed.
  auto* file = new MemoryStreamFile();
  McsVarWriter out{std::unique_ptr<StreamFile>(file)};
  h.SaveStored(out);
  out.StartWritingPass();
  h.SaveStored(out);
  EXPECT_FALSE(out.Failed());
  return file->Content();
}

// Replaces whatever h held. Bytes that cannot be read leave it empty, which the damaged stream
// test relies on.
void Load(ExprHandle& h, std::vector<uint8_t> bytes) {
  McsVarReader in{std::make_unique<MemoryStreamFile>(std::move(bytes))};
  h.LoadStored(in);
}

// --- Values, copying and release ---

TEST_F(HandleTest, CopiesShareUntilOneChanges) {
  // Copying a handle shares one counted body, so both handles give the same Body() and its count
  // is 2. Changing one of them must give it a body of its own and leave the other's text alone.
  ExprHandle first("1+2", 1);
  ExprHandle copy = first;
  EXPECT_EQ(first.Body(), copy.Body());
  EXPECT_EQ(first.Body()->refs, 2u);
  copy.SetTree(CasHeapName("y"));
  EXPECT_EQ(Text(first), "3");
  EXPECT_EQ(Text(copy), "y");

  ExprHandle shared = first;
  // The body is still held by first, so TakeTree has to hand out a tree that can be freed without
  // touching it. The count falls back to 1, and the taken tree belongs to the caller, who frees it
  // below.
  CasHeapTree* taken = shared.TakeTree();
  EXPECT_TRUE(shared.IsEmpty());
  EXPECT_EQ(Text(first), "3");
  EXPECT_EQ(first.Body()->refs, 1u);
  CasFreeTreeWith(taken, CasHeapRelease);

  ExprHandle detached = first;
  detached.RoundDecimals(3);  // changes in place: detaches first
  EXPECT_NE(detached.Body(), first.Body());
}

TEST_F(HandleTest, ThreeHundredCopiesKeepTheBodyAlive) {
  ExprHandle h("x+1", 1);
  std::vector<ExprHandle> copies(300, h);
  // 300 copies and h itself make 301, which is past what one byte can count: a byte would wrap to
  // 45 and the body would be released too early.
  EXPECT_EQ(h.Body()->refs, 301u);
  copies.clear();
  EXPECT_EQ(h.Body()->refs, 1u);
  EXPECT_EQ(Text(h), "x+1");
}

TEST_F(HandleTest, EmptyHandlesAreHarmless) {
  ExprHandle empty;
  EXPECT_EQ(BcdClassify(&static_cast<const DecimalNumber&>(empty.GetNumber())), kDecimalUndefined);
  // The text starts filled so that the check shows FormatText clearing it, not merely leaving an
  // empty one alone.
  MbString text("junk");
  EXPECT_EQ(empty.FormatText(&text), 0);
  EXPECT_STREQ(text.Text(), "");
  EXPECT_FALSE(empty.EqualsInt(0));
  EXPECT_TRUE(empty.Apply1(16).IsEmpty());
  EXPECT_EQ(empty.Compare(ExprHandle(3)), 3);
  for (ExprRelation r : {kExprNe, kExprEq, kExprGe, kExprGt, kExprLe, kExprLt}) {
    // out starts at a value no relation gives, so the check below proves that Relate wrote the 2
    // there as well as returning it.
    int out = -1;
    EXPECT_EQ(empty.Relate(r, ExprHandle(3), &out), 2);
    EXPECT_EQ(out, 2);
  }
  // The cast picks the constructor from a tree. A null tree gives an empty handle, whereas a null
  // text gives an error tree.
  EXPECT_TRUE(ExprHandle(static_cast<const CasHeapTree*>(nullptr)).IsEmpty());
}

TEST_F(HandleTest, DecimalsByKind) {
  DecimalNumber d{};
  BcdSetPlusInfinity(&d);
  DecimalNumber back = ExprHandle(d).GetNumber();
  EXPECT_EQ(BcdClassify(&back), kDecimalPlusInfinity);
  BcdSetMinusInfinity(&d);
  back = ExprHandle(d).GetNumber();
  EXPECT_EQ(BcdClassify(&back), kDecimalMinusInfinity);
  // An undefined decimal has no number leaf of its own: the constructor turns it into an error
  // tree, and GetNumber turns that back into an undefined decimal.
  BcdSetUndefined(&d);
  ExprHandle undefined(d);
  EXPECT_EQ(undefined.RootOp(), kOpError);
  back = undefined.GetNumber();
  EXPECT_EQ(BcdClassify(&back), kDecimalUndefined);
  // The leaf form keeps the bytes whatever they hold.
  EXPECT_EQ(ExprHandle(d, ExprHandle::Leaf{}).RootOp(), kOpDecimal);
  // The handle holds an exact fraction, and GetNumber gives its decimal value, -0.5.
  back = ExprHandle("-1/2", 1).GetNumber();
  EXPECT_TRUE(back == Ratio(-1, 2));
  // Terms that cancel: the approximation ends in the integer 0, which is the number 0.
  back = ExprHandle("0.5740251485475*(2^(1/2)+2)^(1/2)-1.385819298767*(-2^(1/2)+2)^(1/2)", 0).GetNumber();
  EXPECT_EQ(BcdClassify(&back), kDecimalFinite);
  EXPECT_TRUE(back == Ratio(0, 1));
}

TEST_F(HandleTest, InstalledServicesOfTheLayersBelow) {
  // Assigning text to a decimal works through the installed services. 1/4+2 gives 2.25, while a
  // text with a free variable and one with a syntax error both end as an undefined decimal, not as
  // a raised error.
  DecimalNumber d;
  d.AssignFromText(MbString("1/4+2"));
  EXPECT_TRUE(d == Ratio(9, 4));
  d.AssignFromText(MbString("x+1"));
  EXPECT_EQ(BcdClassify(&d), kDecimalUndefined);
  d.AssignFromText(MbString("1+"));
  EXPECT_EQ(BcdClassify(&d), kDecimalUndefined);
  AppRunCasMemoryReset();
  EXPECT_EQ(CasHeapCheck(), nullptr);
}

// --- Comparison ---

TEST_F(HandleTest, OperatorsAgainstIntsDecimalsAndHandles) {
  // Comparisons give 1 for true, 0 for false and 2 when the answer is unknown. 5 against 11/2
  // compares 5 with 5.5, so less-than is 1.
  const ExprHandle five("5", 1);
  EXPECT_EQ(five > 3, 1);
  EXPECT_EQ(five >= 3, 1);
  EXPECT_EQ(five == 3, 0);
  EXPECT_EQ(five != 3, 1);
  EXPECT_EQ(five < 3, 0);
  EXPECT_EQ(five <= 3, 0);
  EXPECT_EQ(five == DecInt(5), 1);
  EXPECT_EQ(five < ExprHandle("11/2", 1), 1);
  const ExprHandle x = Name("x");
  // x has no value, so none of the six relations can be decided, not even inequality.
  for (ExprRelation r : {kExprNe, kExprEq, kExprGe, kExprGt, kExprLe, kExprLt}) EXPECT_EQ(x.Relate(r, 3), 2);
  const ExprHandle two(2);
  EXPECT_EQ(two < 3, 1);
  EXPECT_EQ(two > 3, 0);
  EXPECT_EQ(two == 3, 0);
  EXPECT_EQ(two != 3, 1);
  // Raw input is evaluated on a copy before it is compared.
  EXPECT_EQ(ExprHandle("4/2", 0) == 2, 1);
  // 1/0 gives no number to compare, so the answer is unknown and not false.
  EXPECT_EQ(ExprHandle("1/0", 1) == 2, 2);
}

// The values are 0 false, 1 true and 2 unknown. An unknown operand matters only where it could
// change the answer: 1 or 2 is 1 and 0 and 2 is 0, whereas 1 and 2 stays 2, and an exclusive or
// with an unknown is unknown.
TEST_F(HandleTest, TriStateTable) {
  struct Row {
    int a, b, notA, orAB, andAB, xorAB;
  } rows[] = {
      {0, 0, 1, 0, 0, 0}, {0, 1, 1, 1, 0, 1}, {0, 2, 1, 2, 0, 2}, {1, 1, 0, 1, 1, 0},
      {1, 2, 0, 1, 2, 2}, {2, 2, 2, 2, 2, 2}, {2, 0, 2, 2, 0, 2},
  };
  for (const Row& r : rows) {
    const TriState t{r.a};
    // Starts outside 0 to 2, so a result that was not stored shows up. Or and And write to the
    // same variable, so the check after them sees what And stored.
    int32_t out = -1;
    EXPECT_EQ(t.Not(&out), r.notA);
    EXPECT_EQ(out, r.notA);
    EXPECT_EQ(t.Or(r.b, &out), r.orAB) << r.a << " or " << r.b;
    EXPECT_EQ(t.And(r.b, &out), r.andAB) << r.a << " and " << r.b;
    EXPECT_EQ(out, r.andAB);
    EXPECT_EQ(t.Xor(r.b), r.xorAB) << r.a << " xor " << r.b;
  }
}

// --- Text ---

TEST_F(HandleTest, TextWithAndWithoutEvaluation) {
  int code = -1;
  // The second argument asks for evaluation. 6/4 is then reduced to 3/2 and the body is marked
  // ready, while 4/2 read with 0 keeps its division and is not ready.
  ExprHandle evaluated("6/4", 1);
  EXPECT_EQ(Text(evaluated, &code), "3/2");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(evaluated.Body()->ready, 1);

  ExprHandle raw("4/2", 0);
  EXPECT_EQ(raw.Body()->ready, 0);
  EXPECT_NE(raw.RootOp(), kOpInteger);
  EXPECT_EQ(Text(raw), "4/2");
  // An unevaluated 4/2 equals 2 by value, although its root is not an integer.
  EXPECT_TRUE(raw.EqualsInt(2));
  EXPECT_FALSE(raw.EqualsInt(-2));
  EXPECT_TRUE(ExprHandle("-3", 1).EqualsInt(-3));
  EXPECT_TRUE(ExprHandle(DecInt(-3), ExprHandle::Leaf{}).EqualsInt(-3));
  EXPECT_FALSE(ExprHandle("x", 1).EqualsInt(0));

  MbString in("1+");
  // This constructor reports the failure in code and still builds an error tree, so the handle is
  // not empty but not valid either.
  ExprHandle failed(in, &code, 1, 0, 0);
  EXPECT_EQ(code, kCasSyntax);
  EXPECT_EQ(failed.RootOp(), kOpError);
  EXPECT_FALSE(failed.IsValid());
  // The failure prints as its error text with its code, as the statement
  // entry prints it, never as an empty text passed off as a result.
  char message[kCasErrorTextSize];
  CasErrorText(message, sizeof message, kCasSyntax);
  int printed = 0;
  EXPECT_EQ(Text(failed, &printed), message);
  EXPECT_EQ(printed, kCasSyntax);
  EXPECT_EQ(ExprHandle(static_cast<const char*>(nullptr), 1).RootOp(), kOpError);
}

// ToText works under display settings of its own. The flags ask for Sci with 3, yet the text is a
// plain 0.25, and flags and display switch must read the same afterwards as before.
TEST_F(HandleTest, DisplayTextKeepsTheSettings) {
  StupSetFlag(0, 2);  // Sci
  StupSetFlag(1, 3);
  CasSetDisplaySwitch(0);
  std::vector<uint8_t> before(StupGetFlagArray(), StupGetFlagArray() + kStupFlagCount);
  ExprHandle quarter(Ratio(1, 4));
  EXPECT_EQ(Text(quarter), "0.25");
  EXPECT_EQ(std::vector<uint8_t>(StupGetFlagArray(), StupGetFlagArray() + kStupFlagCount), before);
  EXPECT_EQ(CasGetDisplaySwitch(), 0);

  // A list whose text passes the engine's limit fails with 4 and still
  // leaves everything as it was.
  CasHeapTree* big = nullptr;
  // 3000 numbers of six digits with their commas come to about 21000 characters. The list is built
  // in engine memory and copied to the heap, because the reset that follows drops the engine's own
  // trees.
  ASSERT_EQ(CasGuarded([&] {
              ExprNode* list = CasNewNode(kOpList, 0);
              for (int i = 0; i < 3000; ++i) CasAppendArg(list, CasIntegerFromInt(123456));
              big = CasCopyTreeWith(list, CasHeapAllocate);
            }),
            0);
  CasMemoryReset();
  ExprHandle tooLong;
  tooLong.SetTree(big);
  int code = 0;
  MbString text = tooLong.ToText(&code);
  EXPECT_EQ(code, kCasMemory);
  EXPECT_EQ(std::vector<uint8_t>(StupGetFlagArray(), StupGetFlagArray() + kStupFlagCount), before);
  EXPECT_EQ(CasGetDisplaySwitch(), 0);
  // The failure must also have closed the catch level it was raised in, or later calls would run
  // one level too deep.
  EXPECT_EQ(CasTryDepth(), 0);
}

TEST_F(HandleTest, EngineOperationsGiveNewHandles) {
  const ExprHandle sum("x^2+x", 1);
  // The handle is the left operand and x the right one, so 2 gives 2^x and not x^2.
  EXPECT_EQ(Text(ExprHandle("2", 1).ApplyWithX(kOpPower)), "2^x");
  EXPECT_EQ(Text(ExprHandle("3", 1).Apply2(kOpSum, ExprHandle("1/2", 1))), "7/2");
  // The argument has to be a name: the number 3 gives an error tree, while an empty handle makes
  // the result empty.
  EXPECT_EQ(sum.ApplyWithName(kOpPower, ExprHandle(3)).RootOp(), kOpError);
  EXPECT_TRUE(sum.ApplyWithName(kOpPower, ExprHandle()).IsEmpty());
  EXPECT_EQ(Text(ExprHandle("16", 1).Apply1(kOpSqrt)), "4");
  ExprHandle substituted = sum;
  // Substitution changes the handle it is called on. The body is shared with sum, so it must
  // detach first, and sum keeps its x.
  substituted.Substitute(Name("x"), ExprHandle("y", 1));
  EXPECT_EQ(Text(sum), "x^2+x");
  ExprHandle evaluated = substituted;
  evaluated.Evaluate();
  EXPECT_EQ(Text(evaluated), "y^2+y");
  ExprHandle rounded("approx(1/3)", 1);
  // Rounding is done for the text alone; the handle still prints its fifteen digits on the next
  // line.
  EXPECT_EQ(std::string(rounded.RoundedText(4).Text()), "0.3333");
  EXPECT_EQ(Text(rounded), "0.333333333333333");
  EXPECT_EQ(Text(ExprHandle::Pi()), examples::Unescape("π"));
}

// --- The numeric road ---

int g_dispatched = 0;
// Counts the operations the engine dispatches, so a count still at 0 shows that the direct
// evaluator did the work.
ExprNode* CountDispatch(ExprNode*) {
  ++g_dispatched;
  return nullptr;
}

// For a polynomial the value comes from the direct evaluator alone. At v = -3 the expected result
// is 9-9+1 = 1.
TEST_F(HandleTest, DirectRoadNeverEntersTheEngine) {
  const ExprHandle f("x^2+3*x+1", 1);
  const ExprHandle x = Name("x");  // made before the hook: every engine call ends by clearing it
  g_dispatched = 0;
  CasSetDispatchHook(CountDispatch);
  for (int v = -3; v <= 3; ++v) {
    int status = -1;
    const DecimalNumber y = f.EvalNumberAt1(x, DecInt(v), false, &status);
    EXPECT_TRUE(y == DecInt(v * v + 3 * v + 1)) << v;
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(g_dispatched, 0);
  // An engine call would have cleared the hook, so finding it still installed is a second proof
  // beside the count.
  EXPECT_EQ(CasGetDispatchHook(), &CountDispatch);
  EXPECT_EQ(f.Body()->state, 0);
  CasSetDispatchHook(nullptr);
  // Two variables: the first in slot 0, the second in slot 1.
  const ExprHandle g("x-2*y", 1);
  // The names are matched to their own values: 10-2*3 is 4, while swapped slots would give 3-2*10
  // = -17.
  EXPECT_TRUE(g.EvalNumberAt(Name("x"), DecInt(10), Name("y"), DecInt(3), false, nullptr) == DecInt(4));
}

TEST_F(HandleTest, EngineRoadTakesOverWhereTheDirectOneFails) {
  const ExprHandle f("element({1,2,3},2)+x", 0);
  ASSERT_EQ(f.Body()->state, 0);
  int status = -1;
  // The direct evaluator cannot take element, so the engine gives 2+1 = 3. The body's state goes
  // from 0 to 2 to remember that, and it stays 2 for the later values 2+5 = 7 and 2-2 = 0.
  EXPECT_TRUE(f.EvalNumberAt1(Name("x"), DecInt(1), false, &status) == DecInt(3));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(f.Body()->state, 2);
  EXPECT_TRUE(f.EvalNumberAt1(Name("x"), DecInt(5)) == DecInt(7));
  EXPECT_TRUE(f.EvalNumberAtQuiet(Name("x"), DecInt(-2), false) == DecInt(0));
  EXPECT_EQ(f.Body()->state, 2);
  EXPECT_EQ(CasTryDepth(), 0);

  // A value the engine cannot give either: the status says why.
  const ExprHandle g("x+y", 1);
  status = 0;
  const DecimalNumber y = g.EvalNumberAt1(Name("x"), DecInt(-1), true, &status);
  EXPECT_NE(BcdClassify(&y), kDecimalFinite);
  EXPECT_NE(status, 0);
  // y has no value, so both roads fail. State 1 marks this, apart from the 2 left where the engine
  // succeeded.
  EXPECT_EQ(g.Body()->state, 1);
}

TEST_F(HandleTest, EvaluationAtADecimalThroughTheEngine) {
  StupSetFlag(2, 0);  // degrees
  const ExprHandle x = Name("x");
  int status = -1;
  EXPECT_TRUE(CasEvalAtDecimal(ExprHandle("x^2", 1).GetTree(), x.GetTree(), DecInt(3), &status) == DecInt(9));
  EXPECT_EQ(status, 0);
  // A decimal leaf gives its value whatever the variable.
  EXPECT_TRUE(CasEvalAtDecimal(ExprHandle(DecInt(7), ExprHandle::Leaf{}).GetTree(), x.GetTree(), DecInt(1), &status) ==
              DecInt(7));
  // Without a tree there is nothing to evaluate, and the error code travels inside the returned
  // decimal.
  DecimalNumber none = CasEvalAtDecimal(nullptr, x.GetTree(), DecInt(1), &status);
  EXPECT_EQ(BcdGetError(&none), kCasMemory);

  StupSetFlag(3, 2);  // Complex
  CasSetComplexAllowed(1);
  CasSetNumericResult(0);
  // The guarded call must put back whatever it switches for its own work; the three checks below
  // compare flag 3 and both switches with the values set just above.
  EXPECT_TRUE(CasEvalAtDecimalGuarded(ExprHandle("x+1", 1).GetTree(), x.GetTree(), DecInt(1), true, &status) == DecInt(2));
  EXPECT_EQ(StupGetFlag(3), 2);
  EXPECT_EQ(CasGetComplexAllowed(), 1);
  EXPECT_EQ(CasGetNumericResult(), 0);
}

// A pair holds the expression and, where it pays, a second numeric form of it; GetTree of the pair
// gives the tree to calculate with. For sin(x)/3 both are one tree, while x/3+1/7 gets a separate
// tree without fraction nodes.
TEST_F(HandleTest, PairsEvaluateTheirNumericForm) {
  const ExprPair trig(ExprHandle("sin(x)/3", 1));
  EXPECT_EQ(trig.GetTree(), trig.ExprHandle::GetTree());
  const ExprPair plain(ExprHandle("x/3+1/7", 1));
  ASSERT_NE(plain.GetTree(), nullptr);
  EXPECT_NE(plain.GetTree(), plain.ExprHandle::GetTree());
  EXPECT_FALSE(CasHeapContainsOp(plain.GetTree(), kOpFraction));
  const DecimalNumber y = plain.EvalNumberAt1(Name("x"), DecInt(3));
  DecimalNumber want = Ratio(1, 7);
  const DecimalNumber one = DecInt(1);
  // BcdAdd adds into its first operand. At x = 3 the expression is 3/3+1/7, so want is 1/7 plus 1.
  BcdAdd(&want, &one);
  EXPECT_TRUE(y == want);
  ExprPair copy = plain;
  copy.SetTree(CasHeapName("z"));
  // Setting a new tree must renew the numeric form too, or the copy would go on calculating with
  // the form of the old expression.
  EXPECT_EQ(copy.GetTree(), copy.Numeric().GetTree());
  EXPECT_EQ(plain.Body()->refs, 1u);
}

// --- The direct evaluator ---

TEST_F(HandleTest, DirectEvaluatorSlotsAndOps) {
  ExprHandle sum("x+3*x", 0);
  // x is in no slot yet, so the evaluator reports kCasMemory instead of taking it as 0.
  CasNumVarsClear();
  DecimalNumber v = CasNumEvaluate(sum.GetTree());
  EXPECT_EQ(BcdGetError(&v), kCasMemory);
  CasNumVarSet(0, "x", DecInt(2));
  EXPECT_TRUE(CasNumEvaluate(sum.GetTree()) == DecInt(8));
  // Slot 1 must be found although slot 0 is now empty. With x = 1 there the sum is 1+3 = 4,
  // against 2+6 = 8 before.
  CasNumVarClear(0);
  CasNumVarSet(1, "x", DecInt(1));
  EXPECT_TRUE(CasNumEvaluate(sum.GetTree()) == DecInt(4));
  // Names are compared over their full eight characters, so the first seven of them do not find
  // the variable.
  CasNumVarSet(0, "abcdefgh", DecInt(5));
  DecimalNumber found{};
  EXPECT_EQ(CasNumVarLookup("abcdefgh", &found), 1);
  EXPECT_EQ(CasNumVarLookup("abcdefg", &found), 0);

  StupSetFlag(2, 0);
  EXPECT_TRUE(CasNumEvaluate(ExprHandle("sin(90)", 0).GetTree()) == DecInt(1));
  // The expected value is made as -300000 times 1000000 because -300000000000 does not fit the int
  // that DecInt takes.
  DecimalNumber big = DecInt(-300000), million = DecInt(1000000);
  BcdMultiply(&big, &million);
  EXPECT_TRUE(CasNumEvaluate(ExprHandle("-300000000000", 1).GetTree()) == big);
  // The error of the inner logarithm has to come through the product and not be lost in the
  // multiplication.
  v = CasNumEvaluate(ExprHandle("2*ln(0-1)", 0).GetTree());
  EXPECT_NE(BcdGetError(&v), 0);
  v = CasNumEvaluate(nullptr);
  EXPECT_EQ(BcdGetError(&v), kCasMemory);
}

// --- Stored form ---

TEST_F(HandleTest, StoredFormBytes) {
  EXPECT_EQ(Saved(ExprHandle()), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(Saved(ExprHandle("0", 1)), (std::vector<uint8_t>{0x00, 0x0C, 0x00, 0x0C, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
                                                0x00, 0x00, 0x00}));
  // Saving must not leave the engine's byte order switched for whatever runs next.
  EXPECT_FALSE(CasGetBigEndian());

  // The handle starts with content, so its being empty afterwards comes from the two zero bytes.
  ExprHandle loaded("junk", 1);
  Load(loaded, {0, 0});
  EXPECT_TRUE(loaded.IsEmpty());
}

TEST_F(HandleTest, StoredFormRoundTripsEveryExampleRow) {
  std::string error;
  const auto rows = examples::ReadTable(
      (std::filesystem::path(TLX_TEST_DATA).parent_path() / "handle_examples.tsv").string(), &error);
  ASSERT_TRUE(error.empty()) << error;
  // A table that was found but gave hardly any rows would let the loop below pass without testing
  // much.
  ASSERT_GT(rows.size(), 10u);
  for (const examples::Row& row : rows) {
    const ExprHandle h(examples::Unescape(row.input).c_str(), 1);
    ExprHandle back;
    Load(back, Saved(h));
    // Text alone could agree for two different trees, so the root and the size in bytes are
    // compared as well.
    EXPECT_EQ(Text(back), Text(h)) << row.input;
    EXPECT_EQ(back.RootOp(), h.RootOp()) << row.input;
    EXPECT_EQ(CasHeapTreeSize(back.GetTree()), CasHeapTreeSize(h.GetTree())) << row.input;
  }
}

TEST_F(HandleTest, DamagedStreamsLeaveTheHandleEmpty) {
  const std::vector<uint8_t> bytes = Saved(ExprHandle("x^2+1/3", 1));
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  std::vector<Case> cases;
  cases.push_back({"length past the end", {0x7F, 0xFF, 0x00, 0x0C}});
  cases.push_back({"truncated image", std::vector<uint8_t>(bytes.begin(), bytes.end() - 3)});
  std::vector<uint8_t> badSize = bytes;
  badSize[3] = static_cast<uint8_t>(badSize[3] + 8);  // the image claims more than it has
  cases.push_back({"image size past its length", badSize});
  cases.push_back({"one byte", {0x00}});
  for (const Case& c : cases) {
    // The handle starts as 1: a failed load must drop the old value, not leave it looking like the
    // loaded one.
    ExprHandle h("1", 1);
    Load(h, c.data);
    EXPECT_TRUE(h.IsEmpty()) << c.what;
    EXPECT_EQ(CasTryDepth(), 0) << c.what;
  }
}

TEST_F(HandleTest, ATreeTooLargeToStoreFailsTheSave) {
  CasHeapTree* big = nullptr;
  ASSERT_EQ(Run([&] {
              ExprNode* list = CasNewNode(kOpList, 0);
              // 2500 strings of 30 characters are 75000 bytes of text alone, more than a two-byte
              // length can state.
              for (int i = 0; i < 2500; ++i) CasAppendArg(list, CasStringNode("a string of thirty characters."));
              big = CasCopyTreeWith(list, CasHeapAllocate);
            }),
            0);
  CasMemoryReset();
  ExprHandle h;
  h.SetTree(big);
  auto* file = new MemoryStreamFile();
  McsVarWriter out{std::unique_ptr<StreamFile>(file)};
  // One measuring pass is enough to fail, so the writer knows of the failure before a byte is to
  // be written.
  h.SaveStored(out);
  EXPECT_TRUE(out.Failed());
  EXPECT_EQ(CasTryDepth(), 0);
}

// --- Errors shown ---

std::vector<SysMessageBox> g_boxes;
int RecordBox(const SysMessageBox& box) {
  g_boxes.push_back(box);
  return kSysBoxOk;
}

TEST_F(HandleTest, ErrorMessagesByCode) {
  g_boxes.clear();
  const SysMessageBoxHook old = SysSetMessageBoxHook(RecordBox);
  CasShowErrorMessage(kCasSyntax);
  CasShowErrorMessage(kCasUndefined);
  char text[kCasErrorTextSize];
  CasErrorText(text, sizeof text, 160);
  CasShowErrorMessage(160);
  EXPECT_EQ(CasConfirmClearAll(), kSysBoxOk);
  // The former hook goes back before the first ASSERT, since a failing ASSERT leaves the test at
  // once and would leave RecordBox installed.
  SysSetMessageBoxHook(old);
  ASSERT_EQ(g_boxes.size(), 4u);
  EXPECT_EQ(g_boxes[0].title, "ERROR!");
  EXPECT_EQ(g_boxes[1].title, "ERROR!");
  EXPECT_EQ(g_boxes[1].text, "Undefined");
  ASSERT_EQ(std::strncmp(text, "ERROR:", 6), 0) << text;
  // The box title already says ERROR!, so its text is the engine's text without the six characters
  // of the prefix and one space after it. What is left is cut to 51-6 = 45 characters.
  std::string after = text + 6;
  if (!after.empty() && after[0] == ' ') after.erase(0, 1);
  EXPECT_EQ(g_boxes[2].text, after.substr(0, 51 - 6));
  EXPECT_EQ(g_boxes[3].text, "Are you sure?");
}

// --- Heap trees ---

int g_allocs = 0, g_frees = 0;
void* CountingAlloc(size_t n) {
  ++g_allocs;
  return std::malloc(n);
}
void CountingFree(void* p) {
  ++g_frees;
  std::free(p);
}

TEST_F(HandleTest, HeapTreeLayoutAndLifetime) {
  CasHeapTree* copy = nullptr;
  ASSERT_EQ(Run([&] {
              ExprNode* sum = CasMakeBinaryPlain(kOpSum, CasIntegerFromInt(1), CasNameNode("x"));
              EXPECT_EQ(CasTreeImageSize(sum), 60u);
              EXPECT_EQ(CasTreeImageSize(nullptr), 0u);
              // Set to zero right before the copy, so that the counts cover this one tree.
              g_allocs = g_frees = 0;
              copy = CasCopyTreeWith(sum, CountingAlloc);
            }),
            0);
  EXPECT_EQ(g_allocs, 1);
  // The heap copy is the 60-byte image with 8 bytes more. It is a single block, which is why one
  // allocation and one free are expected for three nodes.
  EXPECT_EQ(CasHeapTreeSize(copy), 68u);
  CasFreeTreeWith(copy, CountingFree);
  EXPECT_EQ(g_frees, 1);

  const ExprHandle h("x^2-1", 1);
  // Heap trees do not live in engine memory: after each reset the handle must still evaluate, here
  // 3^2-1 = 8, and print.
  CasMemoryReset();
  EXPECT_TRUE(h.EvalNumberAtQuiet(Name("x"), DecInt(3), false) == DecInt(8));
  CasMemoryReset();
  EXPECT_EQ(Text(h), "x^2-1");
}

TEST_F(HandleTest, HeapCopiesOfLeaves) {
  ASSERT_EQ(Run([] {
              ExprNode* name = CasNameNode("r");
              CasLeafNameFlags(name) = kNameReal | kNamePositive;
              CasHeapTree* copy = CasCopyTreeWith(name, CasHeapAllocate);
              // The flags lie in the payload right behind the eight bytes of the name, and reading
              // the tree back must restore them.
              EXPECT_EQ(CasHeapRoot(copy)->payload[8], kNameReal | kNamePositive);
              ExprNode* back = CasTreeFromHeap(copy);
              EXPECT_EQ(CasLeafNameFlags(back), kNameReal | kNamePositive);
              CasFreeTreeWith(copy, CasHeapRelease);
              // The spreadsheet's image leaves the flags 0.
              std::vector<uint8_t> image(CasTreeImageSize(name), 0);
              uint32_t position = 0;
              EXPECT_EQ(CasWriteTreeImage(name, image.data(), &position, false), 0u);
              EXPECT_EQ(position, 16u);
              EXPECT_EQ(image[12], 0);

              // A count gone stale in the engine is written as the arguments there are.
              ExprNode* sum = CasMakeBinaryPlain(kOpSum, CasIntegerFromInt(1), CasNameNode("x"));
              sum->argc = 5;
              CasHeapTree* counted = CasCopyTreeWith(sum, CasHeapAllocate);
              EXPECT_EQ(CasTreeFromHeap(counted)->argc, 2);
              CasFreeTreeWith(counted, CasHeapRelease);

              ExprNode* empty = CasStringNode("");
              CasHeapTree* s = CasCopyTreeWith(empty, CasHeapAllocate);
              // An empty string stores no text, so first is 0, and CasHeapText has to give an
              // empty text for it and not a null pointer.
              EXPECT_EQ(CasHeapRoot(s)->first, 0u);
              EXPECT_STREQ(CasHeapText(s, CasHeapRoot(s)), "");
              CasFreeTreeWith(s, CasHeapRelease);
            }),
            0);
}

int g_pending = 0;
// The break poll for GuardedApplications: a nonzero g_pending is reported as the code of a waiting
// break.
int Pending() { return g_pending; }

TEST_F(HandleTest, GuardedApplications) {
  // A null tree comes back as null, not as an error tree.
  EXPECT_EQ(CasApplyGuarded(nullptr, nullptr, [](ExprNode* t, void*) { return t; }), nullptr);
  // A raising function: the error tree of its code, the caller's tree freed
  // once (the leak check and the allocator watch both sides).
  CasHeapTree* t = CasHeapName("x");
  CasHeapTree* r = CasApplyGuarded(t, nullptr, [](ExprNode*, void*) -> ExprNode* {
    CasThrow(kCasDomain);
    return nullptr;
  });
  ASSERT_EQ(CasHeapRootOp(r), kOpError);
  // CasApplyGuarded has consumed t, so the result is the one tree left to release.
  CasHeapTreeRelease(&r);
  // A pending break: the error tree 1 without running the function, and the tree taken as on
  // every other way out (the leak check sees it), also through the numeric form of a pair.
  t = CasHeapName("x");
  g_pending = kCasBreak;
  CasSetBreakPolls(Pending, nullptr);
  r = CasApplyGuarded(t, nullptr, [](ExprNode*, void*) -> ExprNode* {
    ADD_FAILURE() << "ran under a pending break";
    return nullptr;
  });
  EXPECT_EQ(CasHeapRootOp(r), kOpError);
  CasHeapTreeRelease(&r);
  r = CasApproxFractionsHeap(CasHeapName("x"));
  EXPECT_EQ(CasHeapRootOp(r), kOpError);
  CasHeapTreeRelease(&r);
  // g_pending still holds the break code, so the poll must be removed or the calls below would be
  // broken off too.
  CasSetBreakPolls(nullptr, nullptr);
  // An approximation of a decimal leaf needs no engine: engine memory stays.
  bool kept = false;
  EXPECT_EQ(Run([&] {
              // This integer lives in engine memory and serves as a marker: a memory reset inside
              // CasApproxHeapTree would destroy it.
              ExprNode* mine = CasIntegerFromInt(77);
              CasHeapTree* d = CasHeapDecimal(DecInt(5));
              CasHeapTree* a = CasApproxHeapTree(d);
              EXPECT_EQ(std::memcmp(a, d, CasHeapTreeSize(d)), 0);
              CasHeapTreeRelease(&a);
              CasHeapTreeRelease(&d);
              kept = CasIsIntegerValue(mine);
            }),
            0);
  EXPECT_TRUE(kept);
}

TEST_F(HandleTest, DamagedHeapImagesAreNotWalkedOutOfTheirBlock) {
  const ExprHandle h("x+2*y", 1);
  const uint32_t size = CasHeapTreeSize(h.GetTree());
  // Every 32-bit word of the image replaced by an offset past the block,
  // then by a misaligned one: reading back refuses or reads well, never strays.
  for (uint32_t word = kCasHeapTreeHeader; word + 4 <= size; word += 4)
    for (uint32_t bad : {size + 4, size - 2, 1u}) {
      // A fresh clone for each bad word, so that the damage does not add up and hide which word
      // caused a failure.
      CasHeapTree* copy = CasCloneHeapTree(h.GetTree(), CasHeapAllocate);
      std::memcpy(reinterpret_cast<uint8_t*>(copy) + word, &bad, 4);
      const int code = Run([&] { CasTreeFromHeap(copy); });
      EXPECT_TRUE(code == 0 || code == kCasBadStoredExpr) << word;
      CasNumVarsClear();
      // The result is ignored: the direct evaluator may give a value or an error, as long as it
      // reads inside the block.
      CasNumEvaluate(copy);
      CasFreeTreeWith(copy, CasHeapRelease);
      CasMemoryReset();
    }
}

TEST_F(HandleTest, ServicesInsideAnEngineCalculationLeaveItsMemory) {
  // Called from inside an engine calculation (a cell function, a program),
  // a service must not reset the memory that calculation still uses; its
  // failure goes to that calculation's catch level.
  bool kept = false;
  EXPECT_EQ(Run([&] {
              ExprNode* mine = CasIntegerFromInt(12345);
              CasHeapTree* name = CasHeapName("y");
              EXPECT_EQ(CasHeapRootOp(name), kOpName);
              CasFreeTreeWith(name, CasHeapRelease);
              kept = mine->op == kOpInteger && CasIsIntegerValue(mine);
            }),
            0);
  EXPECT_TRUE(kept);
  bool returned = false;
  EXPECT_EQ(Run([&] {
              // The constructor does not return here: the syntax error leaves it for the catch
              // level of Run, so returned stays false. Outside a calculation the same kind of text
              // gives a handle with an error tree.
              ExprHandle bad("1/0+", 0);
              returned = true;
            }),
            kCasSyntax);
  EXPECT_FALSE(returned);
  EXPECT_EQ(CasTryDepth(), 0);
}

// --- Parsing to heap trees ---

TEST_F(HandleTest, ParsingToHeapTrees) {
  CasHeapTree* tree = nullptr;
  int position = -1;
  // The parser takes a writable buffer and may change it, hence arrays instead of literals. The
  // odd spelling shows that letter case does not matter for this name.
  char noSolution[] = "nO sOLUTiON";
  ASSERT_EQ(CasParseTextToHeapTree(noSolution, &tree, &position), 0);
  EXPECT_EQ(CasHeapRootOp(tree), kOpNoSolutionName);
  CasHeapTreeRelease(&tree);
  EXPECT_EQ(tree, nullptr);

  CasVarLockAdd("x");
  char bound[] = "x+y";
  ASSERT_EQ(CasParseTextToHeapTree(bound, &tree, &position), 0);
  EXPECT_EQ(CasHeapRootOp(tree), kOpScopeEnter);
  // x is locked, so the parsed expression is wrapped in a scope node whose second argument lists
  // the locked names. y is not locked, so the list has one entry.
  const ExprNode* names = CasHeapArg(tree, CasHeapRoot(tree), 1);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->op, kOpList);
  EXPECT_EQ(names->argc, 1);
  // Comparing two bytes takes in the end of the name, so a longer name beginning with x would not
  // pass.
  EXPECT_EQ(std::memcmp(CasHeapFirst(tree, names)->payload, "x\0", 2), 0);
  CasHeapTreeRelease(&tree);
  CasVarLockClear();

  std::string longest = "1";
  while (longest.size() < 7679) longest += "+1";
  // One digit and 3839 times "+1" make 1+2*3839 = 7679 characters, the longest text accepted. One
  // more digit is refused with kCasMemory and leaves no tree.
  ASSERT_EQ(longest.size(), 7679u);
  std::string tooLong = longest + "1";
  EXPECT_EQ(CasParseTextToHeapTree(tooLong.data(), &tree, &position), kCasMemory);
  EXPECT_EQ(tree, nullptr);
  EXPECT_EQ(CasParseTextToHeapTree(longest.data(), &tree, &position), 0);
  CasHeapTreeRelease(&tree);

  char empty[] = "";
  EXPECT_EQ(CasParseTextToHeapTree(empty, &tree, &position), kCasSyntax);
  char broken[] = "1+*2";
  EXPECT_EQ(CasParseTextToHeapTree(broken, &tree, &position), kCasSyntax);
  // A syntax error leaves the caller's buffer empty, so its text cannot be used again after a
  // failed parse.
  EXPECT_EQ(broken[0], 0);
  EXPECT_EQ(CasTryDepth(), 0);
}

TEST_F(HandleTest, TextReplacement) {
  char same[] = "ab<>cd<>";
  // Old and new text are equally long, so the replacement is done in place and the same pointer
  // comes back.
  EXPECT_EQ(MbStrReplaceAllAlloc(same, "<>", "!?", CasHeapAllocate, CasHeapRelease), same);
  EXPECT_STREQ(same, "ab!?cd!?");
  char* grown = static_cast<char*>(std::malloc(8));
  std::strcpy(grown, "a-b-c");
  // The text grows, so the block may be replaced by another. The caller must go on with the
  // returned pointer and free that one.
  grown = MbStrReplaceAllAlloc(grown, "-", "--", CasHeapAllocate, CasHeapRelease);
  EXPECT_STREQ(grown, "a--b--c");
  std::free(grown);
  // 0x41 is also the letter A. Of the three such bytes two are the second halves of two-byte
  // characters, so one match counts.
  EXPECT_EQ(MbStrCountText("\xE6\x41" "A" "\xE6\x41", "A"), 1);  // a second byte is never a match
  EXPECT_EQ(MbStrFindText("abc", ""), nullptr);

  ASSERT_EQ(Run([] {
              // The literal is split after \x05 because b is a hex digit and would otherwise be
              // read as part of the escape.
              ExprNode* t = CasMakeBinaryPlain(kOpList, CasStringNode("a\x05" "b\x05"), CasStringNode("\x05"));
              CasReplaceInStrings(&t, "\x05", "\"");
              EXPECT_STREQ(CasLeafText(CasFirst(t)), "a\"b\"");
              EXPECT_STREQ(CasLeafText(CasGetArg(t, 1)), "\"");
            }),
            0);
}

TEST_F(HandleTest, TextToHeapTreeServices) {
  int code = -1;
  CasHeapTree* t = CasEvalTextToHeapTree("\"a\x05\"", &code, 0);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(CasHeapRootOp(t), kOpString);
  // The 0x05 byte stands for a quote inside a string and must have been replaced by the time the
  // tree is returned.
  EXPECT_EQ(std::strchr(CasHeapText(t, CasHeapRoot(t)), 0x05), nullptr);
  CasHeapTreeRelease(&t);
  // A failed text gives both the code and an error tree, and that tree has to be released like a
  // result.
  t = CasEvalTextToHeapTree("1+", &code, 0);
  EXPECT_EQ(code, kCasSyntax);
  EXPECT_EQ(CasHeapRootOp(t), kOpError);
  CasHeapTreeRelease(&t);
  EXPECT_EQ(CasGuardedHeapCall(nullptr, CasApproxHandheld), nullptr);
  EXPECT_EQ(CasTryDepth(), 0);
}

}}  // namespace
