// Expressions dropped or pasted onto the differential-equation graph: the
// derivatives of a dropped equation rewritten into plain names, and the
// equation or system classified into the graph's kinds (1 a first-order
// equation, 2 the phase-plane system, 0 a system of order n in y1 ... yn) and
// solved for its highest derivative.
#pragma once

#include <cstdint>

#include "cas/applayer/heap_tree.h"

struct ExprNode;

// The most equations a drop sets.
constexpr int32_t kDiffEqDropMaxEquations = 10;

// "d" (when marked), the name of v and the digit 1 + k: dy2 stands for y',
// y2 for the second variable of the first-order system. A name longer than
// eight characters ends the calculation with error 39.
ExprNode* DiffEqDerivativeName(const ExprNode* v, int32_t k, bool marked);
// The right side of an equation v' = f whose variable is name; else null.
const ExprNode* DiffEqFindDerivativeEquation(const ExprNode* equation, const char* name);
// Every first to third derivative of a name replaced by its marked name (the
// names held in use); *order rises to the highest order found and *holder
// keeps that derivative's variable. Walks under the engine's depth budget.
ExprNode* DiffEqReplaceDerivatives(ExprNode* tree, int32_t* order, ExprNode** holder);
// The rewritten right sides of a dropped equation or system, with *kind; -1
// (and the tree as it came) when it is neither. Consumes tree.
ExprNode* DiffEqClassifyEquation(ExprNode* tree, int32_t* kind);
// DiffEqClassifyEquation under the engine's guarded frame, with x and y held
// symbolic; an engine error gives its error tree and kind -1. Consumes tree.
CasHeapTree* DiffEqClassifyEquations(CasHeapTree* tree, int32_t* kind);
