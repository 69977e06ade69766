// Tests of the handheld character set, string functions and name checks.
#include "numtext/mbtext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "text_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using texttest::T;

// Reduces a comparison to -1, 0 or 1, for a check that should not depend on the size of the
// difference.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(MbStepping, WalkersStopAtLeadBeforeTerminator) {
  // A lead byte with nothing after it must count as one character of one byte. A walker that took
  // the terminator as its second byte would step past the end of the text and read on.
  const std::string lone = T({'a', 0xEC});  // lead byte, then the terminator
  EXPECT_EQ(MbStrCharCount(lone.c_str()), 2);
  EXPECT_EQ(MbStrLength(lone.c_str()), 2);
  EXPECT_EQ(UiCharCount(T({'a', 0xFF}).c_str()), 2);
  // The step starts on the lone lead byte and must land on the terminator, one byte on instead of
  // two.
  const char* p = lone.c_str() + 1;
  MbNextChar(&p);
  EXPECT_EQ(p, lone.c_str() + 2);
  EXPECT_EQ(MbCountCharsBetween(lone.c_str(), lone.c_str() + 2), 2);
  int offset = -1;
  // 0xEC00 is the code that the lead byte and the terminator would form together, so a match here
  // would mean that the terminator had been read as part of a character.
  EXPECT_FALSE(MbStrFindChar(lone.c_str(), 0xEC00, &offset));
  EXPECT_EQ(MbStrCompare(lone.c_str(), lone.c_str()), 0);
  EXPECT_EQ(MbStrCompareNoCase(lone.c_str(), lone.c_str()), 0);
  EXPECT_EQ(MbStrCompareChars(lone.c_str(), lone.c_str(), 5), 0);
  EXPECT_EQ(MbCatalogCompare(lone.c_str(), lone.c_str()), 0);
  EXPECT_EQ(UiFirstLineLength(lone.c_str()), 2);
}

TEST(MbStepping, CountsAndLengths) {
  // Four bytes but three characters, which separates the two counts below: the length is in bytes.
  const std::string text = T({'a', 0xEC, 0x41, 'b'});
  EXPECT_EQ(MbStrCharCount(text.c_str()), 3);
  EXPECT_EQ(MbStrLength(text.c_str()), 4);
  EXPECT_EQ(MbStrCharCount(nullptr), 0);
  EXPECT_EQ(MbStrLength(nullptr), 0);
  // The view rule starts two-byte characters only at 0xEC and above.
  EXPECT_EQ(UiCharCount(T({0xED, 0x41, 0x42}).c_str()), 2);
  // 0xE0 does not start a pair under this rule, so the three bytes count as three characters,
  // where the 0xED text above gives two.
  EXPECT_EQ(UiCharCount(T({0xE0, 0x41, 0x42}).c_str()), 3);
  // The first character takes two bytes and the x one, so two characters span 3 bytes. A count
  // beyond the text stops at its end.
  EXPECT_EQ(UiCharsToBytes(T({0xEC, 0x41, 'x', 'y'}).c_str(), 2), 3);
  EXPECT_EQ(UiCharsToBytes("ab", 9), 2);
  EXPECT_EQ(UiCharsToBytes("ab", 0), 0);
  EXPECT_EQ(UiCharsToBytes(nullptr, 3), 0);
}

