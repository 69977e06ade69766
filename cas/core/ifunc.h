// iFunc (op 235): the integer commands behind one selector (iMod, iGcd,
// iLcm, isPrime, randNorm, randBin, ncrln), threaded over list arguments,
// and the two statistics kernels it reaches through hooks that the
// statistics engine installs (none installed: the kernel answers 16).
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

struct ExprNode;

// The handler (node consumed): iFunc(selector, {arguments}).
ExprNode* CasIFunc(ExprNode* node);
// One element's computation once no argument is a list: args (consumed) is
// the list node of the arguments. Returns the value, an error node, or the
// iFunc node unevaluated when an argument is symbolic.
ExprNode* CasIFuncCompute(int selector, ExprNode* args);
// 0 for a count that is an integer leaf from 1 to 999, 43 for no integer
// leaf, 16 outside the range. Not consumed.
int CasBadCount(const ExprNode* count);

// x = the inverse normal distribution at a left-tail area with deviation
// sigma and mean mu; returns the kernel's code (0 when it succeeded).
using CasInvNormKernel = uint16_t (*)(const DecimalNumber& area, const DecimalNumber& sigma,
                                      const DecimalNumber& mu, DecimalNumber* x);
// The natural logarithm of n choose k for non-negative integral n and k;
// *code gets the kernel's code.
using CasLnBinomialKernel = DecimalNumber (*)(const DecimalNumber& n, const DecimalNumber& k, int* code);
void CasSetInvNormKernel(CasInvNormKernel kernel);  // null removes it
void CasSetLnBinomialKernel(CasLnBinomialKernel kernel);
uint16_t CasInvNorm(const DecimalNumber& area, const DecimalNumber& sigma, const DecimalNumber& mu, DecimalNumber* x);
DecimalNumber CasLnBinomial(const DecimalNumber& n, const DecimalNumber& k, int* code);
