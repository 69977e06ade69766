// Fuzz target: arbitrary bytes as a stored document and as a raw stream
// record. The document's header names an application and data type or is
// refused; the raw record reads back what it holds or fails, never reading
// past the bytes or allocating beyond them, and what it read saves and
// reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "apps/main/small_controls.h"
#include "storage/mcs_image.h"
#include "storage/mcs_var_query.h"
#include "storage/mcs_variable.h"
#include "storage/stream_file.h"
#include "ui/data_stream.h"
#include "ui/var_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192 || McsFormat() != kMcsOk) {
    return 0;
  }
  StreamResetByteOrder();
  // As a document variable of main memory.
  std::vector<uint8_t> record(data, data + size);
  record.resize(size == 0 ? 4 : (size + 3) / 4 * 4, 0);
  if (McsWriteVariable("main", "doc", 78, static_cast<uint32_t>(record.size()), record.data()) == kMcsOk) {
    char application[13];
    char dataType[9];
    const int r = McsReadMemoInfo("main", "doc", application, dataType);
    if (r != 0 && r != kMcsMemoNoHeader) {
      __builtin_trap();
    }
    if (r == 0 && (std::strlen(application) > 12 || std::strlen(dataType) > 8)) {
      __builtin_trap();
    }
  }
  // As a raw stream record.
  StreamRawObject loaded(0, 0);
  {
    McsVarReader in(std::make_unique<MemoryStreamFile>(std::vector<uint8_t>(data, data + size)));
    loaded.Load(in);
    if (static_cast<size_t>(loaded.Size()) > size) {
      __builtin_trap();
    }
    if (in.Failed() && loaded.Size() != 0) {
      __builtin_trap();
    }
  }
  // What was read saves and reads back the same.
  auto file = std::make_unique<MemoryStreamFile>();
  MemoryStreamFile* raw = file.get();
  McsVarWriter out(std::move(file));
  loaded.Save(out);
  out.StartWritingPass();
  loaded.Save(out);
  McsVarReader again(std::make_unique<MemoryStreamFile>(raw->Content()));
  StreamRawObject copy(0, 0);
  copy.Load(again);
  if (copy.Size() != loaded.Size() || copy.RecordClassId() != loaded.RecordClassId() ||
      (loaded.Size() > 0 && std::memcmp(copy.Data(), loaded.Data(), static_cast<size_t>(loaded.Size())) != 0)) {
    __builtin_trap();
  }
  return 0;
}
