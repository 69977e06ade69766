// The natural and common logarithms: the handlers of ln (op 19) and log
// (op 20, one argument or a base first), and their shared tests.
#pragma once

struct ExprNode;

ExprNode* CasLn(ExprNode* node);
ExprNode* CasLog(ExprNode* node);
// log of a decimal or complex leaf (consumed): a decimal, a complex value or
// an error node; any other tree comes back unchanged.
ExprNode* CasLog10Decimal(ExprNode* x);
// A negative integer or fraction, or a product of such a number and pi or e.
bool CasIsNegativeRealConstant(const ExprNode* t);
// A product's leading -1 removed, another leading number made non-negative;
// any other tree made non-negative as a number (consumed).
ExprNode* CasAbsLeadingFactor(ExprNode* t);
// e^y (10^y) whose logarithm may be taken as y: y real, or its imaginary part
// at most pi in magnitude.
bool CasIsExpOfReal(const ExprNode* t);
bool CasIsPowerOfTenOfReal(const ExprNode* t);
