// What the sheet, visitor and evaluation tests share: a fixture with a counted sheet,
// typing into cells by name, a listener and a progress box that record what they hear,
// and a break source that answers yes at a chosen poll.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/spreadsheet/cells/sprd_eval.h"
#include "apps/spreadsheet/cells/sprd_notify.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/cells/sprd_tree_util.h"
#include "apps/spreadsheet/cells/sprd_visitor.h"
#include "sprd_test_util.h"

// Replaces the sheet's surroundings with recorders and gives tests short calls for typing and
// reading cells by name. The fixture hooks up the listener and progress box before it makes the
// sheet, then lets the sheet go first in TearDown, while both are still set. Put only enters text
// and calls no Recalculate, so a test that needs computed values has to run that itself before
// reading them.
class SprdRecordingListener : public SprdSheetListener {
 public:
  void SheetChanged(SprdSheet*, int message) override { changes.push_back(message); }
  void ErrorBox(int message) override { boxes.push_back(message); }
  void LowMemory() override { ++lowMemory; }
  std::vector<int> changes;
  std::vector<int> boxes;
  int lowMemory = 0;
};

class SprdRecordingProgress : public SprdProgress {
 public:
  // Show is stored as -1 and Hide as -2, values outside 0 to 100, so one vector keeps the order of
  // all three calls: -1, percentages, -2.
  void Show() override { events.push_back(-1); }
  void Set(int percent) override { events.push_back(percent); }
  void Hide() override { events.push_back(-2); }
  std::vector<int> events;
};

// A break source that answers 1 at its n-th poll and after (0 for never).
struct SprdBreakAt {
  static inline int polls = 0;
  static inline int at = 0;
  // With Arm(3) the first two polls answer 0 and the third and later ones 1. While at is 0 the
  // test stops early and polls stays unchanged.
  static uint16_t Source() { return (at > 0 && ++polls >= at) ? 1 : 0; }
  static void Arm(int n) {
    polls = 0;
    at = n;
    SysSetInterruptSource(Source);
  }
};

class SprdSheetTest : public SprdEngineTest {
 protected:
  void SetUp() override {
    SprdEngineTest::SetUp();
    SprdSetListener(&listener);
    SprdSetProgress(&progress);
    ref = DocumentRef(new SprdSheet(1, 1));
    // A borrowed pointer: ref holds the reference, so sheet must not be used after TearDown
    // releases it.
    sheet = static_cast<SprdSheet*>(ref.Get());
  }
  void TearDown() override {
    // Released before the base TearDown, which checks the memory and resets the engine.
    ref.Release();
    SprdSetListener(nullptr);
    SprdSetProgress(nullptr);
    SprdEngineTest::TearDown();
  }

  static SprdCellRef At(const char* name) {
    SprdCellRef r;
    const char* stop = nullptr;
    // A bad name fails the test but does not stop it; the helper still returns a reference.
    EXPECT_NE(ParseRefText(name, &stop, &r), kSprdParseNone) << name;
    return r.Magnitudes();
  }
  void Put(const char* name, const char* text, SprdSheet* target = nullptr) {
    const SprdCellRef r = At(name);
    (target ? target : sheet)->SetCellText(r.row, r.column, text, 2);
  }
  SprdCell* Cell(const char* name, SprdSheet* target = nullptr) {
    const SprdCellRef r = At(name);
    return (target ? target : sheet)->CellObjectAt(r.row, r.column);
  }
  std::string Shown(const char* name, SprdSheet* target = nullptr) {
    SprdCell* cell = Cell(name, target);
    // A missing cell and a cell with empty text both give "", so tests that care which it is ask
    // Cell.
    if (!cell) return "";
    MbString text;
    cell->DisplayText(&text);
    return text.Text();
  }
  std::string Edit(const char* name, SprdSheet* target = nullptr) {
    SprdCell* cell = Cell(name, target);
    if (!cell) return "";
    MbString text;
    cell->EditText(&text);
    return text.Text();
  }
  int State(const char* name) {
    SprdCell* cell = Cell(name);
    // -1 stands for no cell at all, as it does in ErrorOf.
    return cell ? cell->EvalState() : -1;
  }
  int ErrorOf(const char* name) {
    SprdCell* cell = Cell(name);
    return cell ? SprdHeapErrorCode(cell->Value()) : -1;
  }

  SprdRecordingListener listener;
  SprdRecordingProgress progress;
  DocumentRef ref;
  SprdSheet* sheet = nullptr;
};
