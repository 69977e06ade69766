// Main's history window through the applications' test driver: entries typed and executed,
// the history's line model, its stored record and the size check, the number bases and
// the Standard/Decimal toggles.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/main/history_window.h"
#include "apps/main/main_globals.h"
#include "apps/main/status_panel.h"
#include "cas/core/cas_settings.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_entry_box.h"
#include "math2d/nodes/math_node.h"
#include "math2d/nodes/template_kinds.h"
#include "math2d/nodes/text_node.h"
#include "program/prg_output_window.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "storage/stream_file.h"
#include "ui/var_stream.h"
#include "ui/object_manager.h"
#include "math2d/widgets/icon_drop_button.h"
#include "ui/tool_bar.h"
#include "ui/ui_menu.h"
#include "ui/screen_test_util.h"
#include "ui/ui_screen.h"
#include "ui/ui_message.h"
#include "storage/messages.h"

namespace { inline namespace TLX_UNITY_ID {

// Exercises the history window from two sides: scripts run by the driver type, tap and check boxes
// as a user would, while helpers reach into the lines to set text, focus or send messages. Entry,
// result and a fresh empty line follow one another in the list, so most checks compare the texts
// in that order. History, answer, number base and saved flag live outside the window, so several
// tests put them into a known state before or after their steps. The menu checks read the tables
// without a driver. Command numbers travel as message types, number * 16 + 136, so 1029 becomes
// 16600.
constexpr uint16_t Cmd(uint16_t c) { return static_cast<uint16_t>(c * 16 + 136); }

// The hit is kept in the visitor's found member; the return value is 0 for every node, so it says
// nothing about a match. A null child is passed over.
struct PowerFinder : NodeVisitor {
  int32_t Test(MathNode* node) override {
    if (node && node->Kind() == kNodeKindPower) found = 1;
    return 0;
  }
};

// The node itself is tested first because the visitor is handed its children, not the node. Null
// counts as holding no power.
bool HoldsPower(MathNode* node) {
  if (!node) return false;
  if (node->Kind() == kNodeKindPower) return true;
  PowerFinder finder;
  node->ForEachChild(&finder);
  return finder.found != 0;
}

// The node is saved twice into one writer, before and after StartWritingPass, and the bytes are
// taken after the second save. The cast holds because the writer was built on a MemoryStreamFile
// just above. The result is a copy, so it outlives the writer and its file.
std::vector<uint8_t> NodeBytes(MathNode* node) {
  McsVarWriter out(std::make_unique<MemoryStreamFile>());
  node->SaveNode(&out);
  out.StartWritingPass();
  node->SaveNode(&out);
  return static_cast<MemoryStreamFile*>(out.File())->Content();
}

// Gives a copy, so a test can hold the bytes from before a step and compare them after the
// variable has been rewritten or deleted. A failed lookup and a variable without data both give an
// empty vector, and the variable's type is not looked at.
std::vector<uint8_t> VariableBytes(const char* folder, const char* name) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(folder, name, nullptr, nullptr, &data, &size) != 0 || !data) return {};
  return std::vector<uint8_t>(data, data + size);
}

// Each test gets its own started driver. The helpers that act on the window directly drain the
// message queue before they return, so the next check sees the settled state.
class HistoryWindowTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body but still run TearDown, so Stop is also
  // called after a Start that failed.
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
  }
  void TearDown() override { driver.Stop(); }

  // A failed open is recorded without ending the test, and the pointer can then be null. A test
  // that goes on to use the window should assert it first.
  HistoryWindow* Open() {
    std::string failure;
    EXPECT_TRUE(driver.Run("open", "open\t203\n", &failure)) << failure;
    return Window();
  }
  // Looks the window up anew on each call instead of keeping a pointer; it gives null without a
  // frame or when number 203 is not a HistoryWindow.
  HistoryWindow* Window() const {
    return driver.Frame() ? dynamic_cast<HistoryWindow*>(driver.Frame()->FindWindowByNumber(203)) : nullptr;
  }
  // A failing script marks the test as failed but lets it run on. Wrap the call in ASSERT_TRUE
  // where later steps depend on it.
  bool Script(const std::string& text) {
    std::string failure;
    const bool ok = driver.Run("script", text, &failure);
    EXPECT_TRUE(ok) << failure;
    return ok;
  }
  // Types text into the current line and executes it.
  void Enter(const std::string& text) { Script("type\t" + text + "\nkey\t13\n"); }
  // One string per line from the top: after 1+2 has run, the list reads "1+2", "3" and the empty
  // fresh line.
  static std::vector<std::string> Texts(const HistoryWindow* w) {
    std::vector<std::string> out;
    for (MathEntryBox* line : w->Lines()) out.push_back(HistoryWindow::LineText(line));
    return out;
  }
  static void Send(HistoryWindow* w, uint16_t type, uint16_t data = 0) { AppDriver::SendAndDrain(w, type, data); }
  static void Settle() { AppDriver::DrainQueue(); }
  // The index must lie within Lines(), as nothing checks it. The queue is drained so that whatever
  // the change of line posted is handled before the next step.
  static void Focus(HistoryWindow* w, int index) {
    w->SetCurrentLine(w->Lines()[static_cast<size_t>(index)]);
    Settle();
  }
  // Replaces the field's content without any key, so nothing is executed and the current line
  // stays where it was. Tests that want the line to run focus it and send the EXE key themselves.
  static void SetLineText(MathEntryBox* line, const char* text) {
    HistoryWindow::FieldOf(line)->SetText(MbString(text), true);
  }
  AppDriver driver;
};

// A line of the history runs with the interpreter told it comes from Main: a program called
// there passes its Pause over (nothing could resume it from the line) and returns its value,
// and the flag is down again once the line has run.
TEST_F(HistoryWindowTest, AProgramCalledFromALinePassesItsPauseOver) {
  HistoryWindow* w = Open();
  ASSERT_NE(w, nullptr);
  // The doubled backslashes keep \x0D as four characters in the script; the C++ compiler does not
  // turn them into carriage returns.
  ASSERT_TRUE(Script("program\tmain\\pp\t3\\x0DPause\\x0DReturn 5\n"));
  Enter("pp(");
  // Line -2 counts from the end: the list is "pp(", "5" and the fresh line, so -2 is the result.
  // The call also runs without its closing parenthesis.
  EXPECT_TRUE(Script("box\tnone\nline\t-2\t5\n"));
  EXPECT_FALSE(CasGetMainEntryFlag());
}

