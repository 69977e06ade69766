// rangeAppoint (op 214): the values of a list, or the solutions v = value of
// a solve result, that lie between two bounds, sorted. Periodic families
// (values holding constn) and values that cannot be compared with the bounds
// are kept unchanged after the sorted values until the family enumeration
// is built.
#pragma once

struct ExprNode;

constexpr int kOpRangeAppoint = 214;

// rangeAppoint(values, a, b) (consumed): the result list, or an error node:
// 43 for refused kinds and bounds, 18 when nothing is left, 45 for another
// argument count.
ExprNode* CasRangeAppoint(ExprNode* node);
