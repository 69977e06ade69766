// Shared pieces of the logic files: the truth values and node helpers.
#pragma once

#include <vector>

#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

namespace cas_logic {

inline bool IsRelationNode(const ExprNode* t) { return t && CasIsRelation(t) && t->argc == 2; }
inline bool IsOp(const ExprNode* t, int op, int argc) { return t && t->op == op && t->argc == argc; }
inline bool IsNot(const ExprNode* t) { return IsOp(t, kOpNot, 1); }
// A verdict the logic operations treat as a condition: 246, 247 or 201.
inline bool IsConditionVerdict(const ExprNode* t) {
  return CasIsErrorCode(t, kCasTrue) || CasIsErrorCode(t, kCasFalse) || CasIsErrorCode(t, kCasUndefined);
}
// Any other error node, which passes through the logic operations unchanged.
inline bool IsPassingError(const ExprNode* t) { return t && t->op == kOpError && !IsConditionVerdict(t); }
// A logic node flagged evaluated, so that the evaluator leaves it as built (operands consumed).
ExprNode* Built(int op, ExprNode* a, ExprNode* b);
ExprNode* BuiltNot(ExprNode* a);
// An inequality with an inequality as a side.
bool IsChain(const ExprNode* t);
// The interval conditions over one variable part; *left gets that part.
bool IsIntervalCondition(const ExprNode* t, const ExprNode** left);
void FreeAll(std::vector<ExprNode*>& v);

// The normalisers (condition_normal.cpp); operands consumed, already prepared.
ExprNode* NormaliseAndOr(int connective, ExprNode* a, ExprNode* b, bool keep);
ExprNode* NormaliseXor(ExprNode* a, ExprNode* b);

}  // namespace cas_logic