// Each predicate looks at both bytes, and the same second byte can change class with the lead:
// 0xEB is a wide letter after 0xED but not after 0xEC, and displayable after 0xEC but not after
// 0xED. A change to one lead's ranges should therefore leave the others alone.
TEST(MbClasses, Table) {
  EXPECT_TRUE(MbIsVariableLetter(T({0xEC, 0xA1}).c_str()));
  EXPECT_TRUE(MbIsVariableLetter(T({0xED, 0xBA}).c_str()));
  EXPECT_TRUE(MbIsVariableLetter(T({0xEE, 0x8C}).c_str()));
  EXPECT_FALSE(MbIsVariableLetter(T({0xEE, 0x85}).c_str()));
  EXPECT_FALSE(MbIsVariableLetter(T({0xEC, 0x41}).c_str()));
  EXPECT_TRUE(MbIsWideLetter(T({0xEC, 0x41}).c_str()));
  EXPECT_TRUE(MbIsWideLetter(T({0xED, 0xEB}).c_str()));
  EXPECT_FALSE(MbIsWideLetter(T({0xEC, 0xEB}).c_str()));
  EXPECT_TRUE(MbIsWideLetter(T({0xEE, 0x28}).c_str()));
  EXPECT_TRUE(MbIsSmallWideChar(T({0xED, 0xF0}).c_str()));
  EXPECT_FALSE(MbIsSmallWideChar(T({0xEE, 0xF0}).c_str()));
  EXPECT_TRUE(MbIsDisplayable(" "));
  EXPECT_FALSE(MbIsDisplayable("\x7F"));
  EXPECT_FALSE(MbIsDisplayable(T({0xFF}).c_str()));
  EXPECT_TRUE(MbIsDisplayable(T({0xEC, 0xEB}).c_str()));
  EXPECT_FALSE(MbIsDisplayable(T({0xED, 0xEB}).c_str()));
  EXPECT_FALSE(MbIsDisplayable(T({0xEE, 0x4A}).c_str()));
  EXPECT_FALSE(MbIsDisplayable(T({0xE0, 0x4C}).c_str()));
  // The checks stand at the edges: 0xEB is refused and 0xEC accepted, 0xEF accepted and 0xF0
  // refused, while 0xFF is not reported as an invalid lead.
  EXPECT_TRUE(MbIsInvalidLead(0x80));
  EXPECT_TRUE(MbIsInvalidLead(0xEB));
  EXPECT_FALSE(MbIsInvalidLead(0xEC));
  EXPECT_FALSE(MbIsInvalidLead(0xEF));
  EXPECT_TRUE(MbIsInvalidLead(0xF0));
  EXPECT_FALSE(MbIsInvalidLead(0xFF));
  EXPECT_TRUE(MbIsTextCode(0x7E));
  EXPECT_FALSE(MbIsTextCode(0x7F));
  EXPECT_TRUE(MbIsTextCode(0xEEFF));
  EXPECT_FALSE(MbIsSpecialCode(0xEF00));
}

TEST(MbClasses, NameDelimiters) {
  struct Case {
    std::string text;
    bool delimiter;
  } cases[] = {
      {"a", false},           {"_", false},           {"7", false},
      {"+", true},            {std::string(1, 0), true}, {T({0xFF}), true},
      {T({0xEC, 0xA1}), true}, {T({0xEC, 0x41}), false}, {T({0xEE, 0x01}), true},
      {T({0xEE, 0x0C}), false}, {T({0xEE, 0x51}), false}, {T({0xEE, 0x56}), true},
      {T({0xEE, 0x57}), false}, {T({0xEE, 0x92}), true},  {T({0xEE, 0xA2}), true},
      {T({0xE0, 0x4C}), false},
  };
  for (const auto& c : cases) {
    // The byte is widened through uint8_t before it is printed, since a signed char of 0xEC would
    // otherwise show as ffffffec.
    EXPECT_EQ(MbIsNameDelimiter(c.text.data()), c.delimiter) << std::hex << int(uint8_t(c.text[0]));
  }
}

