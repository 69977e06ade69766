// Relations inside sums and products: (x < 1) + 2 is x + 2 < 3, (x < 1)·(-2)
// is -2x > -2. Relations that cannot be combined soundly fail with 16.
#pragma once

struct ExprNode;

// A sum or product (consumed) holding an inequality or a not-equal among its
// arguments: the relations folded pairwise, the other arguments applied to
// both sides. Two inequalities combine ((x < 1) + (y < 2) is x + y < 3), as
// any two that both hold do; two not-equals, or a not-equal with an
// inequality, give 43, since no relation between the sums follows from them
// ((x ≠ 1) + (y ≠ 2) holds at x = 0, y = 3 while x + y = 3).
ExprNode* CasFoldRelationsInSum(ExprNode* sum);
ExprNode* CasFoldRelationsInProduct(ExprNode* product);
