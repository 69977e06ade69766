// The factorial sign, nCr and nPr, and the gamma function.
#pragma once

struct ExprNode;
struct BigInt;

// Largest argument of the exact factorial (its value fills the big integer's
// 254 bytes) and the first one the decimal factorial refuses.
constexpr int kCasExactFactorialMax = 298;
constexpr int kCasDecimalFactorialEnd = 450;

// --- Command handlers (each takes the command node and returns the result) ---

// x! (op 33): exact for 0 to 298; 299 to 449 in decimals while the engine
// evaluates approximately; a negative integer gives error 16; anything that
// is not an integer stays unevaluated.
ExprNode* CasFactorial(ExprNode* node);
// nCr(n, r) = n!/(r!·(n-r)!) and nPr(n, r) = n!/(n-r)! through the factorial
// (ops 104, 105); assist mode keeps the quotient as written.
ExprNode* CasNCr(ExprNode* node);
ExprNode* CasNPr(ExprNode* node);
// gamma (op 243): exact at integers, halves and other fractions (shift and
// reflection), the Lanczos sum while the engine evaluates approximately;
// unevaluated otherwise.
ExprNode* CasGamma(ExprNode* node);

// --- Services of gamma ---

// n!! (n from -1 up, consumed): the product of the positive integers of n's
// parity up to n; 1 for 0 and -1.
ExprNode* CasDoubleFactorial(ExprNode* n);
// The exact product of two rationals (integer or fraction leaves, consumed),
// reduced; a big-integer overflow gives error node 15.
ExprNode* CasMulRationals(ExprNode* a, ExprNode* b);
