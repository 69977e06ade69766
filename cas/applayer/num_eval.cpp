// The direct evaluator: a recursive walk over the heap image, one decimal
// operation per node. It allocates nothing and opens no catch level, which is
// what makes it the plotting loop's fast road.
#include "cas/applayer/num_eval.h"

#include <array>
#include <cstring>

#include "cas/applayer/heap_tree.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/engine_services.h"
#include "cas/core/expr_node.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "storage/setup_flags.h"

namespace {

// The first name byte carries the slot's state: the character '0' ends the table, a zero byte
// marks an empty slot that a search steps over, and anything else starts a name. Names must
// therefore not begin with '0'.
struct Slot {
  uint8_t name[8];
  DecimalNumber value;
};
static_assert(sizeof(Slot) == 20, "a slot is a name and a decimal");

// One table for all walks. Name nodes read it while the walk runs, so slots are filled before
// CasNumEvaluate and stay as they are until it returns.
Slot g_slots[kCasNumVarSlots] = {{{'0'}, {}}, {{'0'}, {}}, {{'0'}, {}}};

DecimalNumber ErrorValue(uint16_t code) {
  DecimalNumber d{};
  BcdSetError(code, &d);
  return d;
}

bool HasError(const DecimalNumber& d) { return BcdGetError(&d) != 0; }

// Compares all eight bytes, so stored and sought names must both be padded with zeros. On a miss,
// value is left untouched.
bool Lookup(const uint8_t* name8, DecimalNumber* value) {
  for (const Slot& slot : g_slots) {
    // Slots behind the end mark are not reached: after CasNumVarsClear, a name put in slot 1 is
    // found only once slot 0 is filled or emptied.
    if (slot.name[0] == '0') return false;
    if (slot.name[0] != 0 && std::memcmp(slot.name, name8, 8) == 0) {
      *value = slot.value;
      return true;
    }
  }
  return false;
}

using Unary = uint16_t (*)(DecimalNumber*);
using Angle = uint16_t (*)(DecimalNumber*, AngleUnit);
using Binary = uint16_t (*)(DecimalNumber*, const DecimalNumber*);

// The walker. A pending break is polled at every node, as a user may stop a
// long plot at any point.
struct Walk {
  const CasHeapTree* tree;
  int depth = 0;

  // Every descent passes through here, so a null node from an accessor becomes an error value and
  // the callers need no check of their own. The root runs at depth 0, and a node at depth
  // kCasMaxTreeDepth is refused.
  DecimalNumber Eval(const ExprNode* n) {
    if (CasPollPendingBreak()) return ErrorValue(kCasBreak);
    if (!n || depth >= kCasMaxTreeDepth) return ErrorValue(kCasMemory);
    ++depth;
    DecimalNumber v = Node(n);
    // Restored so that siblings start at the same depth: both terms of a root sum run at depth 1.
    --depth;
    return v;
  }

  DecimalNumber Arg(const ExprNode* n, int k) { return Eval(CasHeapArg(tree, n, k)); }

  DecimalNumber UnaryOp(const ExprNode* n, Unary op) {
    DecimalNumber v = Arg(n, 0);
    // The code op returns is dropped; nodes further up see only an error held in the value itself.
    if (!HasError(v)) op(&v);
    return v;
  }

  DecimalNumber AngleOp(const ExprNode* n, Angle op) {
    DecimalNumber v = Arg(n, 0);
    if (!HasError(v)) op(&v, StupGetFlag(2));
    return v;
  }

  // Both operands are evaluated before either is tested, and the left one's error wins when both
  // fail.
  DecimalNumber BinaryOp(const ExprNode* n, Binary op) {
    if (n->argc != 2) return ErrorValue(kCasMemory);
    DecimalNumber a = Arg(n, 0);
    DecimalNumber b = Arg(n, 1);
    if (HasError(a)) return a;
    if (HasError(b)) return b;
    op(&a, &b);
    return a;
  }

