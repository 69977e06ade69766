// The small shared pieces: raw and sized stream records through the object
// stream's two passes, the zoom frame on the virtual clock, the special key
// codes, the tabbed book's resize and move, the marked scroll bars and the
// "On"/"Off" lists.
#include "apps/main/small_controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/main/stream_sized_object.h"
#include "numtext/decimal_backend.h"
#include "storage/stream_file.h"
#include "ui/data_stream.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_controls.h"
#include "ui/ui_dialog_keys.h"
#include "ui/ui_message.h"
#include "ui/ui_notebook.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"
#include "ui/ui_window.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

// Time for the zoom test. Each reading moves it on by one tick, so a loop that waits for a moment
// to pass ends after a fixed number of readings, without real waiting.
uint32_t g_clock = 0;
uint32_t VirtualClock() { return ++g_clock; }

// The bytes a save routine writes through the writer's two passes.
template <typename SaveFn>
std::vector<uint8_t> Written(SaveFn save) {
  auto file = std::make_unique<MemoryStreamFile>();
  // The writer takes the file over, so this plain pointer is the only way back to the bytes. It is
  // good only while the writer lives, which is why the content is returned before the function
  // ends.
  MemoryStreamFile* raw = file.get();
  McsVarWriter out(std::move(file));
  // The save routine runs once in each pass and has to make the same calls both times, so it must
  // not change what it saves.
  save(out);
  out.StartWritingPass();
  save(out);
  EXPECT_FALSE(out.Failed());
  return raw->Content();
}

// Taps the button `g_tap` of the top dialog when the modal run idles.
uint16_t g_tap = 0;
// Counts the taps of one modal run. It has to be set back to zero before each run, or the limit of
// 50 carries over.
int g_pumps = 0;
// The loop does not stop at the first dialog, so the last one in the object list is tapped. Pen
// down and pen up are queued together as one complete tap.
void TapPump() {
  UiObject* dialog = nullptr;
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
    if (o->type == 151) dialog = o;
  UiObject* button = dialog ? dialog->Find(g_tap, false) : nullptr;
  // Without a dialog or its button, or after 50 taps without an answer, the system is asked to
  // quit. Otherwise the modal run would never return and the test would hang.
  if (!button || ++g_pumps > 50) {
    UiSystemRequestQuit();
    return;
  }
  UiMessage m;
  m.SetPoint(UiPoint::FromPacked(button->realRect.Center()));
  m.type = kUiMsgPenDown;
  UiGetMessageQueue()->Push(m);
  m.type = kUiMsgPenUp;
  UiGetMessageQueue()->Push(m);
}
// Stands in for the pause a pressed button makes, so that tests do not wait in real time.
void NoPause() {}

class SmallControlsTest : public WindowSystemFixture {};

TEST_F(SmallControlsTest, TheSaveFailureWarningNamesTheCauseAndAnswersTheButton) {
  const std::string memory = SaveFailureText(0);
  // rfind with position 0 tests for a beginning: it gives 0 only if the text starts with these
  // words.
  EXPECT_EQ(memory.rfind("Insufficient Memory", 0), 0u) << memory;
  EXPECT_NE(memory.find("Cannot save changes."), std::string::npos);
  EXPECT_EQ(SaveFailureText(0x7FFF), memory);  // a code without a message of its own
  EXPECT_NE(SaveFailureText(0x32).rfind("Insufficient Memory", 0), 0u);
  UiSetIdlePumpHook(TapPump);
  UiSetPressPauseHook(NoPause);
  g_pumps = 0;
  g_tap = kSaveFailureMemId;
  EXPECT_EQ(SaveFailureWarning(0), kSaveFailureMemId);
  g_pumps = 0;
  g_tap = 1002;
  EXPECT_EQ(SaveFailureWarning(0x32), 1002);
  UiSetIdlePumpHook(nullptr);
  UiSetPressPauseHook(nullptr);
}

