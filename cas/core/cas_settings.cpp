// Engine settings and calculation state.
#include "cas/core/cas_settings.h"

#include <cstring>

#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/number_leaves.h"
#include "cas/core/numeric_services.h"
#include "cas/core/variables.h"
#include "numtext/decimal_round.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"

namespace {

// The accessors below share this one global block, so a switch set in one place is seen by every
// later reader until it is set again or a reset clears it.
CasSettings& S() { return g_cas.settings; }

constexpr int kItemAngleUnit = 2;
constexpr int kItemComplexFormat = 3;
constexpr int kItemDecimalMode = 4;
constexpr int kItemAssistMode = 5;
constexpr int kItemTermOrder = 32;
constexpr int kItem37 = 37;

// Keeps the low eight bits, so 256 would be stored as 0.
uint8_t Byte(int value) { return static_cast<uint8_t>(value); }

}  // namespace

// The set-up items go straight to the store rather than into the settings block, so
// CasResetSession does not undo a change made through these setters.
int CasGetAngleUnit() { return StupGetFlag(kItemAngleUnit); }
void CasSetAngleUnit(int unit) { StupSetFlag(kItemAngleUnit, Byte(unit)); }
int CasGetComplexFormat() { return StupGetFlag(kItemComplexFormat); }
void CasSetComplexFormat(int format) { StupSetFlag(kItemComplexFormat, Byte(format)); }
int CasGetDecimalMode() { return StupGetFlag(kItemDecimalMode); }
void CasSetDecimalMode(int mode) { StupSetFlag(kItemDecimalMode, Byte(mode)); }

int CasGetAssistMode() { return S().assistSwitch ? StupGetFlag(kItemAssistMode) : 0; }
// With the switch off nothing is written and the answer is 1, so a caller can't take 1 alone as
// proof that the item changed.
int CasSetAssistMode(int mode) { return S().assistSwitch ? StupSetFlag(kItemAssistMode, Byte(mode)) : 1; }
bool CasIsAlgMode() { return StupGetFlag(kItemAssistMode) == 0; }
void CasAssistSwitchOn() { S().assistSwitch = 1; }
void CasAssistSwitchOff() { S().assistSwitch = 0; }

int CasGetTermOrder() { return S().termOrder; }
// Changes only the working copy. Item 32 keeps its value, and the next CasResetSession loads it
// over whatever was set here.
void CasSetTermOrder(int order) { S().termOrder = Byte(order); }
int CasGetItem37Mode() { return S().item37; }
void CasSetItem37Mode(int mode) { S().item37 = Byte(mode); }

