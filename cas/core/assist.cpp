// Assist-mode builders. Relations inside sums and products that the
// builders cannot carry come back as error nodes, never as a relation that
// does not follow from the operands.
#include "cas/core/assist.h"

#include <utility>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/reeval.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_builders.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"
#include "cas/calculus/functions/arg_prep.h"

namespace {

// Builds sums, products, powers, quotients, negations and logic nodes for Assist mode, keeping
// them largely as written while spreading operations over lists, matrices and relations.
// CasAssistSum and CasAssistProduct first run Prepare, which flattens, passes errors up and
// threads lists, and then Relations, which picks a builder by the relations present. Division
// becomes a product with a power of -1, and square roots and exp become powers, so they share
// those rules. Signs and failures are judged on copies evaluated with Assist off. Nodes passed in
// for building are consumed, and failures come back as error nodes or leave through CasThrow.
constexpr int kOpLn = 19, kOpLog = 20;

// Relies on the four inequality ops being numbered in one unbroken run from less to greater-equal.
bool IsInequality(int op) { return op >= kOpLess && op <= kOpGreaterEqual; }
bool IsRelation(int op) { return op == kOpEqual || op == kOpNotEqual || IsInequality(op); }

// Searches at any depth, so a relation inside a matrix entry or a function argument is found too.
bool HoldsRelation(const ExprNode* t) {
  if (!t) return false;
  if (IsRelation(t->op)) return true;
  CasDepthGuard guard;
  bool found = false;
  CasForEachArg(t, [&](const ExprNode* a) { found = found || HoldsRelation(a); });
  return found;
}

// Anything that is not a matrix passes, so callers can test both operands without asking first
// which one is a matrix.
bool IsSquare(bool matrix, int r, int c) { return !matrix || r == c; }

// One-argument functions whose matrix argument must be square.
bool IsSquareFunction(int op) { return op == kOpLn || op == 18 || (op >= 21 && op <= 32); }

}  // namespace

// Assist mode is off only while CasEval runs; the scope object puts the former setting back. t is
// consumed, so callers that still need it pass a copy.
ExprNode* CasEvalAssistOff(ExprNode* t) {
  CasSwitchScope<CasGetAssistMode, CasSetAssistMode> alg(0);
  return CasEval(t);
}

