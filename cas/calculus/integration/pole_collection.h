// What makes a function undefined or a periodic solution repeat: the poles of
// tangents, the boundaries of piecewise definitions, and the instances of a
// general solution inside a range.
#pragma once

struct ExprNode;

// accumulator times cos(a) for every tangent node tan(a) of e (borrowed);
// consumes and returns the accumulator.
ExprNode* CasCollectTanPoles(const ExprNode* e, ExprNode* accumulator);
// accumulator times (left - right) for every relation that conditions a
// piecewise node of e (borrowed); consumes and returns the accumulator.
ExprNode* CasCollectPiecewiseBounds(const ExprNode* e, ExprNode* accumulator);
// The instances of value (borrowed, holding the integer parameter constn)
// whose parameter makes the value fall between lo and hi, as decimals in
// increasing parameter order: the first, at most count further ones (100
// when count is 0: more than that gives the error node 1) and the last; *exact (consumed) is replaced by the list
// of the matching exact instances in the same order. The error node 1 when
// the parameter cannot be solved for (the value is not of the form a + b*n
// with b non-zero).
ExprNode* CasEnumeratePeriodicRoots(const ExprNode* value, const ExprNode* lo, const ExprNode* hi,
                                    ExprNode** exact, int count);