// Starting an evaluation drops the heavy-command and non-real marks of the one before.
// CasAppEvalOff also comes through here when it puts the flag back, so marks set inside that scope
// are gone after it.
void CasBeginAppEval() {
  g_cas.appEvalFlag = true;
  S().heavyCommand = 0;
  S().nonReal = 0;
}
void CasEndAppEval() { g_cas.appEvalFlag = false; }
bool CasInAppEval() { return g_cas.appEvalFlag; }
void CasSetAppCall(int word) { S().appCall = word; }
int CasIsAppCall() { return S().appCall; }
void CasSetFreshFlag(int word) { S().freshStart = word; }
int CasGetFreshFlag() { return S().freshStart; }
void CasSetDecimalFlag(int flag) { S().decimalFlag = flag; }
int CasGetDecimalFlag() { return S().decimalFlag; }
int CasGetFactorMode() { return S().factorMode; }
void CasSetFactorMode(int mode) { S().factorMode = mode; }
int CasGetComplexAllowed() { return S().complexAllowed; }
void CasSetComplexAllowed(int allowed) { S().complexAllowed = allowed; }
int CasGetNumericResult() { return S().numericResult; }
void CasSetNumericResult(int on) { S().numericResult = on; }
int CasGetRawResult() { return S().rawResult; }
void CasSetRawResult(int on) { S().rawResult = on; }
int CasGetApproxTreeSwitch() { return S().approxTree; }
void CasSetApproxTreeSwitch(int on) { S().approxTree = on; }
int CasGetHeavyCommand() { return S().heavyCommand; }
void CasSetHeavyCommand(int on) { S().heavyCommand = on; }
int CasGetNonRealFlag() { return S().nonReal; }
void CasSetNonRealFlag(int on) { S().nonReal = on; }
void CasSetSymbolicBlock(const void* restriction) { S().symbolicBlock = restriction; }
const void* CasGetSymbolicBlock() { return S().symbolicBlock; }
int CasNumericModeFlag() { return S().numericModeFlag; }
void CasSetNumericModeFlag(int on) { S().numericModeFlag = on; }
// Both conditions count: a restriction that is set has no effect while the application-call word
// is not 0, and it applies again once that word returns to 0.
bool CasIsSymbolicBlocked() { return S().symbolicBlock && S().appCall == 0; }
void CasSetBusy() { S().busy = 1; }
void CasClearBusy() { S().busy = 0; }
int CasIsBusy() { return S().busy; }
int CasGetInterpreterCall() { return S().interpreterCall; }
void CasSetInterpreterCall(int on) { S().interpreterCall = on; }
int CasProgramEvalFlag() { return S().programEval; }
void CasSetProgramEvalFlag(int on) { S().programEval = on; }
bool CasGetMainEntryFlag() { return S().mainEntry; }
void CasSetMainEntryFlag(bool on) { S().mainEntry = on; }
int CasBindingSwitch() { return S().bindingSwitch; }
void CasSetBindingSwitch(int on) { S().bindingSwitch = on; }
int CasEditorRefreshFlag() { return S().editorRefresh; }
void CasSetEditorRefreshFlag(int on) { S().editorRefresh = on; }
int CasAsEnteredOutputSwitch() { return S().asEnteredOutput; }
void CasSetAsEnteredOutputSwitch(int on) { S().asEnteredOutput = on; }
bool CasTCollectRunning() { return S().tcollectRunning; }
void CasSetTCollectRunning(bool on) { S().tcollectRunning = on; }
void CasTCollectFlagClear() { S().tcollectRunning = false; }
int CasGetDisplaySwitch() { return S().displaySwitch; }
void CasSetDisplaySwitch(int on) { S().displaySwitch = on; }
int CasGetPlainOutput() { return S().plainOutput; }
void CasSetPlainOutput(int word) { S().plainOutput = word; }
int CasGetEntryMode() { return S().entryMode; }
void CasSetEntryMode(int word) { S().entryMode = word; }
int CasGetPointEval() { return S().pointEval; }
void CasSetPointEval(int on) { S().pointEval = on; }
void CasSetPowerRuleFlag() { S().powerRuleFlag = 1; }
void CasClearPowerRuleFlag() { S().powerRuleFlag = 0; }
int CasGetPowerRuleFlag() { return S().powerRuleFlag; }
bool CasGetIndeterminateForm() { return S().indeterminateForm; }
void CasSetIndeterminateForm(bool on) { S().indeterminateForm = on; }
bool CasGetReevaluating() { return S().reevaluating; }
void CasSetReevaluating(bool on) { S().reevaluating = on; }
int CasReevalNamesSwitch() { return S().reevalNames; }
void CasSetReevalNamesSwitch(int on) { S().reevalNames = on; }
void CasSplitExponentModeOn() { S().splitExponent = true; }
void CasSplitExponentModeOff() { S().splitExponent = false; }
bool CasSplitExponentMode() { return S().splitExponent; }
int CasGetCompareMode() { return S().compareMode; }
void CasSetCompareMode(int mode) { S().compareMode = mode; }
int CasGetConstantCounter() { return S().constantCounter; }
void CasSetConstantCounter(int value) { S().constantCounter = value; }
int CasGetCombineFlag() { return S().combineFlag; }
void CasSetCombineFlag(int value) { S().combineFlag = value; }
int CasGetRootFactorMode() { return S().rootFactorMode; }
void CasSetRootFactorMode(int mode) { S().rootFactorMode = mode; }
// The enum value is the array index, so a new context needs a matching place in argContext.
bool CasInArgContext(CasArgContext which) { return S().argContext[which]; }
void CasSetArgContext(CasArgContext which, bool on) { S().argContext[which] = on; }

