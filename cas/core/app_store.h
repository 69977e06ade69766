// Application entry points over main-memory variables, strings and texts.
#pragma once

#include <cstddef>
#include <cstdint>

// A list result stored as a list variable: numbers as decimals (type 1),
// complex numbers as pairs (type 2), everything else as images (type 18).
int CasApiStoreListVar(const char* folder, const char* name, const uint8_t* stored, bool approximate);
int CasApiStoreListVarCore(const char* folder, const char* name, const uint8_t* stored, bool approximate);
int CasApiStoreMatrixVar(const char* folder, const char* name, const uint8_t* stored, bool approximate);
int CasApiStoreMatrixVarCore(const char* folder, const char* name, const uint8_t* stored, bool approximate);
int CasApiStoreStringVar(const char* folder, const char* name, const uint8_t* stored);
int CasApiStoreStringVarCore(const char* folder, const char* name, const uint8_t* stored);
// Assigns the values (a list or one-row or one-column matrix) to the names of a text of the same shape.
int CasApiEvalTextOverVector(const char* folder, const char* names, const uint8_t* stored);
int CasApiEvalTextOverVectorCore(const char* folder, const char* names, const uint8_t* stored);

// Texts in engine memory, or null. A known capacity bounds the image read.
const char* CasApiStoredToText(const uint8_t* stored, size_t capacity = 0);
const char* CasApiStoredToTextCore(const uint8_t* stored, size_t capacity = 0);
const char* CasApiVarToText(const char* folder, const char* name);
const char* CasApiVarToTextCore(const char* folder, const char* name);
const char* CasApiStringToText(const uint8_t* stored, bool bare);
const char* CasApiStringToTextCore(const uint8_t* stored, bool bare);
// A string holding text, as an image in engine memory, or null.
uint8_t* CasApiTextToString(const char* text);
uint8_t* CasApiTextToStringCore(const char* text);

// 1 decimal, 2 complex decimal, 5 string, 10 list, 12 matrix, 18 other; 0 for null.
int CasApiStoredKind(const uint8_t* stored);
// 1 when name occurs in the evaluated expression, else 0; 4 for null.
int CasApiDependsOnVar(const uint8_t* stored, const char* name);
// True for "list1" to "list6" of "system".
bool CasIsSystemTokenName(const char* folder, const char* name);
