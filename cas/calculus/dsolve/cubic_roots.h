// The roots of a cubic completed from its coefficients.
#pragma once

struct ExprNode;

// The solution list of a cubic (approximated solutions, consumed) completed
// from the polynomial's coefficients; poly and var are borrowed. Until the
// cubic formula of the differential-equation solver lands, the list comes
// back as it is.
ExprNode* CasCubicRoots(ExprNode* solutions, const ExprNode* poly, const ExprNode* var);
