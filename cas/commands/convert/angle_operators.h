// Checks of the angle operators of vector notation.
#pragma once

struct ExprNode;

// Angle operators may stand only as components of 2- and 3-element vectors.
// Until the angle notation is read, no tree holds one: t comes back as it is.
ExprNode* CasCheckAngleOperators(ExprNode* t);
