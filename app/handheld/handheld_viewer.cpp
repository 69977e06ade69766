// The viewer program's body: start-up, the demonstration screen, the loop.
#include "app/handheld/handheld_viewer.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QEventLoop>
#include <QTimer>

#include "app/handheld/demo_apps.h"
#include "app/handheld/handheld_screen_view.h"
#include "app/startup/startup.h"
#include "apps/main/app_manager.h"
#include "apps/main/history_window.h"
#include "apps/main/window_classes.h"
#include "ui/app_frame.h"
#include <chrono>
#include <vector>

#include "numtext/decimal_backend.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "storage/app_registry.h"
#include "storage/mcs_image.h"
#include "storage/sys_services.h"
#include "ui/dialog.h"
#include "ui/picture_export.h"
#include "ui/field_panel.h"
#include "ui/field_services.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_dialog_keys.h"
#include "ui/ui_dialog_window.h"
#include "ui/ui_edit_box.h"
#include "ui/ui_menu.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message_window.h"
#include "ui/ui_notebook.h"
#include "ui/ui_progress.h"
#include "ui/ui_scroll_bar.h"
#include "ui/ui_status_line.h"
#include "ui/ui_string_field.h"
#include "ui/ui_text_view.h"
#include "ui/value_fields.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_system.h"

namespace {

// The viewer's idle pump: the queue is empty, so wait for the host's events
// (the 30 ms tick comes at the latest) and handle them.
void ViewerIdlePump() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }
// Handles what is already waiting and returns at once; unlike the idle pump it does not block for
// a first event.
void ViewerPendingPump() { QCoreApplication::processEvents(); }

// The handheld's break key: a long computation polls this, so the host's input is let in
// every 30 ms of it, and Escape or a pen press that arrived meanwhile answers Break.
uint16_t ViewerInterruptSource() {
  // Comes before the busy test, so a poll made while the handheld is idle also brings held-back
  // drawing to the window.
  HandheldScreenView::ShowHeldBack();
  if (!SysBusyFlag()) {
    HandheldScreenView::TakeBreakRequest();  // one left from an earlier computation
    return 0;
  }
  static uint32_t last = 0;
  const uint32_t now = SysGetTickCount();
  // The unsigned difference stays right when the count wraps: from 0xFFFFFFF0 to 0x00000010 it is
  // 32, so the pump runs.
  if (now - last >= 30) {
    // Set before the events are handled, so a poll made from inside one of their handlers does not
    // pump again within the same 30 ms.
    last = now;
    QCoreApplication::processEvents();
  }
  // Reading the request clears it, so one key or pen press answers Break to one poll only.
  return HandheldScreenView::TakeBreakRequest() ? 1 : 0;
}

}  // namespace

