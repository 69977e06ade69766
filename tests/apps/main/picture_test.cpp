// Tests of Picture and the clipboard's picture pieces: creation, resizing,
// mirroring, inversion, the type-77 picture variable byte for byte, damaged
// variables, and pictures through the stored clipboard.
#include "apps/main/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "apps/main/clip_picture.h"
#include "apps/main/main_install.h"
#include "cas/core/cas_globals.h"
#include "cas/core/expr_handle.h"
#include "math2d/edit/clip_item.h"
#include "math2d/edit/clip_store.h"
#include "math2d/edit/math_engine_services.h"
#include "numtext/decimal_backend.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_system.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

// The screen tests' helper function of the same name hides the class.
using Pic = class ::Picture;

// Each test starts on a freshly formatted, empty store with the clipboard's picture hooks in
// place, so variables written by one test cannot reach the next. ClipPictureTest builds on the
// same set-up.
class PictureTest : public ::testing::Test {
 protected:
  // The store has to be formatted before a variable can be written. If formatting fails, ASSERT_EQ
  // leaves SetUp at once, the hooks are not installed and the test body does not run.
  void SetUp() override {
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    ClipInstallPictureHooks();
  }
  void TearDown() override {
    ClipSetPictureHooks(nullptr);
    UiResetSystem();
    McsResetStore();
  }
};

// A pattern that differs in every pixel position of a small picture.
int PatternBit(int x, int y) { return ((x * 7 + y * 3 + (x ^ y)) % 3) == 0; }

// Only sets bits and never clears them, so the picture has to be blank beforehand for PatternBit
// to describe it afterwards. The tests call it on pictures just constructed.
void Paint(Pic& p) {
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x)
      if (PatternBit(x, y)) {
        UiBitmap& b = *p.Bitmap();
        // Pixels are packed with the leftmost in the top bit. For x = 9 the byte is 9 / 8 = 1 and
        // the mask is 0x80 >> 1 = 0x40.
        b.data[y * b.RowBytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
}

// Returns a copy, so a snapshot taken before a flip stays as it was while the picture changes. A
// picture without a bitmap gives an empty vector.
std::vector<uint8_t> Bits(const Pic& p) {
  const UiBitmap* b = p.Bitmap();
  return b ? std::vector<uint8_t>(b->data, b->data + b->PixelBytes()) : std::vector<uint8_t>{};
}

// The bytes are copied out of the store, so the result outlives later writes and deletions. A
// missing variable and one of another type both give an empty vector.
std::vector<uint8_t> VariableBytes(const char* folder, const char* name) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint8_t type = 0;
  if (McsFindVariable(folder, name, &type, nullptr, &data, &size) != kMcsOk || type != kPictureVarType) return {};
  return std::vector<uint8_t>(data, data + size);
}

TEST_F(PictureTest, CreateCountsSizesBelowOneAsOne) {
  Pic p;
  EXPECT_EQ(p.Width(), 0);
  EXPECT_EQ(p.Create(0, 0), 1);
  EXPECT_EQ(p.Width(), 1);
  EXPECT_EQ(p.Height(), 1);
  EXPECT_EQ(p.ByteSize(), 1);
  // Each side is limited by itself: a width of -5 becomes 1 while the height of 3 is kept.
  EXPECT_EQ(p.Create(-5, 3), 1);
  EXPECT_EQ(p.Width(), 1);
  EXPECT_EQ(p.Height(), 3);
}

TEST_F(PictureTest, ResizeKeepsTheCommonTopLeftPart) {
  Pic p(10, 10);
  Paint(p);
  // Wider and lower at once: columns 10 to 12 are new and must be blank, and rows 5 to 9 are
  // dropped.
  ASSERT_TRUE(p.Resize(13, 5));
  ASSERT_EQ(p.Width(), 13);
  ASSERT_EQ(p.Height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) EXPECT_EQ(p.Pixel(x, y), x < 10 ? PatternBit(x, y) : 0) << x << "," << y;
  // Growing in height keeps the rows there were, the rest blank.
  ASSERT_TRUE(p.Resize(9, 8));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(p.Pixel(x, y), y < 5 ? PatternBit(x, y) : 0) << x << "," << y;
  // Without a bitmap there is nothing to resize: the call is refused and does not create one.
  Pic none;
  EXPECT_FALSE(none.Resize(4, 4));
  EXPECT_EQ(none.Bitmap(), nullptr);
}

