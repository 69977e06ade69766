// The rewriting of heaviside and delta nodes that simplify applies node by node.
#pragma once

struct ExprNode;

// One heaviside node, and one product holding delta, rewritten (consumed).
// Until the step-function rules land the node comes back unchanged.
ExprNode* CasHeavisideRule(ExprNode* node);
ExprNode* CasDeltaRule(ExprNode* product);