// Milliseconds of a clock that does not follow changes of the wall time, cut to 32 bits. The count
// wraps after about 49.7 days, so callers should compare readings by unsigned difference. Each
// reading also gives the view a chance to paint what it held back.
uint32_t HandheldViewerClock() {
  HandheldScreenView::ShowHeldBack();
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace {

// A framed panel that draws its own pictures over its frame.
class DemoPanel : public UiObject {
 public:
  DemoPanel(const UiRect& r, uint16_t style) : UiObject(r, 0, style) {
    type = 150;
    status |= kUiTopLevel;
    InitClientRect();
  }
  // The visibility test comes before BeginDraw, so BeginDraw and EndDraw stay paired on every
  // path. Frame, content and children are drawn in that order, which puts child objects over the
  // panel's own pictures.
  void Draw() override {
    if (!(status & kUiVisible)) return;
    UiScreen* s = UiGetScreen();
    s->BeginDraw(this);
    DrawFrame(0);
    DrawContent(*s);
    DrawChildren();
    s->EndDraw();
  }
  virtual void DrawContent(UiScreen&) {}
};

class FontsPanel : public DemoPanel {
 public:
  using DemoPanel::DemoPanel;
  void DrawContent(UiScreen&) override {
    static const char* const kNames[4] = {"F1 Font 1 Ag", "F2 Font 2 Ag", "F3 Font 3 Ag", "F4 Font 4 Ag"};
    // Runs parallel to kNames, so the order matters: the second label is drawn in font 29 and the
    // third in font 30. The four lines start at y = 1, 12, 23 and 34.
    static const int kIds[4] = {31, 29, 30, 32};
    for (int i = 0; i < 4; ++i)
      UiDrawTextAt(this, UiPoint{2, static_cast<int16_t>(1 + 11 * i)}, kNames[i], UiTextColours{}, UiGetFont(kIds[i]),
                   -1);
    UiDrawTextAt(this, UiPoint{80, 1}, "\xEC\x67\xED\x67\xEE\x05\xEE\x50", UiTextColours{}, UiGetFont(31), -1);
  }
};

class ShapesPanel : public DemoPanel {
 public:
  using DemoPanel::DemoPanel;
  void DrawContent(UiScreen& s) override {
    // Read at every draw, so the pictures follow the panel to wherever its client area lies; all
    // coordinates below are offsets from this corner.
    const int x = clientRect.left, y = clientRect.top;
    s.DrawCircle(this, x + 14, y + 14, 11, Brush{1, 0, 0}, 1, kUiReplace);
    s.DrawCircle(this, x + 42, y + 14, 9, Brush{1, 1, Brush::kFill}, 1, kUiReplace);
    s.Ellipse(this, UiRect::Of(x + 58, y + 4, x + 96, y + 24), Brush{1, 0, Brush::kFill}, 2, kUiReplace);
    s.Arc(this, x + 118, y + 16, 12, 20, 250, Brush{1, 1, Brush::kFill}, 1, kUiReplace);
    // The corners are handed over as packed points. The int16_t casts are needed because braces do
    // not allow an int to be narrowed silently.
    const uint32_t triangle[3] = {UiPoint{int16_t(x + 4), int16_t(y + 50)}.Packed(),
                                  UiPoint{int16_t(x + 40), int16_t(y + 30)}.Packed(),
                                  UiPoint{int16_t(x + 60), int16_t(y + 54)}.Packed()};
    s.Polygon(this, triangle, 3, Brush{1, 0, 0}, 1);
    s.Line(this, x + 70, y + 32, x + 140, y + 54, Brush{1, 1, 0}, 2, kUiReplace);
    s.DashedLine(this, x + 70, y + 56, x + 140, y + 56, Brush{1, 1, 0}, 1, 0xF0F0F0F0, kUiReplace);
  }
};

// The item numbers by which DemoControls::Message tells the choices apart. They must differ from
// the other numbers in the menu tables of BuildHandheldDemoScreen, which use 41 to 49, 52 and 59.
constexpr uint16_t kDemoErrorItem = 50;
constexpr uint16_t kDemoAboutItem = 51;
constexpr uint16_t kDemoProgressItem = 53;
constexpr uint16_t kProgressTimer = 7;
constexpr uint16_t kDemoAppsItem = 54;
constexpr uint16_t kDemoFieldsItem = 55;
constexpr uint16_t kDemoEditItem = 56;
constexpr uint16_t kDemoSheetItem = 57;
constexpr uint16_t kDemoMainItem = 58;

// A field dialog: a name, a number and an integer from 1 to 10.
int RunFieldsDialog() {
  auto* dialog = new FieldDialog(1, 1, "Fields", 0);
  FieldPanel* panel = dialog->Panel();
  panel->AddRow("Name", new TextField(70, "tlx", 0, ValueField::kValueStyle, 8), 0);
  panel->AddRow("Number", new NumberField(70, "1.5", 0), 0);
  auto* count = new IntegerField(70, 3, 0);
  // The starting value 3 lies inside this range; keep it so when either is changed.
  count->SetRangeInt(1, 10);
  panel->AddRow("Count", count, 0);
  // Runs after the last AddRow, so the layout takes in all three rows.
  panel->LayoutFitWithButtons();
  ModalHolder holder(dialog);
  return holder.Run();
}

// A dialog holding a multi-line edit box.
int RunEditBoxDialog() {
  auto* dialog = new Dialog(2, 1, "Edit box", nullptr, kUiFrameThin, 0);
  UiRect area = dialog->clientRect;
  area.Deflate(2);
  // Keeps 20 pixels free at the bottom of the client area for the buttons added below, so the edit
  // box does not cover them.
  area.bottom = static_cast<int16_t>(area.bottom - 20);
  auto* box = new UiEditBox(area, 70, UiEditBox::kEditable | kUiFrameThin,
                            "Type, select with the pen,\rcut, copy and paste.", 400);
  box->SetScrollMode(kUiScrollVerticalAuto);
  dialog->Add(box, false);
  dialog->AddStandardButtons(0x0020, 0);
  ModalHolder holder(dialog);
  return holder.Run();
}

// The controls' window: menu items show the toolkit's boxes and a progress
// window that a timer advances; the status line says what happened.
class DemoControls : public UiDecoratedWindow {
 public:
  using UiDecoratedWindow::UiDecoratedWindow;
  // A menu choice arrives as a message type that splits into the item's number and signal 8.
  // Handled choices return 0; everything else, including items without a branch here such as
  // "Cut", goes on to the base class.
  int16_t Message(UiMessage& m) override {
    uint16_t child = 0, signal = 0;
    if (UiSignalSplit(m.type, &child, &signal) && signal == 8) {
      if (child == kDemoErrorItem) {
        SysShowError(38, 1);  // an error in a program: "OK" and "Goto"
        Say("Error box closed");
        return 0;
      }
      if (child == kDemoAppsItem) {
        OpenDemoApplications();
        return 0;
      }
      if (child == kDemoSheetItem) {
        OpenSpreadsheetDemo();
        return 0;
      }
      if (child == kDemoMainItem) {
        // The loop takes this window away with the rest, so not from inside its handler.
        UiMessage back;
        back.type = kHandheldBackToMain;
        // HandheldViewerMessage accepts this message only with the object manager as its target;
        // it then calls LeaveDemonstration from the loop.
        back.target = UiGetObjectManager();
        if (MessageQueue* q = UiGetMessageQueue()) q->Push(back);
        return 0;
      }
      if (child == kDemoFieldsItem) {
        // Only the answer 1002 counts as OK; whatever else the dialog returns is reported as
        // cancelled.
        Say(RunFieldsDialog() == 1002 ? "Fields: OK" : "Fields: cancelled");
        return 0;
      }
      if (child == kDemoEditItem) {
        RunEditBoxDialog();
        Say("Edit box closed");
        return 0;
      }
      if (child == kDemoAboutItem) {
        ShowMessageBox("About",
                       "The handheld's window system: fonts, shapes, controls, menus, scroll bars, text views, "
                       "notebooks, fields, lists and message boxes, drawn into a one-bit memory bitmap and shown "
                       "zoomed in this window.",
                       true);
        return 0;
      }
      // While a progress window is up, the choice falls through to the base class, so a second run
      // cannot replace the pointer to the first window.
      if (child == kDemoProgressItem && !progress_) {
        StartProgress();
        return 0;
      }
    }
    // Timer messages are taken only during a run; at other times the base class gets them.
    if (m.type == kUiMsgTimer && progress_) {
      Step();
      return 0;
    }
    return UiDecoratedWindow::Message(m);
  }
  void SetStatusLine(UiStatusLine* line) { status_ = line; }
  UiProgressWindow* Progress() const { return progress_; }

 private:
  // Rewrites item 1 of the status line, the one that BuildHandheldDemoScreen adds with the text
  // "Ready". Does nothing until a status line has been set.
  void Say(const char* text) {
    if (status_) status_->SetItemText(1, text);
  }
  void StartProgress() {
    progress_ = new UiProgressWindow("Working", "Computing ...", 2, 0, 0x1102, nullptr, nullptr);
    // Keeps the window's own height while placing it at y = 80. Edges are inclusive, so a height
    // of 40 gives a bottom of 119.
    progress_->Resize(UiRect::Of(10, 80, 149, progress_->realRect.Height() + 79));
    if (ObjectManager* manager = UiGetObjectManager()) manager->AddTopLevel(progress_, true);
    // The same timer number must be used in Step to stop it.
    if (MessageQueue* q = UiGetMessageQueue()) q->SetTimer(this, kProgressTimer, 3, 3);
    Say("Working");
  }
  // One step of the work; at 100 the window goes.
  void Step() {
    // The bar is set to 5, 10 and so on up to 100 in twenty steps; the twenty-first makes 105 and
    // ends the run, so the full bar stays visible for one timer period.
    value_ = static_cast<int16_t>(value_ + 5);
    if (value_ <= 100) {
      progress_->Bar()->SetValue(value_, true);
      return;
    }
    // The timer stops before its window goes, and the pointer is cleared after that, because
    // Message takes a non-null pointer as a run in progress. Resetting the value lets the next run
    // begin at 5 again.
    if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kProgressTimer);
    if (ObjectManager* manager = UiGetObjectManager()) manager->Destroy(progress_);
    progress_ = nullptr;
    value_ = 0;
    Say("Done");
  }

  // Null until SetStatusLine is called, since the line is made after this window.
  UiStatusLine* status_ = nullptr;
  // Set exactly while a run is under way, so it also serves as the flag for one.
  UiProgressWindow* progress_ = nullptr;
  // Progress in percent; 0 between runs.
  int16_t value_ = 0;
};

// The notebook's pages: the shapes, a text view, and a page of input: a text
// field, a drop-down list and a window whose children need scroll bars.
UiNotebook* BuildNotebook(const UiRect& rect) {
  // The page count given here must cover the page indexes 0 to 2 filled below.
  auto* book = new UiNotebook(rect, UiNotebook::kTextLabels | kUiFrameThin, 3, 8);
  book->SetPageText(0, "Shapes");
  book->SetPageText(1, "Text");
  book->SetPageText(2, "Input");
  book->SetPageClient(0, new ShapesPanel(UiRect::Of(0, 0, 20, 20), 0));
  auto* text = new UiTextView(UiRect::Of(0, 0, 100, 50), 0, UiTextView::kWordBreak,
                              "A text view breaks its lines at the words that no longer fit and scrolls by lines "
                              "with its automatic scroll bar. Lines also end at a carriage return or a line feed.\n"
                              "This is the last line.",
                              1000);
  text->SetScrollMode(kUiScrollVerticalAuto);
  book->SetPageClient(1, text);
  auto* input = new UiWindow(UiRect::Of(0, 0, 155, 70), 0);
  const UiRect& c = input->clientRect;
  auto* field = new UiStringField(UiRect::Of(c.left + 2, c.top + 2, c.left + 70, c.top + 15), "x^2+1", 21,
                                  UiStringField::kEditable | kUiFrameThin, 24, true);
  // The closing null ends the list, as FillFromTexts is given no count.
  static const char* const kUnits[] = {"Radian", "Degree", "Grad", "Turn", "Minute", nullptr};
  auto* drop = new UiDropDownList(UiRect::Of(c.left + 76, c.top + 3, c.left + 150, c.top + 50), 22, kUiFrameThin);
  drop->FillFromTexts(kUnits);
  auto* scrolled = new UiWindow(UiRect::Of(c.left + 2, c.top + 19, c.left + 70, c.top + 64), kUiFrameThin);
  scrolled->SetScrollMode(kUiScrollVerticalAuto | kUiScrollHorizontalAuto);
  static const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"};
  for (int i = 0; i < 6; ++i) {
    // Two columns 50 pixels apart and three rows 22 apart. The last button, i = 5, starts 52 to
    // the right and 46 down, which is below the window's visible area, so there is something to
    // scroll.
    const int x = scrolled->clientRect.left + 2 + (i % 2) * 50, y = scrolled->clientRect.top + 2 + (i / 2) * 22;
    scrolled->AddToEnd(new UiTextButton(x, y, kWords[i], static_cast<uint16_t>(30 + i), 0xA041), false);
  }
  // The casts give the braced list one common element type, without which the loop would not
  // compile.
  for (UiObject* child : {static_cast<UiObject*>(field), static_cast<UiObject*>(scrolled), static_cast<UiObject*>(drop)})
    input->AddToEnd(child, false);
  book->SetPageClient(2, input);
  return book;
}

}  // namespace

