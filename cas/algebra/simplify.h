// Simplify: the command, its core sequence of rewriting passes, the light
// variants the solver and other commands use, and the passes that other
// commands call on their own.
#pragma once

struct ExprNode;

// The command node simplify(e) (consumed): the core applied to the evaluated
// argument; strings, lists, relations and errors by the common preparation.
ExprNode* CasSimplify(ExprNode* cmd);

// The simplified tree (consumed).
ExprNode* CasSimplifyCore(ExprNode* t);
// The short sequence: held nodes resolved, coefficients distributed, the
// radical pass, one sum-factoring step (only for measures 20 to 1000) and
// the logarithms combined (consumed).
ExprNode* CasSimplifyLight(ExprNode* t);
// The same with sum factoring only below measure 51; the solver's variant.
ExprNode* CasSimplifyLightSolve(ExprNode* t);

// Trigonometric simplification by measure (consumed). Mode 0 for most
// callers, 1 for checking solutions and integration, 2 for the variant the
// Laplace transform's collection uses.
ExprNode* CasTrigSimplify(ExprNode* t, int mode);

// The simplifier's own flags (an abs removal under way 1, a trigonometric function
// evaluated by the present pass 2), for the state the calculation memo keys its answers by.
int CasSimplifyPassFlags();

// Logarithms in sums combined into one logarithm of a product (consumed).
ExprNode* CasCombineLogarithms(ExprNode* t);
// In products, powers with equal exponents merged into one power (consumed).
ExprNode* CasMergeEqualExponents(ExprNode* t);
// Powers with equal fractional exponents merged, for output (consumed).
ExprNode* CasMergeRootFactors(ExprNode* t);
// Every sum replaced by its square-free quotient when that is smaller
// (consumed).
ExprNode* CasFactorSumsPass(ExprNode* t);
// Numeric coefficients pushed into sums, in place: 2·(1 + x)·y becomes
// (2 + 2·x)·y. Answers whether anything changed.
bool CasDistributeCoefficients(ExprNode** t);
