// Checks of the angle operators of vector notation.
#pragma once

struct ExprNode;

// Angle operators may stand only as the angle components of 2- and 3-element
// vectors ([r, ∠θ], [r, ∠θ, z], [ρ, ∠θ, ∠φ], as rows or columns). Anywhere
// else the whole tree is freed and error node 43 comes back; an error found
// below replaces the whole tree. t is consumed.
ExprNode* CasCheckAngleOperators(ExprNode* t);
