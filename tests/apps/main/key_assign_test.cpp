// The user's key assignments: the keys, "shiftK" written and read (also when it comes from
// outside damaged), the table's loading and the keys it replaces.
#include "apps/main/key_assign.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/main/main_globals.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "ui/ui_object.h"

namespace { inline namespace TLX_UNITY_ID {

// Each test starts from a freshly formatted store and a reset main state. TearDown checks the
// store's memory before resetting it, so a test that leaves the store inconsistent fails even when
// its own expectations hold.
class KeyAssignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    AppMainResetState();
  }
  void TearDown() override {
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
    AppMainResetState();
    McsResetStore();
  }
  // Copies the raw bytes of one element. An element that cannot be read gives an empty vector,
  // which differs from an element of 16 zeros.
  static std::vector<uint8_t> Element(int index) {
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t type = 0;
    if (McsGetListElement("system", "shiftK", static_cast<uint32_t>(index), &size, &address, &type) != kMcsOk)
      return {};
    return std::vector<uint8_t>(address, address + size);
  }
  // The length is bounded by the buffer, so a missing terminator would show up as a long string
  // and not as a read past the end.
  static std::string Stored(int index) {
    char out[kKeyAssignElementBytes];
    KeyAssignReadStored(index, out);
    return std::string(out, strnlen(out, sizeof out));
  }
  // "shiftK" of count elements of size bytes and type, element i holding fill(i).
  static void WriteList(uint32_t count, uint32_t size, uint8_t type) {
    // The result is ignored because the list need not exist yet. The new list gets its contents
    // from the caller.
    McsDeleteVariable("system", "shiftK");
    ASSERT_EQ(McsCreateList("system", "shiftK", size, count, type), kMcsOk);
  }
  // The whole variable as it lies in the store, compared before and after a load to show that
  // reading wrote nothing.
  static std::vector<uint8_t> Bytes() {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable("system", "shiftK", nullptr, nullptr, &data, &size) != kMcsOk) return {};
    return std::vector<uint8_t>(data, data + size);
  }
};

// A target that keeps what it is sent.
class Target : public UiObject {
 public:
  Target() : UiObject(UiRect::Of(0, 0, 9, 9)) {}
  // Returns 0 for each message; HandleKey still reports 1 when it has sent a text, so its result
  // does not come from the target.
  int16_t Message(UiMessage& m) override {
    got.push_back({m.type, m.data});
    return 0;
  }
  std::vector<std::pair<uint16_t, uint16_t>> got;
};

UiMessage Key(uint16_t code) {
  UiMessage m;
  m.type = kUiMsgCommand;
  m.data = code;
  return m;
}

TEST_F(KeyAssignTest, TheTwentyFiveKeys) {
  EXPECT_EQ(KeyAssignIndex(0x003D), 0);
  EXPECT_EQ(KeyAssignIndex(0xEDB8), 1);
  EXPECT_EQ(KeyAssignIndex(0x002F), 5);
  EXPECT_EQ(KeyAssignIndex(0x0030), 18);
  EXPECT_EQ(KeyAssignIndex(0xEE03), 20);
  EXPECT_EQ(KeyAssignIndex(0x000D), 24);
  EXPECT_EQ(KeyAssignIndex(0x0041), -1);
  EXPECT_EQ(KeyAssignIndex(0), -1);
  // Code and index must be inverse for every key, because the index also chooses the element of
  // "shiftK" that holds the key's text.
  for (int i = 0; i < kKeyAssignKeys; ++i) EXPECT_EQ(KeyAssignIndex(KeyAssignKeyCode(i)), i);
  EXPECT_STREQ(KeyAssignKeyName(5), "\xEE\x15");
  EXPECT_STREQ(KeyAssignKeyName(24), "EXE");
  EXPECT_STREQ(KeyAssignKeyName(25), "");
  EXPECT_EQ(KeyAssignKeyCode(-1), 0);
}

TEST_F(KeyAssignTest, LoadingCreatesTheListWithTwentySixEmptyElements) {
  KeyAssignTable& table = KeyAssignTableGet();
  table.Load();
  uint32_t count = 0;
  ASSERT_EQ(McsGetListLength("system", "shiftK", &count), kMcsOk);
  // 25 elements for the keys, at their indexes 0 to 24, and element 25 for the switch. A switch of
  // all zeros reads as off.
  EXPECT_EQ(count, 26u);
  for (int i = 0; i < 26; ++i) {
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t type = 0;
    ASSERT_EQ(McsGetListElement("system", "shiftK", static_cast<uint32_t>(i), &size, &address, &type), kMcsOk);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(type, 5);
    EXPECT_EQ(std::vector<uint8_t>(address, address + size), std::vector<uint8_t>(16, 0)) << i;
  }
  for (int i = 0; i < kKeyAssignKeys; ++i) EXPECT_TRUE(table.Text(i).IsEmpty());
  EXPECT_EQ(KeyAssignIsEnabled(), 0);
}

