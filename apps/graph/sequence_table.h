// The sequence table's computation: the recursion's work variables in "@APLWORK" and
// "system", the sequences to compute and to show, the matrix "SqResult" with its sums,
// differences, quotients and sums of neighbours, and the sum of a sequence's terms over a
// range of n.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

struct TableItems;

inline constexpr char kSequenceTable[] = "SqResult";
inline constexpr char kSequenceWorkFolder[] = "@APLWORK";
inline constexpr int kSeqNoSequence = 52;
// The terms one table or sum may compute, those before its range included.
inline constexpr int kSeqTermBudget = 99999;

// Work codes 0 to 6: "rec_as", "rec_bs", "rec_cs", "rec_eas", "rec_ebs", "rec_ecs", "rec_n";
// any other code is a two-byte token of a number in "system" (0xE446 "SqEnd" ...).
inline constexpr int kSeqWorkN = 6;
inline constexpr int kSeqTokenStart = 0xE445;
inline constexpr int kSeqTokenEnd = 0xE446;
inline constexpr int kSeqTokenN = 0xE448;

// Reads a work value, creating a missing one with 0 ("SqEnd" with 5); a variable of another
// type reads as undefined. 0, or 4 when it cannot be created.
int SeqWorkRead(int code, DecimalNumber* out);
// Writes (creates or replaces) a work value: 0 or 4.
int SeqWorkWrite(int code, const DecimalNumber& value);
// A value by code or token as the sequence formulas may read it for the type: 0, 2 for a
// code the type does not offer, 4 for a failed read.
int SeqReadInitialTerm(int code, int type, DecimalNumber* out);

// The sequence type in use: 3140 when "Sequence" element 0 is set, else 3136 + set-up flag 30.
int SequenceTableType();
// The slots (1 to 6) a slot's formula reads: bit s - 1 for slot s.
uint32_t SequenceDependencies(int slot, int type);
// Bits 0 to 5 the slots to compute, bits 6 to 11 the slots shown.
uint32_t SequenceSelection(int type);
// The columns of one shown sequence for a table kind (0 to 4) with or without sums.
int SequenceColumnsPerItem(int kind, int sums);

// "SqResult" for the table kind (0 to 4) and the sum flag: 0 or an error; a failure leaves no
// "SqResult".
int SequenceTableBuild(int kind, int sums);
// The checked sequences of the current type as table items (type bytes 9, 10, 11).
int SequenceLoadItems(TableItems* items);
// Header and formula of column c of a sequence table for the items shown.
void SequenceColumnHeader(const TableItems& items, int kind, int column, char* out);
void SequenceColumnFormula(const TableItems& items, int kind, int column, char* out, int capacity);
