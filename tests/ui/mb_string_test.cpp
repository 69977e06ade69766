// The handheld string class: lengths, parts, characters, formatting, saving.
#include <gtest/gtest.h>

#include <string>

#include "stream_test_util.h"
#include "ui/mb_string.h"
#include "numtext/mbunicode.h"
#include "numtext/number_text.h"

namespace { inline namespace TLX_UNITY_ID {

// A string without a buffer must act like one holding "": Text() gives an empty text and not null,
// both character getters give 0, and the two compare equal.
TEST(MbString, EmptyStringReadsAsEmptyText) {
  MbString s;
  EXPECT_STREQ(s.Text(), "");
  EXPECT_EQ(s.CharAt(0), 0);
  EXPECT_EQ(s.LastChar(), 0);
  EXPECT_EQ(s.ByteLength(), 0);
  EXPECT_TRUE(MbEqualCStr(s, ""));
  EXPECT_TRUE(s == MbString(""));
}

TEST(MbString, CountsBytesAndCharacters) {
  // 0xE5 is below 0xEC: a character of its own.
  const MbString s("A\xEC\x41\xE5 ");
  // The bytes group as A, EC 41, E5 and a blank: five bytes but four characters. CharAt counts
  // characters, so index 4 is already past the end and gives 0.
  EXPECT_EQ(s.ByteLength(), 5);
  EXPECT_EQ(s.CharCount(), 4);
  EXPECT_EQ(s.CharAt(1), 0xEC41);
  EXPECT_EQ(s.CharAt(2), 0xE5);
  EXPECT_EQ(s.CharAt(4), 0);
  EXPECT_EQ(MbString("x\xEE\x10").LastChar(), 0xEE10);
  // The limit is in bytes: three bytes hold a and one wide character. The literal is split because
  // \x takes every hex digit that follows, and b is one.
  EXPECT_EQ(MbCountChars("a\xEC\x41" "b", 3), 2);
}

TEST(MbString, RefusesTextsPastTheLimit) {
  // The longest text is 32767 bytes. This one is a single byte longer and is refused whole, not
  // cut.
  const std::string big(32768, 'x');
  EXPECT_TRUE(MbString(big.c_str()).IsEmpty());

  MbString large(std::string(32760, 'a').c_str());
  const MbString ten("0123456789");
  // 32760 + 10 would pass the limit, so Append changes nothing, and MbConcat returns the left part
  // alone.
  large.Append(ten);
  EXPECT_EQ(large.ByteLength(), 32760);
  EXPECT_EQ(MbConcat(large, ten).ByteLength(), 32760);

  char* heap = new char[big.size() + 1];
  std::copy(big.c_str(), big.c_str() + big.size() + 1, heap);
  MbString keeper("old");
  // When Adopt refuses, the string keeps its old text and the buffer still belongs to the caller,
  // which is why it is deleted here.
  EXPECT_FALSE(keeper.Adopt(heap));
  EXPECT_STREQ(keeper.Text(), "old");
  delete[] heap;
}

TEST(MbString, AppendsItselfAndConcatenates) {
  MbString s("ab");
  // Source and target are the same buffer, so growing it must not lose the text before it has been
  // copied.
  s.Append(s);
  EXPECT_STREQ(s.Text(), "abab");
  EXPECT_EQ(s.CharCount(), 4);
  EXPECT_STREQ(MbConcat(MbString("x"), MbString("\xEC\x41")).Text(), "x\xEC\x41");
}

TEST(MbString, PartsClampTheirArguments) {
  const MbString abc("abc");
  EXPECT_STREQ(abc.Left(100).Text(), "abc");
  EXPECT_STREQ(abc.Left(0).Text(), "");
  EXPECT_STREQ(abc.Mid(3).Text(), "");
  EXPECT_STREQ(abc.Mid(-2).Text(), "abc");
  // Given a pointer into the string's own text, Left returns what comes before it and Mid what
  // starts there.
  EXPECT_STREQ(abc.Left(abc.Text() + 2).Text(), "ab");
  EXPECT_STREQ(abc.Mid(abc.Text() + 1).Text(), "bc");

  const MbString wide("\xEC\x41" "b\xED\x42");
  // The Chars variants count characters: two of them are three bytes here. A negative count gives
  // nothing on the left and the whole text for the middle part.
  EXPECT_STREQ(wide.LeftChars(2).Text(), "\xEC\x41" "b");
  EXPECT_STREQ(wide.MidChars(2).Text(), "\xED\x42");
  EXPECT_STREQ(wide.LeftChars(-1).Text(), "");
  EXPECT_STREQ(wide.MidChars(-1).Text(), wide.Text());
  EXPECT_STREQ(wide.LeftChars(9).Text(), wide.Text());
  EXPECT_STREQ(wide.MidChars(9).Text(), "");
}

TEST(MbString, CharactersByIndex) {
  // A, B, a two-byte character, C: five bytes, four characters.
  const MbString s("AB\xED\x42" "C");
  EXPECT_EQ(s.CharAt(2), 0xED42);
  EXPECT_EQ(s.CharAt(3), 'C');
  EXPECT_EQ(s.CharAt(4), 0);
  EXPECT_EQ(s.CharAt(-1), 0);
  EXPECT_EQ(s.CharAt(100), 0);
  EXPECT_EQ(s.LeftChars(3).ByteLength(), 4);
  EXPECT_STREQ(s.LeftChars(3).Text(), "AB\xED\x42");
  EXPECT_TRUE(s.LeftChars(0).IsEmpty());
  EXPECT_TRUE(s.LeftChars(-5).IsEmpty());
  EXPECT_STREQ(s.LeftChars(10).Text(), s.Text());
  const MbString none;
  EXPECT_EQ(none.CharAt(0), 0);
  EXPECT_TRUE(none.LeftChars(2).IsEmpty());
}

TEST(MbString, FirstLineCutsAtTheBreakAndTurnsTabsIntoBlanks) {
  MbString s("ab\rcd");
  // Text after the first carriage return or line feed is dropped, and the stored length must
  // shrink with it.
  s.FirstLine();
  EXPECT_STREQ(s.Text(), "ab");
  EXPECT_EQ(s.ByteLength(), 2);
  MbString t("a\tb\ncd");
  t.FirstLine();
  EXPECT_STREQ(t.Text(), "a b");
}

TEST(MbString, SetCharAtRebuildsWhenTheWidthChanges) {
  MbString s("abc");
  // SetCharAt takes the address of the pointer because a change of width may move the text to a
  // new buffer. It then points p at the same offset there, so p can be used again below.
  char* p = s.Buffer() + 1;
  s.SetCharAt(&p, 0xEC41);
  EXPECT_STREQ(s.Text(), "a\xEC\x41" "c");
  EXPECT_EQ(s.ByteLength(), 4);
  EXPECT_EQ(s.CharCount(), 3);
  EXPECT_EQ(p, s.Buffer() + 1);
  s.SetCharAt(&p, 'z');
  EXPECT_STREQ(s.Text(), "azc");

  char outside = 'q';
  char* q = &outside;
  // A pointer that is not inside the string's buffer is ignored.
  s.SetCharAt(&q, 'y');
  EXPECT_STREQ(s.Text(), "azc");
}

TEST(MbString, ReplacesAndRemovesCharacters) {
  MbString s("a-b-c");
  // Each of the two hyphens grows from one byte to two, so the text goes from five bytes to seven.
  s.ReplaceChar('-', 0xEE10);
  EXPECT_STREQ(s.Text(), "a\xEE\x10" "b\xEE\x10" "c");
  s.RemoveChar(0xEE10);
  EXPECT_STREQ(s.Text(), "abc");
  EXPECT_EQ(s.CharCount(), 3);
  EXPECT_TRUE(s.ContainsChar('b'));
  EXPECT_FALSE(s.ContainsChar(0xEC41));
}

TEST(MbString, ChangesCase) {
  MbString s("aB\xEC\x41");
  // A wide letter changes case by its lead byte, 0xEC for capitals and 0xED for small letters; the
  // second byte stays.
  s.ToggleCase();
  EXPECT_STREQ(s.Text(), "Ab\xED\x41");
  s.ToUpper();
  EXPECT_STREQ(s.Text(), "AB\xEC\x41");
  s.ToLower();
  EXPECT_STREQ(s.Text(), "ab\xED\x41");
}

TEST(MbString, ComparesBytesUnsigned) {
  EXPECT_EQ(MbString("a").Compare("b"), -1);
  // As a signed char 0xEC would be negative and sort before a; compared unsigned, it comes after.
  EXPECT_EQ(MbString("\xEC").Compare("a"), 1);
  EXPECT_EQ(MbString("abc").Compare(MbString("abc")), 0);
  EXPECT_EQ(MbString().Compare(nullptr), 0);
}

TEST(MbString, Formats) {
  struct Case {
    const char* format;
    const char* expected;
  };
  const Case cases[] = {
      {"%d", "5"}, {"a\\nb", "a\nb"}, {"%%", ""}, {"\\\\\\\"\\%", "\\\"%"}, {"x\\qy", "xy"},
  };
  for (const Case& c : cases) {
    MbString s;
    // The formatter resolves backslash escapes itself. An unknown one such as \q vanishes, and so
    // does %%; a percent sign is written as \%.
    s.Format(c.format, 5);
    EXPECT_STREQ(s.Text(), c.expected) << c.format;
  }
  MbString s;
  // %x writes eight digits padded with zeros, and %c writes two bytes for a wide code such as
  // 0xEC41.
  s.Format("%s=%x %c%c|%i", "v", 0x1F, 0xEC41, 'z', -12);
  EXPECT_STREQ(s.Text(), "v=0000001F \xEC\x41z|-12");
  s.Format("%d %s");  // missing arguments count as 0 and ""
  EXPECT_STREQ(s.Text(), "0 ");
  s = "self %d";
  // The format is the string's own text, so the result must not overwrite it while it is still
  // being read.
  s.Format(s.Text(), 7);
  EXPECT_STREQ(s.Text(), "self 7");
}

TEST(MbString, SavesLengthAndBytes) {
  const auto abc = streamtest::WriteTwoPass([](DataStream& out) { MbString("abc").Save(out); });
  // The length comes first as four bytes, highest first, and then the text without a terminator.
  EXPECT_EQ(abc.bytes, (std::vector<uint8_t>{0, 0, 0, 3, 'a', 'b', 'c'}));
  const auto empty = streamtest::WriteTwoPass([](DataStream& out) { MbString().Save(out); });
  EXPECT_EQ(empty.bytes, (std::vector<uint8_t>{0, 0, 0, 0}));

  auto in = streamtest::ReaderOf(abc.bytes);
  MbString loaded("old");
  loaded.Load(*in);
  EXPECT_TRUE(in->Ok());
  EXPECT_STREQ(loaded.Text(), "abc");
  EXPECT_EQ(loaded.CharCount(), 3);
}

TEST(MbString, LoadRefusesBadLengths) {
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t error;
  };
  const Case cases[] = {
      {{0xFF, 0xFF, 0xFF, 0xFE}, 25},         // negative
      {{0x00, 0x00, 0x80, 0x00}, 25},         // above 0x7FFF
      {{0x00, 0x00, 0x00, 0x09, 'a'}, 25},    // more than the stream holds
      {{0x7F, 0xFF, 0xFF, 0xFF}, 25},
  };
  for (const Case& c : cases) {
    auto in = streamtest::ReaderOf(c.bytes);
    MbString s("old");
    // A length that can be read but is not acceptable sets error 25 and empties the string, so
    // "old" does not survive.
    s.Load(*in);
    EXPECT_EQ(in->ErrorCode(), c.error);
    EXPECT_TRUE(s.IsEmpty());
  }
  // After a failure the string is left alone.
  auto in = streamtest::ReaderOf({});
  // Here the stream is empty and not even the length can be read, so the old text stays.
  MbString s("keep");
  s.Load(*in);
  EXPECT_TRUE(in->Failed());
  EXPECT_STREQ(s.Text(), "keep");
}

TEST(MbString, DetachAndAdoptHandOverTheBuffer) {
  MbString s("hi");
  char* text = s.Detach();
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_STREQ(text, "hi");
  // Detach hands the buffer to the caller and Adopt takes it back, so nothing is deleted here.
  EXPECT_TRUE(s.Adopt(text));
  EXPECT_EQ(s.ByteLength(), 2);
  EXPECT_STREQ(MbString::FromInt(-42).Text(), "-42");
  EXPECT_STREQ(MbString::FromChar(0xEC41).Text(), "\xEC\x41");
  // 0x01 is no lead byte, so the low byte 0x41 alone is kept.
  EXPECT_STREQ(MbString::FromChar(0x141).Text(), "A");
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// %e, %f and FromNumber write the number's normal display text.
TEST(MbString, FormatsNumbers) {
  DecimalNumber x;
  BcdFromText("2.5", &x);
  MbString s;
  s.Format("%f", x);
  EXPECT_STREQ(s.Text(), "2.5");
  BcdFromText("0.001", &x);
  // The same value is written in two forms: %e gives plain decimals, while %f gives the form with
  // an exponent, which FromNumber also uses.
  s.Format("[%e|%f]", x, x);
  EXPECT_STREQ(s.Text(), "[0.001|1\xEE\x03\xEC\xEB" "3]");
  EXPECT_STREQ(MbString::FromNumber(x).Text(), "1\xEE\x03\xEC\xEB" "3");
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST(MbString, ConvertsToUnicodeAndSplits) {
  // One handheld character can become two UTF-16 units: here x followed by the combining overline.
  EXPECT_EQ(MbTextConverter::ToWide(MbString("\xEE\x0C")), u"x\u0305");
  const CharReplacementMapAnsi map;
  const MbString text("2\xED\xF2\r");
  // Splitting the string object and splitting its raw bytes with their length must give the same
  // result.
  EXPECT_EQ(map.Split(text), map.Split(text.Text(), text.ByteLength()));
}

}}  // namespace
