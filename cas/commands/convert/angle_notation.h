// The degree and radian signs, the angle operator of vector notation, and
// degrees-minutes-seconds (dms, toDMS).
#pragma once

struct ExprNode;

// --- Handlers (each takes its command node and returns the result) ---

ExprNode* CasDegreeSign(ExprNode* node);             // x° (op 184): x read in degrees
ExprNode* CasRadianSign(ExprNode* node);             // xʳ (op 185): x read in radians
ExprNode* CasDegreeSignInExponent(ExprNode* node);   // op 186: x° inside e^(i·x°), to radians
ExprNode* CasRadianSignInExponent(ExprNode* node);   // op 187: xʳ there, unchanged
ExprNode* CasAngleOperator(ExprNode* node);          // ∠θ (op 188): stays, read by the conversions
ExprNode* CasDms(ExprNode* node);                    // dms(d[, m[, s]]) (op 189)
ExprNode* CasToDMS(ExprNode* node);                  // toDMS(x) (op 190)

// The unevaluated dms(d, m, s) of a real value, negated for negative values
// (v consumed); a value that is no number gives dms(v, 0, 0).
ExprNode* CasToDMSReal(ExprNode* v);
