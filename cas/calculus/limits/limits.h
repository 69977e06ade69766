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
