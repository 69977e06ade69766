// Linear factors beyond the rationals. Exactly: quadratics, binomials
// a·x^n + b and trinomials a·x^(2k) + b·x^k + c split into linear factors
// with square roots, n-th roots and roots of unity. Numerically: with the
// approximate-evaluation flag on, a one-name polynomial with decimal
// coefficients written as the product of x − r over its numeric roots.
//
// Modes: 0 plain square roots u^(1/2); 1 square roots with square factors
// taken out; 2 as 1 and real: binomials give only their real roots, and
// factors with names of unknown sign are gathered under one root.
//
// A factor list is a list node (op 7) of term lists in x; a constant factor
// a is the term list {{0, a}}. Trees are consumed unless marked borrowed.
#pragma once

struct ExprNode;

// Every factor of e (a product or a single factor) split into linear
// factors in the name x (borrowed); the product rebuilt and flattened.
ExprNode* CasLinearFactors(ExprNode* e, const ExprNode* x, int mode);
// The same split, the factors returned as a factor list of term lists in x
// (the solver reads the roots from them).
ExprNode* CasLinearFactorLists(ExprNode* e, const ExprNode* x, int mode);
// One factor: a power splits its base and raises the split to the exponent.
ExprNode* CasSplitFactorInVar(ExprNode* factor, const ExprNode* x, int mode);

// A term list split into a factor list; the list holding f alone when no
// rule applies.
ExprNode* CasSplitTermList(ExprNode* f, int mode);
// a·x^2 + b·x + c.
ExprNode* CasQuadraticFactors(ExprNode* f, int mode);
// a·x^2 + c given as a and c.
ExprNode* CasBinomialSquareFactors(ExprNode* a, ExprNode* c, int mode);
// a·x^n + b: one factor x − ρ per root ρ (only the real roots when real is
// set, so their product need not be the binomial), a appended when not 1.
ExprNode* CasBinomialRootFactors(ExprNode* f, bool real);
// a·x^(2k) + b·x^k + c split through y = x^k; null when f has not that shape.
ExprNode* CasTrinomialStep(ExprNode* f, int mode);
// The lowest power x^m (m > 0) of f divided out: f becomes the rest and the
// term list of x^m is returned (null when the lowest exponent is 0).
ExprNode* CasSplitOffPower(ExprNode** f);
// cos(k·π/n) + i·sin(k·π/n) for odd k from 1 to 2n − 1; real: {−1} for odd
// n, the empty list for even n.
ExprNode* CasRootsOfMinusOne(int n, bool real);

// Square roots that take even powers out of a factored radicand.
ExprNode* CasSqrtFactored(ExprNode* e);
// CasSqrtFactored, but with non-real results off the factors that hold a
// name of unknown sign are gathered under one root.
ExprNode* CasSqrtFactoredReal(ExprNode* e);
// A power: an even integer exponent halved, else ^(1/2).
ExprNode* CasSqrtPower(ExprNode* p);

// f over its numeric roots in the name x (borrowed), with the
// approximate-evaluation flag on; *done tells whether it succeeded (f comes
// back unchanged when not).
ExprNode* CasFactorByRoots(ExprNode* f, const ExprNode* x, bool* done);
// The d roots of f (borrowed) in x (borrowed) as a list; *found false when
// the numeric solver misses six or more of them.
ExprNode* CasRootsByNumeric(const ExprNode* f, const ExprNode* x, int degree, bool* found);
// The right sides of a solution list (consumed), conjugates repaired when
// repair is set.
ExprNode* CasRootsFromSolutions(ExprNode* solutions, bool repair);
// An odd count of complex roots (list consumed): the root farthest from
// every other root's conjugate replaced by its real part.
ExprNode* CasRepairConjugates(ExprNode* roots);
// How far z1 is from the conjugate of z2 (both borrowed): 0 for exact
// conjugates, null unless both are complex numbers and the distance is a
// decimal.
ExprNode* CasConjugateDistance(const ExprNode* z1, const ExprNode* z2);
