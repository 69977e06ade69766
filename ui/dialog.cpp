// Dialogs: geometry, nesting, the keyboard's state per depth and the modal dispatch.
#include "ui/dialog.h"

#include "storage/sys_init.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_notebook.h"
#include "ui/ui_screen.h"
#include "ui/ui_title_bar.h"

namespace {

// State word bytes: 0 the dialog at that depth showed the keyboard (2), 1 it
// was shown when the dialog opened, 2 the panel was kept in front.
constexpr uint32_t kShowedByDialog = 0x000002;
constexpr uint32_t kWasShown = 0x000100;
constexpr uint32_t kWasInFront = 0x010000;

struct DialogGlobals {
  int openDialogCount = 0;
  uint32_t dialogKeyboardState[Dialog::kMaxRecordedDepth + 1] = {};
  uint32_t scratch = 0;  // what deeper nesting reads and writes
};

DialogGlobals& Globals() {
  static DialogGlobals globals;
  return globals;
}

struct GeometryRow {
  int left, right, height, top;
};
// One row per size class, laid out for 160 by 240 pixels; Geometry shifts the result to centre
// that area on a larger screen.
constexpr GeometryRow kGeometry[4] = {{5, 154, 65, 65}, {5, 154, 129, 50}, {5, 154, 179, 25}, {0, 159, 225, 0}};

// Matches on the source, because a dialog's destroy request has the manager as its target and
// names the dialog only as source.
class DestroyRequestOf : public UiMessageMatcher {
 public:
  explicit DestroyRequestOf(const UiObject* o) : o_(o) {}
  bool Matches(const UiMessage& m) const override { return m.type == kUiMsgDestroy && m.source == o_; }

 private:
  const UiObject* o_;
};

void DrawManager() {
  if (ObjectManager* m = UiGetObjectManager()) m->Draw();
}

}  // namespace

int DialogOpenCount() { return Globals().openDialogCount; }

uint32_t DialogKeyboardState(int depth) {
  return depth >= 0 && depth <= Dialog::kMaxRecordedDepth ? Globals().dialogKeyboardState[depth] : 0;
}

void DialogResetState() { Globals() = DialogGlobals{}; }

// Class 1 at position 1 on a 160 by 240 screen gives left 5, top 50, right 154, bottom 179. The
// style doubles as a measure: for an unknown size class it is both height and top, and for a
// position other than 0 to 2 it is the top.
UiRect Dialog::Geometry(int sizeClass, int position, uint16_t style) {
  const bool known = sizeClass >= 0 && sizeClass <= 3;
  const GeometryRow row = known ? kGeometry[sizeClass] : GeometryRow{5, 154, style, style};
  int top = row.top;
  switch (position) {
    case 0: top = 0; break;
    case 1: break;
    case 2: top = kSysScreenHeight - row.height - 11; break;
    default: top = style; break;
  }
  const int dx = (kSysScreenWidth - 160) / 2, dy = (kSysScreenHeight - 240) / 2;
  return UiRect::Of(row.left + dx, top + dy, row.right + dx, top + row.height + dy);
}

Dialog::Dialog(const UiRect& rect, const char* title, UiObject** owner, uint16_t style, int keyboardMode)
    : UiDialogWindow(rect, title, owner, style), keyboardMode_(keyboardMode) {
  DialogGlobals& g = Globals();
  ++g.openDialogCount;
  // The count is raised before this, so the first dialog uses word 1. The word is cleared because
  // an earlier dialog at the same depth may have left bits in it.
  if (g.openDialogCount <= kMaxRecordedDepth) g.dialogKeyboardState[g.openDialogCount] = 0;
  AdjustKeyboard();
}

Dialog::Dialog(const char* title, UiObject** owner, uint16_t style, int keyboardMode)
    : Dialog(Geometry(1, 1, style), title, owner, style, keyboardMode) {}

Dialog::Dialog(int sizeClass, int position, const char* title, UiObject** owner, uint16_t style, int keyboardMode)
    : Dialog(Geometry(sizeClass, position, style), title, owner, style, keyboardMode) {}

Dialog::~Dialog() {
  // Must run while the count still includes this dialog, since State() finds the word by the
  // current count and not by the dialog. For the same reason nested dialogs have to be destroyed
  // innermost first.
  RestoreKeyboard(true);
  // A destroy request still queued would reach a deleted dialog.
  if (MessageQueue* q = UiGetMessageQueue()) q->PurgeMatching(DestroyRequestOf(this));
  --Globals().openDialogCount;
}

