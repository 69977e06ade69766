// Graph functions: the sheet's types as flags, list strands and their limit, the sheet's
// functions and the 32-function list, evaluation at a value with the trace variables, the
// explicit sequence formula, parametric and polar points, statistics, table and sequence
// graphs, and the Graph Function text.
#include "apps/graph/graph_function.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/graph/entry_text.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/sequence_store.h"
#include "apps/graph/stat_graph_plot.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/heap_tree.h"
#include "graph_window_fixture.h"
#include "storage/mcs_element.h"
#include "ui/drag_edit_field.h"

namespace { inline namespace TLX_UNITY_ID {

// A function record: u32 0, text size, u32 3, the attribute word, the texts, padding.
std::vector<uint8_t> FunctionRecord(const std::string& parameter, const std::string& body, uint16_t type) {
  // The size counts both texts and their two terminating zeros: "x" and "x^2" give 1 + 3 + 2 = 6.
  const uint32_t textSize = static_cast<uint32_t>(parameter.size() + body.size() + 2);
  // The text part is rounded up to a multiple of four, so 6 becomes 8 and the record is 24 bytes
  // long. The zero fill also supplies the terminators and the padding.
  std::vector<uint8_t> record(16 + ((textSize + 3) & ~3u), 0);
  const uint32_t words[3] = {0, textSize, 3};
  std::memcpy(record.data(), words, sizeof words);
  // The type takes bytes 12 and 13 only. Byte 15 stays zero here and is the selection mark that
  // StoreFunction sets.
  std::memcpy(&record[12], &type, 2);
  std::memcpy(&record[16], parameter.data(), parameter.size());
  // The body starts one byte after the parameter's terminator, hence 17 and not 16.
  std::memcpy(&record[17 + parameter.size()], body.data(), body.size());
  return record;
}

// A statistics graph over two lists of "main": x from "sx", y from "sy".
class ListStatPlot : public StatGraphPlot {
 public:
  // Each construction is counted and each destruction taken off again, so the tests can tell
  // whether a graph function kept, freed or leaked its statistics object.
  ListStatPlot(int16_t type, int low = 0, int high = 0) : type_(type), low_(low), high_(high) { ++alive; }
  ~ListStatPlot() override { --alive; }
  int16_t GraphType() const override { return type_; }
  int MarkType() const override { return 2; }
  const char* NameText() const override { return "StatGraph1"; }
  const char* FormulaText() const override { return "2x+1"; }
  // Only the length of "sx" counts, even when "sy" is shorter, and a list that cannot be read
  // gives no points.
  int32_t PointCount() const override {
    uint32_t n = 0;
    return McsGetListLength("main", "sx", &n) == kMcsOk ? static_cast<int32_t>(n) : 0;
  }
  bool XAt(int32_t n, DecimalNumber* out) const override { return Element("sx", n, out); }
  bool YAt(int32_t n, DecimalNumber* out) const override { return Element("sy", n, out); }
  // The five summary values are simply the first five elements of "sx", which the tests store in
  // ascending order.
  bool Minimum(DecimalNumber* out) const override { return XAt(1, out); }
  bool Q1(DecimalNumber* out) const override { return XAt(2, out); }
  bool Median(DecimalNumber* out) const override { return XAt(3, out); }
  bool Q3(DecimalNumber* out) const override { return XAt(4, out); }
  bool Maximum(DecimalNumber* out) const override { return XAt(5, out); }
  int32_t LowPointCount() const override { return low_; }
  int32_t HighPointCount() const override { return high_; }
  // Outliers are numbered from 1 and refused beyond the count given at construction, even if the
  // list has more elements.
  bool LowPointAt(int32_t i, DecimalNumber* out) const override { return i >= 1 && i <= low_ && XAt(i, out); }
  bool HighPointAt(int32_t i, DecimalNumber* out) const override { return i >= 1 && i <= high_ && YAt(i, out); }
  static inline int alive = 0;

