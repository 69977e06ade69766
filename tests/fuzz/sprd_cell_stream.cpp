// Fuzz target of a cell's stored form: random bytes as a stored cell (from a document of
// any origin) into Load, then its edit text and a save. Nothing is read past the bytes, a
// bad kind or length fails the stream, no engine catch level stays open, and what loads
// saves again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/startup/startup.h"
#include "apps/spreadsheet/cells/sprd_cell.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  StreamResetByteOrder();
  // The first byte picks the kind of record: a cell, or a row or column format.
  const bool format = size > 0 && (data[0] & 1);
  std::vector<uint8_t> bytes(data + (size > 0 ? 1 : 0), data + size);
  McsVarReader in(std::make_unique<MemoryStreamFile>(bytes));
  SprdCell cell;
  SprdCellFormat column(40);
  if (format) {
    column.Load(in);
  } else {
    cell.Load(in);
    if (cell.EvalState() != kSprdStateDirty) std::abort();
    if (in.Failed() && cell.Kind() != kSprdCellEmpty) std::abort();
  }
  MbString edit;
  cell.EditText(&edit);
  McsVarWriter out(std::make_unique<MemoryStreamFile>());
  cell.Save(out);
  column.Save(out);
  out.StartWritingPass();
  cell.Save(out);
  column.Save(out);
  if (column.Size() > 80) std::abort();
  if (CasTryDepth() != 0) std::abort();
  CasMemoryReset();
  StreamResetByteOrder();
  return 0;
}
