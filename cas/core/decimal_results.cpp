// Decimal values and result nodes.
#include "cas/core/decimal_results.h"

#include <cstring>

#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpDelta = 227;
constexpr int kOpHeaviside = 226;
constexpr int kCodeDataType = 27;
constexpr int kCodeUndefinedVariable = 65;
// An error value carrying this code, like one carrying 0, is reported by CasNodeFromDecimalValue
// as kCasInternal.
constexpr int kBcdEmpty = 31;

// Sets the evaluated flag at creation, so CasEval hands such a leaf straight back instead of
// dispatching it.
ExprNode* Leaf(int op) {
  ExprNode* n = CasNewNode(op, 0);
  n->flags = kNodeEvaluated | kNodeNumeric;
  return n;
}

bool HoldsName(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpName; });
}

// kOpNotEqual lies outside the run from kOpEqual to kOpGreaterEqual and needs its own test.
bool IsRelationOp(int op) { return (op >= kOpEqual && op <= kOpGreaterEqual) || op == kOpNotEqual; }

bool ComplexSignedInfinity(const ExprNode* n) {
  return n && n->op == kOpInfinity && n->argc == 1 && CasFirst(n) && CasFirst(n)->op == kOpComplex;
}

// The decimal value of a real number leaf; false for anything else.
bool RealValue(const ExprNode* n, DecimalNumber* d) {
  // The kind is tested before anything is written, so *d keeps its old value when the answer is
  // false.
  const int kind = CasNumberKind(n);
  if (kind != kOpInteger && kind != kOpFraction && kind != kOpDecimal) return false;
  int code = 0;
  *d = CasNumberToDecimalValue(n, &code);
  return true;
}

// The order of the tests matters: TRUE, FALSE and no-solution can arrive as error nodes, and the
// general kOpError test further down would turn them into undefined if it came first.
int Special(const ExprNode* node, DecimalNumber* d, bool strict) {
  if (!node) return 0;
  if (CasIsPlusInfinity(node)) return BcdSetPlusInfinity(d), 1;
  if (CasIsMinusInfinity(node)) return BcdSetMinusInfinity(d), 1;
  if (node->op == kOpTrue || CasIsErrorCode(node, kCasTrue)) return BcdSetTrue(d), 1;
  if (node->op == kOpFalse || node->op == kOpNoSolutionName || CasIsErrorCode(node, kCasFalse) ||
      CasIsErrorCode(node, kCasNoSolution))
    return BcdSetFalse(d), 1;
  if (CasIsUnsignedInfinity(node) || node->op == kOpError || node->op == kOpUndefinedName)
    return BcdSetUndefined(d), 1;
  // A relation that still holds a name, such as x<2, falls through to 0, which lets
  // CasNodeToDecimalCode report the undefined variable.
  if (IsRelationOp(node->op) && !HoldsName(node)) return BcdSetTrue(d), 1;
  if (strict && !HoldsName(node) && CasFindNode(node, [](const ExprNode* n) {
        return n->op == kOpFactorial || n->op == kOpDelta || n->op == kOpHeaviside;
      }))
    return BcdSetUndefined(d), 1;
  return 0;
}

// Compares all 8 bytes. A null name matches nothing, so with both names null every variable in the
// tree counts as another name.
bool SameName(const ExprNode* leaf, const uint8_t* name) {
  return name && std::memcmp(CasLeafName(leaf), name, 8) == 0;
}

}  // namespace

// *code is written for an error value alone, so a caller that reads it after other results must
// set it beforehand. The fallback is returned just for a class the switch does not list.
ExprNode* CasNodeFromDecimalValue(const DecimalNumber& d, ExprNode* fallback, int* code) {
  switch (BcdClassify(&d)) {
    case kDecimalTrue: return Leaf(kOpTrue);
    case kDecimalFalse: return Leaf(kOpFalse);
    case kDecimalPlusInfinity: return CasMakePlusInfinity();
    case kDecimalMinusInfinity: return CasMakeMinusInfinity();
    case kDecimalFinite: return CasDecimalLeaf(d);
    case kDecimalUndefined: return Leaf(kOpUndefinedName);
    case kDecimalError: {
      // Replacing 0 here means a null result does not come with a code that reads as success.
      const int e = BcdGetError(&d);
      *code = e == 0 || e == kBcdEmpty ? kCasInternal : e;
      return nullptr;
    }
    default:
      return fallback;
  }
}

