// Heap trees: sizing, writing, reading back into the engine, and accessors.
#include "cas/applayer/heap_tree.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/stored_expr.h"

// Packs an engine expression tree into one self-contained memory block and rebuilds an engine tree
// from such a block. References inside a block are byte offsets from its start, with 0 for none.
// Copying out measures the tree, allocates and zeroes the block, then writes it by the same size
// rules; reading in checks offsets and counts and raises kCasBadStoredExpr when they do not fit.
// The accessors walk a block in place and answer null, 0 or false instead of raising. In this
// header, size counts the whole block, header included, and tag is what the reader checks first.
struct CasHeapTree {
  uint32_t size;
  uint32_t tag;
};

namespace {

constexpr uint32_t kImageLimit = 0x7FFFFFFF;

// Takes 64 bits so that callers can add sizes without wrapping before the limit is tested: 19
// gives 20, while 0x7FFFFFFD would round to 0x80000000 and raises kCasMemory.
uint32_t Round4(uint64_t n) {
  const uint64_t r = (n + 3) & ~uint64_t{3};
  if (r > kImageLimit) CasThrow(kCasMemory);
  return static_cast<uint32_t>(r);
}

const uint8_t* Base(const CasHeapTree* tree) { return reinterpret_cast<const uint8_t*>(tree); }

// Bytes a leaf needs behind its node: a BigInt's two leading bytes plus its length, or a text with
// its terminator. An empty string needs none and keeps reference 0.
uint32_t LeafExtra(const ExprNode* t) {
  if (t->op == kOpInteger) {
    const BigInt* b = CasLeafBigInt(t);
    return b ? b->length + 2u : 0u;
  }
  if (t->op == kOpString) {
    const char* s = CasLeafText(t);
    return s && *s ? static_cast<uint32_t>(std::strlen(s)) + 1u : 0u;
  }
  return 0;
}

// Must stay in step with Write, which does not check the block's end. A node of two integers of
// length 1 takes 16 for itself, 20 for each integer (16 + 3, rounded) and 8 for the second
// argument's cell, 64 in all.
uint32_t ImageSize(const ExprNode* t) {
  if (!t) return 0;
  CasDepthGuard guard;
  uint32_t size = Round4(16u + uint64_t{LeafExtra(t)});
  if (t->op <= kOpString) return size;
  size = Round4(uint64_t{size} + ImageSize(CasFirst(t)));
  for (const ExprCell* c = CasRest(t); c; c = CasCellNext(c)) size = Round4(uint64_t{size} + ImageSize(CasCellArg(c)) + 8);
  return size;
}

// Returns the offset at which t was written and moves *pos past its whole subtree. Fields with
// nothing to store are left untouched, so the block must be zeroed beforehand for them to read as
// 0.
uint32_t Write(const ExprNode* t, uint8_t* block, uint32_t* pos, bool keepFlags) {
  if (!t) return 0;
  CasDepthGuard guard;
  const uint32_t at = *pos;
  auto* node = reinterpret_cast<ExprNode*>(block + at);
  // These four bytes are the op, the flags and the argument count; the engine references behind
  // them mean nothing in a block and are replaced by offsets below.
  std::memcpy(node, t, 4);
  *pos = Round4(uint64_t{at} + 16);
  switch (t->op) {
    case kOpInteger:
    case kOpString: {
      const uint32_t n = LeafExtra(t);
      if (n) {
        std::memcpy(block + *pos, t->op == kOpInteger ? static_cast<const void*>(CasLeafBigInt(t))
                                                      : static_cast<const void*>(CasLeafText(t)),
                    n);
        node->first = *pos;
        *pos = Round4(uint64_t{*pos} + n);
      }
      return at;
    }
    case kOpDecimal:
      std::memcpy(node->payload, t->payload, 12);
      return at;
    case kOpName:
      std::memcpy(node->payload, t->payload, 8);
      // Without keepFlags this byte stays as the block had it, and the name's own eight bytes are
      // the same either way.
      if (keepFlags) node->payload[8] = t->payload[8];
      return at;
    default:
      break;
  }
  if (t->op < kOpString) return at;
  node->first = Write(CasFirst(t), block, pos, keepFlags);
  // The count written is the count of arguments the image holds, so that a
  // node whose count went stale in the engine still reads back.
  node->argc = node->first ? 1 : 0;
  // link points at the field awaiting the next cell's offset: first the node's rest, then each
  // cell's next. An argument is written before its cell, so with the two integers above the node
  // is at +0, the arguments at +16 and +36, and the cell at +56.
  uint32_t* link = &node->rest;
  for (const ExprCell* c = CasRest(t); c; c = CasCellNext(c)) {
    const uint32_t arg = Write(CasCellArg(c), block, pos, keepFlags);
    auto* cell = reinterpret_cast<ExprCell*>(block + *pos);
    cell->arg = arg;
    cell->next = 0;
    *link = *pos;
    link = &cell->next;
    *pos = Round4(uint64_t{*pos} + 8);
    ++node->argc;
  }
  return at;
}

// Reading back: every reference is checked against the block before use.
struct Reader {
  const uint8_t* base;
  uint32_t size;
  uint32_t budget;  // nodes and cells left: a looping chain cannot run forever

