// Relations. Until their rules land a relation is kept as it is.
#include "cas/algebra/relations.h"

ExprNode* CasEqual(ExprNode* relation) { return relation; }
ExprNode* CasNotEqual(ExprNode* relation) { return relation; }
