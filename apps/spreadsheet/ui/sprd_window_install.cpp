// The spreadsheet window's installer: window 228 in the window-class registry, the cell
// engine's sheet listener and progress box filled by the window layer, and the statistics
// application's ways to the open sheet and to a sheet it opens.
#include <cstring>

#include "apps/main/window_classes.h"
#include "apps/main/window_notices.h"
#include "apps/spreadsheet/cells/sprd_notify.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/ui/sprd_window.h"
#include "ui/app_frame.h"
#include "ui/ui_message.h"

namespace {

// A change of a sheet reaches the frame as message 3887; its status and error messages go
// to the frame's status line and error box.
class FrameSheetListener : public SprdSheetListener {
 public:
  void SheetChanged(SprdSheet* sheet, int message) override {
    // The frame tells the windows that show the sheet; the status message comes after, so
    // that their refreshed status does not cover it.
    if (AppFrame* frame = CurrentAppFrame()) {
      UiMessage m;
      m.type = SprdWindow::kMsgSheetChanged;
      m.target = frame;
      m.SetPointer(static_cast<DepNode*>(sheet));
      if (MessageQueue* q = UiGetMessageQueue()) q->PushUnique(m);
    }
    if (message != 0) PostNotice3889(static_cast<uint16_t>(message));
  }
  void ErrorBox(int message) override { PostNotice3888(static_cast<uint16_t>(message)); }
  void LowMemory() override { EnsureFreeMemory(1LL << 40, true, true); }
};

class FrameProgress : public SprdProgress {
 public:
  void Show() override { StatusProgressShow(); }
  void Set(int percent) override { StatusProgressSet(percent); }
  void Hide() override { StatusProgressHide(); }
};

AppWindow* SprdWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  return new SprdWindow(rect, frame, static_cast<SprdSheet*>(nullptr), true);
}

StatSheetHost* SheetHostOf(AppWindow* window) {
  return window && window->type == SprdWindow::kNumber ? dynamic_cast<SprdWindow*>(window) : nullptr;
}

// The statistics windows' way to open a sheet beside them: the working document opens as the
// application's own window, any other document in a window over its variable.
AppWindow* SheetOpener(const char* folder, const char* name, const UiRect& rect) {
  AppFrame* frame = CurrentAppFrame();
  const bool working = folder && name && std::strcmp(folder, "system") == 0 && std::strcmp(name, "SSSave") == 0;
  if (working || !folder || !*folder || !name || !*name)
    return new SprdWindow(rect, frame, static_cast<SprdSheet*>(nullptr), true);
  return new SprdWindow(rect, frame, folder, name);
}

}  // namespace

void SprdInstallWindow() {
  static FrameSheetListener listener;
  static FrameProgress progress;
  AppRegisterWindowClass(SprdWindow::kNumber, SprdWindowMaker);
  SprdSetListener(&listener);
  SprdSetProgress(&progress);
  StatSetSheetHostHook(SheetHostOf);
  StatSetSheetOpenHook(SheetOpener);
}
