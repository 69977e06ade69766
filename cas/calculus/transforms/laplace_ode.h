// laplace(equation, t, y, s): a linear differential equation with constant
// coefficients in y(t) as an equation for "Lp", the transform of y.
#pragma once

struct ExprNode;

// Every term of E is y, y', y'' or y''' times a factor free of t, or free of y.
bool CasOdeIsLinear(const ExprNode* e, const ExprNode* y, const ExprNode* t);
bool CasOdeTermIsLinear(const ExprNode* term, const ExprNode* y, const ExprNode* t);
// The terms of *e without y, summed; 0 left in their place.
ExprNode* CasSplitForcingTerms(ExprNode** e, const ExprNode* y);
// The transformed equation with *ok 1, or a copy of e with *ok 0.
ExprNode* CasLaplaceOdeTransform(const ExprNode* e, const ExprNode* s, const ExprNode* y, const ExprNode* t, int* ok);
// s^n·Lp − Σ s^(n−1−i)·y^(i)(0), n from 0 to 3.
ExprNode* CasLaplaceDerivativeImage(int n, const ExprNode* y, const ExprNode* s);