// Each non-null pointer must have eight readable bytes, since the copy does not stop at a
// terminator. Both fields are zeroed first, so a null name leaves eight zero bytes and not the
// earlier name.
void CasSetPresetNames(const uint8_t* name1, const uint8_t* name2) {
  std::memset(S().presetName1, 0, 8);
  std::memset(S().presetName2, 0, 8);
  if (name1) std::memcpy(S().presetName1, name1, 8);
  if (name2) std::memcpy(S().presetName2, name2, 8);
}

int CasGetExpandMode() { return S().expansionSwitch; }
void CasSetExpandMode(int mode) { S().expansionSwitch = mode; }

// Also the last word on expansion: an expand mode set before this call is lost, so set it
// afterwards.
void CasResetSolveCounters() {
  S().constantCounter = 1;
  S().calculusCounter = 1;
  S().expansionSwitch = 0;
}

// Brings the per-calculation state to its starting values. The application-call word, the
// complex-allowed switch and the raw-result switch are not touched here; CasEndCalc clears the
// last of these.
void CasResetSession() {
  CasSettings& s = S();
  // This counter lives beside the settings block, in the integration state, so clearing the
  // settings alone would miss it.
  g_cas.integration.workSteps = 0;
  s.seriesCounter = 0;
  s.entryMode = 0;
  s.plainOutput = 0;
  s.pointEval = 0;
  s.rationalSwitch = 0;
  s.compareMode = 0;
  s.heavyCommand = 0;
  // The loop variable is a reference; a plain bool would clear only a copy and leave the flags on.
  for (bool& flag : s.argContext) flag = false;
  s.powerRuleFlag = 0;
  s.indeterminateForm = false;
  s.splitExponent = false;
  s.solverCollecting = 0;
  s.solveRunning = 0;
  s.intervalMode = 0;
  s.solveCollecting = 0;
  s.weierstrass = 0;
  s.numericNotice = 0;
  s.limitStep = 0;
  s.heavisideSideHint = 0;
  s.signumOfZero = 0;
  s.factorMode = 0;
  CasResetSolveCounters();
  // Starts at 1, unlike the switches around it that start at 0.
  s.combineFlag = 1;
  s.rootFactorMode = 0;
  // Items 32 and 37 are read once here. A change to either item in the store takes effect in the
  // engine at the next reset, which keeps the order of terms steady within a calculation.
  s.termOrder = StupGetFlag(kItemTermOrder);
  s.item37 = StupGetFlag(kItem37);
  s.localLevelMarker = -1;
  s.asEnteredOutput = 0;
  CasTCollectFlagClear();
  NumSolveSetBusyFlag(0);
}

// The reset has to come first, because it sets entry mode and plain output to 0. Assist mode is
// written only while the assist switch is on, and as a set-up item it stays at 1 through later
// plain resets.
void CasResetSessionApprox() {
  CasResetSession();
  S().entryMode = 1;
  S().plainOutput = 1;
  CasSetAssistMode(1);
}

// The hooks are set to null so that none installed by the broken-off calculation is called in the
// next one. The session switches keep their values, since CasResetSession is not part of this.
void CasResetAfterError() {
  CasMemoryReset();
  g_cas.hooks.evalHook = nullptr;
  g_cas.hooks.dispatchHook = nullptr;
  S().freshStart = 1;
}

void CasResetAfterErrorAll() {
  CasResetAfterError();
  S().interpreterCall = 0;
  S().mainEntry = false;
}

// Ending the evaluation clears only its flag. The heavy-command and non-real marks stay readable
// until the next CasBeginAppEval.
void CasEndCalc() {
  CasVarLockClear();
  S().approxTree = 0;
  S().rawResult = 0;
  CasEndAppEval();
  S().busy = 0;
}

