// Numeric values of constant trees and decimals of number leaves, which the
// core reaches for sign tests and conversions.
#pragma once

#include "numtext/decimal.h"

struct ExprNode;

// For a tree without names of at most 200 nodes: *out gets its approximate
// value (or its evaluated value when approximation leaves it unchanged) and the
// answer is true; otherwise false and *out is left null.
bool CasConstantToNumber(const ExprNode* x, ExprNode** out);
// The decimal of an integer or decimal leaf; false for any other node.
bool CasNodeToBcd(const ExprNode* leaf, DecimalNumber* out);
