// iFunc. Every range is checked before a loop starts, so no command text can
// ask for more than 999 values or 100000 trials per value, and each draw
// polls the break test.
#include "cas/core/ifunc.h"

#include <vector>

#include "cas/algebra/numeric_compare.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_walk.h"
#include "numtext/decimal_random.h"

namespace {

constexpr int kOpIFunc = 235;
constexpr int kOpGcd = 59, kOpMod = 115, kOpLcm = 167;
constexpr int kMaxCount = 999;
constexpr int kMaxTrials = 100000;

CasInvNormKernel gInvNorm = nullptr;
CasLnBinomialKernel gLnBinomial = nullptr;

struct SelectorRow {
  int minArgs, maxArgs;
};
// Indexed by selector: 0 mod, 1 gcd, 2 lcm, 3 prime test, 4 normal draws, 5 binomial draws, 6 log
// of a binomial coefficient. CasIFunc checks the argument count against this table, so the code
// behind it can index the first arguments without testing.
constexpr SelectorRow kSelectors[7] = {{2, 2}, {2, 10}, {2, 10}, {1, 1}, {2, 3}, {2, 3}, {2, 2}};

// The big-integer comparisons answer 0 equal, 1 greater, 2 less.
bool Below(const BigInt* a, int32_t v) { return BigIntCompareInt(a, v) == 2; }
bool Above(const BigInt* a, int32_t v) { return BigIntCompareInt(a, v) == 1; }

bool HoldsOp(const ExprNode* t, bool (*pred)(const ExprNode*)) {
  if (!t) return false;
  if (pred(t)) return true;
  CasDepthGuard guard;
  bool found = false;
  CasForEachArg(t, [&](const ExprNode* a) { found = found || HoldsOp(a, pred); });
  return found;
}
bool IsMatrixOrString(const ExprNode* n) { return n->op == kOpMatrix || n->op == kOpString; }
bool IsName(const ExprNode* n) { return n->op == kOpName || n->op == kOpConst || n->op == kOpConstN; }
bool IsNonReal(const ExprNode* n) { return n->op == kOpComplex || n->op == kOpImaginary; }

// An integer leaf, or a power of a held integer (op 89) to an integer.
bool IsIntegerArg(const ExprNode* t) {
  if (t->op == kOpInteger) return true;
  if (t->op != kOpPower || t->argc != 2) return false;
  const ExprNode* base = CasGetArg(t, 0);
  return base->op == kOpHeldValue && base->argc == 1 && CasFirst(base)->op == kOpInteger &&
         CasGetArg(t, 1)->op == kOpInteger;
}

ExprNode* Unevaluated(int selector, ExprNode* args) {
  ExprNode* node = CasMakeBinary(kOpIFunc, CasIntegerFromInt(selector), args);
  // Marked evaluated so that the evaluator returns the node unchanged instead of calling the
  // command again.
  node->flags |= kNodeEvaluated;
  return node;
}

// 0 when every argument is an integer, 1 when the command stays as it is, else 43.
int CheckIntegers(const std::vector<ExprNode*>& args) {
  // The first argument that is not an integer decides. {x, 1/2} stays unevaluated because x comes
  // first, while {1/2, x} is a type error.
  for (const ExprNode* a : args) {
    if (IsIntegerArg(a)) continue;
    if (HoldsOp(a, IsNonReal) || HoldsOp(a, IsName)) return 1;
    return kCasWrongType;
  }
  return 0;
}

// An approximated argument as a decimal: 0, 1 for a symbolic one, or 43.
int ApproxDecimal(const ExprNode* t, DecimalNumber* out) {
  if (HoldsOp(t, IsName)) return 1;
  // Approximates a copy, so t stays intact for a caller that still has to return it unevaluated.
  // *out is written only on success.
  ExprNode* a = CasApprox(CasCopyTree(t));
  const bool ok = a && a->op == kOpDecimal;
  if (ok) *out = CasLeafDecimal(a);
  CasFreeTree(a);
  return ok ? 0 : kCasWrongType;
}

ExprNode* Fold(int op, std::vector<ExprNode*>& args) {
  ExprNode* acc = args[0];
  // Works from the left and hands both operands to the new node each time: gcd of 12, 18, 30 goes
  // through 6 and ends at 6. args must not be empty.
  for (size_t i = 1; i < args.size(); ++i) acc = CasEval(CasMakeBinary(op, acc, args[i]));
  return acc;
}

ExprNode* PrimeTest(ExprNode* n) {
  if (HoldsOp(n, IsName)) {
    CasFreeTree(n);
    return CasNewNode(kOpUndefinedName, 0);
  }
  bool prime = false;
  if (n->op == kOpInteger) {
    const BigInt* v = CasLeafBigInt(n);
    BigInt* limit = BigIntFromInt(100000);
    // limit is copied because the product takes both of its operands. The bound is 100000 squared,
    // 10^10, and a value equal to it is already refused.
    BigInt* tenPow10 = BigIntMul(BigIntCopy(limit), limit);
    const bool tooBig = BigIntCompare(v, tenPow10) != 2;
    BigIntFree(tenPow10);
    if (tooBig) return CasErrorFree1(n, kCasDomain);
    // 0, 1 and negative numbers are answered false without factoring, as are values that are not
    // integer leaves.
    if (!Below(v, 2)) {
      CasSetFirstFactorOnly();
      ExprNode* factors = CasFactorFull(v);
      // Prime needs a single entry in the factor list, with the integer 1 as that entry's second
      // argument. v points into n, so n is freed only after the factoring.
      prime = factors->argc == 1 && CasIsIntegerK(CasGetArg(CasFirst(factors), 1), 1);
      CasFreeTree(factors);
    }
  }
  CasFreeTree(n);
  return CasNewNode(prime ? kOpTrue : kOpFalse, 0);
}

// A list of values, or the one value itself.
ExprNode* ValuesOf(std::vector<ExprNode*>& values) {
  if (values.size() == 1) return values[0];
  ExprNode* list = CasNewNode(kOpList, 0);
  for (ExprNode* v : values) CasAppendArg(list, v);
  return list;
}

DecimalNumber NextRandom() {
  DecimalNumber r;
  if (uint16_t code = BcdRandom(&r)) CasThrow(code);
  return r;
}

// The list holds sigma, then mu, then an optional count. The pointers in a are borrowed from args,
// so args is freed only once every check has passed and the decimals have been read.
ExprNode* NormalValues(int selector, ExprNode* args) {
  std::vector<ExprNode*> a = CasArgVector(args);
  int count = 1;
  if (a.size() == 3) {
    if (HoldsOp(a[2], IsName)) return Unevaluated(selector, args);
    if (int bad = CasBadCount(a[2])) return CasErrorFree1(args, bad);
    count = CasNodeToSmallInt(a[2]);
  }
  DecimalNumber mu, sigma;
  int code = ApproxDecimal(a[1], &mu);
  // sigma is looked at only when mu was usable, so a type error in mu wins over a symbolic sigma.
  if (!code) code = ApproxDecimal(a[0], &sigma);
  if (code == 1) return Unevaluated(selector, args);
  if (code) return CasErrorFree1(args, code);
  if (sigma.IsNegative()) return CasErrorFree1(args, kCasDomain);
  CasFreeTree(args);
  std::vector<ExprNode*> values;
  for (int i = 0; i < count; ++i) {
    CasCheckBreak();
    DecimalNumber x;
    const uint16_t status = CasInvNorm(NextRandom(), sigma, mu, &x);
    // A failed draw becomes an error node in its own place and the remaining draws continue.
    values.push_back(status ? CasMakeError(status) : CasDecimalLeaf(x));
  }
  return ValuesOf(values);
}

ExprNode* BinomialValues(int selector, ExprNode* args) {
  std::vector<ExprNode*> a = CasArgVector(args);
  if (HoldsOp(args, IsName)) return Unevaluated(selector, args);
  if (a[0]->op != kOpInteger)
    return CasErrorFree1(args, HoldsOp(a[0], IsNonReal) ? kCasDomain : kCasWrongType);
  const BigInt* n = CasLeafBigInt(a[0]);
  // The range is checked on the big integer, before any narrowing, so a huge trial count cannot
  // wrap into a valid one.
  if (Below(n, 1) || Above(n, kMaxTrials)) return CasErrorFree1(args, kCasDomain);
  int unused = 0;  // n is within 1 to 100000, so the conversion is exact
  const int32_t nTrials = BigIntToDecimal(BigIntCopy(n), &unused).ToIntSaturated();
  DecimalNumber p;
  if (int code = ApproxDecimal(a[1], &p)) return CasErrorFree1(args, code == 1 ? kCasWrongType : code);
  // Both ends are allowed: p may be exactly 0 or exactly 1.
  if (p.IsNegative() || DecimalNumber(1) < p) return CasErrorFree1(args, kCasDomain);
  int count = 1;
  if (a.size() == 3) {
    if (int bad = CasBadCount(a[2])) return CasErrorFree1(args, bad);
    count = CasNodeToSmallInt(a[2]);
  }
  CasFreeTree(args);
  std::vector<ExprNode*> values;
  for (int i = 0; i < count; ++i) {
    int32_t below = 0;
    for (int32_t t = 0; t < nTrials; ++t) {
      // Polled for every trial and not just for every value, since the largest request is 999
      // times 100000, or 99900000 draws.
      CasCheckBreak();
      if (NextRandom() < p) ++below;
    }
    values.push_back(CasIntegerFromInt(below));
  }
  return ValuesOf(values);
}

// Handles both forms that IsIntegerArg accepts: a leaf is converted directly, a power of a held
// integer is approximated. *code is not cleared here, so the caller must start it at 0.
DecimalNumber IntegerDecimal(const ExprNode* t, int* code) {
  if (t->op == kOpInteger) return BigIntToDecimal(BigIntCopy(CasLeafBigInt(t)), code);
  ExprNode* a = CasApprox(CasCopyTree(t));
  DecimalNumber d;
  if (a && a->op == kOpDecimal) {
    d = CasLeafDecimal(a);
  } else {
    *code = kCasWrongType;
  }
  CasFreeTree(a);
  return d;
}

ExprNode* LnBinomial(ExprNode* args) {
  std::vector<ExprNode*> a = CasArgVector(args);
  int code = 0;
  const DecimalNumber n = IntegerDecimal(a[0], &code);
  // k is converted only when n succeeded, so the first error code is the one reported.
  const DecimalNumber k = code ? DecimalNumber(0) : IntegerDecimal(a[1], &code);
  if (code) return CasErrorFree1(args, code);
  if (n.IsNegative() || k.IsNegative()) return CasErrorFree1(args, kCasDomain);
  CasFreeTree(args);
  const DecimalNumber value = CasLnBinomial(n, k, &code);
  return code ? CasMakeError(code) : CasDecimalLeaf(value);
}

}  // namespace

