// The sequence store: the definitions, start values and selections of the sequences a, b and c
// in "system", their names, and the text conversions applied to a stored formula.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"
#include "ui/mb_string.h"

// How sequence k (1 a, 2 b, 3 c) is defined.
enum SeqForm : uint16_t {
  kSeqNextFromZero = 3136,   // next term, start at index 0
  kSeqNextFromOne = 3137,    // next term, start at index 1
  kSeqAfterFromZero = 3138,  // term after next, start at 0
  kSeqAfterFromOne = 3139,   // term after next, start at 1
  kSeqExplicit = 3140,       // explicit formula in n
};

inline constexpr int kSeqNameSize = 12;

// out (at least 3 bytes): with j = 0 the name of the formula variable of sequence k in form
// (the empty text outside 3136 to 3140); with j = 1 to 3 the name of start value j (index j - 1).
char* SeqVarName(char* out, int form, int k, int j);
// out (at least 12 bytes): the label of the formula (j = 0) or of start value j.
char* SeqDisplayName(char* out, int form, int k, int j);

// 1 when the formula variable of sequence k in form holds a text terminated inside it: *data
// points at it (in main memory, valid until it next changes) and *selected is the form's
// selected byte of "Sequence" element k. Otherwise 0, *data null and *selected 0.
int SeqVarLookup(int k, const char** data, uint8_t* selected, int form);

// Deletes the formula variable of sequence k in form; with zeroStarts also sets the existing
// start values of sequence k to 0 (none is created).
void SeqResetForm(int k, int form, int zeroStarts);

// The formula rewritten for evaluation: n becomes nSeq (with "*" before "("), the term names
// become their index-0 forms, an explicit name becomes its call at nSeq.
MbString SeqFormulaToEvalText(const char* formula);
// The text with the multiplication sign 0xEE 0x92 after every word n followed by "(".
MbString SeqInsertTimesAfterN(const char* text);

// The sum of the terms of sequence k (1 to 3) from index from to index to (either -1: the
// table's own "SqStart" or "SqEnd") into *out, computed as the sequence table computes them
// (sequence_table.cpp); 0, or an error code with *out undefined. form is the caller's type;
// the current type decides, as it does for the table.
int SequenceSumRange(int k, DecimalNumber* out, int from, int to, int form);
