// Every global of the algebra engine core in one place, with the test reset.
#pragma once

#include <cstdint>

#include "cas/core/cas_memory.h"
#include "cas/core/numeric_services.h"
#include "numtext/decimal.h"

struct ExprNode;

struct CasHeapState {
  uint8_t* region = nullptr;  // owned, from the C++ allocator
  uint32_t regionSize = 0;
  int units = 4;
  CasRef top = 0;             // chunk offset of the top chunk
  CasRef lastRemainder = 0;   // chunk offset, all ones when none
  CasRef binHead[64] = {};    // chunk offsets (all ones: none); free chunks link by offsets
  CasRef binTail[64] = {};
  uint16_t binMap = 0;        // one bit per group of four bins
};

struct CasErrorState {
  int depth = 0;              // open catch levels, 0 to 10
  int savedBackend = 0;       // decimal backend when the first level opened
  char message[20] = {};      // first 20 characters of the last CasThrowText
};

struct CasStoredState {
  bool bigEndian = false;     // stored images in the handheld's byte order
  bool fromHandheld = false;  // flag bytes go from the handheld layout to memory
  bool rawLoad = false;       // loader keeps bound-variable commands as read
};

struct CasTextOutState {
  int count = 0;              // bytes written through the counted text output
};

// The engine's switches and per-calculation state. Start values are those of
// a freshly started engine; CasResetSession sets the per-calculation ones.
struct CasSettings {
  uint8_t assistSwitch = 0;      // item 5 honoured
  uint8_t termOrder = 0;         // copy of set-up item 32
  uint8_t item37 = 0;            // copy of set-up item 37
  int appCall = 0;               // 1 or 2 while an application calls for numeric work
  int freshStart = 0;            // 1 after an error reset
  int decimalFlag = 0;           // the interpreter's Standard/Decimal choice
  int complexAllowed = 1;        // 0 turns a non-real result into error 17
  int numericResult = 0;         // CasNumericResult
  int rawResult = 0;             // CasRawResult
  int approxTree = 0;            // approximation-tree switch
  int heavyCommand = 0;
  int nonReal = 0;               // a calculation produced a non-real value
  const void* symbolicBlock = nullptr;
  int numericModeFlag = 0;       // CasNumericModeFlag: the numeric option of a solve dialog
  int busy = 0;                  // calculation-running byte
  int interpreterCall = 0;
  int programEval = 0;           // CasProgramEvalFlag: program text is being evaluated
  bool mainEntry = false;        // the interpreter's Main-entry flag, cleared by the engine reset
  int bindingSwitch = 0;         // CasBindingSwitch
  int editorRefresh = 0;         // CasEditorRefreshFlag: editors must be told of a change
  int asEnteredOutput = 0;       // CasAsEnteredOutputSwitch
  bool tcollectRunning = false;  // CasTCollectRunning
  int displaySwitch = 0;
  // Cleared or set by CasResetSession for the later parts that read them.
  int seriesCounter = 0;
  int entryMode = 0;             // CasEntryMode
  int plainOutput = 0;           // CasPlainOutput
  int pointEval = 0;             // CasPointEval
  int rationalSwitch = 0;
  int compareMode = 0;
  bool argContext[6] = {};       // log, solve, second solve, sum and product, condition, expand
  int powerRuleFlag = 0;
  bool indeterminateForm = false;  // 1^∞ or ∞^0 was answered with 1
  bool reevaluating = false;       // a solve node's arguments are being re-evaluated
  int reevalNames = 0;             // re-evaluation recalls the values of names not in use
  bool splitExponent = false;      // b^(n + s) written b^n·b^s while the integrator runs
  int solverCollecting = 0;      // calculus switches (the arctangent guard while solutions are collected)
  // The equation solver's state (solve_state.h).
  uint8_t solveRunning = 0;      // the solve command runs: the cubic formula is used
  uint8_t intervalMode = 0;      // 0, 1 (inequality results) or 2 (systems)
  uint8_t solveCollecting = 0;   // one call's results are being collected
  uint8_t weierstrass = 0;       // the tan(u/2) substitution was used
  int32_t numericNotice = 0;     // the iterative numeric solver produced the solutions
  uint8_t withChanged = 0;       // a with-evaluation's substitution or assumption changed its expression
  uint8_t cubicDepth = 0;        // depressed cubics solving their auxiliary cubic, nested
  int32_t limitMode = 12;        // LimitMode: L'Hopital rounds and structural-rule depth of the limit engine
  int32_t heavisideSideHint = 0; // HeavisideSideHint: set by the definite integrals around their limits
  int32_t limitNesting = 0;      // limit requests open (the outermost one restarts the limit step count)
  int32_t limitSteps = 0;        // method rounds spent by the outermost limit request
  int limitStep = 0;             // the limit-derivative flag: abs(u)' is always signum(u)·u'
  int signumOfZero = 0;
  int diffAtZero = 0;            // a first derivative is being taken at the point 0
  int factorMode = 0;            // 0 outside factoring, 1 factor, 2 rFactor of several names
  int constantCounter = 1;
  int calculusCounter = 1;
  int expansionSwitch = 0;       // the expand mode: 0 off, 1 full expansion, 2 evaluate and expand
  int combineFlag = 1;           // CasCombineFlag
  bool firstFactorOnly = false;  // the factor search stops at its first find
  int rootFactorMode = 0;        // 1 under expand with a variable, 2 under the integrator's partial fractions
  int evenPowerRelaxation = 1;   // 0 off; 1 on; 2 on while a sum's terms are tested for negative
  int localLevelMarker = -1;
  uint8_t presetName1[8] = {};
  uint8_t presetName2[8] = {};
  // Text work area.
  int workVar = 0;
  bool workUsed = false;
  char workText[15360] = {};
};