 private:
  static bool Element(const char* name, int32_t n, DecimalNumber* out) {
    uint8_t type = 0;
    // Points are numbered from 1 and list elements from 0. The test for n >= 1 comes first because
    // n - 1 would otherwise wrap to a huge unsigned index.
    return n >= 1 && McsReadListElement("main", name, sizeof *out, static_cast<uint32_t>(n - 1), &type, out) == kMcsOk;
  }
  int16_t type_;
  int low_, high_;
};

class GraphFunctionListTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    // The counter is static and outlives a test, so it restarts here and a leak in one test cannot
    // fail the next.
    ListStatPlot::alive = 0;
  }
  void TearDown() override {
    // The base class goes first, so that whatever the fixture's window still holds is released
    // before the objects are counted.
    GraphWindowTest::TearDown();
    EXPECT_EQ(ListStatPlot::alive, 0) << "every statistics object is freed";
  }
  static void StoreFunction(const std::string& name, const std::string& parameter, const std::string& body,
                            uint16_t type, uint8_t selected = 1) {
    std::vector<uint8_t> record = FunctionRecord(parameter, Tokens(body), type);
    // Byte 15 decides whether LoadSheetFunctions takes the function; zero leaves it stored but
    // unselected.
    record[15] = selected;
    // A variable of the same name may remain from an earlier call, as "y21" does in the sheet
    // test, so it is removed before the new record is written.
    McsDeleteVariable("system", name.c_str());
    // A failing ASSERT in a helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(McsWriteVariable("system", name.c_str(), 72, static_cast<uint32_t>(record.size()), record.data()),
              kMcsOk);
  }
  // Stored functions hold token text, so the readable formula is converted first. A conversion
  // error fails the test but still returns what was produced.
  static std::string Tokens(const std::string& text) {
    MbString out;
    int error = 0;
    TokenTextString(&out, MbString(text.c_str()), &error);
    EXPECT_EQ(error, 0) << text;
    return out.Text();
  }
  // ListText(3) gives "{1,2,3}+x", a function with one strand per list element.
  static std::string ListText(int n) {
    std::string s = "{";
    for (int k = 1; k <= n; ++k) s += (k > 1 ? "," : "") + std::to_string(k);
    return s + "}+x";
  }
  static void StoreList(const char* name, std::initializer_list<const char*> values) {
    char folder[9] = "main", list[9] = {};
    // At most 8 characters are copied into 9 zeroed bytes, so the name stays terminated even at
    // full length.
    std::strncpy(list, name, 8);
    // The list is created at its final length and then filled by index from 0. Each element is a
    // 12-byte decimal number.
    ASSERT_EQ(McsCreateList(folder, list, 12, static_cast<uint32_t>(values.size()), 1), kMcsOk);
    uint32_t k = 0;
    for (const char* v : values) {
      const DecimalNumber d = Num(v);
      ASSERT_EQ(McsSetListElement(folder, list, 12, k++, 1, &d), kMcsOk);
    }
  }
};

TEST_F(GraphFunctionListTest, TheSheetTypesBecomeTheirFlags) {
  const std::pair<int, uint32_t> table[] = {
      {3123, 0x108}, {3124, 0x409}, {3125, 0x40A}, {3126, 0x208}, {3127, 0x198}, {3128, 0x298}, {3129, 0x188},
      {3130, 0x288}, {3131, 0x1B8}, {3132, 0x2B8}, {3133, 0x1A8}, {3134, 0x2A8}, {3199, 0xA008},
  };
  for (auto [type, flags] : table) {
    EXPECT_EQ(GraphSheetTypeToFlags(type), flags) << type;
    // Both conversions agree except for 3199, which GraphTypeToFlags hands back unchanged.
    EXPECT_EQ(GraphTypeToFlags(type), type == 3199 ? 3199u : flags) << type;
  }
  // The neighbours of the known range pass through as they are; -1 becomes the largest unsigned
  // value.
  for (int other : {0, 3122, 3135, 3198, 3200, -1})
    EXPECT_EQ(GraphSheetTypeToFlags(other), static_cast<uint32_t>(other));
}

