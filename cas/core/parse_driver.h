// The parser's driver: command text to an expression tree by operator
// precedence over explicit stacks on the engine heap, calling the front end's
// builders for every construct.
#pragma once

#include <cstdint>

struct ExprNode;

// Parses text (changed in place: escaped quotes and sign characters are
// replaced first). Returns the tree of the last statement with *errorPos and
// *errorCode 0, or null with the first syntax error's code (2) and position
// (characters consumed when it was found). Raises 4 when a token reaches 15360
// characters or the stacks cannot grow; builders may raise their own codes.
ExprNode* CasParse(char* text, int32_t* errorPos, int16_t* errorCode);

// Runs the driver over the reader's current text: 0 when accepted (the tree
// is left with CasParseSetResult), 1 on a syntax error. The driver's own state
// lives in this call, so a builder may start another parse.
int CasParserRun();

// Keeps tree as the parse result (the last statement wins).
void CasParseSetResult(ExprNode* tree);

// Every matrix literal whose first element is not itself a matrix literal
// becomes the one row of a new matrix literal. Takes t, returns the result.
ExprNode* CasWrapRowMatrices(ExprNode* t);

// Entries the parse stacks hold before they grow; starts at 150, doubles when
// a push would overflow, and keeps its grown value for later parses.
int CasParseStackCapacity();
void CasResetParseStackCapacity();

// Set when a parse checked an rSolve command; cleared at the start of a parse.
bool CasRSolveParsed();
void CasSetRSolveParsed(bool on);
