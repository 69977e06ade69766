// finCalc inside a program or for an application: a call whose values still name a
// variable waits for its value, unevaluated, where command text would refuse it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/commands/finance/fin_commands.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/parse_driver.h"
#include "numtext/decimal_backend.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr int kOpFinCalc = 239;

// What finCalc made of a text: -1 an error (its code in *error), otherwise the op of
// the result and, for a list, the ops of its entries.
struct Made {
  int op = -1;
  int error = 0;
  std::vector<int> entries;
};

Made FinCalcOf(const std::string& text, bool forApplication = false) {
  Made m;
  CasGuarded([&] {
    if (forApplication) CasBeginAppEval();  // the memory reset after each call clears it
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    int32_t pos = 0;
    int16_t code = 0;
    ExprNode* t = CasParse(buffer.data(), &pos, &code);
    ASSERT_NE(t, nullptr) << text;
    ASSERT_EQ(t->op, kOpFinCalc) << text;
    ExprNode* r = CasFinCalc(t);
    if (r->op == kOpError) {
      m.error = CasFindErrorCode(r);
      return;
    }
    m.op = r->op;
    if (r->op == kOpList)
      for (int i = 0; i < r->argc; ++i) m.entries.push_back(CasGetArg(r, i)->op);
  });
  CasMemoryReset();
  return m;
}

class FinCalcWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    CasResetEngineForTest();
    BcdResetBackend();
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);  // the format settings live there
    StupResetState();
    InstallHandheldSoftware();
  }
  void TearDown() override {
    CasSetProgramEvalFlag(0);
    StupResetState();
    McsResetStore();
    CasResetEngineForTest();
  }
};

TEST_F(FinCalcWaits, ACallNamingAVariableWaitsInsideAProgramOrForAnApplication) {
  const char* const single[] = {
      "finCalc(0,0,{a,1,100})",            // threaded kinds without a list element
      "finCalc(2,0,{0},{-1000,b,400})",    // cash flow, the variable in its cash list
      "finCalc(98,5,{a,0.2})",             // a distribution
  };
  for (int context = 0; context < 3; ++context) {
    CasSetProgramEvalFlag(context == 1);
    const bool app = context == 2;
    for (const char* text : single) {
      const Made m = FinCalcOf(text, app);
      if (context == 0) {
        EXPECT_EQ(m.op, -1) << text;  // command text: refused
        EXPECT_NE(m.error, 0) << text;
      } else {
        EXPECT_EQ(m.op, kOpFinCalc) << text << " " << context;
      }
    }
    // Threaded: the entry naming the variable waits, the other is computed.
    const Made list = FinCalcOf("finCalc(98,5,{{a,3},0.2})", app);
    if (context == 0) {
      EXPECT_NE(list.error, 0);
    } else {
      ASSERT_EQ(list.op, kOpList) << context;
      EXPECT_EQ(list.entries, (std::vector<int>{kOpFinCalc, kOpDecimal})) << context;
    }
  }
  CasSetProgramEvalFlag(0);
  // Without a variable the flags change nothing.
  CasSetProgramEvalFlag(1);
  EXPECT_EQ(FinCalcOf("finCalc(0,0,{90,10,1000})").op, kOpDecimal);
  EXPECT_EQ(FinCalcOf("finCalc(0,0,{90,10,1000,4})").error, kCasArgCount);
}

}}  // namespace