void BuildHandheldDemoScreen() {
  // Needs a running window system, and otherwise builds nothing. The three windows are stacked
  // with small gaps: fonts down to y = 52, the notebook from 55 to 140, the controls from 142 to
  // 228.
  ObjectManager* m = UiGetObjectManager();
  if (!m) return;
  auto* fonts = new FontsPanel(UiRect::Of(2, 2, 157, 52), kUiFrameThin);
  UiNotebook* book = BuildNotebook(UiRect::Of(2, 55, 157, 140));
  // A decorated window with a menu bar and the controls.
  static const UiMenuLongItem kAngle[] = {
      {"Radian", -1, 41, kUiMenuEnabled | kUiMenuRadio | kUiMenuSelected, nullptr},
      {"Degree", -1, 42, kUiMenuEnabled | kUiMenuRadio, nullptr},
      {nullptr, 0, 0, 0, nullptr},
  };
  static const UiMenuLongItem kEdit[] = {
      {"Cut", -1, 43, kUiMenuEnabled, nullptr},
      {"Copy", -1, 44, kUiMenuEnabled, nullptr},
      {"", -1, 45, kUiMenuGroupBreak | kUiMenuSeparator, nullptr},
      {"Exact", -1, 46, kUiMenuEnabled | kUiMenuCheck, nullptr},
      {"Paste", -1, 47, 0, nullptr},
      {"", -1, 52, kUiMenuGroupBreak | kUiMenuSeparator, nullptr},
      {"Error box", -1, kDemoErrorItem, kUiMenuEnabled, nullptr},
      {"Progress", -1, kDemoProgressItem, kUiMenuEnabled, nullptr},
      {"Applications", -1, kDemoAppsItem, kUiMenuEnabled, nullptr},
      {"Spreadsheet", -1, kDemoSheetItem, kUiMenuEnabled, nullptr},
      {"Fields", -1, kDemoFieldsItem, kUiMenuEnabled, nullptr},
      {"Edit box", -1, kDemoEditItem, kUiMenuEnabled, nullptr},
      {"About", -1, kDemoAboutItem, kUiMenuEnabled, nullptr},
      {"", -1, 59, kUiMenuGroupBreak | kUiMenuSeparator, nullptr},
      {"Main", -1, kDemoMainItem, kUiMenuEnabled, nullptr},
      {nullptr, 0, 0, 0, nullptr},
  };
  // The bar points at the two tables above, so they have to be defined first. All three are
  // static, which keeps these addresses valid after the function returns. An entry of nulls and
  // zeros closes each table.
  static const UiMenuLongItem kBar[] = {
      {"Angle", -1, 48, kUiMenuEnabled, kAngle},
      {"Edit", -1, 49, kUiMenuEnabled, kEdit},
      {nullptr, 0, 0, 0, nullptr},
  };
  auto* controls = new DemoControls(UiRect::Of(2, 142, 157, 228), kUiFrameThin);
  auto* menu = new UiMenuBar(kBar, 32);
  // Makes the controls window the receiver of the menu's choices, which its Message method
  // handles.
  menu->SetTarget(controls);
  controls->Add(menu, false);
  auto* line = new UiStatusLine();
  controls->AddDecoration(line, false);
  line->AddItem(60, 1, "Ready");
  controls->SetStatusLine(line);
  // Read after the menu bar and the status line were added, so that any room they take is already
  // out of the client area. The controls below are placed relative to this line.
  const int y = controls->clientRect.top + 2;
  auto* first = new UiRadioButton(6, y, "Real", 11, kUiCtlEnabled | kUiCtlPressed);
  auto* second = new UiRadioButton(6, y + 14, "Complex", 12, kUiCtlEnabled);
  auto* check = new UiCheckBox(80, y, "Simplify", 13, kUiCtlEnabled);
  auto* ok = new UiPrompt(58, y + 30, "Apply", 31, kUiCtlEnabled);
  auto* cancel = new UiPrompt(100, y + 30, "Reset", 32, kUiCtlEnabled);
  auto* number = new UiPrompt(UiRect::Of(8, y + 34, 30, y + 46), "7", 14, kUiCtlEnabled | kUiCtlCopyText);
  auto* spin = new UiSpinButton(UiRect::Of(32, y + 30, 41, y + 51), 15, kUiCtlEnabled | UiSpinButton::kVertical);
  // The same prompt is passed twice, so the spin button works on the number box to its left alone.
  // The range 0 to 99 includes the starting text "7".
  spin->Link(number, number);
  spin->SetRange(0, 99, 1, 0);
  auto* bar = new UiVScrollBar(UiRect::Of(144, y, 154, controls->clientRect.bottom - 1), UiScrollInfo{0, 100, 0, 10, 30}, 16);
  for (UiObject* c : {static_cast<UiObject*>(first), static_cast<UiObject*>(second), static_cast<UiObject*>(check),
                      static_cast<UiObject*>(ok), static_cast<UiObject*>(cancel), static_cast<UiObject*>(number),
                      static_cast<UiObject*>(spin), static_cast<UiObject*>(bar)})
    controls->AddToEnd(c, false);
  m->AddToEnd(fonts, false);
  m->AddToEnd(book, false);
  m->AddToEnd(controls, false);
  UiScreen* s = UiGetScreen();
  // Covers the whole screen and not only the three windows, so that the strips between them, such
  // as rows 53 and 54, keep nothing of what was shown before.
  s->Invalidate(s->ScreenRect());
  m->Draw();
  s->DrawBusyIndicator();
  // Comes last, when the notebook is already among the manager's objects.
  m->SetFocus(book);
}

