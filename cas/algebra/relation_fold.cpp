// Relations inside sums and products. Every combination is one that holds
// for all values the relations allow; where the signs leave the direction of
// a product open the result is 16 ("Domain"), never a guess.
#include "cas/algebra/relation_fold.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/relations.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kSignPositive = 1, kSignNegative = 2, kSignZero = 0;

bool IsInequality(int op) { return op >= kOpLess && op <= kOpGreaterEqual; }
bool Strict(int op) { return op == kOpLess || op == kOpGreater; }
bool IsZero(const ExprNode* t) { return CasNumberKind(t) != 0 && CasIsZero(t); }

ExprNode* DomainError(ExprNode* a, ExprNode* b) { return CasErrorFree2(a, b, kCasDomain); }

// A relation's two sides handed out (the node freed).
void Sides(ExprNode* relation, ExprNode** l, ExprNode** r) { CasSplitBinary(relation, l, r); }

// An inequality written with < or <= (its sides exchanged when it was > or >=).
void AsLess(ExprNode* relation, int* op, ExprNode** small, ExprNode** great) {
  *op = relation->op;
  if (CasInequalityDirection(relation) > 0) {
    *op = CasFlipInequalityOp(*op);
    Sides(relation, great, small);
  } else {
    Sides(relation, small, great);
  }
}

int LessOp(bool strict) { return strict ? kOpLess : kOpLessEqual; }

bool HasNonRealSide(const ExprNode* equation) {
  return CasHasNonRealPart(CasGetArg(equation, 0)) || CasHasNonRealPart(CasGetArg(equation, 1));
}

// (a op1 b) + (c op2 d). A not-equal has been renamed ">" by the caller.
ExprNode* CombineSum(ExprNode* p, ExprNode* q) {
  if (p->op == kOpEqual && q->op == kOpEqual) {
    ExprNode *a, *b, *c, *d;
    Sides(p, &a, &b);
    Sides(q, &c, &d);
    return CasMakeBinary(kOpEqual, CasAdd(a, c), CasAdd(b, d));
  }
  if (p->op == kOpEqual || q->op == kOpEqual) {
    ExprNode* equation = p->op == kOpEqual ? p : q;
    ExprNode* inequality = equation == p ? q : p;
    if (HasNonRealSide(equation)) return DomainError(p, q);
    const int op = inequality->op;
    ExprNode *a, *b, *c, *d;
    Sides(inequality, &a, &b);
    Sides(equation, &c, &d);
    return CasMakeBinary(op, CasAdd(a, c), CasAdd(b, d));
  }
  int op1, op2;
  ExprNode *a, *b, *c, *d;
  AsLess(p, &op1, &a, &b);
  AsLess(q, &op2, &c, &d);
  return CasMakeBinary(LessOp(Strict(op1) || Strict(op2)), CasAdd(a, c), CasAdd(b, d));
}

// Sides multiplied by factor (consumed), the direction following its sign.
ExprNode* ScaleRelation(ExprNode* relation, ExprNode* factor, int sign) {
  int op = relation->op;
  if (sign == kSignZero) op = kOpEqual;
  if (sign == kSignNegative) op = CasFlipInequalityOp(op);
  ExprNode *l, *r;
  Sides(relation, &l, &r);
  ExprNode* copy = CasCopyTree(factor);
  return CasMakeBinary(op, CasMul(l, factor), CasMul(r, copy));
}

// The sign class of an equation's common value: from either side.
int EquationSign(const ExprNode* equation) {
  const int s = CasSignOf(CasGetArg(equation, 0));
  return s != 3 ? s : CasSignOf(CasGetArg(equation, 1));
}

// Both inequalities (written with <) multiplied side by side: with all four
// sides positive the direction is kept, with all four negative it turns;
// a < b positive against c < d negative gives b·c < a·d (from a·(-d) < b·(-c)).
ExprNode* MultiplyInequalities(ExprNode* p, ExprNode* q) {
  int op1, op2;
  ExprNode *a, *b, *c, *d;
  AsLess(p, &op1, &a, &b);
  AsLess(q, &op2, &c, &d);
  const int sa = CasSignOf(a), sb = CasSignOf(b), sc = CasSignOf(c), sd = CasSignOf(d);
  const bool strict = Strict(op1) || Strict(op2);
  auto all = [](int s1, int s2, int sign) { return s1 == sign && s2 == sign; };
  ExprNode* result = nullptr;
  if (all(sa, sb, kSignPositive) && all(sc, sd, kSignPositive)) {
    result = CasMakeBinary(LessOp(strict), CasMul(a, c), CasMul(b, d));
  } else if (all(sa, sb, kSignNegative) && all(sc, sd, kSignNegative)) {
    result = CasMakeBinary(LessOp(strict), CasMul(b, d), CasMul(a, c));
  } else if (all(sa, sb, kSignPositive) && all(sc, sd, kSignNegative)) {
    result = CasMakeBinary(LessOp(strict), CasMul(b, c), CasMul(a, d));
  } else if (all(sa, sb, kSignNegative) && all(sc, sd, kSignPositive)) {
    result = CasMakeBinary(LessOp(strict), CasMul(a, d), CasMul(b, c));
  } else {
    CasFreeTree(a);
    CasFreeTree(b);
    CasFreeTree(c);
    return CasErrorFree1(d, kCasDomain);
  }
  return result;
}

