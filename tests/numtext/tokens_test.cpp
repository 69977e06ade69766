// Tests of the command token table: hash layout, lookups both ways, classes,
// argument counts, graph-function names and the stored form of names.
#include "numtext/tokens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "numtext/mbtext.h"
#include "text_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using texttest::T;

TEST(TokenTable, EveryNameRoundTripsAndIsReachableFromItsHash) {
  const CommandTableEntry* table = CommandTable();
  std::set<int> hashes;
  std::set<uint16_t> tokens;
  size_t longest = 0;
  int atHome = 0;
  for (int i = 0; i < kCommandTableSize; ++i) {
    const CommandTableEntry& e = table[i];
    ASSERT_NE(e.name, nullptr) << i;
    const int n = int(std::strlen(e.name));
    longest = std::max(longest, std::strlen(e.name));
    const int h = TokenHash(e.name, n);
    hashes.insert(h);
    // A row is at home when its index equals its name's hash. No two home rows can share a hash,
    // so when this count equals the number of distinct hashes, every hash in use has a home row
    // holding a name of that hash.
    atHome += h == i;
    tokens.insert(uint16_t(e.token));
    // Reachable by walking its hash chain.
    bool found = false;
    // The walk runs on past a match to the end marker, so it also relies on every chain being
    // terminated.
    for (int at = h; at != kTokenChainEnd; at = table[at].next) found |= at == i;
    EXPECT_TRUE(found) << e.name;
    // No row has index -2, so a lookup that fails to write the index cannot pass the check by
    // luck.
    int index = -2;
    EXPECT_EQ(TokenFromName(e.name, n, &index), e.token) << e.name;
    EXPECT_EQ(index, i) << e.name;
    // One byte beyond kTokenNameMax leaves room for the terminator; the check on the longest name
    // below ties that constant to the real table.
    char name[kTokenNameMax + 1];
    ASSERT_TRUE(TokenToName(uint16_t(e.token), name));
    EXPECT_STREQ(name, e.name);
    EXPECT_NE(TokenClass(uint16_t(e.token)), kTokClassNotToken) << std::hex << e.token;
    EXPECT_EQ(e.zero, 0);
  }
  EXPECT_EQ(hashes.size(), 395u);
  EXPECT_EQ(atHome, 395);  // every hash value's chain starts at its own home
  // As many distinct tokens as rows means that no two rows share a token. The set is ordered, so
  // its first and last elements are the lowest and highest token.
  EXPECT_EQ(tokens.size(), size_t(kCommandTableSize));
  EXPECT_EQ(longest, size_t(kTokenNameMax));
  EXPECT_EQ(*tokens.begin(), 0xE001);
  EXPECT_EQ(*tokens.rbegin(), 0xE934);
}

TEST(TokenTable, ChainsHoldOnlyTheirOwnHash) {
  // Overflow entries never sit at another name's home, so a lookup walks only
  // names of its own hash: a dozen at most.
  const CommandTableEntry* table = CommandTable();
  int longest = 0;
  for (int h = 0; h < kTokenHashSize; ++h) {
    // Only rows that sit at their own hash begin a chain. The null test has to come first, because
    // strlen needs a string.
    if (!table[h].name || TokenHash(table[h].name, int(std::strlen(table[h].name))) != h) continue;
    int length = 0;
    for (int at = h; at != kTokenChainEnd; at = table[at].next, ++length)
      ASSERT_EQ(TokenHash(table[at].name, int(std::strlen(table[at].name))), h) << table[at].name;
    longest = std::max(longest, length);
  }
  EXPECT_LE(longest, 12);
}

// Lookup ignores case, so two names differing only in case would be the same key and one of them
// could not be found. Starting j at i + 1 compares each pair once and no name with itself.
TEST(TokenTable, NoTwoNamesEqualWithoutCase) {
  const CommandTableEntry* table = CommandTable();
  for (int i = 0; i < kCommandTableSize; ++i)
    for (int j = i + 1; j < kCommandTableSize; ++j)
      ASSERT_NE(MbStrCompareNoCase(table[i].name, table[j].name), 0) << table[i].name;
}

