// Complex forms: rectangular pairs and their values.
#pragma once

struct ExprNode;

// The value of a rectangular pair (op 118: real part, imaginary part), consumed.
ExprNode* CasPairToValue(ExprNode* pair);

// Whether t may take a non-real value: until complex forms land, exactly
// when a complex number or the imaginary unit occurs in it.
bool CasMayBeComplex(const ExprNode* t);