TEST_F(PictureTest, FlipsMirrorExactlyAndInvertTwiceGivesTheBitsBack) {
  // The widths cover the row layouts: 12 leaves four unused bits in its last byte, 8 fills one
  // byte exactly, 1 uses a single bit, and 17 needs a third byte for one pixel.
  for (const int width : {12, 8, 1, 17}) {
    for (const int height : {1, 2, 5}) {
      Pic p(width, height);
      Paint(p);
      const std::vector<uint8_t> first = Bits(p);
      p.FlipHorizontal();
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          EXPECT_EQ(p.Pixel(x, y), PatternBit(width - 1 - x, y)) << width << "x" << height << " at " << x;
      // The unused low bits of each row stay clear.
      if (width % 8) {
        // For width 12 the mask is 0xFF >> 4 = 0x0F, the four bits behind the last pixel. Width 8
        // has to be left out, since its mask would be 0xFF and cover real pixels.
        const UiBitmap& b = *p.Bitmap();
        for (int y = 0; y < height; ++y)
          EXPECT_EQ(b.data[y * b.RowBytes() + b.RowBytes() - 1] & (0xFF >> (width % 8)), 0);
      }
      p.FlipHorizontal();
      // Comparing whole bytes rather than pixels also covers the unused bits at the row ends.
      EXPECT_EQ(Bits(p), first);
      p.FlipVertical();
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) EXPECT_EQ(p.Pixel(x, y), PatternBit(x, height - 1 - y));
      p.FlipVertical();
      p.Invert();
      EXPECT_NE(Bits(p), first);
      p.Invert();
      EXPECT_EQ(Bits(p), first);
    }
  }
}

TEST_F(PictureTest, DuplicateAssignAndLoadFromCopyThePixels) {
  Pic a(20, 6);
  Paint(a);
  Pic same(20, 6), other(3, 3);
  // The address is kept to show that assigning a picture of equal size reuses the bitmap, so
  // pointers to it stay valid.
  UiBitmap* kept = same.Bitmap();
  same.Assign(a);
  EXPECT_EQ(same.Bitmap(), kept);  // same size: the bits are copied in place
  EXPECT_EQ(Bits(same), Bits(a));
  other.Assign(a);
  EXPECT_EQ(other.Width(), 20);
  EXPECT_EQ(Bits(other), Bits(a));

  PositionedPicture part;
  part.LoadFrom(a, UiRect::Of(15, 2, 24, 7));  // runs past the source's right and bottom
  EXPECT_EQ(part.Position().x, 15);
  EXPECT_EQ(part.Position().y, 2);
  ASSERT_EQ(part.Width(), 10);
  ASSERT_EQ(part.Height(), 6);
  // The rectangle includes its right and bottom edges, so 15 to 24 gives 10 columns and 2 to 7
  // gives 6 rows. The source ends at column 19 and row 5, so only columns 0 to 4 and rows 0 to 3
  // of the part carry pixels; the rest is blank.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(part.Pixel(x, y), (x + 15 < 20 && y + 2 < 6) ? PatternBit(x + 15, y + 2) : 0);
  Pic whole;
  whole.LoadFrom(a, UiRect::Of(0, 0, 19, 5));
  EXPECT_EQ(Bits(whole), Bits(a));
  // Detach gives the bitmap away and leaves the picture empty, so the caller has to delete it.
  UiBitmap* detached = whole.Detach();
  EXPECT_EQ(whole.Bitmap(), nullptr);
  delete detached;
}

TEST_F(PictureTest, TheVariableIsTheRecordThenTheRowsInWholeWords) {
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{13, 5}, {16, 2}, {1, 1}, {160, 3}}) {
    Pic p(width, height);
    Paint(p);
    ASSERT_EQ(p.SaveVariable("main", "pic"), 1);
    const std::vector<uint8_t> bytes = VariableBytes("main", "pic");
    // Rows are whole bytes, and their total is then rounded up to four. For 13 x 5 that is 5 * 2 =
    // 10 bytes, padded to 12, and 28 with the 16-byte record; for 160 x 3 it is 60 bytes, which
    // need no padding, and 76 in all.
    const int rows = height * ((width + 7) / 8);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(16 + (rows + 3) / 4 * 4)) << width << "x" << height;
    // Width and height are 16-bit values with the low byte first.
    EXPECT_EQ(bytes[2] | (bytes[3] << 8), width);
    EXPECT_EQ(bytes[4] | (bytes[5] << 8), height);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 16 + rows), Bits(p));
    for (size_t i = 16 + rows; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0);
    Pic back;
    ASSERT_EQ(back.LoadVariable("main", "pic"), 1);
    // The exact width must come from the record, since 13 and 16 pixels both take two bytes a row.
    EXPECT_EQ(back.Width(), width);
    EXPECT_EQ(back.Height(), height);
    EXPECT_EQ(Bits(back), Bits(p));
  }
}

