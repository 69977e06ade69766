// Keys, key grids and key groups: what reaches the input target, the frame
// and caption on the screen, layers chosen by shift and caps, gaps, inert keys.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "screen_test_util.h"
#include "ui/key_button.h"
#include "ui/key_page.h"
#include "ui/object_manager.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"
#include "ui/ui_window.h"

namespace { inline namespace TLX_UNITY_ID {

// An input target that keeps every message it is handed.
class Recording : public UiStringField {
 public:
  explicit Recording(const UiRect& r) : UiStringField(r, "", 9, UiStringField::kEditable | 2, -1, true) {}
  int16_t Message(UiMessage& m) override {
    // Commands, pastes and signals are stored and answered with 0 before the string field sees
    // them, so a test reads the raw message and the field's text stays as it was. Other types,
    // such as drawing and focus, still go to the base class.
    if (m.type == kUiMsgCommand || m.type == kUiMsgPaste || m.type >= kUiMsgSignalBase) {
      got.push_back(m);
      return 0;
    }
    return UiStringField::Message(m);
  }
  std::vector<UiMessage> got;
};

// A page whose shift is one-shot, as the letter page's.
class OneShotPage : public KeyPage {
 public:
  using KeyPage::KeyPage;
  // The early return matters to callers that end the shift after every key: Refresh runs only when
  // a shift was really on. capsFlag is left alone, so caps outlasts the key.
  void EndShift() override {
    if (!shiftFlag) return;
    shiftFlag = 0;
    Refresh();
  }
};

class KeyTest : public WindowSystemFixture {
 public:
  // The page covers rows 100 to 239 and the window rows 0 to 60, so keys and input fields never
  // draw over each other and pictures of the keys stay undisturbed.
  void SetUp() override {
    WindowSystemFixture::SetUp();
    page = new OneShotPage(UiRect::Of(0, 100, 159, 239), kUiFrameThin);
    UiGetObjectManager()->AddTopLevel(page, true);
    window = new UiWindow(UiRect::Of(0, 0, 159, 60), kUiFrameThin);
    UiGetObjectManager()->AddTopLevel(window, true);
  }
  // Gives the focus to a recorder and checks that it became the input target. The list is cleared
  // last, so whatever arrived while it was being added and focused does not count in the test.
  Recording* Target() {
    auto* r = new Recording(UiRect::Of(5, 25, 150, 38));
    window->Add(r, true);
    UiGetObjectManager()->SetFocus(r);
    EXPECT_EQ(UiGetObjectManager()->GetInputTarget(), r);
    r->got.clear();
    return r;
  }
  // An ordinary editable field, for checking the resulting text instead of the messages. It takes
  // the focus, so after a call to Target() the keys stop reaching the recorder.
  UiStringField* Field() {
    auto* f = new UiStringField(UiRect::Of(5, 5, 150, 18), "", 7, UiStringField::kEditable | 2, -1, true);
    window->Add(f, true);
    UiGetObjectManager()->SetFocus(f);
    return f;
  }
  // Hands the message straight to the object, past the queue and the object manager. No search by
  // position takes place, so the target is filled in here and a point outside the object still
  // reaches it.
  static void Pen(UiObject* o, uint16_t type, int x, int y) {
    UiMessage m;
    m.type = type;
    m.target = o;
    m.SetPoint(UiPoint{int16_t(x), int16_t(y)});
    o->Message(m);
  }
  // Presses and releases the pen at (x, y) of o, then delivers what was posted.
  static void Tap(UiObject* o, int x, int y) {
    Pen(o, kUiMsgPenDown, x, y);
    Pen(o, kUiMsgPenUp, x, y);
    UiGetMessageQueue()->ProcessPending();
  }
  // Two pixels in from the top left corner is past the frame. The place is read from realRect at
  // the time of the call, so a moved key is still hit.
  static void TapKey(UiObject* k) { Tap(k, k->realRect.left + 2, k->realRect.top + 2); }
  // Text() may be null, and building a std::string from a null pointer is undefined.
  static std::string Text(UiStringField* f) { return f->Text() ? f->Text() : ""; }

  OneShotPage* page = nullptr;
  UiWindow* window = nullptr;
};

}}  // namespace

