// Expressions dropped onto the differential-equation graph: the classification of
// equations and systems with the rewriting of their derivatives, and what a drop does to
// the graph object for each shape (an equation, a function, a matrix of initial values, a
// list of right sides) and for texts it refuses.
#include <gtest/gtest.h>

#include <string>

#include "apps/diffeq/diffeq_drop.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/cas_globals.h"
#include "cas/core/expr_handle.h"
#include "diffeq_window_fixture.h"
#include "math2d/edit/clip_item.h"

namespace { inline namespace TLX_UNITY_ID {

struct Classified {
  int32_t kind;
  std::string text;
};

Classified Classify(const char* text) {
  ExprHandle h(text, 1);
  int32_t kind = -7;
  h.SetTree(DiffEqClassifyEquations(h.TakeTree(), &kind));
  return {kind, h.ToText().Text()};
}

// The text as the engine prints it, parsed only (y1 ... yn are no values here).
std::string Printed(const char* text) { return ExprHandle(text, 0).ToText().Text(); }
// The same evaluated (for texts without those names).
std::string Evaluated(const char* text) { return ExprHandle(text, 1).ToText().Text(); }
// A solved right side printed with its negative terms as entered.
std::string Tidy(std::string text) {
  const std::string times = "(-1)\xEE\x92";
  for (size_t at; (at = text.find("+" + times)) != std::string::npos;) text.replace(at, times.size() + 1, "-");
  for (size_t at; (at = text.find(times)) != std::string::npos;) text.replace(at, times.size(), "-");
  return text;
}

class DiffEqDropTest : public DiffEqWindowTest {
 protected:
  void SetUp() override {
    DiffEqWindowTest::SetUp();
    ASSERT_NE(Open(), nullptr);
  }
  bool Drop(const char* text) {
    ClipTextItem item(text);
    const bool accepted = canvas->DropExpression(&item);
    Process();
    return accepted;
  }
  std::string EquationText(int i) {
    DiffEqEquation* e = graph->Equation(i);
    return e ? e->Expression().ToText().Text() : "none";
  }
};

TEST_F(DiffEqDropTest, TheClassificationRewritesDerivativesIntoTheFirstOrderSystem) {
  struct Case {
    const char* dropped;
    int32_t kind;
    const char* result;
  };
  for (const Case& c : {Case{"y'=x-y", 1, "{x-y}"}, Case{"y''=-y", 0, "{y2,-y1}"},
                        Case{"y'''+y'=0", 0, "{y2,y3,-y2}"}, Case{"{x'=y,y'=-x}", 2, "{y,-x}"},
                        Case{"{y'=x,x'=y}", 2, "{y,x}"}, Case{"y''=y'", 0, "{y2,y2}"}}) {
    const Classified got = Classify(c.dropped);
    EXPECT_EQ(got.kind, c.kind) << c.dropped;
    EXPECT_EQ(Tidy(got.text), Tidy(Printed(c.result))) << c.dropped;
  }
  // Neither an equation of a derivative nor a system: kind -1 and the tree as it came.
  for (const char* other : {"x^2", "y=x^2", "{1,2}"}) {
    const Classified got = Classify(other);
    EXPECT_EQ(got.kind, -1) << other;
    EXPECT_EQ(got.text, Printed(other)) << other;
  }
  EXPECT_EQ(g_cas.treeDepth, 0);
}

TEST_F(DiffEqDropTest, AFirstOrderEquationOnAPlaneSystemSwitchesTheKindAndDropsTheConditions) {
  graph->SetKind(2);
  graph->AddInitialCondition(DeNumber("1"), DeNumber("1"), false);
  ASSERT_EQ(graph->Count(), 1);
  EXPECT_TRUE(Drop("y'=x*y"));
  EXPECT_EQ(graph->Kind(), 1);
  EXPECT_EQ(graph->Count(), 0);
  EXPECT_EQ(EquationText(0), Evaluated("x*y"));
}

TEST_F(DiffEqDropTest, AFunctionOfXBecomesAGraphAndLeavesTheEquations) {
  ASSERT_TRUE(Drop("y'=x-y"));
  const int figures = graph->Figures().Count();
  EXPECT_TRUE(Drop("y=x^2"));
  EXPECT_EQ(graph->Figures().Count(), figures + 1);
  EXPECT_EQ(graph->Kind(), 1);
  EXPECT_EQ(EquationText(0), Printed("x-y"));
}

TEST_F(DiffEqDropTest, AMatrixAddsAnInitialConditionForEachRow) {
  ASSERT_TRUE(Drop("y'=x-y"));
  EXPECT_TRUE(Drop("[[1,2,3][4,5,6]]"));
  ASSERT_EQ(graph->Count(), 2);
  DecimalNumber v;
  graph->GetValue(1, 0, &v);
  EXPECT_EQ(DeValue(v), 4);
  graph->GetValue(1, 1, &v);
  EXPECT_EQ(DeValue(v), 5);
  // A value too large for an initial value is left unset.
  EXPECT_TRUE(Drop("[[1,1E9]]"));
  ASSERT_EQ(graph->Count(), 3);
  graph->GetValue(2, 1, &v);
  EXPECT_NE(DeValue(v), 1e9);
}

TEST_F(DiffEqDropTest, AListOfElevenSetsOnlyTheFirstTen) {
  EXPECT_TRUE(Drop("{x,x+1,x+2,x+3,x+4,x+5,x+6,x+7,x+8,x+9,x+10}"));
  EXPECT_EQ(graph->Kind(), 0);
  EXPECT_EQ(EquationText(0), Printed("x"));
  EXPECT_EQ(EquationText(9), Printed("x+9"));
  EXPECT_TRUE(graph->Equation(10) == nullptr || graph->Equation(10)->Expression().IsEmpty());
  // A shorter system replaces it whole.
  EXPECT_TRUE(Drop("y''=-y"));
  EXPECT_EQ(EquationText(0), Printed("y2"));
  EXPECT_EQ(EquationText(1), Printed("-y1"));
  EXPECT_TRUE(graph->Equation(2) == nullptr || graph->Equation(2)->Expression().IsEmpty());
}

TEST_F(DiffEqDropTest, ABareRightSideIsAFirstOrderEquation) {
  graph->SetKind(0);
  EXPECT_TRUE(Drop("sin(x)*y"));
  EXPECT_EQ(graph->Kind(), 1);
  EXPECT_EQ(EquationText(0), Evaluated("sin(x)*y"));
}

TEST_F(DiffEqDropTest, TextsOfNoShapeAreRefusedWithNothingChanged) {
  ASSERT_TRUE(Drop("y'=x-y"));
  graph->AddInitialCondition(DeNumber("0"), DeNumber("1"), false);
  TakeNotices();
  const int pending = Pending();
  for (const char* bad : {"y'=(", "{{1,2},3}", "{x<1,2}", "", "{}", "{x,[[1]]}"}) {
    EXPECT_FALSE(Drop(bad)) << bad;
    EXPECT_EQ(graph->Kind(), 1) << bad;
    EXPECT_EQ(graph->Count(), 1) << bad;
    EXPECT_EQ(EquationText(0), Printed("x-y")) << bad;
  }
  EXPECT_EQ(Pending(), pending);
  EXPECT_EQ(g_cas.treeDepth, 0);
}

TEST_F(DiffEqDropTest, ADeepTreeEndsInTheEnginesErrorAndIsRefused) {
  std::string deep = "y'=";
  for (int i = 0; i < 2100; ++i) deep += "(";
  deep += "x";
  for (int i = 0; i < 2100; ++i) deep += ")";
  EXPECT_FALSE(Drop(deep.c_str()));
  EXPECT_EQ(g_cas.treeDepth, 0);
  EXPECT_EQ(graph->Kind(), 1);
}

// The object a drag starts from: it answers the data request (3854) with its text.
class DragSource : public UiObject {
 public:
  explicit DragSource(const char* text) : UiObject(UiRect::Of(0, 0, 10, 10)), text_(text) {}
  int16_t Message(UiMessage& m) override {
    if (m.type == 3854) {
      *static_cast<ClipItem**>(m.Pointer()) = new ClipTextItem(text_);
      return 0;
    }
    return UiObject::Message(m);
  }

 private:
  const char* text_;
};

TEST_F(DiffEqDropTest, TheWindowTakesTheDraggedItemAndTheCanvasPastes) {
  ObjectManager* manager = UiGetObjectManager();
  DragSource source("y'=x+y");
  manager->PushInputOwner(&source);
  UiMessage drop;
  drop.type = 35;
  drop.target = window;
  window->Message(drop);
  EXPECT_EQ(EquationText(0), Printed("x+y"));
  // The refresh and the editor's refresh are posted, each once.
  int refreshes = 0;
  dispatched.clear();
  Process();
  for (const UiMessage& m : dispatched) refreshes += m.type == AppCommandSignal(2603) ? 1 : 0;
  EXPECT_EQ(refreshes, 1);
  manager->PopInputOwner(&source);
  DragSource pasted("y'=2*x");
  manager->PushInputOwner(&pasted);
  EXPECT_TRUE(canvas->Paste());
  manager->PopInputOwner(&pasted);
  EXPECT_EQ(EquationText(0), Printed("2*x"));
  manager->ForgetObject(&source);
  manager->ForgetObject(&pasted);
}

}  // namespace
}  // namespace