void CasSetInvNormKernel(CasInvNormKernel kernel) { gInvNorm = kernel; }
void CasSetLnBinomialKernel(CasLnBinomialKernel kernel) { gLnBinomial = kernel; }

uint16_t CasInvNorm(const DecimalNumber& area, const DecimalNumber& sigma, const DecimalNumber& mu, DecimalNumber* x) {
  // Without an installed kernel the answer is a domain error and *x is not written.
  return gInvNorm ? gInvNorm(area, sigma, mu, x) : static_cast<uint16_t>(kCasDomain);
}

DecimalNumber CasLnBinomial(const DecimalNumber& n, const DecimalNumber& k, int* code) {
  if (!gLnBinomial) {
    *code = kCasDomain;
    return DecimalNumber(0);
  }
  *code = 0;
  return gLnBinomial(n, k, code);
}

// Returns 0 for a usable count, else the error code. Only an integer leaf from 1 to 999 passes,
// which is what makes the narrowing to a small int in the callers exact.
int CasBadCount(const ExprNode* count) {
  if (!count || count->op != kOpInteger) return kCasWrongType;
  const BigInt* v = CasLeafBigInt(count);
  return Below(v, 1) || Above(v, kMaxCount) ? kCasDomain : 0;
}

// Takes args: each branch frees it, moves its contents on or puts it inside the returned node.
ExprNode* CasIFuncCompute(int selector, ExprNode* args) {
  args = CasDecimalsToFractions(args);
  switch (selector) {
    case 0:
    case 1:
    case 2: {
      const int check = CheckIntegers(CasArgVector(args));
      if (check == 1) return Unevaluated(selector, args);
      if (check) return CasErrorFree1(args, check);
      // The arguments are taken out of the list first, so freeing args releases only the list and
      // Fold can own the values.
      std::vector<ExprNode*> a = CasTakeArgVector(args);
      CasFreeTree(args);
      return Fold(selector == 0 ? kOpMod : selector == 1 ? kOpGcd : kOpLcm, a);
    }
    case 3:
      return PrimeTest(CasTakeFirstArg(args));
    case 4:
      return NormalValues(selector, args);
    case 5:
      return BinomialValues(selector, args);
    case 6: {
      const int check = CheckIntegers(CasArgVector(args));
      if (check == 1) return Unevaluated(selector, args);
      if (check) return CasErrorFree1(args, check);
      return LnBinomial(args);
    }
    default:
      return CasErrorFree1(args, kCasDomain);
  }
}

