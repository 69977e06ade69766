// Result trees of the engine as trees of two-dimensional math nodes:
// fractions stacked, exponents raised, roots, integrals, matrices, the
// named functions, transforms, solve and piecewise definitions drawn as
// such; everything else as its printed text.
#pragma once

#include "cas/applayer/heap_tree.h"
#include "math2d/nodes/math_node.h"

struct ExprNode;

// The math tree that shows an engine tree (in engine memory; read, not
// freed): a copy is brought into the engine's form for two-dimensional
// output (explicit parentheses where precedence needs them) and converted.
// Each level of the walk goes through the engine's depth budget: a deeper
// tree raises 4. Every argument becomes some node, a missing one an empty
// text. Raises what the printer raises for a subtree it cannot print.
NodeRef CasResultToMathNode(const ExprNode* tree);
// The same for a heap tree, under its own catch level: a null reference
// and *code (when given) the engine's code when the conversion fails, 0
// otherwise. Inside a caller's catch levels a failure is raised to them.
NodeRef CasResultToMathNode(const CasHeapTree* tree, int* code = nullptr);

// True when the tree is the fraction 1/0, the otherwise value of a
// piecewise node that has none.
bool CasIsNoOtherwise(const ExprNode* tree);

// --- the converters, each (prepared tree) -> the node that shows it -------------
// The printed text of the tree.
NodeRef CasMathText(const ExprNode* tree);
// A text node of the text.
NodeRef CasMathConstant(const char* text);
// The first argument followed by the sign.
NodeRef CasMathPostfix(const ExprNode* tree, const char* sign);
// The arguments with the sign between each two.
NodeRef CasMathInfix(const ExprNode* tree, const char* sign);
// The arguments side by side.
NodeRef CasMathJuxtapose(const ExprNode* tree);
// The arguments with separators by the node's op (a sum's "+" or "-" before
// a negation, a product's dot, a list's ","), joined as a balanced tree of
// rows; sign is the separator of any other op.
NodeRef CasMathTermsBalanced(const ExprNode* tree, const char* sign);
// CasMathTermsBalanced of a node with arguments, an empty text without.
NodeRef CasMathArgsOrEmpty(const ExprNode* tree);
NodeRef CasMathList(const ExprNode* tree);
NodeRef CasMathIntegral(const ExprNode* tree);
NodeRef CasMathBigOperator(const ExprNode* tree);
NodeRef CasMathFourier(const ExprNode* tree);
NodeRef CasMathInvFourier(const ExprNode* tree);
NodeRef CasMathLaplace(const ExprNode* tree);
NodeRef CasMathInvLaplace(const ExprNode* tree);
NodeRef CasMathLimit(const ExprNode* tree);
NodeRef CasMathDiff(const ExprNode* tree);
// The name and the arguments in parentheses: the command's own, the
// elements of a list argument (integer and distribution calls), or the
// financial selection of them.
NodeRef CasMathFunctionCall(const ExprNode* tree);
NodeRef CasMathFinanceCall(const ExprNode* tree, const char* name);
NodeRef CasMathDistributionCall(const ExprNode* tree, const char* name);
NodeRef CasMathIntegerCall(const ExprNode* tree, const char* name);
NodeRef CasMathMatrix(const ExprNode* tree);
NodeRef CasMathFunctionDefinition(const ExprNode* tree);
// The first argument followed by count primes.
NodeRef CasMathPrimes(const ExprNode* tree, int count);
NodeRef CasMathSolve(const ExprNode* tree);
NodeRef CasMathPiecewise(const ExprNode* tree);
