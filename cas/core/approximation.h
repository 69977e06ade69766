// Approximation: decimals of trees and fractions of decimals.
#pragma once

struct ExprNode;

// A decimal leaf (consumed) as a fraction when it is close to one, else the leaf.
ExprNode* CasDecimalToFraction(ExprNode* leaf);
// The tree approximated (consumed).
ExprNode* CasApprox(ExprNode* t);
// Decimals of the input made ready for assist-mode evaluation (consumed).
ExprNode* CasPrepareDecimalInput(ExprNode* t);
