// The figure a typed expression or equation describes, as the geometry and
// spreadsheet graphs draw it: a line, a conic, the graph of a function, a
// polar or parametric curve, a point, or points as the columns or rows of a
// matrix. The variables x, y, t, r and theta take reserved names meanwhile, so
// that values stored under those names play no part.
#pragma once

#include <cstdint>

#include "cas/applayer/heap_tree.h"
#include "numtext/decimal.h"

struct ExprNode;

enum : int32_t {
  kCurveNone = 0,
  kCurveLine = 1,         // a·x + b·y + c = 0: values a, b, c
  kCurveConic = 3,        // A·x² + B·y² + C·x·y + D·x + E·y + F = 0: values A … F
  kCurveFunction = 4,     // y = f(x): one tree
  kCurvePolar = 5,        // r = f(theta): one tree
  kCurveParametric = 6,   // x(t), y(t): two trees
  kCurvePoint = 7,        // values x, y
  kCurveColumnPoints = 9, // a 2-row matrix: one tree
  kCurveRowPoints = 10,   // a 2-column matrix: one tree
};

// Filled by value and never stored: kinds 1, 3 and 7 hold up to eight
// 12-byte decimals in order; the tree kinds hold pointers at the start of the
// body (two for kind 6); the rest is zero.
struct CurveRecord {
  int32_t kind = kCurveNone;
  uint8_t body[96] = {};
};

// The values and trees of a record.
DecimalNumber CurveValue(const CurveRecord& record, int i);
void CurveSetValue(CurveRecord* record, int i, const DecimalNumber& d);
// Engine trees inside the analysis, heap trees (CasHeapTree*) in what
// CasAnalyseCurveEquation returns.
void* CurveTree(const CurveRecord& record, int i);
void CurveSetTree(CurveRecord* record, int i, void* tree);
// Releases the heap trees of a record that CasAnalyseCurveEquation returned.
void CurveFreeHeapTrees(CurveRecord* record);

// The analysis of tree, an engine tree of the caller: it is read, never
// changed or freed. The call ends by releasing the engine memory unless the
// caller holds engine catch levels, so a caller without levels finds its tree
// gone afterwards; one with levels still owns it and frees it. option
// non-zero leaves out lines and conics; equationOnly non-zero reads
// y = f(x) as any equation. An engine error gives kind 0, or is raised when
// the caller holds catch levels. The angle unit and the application-call
// flag are as before on every exit.
CurveRecord CasAnalyseCurveEquation(const ExprNode* tree, int option, int equationOnly);

// x, y, t, r and theta given their reserved names in place, and given back.
ExprNode* CasRenameToCurveNames(ExprNode* tree);
ExprNode* CasRenameFromCurveNames(ExprNode* tree);
// Every name leaf equal to oldName receives newName (at most 8 bytes, the
// rest of the field zero).
ExprNode* CasRenameNameLeaves(ExprNode* tree, const uint8_t* oldName, const uint8_t* newName);

// The classification steps (engine trees; tree and e consumed, u, v, x, y borrowed).
CurveRecord CurveClassify(ExprNode* tree, const ExprNode* u, const ExprNode* v, int option, int equationOnly);
CurveRecord CurveOfEvaluated(ExprNode* tree, const ExprNode* x, const ExprNode* y, int option, int equationOnly,
                             int approx);
CurveRecord CurveOfExpression(ExprNode* e, const ExprNode* x, const ExprNode* y, int equationForm, int option);

// Builders (their trees consumed; variables borrowed).
CurveRecord CurveOfConstant(ExprNode* e);
CurveRecord CurveOfLinear(ExprNode* e, const ExprNode* w, int slot, int equationForm);
CurveRecord CurveOfLinearTwo(ExprNode* e, const ExprNode* x, const ExprNode* y);
CurveRecord CurveOfQuadratic(ExprNode* e, const ExprNode* x, const ExprNode* y);
CurveRecord CurveOfExplicit(ExprNode* e, const ExprNode* w);
CurveRecord CurveOfSolvedLinear(ExprNode* e, const ExprNode* x, const ExprNode* y);
CurveRecord CurveOfPoint(ExprNode* a, ExprNode* b);
CurveRecord CurveOfParametric(ExprNode* xt, ExprNode* yt, const ExprNode* t);
CurveRecord CurveOfMatrix(ExprNode* m);

// The point matrices of kinds 9 and 10 (heap trees): their counts and the
// point of column or row i + 1 (kind 0 when out of range or not real).
int CurveMatrixColumns(const CurveRecord& record);
CurveRecord CurveMatrixColumnPoint(const CurveRecord& record, int i);
int CurveMatrixRows(const CurveRecord& record);
CurveRecord CurveMatrixRowPoint(const CurveRecord& record, int i);

int CurveKindIsTreeKind(int32_t kind);
int CurveKindIsParametric(int32_t kind);

// 1 with *out when tree (consumed) is a real number leaf whose approximation
// is a decimal leaf; else 0.
int CasRealToDecimal(ExprNode* tree, DecimalNumber* out);
// The same for the coefficient of power in a term list of CasCollectInVariable (borrowed).
int CasCoefficientToDecimal(const ExprNode* collected, int power, DecimalNumber* out);
// A copy of the coefficient of power in such a term list (0 when none).
ExprNode* CasCoefficientOfPower(const ExprNode* collected, int power);
