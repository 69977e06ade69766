/*
 * Maps sequence names between their two-byte tokens, a table index letter*6+kind, and bit masks
 * that settle class membership with one AND. Tree walks built on that index exchange letters or
 * lower terms in place, changing only the text of name leaves. The letter scope records its
 * exchanges so that a result can be brought back to the user's letters. Tracked trees must outlive
 * the scope, because its destructor renames those not released.
 */
#include "cas/commands/sequence/rec_names.h"

#include <array>
#include <cstring>

#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kTableNames = 18;
constexpr uint32_t kBitN = 1u << kTableNames;
constexpr uint32_t kAllTable = kBitN - 1;

// Three letters by six kinds fill bits 0 to 17; b_{n+1}, for example, is bit 1*6+1 = 7.
constexpr uint32_t Bit(int letter, int kind) { return 1u << (letter * 6 + kind); }

// Members of each class as bits of the table index, bit 18 for n.
constexpr std::array<uint32_t, 19> kClasses = {
    kAllTable | kBitN,                                                          // 0
    kAllTable & ~(Bit(0, 0) | Bit(0, 1)),                                       // 1
    kAllTable & ~(Bit(1, 0) | Bit(1, 1)),                                       // 2
    kAllTable & ~(Bit(2, 0) | Bit(2, 1)),                                       // 3
    Bit(0, kRecTermN),                                                          // 4
    Bit(0, kRecTermN1),                                                         // 5
    Bit(0, kRecTermN2),                                                         // 6
    kBitN,                                                                      // 7
    kAllTable & ~(Bit(0, 0) | Bit(0, 1) | Bit(0, 2)),                           // 8
    kAllTable & ~(Bit(1, 0) | Bit(1, 1) | Bit(1, 2)),                           // 9
    kAllTable & ~(Bit(2, 0) | Bit(2, 1) | Bit(2, 2)),                           // 10
    (kAllTable & ~(Bit(0, 0) | Bit(0, 1) | Bit(1, 0) | Bit(1, 1))) | kBitN,     // 11
    Bit(1, kRecTermN),                                                          // 12
    Bit(1, kRecTermN1),                                                         // 13
    Bit(0, kRecInit0),                                                          // 14
    Bit(0, kRecInit1),                                                          // 15
    Bit(0, kRecInit2),                                                          // 16
    Bit(1, kRecInit0),                                                          // 17
    Bit(1, kRecInit1),                                                          // 18
};

// An ordinary name gets 0 and so fails every class test, class 0 included.
uint32_t NameBit(const uint8_t* name) {
  if (name[0] == 'n' && name[1] == 0) return kBitN;
  int index = CasRecNameIndex(name);
  return index < 0 ? 0 : 1u << index;
}

void SetName(ExprNode* leaf, int letter, int kind) {
  uint16_t token = CasRecToken(letter, kind);
  uint8_t* text = CasLeafName(leaf);
  text[0] = static_cast<uint8_t>(token >> 8);
  text[1] = static_cast<uint8_t>(token & 0xFF);
  text[2] = 0;
}

// The new (letter, kind) of a table name under a map.
void MapName(int map, int* letter, int* kind) {
  switch (map) {
    case 1:
    case 2:
    case 3: {
      int x = map == 3 ? kRecLetterB : kRecLetterA;
      int y = map == 1 ? kRecLetterB : kRecLetterC;
      // The else keeps a letter just changed to y from being turned straight back into x.
      if (*letter == x) *letter = y;
      else if (*letter == y) *letter = x;
      return;
    }
    // Maps 4 to 6 can merge two different names into one, so they have no inverse. To lower
    // a_{n+1} and a_{n+2} together, run 4 before 6; the other order would turn both into a_n.
    case 4:
      if (*letter == kRecLetterA && *kind == kRecTermN1) *kind = kRecTermN;
      return;
    case 5:
      if (*letter == kRecLetterA && *kind == kRecTermN2) *kind = kRecTermN;
      return;
    case 6:
      if (*letter == kRecLetterA && *kind == kRecTermN2) *kind = kRecTermN1;
      return;
    default:
      return;
  }
}

}  // namespace

uint16_t CasRecToken(int letter, int kind) {
  // Term tokens step by 5 per letter, though only three are used, while initial values step by 3.
  // So b_{n+1} is 0xE436+5+1 = 0xE43C.
  if (kind <= kRecTermN2) return static_cast<uint16_t>(0xE436 + 5 * letter + kind);
  return static_cast<uint16_t>(0xE449 + 3 * letter + (kind - kRecInit0));
}

