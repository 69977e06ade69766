// The distribution commands' argument dialog: its rows and help texts from the statistics
// table (through a double of the statistics application's answer), the initial texts, the
// tail list of invNormCDf, the help line that follows the focus, and the command text the
// dispatcher puts into the history's input line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/main/command_dialog.h"
#include "apps/main/history_window.h"
#include "apps/main/interactive_menu.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_engine_services.h"
#include "program/prg_stat_table.h"
#include "storage/messages.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message.h"
#include "ui/ui_string_field.h"
#include "ui/ui_text_view.h"

namespace { inline namespace TLX_UNITY_ID {

// What the statistics application answers: the n-th argument shown in the dialogs (those of
// every data kind or the summary values) of the command's row in the statistical table.
const char* TableArgText(uint16_t command, int n, bool help) {
  // The subtraction is done in int, so a command below 620 gives a negative row and is refused
  // instead of wrapping round to a large one. Command 637 reads row 17.
  const int row = command - 620;
  if (row < 0 || row >= kStatCommandCount || n < 0) return nullptr;
  const StatCommandEntry& e = PrgStatCommandTable()[static_cast<size_t>(row)];
  // Counts only the arguments that pass the group test below, so n is a place among the rows
  // shown, not an index into e.inputs.
  int seen = 0;
  for (int i = 0; i < e.inputCount; ++i) {
    const StatArgDescriptor& d = e.inputs[i];
    if (d.group != 0 && d.group != 2) continue;
    // The count goes up on a mismatch too. For n = 1 the first shown argument moves seen from 0 to
    // 1 and is passed over, and the second one matches.
    if (seen++ != n) continue;
    if (help) return MsgGetText(d.helpMessage);
    // A labelMessage of zero means the label is the literal text held in the table.
    return d.labelMessage ? MsgGetText(d.labelMessage) : d.labelText;
  }
  // Reached when n lies past the last shown argument; null is how the end of the rows is told.
  return nullptr;
}

// A missing field and an empty one both read as "", so a test that cares about the difference has
// to check the pointer itself.
std::string TextOf(const UiStringField* f) { return f && f->Text() ? f->Text() : ""; }

// The labels the dialog shows, top to bottom.
std::vector<std::string> Labels(const DistributionDialog& d) {
  std::vector<std::pair<int, std::string>> found;
  for (UiObject* c = d.firstChild; c; c = c->next) {
    auto* label = dynamic_cast<UiTextButton*>(c);
    // Labels are told from the other text buttons by id 0 and by standing exactly at the client
    // area's left edge. A label moved or given an id would drop out of the result.
    if (label && label->id == 0 && label->realRect.left == d.clientRect.left)
      found.emplace_back(label->realRect.top, label->Text() ? label->Text() : "");
  }
  // The child list need not run from top to bottom, so the pairs are ordered by their top edge
  // first.
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

// Packs a command number into the message type the dispatcher takes: 637 gives 637 * 16 + 136 =
// 10328. The result fits 16 bits up to command 4087.
constexpr uint16_t CommandType(uint16_t c) { return static_cast<uint16_t>(c * 16 + 136); }

// The runner hook takes a plain function, which cannot carry captures, so each test's behaviour
// sits in the static act. It answers in place of a user: 1002 accepts the dialog, 1003 cancels it,
// and 1003 is also the answer while act is empty.
struct DistRunner {
  static inline std::function<int(UiObject*)> act;
  static int Run(UiObject* dialog) { return act ? act(dialog) : 1003; }
};

class DistributionDialogTest : public AppDriverTest {
 protected:
  void SetUp() override {
    AppDriverTest::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function only, so the failure has
    // to be looked for here before going on.
    if (HasFatalFailure()) return;
    previousHook = SetStaDistArgTextHook(TableArgText);
  }
  void TearDown() override {
    SetStaDistArgTextHook(previousHook);
    AppDriverTest::TearDown();
  }
  StaDistArgTextHook previousHook = nullptr;
};

TEST_F(DistributionDialogTest, NormPDfStartsFromTheSelectionAndTheDefaults) {
  DistributionDialog d("normPDf", "1.5", 637);
  EXPECT_EQ(Labels(d), (std::vector<std::string>{"x", "\xED\x78", "\xED\x72"}));
  EXPECT_EQ(TextOf(d.Field(810)), "1.5");
  EXPECT_EQ(TextOf(d.Field(800)), "1");
  EXPECT_EQ(TextOf(d.Field(801)), "0");
  EXPECT_EQ(d.Field(802), nullptr);
  // The argument text ends with the closing parenthesis but has no opening one; that one comes
  // with the command's name.
  EXPECT_EQ(d.BuildArgumentText(nullptr), "1.5,1,0)");
  // FieldCount stays 1 although three rows are filled here, so rows are counted through
  // ShownFields.
  EXPECT_EQ(d.FieldCount(), 1);
  EXPECT_EQ(d.TailList(), nullptr);
  EXPECT_EQ(d.HelpText(), MsgGetText(1895));
}

TEST_F(DistributionDialogTest, NormCDfLeavesUpperEmptyAndDropsItWhenLeftSo) {
  DistributionDialog d("normCDf", "a", 638);
  EXPECT_EQ(Labels(d), (std::vector<std::string>{"Lower", "Upper", "\xED\x78", "\xED\x72"}));
  const std::vector<UiStringField*> shown = d.ShownFields();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(TextOf(shown[0]), "a");
  EXPECT_EQ(TextOf(shown[1]), "");
  EXPECT_EQ(TextOf(shown[2]), "1");
  EXPECT_EQ(TextOf(shown[3]), "0");
  // The empty Upper goes together with its comma: "a,1,0)", not "a,,1,0)".
  EXPECT_EQ(d.BuildArgumentText(nullptr), "a,1,0)");
  // The rows every 14 pixels from 5, the fields in row order in the child list.
  EXPECT_EQ(shown[0]->id, 810);
  // The first row has id 810 and the rows after it count up from 800, so the fourth row is 802.
  EXPECT_EQ(shown[3]->id, 802);
  EXPECT_EQ(shown[1]->realRect.top - shown[0]->realRect.top, 14);
}

TEST_F(DistributionDialogTest, DefaultTextsByCommandAndField) {
  struct Case {
    uint16_t command;
    int j;
    // Row 0 takes the selected text. The defaults "1" and "0" stand in rows 1 and 2 for 637 but
    // one row lower for 638, where Upper takes row 1 and starts empty.
    const char* want;
  } cases[] = {{637, 0, "s"}, {637, 1, "1"}, {637, 2, "0"}, {637, 3, ""}, {638, 1, ""}, {638, 2, "1"},
               {638, 3, "0"}, {639, 1, "1"}, {639, 2, "0"}, {640, 1, ""}, {673, 0, "s"}, {674, 2, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(DistributionDialog::DefaultText(c.command, c.j, "s"), c.want) << c.command << " " << c.j;
}

TEST_F(DistributionDialogTest, HypergeoCDfFillsAllFivePositionsAboveTheHelpBox) {
  DistributionDialog d("hypergeoCDf", "", 674);
  const std::vector<UiStringField*> shown = d.ShownFields();
  ASSERT_EQ(shown.size(), 5u);
  const uint16_t ids[] = {810, 800, 801, 802, 803};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(shown[i]->id, ids[i]);
  // The fifth row starts at 5 + 4 * 14 = 61.
  EXPECT_EQ(shown[4]->realRect.top - d.clientRect.top, 61);
  ASSERT_NE(d.HelpBox(), nullptr);
  EXPECT_GT(d.HelpBox()->realRect.top, shown[4]->realRect.top + 11);
  EXPECT_EQ(Labels(d), (std::vector<std::string>{"Lower", "Upper", "n", "M", "N"}));
}

TEST_F(DistributionDialogTest, InvNormCDfHasTheTailListAndItsPrefix) {
  DistributionDialog d("invNormCDf", "p", 639);
  ASSERT_NE(d.TailList(), nullptr);
  EXPECT_EQ(d.TailList()->id, 820);
  EXPECT_EQ(Labels(d).front(), MsgGetText(1953));
  ASSERT_EQ(d.TailList()->ItemCount(), 3);
  const char* shown[] = {"Left", "Center", "Right"};
  for (int i = 0; i < 3; ++i) {
    auto* item = dynamic_cast<UiTextButton*>(d.TailList()->ItemAt(i));
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->Text(), shown[i]);
  }
  const std::vector<UiStringField*> fields = d.ShownFields();
  ASSERT_EQ(fields.size(), 3u);
  // The list takes the place of one row, so the first field moves from 5 to 5 + 14 = 19.
  EXPECT_EQ(fields[0]->realRect.top - d.clientRect.top, 19) << "the rows start below the tail list";
  EXPECT_EQ(TextOf(fields[0]), "p");
  const char* letters[] = {"\"L\",", "\"C\",", "\"R\","};
  for (int i = 0; i < 3; ++i) {
    d.TailList()->SelectIndex(i);
    EXPECT_EQ(d.TailPrefix("p,1,0)"), std::string(letters[i]) + "p,1,0)");
  }
  // With no entry chosen the arguments are kept rather than lost.
  d.TailList()->SelectIndex(-1);
  EXPECT_EQ(d.TailPrefix("p,1,0)"), "p,1,0)");
}

TEST_F(DistributionDialogTest, TheHelpLineFollowsTheFocus) {
  ObjectManager* manager = UiGetObjectManager();
  {
    // The dialog is made with new and handed to the object manager because focus is tested through
    // the manager's input target. Destroy followed by ProcessPending clears what is still queued
    // before the next dialog is added.
    auto* d = new DistributionDialog("normCDf", "", 638);
    manager->AddTopLevel(d, true);
    UiSetFocus(d->Field(810));
    ASSERT_EQ(manager->CurrentInputTarget(), d->Field(810));
    EXPECT_EQ(d->HelpText(), MsgGetText(1913));
    UiSetFocus(d->Field(800));
    ASSERT_EQ(manager->CurrentInputTarget(), d->Field(800));
    EXPECT_EQ(d->HelpText(), MsgGetText(1955));
    UiSetFocus(d->Field(802));
    EXPECT_EQ(d->HelpText(), MsgGetText(1914));
    d->Destroy(d);
    UiGetMessageQueue()->ProcessPending();
  }
  {
    auto* d = new DistributionDialog("invNormCDf", "", 639);
    manager->AddTopLevel(d, true);
    UiSetFocus(d->Field(800));
    // Help belongs to the command as well as the field: id 800 showed message 1955 for command 638
    // and shows 1946 here.
    EXPECT_EQ(d->HelpText(), MsgGetText(1946));
    UiSetFocus(d->Field(810));
    EXPECT_EQ(d->HelpText(), MsgGetText(1933));
    UiSetFocus(d->TailList());
    // The list may not become the input target through UiSetFocus, so this check is conditional;
    // the message sent below tests the list's help in either case.
    if (manager->CurrentInputTarget() == d->TailList()) {
      EXPECT_EQ(d->HelpText(), MsgGetText(1934));
    }
    // The toolkit's own path: the message names the control that takes the focus.
    UiMessage m;
    m.type = kUiMsgFocusMovesHere;
    m.target = d->TailList();
    d->Message(m);
    EXPECT_EQ(d->HelpText(), MsgGetText(1934));
    d->Destroy(d);
    UiGetMessageQueue()->ProcessPending();
  }
}

TEST_F(DistributionDialogTest, WithoutTheStatisticsAnswerThereAreNoRows) {
  // The hook must be gone before the dialog is constructed, since the constructor builds its rows
  // from the hook's answers.
  SetStaDistArgTextHook(nullptr);
  DistributionDialog d("normPDf", "1.5", 637);
  EXPECT_TRUE(d.ShownFields().empty());
  EXPECT_EQ(d.HelpText(), "");
  SetStaDistArgTextHook(TableArgText);
  // Only the distribution commands ask the statistics application.
  EXPECT_EQ(StaDistArgText(636, 0, false), nullptr);
  // 636 and 658 lie just outside the run 637 to 657. The double tests only the table's bounds, so
  // it is put back first to give the queries something to ask.
  EXPECT_EQ(StaDistArgText(658, 0, false), nullptr);
  EXPECT_EQ(StaDistArgText(637, -1, false), nullptr);
  EXPECT_EQ(StaDistArgText(637, 3, false), nullptr);
  EXPECT_STREQ(StaDistArgText(637, 0, false), "x");
}

class DistributionDispatchTest : public DistributionDialogTest {
 protected:
  void SetUp() override {
    // The base installs the argument hook first, so it is in place before any dispatch builds a
    // dialog.
    DistributionDialogTest::SetUp();
    std::string failure;
    ASSERT_TRUE(driver.Run("open", "open\t203\n", &failure)) << failure;
    window = dynamic_cast<HistoryWindow*>(driver.Frame()->FindWindowByNumber(203));
    ASSERT_NE(window, nullptr);
    DistRunner::act = nullptr;
    previousRunner = InteractiveSetDialogRunner(DistRunner::Run);
  }
  void TearDown() override {
    InteractiveSetDialogRunner(previousRunner);
    DistRunner::act = nullptr;
    DistributionDialogTest::TearDown();
  }
  MathEditControl* Line() const { return HistoryWindow::FieldOf(window->Lines()[0]); }
  // Puts the text into the first history line and gives it the focus. The selection is made last,
  // on the final text, because the dispatcher hands the selected text to the dialog as its first
  // argument.
  void SetLine(const char* text, bool selectAll) {
    Line()->SetText(MbString(text), true);
    window->SetCurrentLine(window->Lines()[0]);
    UiSetFocus(Line());
    if (selectAll) Line()->SelectAll();
  }
  // The line as the engine shows a command text put into it.
  static std::string Shown(const char* text) {
    // The expected command goes through the engine as well, so both sides are compared in its
    // linear form and differences of notation do not count.
    const NodeRef built = MathEngine().CasEvaluateToMathNode(MbString(text), false, false, true, nullptr, nullptr);
    // A refused text gives a null node, which must not be dereferenced; the marker makes the
    // comparison fail readably.
    if (!built.Raw()) return "<refused>";
    return built->ToLinearText(nullptr).Text();
  }
  HistoryWindow* window = nullptr;
  InteractiveDialogRunner previousRunner = nullptr;
};

TEST_F(DistributionDispatchTest, NormPDfWithASelectionBuildsItsCommand) {
  SetLine("1.5", true);
  // Only the distribution dialog is accepted. If another dialog came up it would be cancelled, and
  // the comparison of the line would fail.
  DistRunner::act = [](UiObject* o) { return dynamic_cast<DistributionDialog*>(o) ? 1002 : 1003; };
  EXPECT_EQ(InteractiveCommandDispatch(Line(), CommandType(637)), 1);
  EXPECT_EQ(HistoryWindow::LineText(window->Lines()[0]), Shown("normPDf(1.5,1,0)"));
}

TEST_F(DistributionDispatchTest, InvNormCDfPutsTheTailInFront) {
  SetLine("", false);
  DistRunner::act = [](UiObject* o) {
    auto* d = dynamic_cast<DistributionDialog*>(o);
    if (!d || !d->TailList()) return 1003;
    // Entry 1 is Center, so "C" with its quotes comes first inside the parentheses, ahead of the
    // three field texts.
    d->TailList()->SelectIndex(1);
    d->Field(810)->SetText("p");
    d->Field(800)->SetText("s");
    d->Field(801)->SetText("m");
    return 1002;
  };
  EXPECT_EQ(InteractiveCommandDispatch(Line(), CommandType(639)), 1);
  EXPECT_EQ(HistoryWindow::LineText(window->Lines()[0]), Shown("invNormCDf(\"C\",p,s,m)"));
}

TEST_F(DistributionDispatchTest, EveryDistributionCommandOpensTheDialog) {
  SetLine("x", false);
  int runs = 0;
  // The lambda holds a reference to the local runs but stays in the static act after the test body
  // ends; TearDown empties act before it can be called again.
  DistRunner::act = [&runs](UiObject* o) {
    if (dynamic_cast<DistributionDialog*>(o)) ++runs;
    return 1003;
  };
  for (uint16_t c = 637; c <= 657; ++c) InteractiveCommandDispatch(Line(), CommandType(c));
  for (uint16_t c = 673; c <= 675; ++c) InteractiveCommandDispatch(Line(), CommandType(c));
  // 637 to 657 are 21 commands and 673 to 675 are 3 more, each opening the dialog once.
  EXPECT_EQ(runs, 24);
  EXPECT_EQ(HistoryWindow::LineText(window->Lines()[0]), "x") << "Cancel leaves the line";
}

}}  // namespace
