// The guarded services on heap trees.
#include "cas/applayer/heap_services.h"

#include <cstring>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/core/app_entry.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/engine_services.h"
#include "cas/core/evaluator.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/printer.h"
#include "cas/core/result_finish.h"
#include "cas/core/text_out.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/depth_guard.h"
#include "numtext/decimal_round.h"
#include "storage/setup_flags.h"

namespace {

CasHeapTree* Heap(ExprNode* (*make)()) {
  return CasGuardedHeapFrame([&] { return make(); }, CasHeapAllocate, nullptr);
}

// The angle conversion around an approximation, as the handheld does it
// outside radians.
ExprNode* ApproxInUnit(ExprNode* t) {
  // The unit is read once, so the conversions before and after the approximation either both
  // happen or both do not.
  const bool radians = CasGetAngleUnit() == 1;
  if (!radians) t = CasConvertTrigArgs(t);
  t = CasApprox(t);
  if (!radians) t = CasConvertTrigAndApprox(t);
  return t;
}

// Gives 0 for equal, 1 when a is larger, 2 when b is larger and 3 when the order cannot be
// decided. Equal trees and plain numbers are settled directly; otherwise the sign of a-b decides,
// so x+1 against x leaves 1 and gives 1.
int SignClassOfDifference(ExprNode* a, ExprNode* b) {
  if (CasTreesEqual(a, b)) return 0;
  if (CasIsRealNumber(a) && CasIsRealNumber(b)) return CasCompareNumbers(a, b);
  ExprNode* d = CasEval(CasSub(a, b));
  const int sign = CasSignOf(d);
  return sign == 1 ? 1 : sign == 2 ? 2 : sign == 0 ? 0 : 3;
}

ExprNode* Apply(int op, const CasHeapTree* const* args, int n) {
  CasSetBusy();
  ExprNode* node = CasNewNode(op, 0);
  for (int i = 0; i < n; ++i) CasAppendArg(node, CasTreeFromHeap(args[i]));
  return CasEvalDispatch(node);
}

CasHeapTree* ApplyHeap(int op, const CasHeapTree* const* args, int n) {
  // All operands are checked before the engine is entered, so a missing one gives null and no
  // evaluation starts.
  for (int i = 0; i < n; ++i)
    if (!args[i]) return nullptr;
  return CasGuardedHeapFrame([&] { return Apply(op, args, n); }, CasHeapAllocate, nullptr);
}

}  // namespace

CasHeapTree* CasEvaluateHeapTree(const CasHeapTree* tree, CasAllocFn allocate) {
  if (!tree) return nullptr;
  int code = 0;
  CasHeapTree* out = CasGuardedHeapFrame(
      [&] {
        // An application's evaluation at a value keeps a piecewise node
        // whose other branch fails there.
        if (CasIsAppCall()) CasSetHeavyCommand(1);
        CasClearBusy();
        // A code from finishing is not thrown here, unlike in CasHeapFromStoredFinished; only
        // codes raised within the frame lead to the error tree below.
        int16_t finished = 0;
        return CasFinishResult(CasEval(CasTreeFromHeap(tree)), &finished);
      },
      allocate, &code);
  if (code) {
    // The error tree needs a frame of its own because the first has already ended. It uses the
    // caller's allocator, so the caller releases it like any other result.
    CasHeapTree* error = CasGuardedHeapFrame([&] { return CasMakeError(code); }, allocate, nullptr);
    return error;
  }
  return out;
}

CasHeapTree* CasHeapPi() { return Heap(CasMakePi); }
CasHeapTree* CasHeapInteger(int32_t value) {
  return CasGuardedHeapFrame([&] { return CasIntegerFromInt(value); }, CasHeapAllocate, nullptr);
}
CasHeapTree* CasHeapPlusInfinity() { return Heap(CasMakePlusInfinity); }
CasHeapTree* CasHeapMinusInfinity() { return Heap(CasMakeMinusInfinity); }
CasHeapTree* CasHeapUndefined() { return CasMakeErrorTree(kCasUndefined); }
CasHeapTree* CasMakeErrorTree(int code) {
  return CasGuardedHeapFrame([&] { return CasMakeError(code); }, CasHeapAllocate, nullptr);
}

