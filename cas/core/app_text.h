// Application entry points over command text: evaluation to a number or a
// stored expression, conditions, and equations for the numeric solver.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

struct ExprNode;

// Kinds of result of the text evaluations.
enum : int { kCasTextNumber = 0, kCasTextTree = 1, kCasTextError = 3 };
// Truth values of the conditions.
enum : int { kCasFalseTruth = 0, kCasTrueTruth = 1, kCasNoTruth = 2 };

// The value of text: a number into *z (0), another result as an image in
// engine memory at *tree (1), or 3 with *code. decimal: approximate.
int CasApiEvalText(const char* text, ComplexDecimal* z, uint8_t** tree, int16_t* code, bool decimal);
int CasApiEvalTextCore(const char* text, ComplexDecimal* z, uint8_t** tree, int16_t* code, bool decimal);
// The interpreter's expression statements: the first n bytes of text; a
// result that is no number goes as an image into buffer (size bytes, at least
// 15360 counted; 4 when it does not fit).
int CasApiEvalProgramText(const char* text, int n, ComplexDecimal* z, uint8_t* buffer, int16_t* code, int numeric,
                          int size);
// The whole text evaluated as Main's command line does, its result as an
// image into buffer (15360 bytes). 0 or the failure's code.
int CasApiEvalTextMain(const char* text, uint8_t* buffer);

int CasApiEvalCondition(const char* text, int* truth);
int CasApiEvalConditionCore(const char* text, int* truth);
int CasApiEvalStoredCondition(const uint8_t* stored, int* truth);
int CasApiEvalStoredConditionCore(const uint8_t* stored, int* truth);

// The sides of an equation for variable, as three images in heap memory
// (released with std::free): 1, or 3 with *code.
int CasApiPrepareEquation(const char* text, const char* variable, uint8_t** left, uint8_t** right, uint8_t** var,
                          int16_t* code);
int CasApiPrepareEquationCore(const char* text, const char* variable, uint8_t** left, uint8_t** right, uint8_t** var,
                              int16_t* code);
// The free names of an equation text (plain characters) stored as a list
// variable of 8-byte texts. A null text gives 2.
int CasApiEquationVars(const char* text, const char* folder, const char* name);
int CasApiEquationVarsCore(const char* text, const char* folder, const char* name);
// Enters the names of a comma-separated text (its first n bytes) into the names in use.
int CasApiLockNamesText(const char* text, int n);

// Appends the free names of tree (consumed) to list, leaving out excluded.
ExprNode* CasCollectFreeVars(ExprNode* tree, ExprNode* list, const ExprNode* excluded);
// The first equation met (in order) becomes a sum; *found tells whether one was.
ExprNode* CasFirstEquationToSum(ExprNode* tree, bool* found);
