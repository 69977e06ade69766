// Approximation: decimals of trees (approx and the numeric paths) and exact
// fractions of decimals (toFrac and the Standard setting's typed decimals).
#pragma once

#include "numtext/decimal.h"

struct ExprNode;

// Modes: 0 full, 1 on the handheld's own routines, 255 keeping pi, e and the
// calculus commands' bound parts symbolic.
enum : int { kCasApproxFull = 0, kCasApproxHandheld = 1, kCasApproxKeepSymbols = 255 };

// The approximated tree (consumed); *changed tells whether a number was converted or met.
ExprNode* CasApproxTree(ExprNode* t, bool* changed, int mode);
// Mode 0.
ExprNode* CasApprox(ExprNode* t);
// Mode 1, with the handheld's decimal routines selected for the duration.
ExprNode* CasApproxHandheld(ExprNode* t);
// The handler of approx (op 56): its evaluated argument approximated.
ExprNode* CasApproxCmd(ExprNode* node);
// The floor of the tree's approximate real value as a decimal (an error node passes).
ExprNode* CasApproxToNumber(ExprNode* t);
// Decimal leaves below 1E-6 in magnitude become the integer 0.
ExprNode* CasDecimalZeroToInt(ExprNode* t);
// The handler of toFrac (op 203): the evaluated argument with its decimals made fractions.
ExprNode* CasToFrac(ExprNode* node);
// Every decimal leaf made a fraction, not entering pi, e and finCalc nodes.
ExprNode* CasDecimalsToFractions(ExprNode* t);
// The same only inside sums, products and powers.
ExprNode* CasDecimalsToFractionsArith(ExprNode* t);
// A decimal leaf (consumed) as an exact integer or fraction: the nearest
// fraction of at most 15 digits that agrees in 15 significant digits, or the
// exact value of its digits when there is none or no approximator is installed.
ExprNode* CasDecimalToFraction(ExprNode* leaf);
// The exact value of x's digits and exponent (error node 15 for exponent 999).
ExprNode* CasDecimalExact(const DecimalNumber& x);
// The parsed input prepared by the Standard/Decimal setting (consumed).
ExprNode* CasPrepareDecimalInput(ExprNode* t);
// Mode 2 takes the Decimal setting as mode; 1 approximates keeping symbols
// (a judge node stays); 0 keeps a numeric result, else makes decimals fractions.
ExprNode* CasFinishByMode(ExprNode* t, int mode);

// The fraction approximator a higher layer installs: x becomes its integer
// part, *numerator / *denominator its fractional part; 0 on success.
using CasFractionApproximator = int (*)(DecimalNumber* x, DecimalNumber* numerator, DecimalNumber* denominator,
                                        int digits);
void CasSetFractionApproximator(CasFractionApproximator fn);
CasFractionApproximator CasGetFractionApproximator();
