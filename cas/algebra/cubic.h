// The cubic formula: a cubic in one kernel split into linear factors.
#pragma once

struct ExprNode;

// Modes of CasCubicFactors: 0 keeps the three roots as computed; 1 replaces a
// root whose numeric imaginary part is 0 by its real part; 2 does the same
// and drops the roots whose numeric imaginary part is not 0.
enum : int { kCubicKeepAll = 0, kCubicRealParts = 1, kCubicRealOnly = 2 };

// The cubic c (consumed, degree 3 in the kernel x) as the product node (op 12,
// not simplified) of x − r for its roots r; when the cube-root term vanishes,
// whatever CasCubicFactorsDepressed answers.
ExprNode* CasCubicFactors(ExprNode* c, const ExprNode* x, int mode);
// The branch for a vanishing cube-root term of x³ + s·x² + p·x + q (s and q
// consumed): the auxiliary equation 8·t³ − (−s/3)³ − q = 0 solved in a fresh
// name, then the three roots from its first solution. An error or an empty
// list from the auxiliary solve comes back as it is.
ExprNode* CasCubicFactorsDepressed(ExprNode* s, ExprNode* q, const ExprNode* x);
