// Cell value texts, error texts and the spreadsheet's error box.
#include "apps/spreadsheet/cells/sprd_value_text.h"

#include <cstdlib>
#include <cstring>

#include "apps/spreadsheet/cells/sprd_tree_util.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_handle.h"
#include "cas/core/expr_node.h"
#include "cas/core/printer.h"
#include "cas/core/tree_search.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

// Turns value trees into the text a cell shows or offers for editing, and error codes into
// messages. The cell-text entry points fix the number format through SprdNumberFormatScope;
// FormatTree then separates cell errors from values, works on a clone, simplifies it when
// approximate output is asked for, and prints it. The caller gets 0 or the error code, and out
// holds what to show in either case. The set-up flags and the numeric-result mode are shared
// state, changed only inside scopes. The assertion ties the flag count to the 52 bytes the format
// scope saves.
static_assert(kStupFlagCount == 52, "the saved flag array");

namespace {

constexpr int kMsgIncorrectArgument = 348;
constexpr int kMsgInvalidReference = 1456;
constexpr int kMsgCircularReference = 401;
constexpr int kMsgException = 415;
constexpr int kFirstMessageCode = 501;
constexpr int kMessageBoxStyle = 1;

// IsCellError and PrintTree both go through this list, so a code added here is printed as a value
// and no longer reported as an error.
bool IsResultCode(int code) {
  switch (code) {
    case 18: case 106: case 201: case 202: case 241: case 242: case 246: case 247: return true;
    default: return false;
  }
}

int ErrorCodeOf(const ExprNode* node) {
  if (!node || node->op != kOpError || node->argc < 1) return 0;
  const ExprNode* code = CasFirst(node);
  // An integer longer than 4 counts as no code, so BigIntToInt is given only short numbers.
  if (!code || code->op != kOpInteger || !CasLeafBigInt(code) || CasLeafBigInt(code)->length > 4) return 0;
  return BigIntToInt(CasLeafBigInt(code));
}

bool IsZeroLeaf(const ExprNode* t) {
  return t && t->op == kOpInteger && CasLeafBigInt(t) && CasLeafBigInt(t)->length == 1 &&
         CasLeafBigInt(t)->Mag()[0] == 0;
}

bool IsOneLeaf(const ExprNode* t, bool* negative) {
  if (!t || t->op != kOpInteger || !CasLeafBigInt(t)) return false;
  const BigInt* b = CasLeafBigInt(t);
  // negative is written only on a match, so the caller has to preset it.
  if (b->length != 1 || b->Mag()[0] != 1) return false;
  *negative = BigIntIsNegative(b);
  return true;
}

ExprNode* Simplify(ExprNode* t) {
  CasDepthGuard guard;
  if (!t || t->op <= kOpString || t->op == kOpError || t->argc <= 0) return t;
  // Arguments come first, so one that collapses is dropped by its parent too: in x*(1*1) the inner
  // product becomes 1 and the outer one then leaves x.
  SprdForEachArgSlot(t, Simplify);
  if (t->op != kOpSum && t->op != kOpProduct) return t;
  const bool sum = t->op == kOpSum;
  SprdListBuilder kept(t->op);
  int flips = 0;
  ExprNode* arg = nullptr;
  // c is the rest after arg, so arg is handled before c is tested; testing first would lose the
  // last argument.
  for (ExprCell* c = CasFirstArgAndRest(t, &arg);; c = CasNextArg(c, &arg)) {
    bool negative = false;
    if (sum ? IsZeroLeaf(arg) : IsOneLeaf(arg, &negative)) {
      if (negative) ++flips;
    } else {
      // Copies are kept because t still owns its arguments and is freed as a whole below.
      kept.Add(CasCopyTree(arg));
    }
    if (!c) break;
  }
  ExprNode* out = nullptr;
  {
    ExprNode* node = kept.Take();
    // With nothing kept the neutral element remains: 0+0 gives 0 and 1*1 gives 1.
    if (node->argc == 0) {
      CasFreeTree(node);
      out = CasIntegerFromInt(sum ? 0 : 1);
    } else if (node->argc == 1) {
      out = CasTakeFirstArg(node);
    } else {
      // Only a node that keeps two or more arguments takes over the flags, and it must do so
      // before t is freed.
      node->flags = t->flags;
      out = node;
    }
  }
  CasFreeTree(t);
  // Three -1 factors around x leave negate(x), two leave x. In a sum flips stays 0.
  if (flips % 2) out = CasMakeUnaryPlain(kOpNegate, out);
  return out;
}

// Prints a heap tree into out, finished for output. 0 or the engine's code; a code that is a result (No Solution, Done,
// Undefined ...) is no failure: its text is the printed form.
int PrintTree(const CasHeapTree* tree, MbString* out) {
  int code = 0;
  char* text = CasTreeToTextAlloc(tree, CasHeapAllocate, false, &code);
  // On a real failure out is left as it was, and the caller writes the error text.
  if ((code == 0 || IsResultCode(code)) && text) *out = MbString(text);
  std::free(text);
  return IsResultCode(code) ? 0 : code;
}

int FormatTree(const CasHeapTree* tree, MbString* out, int approx) {
  *out = MbString();
  if (!tree) return 0;
  if (const int code = IsCellError(tree)) {
    if (code == kCasBreak)
      *out = MbString(MsgGetText(kSprdMsgBreak));
    else
      SprdErrorText(code, false, out);
    return code;
  }
  // The mode has to cover the simplification as well as the printing, so the scope lives until the
  // function returns.
  CasSwitchScope<CasGetNumericResult, CasSetNumericResult> approximate(approx ? 1 : 0);
  // The steps below consume their tree, while the caller's tree must stay unchanged.
  CasHeapTree* work = CasCloneHeapTree(tree, CasHeapAllocate);
  if (!work) {
    SprdErrorText(kCasMemory, false, out);
    return kCasMemory;
  }
  {
    // A matrix of one row stands for that row.
    const ExprNode* root = CasHeapRoot(work);
    // Only a matrix whose single argument is itself a matrix is unwrapped: [[1,2]] prints as
    // [1,2], while a plain [5] stays.
    if (CasHeapOp(root) == kOpMatrix && CasHeapArgCount(root) == 1 &&
        CasHeapOp(CasHeapFirst(work, root)) == kOpMatrix)
      work = SprdApplyGuarded(work, nullptr, [](ExprNode* t, void*) { return CasTakeFirstArg(t); });
    if (approx)
      work = SprdApplyGuarded(work, nullptr, [](ExprNode* t, void*) { return SprdSimplifyForDisplay(t); });
  }
  // Tested again because the guarded steps replace work and may hand back an error tree.
  int code = IsCellError(work);
  MbString text;
  if (code == 0) code = PrintTree(work, &text);
  // Freed before the code is looked at, so the success and error paths both release the clone.
  CasFreeTreeWith(work, CasHeapRelease);
  if (code != 0) {
    SprdErrorText(code, false, out);
    return code;
  }
  text.ReplaceChar(0xEE92, 0xEE10);
  *out = text;
  return 0;
}

// The result form with the multiplication signs the parser reads: a product shows as the
// display sign 0xEE10, which the parser would take as part of a name (x*y as the one name
// x.y) or refuse.
int FormatEntry(const CasHeapTree* tree, MbString* out) {
  MbString text;
  const int code = FormatTree(tree, &text, 0);
  // An error text is passed on without replacing any characters.
  if (code == 0) {
    text.ReplaceChar(0xEE10, '*');
    text.ReplaceChar(0xEE92, '*');
  }
  *out = text;
  return code;
}



}  // namespace

