// The probability window through the applications' test driver: the setup dialog and its
// loop, the boxes of each kind of run, the commands, and the document read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/probability/prob_window.h"
#include "math2d/edit/math_entry_box.h"
#include "numtext/decimal_random.h"
#include "storage/mcs_variable.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "ui/ui_message.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

class ProbWindowTest : public AppDriverTest {
 protected:
  void SetUp() override {
    AppDriverTest::SetUp();
    if (HasFatalFailure()) return;
    DecimalNumber seed(5);
    ASSERT_EQ(BcdRandSeed(&seed), 0);
  }
  ProbWindow* Window() const {
    return driver.Frame() ? dynamic_cast<ProbWindow*>(driver.Frame()->FindWindowByNumber(ProbWindow::kNumber))
                          : nullptr;
  }
  static std::string Text(const ProbWindow::Box& box) {
    const MbString t = box.content->ToLinearText(nullptr);
    return std::string(t.Text(), static_cast<size_t>(t.ByteLength()));
  }
  // Each box as its kind, attribute, whether it is shown, and the start of its text.
  static std::vector<std::string> Layout(const ProbWindow* w) {
    std::vector<std::string> out;
    for (const ProbWindow::Box& box : w->Boxes())
    {
      const std::string text = Text(box);
      const std::string head = text.rfind("[[", 0) == 0 ? "[[" : text.substr(0, box.kind == '[' ? 2 : 1);
      out.push_back(std::string(1, static_cast<char>(box.kind)) + std::to_string(box.attribute) +
                    (box.view ? "+" : "-") + head);
    }
    return out;
  }
};

TEST_F(ProbWindowTest, CancellingTheFirstDialogLeavesAnEmptyWindow) {
  Script("open\t231\npress\t0\t1003\n");
  ProbWindow* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Boxes().empty());
  EXPECT_EQ(w->RunCount(), 0);
}

TEST_F(ProbWindowTest, ADiceRunAppendsItsDescriptionAndBothResults) {
  Script("open\t231\npress\t0\t1002\n");
  ProbWindow* w = Window();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->Boxes().size(), 3u);
  EXPECT_EQ(Text(w->Boxes()[0]), "1 Die  \rNumber of trials :  1\rFaces on dice    :  6");
  EXPECT_EQ(Layout(w), (std::vector<std::string>{"[0+1 ", "R0+[[", "R0-{"}));
  EXPECT_EQ(w->RunCount(), 1);
  EXPECT_EQ(w->StatusText(), "1 Die  ");

  // Table first off shows the outcome list; on again the table.
  Script("cmd\t2251\n");
  EXPECT_EQ(Layout(w)[1], "R0+{");
  EXPECT_EQ(Layout(w)[2], "R0-[[");
  Script("cmd\t2250\n");
  EXPECT_EQ(Layout(w)[1], "R0+[[");
}

// A description typed into by pen and keys grows taller; the results below
// move down with it rather than staying under it (the screen rules check each step).
TEST_F(ProbWindowTest, ABoxThatGrowsPushesTheBoxesBelowIt) {
  Script("open\t231\npress\t0\t1002\npen\t105,62\ntype\t/\ntype\t=\ntype\tz\ntype\t=\n");
  ProbWindow* w = Window();
  ASSERT_NE(w, nullptr);
  ASSERT_GE(w->Boxes().size(), 2u);
  ASSERT_NE(w->Boxes()[0].view, nullptr);
  ASSERT_NE(w->Boxes()[1].view, nullptr);
  EXPECT_GT(w->Boxes()[1].view->realRect.top, w->Boxes()[0].view->realRect.bottom);
}

// The window's commands chosen from its menu bar by pen, as a user finds them: the bar's
// titles are drawn and each entry acts.
TEST_F(ProbWindowTest, TheMenuBarOffersTheCommands) {
  Script("open\t231\npress\t0\t1002\n");
  ProbWindow* w = Window();
  ASSERT_NE(w, nullptr);
  Script("menu\tView>List First\n");
  EXPECT_EQ(Layout(w)[1], "R0+{");
  std::vector<AppDriver::MenuEntry> entries;
  std::string failure;
  ASSERT_TRUE(driver.MenuEntries("View", &entries, &failure)) << failure;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(entries[0].marked);
  EXPECT_TRUE(entries[1].marked);
  Script("menu\tView>Table First\n");
  EXPECT_EQ(Layout(w)[1], "R0+[[");
  // One more run from the dialog, then the focused one deleted.
  Script("menu\tEdit>Run\npress\t0\t1002\n");
  EXPECT_EQ(w->RunCount(), 2);
  Script("menu\tEdit>Delete\n");
  EXPECT_EQ(w->RunCount(), 1);
  EXPECT_EQ(w->Boxes().size(), 3u);
}

