// The limit engine's entries that the engine core reaches.
#pragma once

struct ExprNode;

// A lim node (consumed) evaluated in the engine's mode 7. Until the limit
// engine lands the node comes back unchanged, which callers count as no limit.
ExprNode* CasLimitInMode7(ExprNode* lim);
// True when, in Real mode, the expression leaves the real numbers as the
// variable approaches the point from the direction (0 both sides, 1 right,
// -1 left); nothing is consumed. Until the limit engine lands: false.
bool CasLeavesRealDomain(const ExprNode* expression, const ExprNode* variable, const ExprNode* point, int direction);
// The limit of expression as variable approaches point from one side
// (direction the integer 1 from above, -1 from below, 0 both), all four
// consumed: a value, an error node or the no-result leaf (op 88). Until the
// limit engine lands, a finite point is substituted when the expression
// holds nothing that jumps or leaves the real numbers there and the value is
// finite; otherwise the mode-7 limit is asked, whose lim node back counts as
// no result.
ExprNode* CasLimitAt(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth);
