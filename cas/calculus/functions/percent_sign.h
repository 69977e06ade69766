// The percent sign (op 198): x% is x/100.
#pragma once

struct ExprNode;

// The handler: the argument divided by the integer 100 (node consumed).
ExprNode* CasPercentSign(ExprNode* node);
// t/100 (t consumed).
ExprNode* CasDivideBy100(ExprNode* t);
