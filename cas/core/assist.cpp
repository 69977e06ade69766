// Assist-mode builders. Relations inside sums and products that the
// builders cannot carry come back as error nodes, never as a relation that
// does not follow from the operands.
#include "cas/core/assist.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/reeval.h"
#include "cas/algebra/relation_fold.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpLn = 19, kOpLog = 20;

bool IsInequality(int op) { return op >= kOpLess && op <= kOpGreaterEqual; }
bool IsRelation(int op) { return op == kOpEqual || op == kOpNotEqual || IsInequality(op); }

bool HoldsRelation(const ExprNode* t) {
  if (!t) return false;
  if (IsRelation(t->op)) return true;
  CasDepthGuard guard;
  bool found = false;
  CasForEachArg(t, [&](const ExprNode* a) { found = found || HoldsRelation(a); });
  return found;
}

bool IsSquare(bool matrix, int r, int c) { return !matrix || r == c; }

// One-argument functions whose matrix argument must be square.
bool IsSquareFunction(int op) { return op == kOpLn || op == 18 || (op >= 21 && op <= 32); }

ExprNode* Rebuild(int op, const std::vector<ExprNode*>& args) {
  ExprNode* n = CasNewNode(op, 0);
  for (ExprNode* a : args) CasAppendArg(n, a);
  return n;
}

}  // namespace

ExprNode* CasEvalAssistOff(ExprNode* t) {
  CasSwitchScope<CasGetAssistMode, CasSetAssistMode> alg(0);
  return CasEval(t);
}

bool CasCheckDimensions(const ExprNode* t, int* rows, int* columns) {
  *rows = *columns = 0;
  if (!t) return false;
  CasDepthGuard guard;
  const std::vector<ExprNode*> args = CasArgVector(t);
  switch (t->op) {
    case kOpMatrix: {
      if (args.empty() || args[0]->op != kOpList) CasThrow(kCasWrongType);
      *rows = static_cast<int>(args.size());
      *columns = args[0]->argc;
      return true;
    }
    case kOpSum:
    case kOpSubtract: {
      int r0 = 0, c0 = 0;
      const bool first = CasCheckDimensions(args.empty() ? nullptr : args[0], &r0, &c0);
      for (size_t i = 1; i < args.size(); ++i) {
        int r = 0, c = 0;
        const bool m = CasCheckDimensions(args[i], &r, &c);
        if (m != first) CasThrow(kCasWrongType);
        if (m && (r != r0 || c != c0)) CasThrow(kCasDimension);
      }
      *rows = r0;
      *columns = c0;
      return first;
    }
    case kOpProduct:
    case kOpDivide: {
      bool any = false;
      for (size_t i = 0; i < args.size(); ++i) {
        int r = 0, c = 0;
        if (!CasCheckDimensions(args[i], &r, &c)) continue;
        if (t->op == kOpDivide && i == 1 && r != c) CasThrow(kCasDimension);
        if (any && r != *columns) CasThrow(kCasDimension);
        if (!any) *rows = r;
        *columns = c;
        any = true;
      }
      return any;
    }
    case kOpPower: {
      if (args.size() != 2) return false;
      int rb = 0, cb = 0, re = 0, ce = 0;
      const bool mb = CasCheckDimensions(args[0], &rb, &cb), me = CasCheckDimensions(args[1], &re, &ce);
      if (mb && me) CasThrow(kCasWrongType);
      if (!IsSquare(mb, rb, cb) || !IsSquare(me, re, ce)) CasThrow(kCasDimension);
      *rows = mb ? rb : re;
      *columns = mb ? cb : ce;
      return mb || me;
    }
    case kOpLog: {
      if (args.size() != 2) break;
      int ra = 0, ca = 0, rb = 0, cb = 0;
      const bool ma = CasCheckDimensions(args[0], &ra, &ca), mb = CasCheckDimensions(args[1], &rb, &cb);
      if (!IsSquare(ma, ra, ca) || !IsSquare(mb, rb, cb)) CasThrow(kCasDimension);
      if (ma && mb && (ra != rb)) CasThrow(kCasDimension);
      *rows = ma ? ra : rb;
      *columns = ma ? ca : cb;
      return ma || mb;
    }
    case kOpFactorial: {
      int r = 0, c = 0;
      if (args.size() == 1 && CasCheckDimensions(args[0], &r, &c)) CasThrow(kCasWrongType);
      return false;
    }
    case kOpNegate:
      return args.size() == 1 && CasCheckDimensions(args[0], rows, columns);
    default:
      break;
  }
  if (IsSquareFunction(t->op) && args.size() == 1) {
    if (!CasCheckDimensions(args[0], rows, columns)) return false;
    if (*rows != *columns) CasThrow(kCasDimension);
    return true;
  }
  return false;
}

