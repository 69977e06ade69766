// The financial commands the engine runs by op.
#pragma once

struct ExprNode;

// getFinVal(i) reads format setting i (0 to 7); getFinVal(i, v) stores v and answers the
// previous value. Owns its node.
ExprNode* CasGetFinVal(ExprNode* node);