// Beyond depth 4 the caller gets a shared scratch word, zeroed at each call, so bits set there are
// gone at the next call and never reach a recorded depth.
uint32_t& Dialog::State() {
  DialogGlobals& g = Globals();
  const int depth = g.openDialogCount;
  if (depth >= 0 && depth <= kMaxRecordedDepth) return g.dialogKeyboardState[depth];
  g.scratch = 0;
  return g.scratch;
}

// Records how the keyboard was found, then applies the mode. Mode 0 only records; 1 shows the
// keyboard on its present page; 2 does not show it and stops keeping it in front; 3 and up show
// page mode - 3, so 5 asks for page 2.
void Dialog::AdjustKeyboard() {
  uint32_t& state = State();
  state &= 0xFF000000u;
  showedKeyboard_ = 0;
  UiNotebook* panel = SoftKeyboardPanel();
  if (!panel) return;
  const bool shown = SoftKeyboardIsShown() != 0;
  if (shown) state |= kWasShown;
  if (panel->status & kUiKeptInFront) state |= kWasInFront;
  savedPage_ = static_cast<uint8_t>(panel->SelectedPage());
  const int wanted = keyboardMode_ >= 3 ? keyboardMode_ - 3 : savedPage_;
  ObjectManager* manager = UiGetObjectManager();
  bool changed = false;
  if (keyboardMode_ >= 1) {
    if (manager && panel->parent == manager && (panel->status & kUiVisible)) manager->Add(panel, true);
    const int overlap = realRect.bottom - panel->realRect.top;
    if (overlap > 0) {
      // Moves up by the overlap, but not past row 0. A dialog from 50 to 179 over a panel starting
      // at 160 overlaps by 19 and goes to 31 to 160; with an overlap of 60 it would stop after 50
      // rows.
      const int up = overlap < realRect.top ? overlap : realRect.top;
      UiRect moved = realRect;
      moved.Offset(0, -up);
      Resize(moved);
    }
  }
  UiScreen* s = UiGetScreen();
  const bool bracket = keyboardMode_ != 0 && s;
  if (bracket) s->BeginDraw(this);
  if (keyboardMode_ != 0 && wanted != savedPage_) {
    panel->SelectPage(wanted);
    panel->InvalidateScreenRect(panel->clientRect);
    changed = true;
  }
  if (keyboardMode_ == 2) {
    panel->RemoveStatus(kUiKeptInFront);
  } else if (keyboardMode_ != 0 && !shown) {
    // Set only when the keyboard was hidden before, so RestoreKeyboard hides just what this dialog
    // brought up.
    state |= kShowedByDialog;
    showedKeyboard_ = 1;
    SoftKeyboardShowEx(0);
    panel->InvalidateScreenRect(panel->clientRect);
    if (manager) manager->InvalidateScreenRect(manager->clientRect);
    changed = true;
  }
  if (changed) DrawManager();
  if (bracket) s->EndDraw();
}

// Undoes AdjustKeyboard and may run more than once for a dialog: after a message result, after
// modal dispatch and from the destructor. The page and the front status are put back each time,
// while the hiding depends on a bit that is cleared afterwards.
void Dialog::RestoreKeyboard(bool fromDestructor) {
  UiNotebook* panel = SoftKeyboardPanel();
  if (!panel) return;
  uint32_t& state = State();
  ObjectManager* manager = UiGetObjectManager();
  if (state & kWasInFront) {
    panel->AddStatus(kUiKeptInFront);
    if (panel->parent && manager) manager->Add(panel, true);
  } else {
    panel->RemoveStatus(kUiKeptInFront);
  }
  panel->SelectPage(savedPage_);
  if (DialogOpenCount() > kMaxRecordedDepth || !(state & kShowedByDialog)) return;
  MessageQueue* q = UiGetMessageQueue();
  // Requests are taken out of the queue before the keyboard is hidden and redrawn, and one is
  // queued again at the end.
  const bool hadDestroy = q && q->PurgeMatching(DestroyRequestOf(this));
  if (SoftKeyboardIsShown() && !(state & kWasShown)) {
    UiScreen* s = UiGetScreen();
    if (s) s->BeginDraw(this);
    SoftKeyboardHideEx(0);
    DrawManager();
    if (s) s->EndDraw();
  }
  state &= ~kShowedByDialog;
  showedKeyboard_ = 0;
  // The destroy request goes after the keyboard is back; from the destructor
  // there is nothing left to destroy.
  if (hadDestroy && !fromDestructor && q && manager) {
    UiMessage destroy;
    destroy.type = kUiMsgDestroy;
    destroy.target = manager;
    destroy.source = this;
    q->Push(destroy);
  }
}

