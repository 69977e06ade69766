// Fuzz target of a sheet's stored form: random bytes (a document of any origin) loaded as a
// sheet, recalculated and saved; what was saved must load again. The loaded sheet stays
// inside the sheet's limits, no engine catch level stays open and nothing leaks.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/startup/startup.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"
#include "storage/stream_file.h"
#include "ui/var_stream.h"

namespace {

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  return true;
}

void CheckLimits(const SprdSheet* sheet) {
  if (sheet->usedRows < 1 || sheet->usedRows > kSprdRows) std::abort();
  if (sheet->usedColumns < 1 || sheet->usedColumns > kSprdColumns) std::abort();
  if (sheet->ColumnVectorCount() > kSprdColumns) std::abort();
  for (int c = 1; c <= sheet->ColumnVectorCount(); ++c)
    if (const SprdCellVector* v = sheet->ColumnVector(c); v && v->Count() > kSprdRows) std::abort();
  if (sheet->columnFormats.Count() > kSprdColumns + 1 || sheet->rowFormats.Count() > kSprdRows + 1) std::abort();
}

std::vector<uint8_t> Saved(SprdSheet* sheet) {
  McsVarWriter out(std::make_unique<MemoryStreamFile>());
  sheet->Save(out);
  out.StartWritingPass();
  sheet->Save(out);
  if (out.Failed()) std::abort();
  return static_cast<MemoryStreamFile*>(out.File())->Content();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  StreamResetByteOrder();
  std::vector<uint8_t> bytes(data, data + size);
  {
    DocumentRef hold(new SprdSheet(1, 1));
    auto* sheet = static_cast<SprdSheet*>(hold.Get());
    {
      McsVarReader in(std::make_unique<MemoryStreamFile>(bytes));
      in.ReadInt32();  // the class number before the document's part
      sheet->Load(in);
    }
    CheckLimits(sheet);
    sheet->Recalculate();
    const std::vector<uint8_t> again = Saved(sheet);
    DocumentRef holdCopy(new SprdSheet(1, 1));
    auto* copy = static_cast<SprdSheet*>(holdCopy.Get());
    McsVarReader in(std::make_unique<MemoryStreamFile>(again));
    in.ReadInt32();
    copy->Load(in);
    if (in.Failed()) std::abort();
    CheckLimits(copy);
  }
  if (CasTryDepth() != 0) std::abort();
  CasMemoryReset();
  StreamResetByteOrder();
  return 0;
}