  // Works from left to right and follows the cells, rather than finding argument k anew each time.
  // With three arguments, k = 1 takes the second from the rest cell and k = 2 the third from the
  // next cell. A single argument is returned as it is.
  DecimalNumber Fold(const ExprNode* n, Binary op) {
    DecimalNumber acc = Eval(CasHeapFirst(tree, n));
    uint32_t cell = CasHeapRestCell(n);
    for (int k = 1; k < n->argc && !HasError(acc); ++k) {
      const ExprNode* arg = nullptr;
      uint32_t next = 0;
      if (!CasHeapCell(tree, cell, &arg, &next)) return ErrorValue(kCasMemory);
      DecimalNumber v = Eval(arg);
      if (HasError(v)) return v;
      op(&acc, &v);
      cell = next;
    }
    return acc;
  }

  DecimalNumber Node(const ExprNode* n) {
    switch (n->op) {
      case kOpInteger: {
        const uint8_t* big = CasHeapBigInt(tree, n);
        if (!big) return ErrorValue(kCasMemory);
        int code = 0;
        DecimalNumber v = CasNumBigIntToDecimal(reinterpret_cast<const BigInt*>(big), &code);
        // A failed conversion such as an overflow becomes kCasMemory here. A break leaves code at
        // 0 and passes through as the error value in v.
        return code ? ErrorValue(kCasMemory) : v;
      }
      case kOpDecimal: {
        DecimalNumber v;
        std::memcpy(&v, n->payload, sizeof v);
        return v;
      }
      case kOpName: {
        DecimalNumber v;
        return Lookup(n->payload, &v) ? v : ErrorValue(kCasMemory);
      }
      case kOpFraction:
      case kOpDivide:
        return BinaryOp(n, BcdDivide);
      case kOpPi:
      case kOpE:
        // These nodes carry their value as their first argument; without one, the result is an
        // error value.
        return Arg(n, 0);
      case kOpProduct:
      case kOpHeldProduct:
        return Fold(n, BcdMultiply);
      case kOpSum:
        return Fold(n, BcdAdd);
      case kOpPower:
        return BinaryOp(n, BcdPower);
      case 15: return UnaryOp(n, BcdSignum);
      case 16: return UnaryOp(n, BcdAbs);
      case 18: return UnaryOp(n, BcdExp);
      case 19: return UnaryOp(n, BcdLn);
      case 20: return UnaryOp(n, BcdLog10);
      case 21: return AngleOp(n, BcdSin);
      case 22: return AngleOp(n, BcdCos);
      case 23: return AngleOp(n, BcdTan);
      case 24: return AngleOp(n, BcdAsin);
      case 25: return AngleOp(n, BcdAcos);
      case 26: return AngleOp(n, BcdAtan);
      case 27: return UnaryOp(n, BcdSinh);
      case 28: return UnaryOp(n, BcdCosh);
      case 29: return UnaryOp(n, BcdTanh);
      case 30: return UnaryOp(n, BcdAsinh);
      case 31: return UnaryOp(n, BcdAcosh);
      case 32: return UnaryOp(n, BcdAtanh);
      case kOpNegate: return UnaryOp(n, BcdNegate);
      case kOpSubtract: return BinaryOp(n, BcdSubtract);
      case 123: return UnaryOp(n, BcdReciprocal);
      case kOpSqrt: return UnaryOp(n, BcdSqrt);
      case 181: return UnaryOp(n, BcdIntPart);
      case 183: return UnaryOp(n, BcdFracPart);
      default:
        return ErrorValue(kCasMemory);
    }
  }
};

}  // namespace

void CasNumVarsClear() {
  for (Slot& slot : g_slots) slot.name[0] = '0';
}

void CasNumVarClear(int slot) {
  // Zero bytes, not the '0' mark, so the search goes on to later slots.
  if (slot >= 0 && slot < kCasNumVarSlots) std::memset(g_slots[slot].name, 0, 8);
}