// The delimiters of the x/y exchange: the two-byte variable letters are name characters here.
TEST(MbClasses, Delimiters) {
  // Two entries differ from the name delimiters above: the pairs 0xEC 0xA1 and 0xEE 0xA2 end a
  // name there but not here. The two functions cannot replace each other.
  struct Case {
    std::string text;
    bool delimiter;
  } cases[] = {
      {"a", false},           {"_", false},           {"7", false},            {"+", true},
      {"/", true},            {":", true},            {"@", true},             {"[", true},
      {"^", true},            {"`", true},            {"{", true},             {T({0x7F}), true},
      {std::string(1, 0), true}, {T({0xFF}), true},   {T({0xEC, 0xA1}), false}, {T({0xEE, 0x01}), true},
      {T({0xEE, 0x0C}), false}, {T({0xEE, 0x51}), false}, {T({0xEE, 0x92}), true}, {T({0xEE, 0xA2}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MbIsDelimiter(c.text.data()), c.delimiter) << std::hex << int(uint8_t(c.text[0]));
  }
  // A null pointer counts as a delimiter, so it ends a name just as the terminator does.
  EXPECT_TRUE(MbIsDelimiter(nullptr));
}

TEST(MbCase, ChangesOnlyLettersWithCase) {
  // Case lies in the lead byte: 0xEC 0x41 becomes 0xED 0x41 with the second byte unchanged. The
  // edit is made in place and never alters the length.
  std::string s = T({0xEC, 0x41});
  MbCharToLower(s.data());
  EXPECT_EQ(s, T({0xED, 0x41}));
  MbCharToUpper(s.data());
  EXPECT_EQ(s, T({0xEC, 0x41}));
  // This character has no capital form, so it must stay as it is even though its lead is the one
  // that capitals replace.
  s = T({0xED, 0xE5});
  MbCharToUpper(s.data());
  EXPECT_EQ(s, T({0xED, 0xE5}));
  s.assign(1, 'q');
  MbCharToUpper(s.data());
  EXPECT_EQ(s, "Q");
  MbCharToUpper(nullptr);
}

TEST(MbCopy, CopiesAndTerminationRules) {
  char buf[16];
  // The filler shows which bytes a copy wrote, and so whether it added a terminator.
  std::memset(buf, 'Z', sizeof buf);
  // The count is in characters: three of them take four bytes, and the fifth byte keeps its Z.
  // When the text is shorter than the count, as in the next copy, the terminator is written, so a
  // caller that may cut a text has to end it itself.
  MbStrCopyChars(buf, T({'a', 0xEC, 0x41, 'b', 'c', 'd'}).c_str(), 3);
  EXPECT_EQ(std::string(buf, 5), T({'a', 0xEC, 0x41, 'b', 'Z'}));  // no terminator
  MbStrCopyChars(buf, "abcde", 8);
  EXPECT_STREQ(buf, "abcde");
  std::memset(buf, 'Z', sizeof buf);
  MbStrCopyBytes(buf, "abcde", 3);
  EXPECT_EQ(std::string(buf, 4), "abcZ");
  MbStrCopyBytes(buf, "ab", 3);
  EXPECT_STREQ(buf, "ab");
  // A missing source gives an empty text, while a missing target is refused with a null result.
  MbStrCopy(buf, nullptr);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(MbStrCopy(nullptr, "x"), nullptr);
  MbStrCopy(buf, "ab");
  MbStrConcat(buf, T({0xEC, 0x41}).c_str());
  // Unlike the counted copies, the counted append ends the text even when it cuts the source: xyz
  // gives xy and the buffer reads back as six bytes.
  MbStrConcatBytes(buf, "xyz", 2);
  EXPECT_EQ(std::string(buf), T({'a', 'b', 0xEC, 0x41, 'x', 'y'}));
  MbStrConcat(buf, nullptr);  // a missing text appends nothing
  EXPECT_EQ(MbStrLength(buf), 6);
}

TEST(MbCopy, BoundedCopyNeverSplitsOrOverruns) {
  char buf[5];
  std::memset(buf, 'Z', sizeof buf);
  // The size includes the terminator. After a and b, the pair would need bytes 3 and 4 and leave
  // no room for the end, so the copy stops early; with size 5 the same text fits up to and
  // including the pair.
  MbStrCopyBounded(buf, 4, T({'a', 'b', 0xEC, 0x41, 'c'}).c_str());
  EXPECT_STREQ(buf, "ab");  // the two-byte character would not fit with the terminator
  EXPECT_EQ(buf[4], 'Z');
  MbStrCopyBounded(buf, 5, T({'a', 'b', 0xEC, 0x41, 'c'}).c_str());
  EXPECT_EQ(std::string(buf), T({'a', 'b', 0xEC, 0x41}));
  // Size 1 has room for the terminator alone. Size 0, at the end of the test, has not even that,
  // and the target is still returned.
  MbStrCopyBounded(buf, 1, "abc");
  EXPECT_STREQ(buf, "");
  MbStrCopyBounded(buf, 5, nullptr);
  EXPECT_STREQ(buf, "");
  MbStrCopyBounded(buf, 5, "ab");
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(MbStrCopyBounded(buf, 0, "ab"), buf);
}

TEST(MbCopy, FieldCopyPadsAndFillsWithoutOverrun) {
  char field[6];
  std::memset(field, 'Z', sizeof field);
  MbStrCopyField(field, 5, "ab");
  // The expected text is given with its length, because a plain C string would stop at the first
  // padding zero.
  EXPECT_EQ(std::string(field, 6), std::string("ab\0\0\0Z", 6));  // padded, the byte after untouched
  MbStrCopyField(field, 5, "abcdefg");
  EXPECT_EQ(std::string(field, 6), "abcdeZ");  // filled whole, unterminated
  MbStrCopyField(field, 5, nullptr);
  EXPECT_EQ(std::string(field, 6), std::string(5, '\0') + "Z");
}

TEST(MbCompare, NullsAndOrder) {
  // A null first text gives -1 even against another null, so two missing texts are not equal and
  // callers have to test for null themselves.
  EXPECT_EQ(MbStrCompare(nullptr, nullptr), -1);
  EXPECT_EQ(MbStrCompare("a", nullptr), 1);
  EXPECT_EQ(MbStrCompareNoCase(nullptr, "a"), -1);
  EXPECT_EQ(MbStrCompare("abc", "abc"), 0);
  EXPECT_LT(MbStrCompare("ab", "abc"), 0);
  EXPECT_GT(MbStrCompare(T({0xEC, 0x42}).c_str(), T({0xEC, 0x41}).c_str()), 0);
  EXPECT_GT(MbStrCompare(T({0xEC, 0x41}).c_str(), "z"), 0);  // unsigned bytes
  EXPECT_EQ(MbStrCompareChars("abcd", "abce", 3), 0);
  EXPECT_LT(MbStrCompareChars("abcd", "abce", 4), 0);
  // The limit counts characters, so 1 covers both bytes of the pair and the differing x and y are
  // not reached. The byte version below takes 1 literally and stops between the two bytes of a
  // pair.
  EXPECT_EQ(MbStrCompareChars(T({0xEC, 0x41, 'x'}).c_str(), T({0xEC, 0x41, 'y'}).c_str(), 1), 0);
  EXPECT_LT(MbStrCompareChars("ab", "abc", 3), 0);
  EXPECT_EQ(MbStrCompareChars("ab", "xy", 0), 0);
  EXPECT_EQ(MbStrCompareBytes(T({0xEC, 0x41}).c_str(), T({0xEC, 0x42}).c_str(), 1), 0);
  EXPECT_LT(MbStrCompareBytes(T({0xEC, 0x41}).c_str(), T({0xEC, 0x42}).c_str(), 2), 0);
  // The texts differ in their ninth byte alone, just past the limit.
  EXPECT_EQ(MbStrCompareBytes("abcdefgh1", "abcdefgh2", 8), 0);
}

TEST(MbCompare, NoCaseFoldsOnlyLetters) {
  EXPECT_EQ(MbStrCompareNoCase("ABC", "abc"), 0);
  EXPECT_EQ(MbStrCompareNoCase(T({0xEC, 0x41}).c_str(), T({0xED, 0x41}).c_str()), 0);
  // Folding depends on the second byte as well as the lead. Capital and small 0x41 match, but the
  // two characters with 0xE5 remain different although their leads are the same two.
  EXPECT_NE(MbStrCompareNoCase(T({0xEC, 0x41}).c_str(), T({0xED, 0xE5}).c_str()), 0);
  EXPECT_NE(MbStrCompareNoCase(T({0xEC, 0xE5}).c_str(), T({0xED, 0xE5}).c_str()), 0);
  EXPECT_LT(MbStrCompareNoCase("ab", "ABC"), 0);
}

TEST(MbFind, FindsCharactersAndTheExpToken) {
  int offset = -1;
  // The pair 0xE4 0x03 is found under the code 0xE0C6, so one token has two encodings and the
  // search treats them as equal. The offset is in bytes, here 1 for the digit in front.
  EXPECT_TRUE(MbStrFindChar(T({'2', 0xE4, 0x03, 'x'}).c_str(), 0xE0C6, &offset));
  EXPECT_EQ(offset, 1);
  EXPECT_TRUE(MbStrFindChar(T({0xEC, 'x', 'x'}).c_str(), 'x', &offset));
  EXPECT_EQ(offset, 2);  // the second byte of a character is not a match
  EXPECT_FALSE(MbStrFindChar("abc", 0xEC41, &offset));
  EXPECT_FALSE(MbStrFindChar(nullptr, 'a', &offset));
}

TEST(UiText, FirstLineAndTabs) {
  // The 0x0D after 0xEC is the second half of a character, not a line end, so the line runs to the
  // real return at offset 4. A scan byte by byte would cut it at 2.
  EXPECT_EQ(UiFirstLineLength(T({'a', 0xEC, 0x0D, 'b', '\r', 'c'}).c_str()), 4);
  EXPECT_EQ(UiFirstLineLength("\nabc"), 0);
  EXPECT_EQ(UiFirstLineLength("abc"), 3);
  // The copy is a new array that the caller owns and must release with delete[].
  std::unique_ptr<char[]> line(UiCopyFirstLine("ab\ncd"));
  EXPECT_STREQ(line.get(), "ab");
  EXPECT_EQ(UiCopyFirstLine(nullptr), nullptr);
  // The middle 0x09 belongs to a two-byte character and must survive; replacing it would turn the
  // character into another one.
  std::string s = T({'\t', 0xED, 0x09, '\t'});
  char* end = UiTabsToSpaces(s.data());
  EXPECT_EQ(s, T({' ', 0xED, 0x09, ' '}));
  // The result points at the terminator, not at the start of the text.
  EXPECT_EQ(end, s.data() + 4);
}

// Code 0 accepts a name, 38 refuses its form and 39 its length: eight letters pass and nine do
// not. The single flag is 1 just when the whole name is one variable letter; with a b after that
// letter, the name is refused.
TEST(MbNames, CheckName) {
  struct Case {
    std::string text;
    int result;
    int single;
  } cases[] = {
      {"", 38, 0},
      {"abcdefghi", 39, 0},
      {"abcdefgh", 0, 0},
      {"1a", 38, 0},
      {"a_1", 0, 0},
      {"a-b", 38, 0},
      {"_a", 38, 0},
      {T({0xEC, 0xA1}), 0, 1},
      {T({0xEC, 0xA1, 'b'}), 38, 0},
      {T({0xEC, 0x41, 0xED, 0xF0, '9'}), 0, 0},
      {T({'a', 0xEE, 0x10}), 38, 0},
      {T({'a', 0xE0, 0x4C}), 38, 0},
      {T({0xFF}), 38, 0},
  };
  for (const auto& c : cases) {
    // Starting from -1 shows that the flag is written in each case, with 0 also for a refused
    // name.
    int single = -1;
    EXPECT_EQ(MbCheckName(c.text.c_str(), uint16_t(c.text.size()), &single), c.result) << c.text;
    EXPECT_EQ(single, c.single) << c.text;
  }
  // A two-byte character cut by the length is refused, its second byte unread.
  const std::string cut = T({'a', 0xEC, 0x41});
  // The length 2 ends the name between the lead and its second byte.
  EXPECT_EQ(MbCheckName(cut.c_str(), 2, nullptr), 38);
  EXPECT_EQ(MbCheckName(nullptr, 3, nullptr), 38);
}

TEST(MbNames, CheckNewNameAndText) {
  int single = -1;
  EXPECT_EQ(MbCheckNewName("abc", &single), 0);
  EXPECT_EQ(MbCheckNewName(T({0xED, 0xA1}).c_str(), &single), 0);
  EXPECT_EQ(single, 1);
  // A text longer than a 16-bit length can express is still reported as too long.
  EXPECT_EQ(MbCheckNewName(std::string(70000, 'a').c_str(), &single), 39);
  // A variable letter is refused inside a text, while the ordinary two-byte letter in the next
  // line is accepted.
  EXPECT_EQ(MbCheckText(T({'a', 0xEC, 0xA1}).c_str(), 8), 38);
  EXPECT_EQ(MbCheckText(T({'a', 0xEC, 0x41}).c_str(), 8), 0);
  // With size 3 just the first two bytes are examined, so the variable letter after ab goes
  // unnoticed.
  EXPECT_EQ(MbCheckText(T({'a', 'b', 0xEC, 0xA1}).c_str(), 3), 0);  // past size - 1
}

TEST(MbNames, VarLetterToName) {
  struct Case {
    std::string text;
    std::string out;
  } cases[] = {
      {T({0xEC, 0xA1}), "A"},
      {T({0xED, 0xBA}), "z"},
      {T({0xEE, 0x28}), T({0xEE, 0x28})},
      {"q", ""},
      {T({0xE0, 0x01}), ""},
      {T({0xEC, 0x41}), "keep"},
  };
  for (const auto& c : cases) {
    char out[8] = "keep";
    // The word stays in the buffer for the one case in which the function must write nothing. For
    // the others the buffer is cleared, so the comparison does not rely on a terminator being
    // written.
    if (c.out != "keep") std::memset(out, 0, sizeof out);
    MbVarLetterToName(c.text.c_str(), out);
    EXPECT_EQ(std::string(out), c.out);
  }
}

// Letters compare without case first, so B comes after a, and case decides between equal letters,
// the capital first. Across groups the checks give z before a two-byte letter, that before +, and
// + before the 0xEE token. Digits also follow letters, the reverse of their byte order.
TEST(MbCatalog, Order) {
  EXPECT_GT(MbCatalogCompare("B", "a"), 0);
  EXPECT_GT(MbCatalogCompare("b", "B"), 0);
  EXPECT_LT(MbCatalogCompare("z", "1"), 0);
  EXPECT_LT(MbCatalogCompare("z", T({0xEC, 0x41}).c_str()), 0);
  EXPECT_LT(MbCatalogCompare(T({0xEC, 0x41}).c_str(), "+"), 0);
  EXPECT_LT(MbCatalogCompare("+", T({0xEE, 0x10}).c_str()), 0);
  EXPECT_EQ(Sign(MbCatalogCompare("ab", "abc")), -1);
  EXPECT_EQ(MbCatalogCompare("sin", "sin"), 0);
}

TEST(MbConvert, TextToInt) {
  // Blanks are skipped and each minus flips the sign: three of them make the number negative.
  // Reading stops at the x.
  EXPECT_EQ(TextToInt(" \t--+-12x"), -12);
  EXPECT_EQ(TextToInt(nullptr), 0);
  EXPECT_EQ(TextToInt("x12"), 0);
  EXPECT_EQ(TextToInt("2147483648"), INT32_MIN);  // wraps, no undefined behaviour
  // The value is reduced modulo 2^32, which leaves 1215752191 after taking away 23 times
  // 4294967296.
  EXPECT_EQ(TextToInt("99999999999"), int32_t(uint32_t(99999999999ULL)));
}

TEST(MbConvert, IntegerTexts) {
  char out[16];
  EXPECT_STREQ(IntToDecimalText(-305, out, 10), "-305");
  EXPECT_STREQ(IntToDecimalText(0, out, 10), "0");
  // The last argument limits the digits and keeps the lowest ones: 123456 gives 456. Leading zeros
  // are dropped after the cut, so 100007 gives 7, not 007.
  EXPECT_STREQ(IntToDecimalText(123456, out, 3), "456");
  EXPECT_STREQ(IntToDecimalText(100007, out, 3), "7");
  // The smallest int has no positive counterpart in 32 bits, so a conversion that simply negated
  // it would overflow.
  EXPECT_STREQ(IntToText(INT32_MIN, out), "-2147483648");
  EXPECT_STREQ(IntToText(12, out), "12");
  EXPECT_STREQ(ShortToText(-32768, out), "-32768");
  EXPECT_STREQ(ByteToHex2(0x1F, out), "1F");
  // The fixed-width hex forms pad with zeros, unlike the decimal ones; the form with a digit count
  // keeps the lowest hex digits.
  EXPECT_STREQ(ShortToHex4(0xABC, out), "0ABC");
  EXPECT_STREQ(IntToHex8(0xDEADBEEF, out), "DEADBEEF");
  EXPECT_STREQ(IntToHexText(0x12345, out, 3), "345");
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST(MbTokens, ConvertMulDiv) {
  char out[4] = {};
  int length = 0;
  // The last argument picks the direction: true turns the plain sign into its two-byte token,
  // false turns a token back. The output is compared by its length, since no terminator is
  // promised.
  EXPECT_TRUE(TokConvertMulDiv("*", out, 1, &length, true));
  EXPECT_EQ(std::string(out, 2), T({0xEE, 0x92}));
  EXPECT_EQ(length, 2);
  // The slash has no token in this direction, although the token 0xEE 0x15 turns into a slash on
  // the way back.
  EXPECT_FALSE(TokConvertMulDiv("/", out, 1, &length, true));
  const struct {
    std::string in;
    char out;
  } back[] = {{T({0xEE, 0x10}), '*'}, {T({0xEE, 0x92}), '*'}, {T({0xEE, 0x15}), '/'}};
  // Two tokens lead back to the asterisk, but the asterisk becomes just 0xEE 0x92, so a text
  // holding 0xEE 0x10 does not come through a round trip unchanged.
  for (const auto& c : back) {
    EXPECT_TRUE(TokConvertMulDiv(c.in.c_str(), out, 2, &length, false));
    EXPECT_EQ(out[0], c.out);
    EXPECT_EQ(length, 1);
  }
  EXPECT_FALSE(TokConvertMulDiv(T({0xEE, 0x11}).c_str(), out, 2, &length, false));
  // A plain sign is not a token, so the backward direction reports no conversion.
  EXPECT_FALSE(TokConvertMulDiv("*", out, 1, &length, false));
}

}}  // namespace