void CasCheckMatrixExpr(const ExprNode* t) {
  if (HoldsRelation(t)) CasThrow(kCasWrongType);
  int r = 0, c = 0;
  CasCheckDimensions(t, &r, &c);
}

ExprNode* CasThreadUnary(ExprNode* node) {
  ExprNode* x = CasTakeFirstArg(node);  // node keeps its other arguments
  if (x->argc <= 0) {
    CasFreeTree(x);
    CasFreeTree(node);
    CasThrow(kCasWrongType);
  }
  const int op = node->op;
  std::vector<ExprNode*> rest = CasTakeArgVector(node);
  CasFreeTree(node);
  std::vector<ExprNode*> items = CasTakeArgVector(x);
  for (ExprNode*& a : items) {
    ExprNode* f = CasNewNode(op, 0);
    CasAppendArg(f, a);
    for (ExprNode* r : rest) CasAppendArg(f, CasCopyTree(r));
    a = CasReevaluateTree(f);
  }
  for (ExprNode* r : rest) CasFreeTree(r);
  for (ExprNode* a : items) CasAppendArg(x, a);
  return x;
}

ExprNode* CasThreadBinary(ExprNode* node, int kind) {
  if (node->argc != 2) return node;
  ExprNode *a, *b;
  const int op = node->op;
  CasSplitBinary(node, &a, &b);
  const bool ka = a->op == kind, kb = b->op == kind;
  if (ka && kb && a->argc != b->argc) {
    CasFreeTree(a);
    CasFreeTree(b);
    CasThrow(kCasDimension);
  }
  if ((ka && a->argc <= 0) || (kb && b->argc <= 0)) {
    CasFreeTree(a);
    CasFreeTree(b);
    CasThrow(kCasWrongType);
  }
  if (!ka && !kb) return CasMakeBinary(op, a, b);
  ExprNode* shape = ka ? a : b;
  std::vector<ExprNode*> as = ka ? CasTakeArgVector(a) : std::vector<ExprNode*>{};
  std::vector<ExprNode*> bs = kb ? CasTakeArgVector(b) : std::vector<ExprNode*>{};
  const size_t n = ka ? as.size() : bs.size();
  ExprNode* result = CasNewNode(kind, 0);
  for (size_t i = 0; i < n; ++i) {
    ExprNode* left = ka ? as[i] : CasCopyTree(a);
    ExprNode* right = kb ? bs[i] : CasCopyTree(b);
    CasAppendArg(result, CasReevaluateTree(CasMakeBinary(op, left, right)));
  }
  CasFreeTree(a);
  if (b != a) CasFreeTree(b);
  (void)shape;
  return result;
}

