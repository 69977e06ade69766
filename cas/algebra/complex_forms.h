// Complex forms: rectangular values a + b·i, polar and trigonometric forms,
// real and imaginary parts of expressions, and the reality tests.
//
// A rectangular value is a complex number leaf (op 6) when both parts are
// numbers, else the pair node (op 118: real part, imaginary part); any other
// tree stands for itself as a value with imaginary part 0. Pair nodes live
// only inside a rewrite: CasPairToExpression turns them back.
#pragma once

struct ExprNode;

// --- The commands (evaluator handlers; the command node consumed) ---

ExprNode* CasCExpand(ExprNode* node);     // cExpand (op 81)
ExprNode* CasRe(ExprNode* node);          // re (op 171)
ExprNode* CasIm(ExprNode* node);          // im (op 172)
ExprNode* CasCompToPol(ExprNode* node);   // compToPol (op 169)
ExprNode* CasCompToTrig(ExprNode* node);  // compToTrig (op 170)

// --- Rectangular rewriting (each consumes its trees) ---

// re alone when im is zero; a decimal part makes the other numeric part
// decimal; two numbers give a complex number, anything else a pair node.
ExprNode* CasMakeRectangular(ExprNode* re, ExprNode* im);
// The tree rewritten bottom-up, every node by CasComplexExpandNode.
ExprNode* CasComplexExpandTree(ExprNode* t);
// One node whose arguments are already rectangular, by the rectangular rule
// of its op; nodes of other ops come back unchanged.
ExprNode* CasComplexExpandNode(ExprNode* node);
// base^exponent of rectangular values.
ExprNode* CasRectPower(ExprNode* base, ExprNode* exponent);
// arg of a rectangular value; arg 0 is Undefined (201).
ExprNode* CasRectArg(ExprNode* z);
// The angle of the point (re, im); 201 at the origin and for an unsigned infinity.
ExprNode* CasArgOfPair(ExprNode* re, ExprNode* im);
// Pair nodes anywhere in t become re + i·im (i·im alone for an integer-0
// real part, re alone for an integer-0 imaginary part); the Value form
// evaluates the result again.
ExprNode* CasPairToExpression(ExprNode* t);
ExprNode* CasPairToValue(ExprNode* t);
// cExpand's rewrite of an evaluated tree with non-real results allowed for
// the duration: rectangular form, then back to an expression.
ExprNode* CasRectangularExpression(ExprNode* t);
// t (consumed) as real part + i·imaginary part, both free of i: the pair the
// rewrite leaves becomes its real part alone when the imaginary part
// evaluates and expands to 0. Used by the commands that need roots of
// complex constants in that shape.
ExprNode* CasRectangularForm(ExprNode* t);

// --- Real and imaginary parts of an expression (consumed) ---

// An equation gives the equation of the parts; a not-equal stays while
// non-real results are not allowed (the imaginary part 0 = 0); any other
// relation, a list, a matrix or a verdict gives 43.
ExprNode* CasReExpr(ExprNode* t);
ExprNode* CasImExpr(ExprNode* t);

// --- Reality ---

// 0 real, 1 non-real, 2 undecided; mode 1 decides numbers numerically. t is not consumed.
int CasRealityClass(const ExprNode* t, int mode);
bool CasIsRealAtom(const ExprNode* t);
bool CasIsRealForAbs(const ExprNode* t);
bool CasIsRealTerm(const ExprNode* t);
bool CasIsRealFunctionSum(const ExprNode* t);
// Whether t may take a non-real value: a complex number or pair occurs, or
// non-real results are allowed and its reality class is not 0.
bool CasMayBeComplex(const ExprNode* t);
