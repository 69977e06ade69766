// The evaluator: a tree's value by dispatching each node on its op, with the
// hooks, the argument-context flags, re-evaluation after substitution and the
// resolution of "apply" commands.
#pragma once

struct ExprNode;

// Evaluates a tree (consumed); null gives null.
ExprNode* CasEval(ExprNode* node);
// Evaluates one node whose arguments are taken as evaluated (consumed).
ExprNode* CasEvalDispatch(ExprNode* node);
// op(t) given straight to its handler; t is not evaluated again (consumed).
ExprNode* CasMakeUnaryEval(int op, ExprNode* t);

using CasEvalFn = ExprNode* (*)(ExprNode* arg);
using CasEvalFn2 = ExprNode* (*)(ExprNode* arg, ExprNode* extra);
// Every argument becomes fn(argument), first to last; the first result that
// holds a hard error code replaces the whole node (a copy of it).
void CasMapArgs(ExprNode** node, CasEvalFn fn);
// Without the error rule; held values (op 89) are skipped.
void CasMapArgsSkipHeld(ExprNode* node, CasEvalFn fn);
// fn(argument, extra); the Copy form hands each call a copy and frees extra.
void CasMapArgsWith(ExprNode* node, ExprNode* extra, CasEvalFn2 fn);
void CasMapArgsWithCopy(ExprNode* node, ExprNode* extra, CasEvalFn2 fn);
// CasMapArgs with fn applied to the arguments of each argument.
void CasMapArgsDeep(ExprNode** node, CasEvalFn fn);

// Re-dispatches the paths from nodes marked changed to the root; true when anything changed.
bool CasReevalMarked(ExprNode** node);
ExprNode* CasReevalMarkedChecked(ExprNode* node);
// Bottom-up, every sum, product, negation, subtraction, division and relation
// is built again by the front end's builders (a rewritten function body reads
// as if it had been parsed), error nodes left alone; then errors among the
// arguments are propagated (consumed).
ExprNode* CasRebuildTree(ExprNode* node);
// Bottom-up, negations, subtractions and divisions go through CasEvalDispatch; nothing else is evaluated.
ExprNode* CasCanonicalizeMinus(ExprNode* node);

// Resolves the "apply" commands of a command text; *isRelation tells whether
// the result is a relation or a logic op.
ExprNode* CasResolveApply(ExprNode* tree, bool* isRelation);
// Evaluates one "apply" node (raises 45 unless it has one argument).
ExprNode* CasEvalApplyArg(ExprNode* apply);

// The hooks: the pre-evaluation hook sees each node before its arguments,
// the dispatch hook each node before its handler; a non-null answer is the result.
using CasEvalHook = ExprNode* (*)(ExprNode* node);
void CasSetEvalHook(CasEvalHook hook);
CasEvalHook CasGetEvalHook();
void CasSetDispatchHook(CasEvalHook hook);
CasEvalHook CasGetDispatchHook();
void CasClearEvalHooks();

// The argument-context flags by name.
bool CasInLogContext();
void CasClearLogContext();
bool CasInSolveContext();
void CasSetSolveContext();
void CasClearSolveContext();
bool CasInSecondSolveContext();
void CasClearSecondSolveContext();
bool CasInSumContext();
void CasClearSumContext();
bool CasInConditionContext();
void CasClearConditionContext();

// The handler of an op (null: the node comes back with its arguments evaluated).
using CasHandler = ExprNode* (*)(ExprNode* node, int arg);
CasHandler CasHandlerOf(int op);
