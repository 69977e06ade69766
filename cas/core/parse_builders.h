// The node builders the parser calls for each construct of command text. Each
// takes ownership of its operand trees and returns the new tree; semantic
// faults come back as error nodes inside the tree, never as raises (except the
// recall of folder variables and indirections, which raise their codes).
//
// Name and token texts are the scanner's (at most 14 bytes, terminated).
// Argument lists are parser lists (op 86); "none" is null.
#pragma once

struct ExprNode;

// Argument-list node of the parser.
constexpr int kOpArgList = 86;

// Sum (13) or product (12) of a and b, flattened one level either side.
ExprNode* CasMakeFlat(ExprNode* a, ExprNode* b, int op);
ExprNode* CasParseNegate(ExprNode* x);
ExprNode* CasParseSubtract(ExprNode* a, ExprNode* b);
ExprNode* CasParseDivide(ExprNode* a, ExprNode* b);
ExprNode* CasParseEquation(ExprNode* a, ExprNode* b);
ExprNode* CasParseRelation(ExprNode* a, ExprNode* b, int op);
ExprNode* CasParseWith(ExprNode* a, ExprNode* b);
ExprNode* CasParseMatrix(ExprNode* args);
// Derivative mark (ops 93 to 95 for 1 to 3 primes) of a name; error node 2 else.
ExprNode* CasParseDerivative(ExprNode* x, int primes);
ExprNode* CasParseDerivCall(ExprNode* derivative, ExprNode* args);
ExprNode* CasParseName(const char* text);
ExprNode* CasParseConstToken(const char* text);
ExprNode* CasParseFolderVar(const char* folder, const char* name);
ExprNode* CasParseFolderCall(const char* folder, const char* name, ExprNode* args);
ExprNode* CasParseElement(const char* name, ExprNode* args);
ExprNode* CasParseFolderElement(const char* folder, const char* name, ExprNode* args);
ExprNode* CasParseIndirect(const char* folder, const char* name);
ExprNode* CasParseNameCall(const char* name, ExprNode* args);
ExprNode* CasParseTokenCall(const char* token, ExprNode* args);
// Store (op 236) of value into target, checked as a command.
ExprNode* CasParseStore(ExprNode* value, ExprNode* target);

// Wraps a command that binds variable: op 117 (node, variable) with op 116
// (first argument, variable) inside; in Assist mode the node is unchanged.
// Takes node and variable.
ExprNode* CasBindVariable(ExprNode* node, ExprNode* variable);

// For one equation whose left side is a name, a list of that name; for a list,
// the left-side names of its equations in order; otherwise an empty list.
ExprNode* CasNamesOfEquations(const ExprNode* t);
