// Fuzz target of typed and pasted cell text: random bytes, as a user types or pastes them,
// into a cell with either exprInput; then its edit and display texts, its value, the entry
// printed for the cell, and a save and load round trip. After every input no engine catch
// level is open, the loaded cell edits as the saved one did, and (under the leak checker)
// no heap tree is left behind.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/startup/startup.h"
#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_compile.h"
#include "apps/spreadsheet/cells/sprd_functions.h"
#include "apps/spreadsheet/cells/sprd_value_text.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/engine_services.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"
#include "storage/stream_file.h"
#include "storage/sys_services.h"
#include "ui/var_stream.h"

#include "fuzz_step_budget.h"

namespace {

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  FuzzInstallStepBudget();
  return true;
}

// A sheet of one cell value, so that references read something.
class OneCellSheet : public SprdSheetView {
 public:
  explicit OneCellSheet(const SprdCell* cell) : cell_(cell) {}
  const CasHeapTree* CellValue(int row, int column) const override {
    return row == 1 && column == 1 ? cell_->Value() : nullptr;
  }
  MbString CellText(int row, int column) const override {
    return row == 1 && column == 1 ? MbString(cell_->Text()) : MbString();
  }

 private:
  const SprdCell* cell_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1 || size > 20000) return 0;
  // The first byte picks the options; the rest is the text, terminated in an exact-size
  // block so that a read past it is seen.
  const uint8_t options = data[0];
  auto* text = static_cast<char*>(std::malloc(size));
  std::memcpy(text, data + 1, size - 1);
  text[size - 1] = 0;
  SysSetBreakRequest(0);

  SprdCell a1;
  a1.SetFromText("3");
  a1.SetValue(a1.EntryTree());
  OneCellSheet sheet(&a1);
  SprdSetCurrentSheet(&sheet);

  FuzzRestartStepBudget();
  SprdCell cell;
  cell.SetExprInput(options & 1);
  cell.SetDecimalMode(options & 2);
  int stop = -1;
  const int code = cell.SetFromText(text, &stop);
  if (stop < 0 || static_cast<size_t>(stop) > size - 1) std::abort();
  if (code != 0 && cell.Kind() == kSprdCellEmpty && text[0]) std::abort();
  MbString edit;
  cell.EditText(&edit);

  FuzzRestartStepBudget();
  if (cell.Kind() == kSprdCellFormula) {
    cell.SetValue(SprdContainsRef(cell.Entry()) ? SprdEvalFormula(cell.Entry()) : cell.EntryTree());
  } else if (cell.Kind() == kSprdCellConstant) {
    cell.SetValue(cell.EntryTree());
  }
  MbString shown;
  cell.DisplayText(&shown);
  MbString printed;
  SprdFormatCellText(cell.Entry(), &printed, options & 2);

  McsVarWriter out(std::make_unique<MemoryStreamFile>());
  cell.Save(out);
  out.StartWritingPass();
  cell.Save(out);
  if (!out.Failed()) {
    McsVarReader in(std::make_unique<MemoryStreamFile>(static_cast<MemoryStreamFile*>(out.File())->Content()));
    SprdCell loaded;
    FuzzRestartStepBudget();
    loaded.Load(in);
    if (in.Failed()) std::abort();
    MbString again;
    loaded.EditText(&again);
    if (again != edit) std::abort();
  }

  SprdSetCurrentSheet(nullptr);
  if (SysGetBreakRequest() != 0) std::abort();
  if (CasTryDepth() != 0) std::abort();
  if (McsCheckMemory() != kMcsOk) std::abort();
  CasMemoryReset();
  std::free(text);
  return 0;
}
