// The sequence names of rSolve: the two-byte tokens of a, b and c at n, n+1,
// n+2 and at 0, 1, 2; the name classes that say what a recurrence may hold;
// the letter maps that bring any sequence to a; the initial-condition names.
#pragma once

#include <cstdint>
#include <vector>

struct ExprNode;

// Letters and kinds of the table's names: kind 0..2 the terms at n, n+1 and
// n+2, kind 3..5 the initial values at 0, 1 and 2.
enum : int { kRecLetterA = 0, kRecLetterB = 1, kRecLetterC = 2 };
enum : int { kRecTermN = 0, kRecTermN1 = 1, kRecTermN2 = 2, kRecInit0 = 3, kRecInit1 = 4, kRecInit2 = 5 };

// The token of a table name (high byte first), e.g. 0xE436 for a_n.
uint16_t CasRecToken(int letter, int kind);
// A new name leaf of the table.
ExprNode* CasRecNameNode(int letter, int kind);
// The table index letter*6+kind of a name text (up to 8 bytes), -1 for
// any other name.
int CasRecNameIndex(const uint8_t* name);

// Whether the name text is a member of class cls (0..18); n is the plain
// name "n".
bool CasRecNameInClass(const uint8_t* name, int cls);
// Whether some name leaf of t is a member of class cls.
bool CasRecContainsClass(const ExprNode* t, int cls);

// Applies letter map 1..6 in place to every table name of t.
void CasRecRenameSequences(ExprNode* t, int map);

// The letter maps applied to a set of trees, undone when the scope ends on
// any path (an engine error included) unless the trees were handed on with
// Release. Only the exchanges (maps 1..3) are undone: each is its own inverse.
class CasRecLetterScope {
 public:
  CasRecLetterScope() = default;
  CasRecLetterScope(const CasRecLetterScope&) = delete;
  CasRecLetterScope& operator=(const CasRecLetterScope&) = delete;
  ~CasRecLetterScope();
  // t stays owned by the caller; the scope renames it now and back later.
  void Track(ExprNode* t);
  void Apply(int map);
  // Applies the recorded exchanges in reverse order to t (a result).
  void Restore(ExprNode* t) const;
  // Forgets the tracked trees (they were consumed); the maps stay recorded.
  void Release() { trees_.clear(); }

 private:
  std::vector<ExprNode*> trees_;
  std::vector<int> maps_;
};

// An initial-condition name: fills letter and subscript (0, 1, or 2 when
// secondOrder) and answers true; false for any other tree.
bool CasRecClassifyInitName(const ExprNode* t, bool secondOrder, int* letter, int* subscript);

// Replaces throughout t (in place) the plain aliases a0 ... c2 by their
// initial-value names; answers whether any was replaced.
bool CasRecReplaceAliases(ExprNode* t);
