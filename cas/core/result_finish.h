// Result finishing: the display form of a result.
#pragma once

struct ExprNode;

// Prepares a result for output (consumed).
ExprNode* CasPrepareOutput(ExprNode* t);
