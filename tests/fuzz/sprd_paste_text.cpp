// Fuzz target of pasted text: random text of fields, TABs and CRs pasted at a random cell
// and recalculated. The sheet keeps to its 999 rows and 64 columns, no engine catch level
// stays open and nothing leaks.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/startup/startup.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"

namespace {

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 3) return 0;
  // Three bytes pick the cell; the rest is the text up to its first zero byte.
  const int row = 1 + ((data[0] << 8) | data[1]) % kSprdRows;
  const int column = 1 + data[2] % kSprdColumns;
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  {
    DocumentRef hold(new SprdSheet(1, 1));
    auto* sheet = static_cast<SprdSheet*>(hold.Get());
    sheet->PasteText(text.c_str(), row, column);
    if (sheet->usedRows > kSprdRows || sheet->usedColumns > kSprdColumns) std::abort();
    if (sheet->ColumnVectorCount() > kSprdColumns) std::abort();
    sheet->Recalculate();
  }
  if (CasTryDepth() != 0) std::abort();
  CasMemoryReset();
  return 0;
}