// A load that fails comes back as an error tree, and a loaded expression is returned without
// finishing, whereas CasHeapFromStoredFinished finishes it and raises the finishing code.
CasHeapTree* CasHeapFromStored(const uint8_t* image, size_t capacity) {
  int code = 0;
  CasHeapTree* out = CasGuardedHeapFrame([&] { return CasApiLoad(image, capacity); }, CasHeapAllocate, &code);
  return code ? CasMakeErrorTree(code) : out;
}

CasHeapTree* CasHeapFromStoredFinished(const uint8_t* image, size_t capacity) {
  return CasGuardedHeapFrame(
      [&] {
        int16_t finished = 0;
        ExprNode* t = CasFinishResult(CasApiLoad(image, capacity), &finished);
        if (finished) CasThrow(finished);
        return t;
      },
      CasHeapAllocate, nullptr);
}

CasHeapTree* CasHeapName(const char* text) {
  return CasGuardedHeapFrame([&] { return CasNameNode(text ? text : ""); }, CasHeapAllocate, nullptr);
}

CasHeapTree* CasHeapString(const char* text) {
  int code = 0;
  CasHeapTree* out =
      CasGuardedHeapFrame([&] { return CasStringNode(text ? text : ""); }, CasHeapAllocate, &code);
  return code ? CasMakeErrorTree(code) : out;
}

// Writes the block by hand: size and tag in the first 8 bytes, then a 16-byte node with op, flags,
// two zero bytes and the 12 bytes of the number. This has to match the layout CasRoundTreeDecimals
// reads, where the decimal starts 4 bytes into its node.
CasHeapTree* CasHeapDecimal(const DecimalNumber& d) {
  constexpr uint32_t size = kCasHeapTreeHeader + 16;
  // Built as the engine's leaf would be, without touching engine memory.
  uint8_t node[16] = {kOpDecimal, kNodeEvaluated | kNodeNumeric, 0, 0};
  std::memcpy(node + 4, d.bytes, 12);
  auto* block = static_cast<uint8_t*>(CasHeapAllocate(size));
  if (!block) return nullptr;
  const uint32_t header[2] = {size, kCasHeapTreeTag};
  std::memcpy(block, header, 8);
  std::memcpy(block + 8, node, 16);
  return reinterpret_cast<CasHeapTree*>(block);
}

CasHeapTree* CasApproxHeapTree(const CasHeapTree* tree) {
  if (!tree) return nullptr;
  // A decimal has nothing left to approximate, but it is still cloned, so the caller owns a new
  // block in both cases.
  if (CasHeapRootOp(tree) == kOpDecimal) return CasCloneHeapTree(tree, CasHeapAllocate);
  return CasGuardedHeapFrame(
      [&] {
        int16_t finished = 0;
        return CasFinishResult(ApproxInUnit(CasTreeFromHeap(tree)), &finished);
      },
      CasHeapAllocate, nullptr);
}

namespace {

// The variable replaced by the value on an engine copy; with reevaluate the
// changed parts are evaluated again and the result finished.
CasHeapTree* Replaced(const CasHeapTree* tree, const CasHeapTree* variable, const CasHeapTree* value,
                      bool reevaluate) {
  if (!tree || !variable || !value) return nullptr;
  return CasGuardedHeapFrame(
      [&] {
        ExprNode* t = CasTreeFromHeap(tree);
        ExprNode* v = CasTreeFromHeap(variable);
        ExprNode* r = CasTreeFromHeap(value);
        // Plain replacement leaves the new tree unevaluated and unfinished: x^2 with 3 for x stays
        // 3^2, while the path below gives 9.
        if (!reevaluate) {
          CasSubstitute(&t, v, r, false);
          return t;
        }
        int16_t finished = 0;
        t = CasFinishResult(CasSubstituteAndReeval(t, v, r), &finished);
        if (finished) CasThrow(finished);
        return t;
      },
      CasHeapAllocate, nullptr);
}

}  // namespace