TEST_F(GraphFunctionListTest, ListsCountTheirStrandsUpToTheBuffersLimit) {
  GraphPlotter* p = Open()->Plotter();
  auto* f = new GraphFunction(0x108, "{1,2,3}+x", 1, 0);
  EXPECT_EQ(f->count, 3);
  EXPECT_TRUE(f->flags & kFnList);
  ASSERT_TRUE(p->PushFunction(f));
  int strands = 0;
  // The return value is an error code, with 0 for success; the count itself comes back through the
  // pointer.
  ASSERT_EQ(p->CountStrands(&strands), 0);
  EXPECT_EQ(strands, 3);
  p->ClearFunctions();
  const std::string longList = ListText(255);
  ASSERT_TRUE(p->PushFunction(new GraphFunction(0x108, longList.c_str(), 0, 0)));
  // 255 strands are the most that is accepted. The single strand pushed next makes 256 and turns
  // the result into error 2.
  ASSERT_EQ(p->CountStrands(&strands), 0);
  EXPECT_EQ(strands, 255);
  ASSERT_TRUE(p->PushFunction(new GraphFunction(0x108, "x", 0, 0)));
  EXPECT_EQ(p->CountStrands(&strands), 2) << "256 strands";
  // A text that does not compile is an error code, not a crash.
  p->ClearFunctions();
  ASSERT_TRUE(p->PushFunction(new GraphFunction(0x108, "1+", 0, 0)));
  EXPECT_NE(p->CountStrands(&strands), 0);
}

TEST_F(GraphFunctionListTest, AParametricPairOfUnequalListsIsRefused) {
  GraphPlotter* p = Open()->Plotter();
  auto* f = new GraphFunction(GraphFunction::Parametric{}, 0x409, "{1,2}*t", "{1,2,3}*t", 4, 0);
  EXPECT_FALSE(f->flags & kFnList) << "no list unless both counts agree";
  // An unequal pair keeps kind 3, that of a pair without lists, while the matching pair below
  // becomes kind 7. The mismatch surfaces only as error 9 when the strands are counted.
  EXPECT_EQ(f->kind, 3);
  EXPECT_EQ(f->readoutKind, 3);
  ASSERT_TRUE(p->PushFunction(f));
  int strands = 0;
  EXPECT_EQ(p->CountStrands(&strands), 9);
  auto* g = new GraphFunction(GraphFunction::Parametric{}, 0x409, "{1,2}*t", "{3,4}*t", 0, 0);
  EXPECT_EQ(g->count, 2);
  EXPECT_EQ(g->kind, 7);
  // This function was never pushed, so the test still owns it; pushed ones belong to the plotter.
  delete g;
}

TEST_F(GraphFunctionListTest, TheListTakesThirtyTwoFunctionsAndRefusesAndFreesMore) {
  GraphPlotter* p = Open()->Plotter();
  for (int k = 0; k < GraphPlotter::kMaxFunctions; ++k)
    ASSERT_TRUE(p->PushFunction(new GraphFunction(0x108, "x", 0, 0)));
  // PushFunction takes ownership even when it refuses. For the statistics graph below, the count
  // in TearDown shows that the refused object was freed.
  EXPECT_FALSE(p->PushFunction(new GraphFunction(0x108, "2x", 0, 0)));
  EXPECT_FALSE(p->PushFunction(new GraphFunction(new ListStatPlot(1))));
  EXPECT_EQ(p->functionCount, 32);
  p->PopFunction();
  EXPECT_EQ(p->functionCount, 31);
  p->ClearFunctions();
  EXPECT_EQ(p->functionCount, 0);
  // Popping an empty list changes nothing, so the count cannot fall below zero.
  p->PopFunction();
  EXPECT_EQ(p->functionCount, 0);
}

