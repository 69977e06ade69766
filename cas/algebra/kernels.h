// The kernels of a tree: what a polynomial view treats as its variables.
#pragma once

struct ExprNode;

// A list of copies of the maximal subtrees of t that are no sum, product or
// power (of a power with an integer exponent, its base), in the order they are
// first met, without repeats.
ExprNode* CasKernelsInOrder(const ExprNode* t);