TEST_F(PictureTest, ARecordWrittenByHandLoadsWithItsPixels) {
  // 10 x 3: rows of two bytes, six bytes padded to eight.
  uint8_t record[24] = {0, 1, 10, 0, 3, 0};
  const uint8_t rows[6] = {0x80, 0x40, 0x00, 0x00, 0xFF, 0xC0};
  // The rows start right after the 16-byte record. In row 0, 0x80 is pixel 0 and the 0x40 of the
  // second byte is pixel 9; in row 2, 0xFF and 0xC0 set all ten pixels. Bytes 22 and 23 stay zero
  // as padding.
  std::memcpy(record + 16, rows, 6);
  ASSERT_EQ(McsWriteVariable("main", "hand", kPictureVarType, sizeof record, record), kMcsOk);
  Pic p;
  ASSERT_EQ(p.LoadVariable("main", "hand"), 1);
  ASSERT_EQ(p.Width(), 10);
  ASSERT_EQ(p.Height(), 3);
  EXPECT_EQ(p.Pixel(0, 0), 1);
  EXPECT_EQ(p.Pixel(9, 0), 1);
  EXPECT_EQ(p.Pixel(1, 0), 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(p.Pixel(x, 1), 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(p.Pixel(x, 2), 1);
}

TEST_F(PictureTest, DamagedVariablesLoadNothing) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint8_t type;
  };
  // Each case breaks one thing. In the first, 16 x 40 needs 40 * 2 = 80 bytes of rows and only 4
  // follow the record. The last is a well-formed 8 x 1 picture, refused for its type alone.
  const std::vector<Case> cases = {
      {"more rows than the variable holds", {0, 1, 16, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}, 77},
      {"a depth other than one bit", {0, 8, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}, 77},
      {"a record cut short", {0, 1, 4, 0}, 77},
      {"another type", {0, 1, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0, 0, 0}, 12},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> padded = c.bytes;
    padded.resize((padded.size() + 3) / 4 * 4);
    ASSERT_EQ(McsWriteVariable("main", "bad", c.type, static_cast<uint32_t>(padded.size()), padded.data()), kMcsOk);
    // The picture starts with a bitmap, so the null check below shows that a failed load drops the
    // old contents instead of keeping them.
    Pic p(5, 5);
    EXPECT_EQ(p.LoadVariable("main", "bad"), 0) << c.what;
    EXPECT_EQ(p.Bitmap(), nullptr) << c.what;
    // The name is freed for the next case, which may have another type.
    ASSERT_EQ(McsDeleteVariable("main", "bad"), kMcsOk);
  }
  Pic missing;
  EXPECT_EQ(missing.LoadVariable("main", "nothere"), 0);
}