TEST_F(GraphFunctionListTest, TheSheetGivesItsSelectedFunctionsUpToTheListsRoom) {
  GraphPlotter* p = Open()->Plotter();
  Graph2DSetItem0(1);
  StoreFunction("y21", "x", "x^2", 3127);
  StoreFunction("x22", "y", "y+1", 3126);
  // The last argument leaves this function unselected, so it must not show up among the loaded
  // ones.
  StoreFunction("y23", "x", "x", 3123, 0);
  StoreFunction("xt24", "t", "cos(t)", 3124);
  StoreFunction("y5", "x", "x+5", 3123);  // another sheet
  p->LoadSheetFunctions();
  // Five functions are stored and three loaded: "y23" is not selected and "y5" lies outside the
  // chosen sheet's slots 21 to 40.
  ASSERT_EQ(p->functionCount, 3);
  EXPECT_EQ(p->Function(0)->functionNumber, 21);
  EXPECT_EQ(p->Function(0)->kind, 1);
  // Only the low 16 bits are compared with the flags for type 3127, since the upper ones may carry
  // further marks.
  EXPECT_EQ(p->Function(0)->flags & 0xFFFF, 0x198u);
  EXPECT_EQ(p->Function(1)->kind, 2);
  EXPECT_EQ(p->Function(2)->kind, 3);
  EXPECT_STREQ(p->Function(2)->text2, "") << "the missing half is an empty text";
  // The Graph Function text of function 21 of type y>.
  p->ShowGraphFunctionText(0, 0);
  const std::string shown = p->owner->EditLine()->TextString();
  EXPECT_EQ(shown.rfind("y21>", 0), 0u) << shown;
  EXPECT_NE(shown.find("x"), std::string::npos) << shown;
  // The first argument packs two list positions, here 0 and 1 times 100. The second function's
  // text follows the first after a comma.
  p->ShowGraphFunctionText(0 + 100 * 1, 0);
  EXPECT_NE(p->owner->EditLine()->TextString().find(", x22="), std::string::npos)
      << p->owner->EditLine()->TextString();
  // With the second argument set, the name and relation are left out and only the expression is
  // shown.
  p->ShowGraphFunctionText(1, 1);
  EXPECT_EQ(p->owner->EditLine()->TextString().find("x22"), std::string::npos) << "the expression alone";
  // With 20 functions held, only 12 of the sheet are taken.
  p->ClearFunctions();
  for (int k = 0; k < 20; ++k) ASSERT_TRUE(p->PushFunction(new GraphFunction(0x108, "x", 0, 0)));
  // All twenty slots are rewritten as selected functions, including those that held other types or
  // were unselected.
  for (int slot = 21; slot <= 40; ++slot) StoreFunction("y" + std::to_string(slot), "x", "x", 3123);
  p->LoadSheetFunctions();
  EXPECT_EQ(p->functionCount, 32);
  // Twenty functions were already there, so slots 21 to 32 fill the remaining 12 places and the
  // last place holds number 32.
  EXPECT_EQ(p->Function(31)->functionNumber, 32);
}

TEST_F(GraphFunctionListTest, EvaluationAtAValueWritesTheTraceVariables) {
  GraphFunction f(0x108, "x^2", 1, 0);
  DecimalNumber y;
  // The arguments are the result, the value to evaluate at and the strand, counted from 1. The
  // return value is an error code and says nothing about the result.
  ASSERT_EQ(f.EvalAt(&y, Num("3"), 1, 0), 0);
  EXPECT_EQ(Text(y), "9");
  DecimalNumber xc{}, yc{};
  // The trace variables are read back from the system folder as raw 12-byte numbers, so this
  // checks what was stored and not only what EvalAt returned.
  ASSERT_EQ(McsReadBytes("system", "\xE4\x30", 0, 12, &xc), kMcsOk);
  ASSERT_EQ(McsReadBytes("system", "\xE4\x31", 0, 12, &yc), kMcsOk);
  EXPECT_TRUE(Same(xc, Num("3")));
  EXPECT_TRUE(Same(yc, y));
  // A function of y: "xc" is the value, "yc" the variable.
  GraphFunction g(0x208, "y+1", 1, 0);
  // At y = 2 the function y + 1 gives 3. That result is the horizontal coordinate here, so the two
  // variables swap roles compared with a function of x.
  ASSERT_EQ(g.EvalAt(&y, Num("2"), 1, 0), 0);
  McsReadBytes("system", "\xE4\x30", 0, 12, &xc);
  McsReadBytes("system", "\xE4\x31", 0, 12, &yc);
  EXPECT_EQ(Text(xc), "3");
  EXPECT_EQ(Text(yc), "2");
  // Soft codes make the value undefined; a text that does not compile returns its code.
  GraphFunction h(0x108, "1/x", 1, 0);
  // Dividing by zero still returns 0. A caller has to classify the number itself to find out that
  // there is no point to draw.
  ASSERT_EQ(h.EvalAt(&y, Num("0"), 1, 0), 0);
  EXPECT_EQ(BcdClassify(&y), kDecimalUndefined);
  GraphFunction bad(0x108, "1+", 1, 0);
  EXPECT_NE(bad.EvalAt(&y, Num("1"), 1, 0), 0);
  // A strand of a list.
  GraphFunction list(0x108, "{1,2,3}+x", 1, 0);
  // Strand 2 takes the second element: 2 + 10 = 12.
  ASSERT_EQ(list.EvalAt(&y, Num("10"), 2, 0), 0);
  EXPECT_EQ(Text(y), "12");
}

