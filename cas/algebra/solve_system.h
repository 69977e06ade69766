// Systems of equations in the solve command.
#pragma once

struct ExprNode;

// solve({equations}, {variables}) (node consumed): a list of solutions, each a
// list of equations. Until systems are solved the equation list comes back
// with *unsolved set.
ExprNode* CasSolveSystem(ExprNode* node, int* unsolved);
