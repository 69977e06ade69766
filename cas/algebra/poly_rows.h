// Dense coefficient rows of integer term lists: one big integer per exponent,
// for the modular and lifting loops that index coefficients by degree.
#pragma once

#include <vector>

struct BigInt;
struct ExprNode;

// Entries 0 to degree, each an engine big integer (zero included), the top
// one nonzero after CasRowTrim; the empty row is the zero polynomial.
using CasPolyRow = std::vector<BigInt*>;

// Copies of the coefficients of list (not consumed); 4 above degree 32767.
CasPolyRow CasRowOf(const ExprNode* list);
// The same, list consumed.
CasPolyRow CasRowTake(ExprNode* list);
CasPolyRow CasRowCopy(const CasPolyRow& row);
// The term list of row (entries consumed, zeros dropped; the row left empty).
ExprNode* CasRowToList(CasPolyRow& row);
void CasRowFree(CasPolyRow& row);
// Drops zero entries from the top.
void CasRowTrim(CasPolyRow& row);
bool CasBigIsZero(const BigInt* a);