ExprNode* CasSumEquation(ExprNode* node) {
  const int op = node->op;
  std::vector<ExprNode*> args = CasTakeArgVector(node);
  CasFreeTree(node);
  std::vector<ExprNode*> left, right;
  bool failed = false;
  for (ExprNode* a : args) {
    if (a->op == kOpEqual && a->argc == 2) {
      ExprNode* checked = CasEvalAssistOff(CasCopyTree(a));
      failed = failed || CasIsErrorNode(checked) || CasFindErrorCode(checked) != 0;
      CasFreeTree(checked);
      ExprNode *l, *r;
      CasSplitBinary(a, &l, &r);
      left.push_back(l);
      right.push_back(r);
    } else {
      left.push_back(CasCopyTree(a));
      right.push_back(a);
    }
  }
  if (failed) {
    for (ExprNode* t : left) CasFreeTree(t);
    for (ExprNode* t : right) CasFreeTree(t);
    return CasMakeError(kCasDomain);
  }
  auto side = [op](std::vector<ExprNode*>& terms) {
    ExprNode* s = terms.size() == 1 ? terms[0] : Rebuild(op, terms);
    CasUpdateNumericFlag(s);
    return s;
  };
  return CasMakeBinary(kOpEqual, side(left), side(right));
}

ExprNode* CasThreadOverLists(ExprNode* node, int kind) {
  if (node->argc == 0) return CasErrorFree1(node, kCasDomain);
  if (node->argc == 1) {
    ExprNode* only = CasTakeFirstArg(node);
    return only;
  }
  // Pairwise from the left: the operands are combined one by one.
  std::vector<ExprNode*> items = CasTakeArgVector(node);
  const int op = node->op;
  CasFreeTree(node);
  ExprNode* acc = items[0];
  for (size_t i = 1; i < items.size(); ++i) acc = CasThreadBinary(CasMakeBinary(op, acc, items[i]), kind);
  return acc;
}

namespace {

// The preparation common to sums and products: null when the node is done
// (*out holds the answer), else the flattened node.
ExprNode* Prepare(ExprNode* node, ExprNode** out) {
  *out = nullptr;
  if (node->argc == 0) {
    CasFreeTree(node);
    *out = CasIntegerFromInt(0);
    return nullptr;
  }
  if (node->argc == 1) {
    *out = CasTakeFirstArg(node);
    return nullptr;
  }
  std::vector<ExprNode*> args = CasTakeArgVector(node);
  std::vector<ExprNode*> flat;
  for (ExprNode* a : args) {
    if (a->op == node->op) {
      for (ExprNode* inner : CasTakeArgVector(a)) flat.push_back(inner);
      CasFreeTree(a);
    } else {
      flat.push_back(a);
    }
  }
  for (ExprNode* a : flat) CasAppendArg(node, a);
  if (CasPropagateArgError(&node)) {
    *out = node;
    return nullptr;
  }
  bool lists = false, matrix = false;
  for (const ExprNode* a : flat) {
    lists = lists || a->op == kOpList;
    matrix = matrix || a->op == kOpMatrix;
  }
  if (lists) {
    *out = CasThreadOverLists(node, kOpList);
    return nullptr;
  }
  if (matrix) CasCheckMatrixExpr(node);
  return node;
}

ExprNode* Relations(ExprNode* node, bool product) {
  bool notEqual = false, inequality = false, equation = false;
  CasForEachArg(node, [&](const ExprNode* a) {
    notEqual = notEqual || a->op == kOpNotEqual;
    inequality = inequality || IsInequality(a->op);
    equation = equation || a->op == kOpEqual;
  });
  if (notEqual) return product ? CasProductNotEqual(node) : CasSumNotEqual(node);
  if (inequality) return product ? CasProductInequality(node) : CasSumInequality(node);
  if (equation) return CasSumEquation(node);
  CasUpdateNumericFlag(node);
  return node;
}

}  // namespace

// Forward bodies: the folds of the simplifying arithmetic answer for now.
ExprNode* CasSumNotEqual(ExprNode* node) { return CasFoldRelationsInSum(node); }
ExprNode* CasSumInequality(ExprNode* node) { return CasFoldRelationsInSum(node); }
ExprNode* CasProductNotEqual(ExprNode* node) { return CasFoldRelationsInProduct(node); }
ExprNode* CasProductInequality(ExprNode* node) { return CasFoldRelationsInProduct(node); }
ExprNode* CasPowerOfInequality(ExprNode* node, bool) { return CasFoldRelationsInProduct(node); }

