// Logic: not, and, or, xor and nand over conditions, the truth-value
// identities, the judge command that decides one condition, and the normal
// forms that merge relations over the same quantity into intervals.
#pragma once

struct ExprNode;

// The evaluator's handler of ops 75 to 78 (node consumed).
ExprNode* CasLogic(ExprNode* node);
// The judge command (op 202): true, false or Undefined, or an error.
ExprNode* CasJudge(ExprNode* node);
// Judge's decision before the handler reduces it to a verdict (e consumed):
// a relation, a list of answers, a truth value or a verdict node.
ExprNode* CasJudgeValue(ExprNode* e);

// The negation of a condition (consumed).
ExprNode* CasNegateCondition(ExprNode* c);
// Operands consumed, left one first.
ExprNode* CasLogicNot(ExprNode* c);
ExprNode* CasLogicAnd(ExprNode* a, ExprNode* b);
ExprNode* CasLogicOr(ExprNode* a, ExprNode* b);
ExprNode* CasLogicXor(ExprNode* a, ExprNode* b);
ExprNode* CasLogicNand(ExprNode* a, ExprNode* b);
// The solver's and/or of solution conditions: oriented instead of judged.
ExprNode* CasSolutionAnd(ExprNode* a, ExprNode* b);
ExprNode* CasSolutionOr(ExprNode* a, ExprNode* b);
// The form the logic operations work on: c judged (on a copy), chains split,
// relations in normal form (c consumed).
ExprNode* CasPrepareCondition(ExprNode* c);
// An operand of a logic node, before it is judged: inside every logic node
// an and of two inequalities of one direction whose inner terms are equal
// (x < y and y < z) is evaluated again, so that a value built or stored
// without evaluation meets the interval merging (operand consumed).
ExprNode* CasPrepareLogicOperands(ExprNode* operand);
// Flags, inside the logic nodes of t, the ands that CasPrepareLogicOperands
// evaluates again; true when one was flagged.
bool CasRecheckChainedAnd(ExprNode* t);

// Truth values: TRUE or verdict 246; FALSE or verdict 247.
bool CasIsTrueValue(const ExprNode* t);
bool CasIsFalseValue(const ExprNode* t);
ExprNode* CasTrueVerdict();
ExprNode* CasFalseVerdictNode();

// --- Relation normal form and interval merging ---

// L R B as (variable part) R (constant part), the sign made positive (consumed).
ExprNode* CasRelationNormalForm(ExprNode* relation);
// Solver conditions oriented: equal sides decided, chains split, a name on the left (consumed).
ExprNode* CasOrientRelation(ExprNode* c);
// True when two relations state the same condition (nothing consumed).
bool CasRelationsEquivalent(const ExprNode* a, const ExprNode* b);
// Two relations (consumed) combined: a relation, a truth verdict, or the and/or node of both.
ExprNode* CasAndRelations(ExprNode* a, ExprNode* b);
ExprNode* CasOrRelations(ExprNode* a, ExprNode* b);
// Outcome codes: 0 not combinable, 1 decided (false for and, true for or),
// 2 and 4 one side implied, 3 equivalent, 5 a new relation. Nothing consumed.
ExprNode* CasAndPair(const ExprNode* a, const ExprNode* b, int* outcome);
ExprNode* CasOrPair(const ExprNode* a, const ExprNode* b, int* outcome);
// Merges the relations of a bucket list in place; 1 when a verdict decided
// the whole (the list then holds only that verdict).
int CasMergeAndList(ExprNode* bucket);
int CasMergeOrList(ExprNode* bucket);
// Adds a relation to a bucket: inequalities before equations and not-equals,
// each group in order of arrival.
void CasInsertRelation(ExprNode* bucket, ExprNode* relation);

// True when a and b are equal or equivalent conditions (nothing consumed).
bool CasConditionsEquivalent(const ExprNode* a, const ExprNode* b);
// Chained inequalities split into ands (consumed).
ExprNode* CasSplitChainedInequality(ExprNode* c);
// Every relation inside c brought to normal form (consumed).
ExprNode* CasNormalizeRelations(ExprNode* c);

// Distributions of conditions nested under way, for the state the calculation memo keys
// its answers by.
int CasConditionDistributionNesting();