// A program called from a line that runs to its end without Return gives done as the line's
// result (a result, as the engine finishes Done, not a failure: no error box), and what it
// printed is in its output window.
TEST_F(HistoryWindowTest, AProgramWithoutReturnCalledFromALineGivesDone) {
  HistoryWindow* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Script("program\tmain\\pd\tPrint 1+2\n"));
  Enter("pd(");
  EXPECT_TRUE(Script("box\tnone\nline\t-2\tdone\n"));
  auto* output = dynamic_cast<PrgOutputWindow*>(driver.Frame()->FindWindowByNumber(PrgOutputWindow::kNumber));
  ASSERT_NE(output, nullptr);
  // The printed text is the value 3, not the expression 1+2, and it is the only line item, so the
  // line's own result done does not appear here.
  EXPECT_EQ(output->Texts(PrgOutputWindow::kLineItem), std::vector<std::string>{"3"});
}

TEST_F(HistoryWindowTest, ExecutingAnEntryShowsItsResultStoresTheAnswerAndOpensAFreshLine) {
  HistoryWindow* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->LineCount(), 1);
  Enter("1+2");
  // Running the entry in the last line adds two lines, its result and a fresh one, so the count
  // goes from 1 to 3 and then to 5 for the next entry.
  EXPECT_EQ(Texts(w), (std::vector<std::string>{"1+2", "3", ""}));
  EXPECT_EQ(w->LineCount(), 3);
  EXPECT_EQ(HistoryWindow::LineKind(w->Lines()[1]), HistoryWindow::kResultLine);
  EXPECT_EQ(w->CurrentLine(), w->Lines()[2]);
  EXPECT_TRUE(Script("var\t@APLWORK\\Answer\t= \"3\"\n"));

  Enter("x^2");
  ASSERT_EQ(w->LineCount(), 5);
  MathEditControl* result = HistoryWindow::FieldOf(w->Lines()[3]);
  // The second entry sits at index 2, the fresh line left by the first, which puts its result at
  // 3. The linear text puts the exponent in parentheses, so the node tree is checked as well to
  // tell a real power from plain text.
  EXPECT_EQ(HistoryWindow::LineText(w->Lines()[3]), "x^(2)");
  EXPECT_TRUE(HoldsPower(result->GetExpression().Raw())) << "the result is two-dimensional, not a text";
}

TEST_F(HistoryWindowTest, ASyntaxErrorShowsItsBoxAndKeepsTheOldResult) {
  HistoryWindow* w = Open();
  Enter("5");
  ASSERT_EQ(Texts(w), (std::vector<std::string>{"5", "5", ""}));
  Focus(w, 0);
  SetLineText(w->Lines()[0], "5+*");
  // The answer comes before the key because the box opens while the key is being handled; the
  // script has to hold the reply ready by then.
  Script("answer\t1002\nkey\t13\nbox\tERROR!|Invalid Syntax\n");
  EXPECT_EQ(Texts(w), (std::vector<std::string>{"5+*", "5", ""}));
  EXPECT_EQ(w->CurrentLine(), w->Lines()[0]) << "the cursor stays in the failing entry";
}

TEST_F(HistoryWindowTest, TheEmptyLastLineAfterBuildingRepeatsThePreviousEntry) {
  HistoryWindow* w = Open();
  Enter("2*3");
  // The stored record is what the second window is built from, so this must succeed before that
  // window is constructed.
  ASSERT_EQ(w->SaveHistory(false), 1);
  // A window built afresh from the stored history; EXE on its last line is command 2201.
  HistoryWindow loaded(UiRect::Of(0, 20, 159, 200), nullptr);
  ASSERT_EQ(Texts(&loaded), (std::vector<std::string>{"2*3", "6", ""}));
  // Started from the empty line at index 2, the run copies the entry at index 0 into it, adds the
  // result 6 and opens a new empty line, which makes five lines out of three.
  loaded.ReexecuteFrom(HistoryWindow::FieldOf(loaded.Lines()[2]));
  EXPECT_EQ(Texts(&loaded), (std::vector<std::string>{"2*3", "6", "2*3", "6", ""}));
  // The saved flag is shared by all history windows, not kept per window. It is set here so that
  // the extra window's run does not leave the history marked as unsaved; the driver's own window
  // still has its three lines.
  HistorySetSaved(1);
  EXPECT_EQ(w->LineCount(), 3);
}

TEST_F(HistoryWindowTest, TheEmptyLastLineOfARunStopsIt) {
  HistoryWindow* w = Open();
  Enter("2*3");
  // EXE on the empty last line starts a run that repeats the previous entry; the empty
  // line it then opens ends the run.
  Script("key\t13\n");
  EXPECT_EQ(Texts(w), (std::vector<std::string>{"2*3", "6", "2*3", "6", ""}));
}

TEST_F(HistoryWindowTest, ReexecutingAMiddleEntryRunsEveryLaterEntryFromTheAnswerAbove) {
  HistoryWindow* w = Open();
  Enter("2");
  Enter("ans*10");
  Enter("ans+1");
  ASSERT_EQ(Texts(w), (std::vector<std::string>{"2", "2", "ans*10", "20", "ans+1", "21", ""}));
  Focus(w, 0);
  SetLineText(w->Lines()[0], "3");
  Script("key\t13\n");
  // Only the first entry was changed, yet the later results follow: 3 becomes the answer, ans*10
  // gives 30, and ans+1 gives 31.
  EXPECT_EQ(Texts(w), (std::vector<std::string>{"3", "3", "ans*10", "30", "ans+1", "31", ""}));

  // The run stops at the first entry that fails: the entry after it keeps its result.
  SetLineText(w->Lines()[2], "ans*");
  Focus(w, 0);
  SetLineText(w->Lines()[0], "4");
  Script("answer\t1002\nkey\t13\n");
  // The first entry runs and shows 4. The second fails and keeps its old 30, and the third is
  // never reached, so its 31 stays although it no longer matches the lines above.
  EXPECT_EQ(Texts(w), (std::vector<std::string>{"4", "4", "ans*", "30", "ans+1", "31", ""}));
}

