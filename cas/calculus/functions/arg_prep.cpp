// Argument preparation. Until it lands, only numbers are known to read as
// negative, by their sign.
#include "cas/calculus/functions/arg_prep.h"

#include "cas/core/number_arith.h"

bool CasHasNegativeSign(const ExprNode* t) { return CasNumberKind(t) != 0 && CasIsNegativeNumber(t); }
