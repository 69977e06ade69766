// Wildcard matching: stars, question marks, case, lists and the shell's "*.*".
#include <gtest/gtest.h>

#include "platform/wildcard.h"

namespace { inline namespace TLX_UNITY_ID {

// Holds the matcher to a table: one loop runs WildcardMatchList on each name and pattern list and
// compares the answer with the expected one. A second test calls WildcardMatch directly with
// thousands of stars to catch a matcher whose work explodes.
struct Case {
  const char* name;
  const char* list;
  bool match;
};

TEST(Wildcard, MatchesLikeTheShell) {
  const Case cases[] = {
      {"main.NBK", "*", true},
      {"main.NBK", "*.nbk", true},
      {"MAIN.nbk", "main.NBK", true},
      {"main.NBK", "m?in.*", true},
      {"main.NBK", "m?n.*", false},
      {"main", "*.*", true},
      {"main", "*.NBK", false},
      {"", "*", true},
      {"", "?", false},
      {"abc", "", false},
      {"abc", "a*b*c", true},
      {"abcbc", "a*bc", true},
      {"abcbd", "a*bc", false},
      {"a.b.NBK", "*.b.*", true},
      {"note.txt", "*.NBK;*.txt", true},
      {"note.txt", "*.NBK; *.TXT", true},
      {"note.txt", "*.NBK;;x", false},
      {"\xE6\x41x", "\xE6\x41?", true},
      {"\xE6\x61x", "\xE6\x41?", true},  // the second byte is ASCII and folds like any letter
      {"\xC6x", "\xE6x", false},         // high bytes compare exactly
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatchList(c.name, c.list), c.match) << '"' << c.name << "\" against \"" << c.list << '"';
  }
}

TEST(Wildcard, ManyStarsStayFast) {
  // A matcher that retried every split for each star would practically never finish here. Without
  // a final b in the name the whole search has to fail; with it the same pattern matches.
  const std::string name(4000, 'a');
  const std::string pattern = std::string(2000, '*') + "b";
  EXPECT_FALSE(WildcardMatch(name, pattern));
  EXPECT_TRUE(WildcardMatch(name + "b", pattern));
}

}}  // namespace