TEST_F(SmallControlsTest, ARawRecordComesBackAsItWasAndATooLargeSizeReadsNothing) {
  StreamRawObject record(77, 0);
  const uint8_t bytes[5] = {1, 2, 3, 250, 0};
  record.SetData(bytes, sizeof bytes);
  const std::vector<uint8_t> stored = Written([&](DataStream& s) { record.Save(s); });
  // Two four-byte words come before the data, so five bytes make a record of 13. An empty record
  // is just those 8 bytes.
  ASSERT_EQ(stored.size(), 8u + sizeof bytes);

  // Built with class 0, so the 77 checked below can only have come from the stream.
  StreamRawObject loaded(0, 0);
  McsVarReader in(std::make_unique<MemoryStreamFile>(stored));
  loaded.Load(in);
  EXPECT_FALSE(in.Failed());
  EXPECT_EQ(loaded.RecordClassId(), 77u);
  ASSERT_EQ(loaded.Size(), 5);
  EXPECT_EQ(std::vector<uint8_t>(loaded.Data(), loaded.Data() + 5), std::vector<uint8_t>(bytes, bytes + 5));

  StreamRawObject empty(9, 0);
  EXPECT_EQ(Written([&](DataStream& s) { empty.Save(s); }).size(), 8u);

  // A size word far beyond the stream: a failure, no bytes kept.
  std::vector<uint8_t> lying = stored;
  // The first word is the size. It becomes 0x7F7F7F7F, still positive as a signed number but far
  // more than the 13 bytes present.
  lying[0] = lying[1] = lying[2] = 0x7F;
  lying[3] = 0x7F;
  McsVarReader bad(std::make_unique<MemoryStreamFile>(lying));
  StreamRawObject none(0, 0);
  none.Load(bad);
  EXPECT_TRUE(bad.Failed());
  EXPECT_EQ(none.Size(), 0);
  EXPECT_EQ(none.Data(), nullptr);
}

TEST_F(SmallControlsTest, ASizedRecordCarriesItsOwnLength) {
  struct Sized : StreamSizedObject {
    int ClassNumber() const override { return 31; }
    int16_t Version() const override { return 1; }
    void SaveData(DataStream& s) override {
      for (int i = 0; i < 5; ++i) s.WriteInt32(i);
    }
  } sized;
  const std::vector<uint8_t> bytes = Written([&](DataStream& s) { sized.Save(s); });
  ASSERT_GE(bytes.size(), 8u);
  // Words are stored with the high byte first, unlike the picture variable's sizes.
  const auto word = [&](size_t at) {
    return static_cast<uint32_t>(bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]);
  };
  EXPECT_EQ(word(0), 200u);
  // The length does not count the two leading words, nor four further bytes of the record.
  EXPECT_EQ(word(4), bytes.size() - 8 - 4);
}

TEST_F(SmallControlsTest, TheZoomFrameTakesFifteenStepsAndLeavesNothing) {
  const SysClockHook old = SysSetClockHook(VirtualClock);
  g_clock = 0;
  UiGetObjectManager()->RepaintNow();
  UiScreen* s = UiGetScreen();
  // Counts the set pixels of the whole 160 x 240 screen. Equal counts before and after show that
  // the frame removed what it drew.
  const auto Ink = [s] {
    int ink = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 160; ++x) ink += s->GetPixel(x, y) ? 1 : 0;
    return ink;
  };
  const int before = Ink();
  ZoomRect zoom(UiRect::Of(10, 10, 20, 20), UiRect::Of(0, 0, 150, 200), 300);
  zoom.Run();
  // The old clock goes back before the checks, so a failing check cannot leave the virtual clock
  // behind for other tests.
  SysSetClockHook(old);
  EXPECT_EQ(zoom.Steps(), 15);
  EXPECT_EQ(zoom.parent, nullptr);
  EXPECT_GE(g_clock, 15u * 10u);
  EXPECT_EQ(Ink(), before);
  ZoomRect quick(UiRect::Of(0, 0, 5, 5), UiRect::Of(0, 0, 9, 9), 7);  // shorter than 15 steps
  quick.Run();
  EXPECT_EQ(quick.Steps(), 7);
  // The step count is 15 unless the duration is shorter: 300 gives 15, 7 gives 7, and 0 draws no
  // step at all.
  ZoomRect none(UiRect::Of(0, 0, 5, 5), UiRect::Of(0, 0, 9, 9), 0);
  none.Run();
  EXPECT_EQ(none.Steps(), 0);
}