namespace {

// The program's frame: the frame's system menu ends with "Toolkit demonstration", which
// leaves the applications for the toolkit's demonstration screen. (A title of its own would
// not fit on Main's bar beside the applications' menus.)
class HandheldFrame : public AppFrame {
 public:
  HandheldFrame() : AppFrame(UiRect::Of(0, 0, 159, 239), AppFrame::kAppWholeToolRow) {
    // The base class is named explicitly because the override below would return this object's own
    // table, which is still empty here.
    const UiMenuLongItem* own = AppFrame::FrameMenuItems();
    // Copies up to the closing entry, the one without number, style and submenu. A separator may
    // have number 0 but still has a style, so it does not end the copy.
    for (int i = 0; own && (own[i].id || own[i].style || own[i].submenu); ++i) items_.push_back(own[i]);
    // The first item of the frame's menu holds the system menu. Its entries are copied, as the
    // base class's table is constant and cannot be extended in place.
    const UiMenuLongItem* system = items_.empty() ? nullptr : items_.front().submenu;
    for (int i = 0; system && (system[i].id || system[i].style || system[i].submenu); ++i)
      systemItems_.push_back(system[i]);
    systemItems_.push_back({"", -1, 0, kUiMenuGroupBreak, nullptr});
    systemItems_.push_back({"Toolkit demonstration", -1, kHandheldDemoCommand, kUiMenuEnabled, nullptr});
    systemItems_.push_back({nullptr, -1, 0, 0, nullptr});
    // The address is taken only after the last push_back to the system items, since growing a
    // vector may move its elements. The push_back that follows touches the other vector and leaves
    // this address valid.
    if (!items_.empty()) items_.front().submenu = systemItems_.data();
    items_.push_back({nullptr, -1, 0, 0, nullptr});
  }
  // Even without a menu from the base class the table holds its closing entry, so a reader of it
  // stops at once.
  const UiMenuLongItem* FrameMenuItems() const override { return items_.data(); }