TEST_F(KeyAssignTest, AnAssignedTextIsTypedCharacterByCharacter) {
  ASSERT_EQ(KeyAssignEnsureList(), 1);
  ASSERT_EQ(KeyAssignWriteStored(KeyAssignIndex(0xEDB8), "sin("), kMcsOk);
  KeyAssignTable& table = KeyAssignTableGet();
  // The text was written to the store only; Load brings it into the table that HandleKey uses.
  table.Load();
  EXPECT_STREQ(table.Text(1).Text(), "sin(");
  Target target;
  // The switch is still off in this new list, so HandleKey does not look at it. Whoever passes
  // keys on has to ask KeyAssignIsEnabled.
  EXPECT_EQ(table.HandleKey(Key(0xEDB8), &target), 1);
  EXPECT_EQ(target.got, (std::vector<std::pair<uint16_t, uint16_t>>{
                            {kUiMsgCommand, 's'}, {kUiMsgCommand, 'i'}, {kUiMsgCommand, 'n'}, {kUiMsgCommand, '('}}));
  target.got.clear();
  EXPECT_EQ(table.HandleKey(Key(0xEDB9), &target), 0) << "a key without a text goes its way";
  EXPECT_EQ(table.HandleKey(Key(0x0041), &target), 0);
  EXPECT_TRUE(target.got.empty());
}

TEST_F(KeyAssignTest, TwoByteCharactersGoAsTheirCodes) {
  KeyAssignTable& table = KeyAssignTableGet();
  table.SetText(0x003D, "\xEE\x04" "2");
  // 0x0041 is not one of the assignable keys and has no index, so there is no place for this text.
  table.SetText(0x0041, "lost");
  Target target;
  EXPECT_EQ(table.HandleKey(Key(0x003D), &target), 1);
  // The lead byte becomes the high byte, so EE 04 is sent as the single code 0xEE04, and the plain
  // '2' follows on its own.
  EXPECT_EQ(target.got, (std::vector<std::pair<uint16_t, uint16_t>>{{kUiMsgCommand, 0xEE04}, {kUiMsgCommand, '2'}}));
}

TEST_F(KeyAssignTest, CommandTextsSendTheirMenuCommand) {
  KeyAssignTable& table = KeyAssignTableGet();
  table.SetText(0x000D, kKeyAssignCopy);
  table.SetText(0x002B, kKeyAssignUndo);
  table.SetText(0x002D, "\x01 Q");
  Target target;
  EXPECT_EQ(table.HandleKey(Key(0x000D), &target), 1);
  EXPECT_EQ(table.HandleKey(Key(0x002B), &target), 1);
  // A command text is sent as one message instead of being typed. Its type is the command times 16
  // plus 136, so 1027 gives 16568, and its data is the command itself.
  EXPECT_EQ(target.got, (std::vector<std::pair<uint16_t, uint16_t>>{{1027 * 16 + 136, 1027}, {3846 * 16 + 136, 3846}}));
  target.got.clear();
  // An unknown command text is not typed out as characters either: the key counts as not handled
  // and nothing is sent.
  EXPECT_EQ(table.HandleKey(Key(0x002D), &target), 0) << "no such command";
  EXPECT_TRUE(target.got.empty());
  EXPECT_EQ(table.HandleKey(Key(0x000D), nullptr), 0);
}

TEST_F(KeyAssignTest, AWrittenTextIsCutToTwelveBytesOnACharacterBoundary) {
  ASSERT_EQ(KeyAssignEnsureList(), 1);
  ASSERT_EQ(KeyAssignWriteStored(3, "abcdefghijklmno"), kMcsOk);
  // 15 letters are cut to 12 and the other four bytes of the element are zero, which leaves a
  // terminator at byte 12 even for the longest text.
  std::vector<uint8_t> expected(16, 0);
  std::memcpy(expected.data(), "abcdefghijkl", 12);
  EXPECT_EQ(Element(3), expected);
  EXPECT_EQ(Stored(3), "abcdefghijkl");
  // A two-byte character that would straddle byte 12 stays out.
  ASSERT_EQ(KeyAssignWriteStored(4, "abcdefghijk\xEE\x04"), kMcsOk);
  EXPECT_EQ(Stored(4), "abcdefghijk");
  // Eleven letters and a two-byte character make 13 bytes. Byte 11 must be zero, since a lead byte
  // kept there would be half a character.
  EXPECT_EQ(Element(4)[11], 0);
  // A short text: nothing past its terminator is read or kept.
  const char shortText[3] = {'a', 'b', 0};
  ASSERT_EQ(KeyAssignWriteStored(5, shortText), kMcsOk);
  std::vector<uint8_t> ab(16, 0);
  ab[0] = 'a';
  ab[1] = 'b';
  EXPECT_EQ(Element(5), ab);
  // A lead byte cut by the terminator ends the text.
  ASSERT_EQ(KeyAssignWriteStored(6, "x\xEE"), kMcsOk);
  EXPECT_EQ(Stored(6), "x");
  EXPECT_EQ(KeyAssignWriteStored(25, "abc"), 0) << "the switch is no key";
  EXPECT_EQ(KeyAssignWriteStored(-1, "abc"), 0);
  EXPECT_EQ(Stored(25), "");
}