bool Dialog::AcceptsPoint(UiPoint p) const {
  if (realRect.ContainsPoint(p.x, p.y)) return true;
  ObjectManager* manager = UiGetObjectManager();
  if (manager && manager->TopInputOwner()) return true;
  UiNotebook* panel = SoftKeyboardPanel();
  if (!panel || !SoftKeyboardIsShown() || !(panel->status & kUiVisible) || !panel->realRect.ContainsPoint(p.x, p.y))
    return false;
  // Being within the panel's rectangle is not enough: the hit test must give an object of the
  // panel, so another window lying over the keyboard does not let the point through.
  return manager && panel->Contains(ObjectManager::HitTest(manager, p));
}

int16_t Dialog::Message(UiMessage& m) {
  if (m.type != 46 && m.type != 872) {
    const int16_t result = UiDialogWindow::Message(m);
    // A nonzero result from a modal dialog puts the keyboard back at once, without waiting for the
    // destructor.
    if (result != 0 && Modal()) RestoreKeyboard(false);
    return result;
  }
  if (UiNotebook* panel = SoftKeyboardPanel()) panel->AddStatus(kUiKeptInFront);
  ObjectManager* manager = UiGetObjectManager();
  uint32_t& state = State();
  // While an input owner is pushed, neither the keyboard nor the frame is touched; only the state
  // below changes.
  if (!(manager && manager->TopInputOwner())) {
    UiScreen* s = UiGetScreen();
    // A keyboard this dialog brought up is simply hidden. Otherwise the frame handles the message,
    // and the dialog is drawn again afterwards, as the frame may have painted over it.
    if (SoftKeyboardIsShown() && !(state & kWasShown) && (state & kShowedByDialog)) {
      if (s) s->BeginDraw(this);
      SoftKeyboardHideEx(0);
      if (manager) manager->InvalidateScreenRect(manager->clientRect);
      if (parent) parent->Draw();
      if (s) s->EndDraw();
    } else if (AppFrame* frame = CurrentAppFrame()) {
      if (s) s->BeginDraw(this);
      frame->Message(m);
      if (s) s->Invalidate(realRect);
      Draw();
      if (s) s->EndDraw();
    }
  }
  // From here on the keyboard no longer counts as shown by the dialog, so a later RestoreKeyboard
  // leaves it shown or hidden as it is.
  state &= ~kShowedByDialog;
  showedKeyboard_ = 0;
  return 0;
}

int16_t Dialog::ModalDispatch(UiMessage& m) {
  ObjectManager* manager = UiGetObjectManager();
  if (!manager) return kUiMsgQuit;
  if (m.type >= kUiMsgPenMove && m.type <= 13) {
    manager->EndPenHoldsUnder(this);
    if (AcceptsPoint(m.Point())) {
      // Pen input reaches the windows only if AcceptsPoint agrees. Outside, the object still
      // pressed gets a leave message and is forgotten, so it does not stay pressed when the pen
      // goes up elsewhere.
      manager->Dispatch(m);
    } else if (UiObject* pressed = manager->PressedObject()) {
      UiMessage leave;
      leave.type = kUiMsgPenLeave;
      leave.target = pressed;
      leave.SetPoint(m.Point());
      pressed->Message(leave);
      manager->ClearPressedObject();
    }
    return 0;
  }
  switch (m.type) {
    // Types 42 and 43 are swallowed for as long as the dialog runs modally.
    case 42:
    case 43: return 0;
    case kUiMsgQuitRequest:
      if (SoftKeyboardPanel()) SoftKeyboardHideEx(1);
      return UiWindow::ModalDispatch(m);
    case 46:
    case 872: {
      UiNotebook* panel = SoftKeyboardPanel();
      if (!panel) break;
      if (keyboardMode_ == 2 && SoftKeyboardIsShown()) keyboardMode_ = 1;
      if ((panel->status & kUiKeptInFront) || keyboardMode_ != 2 || manager->TopInputOwner()) break;
      panel->AddStatus(kUiKeptInFront);
      AppFrame* frame = CurrentAppFrame();
      if (!SoftKeyboardIsShown() || !frame) break;
      manager->Add(panel, true);
      UiMessage area;
      frame->BuildAreaMessage(&area);
      area.target = this;
      return Message(area);
    }
    default: break;
  }
  const int16_t result = UiDialogWindow::ModalDispatch(m);
  if (result != 0) RestoreKeyboard(false);
  return result;
}

void Dialog::RemoveCloseButton() {
  // The cast is valid only for a title object of type 2; another kind of title is left alone.
  if (UiObject* title = Title(); title && title->type == 2) static_cast<UiTitleBar*>(title)->RemoveCloseButton();
}