// The stream's bitmap may be stored compressed: such a variable holds fewer bytes than its
// pixels, all of them read from its blocks; one whose blocks end early is refused.
TEST_F(PictureTest, ACompressedVariableLoadsMorePixelsThanItHoldsBytes) {
  Pic drawn(160, 64);
  ASSERT_NE(drawn.Bitmap(), nullptr);
  // One pixel in each column, running down a diagonal that starts again at the top every 64
  // columns. The picture is nearly blank, so it packs well.
  for (int x = 0; x < 160; ++x) drawn.Bitmap()->data[(x % 64) * drawn.Bitmap()->RowBytes() + x / 8] |= 0x80 >> (x % 8);
  {
    // The inner scope ends the writer's life before the variable is read back from the store.
    McsVarWriter out("packed", "main", kPictureVarType);
    // The same call is made in both passes, before and after StartWritingPass, because the writer
    // goes through its output twice.
    out.WriteBitmap(*drawn.Bitmap(), true);
    out.StartWritingPass();
    ASSERT_TRUE(out.IsWritingPass());
    out.WriteBitmap(*drawn.Bitmap(), true);
    ASSERT_TRUE(out.Ok());
  }
  const std::vector<uint8_t> stored = VariableBytes("main", "packed");
  ASSERT_FALSE(stored.empty());
  // A set top bit in the first byte marks the bitmap as compressed.
  ASSERT_EQ(stored[0] & 0x80, 0x80);
  // The pixels take 64 * 20 = 1280 bytes, so the variable has to stay below 320. Its size
  // therefore cannot be checked against width and height as for plain rows.
  EXPECT_LT(stored.size(), static_cast<size_t>(drawn.ByteSize()) / 4);
  Pic back;
  ASSERT_EQ(back.LoadVariable("main", "packed"), 1);
  EXPECT_EQ(Bits(back), Bits(drawn));
  // Half of the variable, rounded down to a multiple of four: 100 stored bytes would give 50 / 4 *
  // 4 = 48. The header survives, but the blocks end early.
  std::vector<uint8_t> cut(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(stored.size() / 2 / 4 * 4));
  ASSERT_EQ(McsWriteVariable("main", "cut", kPictureVarType, static_cast<uint32_t>(cut.size()), cut.data()), kMcsOk);
  Pic refused(3, 3);
  EXPECT_EQ(refused.LoadVariable("main", "cut"), 0);
  EXPECT_EQ(refused.Bitmap(), nullptr);
}

