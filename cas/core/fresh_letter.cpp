/*
 * Tests each candidate letter against the names in use and then, as a trial leaf, against the
 * tree. Locking it before return keeps a nested request from getting the same letter.
 */
#include "cas/core/fresh_letter.h"

#include "cas/core/expr_node.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"

ExprNode* CasFreshLetterName(const ExprNode* t) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdfghjklmnopqrstuvwxyz";
  for (const char* p = kLetters; *p; ++p) {
    const char text[2] = {*p, 0};
    if (CasVarInUse(text)) continue;
    ExprNode* name = CasLetterNameNode(*p);
    if (t && CasContainsTree(name, t)) {
      CasFreeTree(name);
      continue;
    }
    CasVarLockAdd(text);
    return name;
  }
  return nullptr;
}

CasFreshLetter::~CasFreshLetter() {
  if (name_) CasUnlockAndFree(name_);
}