TEST(TokenTable, SampleRows) {
  const struct {
    uint16_t token;
    std::string name;
    uint8_t keyword;
    uint8_t counts[4];
  } rows[] = {
      {0xE001, T({0xEE, 0x13}), 0, {0, 0, 0, 0}},
      {0xE04D, T({'s', 'i', 'n', 0xED, 0xFC}), 0, {1, 0, 0, 0}},
      {0xE048, "fMin", 0, {1, 2, 4, 5}},
      {0xE05E, "listToMat", 0, {1, 0, 0, 1}},
      {0xE0AD, "rand", 0, {0, 2, 0, 1}},
      {0xE0DF, "iGcd", 0, {2, 10, 0, 1}},
      {0xE4D7, "smin3D", 0, {0, 0, 0, 0}},
      {0xE81D, "To", 1, {0, 0, 0, 0}},
      {0xE825, "Return", 0, {0, 1, 0, 0}},
      {0xE914, T({0xE9, 0x14}), 0, {0, 0, 0, 0}},
      {0xE934, "ChiGOFTest", 0, {3, 0, 0, 0}},
  };
  for (const auto& r : rows) {
    const CommandTableEntry* e = TokenEntry(r.token);
    ASSERT_NE(e, nullptr) << std::hex << r.token;
    EXPECT_EQ(std::string(e->name), r.name);
    EXPECT_EQ(e->keyword, r.keyword) << r.name;
    EXPECT_EQ(std::memcmp(e->counts, r.counts, 4), 0) << r.name;
  }
}

TEST(TokenLookup, ByNameAndText) {
  EXPECT_EQ(TokenFromText("sin"), 0xE04C);
  EXPECT_EQ(TokenFromText("SIN"), 0xE04C);
  EXPECT_EQ(TokenFromText("Sin"), 0xE04C);
  // A near miss in either direction gives 0: neither a longer word nor a mere prefix of a name
  // matches.
  EXPECT_EQ(TokenFromText("sine"), 0);
  EXPECT_EQ(TokenFromText("si"), 0);
  EXPECT_EQ(TokenFromText(""), 0);
  EXPECT_EQ(TokenFromText(nullptr), 0);
  EXPECT_EQ(TokenFromText("XMIN"), 0xE41A);
  // A capital two-byte letter matches its small form; second bytes exactly.
  EXPECT_EQ(TokenFromText(T({'t', 0xEC, 0x6E, 'm', 'i', 'n'}).c_str()), 0xE421);
  EXPECT_EQ(TokenFromText(T({'t', 0xED, 0x6F, 'm', 'i', 'n'}).c_str()), 0);
  // Text that already is a two-byte token reads as its own code, high byte first: 0xE8, 0x15
  // becomes 0xE815.
  EXPECT_EQ(TokenFromText(T({0xE8, 0x15}).c_str()), 0xE815);
  EXPECT_EQ(TokenFromText(T({0xEB, 0x99}).c_str()), 0xEB99);
  // Numbered graph functions share one marker instead of having a token each; a number outside 1
  // to 100 gives 0.
  EXPECT_EQ(TokenFromText("y12"), kGraphFuncMarker);
  EXPECT_EQ(TokenFromText("y101"), 0);
  EXPECT_EQ(TokenFromText("y0"), 0);
  // The length bounds the name: no byte after it is read or matched.
  EXPECT_EQ(TokenFromName("sinh", 3, nullptr), 0xE04C);
}

TEST(TokenLookup, ByToken) {
  char name[kTokenNameMax + 1];
  // On failure the buffer is still written, so it must have room for the placeholder text.
  EXPECT_FALSE(TokenToName(0xE0FF, name));
  EXPECT_STREQ(name, "Unknown");
  EXPECT_TRUE(TokenToName(0xE8E8, name));
  EXPECT_STREQ(name, "DelVar");
  char out[4] = {};
  // The result is the number of bytes written, which is why the string is built with an explicit
  // length.
  EXPECT_EQ(TokenToChars(out, 0xE0C6), 3);
  EXPECT_EQ(std::string(out, 3), T({0xE4, 0x03, '^'}));
  EXPECT_EQ(TokenToChars(out, 0xE815), 2);
  EXPECT_EQ(TokenRead(out), 0xE815);
}

// The class follows from the numeric range, not from a table row: 0xEBFF lies above the table's
// highest token, 0xE934, and still has class 6. Several cases sit on either side of an edge, such
// as 0xE40B in class 3 and 0xE40C in the gap after it, which gives 8.
TEST(TokenClasses, Ranges) {
  const struct {
    uint16_t token;
    int cls;
  } cases[] = {{0, 0},      {1, 7},      {0xE001, 1}, {0xE009, 1}, {0xE00A, 8}, {0xE020, 2},
               {0xE3FF, 2}, {0xE401, 3}, {0xE40B, 3}, {0xE40C, 8}, {0xE410, 4}, {0xE7FF, 4},
               {0xE801, 5}, {0xE80A, 5}, {0xE80B, 8}, {0xE810, 6}, {0xEBFF, 6}, {0xEC41, 8}};
  for (const auto& c : cases) EXPECT_EQ(TokenClass(c.token), c.cls) << std::hex << c.token;
}

