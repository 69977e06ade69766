// Matrices taken apart into rows of entry pointers, for the routines that
// touch every entry many times (a node's arguments are a chain: indexing it
// walks the chain, indexing a grid does not).
#pragma once

#include <vector>

struct ExprNode;

using CasGrid = std::vector<std::vector<ExprNode*>>;

// The entries of a rectangular matrix (consumed), row by row.
CasGrid CasTakeGrid(ExprNode* m);
// Copies of the entries of m (not consumed).
CasGrid CasCopyGrid(const ExprNode* m);
// A matrix of the grid's entries (taken; the grid is left holding nulls).
ExprNode* CasGridToMatrix(CasGrid& g);
// The entries of m taken out, m left an empty op-129 node for CasAttachGrid.
CasGrid CasDetachGrid(ExprNode* m);
// Puts the grid's entries back into m as its rows (the grid is left holding nulls).
void CasAttachGrid(ExprNode* m, CasGrid& g);
// Frees every entry still held.
void CasFreeGrid(CasGrid& g);

// (e·p − a·b)/q for integer leaves (q may be null: no division), through the
// big-integer routines; null when any operand is not a plain integer leaf or
// q does not divide. Nothing is consumed.
ExprNode* CasIntegerCrossStep(const ExprNode* e, const ExprNode* p, const ExprNode* a, const ExprNode* b,
                              const ExprNode* q);

// Frees the grid's entries when a step leaves early, an engine error included.
class CasGridGuard {
 public:
  explicit CasGridGuard(CasGrid& g) : g_(g) {}
  ~CasGridGuard() { CasFreeGrid(g_); }
  CasGridGuard(const CasGridGuard&) = delete;
  CasGridGuard& operator=(const CasGridGuard&) = delete;

 private:
  CasGrid& g_;
};
