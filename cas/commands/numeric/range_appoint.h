// rangeAppoint (op 214): the values of a list, or the solutions v = value of
// a solve result, that lie between two bounds, sorted. Periodic families
// (values holding constn) and values that cannot be compared with the bounds
// are kept unchanged after the sorted values.
#pragma once

struct ExprNode;

constexpr int kOpRangeAppoint = 214;

// rangeAppoint(values, a, b) (consumed): the result list, or an error node:
// 43 for refused kinds and bounds, 18 when nothing is left, 45 for another
// argument count, 4 when a family would list more than 99 members, or the
// error of solving a family at a bound. The with operator and the integrator
// call it directly with a node they build.
ExprNode* CasRangeAppoint(ExprNode* node);

// The integers k between the solutions for k of a family at the two bounds
// (both borrowed, each a one-element list k = value): the list of them in
// ascending order, the integer 0 when the solutions cannot be compared, null
// when there would be more than 99; an empty list for any other form.
ExprNode* CasRangeAppointFamilyRange(const ExprNode* r1, const ExprNode* r2);
