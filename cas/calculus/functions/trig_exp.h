// Trigonometric and hyperbolic functions rewritten with exponentials.
#pragma once

struct ExprNode;

// e^(i·u), or e^(-i·u) when negative (u consumed); 201 when u holds the
// unsigned infinity.
ExprNode* CasTrigToExpPower(ExprNode* u, bool negative);
// One node rewritten (consumed): sin and cos always, tan with tanSwitch,
// sinh and cosh with hyperbolic, tanh with both; anything else unchanged.
// *changed is set when it was rewritten.
ExprNode* CasTrigToExpNode(ExprNode* node, bool tanSwitch, bool hyperbolic, bool* changed = nullptr);
// CasTrigToExpNode with both switches on, children first (consumed).
ExprNode* CasTrigToExpMap(ExprNode* t, bool* changed = nullptr);
// CasTrigToExpMap, then the changed paths evaluated again (consumed).
ExprNode* CasTrigToExpTree(ExprNode* t);
// Children first, tan(u) becomes sin(u)/cos(u) and tanh(u) sinh(u)/cosh(u) (consumed).
ExprNode* CasTanToSinCos(ExprNode* t);