// Tells whether t has a matrix value and gives its size, working upward from the arguments. Shapes
// that do not fit leave through CasThrow, so a false result means a scalar or an unknown shape,
// not an error. Both sizes are 0 then.
bool CasCheckDimensions(const ExprNode* t, int* rows, int* columns) {
  *rows = *columns = 0;
  if (!t) return false;
  CasDepthGuard guard;
  const std::vector<ExprNode*> args = CasArgVector(t);
  switch (t->op) {
    case kOpMatrix: {
      // The column count comes from the first row alone, which must therefore exist and be a list.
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
        // A scalar beside a matrix in a sum is a type error, while two matrices of different size
        // are a dimension error.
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
        // Scalars do not take part in the chain. Of the matrices, the first gives the rows and the
        // latest the columns: 2x3 times 3x4 passes because 3 equals 3, and leaves 2x4.
        if (!CasCheckDimensions(args[i], &r, &c)) continue;
        // A divisor has to be square, because dividing by a matrix means multiplying by its
        // inverse.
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
      // One of base and exponent may be a matrix, not both. It must be square, and the power takes
      // its size, so a scalar raised to a 2x2 matrix counts as 2x2.
      if (mb && me) CasThrow(kCasWrongType);
      if (!IsSquare(mb, rb, cb) || !IsSquare(me, re, ce)) CasThrow(kCasDimension);
      *rows = mb ? rb : re;
      *columns = mb ? cb : ce;
      return mb || me;
    }
    case kOpLog: {
      // A log with another number of arguments ends up as a scalar, since op 20 is not among the
      // square functions tested at the end.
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

// Relations are refused before the sizes are looked at. The sizes themselves are dropped; the call
// is made for what it throws.
void CasCheckMatrixExpr(const ExprNode* t) {
  if (HoldsRelation(t)) CasThrow(kCasWrongType);
  int r = 0, c = 0;
  CasCheckDimensions(t, &r, &c);
}

// Applies the op of node to each element of its first argument, passing the remaining arguments
// along. The emptied first argument is reused as the container, so a list gives a list with the
// same number of elements.
ExprNode* CasThreadUnary(ExprNode* node) {
  ExprNode* x = CasPopFirstArg(node);  // node keeps its other arguments
  if (x->argc <= 0) {
    // Trees are freed before CasThrow because control does not come back here when a catch level
    // is open.
    CasFreeTree(x);
    CasFreeTree(node);
    CasThrow(kCasWrongType);
    return CasMakeError(kCasWrongType);  // only with no catch level open
  }
  const int op = node->op;
  std::vector<ExprNode*> rest = CasTakeArgVector(node);
  CasFreeTree(node);
  std::vector<ExprNode*> items = CasTakeArgVector(x);
  for (ExprNode*& a : items) {
    ExprNode* f = CasNewNode(op, 0);
    CasAppendArg(f, a);
    // Each new call needs its own copy of the shared arguments; the originals are freed after the
    // loop.
    for (ExprNode* r : rest) CasAppendArg(f, CasCopyTree(r));
    a = CasReevaluateTree(f);
  }
  for (ExprNode* r : rest) CasFreeTree(r);
  for (ExprNode* a : items) CasAppendArg(x, a);
  return x;
}

// Combines two operands element by element, where kind is the op of the container. For lists, {1,
// 2} + 3 becomes {1 + 3, 2 + 3}, each evaluated. With kind set to the equality op, 2^(x = 3)
// becomes 2^x = 2^3. An operand that is not of this kind is repeated for each element.
ExprNode* CasThreadBinary(ExprNode* node, int kind) {
  if (node->argc != 2) return node;
  ExprNode *a, *b;
  const int op = node->op;
  CasSplitBinary(node, &a, &b);
  const bool ka = a->op == kind, kb = b->op == kind;
  // Two containers must have equal length; nothing is padded or cut off.
  if (ka && kb && a->argc != b->argc) {
    CasFreeTree(a);
    CasFreeTree(b);
    CasThrow(kCasDimension);
    return CasMakeError(kCasDimension);  // only with no catch level open
  }
  if ((ka && a->argc <= 0) || (kb && b->argc <= 0)) {
    CasFreeTree(a);
    CasFreeTree(b);
    CasThrow(kCasWrongType);
    return CasMakeError(kCasWrongType);  // only with no catch level open
  }
  // With no container present the node is put together again, not evaluated.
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
  // What is left is either an emptied container or the operand that was copied for each element.
  CasFreeTree(a);
  if (b != a) CasFreeTree(b);
  (void)shape;
  return result;
}

namespace {

bool Strict(int op) { return op == kOpLess || op == kOpGreater; }
bool HasSides(const ExprNode* relation) {
  return relation->argc == 2 && CasGetArg(relation, 0) && CasGetArg(relation, 1);
}
// A negative direction stands for less, another value for greater.
int InequalityOp(int direction, bool strict) {
  if (direction < 0) return strict ? kOpLess : kOpLessEqual;
  return strict ? kOpGreater : kOpGreaterEqual;
}

// A relation whose evaluation with Assist off fails (truth values are no failure).
bool EvaluationFails(const ExprNode* relation) {
  // Evaluates a copy, so the relation itself stays as the user wrote it.
  ExprNode* value = CasEvalAssistOff(CasCopyTree(relation));
  const bool failed = CasFindErrorCode(value) != 0;
  CasFreeTree(value);
  return failed;
}

// The sign class of t by its form, else by its value with Assist off.
int SignClass(const ExprNode* t) {
  // The classes used here are 0 for zero, 1 for positive, 2 for negative and 3 for unknown. The
  // evaluation is done only when the form alone does not settle the sign.
  const int sign = CasSignOf(t);
  if (sign != 3) return sign;
  ExprNode* value = CasEvalAssistOff(CasCopyTree(t));
  const int valued = CasFindErrorCode(value) ? 3 : CasSignOf(value);
  CasFreeTree(value);
  return valued;
}

// The sign class an equation's common value has, from either side.
int EquationSign(const ExprNode* equation) {
  // Both sides have the same value, so one side of known sign is enough: y = -2 counts as negative
  // although y alone is unknown.
  const int sign = SignClass(CasGetArg(equation, 0));
  return sign != 3 ? sign : SignClass(CasGetArg(equation, 1));
}

bool HasZeroSide(const ExprNode* equation) {
  return SignClass(CasGetArg(equation, 0)) == 0 || SignClass(CasGetArg(equation, 1)) == 0;
}

// The two sides of the relation a sum or product of op f becomes. A side that
// has op f already takes each new term as one more argument.
class RelationSides {
 public:
  explicit RelationSides(int f) : f_(f) {}
  RelationSides(const RelationSides&) = delete;
  RelationSides& operator=(const RelationSides&) = delete;
  // Frees sides that Make has not handed over, for a builder left halfway.
  ~RelationSides() {
    if (left_) CasFreeTree(left_);
    if (right_) CasFreeTree(right_);
  }
  // Takes over both trees.
  void Add(ExprNode* l, ExprNode* r) {
    left_ = Append(left_, l);
    right_ = Append(right_, r);
  }
  // A relation's sides, exchanged when swap (the relation freed).
  void AddRelation(ExprNode* relation, bool swap) {
    ExprNode *l, *r;
    CasSplitBinary(relation, &l, &r);
    if (swap) std::swap(l, r);
    Add(l, r);
  }
  void AddToBoth(ExprNode* t) { Add(CasCopyTree(t), t); }
  // Call this after at least one Add, or the relation would get null sides. The pointers are
  // cleared because the relation owns both sides now and the destructor must not free them.
  ExprNode* Make(int op) {
    CasUpdateNumericFlag(left_);
    CasUpdateNumericFlag(right_);
    ExprNode* relation = CasMakeBinary(op, left_, right_);
    left_ = right_ = nullptr;
    return relation;
  }

 private:
  ExprNode* Append(ExprNode* side, ExprNode* term) const {
    if (!side) return term;
    // Keeps the side flat: x + 1 followed by y becomes x + 1 + y with three arguments, not a sum
    // inside a sum. The first term is taken as it is, even when it has this op itself.
    if (side->op == f_) {
      CasAppendArg(side, term);
      return side;
    }
    return CasMakeBinary(f_, side, term);
  }
  int f_;
  ExprNode* left_ = nullptr;
  ExprNode* right_ = nullptr;
};

// The operands of a relation sum or product, with what a check found wrong.
struct Operands {
  int op;
  std::vector<ExprNode*> args;
  // The op and the arguments are taken out before the body frees the empty node.
  explicit Operands(ExprNode* node) : op(node->op), args(CasTakeArgVector(node)) { CasFreeTree(node); }
  Operands(const Operands&) = delete;
  Operands& operator=(const Operands&) = delete;
  ~Operands() {
    for (ExprNode* a : args)
      if (a) CasFreeTree(a);
  }
  // Use it before the first Take, since taken entries are null and are not tested for here.
  int Count(bool (*test)(int)) const {
    int n = 0;
    for (const ExprNode* a : args) n += test(a->op);
    return n;
  }
  // 0 when every relation has its sides and evaluates with Assist off, else the error code.
  int CheckRelations(bool nonReal) const {
    for (const ExprNode* a : args) {
      // All relations are checked for two sides before one is evaluated, so the second loop works
      // on complete relations.
      if (IsRelation(a->op) && !HasSides(a)) return kCasWrongType;
    }
    for (ExprNode* a : args) {
      if (IsRelation(a->op) && EvaluationFails(a)) return kCasDomain;
      // With nonReal set this applies to the plain operands too, because order has no meaning for
      // complex values.
      if (nonReal && CasHasNonRealPart(a)) return kCasDomain;
    }
    return 0;
  }
  // Passes ownership to the caller; the null left behind keeps the destructor from freeing the
  // tree a second time.
  ExprNode* Take(size_t k) {
    ExprNode* a = args[k];
    args[k] = nullptr;
    return a;
  }
};

bool IsNotEqualOp(int op) { return op == kOpNotEqual; }
bool IsInequalityOp(int op) { return IsInequality(op); }

// Sums (and products of equations): relations side by side, every other
// operand applied to both sides.
ExprNode* SumSideBySide(Operands& ops, int op) {
  // For (x = 1) + 2 the sides grow to x + 2 and 1 + 2. They are not evaluated here.
  RelationSides sides(ops.op);
  for (size_t k = 0; k < ops.args.size(); ++k) {
    ExprNode* a = ops.Take(k);
    if (IsRelation(a->op)) {
      sides.AddRelation(a, false);
    } else {
      sides.AddToBoth(a);
    }
  }
  return sides.Make(op);
}

}  // namespace

// Serves products of equations as well, since the sides are joined by the op of node: (x = 2)·3
// gives x·3 = 2·3. Other kinds of relation are refused.
ExprNode* CasSumEquation(ExprNode* node) {
  Operands ops(node);
  if (ops.Count(IsNotEqualOp) + ops.Count(IsInequalityOp) > 0) return CasMakeError(kCasWrongType);
  if (const int code = ops.CheckRelations(false)) return CasMakeError(code);
  return SumSideBySide(ops, kOpEqual);
}

ExprNode* CasSumNotEqual(ExprNode* node) {
  Operands ops(node);
  // From x ≠ 1 and y ≠ 2 nothing follows about x + y (x = 0, y = 3).
  if (ops.Count(IsNotEqualOp) > 1 || ops.Count(IsInequalityOp) > 0) return CasMakeError(kCasWrongType);
  if (const int code = ops.CheckRelations(false)) return CasMakeError(code);
  return SumSideBySide(ops, kOpNotEqual);
}

// The first inequality sets the direction, and the others are turned to match it. The result is
// strict as soon as one of them is: x < 3 plus y ≤ 1 gives x + y < 3 + 1.
ExprNode* CasSumInequality(ExprNode* node) {
  Operands ops(node);
  if (ops.Count(IsNotEqualOp) > 0) return CasMakeError(kCasWrongType);
  if (const int code = ops.CheckRelations(true)) return CasMakeError(code);
  int direction = 0;
  bool strict = false;
  for (const ExprNode* a : ops.args) {
    if (!IsInequality(a->op)) continue;
    if (direction == 0) direction = CasInequalityDirection(a);
    strict = strict || Strict(a->op);
  }
  RelationSides sides(ops.op);
  for (size_t k = 0; k < ops.args.size(); ++k) {
    ExprNode* a = ops.Take(k);
    if (IsRelation(a->op)) {
      // x < 3 plus y > 1 is x < 3 plus 1 < y.
      sides.AddRelation(a, IsInequality(a->op) && CasInequalityDirection(a) != direction);
    } else {
      sides.AddToBoth(a);
    }
  }
  return sides.Make(InequalityOp(direction, strict));
}

// Allows one ≠ together with equations and plain factors. Multiplying keeps ≠ only when the other
// factors are known to be nonzero: (x ≠ 1)·2 gives x·2 ≠ 1·2, while (x ≠ 1)·0 turns into the
// equation x·0 = 1·0.
ExprNode* CasProductNotEqual(ExprNode* node) {
  Operands ops(node);
  if (ops.Count(IsNotEqualOp) > 1 || ops.Count(IsInequalityOp) > 0) return CasMakeError(kCasWrongType);
  if (const int code = ops.CheckRelations(false)) return CasMakeError(code);
  // A zero factor makes both sides zero whatever the signs of the others.
  bool zero = false;
  for (const ExprNode* a : ops.args) {
    // An equation counts as a zero factor when either side is zero. A zero on a side of the ≠
    // itself does not count.
    zero = zero || (a->op == kOpEqual ? HasZeroSide(a) : a->op != kOpNotEqual && SignClass(a) == 0);
  }
  if (!zero) {
    // x ≠ 1 times y says nothing about x·y against y unless y is known nonzero.
    for (const ExprNode* a : ops.args) {
      if (a->op == kOpNotEqual) continue;
      // Positive and negative both pass here, since either is nonzero.
      const int sign = a->op == kOpEqual ? EquationSign(a) : SignClass(a);
      if (sign == 3) return CasMakeError(kCasWrongType);
    }
  }
  return SumSideBySide(ops, zero ? kOpEqual : kOpNotEqual);
}

// Multiplies inequalities by factors of known sign, each negative factor turning the result round
// once. For (x < 3)·(-2) the direction starts as less, one negative factor reverses it, and x·(-2)
// > 3·(-2) comes out. Two negative factors cancel each other.
ExprNode* CasProductInequality(ExprNode* node) {
  Operands ops(node);
  if (ops.Count(IsNotEqualOp) > 0) return CasMakeError(kCasWrongType);
  if (const int code = ops.CheckRelations(false)) return CasMakeError(code);
  bool zero = false;
  for (const ExprNode* a : ops.args) {
    zero = zero || (a->op == kOpEqual ? HasZeroSide(a) : !IsRelation(a->op) && SignClass(a) == 0);
  }
  int direction = 0;
  bool strict = false;
  const bool several = ops.Count(IsInequalityOp) > 1;
  bool reversed = false;
  for (const ExprNode* a : ops.args) {
    if (IsInequality(a->op)) {
      if (direction == 0) direction = CasInequalityDirection(a);
      strict = strict || Strict(a->op);
      // Side by side only where all sides are positive: -2 < -1 and -2 < 3 do not give 4 < -3.
      if (several && !zero && (SignClass(CasGetArg(a, 0)) != 1 || SignClass(CasGetArg(a, 1)) != 1))
        return CasMakeError(kCasWrongType);
      continue;
    }
    // Signs no longer matter once a factor is zero, so an unknown one causes no error then.
    if (zero) continue;
    const int sign = a->op == kOpEqual ? EquationSign(a) : SignClass(a);
    if (sign == 3) return CasMakeError(kCasWrongType);
    if (sign == 2) reversed = !reversed;
  }
  RelationSides sides(ops.op);
  for (size_t k = 0; k < ops.args.size(); ++k) {
    ExprNode* a = ops.Take(k);
    if (IsRelation(a->op)) {
      // Sides are exchanged against the direction of the first inequality; the reversal by
      // negative factors touches only the final op. Mixing the two would turn the relation twice.
      sides.AddRelation(a, IsInequality(a->op) && CasInequalityDirection(a) != direction);
    } else {
      sides.AddToBoth(a);
    }
  }
  // Both sides hold the zero factor, so they are equal whatever the inequalities said.
  if (zero) return sides.Make(kOpEqual);
  return sides.Make(InequalityOp(reversed ? -direction : direction, strict));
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
  // For {1, 2} + 3 + {4, 5} the first step gives {4, 5} and the second {8, 10}. Leading operands
  // without a list are joined into a plain node, which is then combined with the elements of the
  // next list.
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
    // Only one level is opened: a nested node of the same op gives up its arguments, but those are
    // not looked into again.
    if (a->op == node->op) {
      for (ExprNode* inner : CasTakeArgVector(a)) flat.push_back(inner);
      CasFreeTree(a);
    } else {
      flat.push_back(a);
    }
  }
  for (ExprNode* a : flat) CasAppendArg(node, a);
  // An operand that is an error becomes the answer before lists or matrices are considered.
  if (CasPropagateArgError(&node)) {
    *out = node;
    return nullptr;
  }
  bool lists = false, matrix = false;
  for (const ExprNode* a : flat) {
    lists = lists || a->op == kOpList;
    matrix = matrix || a->op == kOpMatrix;
  }
  // Lists come before the matrix check, so a node holding both is threaded over the list.
  if (lists) {
    *out = CasThreadOverLists(node, kOpList);
    return nullptr;
  }
  if (matrix) CasCheckMatrixExpr(node);
  return node;
}

// n·d^(-1) of two integers is the fraction n/d as the parser writes it; a
// zero d stays a product, for the evaluation to report.
ExprNode* IntegerQuotient(ExprNode* node) {
  CasUpdateNumericFlag(node);
  if (node->argc != 2) return node;
  ExprNode* a = CasGetArg(node, 0);
  ExprNode* b = CasGetArg(node, 1);
  // Accepts the power in either place. If both are powers, a is still one after the exchange and
  // the test below returns the node.
  if (a->op == kOpPower) std::swap(a, b);
  if (a->op != kOpInteger || b->op != kOpPower || b->argc != 2) return node;
  const ExprNode* base = CasGetArg(b, 0);
  const ExprNode* exponent = CasGetArg(b, 1);
  if (base->op != kOpInteger || CasIsZero(base) || exponent->op != kOpInteger || !CasIsMinusOne(exponent)) return node;
  // Copies are needed because freeing the node also frees the integers inside it.
  ExprNode* n = CasCopyTree(a);
  ExprNode* d = CasCopyTree(base);
  CasFreeTree(node);
  // The sign moves to the numerator so that the denominator is positive: 6·(-4)^(-1) is passed on
  // as -6 over 4.
  if (CasNumberSign(d) < 0) {
    n = CasNegateNumber(n);
    d = CasNegateNumber(d);
  }
  return CasParseDivide(n, d);
}

// The strongest kind present picks the builder: ≠ first, then inequality, then equation. The
// builder refuses mixtures it cannot carry, such as ≠ beside an inequality. An equation goes to
// the same builder for sums and products.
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
  if (product) return IntegerQuotient(node);
  CasUpdateNumericFlag(node);
  return node;
}

}  // namespace