  const ExprNode* Node(uint32_t off) {
    // The sum is made in 64 bits, since an offset near the top of the 32-bit range would otherwise
    // wrap and pass the size test.
    if (off < kCasHeapTreeHeader || off % 4 || uint64_t{off} + 16 > size || budget == 0) CasThrow(kCasBadStoredExpr);
    --budget;
    return reinterpret_cast<const ExprNode*>(base + off);
  }

  ExprNode* Read(uint32_t off) {
    CasDepthGuard guard;
    const ExprNode* h = Node(off);
    if (h->op == 0) CasThrow(kCasBadStoredExpr);
    if (h->op == kOpInteger) {
      const uint32_t p = h->first;
      // The two leading bytes must lie in the block before the length byte at p + 1 can be read;
      // only then can the full extent be tested.
      if (p < kCasHeapTreeHeader || uint64_t{p} + 2 > size) CasThrow(kCasBadStoredExpr);
      const uint8_t length = base[p + 1];
      if (length == 0 || uint64_t{p} + 2 + length > size) CasThrow(kCasBadStoredExpr);
      // The count of an integer leaf is its BigInt's length, whatever the block says.
      ExprNode* n = CasNewNode(kOpInteger, length);
      n->flags = h->flags;
      n->first = 0;
      auto* big = static_cast<BigInt*>(CasAlloc(length + 2u));
      std::memcpy(big, base + p, length + 2u);
      n->first = CasRefOf(big);
      return n;
    }
    if (h->op == kOpString) {
      ExprNode* n = CasNewNode(kOpString, 0);
      n->flags = h->flags;
      n->argc = h->argc;
      n->first = 0;
      if (h->first) {
        const uint32_t p = h->first;
        if (p < kCasHeapTreeHeader || p >= size) CasThrow(kCasBadStoredExpr);
        // The terminator has to be found inside the block first, or CasStrDup would read on past
        // its end.
        const void* end = std::memchr(base + p, 0, size - p);
        if (!end) CasThrow(kCasBadStoredExpr);
        n->first = CasRefOf(CasStrDup(reinterpret_cast<const char*>(base + p)));
      }
      return n;
    }
    if (h->op < kOpString) {
      ExprNode* n = CasNewNode(h->op, 0);
      // The remaining leaves hold no references, so all 16 bytes can be taken over as they are,
      // payload included.
      std::memcpy(n, h, 16);
      return n;
    }
    ExprNode* n = CasNewNode(h->op, 0);
    n->flags = h->flags;
    n->argc = 0;
    n->first = 0;
    n->rest = 0;
    if (h->first) {
      n->first = CasRefOf(Read(h->first));
      n->argc = 1;
      ExprCell* last = nullptr;
      for (uint32_t c = h->rest; c;) {
        // The INT16_MAX test keeps the increment of the argument count below from overflowing.
        if (c < kCasHeapTreeHeader || c % 4 || uint64_t{c} + 8 > size || budget == 0 || n->argc == INT16_MAX)
          CasThrow(kCasBadStoredExpr);
        --budget;
        const auto* cell = reinterpret_cast<const ExprCell*>(base + c);
        auto* fresh = static_cast<ExprCell*>(CasAlloc(sizeof(ExprCell)));
        fresh->arg = 0;
        fresh->next = 0;
        // The cell is linked with an empty argument before Read runs, so the chain is well formed
        // even if reading that argument raises.
        if (last)
          last->next = CasRefOf(fresh);
        else
          n->rest = CasRefOf(fresh);
        last = fresh;
        fresh->arg = CasRefOf(Read(cell->arg));
        ++n->argc;
        c = cell->next;
      }
    } else if (h->rest) {
      CasThrow(kCasBadStoredExpr);
    }
    // The arguments actually found must match the stored count, which Write sets from what it
    // wrote. Ops with a fixed number of parts are held to that number as well; a negative answer
    // means no such number applies.
    if (n->argc != h->argc) CasThrow(kCasBadStoredExpr);
    if (const int parts = CasFixedPartCount(n->op); parts >= 0 && n->argc != parts) CasThrow(kCasBadStoredExpr);
    return n;
  }
};

}  // namespace

