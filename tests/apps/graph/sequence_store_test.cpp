// Tests of the sequence store: names, display names, lookup, reset and the two formula rewrites.
#include "apps/graph/sequence_store.h"

#include <gtest/gtest.h>

#include "apps/app_data_fixture.h"
#include "apps/graph/graph_settings.h"
#include "storage/system_vars.h"

namespace { inline namespace TLX_UNITY_ID {

using SequenceStoreTest = AppDataTest;

// The std::string is built from the buffer before the buffer goes out of scope, so callers may
// keep it. A form or sequence without a variable comes back as an empty string.
std::string VarName(int form, int k, int j) {
  char out[kSeqNameSize];
  return SeqVarName(out, form, k, j);
}

std::string Label(int form, int k, int j) {
  char out[kSeqNameSize];
  return SeqDisplayName(out, form, k, j);
}

// Stores a text variable padded with zeros to a multiple of four bytes. At least one zero follows
// the text: 3 characters take 4 bytes, 4 characters take 8. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void StoreText(const std::string& name, const std::string& text) {
  std::vector<char> bytes(((text.size() + 4) / 4) * 4, '\0');
  std::memcpy(bytes.data(), text.data(), text.size());
  McsDeleteVariable("system", name.c_str());
  ASSERT_EQ(McsWriteVariable("system", name.c_str(), 5, static_cast<uint32_t>(bytes.size()), bytes.data()), kMcsOk);
}

TEST_F(SequenceStoreTest, VariableNamesFollowFormSequenceAndStartValue) {
  EXPECT_EQ(VarName(3137, 2, 0), "\xE4\x3C");
  EXPECT_EQ(VarName(3136, 2, 0), "\xE4\x3C");  // the next-term forms share one formula
  EXPECT_EQ(VarName(3138, 3, 0), "\xE4\x42");
  EXPECT_EQ(VarName(3139, 1, 0), "\xE4\x38");
  EXPECT_EQ(VarName(3140, 3, 0), "\xE4\x57");
  // With j above 0 the name is that of a start value. The three checked here fit 0x49 + 3 * (k -
  // 1) + (j - 1): k = 1, j = 2 gives 0x4A, and k = 3, j = 1 gives 0x4F.
  EXPECT_EQ(VarName(3138, 1, 2), "\xE4\x4A");
  EXPECT_EQ(VarName(3139, 1, 3), "\xE4\x4B");
  EXPECT_EQ(VarName(3136, 3, 1), "\xE4\x4F");
  EXPECT_EQ(VarName(3141, 1, 0), "");
  EXPECT_EQ(VarName(3136, 4, 0), "");
}

TEST_F(SequenceStoreTest, DisplayNamesUseTheSubscriptCharacters) {
  // The literal is split because E is a hex digit and would otherwise be read as part of the \xFE
  // escape.
  EXPECT_EQ(Label(3140, 3, 0), "c\xEC\xFE" "E");
  EXPECT_EQ(Label(3137, 1, 0), "a\xEC\xFE\xEC\xFA\xEC\xF1");
  EXPECT_EQ(Label(3138, 2, 0), "b\xEC\xFE\xEC\xFA\xEC\xF2");
  EXPECT_EQ(Label(3139, 2, 3), "b\xEC\xF2");
  EXPECT_EQ(Label(3135, 1, 0), "");
}

TEST_F(SequenceStoreTest, LookupFindsTheSharedFormulaWithTheFormsSelectedByte) {
  StoreText(VarName(3137, 2, 0), "b\xEC\xFE+1");
  // Byte 1 is the selected byte of forms 3136 and 3137, and byte 3 that of form 3140. Byte 2 stays
  // 0.
  const uint8_t element[4] = {0, 1, 0, 1};
  ASSERT_EQ(McsSetListElement("system", kSequenceList, 4, 2, 5, element), kMcsOk);
  const char* data = nullptr;
  // 9 is neither of the expected values, so the check for 1 shows that the lookup wrote the byte.
  uint8_t selected = 9;
  ASSERT_EQ(SeqVarLookup(2, &data, &selected, 3136), 1);
  EXPECT_STREQ(data, "b\xEC\xFE+1");
  EXPECT_EQ(selected, 1);
  StoreText(VarName(3140, 2, 0), "n");
  ASSERT_EQ(SeqVarLookup(2, &data, &selected, 3140), 1);
  EXPECT_EQ(selected, 1);
  ASSERT_EQ(SeqVarLookup(2, &data, &selected, 3138), 0);  // no after-next formula
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(selected, 0);
}

TEST_F(SequenceStoreTest, AFormulaWithoutTerminatorIsNotFound) {
  // Written directly because StoreText would add a terminator; here the four characters fill the
  // whole variable.
  const char text[4] = {'n', '+', '1', '2'};
  ASSERT_EQ(McsWriteVariable("system", VarName(3140, 1, 0).c_str(), 5, 4, text), kMcsOk);
  const char* data = "stale";
  uint8_t selected = 1;
  EXPECT_EQ(SeqVarLookup(1, &data, &selected, 3140), 0);
  EXPECT_EQ(data, nullptr);
}

TEST_F(SequenceStoreTest, ResetDeletesTheFormulaAndZeroesOnlyExistingStartValues) {
  StoreText(VarName(3138, 1, 0), "a\xEC\xFE");
  DecimalNumber seven = {};
  seven.bytes[0] = 7;
  seven.bytes[11] = 0x10;
  ASSERT_EQ(McsStoreSystemNumber(VarName(3138, 1, 1).c_str(), &seven), kMcsOk);
  McsDeleteVariable("system", VarName(3138, 1, 2).c_str());
  // With 0 as the last argument only the formula goes; the start value must stay the same byte for
  // byte.
  SeqResetForm(1, 3138, 0);
  EXPECT_FALSE(Exists("system", VarName(3138, 1, 0)));
  EXPECT_EQ(Bytes("system", VarName(3138, 1, 1)), std::vector<uint8_t>(seven.bytes, seven.bytes + 12));
  SeqResetForm(1, 3138, 1);
  EXPECT_EQ(Bytes("system", VarName(3138, 1, 1)), std::vector<uint8_t>(12, 0));
  EXPECT_FALSE(Exists("system", VarName(3138, 1, 2)));
}

TEST_F(SequenceStoreTest, FormulasAreRewrittenForEvaluation) {
  struct Case {
    const char* formula;
    const char* expected;
  };
  // Only a whole word n becomes nSeq, and a parenthesis after it gets a times sign. A plain
  // sequence name gains \xEC\xF0, a shifted one loses its \xEC\xFA, and a name ending in E also
  // gets the argument (nSeq).
  const Case cases[] = {
      {"n(n+1)", "nSeq*(nSeq+1)"},
      {"", ""},
      {"a\xEC\xFE+2", "a\xEC\xFE\xEC\xF0+2"},
      {"b\xEC\xFE\xEC\xFA\xEC\xF1-c\xEC\xFE\xEC\xFA\xEC\xF2", "b\xEC\xFE\xEC\xF1-c\xEC\xFE\xEC\xF2"},
      {"2a\xEC\xFE" "E", "2a\xEC\xFE" "E"},  // a word "2a..." is no sequence name
      {"a\xEC\xFE" "E*n", "a\xEC\xFE" "E\xEC\xF0(nSeq)*nSeq"},
      {"nn+an", "nn+an"},
  };
  for (const Case& c : cases) EXPECT_STREQ(SeqFormulaToEvalText(c.formula).Text(), c.expected) << c.formula;
}

TEST_F(SequenceStoreTest, TimesIsInsertedAfterEveryWordNBeforeAParenthesis) {
  EXPECT_STREQ(SeqInsertTimesAfterN("n(2)").Text(), "n\xEE\x92(2)");
  // The n that ends "sin" is not a word of its own and stays. The nested calls get one sign each.
  EXPECT_STREQ(SeqInsertTimesAfterN("sin(n)+n(n(1))").Text(), "sin(n)+n\xEE\x92(n\xEE\x92(1))");
  EXPECT_STREQ(SeqInsertTimesAfterN("an(2)").Text(), "an(2)");
  EXPECT_STREQ(SeqInsertTimesAfterN("n").Text(), "n");
}

}}  // namespace