TEST(TokenArgCounts, Rule) {
  // A last count of 1 turns the first two into a minimum and a maximum, here 2 to 5.
  const uint8_t range2to5[4] = {2, 5, 0, 1};
  for (int a = 0; a <= 7; ++a) EXPECT_EQ(TokenArgCountAccepted(range2to5, a), a >= 2 && a <= 5) << a;
  const uint8_t forLoop[4] = {0, 0, 0, 1};  // 0 to 99
  EXPECT_TRUE(TokenArgCountAccepted(forLoop, 0));
  EXPECT_TRUE(TokenArgCountAccepted(forLoop, 99));
  EXPECT_FALSE(TokenArgCountAccepted(forLoop, 100));
  // Without that mark the counts are a list of accepted values, so 3 is refused although it lies
  // between 2 and 4.
  const uint8_t set[4] = {1, 2, 4, 5};
  EXPECT_FALSE(TokenArgCountAccepted(set, 0));
  EXPECT_FALSE(TokenArgCountAccepted(set, 3));
  EXPECT_TRUE(TokenArgCountAccepted(set, 5));
  // This differs from forLoop only in the last count: there a maximum of 0 stands for 99, here no
  // arguments are accepted.
  const uint8_t none[4] = {0, 0, 0, 0};
  EXPECT_TRUE(TokenArgCountAccepted(none, 0));
  EXPECT_FALSE(TokenArgCountAccepted(none, 1));
}

TEST(GraphFunctions, NamesVariablesAndNormalForm) {
  const struct {
    const char* name;
    // Null marks a name that must be refused: a number out of range, a leading zero, trailing
    // text, no number or an unknown prefix. The zst family stops at 99, while y reaches 100.
    const char* variable;
  } cases[] = {{"y1", "x"},     {"y12", "x"},     {"y100", "x"},  {"x3", "y"},     {"XT3", "t"},
               {"yt100", "t"},  {"z9", "x,y"},    {"zst99", "s,t"}, {"XST1", "s,t"},
               {"R100", "\xED\x6E"}, {"y0", nullptr}, {"y101", nullptr}, {"y01", nullptr},
               {"x3y", nullptr}, {"zst100", nullptr}, {"zt1", nullptr}, {"q1", nullptr},
               {"y", nullptr},  {"", nullptr}};
  for (const auto& c : cases) {
    const char* v = GraphFuncVariable(c.name);
    if (c.variable) {
      ASSERT_NE(v, nullptr) << c.name;
      EXPECT_STREQ(v, c.variable) << c.name;
    } else {
      EXPECT_EQ(v, nullptr) << c.name;
    }
  }
  char out[8];
  // Letter case depends on the family: XST1 keeps its capital X and lowers the rest, while Y12
  // becomes all small.
  EXPECT_TRUE(GraphFuncNormalise("XST1", out, 4));
  EXPECT_STREQ(out, "Xst1");
  EXPECT_TRUE(GraphFuncNormalise("Y12", out, 3));
  EXPECT_STREQ(out, "y12");
  EXPECT_FALSE(GraphFuncNormalise("sin", out, 3));
}

TEST(NameToTokenText, StoredForms) {
  char out[16];
  // The fill proves that the ninth byte compared below is a terminator written by the call, after
  // the name was cut to eight characters.
  std::memset(out, 'Z', sizeof out);
  EXPECT_FALSE(NameToTokenText("abcdefghi", out));
  EXPECT_EQ(std::string(out, 9), std::string("abcdefgh") + '\0');
  EXPECT_TRUE(NameToTokenText("xmin", out));
  EXPECT_EQ(std::string(out), T({0xE4, 0x1A}));
  EXPECT_TRUE(NameToTokenText("smin3D", out));
  EXPECT_EQ(std::string(out), T({0xE4, 0xD7}));
  // Text already in stored form comes back unchanged, so converting twice does no harm.
  EXPECT_TRUE(NameToTokenText(T({0xE4, 0x1A}).c_str(), out));
  EXPECT_EQ(std::string(out), T({0xE4, 0x1A}));
  EXPECT_TRUE(NameToTokenText(T({0xE6, 0x01}).c_str(), out));
  // A graph function keeps its spelling, capital included, and is not replaced by the shared
  // marker.
  EXPECT_TRUE(NameToTokenText("Y12", out));
  EXPECT_STREQ(out, "Y12");
  EXPECT_FALSE(NameToTokenText("sin", out));  // a function is no variable
  EXPECT_STREQ(out, "sin");
  EXPECT_FALSE(NameToTokenText(T({0xE4, 0x0B}).c_str(), out));  // a constant (Null)
  EXPECT_FALSE(NameToTokenText(nullptr, out));
  EXPECT_STREQ(out, "");
}

TEST(TokenNames, ReservedNamesAreRefusedForNewVariables) {
  int single = 0;
  EXPECT_EQ(MbCheckNewName("sin", &single), 35);
  EXPECT_EQ(MbCheckNewName("XMIN", &single), 35);
  EXPECT_EQ(MbCheckNewName("y3", &single), 35);
  // Only a whole-name match is reserved; beginning with sin is allowed.
  EXPECT_EQ(MbCheckNewName("sinus", &single), 0);
}

}}  // namespace
