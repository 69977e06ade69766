// Heaviside and delta rules: the nodes kept until the rules land.
#include "cas/calculus/derivatives/step_rules.h"

ExprNode* CasHeavisideRule(ExprNode* node) { return node; }
ExprNode* CasDeltaRule(ExprNode* product) { return product; }