ExprNode* CasAssistLogic(ExprNode* node) {
  CasUpdateNumericFlag(node);
  return node;
}

ExprNode* CasAssistUnaryPrepare(ExprNode* node) {
  CasUpdateNumericFlag(node);
  return node;
}

ExprNode* CasRecallAllVariables(ExprNode* tree) { return tree; }

ExprNode* CasAssistSum(ExprNode* node) {
  ExprNode* out;
  node = Prepare(node, &out);
  return node ? Relations(node, false) : out;
}

ExprNode* CasAssistProduct(ExprNode* node) {
  ExprNode* out;
  node = Prepare(node, &out);
  return node ? Relations(node, true) : out;
}

namespace {

constexpr int kOpAbs = 16, kOpExp = 18;

bool IsHalf(const ExprNode* t) {
  return t->op == kOpFraction && t->argc == 2 && CasGetArg(t, 0)->op == kOpInteger &&
         CasIsIntegerK(CasGetArg(t, 0), 1) && CasGetArg(t, 1)->op == kOpInteger && CasIsIntegerK(CasGetArg(t, 1), 2);
}

bool HoldsName(const ExprNode* t) {
  if (!t) return false;
  if (t->op == kOpName || t->op == kOpConst || t->op == kOpConstN || t->op == kOpString) return true;
  CasDepthGuard guard;
  bool found = false;
  CasForEachArg(t, [&](const ExprNode* a) { found = found || HoldsName(a); });
  return found;
}

ExprNode* Side(ExprNode* relation, int k) { return CasCopyTree(CasGetArg(relation, k)); }

}  // namespace

ExprNode* CasPowerOfEquation(ExprNode* node) {
  ExprNode *base, *exponent;
  CasSplitBinary(node, &base, &exponent);
  const int eop = exponent->op;
  if (eop == kOpList || eop == kOpMatrix || (IsRelation(eop) && eop != kOpEqual)) {
    CasFreeTree(base);
    return CasErrorFree1(exponent, kCasWrongType);
  }
  ExprNode* left;
  ExprNode* right;
  if (eop == kOpEqual) {
    left = CasMakeBinary(kOpPower, Side(base, 0), Side(exponent, 0));
    right = CasMakeBinary(kOpPower, Side(base, 1), Side(exponent, 1));
    CasFreeTree(exponent);
  } else {
    left = CasMakeBinary(kOpPower, Side(base, 0), CasCopyTree(exponent));
    right = CasMakeBinary(kOpPower, Side(base, 1), exponent);
  }
  CasFreeTree(base);
  left = CasReevaluateTree(left);
  right = CasReevaluateTree(right);
  if (CasIsErrorNode(left) || CasIsErrorNode(right)) {
    CasFreeTree(left);
    CasFreeTree(right);
    return CasMakeError(kCasDomain);
  }
  return CasMakeBinary(kOpEqual, left, right);
}

ExprNode* CasAssistPower(ExprNode* node, bool exponentOne) {
  if (node->argc != 2) return node;
  if (CasPropagateArgError(&node)) return node;
  const ExprNode* base = CasGetArg(node, 0);
  const ExprNode* exponent = CasGetArg(node, 1);
  if (base->op == kOpList || exponent->op == kOpList) {
    if (base->op == kOpMatrix || exponent->op == kOpMatrix) {
      CasFreeTree(node);
      CasThrow(kCasWrongType);
    }
    return CasThreadBinary(node, kOpList);
  }
  if (base->op == kOpMatrix || exponent->op == kOpMatrix) CasCheckMatrixExpr(node);
  if (exponent->op == kOpNotEqual || IsInequality(exponent->op)) return CasErrorFree1(node, kCasWrongType);
  if (base->op == kOpNotEqual) return CasPowerOfInequality(node, true);
  if (IsInequality(base->op)) return CasPowerOfInequality(node, false);
  if (base->op == kOpEqual) return CasPowerOfEquation(node);
  if (exponent->op == kOpEqual) return CasThreadBinary(node, kOpEqual);
  if (exponentOne && exponent->op == kOpInteger && CasIsIntegerK(exponent, 1)) {
    ExprNode* b = CasTakeFirstArg(node);
    return b;
  }
  CasUpdateNumericFlag(node);
  return node;
}

