// Simplify: the trees kept until the passes land.
#include "cas/algebra/simplify.h"

ExprNode* CasSimplify(ExprNode* cmd) { return cmd; }
ExprNode* CasSimplifyCore(ExprNode* t) { return t; }
ExprNode* CasSimplifyLight(ExprNode* t) { return t; }
ExprNode* CasSimplifyLightSolve(ExprNode* t) { return t; }
ExprNode* CasTrigSimplify(ExprNode* t, int) { return t; }
ExprNode* CasCombineLogarithms(ExprNode* t) { return t; }
ExprNode* CasMergeEqualExponents(ExprNode* t) { return t; }
ExprNode* CasMergeRootFactors(ExprNode* t) { return t; }
ExprNode* CasFactorSumsPass(ExprNode* t) { return t; }
bool CasDistributeCoefficients(ExprNode**) { return false; }