TEST_F(GraphFunctionListTest, AnExplicitSequenceFormulaIsEvaluatedAsAFunctionOfXAndKeepsItsText) {
  const std::string formula = "2\xEE\x92\xE4\x36+1";  // 2·an+1
  GraphFunction f(GraphFunction::SequenceGraph{}, formula.c_str(), 1, 3140, 0, 1, 1, 1);
  EXPECT_EQ(f.kind, 11);
  EXPECT_EQ(f.readoutKind, 11);
  EXPECT_EQ(f.sourceType, 22);
  EXPECT_EQ(f.flags, 0x80108u);
  DecimalNumber y;
  ASSERT_EQ(f.EvalAt(&y, Num("3"), 1, 1), 0);
  // The sequence term stands for the variable, so at 3 the formula gives 2 * 3 + 1 = 7.
  EXPECT_EQ(Text(y), "7");
  // The rewriting is for evaluation only; the stored text must remain the user's formula.
  EXPECT_EQ(std::string(f.text), formula);
  char out[32];
  ASSERT_TRUE(SequenceTextAsFunctionOfX(formula.c_str(), 1, out, sizeof out));
  EXPECT_STREQ(out, "2*x+1");
  // "2*x+1" needs five characters and a terminator, so a buffer of 4 is refused and the text is
  // not cut short.
  EXPECT_FALSE(SequenceTextAsFunctionOfX(formula.c_str(), 1, out, 4)) << "no room";
  GraphFunction sum(GraphFunction::SequenceGraph{}, formula.c_str(), 2, 3137, 1, 0, 0, 1);
  EXPECT_EQ(sum.kind, 9);
  EXPECT_EQ(sum.readoutKind, 9);
  EXPECT_EQ(sum.extraFlags, 1u);
  // Both sequence forms contain 0x108, the flags of an ordinary function of x, plus a bit of their
  // own.
  EXPECT_EQ(sum.flags, 0x908u);
}

TEST_F(GraphFunctionListTest, TheSelectedSequenceIsCountedAmongTheDefinedOnes) {
  EXPECT_EQ(SequenceSelectedIndex(0), 0) << "none defined";
  // b and c defined in the explicit form, which "Sequence" element 0 selects.
  SequenceSetItem0(1);
  // Positions 2 and 3 are b and c; a stays undefined, so that position and index differ.
  for (int k : {2, 3}) {
    char name[kSeqNameSize];
    SeqVarName(name, kSeqExplicit, k, 0);
    const char text[4] = {'2', 0, 0, 0};
    ASSERT_EQ(McsWriteVariable("system", name, 5, sizeof text, text), kMcsOk);
  }
  // The argument counts from 0 among the defined sequences and the result counts from 1 among all
  // of them less the undefined: b gives 1, c gives 2, and 0 means there is no such sequence.
  EXPECT_EQ(SequenceSelectedIndex(0), 1);
  EXPECT_EQ(SequenceSelectedIndex(1), 2);
  EXPECT_EQ(SequenceSelectedIndex(2), 0);
  // The explicit formula of the first defined sequence, b, has its term "bn" made x.
  char out[16];
  ASSERT_TRUE(SequenceTextAsFunctionOfX("\xE4\x3B+\xE4\x36", 1, out, sizeof out));
  // Only the term of the chosen sequence turns into x; the term of the other sequence is left as
  // it is.
  EXPECT_STREQ(out, "x+\xE4\x36");
  // In the recursive form (set-up flag 30) nothing is defined.
  SequenceSetItem0(0);
  EXPECT_EQ(SequenceSelectedIndex(0), 0);
}