TEST_F(KeyTest, OneCharacterTypesAKeyLongerTextsPaste) {
  Recording* target = Target();
  // With a null payload the key types its caption; "ln" below shows one text and sends another.
  auto* bang = new TextKey(UiRect::Of(10, 110, 25, 123), "!", nullptr, 3000, 0xA000);
  auto* ln = new TextKey(UiRect::Of(30, 110, 50, 123), "ln", "ln(", 3000, 0xA000);
  page->Add(bang, true);
  page->Add(ln, true);
  TapKey(bang);
  ASSERT_EQ(target->got.size(), 1u);
  EXPECT_EQ(target->got[0].type, kUiMsgCommand);
  EXPECT_EQ(target->got[0].data, '!');
  EXPECT_EQ(target->got[0].source, bang);
  target->got.clear();
  TapKey(ln);
  ASSERT_EQ(target->got.size(), 1u);
  EXPECT_EQ(target->got[0].type, kUiMsgPaste);

  // The same reaches a text field, and the clipboard is left as it was.
  UiGetObjectManager()->SetClipboardText("keep");
  // The field takes the focus from the recorder, so the same two keys now edit real text: "ln(" is
  // pasted, then "!" is typed behind it.
  UiStringField* field = Field();
  TapKey(ln);
  TapKey(bang);
  EXPECT_EQ(Text(field), "ln(!");
  MbString clip;
  UiGetObjectManager()->GetClipboardText(&clip);
  EXPECT_STREQ(clip.Text(), "keep");
}

TEST_F(KeyTest, NegativeSignArrivesAsMinusWithItsPayload) {
  Recording* target = Target();
  auto* neg = new TextKey(UiRect::Of(10, 110, 30, 123), "(-)", "\xEE\x32", 3000, 0xA000);
  page->Add(neg, true);
  TapKey(neg);
  ASSERT_EQ(target->got.size(), 1u);
  // The payload is two bytes long, yet it comes as a single command and not as a paste. The data
  // reads 45, the ASCII minus, and the flags travel beside the code, so a reader of the data alone
  // sees a plain minus.
  EXPECT_EQ(target->got[0].type, kUiMsgCommand);
  EXPECT_EQ(target->got[0].data, 45);
  EXPECT_EQ(target->got[0].CommandFlags(), 3);
  EXPECT_EQ(target->got[0].CommandCode(), 45);

  UiStringField* field = Field();
  TapKey(neg);
  EXPECT_EQ(Text(field), "-");
}

TEST_F(KeyTest, WithoutInputTargetRoutedKeysDropTheirInput) {
  auto* key = new TextKey(UiRect::Of(10, 110, 25, 123), "a", nullptr, 3000, 0xA000);
  auto* plain = new KeyButton(UiRect::Of(30, 110, 45, 123), "", 3001, 0xA000);
  auto* grid = new KeyGrid(nullptr, UiPoint{60, 110}, 2, 1, 12, 13, 0x8001);
  // A null layer is set first to check that the grid accepts it and takes real records afterwards.
  grid->SetTemplateLayer(nullptr, 0);
  static const KeyTemplateRecord records[2] = {{'a', 0, 12}, {'b', 0, 13}};
  grid->SetTemplateLayer(records, 0);
  page->Add(key, true);
  page->Add(plain, true);
  page->Add(grid, true);
  UiGetObjectManager()->ForgetObject(UiGetObjectManager()->GetInputTarget());
  ASSERT_EQ(UiGetObjectManager()->GetInputTarget(), nullptr);
  // Empties the queue of anything posted by adding the keys and dropping the target, so the count
  // at the end covers the taps alone.
  UiGetMessageQueue()->ProcessPending();
  // Pen is used here because Tap would process the queue, and a wrongly posted message would be
  // gone before it could be counted.
  Pen(key, kUiMsgPenDown, 12, 112);
  Pen(key, kUiMsgPenUp, 12, 112);
  Pen(plain, kUiMsgPenDown, 32, 112);
  Pen(plain, kUiMsgPenUp, 32, 112);
  Pen(grid, kUiMsgPenDown, 62, 112);
  Pen(grid, kUiMsgPenUp, 62, 112);
  EXPECT_EQ(UiGetMessageQueue()->PendingCount(), 0);
}

