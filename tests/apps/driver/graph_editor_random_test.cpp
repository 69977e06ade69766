// The graph editor driven by random keys, texts, taps, type changes and sheet switches; after
// every step each line's slot, type and stored variables must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "apps/driver/app_driver.h"
#include "apps/graph/editor_sheet.h"
#include "apps/graph/graph_editor.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_settings.h"
#include "math2d/edit/math_edit_control.h"
#include "storage/mcs_check.h"
#include "storage/mcs_variable.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"

namespace { inline namespace TLX_UNITY_ID {

// Walks the graph editor through 400 pseudo-random steps and compares the shown lines with the
// stored variables after each one. A step becomes a short driver script, partly built from the
// current window's geometry, and its own outcome is ignored; what counts is the state that
// Disagreement and McsCheckMemory find afterwards. Dialogs go to RandomRefuse, which answers 1003
// without touching them. The window is looked up afresh for each step, because a step may have
// changed it.
int RandomRefuse(UiObject*) { return 1003; }

bool Stored(const char* name) { return McsFindVariable("system", name, nullptr, nullptr, nullptr, nullptr) == 0; }

std::string RandomFieldText(MathEditControl* field) {
  MbString text;
  MathEditControlGetText(field, &text);
  return text.Text();
}

// What must hold for every line of the shown sheet; empty when it does.
std::string Disagreement(GraphEditorWindow* w) {
  GraphSheetBook* book = w->FindSheetBook();
  if (!book) return "no sheet book";
  EditorSheetLine* lines[32];
  const int n = EditorSheetLines(book->Client(), lines, 32);
  if (n != 20) return "the sheet has " + std::to_string(n) + " lines";
  for (int i = 0; i < n; ++i) {
    auto* line = static_cast<GraphFuncLine*>(lines[i]);
    // Slots run on across the sheets, 20 to a sheet and counted from 1: the second line (i = 1) of
    // sheet 1 must report 1 * 20 + 1 + 1 = 22.
    const int slot = book->Sheet() * 20 + i + 1;
    const std::string where = "line " + std::to_string(i + 1) + " of sheet " + std::to_string(book->Sheet());
    if (line->Slot() != slot) return where + ": slot " + std::to_string(line->Slot());
    const int type = line->Type();
    if (!((type >= 3123 && type <= 3134) || type == 3199)) return where + ": type " + std::to_string(type);
    if (i > 0 && line->realRect.top != lines[i - 1]->realRect.bottom + 1) return where + ": not stacked";
    int mains = 0;
    // A slot's function can be stored under a different name for each of these types. Two of them
    // at once would leave it open which one the line shows, so at most one may exist.
    for (int t : {3123, 3126, 3125, 3199, 3124}) {
      char name[kGraphFuncNameSize];
      if (Stored(GraphFuncName(name, t, slot))) ++mains;
    }
    if (mains > 1) return where + ": " + std::to_string(mains) + " main variables";
    const char* body = nullptr;
    const char* ytBody = nullptr;
    GraphFuncAttr attr{};
    const bool found = GraphFuncLookup(slot, &body, &ytBody, &attr) == 1;
    if (!found) continue;
    uint16_t word = 0;
    std::memcpy(&word, attr.bytes, 2);
    if (word != type) return where + ": stored type " + std::to_string(word) + ", line " + std::to_string(type);
    // A parametric line is exempt: its main field can be empty while the slot lives on through its
    // yt function.
    if (type != kGraphTypeParametric && RandomFieldText(line->MainField()).empty())
      return where + ": an empty line with a stored function";
    // Checked in one direction: a record marked selected needs a selected line, but a selected
    // line over an unselected record passes.
    if (attr.bytes[3] != 0 && !line->IsSelected()) return where + ": stored selected, line not";
  }
  return "";
}

TEST(GraphEditorRandomTest, LinesSlotsTypesAndStoreAgreeAfterEveryStep) {
  AppDriver driver;
  std::string failure;
  ASSERT_TRUE(driver.Start(&failure)) << failure;
  const EditorDialogRunner previous = EditorSetDialogRunner(RandomRefuse);
  auto run = [&](const std::string& script) {
    std::string f;
    driver.Run("random", script, &f);  // boxes and refusals are part of the walk
  };
  run("open\t208\n");
  auto window = [&] { return dynamic_cast<GraphEditorWindow*>(driver.Frame()->FindWindowByNumber(208)); };
  ASSERT_NE(window(), nullptr);
  // The fixed seed makes mt19937 yield the same sequence on each run, and plain % avoids the
  // library's own distributions, so a reported step can be replayed.
  std::mt19937 random(94);
  const char* kTexts[] = {"x", "2", "t", "x^2", "*", "(", ")", "+1", "sin(x)", "1/"};
  const int kKeys[] = {13, 8, 600, 606, 607, 608, 609};
  const int kTypes[] = {3123, 3124, 3125, 3126, 3127, 3130, 3134, 3199};
  int withFunctions = 0;  // steps after which the store held a function: the walk stores
  for (int step = 0; step < 400; ++step) {
    GraphEditorWindow* w = window();
    ASSERT_NE(w, nullptr) << "step " << step;
    GraphSheetBook* book = w->FindSheetBook();
    std::string action;
    switch (random() % 8) {
      case 0:
      case 1:
        action = std::string("type\t") + kTexts[random() % 10] + "\n";
        break;
      case 2:
      case 3:
        action = "key\t" + std::to_string(kKeys[random() % 7]) + "\n";
        break;
      case 4: {
        // A tap on a line: box, label or style sample.
        EditorSheetLine* lines[32];
        const int n = EditorSheetLines(book->Client(), lines, 32);
        auto* line = static_cast<GraphFuncLine*>(lines[random() % n]);
        const UiRect r = line->realRect;
        // The + 1 lets x reach r.left + r.Width() and keeps the divisor above zero for a width of
        // 0.
        const int x = r.left + static_cast<int>(random() % static_cast<unsigned>(r.Width() + 1));
        action = "pen\t" + std::to_string(x) + "," + std::to_string((r.top + r.bottom) / 2) + "\n";
        break;
      }
      case 5:
        action = "cmd\t" + std::to_string(kTypes[random() % 8]) + "\n";
        break;
      case 6: {
        const int tab = static_cast<int>(random() % 2);
        const int x = book->realRect.left + book->TabWidth() * tab + book->TabWidth() / 2;
        action = "pen\t" + std::to_string(x) + "," + std::to_string(book->realRect.top + 3) + "\n";
        break;
      }
      default:
        // Three times in four this sends 3122; otherwise the answer 1002 goes into the script
        // ahead of 3156, the command it is meant for.
        action = random() % 4 ? "cmd\t3122\n" : "answer\t1002\ncmd\t3156\n";
        break;
    }
    run(action);
    ASSERT_NE(window(), nullptr);
    const std::string wrong = Disagreement(window());
    ASSERT_EQ(wrong, "") << "step " << step << " after " << action;
    ASSERT_EQ(McsCheckMemory(), 0) << "step " << step;
    // The break counts a step once, however many slots are filled. Slots 1 to 100 are those of
    // sheets 0 to 4.
    for (int slot = 1; slot <= 100; ++slot) {
      const char* body = nullptr;
      const char* ytBody = nullptr;
      GraphFuncAttr attr{};
      if (GraphFuncLookup(slot, &body, &ytBody, &attr) == 1) {
        ++withFunctions;
        break;
      }
    }
  }
  // Guards against an empty walk: with nothing stored, Disagreement skips its attribute checks and
  // the test would pass without making them.
  EXPECT_GT(withFunctions, 40);
  EditorSetDialogRunner(previous);
  driver.Stop();
}

}}  // namespace
