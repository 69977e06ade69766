// Fuzz target of the geometry document: the bytes are a saved document (its
// class code, which tells the byte order, then the document), read by
// GeoDocument::Load. Bytes that begin with "GW" are instead the rest taken as
// the window's saved state ("GSave"), which a geometry window restores (it
// moves the variable to "GLoad" and reads it), draws and saves again. Whatever comes back is updated (the update pass ends
// within its step budget), drawn on a small screen, animated a few frames,
// copied whole to clip data, selected and deleted,
// undone, committed and saved again. The graphs' expressions run through the
// algebra engine under a step budget.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/startup/startup.h"
#include "apps/geometry/document/geo_clip_data.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/plots/geo_plots.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/window/geo_window.h"
#include "fuzz_step_budget.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/stream_file.h"
#include "ui/lcd_screen.h"
#include "ui/ui_object.h"
#include "ui/var_stream.h"

namespace {

// A small screen with one visible object to draw on, made once.
UiObject* DrawingTarget() {
  static UiObject* root = nullptr;
  if (!root) {
    McsFormat();
    StupResetFlags();
    InstallHandheldSoftware();
    FuzzInstallStepBudget();
    auto* screen = new LcdScreen(nullptr, UiRect::Of(0, 0, 63, 47));
    root = new UiObject(UiRect::Of(0, 0, 63, 47));
    root->status |= kUiVisible | kUiTopLevel;
    UiSetScreen(screen);
    screen->RebuildViewports(root);
  }
  return root;
}

void Draw(GeoDocument& doc, UiObject* target) {
  GeoViewTransform canvas(target, doc.ViewRect(), false);
  GeoFigureViewport view(&doc.Figures());
  UiScreen* screen = UiGetScreen();
  screen->BeginDraw(canvas.Target());
  screen->Invalidate(screen->ScreenRect());
  view.DrawCurve(canvas);
  doc.Figures().DrawSelectionAll(canvas);
  screen->EndDraw();
}

// The state variable of the rest of the bytes, restored into a window of its
// own (no frame): a state that fails leaves the window's new document.
void RestoreIntoWindow(const uint8_t* data, size_t size) {
  std::vector<uint8_t> state(data, data + size);
  state.resize((state.size() + 3) / 4 * 4 + (state.empty() ? 4 : 0));
  McsDeleteVariable("system", "GSave");
  McsDeleteVariable("system", "GLoad");
  if (McsWriteVariable("system", "GSave", GeoWindow::kStateType, static_cast<uint32_t>(state.size()), state.data()) != 0)
    return;
  auto* window = new GeoWindow(UiRect::Of(0, 0, 63, 47), nullptr, nullptr, true);
  UiMessage restore;
  restore.type = GeoWindow::kMsgRestore;
  window->Message(restore);
  window->Refresh();
  window->SaveState();
  delete window;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  UiObject* target = DrawingTarget();
  if (size >= 2 && data[0] == 'G' && data[1] == 'W') {
    FuzzRestartStepBudget();
    StreamResetByteOrder();
    RestoreIntoWindow(data + 2, size - 2);
    StreamResetByteOrder();
    return 0;
  }
  FuzzRestartStepBudget();
  StreamResetByteOrder();
  {
    GeoDocument doc;
    {
      McsVarReader in(std::make_unique<MemoryStreamFile>(std::vector<uint8_t>(data, data + size)));
      if (static_cast<uint32_t>(in.ReadInt32()) == 0xCE000000u) StreamSetReadNative(true);
      doc.Load(in);
      // A refused document keeps nothing of what it read before the fault.
      if (in.Failed() && (doc.Figures().First() || doc.Animation().ItemCount() != 0 || !doc.Animation().Entries().empty())) __builtin_trap();
    }
    StreamResetByteOrder();
    doc.EndEdit();
    Draw(doc, target);
    // A few frames of the stored animation (its steps come unchecked from
    // the data), then the whole selection copied and the copies let go.
    GeoAnimation& animation = doc.Animation();
    animation.PrepareRun(&doc);
    for (int i = 0; i < 4 && animation.Step(); ++i) doc.EndEdit();
    animation.Settle();
    animation.SetFrame(animation.CurrentFrame());
    doc.EndEdit();
    doc.SelectAll(true);
    delete doc.CopySelection();
    doc.SelectAll(false);
    doc.BeginEdit();
    if (GeoFigure* first = doc.Figures().First()) first->SetAttributeBits(kGeoAttrSelected, true);
    doc.DeleteSelection();
    doc.EndEdit();
    doc.Undo();
    doc.EndEdit();
    Draw(doc, target);
    doc.Store().Commit();
    doc.ClearConstraints();
    doc.EndEdit();
    McsVarWriter out(std::make_unique<MemoryStreamFile>());
    doc.Save(out);
    out.StartWritingPass();
    doc.Save(out);
  }
  StreamResetByteOrder();
  return 0;
}
