// Clip items and "ClipData": the formats the items offer, the bytes they are
// stored as, what comes back, and what a damaged or foreign record gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "math2d/edit/clip_item.h"
#include "math2d/edit/clip_store.h"
#include "math2d/edit/math_engine_services.h"
#include "node_test_util.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/var_stream.h"

namespace {
// Checks clipboard items from both sides of the stored variable. SaveClipboard writes an item,
// StoredClip reads the raw bytes, and LoadClipboard turns them back into an item, while LoadRecord
// feeds handmade bytes to the same kind of reader. A record starts with a two-byte version and a
// two-byte kind, high byte first, and the payload follows. Engine services and picture hooks are
// shared by the whole process, so the fixture clears them after each test and resets the store.
// The capture test needs a window system instead and has its own fixture.
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// The bytes of "ClipData" of "@APLWORK"; empty when there is none.
std::vector<uint8_t> StoredClip(bool* found = nullptr) {
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // A missing variable and one without data both give an empty vector, so a caller that must tell
  // them apart passes found.
  const bool there = McsFindVariable("@APLWORK", "ClipData", &type, nullptr, &data, &size) == kMcsOk;
  if (found) *found = there;
  if (!there || !data) return {};
  EXPECT_EQ(type, 78);
  // Copied out, so the bytes stay usable when a later save or delete changes the variable.
  return std::vector<uint8_t>(data, data + size);
}

// The first n bytes; the variable may be padded with zeros behind them.
std::vector<uint8_t> Head(std::vector<uint8_t> bytes, size_t n) {
  // The tail is checked before it is cut off: with n = 11 and 16 stored bytes, bytes 11 to 15 must
  // be zero. A vector shorter than n is returned as it is and then fails the caller's comparison.
  for (size_t i = n; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0) << "padding byte " << i;
  if (bytes.size() > n) bytes.resize(n);
  return bytes;
}

// The item a record gives, and the stream's error.
std::unique_ptr<ClipItem> LoadRecord(const std::vector<uint8_t>& bytes, int32_t* error) {
  McsVarReader reader(std::make_unique<MemoryStreamFile>(bytes));
  // The caller owns what the loader returns. The error is read afterwards, because it is reading
  // the record that sets it.
  std::unique_ptr<ClipItem> item(LoadClipItem(reader));
  *error = reader.ErrorCode();
  return item;
}

std::string TextOfItem(const ClipItem& item) {
  MbString text;
  item.GetText(&text);
  return text.Text();
}

class ClipStoreTest : public ::testing::Test {
 public:
  // A fatal failure here keeps the test body from running, so no test works on a store that was
  // not formatted.
  void SetUp() override { ASSERT_EQ(McsFormat(), kMcsOk); }
  void TearDown() override {
    // Without this, services or hooks installed by one test would act in the next, and the tests
    // that expect none would fail.
    MathSetEngineServices({});
    ClipSetPictureHooks(nullptr);
    McsResetStore();
  }
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(ClipStoreTest, ATextIsStoredAsKindZeroWithItsStringRecord) {
  ClipTextItem item("abc");
  ASSERT_TRUE(SaveClipboard(&item));
  // The 11 bytes are version 1, kind 0, the length 3 in four bytes, and the three characters of
  // the text.
  EXPECT_EQ(Hex(Head(StoredClip(), 11)), Hex({0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x61, 0x62, 0x63}));
  std::unique_ptr<ClipItem> back(LoadClipboard());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->HasFormat(kClipText));
  EXPECT_FALSE(back->HasFormat(kClipMath));
  EXPECT_EQ(TextOfItem(*back), "abc");
}

TEST_F(ClipStoreTest, TreesAreStoredAsKindOneOrNineAndComeBackAsMathItems) {
  struct Case {
    NodeRef tree;
    uint8_t kind;
  };
  // A carriage return makes the kind 9, whether it stands in a lone text or in a text inside a
  // row. The fraction has none and gets kind 1.
  const Case cases[] = {
      {Frac("1", "x"), 1},
      {Text("ab\r"), 9},
      {RowOf({Text("a\r"), Frac("2", "y")}), 9},
  };
  for (const Case& c : cases) {
    // Trees are compared by their linear text, since the loaded tree is made of new nodes.
    const std::string linear = Linear(c.tree);
    ClipMathItem item(c.tree);
    ASSERT_TRUE(SaveClipboard(&item)) << linear;
    const std::vector<uint8_t> bytes = StoredClip();
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0] * 256 + bytes[1], 1) << linear;
    EXPECT_EQ(bytes[2] * 256 + bytes[3], c.kind) << linear;
    std::unique_ptr<ClipItem> back(LoadClipboard());
    ASSERT_TRUE(back) << linear;
    ASSERT_TRUE(back->HasFormat(kClipMath));
    NodeRef tree;
    back->GetMath(&tree);
    EXPECT_EQ(Linear(tree), linear);
    EXPECT_EQ(back->HasFormat(kClipMultiLineMath), c.kind == 9);
  }
}

