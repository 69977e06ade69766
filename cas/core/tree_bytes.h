// Trees as bytes and back, for answers kept outside engine memory (the calculation memo).
#pragma once

#include <string>

struct ExprNode;

// Appends t (borrowed) node by node in pre-order: op, flags, argument count, a leaf's
// value, which argument slots hold a tree. A null t is one byte.
void CasTreeToBytes(const ExprNode* t, std::string* out);

// The tree written by CasTreeToBytes, alike node for node to the one written (what
// CasCopyTree would have made of it); null for a null tree or bytes it did not write.
// Raises 4 when engine memory runs out.
ExprNode* CasTreeFromBytes(const std::string& bytes);