void* CasHeapAllocate(size_t bytes) { return std::malloc(bytes); }
void CasHeapRelease(void* block) { std::free(block); }

uint32_t CasTreeImageSize(const ExprNode* t) { return ImageSize(t); }

uint32_t CasWriteTreeImage(const ExprNode* t, uint8_t* block, uint32_t* position, bool keepNameFlags) {
  return Write(t, block, position, keepNameFlags);
}

// Null means either a null tree or a failed allocate; CasGuardedHeapFrame tells them apart by
// whether it had a tree. Measuring comes before allocating, so a tree over the limit raises with
// no block yet held.
CasHeapTree* CasCopyTreeWith(const ExprNode* t, CasAllocFn allocate) {
  if (!t) return nullptr;
  const uint32_t size = Round4(uint64_t{ImageSize(t)} + kCasHeapTreeHeader);
  auto* block = static_cast<uint8_t*>(allocate(size));
  if (!block) return nullptr;
  std::memset(block, 0, size);
  auto* tree = reinterpret_cast<CasHeapTree*>(block);
  tree->size = size;
  tree->tag = kCasHeapTreeTag;
  uint32_t pos = kCasHeapTreeHeader;
  Write(t, block, &pos, true);
  return tree;
}

// The tree is a single block, so one release frees all its nodes; release must be the partner of
// the function that allocated it.
int CasFreeTreeWith(CasHeapTree* tree, CasReleaseFn release) {
  if (tree) release(tree);
  return 0;
}

// A plain byte copy is enough because offsets stay valid wherever the block lies.
CasHeapTree* CasCloneHeapTree(const CasHeapTree* tree, CasAllocFn allocate) {
  if (!tree) return nullptr;
  void* block = allocate(tree->size);
  if (block) std::memcpy(block, tree, tree->size);
  return static_cast<CasHeapTree*>(block);
}

// Builds a separate engine tree and leaves the heap block unchanged. The inner call runs with a
// catch level open and so goes straight to the checks.
ExprNode* CasTreeFromHeap(const CasHeapTree* tree) {
  if (!tree) return nullptr;
  // As every reader of stored bytes: with no catch level open, a level of its own, so that a
  // refusal ends the reading (null) instead of returning into it.
  if (CasTryDepth() == 0) {
    ExprNode* n = nullptr;
    if (const int code = CasGuarded([&] { n = CasTreeFromHeap(tree); })) {
      CasThrow(code);
      return nullptr;
    }
    return n;
  }
  if (tree->tag != kCasHeapTreeTag || tree->size < kCasHeapTreeHeader + 16) CasThrow(kCasBadStoredExpr);
  // A cell takes 8 bytes and a node at least 16, so size / 8 is never too small for a block whose
  // parts do not overlap.
  Reader reader{Base(tree), tree->size, tree->size / 8};
  return reader.Read(kCasHeapTreeHeader);
}

uint32_t CasHeapTreeSize(const CasHeapTree* tree) { return tree ? tree->size : 0; }

// The node returned points into the block and lasts only as long as it does. Its first and rest
// are block offsets, to be followed with the CasHeap accessors and not with the engine's own.
const ExprNode* CasHeapNodeAt(const CasHeapTree* tree, uint32_t offset) {
  if (!tree || offset < kCasHeapTreeHeader || offset % 4 || uint64_t{offset} + 16 > tree->size) return nullptr;
  return reinterpret_cast<const ExprNode*>(Base(tree) + offset);
}

const ExprNode* CasHeapRoot(const CasHeapTree* tree) { return CasHeapNodeAt(tree, kCasHeapTreeHeader); }

int CasHeapRootOp(const CasHeapTree* tree) {
  const ExprNode* root = CasHeapRoot(tree);
  return root ? root->op : 0;
}

// Leaves are turned away because their bytes at first can be payload or the offset of a number or
// text, not of a node.
const ExprNode* CasHeapFirst(const CasHeapTree* tree, const ExprNode* node) {
  return node && node->op > kOpString ? CasHeapNodeAt(tree, node->first) : nullptr;
}

uint32_t CasHeapRestCell(const ExprNode* node) { return node && node->op > kOpString ? node->rest : 0; }

// A cell offset of 0 ends a chain and gives false, like one outside the block; *arg and *next are
// then not written.
bool CasHeapCell(const CasHeapTree* tree, uint32_t cell, const ExprNode** arg, uint32_t* next) {
  if (!tree || cell < kCasHeapTreeHeader || cell % 4 || uint64_t{cell} + 8 > tree->size) return false;
  const auto* c = reinterpret_cast<const ExprCell*>(Base(tree) + cell);
  *arg = CasHeapNodeAt(tree, c->arg);
  *next = c->next;
  return *arg != nullptr;
}

