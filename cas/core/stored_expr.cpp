// Stored expressions: sizing, writing and reading node records, and the
// in-place byte-order conversion the store calls for every expression it moves.
#include "cas/core/stored_expr.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/parse_builders.h"
#include "storage/stored_expr_hook.h"

namespace {

CasStoredState& St() { return g_cas.stored; }

constexpr unsigned kHeaderBytes = 3;
constexpr unsigned kBigIntReserved = 4;

void Refuse() { CasThrow(kCasBadStoredExpr); }

uint16_t ReadWord(const uint8_t* p, bool bigEndian) {
  return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

void WriteWord(uint8_t* p, uint16_t v, bool bigEndian) {
  p[bigEndian ? 0 : 1] = static_cast<uint8_t>(v >> 8);
  p[bigEndian ? 1 : 0] = static_cast<uint8_t>(v);
}

// BigInt flag byte between the memory layout (sign bit 0, kind bits 1-3) and
// the handheld layout (sign bit 7, kind bits 4-6), under the byte-order flags.
uint8_t ConvertFlagByte(uint8_t f) {
  if (!St().bigEndian) return f;
  if (St().fromHandheld) return static_cast<uint8_t>(((f >> 3) & 0x0E) | (f >> 7));
  return static_cast<uint8_t>(((f & 0x0E) << 3) | ((f & 1) << 7));
}

bool IsBoundVarCommand(int op) {
  return op == kOpDiff || op == kOpIntegral || op == kOpLim || op == kOpProductSign || op == kOpSummationSign;
}

// Counts of composite nodes follow their cell lists before sizing or writing.
// A text node keeps its count: its argument is stored inline, not as a record,
// and a converted image must keep every byte it does not swap.
void Recount(ExprNode* n) {
  if (n->op > kOpString && n->op != kOpText && n->argc > 1) CasRecountArgs(n);
}

const char* TextNodeText(const ExprNode* n) {
  if (n->argc == 0) return nullptr;
  const ExprNode* s = CasFirst(n);
  return s && s->op == kOpString ? CasLeafText(s) : nullptr;
}

// The node's own record, without its argument records.
unsigned RecordSize(const ExprNode* n) {
  switch (n->op) {
    case kOpInteger:
      return kHeaderBytes + 2 + CasLeafBigInt(n)->length + kBigIntReserved;
    case kOpDecimal:
      return kHeaderBytes + 12;
    case kOpName:
      return kHeaderBytes + 8;
    case kOpString:
      return kHeaderBytes + static_cast<unsigned>(CasStrLen(CasLeafText(n))) + 1;
    case kOpText:
      return kHeaderBytes + static_cast<unsigned>(CasStrLen(TextNodeText(n))) + 1;
    default:
      return kHeaderBytes;
  }
}

// Arguments whose records follow the node's own, in order.
void PushArgsReversed(const ExprNode* n, std::vector<ExprNode*>& stack) {
  if (n->op <= kOpString || n->op == kOpText || n->argc < 1) return;
  const size_t mark = stack.size();
  if (ExprNode* first = CasFirst(n)) stack.push_back(first);
  if (n->argc >= 2)
    for (ExprCell* c = CasRest(n); c; c = CasCellNext(c))
      if (ExprNode* arg = CasCellArg(c)) stack.push_back(arg);
  std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
}

// Bounds-checked reader over the records of one image.
struct Reader {
  const uint8_t* pos;
  const uint8_t* end;

  const uint8_t* Take(size_t n) {
    if (static_cast<size_t>(end - pos) < n) Refuse();
    const uint8_t* at = pos;
    pos += n;
    return at;
  }
  // A zero-terminated text inside the image, copied into engine memory.
  char* Text() {
    const void* nul = std::memchr(pos, 0, static_cast<size_t>(end - pos));
    if (!nul) Refuse();
    const uint8_t* at = Take(static_cast<size_t>(static_cast<const uint8_t*>(nul) - pos) + 1);
    return CasStrDup(reinterpret_cast<const char*>(at));
  }
};

// Reads the node's own record and payload; arguments are read by the caller.
// Sets *pending to the number of argument records that follow.
ExprNode* ReadRecord(Reader& in, unsigned* pending) {
  CasCheckBreak();
  ExprNode* n = CasReadNodeHeader(&in.pos, in.end);
  const unsigned count = static_cast<uint16_t>(n->argc);
  *pending = 0;
  switch (n->op) {
    case kOpInteger: {
      BigInt* big = CasReadBigInt(&in.pos, in.end);
      if (big->length != count) Refuse();
      // A damaged image may give the magnitude leading zero bytes, which the arithmetic
      // assumes away (a zero of two bytes sent the binary gcd halving for ever): the value is
      // taken in its normal form. A conversion keeps the bytes as they are.
      if (!St().rawLoad) {
        BigIntNormalize(big);
        n->argc = big->length;
      }
      n->first = CasRefOf(big);
      n->flags = kNodeNumeric;
      break;
    }
    case kOpDecimal:
      if (count != 0) Refuse();
      CasReadDecimal(n, &in.pos, in.end);
      n->flags = kNodeNumeric;
      break;
    case kOpName:
      if (count != 0) Refuse();
      CasCopyName8(n->payload, in.Take(8));
      break;
    case kOpString:
      if (count != 0) Refuse();
      n->first = CasRefOf(CasReadText(&in.pos, in.end));
      break;
    case kOpText: {
      char* text = CasReadText(&in.pos, in.end);
      // Without arguments the writer keeps only the terminator.
      if (count == 0 && text) Refuse();
      ExprNode* s = CasNewNode(kOpString, 0);
      s->first = CasRefOf(text);
      n->first = CasRefOf(s);
      break;
    }
    default:
      // The engine walks a node of a fixed count of parts as it was built (a power renamed to
      // op 92 as a power), so one stored with another count is refused before anything reads it.
      if (const int parts = CasFixedPartCount(n->op); parts >= 0 && count != static_cast<unsigned>(parts)) Refuse();
      if (n->op != kOpNone) *pending = count;
      break;
  }
  return n;
}

// A composite node whose arguments are all read.
ExprNode* FinishComposite(ExprNode* n) {
  CasUpdateNumericFlag(n);
  const CasBoundVarWrap wrap = g_cas.hooks.boundVarWrap;
  if (IsBoundVarCommand(n->op) && !St().rawLoad && wrap) return wrap(n, CasGetArg(n, 1));
  return n;
}

// Reads a whole subtree without recursion, so a hostile image cannot exhaust
// the stack: each open composite node waits on the stack for its arguments.
ExprNode* ReadTree(Reader& in) {
  struct Open {
    ExprNode* node;
    unsigned remaining;
    ExprCell* last;
  };
  std::vector<Open> open;
  for (;;) {
    unsigned pending = 0;
    ExprNode* n = ReadRecord(in, &pending);
    if (pending > 0) {
      // Each argument takes at least a header: refuse counts the image cannot hold.
      if (pending > static_cast<size_t>(in.end - in.pos) / kHeaderBytes) Refuse();
      open.push_back({n, pending, nullptr});
      continue;
    }
    // n is complete: hand it to its parent, closing parents that fill up.
    for (;;) {
      if (open.empty()) return n;
      Open& parent = open.back();
      if (!parent.node->first && !parent.last) {
        parent.node->first = CasRefOf(n);
      } else {
        auto* cell = static_cast<ExprCell*>(CasAlloc(sizeof(ExprCell)));
        cell->arg = CasRefOf(n);
        cell->next = 0;
        if (parent.last)
          parent.last->next = CasRefOf(cell);
        else
          parent.node->rest = CasRefOf(cell);
        parent.last = cell;
      }
      if (--parent.remaining > 0) break;
      n = FinishComposite(parent.node);
      open.pop_back();
    }
  }
}

// Bounds-checked writer of records.
struct Writer {
  uint8_t* pos;
  uint8_t* end;

  uint8_t* Take(size_t n) {
    if (static_cast<size_t>(end - pos) < n) Refuse();
    uint8_t* at = pos;
    pos += n;
    return at;
  }
  void Text(const char* text) {
    const size_t length = static_cast<size_t>(CasStrLen(text));
    uint8_t* at = Take(length + 1);
    if (length) std::memcpy(at, text, length);
    at[length] = 0;
  }
};

void WriteRecord(Writer& out, ExprNode* n) {
  CasCheckBreak();
  Recount(n);
  out.pos = CasWriteNodeHeader(n, out.pos, out.end);
  switch (n->op) {
    case kOpInteger:
      out.pos = CasWriteBigInt(CasLeafBigInt(n), out.pos, out.end);
      break;
    case kOpDecimal:
      out.pos = CasWriteDecimal(n, out.pos, out.end);
      break;
    case kOpName:
      out.pos = CasWriteName(n, out.pos, out.end);
      break;
    case kOpString:
      out.pos = CasWriteText(CasLeafText(n), out.pos, out.end);
      break;
    case kOpText:
      out.pos = CasWriteText(TextNodeText(n), out.pos, out.end);
      break;
    default:
      break;
  }
}

}  // namespace

uint8_t* CasWriteNodeHeader(const ExprNode* node, uint8_t* pos, uint8_t* end) {
  Writer out{pos, end};
  uint8_t* header = out.Take(kHeaderBytes);
  header[0] = node->op;
  WriteWord(header + 1, static_cast<uint16_t>(node->argc), St().bigEndian);
  return out.pos;
}

uint8_t* CasWriteBigInt(const BigInt* big, uint8_t* pos, uint8_t* end) {
  Writer out{pos, end};
  uint8_t* at = out.Take(2u + big->length + kBigIntReserved);
  at[0] = ConvertFlagByte(big->flags);
  at[1] = big->length;
  std::memcpy(at + 2, big->Mag(), big->length);
  std::memset(at + 2 + big->length, 0, kBigIntReserved);
  return out.pos;
}

uint8_t* CasWriteDecimal(const ExprNode* leaf, uint8_t* pos, uint8_t* end) {
  Writer out{pos, end};
  uint8_t* at = out.Take(12);
  std::memcpy(at, leaf->payload, 10);
  WriteWord(at + 10, ReadWord(leaf->payload + 10, false), St().bigEndian);
  return out.pos;
}

uint8_t* CasWriteName(const ExprNode* leaf, uint8_t* pos, uint8_t* end) {
  Writer out{pos, end};
  CasCopyName8(out.Take(8), CasLeafName(leaf));
  return out.pos;
}

uint8_t* CasWriteText(const char* text, uint8_t* pos, uint8_t* end) {
  Writer out{pos, end};
  out.Text(text);
  return out.pos;
}

uint8_t* CasWriteArgs(ExprNode* node, uint8_t* pos, uint8_t* end) {
  std::vector<ExprNode*> args;
  PushArgsReversed(node, args);
  for (auto it = args.rbegin(); it != args.rend(); ++it) pos = CasWriteStoredNode(*it, pos, end);
  return pos;
}

ExprNode* CasReadNodeHeader(const uint8_t** pos, const uint8_t* end) {
  Reader in{*pos, end};
  const uint8_t* header = in.Take(kHeaderBytes);
  // Every op byte is read: ops without a name (the postfix op 246, say) are written by the
  // engine itself, and the evaluator leaves them unchanged.
  const int op = header[0];
  ExprNode* n = CasNewNode(op, static_cast<int16_t>(ReadWord(header + 1, St().bigEndian)));
  *pos = in.pos;
  return n;
}

BigInt* CasReadBigInt(const uint8_t** pos, const uint8_t* end) {
  Reader in{*pos, end};
  const uint8_t* head = in.Take(2);
  const unsigned length = head[1];
  if (length == 0) Refuse();
  const uint8_t* mag = in.Take(length);
  in.Take(kBigIntReserved);
  BigInt* big = BigIntAlloc(static_cast<int>(length));
  big->flags = ConvertFlagByte(head[0]);
  std::memcpy(big->Mag(), mag, length);
  *pos = in.pos;
  return big;
}

void CasReadDecimal(ExprNode* leaf, const uint8_t** pos, const uint8_t* end) {
  Reader in{*pos, end};
  const uint8_t* d = in.Take(12);
  std::memcpy(leaf->payload, d, 10);
  WriteWord(leaf->payload + 10, ReadWord(d + 10, St().bigEndian), false);
  *pos = in.pos;
}

char* CasReadText(const uint8_t** pos, const uint8_t* end) {
  Reader in{*pos, end};
  char* text = in.Text();
  *pos = in.pos;
  return text;
}

void CasReadArgs(ExprNode* node, const uint8_t** pos, const uint8_t* end) {
  const int count = static_cast<uint16_t>(node->argc);
  if (count < 1) return;
  // Each argument takes at least a header: refuse counts the bytes cannot hold.
  if (static_cast<size_t>(count) > static_cast<size_t>(end - *pos) / kHeaderBytes) Refuse();
  node->first = CasRefOf(CasReadStoredNode(pos, end));
  ExprCell* last = nullptr;
  for (int i = 1; i < count; ++i) {
    auto* cell = static_cast<ExprCell*>(CasAlloc(sizeof(ExprCell)));
    cell->arg = CasRefOf(CasReadStoredNode(pos, end));
    cell->next = 0;
    if (last)
      last->next = CasRefOf(cell);
    else
      node->rest = CasRefOf(cell);
    last = cell;
  }
}

bool CasSetBigEndian(bool on) {
  const bool previous = St().bigEndian;
  St().bigEndian = on;
  return previous;
}
bool CasGetBigEndian() { return St().bigEndian; }
bool CasSetFromHandheld(bool on) {
  const bool previous = St().fromHandheld;
  St().fromHandheld = on;
  return previous;
}
bool CasGetFromHandheld() { return St().fromHandheld; }
void CasSetBoundVarWrap(CasBoundVarWrap wrap) { g_cas.hooks.boundVarWrap = wrap; }

unsigned CasStoredNodeSize(ExprNode* node) {
  if (!node) return 0;
  unsigned total = 0;
  std::vector<ExprNode*> stack{node};
  while (!stack.empty()) {
    ExprNode* n = stack.back();
    stack.pop_back();
    Recount(n);
    total += RecordSize(n);
    PushArgsReversed(n, stack);
  }
  return total;
}

int CasStoredExprSize(ExprNode* root) {
  const unsigned total = (CasStoredNodeSize(root) + 2 + 3) & ~3u;
  return total > 0xFFFF ? 0 : static_cast<int>(total);
}

uint8_t* CasWriteStoredNode(ExprNode* node, uint8_t* pos, uint8_t* end) {
  if (!node) return pos;
  Writer out{pos, end};
  std::vector<ExprNode*> stack{node};
  while (!stack.empty()) {
    ExprNode* n = stack.back();
    stack.pop_back();
    WriteRecord(out, n);
    PushArgsReversed(n, stack);
  }
  return out.pos;
}

uint8_t* CasStoreExpr(ExprNode** root, uint8_t* buffer, int size) {
  WriteWord(buffer, static_cast<uint16_t>(size), St().bigEndian);
  if (size > 2) CasWriteStoredNode(*root, buffer + 2, buffer + size);
  return buffer;
}

ExprNode* CasReadStoredNode(const uint8_t** pos, const uint8_t* end) {
  // Stored bytes come from outside: with no catch level open a refusal would return and the
  // reading go on past the check, so the reading gets a level of its own and gives null.
  if (CasTryDepth() == 0) {
    ExprNode* n = nullptr;
    if (const int code = CasGuarded([&] { n = CasReadStoredNode(pos, end); })) {
      CasThrow(code);
      return nullptr;
    }
    return n;
  }
  Reader in{*pos, end};
  ExprNode* n = ReadTree(in);
  *pos = in.pos;
  return n;
}

ExprNode* CasLoadStoredExpr(const uint8_t* image) {
  const uint8_t* pos = image + 2;
  return CasReadStoredNode(&pos, image + CasStoredSizeWord(image));
}

uint16_t CasStoredSizeWord(const uint8_t* image) { return ReadWord(image, St().bigEndian); }

int CasStoredRootOp(const uint8_t* image) {
  if (!image || ReadWord(image, false) <= 2) return 0;
  return image[2];
}

int CasConvertStoredExprSized(void* image, size_t capacity, int direction) {
  auto* bytes = static_cast<uint8_t*>(image);
  const bool fromHandheld = direction == 1;
  const bool savedBigEndian = St().bigEndian;
  St().bigEndian = fromHandheld;
  ExprNode* tree = nullptr;
  const int code = CasGuarded([&] {
    St().fromHandheld = fromHandheld;
    if (!bytes || capacity < 2) Refuse();
    const uint16_t size = ReadWord(bytes, fromHandheld);
    if (size == 0) return;
    // A size of 1 or 2 holds no record; the word would read differently in
    // the other order, so such an image cannot be converted.
    if (size <= 2 || size > capacity) Refuse();
    St().rawLoad = true;
    tree = CasLoadStoredExpr(bytes);
    St().rawLoad = false;
    St().bigEndian = !fromHandheld;
    CasStoreExpr(&tree, bytes, size);
    CasFreeTree(tree);
  });
  St().rawLoad = false;
  St().bigEndian = savedBigEndian;
  if (code != 0) {
    if (CasTryDepth() > 0) CasThrow(code);
    CasMemoryReset();
  }
  return code;
}

int CasConvertStoredExpr(void* image, int direction) {
  if (!image) return CasConvertStoredExprSized(nullptr, 0, direction);
  // Without a capacity the image is bounded by its own size word.
  const auto* bytes = static_cast<const uint8_t*>(image);
  const uint16_t size = ReadWord(bytes, direction == 1);
  return CasConvertStoredExprSized(image, size < 2 ? 2 : size, direction);
}

namespace {

// A loaded bound-variable command comes back as the front end builds it: its variable scoped.
ExprNode* WrapBoundVariable(ExprNode* node, ExprNode* second) {
  if (!second || second == node) return node;  // no second argument
  return CasBindVariable(node, CasCopyTree(second));
}

}  // namespace

void CasInstallStoredExprConverter() {
  McsSetStoredExprConverter(CasConvertStoredExpr);
  CasSetBoundVarWrap(WrapBoundVariable);
}