// One zero byte is enough to empty the text, because it is read only up to its terminator.
void CasSetWorkVar(int word) {
  S().workText[0] = 0;
  S().workUsed = false;
  S().workVar = word;
}

int CasGetWorkVar() { return S().workVar; }

// Replaces the text held before, despite the name: after calls with ab and cd the area holds cd.
// At most 15359 bytes are kept, which leaves one for the terminator. A null or empty text still
// sets the used mark, so it counts as a report.
void CasAppendWorkText(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  if (n > kCasWorkTextSize - 1) n = kCasWorkTextSize - 1;
  std::memcpy(S().workText, text ? text : "", n);
  S().workText[n] = 0;
  S().workUsed = true;
}

// Taking does not empty the area: a second call gives the same text and answer until CasSetWorkVar
// clears them.
int CasTakeWorkText(char* buffer) {
  std::memcpy(buffer, S().workText, std::strlen(S().workText) + 1);
  return S().workUsed ? 1 : 0;
}

namespace {

// Half a turn in an angle unit: 180 degrees, pi radians, 200 grads.
DecimalNumber HalfTurn(int unit) {
  DecimalNumber d;
  if (unit == 1) return CasDecimalPi();
  // Any unit other than 1 and 2 ends up as 180, so callers must rule out unknown units first.
  BcdFromShort(static_cast<int16_t>(unit == 2 ? 200 : 180), &d);
  return d;
}

}  // namespace

// The recorded unit tells which unit the stored numbers are in. The steps are to read it, work out
// one factor from the old unit to the new, scale each variable and then record the new unit.
void CasConvertAngleVariables() {
  static const char* const kAngleVariables[] = {"\xE4\x21", "\xE4\x22", "\xE4\x23", kSysNameTmin3D,
                                                kSysNameTmax3D, kSysNameSmin3D, kSysNameSmax3D};
  const int unit = CasGetAngleUnit();
  DecimalNumber current;
  BcdFromShort(static_cast<int16_t>(unit), &current);
  DecimalNumber recorded;
  int16_t old = 0;
  // The record is converted to a short only if it could be read. If either step fails, the old
  // unit is unknown, so the variables are taken to be in the current unit and are not scaled.
  if (McsGetSystemNumber(kSysNameAngleUnit, &recorded) != 0 || BcdToShort(&recorded, &old) != 0) {
    McsStoreSystemNumber(kSysNameAngleUnit, &current);
    return;
  }
  // Without a change of unit the factor would be 1, and leaving here spares the variables a
  // needless rounding.
  if (old == unit) return;
  // HalfTurn would treat a record of 7 as degrees and scale the variables by a wrong factor, so
  // this test must come before the division.
  if (old < 0 || old > 2) {
    // A record no unit explains: take the current unit as the variables' own.
    McsStoreSystemNumber(kSysNameAngleUnit, &current);
    return;
  }
  int code = 0;
  // The same angle is half a turn in both units, so the quotient converts any value. From degrees
  // to grads it is 200/180, which turns 90 into 100 up to rounding; from degrees to radians it is
  // pi/180.
  const DecimalNumber factor = CasBcdDivChecked(HalfTurn(unit), HalfTurn(old), &code);
  for (const char* name : kAngleVariables) {
    DecimalNumber value;
    // A variable that can't be read as a number is passed over, and the rest are still converted.
    if (McsGetSystemNumber(name, &value) != 0) continue;
    const DecimalNumber scaled = CasBcdMulChecked(value, factor, &code);
    // When the multiplication reports an error the variable keeps its old number.
    if (code == 0) McsSetSystemNumber(name, &scaled);
  }
  // Recorded after the loop, since the old unit is needed until the factor is known. The next call
  // then finds both units equal and does not scale a second time.
  McsStoreSystemNumber(kSysNameAngleUnit, &current);
}

