// Fuzz target of the pictures and numbers the graph window reads from memory: random bytes
// become a type-77 picture variable, "grp_mdfy", the view-window list of the program commands,
// the list "Modify" and the six graph-controller numbers; then the picture is recalled onto the
// canvas, Modify ends with its restore, the view-window list is recalled and the graph
// controller starts and steps. Nothing is read or written outside a variable or a layer and
// the main memory stays consistent.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_program.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_window.h"
#include "numtext/decimal.h"
#include "numtext/number_text.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"

namespace {

constexpr size_t kHeader = 1 + 4 + 6 * 4;
constexpr size_t kLargest = 16384;
constexpr const char* kGcon[6] = {"\xE4\x26", "\xE4\x27", "\xE4\x28", "\xE4\x29", "\xE4\x2A", "\xE4\x2B"};

GraphWindow* g_window = nullptr;

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  AppDataRegisterAll();
  AppDataResetAll();
  if (!UiSystemStart(nullptr)) std::abort();
  auto* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
  UiGetObjectManager()->Add(frame, false);
  g_window = new GraphWindow(UiRect::Of(0, 20, 159, 199), frame);
  frame->SetPaneWindow(nullptr, g_window, true);
  UiSetFocus(g_window);
  UiGetMessageQueue()->ProcessPending();
  return true;
}

// A number of any kind from four bytes.
DecimalNumber NumberOf(const uint8_t* b) {
  DecimalNumber d;
  switch (b[0] % 8) {
    case 4: BcdSetPlusInfinity(&d); break;
    case 5: BcdSetMinusInfinity(&d); break;
    case 6: BcdSetUndefined(&d); break;
    case 7:
      if (b[3] % 2) BcdSetTrue(&d);
      else BcdSetFalse(&d);
      break;
    default: {
      const int mantissa = static_cast<int8_t>(b[1]);
      const int exponent = static_cast<int8_t>(b[2]) % 8;
      const std::string text = std::to_string(mantissa) + "\xE4\x04" + std::to_string(exponent);
      BcdFromText(text.c_str(), &d);
    }
  }
  return d;
}

// A variable of type type holding bytes (whole words), replacing the old one.
void Write(const char* folder, const char* name, uint8_t type, const uint8_t* bytes, size_t n) {
  std::vector<uint8_t> data(bytes, bytes + n);
  data.resize((data.size() + 3) & ~size_t{3});
  McsDeleteVariable(folder, name);
  if (!data.empty()) McsWriteVariable(folder, name, type, static_cast<uint32_t>(data.size()), data.data());
}

// A list of raw elements of size bytes and type from the bytes (as many as they fill).
void WriteList(const char* folder, const char* name, uint32_t elementSize, uint8_t type, const uint8_t* bytes,
               size_t n) {
  McsDeleteVariable(folder, name);
  const uint32_t count = static_cast<uint32_t>(n / elementSize);
  if (McsCreateList(folder, name, elementSize, count, type) != kMcsOk) return;
  for (uint32_t k = 0; k < count; ++k) McsSetListElement(folder, name, elementSize, k, type, bytes + k * elementSize);
}

void Key(uint16_t code) {
  UiMessage m;
  m.type = kUiMsgCommand;
  m.SetCommand(code);
  m.target = g_window;
  g_window->Message(m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < kHeader || size > kHeader + kLargest) return 0;
  const uint8_t options = data[0];
  const uint8_t* cuts = data + 1;
  for (int k = 0; k < 6; ++k) {
    const DecimalNumber d = NumberOf(data + 5 + 4 * k);
    McsStoreSystemNumber(kGcon[k], &d);
  }
  // The rest in four parts: the picture, "grp_mdfy", the view-window list and "Modify".
  const uint8_t* rest = data + kHeader;
  const size_t n = size - kHeader;
  size_t at[5] = {0, cuts[0] * n / 255, cuts[1] * n / 255, cuts[2] * n / 255, n};
  for (int k = 1; k < 4; ++k)
    if (at[k] < at[k - 1]) at[k] = at[k - 1];
  Write("main", "pic", (options & 1) ? 77 : options, rest + at[0], at[1] - at[0]);
  Write("@APLWORK", "grp_mdfy", (options & 2) ? 77 : options, rest + at[1], at[2] - at[1]);
  WriteList("main", "vw", 12, (options & 4) ? 1 : cuts[3] % 8, rest + at[2], at[3] - at[2]);
  WriteList("system", "Modify", (options & 8) ? 12 : 4 + cuts[3] % 16, 5, rest + at[3], at[4] - at[3]);
  // The automatic mode redraws up to three whole ranges per key: too slow for a fuzzer.
  Graph2DSetItem1(0);

  GraphRecallPicture("main", "pic", g_window);
  g_window->operationState = GraphWindow::kModifyState;
  g_window->EndOperation(0);
  if (McsFindVariable("@APLWORK", "grp_mdfy") == kMcsOk) std::abort();
  GraphRecallViewWindow("main", "vw");
  GraphPlotter* p = g_window->Plotter();
  if (p->StartGraphController() == 0) {
    g_window->operationState = GraphWindow::kControllerState;
    Key(609);
    Key(607);
  }
  g_window->EndOperation(0);
  if (McsCheckMemory() != kMcsOk) std::abort();
  return 0;
}
