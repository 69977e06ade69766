// Fuzz target of the differential-equation graph's document: the first byte
// says whether the record is read as standalone (bit 0); the rest becomes the
// variable "VFSave" of folder "system" (type 78), which the document loads as
// a window would. What loads is drawn once on a small view (field, curves,
// figures) and saved back into its variable. Nothing may leak, nothing may be
// read outside the variable, and the store must stay sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/startup/startup.h"
#include "apps/diffeq/diffeq_document.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "fuzz_step_budget.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "ui/lcd_screen.h"
#include "ui/ui_object.h"
#include "ui/var_stream.h"

namespace {

// A small screen with one visible object to draw on, made once.
UiObject* DrawingTarget() {
  static UiObject* root = nullptr;
  if (!root) {
    if (McsFormat() != kMcsOk) std::abort();
    InstallHandheldSoftware();
    FuzzInstallStepBudget();
    FuzzInstallStoreStepBudget();
    auto* screen = new LcdScreen(nullptr, UiRect::Of(0, 0, 47, 39));
    root = new UiObject(UiRect::Of(0, 0, 47, 39));
    root->status |= kUiVisible | kUiTopLevel;
    UiSetScreen(screen);
    screen->RebuildViewports(root);
  }
  return root;
}

void PutVariable(const uint8_t* data, size_t size) {
  McsVarWriter out("VFSave", "system", DiffEqDocument::kVariableType);
  out.WriteBytes(data, static_cast<int32_t>(size));
  out.StartWritingPass();
  out.WriteBytes(data, static_cast<int32_t>(size));
}

// The bytes of "VFSave", empty when there is none.
std::vector<uint8_t> Stored() {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (McsFindVariable("system", "VFSave", nullptr, nullptr, &bytes, &length) != 0 || !bytes) return {};
  return std::vector<uint8_t>(bytes, bytes + length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 65536) return 0;
  UiObject* target = DrawingTarget();
  FuzzRestartStepBudget();
  StreamResetByteOrder();
  McsDeleteVariable("system", "VFSave");
  McsDeleteVariable("system", "VFLoad");
  PutVariable(data + 1, size - 1);
  const std::vector<uint8_t> before = Stored();
  {
    DocumentRef fresh(new DiffEqDocument());
    auto* doc = static_cast<DiffEqDocument*>(fresh.Get());
    doc->SetVariableName("VFSave");
    doc->SetFolder("system");
    doc->SetStandalone((data[0] & 1) != 0);
    int32_t error = 0;
    DocumentRef loaded(doc->LoadFromVariable(&error));
    // A record that does not load stays as it was, under its own name.
    if (!loaded.Get() && (Stored() != before || McsFindVariable("system", "VFLoad") == 0)) std::abort();
    if (auto* d = static_cast<DiffEqDocument*>(loaded.Get())) {
      DiffEqGraphObject* g = d->GraphObject();
      GeoRect view;
      view.SetFromRanges(g->xRange, g->yRange);
      GeoViewTransform canvas(target, view, false);
      g->SetView(&canvas);
      UiScreen* screen = UiGetScreen();
      screen->BeginDraw(target);
      screen->Invalidate(screen->ScreenRect());
      FuzzRestartStepBudget();
      g->Draw(canvas);
      g->DrawStartPoints(canvas);
      screen->EndDraw();
      g->HasContent();
      g->AnyFigureUsable();
      d->SaveToVariable();
      g->SetView(nullptr);
    }
  }
  StreamResetByteOrder();
  if (McsCheckMemory() != 0) std::abort();
  return 0;
}
