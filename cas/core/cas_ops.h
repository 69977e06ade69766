// Op codes of expression nodes and stored expressions, their printed names,
// their place in the evaluator, and the name tables of the front end.
#pragma once

#include <cstdint>

// The op numbering is written into every stored expression: never renumber.
// Ops without a constant here are commands known by their table row.
enum CasOp : uint8_t {
  kOpNone = 0,
  kOpInteger = 1,
  kOpDecimal = 2,
  kOpName = 3,
  kOpString = 4,
  kOpFraction = 5,
  kOpComplex = 6,
  kOpList = 7,
  kOpPi = 8,
  kOpE = 9,
  kOpImaginary = 10,
  kOpInfinity = 11,
  kOpProduct = 12,
  kOpSum = 13,
  kOpPower = 14,
  kOpFactorial = 33,
  kOpDiff = 34,
  kOpIntegral = 35,
  kOpLim = 36,
  kOpProductSign = 39,
  kOpSummationSign = 40,
  kOpAns = 43,
  kOpSubstitution = 55,
  kOpCollect = 57,
  kOpExpand = 61,
  kOpEqual = 70,
  kOpLess = 71,
  kOpGreater = 72,
  kOpLessEqual = 73,
  kOpGreaterEqual = 74,
  kOpAnd = 75,
  kOpOr = 76,
  kOpNot = 77,
  kOpXor = 78,
  kOpWith = 79,
  kOpIdentityName = 82,
  kOpNoSolutionName = 83,
  kOpUndefinedName = 85,
  kOpError = 87,
  kOpLimitMarker = 88,
  kOpHeldValue = 89,
  kOpHold = 90,
  kOpHeldProduct = 91,
  kOpMarkedFactor = 92,  // a power the likeness test renamed while it merges like factors
  kOpConst = 97,
  kOpConstN = 98,
  kOpScopeEnter = 116,
  kOpScopeExit = 117,
  kOpNegate = 120,
  kOpSubtract = 121,
  kOpDivide = 122,
  kOpParens = 125,
  kOpMatrix = 129,
  kOpSqrt = 173,
  kOpNotEqual = 174,
  kOpFalse = 211,
  kOpTrue = 212,
  kOpText = 213,
  kOpDone = 220,
  kOpStore = 236,
  kOpCall = 255,
};

// How the evaluator treats a node of an op after its arguments are evaluated.
enum CasEvalPlace : uint8_t {
  kEvalUnchanged,  // returned as it is
  kEvalInline,     // the evaluator does the work itself
  kEvalHandler,    // the op's handler runs (named in the table's comment)
};

// Handler skips: while the symbolic restriction is on; while it is on and the
// application-call flag is off; in assist mode.
enum : uint8_t {
  kMarkRestricted = 0x01,
  kMarkRestrictedUnlessApp = 0x02,
  kMarkNotInAssist = 0x04,
};

struct CasOpInfo {
  const char* name;    // printed name, null when the op has none ("unknown")
  CasEvalPlace place;
  uint8_t marks;
  int8_t handlerArg;   // constant second argument of the handler, -1 none
};

struct CasCommandRow {
  const char* name;
  uint8_t op;
};

struct CasCommandGroup {
  char letter;  // 0 for the last group (every other first byte)
  uint16_t firstRow;
};

extern const CasOpInfo kCasOpTable[256];
constexpr int kCasCommandRowCount = 168;
constexpr int kCasCommandGroupCount = 20;
extern const CasCommandRow kCasCommandRows[kCasCommandRowCount];
extern const CasCommandGroup kCasCommandGroups[kCasCommandGroupCount];

// Printed name of an op in the handheld character set; "unknown" when none.
const char* CasOpName(int op);

// The count of parts of an op built of a fixed count, which the handlers and the simplifier's
// walks take out unchecked: a fraction's and a complex number's two, a power's base and exponent
// (also while it is renamed to op 92), an infinity's direction. -1 for every other op.
int CasFixedPartCount(int op);

// Op of a constant name (exact, case-sensitive), 0 when none.
int CasLookupConstantName(const char* text);

// Op of a command name, ASCII letters compared without case, searched only in
// the group of the key's first letter (the last group for any other first
// byte); 0 when none. A null text gives 0.
int CasLookupCommandName(const char* text);
