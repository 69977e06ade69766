// Input controls: the records made of pen, key and signal messages, their
// dispatch, the mode objects of a mode input control, and the character tests.
#include <gtest/gtest.h>

#include <vector>

#include "screen_test_util.h"
#include "ui/input_control.h"

namespace {
inline namespace TLX_UNITY_ID {

// Keeps every record it is handed.
class RecordingInput : public InputControl {
 public:
  RecordingInput() : InputControl(UiRect::Of(10, 20, 60, 50), kUiFrameThin) {}
  int OnCommand(const InputRecord& r) override { return Keep(r); }
  void OnInputPenDown(const InputRecord& r) override { Keep(r); }
  void OnInputPenUp(const InputRecord& r) override { Keep(r); }
  void OnInputPenMove(const InputRecord& r) override { Keep(r); }
  int OnChar(const InputRecord& r) override { return Keep(r); }
  int OnKey(const InputRecord& r) override { return Keep(r); }
  // The result 1 tells the caller that the record was taken; the pen handlers have no result and
  // drop it.
  int Keep(const InputRecord& r) {
    seen.push_back(r);
    return 1;
  }
  std::vector<InputRecord> seen;
};

UiMessage Key(uint16_t code, uint16_t flags = 0) {
  UiMessage m;
  m.type = kUiMsgCommand;
  m.SetCommandFlags(flags, code);
  return m;
}

// Counting in the destructor shows who deletes a mode and when, without touching an object that is
// already gone. It is global, so a test resets it first.
int g_modes_deleted = 0;

class CountingMode : public InputMode {
 public:
  explicit CountingMode(int16_t kind) : kind_(kind) {}
  ~CountingMode() override { ++g_modes_deleted; }
  int16_t Kind() const override { return kind_; }
  int OnChar(const InputRecord& r) override {
    chars.push_back(r.code);
    return 1;
  }
  // A clone keeps the kind but starts with no characters.
  InputMode* Clone() const override { return new CountingMode(kind_); }
  std::vector<int> chars;

 private:
  int16_t kind_;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(InputCharTest, InsertableCharactersAndTwoByteKeys) {
  struct Case {
    int code;
    bool insertable, twoByte;
  };
  // The cases sit on both sides of each limit: 32 to 126 for one byte, EC00 to EEFF for two.
  // Cursor key codes such as 608 lie between the ranges and must not be inserted.
  const Case cases[] = {{31, false, false},     {32, true, false},      {126, true, false},
                        {127, false, false},    {13, false, false},     {0xEBFF, false, false},
                        {0xEC00, true, true},   {0xEEFF, true, true},   {0xEF00, false, false},
                        {-1, false, false},     {608, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(MbIsInsertableChar(c.code), c.insertable) << c.code;
    EXPECT_EQ(MbIsTwoByteKey(c.code), c.twoByte) << c.code;
  }
}

TEST(InputControlTest, KeysBecomeKeyOrCharacterRecordsWithTheirModifierWord) {
  RecordingInput control;
  struct Case {
    uint16_t code;
    int kind;
  };
  // Backspace and the codes from 256 up give key records, the other codes here character records.
  // So 255 is a character and 256 a key, while a two-byte character such as EC41 arrives as a key.
  const Case cases[] = {{8, kInputKey},    {600, kInputKey}, {606, kInputKey},  {609, kInputKey},
                        {256, kInputKey},  {0xEC41, kInputKey}, {0xFFFF, kInputKey}, {'a', kInputChar},
                        {13, kInputChar},  {27, kInputChar}, {255, kInputChar}, {610, kInputKey}};
  for (const Case& c : cases) {
    control.seen.clear();
    UiMessage m = Key(c.code, 1);
    control.Message(m);
    ASSERT_EQ(control.seen.size(), 1u) << c.code;
    EXPECT_EQ(control.seen[0].kind, c.kind) << c.code;
    EXPECT_EQ(control.seen[0].code, c.code);
    EXPECT_TRUE(control.seen[0].Shifted());
    // The upper half of the modifier word repeats the key code.
    EXPECT_EQ(control.seen[0].modifiers >> 16, c.code);
  }
}

TEST(InputControlTest, PenPointsArriveInClientCoordinatesAndSignalEightAsACommand) {
  RecordingInput control;
  const uint16_t pens[] = {kUiMsgPenDown, kUiMsgPenMove, kUiMsgPenUp};
  const int kinds[] = {kInputPenDown, kInputPenMove, kInputPenUp};
  for (int i = 0; i < 3; ++i) {
    UiMessage m;
    m.type = pens[i];
    m.SetPoint(UiPoint{15, 30});
    control.Message(m);
    // The list is not cleared between rounds, so a size of i + 1 also shows that each message made
    // exactly one record.
    ASSERT_EQ(control.seen.size(), size_t(i + 1));
    EXPECT_EQ(control.seen[i].kind, kinds[i]);
    // The client rectangle starts one pixel inside the thin frame.
    EXPECT_EQ(control.seen[i].point, (UiPoint{4, 9}));
  }
  control.seen.clear();
  UiMessage signal;
  // The type is 128 + sender * 16 + signal, here 184. The record's code is the sender, 3, and not
  // the signal.
  signal.type = 128 + 3 * 16 + 8;
  control.Message(signal);
  ASSERT_EQ(control.seen.size(), 1u);
  EXPECT_EQ(control.seen[0].kind, kInputSignal);
  EXPECT_EQ(control.seen[0].code, 3);
  control.seen.clear();
  signal.type = 128 + 3 * 16 + 5;  // another signal is not a command
  control.Message(signal);
  EXPECT_TRUE(control.seen.empty());
}

TEST(ModeInputControlTest, ModesAreOwnedReplacedAndCommittedAtTheNextInput) {
  g_modes_deleted = 0;
  {
    // The control lives in an inner block so that the count after it includes the modes deleted by
    // its destructor.
    ModeInputControl control(UiRect::Of(0, 0, 40, 20), 0);
    EXPECT_EQ(control.inputFlag, 1);
    EXPECT_EQ(control.inputState, 0);
    UiMessage a = Key('a');
    EXPECT_EQ(control.DispatchInput(InputKeyRecord(a)), 0);  // no mode: nothing takes it

    auto* first = new CountingMode(1);
    // The control owns the mode from here on and makes itself its target.
    control.SetMode(first);
    EXPECT_EQ(first->Target(), &control);
    EXPECT_EQ(control.DispatchInput(InputKeyRecord(a)), 1);
    EXPECT_EQ(first->chars, std::vector<int>{'a'});

    control.SetPendingMode(new CountingMode(2));
    // Mode 2 is deleted at once without having been active; the first mode stays current until
    // input arrives.
    control.SetPendingMode(new CountingMode(3));  // replaces the pending one
    EXPECT_EQ(g_modes_deleted, 1);
    EXPECT_EQ(control.Mode(), first);
    UiMessage b = Key('b');
    // The switch comes before the dispatch, so 'b' goes to mode 3. The first mode is deleted by
    // it, and its pointer must not be used after this line.
    control.Message(b);  // the pending mode takes over first
    EXPECT_EQ(g_modes_deleted, 2);
    ASSERT_EQ(control.Mode()->Kind(), 3);
    EXPECT_EQ(static_cast<CountingMode*>(control.Mode())->chars, std::vector<int>{'b'});

    // SetMode drops a pending mode as well.
    control.SetPendingMode(new CountingMode(4));
    // Both the current mode 3 and the pending mode 4 are deleted, which takes the count from 2 to
    // 4. Mode 5 follows when the control is destroyed.
    control.SetMode(new CountingMode(5));
    EXPECT_EQ(g_modes_deleted, 4);
    EXPECT_EQ(control.PendingMode(), nullptr);
  }
  EXPECT_EQ(g_modes_deleted, 5);
}

TEST_F(ScreenTest, InvertBoxInvertsTheBoxInClientCoordinates) {
  RecordingInput control;
  control.status |= kUiVisible;
  root.Add(&control, false);
  // The viewports are rebuilt after the control has been added and made visible, so that they take
  // it into account.
  screen.RebuildViewports(&root);
  const UiRect box = UiRect::Of(2, 3, 4, 4);
  control.InvertBox(box, false);
  // With the client origin at (11, 21) the box covers x 13 to 15 and y 24 to 25. The picture is
  // one pixel larger on each side, to catch a box that is too big or displaced.
  EXPECT_EQ(Picture(screen, UiRect::Of(12, 23, 16, 26)), ".....\n"
                                                          ".XXX.\n"
                                                          ".XXX.\n"
                                                          ".....\n");
  // Inverting the same box twice cancels out, so no pixel may remain set.
  Draw([&] { control.InvertBox(box, true); });
  EXPECT_EQ(CountSet(screen), 0);
  // The control is a local object and has to leave the tree before it is destroyed.
  root.Remove(&control, false);
}
