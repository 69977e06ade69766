// The demonstration's application frame and its two windows.
#include "app/handheld/demo_apps.h"

#include <algorithm>
#include <string>
#include <vector>

#include "apps/main/status_panel.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_edit_field_box.h"
#include "math2d/edit/math_entry_box.h"
#include "math2d/widgets/icon_drop_button.h"
#include "apps/main/window_notices.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/dialog.h"
#include "ui/event_pane.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_controls.h"
#include "ui/ui_screen.h"
#include "ui/ui_status_line.h"
#include "ui/ui_text_view.h"

namespace {

// Builds a demonstration frame with two application windows: notes with a math field, an entry
// line and a result line, and a sketch pane drawn on with the pen. Menu entries, tool choices and
// Enter in the entry line share one path: they reach the window's Message() as a command id with
// signal 8, and what a window does not handle goes on to AppWindow. OpenDemoApplications() makes
// the frame, puts in the notes and then the sketch that they own, and draws everything once; if a
// frame is already open, it returns that one instead.
constexpr uint16_t kSettingsCommand = 60;
constexpr uint16_t kLeaveCommand = 61;
constexpr uint16_t kPenTool = 62;
constexpr uint16_t kDotTool = 63;
constexpr uint16_t kClearCommand = 64;
// The three shapes use kShapeFirst to kShapeFirst + 2, that is 65 to 67, so the next free id is
// 68.
constexpr uint16_t kShapeFirst = 65;
constexpr uint16_t kBoldToggle = 68;
constexpr uint16_t kProgressCommand = 70;
constexpr uint16_t kProgressTimer = 8;
// Must divide 100 evenly for the run to end on exactly 100; with 5 it takes 20 steps.
constexpr int kProgressStep = 5;

// A one-bit picture from rows of '.' and 'X' (at most 16 wide).
class Picture {
 public:
  // The first row sets the width, so there must be at least one row, and no row may be shorter
  // than the first.
  explicit Picture(std::initializer_list<const char*> rows) {
    const int w = static_cast<int>(std::string(*rows.begin()).size());
    for (const char* row : rows) {
      uint8_t b[2] = {0, 0};
      // The leftmost pixel is the highest bit: "XX..XX.." packs to 0xCC. A row of nine such as
      // "........X" needs a second byte and packs to 0x00 0x80.
      for (int x = 0; x < w; ++x)
        if (row[x] == 'X') b[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      bytes_.push_back(b[0]);
      if (w > 8) bytes_.push_back(b[1]);
    }
    // The data pointer is taken only after the last push_back, since a growing vector may move its
    // bytes.
    bitmap_.Borrow(bytes_.data(), w, static_cast<int>(rows.size()));
  }
  const UiBitmap* Get() const { return &bitmap_; }

 private:
  std::vector<uint8_t> bytes_;
  UiBitmap bitmap_;
};

// The picture functions keep their pictures in local statics, built at first use and kept until
// the program ends, so the bitmap pointers put into tables and buttons stay valid.
const Picture& PenPicture() {
  static const Picture p({"........X", ".......X.", "......X..", ".....X...", "....X....", "...X.....", "..X......",
                          ".X.......", "X........"});
  return p;
}
const Picture& DotPicture() {
  static const Picture p({".........", "...XXX...", "..XXXXX..", ".XXXXXXX.", ".XXXXXXX.", ".XXXXXXX.", "..XXXXX..",
                          "...XXX...", "........."});
  return p;
}
const Picture& ClearPicture() {
  static const Picture p({"X.......X", ".X.....X.", "..X...X..", "...X.X...", "....X....", "...X.X...", "..X...X..",
                          ".X.....X.", "X.......X"});
  return p;
}
const Picture& BoldPicture() {
  static const Picture p({"XXXXX...", "XX..XX..", "XX..XX..", "XXXXX...", "XX..XX..", "XX..XX..", "XXXXX..."});
  return p;
}
const CycleState* ShapeStates() {
  static const Picture circle({"..XXX..", ".X...X.", "X.....X", "X.....X", "X.....X", ".X...X.", "..XXX.."});
  static const Picture square({"XXXXXXX", "X.....X", "X.....X", "X.....X", "X.....X", "X.....X", "XXXXXXX"});
  static const Picture triangle({"...X...", "..X.X..", "..X.X..", ".X...X.", ".X...X.", "X.....X", "XXXXXXX"});
  // The entry with a null bitmap ends the list; no count is passed along with it.
  static const CycleState states[] = {{circle.Get(), kShapeFirst},
                                      {square.Get(), kShapeFirst + 1},
                                      {triangle.Get(), kShapeFirst + 2},
                                      {nullptr, 0}};
  return states;
}

// The sketch's tools for its tool bar's icon drop-down button: the button
// signals with the chosen tool's id.
const IconChoice* SketchToolChoices() {
  static const IconChoice choices[] = {{PenPicture().Get(), kPenTool}, {DotPicture().Get(), kDotTool}, {nullptr, 0}};
  return choices;
}

// Writes the window's status line (item 1).
void ShowStatus(AppWindow* window, const char* text) {
  UiObject* line = window->StatusLine();
  // The type tag is checked before the cast, so a window without a status line, or with another
  // kind of line, is left as it is.
  if (line && line->type == UiStatusLine::kType) static_cast<UiStatusLine*>(line)->SetItemText(1, text);
}

UiIcon* ToolIcon(const Picture& p, uint16_t id) {
  // The icon is given a pointer into p, so p has to be one of the static pictures and not a
  // temporary.
  return new UiIcon(ToolButtonRect(), p.Get(), id, kUiCtlEnabled, 12, true);
}

// The settings dialog: size class 1, two choices, OK and Cancel.
int RunSettingsDialog() {
  auto* dialog = new Dialog(1, 1, "Sketch settings", nullptr, kUiFrameThin, 0);
  const int x = dialog->clientRect.left + 8, y = dialog->clientRect.top + 6;
  dialog->Add(new UiRadioButton(x, y, "Thin lines", 71, kUiCtlEnabled | kUiCtlPressed), false);
  dialog->Add(new UiRadioButton(x, y + 14, "Thick lines", 72, kUiCtlEnabled), false);
  dialog->Add(new UiCheckBox(x, y + 34, "Show grid", 73, kUiCtlEnabled), false);
  dialog->AddStandardButtons(0x0020 | 0x0400, 0);
  return RunCommandDialog(dialog, kSettingsCommand);
}

// The frame's run command: here it undoes the last change of the entry line.
constexpr uint16_t kUndoCommand = 3846;
// Room under the notes for the entry line.
constexpr int kEntryHeight = 20;
// The math field, the entry line and the result line under it.
constexpr int kCalcHeight = 3 * kEntryHeight;

// The entry with a null text ends the table, since MenuItems() returns only a pointer.
const UiMenuLongItem kNotesMenu[] = {
    {"Undo", -1, kUndoCommand, kUiMenuEnabled, nullptr},
    {"Sketch settings", -1, kSettingsCommand, kUiMenuEnabled, nullptr},
    {"Progress", -1, kProgressCommand, kUiMenuEnabled, nullptr},
    {"Leave", -1, kLeaveCommand, kUiMenuEnabled, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
// These ids are the ones the tool bar's buttons send, so menu and bar end in the same cases of
// SketchWindow::Message().
const UiMenuLongItem kSketchTools[] = {
    {"Pen", -1, kPenTool, kUiMenuEnabled, nullptr},
    {"Dots", -1, kDotTool, kUiMenuEnabled, nullptr},
    {"Clear", -1, kClearCommand, kUiMenuEnabled, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kSketchMenu[] = {
    {"Tools", -1, 69, kUiMenuEnabled, kSketchTools},
    {nullptr, -1, 0, 0, nullptr},
};

// Leaving the demonstration takes the frame away at the next turn of the loop.
void LeaveDemo(AppFrame* frame) {
  if (frame) frame->Destroy(frame);
}

class NotesWindow : public AppWindow {
 public:
  explicit NotesWindow(AppFrame* frame) : AppWindow(AppUpperPaneRect(), nullptr, nullptr, frame) {
    type = 203;
    view_ = new UiTextView(NotesRect(), 0, kUiFrameThin | UiTextView::kWordBreak,
                           "Notes\rThe frame holds two application windows. The active one is outlined and lends "
                           "the frame its menu and tool bar: this one a tool bar that spreads its buttons over two "
                           "pages, the sketch below a split tool bar. Tap the sketch to draw in it. This window's "
                           "status bar is Main's: tap its words to change the modes. Progress runs an indicator "
                           "over the status line. Type into the entry line below, select with the pen, and take "
                           "the last change back with Undo in the menu. Enter evaluates the line and shows the "
                           "result under it. The line above the entry line is a one-line math field: it grows sideways, its "
                           "arrows and the pen's drags bring its ends into view, and a selection dragged with "
                           "the pen moves within it.",
                           UiTextView::kMaximumLength);
    view_->SetScrollMode(kUiScrollVerticalAuto);
    Add(view_, false);
    entryBox_ = new MathEntryBox(EntryRect(), 0, kEntryId, 0, false, 15360, 15360);
    Add(entryBox_, false);
    entry_ = entryBox_->GetControl();
    // Enter reaches this window as signal 8 of the entry line.
    if (entry_) entry_->signalMask |= 0x100;
    result_ = new MathResultLine(ResultRect(), kResultId, 0);
    Add(result_, false);
    const UiRect f = FieldRect();
    fieldBox_ = new MathEditFieldArrowBox(UiPoint{f.left, f.top}, UiPoint{f.right, f.bottom}, 0, kFieldId, false,
                                          3072, 3072, kUiFrameThin);
    Add(fieldBox_, false);
  }
  ~NotesWindow() override {
    // A window that goes in the middle of a run takes its indicator down; at -1 it has none
    // showing and leaves the status line alone.
    if (progress_ >= 0) StatusProgressHide();
  }
  void Resize(const UiRect& rect) override {
    // The base class goes first because the rectangles below are computed from clientRect as it
    // then stands.
    AppWindow::Resize(rect);
    if (view_) view_->Resize(NotesRect());
    if (entryBox_) entryBox_->Resize(EntryRect());
    if (result_) result_->Resize(ResultRect());
    if (fieldBox_) {
      UiRect f = FieldRect();
      // The box keeps the height its field gives it.
      f.bottom = static_cast<int16_t>(f.top + (fieldBox_->realRect.bottom - fieldBox_->realRect.top));
      fieldBox_->Resize(f);
    }
  }
  const UiMenuLongItem* MenuItems() const override { return kNotesMenu; }
  MathEditControl* Entry() const { return entry_; }
  MathEditFieldArrowBox* FieldBox() const { return fieldBox_; }
  MathResultLine* Result() const { return result_; }
  UiObject* CreateStatusLine() override { return new MainStatusBar; }
  // The cast relies on CreateStatusLine() above making a MainStatusBar; change the two together.
  void SetupStatusLine(UiObject* line) override { static_cast<MainStatusBar*>(line)->Refresh(); }
  ToolBar* CreateToolBar() override {
    auto* bar = new AppToolBar(Frame()->ToolAreaRect());
    bar->AddToolButton(new CycleButton(ToolButtonRect(), ShapeStates(), kUiCtlEnabled), false);
    bar->AddToolButton(new ToggleButton(ToolButtonRect(), BoldPicture().Get(), kBoldToggle, kUiCtlEnabled), false);
    // Gives ids 80 to 82 with the pictures pen, dots, pen, since i % 2 is 1 only for the middle
    // one.
    for (uint16_t i = 0; i < 3; ++i) bar->AddToolButton(ToolIcon(i % 2 ? DotPicture() : PenPicture(), 80 + i), false);
    return bar;
  }
  int16_t Message(UiMessage& m) override {
    uint16_t command = 0, signal = 0;
    if (UiSignalSplit(m.type, &command, &signal) && signal == 8) {
      if (command == kSettingsCommand) {
        RunSettingsDialog();
        return 0;
      }
      if (command == kLeaveCommand) {
        LeaveDemo(Frame());
        return 0;
      }
      if (command == kProgressCommand) {
        StartProgress();
        return 0;
      }
      // The id is a signed constant while the split command is unsigned, hence the cast before
      // comparing.
      if (command == static_cast<uint16_t>(kEntryId)) {
        EvaluateEntry();
        return 0;
      }
    }
    // The message's data is the timer's id, so ticks of other timers go on to the base class.
    if (m.type == kUiMsgTimer && m.data == kProgressTimer) {
      StepProgress();
      return 0;
    }
    // The modes changed (the bar's own taps or another window's): show them.
    if (m.type == 3841 && m.data == kNoticeModesChanged) {
      // There is no return after the refresh, so the base class sees the notice too.
      if (auto* bar = static_cast<MainStatusBar*>(StatusLine())) bar->Refresh();
    }
    return AppWindow::Message(m);
  }
  // The indicator's value while it runs, else -1.
  int ProgressValue() const { return progress_; }

 private:
  void StartProgress() {
    // Choosing Progress during a run does not restart it. If the indicator cannot be shown,
    // progress_ stays at -1 and a later try is possible.
    if (progress_ >= 0 || !StatusProgressShow()) return;
    progress_ = 0;
    if (MessageQueue* q = UiGetMessageQueue()) q->SetTimer(this, kProgressTimer, 3, 3);
  }
  // One step of the run from 0 to 100; after 100 the indicator goes.
  void StepProgress() {
    if (progress_ < 0) return;
    // The 20th tick moves 95 to 100 and the 21st takes the indicator down, so the full bar stays
    // visible for one tick.
    if (progress_ < 100) {
      progress_ += kProgressStep;
      StatusProgressSet(progress_);
      return;
    }
    if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kProgressTimer);
    StatusProgressHide();
    // Back to idle: the next Progress command can start, and a late tick is ignored by the test at
    // the top.
    progress_ = -1;
  }

  // The engine evaluates the entry line; its display text is read back
  // into the result line in natural display.
  void EvaluateEntry() {
    if (!entryBox_ || !result_) return;
    MbString text;
    // A failed evaluation leaves the earlier result on show.
    if (!entryBox_->Evaluate(&text, false)) return;
    if (MathEditControl* shown = result_->GetControl()) shown->SetExpressionFromText(text.Text(), true, 0);
    // Laid out again only after the new expression is in place.
    result_->Relayout();
  }

  static constexpr int16_t kEntryId = 90;
  static constexpr int16_t kResultId = 91;
  static constexpr int16_t kFieldId = 92;
  UiRect NotesRect() const {
    UiRect r = clientRect;
    // In a window too low for the strips the height collapses to zero instead of going negative:
    // with top 0 and bottom 40, 40 - 60 gives -20 and the bottom becomes 0. The explicit int is
    // needed because r.top is 16 bits wide and the difference is an int.
    r.bottom = static_cast<int16_t>(std::max<int>(r.top, r.bottom - kCalcHeight));
    return r;
  }
  UiRect ResultRect() const {
    UiRect r = clientRect;
    r.top = static_cast<int16_t>(std::max<int>(r.top, r.bottom - kEntryHeight + 2));
    r.left = static_cast<int16_t>(r.left + 2);
    r.right = static_cast<int16_t>(r.right - 2);
    r.bottom = static_cast<int16_t>(r.bottom - 1);
    return r;
  }
  UiRect FieldRect() const {
    UiRect r = clientRect;
    // The bottom moves first, because the top is measured from it: 100 becomes 60, the top becomes
    // 60 - 20 + 2 = 42, and the last step trims the bottom to 59.
    r.bottom = static_cast<int16_t>(std::max<int>(r.top, r.bottom - 2 * kEntryHeight));
    r.top = static_cast<int16_t>(std::max<int>(r.top, r.bottom - kEntryHeight + 2));
    r.left = static_cast<int16_t>(r.left + 2);
    r.right = static_cast<int16_t>(r.right - 2);
    r.bottom = static_cast<int16_t>(r.bottom - 1);
    return r;
  }
  UiRect EntryRect() const {
    UiRect r = clientRect;
    // Only one strip, the result's, lies below the entry line, so one height is taken off where
    // FieldRect() takes two.
    r.bottom = static_cast<int16_t>(std::max<int>(r.top, r.bottom - kEntryHeight));
    r.top = static_cast<int16_t>(std::max<int>(r.top, r.bottom - kEntryHeight + 2));
    r.left = static_cast<int16_t>(r.left + 2);
    r.right = static_cast<int16_t>(r.right - 2);
    r.bottom = static_cast<int16_t>(r.bottom - 1);
    return r;
  }

  // These point to the controls handed to Add(), and the destructor here does not delete them;
  // entry_ is the control inside entryBox_.
  UiTextView* view_ = nullptr;
  MathEntryBox* entryBox_ = nullptr;
  MathEditControl* entry_ = nullptr;
  MathEditFieldArrowBox* fieldBox_ = nullptr;
  MathResultLine* result_ = nullptr;
  int progress_ = -1;
};

// Draws with the pen: a line from each point to the next, or dots.
class SketchTool : public PenTool {
 public:
  explicit SketchTool(bool dots) : dots_(dots) {}
  void PenDown(const PaneEvent& e) override {
    last_ = e.Point();
    // A segment from the point to itself, so a tap without movement still leaves a mark.
    Mark(last_, last_);
  }
  void PenMove(const PaneEvent& e) override {
    // Drawn before last_ moves on, since the segment starts where the previous one ended.
    Mark(last_, e.Point());
    last_ = e.Point();
  }
  // The copy takes over the mode but not last_, which its own first PenDown() sets.
  PenTool* Clone() const override { return new SketchTool(dots_); }

 private:
  void Mark(UiPoint from, UiPoint to) {
    EventPane* pane = Pane();
    UiScreen* s = UiGetScreen();
    // Leaves before BeginDraw(), so a drawing is not begun without its EndDraw().
    if (!pane || !s) return;
    UiRect area;
    // Normalized because a stroke may run left or up: from (10, 20) to (4, 25) spans 4 to 10
    // across and 20 to 25 down. The points are relative to the pane, so the area is then shifted
    // by the pane's corner for the screen, while the drawing calls below take the points
    // unshifted.
    area.SetNormalized(from.x, from.y, to.x, to.y);
    area.Offset(pane->clientRect.left, pane->clientRect.top);
    area.Inflate(2);
    s->BeginDraw(pane);
    s->Invalidate(area);
    // Dots mark only the new point, so a quick stroke leaves gaps where the line mode joins the
    // points.
    if (dots_) {
      pane->DrawDot(to, 1);
    } else {
      pane->DrawSegment(from, to);
    }
    s->EndDraw();
  }
  bool dots_;
  UiPoint last_;
};

class SketchPane : public ToolPane {
 public:
  // The pane starts with the line tool, which the "Sketch: pen" status set in OnBarsBuilt() has to
  // match.
  explicit SketchPane(const UiRect& r) : ToolPane(r) { SetTool(new SketchTool(false)); }
};

class SketchWindow : public AppWindow {
 public:
  SketchWindow(AppFrame* frame, AppWindow* owner) : AppWindow(AppLowerPaneRect(), owner, nullptr, frame) {
    type = 204;
    pane_ = new SketchPane(clientRect);
    Add(pane_, false);
  }
  void Resize(const UiRect& rect) override {
    AppWindow::Resize(rect);
    if (pane_) pane_->Resize(clientRect);
  }
  const UiMenuLongItem* MenuItems() const override { return kSketchMenu; }
  void OnBarsBuilt() override { ShowStatus(this, "Sketch: pen"); }
  ToolBar* CreateToolBar() override {
    auto* bar = new SplitToolBar(Frame()->ToolAreaRect());
    UiRect chooser = ToolButtonRect();
    // The last argument picks the part of the split bar: the tool chooser goes into part 0 and
    // Clear into part 1.
    bar->AddToolButtonTo(
        new IconDropButton(chooser, SketchToolChoices(), 2, IconDropButton::kColumnsFixed, kUiCtlEnabled), false, 0);
    bar->AddToolButtonTo(ToolIcon(ClearPicture(), kClearCommand), false, 1);
    return bar;
  }
  int16_t Message(UiMessage& m) override {
    uint16_t command = 0, signal = 0;
    if (UiSignalSplit(m.type, &command, &signal) && signal == 8) {
      switch (command) {
        case kPenTool:
          // Each choice hands over a new tool, so the mode of the one in use is not changed under
          // a stroke.
          pane_->SetPendingTool(new SketchTool(false));
          ShowStatus(this, "Sketch: pen");
          return 0;
        case kDotTool:
          pane_->SetPendingTool(new SketchTool(true));
          ShowStatus(this, "Sketch: dots");
          return 0;
        case kClearCommand:
          // The tools draw straight onto the pane and keep no list of strokes, so clearing amounts
          // to repainting the pane. Without a screen there is nothing to do.
          if (UiScreen* s = UiGetScreen()) {
            s->Invalidate(pane_->clipRect);
            s->BeginDraw(pane_);
            pane_->Draw();
            s->EndDraw();
          }
          return 0;
        default: break;
      }
    }
    return AppWindow::Message(m);
  }

 private:
  SketchPane* pane_ = nullptr;
};

}  // namespace

AppFrame* NewDemoFrame(AppFrame** open) {
  *open = nullptr;
  ObjectManager* m = UiGetObjectManager();
  if (!m) return nullptr;
  // Null is returned in two cases that *open tells apart: it stays null without an object manager
  // and holds the running frame when there is one.
  if ((*open = CurrentAppFrame())) return nullptr;
  auto* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), AppFrame::kAppWholeToolRow);
  m->Add(frame, false);
  return frame;
}

void ShowDemoFrame(AppFrame* frame) {
  if (UiScreen* s = UiGetScreen()) {
    // Invalidates the whole screen, not just the frame's area, before the frame draws itself.
    s->Invalidate(s->ScreenRect());
    s->BeginDraw(frame);
    frame->Draw();
    s->EndDraw();
  }
}

AppFrame* OpenDemoApplications() {
  AppFrame* open = nullptr;
  AppFrame* frame = NewDemoFrame(&open);
  // The caller gets the frame that is already open, or null if none could be made; the windows are
  // not added a second time.
  if (!frame) return open;
  auto* notes = new NotesWindow(frame);
  frame->SetPaneWindow(nullptr, notes, true);
  // The notes must be in place first: the sketch is constructed with them as its owner and is
  // inserted relative to them.
  frame->SetPaneWindow(notes, new SketchWindow(frame, notes), true);
  // Drawn once both windows are in, so the first picture is complete.
  ShowDemoFrame(frame);
  return frame;
}
