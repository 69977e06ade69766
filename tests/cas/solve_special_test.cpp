// Inequalities and numeric roots below the command: the work lists of the
// root finder on every way out, the root finder's statuses, infinities in an
// inequality, and the order of a solution list's parts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/startup/startup.h"
#include "cas/algebra/numeric_roots.h"
#include "cas/algebra/solve_inequality.h"
#include "cas/algebra/solve_numeric.h"
#include "cas/algebra/solve_state.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/number_leaves.h"
#include "cas/core/numeric_services.h"
#include "poly_fixture.h"
#include "storage/mcs_check.h"
#include "storage/mcs_variable.h"

namespace { inline namespace TLX_UNITY_ID {

// Drives the numeric root finder, the iterative solver and the inequality helpers directly on
// expression trees, and compares error codes, list lengths and printed text. Engine calls run
// inside Run, whose result is the code of a raised error or 0, so a test can tell an error that
// was raised from an error node that was returned. Tests that need a certain status copy the
// numeric service table saved by SetUp, replace one entry and install the copy; TearDown puts the
// saved table back. The trees a test gets back are its own to free, while the x from X() belongs
// to the fixture.
class SolveSpecialTest : public PolyTest {
 protected:
  // The service table is read last, so saved_ holds what is in place after both setup steps have
  // run.
  void SetUp() override {
    PolyTest::SetUp();
    InstallHandheldSoftware();
    saved_ = CasGetNumericServices();
  }
  // The services go back before the base class tears down, so a stub installed by one test cannot
  // reach the next. In a test that did not call X(), x_ is still null here.
  void TearDown() override {
    CasFreeTree(x_);
    CasSetNumericServices(saved_);
    PolyTest::TearDown();
  }
  // True needs two things: none of the three list names is found in the polynomial folder, and the
  // memory check passes. A list left behind and a damaged store therefore both show up as false.
  static bool ListsAbsent() {
    for (const char* name : {kCasPolyCoefName, kCasPolyRootsName, kCasPolyMultName})
      if (McsFindVariable(kCasPolyFolder, name) == kMcsOk) return false;
    return McsCheckMemory() == kMcsOk;
  }
  // The evaluated polynomial is handed over to CasNumericRoots and not freed here, whereas X() is
  // lent. The last argument true asks for real roots only.
  std::string Roots(const std::string& poly, int n) {
    ExprNode* r = CasNumericRoots(Eval(poly), X(), n, true);
    std::string s = Show(r);
    CasFreeTree(r);
    return s;
  }
  // Made on first use and then reused. Callers must not free it or pass it where a tree is taken
  // over, because TearDown frees it; such places use a fresh CasNameX() instead.
  ExprNode* X() { return x_ ? x_ : (x_ = CasNameX()); }
  // The error code of the answer, 0 when it is no error node.
  int RootsError(const std::string& poly, int n) {
    ExprNode* r = CasNumericRoots(Eval(poly), X(), n, true);
    int code = 0;
    // Only these three codes are recognised. Any other error code would also come out as 0, so 0
    // alone does not prove success.
    for (int c : {4, 8, 27})
      if (CasIsErrorCode(r, c)) code = c;
    CasFreeTree(r);
    return code;
  }
  CasNumericServices saved_;
  ExprNode* x_ = nullptr;
};

TEST_F(SolveSpecialTest, PolynomialRootsLeaveNoWorkListsOnAnyPath) {
  ASSERT_EQ(Run([&] {
              ExprNode* r = CasNumericRoots(Eval("x^5-x-1"), X(), 5, true);
              ASSERT_EQ(r->op, kOpList);
              // The quintic has a single real root, so the real-only request must give a list of
              // one.
              ASSERT_EQ(r->argc, 1) << Show(r);
              CasFreeTree(r);
            }),
            0);
  // Checked outside Run, after the call has fully ended, and repeated after each path below so
  // that a leftover is tied to the path that caused it.
  EXPECT_TRUE(ListsAbsent());
  // A coefficient that does not approximate to a number.
  ASSERT_EQ(Run([&] { EXPECT_EQ(RootsError("x^5-a*x-1", 5), 27); }), 0);
  EXPECT_TRUE(ListsAbsent());
  // A root-finder error status, then status 18 (no roots) and a raised
  // Insufficient Memory while the lists exist.
  CasNumericServices s = saved_;
  // The stub replaces one entry of the copied table and returns its status without touching the
  // lists, so removing them is left to the caller.
  s.polyFindRoots = [](int, const char*, const char*, const char*, const char*) -> uint16_t { return 8; };
  CasSetNumericServices(s);
  ASSERT_EQ(Run([&] { EXPECT_EQ(RootsError("x^5-x-1", 5), 8); }), 0);
  EXPECT_TRUE(ListsAbsent());
  s.polyFindRoots = [](int, const char*, const char*, const char*, const char*) -> uint16_t { return 18; };
  CasSetNumericServices(s);
  // Status 18 is an ordinary answer here, an empty list, unlike status 8 above, which becomes an
  // error node with the same code.
  ASSERT_EQ(Run([&] { EXPECT_EQ(Roots("x^5-x-1", 5), "{}"); }), 0);
  EXPECT_TRUE(ListsAbsent());
  // The raise happens in the middle of CasNumericRoots, so its normal exit is skipped and the
  // lists must be removed while the error passes through. The return serves only the lambda's
  // result type.
  s.polyFindRoots = [](int, const char*, const char*, const char*, const char*) -> uint16_t {
    CasThrow(kCasMemory);
    return 0;
  };
  CasSetNumericServices(s);
  EXPECT_EQ(Run([&] { Roots("x^5-x-1", 5); }), kCasMemory);
  EXPECT_TRUE(ListsAbsent());
}

TEST_F(SolveSpecialTest, RootsAgreeWithTheirResiduals) {
  ASSERT_EQ(Run([&] {
              ExprNode* r = CasNumericRoots(Eval("x^5-x-1"), X(), 5, true);
              ASSERT_EQ(r->argc, 1);
              // Each list entry is an equation x = value, so argument 1 of the first entry is the
              // root.
              const std::string text = Show(CasGetArg(CasFirst(r), 1));
              EXPECT_NEAR(std::atof(text.c_str()), 1.1673039783, 1e-9);
              CasFreeTree(r);
              // Complex roots are kept when asked for.
              ExprNode* all = CasNumericRoots(Eval("x^5-x-1"), X(), 5, false);
              // A polynomial of degree 5 has five complex roots counted with multiplicity: here
              // the real one from above and four non-real ones.
              EXPECT_EQ(all->argc, 5) << Show(all);
              CasFreeTree(all);
            }),
            0);
}

TEST_F(SolveSpecialTest, FallbackTakesPolynomialsOnlyAndClearsTheNotice) {
  ASSERT_EQ(Run([&] {
              // Set to 1 beforehand so that the 0 read after the call shows the fallback cleared
              // it.
              CasSetNumericNotice(1);
              ExprNode* node = CasNewNode(kOpList, 0);  // any node: arguments are what count
              CasAppendArg(node, Eval("x^7-2*x+5"));
              CasAppendArg(node, CasNameX());
              ExprNode* r = CasSolveNumericFallback(node);
              EXPECT_EQ(r->op, kOpList) << Show(r);
              EXPECT_EQ(CasNumericNotice(), 0);
              CasFreeTree(r);
              // Degree above 30 and another name: not for the root finder.
              for (const char* e : {"x^31-x-1", "x^5-y"}) {
                ExprNode* n2 = CasNewNode(kOpList, 0);
                CasAppendArg(n2, Eval(e));
                CasAppendArg(n2, CasNameX());
                ExprNode* r2 = CasSolveNumericFallback(n2);
                EXPECT_TRUE(CasIsErrorCode(r2, 27)) << e << " " << Show(r2);
                CasFreeTree(r2);
              }
            }),
            0);
  EXPECT_TRUE(ListsAbsent());
}

TEST_F(SolveSpecialTest, InequalityWithAnInfinityIsUndefined) {
  ASSERT_EQ(Run([&] {
              // The inequality takes over its operands, hence a new x inside it, while the unknown
              // passed as second argument is the fixture's.
              ExprNode* r = CasSolveInequality(CasMakeBinary(kOpLess, CasNameX(), CasMakePlusInfinity()), X());
              EXPECT_EQ(r->op, kOpUndefinedName);
              CasFreeTree(r);
            }),
            0);
}

TEST_F(SolveSpecialTest, SortDisjunctionMirrorsTheLastPartOnly) {
  ASSERT_EQ(Run([&] {
              // The parts get copies of x because the sort only borrows it; the original is freed
              // at the end.
              ExprNode* x = CasNameX();
              ExprNode* parts = CasNewNode(kOpList, 0);
              CasAppendArg(parts, CasMakeBinaryPlain(kOpLess, CasCopyTree(x), CasMakeMinusOne()));
              CasAppendArg(parts, CasMakeBinaryPlain(kOpGreaterEqual, CasCopyTree(x), CasMakeOne()));
              parts = CasSortDisjunction(parts, x);
              // The first part keeps x on the left, and the last one, x≥1, is turned round to 1≤x.
              EXPECT_EQ(Show(parts), "{x<-1,1≤x}");
              CasFreeTree(parts);
              ExprNode* one = CasNewNode(kOpList, 0);
              CasAppendArg(one, CasMakeBinaryPlain(kOpGreater, CasCopyTree(x), CasMakeOne()));
              one = CasSortDisjunction(one, x);
              // A lone part is also the last one, yet it must stay as it is: mirroring needs at
              // least two parts.
              EXPECT_EQ(Show(one), "{x>1}");
              CasFreeTree(one);
              CasFreeTree(x);
            }),
            0);
}

TEST_F(SolveSpecialTest, DomainPointsAreTheBasesOfRoots) {
  ASSERT_EQ(Run([&] {
              std::vector<ExprNode*> b;
              ExprNode* e = Eval("(x+2)^(1/2)+(3-x)^(1/2)+x^2");
              CasDomainCriticalPoints(e, X(), &b);
              // The two square roots give one base each, x+2 and 3-x. The term x^2 gives none,
              // since an integer power is defined for every x.
              EXPECT_EQ(b.size(), 2u);
              for (ExprNode* t : b) CasFreeTree(t);
              CasFreeTree(e);
            }),
            0);
}

TEST_F(SolveSpecialTest, InverseFunctionsBoundTheDomainAtMinusOneAndOne) {
  ASSERT_EQ(Run([&] {
              // arcsin, arccos, arctanh as the reader takes them.
              for (const char* f : {"sin\\xED\\xFC(x)", "cos\\xED\\xFC(x)", "tanh\\xED\\xFC(x)"}) {
                std::vector<ExprNode*> b;
                // Runs parallel to b and tells for each point whether it belongs to the domain
                // itself.
                std::vector<bool> in;
                ExprNode* e = Eval(f);
                CasDomainCriticalPoints(e, X(), &b, &in);
                ASSERT_EQ(b.size(), 2u) << f;
                // A point is given as an expression that vanishes there: x+1 stands for -1 and x-1
                // for 1.
                EXPECT_EQ(Show(b[0]) + " " + Show(b[1]), "x+1 x-1") << f;
                // The search is anchored at position 0, so this is a prefix test. Arcsine and
                // arccosine are defined at -1 and 1, but arctanh is infinite there, so its
                // interval is open.
                const bool closed = std::string(f).rfind("tanh", 0) != 0;
                EXPECT_EQ(in, std::vector<bool>(2, closed)) << f;
                for (ExprNode* t : b) CasFreeTree(t);
                CasFreeTree(e);
              }
            }),
            0);
}

// solve(e, x, start, low, high) with the arguments read as text.
ExprNode* NumericNode(PolyTest* t, const std::string& e, const std::string& start, const std::string& low,
                      const std::string& high) {
  ExprNode* node = CasNewNode(kOpList, 0);  // the arguments are what count
  CasAppendArg(node, t->Eval(e));
  CasAppendArg(node, CasNameX());
  // This order fixes the argument positions: start is 2, low is 3 and high is 4. The test with
  // infinite bounds replaces 3 and 4 by index.
  for (const std::string& a : {start, low, high}) CasAppendArg(node, t->Eval(a));
  return node;
}

TEST_F(SolveSpecialTest, IterativeSolverGivesRootsAndSetsTheNotice) {
  ASSERT_EQ(Run([&] {
              CasSetNumericNotice(0);
              const int unit = CasGetAngleUnit();
              CasSetAngleUnit(1);  // radians; the solver runs in the engine's unit
              ExprNode* r = CasSolveNumeric(NumericNode(this, "cos(x)-x", "0", "-10", "10"));
              // Restored before the first ASSERT, because a failed one leaves the lambda at once
              // and would keep radians in force.
              CasSetAngleUnit(unit);
              ASSERT_EQ(r->op, kOpList);
              ASSERT_EQ(r->argc, 1) << Show(r);
              EXPECT_NEAR(std::atof(Show(CasGetArg(CasFirst(r), 1)).c_str()), 0.7390851332, 1e-9);
              EXPECT_EQ(CasNumericNotice(), 1);
              CasFreeTree(r);
              // Infinite bounds, several roots in order.
              ExprNode* node = NumericNode(this, "x^2-4", "1", "0", "0");
              // The zeros given as bounds are placeholders; both are replaced before the solver
              // sees the node.
              CasSetArgAt(node, 3, CasMakeMinusInfinity());
              CasSetArgAt(node, 4, CasMakePlusInfinity());
              r = CasSolveNumeric(node);
              EXPECT_EQ(Show(r), "{x=2,x=-2}");  // upward from the start first
              CasFreeTree(r);
              // The retry through the command: two roots of a transcendental equation.
              r = Eval("solve(exp(x)=x+2,x)");
              // Unlike the direct call above, the command gives the roots in ascending order.
              EXPECT_EQ(Show(r), "{x=-1.84140566,x=1.146193221}");
              CasFreeTree(r);
            }),
            0);
}

TEST_F(SolveSpecialTest, IterativeSolverRefusesWhatItCannotUse) {
  ASSERT_EQ(Run([&] {
              struct Case {
                const char* start;
                const char* low;
                const char* high;
                int code;
              };
              // A start or bound that is no plain number, be it a free name or a list, gives 43.
              // Numeric bounds in the wrong order, 2 above 1, give 16.
              for (const Case& c : {Case{"a", "-1", "1", 43}, Case{"0", "b", "1", 43}, Case{"0", "-1", "{1}", 43},
                                    Case{"0", "2", "1", 16}}) {
                ExprNode* r = CasSolveNumeric(NumericNode(this, "x^2-2", c.start, c.low, c.high));
                EXPECT_TRUE(CasIsErrorCode(r, c.code)) << c.start << " " << c.low << " " << c.high << " " << Show(r);
                CasFreeTree(r);
              }
              // While an application calls the engine.
              CasSetAppCall(1);
              ExprNode* r = CasSolveNumeric(NumericNode(this, "x^2-2", "0", "-5", "5"));
              // Reset before the checks so that the solver is not refused for the same reason
              // later on.
              CasSetAppCall(0);
              EXPECT_TRUE(CasIsErrorCode(r, 27)) << Show(r);
              CasFreeTree(r);
            }),
            0);
}

TEST_F(SolveSpecialTest, IterativeSolverStatuses) {
  struct Case {
    uint16_t status;
    int32_t count;
    const char* answer;
  };
  // The stub captures nothing and reaches the current row through this static pointer.
  static const Case* current = nullptr;
  CasNumericServices s = saved_;
  s.solveEquation = [](const uint8_t*, const uint8_t*, const uint8_t*, const DecimalNumber*, const DecimalNumber*,
                       int16_t, int16_t, DecimalNumber*, DecimalNumber* roots, int32_t* count, const DecimalNumber*,
                       int) -> uint16_t {
    *count = current->count;
    // Produces a reported success whose only result is an error value; the expected answer is then
    // that value's own code, 15.
    if (current->count > 0) BcdSetError(15, &roots[0]);  // an error value as first result
    return current->status;
  };
  CasSetNumericServices(s);
  // Status 18 means an empty list, 3 and 14 pass through as error codes, and the unlisted 99 falls
  // back to 27. With status 0 the count decides: one bad result gives its error, none gives an
  // empty list.
  for (const Case& c : {Case{18, 0, "{}"}, Case{3, 0, "error 3"}, Case{14, 0, "error 14"}, Case{99, 0, "error 27"},
                        Case{0, 1, "error 15"}, Case{0, 0, "{}"}}) {
    current = &c;
    ASSERT_EQ(Run([&] {
                CasSetNumericNotice(1);
                ExprNode* r = CasSolveNumeric(NumericNode(this, "x^2-2", "0", "-5", "5"));
                // Stays empty when the answer is neither a list nor one of the codes below, which
                // matches no row.
                std::string got = r->op == kOpList ? Show(r) : "";
                for (int code : {3, 14, 15, 27})
                  if (CasIsErrorCode(r, code)) got = "error " + std::to_string(code);
                EXPECT_EQ(got, c.answer) << c.status;
                // The notice stays only for a success whose first result is a number.
                EXPECT_EQ(CasNumericNotice(), c.status == 0 && c.count == 0 ? 1 : c.status == 0 ? 0 : 1) << c.status;
                CasFreeTree(r);
              }),
              0);
  }
  // Status 4 raises Insufficient Memory; the heap buffers go (the sanitizer
  // build reports a leak otherwise).
  static const Case memory{4, 0, ""};
  current = &memory;
  EXPECT_EQ(Run([&] { CasFreeTree(CasSolveNumeric(NumericNode(this, "x^2-2", "0", "-5", "5"))); }), kCasMemory);
  // Status 18 through the command: no root between the bounds.
  static const Case none{18, 0, ""};
  current = &none;
  ASSERT_EQ(Run([&] {
              ExprNode* r = Eval("solve(x^2=2,x,1,-5,5)");
              // Called directly, the solver answers status 18 with an empty list; the command
              // turns that into the no-solution error.
              EXPECT_TRUE(CasIsErrorCode(r, kCasNoSolution)) << Show(r);
              CasFreeTree(r);
            }),
            0);
}

TEST_F(SolveSpecialTest, OtherSymbolsAndFinanceForms) {
  ASSERT_EQ(Run([&] {
              struct Case {
                const char* e;
                bool other;
                bool dependsBeyondX;
              };
              // The first function counts x as a symbol too, the second leaves out the given
              // unknown. So x^2+1 gives true then false, while a*x gives true twice because of a.
              // Text in quotes is no symbol.
              for (const Case& c : {Case{"x^2+1", true, false}, Case{"2+3", false, false},
                                    Case{"a*x", true, true}, Case{"\"s\"", false, false}}) {
                ExprNode* e = Parse(c.e);
                EXPECT_EQ(CasHasOtherSymbols(e), c.other) << c.e;
                EXPECT_EQ(CasDependsOnOtherSymbols(e, X()), c.dependsBeyondX) << c.e;
                CasFreeTree(e);
              }
              // An integral counts by its integrand, its own variable replaced.
              ExprNode* integral = CasNewNode(kOpIntegral, 0);
              CasAppendArg(integral, Parse("t^2"));
              CasAppendArg(integral, Parse("t"));
              CasAppendArg(integral, Parse("0"));
              CasAppendArg(integral, Parse("1"));
              EXPECT_FALSE(CasHasOtherSymbols(integral));
              // Argument 3 is the upper bound. The bound variable t does not count, but an x in a
              // bound does.
              CasSetArgAt(integral, 3, Parse("x"));
              EXPECT_TRUE(CasHasOtherSymbols(integral));
              EXPECT_FALSE(CasIsFinanceSolveForm(integral));
              CasFreeTree(integral);
              // A finance node: form 98 with items other than 1, 6, 8 and 10.
              for (int item : {2, 6}) {
                ExprNode* finance = CasNewNode(239, 0);
                CasAppendArg(finance, Parse("98"));
                CasAppendArg(finance, Parse(std::to_string(item)));
                // The finance node sits below a sum, so the test also covers finding it beneath
                // the root of the tree.
                ExprNode* sum = CasMakeBinary(kOpSum, CasNameX(), finance);
                EXPECT_EQ(CasIsFinanceSolveForm(sum), item == 2) << item;
                CasFreeTree(sum);
              }
            }),
            0);
}

}}  // namespace
