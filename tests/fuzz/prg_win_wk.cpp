// Fuzz target: arbitrary bytes as "PrgWinWk", the program output window's
// kept items; the window is created from them (in a frame on a started
// window system), printed to, given a located text, cleared in part and
// destroyed, which writes the variable afresh. Afterwards the store is sound
// and a second window restores what the first one saved.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "program/prg_output_window.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"

namespace {

bool Setup() {
  InstallHandheldSoftware();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  McsResetStore();
  if (McsFormat() != kMcsOk) std::abort();
  if (!UiSystemStart(nullptr)) std::abort();
  auto* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
  UiGetObjectManager()->Add(frame, false);
  std::vector<uint8_t> bytes(data, data + size);
  while (bytes.empty() || bytes.size() % 4) bytes.push_back(0);
  if (McsWriteVariable("@APLWORK", "PrgWinWk", 5, static_cast<uint32_t>(bytes.size()), bytes.data()) == kMcsOk) {
    std::vector<std::string> lines;
    {
      auto* window = new PrgOutputWindow(frame->OtherPaneRect(nullptr), frame);
      window->PrintLine("line");
      window->Locate(5, 5, "\xED\x6E");
      window->PrintLine(size > 0 && data[0] & 1 ? "" : "x");
      lines = window->Texts(PrgOutputWindow::kLineItem);
      delete window;  // saves
    }
    auto* again = new PrgOutputWindow(frame->OtherPaneRect(nullptr), frame);
    // What one window saved, the next one shows.
    if (again->Texts(PrgOutputWindow::kLineItem) != lines) std::abort();
    delete again;
  }
  UiResetSystem();
  if (McsCheckMemory() != kMcsOk) std::abort();
  return 0;
}