TEST_F(GraphFunctionListTest, AShadePairGivesBothValuesAtX) {
  // The two curves travel as one text holding a two-element list, so they count as two strands.
  // The two numbers bound the shaded range.
  GraphFunction f(GraphFunction::ShadePair{}, GraphSheetTypeToFlags(3199), "{x,x^2}", 0, Num("-1"), Num("5"));
  EXPECT_EQ(f.kind, 5);
  EXPECT_TRUE(f.flags & kFnOwnsTexts);
  EXPECT_EQ(Text(f.lowerBound), Text(Num("-1")));
  EXPECT_EQ(Text(f.upperBound), "5");
  EXPECT_EQ(f.Strands(), 2);
  int code = 0;
  // The compiled form is allocated through the function passed in, and the caller owns it. It has
  // to go back through CasHeapRelease, as at the end of this test.
  uint8_t* compiled = CasCompileGraphText(f.text, CasHeapAllocate, &code);
  ASSERT_NE(compiled, nullptr);
  DecimalNumber a, b;
  // One call evaluates both elements at x = 3 and gives 3 for x and 9 for x^2.
  EXPECT_EQ(f.EvalPairAtVariable(&a, &b, Num("3"), 1, compiled), 0);
  EXPECT_EQ(Text(a), "3");
  EXPECT_EQ(Text(b), "9");
  // A polar function at theta through its compiled form.
  uint8_t* polar = CasCompileGraphText("2*\xED\x6E", CasHeapAllocate, &code);
  ASSERT_NE(polar, nullptr);
  DecimalNumber r;
  // The angle 4 is put into 2 * theta and gives the radius 8; no conversion to x and y takes
  // place.
  EXPECT_EQ(GraphEvalPolar(&r, Num("4"), 0, polar), 0);
  EXPECT_EQ(Text(r), "8");
  CasHeapRelease(polar);
  CasHeapRelease(compiled);
}

TEST_F(GraphFunctionListTest, ParametricAndPolarPoints) {
  GraphFunction pair(GraphFunction::Parametric{}, 0x409, "2*t", "t+1", 1, 0);
  DecimalNumber x, y, r;
  // At t = 3 the pair gives x = 2 * 3 = 6 and y = 3 + 1 = 4.
  ASSERT_EQ(pair.EvalAtParameter(&x, &y, &r, Num("3"), 1), 0);
  EXPECT_EQ(Text(x), "6");
  EXPECT_EQ(Text(y), "4");
  DecimalNumber tc{};
  McsReadBytes("system", "\xE4\x35", 0, 12, &tc);
  EXPECT_EQ(Text(tc), "3");
  // With flag 2 at 0 angles are in degrees: radius 2 at 90 lies straight up, at x = 0 and y = 2.
  StupSetFlag(2, 0);
  GraphFunction polar(0x40A, "2", 1, 0);
  EXPECT_EQ(polar.kind, 4);
  EXPECT_EQ(polar.readoutKind, 2);
  ASSERT_EQ(polar.EvalAtParameter(&x, &y, &r, Num("90"), 1), 0);
  // The cosine of the right angle may leave a tiny remainder, so x is compared with a small bound
  // and not with zero.
  EXPECT_TRUE(PlotLess(PlotAbs(x), Num("1\xE4\x04-12"))) << Text(x);
  EXPECT_EQ(Text(y), "2");
  EXPECT_EQ(Text(r), "2");
  DecimalNumber rc{}, thetac{};
  McsReadBytes("system", "\xE4\x33", 0, 12, &rc);
  McsReadBytes("system", "\xE4\x34", 0, 12, &thetac);
  EXPECT_EQ(Text(rc), "2");
  EXPECT_EQ(Text(thetac), "90");
}

