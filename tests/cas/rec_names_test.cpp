// The sequence names of rSolve: tokens, name classes, letter maps undone by
// their scope on an engine error, initial-condition names and plain aliases.
#include <gtest/gtest.h>

#include <cstring>

#include "cas/commands/sequence/rec_names.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"
#include "engine_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using RecNamesTest = StoreEngineTest;

// Checks how the sequence names of three letters are encoded, classed, renamed and recognised.
// Each of the 18 names is a leaf whose first two bytes form a token, and its index is letter * 6 +
// kind, so letter 2 with kind 3 is 15. IndexOf reads that index back from a leaf, which lets the
// rename and alias tests see what an in-place change did to a tree.
int IndexOf(const ExprNode* leaf) { return CasRecNameIndex(CasLeafName(leaf)); }

TEST_F(RecNamesTest, TokensOfTheTableRoundTrip) {
  // Rows are letters, columns are kinds. No single step leads from one token to the next: each row
  // takes three values from a lower run and three from an upper one, so letter 1 goes from 0xE43D
  // at kind 2 to 0xE44C at kind 3.
  const uint16_t expected[3][6] = {{0xE436, 0xE437, 0xE438, 0xE449, 0xE44A, 0xE44B},
                                   {0xE43B, 0xE43C, 0xE43D, 0xE44C, 0xE44D, 0xE44E},
                                   {0xE440, 0xE441, 0xE442, 0xE44F, 0xE450, 0xE451}};
  for (int letter = 0; letter < 3; ++letter)
    for (int kind = 0; kind < 6; ++kind) {
      EXPECT_EQ(CasRecToken(letter, kind), expected[letter][kind]);
      ExprNode* leaf = CasRecNameNode(letter, kind);
      EXPECT_EQ(CasLeafName(leaf)[0], expected[letter][kind] >> 8);
      EXPECT_EQ(CasLeafName(leaf)[1], expected[letter][kind] & 0xFF);
      EXPECT_EQ(IndexOf(leaf), letter * 6 + kind);
      CasFreeTree(leaf);
    }
  // The gaps of the token range and other names are not sequence names.
  for (uint8_t low : {0x39, 0x3A, 0x45, 0x48, 0x52}) {
    // The high byte is that of the real tokens, so the low byte alone decides. 0x39 and 0x3A lie
    // between the rows of letters 0 and 1, and 0x52 is one past the last token, 0xE451.
    uint8_t text[8] = {0xE4, low, 0};
    EXPECT_EQ(CasRecNameIndex(text), -1) << int(low);
  }
  uint8_t plain[8] = {'a', 0};
  EXPECT_EQ(CasRecNameIndex(plain), -1);
}

TEST_F(RecNamesTest, ClassMembership) {
  struct Row {
    int cls;
    int letter, kind;  // letter -1: the name n
    bool member;
  };
  // A class can mix the name n with sequence names and cross letters: class 11 takes n, letter 1
  // with kRecTermN2 and letter 2 with kRecTermN, yet refuses letter 1 with kRecTermN1.
  const Row rows[] = {
      {0, -1, 0, true},        {0, 2, kRecInit2, true},  {1, 0, kRecTermN, false}, {1, 0, kRecTermN1, false},
      {1, 0, kRecTermN2, true}, {1, -1, 0, false},       {2, 1, kRecTermN1, false}, {2, 0, kRecTermN, true},
      {3, 2, kRecTermN, false}, {3, 0, kRecInit0, true}, {4, 0, kRecTermN, true},   {4, 1, kRecTermN, false},
      {5, 0, kRecTermN1, true}, {6, 0, kRecTermN2, true}, {7, -1, 0, true},         {7, 0, kRecTermN, false},
      {8, 0, kRecTermN2, false}, {8, 0, kRecInit0, true}, {9, 1, kRecTermN2, false}, {10, 2, kRecTermN2, false},
      {11, -1, 0, true},       {11, 1, kRecTermN1, false}, {11, 1, kRecTermN2, true}, {11, 2, kRecTermN, true},
      {12, 1, kRecTermN, true}, {13, 1, kRecTermN1, true}, {14, 0, kRecInit0, true}, {15, 0, kRecInit1, true},
      {16, 0, kRecInit2, true}, {17, 1, kRecInit0, true}, {18, 1, kRecInit1, true}, {18, 0, kRecInit1, false},
  };
  for (const Row& row : rows) {
    ExprNode* leaf = row.letter < 0 ? CasLetterNameNode('n') : CasRecNameNode(row.letter, row.kind);
    EXPECT_EQ(CasRecNameInClass(CasLeafName(leaf), row.cls), row.member)
        << "class " << row.cls << " letter " << row.letter << " kind " << row.kind;
    CasFreeTree(leaf);
  }
  // The search has to look below the root. Class 4 matches the first term; class 1 refuses
  // kRecTermN, and class 7 takes the name n but not x.
  ExprNode* sum = CasMakeBinary(kOpSum, CasRecNameNode(0, kRecTermN), CasLetterNameNode('x'));
  EXPECT_TRUE(CasRecContainsClass(sum, 4));
  EXPECT_FALSE(CasRecContainsClass(sum, 1));
  EXPECT_FALSE(CasRecContainsClass(sum, 7));
  CasFreeTree(sum);
}

