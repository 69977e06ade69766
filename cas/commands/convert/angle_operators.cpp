// The angle-operator check that every parse of command text ends with.
#include "cas/commands/convert/angle_operators.h"

#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_search.h"

#include <vector>

namespace {

constexpr int kOpAngle = 188;

bool HoldsAngle(const ExprNode* t) { return t->op == kOpAngle || CasContainsOp(t, kOpAngle); }

// An angle component: the operator itself, with no further operator inside.
bool IsPlainAngle(const ExprNode* t) {
  return t->op == kOpAngle && t->argc == 1 && !HoldsAngle(CasFirst(t));
}

// The elements of a one-row or one-column matrix, or an empty vector when the
// matrix has another shape.
std::vector<const ExprNode*> VectorElements(const ExprNode* m) {
  std::vector<const ExprNode*> out;
  const ExprNode* first = CasFirst(m);
  if (!first || first->op != kOpMatrix) return out;
  if (m->argc == 1) {
    for (int i = 0; i < first->argc; ++i) out.push_back(CasGetArg(first, i));
    return out;
  }
  for (int i = 0; i < m->argc; ++i) {
    const ExprNode* row = CasGetArg(m, i);
    if (row->op != kOpMatrix || row->argc != 1) return {};
    out.push_back(CasFirst(row));
  }
  return out;
}

bool MatrixAnglesAllowed(const ExprNode* m) {
  if (!HoldsAngle(m)) return true;
  const std::vector<const ExprNode*> v = VectorElements(m);
  if (v.size() == 2) return !HoldsAngle(v[0]) && (!HoldsAngle(v[1]) || IsPlainAngle(v[1]));
  if (v.size() == 3) {
    if (HoldsAngle(v[0])) return false;
    if (IsPlainAngle(v[1])) return !HoldsAngle(v[2]) || IsPlainAngle(v[2]);
    return !HoldsAngle(v[1]) && !HoldsAngle(v[2]);
  }
  return false;
}

}  // namespace

ExprNode* CasCheckAngleOperators(ExprNode* t) {
  if (!t || t->op <= kOpString || t->argc <= 0) return t;
  CasDepthGuard guard;
  if (t->op == kOpMatrix) return MatrixAnglesAllowed(t) ? t : CasErrorFree1(t, kCasWrongType);
  if (t->op == kOpAngle) return CasErrorFree1(t, kCasWrongType);
  // A found error stands for the whole tree.
  auto failed = [&](ExprNode* checked) {
    if (CasFindErrorCode(checked) == 0) return false;
    ExprNode* copy = CasCopyTree(checked);
    CasFreeTree(t);
    t = copy;
    return true;
  };
  ExprNode* checked = CasCheckAngleOperators(CasFirst(t));
  t->first = CasRefOf(checked);
  if (failed(checked)) return t;
  for (ExprCell* c = CasRest(t); c; c = CasCellNext(c)) {
    checked = CasCheckAngleOperators(CasCellArg(c));
    c->arg = CasRefOf(checked);
    if (failed(checked)) return t;
  }
  return t;
}