int IsCellError(const ExprNode* node) {
  const int code = ErrorCodeOf(node);
  return IsResultCode(code) ? 0 : code;
}

int IsCellError(const CasHeapTree* tree) {
  if (CasHeapRootOp(tree) != kOpError) return 0;
  const int code = SprdHeapErrorCode(tree);
  return IsResultCode(code) ? 0 : code;
}

bool SprdIsBreak(const CasHeapTree* tree) {
  return CasHeapRootOp(tree) == kOpError && SprdHeapErrorCode(tree) == kCasBreak;
}

void SprdErrorText(int code, bool prefix, MbString* out) {
  *out = MbString();
  MbString text;
  if (code == 8) {
    text = MsgGetText(kMsgIncorrectArgument);
  } else if (code == 33) {
    text = MsgGetText(kMsgInvalidReference);
  } else if (code == 75) {
    text = MsgGetText(kMsgCircularReference);
  } else if (code >= kFirstMessageCode) {
    text = MsgGetText(code);
  } else {
    const int message = SysErrorMessageId(code);
    // Without a message of its own, or with only the general exception message, the code gets the
    // engine's more specific text.
    if (message != 0 && message != kMsgException) {
      text = MsgGetText(message);
    } else {
      char buffer[kCasErrorTextSize];
      CasErrorText(buffer, sizeof buffer, code);
      text = MbString(buffer);
    }
  }
  // An engine text comes with its own "ERROR:"; the prefix flag alone decides.
  const MbString errorPrefix(MsgGetText(kSprdMsgErrorPrefix));
  if (!errorPrefix.IsEmpty() && text.ByteLength() >= errorPrefix.ByteLength() &&
      std::strncmp(text.Text(), errorPrefix.Text(), 5) == 0)
    text = text.Mid(errorPrefix.ByteLength());
  // Leaving before the prefix is added keeps an empty message empty instead of showing a bare
  // "ERROR:".
  if (text.IsEmpty()) return;
  if (prefix) {
    *out = errorPrefix;
    out->Append(text);
  } else {
    *out = text;
  }
}

