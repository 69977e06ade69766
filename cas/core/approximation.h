// Approximation: decimals and fractions of numbers.
#pragma once

struct ExprNode;

// A decimal leaf (consumed) as a fraction when it is close to one, else the leaf.
ExprNode* CasDecimalToFraction(ExprNode* leaf);
