// The step-by-step commands: select marks a part of an expression, move
// carries the selected term to the other side of an equation or to the other
// end of its sum or product, insert applies one operation to both sides,
// cursor holds a position and completeSqr writes a quadratic as a completed
// square. In Assist mode the results keep their operations as written.
#pragma once

struct ExprNode;

// select (op 180): its one argument; 45 for any other count (node consumed).
ExprNode* CasSelect(ExprNode* node);
// cursor (op 216): its first argument, the integer 0 when it has none.
ExprNode* CasCursor(ExprNode* node);
// move (op 215): move(expression, n), n one of -2, -1, 1, 2: ±2 carries the
// selected term across the relation (2 from left to right), ±1 to the end
// (1) or the front (-1) of its sum or product. Not simplified.
ExprNode* CasMove(ExprNode* node);
// insert (op 217): insert(expression, k, x) with k 0 add, 1 subtract,
// 2 multiply, 3 divide, 4 power; a relation takes it on both sides.
ExprNode* CasInsert(ExprNode* node);
// completeSqr (op 218): completeSqr(expression, name). flag 1 is the
// evaluator's; with 0 a refused argument gives the expression back and the
// copy is expanded before it is examined.
ExprNode* CasCompleteSqr(ExprNode* node, int flag);

// Every select node replaced by its argument, nested ones too (consumed).
ExprNode* CasStripSelections(ExprNode* t);
// Differences, quotients, negations, reciprocals and complex numbers as sums,
// products and powers, bottom-up, sums and products flattened (consumed).
ExprNode* CasMoveNormalize(ExprNode* t);
// The first select node of t, searching the arguments of each node before
// descending into them, with its parent; false when there is none.
bool CasFindSelection(ExprNode* t, ExprNode** selected, ExprNode** parent);
// The op that undoes op: product and quotient, sum and difference (and negation).
int CasInverseOpOf(int op);
// The negation of a term, kept as written where it can be (consumed):
// numbers negated, a product's leading -1 dropped or its leading number
// negated, a negation node's argument; anything else in a negation node.
ExprNode* CasMoveNegateTerm(ExprNode* t);
// Kinds these commands refuse as arguments: relations, strings, lists,
// matrices, truth values, logic operators and the error nodes 18 and 241,
// anywhere in t.
bool CasIsRefusedCommandArg(const ExprNode* t);
// The same, but a relation is accepted as the whole target (not inside a side).
bool CasIsRefusedInsertTarget(const ExprNode* t);