CasHeapTree* CasSubstituteHeapTree(const CasHeapTree* tree, const CasHeapTree* variable, const CasHeapTree* value) {
  return Replaced(tree, variable, value, true);
}

CasHeapTree* CasReplaceInHeapTree(const CasHeapTree* tree, const CasHeapTree* variable, const CasHeapTree* value) {
  return Replaced(tree, variable, value, false);
}

int CasCompareHeapTrees(const CasHeapTree* a, const CasHeapTree* b) {
  // Stays 0 when the frame raises before the comparison is done, so 0 alone does not prove that
  // the trees are equal.
  int answer = 0;
  CasGuardedHeapFrame(
      [&]() -> ExprNode* {
        answer = SignClassOfDifference(CasTreeFromHeap(a), CasTreeFromHeap(b));
        return nullptr;
      },
      CasHeapAllocate, nullptr);
  return answer;
}

int CasHeapContainsOps(const CasHeapTree* tree, int op1, int op2, int op3) {
  // A zero op matches nothing, so op2 = 0 beside a non-zero op3 stays as given.
  return CasHeapContainsOp(tree, op1, op2, op3);
}

CasHeapTree* CasApplyOp1(int op, const CasHeapTree* a) {
  const CasHeapTree* args[] = {a};
  return ApplyHeap(op, args, 1);
}
CasHeapTree* CasApplyOp2(int op, const CasHeapTree* a, const CasHeapTree* b) {
  const CasHeapTree* args[] = {a, b};
  return ApplyHeap(op, args, 2);
}
CasHeapTree* CasApplyOp3(int op, const CasHeapTree* a, const CasHeapTree* b, const CasHeapTree* c) {
  const CasHeapTree* args[] = {a, b, c};
  return ApplyHeap(op, args, 3);
}
CasHeapTree* CasApplyOp4(int op, const CasHeapTree* a, const CasHeapTree* b, const CasHeapTree* c,
                         const CasHeapTree* d) {
  const CasHeapTree* args[] = {a, b, c, d};
  return ApplyHeap(op, args, 4);
}

// Returns text on failure too: a raised code is turned into its message, so the caller has to look
// at *code, which must not be null, to tell a result from an error. Null means that allocate gave
// no memory.
char* CasTreeToTextAlloc(const CasHeapTree* tree, CasAllocFn allocate, bool asEntered, int* code) {
  *code = 0;
  static char buffer[kCasTextBufferSize];
  // The buffer is static and keeps the previous text, so it is emptied before anything can fail.
  buffer[0] = 0;
  CasGuardedHeapFrame(
      [&]() -> ExprNode* {
        // Set on each call, before the tree is loaded and printed, so a changed setup flag takes
        // effect with the next text.
        CasSetTermOrder(StupGetFlag(32));
        ExprNode* t = CasTreeFromHeap(tree);
        if (asEntered) {
          // The entered form is printed without finishing, which could otherwise rewrite what the
          // user typed.
          CasPrintTreeFresh(t, buffer);
        } else {
          int16_t finished = 0;
          t = CasFinishResult(t, &finished);
          if (finished) CasThrow(finished);
          CasFormatResult(t, buffer, true);
        }
        return nullptr;
      },
      CasHeapAllocate, code);
  // Replaces whatever part of the expression was printed before the code was raised.
  if (*code) CasErrorText(buffer, kCasErrorTextSize, *code);
  const size_t n = std::strlen(buffer);
  auto* text = static_cast<char*>(allocate(n + 1));
  if (text) std::memcpy(text, buffer, n + 1);
  return text;
}