ExprNode* CombineProduct(ExprNode* p, ExprNode* q) {
  if (p->op == kOpEqual && q->op == kOpEqual) {
    ExprNode *a, *b, *c, *d;
    Sides(p, &a, &b);
    Sides(q, &c, &d);
    return CasMakeBinary(kOpEqual, CasMul(a, c), CasMul(b, d));
  }
  if (IsInequality(p->op) && IsInequality(q->op)) return MultiplyInequalities(p, q);
  ExprNode* equation = p->op == kOpEqual ? p : q->op == kOpEqual ? q : nullptr;
  if (!equation) return DomainError(p, q);
  ExprNode* other = equation == p ? q : p;
  const bool zero = IsZero(CasGetArg(equation, 0)) || IsZero(CasGetArg(equation, 1));
  const int sign = zero ? kSignZero : EquationSign(equation);
  int op = other->op;
  if (zero) {
    op = kOpEqual;
  } else if (other->op == kOpNotEqual) {
    if (sign != kSignPositive && sign != kSignNegative) return DomainError(p, q);
  } else if (sign == kSignNegative) {
    op = CasFlipInequalityOp(op);
  } else if (sign != kSignPositive) {
    return DomainError(p, q);
  }
  ExprNode *a, *b, *c, *d;
  Sides(other, &a, &b);
  Sides(equation, &c, &d);
  return CasMakeBinary(op, CasMul(a, c), CasMul(b, d));
}

bool HasBothSides(const ExprNode* relation) {
  return relation->argc == 2 && CasGetArg(relation, 0) && CasGetArg(relation, 1);
}

// 0 when the relations can be folded; 43 for two not-equals or a not-equal
// beside an inequality; 33 for a relation without its two sides, which only
// a damaged stored expression holds.
int RelationProblem(const ExprNode* node) {
  int notEqual = 0, inequality = 0;
  for (const ExprNode* a : CasArgVector(node)) {
    if (CasIsRelation(a) && !HasBothSides(a)) return kCasInternal;
    notEqual += a->op == kOpNotEqual;
    inequality += IsInequality(a->op);
  }
  return notEqual > 1 || (notEqual == 1 && inequality > 0) ? kCasWrongType : 0;
}

// A not-equal is combined as ">" and written as a not-equal again at the end.
bool RenameNotEqual(ExprNode* node) {
  bool renamed = false;
  for (ExprNode* a : CasArgVector(node)) {
    if (a->op == kOpNotEqual) {
      a->op = kOpGreater;
      renamed = true;
    }
  }
  return renamed;
}

// The rest of a split (an op node with zero or more arguments) as one value.
ExprNode* RestValue(ExprNode* rest) {
  if (rest->argc == 0) {
    CasFreeTree(rest);
    return nullptr;
  }
  return rest->op == kOpSum ? CasSimplifySum(rest) : CasSimplifyProduct(rest);
}

// A relation result evaluated again by its own handler.
ExprNode* Finish(ExprNode* relation, bool notEqual) {
  if (CasIsErrorNode(relation)) return relation;
  if (!CasIsRelation(relation)) return CasErrorFree1(relation, kCasDomain);
  if (notEqual && relation->op != kOpEqual) relation->op = kOpNotEqual;
  if (relation->op == kOpEqual) return CasEqual(relation);
  if (relation->op == kOpNotEqual) return CasNotEqual(relation);
  return relation;
}

}  // namespace

ExprNode* CasFoldRelationsInSum(ExprNode* sum) {
  if (const int code = RelationProblem(sum)) return CasFailWithError(sum, code);
  const bool notEqual = RenameNotEqual(sum);
  ExprNode *relation, *rest;
  if (!CasSplitRelationArgs(sum, &relation, &rest, CombineSum)) return CasMakeError(kCasDomain);
  if (CasIsErrorNode(relation)) {
    CasFreeTree(rest);
    return relation;
  }
  if (ExprNode* value = RestValue(rest)) {
    const int op = relation->op;
    ExprNode *l, *r;
    Sides(relation, &l, &r);
    ExprNode* copy = CasCopyTree(value);
    relation = CasMakeBinary(op, CasAdd(l, value), CasAdd(r, copy));
  }
  return Finish(relation, notEqual);
}

ExprNode* CasFoldRelationsInProduct(ExprNode* product) {
  if (const int code = RelationProblem(product)) return CasFailWithError(product, code);
  ExprNode *relation, *rest;
  if (!CasSplitRelationArgs(product, &relation, &rest, CombineProduct)) return CasMakeError(kCasDomain);
  if (CasIsErrorNode(relation)) {
    CasFreeTree(rest);
    return relation;
  }
  ExprNode* numeric = nullptr;
  ExprNode* others = RestValue(CasSplitNumericArgs(rest, &numeric));
  if (ExprNode* c = RestValue(numeric)) relation = ScaleRelation(relation, c, CasSignOf(c));
  if (others && CasIsRelation(relation)) {
    // A factor of open sign would leave the direction open: only an equation takes it.
    const int sign = relation->op == kOpEqual ? kSignPositive : CasSignOf(others);
    if (sign == kSignPositive || sign == kSignNegative || (sign == kSignZero && relation->op != kOpNotEqual)) {
      relation = ScaleRelation(relation, others, sign);
      others = nullptr;
    }
  }
  if (others) return CasErrorFree2(relation, others, kCasDomain);
  return Finish(relation, false);
}
