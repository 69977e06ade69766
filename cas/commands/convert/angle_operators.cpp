// The angle-operator check; the angle notation replaces this in place.
#include "cas/commands/convert/angle_operators.h"

ExprNode* CasCheckAngleOperators(ExprNode* t) { return t; }
