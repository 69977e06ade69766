// Engine settings and calculation state: the globals and their resets, the
// set-up items, the switch scopes, decimal results and the angle variables.
#include "cas/core/cas_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "cas/core/cas_ops.h"
#include "cas/core/decimal_results.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "engine_fixture.h"
#include "numtext/decimal_round.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"
#include "decimal_text.h"
#include "storage/system_vars.h"

namespace { inline namespace TLX_UNITY_ID {

// Each test starts from a formatted store and reset start-up state, sets globals or set-up items
// through their setters, calls one reset or conversion, and reads the result back. Code that
// builds nodes or may raise an engine error runs inside Run, which returns the error code, or 0
// when the body ends normally.
class SettingsTest : public EngineTest {
 protected:
  // The base fixture comes first because the store and the start-up state are laid on top of it. A
  // failed format is fatal here, so the test body is skipped instead of running on an unusable
  // store.
  void SetUp() override {
    EngineTest::SetUp();
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    StupResetState();
  }
  // Undoes the set-up with the base fixture last. The start-up state is reset here as well because
  // tests change set-up items such as 5, 32 and 37.
  void TearDown() override {
    StupResetState();
    McsResetStore();
    EngineTest::TearDown();
  }

  // Reads the fifteen digits as one integer and scales it so that the first digit has the weight
  // 10^exponent. For 2.5 the digits give 250000000000000 and the exponent is 0, so the factor
  // 10^-14 brings back 2.5.
  static double ToDouble(const DecimalNumber& d) {
    DecimalDigits digits;
    // NaN fails every EXPECT_NEAR, so a value that has no digits cannot pass as a number.
    if (BcdUnpackDigits(&d, &digits) != 0) return NAN;
    double v = 0;
    for (int i = 0; i < 15; ++i) v = v * 10 + digits.digits[i];
    v *= std::pow(10.0, digits.exponent - 14);
    return digits.negative ? -v : v;
  }
};

TEST_F(SettingsTest, TestResetPutsEveryGlobalBackToItsStartValue) {
  // A nonzero pattern in every byte makes a field that the reset misses differ from the fresh
  // object. The comparison below is on raw bytes, so padding has to agree too.
  std::memset(static_cast<void*>(&g_cas), 0xA5, sizeof g_cas);
  g_cas.heap.region = nullptr;  // the one field the reset frees through
  CasResetEngineForTest();
  static const CasGlobals fresh{};
  EXPECT_EQ(std::memcmp(static_cast<const void*>(&g_cas), static_cast<const void*>(&fresh), sizeof g_cas), 0);
  EXPECT_EQ(CasGetComplexAllowed(), 1);
  EXPECT_EQ(CasGetCombineFlag(), 1);
}

TEST_F(SettingsTest, ResetSessionClearsTheSwitchesAndCopiesItems32And37) {
  // Every switch gets a value other than the one expected after the reset, otherwise its check
  // would pass without any reset. The start value is not always 0: the constant counter goes from
  // 9 to 1, the combine flag from 0 to 1 and the level marker from 3 to -1.
  CasSetEntryMode(3);
  CasSetPlainOutput(1);
  CasSetPointEval(1);
  CasSetCompareMode(2);
  CasSetHeavyCommand(1);
  // The loop relies on the contexts being consecutive enum values. A context added outside this
  // range is not covered until the bounds here and in the check below change.
  for (int c = kCasLogContext; c <= kCasConditionContext; ++c) CasSetArgContext(static_cast<CasArgContext>(c), true);
  CasSetPowerRuleFlag();
  CasSetConstantCounter(9);
  CasSetCombineFlag(0);
  g_cas.settings.calculusCounter = 7;
  g_cas.settings.expansionSwitch = 1;
  g_cas.settings.seriesCounter = 4;
  g_cas.settings.rationalSwitch = 1;
  g_cas.settings.limitStep = 1;
  g_cas.settings.localLevelMarker = 3;
  // Both items must be set before the reset, since it copies them into the engine: they are read
  // back at the end as the term order and the item 37 mode.
  StupSetFlag(32, 1);
  StupSetFlag(37, 1);

  CasResetSession();
  EXPECT_EQ(CasGetEntryMode(), 0);
  EXPECT_EQ(CasGetPlainOutput(), 0);
  EXPECT_EQ(CasGetPointEval(), 0);
  EXPECT_EQ(CasGetCompareMode(), 0);
  EXPECT_EQ(CasGetHeavyCommand(), 0);
  for (int c = kCasLogContext; c <= kCasConditionContext; ++c) EXPECT_FALSE(CasInArgContext(static_cast<CasArgContext>(c)));
  EXPECT_EQ(CasGetPowerRuleFlag(), 0);
  EXPECT_EQ(CasGetConstantCounter(), 1);
  EXPECT_EQ(g_cas.settings.calculusCounter, 1);
  EXPECT_EQ(g_cas.settings.expansionSwitch, 0);
  EXPECT_EQ(g_cas.settings.seriesCounter, 0);
  EXPECT_EQ(g_cas.settings.rationalSwitch, 0);
  EXPECT_EQ(g_cas.settings.limitStep, 0);
  EXPECT_EQ(CasGetCombineFlag(), 1);
  EXPECT_EQ(g_cas.settings.localLevelMarker, -1);
  EXPECT_EQ(CasGetTermOrder(), 1);
  EXPECT_EQ(CasGetItem37Mode(), 1);
}

TEST_F(SettingsTest, AssistModeHonoursTheSwitchAndAlgModeDoesNot) {
  // Item 5 holds the chosen mode and the switch decides whether it counts. With item 5 at 1 and
  // the switch off, the assist mode reads 0, yet this is still not Alg mode.
  StupSetFlag(5, 1);
  CasAssistSwitchOff();
  EXPECT_EQ(CasGetAssistMode(), 0);
  EXPECT_FALSE(CasIsAlgMode());
  // While the switch is off, the setter leaves item 5 at 1. The same call further down, with the
  // switch on, does write 0.
  EXPECT_EQ(CasSetAssistMode(0), 1);
  EXPECT_EQ(StupGetFlag(5), 1);
  CasAssistSwitchOn();
  EXPECT_EQ(CasGetAssistMode(), 1);
  CasSetAssistMode(0);
  EXPECT_EQ(StupGetFlag(5), 0);
  EXPECT_TRUE(CasIsAlgMode());
}

TEST_F(SettingsTest, AScopeRestoresItsSwitchWhenAnEngineErrorLeavesThroughIt) {
  ASSERT_EQ(CasGetComplexAllowed(), 1);
  EXPECT_EQ(Run([] {
              // The error leaves before the end of the block, so only the scope's destructor can
              // put the 1 back. This holds as long as raising an engine error unwinds the stack.
              CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
              EXPECT_EQ(CasGetComplexAllowed(), 0);
              CasThrow(kCasNonReal);
            }),
            kCasNonReal);
  EXPECT_EQ(CasGetComplexAllowed(), 1);
}

TEST_F(SettingsTest, EndCalcAndErrorResetsClearTheirSwitches) {
  CasSetApproxTreeSwitch(1);
  CasSetRawResult(1);
  CasBeginAppEval();
  CasSetBusy();
  CasEndCalc();
  // The values are joined with OR, so one switch left on is enough to fail the check.
  EXPECT_EQ(CasGetApproxTreeSwitch() | CasGetRawResult() | CasIsBusy(), 0);
  EXPECT_FALSE(CasInAppEval());
  // Tells the two error resets apart: the plain one sets the fresh flag but keeps the interpreter
  // call, and only the second one clears it.
  CasSetInterpreterCall(1);
  CasResetAfterError();
  EXPECT_EQ(CasGetFreshFlag(), 1);
  EXPECT_EQ(CasGetInterpreterCall(), 1);
  CasResetAfterErrorAll();
  EXPECT_EQ(CasGetInterpreterCall(), 0);
}

TEST_F(SettingsTest, WorkAreaKeepsItsTextCutToTheLimit) {
  char out[kCasWorkTextSize];
  CasSetWorkVar(7);
  // Taking from an empty work area returns 0 and still writes a terminated empty string.
  EXPECT_EQ(CasTakeWorkText(out), 0);
  EXPECT_STREQ(out, "");
  const std::string longText(20000, 'a');
  CasAppendWorkText(longText.c_str());
  EXPECT_EQ(CasTakeWorkText(out), 1);
  // The last byte of the buffer is kept for the terminator, so one character fewer than the size
  // survives. The work variable is not touched by appending or taking text.
  EXPECT_EQ(std::strlen(out), static_cast<size_t>(kCasWorkTextSize - 1));
  EXPECT_EQ(CasGetWorkVar(), 7);
}

TEST_F(SettingsTest, NodeFromDecimalValueByKind) {
  ASSERT_EQ(Run([] {
              DecimalNumber d;
              // The -1 is a marker: conversions that succeed must leave the code alone, which is
              // checked after the last of them.
              int code = -1;
              BcdSetTrue(&d);
              EXPECT_EQ(CasNodeFromDecimalValue(d, nullptr, &code)->op, kOpTrue);
              BcdSetFalse(&d);
              EXPECT_EQ(CasNodeFromDecimalValue(d, nullptr, &code)->op, kOpFalse);
              BcdSetPlusInfinity(&d);
              EXPECT_TRUE(CasIsPlusInfinity(CasNodeFromDecimalValue(d, nullptr, &code)));
              BcdSetMinusInfinity(&d);
              EXPECT_TRUE(CasIsMinusInfinity(CasNodeFromDecimalValue(d, nullptr, &code)));
              BcdSetUndefined(&d);
              EXPECT_EQ(CasNodeFromDecimalValue(d, nullptr, &code)->op, kOpUndefinedName);
              d = DecimalFromText("2.5");
              ExprNode* leaf = CasNodeFromDecimalValue(d, nullptr, &code);
              EXPECT_EQ(leaf->op, kOpDecimal);
              EXPECT_TRUE(CasBcdEqual(CasLeafDecimal(leaf), d));
              EXPECT_EQ(code, -1);
              // An error value yields no node, only a code. 16 is passed on as it is, while 0 and
              // 31 both come out as 33.
              for (const auto& [error, expected] : {std::pair{16, 16}, {0, 33}, {31, 33}}) {
                BcdSetError(static_cast<uint16_t>(error), &d);
                EXPECT_EQ(CasNodeFromDecimalValue(d, nullptr, &code), nullptr);
                EXPECT_EQ(code, expected);
              }
            }),
            0);
}

TEST_F(SettingsTest, NodesToDecimals) {
  ASSERT_EQ(Run([] {
              DecimalNumber d;
              // A complex node with imaginary part 0 counts as real, so 3+0i converts to 3. With
              // imaginary part 2 it is refused with 17.
              ExprNode* three = CasMakeBinary(kOpComplex, CasIntegerFromShort(3), CasIntegerFromShort(0));
              EXPECT_EQ(CasNodeToDecimalOrList(&three, &d, nullptr, nullptr), 0);
              EXPECT_TRUE(CasBcdEqual(d, DecimalFromText("3")));
              ExprNode* complex = CasMakeBinary(kOpComplex, CasIntegerFromShort(3), CasIntegerFromShort(2));
              EXPECT_EQ(CasNodeToDecimalOrList(&complex, &d, nullptr, nullptr), 17);
              EXPECT_EQ(CasNodeToDecimalCode(complex, &d), 17);
              // The same tree x+1 gives different codes: 65 from the plain conversion, and 27 from
              // the other one when x is passed as the name.
              ExprNode* named = CasMakeBinary(kOpSum, CasNameNode("x"), CasIntegerFromShort(1));
              EXPECT_EQ(CasNodeToDecimalCode(named, &d), 65);
              uint8_t x[8] = {'x'};
              EXPECT_EQ(CasNodeToDecimalOrList(&named, &d, x, nullptr), 27);
              ExprNode* list = CasMakeBinary(kOpList, CasIntegerFromShort(1), CasIntegerFromShort(2));
              EXPECT_EQ(CasNodeToDecimalCode(list, &d), 27);
              ExprNode* relation = CasMakeBinary(kOpEqual, CasIntegerFromShort(1), CasIntegerFromShort(1));
              // Only the special-result conversion turns the relation 1=1 into the decimal true.
              // The general one refuses it with 43.
              EXPECT_EQ(CasSpecialResultToDecimal(relation, &d), 1);
              EXPECT_EQ(BcdClassify(&d), kDecimalTrue);
              EXPECT_EQ(CasNodeToDecimalOrList(&relation, &d, nullptr, nullptr), 43);
              // A domain error node is no failure here: the code is 0 and the decimal becomes
              // undefined.
              EXPECT_EQ(CasNodeToDecimalCode(CasMakeError(kCasDomain), &d), 0);
              EXPECT_EQ(BcdClassify(&d), kDecimalUndefined);
              // An infinity whose sign is complex with a zero imaginary part takes its real part's sign.
              ExprNode* inf = CasMakeUnary(kOpInfinity, CasMakeBinary(kOpComplex, CasIntegerFromShort(-2),
                                                                        CasIntegerFromShort(0)));
              // The plain conversion does not resolve the complex sign and answers 17. The next
              // call receives the address of the tree pointer, and afterwards the tree itself is a
              // minus infinity.
              EXPECT_EQ(CasNodeToDecimalCode(inf, &d), 17);
              EXPECT_EQ(CasNodeToDecimalOrList(&inf, &d, nullptr, nullptr), 0);
              EXPECT_EQ(BcdClassify(&d), kDecimalMinusInfinity);
              EXPECT_TRUE(CasIsMinusInfinity(inf));
              ComplexDecimal z;
              ExprNode* c = CasComplexNode(DecimalFromText("1.5"), DecimalFromText("-2"));
              EXPECT_EQ(CasNodeToComplexDecimal(c, &z), 0);
              EXPECT_TRUE(CasBcdEqual(z.im, DecimalFromText("-2")));
              // A complex number with decimal parts counts as a decimal result, but not as a real
              // one.
              EXPECT_TRUE(CasIsDecimalResult(c));
              EXPECT_FALSE(CasIsRealDecimalResult(c));
            }),
            0);
}

TEST_F(SettingsTest, AngleVariablesFollowTheUnit) {
  const DecimalNumber one = DecimalFromText("1");
  const DecimalNumber value = DecimalFromText("2");
  // Stored before any unit is recorded, so the first conversion has no old unit to convert from
  // and must leave the 2 as it is.
  ASSERT_EQ(McsStoreSystemNumber(kSysNameTmin3D, &value), kMcsOk);

  // A missing record is written with the current unit and nothing else changes.
  CasSetAngleUnit(1);
  CasConvertAngleVariables();
  DecimalNumber recorded, now;
  ASSERT_EQ(McsGetSystemNumber(kSysNameAngleUnit, &recorded), kMcsOk);
  EXPECT_TRUE(CasBcdEqual(recorded, one));
  ASSERT_EQ(McsGetSystemNumber(kSysNameTmin3D, &now), kMcsOk);
  EXPECT_TRUE(CasBcdEqual(now, value));

  // Radians to degrees multiplies by 180/pi; converting again changes nothing.
  CasSetAngleUnit(0);
  CasConvertAngleVariables();
  ASSERT_EQ(McsGetSystemNumber(kSysNameTmin3D, &now), kMcsOk);
  // 2 radians are about 114.59 degrees. The tolerance allows for the rounding of decimal digits to
  // a double.
  EXPECT_NEAR(ToDouble(now), 2 * 180 / 3.14159265358979, 1e-9);
  // The record now equals the current unit, so nothing is scaled. A second scaling would turn
  // 114.59 into about 6565.6.
  CasConvertAngleVariables();
  DecimalNumber again;
  ASSERT_EQ(McsGetSystemNumber(kSysNameTmin3D, &again), kMcsOk);
  EXPECT_TRUE(CasBcdEqual(again, now));
  ASSERT_EQ(McsGetSystemNumber(kSysNameAngleUnit, &recorded), kMcsOk);
  EXPECT_TRUE(CasBcdIsZero(recorded));
}

}}  // namespace