int SprdFormatResult(const CasHeapTree* tree, MbString* out, int approx) {
  return FormatTree(tree, out, approx);
}

SprdNumberFormatScope::SprdNumberFormatScope(int format, int digits) {
  // The whole array is saved before the two pokes, so the destructor also undoes any other flag
  // changed during the scope.
  StupCopyFlagsOut(saved_);
  StupPokeFlag(0, static_cast<uint8_t>(format));
  StupPokeFlag(1, static_cast<uint8_t>(digits));
}

SprdNumberFormatScope::~SprdNumberFormatScope() { StupCopyFlagsIn(saved_); }

int SprdFormatCellText(const CasHeapTree* tree, MbString* out, int approx) {
  int code = 0;
  {
    // The inner block ends the scope right after formatting, so the flags are back before the text
    // is finished.
    SprdNumberFormatScope normal(0, 1);
    code = SprdFormatResult(tree, out, approx);
  }
  if (code == 0) out->ReplaceChar(0xEDEB, '$');
  return code;
}

int SprdFormatEntryText(const CasHeapTree* tree, MbString* out) {
  int code = 0;
  {
    SprdNumberFormatScope normal(0, 1);
    code = FormatEntry(tree, out);
  }
  if (code == 0) out->ReplaceChar(0xEDEB, '$');
  return code;
}

int SprdFormatCellTextClearingKeep(const CasHeapTree* tree, MbString* out, int approx) {
  CasHeapTree* copy = tree ? CasCloneHeapTree(tree, CasHeapAllocate) : nullptr;
  // The flag is cleared on a clone, so the cell's own tree keeps it. If cloning fails, the tree is
  // formatted with the flag still in place.
  if (copy) CasHeapSetRootFlags(copy, CasHeapFlags(CasHeapRoot(copy)) & ~kNodeKeep);
  const int code = SprdFormatCellText(copy ? copy : tree, out, approx);
  if (copy) CasFreeTreeWith(copy, CasHeapRelease);
  return code;
}

ExprNode* SprdSimplifyForDisplay(ExprNode* tree) { return CasFinalForm(Simplify(tree)); }

void SprdShowError(int code) {
  if (code < kFirstMessageCode) {
    CasShowErrorMessage(code);
    return;
  }
  SysMessageBox box;
  box.title = MsgGetText(kSprdMsgErrorTitle);
  box.text = MsgGetText(code);
  box.style = kMessageBoxStyle;
  SysShowMessageBox(box);
}
