// Fuzz target: arbitrary bytes as a stored document, as a Verify document and
// as a raw stream record. The document's header names an application and data
// type or is refused; a Verify window loads the Verify document or refuses it
// with "Invalid Data Type", keeping its rows and leaving the variable as it
// was, and what it loaded saves and loads back the same; the raw record reads
// back what it holds or fails, never reading past the bytes or allocating
// beyond them, and what it read saves and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "app/startup/startup.h"
#include "apps/main/small_controls.h"
#include "apps/main/verify/verify_window.h"
#include "cas/core/cas_error.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_var_query.h"
#include "storage/mcs_variable.h"
#include "storage/stream_file.h"
#include "ui/data_stream.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"
#include "ui/var_stream.h"

namespace {

bool Setup() {
  if (McsFormat() != kMcsOk) __builtin_trap();
  InstallHandheldSoftware();
  if (!UiSystemStart(nullptr)) __builtin_trap();
  return true;
}

std::vector<uint8_t> Stored(const char* name) {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (McsFindVariable("main", name, nullptr, nullptr, &bytes, &length) != 0 || !bytes) return {};
  return std::vector<uint8_t>(bytes, bytes + length);
}

// The bytes as a Verify document: behind its stream header unless the first byte is odd
// (then the bytes as they are), so that most inputs reach the rows.
void VerifyDocumentHalf(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes;
  if (size == 0 || (data[0] & 1) == 0) {
    const uint8_t header[26] = {12, 8, 1, 0, 'V', 'e', 'r', 'i', 'f', 'y', 0, 0, 0, 0, 0, 0,
                                'D', 'a', 't', 'a', 0, 0, 0, 0, 1, 0};
    bytes.assign(header, header + sizeof header);
    if (size > 0) bytes.insert(bytes.end(), data + 1, data + size);
  } else {
    bytes.assign(data, data + size);
  }
  bytes.resize(bytes.empty() ? 4 : (bytes.size() + 3) / 4 * 4, 0);
  McsDeleteVariable("main", "vdoc");
  McsDeleteVariable("main", "vcopy");
  if (McsWriteVariable("main", "vdoc", 78, static_cast<uint32_t>(bytes.size()), bytes.data()) != kMcsOk) return;
  const std::vector<uint8_t> before = Stored("vdoc");
  {
    VerifyWindow window(nullptr, "", "", UiRect::Of(0, 20, 159, 199));
    const size_t rowsBefore = window.Rows().size();
    const int loaded = window.VerifyLoad("main", "vdoc");
    if (loaded != 0 && loaded != VerifyWindow::kMsgInvalidDataType) __builtin_trap();
    if (loaded != 0 && window.Rows().size() != rowsBefore) __builtin_trap();
    if (window.Rows().empty() || Stored("vdoc") != before) __builtin_trap();
    if (loaded == 0) {
      const VerifyDocument first = window.Document();
      if (window.VerifySave("main", "vcopy") == 1) {
        if (window.VerifyLoad("main", "vcopy") != 0) __builtin_trap();
        const VerifyDocument again = window.Document();
        if (again.mode != first.mode || again.rows.size() != first.rows.size()) __builtin_trap();
        for (size_t k = 0; k < first.rows.size(); ++k)
          if (again.rows[k].first != first.rows[k].first) __builtin_trap();
      }
    }
  }
  if (CasTryDepth() != 0 || McsCheckMemory() != kMcsOk) __builtin_trap();
  UiGetMessageQueue()->ProcessPending();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > 8192 || McsFormat() != kMcsOk) {
    return 0;
  }
  StreamResetByteOrder();
  VerifyDocumentHalf(data, size);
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