void CasNumVarSetName(int slot, const uint8_t* name8, const DecimalNumber& value) {
  if (slot < 0 || slot >= kCasNumVarSlots) return;
  if (!name8 || name8[0] == 0) return CasNumVarClear(slot);
  std::memcpy(g_slots[slot].name, name8, 8);
  g_slots[slot].value = value;
}

void CasNumVarSet(int slot, const char* name, const DecimalNumber& value) {
  uint8_t name8[8] = {};
  // Longer names are cut to eight bytes, so "abcdefghij" is stored as "abcdefgh"; shorter ones
  // keep the zero padding that the comparison relies on.
  if (name) std::memcpy(name8, name, strnlen(name, 8));
  CasNumVarSetName(slot, name8, value);
}

void CasNumVarSetValue(int slot, const DecimalNumber& value) {
  // The name is not touched, so an empty slot stays empty.
  if (slot >= 0 && slot < kCasNumVarSlots) g_slots[slot].value = value;
}

int CasNumVarLookup(const char* name, DecimalNumber* value) {
  uint8_t name8[8] = {};
  if (name) std::memcpy(name8, name, strnlen(name, 8));
  if (name8[0] == 0) return 0;
  return Lookup(name8, value) ? 1 : 0;
}

// The magnitude is stored lowest byte first and the sign is applied last. When code is set, the
// returned value is only the partial sum without its sign, so callers test code first.
DecimalNumber CasNumBigIntToDecimal(const BigInt* big, int* code) {
  *code = 0;
  if (CasPollPendingBreak()) return ErrorValue(kCasBreak);
  DecimalNumber value{};
  const int n = big->length;
  const uint8_t* mag = big->Mag();
  if (n == 1) {
    // Plotted formulas meet the same small integers at every point: their
    // values are made once.
    static const auto table = [] {
      std::array<DecimalNumber, 256> t{};
      for (int i = 0; i < 256; ++i) BcdFromInt(i, &t[static_cast<size_t>(i)]);
      return t;
    }();
    value = table[mag[0]];
    if (BigIntIsNegative(big)) BcdNegate(&value);
    return value;
  }
  // Three bytes reach at most 16777215, which fits int32_t. Bytes 52, 18 give 18 * 256 + 52 =
  // 4660, and a length of 0 gives 0.
  if (n <= 3) {
    int32_t small = 0;
    for (int i = n - 1; i >= 0; --i) small = small * 256 + mag[i];
    BcdFromInt(BigIntIsNegative(big) ? -small : small, &value);
    return value;
  }
  DecimalNumber place{};
  DecimalNumber radix{};
  BcdFromInt(0, &value);
  BcdFromInt(1, &place);
  BcdFromInt(256, &radix);
  // Adds byte times place, with place growing by 256 each round: bytes 0, 0, 0, 1 give 1 *
  // 16777216.
  for (int i = 0; i < n; ++i) {
    DecimalNumber term{};
    BcdFromInt(mag[i], &term);
    BcdMultiply(&term, &place);
    BcdAdd(&value, &term);
    if (HasError(value) || BcdClassify(&value) != kDecimalFinite) {
      *code = kCasOverflow;
      return value;
    }
    // Skipped after the last byte, as that larger place would not be used.
    if (i + 1 < n) BcdMultiply(&place, &radix);
  }
  if (BigIntIsNegative(big)) BcdNegate(&value);
  return value;
}

DecimalNumber CasNumEvaluate(const CasHeapTree* tree) {
  // Tested before the tree, so a pending break is reported even for a null tree.
  if (CasPollPendingBreak()) return ErrorValue(kCasBreak);
  if (!tree) return ErrorValue(kCasMemory);
  Walk walk{tree};
  return walk.Eval(CasHeapRoot(tree));
}
