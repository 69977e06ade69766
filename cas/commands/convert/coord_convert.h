// toRect, toPol, toCyl and toSph: two- and three-element vectors between
// rectangular, polar, cylindrical and spherical form, angles in the current
// angle unit written with the angle operator ∠.
#pragma once

struct ExprNode;

// --- Handlers (each takes its command node; an optional second argument k
// picks one component of the result) ---

ExprNode* CasToRect(ExprNode* node);  // op 194
ExprNode* CasToPol(ExprNode* node);   // op 193
ExprNode* CasToCyl(ExprNode* node);   // op 192
ExprNode* CasToSph(ExprNode* node);   // op 195

// What the component readers answer.
enum CasVecCode : int { kVecDone = 0, kVecRefused = 1, kVecNotReal = 2 };

// Brings [a, b] ([r, ∠θ] or rectangular) to rectangular x, y in place.
int CasVecToRect2(ExprNode** a, ExprNode** b);
// Brings [a, b, c] (spherical, cylindrical or rectangular) to x, y, z in place.
int CasVecToRect3(ExprNode** a, ExprNode** b, ExprNode** c);
// The angle of the point (x, y) in the current unit (both consumed): above
// -180 and up to 180 degrees for numbers; const(k) for the origin.
ExprNode* CasPlaneAngle(ExprNode* x, ExprNode* y);
// The vector of error nodes (16 with complex results allowed, else 17) of the
// input's shape, or that node alone when a component was picked.
ExprNode* CasCoordErrorVector(bool picked, int count, bool row);
