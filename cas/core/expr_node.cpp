// Expression nodes: constructors, copy and free, argument-list surgery and op
// predicates. A node owns its payload, cells and argument subtrees; nothing is
// shared between two trees, so a caller that keeps part of a tree takes it out
// of its parent or copies it.
#include "cas/core/expr_node.h"

#include <cstring>
#include <vector>

#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/tree_order.h"
#include "cas/core/walk_stack.h"

namespace {

// The cell takes over arg and the chain behind next; nothing is copied. Either may be null, which
// CopyPending and CasCopyCells use to link a cell first and fill it afterwards.
ExprCell* NewCell(ExprNode* arg, ExprCell* next) {
  auto* cell = static_cast<ExprCell*>(CasAlloc(sizeof(ExprCell)));
  cell->arg = CasRefOf(arg);
  cell->next = CasRefOf(next);
  return cell;
}

// Returns the flag bit itself rather than a bool, so results can be combined with & and stored
// straight into flags. A null argument counts as not numeric.
uint8_t NumericOf(const ExprNode* a) { return a ? (a->flags & kNodeNumeric) : 0; }

ExprNode* NewLeaf(int op, uint8_t flags) {
  ExprNode* n = CasNewNode(op, 0);
  n->flags = flags;
  return n;
}

}  // namespace

DecimalNumber CasLeafDecimal(const ExprNode* n) {
  DecimalNumber d;
  std::memcpy(d.bytes, n->payload, sizeof d.bytes);
  return d;
}

// The zeroed block gives clear flags and empty references. argc is only recorded here: a caller
// passing 2 must link two arguments itself, while one that fills the node through CasAppendArg
// must start from 0.
ExprNode* CasNewNode(int op, int argc) {
  auto* n = static_cast<ExprNode*>(CasAlloc(sizeof(ExprNode)));
  std::memset(n, 0, sizeof *n);
  n->op = static_cast<uint8_t>(op);
  n->argc = static_cast<int16_t>(argc);
  return n;
}

ExprNode* CasMakeUnaryPlain(int op, ExprNode* a) {
  ExprNode* n = CasNewNode(op, 1);
  n->first = CasRefOf(a);
  return n;
}

ExprNode* CasMakeBinaryPlain(int op, ExprNode* a, ExprNode* b) {
  ExprNode* n = CasNewNode(op, 2);
  n->first = CasRefOf(a);
  n->rest = CasRefOf(NewCell(b, nullptr));
  return n;
}

ExprNode* CasMakeUnary(int op, ExprNode* a) {
  ExprNode* n = CasMakeUnaryPlain(op, a);
  n->flags = NumericOf(a);
  return n;
}

ExprNode* CasMakeBinary(int op, ExprNode* a, ExprNode* b) {
  ExprNode* n = CasMakeBinaryPlain(op, a, b);
  n->flags = NumericOf(a) & NumericOf(b);
  return n;
}

// Sets the flag without looking at a, so the caller must already know that the subtree holds no
// variable name.
ExprNode* CasMakeUnaryNumeric(int op, ExprNode* a) {
  ExprNode* n = CasMakeUnaryPlain(op, a);
  n->flags = kNodeNumeric;
  return n;
}

ExprNode* CasMakeBinaryNumeric(int op, ExprNode* a, ExprNode* b) {
  ExprNode* n = CasMakeBinaryPlain(op, a, b);
  n->flags = kNodeNumeric;
  return n;
}

// Writes the reference only: argc stays as it is and cells already hanging from rest are not
// freed. It suits a node made with argc 2 whose second argument is still to come.
ExprNode* CasSetSecondArg(ExprNode* node, ExprNode* b) {
  node->rest = CasRefOf(NewCell(b, nullptr));
  return node;
}

ExprNode* CasIntegerFromBigInt(BigInt* big) {
  if (BigIntKind(big) != 0) {
    const int code = BigIntKind(big) == kBigIntOverflow ? kCasOverflow : kCasUndefined;
    BigIntFree(big);
    return CasMakeError(code);
  }
  ExprNode* n = NewLeaf(kOpInteger, kNodeEvaluated | kNodeNumeric);
  // An integer leaf's argc is the BigInt length, not a count of arguments, so code that loops up
  // to argc has to rule out leaf ops first.
  n->argc = big->length;
  n->first = CasRefOf(big);
  return n;
}

