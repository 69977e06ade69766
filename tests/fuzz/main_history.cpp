// Fuzz target of Main's stored history: random bytes become the variable "History" (type 6,
// the first byte choosing a version byte of 0 to 4 or the byte as it is); a history window
// is built on it headless, stores its lines and is built again from what it stored. The
// loader keeps what it read, the line list, the line count and the window's children stay
// together, the variable is never rewritten while it is read, the main memory stays
// consistent and no engine catch level stays open.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/startup/startup.h"
#include "apps/main/history_window.h"
#include "cas/core/cas_error.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"

namespace {

constexpr size_t kLargest = 8192;
constexpr uint8_t kLineType = HistoryWindow::kLineType;

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  AppDataRegisterAll();
  AppDataResetAll();
  if (!UiSystemStart(nullptr)) std::abort();
  return true;
}

std::vector<uint8_t> Stored() {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable("@APLWORK", "History", nullptr, nullptr, &data, &size) != 0 || !data) return {};
  return std::vector<uint8_t>(data, data + size);
}

void CheckWindow(const HistoryWindow& w) {
  int children = 0;
  for (UiObject* c = w.firstChild; c; c = c->next)
    if (c->type == kLineType) ++children;
  if (w.LineCount() != static_cast<int>(w.Lines().size()) || children != w.LineCount() || w.LineCount() < 1)
    std::abort();
  if (CasTryDepth() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1 || size > kLargest) return 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (data[0] < 5) bytes.insert(bytes.begin(), data[0]);
  bytes.resize((bytes.size() + 3) & ~size_t{3});
  McsDeleteVariable("@APLWORK", "History");
  if (!bytes.empty() &&
      McsWriteVariable("@APLWORK", "History", 6, static_cast<uint32_t>(bytes.size()), bytes.data()) != 0)
    return 0;
  const std::vector<uint8_t> before = Stored();
  {
    HistoryWindow first(UiRect::Of(0, 20, 159, 199), nullptr);
    if (Stored() != before) std::abort();
    CheckWindow(first);
    first.SaveHistory(false);
    HistorySetSaved(1);
  }
  {
    HistoryWindow second(UiRect::Of(0, 20, 159, 199), nullptr);
    CheckWindow(second);
    HistorySetSaved(1);
  }
  if (McsCheckMemory() != kMcsOk) std::abort();
  if (CasTryDepth() != 0) std::abort();
  UiGetMessageQueue()->ProcessPending();
  return 0;
}
