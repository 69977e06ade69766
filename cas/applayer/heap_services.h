// Guarded engine services for heap trees: each copies its heap inputs into
// engine memory, works under its own catch level, copies the answer back to
// the heap and releases the engine memory of the call. A failure comes back
// as the member's failure result (null, an error tree, 0); when the caller
// itself holds engine catch levels it is raised to them instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cas/applayer/heap_tree.h"
#include "numtext/decimal.h"

struct ExprNode;

// The frame every member runs in: work builds an engine tree (or null) that
// is copied with allocate. Null on failure with *code (when given) set.
template <class Work>
CasHeapTree* CasGuardedHeapFrame(Work&& work, CasAllocFn allocate, int* code);

CasHeapTree* CasEvaluateHeapTree(const CasHeapTree* tree, CasAllocFn allocate);
CasHeapTree* CasHeapPi();
CasHeapTree* CasHeapInteger(int32_t value);
CasHeapTree* CasHeapPlusInfinity();
CasHeapTree* CasHeapMinusInfinity();
CasHeapTree* CasHeapUndefined();
CasHeapTree* CasMakeErrorTree(int code);
// A stored expression image (capacity bytes available, 0 when unknown) read
// into a heap tree; a failure gives the error tree of its code.
CasHeapTree* CasHeapFromStored(const uint8_t* image, size_t capacity);
// The same passed through CasFinishResult; any failure gives null.
CasHeapTree* CasHeapFromStoredFinished(const uint8_t* image, size_t capacity);
// A name leaf of the text's first eight bytes (null text counts as "").
CasHeapTree* CasHeapName(const char* text);
// A string leaf holding the text, or the error tree of the engine's code.
CasHeapTree* CasHeapString(const char* text);
// A decimal leaf (evaluated, numeric) holding d as it is; no engine call.
CasHeapTree* CasHeapDecimal(const DecimalNumber& d);
// Approximated with the angle conversion around it; a decimal leaf is copied at once. Null on failure.
CasHeapTree* CasApproxHeapTree(const CasHeapTree* tree);
// variable replaced by value with the changed parts re-evaluated and finished; null on failure or null input.
CasHeapTree* CasSubstituteHeapTree(const CasHeapTree* tree, const CasHeapTree* variable, const CasHeapTree* value);
// Every occurrence replaced, nothing evaluated; null on failure or null input.
CasHeapTree* CasReplaceInHeapTree(const CasHeapTree* tree, const CasHeapTree* variable, const CasHeapTree* value);
// 0 equal, 1 a greater, 2 a smaller, 3 not comparable; 0 on failure.
int CasCompareHeapTrees(const CasHeapTree* a, const CasHeapTree* b);
int CasHeapContainsOps(const CasHeapTree* tree, int op1, int op2, int op3);
// op applied to copies of the operands and handed to its handler; null inputs and failures give null.
CasHeapTree* CasApplyOp1(int op, const CasHeapTree* a);
CasHeapTree* CasApplyOp2(int op, const CasHeapTree* a, const CasHeapTree* b);
CasHeapTree* CasApplyOp3(int op, const CasHeapTree* a, const CasHeapTree* b, const CasHeapTree* c);
CasHeapTree* CasApplyOp4(int op, const CasHeapTree* a, const CasHeapTree* b, const CasHeapTree* c,
                         const CasHeapTree* d);
// The tree printed into a text from allocate: as entered (the raw input
// form) or finished for output. On failure the error's text and *code.
char* CasTreeToTextAlloc(const CasHeapTree* tree, CasAllocFn allocate, bool asEntered, int* code);
// function(engine copy of tree, argument) under the frame. The caller's tree
// is consumed (freed with the heap's release) on every way out; a pending
// break gives the error tree 1 without running function.
using CasTreeFn = ExprNode* (*)(ExprNode* tree, void* argument);
using CasTreeFn1 = ExprNode* (*)(ExprNode* tree);
CasHeapTree* CasApplyGuarded(CasHeapTree* tree, void* argument, CasTreeFn function);
CasHeapTree* CasApplyGuardedTrig(CasHeapTree* tree, CasTreeFn1 function);
// Every decimal leaf rounded in place to digits significant digits; returns tree.
CasHeapTree* CasRoundTreeDecimals(CasHeapTree* tree, int digits);
// Engine tree: every fraction leaf made its decimal value.
ExprNode* CasApproxFractions(ExprNode* t);
// CasApproxFractions, then the handheld's approximation, each guarded; consumes tree.
CasHeapTree* CasApproxFractionsHeap(CasHeapTree* tree);

// ---
#include "cas/core/cas_error.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"

template <class Work>
CasHeapTree* CasGuardedHeapFrame(Work&& work, CasAllocFn allocate, int* code) {
  CasResetSession();
  CasHeapTree* out = nullptr;
  bool unallocated = false;
  const int raised = CasGuarded([&] {
    ExprNode* r = work();
    out = CasCopyTreeWith(r, allocate);
    unallocated = r && !out;
    CasFreeTree(r);
  });
  const int failure = raised ? raised : (unallocated ? kCasMemory : 0);
  if (code) *code = failure;
  // Inside an engine calculation that called us, its memory is still in
  // use: it is reset when that calculation ends, not here.
  if (failure && CasTryDepth() > 0) CasThrow(failure);
  if (CasTryDepth() == 0) failure ? CasResetAfterError() : CasResetAfterErrorAll();
  return out;
}