int CasSpecialResultToDecimal(const ExprNode* node, DecimalNumber* d) { return Special(node, d, false); }
int CasSpecialResultToDecimalStrict(const ExprNode* node, DecimalNumber* d) { return Special(node, d, true); }

// x+1 gives 65 because a name is found, while the list {1,2} gives 27.
int CasNodeToDecimalCode(const ExprNode* node, DecimalNumber* d) {
  if (!node) return kCodeDataType;
  if (RealValue(node, d)) return 0;
  if (node->op == kOpComplex || ComplexSignedInfinity(node)) return kCasNonReal;
  if (Special(node, d, false)) return 0;
  return HoldsName(node) ? kCodeUndefinedVariable : kCodeDataType;
}

int CasNodeToDecimalOrList(ExprNode** node, DecimalNumber* d, const uint8_t* name1, const uint8_t* name2) {
  ExprNode* n = *node;
  if (!n) return kCodeDataType;
  if (RealValue(n, d)) return 0;
  if (n->op == kOpComplex) {
    // 3+0i gives 3 and answers 0; 3+2i answers kCasNonReal.
    if (n->argc == 2 && CasIsZero(CasGetArg(n, 1)) && RealValue(CasGetArg(n, 0), d)) return 0;
    return kCasNonReal;
  }
  if (ComplexSignedInfinity(n)) {
    const ExprNode* sign = CasFirst(n);
    if (sign->argc != 2 || !CasIsZero(CasGetArg(sign, 1))) return kCasNonReal;
    // The sign is read before the tree is freed because it lies inside n. A sign of -2+0i gives
    // minus infinity; a zero sign gives the undefined error node, which Special below turns into
    // an undefined decimal.
    const int s = CasNumberSign(CasGetArg(sign, 0));
    CasFreeTree(n);
    *node = s > 0 ? CasMakePlusInfinity() : s < 0 ? CasMakeMinusInfinity() : CasMakeError(kCasUndefined);
    n = *node;
  }
  // Must stand before Special, which would answer TRUE for a relation without names.
  if (IsRelationOp(n->op)) return kCasWrongType;
  if (Special(n, d, false)) return 0;
  // With name1 set to x, a tree holding just x gives 27, and one holding x and y gives 65.
  const bool otherName = CasFindNode(n, [&](const ExprNode* m) {
    return m->op == kOpName && !SameName(m, name1) && !SameName(m, name2);
  });
  return otherName ? kCodeUndefinedVariable : kCodeDataType;
}

int CasNodeToDecimalOrListPreset(ExprNode** node, DecimalNumber* d) {
  return CasNodeToDecimalOrList(node, d, g_cas.settings.presetName1, g_cas.settings.presetName2);
}

int CasNodeToComplexDecimal(const ExprNode* node, ComplexDecimal* z) {
  // Cleared first, so the paths for real values and special results need not touch the imaginary
  // part.
  BcdSetZero(&z->im);
  if (node && node->op == kOpComplex) {
    if (CasNumberKind(node) != kOpComplex) return kCodeDataType;
    RealValue(CasGetArg(node, 0), &z->re);
    RealValue(CasGetArg(node, 1), &z->im);
    return 0;
  }
  return CasNodeToDecimalCode(node, &z->re);
}

// A complex number needs decimals in both parts: 1.5+2i with an integer 2 is refused.
bool CasIsDecimalResult(const ExprNode* node) {
  if (!node) return false;
  if (node->op == kOpComplex)
    return node->argc == 2 && CasGetArg(node, 0)->op == kOpDecimal && CasGetArg(node, 1)->op == kOpDecimal;
  return CasIsRealDecimalResult(node);
}

bool CasIsRealDecimalResult(const ExprNode* node) {
  if (!node) return false;
  if (node->op == kOpDecimal) return true;
  // Scratch space: just whether Special recognises the node counts here. Integer and fraction
  // leaves are not recognised and give false.
  DecimalNumber d;
  return Special(node, &d, false) != 0;
}
