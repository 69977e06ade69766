// Command argument checks: every command call the parser builds is turned into
// its command node, its argument count and kinds checked, omitted arguments
// completed and its variable bound or locked; the financial, distribution and
// integer-function commands become the calculation forms finCalc and iFunc.
#pragma once

struct ExprNode;

// Gives the parser list args (op 86, taken) the op and checks it. Returns the
// command node, an error node (43 wrong kind, 45 wrong count, errors among
// the arguments kept) or the tree that replaces the command (a locking
// failure's error node, the folded derivative of an integral).
ExprNode* CasCheckCommandArgs(int op, ExprNode* args, int check);

// The op of a function token call (token: the two bytes, terminated); the
// calculation commands answer 239 or 235 with *args rewritten into the form.
// *args is a parser list or null for "()". 0 when the token is no command.
int CasTokenCommand(const char* token, ExprNode** args);
// The op of a command written in letters (compared without case), 239 or 235
// with *args rewritten for a calculation command, 0 when none. A call with
// "()" gets the list holding ans while it is recognised.
int CasRecogniseCommandName(const char* name, ExprNode** args);

// dSolve of a system with two or three conditions: the conditions are
// rearranged into pairs of a function condition and the independent
// variable's condition. Takes the dSolve node and returns the result.
ExprNode* CasParseDSolveConds(ExprNode* node);