TEST_F(KeyAssignTest, TheSwitch) {
  ASSERT_EQ(KeyAssignEnsureList(), 1);
  EXPECT_EQ(KeyAssignIsEnabled(), 0);
  KeyAssignSetEnabled(1);
  EXPECT_EQ(KeyAssignIsEnabled(), 1);
  // Only the first byte carries the switch; the other 15 stay zero, and switching off clears the
  // first byte again.
  std::vector<uint8_t> on(16, 0);
  on[0] = 1;
  EXPECT_EQ(Element(25), on);
  KeyAssignSetEnabled(0);
  EXPECT_EQ(Element(25), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(KeyAssignIsEnabled(), 0);
}

TEST_F(KeyAssignTest, ADamagedListReadsAsNoAssignmentAndStaysAsItIs) {
  struct Shape {
    uint32_t count, size;
    uint8_t type;
  };
  // The first five shapes differ from the good one, 26 elements of 16 bytes and type 5, in a
  // single property: count, size or type. Each check is therefore tested alone; the last shape is
  // a list of one element.
  for (const Shape shape : {Shape{25, 16, 5}, Shape{27, 16, 5}, Shape{26, 12, 5}, Shape{26, 20, 5}, Shape{26, 16, 1},
                            Shape{1, 16, 5}}) {
    WriteList(shape.count, shape.size, shape.type);
    // Every element full of text with no terminator in its first 13 bytes.
    for (uint32_t i = 0; i < shape.count; ++i) {
      std::vector<uint8_t> bytes(shape.size, 'q');
      ASSERT_EQ(McsSetListElement("system", "shiftK", shape.size, i, shape.type, bytes.data()), kMcsOk);
    }
    const std::vector<uint8_t> before = Bytes();
    KeyAssignTable& table = KeyAssignTableGet();
    // Load creates a list that is absent but must not repair or replace one that is present with
    // the wrong shape.
    table.Load();
    for (int i = 0; i < kKeyAssignKeys; ++i) {
      EXPECT_TRUE(table.Text(i).IsEmpty()) << shape.count << " " << shape.size << " " << int(shape.type) << " " << i;
      EXPECT_EQ(Stored(i), "");
    }
    EXPECT_EQ(KeyAssignIsEnabled(), 0);
    EXPECT_EQ(Bytes(), before) << "readers never rewrite it";
  }
}

TEST_F(KeyAssignTest, OnlyTheDamagedElementsOfAGoodListAreLost) {
  ASSERT_EQ(KeyAssignEnsureList(), 1);
  KeyAssignWriteStored(0, "ok");
  // Element 1 without a terminator in its 13 bytes; element 2 of another size; the
  // switch of another type.
  std::vector<uint8_t> noEnd(16, 'z');
  ASSERT_EQ(McsSetListElement("system", "shiftK", 16, 1, 5, noEnd.data()), kMcsOk);
  // The literal has seven written bytes and its implicit terminator, which makes the 8 bytes
  // passed as the size.
  ASSERT_EQ(McsSetListElement("system", "shiftK", 8, 2, 5, "abc\0\0\0\0"), kMcsOk);
  std::vector<uint8_t> numberOn(16, 0);
  // The first byte says on, but the element has type 1 and not 5, so the switch must still read as
  // off.
  numberOn[0] = 1;
  ASSERT_EQ(McsSetListElement("system", "shiftK", 16, 25, 1, numberOn.data()), kMcsOk);
  // Text in bytes 0 to 11, its terminator at 12, garbage after: a text.
  std::vector<uint8_t> twelve(16, 'y');
  // Byte 12 is the last place a terminator may stand, so this is the longest valid text, and the
  // bytes after it are ignored.
  twelve[12] = 0;
  ASSERT_EQ(McsSetListElement("system", "shiftK", 16, 3, 5, twelve.data()), kMcsOk);
  const std::vector<uint8_t> before = Bytes();
  KeyAssignTable& table = KeyAssignTableGet();
  table.Load();
  EXPECT_STREQ(table.Text(0).Text(), "ok");
  EXPECT_TRUE(table.Text(1).IsEmpty());
  EXPECT_TRUE(table.Text(2).IsEmpty());
  EXPECT_STREQ(table.Text(3).Text(), "yyyyyyyyyyyy");
  EXPECT_EQ(KeyAssignIsEnabled(), 0);
  EXPECT_EQ(Bytes(), before);
}

TEST_F(KeyAssignTest, AnotherVariableUnderTheNameIsNeverReplaced) {
  const uint8_t number[12] = {1, 2, 3};
  ASSERT_EQ(McsWriteVariable("system", "shiftK", 1, 12, number), kMcsOk);
  // 0 reports that no usable list is there. Load meets the same variable next and must leave it
  // too, so its type is still 1 afterwards.
  EXPECT_EQ(KeyAssignEnsureList(), 0);
  KeyAssignTableGet().Load();
  uint8_t type = 0;
  ASSERT_EQ(McsFindVariable("system", "shiftK", &type), kMcsOk);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(Stored(0), "");
}

}}  // namespace
