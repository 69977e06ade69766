// Numeric comparison and relation tests: the sign class of an expression.
#pragma once

struct ExprNode;

// 1 known positive, 2 known negative, 0 zero, 3 not known.
int CasSignOf(const ExprNode* t);
// Against 1: 0 equal, 1 greater, 2 less, 3 not comparable.
int CasCompareWithOne(const ExprNode* t);
