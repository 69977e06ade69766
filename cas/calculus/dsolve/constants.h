// The arbitrary real constants const(n) of general solutions, the counter that
// numbers them, and the guard that keeps the arctangent's argument as built
// while the equation solver collects its solutions.
#pragma once

struct ExprNode;

// The counter: const(counter) is the next constant to use. Reset to 1 before
// every calculation.
int CasConstCounterGet();
void CasConstCounterSet(int value);

// const(n) (op 97, evaluated): error node 16 for a negative n, const(n - 256)
// above 256, else const(n).
ExprNode* CasMakeConstN(int n);
// CasMakeConstN of the counter (the counter does not move).
ExprNode* CasMakeConstCurrent();

// While set, the arctangent does not simplify its argument.
bool CasSolverArctanGuard();
void CasSetSolverArctanGuard();
void CasClearSolverArctanGuard();

// The next constant, const(counter + 1) (the counter does not move); error
// node 16 when that number is negative in 16 bits.
ExprNode* CasMakeConstNext();
