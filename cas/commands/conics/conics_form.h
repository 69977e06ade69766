// conicsForm: the coefficients, class and standard form of a second-degree
// curve in x and y, its graphing equations, and the tan-to-sin/cos rewriting.
#pragma once

struct ExprNode;

// conicsForm(equation or expression, number) (op 168; consumed).
ExprNode* CasConicsForm(ExprNode* node);
// conicsForm(list of six coefficients, form + 17, X, Y): the equations by
// which the curve is drawn, in the parameter t (consumed).
ExprNode* CasConicsGraphForm(ExprNode* node);
// Replaces the first tan(u) met depth first by sin(u)/cos(u); true when it did.
bool CasReplaceFirstTan(ExprNode** tree);