TEST_F(ClipStoreTest, AMathItemWithoutATreeIsStoredAsNoContent) {
  // The braces matter: with parentheses this line would declare a function and not an item.
  ClipMathItem item{NodeRef()};
  ASSERT_TRUE(SaveClipboard(&item));
  // An item without content is still saved, with FF FF as its kind. That differs from saving no
  // item at all, which deletes the variable.
  EXPECT_EQ(Hex(Head(StoredClip(), 4)), Hex({0x00, 0x01, 0xFF, 0xFF}));
  std::unique_ptr<ClipItem> back(LoadClipboard());
  ASSERT_TRUE(back);
  for (int format = 0; format <= 12; ++format) EXPECT_FALSE(back->HasFormat(format)) << format;
  EXPECT_EQ(TextOfItem(*back), "");
}

TEST_F(ClipStoreTest, ForeignAndDamagedRecordsGiveNoItemOrAnEmptyOne) {
  int32_t error = 0;
  // Another version: no item.
  EXPECT_FALSE(LoadRecord({0x00, 0x02, 0x00, 0x00, 0, 0, 0, 1, 'a'}, &error));
  // A kind no item is made of: an empty item and "Unknown Data Type".
  std::unique_ptr<ClipItem> five = LoadRecord({0x00, 0x01, 0x00, 0x05}, &error);
  ASSERT_TRUE(five);
  EXPECT_FALSE(five->HasFormat(kClipText));
  // The item is not null here, so a caller learns about the unknown kind from the stream's error
  // alone.
  EXPECT_EQ(error, kClipUnknownDataType);
  // Damaged payloads: a string longer than the record, a negative length, a
  // node record cut short, a record cut inside its header.
  const std::vector<std::vector<uint8_t>> damaged = {
      {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 'a'},
      {0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
      {0x00, 0x01, 0x00, 0x01, 0x02, 0x01},
      {0x00, 0x01, 0x00, 0x09},
      {0x00, 0x01, 0x00},
      {},
  };
  // A damaged record must give no item at all, never a half-filled one. The length FF FF FF FF
  // reads as -1, and the empty record already fails at the version.
  for (const auto& bytes : damaged) EXPECT_FALSE(LoadRecord(bytes, &error)) << Hex(bytes);
  // A stored picture, with no picture hook installed, reads as no content.
  std::unique_ptr<ClipItem> picture = LoadRecord({0x00, 0x01, 0x00, 0x0B, 1, 2, 3}, &error);
  ASSERT_TRUE(picture);
  EXPECT_FALSE(picture->HasFormat(kClipBitmap));
  // The three payload bytes stay unread, and that does not count as an error.
  EXPECT_EQ(error, 0);
}

TEST_F(ClipStoreTest, WithoutAnItemTheVariableIsDeleted) {
  ClipTextItem item("x");
  ASSERT_TRUE(SaveClipboard(&item));
  bool found = false;
  StoredClip(&found);
  EXPECT_TRUE(found);
  // The result is false although the call did its work: it says that no item was stored, not that
  // the delete failed.
  EXPECT_FALSE(SaveClipboard(nullptr));
  StoredClip(&found);
  EXPECT_FALSE(found);
  EXPECT_EQ(LoadClipboard(), nullptr);
}

TEST_F(ClipStoreTest, FormatsOfferedByTextAndMathItems) {
  ClipTextItem plain("ab");
  ClipTextItem lines("a\nb");
  ClipTextItem returns("a\rb");
  for (int format : {1, 2, 3, 9, 10, 11}) EXPECT_FALSE(lines.HasFormat(format)) << format;
  EXPECT_TRUE(plain.HasFormat(kClipText));
  EXPECT_FALSE(plain.HasFormat(kClipMultiLineText));
  EXPECT_TRUE(lines.HasFormat(kClipMultiLineText));
  // Either line end makes a text multi-line, the newline above or the carriage return here.
  EXPECT_TRUE(returns.HasFormat(kClipMultiLineText));

  ClipMathItem math(Frac("1", "2"));
  for (int format : {0, 1, 11}) EXPECT_TRUE(math.HasFormat(format)) << format;
  for (int format : {2, 3, 8, 9, 10, 12}) EXPECT_FALSE(math.HasFormat(format)) << format;
  // No picture hook: format 11 is offered but yields nothing, and a format
  // above 11 yields nothing and is returned.
  int untouched = 7;
  // The returned value is the format that was asked for and the output is left alone. A caller
  // can't tell from HasFormat that data will come, so it should preset its variable, as the 7 does
  // here.
  EXPECT_EQ(math.GetData(&untouched, kClipBitmap), kClipBitmap);
  EXPECT_EQ(untouched, 7);
  EXPECT_EQ(math.GetData(&untouched, 40), 40);
  EXPECT_EQ(untouched, 7);

  // The attached object is offered as format 2 and owned by the item.
  struct Attachment : ClipAttachment {
    int Value() const override { return 42; }
  };
  plain.Attach(new Attachment);
  EXPECT_TRUE(plain.HasFormat(kClipAttached));
  int value = 0;
  // For the attached object the return value and the output both carry Value().
  EXPECT_EQ(plain.GetData(&value, kClipAttached), 42);
  EXPECT_EQ(value, 42);
}

TEST_F(ClipStoreTest, AMathItemsTextIsReformattedOnlyWhenItIsNotPlainText) {
  MathEngineServices engine;
  // The brackets make the engine visible in the result: the fraction comes back inside them, while
  // the plain text "abc" must come back without.
  engine.CasReformatStringInPlace = [](MbString* text) {
    MbString wrapped("<");
    wrapped.Append(*text);
    wrapped.AppendCStr(">");
    *text = wrapped;
    return 1;
  };
  MathSetEngineServices(engine);
  EXPECT_EQ(TextOfItem(ClipMathItem(Text("abc"))), "abc");
  EXPECT_EQ(TextOfItem(ClipMathItem(Frac("1", "2"))), "<" + Linear(Frac("1", "2")) + ">");
  MbString first;
  // The first line ends before the carriage return, which is not part of it.
  ClipMathItem(Text("ab\rcd")).GetFirstLineText(&first);
  EXPECT_STREQ(first.Text(), "ab");
  // With no engine the text is the linear text as it stands.
  MathSetEngineServices({});
  EXPECT_EQ(TextOfItem(ClipMathItem(Frac("1", "2"))), Linear(Frac("1", "2")));
}

TEST_F(ClipStoreTest, PictureItemsGoThroughTheInstalledHooks) {
  struct Picture : ClipItem {
    bool HasFormat(int format) const override { return format == kClipBitmap; }
  };
  ClipPictureHooks hooks;
  // The hook writes just the payload. Version and kind 0x0B are already in front of it, so 0x1234
  // lands in bytes 4 and 5.
  hooks.savePicture = [](const ClipItem*, DataStream& s) {
    s.WriteInt16(0x1234);
    return true;
  };
  // Returns an item even when it has set an error. The loader must then drop that item, which the
  // last check of this test confirms with a payload of 00 00.
  hooks.loadPicture = [](DataStream& s) -> ClipItem* {
    if (s.ReadInt16() != 0x1234) s.SetError(415);
    return new Picture;
  };
  ClipSetPictureHooks(&hooks);
  Picture picture;
  ASSERT_TRUE(SaveClipboard(&picture));
  EXPECT_EQ(Hex(Head(StoredClip(), 6)), Hex({0x00, 0x01, 0x00, 0x0B, 0x12, 0x34}));
  std::unique_ptr<ClipItem> back(LoadClipboard());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->HasFormat(kClipBitmap));
  int32_t error = 0;
  EXPECT_FALSE(LoadRecord({0x00, 0x01, 0x00, 0x0B, 0x00, 0x00}, &error));
}

