// conicsForm's graphing equations as trees (the parameter term of each angle
// unit, plain sine and cosine nodes), the angle unit and set-up flag 37 around
// the angle signs and the conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/startup/startup.h"
#include "cas/commands/conics/conics_form.h"
#include "cas/commands/convert/coord_convert.h"
#include "cas/core/app_store.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/text_out.h"
#include "cas/core/tree_search.h"
#include "engine_fixture.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

class ConicsTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    StupResetFlags();
    InstallHandheldSoftware();
  }

  std::string Eval(const std::string& text) {
    static uint8_t image[kCasTextBufferSize];
    std::memset(image, 0, 4);
    const int code = CasApiEvalTextMain(text.c_str(), image);
    if (code) {
      char buffer[kCasErrorTextSize];
      return CasErrorText(buffer, sizeof buffer, code);
    }
    const char* printed = CasApiStoredToText(image);
    std::string out = printed ? printed : "(no text)";
    CasMemoryReset();
    return out;
  }

  // conicsForm({1,0,1,0,0,-4}, 24, x, y): the circle x² + y² = 4.
  static ExprNode* CircleRequest() {
    ExprNode* list = CasNewNode(kOpList, 0);
    for (int v : {1, 0, 1, 0, 0, -4}) CasAppendArg(list, CasIntegerFromInt(v));
    ExprNode* cmd = CasNewNode(168, 0);
    CasAppendArg(cmd, list);
    CasAppendArg(cmd, CasIntegerFromInt(24));
    CasAppendArg(cmd, CasNameX());
    CasAppendArg(cmd, CasNameY());
    return cmd;
  }
};

// The first node of op in t, depth first.
const ExprNode* Find(const ExprNode* t, int op) {
  if (!t) return nullptr;
  if (t->op == op) return t;
  if (t->op <= kOpString) return nullptr;
  for (int i = 0; i < t->argc; ++i)
    if (const ExprNode* f = Find(CasGetArg(t, i), op)) return f;
  return nullptr;
}

TEST_F(ConicsTest, ParameterTermFollowsTheAngleUnitInsidePlainTrigNodes) {
  struct Case {
    int unit;
    bool pi;
    int divisor;
  } cases[] = {{0, true, 180}, {1, false, 0}, {2, true, 200}};
  for (const Case& c : cases) {
    CasSetAngleUnit(c.unit);
    ExprNode* r = nullptr;
    ASSERT_EQ(Run([&] { r = CasConicsGraphForm(CircleRequest()); }), 0);
    ASSERT_EQ(r->op, kOpList);
    ASSERT_EQ(r->argc, 2);
    for (int i = 0; i < 2; ++i) {
      const ExprNode* trig = Find(CasGetArg(r, i), i == 0 ? 22 : 21);
      ASSERT_NE(trig, nullptr) << "unit " << c.unit;
      EXPECT_EQ(trig->flags & kNodeEvaluated, 0) << "the sine and cosine stay plain";
      const ExprNode* arg = CasFirst(trig);
      EXPECT_EQ(CasContainsOp(arg, kOpPi) || arg->op == kOpPi, c.pi) << "unit " << c.unit;
      if (c.divisor) {
        ExprNode* d = CasIntegerFromInt(c.divisor);
        EXPECT_TRUE(CasContainsTree(d, arg)) << "unit " << c.unit;
        CasFreeTree(d);
      } else {
        EXPECT_EQ(arg->op, kOpName);
      }
    }
    CasFreeTree(r);
  }
}

TEST_F(ConicsTest, EqualSquareCoefficientsRotateByAQuarterTurnsHalfInEveryUnit) {
  // x² + x·y + y² = 3 turned by 45 degrees, 50 grads or π/4: the same curve.
  const std::string text = "conicsForm(x^2+x*y+y^2-3=0,18)";
  StupSetFlag(2, 1);
  const std::string radians = Eval(text);
  StupSetFlag(2, 0);
  EXPECT_EQ(Eval(text), radians);
  StupSetFlag(2, 2);
  EXPECT_EQ(Eval(text), radians);
  EXPECT_NE(radians.find("1.732050808"), std::string::npos) << radians;
}

TEST_F(ConicsTest, AngleSignsLeaveTheUnitAsTheyFoundIt) {
  for (int unit : {0, 1, 2}) {
    StupSetFlag(2, static_cast<uint8_t>(unit));
    Eval("30\xE0\x07+2\xE0\x08");
    Eval("{1,2}\xE0\x07");
    Eval("(x<1)\xE0\x07");
    EXPECT_EQ(StupGetFlag(2), unit);
  }
}

TEST_F(ConicsTest, ConversionsClearTheEngineCopyOfFlag37OnEveryPath) {
  // Once the vector's shape is accepted: a refused pick and a non-real
  // component leave through the same scope as a result.
  for (const char* text : {"toPol([1,1])", "toSph([1,2,3],7)", "toSph([1,2,3])", "toCyl([x,2,3],2)"}) {
    CasSetItem37Mode(5);
    Eval(text);
    EXPECT_EQ(CasGetItem37Mode(), 0) << text;
  }
  CasSetItem37Mode(0);
  Eval("toPol([1,1])");
  EXPECT_EQ(CasGetItem37Mode(), 0);
}

TEST_F(ConicsTest, AVectorLeadingWithAnAngleIsOutsideTheDomain) {
  // The parser refuses [∠30, 2] (43); a vector built otherwise reaches the
  // conversion, which refuses its first component with 16.
  ExprNode* row = CasNewNode(kOpMatrix, 0);
  CasAppendArg(row, CasMakeUnary(188, CasIntegerFromInt(30)));
  CasAppendArg(row, CasIntegerFromInt(2));
  ExprNode* vector = CasMakeUnary(kOpMatrix, row);
  ExprNode* r = nullptr;
  ASSERT_EQ(Run([&] { r = CasToRect(CasMakeUnary(194, vector)); }), 0);
  EXPECT_EQ(CasFindErrorCode(r), kCasDomain);
  CasFreeTree(r);
}

}}  // namespace
