// Coefficient lists: a truncated series kept as a sparse polynomial in the
// expansion variable, a list of [power, coefficient] pairs in falling order
// of power, no power twice and no zero coefficient. Powers are integer or
// fraction leaves; coefficients are any tree.
#pragma once

struct ExprNode;
struct ExprCell;

// The first pair's coefficient and power (borrowed) and the cell after it.
// The list must not be empty.
ExprCell* CasCoefListFirst(const ExprNode* list, ExprNode** coef, ExprNode** power);
// A null cell gives null and writes nothing; else the cell's pair (borrowed)
// and the next cell.
ExprCell* CasCoefListNext(const ExprCell* cell, ExprNode** coef, ExprNode** power);
// A copy of the coefficient of power (borrowed), or the integer 0.
ExprNode* CasCoefListGet(const ExprNode* list, const ExprNode* power);
// A copy of the highest power, or null for an empty list.
ExprNode* CasCoefListFirstPower(const ExprNode* list);
// A copy of the first coefficient, or the integer 0 for an empty list.
ExprNode* CasCoefListFirstCoef(const ExprNode* list);
// Replaces the first coefficient by value (consumed); returns the list.
ExprNode* CasCoefListSetFirstCoef(ExprNode* list, ExprNode* value);
// Sets the coefficient of power to value (both consumed), keeping the order
// and dropping the pair when value is zero; returns the list.
ExprNode* CasCoefListSet(ExprNode* list, ExprNode* power, ExprNode* value);
// Adds value to the coefficient of power (both consumed); returns the list.
ExprNode* CasCoefListAdd(ExprNode* list, ExprNode* power, ExprNode* value);
// The product of two lists; consumes both.
ExprNode* CasCoefListMul(ExprNode* a, ExprNode* b);
// Some pair other than the last has a power that is not an integer leaf.
bool CasCoefListHasFractionalPower(const ExprNode* list);