TEST_F(ProbWindowTest, AContainerRunHasFiveBoxesAndDeletesAsOne) {
  // Container, B = 2 typed after its 0, without replacement, 3 trials.
  Script("open\t231\npress\t0\t803\npress\t0\t807\ntype\t2\npress\t0\t813\npress\t0\t814\nkey\t8\ntype\t3\n"
         "press\t0\t1002\n");
  ProbWindow* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Layout(w), (std::vector<std::string>{"[0+Co", "R3+[[", "[0+Nu", "R0+[[", "R0-{"}));
  EXPECT_EQ(Text(w->Boxes()[0]), "Container w/o replacement:");
  EXPECT_EQ(Text(w->Boxes()[3]), "[[\"A\",\"B\"],[1,2]]");
  // A dice run after it, then the container's run deleted with the focus on it.
  Script("cmd\t3116\npress\t0\t1002\n");
  ASSERT_EQ(w->Boxes().size(), 8u);
  EXPECT_EQ(w->RunCount(), 2);
  w->FocusBox(1);
  Script("cmd\t1029\n");
  EXPECT_EQ(Layout(w), (std::vector<std::string>{"[0+1 ", "R0+[[", "R0-{"}));
  EXPECT_EQ(w->RunCount(), 1);
}

TEST_F(ProbWindowTest, SetupErrorsReopenTheDialog) {
  // 1001 trials: error 16 shown, the dialog again with the text kept; then Cancel.
  Script("open\t231\npress\t0\t804\nkey\t8\ntype\t1001\npress\t0\t1002\nbox\tERROR!|Domain\n"
         "text\t0\t804\t1001\npress\t0\t1003\n");
  ProbWindow* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Boxes().empty());
  // An empty faces field: both texts back to their defaults, then a run with them.
  Script("cmd\t3116\npress\t0\t805\nkey\t8\npress\t0\t1002\nbox\tERROR!|Wrong Argument Type\ntext\t0\t805\t6\n"
         "press\t0\t1002\n");
  EXPECT_EQ(w->RunCount(), 1);
}

TEST_F(ProbWindowTest, ThirtyRunsAreKept) {
  Script("open\t231\npress\t0\t1002\n");
  ProbWindow* w = Window();
  ASSERT_NE(w, nullptr);
  for (int k = 0; k < 30; ++k) Script("cmd\t3116\npress\t0\t1002\n");
  EXPECT_EQ(w->Boxes().size(), 90u);
  EXPECT_EQ(w->RunCount(), 31);
}

TEST_F(ProbWindowTest, TheDocumentReadsBackAndDamageChangesNothing) {
  Script("open\t231\npress\t0\t803\npress\t0\t1002\ncmd\t3116\npress\t0\t1002\ncmd\t2251\n");
  ProbWindow* w = Window();
  ASSERT_NE(w, nullptr);
  const std::vector<std::string> before = Layout(w);
  ASSERT_EQ(before.size(), 8u);
  ASSERT_EQ(w->SaveDocument("main", "prdoc"), 0);

  std::vector<std::string> texts;
  for (const ProbWindow::Box& box : w->Boxes()) texts.push_back(Text(box));
  w->ClearRuns();
  ASSERT_EQ(w->LoadDocument("main", "prdoc"), 0);
  EXPECT_EQ(Layout(w), before);
  EXPECT_EQ(w->RunCount(), 2);
  std::vector<std::string> after;
  for (const ProbWindow::Box& box : w->Boxes()) after.push_back(Text(box));
  EXPECT_EQ(after, texts);

  EXPECT_EQ(w->LoadDocument("main", "absent"), ProbWindow::kLoadMissing);
  // The format byte right after the 26-byte header changed from 3.
  uint8_t type = 0;
  uint32_t size = 0;
  uint8_t* data = nullptr;
  ASSERT_EQ(McsFindVariable("main", "prdoc", &type, nullptr, &data, &size), 0);
  std::vector<uint8_t> bytes(data, data + size);
  ASSERT_EQ(bytes[StreamHeader::kBytes], ProbWindow::kFormat);
  bytes[StreamHeader::kBytes] = 4;
  ASSERT_EQ(McsWriteVariable("main", "bad", 78, static_cast<uint32_t>(bytes.size()), bytes.data()), 0);
  EXPECT_EQ(w->LoadDocument("main", "bad"), ProbWindow::kLoadInvalid);
  // Cut short anywhere: refused, the runs stay.
  ASSERT_EQ(McsFindVariable("main", "prdoc", &type, nullptr, &data, &size), 0);
  const std::vector<uint8_t> whole(data, data + size);
  for (size_t cut = 28; cut + 4 <= whole.size(); cut += 4) {
    McsDeleteVariable("main", "pcut");
    ASSERT_EQ(McsWriteVariable("main", "pcut", 78, static_cast<uint32_t>(cut), whole.data()), 0) << cut;
    EXPECT_EQ(w->LoadDocument("main", "pcut"), ProbWindow::kLoadInvalid) << cut;
  }
  EXPECT_EQ(Layout(w), before);
}

}}  // namespace