ExprNode* CasIntegerFromBigIntTake(BigInt* big) {
  if (BigIntKind(big) == kBigIntOverflow) {
    // Freed before the raise, because with a catch level open control does not come back to this
    // function.
    BigIntFree(big);
    CasThrow(kCasOverflow);
    return CasMakeError(kCasOverflow);  // only with no catch level open
  }
  return CasIntegerFromBigInt(big);
}

// CasIntegerFromBigInt takes its operand, so the copy is what leaves the caller's number
// untouched.
ExprNode* CasIntegerFromBigIntCopy(const BigInt* big) { return CasIntegerFromBigInt(BigIntCopy(big)); }
ExprNode* CasIntegerFromByte(uint8_t value) { return CasIntegerFromBigInt(BigIntFromByte(value)); }
ExprNode* CasIntegerFromShort(int16_t value) { return CasIntegerFromBigInt(BigIntFromShort(value)); }
ExprNode* CasIntegerFromInt(int32_t value) { return CasIntegerFromBigInt(BigIntFromInt(value)); }

ExprNode* CasDecimalLeaf(const DecimalNumber& d) {
  ExprNode* n = NewLeaf(kOpDecimal, kNodeEvaluated | kNodeNumeric);
  std::memcpy(n->payload, d.bytes, sizeof d.bytes);
  return n;
}

ExprNode* CasEmptyNameNode() { return NewLeaf(kOpName, 0); }

ExprNode* CasNameNode(const char* text) {
  ExprNode* n = CasEmptyNameNode();
  // Stops after 8 characters. Shorter names keep zero bytes behind them, but a name of exactly 8
  // has no terminator inside its name bytes, so readers must stop at 8 too.
  for (int i = 0; i < 8 && text && text[i]; ++i) n->payload[i] = static_cast<uint8_t>(text[i]);
  return n;
}

ExprNode* CasLetterNameNode(char ch) {
  ExprNode* n = CasEmptyNameNode();
  n->payload[0] = static_cast<uint8_t>(ch);
  return n;
}

ExprNode* CasNameX() { return CasLetterNameNode('x'); }
ExprNode* CasNameY() { return CasLetterNameNode('y'); }

ExprNode* CasStringNode(const char* text) {
  ExprNode* n = NewLeaf(kOpString, kNodeEvaluated);
  n->first = CasRefOf(CasStrDup(text));
  return n;
}

ExprNode* CasStringNodeFromText(const char* text) {
  const int length = CasStrLen(text);
  if (length == 0 || text[0] != '"') return CasStringNode(text);
  // Drop the opening quote and the text's last character.
  ExprNode* n = NewLeaf(kOpString, kNodeEvaluated);
  // The text "abc" with its quotes has length 5, so inner is 3 and the copy starts at the a. A
  // lone quote or an empty pair gives 0 and leaves the reference empty, the same form CasStrDup
  // gives an empty text.
  const int inner = length >= 2 ? length - 2 : 0;
  if (inner > 0) {
    auto* copy = static_cast<char*>(CasAlloc(static_cast<size_t>(inner) + 1));
    std::memcpy(copy, text + 1, static_cast<size_t>(inner));
    copy[inner] = 0;
    n->first = CasRefOf(copy);
  }
  return n;
}

ExprNode* CasTextNode(const char* text) {
  ExprNode* n = CasMakeUnaryPlain(kOpText, CasStringNodeFromText(text));
  n->flags = kNodeEvaluated;
  return n;
}

// Only op, argc and flags come across. Until the caller fills in the references, argc promises
// arguments that are not linked yet.
ExprNode* CasCopyNodeHeader(const ExprNode* t) {
  ExprNode* n = CasNewNode(t->op, t->argc);
  n->flags = t->flags;
  return n;
}