TEST_F(KeyTest, SignalsAndCommandsGoToTheInputTarget) {
  Recording* target = Target();
  auto* plain = new KeyButton(UiRect::Of(30, 110, 45, 123), "", 5, 0xA000);
  auto* grid = new KeyGrid(nullptr, UiPoint{60, 110}, 2, 1, 12, 13, 0x8001);
  static const KeyTemplateRecord records[2] = {{'a', 0, 700}, {'b', 0, 701}};
  grid->SetTemplateLayer(records, 0);
  page->Add(plain, true);
  page->Add(grid, true);
  TapKey(plain);
  // Cells are 12 wide from x = 60, so (75 - 60) / 12 = 1 picks the second record.
  Tap(grid, 75, 115);
  ASSERT_EQ(target->got.size(), 2u);
  // A signal's type is 128 + id * 16 + a code, here code 8: id 5 gives 216. The grid follows the
  // same rule with the record's third value as the id: 701 * 16 + 136 = 11352. The data repeats
  // the id.
  EXPECT_EQ(target->got[0].type, 128 + 5 * 16 + 8);
  EXPECT_EQ(target->got[0].data, 5);
  EXPECT_EQ(target->got[1].type, 701 * 16 + 136);
  EXPECT_EQ(target->got[1].data, 701);
}

TEST_F(KeyTest, FramesAndShadowsOnTheScreen) {
  UiScreen& s = *UiGetScreen();
  auto* plain = new KeyButton(UiRect::Of(10, 110, 17, 115), "", 3000, 0xA000);
  auto* notch = new KeyButton(UiRect::Of(20, 110, 27, 115), "", 3000, 0xA000);
  notch->SetKeyFlags(kKeyNotch);
  auto* joined = new KeyButton(UiRect::Of(30, 110, 37, 115), "", 3000, 0xA000);
  joined->SetKeyFlags(kKeyJoined);
  for (KeyButton* k : {plain, notch, joined}) page->Add(k, true);
  // The 8 by 6 key holds a 7 by 5 frame; the last column and the last row are its shadow, which
  // starts one pixel in from the frame's corner.
  EXPECT_EQ(Picture(s, plain->realRect),
            "XXXXXXX.\n"
            "X.....XX\n"
            "X.....XX\n"
            "X.....XX\n"
            "XXXXXXXX\n"
            ".XXXXXXX\n");
  // The notch differs from the plain key in one pixel, the bottom right corner of the shadow.
  EXPECT_EQ(Picture(s, notch->realRect),
            "XXXXXXX.\n"
            "X.....XX\n"
            "X.....XX\n"
            "X.....XX\n"
            "XXXXXXXX\n"
            ".XXXXXX.\n");
  // A joined key has no shadow, so its frame takes the full 8 by 6 and loses just the four corner
  // pixels.
  EXPECT_EQ(Picture(s, joined->realRect),
            ".XXXXXX.\n"
            "X......X\n"
            "X......X\n"
            "X......X\n"
            "X......X\n"
            ".XXXXXX.\n");
  // The pressed look inverts the face inside the frame; the release restores it.
  const std::string before = Picture(s, plain->realRect);
  Pen(plain, kUiMsgPenDown, 12, 112);
  EXPECT_EQ(Picture(s, plain->realRect),
            "XXXXXXX.\n"
            "XXXXXXXX\n"
            "XXXXXXXX\n"
            "XXXXXXXX\n"
            "XXXXXXXX\n"
            ".XXXXXXX\n");
  Pen(plain, kUiMsgPenLeave, 12, 112);
  EXPECT_EQ(Picture(s, plain->realRect), before);
}

TEST_F(KeyTest, NullCaptionIsInertEmptyCaptionIsBlankAndWorks) {
  Recording* target = Target();
  UiScreen& s = *UiGetScreen();
  // Taken before the key is added: an inert key must leave these pixels as they were, without even
  // a frame.
  const std::string background = Picture(s, UiRect::Of(10, 110, 25, 123));
  auto* inert = new KeyButton(UiRect::Of(10, 110, 25, 123), nullptr, 6, 0xA000);
  page->Add(inert, true);
  EXPECT_EQ(Picture(s, inert->realRect), background);
  TapKey(inert);
  EXPECT_TRUE(target->got.empty());
  // The null caption set the inert bit at construction, and a later caption does not clear it. The
  // key works only after SetStyle removes kKeyInert below.
  inert->SetCaption("x");
  TapKey(inert);
  EXPECT_TRUE(target->got.empty());
  inert->SetStyle(inert->style & ~kKeyInert);
  TapKey(inert);
  EXPECT_EQ(target->got.size(), 1u);

  auto* blank = new TextKey(UiRect::Of(30, 110, 45, 123), "", nullptr, 7, 0xA000);
  page->Add(blank, true);
  // A frame and a white face, nothing inside.
  EXPECT_EQ(s.GetPixel(30, 110), 1);
  for (int x = 31; x < 43; ++x)
    for (int y = 111; y < 121; ++y) ASSERT_EQ(s.GetPixel(x, y), 0) << x << "," << y;
  auto* key = new KeyButton(UiRect::Of(50, 110, 65, 123), "", 8, 0xA000);
  page->Add(key, true);
  target->got.clear();
  TapKey(key);
  ASSERT_EQ(target->got.size(), 1u);
  EXPECT_EQ(target->got[0].type, 128 + 8 * 16 + 8);
}