 private:
  // These two vectors own the tables that the menu pointers refer to. They must not be changed
  // after the constructor, and they live as long as the frame.
  std::vector<UiMenuLongItem> items_;
  std::vector<UiMenuLongItem> systemItems_;
};

}  // namespace

void LeaveForDemonstration() {
  // The application frame goes first, and the demonstration is then built from a queued message,
  // so the building happens in a later round of the loop and not within the handling of the
  // current message.
  if (AppFrame* frame = CurrentAppFrame()) frame->Destroy(frame);
  UiMessage build;
  build.type = kHandheldBuildDemo;
  build.target = UiGetObjectManager();
  if (MessageQueue* q = UiGetMessageQueue()) q->Push(build);
}

void LeaveDemonstration() {
  ObjectManager* m = UiGetObjectManager();
  if (!m) return;
  // Hides the soft keyboard before the fields it could be typing into are destroyed.
  SoftKeyboardHide();
  // Every top-level object of the demonstration (its panels, a frame of its applications); the
  // keyboard's panel stays the keyboard's.
  std::vector<UiObject*> tops;
  // The pointers are gathered first because destroying an object changes the chain being walked.
  for (UiObject* c = m->firstChild; c; c = c->next)
    if (c != SoftKeyboardPanel()) tops.push_back(c);
  for (UiObject* top : tops)
    for (UiObject* c = m->firstChild; c; c = c->next)
      if (c == top) {
        // Each gathered pointer is looked up in the live chain before it is used, since destroying
        // one object may have taken another with it. The break is needed because c is the object
        // just destroyed, and its next must not be read.
        m->Destroy(top);
        break;
      }
  if (UiScreen* s = UiGetScreen()) s->Invalidate(s->ScreenRect());
  // Works only once the old frame is gone: with a frame still open, OpenMainApplication would just
  // return that one.
  OpenMainApplication();
}