TEST_F(HistoryWindowTest, SelectWrappersAreLeftOutOfTheEvaluatedText) {
  HistoryWindow* w = Open();
  SetLineText(w->Lines()[0], "select(a+b)*c");
  Script("key\t13\n");
  ASSERT_EQ(w->LineCount(), 3);
  const std::string times = "\xEE\x92";
  // Both the "select(" and its closing parenthesis go, and no grouping is left behind: the sum is
  // no longer multiplied as a whole, so the result is b times c plus a. The typed asterisk is
  // shown as the two bytes in times.
  EXPECT_EQ(HistoryWindow::LineText(w->Lines()[0]), "a+b" + times + "c");
  EXPECT_EQ(HistoryWindow::LineText(w->Lines()[1]), "b" + times + "c+a");
  // Without its closing parenthesis only the "select(" goes.
  SetLineText(w->Lines()[2], "select(x");
  Focus(w, 2);
  Script("key\t13\n");
  ASSERT_EQ(w->LineCount(), 5);
  EXPECT_EQ(HistoryWindow::LineText(w->Lines()[3]), "x");
}

TEST_F(HistoryWindowTest, SixtyLinesKeepTheirNumberAsEntriesAreAdded) {
  HistoryWindow* w = Open();
  for (int i = 1; i <= 30; ++i) Enter(std::to_string(i));
  // 30 entries and the empty line: 61 lines, the first entry already trimmed.
  EXPECT_EQ(w->LineCount(), 61);
  // Each entry adds a result and a fresh line, 1 + 30 * 2 = 61, and the entry 1 is still at the
  // top at this point.
  EXPECT_EQ(HistoryWindow::LineText(w->Lines()[0]), "1");
  SetLineText(w->Lines()[60], "99");
  Focus(w, 60);
  Script("key\t13\n");
  // The 31st entry would make 63 lines, so the oldest entry and its result leave together. The top
  // is then "2", index 59 holds the result 99 and index 60 the fresh line.
  EXPECT_EQ(w->LineCount(), 61);
  EXPECT_EQ(static_cast<int>(w->Lines().size()), 61);
  EXPECT_EQ(HistoryWindow::LineText(w->Lines()[0]), "2");
  EXPECT_EQ(HistoryWindow::LineText(w->Lines()[59]), "99");
}

TEST_F(HistoryWindowTest, DeletingAndClearingKeepTheListTheCountAndTheChildrenTogether) {
  HistoryWindow* w = Open();
  Enter("7");
  // Deleting on the empty last line removes nothing. On the result at index 1 the same command
  // takes the entry with it, leaving one empty line and the answer set back to 0.
  Focus(w, 2);
  Send(w, Cmd(1029));
  EXPECT_EQ(Texts(w), (std::vector<std::string>{"7", "7", ""}));
  EXPECT_EQ(w->LineCount(), 3);
  Focus(w, 1);
  Send(w, Cmd(1029));
  EXPECT_EQ(Texts(w), (std::vector<std::string>{""}));
  EXPECT_EQ(w->LineCount(), 1);
  EXPECT_TRUE(Script("var\t@APLWORK\\Answer\t= \"0\"\n"));

  Enter("8");
  ASSERT_EQ(w->SaveHistory(false), 1);
  // Declined: nothing changes.
  Script("answer\t1007\ncmd\t1914\n");
  EXPECT_EQ(w->LineCount(), 3);
  EXPECT_TRUE(Script("var\t@APLWORK\\History\ttype 6\nvar\t@APLWORK\\Answer\t= \"8\"\n"));
  // The base is set away from its default so that the check after Clear All can show it being
  // reset to 0.
  MainSetNumberBase(16);
  Script("answer\t1002\ncmd\t1914\n");
  EXPECT_EQ(Texts(w), (std::vector<std::string>{""}));
  EXPECT_EQ(MainNumberBase(), 0);
  EXPECT_TRUE(Script("var\t@APLWORK\\History\tabsent\nvar\t@APLWORK\\Answer\t= \"0\"\n"));
}

TEST_F(HistoryWindowTest, OneEmptyLineIsStoredAsItsRecord) {
  HistoryWindow* w = Open();
  // A marker other than 0 makes the byte that carries it recognisable in the record.
  w->Lines()[0]->evalMode = 2;
  ASSERT_EQ(w->SaveHistory(false), 1);
  EXPECT_EQ(HistorySaved(), 1);
  // The record starts with the version byte 3, then five bytes for the line, the last of them its
  // evalMode, here 2. The line's node follows, and a 0 byte closes the list.
  std::vector<uint8_t> want = {3, 82, 0, 0, 0, 2};
  const NodeRef empty(new TextNode(MbString("")));
  const std::vector<uint8_t> nodeBytes = NodeBytes(empty.Get());
  want.insert(want.end(), nodeBytes.begin(), nodeBytes.end());
  want.push_back(0);
  const std::vector<uint8_t> stored = VariableBytes("@APLWORK", "History");
  ASSERT_GE(stored.size(), want.size());
  EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + static_cast<long>(want.size())), want);
  // The stored variable may be longer than the record itself; whatever follows the closing byte
  // has to be zero.
  for (size_t i = want.size(); i < stored.size(); ++i) EXPECT_EQ(stored[i], 0) << "padding";
}

TEST_F(HistoryWindowTest, OlderVersionsLoadAndANewerOneLoadsNothing) {
  HistoryWindow* w = Open();
  Enter("4");
  ASSERT_EQ(w->SaveHistory(false), 1);
  std::vector<uint8_t> bytes = VariableBytes("@APLWORK", "History");
  ASSERT_FALSE(bytes.empty());
  // Only 4 is refused as newer than the current 3. The value 0x80 loads like the old ones,
  // although as an unsigned number it is larger than 4.
  for (uint8_t version : {0, 1, 2, 3, 4, 0x80}) {
    SCOPED_TRACE(version);
    bytes[0] = version;
    ASSERT_EQ(McsWriteVariable("@APLWORK", "History", 6, static_cast<uint32_t>(bytes.size()), bytes.data()), 0);
    auto* loaded = new HistoryWindow(UiRect::Of(0, 20, 159, 200), nullptr);
    const bool newer = version == 4;
    const std::vector<std::string> want = newer ? std::vector<std::string>{""} : std::vector<std::string>{"4", "4", ""};
    EXPECT_EQ(Texts(loaded), want);
    // Loading never rewrites the variable.
    std::vector<uint8_t> after = VariableBytes("@APLWORK", "History");
    EXPECT_EQ(after, bytes);
    // The flag is set before the window is deleted, so the history counts as stored when the
    // window goes and the next round starts from the same state.
    HistorySetSaved(1);
    delete loaded;
  }
}

