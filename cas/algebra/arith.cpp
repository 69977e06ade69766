// Sums, products and powers. Until their simplification lands these build
// the plain node, which every caller accepts as an unsimplified result.
#include "cas/algebra/arith.h"

#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

ExprNode* CasAdd(ExprNode* a, ExprNode* b) { return CasMakeBinary(kOpSum, a, b); }
ExprNode* CasMul(ExprNode* a, ExprNode* b) { return CasMakeBinary(kOpProduct, a, b); }
ExprNode* CasPow(ExprNode* base, ExprNode* exponent) { return CasMakeBinary(kOpPower, base, exponent); }
ExprNode* CasSimplifyProduct(ExprNode* product) { return product; }