namespace {

// Copies what a node holds besides its arguments.
void CopyLeafPayload(const ExprNode* t, ExprNode* n) {
  // Integers and strings own a separate block, which must be duplicated or two trees would free it
  // twice. Decimals and names sit inline, so copying the payload bytes is enough. Composite nodes
  // fall through to the default; CopyPending supplies their arguments.
  switch (t->op) {
    case kOpInteger:
      n->first = CasRefOf(BigIntCopy(CasLeafBigInt(t)));
      break;
    case kOpDecimal:
    case kOpName:
      std::memcpy(n->payload, t->payload, sizeof n->payload);
      break;
    case kOpString:
      n->first = CasRefOf(CasStrDup(CasLeafText(t)));
      break;
    default:
      break;
  }
}

// Relies on the op numbering: up to kOpString, first is a payload or inline bytes and must not be
// followed as a node.
bool HoldsArgs(const ExprNode* t) { return t->op > kOpString; }

// A source node and its copy. The copy already has its header and payload, and only its arguments
// are still to be made.
struct CopyStep {
  const ExprNode* from;
  ExprNode* to;
};

// Copies the arguments of every pending node, one level at a time: a loop
// over an explicit stack, so that no depth of a tree can overflow the stack.
void CopyPending(CasWalkStack<CopyStep>& pending) {
  while (!pending.empty()) {
    const CopyStep step = pending.back();
    pending.pop_back();
    if (!HoldsArgs(step.from)) continue;
    if (const ExprNode* first = CasFirst(step.from)) {
      ExprNode* copy = CasCopyNodeHeader(first);
      CopyLeafPayload(first, copy);
      step.to->first = CasRefOf(copy);
      pending.push_back({first, copy});
    }
    ExprCell* tail = nullptr;
    for (const ExprCell* c = CasRest(step.from); c; c = CasCellNext(c)) {
      // The cell is linked before its argument is known, so a null argument still gets a cell and
      // later arguments keep their positions. Holding the tail avoids walking the list again for
      // each one.
      ExprCell* cell = NewCell(nullptr, nullptr);
      if (tail) tail->next = CasRefOf(cell); else step.to->rest = CasRefOf(cell);
      tail = cell;
      if (const ExprNode* arg = CasCellArg(c)) {
        ExprNode* copy = CasCopyNodeHeader(arg);
        CopyLeafPayload(arg, copy);
        cell->arg = CasRefOf(copy);
        pending.push_back({arg, copy});
      }
    }
  }
}

// Frees every pending node with its payload, arguments and cells; the
// arguments wait on the stack, so no depth recurses.
void FreePending(CasWalkStack<ExprNode*>& pending) {
  while (!pending.empty()) {
    ExprNode* t = pending.back();
    pending.pop_back();
    switch (t->op) {
      case kOpInteger:
        BigIntFree(CasLeafBigInt(t));
        break;
      case kOpDecimal:
      case kOpName:
      case kOpLimitMarker:
      case kOpFalse:
      case kOpTrue:
        break;
      case kOpString:
        CasFree(CasLeafText(t));
        break;
      default:
        if (ExprNode* first = CasFirst(t)) pending.push_back(first);
        for (ExprCell* c = CasRest(t); c;) {
          // The next reference and the argument are both read before the cell goes back to the
          // pool.
          ExprCell* next = CasCellNext(c);
          if (ExprNode* arg = CasCellArg(c)) pending.push_back(arg);
          CasFree(c);
          c = next;
        }
        break;
    }
    CasFree(t);
  }
}

}  // namespace

// Unlike CopyPending this starts a separate CasCopyTree for each cell, so the result is a chain
// without a parent node. An empty chain gives null.
ExprCell* CasCopyCells(const ExprCell* c) {
  ExprCell* head = nullptr;
  ExprCell* tail = nullptr;
  for (; c; c = CasCellNext(c)) {
    ExprCell* copy = NewCell(nullptr, nullptr);
    copy->arg = CasRefOf(CasCopyTree(CasCellArg(c)));
    if (tail) tail->next = CasRefOf(copy); else head = copy;
    tail = copy;
  }
  return head;
}