ExprNode* CasIFunc(ExprNode* node) {
  if (!node) return CasMakeError(kCasUndefined);
  if (node->argc != 2) return CasErrorFree1(node, kCasArgCount);
  if (HoldsOp(node, IsMatrixOrString)) return CasErrorFree1(node, kCasWrongType);
  const ExprNode* sel = CasGetArg(node, 0);
  if (sel->op != kOpInteger && sel->op != kOpDecimal) return CasErrorFree1(node, kCasWrongType);
  if (!CasIsIntegerValue(sel)) return CasErrorFree1(node, kCasDomain);
  const BigInt* selBig = sel->op == kOpInteger ? CasLeafBigInt(sel) : nullptr;
  // An integer selector is range-checked before it is narrowed. An integral decimal is accepted as
  // well, and its range is checked after the conversion.
  if (selBig && (Below(selBig, 0) || Above(selBig, 6)))
    return CasErrorFree1(node, kCasDomain);
  const int selector = CasNodeToSmallInt(sel);
  if (selector < 0 || selector > 6) return CasErrorFree1(node, kCasDomain);
  const ExprNode* list = CasGetArg(node, 1);
  if (list->op != kOpList) return CasErrorFree1(node, kCasWrongType);
  if (list->argc < kSelectors[selector].minArgs || list->argc > kSelectors[selector].maxArgs)
    return CasErrorFree1(node, kCasArgCount);

  std::vector<ExprNode*> args = CasArgVector(list);
  int length = -1;
  // List arguments must all have one length and must not be empty. Plain arguments set no length
  // and are repeated for each row: gcd of {12, 18} and 6 runs as (12, 6) and (18, 6) and gives {6,
  // 6}.
  for (const ExprNode* a : args) {
    if (a->op != kOpList) continue;
    if (a->argc <= 0 || (length >= 0 && a->argc != length)) return CasErrorFree1(node, kCasDimension);
    length = a->argc;
  }

  CasAppEvalOff appEval;
  if (length < 0) {
    ExprNode* argList = CasGetArg(node, 1);
    // An empty list takes the slot so that freeing node does not free argList, which
    // CasIFuncCompute is about to take.
    CasSetArgAt(node, 1, CasNewNode(kOpList, 0));
    CasFreeTree(node);
    return CasIFuncCompute(selector, argList);
  }
  std::vector<std::vector<ExprNode*>> columns;
  // The columns borrow pointers into node, which therefore lives until the loop is done. A plain
  // argument gets an empty column so that the indices still match args.
  for (const ExprNode* a : args) columns.push_back(a->op == kOpList ? CasArgVector(a) : std::vector<ExprNode*>{});
  ExprNode* results = CasNewNode(kOpList, 0);
  for (int i = 0; i < length; ++i) {
    ExprNode* row = CasNewNode(kOpList, 0);
    for (size_t j = 0; j < args.size(); ++j)
      CasAppendArg(row, CasCopyTree(args[j]->op == kOpList ? columns[j][i] : args[j]));
    ExprNode* value = CasIFuncCompute(selector, row);
    // The first row that fails replaces the whole result with its error, and the values computed
    // so far are freed.
    if (value->op == kOpError) {
      CasFreeTree(results);
      CasFreeTree(node);
      return value;
    }
    CasAppendArg(results, value);
  }
  CasFreeTree(node);
  return results;
}
