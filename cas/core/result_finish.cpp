// Result finishing. Until it lands a result keeps its form.
#include "cas/core/result_finish.h"

ExprNode* CasPrepareOutput(ExprNode* t) { return t; }