ExprNode* CasCopyTree(const ExprNode* t) {
  if (!t) return nullptr;
  ExprNode* n = CasCopyNodeHeader(t);
  // The root's own payload is copied here because CopyPending only completes the arguments of the
  // nodes on its stack.
  CopyLeafPayload(t, n);
  CasWalkStack<CopyStep> pending(CopyStep{t, n});
  CopyPending(pending);
  return n;
}

void CasFreeCells(ExprCell* c) {
  CasWalkStack<ExprNode*> pending;
  while (c) {
    ExprCell* next = CasCellNext(c);
    if (ExprNode* arg = CasCellArg(c)) pending.push_back(arg);
    CasFree(c);
    c = next;
  }
  FreePending(pending);
}

void CasFreeTree(ExprNode* t) {
  if (!t) return;
  CasWalkStack<ExprNode*> pending(t);
  FreePending(pending);
}

// Releases the node and its cells but neither arguments nor payload, for arguments that have found
// another owner. Only for composite nodes: in a decimal or name leaf, the bytes of rest are inline
// payload.
void CasFreeNodeShallow(ExprNode* n) {
  if (!n) return;
  for (ExprCell* c = CasRest(n); c;) {
    ExprCell* next = CasCellNext(c);
    CasFree(c);
    c = next;
  }
  CasFree(n);
}

// For leaves whose payload is a block of its own. The leaf is gone afterwards and the caller owns
// the block.
void* CasTakePayload(ExprNode* leaf) {
  void* payload = CasPtrOf(leaf->first);
  CasFree(leaf);
  return payload;
}

void CasUpdateNumericFlag(ExprNode* n) {
  if (n->op <= kOpString) return;
  uint8_t numeric = 0;
  if (n->op != kOpConst && n->argc > 0 && n->first) {
    numeric = kNodeNumeric;
    ExprNode* arg;
    // The exit test sits after the flag is combined, so the last argument counts. With two
    // arguments, the first pass reads first and holds the second's cell; the next pass reads that
    // cell's argument, gets null as the following cell, and stops. Only the children's own flags
    // are read, so nested nodes must be updated from the bottom up.
    for (ExprCell* c = CasFirstArgAndRest(n, &arg);; c = CasNextArg(c, &arg)) {
      numeric &= NumericOf(arg);
      if (!c) break;
    }
  }
  n->flags = static_cast<uint8_t>((n->flags & ~kNodeNumeric) | numeric);
}

// A k outside the list returns n itself, not null, so callers that cannot be sure of the range
// compare the result with n, as CasHasListArg does. For k = 2 the loop takes one step, from the
// second argument's cell to the third's.
ExprNode* CasGetArg(const ExprNode* n, int k) {
  if (k < 0 || k >= n->argc) return const_cast<ExprNode*>(n);
  if (k == 0) return CasFirst(n);
  ExprCell* c = CasRest(n);
  for (int i = 1; i < k && c; ++i) c = CasCellNext(c);
  return c ? CasCellArg(c) : const_cast<ExprNode*>(n);
}

// The previous argument is not freed; the caller must have taken it or freed it. If k lies past
// the last cell nothing is stored and t stays with the caller.
void CasSetArgAt(ExprNode* n, int k, ExprNode* t) {
  if (k == 0) {
    n->first = CasRefOf(t);
    return;
  }
  ExprCell* c = CasRest(n);
  for (int i = 1; i < k && c; ++i) c = CasCellNext(c);
  if (c) c->arg = CasRefOf(t);
}

// Null when the node has no cells, which means at most one argument; callers then work on first or
// rest instead.
ExprCell* CasLastCell(const ExprNode* n) {
  ExprCell* c = CasRest(n);
  while (c && c->next) c = CasCellNext(c);
  return c;
}

ExprNode* CasLastArg(const ExprNode* n) {
  ExprCell* c = CasLastCell(n);
  return c ? CasCellArg(c) : CasFirst(n);
}

void CasAppendArg(ExprNode* n, ExprNode* t) {
  // argc, not the references, decides where t goes, so a wrong count would misplace it. Reaching
  // the end walks the whole list, so each append costs time in proportion to its length.
  if (n->argc <= 0) {
    n->first = CasRefOf(t);
  } else {
    ExprCell* cell = NewCell(t, nullptr);
    if (ExprCell* last = CasLastCell(n))
      last->next = CasRefOf(cell);
    else
      n->rest = CasRefOf(cell);
  }
  ++n->argc;
}