TEST_F(PictureTest, WhenAskedTheRowsPresentOfARecordThatEndsEarlyAreRead) {
  // 10 x 5 claimed (ten bytes of rows), eight bytes held: four whole rows.
  uint8_t record[24] = {0, 1, 10, 0, 5, 0};
  const uint8_t rows[8] = {0x80, 0x40, 0xFF, 0xC0, 0x00, 0x00, 0xFF, 0xC0};
  std::memcpy(record + 16, rows, sizeof rows);
  ASSERT_EQ(McsWriteVariable("main", "short", kPictureVarType, 24, record), kMcsOk);
  Pic whole;
  // By default a record must hold all the rows it claims, so two missing bytes are enough to
  // refuse it.
  EXPECT_EQ(whole.LoadVariable("main", "short"), 0);
  Pic p;
  ASSERT_EQ(p.LoadVariable("main", "short", Picture::Rows::kPresent), 1);
  ASSERT_EQ(p.Width(), 10);
  // Only whole rows count: eight bytes at two a row give a height of 4 in place of the claimed 5.
  ASSERT_EQ(p.Height(), 4);
  EXPECT_EQ(p.Pixel(0, 0), 1);
  EXPECT_EQ(p.Pixel(9, 0), 1);
  EXPECT_EQ(p.Pixel(1, 0), 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(p.Pixel(x, 1), 1);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(p.Pixel(x, 2), 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(p.Pixel(x, 3), 1);
  // No whole row: an empty picture; another depth stays refused.
  ASSERT_EQ(McsWriteVariable("main", "none", kPictureVarType, 16, record), kMcsOk);
  Pic empty(3, 3);
  // The load succeeds with an empty picture, so callers have to check the bitmap as well as the
  // result.
  EXPECT_EQ(empty.LoadVariable("main", "none", Picture::Rows::kPresent), 1);
  EXPECT_EQ(empty.Bitmap(), nullptr);
  record[1] = 8;
  ASSERT_EQ(McsWriteVariable("main", "deep", kPictureVarType, 24, record), kMcsOk);
  // p still holds the 10 x 4 picture from above, so the null bitmap shows that the refusal cleared
  // it.
  EXPECT_EQ(p.LoadVariable("main", "deep", Picture::Rows::kPresent), 0);
  EXPECT_EQ(p.Bitmap(), nullptr);
  EXPECT_EQ(p.LoadVariable("main", "nothere", Picture::Rows::kPresent), 0);
}

TEST_F(PictureTest, AnEmptyPictureSavesAnEmptyHeader) {
  Pic empty;
  ASSERT_EQ(empty.SaveVariable("main", "none"), 1);
  EXPECT_EQ(VariableBytes("main", "none").size(), 16u);
  Pic back(3, 3);
  // Loading an empty picture counts as success, and it replaces the 3 x 3 picture that was there.
  EXPECT_EQ(back.LoadVariable("main", "none"), 1);
  EXPECT_EQ(back.Bitmap(), nullptr);
}

// The clipboard's texts are read by the engine: its parser decides what is an expression.
class ClipPictureTest : public PictureTest {
 protected:
  // The base set-up comes first because the engine needs a formatted store. The engine services
  // are emptied before the handle services are installed, so nothing left by an earlier test takes
  // part.
  void SetUp() override {
    PictureTest::SetUp();
    CasResetEngineForTest();
    BcdResetBackend();
    StupResetState();
    saved_ = MathSetEngineServices(MathEngineServices());
    CasInstallHandleServices();
  }
  void TearDown() override {
    MathSetEngineServices(saved_);
    StupResetState();
    CasResetEngineForTest();
    BcdResetBackend();
    PictureTest::TearDown();
  }
  // The services that were set before the test. TearDown puts them back, since they are shared by
  // the whole process.
  MathEngineServices saved_;
};

TEST_F(ClipPictureTest, AClipboardTextRendersAsAPictureWhenItIsAnExpression) {
  ASSERT_TRUE(UiSystemStart(nullptr));
  struct Case {
    const char* text;
    bool picture;
  };
  const Case cases[] = {
      {"x^2", true}, {"a+b/c", true}, {"{1,2}", true}, {")(", false}, {"2+*", false}, {"*3", false},
  };
  for (const Case& c : cases) {
    ClipTextItem text(c.text);
    // Starts at 3 x 3 so that a picture left untouched can be told from a rendered one, which must
    // be wider than 3.
    Pic out(3, 3);
    // The format is answered even for a text that is no expression, so the missing bitmap is the
    // only sign that nothing was drawn.
    EXPECT_EQ(text.GetData(&out, kClipBitmap), kClipBitmap) << c.text;
    if (!c.picture) {
      EXPECT_EQ(out.Bitmap(), nullptr) << c.text;
      continue;
    }
    ASSERT_NE(out.Bitmap(), nullptr) << c.text;
    EXPECT_GT(out.Width(), 3) << c.text;
    bool anyInk = false;
    for (const uint8_t byte : Bits(out)) anyInk = anyInk || byte != 0;
    EXPECT_TRUE(anyInk) << c.text;
  }
  // Without anything to draw the picture is left empty, whatever it held.
  ClipItem nothing;
  Pic kept(4, 4);
  ClipRenderMathBitmap(&nothing, &kept);
  EXPECT_EQ(kept.Bitmap(), nullptr);
  ClipTextItem blank("");
  ClipRenderMathBitmap(&blank, &kept);
  EXPECT_EQ(kept.Bitmap(), nullptr);
}

TEST_F(PictureTest, ContentsAnswerTheirFormatsAndAPictureSurvivesTheStoredClipboard) {
  Pic source(12, 4);
  Paint(source);
  ClipPictureContent content(source);
  EXPECT_TRUE(content.HasFormat(kClipBitmap));
  EXPECT_FALSE(content.HasFormat(kClipText));
  // A content built without a picture must not offer the bitmap format.
  EXPECT_FALSE(ClipPictureContent().HasFormat(kClipBitmap));
  Pic out(1, 1);
  content.GetData(&out, kClipBitmap);
  EXPECT_EQ(Bits(out), Bits(source));

  ASSERT_TRUE(SaveClipboard(&content));
  // LoadClipboard builds a new item that belongs to the caller, hence the delete below. It no
  // longer depends on the content that was saved.
  ClipItem* loaded = LoadClipboard();
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->HasFormat(kClipBitmap));
  Pic back;
  loaded->GetData(&back, kClipBitmap);
  EXPECT_EQ(back.Width(), 12);
  EXPECT_EQ(Bits(back), Bits(source));
  delete loaded;

  // The two texts differ in the line break, which alone decides whether the multi-line format is
  // offered.
  ClipTextContent12 plain("ab"), lines("a\nb");
  EXPECT_TRUE(plain.HasFormat(kClipText));
  EXPECT_TRUE(plain.HasFormat(kClipFormat12));
  EXPECT_FALSE(plain.HasFormat(kClipMultiLineText));
  EXPECT_TRUE(lines.HasFormat(kClipMultiLineText));
  EXPECT_FALSE(plain.HasFormat(kClipMath));
  EXPECT_FALSE(plain.HasFormat(kClipAttached));
}

}}  // namespace
