// Complex forms: rectangular pairs and their values.
#pragma once

struct ExprNode;

// The value of a rectangular pair (op 118: real part, imaginary part), consumed.
ExprNode* CasPairToValue(ExprNode* pair);
