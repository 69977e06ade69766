// Engine settings and calculation state: the set-up items the engine reads,
// its global switches with their accessors, the per-calculation resets, the
// scopes that hold a switch for a step, the angle system variables and the
// text work area.
#pragma once

#include <cstdint>

// --- Set-up items (main memory, through the store's flag functions) ---

int CasGetAngleUnit();  // item 2: 0 degrees, 1 radians, 2 grads
void CasSetAngleUnit(int unit);
int CasGetComplexFormat();  // item 3
void CasSetComplexFormat(int format);
int CasGetDecimalMode();  // item 4: 0 Standard, 1 Decimal
void CasSetDecimalMode(int mode);
// Item 5 while the assist switch is on, else 0.
int CasGetAssistMode();
// Writes item 5 only while the assist switch is on: StupSetFlag's answer then, else 1.
int CasSetAssistMode(int mode);
// Item 5 is 0, whatever the assist switch says.
bool CasIsAlgMode();
void CasAssistSwitchOn();
void CasAssistSwitchOff();

// Copies of items 32 and 37 made by CasResetSession.
int CasGetTermOrder();
void CasSetTermOrder(int order);
int CasGetItem37Mode();
void CasSetItem37Mode(int mode);

// --- Engine switches ---

void CasBeginAppEval();  // also clears the heavy-command flag
void CasEndAppEval();
bool CasInAppEval();

// The application-evaluation flag off for a step, put back (also when an
// engine error leaves through the step) only when it was on.
class CasAppEvalOff {
 public:
  CasAppEvalOff() : was_(CasInAppEval()) { CasEndAppEval(); }
  ~CasAppEvalOff() {
    if (was_) CasBeginAppEval();
  }
  CasAppEvalOff(const CasAppEvalOff&) = delete;
  CasAppEvalOff& operator=(const CasAppEvalOff&) = delete;

 private:
  bool was_;
};
void CasSetAppCall(int word);
int CasIsAppCall();
void CasSetFreshFlag(int word);
int CasGetFreshFlag();
void CasSetDecimalFlag(int flag);
int CasGetDecimalFlag();
// The factor driver's mode: 0 outside factoring, 1 during factor, 2 during
// rFactor of an expression without exactly one variable. Cleared by the reset.
int CasGetFactorMode();
void CasSetFactorMode(int mode);
int CasGetComplexAllowed();
void CasSetComplexAllowed(int allowed);
int CasGetNumericResult();
void CasSetNumericResult(int on);
int CasGetRawResult();
void CasSetRawResult(int on);
int CasGetApproxTreeSwitch();
void CasSetApproxTreeSwitch(int on);
int CasGetHeavyCommand();
void CasSetHeavyCommand(int on);
// Set when a calculation produced a non-real value; the application
// evaluation clears it, the term-by-term sums keep it across their terms.
int CasGetNonRealFlag();
void CasSetNonRealFlag(int on);
void CasSetSymbolicBlock(const void* restriction);
const void* CasGetSymbolicBlock();
bool CasIsSymbolicBlocked();
// 1 while Main's dialogs ask solve, fMax or fMin for a numeric answer; Main's direct
// evaluation clears it.
int CasNumericModeFlag();
void CasSetNumericModeFlag(int on);  // a restriction set and the application-call word 0
void CasSetBusy();
void CasClearBusy();
int CasIsBusy();
int CasGetInterpreterCall();
void CasSetInterpreterCall(int on);
// Set while the interpreter evaluates program text (commands that behave
// differently inside programs read it).
int CasProgramEvalFlag();
void CasSetProgramEvalFlag(int on);
// Storage of the interpreter's Main-entry flag (set while Main's command line
// is evaluated); the engine reset clears it.
bool CasGetMainEntryFlag();
void CasSetMainEntryFlag(bool on);
// Set by the parse actions and variable stores that bind names; the parse clears it.
int CasBindingSwitch();
void CasSetBindingSwitch(int on);
// Set when open editors must be told that data they show may have changed
// (Define, some system-variable stores); cleared by CasResetSession and by
// the notification.
int CasEditorRefreshFlag();
void CasSetEditorRefreshFlag(int on);
// While set, output preparation keeps the form in which a tree was entered.
int CasAsEnteredOutputSwitch();
void CasSetAsEnteredOutputSwitch(int on);
// Set while tCollect collects (its walk then skips nodes flagged evaluated);
// a calculation broken off inside it leaves it to the reset.
bool CasTCollectRunning();
void CasSetTCollectRunning(bool on);
void CasTCollectFlagClear();
int CasGetDisplaySwitch();
void CasSetDisplaySwitch(int on);
int CasGetPlainOutput();
void CasSetPlainOutput(int word);
int CasGetEntryMode();
void CasSetEntryMode(int word);
int CasGetPointEval();
void CasSetPointEval(int on);
void CasSetPowerRuleFlag();
void CasClearPowerRuleFlag();
int CasGetPowerRuleFlag();
// Set when 1^∞ or ∞^0 is answered with 1; the series expansion reads it.
bool CasGetIndeterminateForm();
void CasSetIndeterminateForm(bool on);
// On while the arguments of a solve node are re-evaluated: a power to an
// infinity whose base still holds names then stays as it is.
bool CasGetReevaluating();
void CasSetReevaluating(bool on);
// While non-zero, re-evaluating a built tree replaces every name that is not
// in use by its stored value; the graph compilers set it and clear it after.
int CasReevalNamesSwitch();
void CasSetReevalNamesSwitch(int on);
// While on (and neither assist mode nor expansion runs) a positive number to
// the power n + s, n an integer, is written b^n·b^s. Cleared by the reset.
void CasSplitExponentModeOn();
void CasSplitExponentModeOff();
bool CasSplitExponentMode();
// Expansion: 0 off, 1 full (the expand command leaves it set for the rest of
// its evaluation), 2 evaluate and expand. Cleared by the reset.
int CasGetExpandMode();
void CasSetExpandMode(int mode);
int CasGetCompareMode();
void CasSetCompareMode(int mode);
int CasGetConstantCounter();
void CasSetConstantCounter(int value);
int CasGetCombineFlag();
void CasSetCombineFlag(int value);
// The linear-factor word: while not 0, the denominators of partial fractions
// of degree at most 3 in one name are split into linear factors through their
// roots (2 also in complex mode). Expand with a variable sets 1, the
// integrator's partial-fraction steps 2. Cleared by the reset.
int CasGetRootFactorMode();
void CasSetRootFactorMode(int mode);
// The six argument-context flags of the evaluator.
enum CasArgContext {
  kCasLogContext,
  kCasSolveContext,
  kCasSecondSolveContext,
  kCasSumContext,
  kCasConditionContext,
  kCasExpandContext,  // the argument of a one-argument expand
};
bool CasInArgContext(CasArgContext which);
void CasSetArgContext(CasArgContext which, bool on);

