// What the cell engine's tests share: a fresh memory, engine and set-up with the handheld
// software installed; a small sheet behind the current-sheet interface whose cells are
// typed and evaluated in the order the test gives; and texts of heap trees.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/startup/startup.h"
#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_compile.h"
#include "apps/spreadsheet/cells/sprd_functions.h"
#include "apps/spreadsheet/cells/sprd_globals.h"
#include "apps/spreadsheet/cells/sprd_value_text.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_value.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"

class SprdEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    StupResetState();
    StupResetFlags();
    MsgResetState();
    SysResetState();
    CasResetEngineForTest();
    BcdResetBackend();
    SprdResetState();
    InstallHandheldSoftware();
  }
  void TearDown() override {
    SprdSetCurrentSheet(nullptr);
    SysSetInterruptSource(nullptr);
    EXPECT_EQ(CasTryDepth(), 0) << "no engine catch level is left open";
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
    SprdResetState();
    CasResetEngineForTest();
    SysResetState();
    StupResetState();
    McsResetStore();
  }

  // The heap tree printed as the engine prints results ("(null)" for none); the tree is
  // freed.
  static std::string Printed(CasHeapTree* tree) {
    if (!tree) return "(null)";
    int code = 0;
    char* text = CasTreeToTextAlloc(tree, CasHeapAllocate, true, &code);
    std::string s = text ? text : "";
    std::free(text);
    CasFreeTreeWith(tree, CasHeapRelease);
    return s;
  }
  // Printed without taking the tree.
  static std::string PrintedCopy(const CasHeapTree* tree) {
    return Printed(tree ? CasCloneHeapTree(tree, CasHeapAllocate) : nullptr);
  }
};

// A sheet of cells kept by position; cells are typed and then evaluated one at a time, as a
// recalculation would in dependency order.
class SprdTestSheet : public SprdSheetView {
 public:
  const CasHeapTree* CellValue(int row, int column) const override {
    const SprdCell* cell = Find(row, column);
    return cell ? cell->Value() : nullptr;
  }
  MbString CellText(int row, int column) const override {
    const SprdCell* cell = Find(row, column);
    return cell ? MbString(cell->Text()) : MbString();
  }

  SprdCell& At(int row, int column) {
    std::unique_ptr<SprdCell>& slot = cells_[{row, column}];
    if (!slot) slot = std::make_unique<SprdCell>();
    return *slot;
  }
  SprdCell& At(const char* ref) {
    SprdCellRef r;
    const char* stop = nullptr;
    EXPECT_NE(ParseRefText(ref, &stop, &r), kSprdParseNone) << ref;
    const SprdCellRef m = r.Magnitudes();
    return At(m.row, m.column);
  }

  // Types text into the cell and evaluates it; returns SetFromText's code.
  int Put(const char* ref, const char* text) {
    SprdCell& cell = At(ref);
    const int code = cell.SetFromText(text);
    Evaluate(cell);
    return code;
  }

  // The evaluation of one cell: a formula with references through SprdEvalFormula, any
  // other entry through the cell's own finishing.
  static void Evaluate(SprdCell& cell) {
    if (cell.Kind() == kSprdCellFormula) {
      const CasHeapTree* entry = cell.Entry();
      cell.SetValue(SprdContainsRef(entry) ? SprdEvalFormula(entry) : cell.EntryTree());
    } else if (cell.Kind() == kSprdCellConstant) {
      cell.SetValue(cell.EntryTree());
    }
  }

  // The cell's display text and the text of its value.
  std::string Shown(const char* ref) {
    MbString text;
    At(ref).DisplayText(&text);
    return text.Text();
  }
  std::string Edit(const char* ref) {
    MbString text;
    At(ref).EditText(&text);
    return text.Text();
  }

 private:
  const SprdCell* Find(int row, int column) const {
    auto it = cells_.find({row, column});
    return it == cells_.end() ? nullptr : it->second.get();
  }
  std::map<std::pair<int, int>, std::unique_ptr<SprdCell>> cells_;
};