TEST_F(HistoryWindowTest, ACutRecordKeepsWhatWasReadAndShowsTheMemoryErrorInTheFailingLine) {
  HistoryWindow* w = Open();
  Enter("12345");
  ASSERT_EQ(w->SaveHistory(false), 1);
  std::vector<uint8_t> bytes = VariableBytes("@APLWORK", "History");
  // Cut inside the second line's node: the first line stays, the second shows the error.
  const size_t firstNode = NodeBytes(HistoryWindow::FieldOf(w->Lines()[0])->GetExpression().Get()).size();
  // One version byte, five bytes for the first line, its node, five bytes for the second line and
  // two bytes of that line's node. With a first node of 20 bytes the cut would fall at 33, and the
  // filler would bring the record to 36.
  const size_t cut = 1 + 5 + firstNode + 5 + 2;
  std::vector<uint8_t> shortened(bytes.begin(), bytes.begin() + static_cast<long>(cut));
  while (shortened.size() % 4) shortened.push_back(0xFF);
  ASSERT_EQ(McsWriteVariable("@APLWORK", "History", 6, static_cast<uint32_t>(shortened.size()), shortened.data()),
            0);
  HistoryWindow loaded(UiRect::Of(0, 20, 159, 200), nullptr);
  ASSERT_GE(loaded.LineCount(), 2);
  EXPECT_EQ(HistoryWindow::LineText(loaded.Lines()[0]), "12345");
  // The error is the text of the line that could not be read, not a box, and the lines before it
  // stay usable.
  EXPECT_NE(HistoryWindow::LineText(loaded.Lines()[1]).find("Insufficient Memory"), std::string::npos);
  EXPECT_EQ(loaded.LineCount(), static_cast<int>(loaded.Lines().size()));
  HistorySetSaved(1);
}

TEST(HistorySpaceRule, TheLimitCountsTheDirectoryEntryAndAWordRoundedGrowth) {
  // The arguments are the stored size, the growth and the free memory. The first two cases have
  // ample memory and differ only in growth, so the limit lies somewhere from 20468 up to below
  // 20628.
  EXPECT_FALSE(HistoryWindow::HistorySpaceAllows(20000, 600, 100000));  // 20628
  EXPECT_TRUE(HistoryWindow::HistorySpaceAllows(20000, 440, 100000));   // 20468
  EXPECT_FALSE(HistoryWindow::HistorySpaceAllows(100, 440, 439)) << "not in free memory";
  // The growth alone has to fit into free memory, and an exact fit is enough: 440 into 440 passes,
  // 440 into 439 does not.
  EXPECT_TRUE(HistoryWindow::HistorySpaceAllows(100, 440, 440));
}

TEST_F(HistoryWindowTest, TheGrowthOfAReplacedResultIsNeverNegativeAndAListCountsAThird) {
  HistoryWindow* w = Open();
  Enter("expand((x+1)^5)");
  ASSERT_EQ(w->LineCount(), 3);
  const NodeRef small(new TextNode(MbString("1")));
  // Replacing the long expansion by "1" would shrink the history; the growth is held at 0 instead
  // of going negative.
  EXPECT_EQ(HistoryWindow::HistoryGrowth(1, small, w->Lines()[1]), 0);
  // Without an old result nothing is subtracted, so the growth is the full 1 + 14 = 15.
  EXPECT_EQ(HistoryWindow::HistoryGrowth(1, small, nullptr), 1 + 14);
}

TEST_F(HistoryWindowTest, TheSizeCheckLeavesTheStoredHistoryAsTheLastStoreLeftIt) {
  HistoryWindow* w = Open();
  Enter("1");
  ASSERT_EQ(w->SaveHistory(false), 1);
  const std::vector<uint8_t> stored = VariableBytes("@APLWORK", "History");
  Enter("2");
  Enter("3");
  EXPECT_EQ(VariableBytes("@APLWORK", "History"), stored) << "evaluations measure, they do not store";
  // The flag still reads 1 after two further entries: an evaluation by itself does not mark the
  // history as unsaved.
  EXPECT_EQ(HistorySaved(), 1);
}

TEST_F(HistoryWindowTest, AHistoryNearItsLimitRefusesTheEvaluationAndStaysAsItWas) {
  HistoryWindow* w = Open();
  // Long entries until the next one would pass the limit.
  const std::string entry(900, '1');
  bool refused = false;
  for (int i = 0; i < 40 && !refused; ++i) {
    const int before = w->LineCount();
    SetLineText(w->Lines().back(), entry.c_str());
    Focus(w, before - 1);
    Script("answer\t1002\nkey\t13\n");
    // An accepted entry adds two lines, so a count that did not move means the evaluation was
    // refused.
    refused = w->LineCount() == before;
  }
  ASSERT_TRUE(refused);
  EXPECT_TRUE(Script("box\tERROR!|Insufficient Memory\n"));
  // Compared inside EXPECT_TRUE so that a failure does not print two strings of 900 characters.
  EXPECT_TRUE(HistoryWindow::LineText(w->Lines().back()) == entry) << "the refused entry stays for the user";
  EXPECT_EQ(HistoryWindow::LineKind(w->Lines().back()), HistoryWindow::kExpressionLine) << "no result was added";
}

TEST_F(HistoryWindowTest, NumberBasesGiveTextResultsAndTheirMarkers) {
  HistoryWindow* w = Open();
  MainSetNumberBase(16);
  w->UpdateStatusBar();
  Enter("255");
  ASSERT_EQ(w->LineCount(), 3);
  // The entry carries the marker of the base it ran in, 7 for base 16. The fresh line gets 5 once
  // base 2 is chosen.
  EXPECT_EQ(w->Lines()[0]->evalMode, 7);
  EXPECT_EQ(HistoryWindow::FieldOf(w->Lines()[1])->GetExpression()->Kind(), kNodeKindText);
  const std::string hex = HistoryWindow::LineText(w->Lines()[1]);
  EXPECT_EQ(hex, "255h") << "typed digits are read in the base";
  EXPECT_TRUE(Script("status\t2\tHex\nstatus\t3\t\nstatus\t4\t\nstatus\t5\t\n"));

  Focus(w, 2);
  // The message data is the marker, not the base itself: 5 selects base 2, and 7 elsewhere selects
  // base 16.
  Send(w, Cmd(2302), 5);
  EXPECT_EQ(MainNumberBase(), 2);
  EXPECT_EQ(w->Lines()[2]->evalMode, 5);
  EXPECT_TRUE(Script("status\t2\tBin\n"));
}