void CasPrependArg(ExprNode* n, ExprNode* t) {
  // The old first argument moves into a new cell ahead of the others. With no arguments there is
  // nothing to move and no cell is made.
  if (n->argc > 0) n->rest = CasRefOf(NewCell(CasFirst(n), CasRest(n)));
  n->first = CasRefOf(t);
  ++n->argc;
}

// A null cell means directly after the first argument. The node must already have one, since the
// new argument always goes into a cell.
void CasInsertArgAfter(ExprNode* n, ExprCell* cell, ExprNode* t) {
  if (cell) {
    cell->next = CasRefOf(NewCell(t, CasCellNext(cell)));
  } else {
    n->rest = CasRefOf(NewCell(t, CasRest(n)));
  }
  ++n->argc;
}

void CasRecountArgs(ExprNode* n) {
  // Starts at 1 for the first argument, which has no cell, so a node without arguments would be
  // counted as having one.
  int count = 1;
  for (ExprCell* c = CasRest(n); c; c = CasCellNext(c)) ++count;
  n->argc = static_cast<int16_t>(count);
}

// The second argument moves up into first and its cell is freed: (a, b, c) becomes (b, c) and a is
// returned, now owned by the caller. An empty node returns null and its count stays at 0.
ExprNode* CasPopFirstArg(ExprNode* n) {
  ExprNode* first = CasFirst(n);
  ExprCell* cell = CasRest(n);
  if (cell) {
    n->first = cell->arg;
    n->rest = cell->next;
    CasFree(cell);
  } else {
    n->first = 0;
  }
  if (n->argc > 0) --n->argc;
  return first;
}

ExprNode* CasPopLastArg(ExprNode* n) {
  ExprCell* last = CasLastCell(n);
  // A sole argument sits in first, and CasPopFirstArg lowers the count itself, so the decrement
  // below is not reached.
  if (!last) return CasPopFirstArg(n);
  ExprNode* arg = CasCellArg(last);
  if (ExprCell* prev = CasFindPrevCell(n, last))
    prev->next = 0;
  else
    n->rest = 0;
  CasFree(last);
  --n->argc;
  return arg;
}

void CasRemoveFirstArg(ExprNode* n) { CasFreeTree(CasPopFirstArg(n)); }

void CasRemoveCell(ExprNode* n, ExprCell* cell) {
  // No predecessor means either the head cell or a cell that is not in n; the second test tells
  // them apart, and a foreign cell is left alone. The first argument has no cell and cannot be
  // removed this way.
  if (ExprCell* prev = CasFindPrevCell(n, cell))
    prev->next = cell->next;
  else if (CasRest(n) == cell)
    n->rest = cell->next;
  else
    return;
  CasFreeTree(CasCellArg(cell));
  CasFree(cell);
  --n->argc;
}

ExprCell* CasFindPrevCell(const ExprNode* n, const ExprCell* cell) {
  // Fewer than three arguments means at most one cell, which has no predecessor. The shortcut
  // trusts argc, so the count must be current before this is called.
  if (n->argc < 3) return nullptr;
  for (ExprCell* c = CasRest(n); c && c->next; c = CasCellNext(c))
    if (CasCellNext(c) == cell) return c;
  return nullptr;
}

ExprNode* CasTakeFirstArg(ExprNode* n) {
  ExprNode* first = CasFirst(n);
  CasFreeCells(CasRest(n));
  CasFree(n);
  return first;
}

// A node left with one argument dissolves into it: (a, b) returns b, while (a, b, c) returns the
// same node as (b, c). The caller must go on with the returned pointer, as n may be gone.
ExprNode* CasDropFirstArg(ExprNode* n) {
  CasRemoveFirstArg(n);
  if (n->argc == 1) return CasTakeFirstArg(n);
  return n;
}