ExprNode* CasRecNameNode(int letter, int kind) {
  ExprNode* leaf = CasEmptyNameNode();
  SetName(leaf, letter, kind);
  return leaf;
}

int CasRecNameIndex(const uint8_t* name) {
  if (name[0] != 0xE4 || name[2] != 0) return -1;
  int low = name[1];
  if (low >= 0x36 && low <= 0x44) {
    // Reverses the step of 5: low byte 0x3C gives 6/5 = 1 and 6%5 = 1, index 7. Remainders 3 and 4
    // are codes outside the table.
    int letter = (low - 0x36) / 5;
    int kind = (low - 0x36) % 5;
    return kind <= kRecTermN2 ? letter * 6 + kind : -1;
  }
  // Low byte 0x50 is offset 7: 7/3*6 + 3 + 7%3 = 16, the name of c at 1.
  if (low >= 0x49 && low <= 0x51) return (low - 0x49) / 3 * 6 + kRecInit0 + (low - 0x49) % 3;
  return -1;
}

bool CasRecNameInClass(const uint8_t* name, int cls) {
  if (cls < 0 || cls >= static_cast<int>(kClasses.size())) return false;
  return (NameBit(name) & kClasses[cls]) != 0;
}

bool CasRecContainsClass(const ExprNode* t, int cls) {
  return CasFindNode(t, [cls](const ExprNode* n) { return n->op == kOpName && CasRecNameInClass(CasLeafName(n), cls); });
}

// Nothing is reordered or evaluated again here, so callers that need a normal form must evaluate
// afterwards.
void CasRecRenameSequences(ExprNode* t, int map) {
  if (!t) return;
  std::vector<ExprNode*> pending{t};
  while (!pending.empty()) {
    ExprNode* n = pending.back();
    pending.pop_back();
    if (n->op == kOpName) {
      int index = CasRecNameIndex(CasLeafName(n));
      if (index < 0) continue;
      int letter = index / 6, kind = index % 6;
      MapName(map, &letter, &kind);
      SetName(n, letter, kind);
      continue;
    }
    CasForEachArgSlot(n, [&](CasRef& slot) { pending.push_back(CasPtr<ExprNode>(slot)); });
  }
}

CasRecLetterScope::~CasRecLetterScope() {
  for (ExprNode* t : trees_) Restore(t);
}

void CasRecLetterScope::Track(ExprNode* t) {
  // A tree tracked late first catches up with the exchanges already made, so that all tracked
  // trees use the same letters.
  for (int map : maps_) CasRecRenameSequences(t, map);
  trees_.push_back(t);
}

void CasRecLetterScope::Apply(int map) {
  for (ExprNode* t : trees_) CasRecRenameSequences(t, map);
  if (map >= 1 && map <= 3) maps_.push_back(map);
}

void CasRecLetterScope::Restore(ExprNode* t) const {
  // Order matters once two exchanges are recorded. After maps 1 and 3 the user's c is written b;
  // undoing 3 and then 1 gives c, while 1 and then 3 would give a.
  for (auto it = maps_.rbegin(); it != maps_.rend(); ++it) CasRecRenameSequences(t, *it);
}

bool CasRecClassifyInitName(const ExprNode* t, bool secondOrder, int* letter, int* subscript) {
  if (!t || t->op != kOpName) return false;
  int index = CasRecNameIndex(CasLeafName(t));
  // Terms at n, n+1 and n+2 are rejected here; on any false return the outputs stay unwritten.
  if (index < 0 || index % 6 < kRecInit0) return false;
  int sub = index % 6 - kRecInit0;
  if (sub == 2 && !secondOrder) return false;
  *letter = index / 6;
  *subscript = sub;
  return true;
}

// A replaced leaf no longer matches the alias test, so repeating the call until it answers false
// terminates.
bool CasRecReplaceAliases(ExprNode* t) {
  bool changed = false;
  std::vector<ExprNode*> pending;
  if (t) pending.push_back(t);
  while (!pending.empty()) {
    ExprNode* n = pending.back();
    pending.pop_back();
    if (n->op == kOpName) {
      const uint8_t* text = CasLeafName(n);
      // The zero third byte is required, so a longer name such as a10 is left alone.
      if (text[0] >= 'a' && text[0] <= 'c' && text[1] >= '0' && text[1] <= '2' && text[2] == 0) {
        SetName(n, text[0] - 'a', kRecInit0 + (text[1] - '0'));
        changed = true;
      }
      continue;
    }
    CasForEachArgSlot(n, [&](CasRef& slot) { pending.push_back(CasPtr<ExprNode>(slot)); });
  }
  return changed;
}
