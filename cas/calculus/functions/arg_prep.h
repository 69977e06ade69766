// Command argument preparation: every handler first refuses arguments of the
// wrong kind, lets an error argument through as its result, and applies
// itself element by element over lists, matrices and (for some commands)
// relations. Also the small sign and relation predicates the handlers share.
//
// A preparation takes the address of the handler's node variable. It answers
// true when the variable holds the final result (the handler returns it at
// once); false leaves the node to the handler, touched at most by the copying
// of its argument's numeric flag.
#pragma once

struct ExprNode;

// --- One-argument commands ---

// Strings and truth values give 43, an error argument is the result, a logic
// operator gives 43, a list or matrix maps the command over its elements.
bool CasCheckUnaryArg(ExprNode** node);
// Maps over both sides of =; any other relation gives 43.
bool CasCheckUnaryArgEq(ExprNode** node);
// Maps over both sides of = and not-equal; <, >, <=, >= give 43.
bool CasCheckUnaryArgRel(ExprNode** node);
// f(f⁻¹(x)) is x at once (inverseOp is the op of the argument that undoes
// the command); else CasCheckUnaryArgEq, or CasCheckUnaryArgRel for the Rel form.
bool CasCheckUnaryArgInverse(ExprNode** node, int inverseOp);
bool CasCheckUnaryArgInverseRel(ExprNode** node, int inverseOp);
// A relation, or a no-solution or identity result, gives 43.
bool CasCheckUnaryArgNoRel(ExprNode** node);
// Maps over both sides of any relation.
bool CasCheckUnaryArgAnyRel(ExprNode** node);
// getLeft and getRight: a string gives 2, "not" 43; relations stay.
bool CasCheckUnaryArgSide(ExprNode** node);
// expand: a string gives 2; lists, matrices and every relation map.
bool CasCheckExpandArg(ExprNode** node);

// --- Commands of several arguments ---

// The common test of sums, products, powers and most commands: a string
// argument gives 43; a logic operator or truth value anywhere gives 2 unless
// the tree holds a piecewise; an error argument makes the result an error node.
bool CasCheckArithArgs(ExprNode** node);
// CasCheckArithArgs, then a no-solution or identity result becomes 43.
bool CasCheckCalculusArgs(ExprNode** node);
// Error arguments passed on, a no-solution or identity result becoming 43.
bool CasCheckPropagatedArgs(ExprNode** node);
bool CasRefuseNoSolutionArg(ExprNode** node);
// A calculus or bound-variable command below the node keeps it unevaluated (flagged evaluated).
bool CasHoldNestedCalculus(ExprNode** node);
// Two-argument commands: strings, logic operators and truth values give 2,
// error arguments pass, lists map, matrices go to the matrix arithmetic, and
// a relation on a refused side gives 43.
bool CasCheckBinaryArgs(ExprNode** node, bool refuseLeft, bool refuseRight);
// A relation (or no-solution or identity result) on either side gives 43.
bool CasCheckBinaryArgsNoRel(ExprNode** node);
// An equation on either side maps the command over it.
bool CasCheckBinaryArgsEq(ExprNode** node);

// --- Mapping (each consumes the node and returns the result) ---

// The node's op applied to every argument of its first argument (a list or a
// relation), in place; further arguments of the node are dropped; empty gives 43.
ExprNode* CasMapOverList(ExprNode* node);
// The node's op applied to every entry of its matrix argument, into a new
// matrix; polar-angle entries are first made rectangular; no rows gives 43.
ExprNode* CasMapOverMatrix(ExprNode* node);
// A two-argument node applied element by element where one or both arguments
// have containerOp: unequal counts give 9, an empty container 43.
ExprNode* CasMapBinary(ExprNode* node, int containerOp);
// A command of any number of arguments applied element by element over its
// list arguments (three or more: unequal lengths or no list give 9).
ExprNode* CasMapArgsOverLists(ExprNode* node, int listOp);
// The n-ary sum and product (and the power) threaded over the arguments of
// containerOp (lists or equations); no arguments give 16.
ExprNode* CasThreadOverContainers(ExprNode* node, int containerOp);

// --- Shared predicates and small rewrites ---

// A truth value occurs: TRUE, FALSE, or an error node carrying 246 or 247.
bool CasContainsBoolOrError(const ExprNode* t);
// The expression reads as negative (the sign a printed result would show).
bool CasHasNegativeSign(const ExprNode* t);
bool CasAllTermsNegative(const ExprNode* sum);
// -1 times the negated expression, for an integer, fraction, product or sum
// that reads as negative (the product built without simplification); anything else unchanged.
ExprNode* CasPullOutMinusOne(ExprNode* t);
// Removes a factor i: 0+bi becomes b, an infinity of direction 0+bi the
// infinity of sign b, a product led by 0+bi gets b as that factor.
bool CasDivideOutI(ExprNode** node);
// The op of the first argument that is <, >, <= or >=, else 0.
int CasFirstInequalityArgOp(const ExprNode* node);
// < and > exchanged, <= and >= exchanged, any other op unchanged.
int CasFlipInequalityOp(int op);
// -1 for < and <=, 1 for > and >=, 0 otherwise.
int CasInequalityDirection(const ExprNode* node);
// The arguments carrying the numeric flag go into *numeric (a node of the
// same op), the others into the returned node; when the sign of the numeric
// part is not known they all stay in the result and *numeric is empty.
ExprNode* CasSplitNumericArgs(ExprNode* node, ExprNode** numeric);
using CasRelationCombine = ExprNode* (*)(ExprNode* a, ExprNode* b);
// Folds the relation arguments of a sum or product left to right with
// combine into *relation and collects the others in *rest. False (everything
// freed, the node included) when there is no relation, a fold is no longer a
// relation, or an argument is an infinity.
bool CasSplitRelationArgs(ExprNode* node, ExprNode** relation, ExprNode** rest, CasRelationCombine combine);
