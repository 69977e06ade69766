// Tests of the message texts: the English table's contents, the lookup rules and the add-in range.
#include "storage/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "storage/messages_tables.h"

namespace { inline namespace TLX_UNITY_ID {

// Checks message lookup by number: what the English table holds, which numbers give null, how the
// add-in callback is asked, and how the selected language changes the answer. Language and
// callback are shared state that outlives a call, so the fixture resets them before and after each
// test. A test may therefore switch either one and leave it switched.
class MessagesTest : public ::testing::Test {
protected:
  void SetUp() override { MsgResetState(); }
  void TearDown() override { MsgResetState(); }
};

// Turns a null result into visible text, because building a std::string from a null pointer is
// undefined and a failed comparison should still print something.
std::string Text(int number) {
  const char* text = MsgGetText(number);
  return text != nullptr ? std::string(text) : std::string("<null>");
}

TEST_F(MessagesTest, EnglishTableHas1940TextsAndNoNullEntries) {
  int nonEmpty = 0;
  for (int i = 0; i < kMsgTableSize; ++i) {
    // ASSERT rather than EXPECT: the next line reads the entry's first byte, so a null entry has
    // to end the test here.
    ASSERT_NE(kMsgEnglishTexts[i], nullptr) << i;
    nonEmpty += kMsgEnglishTexts[i][0] != '\0' ? 1 : 0;
  }
  EXPECT_EQ(kMsgTableSize, 2280);
  EXPECT_EQ(nonEmpty, 1940);
  // Numbers inside the table without a text give an empty string, not null. 2279 is the last index
  // of the 2280 entries.
  for (int unused : {14, 15, 16, 17, 18, 2279}) {
    EXPECT_STREQ(MsgGetText(unused), "") << unused;
  }
}

TEST_F(MessagesTest, SampleRowsGiveTheirExactBytes) {
  struct Row {
    int number;
    const char* bytes;
  };
  // Some literals are split because a hex escape takes every hex digit that follows it: "\x53f"
  // would read as one escape, so "f(x)" starts a new literal.
  const Row rows[] = {
    {0, "eNotebook"},
    {1, "Main"},
    {2, "Statistics"},
    {93, "OK"},
    {340, "ERROR!"},
    {341, "ERROR:"},
    {415, "Exception Error Occurred."},
    {453, "Can't solve!\rAdjust initial value or bounds.\rThen try again."},
    {774, "Sheet"},
    {2278, "PV and FV must all be positive for depreciation calculations."},
    // Leading and trailing blanks are part of the texts.
    {201, " max"},
    {743, "Cross Plot Type "},
    {1541, " or "},
    {1561, "Faces on dice    :  "},
    // Two-byte characters: chi squared, subscripts, pi and integral, arrows, degree sign.
    {602, "\xED\x7C\xED\xF2 Test"},
    {803, "an\xEC\xFA\xEC\xF1Type a\xEC\xF0"},
    {668, "\xEE\x04\xEE\x53" "f(x)\xED\xF2" "dx"},
    {1258, "Trig-Prod\xEE\x42Sum"},
    {1689, "Rotate 180\xEE\x06"},
    {2235, "A=\xEE\x14" "B"},
    {1079, "\xEE\x86Normal"},
    // The two characters listed by code rather than by picture.
    {39, "\xEE\xA0"},
    {1927, "standard deviation (s\xED\xE6 > 0)"},
    {1947, "sample standard deviation of sample 1 (s\xED\xE6\xEC\xF1 \xEE\x13 0)"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Text(row.number), std::string(row.bytes)) << "message " << row.number;
  }
}

TEST_F(MessagesTest, EllipsisEndsMessage430) {
  const std::string text = Text(430);
  // Guards the subtraction below: size() is unsigned, so size() - 2 on a shorter text would wrap
  // to a huge index.
  ASSERT_GE(text.size(), 2u);
  // Plain char may be signed, in which case 0xEE would compare as a negative number without the
  // cast.
  EXPECT_EQ(static_cast<unsigned char>(text[text.size() - 2]), 0xEE);
  EXPECT_EQ(static_cast<unsigned char>(text[text.size() - 1]), 0x8F);
}

TEST_F(MessagesTest, NumbersOutsideTheTablesGiveNull) {
  // Covers both sides of each range: -1 and 2280 enclose the table, 7999 and 9000 enclose the
  // add-in numbers 8000 to 8999.
  for (int number : {-1, 2280, 7999, 9000, -100000, 1 << 30}) {
    EXPECT_EQ(MsgGetText(number), nullptr) << number;
  }
}

const char* TestAddin(int number) { return number == 8001 ? "Add-in text" : nullptr; }

TEST_F(MessagesTest, AddinRangeAsksTheCallbackOnly) {
  EXPECT_EQ(MsgGetText(8000), nullptr);
  EXPECT_EQ(MsgGetText(8001), nullptr);
  MsgSetAddinCallback(&TestAddin);
  EXPECT_STREQ(MsgGetText(8001), "Add-in text");
  // In range, but TestAddin knows only 8001, so its null is passed on to the caller.
  EXPECT_EQ(MsgGetText(8999), nullptr);
  EXPECT_STREQ(MsgGetText(340), "ERROR!");  // ordinary numbers never reach the add-in
  MsgSetAddinCallback(nullptr);
  EXPECT_EQ(MsgGetText(8001), nullptr);
}

TEST_F(MessagesTest, OtherLanguagesFallBackToEnglish) {
  MsgSetLanguage(kMsgLanguageFrench);
  EXPECT_STREQ(MsgGetText(340), "ERREUR!");
  // French has its own text for 340 but gives the English one for 774.
  EXPECT_STREQ(MsgGetText(774), "Sheet");
  EXPECT_STREQ(MsgGetText(14), "");
  for (int language : {1, kMsgLanguageGerman, kMsgLanguagePortuguese, kMsgLanguageSpanish}) {
    MsgSetLanguage(language);
    EXPECT_STREQ(MsgGetText(340), "ERROR!") << language;
  }
}

TEST_F(MessagesTest, LanguageTextChecksModeAndLanguage) {
  const char* text = "untouched";
  EXPECT_FALSE(MsgGetLanguageText(340, 0, &text));
  EXPECT_STREQ(text, "untouched");
  EXPECT_FALSE(MsgGetLanguageText(2280, 1, &text));
  EXPECT_STREQ(text, "untouched");
  EXPECT_TRUE(MsgGetLanguageText(340, 1, &text));
  EXPECT_STREQ(text, "ERROR!");

  // A language that is not accepted fails differently from a bad mode or number: the output is
  // overwritten with an empty string instead of being left alone.
  for (int language : {6, -1}) {
    MsgSetLanguage(language);
    text = "untouched";
    EXPECT_FALSE(MsgGetLanguageText(340, 1, &text));
    EXPECT_STREQ(text, "");
    EXPECT_EQ(MsgGetText(340), nullptr);
  }
}

}}  // namespace
