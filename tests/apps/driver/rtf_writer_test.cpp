// The rich-text export: the document's frame, the bitmap pictures (header, palette, rows
// bottom first, inverted bits, the zoom's doubling), the text runs and Unicode escapes, a
// history line as a picture paragraph, the host clipboard hook and saving into a file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/main/history_window.h"
#include "apps/main/rtf_writer.h"
#include "numtext/mbunicode.h"
#include "ui/app_frame.h"
#include "ui/picture_export.h"
#include "ui/ui_rect.h"

namespace { inline namespace TLX_UNITY_ID {

// Records what the writer hands to the host clipboard, so that the tests can compare the format
// name and the bytes. The list is static because the hook is a plain function pointer with no
// object behind it, and the fixture empties it before each test. The tests build a writer, append
// to it and read its text back; pictures are checked by cutting out their hexadecimal data and
// comparing it at fixed offsets.
struct ClipboardRecorder {
  static inline std::vector<std::pair<std::string, std::string>> got;
  static bool Put(const std::string& data, const char* format) {
    got.emplace_back(format, data);
    return true;
  }
};

// The hexadecimal data of the first picture: what follows its control words' blank.
std::string PictureData(const std::string& text) {
  const size_t start = text.find("{\\pict");
  if (start == std::string::npos) return std::string();
  const size_t blank = text.find(' ', start);
  // The picture group holds no inner group, so the first closing brace after the blank ends the
  // data.
  const size_t end = text.find('}', blank);
  return text.substr(blank + 1, end - blank - 1);
}

// Counted in hexadecimal digits, two to a byte: the 40-byte header takes 80 and the two 4-byte
// palette entries 16, so the pixel rows begin at digit 96.
constexpr size_t kHeaderAndPalette = 40 * 2 + 16;

class RtfWriterTest : public AppDriverTest {
 protected:
  void SetUp() override {
    AppDriverTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    ClipboardRecorder::got.clear();
    // The earlier hook is kept because it is state of the whole process; TearDown puts it back
    // even after a test has set another.
    previous = UiSetHostClipboardHook(ClipboardRecorder::Put);
  }
  void TearDown() override {
    UiSetHostClipboardHook(previous);
    AppDriverTest::TearDown();
  }
  UiHostClipboardHook previous = nullptr;
};

TEST_F(RtfWriterTest, AnEmptyDocumentIsTheStartAndItsEndOnTheClipboard) {
  RtfWriter w(1, 0, 0, 0);
  EXPECT_TRUE(w.PutOnClipboard());
  const std::string want = std::string(
                               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial Unicode MS;\\f1\\fcharset2 Symbol;}}\\uc1 ") +
                           "}";
  // Putting the document on the clipboard also closes it, so the final brace is now part of the
  // writer's own text.
  EXPECT_EQ(w.Text(), want);
  ASSERT_EQ(ClipboardRecorder::got.size(), 1u);
  EXPECT_EQ(ClipboardRecorder::got[0].first, "Rich Text Format");
  EXPECT_EQ(ClipboardRecorder::got[0].second, want);
  UiSetHostClipboardHook(nullptr);
  RtfWriter unheard(1, 0, 0, 0);
  EXPECT_FALSE(unheard.PutOnClipboard()) << "nobody to take it";
}

TEST_F(RtfWriterTest, ABitmapPictureAtZoomOneAndTwo) {
  DesktopLcdScreen screen(UiRect::Of(0, 0, 63, 3));
  screen.SetPixel(0, 0, 1, kUiReplace);
  {
    RtfWriter w(1, 0, 0, 0);
    // Both corners are included: 0 to 32 is 33 pixels and 0 to 1 is two rows. Rows are padded to
    // 32 bits, so 33 bits take 8 bytes.
    w.WritePicture(screen, UiPoint{0, 0}, UiPoint{32, 1});
    const std::string& t = w.Text();
    EXPECT_NE(t.find("{\\pict\\dibitmap0\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes8\\picw33\\pich2 "),
              std::string::npos)
        << t;
    EXPECT_EQ(t.find("goal"), std::string::npos);
    const std::string data = PictureData(t);
    // Header: size 40, width 33, height 2, one plane, one bit, six zeros; then the palette.
    EXPECT_EQ(data.substr(0, 40), "2800000021000000020000000100010000000000");
    // Entry 0 is black and entry 1 white, which is why a drawn pixel is a 0 bit and blank paper,
    // padding included, reads as F.
    EXPECT_EQ(data.substr(80, 16), "00000000FFFFFF00");
    ASSERT_EQ(data.size(), kHeaderAndPalette + 2 * 8 * 2);
    // Bottom row first: nothing drawn there; the top row's first pixel is drawn, a 0 bit.
    EXPECT_EQ(data.substr(kHeaderAndPalette, 16), "FFFFFFFFFFFFFFFF");
    // The leftmost pixel is the highest bit: 0111 1111 is 7F.
    EXPECT_EQ(data.substr(kHeaderAndPalette + 16, 16), "7FFFFFFFFFFFFFFF");
    EXPECT_EQ(t.substr(t.size() - 6), "}\\par\n");
  }
  {
    RtfWriter w(2, 0, 0, 0);
    w.WritePicture(screen, UiPoint{0, 0}, UiPoint{32, 1});
    const std::string& t = w.Text();
    // Doubled, 33 pixels become 66, which need three 32-bit words, or 12 bytes, a row; the two
    // rows become four.
    EXPECT_NE(t.find("\\wbmwidthbytes12\\picw66\\pich4 "), std::string::npos) << t;
    const std::string data = PictureData(t);
    ASSERT_EQ(data.size(), kHeaderAndPalette + 4 * 12 * 2);
    const std::string blank(24, 'F');
    // The one drawn pixel is now two 0 bits wide: 0011 1111 is 3F.
    const std::string top = "3F" + std::string(22, 'F');
    EXPECT_EQ(data.substr(kHeaderAndPalette), blank + blank + top + top) << "every row written twice";
  }
}

TEST_F(RtfWriterTest, PicturesCarryTheirGoalSizeInTwips) {
  DesktopLcdScreen screen(UiRect::Of(0, 0, 95, 47));
  RtfWriter w(1, 0, 96, 96);
  w.WritePicture(screen, UiPoint{0, 0}, UiPoint{95, 47});
  // A twip is 1/1440 inch, so at 96 dots per inch 96 pixels make 1440 and 48 make 720. With the
  // resolution given as 0, as in the test before, no goal size is written.
  EXPECT_NE(w.Text().find("\\picw96\\pich48\\picwgoal1440\\pichgoal720 "), std::string::npos) << w.Text();
  const std::string data = PictureData(w.Text());
  EXPECT_EQ(data.substr(kHeaderAndPalette), std::string(48 * 12 * 2, 'F')) << "an empty area";
}

TEST_F(RtfWriterTest, RunsAndUnicodeEscapes) {
  RtfWriter w(1, 0, 0, 0);
  const size_t start = w.Text().size();
  w.AppendUnit(0x2200);
  w.AppendUnit(0xA000);
  EXPECT_EQ(w.Text().substr(start), "\\u8704?\\u40960?");
  const size_t runs = w.Text().size();
  // Plain text goes out as escapes, so its brace cannot open a group; the other kinds here carry
  // their text as it is between control words.
  w.WriteRuns({{kPiecePlain, "a{"},
               {kPieceSubscript, "1"},
               {kPieceSuperscript, "2"},
               {kPieceSmall, "s"},
               {kPieceSymbol, "p"},
               {kPieceBoldOn, ""},
               {kPieceBoldOff, ""},
               {6, ""}});
  EXPECT_EQ(w.Text().substr(runs),
            "\\pard\\plain\\f0\\fs24 \\u97?\\u123?\\sub 1\\nosupersub\\super 2\\nosupersub"
            "\\vertalc\\fs16 s\\vertalt\\fs24 {\\f1 p}\\pard\\b \\b0\\par\n\\par\n");
  // Any handheld text: a lead byte before the terminator ends the text, nothing past it is read.
  const char cut[] = {'x', static_cast<char>(0xEC), 0, 'y'};
  const size_t before = w.Text().size();
  w.AppendUnicode(std::string(cut, 2));
  EXPECT_EQ(w.Text().substr(before), "\\u120?");
  const size_t more = w.Text().size();
  w.AppendUnicode(std::string("\xEE\xFF", 2));
  // Only the start of an escape is checked; which code this byte pair becomes is left open.
  EXPECT_EQ(w.Text().substr(more, 2), "\\u");
  w.WriteMetafilePicture(reinterpret_cast<const uint8_t*>("\x01\xAB"), 10, 20, 2);
  const std::string metafile = "{\\pict\\wmetafile8\\picw10\\pich20 01AB}\\par\n";
  EXPECT_EQ(w.Text().substr(w.Text().size() - metafile.size()), metafile);
}

TEST_F(RtfWriterTest, AHistoryResultLineIsARightAlignedPicture) {
  std::string failure;
  ASSERT_TRUE(driver.Run("calc", "open\t203\ntype\t1+2\nkey\t13\n", &failure)) << failure;
  auto* history = dynamic_cast<HistoryWindow*>(driver.Frame()->FindWindowByNumber(203));
  ASSERT_NE(history, nullptr);
  ASSERT_GE(history->LineCount(), 3);
  ASSERT_EQ(HistoryWindow::LineText(history->Lines()[1]), "3");
  RtfWriter w(1, 0, 0, 0);
  const size_t start = w.Text().size();
  w.WriteHistoryLine(history->Lines()[1]);
  const std::string body = w.Text().substr(start);
  // Searching backwards from position 0 can match only there, so this tests that the line begins
  // with the right-aligned picture.
  EXPECT_EQ(body.rfind("\\pard\\qr{\\pict", 0), 0u) << body.substr(0, 80);
  EXPECT_EQ(body.find("{\\pict"), body.rfind("{\\pict")) << "one picture";
  const std::string data = PictureData(body);
  ASSERT_GT(data.size(), kHeaderAndPalette);
  // Blank paper is all F, so any other digit means ink.
  EXPECT_NE(data.substr(kHeaderAndPalette).find_first_not_of('F'), std::string::npos) << "the 3 is drawn " << body.substr(0, 120);
  EXPECT_EQ(HistoryWindow::LineText(history->Lines()[1]), "3") << "the line itself stays";

  RtfWriter all(1, 0, 0, 0);
  history->WriteRichText(&all);
  size_t pictures = 0;
  for (size_t at = all.Text().find("{\\pict"); at != std::string::npos; at = all.Text().find("{\\pict", at + 1))
    ++pictures;
  // The first left-aligned paragraph must follow the document's start directly, with nothing
  // between.
  EXPECT_EQ(all.Text().find("\\ql "), std::string(RtfWriter::kDocumentStart).size());
  EXPECT_GE(pictures, 2u);
}

class RtfSaveTest : public RtfWriterTest {
 protected:
  void SetUp() override {
    RtfWriterTest::SetUp();
    // The process number keeps test processes running side by side out of each other's folder;
    // tests within one process share the name, so the folder is emptied before and after each.
    folder = std::filesystem::temp_directory_path() / ("tlx_rtf_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    RtfWriterTest::TearDown();
  }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path folder;
};

TEST_F(RtfSaveTest, SavingReplacesTheFileWhole) {
  const auto path = folder / "calc.rtf";
  // The unnamed stream closes at the end of the statement, so the old contents are on disk before
  // the save.
  std::ofstream(path) << "earlier export";
  RtfWriter w(1, 0, 0, 0);
  w.AppendUnit(65);
  ASSERT_TRUE(w.SaveToFile(path.string()));
  EXPECT_EQ(Read(path), w.Text()) << "the text so far, without the closing brace";
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u) << "no temporary file left";
  // The parent folder does not exist, and saving reports failure instead of creating it.
  EXPECT_FALSE(w.SaveToFile((folder / "missing" / "x.rtf").string()));
}

TEST_F(RtfSaveTest, AFailedSaveLeavesTheEarlierFile) {
  const auto path = folder / "calc.rtf";
  const std::string earlier = "earlier export";
  std::ofstream(path) << earlier;
  RtfWriter w(1, 0, 0, 0);
  for (int i = 0; i < 4000; ++i) w.AppendUnit(65);
  // The file size limit makes the write fail part way, as a full disk would.
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = w.SaveToFile(path.string());
  // Limit and handler are restored before the checks, since both apply to the whole process and
  // would affect later output and tests.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  EXPECT_EQ(Read(path), earlier);
}

}}  // namespace
