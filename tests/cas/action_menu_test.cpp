// The Action menu: a chosen command's name goes into the focused math edit
// control with what the command needs after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "cas/applayer/action_menu.h"
#include "cas/core/cas_settings.h"
#include "math2d/edit/math_edit_control.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"

namespace {
// Sends menu messages to a real math edit control and reads back the text they insert, then walks
// the menu tables themselves to compare their commands. SetUp gives each test a top-level host
// with one focused edit control. A message number is derived from a table's command number, and
// inserted text stays in the control, so a test clears the field before it expects a second
// insertion alone.
inline namespace TLX_UNITY_ID {

class ActionMenuTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    host = new UiObject(UiRect::Of(0, 0, 159, 119), 0, 0);
    host->type = 150;
    host->status |= kUiTopLevel;
    UiGetObjectManager()->Add(host, true);
    control = new MathEditControl(UiRect::Of(4, 10, 150, 40), false, 5, false, 0, -1, -1);
    host->Add(control, true);
    UiSetFocus(control);
    // Whatever adding and focusing the control has queued is handled now, before the test acts.
    UiGetMessageQueue()->ProcessPending();
  }
  std::string Text() {
    MbString out;
    control->GetText(&out, false);
    return out.Text();
  }
  // Messages are 16 apart, so command 426 is message 6952. Command 300 gives 4936 and command 478
  // gives 7784, the ends of the accepted range.
  static uint16_t MessageOf(int command) { return static_cast<uint16_t>(command * 16 + 136); }

  UiObject* host = nullptr;
  MathEditControl* control = nullptr;
};

// Every command entry of a table and its submenus, by message.
void Collect(const ActionMenuEntry* table, std::multiset<uint16_t>* messages, int* commands, int depth = 0) {
  // The limit stops a submenu that leads back to itself from recursing without end.
  ASSERT_LT(depth, 4);
  // The table ends at an entry with both command and flags 0; an entry with just one of them 0
  // does not stop the walk.
  for (const ActionMenuEntry* e = table; e->command != 0 || e->flags != 0; ++e) {
    if (e->submenu) Collect(e->submenu, messages, commands, depth + 1);
    if (e->text) {
      messages->insert(static_cast<uint16_t>(e->command * 16 + 136));
      ++*commands;
      EXPECT_GE(e->command, 301) << e->text;
      EXPECT_LE(e->command, 477) << e->text;
    }
  }
}

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(ActionMenuTest, EachKindOfCommandInsertsItsNameWithWhatFollows) {
  struct Case {
    uint16_t message;
    const char* inserted;
  };
  // The plain numbers are messages too: 6920 is command 424, 5480 is 334 and 6552 is 401.
  const Case cases[] = {
      {6920, "Define "},       {5480, "diff("},     {6552, " and "},
      {MessageOf(400), " or "}, {MessageOf(426), "DelVar "}, {MessageOf(425), "DispStat"},
      {MessageOf(413), "Clear_a_z "},
  };
  for (const Case& c : cases) {
    control->ClearField();
    EXPECT_EQ(CasActionMenuCommand(control, c.message), 1) << c.inserted;
    EXPECT_EQ(Text(), c.inserted) << c.message;
  }
}

TEST_F(ActionMenuTest, TheSumEntryInsertsTheSummationSignAndTheProductEntryTheProductSign) {
  // Found by their place in the Calculation submenu: after rangeAppoint.
  const ActionMenuEntry* calculation = nullptr;
  for (const ActionMenuEntry* e = ActionMenuFullTable(); e->command != 0 || e->flags != 0; ++e)
    if (e->title == 1246) calculation = e->submenu;
  ASSERT_NE(calculation, nullptr);
  const ActionMenuEntry* e = calculation;
  while (e->text && std::strcmp(e->text, "rangeAppoint") != 0) ++e;
  // The search stops at the first entry without a text, so a null here means that the name was not
  // found and the two entries after it must not be read.
  ASSERT_NE(e->text, nullptr);
  const ActionMenuEntry& sum = e[1];
  const ActionMenuEntry& product = e[2];
  control->ClearField();
  ASSERT_EQ(CasActionMenuCommand(control, MessageOf(sum.command)), 1);
  // The sign is one character of two bytes, hence the comparison of the first two bytes.
  EXPECT_EQ(Text().substr(0, 2), "\xEE\x51");
  EXPECT_EQ(Text().substr(Text().size() - 1), "(");
  control->ClearField();
  ASSERT_EQ(CasActionMenuCommand(control, MessageOf(product.command)), 1);
  EXPECT_EQ(Text().substr(0, 2), "\xEE\x52");
}

TEST_F(ActionMenuTest, MessagesWithoutAnEntryOrOutsideTheMenuInsertNothing) {
  // Command 300 is inside the range and no entry has it.
  EXPECT_EQ(CasActionMenuCommand(control, MessageOf(300)), 1);
  EXPECT_EQ(CasActionMenuCommand(control, MessageOf(478)), 1);
  EXPECT_EQ(Text(), "");
  auto* other = new UiObject(UiRect::Of(0, 50, 50, 60), 0, 0);
  host->Add(other, false);
  EXPECT_EQ(CasActionMenuCommand(other, 6920), 1);
  EXPECT_EQ(CasActionMenuCommand(nullptr, 6920), 1);
  EXPECT_EQ(CasActionMenuCommand(control, 38552), 0);
  // 4935 and 7785 are one below and one above the range.
  EXPECT_EQ(CasActionMenuCommand(control, 4935), 0);
  EXPECT_EQ(CasActionMenuCommand(control, 7785), 0);
  EXPECT_EQ(Text(), "");
  // The result control's type byte takes insertions too.
  control->type = 'Y';
  EXPECT_EQ(CasActionMenuCommand(control, 5480), 1);
  EXPECT_EQ(Text(), "diff(");
}

TEST_F(ActionMenuTest, TheReducedTablesAreChosenByTheSymbolicBlock) {
  std::multiset<uint16_t> full, block, reduced;
  int fullCount = 0, blockCount = 0, reducedCount = 0;
  Collect(ActionMenuFullTable(), &full, &fullCount);
  Collect(ActionMenuBlockTable(), &block, &blockCount);
  Collect(ActionMenuReducedTable(), &reduced, &reducedCount);
  EXPECT_GT(fullCount, blockCount);
  EXPECT_GT(blockCount, reducedCount);
  // Everything in the block table must also be in the full one; for the reduced table just the
  // count is compared.
  for (uint16_t m : block) EXPECT_TRUE(full.count(m)) << m;
  // Without normal (kept out of the block table) a message inserts nothing.
  CasSetSymbolicBlock(reinterpret_cast<const void*>(uintptr_t{1}));
  EXPECT_EQ(CasActionMenuCommand(control, 5480), 1);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(CasActionMenuCommand(control, 6920), 1);
  EXPECT_EQ(Text(), "Define ");
  // The block is a global setting and would change the table for later tests. The checks above are
  // not fatal, so this line is reached even when they fail.
  CasSetSymbolicBlock(nullptr);
}
