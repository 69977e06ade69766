// Helpers of the cell engine over engine and heap trees.
#include "apps/spreadsheet/cells/sprd_tree_util.h"

#include <vector>

#include "cas/core/cas_ops.h"

int SprdHeapErrorCode(const CasHeapTree* tree) {
  const ExprNode* root = CasHeapRoot(tree);
  if (CasHeapOp(root) != kOpError) return 0;
  const uint8_t* big = CasHeapBigInt(tree, CasHeapFirst(tree, root));
  // A code of no bytes or of more than the four that are read here counts as none.
  if (!big || big[1] == 0 || big[1] > 4) return 0;
  int code = 0;
  // The second byte is the length and the digits follow, lowest first: length 2 with 0x34, 0x12
  // gives 0x1234.
  for (int i = big[1] - 1; i >= 0; --i) code = (code << 8) | big[2 + i];
  return code;
}

bool SprdHeapAnyNode(const CasHeapTree* tree, bool (*match)(const ExprNode* node)) {
  const ExprNode* root = CasHeapRoot(tree);
  if (!root) return false;
  std::vector<const ExprNode*> stack{root};
  // Every node of a block is at least 16 bytes, so a walk that visits more nodes than that
  // allows is going round a loop of a damaged block.
  size_t budget = CasHeapTreeSize(tree) / 16 + 1;
  while (!stack.empty()) {
    const ExprNode* node = stack.back();
    stack.pop_back();
    if (match(node)) return true;
    // Running out of budget answers false, the same as finding no match.
    if (budget-- == 0) return false;
    if (CasHeapOp(node) <= kOpString || CasHeapArgCount(node) <= 0) continue;
    if (const ExprNode* first = CasHeapFirst(tree, node)) stack.push_back(first);
    uint32_t cell = CasHeapRestCell(node);
    for (int k = 1; k < CasHeapArgCount(node) && cell; ++k) {
      const ExprNode* arg = nullptr;
      uint32_t next = 0;
      if (!CasHeapCell(tree, cell, &arg, &next)) break;
      // The last argument pushed is visited first, so match must not depend on the order of the
      // nodes.
      stack.push_back(arg);
      cell = next;
    }
  }
  return false;
}

bool SprdHeapArgCopies(const CasHeapTree* tree, std::vector<CasHeapTree*>* out) {
  // A null tree or one without arguments is a success that adds nothing.
  if (!tree || CasHeapArgCount(CasHeapRoot(tree)) <= 0) return true;
  // The guarded call consumes its tree, so it works on a clone and the caller's tree stays intact.
  CasHeapTree* copy = CasCloneHeapTree(tree, CasHeapAllocate);
  if (!copy) return false;
  std::vector<CasHeapTree*> made;
  CasHeapTree* status = CasApplyGuarded(copy, &made, [](ExprNode* t, void* argument) {
    auto* trees = static_cast<std::vector<CasHeapTree*>*>(argument);
    if (t && t->op > kOpString && t->argc > 0) {
      trees->push_back(CasCopyTreeWith(CasFirst(t), CasHeapAllocate));
      for (ExprCell* c = t->argc >= 2 ? CasRest(t) : nullptr; c; c = CasCellNext(c))
        trees->push_back(CasCopyTreeWith(CasCellArg(c), CasHeapAllocate));
    }
    // The results leave through made. The callback gives up its tree and returns a small integer,
    // so that an error in status can only mean failure.
    CasFreeTree(t);
    return CasIntegerFromInt(0);
  });
  const bool ok = status && CasHeapRootOp(status) != kOpError;
  if (status) CasFreeTreeWith(status, CasHeapRelease);
  if (!ok) {
    // Copies made before the failure are freed here, and out is touched only after success.
    SprdFreeHeapTrees(&made);
    return false;
  }
  out->insert(out->end(), made.begin(), made.end());
  return true;
}

void SprdFreeHeapTrees(std::vector<CasHeapTree*>* trees) {
  for (CasHeapTree* t : *trees)
    if (t) CasFreeTreeWith(t, CasHeapRelease);
  trees->clear();
}