// Returns true for a message it has used up, and the loop then skips the normal dispatch. The two
// queued messages must carry the object manager as target; the menu command is recognised by its
// type alone.
bool HandheldViewerMessage(const UiMessage& m) {
  // A menu choice comes as 16 times the item's number plus 136; number 50, for example, would give
  // 936.
  if (m.type == kHandheldDemoCommand * 16 + 136) {
    LeaveForDemonstration();
    return true;
  }
  if (m.type == kHandheldBuildDemo && m.target == UiGetObjectManager()) {
    BuildHandheldDemoScreen();
    return true;
  }
  if (m.type == kHandheldBackToMain && m.target == UiGetObjectManager()) {
    LeaveDemonstration();
    return true;
  }
  return false;
}

AppFrame* OpenMainApplication() {
  ObjectManager* m = UiGetObjectManager();
  if (!m) return nullptr;
  // Makes the call repeatable: an open frame is returned as it is and no second one is built.
  if (AppFrame* open = CurrentAppFrame()) return open;
  auto* frame = new HandheldFrame;
  // The frame joins the manager's objects before the main window is started inside it.
  m->Add(frame, false);
  AppWindow* main = AppStartMainWindow(frame);
  // The cast gives null for a missing window or one of another class. The test for an empty
  // history has to come before back(), which needs at least one line.
  if (auto* history = dynamic_cast<HistoryWindow*>(main); history && !history->Lines().empty())
    history->SetCurrentLine(history->Lines().back());
  return frame;
}