ExprNode* CasAssistSum(ExprNode* node) {
  ExprNode* out;
  // A null node means that Prepare has finished the work and out holds the answer.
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

// Matches the exact fraction 1/2 only; a decimal 0.5 does not count.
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

// Raises both sides: (x = 2)^3 becomes x^3 = 2^3. An equation as exponent is taken side by side,
// so (x = 2)^(y = 3) becomes x^y = 2^3. Both sides are evaluated, and an error in either one makes
// the whole result a domain error.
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
    // The right side takes the exponent itself after the left got a copy, so nothing of it remains
    // to be freed.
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

ExprNode* CasPowerOfInequality(ExprNode* node, bool notEqual) {
  if (node->argc != 2) return node;
  const ExprNode* base = CasGetArg(node, 0);
  const ExprNode* exponent = CasGetArg(node, 1);
  const int eop = exponent->op;
  if (!HasSides(base) || eop == kOpList || eop == kOpMatrix || (IsRelation(eop) && eop != kOpEqual))
    return CasErrorFree1(node, kCasWrongType);
  if (eop == kOpEqual && !HasSides(exponent)) return CasErrorFree1(node, kCasWrongType);
  // The exponent is evaluated on a copy only to judge the relation; an exponent that fails ends
  // the work before the node is split.
  ExprNode* value = CasEvalAssistOff(CasCopyTree(exponent));
  if (CasFindErrorCode(value) != 0) {
    CasFreeTree(value);
    return CasErrorFree1(node, kCasDomain);
  }
  // The simplifying power rules decide, on the evaluated exponent, whether
  // the relation survives and which way it then points; the sides are
  // raised to the exponent as written.
  int op;
  {
    CasSwitchScope<CasGetAssistMode, CasSetAssistMode> alg(0);
    if (notEqual && value->op == kOpEqual && HasSides(value)) {
      op = CasRelationPowerOp(base, CasGetArg(value, 0));
      // For ≠ with an equation as exponent the right side is tried when the left gives no usable
      // op, since both sides stand for the same value.
      if (op <= 0) op = CasRelationPowerOp(base, CasGetArg(value, 1));
    } else {
      op = CasRelationPowerOp(base, value);
    }
  }
  CasFreeTree(value);
  // The two special answers are tested before the general op <= 0, so that each keeps its own
  // outcome: a type error, or the power left as written.
  if (op == kCasPowerRefused) return CasErrorFree1(node, kCasWrongType);
  if (op == kCasPowerStays) {
    CasUpdateNumericFlag(node);
    return node;
  }
  if (op <= 0) return CasErrorFree1(node, kCasDomain);
  ExprNode *relation, *q;
  // From here on base and exponent must not be used, because the node they point into is taken
  // apart.
  CasSplitBinary(node, &relation, &q);
  ExprNode *qL = q, *qR = nullptr;
  if (q->op == kOpEqual) CasSplitBinary(q, &qL, &qR);
  // Each side owns its exponent, so a single exponent is copied for the right side.
  if (!qR) qR = CasCopyTree(qL);
  ExprNode *l, *r;
  CasSplitBinary(relation, &l, &r);
  l = CasReevaluateTree(CasMakeBinary(kOpPower, l, qL));
  r = CasReevaluateTree(CasMakeBinary(kOpPower, r, qR));
  if (CasFindErrorCode(l) != 0 || CasFindErrorCode(r) != 0) return CasErrorFree2(l, r, kCasDomain);
  return CasMakeBinary(op, l, r);
}

// The order of the tests matters. Lists are threaded first, so their elements come back through
// evaluation one by one. Matrices are checked next, which also throws on relations beside them.
// Exponents that are ≠ or inequalities are refused before the base is examined, so the relation
// builders see at most an equation there.
ExprNode* CasAssistPower(ExprNode* node, bool exponentOne) {
  if (node->argc != 2) return node;
  if (CasPropagateArgError(&node)) return node;
  const ExprNode* base = CasGetArg(node, 0);
  const ExprNode* exponent = CasGetArg(node, 1);
  if (base->op == kOpList || exponent->op == kOpList) {
    if (base->op == kOpMatrix || exponent->op == kOpMatrix) {
      CasFreeTree(node);
      CasThrow(kCasWrongType);
      return CasMakeError(kCasWrongType);  // only with no catch level open
    }
    return CasThreadBinary(node, kOpList);
  }
  if (base->op == kOpMatrix || exponent->op == kOpMatrix) CasCheckMatrixExpr(node);
  if (exponent->op == kOpNotEqual || IsInequality(exponent->op)) return CasErrorFree1(node, kCasWrongType);
  if (base->op == kOpNotEqual) return CasPowerOfInequality(node, true);
  if (IsInequality(base->op)) return CasPowerOfInequality(node, false);
  if (base->op == kOpEqual) return CasPowerOfEquation(node);
  // The base is no relation here, so 2^(x = 3) becomes 2^x = 2^3.
  if (exponent->op == kOpEqual) return CasThreadBinary(node, kOpEqual);
  // An exponent of 1 disappears only when the caller asks for it; otherwise x^1 stays as typed.
  if (exponentOne && exponent->op == kOpInteger && CasIsIntegerK(exponent, 1)) {
    ExprNode *b, *one;
    CasSplitBinary(node, &b, &one);
    CasFreeTree(one);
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

// Writes a/b as a·b^(-1) and leaves the rest to the product rules, which turn a quotient of two
// integers back into a fraction. Relations and lists in either place are handled by the power and
// product builders.
ExprNode* CasAssistDivide(ExprNode* node) {
  if (node->argc != 2) return node;
  if (CasInAppEval()) {
    // An application keeps its quotients as written unless the divisor fails.
    ExprNode* inverse = CasAssistPowerOf(CasCopyTree(CasGetArg(node, 1)), CasIntegerFromInt(-1));
    const bool failed = CasIsErrorNode(inverse);
    CasFreeTree(inverse);
    if (!failed) return node;
  }
  ExprNode *a, *b;
  CasSplitBinary(node, &a, &b);
  ExprNode* inverse = CasAssistPowerOf(b, CasIntegerFromInt(-1));
  return CasAssistProduct(CasMakeBinary(kOpProduct, a, inverse));
}

ExprNode* CasAssistNegate(ExprNode* node) {
  if (node->argc != 1) return node;
  ExprNode* x = CasGetArg(node, 0);
  // Numbers are negated at once. Zero is left out and stays a negation node, as typed.
  if ((x->op == kOpInteger && !CasIsZero(x)) || x->op == kOpFraction) {
    return CasMul(CasIntegerFromInt(-1), CasTakeFirstArg(node));
  }
  if (x->op == kOpMatrix) {
    CasUpdateNumericFlag(node);
    return node;
  }
  if (CasCheckUnaryArg(&node)) return node;
  // Read again because the check above may have put another node in place.
  x = CasGetArg(node, 0);
  if (IsRelation(x->op)) {
    if (!HasSides(x)) {
      CasFreeTree(node);
      CasThrow(kCasWrongType);
      return CasMakeError(kCasWrongType);  // only with no catch level open
    }
    x = CasTakeFirstArg(node);
    // Negation turns inequalities round, so -(x < 3) becomes -x > -3. Equations and ≠ keep their
    // op.
    const int op = IsInequality(x->op) ? CasMirrorOp(x->op) : x->op;
    ExprNode *l, *r;
    CasSplitBinary(x, &l, &r);
    l = CasReevaluateTree(CasMakeUnary(kOpNegate, l));
    r = CasReevaluateTree(CasMakeUnary(kOpNegate, r));
    return CasMakeBinary(op, l, r);
  }
  CasUpdateNumericFlag(node);
  return node;
}

ExprNode* CasAssistLogic(ExprNode* node) {
  // Strings and matrices are refused at any depth, not only as direct operands.
  if (CasContainsOp2(node, kOpString, kOpMatrix)) {
    CasFreeTree(node);
    CasThrow(kCasWrongType);
    return CasMakeError(kCasWrongType);  // only with no catch level open
  }
  if (node->op == kOpNot && node->argc == 1 && CasGetArg(node, 0)->op == kOpList) return CasThreadUnary(node);
  if ((node->op == kOpAnd || node->op == kOpOr || node->op == kOpXor) && node->argc == 2 &&
      (CasGetArg(node, 0)->op == kOpList || CasGetArg(node, 1)->op == kOpList))
    return CasThreadBinary(node, kOpList);
  CasUpdateNumericFlag(node);
  return node;
}

ExprNode* CasAssistUnaryPrepare(ExprNode* node) {
  // When the check reports true, node already holds the answer and is returned as it is.
  if (node->argc != 1 || CasCheckUnaryArg(&node)) return node;
  CasUpdateNumericFlag(node);
  return node;
}

namespace {

// Passes over the tree before CasRecallAllVariables gives up: each pass
// recalls what the last one brought in, and values defined in a circle
// (a is b + 1, b is a + 1) would grow forever.
constexpr int kRecallPasses = 64;

// One pass: every name leaf outside a call's target replaced by its value,
// and in Assist mode each call carried out with Assist off (a user
// function's body is not applied in Assist mode). *changed tells whether
// anything was replaced.
ExprNode* RecallPass(ExprNode* t, bool* changed) {
  if (t->op == kOpName) {
    // The value put in is not searched in this pass; names inside it wait for the next one.
    if (CasRecallVariableValue(&t)) *changed = true;
    return t;
  }
  if (t->op <= kOpString || t->op == kOpError) return t;
  CasDepthGuard guard;
  int k = 0;
  const int first = t->op == kOpCall ? 1 : 0;  // the call's target is no variable
  CasForEachArgSlot(t, [&](CasRef& slot) {
    if (k++ < first || !slot) return;
    slot = CasRefOf(RecallPass(CasPtr<ExprNode>(slot), changed));
  });
  if (t->op == kOpCall && CasGetAssistMode() != 0) {
    // The call is consumed by its evaluation, so a copy is kept for the comparison. A call that
    // evaluates to itself must not count as changed, or the passes would not come to an end.
    ExprNode* before = CasCopyTree(t);
    t = CasEvalAssistOff(t);
    if (!CasTreesEqual(before, t)) *changed = true;
    CasFreeTree(before);
  }
  return t;
}

}  // namespace

// Repeats until a pass changes nothing. With a set to b + 1 and b set to 2, the first pass turns a
// into b + 1, the second gives 2 + 1 and the third finds nothing more. The sum is not evaluated
// here. Running out of passes frees the tree and ends in a memory error.
ExprNode* CasRecallAllVariables(ExprNode* tree) {
  for (int pass = 0; pass < kRecallPasses; ++pass) {
    bool changed = false;
    tree = RecallPass(tree, &changed);
    if (!changed) return tree;
  }
  CasFreeTree(tree);
  CasThrow(kCasMemory);
  return CasMakeError(kCasMemory);  // only with no catch level open
}

namespace {

// The k-th argument replaced by its value.
void EvalArgAt(ExprNode* node, int k) {
  ExprNode* arg = CasGetArg(node, k);
  if (!arg) return;
  // The copy is evaluated so that node stays complete meanwhile. The old argument is freed only
  // after its slot holds the new one.
  CasSetArgAt(node, k, CasEval(CasCopyTree(arg)));
  CasFreeTree(arg);
}

}  // namespace

// Inside an application's evaluation the first argument stays as written; the two functions after
// this one make no such exception.
ExprNode* CasEvalFirstArg(ExprNode* node) {
  if (node->argc >= 1 && !CasInAppEval()) EvalArgAt(node, 0);
  return node;
}

ExprNode* CasEvalSecondArg(ExprNode* node) {
  if (node->argc >= 2) EvalArgAt(node, 1);
  return node;
}

ExprNode* CasEvalArgsAfterFirst(ExprNode* node) {
  for (int k = 1; k < node->argc; ++k) EvalArgAt(node, k);
  return node;
}

// One name, constant or string at any depth is enough to leave the whole tree as it is.
ExprNode* CasAssistEvalUnlessNames(ExprNode* t) { return HoldsName(t) ? t : CasEval(t); }

// Neither operand is consumed; both are evaluated on copies under the current Assist setting.
int CasEvalCompare(const ExprNode* a, const ExprNode* b) {
  ExprNode* x = CasEval(CasCopyTree(a));
  ExprNode* y = CasEval(CasCopyTree(b));
  const int code = CasCompareNumeric(x, y);
  CasFreeTree(x);
  CasFreeTree(y);
  return code;
}

// Unlike SignClass, this evaluates first and under the current Assist setting.
int CasEvalSign(const ExprNode* x) {
  ExprNode* v = CasEval(CasCopyTree(x));
  const int sign = CasSignOf(v);
  CasFreeTree(v);
  return sign;
}

bool CasIsAbsOrSqrt(const ExprNode* x) {
  if (!x) return false;
  if (x->op == kOpAbs) return true;
  // The root of a plain number does not count: √x passes, √2 does not.
  return x->op == kOpPower && x->argc == 2 && IsHalf(CasGetArg(x, 1)) && !CasIsNumber(CasGetArg(x, 0));
}
