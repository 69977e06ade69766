// Kernels: the sub-trees that act as the variables of the polynomial a tree is.
#pragma once

struct ExprNode;

// A new list of the kernels of t (borrowed), sorted in the structural order
// without repeats. Numbers give none; sums and products are entered; a power
// with a non-negative integer exponent is entered through its base; every
// other node (names, pi, other powers, functions ...) is a kernel as a whole.
ExprNode* CasKernels(const ExprNode* t);

// A list of copies of the maximal subtrees of t that are no sum, product or
// power (of a power with an integer exponent, its base), in the order they are
// first met, without repeats.
ExprNode* CasKernelsInOrder(const ExprNode* t);

// The members of CasKernelsInOrder(t) that contain s (CasContainsTree), a new list.
ExprNode* CasKernelsContaining(const ExprNode* t, const ExprNode* s);

// The gcd of the integers of a tree of sums and products (t consumed): an
// integer contributes its value, a product its first factor's contribution,
// a sum the gcd of its terms' contributions, anything else makes it 1. The
// gcd starts from 0, so the integer 0 gives 0.
ExprNode* CasTreeIntegerContent(ExprNode* t);