TEST_F(HistoryWindowTest, TheToggleOnAResultLineChangesItsEntrysMarker) {
  HistoryWindow* w = Open();
  // The flag is set explicitly because the markers expected below, 2 after the first toggle and 0
  // after the second, are taken from this starting point.
  StupSetFlag(4, 0);
  Enter("1/3");
  ASSERT_EQ(w->LineCount(), 3);
  // The command goes to the result line while the marker is read from the entry above it, index 0.
  // The focus is set again before the second toggle so that it too starts from the result.
  Focus(w, 1);
  Send(w, Cmd(2413));
  EXPECT_EQ(w->Lines()[0]->evalMode, 2);
  Focus(w, 1);
  Send(w, Cmd(2413));
  EXPECT_EQ(w->Lines()[0]->evalMode, 0);
}

TEST_F(HistoryWindowTest, QuitMessagesStoreOnlyWhileTheHistoryIsUnsaved) {
  HistoryWindow* w = Open();
  Send(w, 44);
  EXPECT_EQ(HistorySaved(), 1);
  // With the variable gone, a store becomes visible: it stays absent after 45 and 44 because the
  // flag is still 1. Message 3850 makes the history count as unsaved, and the next 44 writes it
  // again.
  ASSERT_EQ(McsDeleteVariable("@APLWORK", "History"), 0);
  Send(w, 45);
  Send(w, 44);
  EXPECT_TRUE(Script("var\t@APLWORK\\History\tabsent\n"));
  Send(w, 3850);
  Send(w, 44);
  EXPECT_TRUE(Script("var\t@APLWORK\\History\ttype 6\n"));
}

TEST_F(HistoryWindowTest, DirectEvaluationClearsTheNumericModeFlagAndMarksItsResult) {
  HistoryWindow* w = Open();
  // Set to 1 beforehand, so that the 0 read after the command shows that the command cleared it.
  CasSetNumericModeFlag(1);
  SetLineText(w->Lines()[0], "x+x");
  Focus(w, 0);
  Send(w, Cmd(2404));
  EXPECT_EQ(CasNumericModeFlag(), 0);
  ASSERT_EQ(w->LineCount(), 3);
  // The direct marker is on the result line, unlike the base markers, which are checked on the
  // entry.
  EXPECT_EQ(w->Lines()[1]->evalMode, HistoryWindow::kMarkerDirect);
  EXPECT_FALSE(HistoryWindow::LineText(w->Lines()[1]).empty());
  EXPECT_EQ(w->CurrentLine(), w->Lines()[2]);
}

TEST_F(HistoryWindowTest, RandomInputNeverPullsTheLinesAndTheChildrenApart) {
  HistoryWindow* w = Open();
  // The seed is fixed, so a failure at a given step comes back when the test is run again.
  std::mt19937 random(93);
  const char* entries[] = {"1+1", "x^2", "ans*2", "5+*", "", "sin(", "1/0", "[1,2]"};
  const uint16_t commands[] = {1029, 1030, 2201, 2404, 2413, 2415, 1914};
  for (int step = 0; step < 150; ++step) {
    switch (random() % 5) {
      case 0: {
        // The mix holds entries that evaluate, entries that fail such as 5+*, and an empty one, so
        // both the growing and the refusing paths are taken.
        SetLineText(w->Lines().back(), entries[random() % 8]);
        Focus(w, w->LineCount() - 1);
        Script("answer\t1002\nkey\t13\n");
        break;
      }
      // The modulo needs at least one line, which the last assertion of each step guarantees for
      // the next.
      case 1: Focus(w, static_cast<int>(random() % static_cast<unsigned>(w->LineCount()))); break;
      // The reply is supplied before the command because some commands, Clear All among them, ask
      // first.
      case 2: Script(std::string("answer\t1006\ncmd\t") + std::to_string(commands[random() % 7]) + "\n"); break;
      case 3: Script(std::string("key\t") + (random() % 2 ? "606" : "607") + "\n"); break;
      default: Script("pen\t" + std::to_string(random() % 150) + "," + std::to_string(30 + random() % 100) + "\n");
    }
    // Checked before anything is read through w: if the frame now held another window, the old
    // pointer could not be used for the checks that follow.
    ASSERT_EQ(w, Window());
    int children = 0;
    // The window has children of other types as well, so only those of the line type are counted
    // against the list.
    for (UiObject* c = w->firstChild; c; c = c->next)
      if (c->type == HistoryWindow::kLineType) ++children;
    ASSERT_EQ(w->LineCount(), static_cast<int>(w->Lines().size())) << "step " << step;
    ASSERT_EQ(children, w->LineCount()) << "step " << step;
    ASSERT_GE(w->LineCount(), 1);
  }
}

// A table ends at the first item with no id, style, submenu or text, so a separator that has a
// style does not cut it short. A null table gives an empty list. The pointers lead into the table
// itself and are not copies.
std::vector<const UiMenuLongItem*> Items(const UiMenuLongItem* table) {
  std::vector<const UiMenuLongItem*> out;
  for (int i = 0; table && (table[i].id || table[i].style || table[i].submenu || (table[i].text && *table[i].text));
       ++i)
    out.push_back(&table[i]);
  return out;
}

// A message number wins over the literal text; -1 means there is none. An item with neither gives
// an empty string.
std::string ItemText(const UiMenuLongItem* item) {
  if (item->message != -1) return MsgGetText(item->message);
  return item->text ? item->text : "";
}

// Stays on one level: items with id 0 are left out, and submenus are not entered.
std::vector<std::string> CommandNames(const UiMenuLongItem* table) {
  std::vector<std::string> out;
  for (const UiMenuLongItem* item : Items(table))
    if (item->id) out.push_back(ItemText(item));
  return out;
}

