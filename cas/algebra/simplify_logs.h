// The logarithm pass of simplification on its own.
#pragma once

struct ExprNode;

// t (consumed) with the logarithms of each sum merged into one logarithm of
// a product where their arguments are known positive (ln(2) + ln(x + 1) with
// x > 0, never ln(x) + ln(x - 1)); log joins ln by the change of base only
// when ln stands in the tree. Lists, relations and logic are mapped; a pass
// that fails or lengthens the tree leaves it.
ExprNode* CasSimplifyLogs(ExprNode* t);
