// Decimals that are zero within 1E-10 removed from a computed coefficient,
// so that a value such as 1.E-13 left by decimal arithmetic does not decide
// a sign or a case.
#pragma once

struct ExprNode;

// Such a decimal leaf becomes the integer 0, a complex number whose imaginary
// part is one its real part (itself cleaned), sums and products are cleaned
// term by term and factor by factor and simplified again (t consumed);
// *changed is set when anything was removed.
ExprNode* CasCleanDecimals(ExprNode* t, bool* changed);
