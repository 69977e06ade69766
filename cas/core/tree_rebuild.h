// The front end's node construction applied again to a rewritten tree.
#pragma once

struct ExprNode;

// Bottom-up over every node with arguments (error nodes left alone): sums and
// products flattened one level into their parent of the same op, equations
// between relations made error node 2, numeric flags recomputed, and an error
// among a node's arguments made the node's result. Takes t, returns the result.
ExprNode* CasRebuildTree(ExprNode* t);
