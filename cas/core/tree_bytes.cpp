// Trees as bytes and back: the payloads as CasCopyTree copies them, without recursion.
#include "cas/core/tree_bytes.h"

#include <cstring>

#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/walk_stack.h"

namespace {

constexpr char kNoTree = 0;
constexpr char kTree = 1;

// Only the low eight bits go out, so PutShort can pass a whole value for its low byte: 0x1234
// becomes 0x34, then 0x12.
void PutByte(std::string* out, unsigned v) { out->push_back(static_cast<char>(v & 0xFF)); }
void PutShort(std::string* out, unsigned v) {
  PutByte(out, v);
  PutByte(out, v >> 8);
}

// The cells of n after its first argument.
int CellCount(const ExprNode* n) {
  // Counts the cells themselves and not argc, so the slot count written agrees with the slots
  // written after it even where argc differs.
  int count = 0;
  for (const ExprCell* c = CasRest(n); c; c = CasCellNext(c)) ++count;
  return count;
}

// A read position over the bytes. Has is the one check against the end; the other methods check
// nothing themselves. The string is held by reference and must outlive the reader.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : b_(bytes) {}
  bool Has(size_t n) const { return at_ + n <= b_.size(); }
  unsigned Byte() { return static_cast<unsigned char>(b_[at_++]); }
  unsigned Short() {
    // Read in its own statement because the operands of | have no fixed order of evaluation.
    const unsigned lo = Byte();
    return lo | Byte() << 8;
  }
  const char* Here() const { return b_.data() + at_; }
  void Skip(size_t n) { at_ += n; }

 private:
  const std::string& b_;
  size_t at_ = 0;
};

}  // namespace

void CasTreeToBytes(const ExprNode* t, std::string* out) {
  CasWalkStack<const ExprNode*> pending(t);
  while (!pending.empty()) {
    const ExprNode* n = pending.back();
    pending.pop_back();
    if (!n) {
      out->push_back(kNoTree);
      continue;
    }
    // Marker, op, flags and argc make five bytes. A call with two arguments goes on with the cell
    // count 01 00, since the first argument has no cell, and then both argument trees.
    out->push_back(kTree);
    PutByte(out, n->op);
    PutByte(out, n->flags);
    PutShort(out, static_cast<uint16_t>(n->argc));
    switch (n->op) {
      case kOpInteger: {
        const BigInt* big = CasLeafBigInt(n);
        PutByte(out, big ? 1 : 0);
        // The two bytes before the digits are copied too; the reader finds the length in the
        // second of them.
        if (big) out->append(reinterpret_cast<const char*>(big), static_cast<size_t>(big->length) + 2);
        continue;
      }
      case kOpDecimal:
      case kOpName:
        out->append(reinterpret_cast<const char*>(n->payload), sizeof n->payload);
        continue;
      case kOpString: {
        const char* text = CasLeafText(n);
        PutByte(out, text ? 1 : 0);
        if (text) out->append(text, std::strlen(text) + 1);
        continue;
      }
      default:
        break;
    }
    if (n->op <= kOpString) continue;
    // The slots as CasCopyTree walks them: the first argument, then every cell.
    const int cells = CellCount(n);
    PutShort(out, static_cast<unsigned>(cells));
    // Pushed last to first, so that the first argument comes out first.
    CasWalkStack<const ExprNode*> reversed;
    // The chain runs forward only, hence the second stack: for f(a, b, c) it takes b, c, pending
    // then gets c, b, a, and a is popped next.
    for (const ExprCell* c = CasRest(n); c; c = CasCellNext(c)) reversed.push_back(CasCellArg(c));
    while (!reversed.empty()) {
      pending.push_back(reversed.back());
      reversed.pop_back();
    }
    pending.push_back(CasFirst(n));
  }
}

ExprNode* CasTreeFromBytes(const std::string& bytes) {
  Reader in(bytes);
  ExprNode* root = nullptr;
  // Where the next tree read goes: the root, a node's first argument or a cell.
  struct Target {
    ExprNode** root;
    CasRef* slot;
  };
  CasWalkStack<Target> targets(Target{&root, nullptr});
  auto put = [](const Target& target, ExprNode* n) {
    if (target.root)
      *target.root = n;
    else
      *target.slot = CasRefOf(n);
  };
  while (!targets.empty()) {
    const Target target = targets.back();
    targets.pop_back();
    if (!in.Has(1)) return root;
    // The slot was made empty, so a missing tree needs no store.
    if (in.Byte() == kNoTree) continue;
    // Covers op, flags and the two bytes of argc.
    if (!in.Has(4)) return root;
    const int op = static_cast<int>(in.Byte());
    const uint8_t flags = static_cast<uint8_t>(in.Byte());
    const int16_t argc = static_cast<int16_t>(in.Short());
    ExprNode* n = CasNewNode(op, 0);
    n->flags = flags;
    // Stored before its value or arguments are read, so the node already hangs in the tree when
    // its own slots become targets.
    put(target, n);
    switch (op) {
      case kOpInteger:
        if (in.Has(1) && in.Byte() == 1 && in.Has(2)) {
          // Without the unsigned cast a length byte of 200 could turn negative; here it gives 202
          // bytes.
          const size_t size = static_cast<size_t>(static_cast<unsigned char>(in.Here()[1])) + 2;
          if (!in.Has(size)) return root;
          auto* big = static_cast<BigInt*>(CasAlloc(size));
          std::memcpy(big, in.Here(), size);
          in.Skip(size);
          n->first = CasRefOf(big);
        }
        n->argc = argc;
        continue;
      case kOpDecimal:
      case kOpName:
        if (!in.Has(sizeof n->payload)) return root;
        std::memcpy(n->payload, in.Here(), sizeof n->payload);
        in.Skip(sizeof n->payload);
        n->argc = argc;
        continue;
      case kOpString:
        if (in.Has(1) && in.Byte() == 1) {
          // The string's data ends in a zero byte, so strlen stops there at the latest. The
          // position may then pass the end by one, and Has answers false.
          const size_t length = std::strlen(in.Here());
          n->first = CasRefOf(CasStrDup(in.Here()));
          in.Skip(length + 1);
        }
        n->argc = argc;
        continue;
      default:
        break;
    }
    // Mirrors the writer: the remaining leaf ops have no value after the header.
    if (op <= kOpString) {
      n->argc = argc;
      continue;
    }
    if (!in.Has(2)) return root;
    const unsigned cells = in.Short();
    // The cells made now, empty (the first slot is in the node); the arguments are read
    // into the slots in order.
    ExprCell* tail = nullptr;
    for (unsigned k = 0; k < cells; ++k) {
      CasInsertArgAfter(n, tail, nullptr);
      tail = tail ? CasCellNext(tail) : CasRest(n);
    }
    // Set after the insertions, so the stored count stands whatever they did to it.
    n->argc = argc;
    CasWalkStack<CasRef*> slots;
    slots.push_back(&n->first);
    for (ExprCell* c = CasRest(n); c; c = CasCellNext(c)) slots.push_back(&c->arg);
    while (!slots.empty()) {
      // Taken from the last slot back, so the first argument is on top and its whole subtree is
      // read before the next slot. These are addresses inside nodes and cells, which must not move
      // while later ones are allocated.
      targets.push_back(Target{nullptr, slots.back()});
      slots.pop_back();
    }
  }
  return root;
}
