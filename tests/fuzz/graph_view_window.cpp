// Fuzz target of the graph window's view window and Modify picture: random bytes become the
// eleven view-window numbers (finite numbers of any exponent, infinities, undefined, TRUE,
// FALSE and error values), the two log flags of "ViewWindow" and the variable "grp_mdfy";
// then the plotter loads the view window for both layouts, stores it back and checks it,
// converts random values both ways, the program's pixel and point tests run, and the window
// ends a Modify. A conversion that answers "inside" gives a pixel inside the plot area,
// nothing is read or written outside a layer or a variable, the picture is gone afterwards
// and the main memory stays consistent.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_window.h"
#include "numtext/decimal.h"
#include "numtext/number_text.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_system.h"

namespace {

constexpr size_t kHeader = 1 + 11 * 4 + 2 * 4 + 4;
constexpr size_t kLargestPicture = 8192;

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
      if (b[3] % 3 == 0) BcdSetTrue(&d);
      else if (b[3] % 3 == 1) BcdSetFalse(&d);
      else BcdSetError(b[2], &d);
      break;
    default: {
      const int mantissa = static_cast<int16_t>(b[1] << 8 | b[2]);
      const int exponent = static_cast<int8_t>(b[3]) * 8;
      const std::string text = std::to_string(mantissa) + "\xE4\x04" + std::to_string(exponent);
      BcdFromText(text.c_str(), &d);
    }
  }
  return d;
}

void CheckInside(PixelStatus status, int32_t pixel, int low, int high) {
  if (status == 0 && (pixel < low || pixel > high)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < kHeader || size > kHeader + kLargestPicture) return 0;
  const uint8_t options = data[0];
  for (int k = 0; k < ViewWindowRecord::kCount; ++k) {
    const DecimalNumber d = NumberOf(data + 1 + 4 * k);
    McsStoreSystemNumber(ViewWindowRecord::kNames[k], &d);
  }
  ViewWindowSetItem1(options & 1);
  ViewWindowSetItem2((options >> 1) & 1);
  const uint8_t* rest = data + 1 + 11 * 4;
  const DecimalNumber a = NumberOf(rest), b = NumberOf(rest + 4);
  const int column = static_cast<int8_t>(rest[8]) * 2, row = static_cast<int8_t>(rest[9]) * 2;

  // The picture, of type 77 or another, with the bytes that are left (whole words).
  std::vector<uint8_t> picture(data + kHeader, data + size);
  picture.resize((picture.size() + 3) & ~size_t{3});
  McsDeleteVariable("@APLWORK", "grp_mdfy");
  if (!picture.empty())
    McsWriteVariable("@APLWORK", "grp_mdfy", (options >> 3) % 4 == 0 ? 77 : options >> 3,
                     static_cast<uint32_t>(picture.size()), picture.data());

  GraphPlotter* p = g_window->Plotter();
  for (int full : {0, 1}) {
    p->LoadViewWindow(nullptr, full);
    p->ValidateViewWindow(p->view);
    for (const DecimalNumber* v : {&a, &b}) {
      int32_t pixel = 0;
      PixelStatus status = p->XToColumn(&pixel, *v);
      CheckInside(status, pixel, p->area.left, p->area.right);
      status = p->YToRow(&pixel, *v);
      CheckInside(status, pixel, p->area.top, p->area.bottom);
      p->XToColumnLoose(&pixel, *v);
      p->YToRowLoose(&pixel, *v);
    }
    DecimalNumber x, y;
    p->ColumnToX(&x, column);
    p->RowToY(&y, row);
    GraphPixelTest(column, row);
    GraphPointTest(a, b);
  }
  p->StoreViewWindow(p->view);

  g_window->operationState = 30;
  g_window->EndOperation(0);
  if (McsFindVariable("@APLWORK", "grp_mdfy") == kMcsOk) std::abort();
  if (McsCheckMemory() != kMcsOk) std::abort();
  return 0;
}