const ExprNode* CasHeapArg(const CasHeapTree* tree, const ExprNode* node, int k) {
  if (!node || node->op <= kOpString || k < 0 || k >= node->argc) return nullptr;
  if (k == 0) return CasHeapFirst(tree, node);
  uint32_t cell = node->rest;
  const ExprNode* arg = nullptr;
  // Argument 0 has no cell, so argument k sits in the k-th cell: k = 2 reads the rest cell, then
  // the one after it.
  for (int i = 1; i <= k; ++i) {
    uint32_t next = 0;
    if (!CasHeapCell(tree, cell, &arg, &next)) return nullptr;
    cell = next;
  }
  return arg;
}

const uint8_t* CasHeapBigInt(const CasHeapTree* tree, const ExprNode* leaf) {
  if (!tree || !leaf || leaf->op != kOpInteger) return nullptr;
  const uint32_t p = leaf->first;
  if (p < kCasHeapTreeHeader || uint64_t{p} + 2 > tree->size) return nullptr;
  const uint8_t* b = Base(tree) + p;
  return uint64_t{p} + 2 + b[1] <= tree->size ? b : nullptr;
}

const char* CasHeapText(const CasHeapTree* tree, const ExprNode* leaf) {
  if (!tree || !leaf || leaf->op != kOpString) return nullptr;
  // Reference 0 is how an empty string is stored, so it gives an empty text; null is kept for a
  // wrong leaf or a text that does not end inside the block.
  if (leaf->first == 0) return "";
  const uint32_t p = leaf->first;
  if (p < kCasHeapTreeHeader || p >= tree->size || !std::memchr(Base(tree) + p, 0, tree->size - p)) return nullptr;
  return reinterpret_cast<const char*>(Base(tree) + p);
}

int CasHeapOp(const ExprNode* node) { return node ? node->op : 0; }
int CasHeapFlags(const ExprNode* node) { return node ? node->flags : 0; }
int CasHeapArgCount(const ExprNode* node) { return node ? node->argc : 0; }

// Callers must stop after eight bytes: a name that fills them has no terminator, and the byte
// behind them is the one keepFlags governs.
const uint8_t* CasHeapNameBytes(const ExprNode* leaf) {
  return leaf && leaf->op == kOpName ? leaf->payload : nullptr;
}

bool CasHeapLeafDecimal(const ExprNode* leaf, DecimalNumber* out) {
  if (!leaf || leaf->op != kOpDecimal) return false;
  std::memcpy(out->bytes, leaf->payload, 12);
  return true;
}

// Flags are the byte after the op, so only the low eight bits of the value are kept: 0x1FF stores
// 0xFF.
bool CasHeapSetRootFlags(CasHeapTree* tree, int flags) {
  if (!CasHeapRoot(tree)) return false;
  reinterpret_cast<uint8_t*>(tree)[kCasHeapTreeHeader + 1] = static_cast<uint8_t>(flags);
  return true;
}

bool CasHeapContainsMatch(const CasHeapTree* tree, bool (*match)(int op)) {
  if (!tree) return false;
  // An explicit stack: the walk needs no depth budget, and the node budget
  // ends it on a block whose cells loop.
  std::vector<const ExprNode*> stack;
  stack.reserve(32);
  uint32_t budget = tree->size / 8;
  if (const ExprNode* root = CasHeapRoot(tree)) stack.push_back(root);
  while (!stack.empty() && budget-- > 0) {
    const ExprNode* n = stack.back();
    stack.pop_back();
    if (match(n->op)) return true;
    // Leaves have been matched by now but have no arguments to push.
    if (n->op <= kOpString) continue;
    uint32_t cell = n->rest;
    for (const ExprNode* arg = CasHeapFirst(tree, n); arg;) {
      stack.push_back(arg);
      uint32_t next = 0;
      if (!cell || !CasHeapCell(tree, cell, &arg, &next)) break;
      cell = next;
    }
  }
  return false;
}

bool CasHeapContainsOp(const CasHeapTree* tree, int a, int b, int c) {
  // The ops sought, for a match function that carries no state.
  static thread_local int sought[3];
  sought[0] = a;
  // A 0 for b or c means not used. It becomes -1, which no node's op equals, so that an op of 0 is
  // not matched by accident.
  sought[1] = b ? b : -1;
  sought[2] = c ? c : -1;
  return CasHeapContainsMatch(tree, [](int op) { return op == sought[0] || op == sought[1] || op == sought[2]; });
}
