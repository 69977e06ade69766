/*
 * Runs the parser over a command text and then takes the tree through a fixed series of passes,
 * all carried by ParseAndPrepare; the two entry points differ only in the mode they pass. A pass
 * may return another root, so each result feeds the next step. The last step settles complex input
 * and leaves its outcome in a shared flag, which the printer reads later through CasComplexInput.
 * The token lookups at the end are plain table searches outside that path.
 */
#include "cas/core/parse_text.h"

#include "cas/commands/matrix/matrix_literal.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/parse_driver.h"
#include "cas/core/parse_reader.h"
#include "cas/core/tree_search.h"

namespace {

constexpr int kComplexFormatComplex = 2;
constexpr int kCodeRefusedText = 35;
constexpr int kOpCompToPol = 169;
constexpr int kOpCompToTrig = 170;
constexpr int kOpSelect = 180;
constexpr int kOpMove = 215;
constexpr int kOpCursor = 216;

bool complexInput = false;
bool sysVarSwitch = false;

bool HasArgs(const ExprNode* t) { return t->op > kOpString && t->op != kOpError && t->argc > 0; }

// What propagating every error of t up to its root would give, and whether a
// command that only an application may run appears.
struct TextScan {
  bool hardError = false;
  bool identity = false;
  bool appOnly = false;
};

// The walk ends at an error node, so commands among that node's own arguments do not set appOnly.
void Scan(const ExprNode* t, TextScan* scan) {
  CasDepthGuard guard;
  if (t->op == kOpError) {
    if (CasFindErrorCode(t) != 0) scan->hardError = true;
    if (CasIsErrorCode(t, kCasIdentity)) scan->identity = true;
    return;
  }
  if (t->op == kOpMove || t->op == kOpCursor || t->op == kOpSelect) scan->appOnly = true;
  if (!HasArgs(t)) return;
  Scan(CasFirst(t), scan);
  for (const ExprCell* c = CasRest(t); c; c = CasCellNext(c)) Scan(CasCellArg(c), scan);
}

// True when the parsed text may not be evaluated as a command text.
bool IsRefusedText(const ExprNode* t) {
  TextScan scan;
  Scan(t, &scan);
  // The identity mark refuses a text only when no reportable error code was found as well; with
  // one, the tree goes on and carries that error.
  return scan.appOnly || (scan.identity && !scan.hardError);
}

// Takes the slot, not the node, so that a replacement is linked into the parent at once.
void DropCompForms(CasRef* slot) {
  CasDepthGuard guard;
  ExprNode* t = CasPtr<ExprNode>(*slot);
  // Stacked forms are peeled in one visit: compToPol(compToTrig(x)) leaves x in the slot, and the
  // walk then continues in the arguments of x.
  while ((t->op == kOpCompToPol || t->op == kOpCompToTrig) && t->argc > 0) {
    ExprNode* inner = CasTakeFirstArg(t);
    *slot = CasRefOf(inner);
    t = inner;
  }
  if (!HasArgs(t)) return;
  DropCompForms(&t->first);
  for (ExprCell* c = CasRest(t); c; c = CasCellNext(c)) DropCompForms(&c->arg);
}

int FindOp(const CasTokenOpRow* rows, int count, uint16_t token) {
  for (int i = 0; i < count; ++i)
    if (rows[i].token == token) return rows[i].op;
  return 0;
}

ExprNode* ParseAndPrepare(char* text, int mode, int32_t* errorPos, int16_t* errorCode) {
  int32_t position = 0;
  int16_t code = 0;
  CasSetParseMode(mode);
  ExprNode* tree = CasParse(text, &position, &code);
  if (tree && IsRefusedText(tree)) {
    CasFreeTree(tree);
    tree = nullptr;
    position = 0;
    code = kCodeRefusedText;
  }
  // Written on success too, and only after the refusal check, so that a refused text reports its
  // own code and position.
  if (errorPos) *errorPos = position;
  if (errorCode) *errorCode = code;
  if (!tree) return nullptr;
  if (mode == kParseStandard) tree = CasDropNestedCompForms(tree);
  tree = CasCheckLiteral(tree);
  CasRestoreQuotes(tree);
  if (CasGetComplexFormat() == kComplexFormatComplex) {
    complexInput = true;
    return tree;
  }
  // Both out pointers are already written here, so the refusal of a complex leaf shows only in the
  // returned tree.
  if (CasContainsOp(tree, kOpComplex)) tree = CasFailWithError(tree, kCasNonReal);
  complexInput = false;
  CasSetItem37Mode(1);
  return tree;
}

}  // namespace

ExprNode* CasParseText(char* text, int32_t* errorPos, int16_t* errorCode) {
  return ParseAndPrepare(text, kParseStandard, errorPos, errorCode);
}

ExprNode* CasParseTextAssist(char* text, int32_t* errorPos, int16_t* errorCode) {
  return ParseAndPrepare(text, kParseAssist, errorPos, errorCode);
}

ExprNode* CasDropNestedCompForms(ExprNode* t) {
  if (!t || !HasArgs(t)) return t;
  // The slots of the arguments are handed over, never the root: compToPol(compToTrig(x)) becomes
  // compToPol(x).
  DropCompForms(&t->first);
  for (ExprCell* c = CasRest(t); c; c = CasCellNext(c)) DropCompForms(&c->arg);
  return t;
}

void CasRestoreQuotes(ExprNode* t) {
  CasDepthGuard guard;
  if (!t) return;
  if (t->op == kOpString) {
    if (!t->first) return;
    bool second = false;
    for (char* p = CasLeafText(t); *p; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      // The pair 0xEE 0x05 is one character, so its 0x05 must survive: 0xEE sets second and the
      // next byte is passed over. A 0x05 standing alone becomes a quote.
      if (second) {
        second = false;
      } else if (c >= 0xE0) {
        second = true;
      } else if (c == 0x05) {
        *p = '"';
      }
    }
    return;
  }
  if (!HasArgs(t)) return;
  CasRestoreQuotes(CasFirst(t));
  for (const ExprCell* c = CasRest(t); c; c = CasCellNext(c)) CasRestoreQuotes(CasCellArg(c));
}

int CasTokenToOp(uint16_t token) { return FindOp(kCasFunctionTokens, kCasFunctionTokenCount, token); }
int CasConstTokenToOp(uint16_t token) { return FindOp(kCasConstantTokens, kCasConstantTokenCount, token); }

bool CasComplexInput() { return complexInput; }
void CasSetComplexInput(bool on) { complexInput = on; }
bool CasSysVarSwitch() { return sysVarSwitch; }
void CasSetSysVarSwitch(bool on) { sysVarSwitch = on; }