TEST_F(GraphFunctionListTest, StatisticsGraphsKeepOrDropTheirObject) {
  StoreList("sx", {"1", "2", "3", "4", "5"});
  // The y list is shorter than the x list on purpose. The count of 5 below therefore shows that
  // the number of points comes from PointCount and not from the y values.
  StoreList("sy", {"5", "4"});
  {
    // The inner block destroys the functions before the final count, which must then be back at
    // zero.
    GraphFunction scatter(new ListStatPlot(1));
    EXPECT_EQ(scatter.kind, 12);
    EXPECT_EQ(scatter.flags, 0x10900u);
    EXPECT_EQ(scatter.count, 5);
    EXPECT_EQ(scatter.readoutKind, 1);
    EXPECT_STREQ(scatter.name, "StatGraph1");
    EXPECT_EQ(scatter.markType, 2);
    GraphFunction box(new ListStatPlot(5));
    EXPECT_EQ(box.count, 5);
    EXPECT_EQ(box.readoutKind, 18);
    GraphFunction outliers(new ListStatPlot(6, 2, 1));
    // Five summary values plus two low and one high outlier make 8 points.
    EXPECT_EQ(outliers.count, 8);
    EXPECT_EQ(outliers.readoutKind, 19);
    GraphFunction broken(new ListStatPlot(8));
    EXPECT_EQ(broken.readoutKind, 17);
    EXPECT_EQ(broken.extraFlags, 2u);
    // Each of the four functions so far keeps its own statistics object alive.
    EXPECT_EQ(ListStatPlot::alive, 4);
    GraphFunction formula(new ListStatPlot(9));
    EXPECT_EQ(ListStatPlot::alive, 4) << "a formula graph drops its object";
    EXPECT_EQ(formula.kind, 13);
    EXPECT_EQ(formula.flags, 0x108u);
    // The text differs from the "2x+1" the object supplied, because the missing multiplication
    // sign was put in. From here on it is treated as an ordinary function of x.
    EXPECT_STREQ(formula.text, "2*x+1") << "the formula's token form";
    EXPECT_STREQ(formula.name, "StatGraph1");
  }
  EXPECT_EQ(ListStatPlot::alive, 0);
}

TEST_F(GraphFunctionListTest, TableGraphsTakeTheRowsOfTheTable) {
  char folder[9] = "system", name[9] = "FResult";
  // The table is a matrix of 7 rows and 3 columns, and the point count follows the rows.
  ASSERT_EQ(McsCreateMatrix(folder, name, 12, 7, 3, 1), kMcsOk);
  StupSetFlag(22, 1);
  GraphFunction f(GraphFunction::TableGraph{}, 1, 0x108, "x", nullptr, 2, 0);
  EXPECT_EQ(f.count, 7);
  EXPECT_EQ(f.sourceType, 20);
  EXPECT_EQ(f.markType, 5);
  EXPECT_TRUE(f.flags & kFnPoints);
  EXPECT_EQ(f.extraFlags, 4u);
  GraphFunction g(GraphFunction::TableGraph{}, 0, 0x108, "x", nullptr, 2, 0);
  // Only the first argument differs from the graph above, and it alone decides between source
  // types 20 and 21.
  EXPECT_EQ(g.sourceType, 21);
}

TEST_F(GraphFunctionListTest, PolarToRectFollowsTheAngleUnit) {
  DecimalNumber x, y;
  StupSetFlag(2, 1);
  // An angle of zero gives the point (2, 0) in every unit, so this checks the axes and not the
  // conversion.
  PolarToRect(Num("2"), Num("0"), &x, &y);
  EXPECT_EQ(Text(x), "2");
  EXPECT_TRUE(PlotIsZero(y));
  StupSetFlag(2, 2);
  // In this setting 100 is a right angle, so the angle is in gradians and y equals the full
  // radius. Read as degrees or radians, 100 would give a smaller y.
  PolarToRect(Num("2"), Num("100"), &x, &y);
  EXPECT_EQ(Text(y), "2");
}

}}  // namespace
