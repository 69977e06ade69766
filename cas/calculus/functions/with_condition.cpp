// The condition operator. Until it lands the node stays as written.
#include "cas/calculus/functions/with_condition.h"

ExprNode* CasWithPrepare(ExprNode* node) { return node; }