TEST_F(KeyTest, CapsWithoutCapsLayerTypesAndShowsTheOtherCase) {
  UiStringField* field = Field();
  UiScreen& s = *UiGetScreen();
  auto* grid = new KeyGrid(page, UiPoint{10, 110}, 2, 1, 12, 13, 0x8001);
  grid->SetStringLayer("ab", 0);
  grid->SetStringLayer("12", 1);
  page->Add(grid, true);
  // A grid without a page does not follow the page's flags, so it shows its own layer 0. That
  // makes it a fixed picture of "AB" to compare with "ab" under caps.
  auto* reference = new KeyGrid(nullptr, UiPoint{10, 130}, 2, 1, 12, 13, 0x8001);
  reference->SetStringLayer("AB", 0);
  page->Add(reference, true);
  page->capsFlag = 1;
  // Writing a flag does not redraw the keys; Refresh has to run before the picture is taken.
  page->Refresh();
  const std::string shown = Picture(s, grid->realRect);
  EXPECT_EQ(shown, Picture(s, reference->realRect));
  Tap(grid, 12, 115);
  // With shift too, layer 1 with the case swapped: digits stay digits.
  page->shiftFlag = 1;
  // No Refresh follows the change of shiftFlag: the layer is chosen from the flags when the key is
  // tapped. (30 - 10) / 12 = 1 picks "2" from layer 1.
  Tap(grid, 30, 115);
  EXPECT_EQ(Text(field), "A2");
  EXPECT_EQ(page->shiftFlag, 0);  // the one-shot shift ends with the key
  EXPECT_EQ(page->capsFlag, 1);
  // A caps layer, when there is one, wins.
  grid->SetStringLayer("xy", 2);
  Tap(grid, 12, 115);
  EXPECT_EQ(Text(field), "A2x");
}

TEST_F(KeyTest, GapBelongsToTheKeyOnItsRight) {
  UiStringField* field = Field();
  UiScreen& s = *UiGetScreen();
  auto* grid = new KeyGrid(nullptr, UiPoint{10, 110}, 3, 1, 12, 13, 0x8001);
  grid->SetStringLayer("a\tb", 0);
  page->Add(grid, true);
  // The cells start at x = 10, 22 and 34, so 28 falls on the tab in the middle and types "b".
  Tap(grid, 28, 115);  // the gap cell
  Tap(grid, 2, 105);   // outside, clamped into the first cell
  Tap(grid, 99, 200);  // outside, clamped into the last cell
  EXPECT_EQ(Text(field), "bab");
  // The second letter is drawn two cells wide: as a one-cell grid of double width.
  auto* reference = new KeyGrid(nullptr, UiPoint{22, 140}, 1, 1, 24, 13, 0x8001);
  reference->SetStringLayer("b", 0);
  page->Add(reference, true);
  // The comparison starts at column 23 because column 22 is the border shared with the "a" cell,
  // which the reference grid lacks.
  EXPECT_EQ(Picture(s, UiRect::Of(23, 110, 46, 123)), Picture(s, UiRect::Of(23, 140, 46, 153)));
}

TEST_F(KeyTest, ShiftAndCapsKeysLatchAndShiftedKeysFollowThePage) {
  UiStringField* field = Field();
  UiScreen& s = *UiGetScreen();
  auto* shift = new ShiftKey(page, UiRect::Of(10, 110, 25, 123), 3000, 0xA000);
  auto* caps = new CapsKey(page, UiRect::Of(30, 110, 45, 123), 3000, 0xA000);
  auto* key = new ShiftableTextKey(page, UiRect::Of(50, 110, 65, 123), "1", "!", 3000, 0xA000);
  // The casts give the braced list one element type; three different pointer types would not
  // compile.
  for (KeyButton* k : {static_cast<KeyButton*>(shift), static_cast<KeyButton*>(caps), static_cast<KeyButton*>(key)})
    page->Add(k, true);
  const std::string idle = Picture(s, shift->realRect);
  TapKey(shift);
  EXPECT_EQ(page->shiftFlag, 1);
  EXPECT_TRUE(shift->IsLatched());
  EXPECT_NE(Picture(s, shift->realRect), idle);
  EXPECT_STREQ(key->GetCaption(), "!");
  // Using the key types "!" and ends the one-shot shift through the page, which also redraws the
  // shift key unlatched. The next tap therefore types "1".
  TapKey(key);
  EXPECT_EQ(page->shiftFlag, 0);
  EXPECT_EQ(Picture(s, shift->realRect), idle);
  TapKey(key);
  TapKey(caps);
  TapKey(caps);
  EXPECT_EQ(page->capsFlag, 0);
  EXPECT_EQ(Text(field), "!1");
}

