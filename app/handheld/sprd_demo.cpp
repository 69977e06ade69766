// The spreadsheet in the demonstration: the spreadsheet window in the upper pane (a sample
// sheet the first time) and the cell viewer in the lower one.
#include "app/handheld/demo_apps.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/ui/sprd_grid_view.h"
#include "apps/spreadsheet/ui/sprd_window.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"

namespace {

void FillSample(SprdSheet* sheet) {
  const char* cells[][3] = {{"\"Item\"", "\"Count\"", "\"Price\""},
                            {"\"Pens\"", "12", "1.25"},
                            {"\"Paper\"", "3", "4.5"},
                            {"\"Ink\"", "2", "7.8"},
                            {"\"Total\"", "=sum(B2:B4)", "=B2*C2+B3*C3+B4*C4"}};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) sheet->SetCellText(r + 1, c + 1, cells[r][c], 2);
  sheet->SetCellText(7, 1, "\"A long text spills over empty cells\"", 2);
}

}  // namespace

AppFrame* OpenSpreadsheetDemo() {
  AppFrame* open = nullptr;
  AppFrame* frame = NewDemoFrame(&open);
  if (!frame) return open;
  // The spreadsheet application's own window: it reads the working document and writes it
  // back when it is left. A first start shows a sample.
  auto* sheetWindow = new SprdWindow(AppUpperPaneRect(), frame, static_cast<SprdSheet*>(nullptr), true);
  frame->SetPaneWindow(nullptr, sheetWindow, true);
  if (sheetWindow->Sheet()->UsedRange().RowCount() * sheetWindow->Sheet()->UsedRange().ColumnCount() <= 1 &&
      !sheetWindow->Sheet()->CellObjectAt(1, 1)) {
    FillSample(sheetWindow->Sheet());
    sheetWindow->Refresh();
  }
  sheetWindow->ToggleCellViewer();
  UiSetFocus(sheetWindow->Grid());
  ShowDemoFrame(frame);
  return frame;
}
