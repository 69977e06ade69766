// Trigonometric expansion and collection: the rewriting cores of tExpand and
// tCollect that the simplifier tries as candidates.
#pragma once

struct ExprNode;

// Products of sines and cosines of sums and multiples expanded (consumed).
// Until the trigonometric rules land the tree comes back unchanged.
ExprNode* CasTExpandCore(ExprNode* t);
// Products and powers of sines and cosines collected into sums of sines and
// cosines of multiples (consumed); the Plain form is the variant the Laplace
// transform uses. Until the rules land the tree comes back unchanged.
ExprNode* CasTCollectTree(ExprNode* t);
ExprNode* CasTCollectTreePlain(ExprNode* t);
