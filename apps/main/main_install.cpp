// The installer of Main and the small applications.
#include "apps/main/main_install.h"

#include "apps/main/clip_picture.h"
#include "apps/main/history_window.h"
#include "apps/main/layout_boxes.h"
#include "apps/main/num_solve_window.h"
#include "apps/main/window_classes.h"
#include "ui/field_panel.h"

// Offers the box-model row layout to the field panels, registers the window makers of History and
// Numeric Solve under their numbers, and installs the picture hooks.
void AppMainInstall() {
  FieldSetRowLayoutFactory(MakeFieldBoxRowLayout);
  AppRegisterWindowClass(HistoryWindow::kNumber, HistoryWindowMaker);
  AppRegisterWindowClass(NumSolveWindow::kNumber, NumSolveWindowMaker);
  ClipInstallPictureHooks();
}
