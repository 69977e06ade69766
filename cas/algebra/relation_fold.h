// Relations inside sums and products: (x < 1) + 2 is x + 2 < 3, (x < 1)·(-2)
// is -2x > -2. Relations that cannot be combined soundly fail with 16.
#pragma once

struct ExprNode;

// A sum or product (consumed) holding an inequality or a not-equal among its
// arguments: the relations folded pairwise, the other arguments applied to
// both sides. Two not-equals, or a not-equal with an inequality, give 43.
ExprNode* CasFoldRelationsInSum(ExprNode* sum);
ExprNode* CasFoldRelationsInProduct(ExprNode* product);