TEST_F(KeyTest, GroupsShowHideAndFollowTheirPage) {
  auto* group = new KeyGroup(page);
  auto* a = new KeyButton(UiRect::Of(10, 110, 25, 123), "a", 3000, 0xA000);
  auto* b = new KeyButton(UiRect::Of(30, 110, 45, 123), "b", 3000, 0xA000);
  group->Append(a);
  group->Append(b);
  // Append only records the key; it gets its parent when the group is shown and loses it again
  // when hidden.
  EXPECT_EQ(a->parent, nullptr);
  group->Show(false, true);
  EXPECT_EQ(a->parent, page);
  EXPECT_TRUE(b->status & kUiVisible);
  group->MoveHidden(5, 5);  // shown: stays
  EXPECT_EQ(a->realRect.left, 10);
  group->Hide(true);
  EXPECT_EQ(b->parent, nullptr);
  group->MoveHidden(5, 5);
  // Only the second of the two moves took effect: 10 + 5 = 15, not 20.
  EXPECT_EQ(a->realRect.left, 15);
  delete group;  // hidden members belong to the group (ASan sees a leak otherwise)

  auto* shown = new KeyGroup(page);
  auto* c = new KeyButton(UiRect::Of(50, 110, 65, 123), "c", 3000, 0xA000);
  shown->Append(c);
  shown->Show(true, true);
  delete shown;  // the page keeps and deletes its child
  // Reading c is valid only because deleting a shown group leaves its members to the page.
  EXPECT_EQ(c->parent, page);
}

TEST_F(KeyTest, SwapCaseTurnsLettersEitherWay) {
  EXPECT_EQ(KeySwapCase('a'), 'A');
  EXPECT_EQ(KeySwapCase('A'), 'a');
  EXPECT_EQ(KeySwapCase('1'), '1');
  EXPECT_EQ(KeySwapCase(0xED67), 0xEC67);  // small alpha to capital
  EXPECT_EQ(KeySwapCase(0xEC67), 0xED67);
}

TEST_F(KeyTest, RandomPenInputOverAGridEndsDefined) {
  UiStringField* field = Field();
  auto* grid = new KeyGrid(page, UiPoint{5, 110}, 5, 2, 12, 13, 0x8001);
  grid->SetStringLayer("a\t\tb\t\tc\td\te", 0);
  grid->SetStringLayer("ABCDEFGHIJ", 1);
  page->Add(grid, true);
  // The fixed seed makes each run send the same sequence, so a failure can be repeated.
  std::mt19937 rng(7);
  const uint16_t kinds[] = {kUiMsgPenDown, kUiMsgPenMove, kUiMsgPenUp, kUiMsgPenLeave, 12, 13};
  for (int i = 0; i < 3000; ++i) {
    // x runs from -20 to 99 and y from 90 to 169, while the grid's cells cover about 60 by 26
    // pixels from (5, 110), so many points lie outside and test the clamping.
    const int x = int(rng() % 120) - 20, y = int(rng() % 80) + 90;
    Pen(grid, kinds[rng() % 6], x, y);
    // The flags flip between pen messages, so a press can begin on one layer and end on another.
    if (rng() % 7 == 0) page->shiftFlag ^= 1;
    if (rng() % 11 == 0) page->capsFlag ^= 1;
    const int h = grid->Highlighted();
    // -1 means no cell is highlighted; otherwise the index lies in 0 to 9 for the 5 by 2 cells.
    ASSERT_GE(h, -1);
    ASSERT_LT(h, 10);
    UiGetMessageQueue()->ProcessPending();
  }
  // Lower case up to "j" is allowed because shift and caps together swap the case of layer 1.
  for (char c : Text(field)) EXPECT_NE(std::string("abcdeABCDEFGHIJabcdefghij").find(c), std::string::npos) << c;
}
