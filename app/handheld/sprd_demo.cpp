// The spreadsheet in the demonstration: a grid over a sample sheet with its edit line in
// the upper pane and the cell viewer in the lower one.
#include <string>

#include "app/handheld/demo_apps.h"
#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/ui/sprd_cell_view.h"
#include "apps/spreadsheet/ui/sprd_clip_undo.h"
#include "apps/spreadsheet/ui/sprd_edit_line.h"
#include "apps/spreadsheet/ui/sprd_grid_view.h"
#include "math2d/widgets/app_document.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"

namespace {

constexpr uint16_t kCopyCommand = 1027;
constexpr uint16_t kPasteCommand = 1028;
constexpr uint16_t kUndoCommand = 1029;

const UiMenuLongItem kSheetEditMenu[] = {
    {"Undo", -1, kUndoCommand, kUiMenuEnabled, nullptr},
    {"Paste", -1, kPasteCommand, kUiMenuEnabled, nullptr},
    {"Copy", -1, kCopyCommand, kUiMenuEnabled, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kSheetMenu[] = {
    {"Edit", -1, 0, kUiMenuEnabled, kSheetEditMenu},
    {nullptr, -1, 0, 0, nullptr},
};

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

class SheetDemoWindow : public AppWindow, public SprdGridOwner {
 public:
  explicit SheetDemoWindow(AppFrame* frame) : AppWindow(AppUpperPaneRect(), nullptr, nullptr, frame) {
    type = 228;
    hold_ = DocumentRef(new SprdSheet(1, 1));
    sheet_ = static_cast<SprdSheet*>(hold_.Get());
    FillSample(sheet_);
    const UiRect r = clientRect;
    grid_ = new SprdGridView(UiRect::Of(r.left, r.top, r.right, r.bottom - 13), sheet_, this);
    line_ = new SprdEditLine(UiRect::Of(r.left, r.bottom - 11, r.right, r.bottom));
    Add(line_, false);
    Add(grid_, false);
    ShowCurrentCell();
  }
  ~SheetDemoWindow() override {
    // The grid's tools and the viewer point at the sheet: they go first.
    if (grid_) DestroyChild(grid_, false);
    grid_ = nullptr;
  }
  SprdGridView* Grid() const { return grid_; }
  SprdEditLine* Line() const { return line_; }
  SprdSheet* Sheet() const { return sheet_; }
  const UiMenuLongItem* MenuItems() const override { return kSheetMenu; }

  SprdEntryField* EntryField() override { return line_->Field(); }
  void UpdateEditLine() override { ShowCurrentCell(); }
  void InsertEditText(const char* text) override { line_->Field()->InsertText(text); }
  bool FinishEdit() override { return Commit(); }
  bool StartTyping(int code) override {
    line_->Field()->SetText("");
    grid_->StartInCellEdit(true);
    if (SprdInCellEditTool* tool = grid_->InCellEditTool()) {
      const char typed[2] = {static_cast<char>(code), 0};
      tool->InsertText(typed, true);
    }
    return true;
  }

  int16_t Message(UiMessage& m) override {
    switch (m.type) {
      case 3850:
        ShowCurrentCell();
        if (AppFrame* frame = Frame()) {
          if (AppWindow* other = frame->OtherPane(this)) {
            if (other->type == SprdCellViewWindow::kWindowNumber) static_cast<SprdCellViewWindow*>(other)->Refresh();
          }
        }
        return 0;
      case SprdEditLine::kCancelSignal:
        grid_->SetTool(new SprdSelectTool(grid_));
        ShowCurrentCell();
        UiSetFocus(grid_);
        return 0;
      case kUiMsgCommand:
        if (m.CommandCode() == 13 && (m.source == line_ || m.target == line_ || grid_->InCellEditTool())) {
          if (Commit()) {
            grid_->SetTool(new SprdSelectTool(grid_));
            grid_->MoveCursor(grid_->CursorMovement() == 2 ? 0 : 1, grid_->CursorMovement() == 2 ? 1 : 0);
            UiSetFocus(grid_);
          }
          return 0;
        }
        break;
      default: break;
    }
    uint16_t command = 0, signal = 0;
    if (UiSignalSplit(m.type, &command, &signal) && signal == 8) {
      switch (command) {
        case kCopyCommand:
          if (AppFrame* frame = Frame()) frame->SetClipboard(grid_->MakeClipItem());
          return 0;
        case kPasteCommand: grid_->PasteFromClipboard(); return 0;
        case kUndoCommand:
          if (AppFrame* frame = Frame()) {
            if (FrameRunTarget* step = frame->FocusAction()) step->Run();
          }
          grid_->Redraw();
          return 0;
        default: break;
      }
    }
    return AppWindow::Message(m);
  }

 private:
  // The cursor cell's text in the edit line.
  void ShowCurrentCell() {
    MbString text;
    if (const SprdCell* cell = sheet_->CellObjectAt(grid_->CursorCell().row, grid_->CursorCell().column))
      cell->EditText(&text);
    line_->Field()->SetText(text.Text());
  }
  bool Commit() {
    const SprdCellRef at = grid_->CursorCell();
    const std::string text = line_->Field()->TextString();
    if (!grid_->SaveUndo()) return false;
    sheet_->SetCellText(at.row, at.column, text.c_str(), 2);
    sheet_->modified = 1;
    grid_->Recalculate();
    return true;
  }

  DocumentRef hold_;
  SprdSheet* sheet_ = nullptr;
  SprdGridView* grid_ = nullptr;
  SprdEditLine* line_ = nullptr;
};

}  // namespace

AppFrame* OpenSpreadsheetDemo() {
  AppFrame* open = nullptr;
  AppFrame* frame = NewDemoFrame(&open);
  if (!frame) return open;
  auto* sheetWindow = new SheetDemoWindow(frame);
  frame->SetPaneWindow(nullptr, sheetWindow, true);
  auto* viewer = new SprdCellViewWindow(AppLowerPaneRect(), sheetWindow->Grid(), sheetWindow->Sheet(), frame);
  frame->SetPaneWindow(sheetWindow, viewer, true);
  UiSetFocus(sheetWindow->Grid());
  ShowDemoFrame(frame);
  return frame;
}
