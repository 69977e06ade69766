// The financial commands the engine runs by op.
#pragma once

struct ExprNode;

// getFinVal(i) reads format setting i (0 to 7); getFinVal(i, v) stores v and answers the
// previous value. Owns its node.
ExprNode* CasGetFinVal(ExprNode* node);

// finCalc(kind, variable, values[, options]). Owns its node.
ExprNode* CasFinCalc(ExprNode* node);
// Keywords to numbers, in place lower-cased; -1 in a number asks for its text to be parsed,
// and stays -1 when the text names nothing.
int FinParseKindAndVar(char* kindText, char* varText, int* kind, int* variable);
// Element-wise over the list-valued entries of the values; error 9 for unequal lengths.
ExprNode* FinCalcThreadLists(ExprNode* node, int kind, int variable);
// One request: values checked, options settled, the routine called. Owns the node.
ExprNode* FinCalcDispatch(ExprNode* node, int kind, int variable);
// Kinds 98 and 99: the distribution kernels by variable number. Owns the node.
ExprNode* FinDistributionCalc(ExprNode* node, int kind, int variable);
