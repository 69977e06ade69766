// The table of names in use (52 entries of 20 bytes: the text, terminated, and
// a use count in the last byte), packed from the first entry, and the
// missing-letter flags of the one-letter names.
#include <cstring>

#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/variables.h"
#include "numtext/tokens.h"

namespace {

constexpr int kTextMax = kCasVarLockEntrySize - 2;  // bytes of text before the terminator and the count
constexpr int kCountByte = kCasVarLockEntrySize - 1;

uint8_t table[kCasVarLockEntries][kCasVarLockEntrySize];
bool missingLetter[52];

// Whole-text equality: a "folder$name" key differs from another past its
// eighth byte, so the first eight bytes alone would confuse two functions of
// one folder.
bool SameText(const uint8_t* entry, const char* text) {
  return std::strncmp(reinterpret_cast<const char*>(entry), text, kTextMax) == 0;
}

int Find(const char* text) {
  for (int i = 0; i < kCasVarLockEntries && table[i][0]; ++i)
    if (SameText(table[i], text)) return i;
  return -1;
}

// The text of a name leaf (8 bytes at most), terminated.
void LeafText(const ExprNode* leaf, char* out) {
  std::memcpy(out, CasLeafName(leaf), 8);
  out[8] = 0;
}

int LetterIndex(char letter) {
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  if (letter >= 'a' && letter <= 'z') return 26 + letter - 'a';
  return -1;
}

}  // namespace

void CasVarLockAdd(const char* text) {
  if (!text || !*text) return;
  for (int i = 0; i < kCasVarLockEntries; ++i) {
    if (table[i][0] == 0) {
      std::memset(table[i], 0, kCasVarLockEntrySize);
      std::strncpy(reinterpret_cast<char*>(table[i]), text, kTextMax);
      table[i][kCountByte] = 1;
      return;
    }
    if (SameText(table[i], text)) {
      if (table[i][kCountByte] == 255) CasThrow(kCasMemory);
      ++table[i][kCountByte];
      return;
    }
  }
  CasThrow(kCasMemory);
}

bool CasVarLockRemove(const char* text) {
  const int i = text ? Find(text) : -1;
  if (i < 0) return false;
  if (--table[i][kCountByte] > 0) return false;
  std::memmove(table[i], table[i + 1], static_cast<size_t>(kCasVarLockEntries - 1 - i) * kCasVarLockEntrySize);
  std::memset(table[kCasVarLockEntries - 1], 0, kCasVarLockEntrySize);
  return true;
}

bool CasVarInUse(const char* text) { return text && Find(text) >= 0; }

bool CasVarNameFree(const ExprNode* leaf) {
  char text[9];
  LeafText(leaf, text);
  return !CasVarInUse(text);
}

void CasVarLockClear() {
  std::memset(missingLetter, 0, sizeof missingLetter);
  if (table[0][0]) std::memset(table, 0, sizeof table);
}

bool CasIsReservedName(const char* text) {
  if (CasLookupCommandName(text) || CasLookupConstantName(text)) return true;
  char stored[kTokenNameMax + 1];
  return NameToTokenText(text, stored);
}

ExprNode* CasLockVarName(const ExprNode* leaf) {
  if (!leaf || leaf->op != kOpName) return nullptr;
  char text[9];
  LeafText(leaf, text);
  if (CasIsReservedName(text)) return CasMakeError(35);
  CasVarLockAdd(text);
  return nullptr;
}

void CasUnlockVarName(const ExprNode* leaf) {
  if (!leaf || leaf->op != kOpName) return;
  char text[9];
  LeafText(leaf, text);
  CasVarLockRemove(text);
}

void CasUnlockAndFree(ExprNode* leaf) {
  CasUnlockVarName(leaf);
  CasFreeTree(leaf);
}

const char* CasVarLockEntry(int index, int* count) {
  if (index < 0 || index >= kCasVarLockEntries) return "";
  if (count) *count = table[index][kCountByte];
  return reinterpret_cast<const char*>(table[index]);
}

bool CasMissingLetter(char letter) {
  const int i = LetterIndex(letter);
  return i >= 0 && missingLetter[i];
}

void CasSetMissingLetter(char letter) {
  const int i = LetterIndex(letter);
  if (i >= 0) missingLetter[i] = true;
}

void CasVarLockSave(CasVarLockSnapshot* out) { std::memcpy(out->table, table, sizeof table); }
void CasVarLockRestore(const CasVarLockSnapshot& saved) { std::memcpy(table, saved.table, sizeof table); }
