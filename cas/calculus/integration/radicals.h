// Integration of square-root radicals of linear and quadratic forms.
#pragma once

struct ExprNode;

// The integrated part of the integrand (consumed); what is left goes to
// *plain (no radical rule applied) and *radical (a radical rule's remainder).
ExprNode* CasIntegrateRadicals(ExprNode* integrand, const ExprNode* x, ExprNode** plain, ExprNode** radical);