// The two names CasNodeToDecimalOrListPreset leaves aside (8 bytes each).
void CasSetPresetNames(const uint8_t* name1, const uint8_t* name2);

// --- Per-calculation resets ---

void CasResetSession();
// CasResetSession, then entry mode and plain output 1 and assist mode 1.
void CasResetSessionApprox();
// Memory reset, evaluation hooks cleared, fresh-start word 1.
void CasResetAfterError();
// The same and the interpreter-call and Main-entry flags cleared.
void CasResetAfterErrorAll();
// After a calculation: approximation-tree switch, raw result, application
// evaluation and the calculation-running byte cleared.
void CasEndCalc();
// Constant counter 1, calculus counter 1, expansion switch 0.
void CasResetSolveCounters();

// Holds a switch at a value for a step and puts the old value back when the
// step ends, an engine error leaving through it included:
//   CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
template <auto Get, auto Set>
class CasSwitchScope {
 public:
  using Value = decltype(Get());
  explicit CasSwitchScope(Value value) : saved_(Get()) { Set(value); }
  ~CasSwitchScope() { Set(saved_); }
  CasSwitchScope(const CasSwitchScope&) = delete;
  CasSwitchScope& operator=(const CasSwitchScope&) = delete;

 private:
  Value saved_;
};

// --- Angles of trees (angle_convert.cpp; each consumes its tree) ---

struct ExprNode;
// t times pi/180 (degrees) or pi/200 (grads); a logic or truth value gives error node 43.
ExprNode* CasAngleToRadians(ExprNode* t);
// t times 180/pi or 200/pi, with degree and radian marks of t put back.
ExprNode* CasRadiansToAngle(ExprNode* t);
// Before evaluation: sin, cos and tan arguments to radians, inverse results to the unit.
ExprNode* CasConvertTrigArgs(ExprNode* t);
// After evaluation: the converse of CasConvertTrigArgs.
ExprNode* CasConvertTrigResults(ExprNode* t);
// CasConvertTrigResults, then approximated when a decimal meets pi without angle marks.
ExprNode* CasConvertTrigAndApprox(ExprNode* t);
// Prints a result in display form into buffer (width bytes, terminated, cut
// when short) and frees the tree.
void CasFormatAndFree(ExprNode** tree, char* buffer, int width);

// --- Angle system variables ---

// Brings the seven angle-valued system variables to the current angle unit
// when the unit recorded beside them differs; a missing record is written
// with the current unit and nothing else changes.
void CasConvertAngleVariables();

// --- Text work area (commands that report text) ---

constexpr int kCasWorkTextSize = 15360;
// Empties the text, clears "used" and keeps the word.
void CasSetWorkVar(int word);
int CasGetWorkVar();
// Copies text into the area (cut to fit) and sets "used".
void CasAppendWorkText(const char* text);
// Copies the text out (buffer of kCasWorkTextSize bytes) and answers "used".
int CasTakeWorkText(char* buffer);
