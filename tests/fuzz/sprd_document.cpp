// Fuzz target of the spreadsheet's working document: random bytes (after a correct stream
// header when the first byte is odd) become "SSSave" in "system", and the spreadsheet window
// starts on the in-memory screen and is closed again. A document that does not read stays
// as it was, byte for byte; one that reads is written back when the window closes. The main
// memory stays consistent and no engine catch level stays open.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/startup/startup.h"
#include "apps/spreadsheet/ui/sprd_window.h"
#include "cas/core/cas_error.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_system.h"
#include "ui/var_stream.h"

namespace {

constexpr size_t kLargest = 8192;

int NoBox(const SysMessageBox&) { return kSysBoxClosed; }

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  AppDataRegisterAll();
  AppDataResetAll();
  if (!UiSystemStart(nullptr)) std::abort();
  SysSetMessageBoxHook(NoBox);
  return true;
}

std::vector<uint8_t> Header() {
  McsDeleteVariable("main", "hdr");
  {
    McsVarWriter out("hdr", "main", 78);
    StreamHeader("Spreadsheet", "Sheet", 1, 0).Save(out);
    out.StartWritingPass();
    StreamHeader("Spreadsheet", "Sheet", 1, 0).Save(out);
  }
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable("main", "hdr", nullptr, nullptr, &data, &size) != 0 || size < StreamHeader::kBytes) std::abort();
  std::vector<uint8_t> header(data, data + StreamHeader::kBytes);
  McsDeleteVariable("main", "hdr");
  return header;
}

std::vector<uint8_t> Stored() {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable("system", "SSSave", nullptr, nullptr, &data, &size) != 0 || !data) return {};
  return std::vector<uint8_t>(data, data + size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  static const std::vector<uint8_t> header = Header();
  (void)ready;
  if (size == 0 || size > kLargest) return 0;
  std::vector<uint8_t> bytes;
  if (data[0] & 1) bytes = header;
  bytes.insert(bytes.end(), data + 1, data + size);
  bytes.resize((bytes.size() + 3) & ~size_t{3});
  McsDeleteVariable("system", "SSSave");
  McsDeleteVariable("system", "SSLoad");
  if (bytes.empty()) return 0;
  if (McsWriteVariable("system", "SSSave", 78, static_cast<uint32_t>(bytes.size()), bytes.data()) != 0) return 0;
  const std::vector<uint8_t> before = Stored();
  bool kept = false;
  {
    SprdWindow window(UiRect::Of(0, 20, 159, 199), nullptr, static_cast<SprdSheet*>(nullptr), true);
    kept = McsFindVariable("system", "SSSave") == 0;
    if (McsFindVariable("system", "SSLoad") == 0) std::abort();
  }
  // An unread document is never written over by a window the user did not touch.
  if (kept && Stored() != before) std::abort();
  if (McsCheckMemory() != kMcsOk) std::abort();
  if (CasTryDepth() != 0) std::abort();
  UiGetMessageQueue()->ProcessPending();
  return 0;
}
