// Complex forms. Until they land a pair is kept as it is.
#include "cas/algebra/complex_forms.h"

ExprNode* CasPairToValue(ExprNode* pair) { return pair; }