// Frees the node and one cell, so n must have at most two arguments. Both go to the caller, and *b
// is null when there was only one.
void CasSplitBinary(ExprNode* n, ExprNode** a, ExprNode** b) {
  *a = CasFirst(n);
  ExprCell* cell = CasRest(n);
  *b = cell ? CasCellArg(cell) : nullptr;
  CasFree(cell);
  CasFree(n);
}

// Gives the first argument a cell too, so the caller gets one uniform chain that it now owns. A
// node without arguments still yields one cell, holding null.
ExprCell* CasDetachArgs(ExprNode* n) {
  ExprCell* pair = NewCell(CasFirst(n), CasRest(n));
  CasFree(n);
  return pair;
}

// Despite the name, only the node block is new: its first argument and its cells are still those
// of n. It must not outlive n or a change to n's list, and freeing its arguments or cells would
// free n's.
ExprNode* CasDropFirstArgCopy(const ExprNode* n) {
  ExprNode* view = CasNewNode(n->op, n->argc > 0 ? n->argc - 1 : 0);
  view->flags = n->flags;
  if (ExprCell* cell = CasRest(n)) {
    view->first = cell->arg;
    view->rest = cell->next;
  }
  return view;
}

ExprNode* CasListPrefix(const ExprNode* n, int k) {
  ExprNode* list = CasNewNode(kOpList, 0);
  for (int i = 0; i < k && i < n->argc; ++i) CasAppendArg(list, CasCopyTree(CasGetArg(n, i)));
  return list;
}

// Consumes both nodes and moves m's arguments behind n's, copying none. When n is empty the result
// is m itself, so it carries m's op and flags; otherwise n's are kept.
ExprNode* CasJoinArgs(ExprNode* n, ExprNode* m) {
  if (n->argc <= 0) {
    CasFreeTree(n);
    return m;
  }
  if (m->argc > 0) {
    ExprCell* tail = NewCell(CasFirst(m), CasRest(m));
    if (ExprCell* last = CasLastCell(n))
      last->next = CasRefOf(tail);
    else
      n->rest = CasRefOf(tail);
    n->argc = static_cast<int16_t>(n->argc + m->argc);
  }
  CasFree(m);
  return n;
}


// Takes t in either case: an equal argument already in n means t is freed, so the caller must not
// use it afterwards.
ExprNode* CasAddArgUnique(ExprNode* n, ExprNode* t) {
  for (int i = 0; i < n->argc; ++i) {
    if (CasTreesEqual(CasGetArg(n, i), t)) {
      CasFreeTree(t);
      return n;
    }
  }
  CasAppendArg(n, t);
  return n;
}

// Popping from the front keeps the order: (a, b) and (b, c) give (a, b, c). When n is empty, m
// comes back as it is, and repeats within m stay.
ExprNode* CasMergeArgsUnique(ExprNode* n, ExprNode* m) {
  if (n->argc <= 0) {
    CasFreeTree(n);
    return m;
  }
  while (m->argc > 0) CasAddArgUnique(n, CasPopFirstArg(m));
  CasFreeTree(m);
  return n;
}

bool CasHasListArg(const ExprNode* n) {
  if (!n || n->op <= kOpString) return false;
  bool found = false;
  for (int i = 0; i < n->argc; ++i) {
    const ExprNode* a = CasGetArg(n, i);
    if (!a || a == n) continue;
    // A call among the direct arguments makes the answer false even after a list was found. A call
    // deeper down only silences the subtree it belongs to.
    if (a->op == kOpCall) return false;
    if (a->op == kOpList || a->op == kOpMatrix) found = true;
    else if (a->op > kOpString && CasHasListArg(a)) found = true;
  }
  return found;
}

// Starts a walk that CasNextArg continues. The returned cell is always the one of the argument
// after *arg, so a null cell means *arg is the last.
ExprCell* CasFirstArgAndRest(const ExprNode* n, ExprNode** arg) {
  *arg = CasFirst(n);
  return CasRest(n);
}

ExprCell* CasNextArg(const ExprCell* cell, ExprNode** arg) {
  if (!cell) return nullptr;
  *arg = CasCellArg(cell);
  return CasCellNext(cell);
}