// The rich-text export's documents go to the computer's clipboard as "text/rtf".
bool HandheldViewerPutOnClipboard(const std::string& data, const char* format) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Only this exact format name is taken, and false is returned for others. The name must not be
  // null, as a string is built from it.
  if (!clipboard || std::string(format) != "Rich Text Format") return false;
  auto* mime = new QMimeData;
  // The size is passed along, so zero bytes inside the data do not cut it short.
  mime->setData(QStringLiteral("text/rtf"), QByteArray(data.data(), static_cast<qsizetype>(data.size())));
  // The clipboard takes ownership of the object, so it must not be deleted here.
  clipboard->setMimeData(mime);
  return true;
}

int RunHandheldViewer(int zoom, int quitAfterMs) {
  InstallHandheldSoftware();
  UiSetHostClipboardHook(HandheldViewerPutOnClipboard);
  // A fresh handheld memory: the window system reads its settings there.
  if (!McsCurrentImage()) {
    // Done only when no memory image exists yet; one that is already there keeps its contents.
    // Formatting comes before the registration and reset of the applications' data.
    McsFormat();
    // The applications' data as a formatted handheld holds it: the graph settings and view
    // values among them, without which the graph windows refuse to draw.
    AppDataRegisterAll();
    AppDataResetAll();
  }
  // The hooks are in place before UiSystemStart, so the first wait for a message can already let
  // host events in.
  UiSetIdlePumpHook(ViewerIdlePump);
  UiSetPendingPumpHook(ViewerPendingPump);
  // The previous source and clock are kept, so they can be put back at the end.
  const SysInterruptSource previousSource = SysSetInterruptSource(ViewerInterruptSource);
  const SysClockHook previousClock = SysSetClockHook(HandheldViewerClock);
  // A widget needs an existing QApplication, which the caller must have made. Declared here, the
  // view lives until the function returns and so outlasts UiSystemStop.
  HandheldScreenView view(zoom);
  view.show();
  UiSystemStart(&view);
  OpenMainApplication();
  // Zero or a negative time means no automatic end. Closing the view goes through its closeEvent,
  // which asks for the same quit as a user closing the window.
  if (quitAfterMs > 0) QTimer::singleShot(quitAfterMs, &view, [&view] { view.close(); });
  for (;;) {
    UiMessage m;
    UiGetMessageQueue()->Pop(&m);
    if (m.type == kUiMsgQuit || m.type == kUiMsgQuitRequest) break;
    // The viewer's own messages are sorted out before Dispatch, so the screen is torn down and
    // rebuilt from the loop and not from inside a window's handler.
    if (HandheldViewerMessage(m)) continue;
    UiGetObjectManager()->Dispatch(m);
  }
  // The window system stops while its view still exists; only then are the pumps, the interrupt
  // source and the clock taken back.
  UiSystemStop();
  UiSetIdlePumpHook(nullptr);
  UiSetPendingPumpHook(nullptr);
  SysSetInterruptSource(previousSource);
  SysSetClockHook(previousClock);
  return 0;
}