TEST(HistoryMenus, TheBarFollowsTheSymbolicBlockAndEditRunsFromUndoToClearAll) {
  for (int block : {0, 1, 2}) {
    SCOPED_TRACE(block);
    const std::vector<const UiMenuLongItem*> bar = Items(HistoryMenuTable(block));
    // Block 1 drops the third menu; blocks 0 and 2 both have all three.
    ASSERT_EQ(bar.size(), block == 1 ? 2u : 3u);
    EXPECT_EQ(bar[0]->message, 41);
    EXPECT_EQ(bar[1]->message, 1243);
    if (block != 1) {
      EXPECT_EQ(bar[2]->message, 1244);
    }
    const std::vector<const UiMenuLongItem*> edit = Items(bar[0]->submenu);
    ASSERT_FALSE(edit.empty());
    EXPECT_EQ(ItemText(edit.front()), "Undo/Redo");
    EXPECT_EQ(edit.front()->id, 3846);
    EXPECT_EQ(ItemText(edit.back()), "Clear All");
    EXPECT_EQ(edit.back()->id, 1914);
  }
}

TEST(HistoryMenus, TheActionMenuShowsItsCommandsInTheOrderOfTheScreen) {
  // The submenus; the engine's table keeps separators between some of them.
  std::vector<const UiMenuLongItem*> action;
  for (const UiMenuLongItem* item : Items(Items(HistoryMenuTable(0))[1]->submenu))
    if (item->submenu) action.push_back(item);
  std::vector<int32_t> titles;
  for (const UiMenuLongItem* item : action) titles.push_back(item->message);
  EXPECT_EQ(titles, (std::vector<int32_t>{1245, 1570, 1246, 1247, 1248, 1249, 1250, 1251, 1203, 1252, 1253, 1994, 2239,
                                          1567, 1574}));
  EXPECT_EQ(CommandNames(action[0]->submenu),
            (std::vector<std::string>{"approx", "simplify", "expand", "factor", "rFactor", "factorOut", "combine",
                                      "collect", "tExpand", "tCollect", "expToTrig", "trigToExp", "toFrac", "propFrac",
                                      "dms", "toDMS"}));
  EXPECT_EQ(CommandNames(action[1]->submenu),
            (std::vector<std::string>{"solve", "dSolve", "taylor", "laplace", "invLaplace", "fourier", "invFourier",
                                      "FFT", "IFFT"}));
  std::vector<const UiMenuLongItem*> reduced;
  for (const UiMenuLongItem* item : Items(Items(HistoryMenuTable(1))[1]->submenu))
    if (item->submenu) reduced.push_back(item);
  std::vector<int32_t> reducedTitles;
  for (const UiMenuLongItem* item : reduced) reducedTitles.push_back(item->message);
  // Five of the fifteen submenus remain, in the same relative order, and the first shrinks from
  // sixteen commands to three.
  EXPECT_EQ(reducedTitles, (std::vector<int32_t>{1245, 1246, 1248, 1249, 1574}));
  EXPECT_EQ(CommandNames(reduced[0]->submenu), (std::vector<std::string>{"approx", "toFrac", "propFrac"}));
  // The Interactive tree on the screen: Transformation from approx to toDMS.
  const std::vector<const UiMenuLongItem*> interactive = Items(Items(HistoryMenuTable(0))[2]->submenu);
  const std::vector<std::string> transformation = CommandNames(interactive[0]->submenu);
  ASSERT_FALSE(transformation.empty());
  EXPECT_EQ(transformation.front(), "approx");
  EXPECT_EQ(transformation.back(), "toDMS");
  EXPECT_EQ(ItemText(interactive.back()), "apply");
}

TEST_F(HistoryWindowTest, WithTheSymbolicBlockAtOneApproxIsInsertedFromTheReducedActionMenu) {
  // The block is handed over as a pointer but serves here as the number 1, which also picks the
  // menu table below. It is set before the window is opened.
  CasSetSymbolicBlock(reinterpret_cast<const void*>(1));
  HistoryWindow* w = Open();
  const UiMenuLongItem* transformation = Items(Items(HistoryMenuTable(HistorySymbolicBlock()))[1]->submenu)[0]->submenu;
  const UiMenuLongItem* approx = Items(transformation)[0];
  ASSERT_EQ(ItemText(approx), "approx");
  Focus(w, 0);
  // The command inserts its text into a field, so the entry's field is given the focus first.
  UiSetFocus(HistoryWindow::FieldOf(w->Lines()[0]));
  Send(w, Cmd(approx->id));
  // With position 0, rfind matches only at the start, so this checks that the line begins with
  // "approx(".
  EXPECT_EQ(HistoryWindow::LineText(w->Lines()[0]).rfind("approx(", 0), 0u) << HistoryWindow::LineText(w->Lines()[0]);
  CasSetSymbolicBlock(nullptr);
}

TEST_F(HistoryWindowTest, TheWindowButtonActivatesAWindowTheFrameShows) {
  HistoryWindow* w = Open();
  // The graph window is opened first and 203 second, which leaves the history in front; otherwise
  // the button would have nothing to bring forward.
  ASSERT_TRUE(Script("open\t204\nopen\t203\n"));
  AppWindow* graph = driver.Frame()->FindWindowByNumber(204);
  ASSERT_NE(graph, nullptr);
  Send(w, Cmd(2301), 204);
  EXPECT_EQ(driver.Frame()->FindWindowByNumber(204), graph) << "no second graph window";
  EXPECT_EQ(driver.Frame()->Active(), graph);
}

TEST_F(HistoryWindowTest, TheToolBarCarriesTheEntryCommandsAndFollowsTheBase) {
  // Set before the window is opened, so that the 0 read afterwards can only come from opening it.
  MainSetNumberBase(16);
  HistoryWindow* w = Open();
  EXPECT_EQ(MainNumberBase(), 0) << "building the tool bar resets the base";
  ASSERT_NE(w->GetToolBar(), nullptr);
  for (uint16_t id : {2413, 2415, 2404}) EXPECT_NE(w->GetToolBar()->Find(id, true), nullptr) << id;
  ASSERT_NE(w->BaseButton(), nullptr);
  ASSERT_NE(w->WindowButton(), nullptr);
  Focus(w, 0);
  Send(w, Cmd(2302), 7);
  EXPECT_EQ(MainNumberBase(), 16);
  // The button's selection is a position in its list, not the base or the marker: marker 7 gives
  // base 16 and position 4, marker 0 gives position 0.
  EXPECT_EQ(w->BaseButton()->Selected(), 4);
  Send(w, Cmd(2302), 0);
  EXPECT_EQ(w->BaseButton()->Selected(), 0);
}