// Uses the same convention as CasInsertArgAfter: a null cell stands for the first argument. The
// old argument is not freed.
void CasSetArgSlot(ExprNode* n, ExprCell* cell, ExprNode* t) {
  if (cell)
    cell->arg = CasRefOf(t);
  else
    n->first = CasRefOf(t);
}

bool CasIsRationalNumber(const ExprNode* n) { return n->op == kOpInteger || n->op == kOpFraction; }
bool CasIsRealNumber(const ExprNode* n) { return CasIsRationalNumber(n) || n->op == kOpDecimal; }
bool CasIsRealConstant(const ExprNode* n) { return CasIsRealNumber(n) || n->op == kOpPi || n->op == kOpE; }
bool CasIsNumber(const ExprNode* n) { return CasIsRealNumber(n) || n->op == kOpComplex; }

bool CasIsExactNumber(const ExprNode* n) {
  switch (n->op) {
    case kOpInteger:
    case kOpFraction:
    case kOpPi:
    case kOpE:
      return true;
    case kOpComplex:
      return CasFirst(n) && CasFirst(n)->op != kOpDecimal;
    default:
      return false;
  }
}

// Powers need an integer leaf as exponent, and sums and products exactly two arguments. So pi^2 +
// 1 passes, while 2^(1/2) or a sum of three terms does not.
bool CasIsExactValue(const ExprNode* n) {
  if (CasIsExactNumber(n)) return true;
  if (n->op == kOpPower && n->argc == 2) {
    const ExprNode* exponent = CasGetArg(n, 1);
    return exponent->op == kOpInteger && CasIsExactValue(CasFirst(n));
  }
  if ((n->op == kOpSum || n->op == kOpProduct) && n->argc == 2)
    return CasIsExactValue(CasFirst(n)) && CasIsExactValue(CasGetArg(n, 1));
  return false;
}

bool CasIsInequalityOp(int op) { return op >= kOpLess && op <= kOpGreaterEqual; }
// The range tests here and below depend on the order of the op numbers. kOpNotEqual lies outside
// the range and needs its own test.
bool CasIsRelation(const ExprNode* n) {
  return (n->op >= kOpEqual && n->op <= kOpGreaterEqual) || n->op == kOpNotEqual;
}
bool CasIsNoSolutionOrIdentity(const ExprNode* n) {
  return CasIsErrorCode(n, kCasNoSolution) || CasIsErrorCode(n, kCasIdentity);
}
bool CasIsRelationResult(const ExprNode* n) { return CasIsRelation(n) || CasIsNoSolutionOrIdentity(n); }
bool CasIsLogicOp(const ExprNode* n) { return n->op >= kOpAnd && n->op <= kOpXor; }
bool CasIsBinaryLogic(const ExprNode* n) { return n->op == kOpAnd || n->op == kOpOr || n->op == kOpXor; }
bool CasIsListRelationOrLogic(const ExprNode* n) {
  return n->op == kOpList || (n->op >= kOpEqual && n->op <= kOpXor) || n->op == kOpMatrix ||
         n->op == kOpNotEqual;
}

int CasStrLen(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// Null and empty texts both give null and allocate nothing, so an empty string has a single stored
// form. The extra byte copied is the terminator.
char* CasStrDup(const char* s) {
  const int length = CasStrLen(s);
  if (length == 0) return nullptr;
  auto* copy = static_cast<char*>(CasAlloc(static_cast<size_t>(length) + 1));
  std::memcpy(copy, s, static_cast<size_t>(length) + 1);
  return copy;
}

// Null equals the empty text, and both sort before any other. The strcmp result is reduced to -1,
// 0 or 1.
int CasStrCompare(const char* a, const char* b) {
  const bool aEmpty = !a || !*a;
  const bool bEmpty = !b || !*b;
  if (aEmpty || bEmpty) return aEmpty == bEmpty ? 0 : aEmpty ? -1 : 1;
  const int c = std::strcmp(a, b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Exactly the name bytes; the name flags that follow them in a leaf are not copied.
void CasCopyName8(uint8_t* dst, const uint8_t* src) { std::memcpy(dst, src, 8); }
