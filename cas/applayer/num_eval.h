// Decimal evaluation of heap trees: a walk that computes a tree's value with
// the decimal operations alone, without the engine, its memory or its error
// recovery. Variables take their values from three named slots that the caller
// fills before the walk. Errors travel inside the value (BcdGetError).
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

struct BigInt;
struct CasHeapTree;

constexpr int kCasNumVarSlots = 3;

// Every slot becomes the end of the table.
void CasNumVarsClear();
// Empties one slot (0 to 2); later slots are still searched.
void CasNumVarClear(int slot);
// Stores a name (at most 8 bytes) and value; an empty or null name empties the slot.
void CasNumVarSet(int slot, const char* name, const DecimalNumber& value);
// The same with the 8 name bytes of a name leaf.
void CasNumVarSetName(int slot, const uint8_t* name8, const DecimalNumber& value);
// Changes only the value of a filled slot (the inner loop of plotting).
void CasNumVarSetValue(int slot, const DecimalNumber& value);
// 1 and the value when a slot holds the name, else 0.
int CasNumVarLookup(const char* name, DecimalNumber* value);

// The value of a heap tree: error value 4 for a null tree, an unknown op or
// name, or a tree deeper than the engine's depth budget; error value 1 when a
// break is pending.
DecimalNumber CasNumEvaluate(const CasHeapTree* tree);
// A BigInt's value; *code 15 when it leaves the decimal range.
DecimalNumber CasNumBigIntToDecimal(const BigInt* big, int* code);
