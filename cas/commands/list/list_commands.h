// The list commands of the algebra engine: evaluator handlers (each takes its
// command node, arguments evaluated, and returns the result, its own node, or
// an error node) and the order-statistics services they share.
#pragma once

#include <cstdint>

struct ExprNode;

// --- Order statistics (median, quartiles, percentile) ---

ExprNode* CasMedian(ExprNode* node);     // op 101
ExprNode* CasQ1(ExprNode* node);         // op 175
ExprNode* CasQ3(ExprNode* node);         // op 176
ExprNode* CasPercentile(ExprNode* node); // op 223
// The median of value list values weighted by the frequency list freqs
// (sorted, frequencies non-negative integers; both stay the caller's):
// the median tree, Undefined for a zero total, or an error node. *groups
// receives the number of groups up to and including the median's.
ExprNode* CasWeightedMedian(const ExprNode* values, const ExprNode* freqs, int16_t* groups);
// Both lists cut to the lowest floor(N/2) observations, N the total, using
// the group count of CasWeightedMedian; groups left with frequency 0 are
// dropped. A total of 1 leaves the lists as they are. Only the lower half
// (lower = 1) is built.
void CasLowerHalfFrequencies(ExprNode** values, ExprNode** freqs, int16_t groups, int lower);

// --- Mean, mode, maximum and minimum ---

ExprNode* CasMean(ExprNode* node);  // op 100
ExprNode* CasMode(ExprNode* node);  // op 178
ExprNode* CasMax(ExprNode* node);   // op 99
ExprNode* CasMin(ExprNode* node);   // op 102
// The result of mode from values and counts sorted ascending by count (both
// consumed): every value of the highest count in order, one alone as itself.
ExprNode* CasModeResult(ExprNode* values, ExprNode* counts);

// --- Sums, products, differences, percentages and sorting ---

ExprNode* CasSum(ExprNode* node);        // op 108
ExprNode* CasProd(ExprNode* node);       // op 109
ExprNode* CasCuml(ExprNode* node);       // op 107
ExprNode* CasPercent(ExprNode* node);    // op 103
ExprNode* CasDeltaList(ExprNode* node);  // op 110
// Also called directly on a node whose op the caller set to 111: its first
// argument is the list, further arguments are freed.
ExprNode* CasSortA(ExprNode* node);  // op 111
ExprNode* CasSortD(ExprNode* node);  // op 112

// --- Sequences and rearrangement ---

ExprNode* CasSeq(ExprNode* node);             // op 113
ExprNode* CasSubList(ExprNode* node);         // op 164
ExprNode* CasRotate(ExprNode* node);          // op 144
ExprNode* CasShift(ExprNode* node);           // op 145
ExprNode* CasPolyEval(ExprNode* node);        // op 146
ExprNode* CasOp138EmptyList(ExprNode* node);  // op 138
