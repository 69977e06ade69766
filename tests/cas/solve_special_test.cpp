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
#include "cas/core/number_leaves.h"
#include "cas/core/numeric_services.h"
#include "poly_fixture.h"
#include "storage/mcs_check.h"
#include "storage/mcs_variable.h"

namespace {

class SolveSpecialTest : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    InstallHandheldSoftware();
    saved_ = CasGetNumericServices();
  }
  void TearDown() override {
    CasFreeTree(x_);
    CasSetNumericServices(saved_);
    PolyTest::TearDown();
  }
  static bool ListsAbsent() {
    for (const char* name : {kCasPolyCoefName, kCasPolyRootsName, kCasPolyMultName})
      if (McsFindVariable(kCasPolyFolder, name) == kMcsOk) return false;
    return McsCheckMemory() == kMcsOk;
  }
  std::string Roots(const std::string& poly, int n) {
    ExprNode* r = CasNumericRoots(Eval(poly), X(), n, true);
    std::string s = Show(r);
    CasFreeTree(r);
    return s;
  }
  ExprNode* X() { return x_ ? x_ : (x_ = CasNameX()); }
  // The error code of the answer, 0 when it is no error node.
  int RootsError(const std::string& poly, int n) {
    ExprNode* r = CasNumericRoots(Eval(poly), X(), n, true);
    int code = 0;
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
              ASSERT_EQ(r->argc, 1) << Show(r);
              CasFreeTree(r);
            }),
            0);
  EXPECT_TRUE(ListsAbsent());
  // A coefficient that does not approximate to a number.
  ASSERT_EQ(Run([&] { EXPECT_EQ(RootsError("x^5-a*x-1", 5), 27); }), 0);
  EXPECT_TRUE(ListsAbsent());
  // A root-finder error status, then status 18 (no roots) and a raised
  // Insufficient Memory while the lists exist.
  CasNumericServices s = saved_;
  s.polyFindRoots = [](int, const char*, const char*, const char*, const char*) -> uint16_t { return 8; };
  CasSetNumericServices(s);
  ASSERT_EQ(Run([&] { EXPECT_EQ(RootsError("x^5-x-1", 5), 8); }), 0);
  EXPECT_TRUE(ListsAbsent());
  s.polyFindRoots = [](int, const char*, const char*, const char*, const char*) -> uint16_t { return 18; };
  CasSetNumericServices(s);
  ASSERT_EQ(Run([&] { EXPECT_EQ(Roots("x^5-x-1", 5), "{}"); }), 0);
  EXPECT_TRUE(ListsAbsent());
  s.polyFindRoots = [](int, const char*, const char*, const char*, const char*) -> uint16_t { CasThrow(kCasMemory); };
  CasSetNumericServices(s);
  EXPECT_EQ(Run([&] { Roots("x^5-x-1", 5); }), kCasMemory);
  EXPECT_TRUE(ListsAbsent());
}

TEST_F(SolveSpecialTest, RootsAgreeWithTheirResiduals) {
  ASSERT_EQ(Run([&] {
              ExprNode* r = CasNumericRoots(Eval("x^5-x-1"), X(), 5, true);
              ASSERT_EQ(r->argc, 1);
              const std::string text = Show(CasGetArg(CasFirst(r), 1));
              EXPECT_NEAR(std::atof(text.c_str()), 1.1673039783, 1e-9);
              CasFreeTree(r);
              // Complex roots are kept when asked for.
              ExprNode* all = CasNumericRoots(Eval("x^5-x-1"), X(), 5, false);
              EXPECT_EQ(all->argc, 5) << Show(all);
              CasFreeTree(all);
            }),
            0);
}

TEST_F(SolveSpecialTest, FallbackTakesPolynomialsOnlyAndClearsTheNotice) {
  ASSERT_EQ(Run([&] {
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
              ExprNode* r = CasSolveInequality(CasMakeBinary(kOpLess, CasNameX(), CasMakePlusInfinity()), X());
              EXPECT_EQ(r->op, kOpUndefinedName);
              CasFreeTree(r);
            }),
            0);
}

TEST_F(SolveSpecialTest, SortDisjunctionMirrorsTheLastPartOnly) {
  ASSERT_EQ(Run([&] {
              ExprNode* x = CasNameX();
              ExprNode* parts = CasNewNode(kOpList, 0);
              CasAppendArg(parts, CasMakeBinaryPlain(kOpLess, CasCopyTree(x), CasMakeMinusOne()));
              CasAppendArg(parts, CasMakeBinaryPlain(kOpGreaterEqual, CasCopyTree(x), CasMakeOne()));
              parts = CasSortDisjunction(parts, x);
              EXPECT_EQ(Show(parts), "{x<-1,1≤x}");
              CasFreeTree(parts);
              ExprNode* one = CasNewNode(kOpList, 0);
              CasAppendArg(one, CasMakeBinaryPlain(kOpGreater, CasCopyTree(x), CasMakeOne()));
              one = CasSortDisjunction(one, x);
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
              EXPECT_EQ(b.size(), 2u);
              for (ExprNode* t : b) CasFreeTree(t);
              CasFreeTree(e);
            }),
            0);
}

}  // namespace