// Takes over the heap tree on every path and returns a new tree or an error tree, so the caller
// must not use or release the old pointer afterwards.
CasHeapTree* CasApplyGuarded(CasHeapTree* tree, void* argument, CasTreeFn function) {
  if (CasPollPendingBreak()) {
    // The tree is taken on this way out too: callers hand it over and keep no copy.
    CasFreeTreeWith(tree, CasHeapRelease);
    if (CasTryDepth() == 0) CasResetAfterError();
    return CasMakeErrorTree(kCasBreak);
  }
  if (!tree) return nullptr;
  int code = 0;
  CasHeapTree* out = CasGuardedHeapFrame(
      [&] {
        ExprNode* r = function(CasTreeFromHeap(tree), argument);
        CasFreeTreeWith(tree, CasHeapRelease);
        // The function has succeeded and the tree is gone, but copying the result out may still
        // raise. Clearing the pointer keeps the release after the frame from freeing the block a
        // second time; if the function itself raises, the pointer is still set and that release is
        // the one that frees it.
        tree = nullptr;
        return r;
      },
      CasHeapAllocate, &code);
  if (!code) return out;
  CasFreeTreeWith(tree, CasHeapRelease);
  return CasMakeErrorTree(code);
}

CasHeapTree* CasApplyGuardedTrig(CasHeapTree* tree, CasTreeFn1 function) {
  // The lambda captures nothing, so the function to apply travels through the argument pointer and
  // is cast back inside.
  return CasApplyGuarded(tree, reinterpret_cast<void*>(function), [](ExprNode* t, void* fn) {
    const bool radians = CasGetAngleUnit() == 1;
    if (!radians) t = CasConvertTrigArgs(t);
    t = reinterpret_cast<CasTreeFn1>(fn)(t);
    if (!radians) t = CasConvertTrigAndApprox(t);
    return t;
  });
}

// Rounds in place and returns the same block, so ownership does not change. Offsets count from the
// start of the block, and an explicit stack replaces recursion, so deep trees use no call stack.
CasHeapTree* CasRoundTreeDecimals(CasHeapTree* tree, int digits) {
  if (!tree) return nullptr;
  // Every node of the block is reached from the root; rounding writes only
  // the decimal payload in place.
  const uint32_t size = CasHeapTreeSize(tree);
  std::vector<uint32_t> stack{kCasHeapTreeHeader};
  // Limits the visits by the block size, 12 for a block of 96 bytes, so offsets that form a loop
  // cannot keep the walk running.
  uint32_t budget = size / 8;
  auto* base = reinterpret_cast<uint8_t*>(tree);
  while (!stack.empty() && budget-- > 0) {
    const uint32_t off = stack.back();
    stack.pop_back();
    const ExprNode* n = CasHeapNodeAt(tree, off);
    if (!n) continue;
    if (n->op == kOpDecimal) {
      DecimalNumber d;
      std::memcpy(&d, n->payload, 12);
      d.RoundTo(digits);
      // Skips the 4-byte node head and overwrites the 12 bytes of the number; its size stays the
      // same, so no offset in the block changes.
      std::memcpy(base + off + 4, &d, 12);
      continue;
    }
    if (n->op <= kOpString || n->argc == 0) continue;
    // The first argument is stored in the node itself and the others in a chain of cells, each
    // holding a node offset and the offset of the next cell, with 0 as the end.
    stack.push_back(n->first);
    uint32_t cell = n->rest;
    for (int k = 1; k < n->argc && cell; ++k) {
      // A cell must be aligned to 4 and lie wholly inside the block. The sum is formed in 64 bits
      // because a large 32-bit offset plus 8 could wrap round and pass the test.
      if (cell % 4 || uint64_t{cell} + 8 > size) break;
      uint32_t words[2];
      std::memcpy(words, base + cell, 8);
      stack.push_back(words[0]);
      cell = words[1];
    }
  }
  return tree;
}

// Only fractions become decimals, while integers and names stay exact: 1/2*x turns into 0.5*x with
// x untouched.
ExprNode* CasApproxFractions(ExprNode* t) {
  if (!t) return t;
  CasDepthGuard guard;
  if (t->op == kOpFraction) return CasFractionToDecimal(t);
  if (t->op > kOpString) CasMapArgs(&t, CasApproxFractions);
  return t;
}

CasHeapTree* CasApproxFractionsHeap(CasHeapTree* tree) {
  // The inner call takes the caller's tree and the outer one takes the inner result, so nothing is
  // left to release here. If the first pass fails, its error tree is what the second pass works
  // on.
  return CasApplyGuardedTrig(CasApplyGuardedTrig(tree, CasApproxFractions), CasApproxHandheld);
}