TEST_F(RecNamesTest, LetterMapsRenameOnlyTheirNames) {
  struct Row {
    int map, letter, kind, toLetter, toKind;
  };
  // Map 1 exchanges letters 0 and 1, map 2 exchanges 0 and 2, with kinds unchanged. Maps 4 to 6
  // keep letter 0 and change the kind of a term instead: map 6 turns kRecTermN2 into kRecTermN1
  // but leaves kRecInit2 alone.
  const Row rows[] = {
      {1, 0, kRecTermN1, 1, kRecTermN1}, {1, 1, kRecInit0, 0, kRecInit0}, {1, 2, kRecTermN, 2, kRecTermN},
      {2, 0, kRecTermN, 2, kRecTermN},   {2, 2, kRecInit1, 0, kRecInit1}, {3, 1, kRecTermN2, 2, kRecTermN2},
      {3, 0, kRecTermN, 0, kRecTermN},   {4, 0, kRecTermN1, 0, kRecTermN}, {4, 1, kRecTermN1, 1, kRecTermN1},
      {5, 0, kRecTermN2, 0, kRecTermN},  {6, 0, kRecTermN2, 0, kRecTermN1}, {6, 0, kRecInit2, 0, kRecInit2},
  };
  for (const Row& row : rows) {
    ExprNode* t = CasMakeBinary(kOpProduct, CasRecNameNode(row.letter, row.kind), CasLetterNameNode('n'));
    CasRecRenameSequences(t, row.map);
    EXPECT_EQ(IndexOf(CasFirst(t)), row.toLetter * 6 + row.toKind) << "map " << row.map;
    EXPECT_EQ(CasLeafName(CasCellArg(CasRest(t)))[0], 'n');
    CasFreeTree(t);
  }
}

// A form-A recurrence in c is worked in a; an error in the middle of the
// work leaves no a behind.
TEST_F(RecNamesTest, ScopeUndoesTheExchangeWhenTheWorkRaises) {
  ExprNode* recurrence = CasMakeBinary(kOpEqual, CasRecNameNode(2, kRecTermN1),
                                       CasMakeBinary(kOpSum, CasRecNameNode(2, kRecTermN), CasLetterNameNode('n')));
  ExprNode* before = CasCopyTree(recurrence);
  int code = CasGuarded([&] {
    // The scope lives inside the guarded lambda, so it has ended and undone its renaming by the
    // time CasGuarded returns the code.
    CasRecLetterScope scope;
    scope.Track(recurrence);
    scope.Apply(2);
    // Shows that the exchange took place; without this, an Apply that did nothing would pass the
    // checks after the error.
    EXPECT_EQ(IndexOf(CasFirst(recurrence)), 0 * 6 + kRecTermN1);
    CasThrow(kCasDomain);
  });
  EXPECT_EQ(code, kCasDomain);
  EXPECT_TRUE(CasTreesEqual(recurrence, before));
  EXPECT_FALSE(CasRecContainsClass(recurrence, 4));
  EXPECT_FALSE(CasRecContainsClass(recurrence, 5));
  CasFreeTree(recurrence);
  CasFreeTree(before);
}

TEST_F(RecNamesTest, InitialConditionNamesAndAliases) {
  int letter = -1, sub = -1;
  ExprNode* b1 = CasRecNameNode(1, kRecInit1);
  ASSERT_TRUE(CasRecClassifyInitName(b1, false, &letter, &sub));
  EXPECT_EQ(letter, 1);
  EXPECT_EQ(sub, 1);
  ExprNode* c2 = CasRecNameNode(2, kRecInit2);
  // The second argument decides whether letter 2 counts: the same leaf is refused with false and
  // accepted with true.
  EXPECT_FALSE(CasRecClassifyInitName(c2, false, &letter, &sub));
  ASSERT_TRUE(CasRecClassifyInitName(c2, true, &letter, &sub));
  EXPECT_EQ(letter, 2);
  EXPECT_EQ(sub, 2);
  ExprNode* an = CasRecNameNode(0, kRecTermN);
  EXPECT_FALSE(CasRecClassifyInitName(an, true, &letter, &sub));
  CasFreeTree(b1);
  CasFreeTree(c2);
  CasFreeTree(an);

  ExprNode* eq = CasMakeBinary(kOpEqual, CasNameNode("a1"), CasMakeBinary(kOpSum, CasNameNode("c2"), CasNameNode("a3")));
  EXPECT_TRUE(CasRecReplaceAliases(eq));
  EXPECT_EQ(IndexOf(CasFirst(eq)), 0 * 6 + kRecInit1);
  const ExprNode* sum = CasCellArg(CasRest(eq));
  EXPECT_EQ(IndexOf(CasFirst(sum)), 2 * 6 + kRecInit2);
  EXPECT_EQ(CasLeafName(CasCellArg(CasRest(sum)))[1], '3');  // a3 is no alias
  // A second pass finds nothing to replace, since the new tokens are not aliases themselves.
  EXPECT_FALSE(CasRecReplaceAliases(eq));
  CasFreeTree(eq);
}

}}  // namespace