ExprNode* CasAssistPowerOf(ExprNode* base, ExprNode* exponent) {
  return CasAssistPower(CasMakeBinary(kOpPower, base, exponent), true);
}

ExprNode* CasAssistSqrt(ExprNode* node) {
  if (node->argc != 1) return node;
  return CasAssistPowerOf(CasTakeFirstArg(node), CasMakeHalf());
}

ExprNode* CasAssistExp(ExprNode* node) {
  if (node->argc != 1 || node->op != kOpExp) return node;
  return CasAssistPowerOf(CasNewNode(kOpE, 0), CasTakeFirstArg(node));
}

ExprNode* CasAssistDivide(ExprNode* node) {
  if (node->argc != 2) return node;
  ExprNode *a, *b;
  CasSplitBinary(node, &a, &b);
  ExprNode* inverse = CasAssistPowerOf(b, CasIntegerFromInt(-1));
  return CasAssistProduct(CasMakeBinary(kOpProduct, a, inverse));
}

ExprNode* CasAssistNegate(ExprNode* node) {
  if (node->argc != 1) return node;
  ExprNode* x = CasGetArg(node, 0);
  if (x->op == kOpMatrix) {
    CasUpdateNumericFlag(node);
    return node;
  }
  if (IsRelation(x->op)) {
    if (x->argc != 2) {
      CasFreeTree(node);
      CasThrow(kCasWrongType);
    }
    x = CasTakeFirstArg(node);
    const int op = IsInequality(x->op) ? CasMirrorOp(x->op) : x->op;
    ExprNode *l, *r;
    CasSplitBinary(x, &l, &r);
    l = CasReevaluateTree(CasMakeUnary(kOpNegate, l));
    r = CasReevaluateTree(CasMakeUnary(kOpNegate, r));
    return CasMakeBinary(op, l, r);
  }
  if (x->op == kOpInteger && !CasIsZero(x)) {
    return CasMul(CasIntegerFromInt(-1), CasTakeFirstArg(node));
  }
  CasUpdateNumericFlag(node);
  return node;
}

ExprNode* CasEvalFirstArg(ExprNode* node) {
  if (node->argc >= 1 && !CasInAppEval()) CasSetArgAt(node, 0, CasEval(CasCopyTree(CasGetArg(node, 0))));
  return node;
}

ExprNode* CasEvalSecondArg(ExprNode* node) {
  if (node->argc >= 2) CasSetArgAt(node, 1, CasEval(CasCopyTree(CasGetArg(node, 1))));
  return node;
}

ExprNode* CasEvalArgsAfterFirst(ExprNode* node) {
  for (int k = 1; k < node->argc; ++k) CasSetArgAt(node, k, CasEval(CasCopyTree(CasGetArg(node, k))));
  return node;
}

ExprNode* CasAssistEvalUnlessNames(ExprNode* t) { return HoldsName(t) ? t : CasEval(t); }

int CasEvalCompare(const ExprNode* a, const ExprNode* b) {
  ExprNode* x = CasEval(CasCopyTree(a));
  ExprNode* y = CasEval(CasCopyTree(b));
  const int code = CasCompareNumeric(x, y);
  CasFreeTree(x);
  CasFreeTree(y);
  return code;
}

int CasEvalSign(const ExprNode* x) {
  ExprNode* v = CasEval(CasCopyTree(x));
  const int sign = CasSignOf(v);
  CasFreeTree(v);
  return sign;
}

bool CasIsAbsOrSqrt(const ExprNode* x) {
  if (!x) return false;
  if (x->op == kOpAbs) return true;
  return x->op == kOpPower && x->argc == 2 && IsHalf(CasGetArg(x, 1)) && !CasIsNumber(CasGetArg(x, 0));
}