TEST_F(SmallControlsTest, SpecialKeyCodesAndTheOnOffLists) {
  // The accepted codes are the ends of two ranges, and the next line tries the codes just outside:
  // 0xF1E7 lies one below 0xF1E8, and 0xF309 one above 0xF308.
  for (uint16_t code : {0xF1E8, 0xF308, 0xF3A8, 0xF518}) EXPECT_TRUE(KeyCodeIsSpecial(code)) << code;
  for (uint16_t code : {0xF1E7, 0xF309, 0xF3A7, 0xF519, 0x0041}) EXPECT_FALSE(KeyCodeIsSpecial(code)) << code;

  // These lists are never added to a window, so the test has to delete them itself.
  auto* onOff = new OnOffList(UiRect::Of(0, 0, 40, 12), 7, 0);
  ASSERT_EQ(onOff->ItemCount(), 2);
  EXPECT_EQ(onOff->CurrentId(), OnOffList::kOnId);
  EXPECT_STREQ(static_cast<UiTextButton*>(onOff->CurrentItem())->Text(), "On");
  auto* off = new OffList(UiRect::Of(0, 0, 40, 12), 8, 0);
  ASSERT_EQ(off->ItemCount(), 1);
  EXPECT_STREQ(static_cast<UiTextButton*>(off->CurrentItem())->Text(), "Off");
  delete onOff;
  delete off;

  MarkedVScrollBar bar(UiRect::Of(0, 0, 9, 60), UiScrollInfo{}, 1000);
  EXPECT_TRUE(bar.status & kMarkedScrollBarBit);
  int parts = 0;
  // The mark must be on each part as well as on the bar, so that a part can be recognised on its
  // own.
  for (UiObject* p = bar.firstChild; p; p = p->next) {
    EXPECT_TRUE(p->status & kMarkedScrollBarBit);
    ++parts;
  }
  EXPECT_EQ(parts, 3);
}

TEST_F(SmallControlsTest, ATabbedBookGivesItsCurrentPageTheNewPageArea) {
  auto* window = new UiWindow(UiRect::Of(0, 0, 159, 239), 0);
  UiGetObjectManager()->Add(window, true);
  auto* book = new UiNotebook(UiRect::Of(0, 20, 120, 120), UiNotebook::kTextLabels, 2, 10);
  book->SetPageText(0, "One");
  book->SetPageText(1, "Two");
  book->SetPageClient(0, new UiWindow(UiRect::Of(0, 0, 10, 10), 0));
  book->SetPageClient(1, new UiWindow(UiRect::Of(0, 0, 10, 10), 0));
  window->Add(book, true);
  // Page 1 is made current because the resize and the move are checked on the current page's
  // window.
  book->SelectPage(1);
  TabBookResize(book, UiRect::Of(0, 30, 150, 200));
  EXPECT_EQ(book->realRect, UiRect::Of(0, 30, 150, 200));
  EXPECT_EQ(book->PageClient(1)->realRect, book->PageArea());
  TabBookMoveBy(book, 5, -10);
  // Moving by 5 and -10 shifts both corners and keeps the size: 0, 30, 150, 200 becomes 5, 20,
  // 155, 190.
  EXPECT_EQ(book->realRect, UiRect::Of(5, 20, 155, 190));
  EXPECT_EQ(book->PageClient(1)->realRect, book->PageArea());
  EXPECT_TRUE(book->PageArea().top > book->realRect.top);
}

}}  // namespace