TEST_F(HistoryWindowTest, AHistoryOfThousandsOfLinesLoadsWholeAndStaysTogether) {
  Open();
  const NodeRef empty(new TextNode(MbString("7")));
  const std::vector<uint8_t> node = NodeBytes(empty.Get());
  std::vector<uint8_t> bytes = {3};
  // Far above the 61 lines at which entering trims the list, which shows that loading does not
  // trim.
  constexpr int kLines = 3000;
  for (int i = 0; i < kLines; ++i) {
    // The third and fourth bytes alternate between 0 and 1, so the lines differ in turn, as
    // entries and results do.
    bytes.insert(bytes.end(), {82, 0, static_cast<uint8_t>(i % 2), static_cast<uint8_t>(i % 2), 0});
    bytes.insert(bytes.end(), node.begin(), node.end());
  }
  bytes.push_back(0);
  while (bytes.size() % 4) bytes.push_back(0);
  ASSERT_EQ(McsWriteVariable("@APLWORK", "History", 6, static_cast<uint32_t>(bytes.size()), bytes.data()), 0);
  HistoryWindow loaded(UiRect::Of(0, 20, 159, 200), nullptr);
  EXPECT_EQ(loaded.LineCount(), kLines);
  EXPECT_EQ(static_cast<int>(loaded.Lines().size()), kLines);
  EXPECT_EQ(VariableBytes("@APLWORK", "History"), bytes);
  HistorySetSaved(1);
}

// The message goes through the queue and names no target, so the user interface decides who
// receives it. It is processed before the function returns, which lets a press and a move follow
// each other directly.
void PostPen(uint16_t type, UiPoint point) {
  UiMessage m;
  m.type = type;
  m.SetPoint(point);
  UiGetMessageQueue()->Push(m);
  UiGetMessageQueue()->ProcessPending();
}

// Three pixels in and five down from the field's corner, as the field lies at the moment of the
// call. Take the point anew after anything that moves the lines.
UiPoint Inside(const MathEntryBox* line) {
  const MathEditControl* field = HistoryWindow::FieldOf(line);
  return UiPoint{static_cast<int16_t>(field->clientRect.left + 3), static_cast<int16_t>(field->clientRect.top + 5)};
}

TEST_F(HistoryWindowTest, APenLiftedOverAnotherLineDropsTheSelectionDraggedThere) {
  HistoryWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Enter("1+2");
  ASSERT_EQ(Texts(w), (std::vector<std::string>{"1+2", "3", ""}));
  // The release is given straight to the window instead of through the queue, at a point inside
  // the chosen line.
  const auto liftOver = [&](int index) {
    UiMessage up;
    up.type = kUiMsgPenUp;
    up.target = w;
    up.SetPoint(Inside(w->Lines()[static_cast<size_t>(index)]));
    w->Message(up);
    Settle();
  };
  // A field that only holds the focus offers nothing to drop.
  Focus(w, 0);
  MathEditControl* source = HistoryWindow::FieldOf(w->Lines()[0]);
  source->SelectAll();
  ASSERT_TRUE(source->selectionShown);
  liftOver(2);
  // The text was selected but no pen drag was under way, so the target stays empty. The release
  // still makes the line under it the current one.
  EXPECT_EQ(Texts(w), (std::vector<std::string>{"1+2", "3", ""}));
  EXPECT_EQ(w->CurrentLine(), w->Lines()[2]);

  Focus(w, 0);
  source->SelectAll();
  const UiPoint from = Inside(w->Lines()[0]);
  PostPen(kUiMsgPenDown, from);
  // One pixel of movement is enough to turn the press into a pen selection. The mode is asserted
  // next, because without it the release would repeat the first case.
  PostPen(kUiMsgPenMove, UiPoint{static_cast<int16_t>(from.x + 1), from.y});
  ASSERT_EQ(source->CurrentMode()->Kind(), EditMode::kPenSelecting);
  liftOver(2);
  // The drop copies: the source line keeps its 1+2 and the empty line receives the same text.
  EXPECT_EQ(Texts(w), (std::vector<std::string>{"1+2", "3", "1+2"}));
  EXPECT_EQ(w->CurrentLine(), w->Lines()[2]);
}

TEST_F(HistoryWindowTest, TheUpKeyPassesOverALineWhoseFieldTakesNoEditing) {
  struct Case {
    int from;
    int readOnly;  // the line made read-only, -1 for none
    int expected;
  };
  const Case cases[] = {
      {2, -1, 1},  // an editable result line is reached
      {2, 1, 0},   // a read-only one passes the key on to its entry
      {1, 0, 0},   // with nothing above it, the read-only line itself is taken
  };
  HistoryWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Enter("1+2");
  ASSERT_EQ(w->LineCount(), 3);
  for (const Case& c : cases) {
    // Folds both values into one number that differs for each case: 19, 21 and 10.
    SCOPED_TRACE(c.from * 10 + c.readOnly);
    // Each case may leave one line read-only, so all of them are made editable again before the
    // next is set up.
    for (MathEntryBox* line : w->Lines()) HistoryWindow::FieldOf(line)->SetReadOnly(false);
    if (c.readOnly >= 0) HistoryWindow::FieldOf(w->Lines()[static_cast<size_t>(c.readOnly)])->SetReadOnly(true);
    Focus(w, c.from);
    Script("key\t606\n");
    EXPECT_EQ(w->CurrentLine(), w->Lines()[static_cast<size_t>(c.expected)]);
    EXPECT_TRUE(HistoryWindow::FieldOf(w->CurrentLine())->selectionShown) << "the whole content is selected";
  }
}

// A pen tap on the middle of a drawn control, by a script step.
std::string TapStep(const UiObject* control) {
  // The centre is taken from where the control is drawn now. Callers build the step anew for each
  // tap, as the arrows can come and go between taps.
  const UiRect& r = control->realRect;
  return "pen\t" + std::to_string((r.left + r.right) / 2) + "," + std::to_string((r.top + r.bottom) / 2) + "\n";
}

