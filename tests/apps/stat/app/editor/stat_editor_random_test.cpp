// A randomized walk (fixed seed) over an editor on random lists: taps on cells, values, names
// and formulas typed, cursor keys, and the Edit commands. After every step main memory is
// consistent, the headers agree with "LISTSYS" and no "_STATMAT" remains; a refused write leaves
// no padding behind.
#include "apps/stat/app/editor/stat_editor_fixture.h"

#include <random>

#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"

namespace { inline namespace TLX_UNITY_ID {

// Every visible header shows a name exactly when its column has a list (">" marks an edit).
std::string HeadersAgree(StatListGrid* grid) {
  for (int i = 0; i < grid->VisibleColumns(); ++i) {
    const int column = grid->FirstColumn() + i;
    char folder[9] = {}, name[9] = {};
    const bool assigned = ListSysGetColumn(column, folder, name);
    const std::string header = grid->Header(i)->Text() ? grid->Header(i)->Text() : "";
    if (header == ">") continue;
    if (assigned == header.empty()) return "column " + std::to_string(column) + " header \"" + header + "\"";
  }
  return "";
}

TEST_F(StatEditorTest, RandomStepsKeepMemoryAndColumnsConsistent) {
  std::mt19937 random(131);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int n = 1; n <= 6; ++n) {
    std::vector<int> values(static_cast<size_t>(pick(8)));
    for (int& v : values) v = pick(200) - 100;
    WriteList("system", StatSystemListName(n), values);
  }
  WriteList("main", "mine", {1, 2});
  Script("open\t212\n");
  const char* const values[] = {"7", "-3.5", "2+2", "q*2", "{1,2}", "1/0", "\"t\"", "3+", "2i", ""};
  const char* const names[] = {"list1", "list4", "mine", "fresh", "main\\other", "nosuch\\x", "list9", ""};
  const char* const formulas[] = {"list1+1", "seq(k,k,1,5)", "3", "list2*list3", ""};
  const int commands[] = {1102, 1109, 1103, 1104, 1113, 1114, StatEditorWindow::kToNumbersCommand, 1101, 1100, 1105,
                          StatEditorWindow::kTwoColumnsCommand, StatEditorWindow::kThreeColumnsCommand,
                          StatEditorWindow::kFourColumnsCommand};
  for (int step = 0; step < 300; ++step) {
    std::string script;
    const int visible = std::max(Grid()->VisibleRows(), 1);
    const int slot = pick(std::max(Grid()->VisibleColumns(), 1));
    switch (pick(6)) {
      case 0:
        script = "press\t212\t" + std::to_string(261 + 41 * slot + pick(visible)) + "\ntype\t" + values[pick(10)] +
                 "\nkey\t13\nkey\t27\n";
        break;
      case 1:
        script = "press\t212\t" + std::to_string(260 + 41 * slot) + "\ntype\t" + names[pick(8)] + "\nkey\t13\nkey\t27\n";
        break;
      case 2:
        script = "press\t212\t" + std::to_string(240 + slot) + "\ntype\t" + formulas[pick(5)] + "\nkey\t13\nkey\t27\n";
        break;
      case 3: {
        const char* const keys[] = {"606", "607", "608", "609"};
        for (int k = 0; k < 4; ++k) script += std::string("key\t") + keys[pick(4)] + "\n";
        break;
      }
      default:
        script = std::string("answer\t") + (pick(2) ? "1002" : "1003") + "\ncmd\t" + std::to_string(commands[pick(13)]) +
                 "\n";
        break;
    }
    // An error box may still wait for its answer; Cancel any edit left open.
    ASSERT_TRUE(Script(script)) << "step " << step;
    ASSERT_EQ(McsCheckMemory(), kMcsOk) << "step " << step << "\n" << script;
    ASSERT_EQ(HeadersAgree(Grid()), "") << "step " << step << "\n" << script;
    ASSERT_NE(McsFindVariable("@APLWORK", "_STATMAT"), kMcsOk) << "step " << step;
  }
}

TEST_F(StatEditorTest, ARefusedWriteLeavesNoPadding) {
  WriteList("system", StatSystemListName(1), {1, 2, 3});
  Script("open\t212\n");
  // Fill memory until a long list no longer fits, then free just enough room for the padding's
  // first elements but not the whole write.
  std::vector<std::string> fillers;
  for (int k = 0; k < 100000; ++k) {
    const std::string name = "f" + std::to_string(k);
    if (McsCreateList("main", name.c_str(), 12, 800, 1) != kMcsOk) break;
    fillers.push_back(name);
  }
  for (int size : {400, 100, 20, 4, 1}) {
    for (int k = 0;; ++k) {
      const std::string name = "g" + std::to_string(size) + "_" + std::to_string(k);
      if (McsCreateList("main", name.c_str(), 12, static_cast<uint32_t>(size), 1) != kMcsOk) break;
    }
  }
  ASSERT_FALSE(fillers.empty());
  McsDeleteVariable("main", fillers.back().c_str());
  for (int k = 0;; ++k) {
    const std::string name = "h" + std::to_string(k);
    if (McsCreateList("main", name.c_str(), 12, 20, 1) != kMcsOk) break;
  }
  const std::string before = Bytes("system", StatSystemListName(1));
  Grid()->SetCurrent(1, 9999);
  Grid()->EnsureVisible(true);
  Pane()->Entry()->SetText("5");
  int position = 0;
  const int code = Pane()->CommitEntry(&position);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(Bytes("system", StatSystemListName(1)), before);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

}  // namespace
}  // namespace TLX_UNITY_ID