// The integrator's state (cas/calculus/integration/integration_state.h).
struct CasIntegrationState {
  int depth = 0;              // IntegrationDepth: nested rule passes
  int tanRewrite = 0;         // TanRewriteFlag: an integrand is integrated again after tan became sin/cos
  int32_t realVariable = 0;   // IntegralRealFlag: the variable is taken as real
  int32_t byPartsDepth = 0;   // ByPartsDepth
  uint8_t byPartsTried = 0;   // ByPartsTried
  uint32_t workSteps = 0;     // the step budget spent in this calculation
  uint8_t substitutionExact = 0;  // a change of variable removed x exactly
  int partsNesting = 0;       // parts steps of the kernel and radical rules under way
};

// Calls out of the core that other layers or later parts install.
struct CasHooks {
  int (*pendingBreak)() = nullptr;  // break polls; none answers 0
  int (*secondBreak)() = nullptr;
  ExprNode* (*boundVarWrap)(ExprNode* node, ExprNode* second) = nullptr;
  ExprNode* (*evalHook)(ExprNode* node) = nullptr;      // pre-evaluation hook
  ExprNode* (*dispatchHook)(ExprNode* node) = nullptr;  // dispatch hook
  // The program interpreter's services (interpreter_hooks.h).
  int (*mapMcsError)(int storeCode) = nullptr;
  int (*parseVarName)(const char* text, int length, char* folder, char* name) = nullptr;
  int (*callFunction)(const char* folder, const char* name, uint8_t* argumentList) = nullptr;
  int (*evaluateStatements)(const char** position, uint8_t* result) = nullptr;
  void (*notifyEditors)() = nullptr;
  // The main applications' decimal-to-fraction conversion (approximation.h).
  int (*fractionApproximator)(DecimalNumber* x, DecimalNumber* numerator, DecimalNumber* denominator,
                              int digits) = nullptr;
};

struct CasGlobals {
  CasHeapState heap;
  NodePool pool8;
  NodePool pool16;
  CasErrorState error;
  CasStoredState stored;
  CasTextOutState textOut;
  CasHooks hooks;
  CasNumericServices numeric;     // the numeric solvers above the engine (numeric_services.h)
  uint32_t numSolveBusyFlag = 0;  // NumSolveBusyFlag: 1 while the numeric equation solver runs
  uint32_t numSolveUsedFlag = 0;  // NumSolveUsedFlag: a solve handed its equation to the numeric solver
  CasSettings settings;
  bool appEvalFlag = false;   // application-evaluation flag, cleared by the memory reset
  int treeDepth = 0;          // levels the recursive walkers have entered (depth_guard.h)
  bool sortingFlag = false;   // set while a factor list is sorted
  CasIntegrationState integration;
  // k! on the handheld's routines for k below factorialsMade, each product made from the one
  // before as CasBcdFactorial's loop makes it (number_leaves.cpp); 449! is the last below the
  // decimal range.
  DecimalNumber factorials[450];
  int factorialsMade = 0;
};

extern CasGlobals g_cas;

// Tests: frees the engine region and puts every global back to its start value.
void CasResetEngineForTest();
