// The solve command: its argument forms, the conditions written after "|",
// and the accepting, postponing and dropping of the parts of a result.
#pragma once

struct ExprNode;

// The handler of op 66 (node consumed).
ExprNode* CasSolve(ExprNode* node);
// The driver (node consumed). On entry a non-zero *unsolved allows the
// numeric retries (the solve command passes 1, judge 0); on return it is 1
// when some part could not be solved.
ExprNode* CasSolveCommand(ExprNode* node, int* unsolved);
// A solve node of exactly two arguments (consumed) solved by the kind of its
// first argument.
ExprNode* CasSolveByKind(ExprNode* node, int* unsolved);
