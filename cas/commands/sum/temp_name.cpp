#include "cas/commands/sum/temp_name.h"

#include <cstdio>

#include "cas/algebra/kernels.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

ExprNode* CasTempName(int n) {
  // A 16-bit number needs at most six characters, so "__" and it fit the
  // eight name bytes.
  char text[16];
  std::snprintf(text, sizeof text, "__%d", static_cast<int>(static_cast<short>(n)));
  return CasNameNode(text);
}

bool CasIsPolynomialInVar(const ExprNode* e, const ExprNode* v) {
  ExprNode* kernels = CasKernels(e);
  int holding = 0;
  bool onlyV = true;
  CasForEachArg(kernels, [&](const ExprNode* k) {
    if (!CasContainsTree(v, k)) return;
    ++holding;
    onlyV = onlyV && CasTreesEqual(k, v);
  });
  CasFreeTree(kernels);
  return holding == 0 || (holding == 1 && onlyV);
}
