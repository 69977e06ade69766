// Equation-manipulation commands. Until they land piecewise stays as written.
#include "cas/algebra/equation_commands.h"

ExprNode* CasPiecewise(ExprNode* node) { return node; }