// A result wider than its line shows its start on the screen, the right arrow saying more
// follows; the arrows step through it without blank room at either end and back to the start.
// Typed as a user types them: an expanded power (superscripts) and a long integer.
TEST_F(AppDriverTest, AResultWiderThanItsLineShowsItsStartAndTheArrowsStepThroughIt) {
  UiScreen& s = *UiGetScreen();
  // The arrows never take the focus: the second entry goes into the fresh line the first left.
  std::string start = "open\t203\npen\t40,38\n";
  for (const char* entry : {"expand((x+1)^12)", "2^200"}) {
    SCOPED_TRACE(entry);
    ASSERT_TRUE(Script(start + "type\t" + entry + "\nkey\tEXE\n"));
    // Opening the window and tapping into the line belong to the first entry only; the second is
    // typed without them.
    start.clear();
    auto* w = dynamic_cast<HistoryWindow*>(driver.Frame()->FindWindowByNumber(203));
    ASSERT_NE(w, nullptr);
    ASSERT_GE(w->Lines().size(), 2u);
    // The last line is the fresh one, so the result is the line before it.
    MathEntryBox* result = w->Lines()[w->Lines().size() - 2];
    ASSERT_EQ(HistoryWindow::LineKind(result), HistoryWindow::kResultLine);
    MathEditControl* c = result->GetControl();
    // This is the premise of the test: the drawn result must be wider than the room between the
    // two limits, or there would be nothing to step through.
    ASSERT_GT(c->realRect.right - c->realRect.left, result->rightLimit - result->leftLimit) << "not a wide result";
    EXPECT_EQ(result->leftArrow, nullptr);
    ASSERT_NE(result->rightArrow, nullptr);
    std::pair<int, int> ink = InkColumns(s, result->clientRect);
    // Two columns are allowed for a first character that does not start right at the edge; the 7
    // columns used at the sides leave room for an arrow.
    EXPECT_LE(ink.first, result->leftLimit + 2) << "the start of the result is not on the screen";
    EXPECT_GE(ink.second, result->clientRect.right - 7) << "blank room before the arrow";
    int steps = 0;
    // The arrow is read again in each round because it is null once the end is reached. The cap of
    // 40 turns an arrow that never goes away into a failed check instead of an endless loop.
    for (; result->rightArrow && steps < 40; ++steps) {
      ASSERT_TRUE(Script(TapStep(result->rightArrow)));
      ink = InkColumns(s, result->clientRect);
      EXPECT_LE(ink.first, result->clientRect.left + 7) << "blank room after the left arrow, step " << steps;
      EXPECT_GE(ink.second, result->clientRect.right - 7) << "blank room before the right end, step " << steps;
    }
    EXPECT_GT(steps, 0);
    EXPECT_EQ(result->rightArrow, nullptr) << "the right arrow never reached the end";
    // At the far end the result's right edge sits exactly on the limit, and after stepping back
    // its left edge does the same on the other side.
    EXPECT_EQ(c->realRect.right, result->rightLimit);
    for (steps = 0; result->leftArrow && steps < 40; ++steps) ASSERT_TRUE(Script(TapStep(result->leftArrow)));
    EXPECT_EQ(result->leftArrow, nullptr) << "the left arrow never reached the start";
    EXPECT_EQ(c->realRect.left, result->leftLimit);
  }
}

// An open menu's title is inverted within its own place on the bar: the pictures beside the
// last title (the frame's menu and the close item) look as they did before it opened.
TEST_F(AppDriverTest, MainsOpenMenuTitleLeavesThePicturesBesideIt) {
  ASSERT_TRUE(Script("main\n"));
  UiObject* bar = driver.FrontMenuBar();
  ASSERT_NE(bar, nullptr);
  UiObject* title = nullptr;
  // The title is found by its text, so the test does not depend on its position in the bar.
  for (UiObject* c = bar->firstChild; c; c = c->next)
    if (auto* item = dynamic_cast<UiMenuItem*>(c); item && item->Text() && std::strcmp(item->Text(), "Interactive") == 0)
      title = c;
  ASSERT_NE(title, nullptr);
  UiScreen& s = *UiGetScreen();
  // The bar right of the title, to its end.
  const UiRect beside = UiRect::Of(title->realRect.right + 1, bar->realRect.top, bar->realRect.right, bar->realRect.bottom);
  // The picture is taken while the menu is still closed, and compared while it is open.
  const std::string before = Picture(s, beside);
  std::string expected, found;
  ASSERT_TRUE(driver.TapMenuPath("Interactive", false, &expected, &found)) << expected << " / " << found;
  // A pixel just inside the title's corner is background while the title is plain, so a set pixel
  // there shows the inversion.
  EXPECT_NE(s.GetPixel(title->realRect.left + 1, title->realRect.top + 1), 0) << "the title is not inverted";
  EXPECT_EQ(Picture(s, beside), before);
  driver.CloseMenus();
}

}}  // namespace

// Main's five buttons fit the tool-bar row, so its number base and window buttons show on
// the first page without turning it.
TEST(HistoryToolBar, TheBaseAndWindowButtonsShowOnTheFirstPage) {
  // Runs without the fixture, so the driver is started and stopped within the test itself.
  AppDriver driver;
  std::string failure;
  ASSERT_TRUE(driver.Start(&failure)) << failure;
  ASSERT_TRUE(driver.Run("open", "open\t203\n", &failure)) << failure;
  AppWindow* w = driver.Frame()->FindWindowByNumber(203);
  ToolBar* bar = w ? w->GetToolBar() : nullptr;
  ASSERT_NE(bar, nullptr);
  // Collects the page number of each drop button found. The expected {0, 0} checks two things at
  // once: there are exactly two, and both are on the first page; one pushed to the next page would
  // give {0, 1}.
  std::vector<int> pages;
  for (int i = 0; i < bar->PageCount(); ++i)
    for (UiObject* c = bar->Page(i) ? bar->Page(i)->firstChild : nullptr; c; c = c->next)
      if (dynamic_cast<IconDropButton*>(c)) pages.push_back(i);
  EXPECT_EQ(pages, (std::vector<int>{0, 0}));
  driver.Stop();
}

