// Fuzz target of the 3D graph window: random bytes become the fourteen 3D view values (finite
// numbers of any exponent, infinities, undefined, TRUE, FALSE and error values), the axes and
// coordinate flags, the function type and texts (the rest of the input, split at zero bytes),
// then a string of keys, turns, zooms, traces and z-Cal values. Nothing is written outside the
// layer (the sanitizer sees every byte), a trace never stands on an index outside the mesh, a
// cursor exists only in trace or z-Cal mode, the equation side of the text is a part of it, and
// the main memory stays consistent.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/graph/graph3d/graph3d_editor.h"
#include "apps/graph/graph3d/graph3d_window.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_settings.h"
#include "cas/applayer/graph_compile.h"
#include "numtext/decimal.h"
#include "numtext/number_text.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"

#include "fuzz_step_budget.h"

namespace {

constexpr size_t kHeader = 1 + 14 * 4 + 1;
constexpr size_t kLargest = 4096;

Graph3DWindow* g_window = nullptr;

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  AppDataRegisterAll();
  AppDataResetAll();
  if (!UiSystemStart(nullptr)) std::abort();
  FuzzInstallStepBudget();
  FuzzInstallStoreStepBudget();
  auto* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
  UiGetObjectManager()->Add(frame, false);
  g_window = new Graph3DWindow(UiRect::Of(0, 20, 159, 199), frame);
  frame->SetPaneWindow(nullptr, g_window, true);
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
      if (b[3] % 3 == 0) BcdSetTrue(&d);
      else if (b[3] % 3 == 1) BcdSetFalse(&d);
      else BcdSetError(b[2], &d);
      break;
    default: {
      const int mantissa = static_cast<int16_t>(b[1] << 8 | b[2]) % 400;
      const int exponent = b[0] % 8 == 3 ? static_cast<int8_t>(b[3]) * 8 : static_cast<int8_t>(b[3]) % 3;
      const std::string text = std::to_string(mantissa) + "\xE4\x04" + std::to_string(exponent);
      BcdFromText(text.c_str(), &d);
    }
  }
  return d;
}

void CheckLayer(const Graph3DWindow* w) {
  if (w->traceRecord && w->Mesh()) {
    if (w->traceRecord->index1 < 0 || w->traceRecord->index1 >= w->gridCount1) std::abort();
    if (w->traceRecord->index2 < 0 || w->traceRecord->index2 >= w->gridCount2) std::abort();
  }
  if (w->mode != Graph3DWindow::kModeTrace && w->mode != Graph3DWindow::kModeZCal && w->traceCursor) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < kHeader || size > kHeader + kLargest) return 0;
  const uint8_t options = data[0];
  for (int k = 0; k < ViewWindow3DRecord::kCount; ++k) {
    const DecimalNumber d = NumberOf(data + 1 + 4 * k);
    McsStoreSystemNumber(ViewWindow3DRecord::kNames[k], &d);
  }
  StupSetFlag(27, static_cast<uint8_t>(options % 3));
  StupSetFlag(28, static_cast<uint8_t>((options >> 2) % 3));
  StupSetFlag(29, static_cast<uint8_t>((options >> 4) & 1));
  const uint8_t steps = data[kHeader - 1];
  // The texts: up to three, split at zero bytes; the keys are the bytes of the last part.
  std::vector<std::string> parts(1);
  for (size_t i = kHeader; i < size; ++i) {
    if (data[i] == 0 && parts.size() < 4) parts.emplace_back();
    else parts.back() += static_cast<char>(data[i]);
  }
  Graph3DWindow* w = g_window;
  std::string side;
  CasEquationSide(parts[0].c_str(), 1, &side);
  if (side.size() > parts[0].size()) std::abort();
  FuzzRestartStepBudget();
  if (options & 0x20) {
    w->EndModes();
    w->functionType = Graph3DWindow::kParametric;
    w->functionText1 = parts[0].c_str();
    w->functionText2 = parts.size() > 1 ? parts[1].c_str() : "t";
    w->functionText3 = parts.size() > 2 ? parts[2].c_str() : "s";
    if (w->Build() != 0) w->FreeMesh();
  } else {
    w->BuildFromText(side.c_str());
  }
  CheckLayer(w);
  const std::string& keys = parts.back();
  for (size_t i = 0; i < keys.size() && i < steps % 24; ++i) {
    FuzzRestartStepBudget();
    const uint8_t k = static_cast<uint8_t>(keys[i]);
    static const int kCommands[] = {3014, 3008, 3037, 3038, 3045, 3052, 3053, 3054, 3055, 3058, 3212, 1914};
    static const uint16_t kKeys[] = {606, 607, 608, 609, 27, '+', '-', 'x', 'y', 'z', '='};
    if (k < 96) {
      AppPostCommand(kCommands[k % std::size(kCommands)], w);
    } else if (k < 192) {
      UiMessage m;
      m.type = kUiMsgCommand;
      m.SetCommand(kKeys[k % std::size(kKeys)]);
      m.target = w;
      w->Message(m);
    } else if (w->Mesh() && w->functionText1.CharCount() > 0) {
      w->mode = Graph3DWindow::kModeZCal;
      w->TraceTo(NumberOf(data + 1 + 4 * (k % 14)), NumberOf(data + 1 + 4 * ((k / 14) % 14)));
    }
    UiGetMessageQueue()->ProcessPending();
    CheckLayer(w);
  }
  w->EndModes();
  if (McsCheckMemory() != kMcsOk) std::abort();
  return 0;
}
