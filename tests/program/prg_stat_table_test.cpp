// The statistical command table against the command table and the token table.
#include "program/prg_stat_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "numtext/tokens.h"

namespace { inline namespace TLX_UNITY_ID {

// Walks the statistical command table by index and holds each row against what the tokenizer and
// the command table say about the same name. A reserved block must be empty; every other row must
// turn its name into a token and back, share its handler with that token and describe its
// arguments within fixed ranges. Names of rows whose data choice is 1 are gathered on the way and
// compared as one set at the end, before a few rows are checked by value.
bool IsEmptyRow(const StatCommandEntry& e) {
  return e.inputCount == 0 && e.inputs == nullptr && e.outputCount == 0 && e.outputs == nullptr &&
         e.resultOffset == 0 && e.dataChoice == 0 && e.handler == nullptr && e.titleMessage == 0 && e.name == nullptr;
}

TEST(PrgStatTable, RowsMatchTheirTokens) {
  const auto& table = PrgStatCommandTable();
  ASSERT_EQ(table.size(), 57u);
  std::set<std::string> withChoice;
  for (int i = 0; i < 57; ++i) {
    const StatCommandEntry& e = table[static_cast<size_t>(i)];
    // Indexes 38 to 52 are 15 reserved rows, which leaves 42 of the 57 to be named.
    if (i >= 38 && i <= 52) {
      EXPECT_TRUE(IsEmptyRow(e)) << i;
      continue;
    }
    // This must stop the test, since strlen on the next lines would read through a null name.
    ASSERT_NE(e.name, nullptr) << i;
    int index = 0;
    const uint16_t token = TokenFromName(e.name, static_cast<int>(std::strlen(e.name)), &index);
    ASSERT_NE(token, 0) << e.name;
    char name[32] = {};
    ASSERT_TRUE(TokenToName(token, name));
    EXPECT_STREQ(name, e.name);
    EXPECT_EQ(PrgCommandFor(token), e.handler) << e.name;
    EXPECT_GT(e.inputCount, 0) << e.name;
    EXPECT_GT(e.outputCount, 0) << e.name;
    EXPECT_GT(e.titleMessage, 0) << e.name;
    for (int k = 0; k < e.inputCount; ++k) {
      const StatArgDescriptor& d = e.inputs[k];
      // The outer != acts as an exclusive or: a label is either a message number or literal text,
      // and a descriptor with both or neither fails.
      EXPECT_TRUE((d.labelMessage != 0) != (d.labelText != nullptr)) << e.name << " input " << k;
      EXPECT_GE(d.kind, 1) << e.name;
      EXPECT_LE(d.kind, 9) << e.name;
    }
    for (int k = 0; k < e.outputCount; ++k) {
      const StatArgDescriptor& d = e.outputs[k];
      EXPECT_TRUE((d.labelMessage != 0) != (d.labelText != nullptr)) << e.name << " output " << k;
      EXPECT_GE(d.kind, 1) << e.name;
      EXPECT_LE(d.kind, 7) << e.name;
    }
    if (e.dataChoice == 1) withChoice.insert(e.name);
  }
  EXPECT_EQ(withChoice, (std::set<std::string>{"OneSampleZTest", "TwoSampleZTest", "OneSampleTTest",
                                               "TwoSampleTTest", "TwoSampleFTest", "OneSampleZInt",
                                               "TwoSampleZInt", "OneSampleTInt", "TwoSampleTInt"}));
  EXPECT_EQ(table[0].inputCount, 7);
  EXPECT_EQ(table[0].outputCount, 6);
  EXPECT_EQ(table[0].resultOffset, 4);
  EXPECT_EQ(table[56].inputCount, 5);
  EXPECT_EQ(table[56].outputCount, 4);
  EXPECT_EQ(table[19].resultOffset, 4);  // InvNormCD
  // A label with handheld characters: the LinRegTTest hypothesis line.
  EXPECT_STREQ(table[6].outputs[1].labelText, "\xED\x68%s0 & \xED\x77%s0");
}

}}  // namespace
