// eigVl and eigVc: eigenvalues of a square matrix of numbers as a list of
// decimals, sorted descending, and the matching unit eigenvectors as the
// columns of a matrix. Up to 6×6 the values come from the exact
// characteristic polynomial and the equation solver, with a repair for
// repeated roots; from 7×7, or when the exact way fails, from the numeric
// method of eigen_numeric.h. The matrix functions and powers use the
// eigenvalue and eigenvector routines too.
#pragma once

#include <vector>

#include "cas/commands/matrix/eigen_numeric.h"

struct ExprNode;

// Handlers of eigVl (op 160) and eigVc (op 161); each takes its node.
ExprNode* CasEigVl(ExprNode* node);
ExprNode* CasEigVc(ExprNode* node);

// The sorted eigenvalue list of matrix (consumed) of n rows, or an error node:
// 43 not a matrix or an entry that is not a constant, 9 not square, 17 a
// non-real value while non-real results are not allowed, or the solver's error.
ExprNode* CasEigenvalues(ExprNode* matrix, int n);
// The same by the numeric method alone (the matrix approximated first).
ExprNode* CasNumericEigenvalues(ExprNode* matrix, int n);

// The matrix whose columns are eigenvectors of matrix for the eigenvalues in
// order (both consumed): unit length unless raw is set. A repeated eigenvalue
// with two or more free components gets a different vector each time.
ExprNode* CasEigenvectors(ExprNode* matrix, ExprNode* eigenvalues, int raw);

// A non-zero solution of B·x = 0 for a square grid B that is singular within
// the tolerance kind (1: 1E-6, 2: 1E-10, relative to B's largest entry).
// runCounter is shared by the calls of one eigenvector run (unit vectors for a
// vanishing B); repeat counts the repetitions of the eigenvalue; freeCount
// carries the number of free components from the previous call to the next.
std::vector<CasCx> CasNullSpaceVector(const CasCxGrid& b, int* runCounter, int kind, int repeat, int* freeCount);

// The list (consumed) approximated, near-integers and near-real values cleaned.
ExprNode* CasSnapEigenvalues(ExprNode* list);
// The list (consumed) in descending order: reals by value, complex numbers by
// real part then imaginary part, a real before a complex number of equal real part.
ExprNode* CasSortEigenvalues(ExprNode* list);
// Each solution x = v of the polynomial e in x (all borrowed but solutions,
// which is consumed) listed once more for every successive derivative of e
// that vanishes at v: kind 1 below 1E-10, 2 below 1E-18, 3 below 1E-6.
ExprNode* CasCheckRootMultiplicity(ExprNode* solutions, const ExprNode* e, const ExprNode* x, int kind);
