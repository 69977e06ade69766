// Every public text and token function called with null, empty and
// out-of-range arguments: none may crash or write where it should not.
#include <gtest/gtest.h>

#include <cstring>

#include "numtext/catalog.h"
#include "numtext/mbtext.h"
#include "numtext/mbunicode.h"
#include "numtext/tokens.h"

namespace { inline namespace TLX_UNITY_ID {

TEST(NumtextTorture, NullAndEmptyArguments) {
  // A cursor that is itself null. MbNextChar is tried with the address of this cursor and then
  // with no cursor at all, which are two separate null cases.
  const char* np = nullptr;
  EXPECT_FALSE(MbIsLeadByte(nullptr));
  EXPECT_EQ(MbNextChar(&np), nullptr);
  EXPECT_EQ(MbNextChar(static_cast<const char**>(nullptr)), nullptr);
  EXPECT_EQ(MbCountCharsBetween(nullptr, nullptr), 0);
  EXPECT_FALSE(MbIsSpecialLeadAt(nullptr));
  EXPECT_FALSE(MbIsWideLetter(nullptr));
  EXPECT_FALSE(MbIsDisplayable(nullptr));
  EXPECT_FALSE(MbIsVariableLetter(nullptr));
  EXPECT_FALSE(MbIsSmallWideChar(nullptr));
  EXPECT_FALSE(MbIsDigit(nullptr));
  // This call and the next have no result to compare; they pass by returning.
  MbCharToLower(nullptr);
  MbVarLetterToName(nullptr, nullptr);
  EXPECT_EQ(MbStrCopyChars(nullptr, "a", 3), nullptr);
  EXPECT_EQ(MbStrCopyBytes(nullptr, "a", 3), nullptr);
  EXPECT_EQ(MbStrCopyBounded(nullptr, 4, "a"), nullptr);
  EXPECT_EQ(MbStrConcat(nullptr, "a"), nullptr);
  EXPECT_EQ(MbStrConcatBytes(nullptr, "a", 1), nullptr);
  // A null text sorts before a real one: -1 when it comes first, and 1 when it comes second, as on
  // the next line.
  EXPECT_EQ(MbStrCompareChars(nullptr, "a", 1), -1);
  EXPECT_EQ(MbStrCompareBytes("a", nullptr, 1), 1);
  EXPECT_EQ(MbCatalogCompare(nullptr, "a"), -1);
  EXPECT_EQ(UiCharCount(nullptr), 0);
  EXPECT_EQ(UiFirstLineLength(nullptr), 0);
  EXPECT_EQ(UiTabsToSpaces(nullptr), nullptr);
  // A null name is refused with error number 38, whereas MbCheckText below answers 0 for a null
  // text.
  EXPECT_EQ(MbCheckNewName(nullptr, nullptr), 38);
  EXPECT_EQ(MbCheckText(nullptr, 8), 0);
  EXPECT_EQ(MbCheckText("", 0), 0);
  EXPECT_EQ(IntToDecimalText(5, nullptr, 3), nullptr);
  EXPECT_EQ(IntToHexText(5, nullptr, 3), nullptr);
  EXPECT_FALSE(TokConvertMulDiv(nullptr, nullptr, 1, nullptr, true));

  char out[32];
  EXPECT_STREQ(IntToDecimalText(7, out, 0), "7");    // counts clamp to 1..10
  EXPECT_STREQ(IntToDecimalText(7, out, 99), "7");
  // A count of -3 becomes 1, which keeps the lowest digit: 0xAB gives "B". A count of 40 becomes 8
  // and pads with zeros.
  EXPECT_STREQ(IntToHexText(0xAB, out, -3), "B");     // and 1..8
  EXPECT_STREQ(IntToHexText(0xAB, out, 40), "000000AB");
  // A negative count compares nothing, so two different texts come out equal.
  EXPECT_EQ(MbStrCompareBytes("a", "b", -5), 0);

  EXPECT_EQ(TokenFromName(nullptr, 3, nullptr), 0);
  // A negative length finds no token even though the name is a real string.
  EXPECT_EQ(TokenFromName("sin", -1, nullptr), 0);
  EXPECT_EQ(TokenHash(nullptr, 4), 0);
  EXPECT_EQ(TokenRead(nullptr), 0);
  EXPECT_EQ(TokenRead(""), 0);
  EXPECT_EQ(TokenToChars(nullptr, 0xE04C), 0);
  EXPECT_TRUE(TokenToName(0xE04C, nullptr));  // the answer without a copy
  EXPECT_FALSE(NameToTokenText("xmin", nullptr));
  EXPECT_FALSE(IsGraphFuncName(nullptr, 3));
  EXPECT_EQ(GraphFuncVariable(nullptr), nullptr);
  EXPECT_FALSE(GraphFuncNormalise(nullptr, out, 3));

  EXPECT_EQ(MbTextConverter::ToWide("abc", -1), u"");
  // The length claims five bytes behind a null pointer; the pointer decides, and the list is
  // empty.
  EXPECT_TRUE(CharReplacementMapAnsi().Split(nullptr, 5).empty());
  EXPECT_EQ(CatalogFillPage(nullptr, {}, {}, kCatalogAll, 0, nullptr), 0);
  // For a null name the answer is 100, not 0, so callers must not expect zero here.
  EXPECT_EQ(CatalogLetterMatch(nullptr, 'a'), 100);
  // A count of 5 with no array: the sort must return before it touches an element.
  CatalogSortNames(nullptr, 5);
}

}}  // namespace