class ClipCaptureTest : public WindowSystemFixture {};

TEST_F(ClipCaptureTest, ACopiedSelectionIsTakenThroughTheClipboardAndTheOldItemComesBack) {
  struct Copier : UiObject {
    using UiObject::UiObject;
    int16_t Message(UiMessage& m) override {
      // The capture asks for the selection with the copy code in both type and data. Other
      // messages go on to the base class.
      if (m.type == kUiMsgCopy && m.data == kUiMsgCopy) {
        UiGetObjectManager()->SetClipboardText("selected");
        return 0;
      }
      return UiObject::Message(m);
    }
  };
  auto* copier = new Copier(UiRect::Of(0, 0, 10, 10), 5, 0);
  UiGetObjectManager()->Add(copier, false);
  UiGetObjectManager()->SetClipboardText("kept");
  {
    // The record's destructor puts the old text back, so the inner braces decide when that
    // happens: the copied text is seen inside them, the kept one after them.
    ClipCaptureRecord record;
    CaptureSelectionThroughClipboard(record, copier);
    MbString now;
    UiGetObjectManager()->GetClipboardText(&now);
    EXPECT_STREQ(now.Text(), "selected");
  }
  MbString after;
  UiGetObjectManager()->GetClipboardText(&after);
  EXPECT_STREQ(after.Text(), "kept");
}
