// The application frame: pane placement and the six layout modes, closing and
// swapping windows, the keyboard's room, the frame's message table and its
// free functions.
#include "ui/app_frame.h"

#include <utility>

#include "math2d/edit/clip_item.h"
#include "math2d/edit/clip_store.h"
#include "math2d/math_services.h"
#include "math2d/nodes/math_node.h"
#include "storage/messages.h"
#include "storage/sys_init.h"
#include "storage/sys_services.h"
#include "ui/app_window.h"
#include "ui/frame_text_source.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/tool_bar.h"
#include "ui/ui_message_window.h"
#include "ui/ui_notebook.h"
#include "ui/ui_screen.h"
#include "ui/ui_status_line.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace {

constexpr uint16_t kMsgParentResized = 23;
constexpr uint16_t kMsgAreaChanged = 3844;
constexpr uint16_t kMsgSystemChanged = 3841;
constexpr uint16_t kMsgPlaced = 3882;
constexpr uint16_t kMsgRemoved = 3883;
constexpr uint16_t kMsgMemoryReport = 3886;
constexpr uint16_t kMsgForwardPartner = 3914;
constexpr uint16_t kCmdSystemMenu = 1900;
constexpr uint16_t kCmdRun = 3846;

UiRect FromSys(const SysRect& r) { return UiRect::Of(r.left, r.top, r.right, r.bottom); }

// An empty string from the message table counts as missing, just like null, so the caller gets
// readable text either way.
const char* Text(int number, const char* fallback) {
  const char* t = MsgGetText(number);
  return t && *t ? t : fallback;
}

// The frame's system menu: "Close", "Keyboard", the set-up dialogs, the View
// Window and the Variable Manager.
const UiMenuLongItem kSystemSubmenu[] = {
    {"Close", 40, 3845, kUiMenuEnabled, nullptr},
    {"", -1, 0, kUiMenuGroupBreak, nullptr},
    {"Keyboard", 984, 46, kUiMenuEnabled, nullptr},
    {"", -1, 0, kUiMenuGroupBreak, nullptr},
    {"Default Setup", 223, kAppCmdDefaultSetup, kUiMenuEnabled, nullptr},
    {"Communication", 11, kAppCmdCommunication, kUiMenuEnabled, nullptr},
    {"Presentation", 10, kAppCmdPresentation, kUiMenuEnabled, nullptr},
    {"Financial Format", 1568, kAppCmdFinancialFormat, kUiMenuEnabled, nullptr},
    {"Advanced Format", 1631, kAppCmdAdvancedFormat, kUiMenuEnabled, nullptr},
    {"Geometry Format", 1679, kAppCmdGeometryFormat, kUiMenuEnabled, nullptr},
    {"3D Format", 222, kAppCmd3dFormat, kUiMenuEnabled, nullptr},
    {"Graph Format", 221, kAppCmdGraphFormat, kUiMenuEnabled, nullptr},
    {"Basic Format", 220, kAppCmdBasicFormat, kUiMenuEnabled, nullptr},
    {"", -1, 0, kUiMenuGroupBreak, nullptr},
    {"View Window", 155, kAppCmdViewWindow, kUiMenuEnabled, nullptr},
    {"Variable Manager", 154, kAppCmdVarManager, kUiMenuEnabled, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Each of these tables ends with an entry whose id, style and submenu are all zero. A group break
// also has id 0 but carries a style, so code that scans a menu must test all three to find the
// end.
const UiMenuLongItem kFrameMenu[] = {
    {"\xEE\xA0", 39, kCmdSystemMenu, kUiMenuEnabled, kSystemSubmenu},
    {nullptr, -1, 0, 0, nullptr},
};

ObjectManager* Manager() { return UiGetObjectManager(); }

void ProcessPending() {
  if (MessageQueue* q = UiGetMessageQueue()) q->ProcessPending();
}

// Does nothing without a manager or an object, so callers may pass a pane's window without
// checking it first.
void Focus(UiObject* object) {
  if (ObjectManager* m = Manager(); m && object) m->FocusObject(object);
}

bool Visible(const UiObject* o) { return o && (o->status & kUiVisible); }

}  // namespace

UiRect AppFullPaneRect() { return FromSys(SysGetFullPaneRect()); }
UiRect AppUpperPaneRect() { return FromSys(SysGetUpperPaneRect()); }
UiRect AppLowerPaneRect() { return FromSys(SysGetLowerPaneRect()); }

// --- WindowRef -------------------------------------------------------------

void WindowRef::Retain() {
  if (window_) ++window_->UseCount();
}

// With a count of 1 the window is destroyed here, while 3 just becomes 2. A count of 0 is treated
// like 1.
void WindowRef::Release() {
  AppWindow* window = window_;
  if (!window) return;
  // Cleared before the window is destroyed, so code that runs during the destruction and reaches
  // this reference finds it empty instead of releasing a second time.
  window_ = nullptr;
  if (window->UseCount() < 2) {
    window->UseCount() = 0;
    if (ObjectManager* m = Manager()) {
      m->Destroy(window);
    } else {
      delete window;
    }
  } else {
    --window->UseCount();
  }
}

// The new window is counted before the old one is released: destroying the old window could
// otherwise drop the last hold on the new one. Assigning the window already held returns early and
// leaves its count alone.
WindowRef& WindowRef::operator=(AppWindow* window) {
  if (window == window_) return *this;
  if (window) ++window->UseCount();
  Release();
  window_ = window;
  return *this;
}

// The two pointers trade places and neither count changes, so a swap can never destroy a window.
void WindowRef::Swap(WindowRef& other) { std::swap(window_, other.window_); }

// --- construction ----------------------------------------------------------

AppFrame::AppFrame(const UiRect& rect, int toolSplitX) : UiDecoratedWindow(rect, 0) {
  ObjectManager* manager = Manager();
  // A second frame stays out of the store's clipboard and the text delivery:
  // they belong to the one frame the applications find.
  primary_ = CurrentAppFrame() == nullptr;
  // Built ahead and kept, so that ShowMemoryBox has no box to allocate at the moment memory has
  // run out.
  memoryBox_ = new UiMessageWindow(Text(340, "ERROR!"), Text(430, "Memory Full"), 34, 0, nullptr, nullptr);
  EmptyNodeCreate();
  if (manager && primary_) manager->SetTextReceiver(this);
  menuBar_ = new UiMenuBar(FrameMenuItems(), 9);
  AddDecoration(menuBar_, false);
  if (manager && primary_) manager->SetClipboardItem(LoadClipboard(), false);
  toolSplitX_ = toolSplitX;
  // CurrentAppFrame recognises the frame by this number and casts on the strength of it. It is set
  // after primary_ has been worked out, so that search looks for an earlier frame.
  type = kWindowNumber;
  AddStatus(0x1000);
}

// The order matters: the text receiver is withdrawn while the frame is still whole, the clipboard
// is saved before it is cleared, and the window references go last but for the empty node.
AppFrame::~AppFrame() {
  ObjectManager* manager = Manager();
  if (memoryBox_) {
    if (memoryBox_->parent) memoryBox_->parent->Remove(memoryBox_, false);
    delete memoryBox_;
    memoryBox_ = nullptr;
  }
  if (manager && manager->TextReceiver() == this) manager->SetTextReceiver(nullptr);
  RemoveAndPurge(upper_.Get());
  RemoveAndPurge(lower_.Get());
  if (manager && primary_) {
    SaveClipboard(manager->GetClipboardItem());
    manager->ClearClipboard();
  }
  if (focusAction_) {
    FrameRunTarget* action = focusAction_;
    focusAction_ = nullptr;
    focusOwner_ = nullptr;
    // An action that is still in use is not deleted here, since its user would be left with a
    // dangling pointer.
    if (!action->IsInUse()) delete action;
  }
  // Deleted here only while it has no parent; once attached it belongs to a child list, and
  // deleting it here as well would free it twice.
  if (textSource_ && !textSource_->parent) delete textSource_;
  textSource_ = nullptr;
  // The active window's bars are the window's: a window that outlives the
  // frame (someone else still holds it) must not find them deleted with the
  // frame's children.
  if (AppWindow* w = active_.Get()) {
    for (UiObject* bar : {static_cast<UiObject*>(w->GetToolBar()), w->MenuBar(), w->StatusLine()})
      if (bar && bar->parent == this) RemoveAndPurge(bar);
  }
  // Released by hand because the members' own destructors would run after this body, and so after
  // EmptyNodeDestroy.
  active_.Release();
  lower_.Release();
  upper_.Release();
  baseWindow_.Release();
  EmptyNodeDestroy();
}

// Searches the manager's direct children and returns the first one with the frame's number, or
// null when there is no manager or no frame yet.
AppFrame* CurrentAppFrame() {
  ObjectManager* m = Manager();
  if (!m) return nullptr;
  for (UiObject* c = m->firstChild; c; c = c->next)
    if (c->type == AppFrame::kWindowNumber) return static_cast<AppFrame*>(c);
  return nullptr;
}

const UiMenuLongItem* AppFrame::FrameMenuItems() const { return kFrameMenu; }

// --- geometry and queries --------------------------------------------------

AppWindow* AppFrame::OtherPane(const AppWindow* window) const {
  if (!window) return nullptr;
  if (window == upper_.Get()) return lower_.Get();
  if (window == lower_.Get()) return upper_.Get();
  return nullptr;
}

// Whatever is not the upper pane's window, null included, gets the upper rectangle.
UiRect AppFrame::OtherPaneRect(const AppWindow* window) const {
  return window && window == upper_.Get() ? AppLowerPaneRect() : AppUpperPaneRect();
}

UiRect AppFrame::ToolAreaRect() const { return UiRect::Of(toolSplitX_, 15, kSysScreenWidth + 3, 30); }

// Ends one pixel short of the active window's tool area: with toolSplitX_ at 100 the frame has
// columns 3 to 99 and the window starts at 100.
UiRect AppFrame::FrameToolAreaRect() const { return UiRect::Of(3, 15, toolSplitX_ - 1, 30); }

UiRect AppFrame::BarsRect() { return UiRect::Of(0, 0, kSysScreenWidth + 3, 30); }

// Looks at the active window, then its partner, then the base window. With no active window there
// is no partner either, so only the base window is tried. The number is cut to eight bits before
// the comparison, so 260 would match type 4.
AppWindow* AppFrame::FindWindowByNumber(int number) const {
  for (AppWindow* w : {active_.Get(), OtherPane(active_.Get()), baseWindow_.Get()})
    if (w && w->type == static_cast<uint8_t>(number)) return w;
  return nullptr;
}

bool AppFrame::CanClose(const AppWindow* window) const {
  if (baseWindow_) return window && window != baseWindow_.Get();
  // A window with an owner gives its pane back to the owner when it closes (CloseWindow), even
  // as the only window on screen: Main waits there when the window it opened took Main's pane
  // or stayed alone after Main was closed, and with the close items disabled nothing would
  // bring it back.
  if (window && window->Owner() && window->Owner() != window) return true;
  // Without a base window or an owner nothing could fill the pane, so the upper window may close
  // only while the lower pane holds one that can take over.
  if (upper_) return !(window == upper_.Get() && !lower_);
  return window != lower_.Get();
}

// --- placing windows -------------------------------------------------------

void AppFrame::SendRect(AppWindow* window, const UiRect& rect) {
  if (window) UiObject::SendResizeMessage(window, rect);
}

// A window held by a pane but kept off the screen is not a child of the frame, so there is nothing
// to remove for it.
void AppFrame::TakeOut(AppWindow* window) {
  if (window && window->parent == this) RemoveDecoration(window, false);
}

// Takes the old window and its bars off the screen but leaves upper_ pointing at it; the caller
// replaces the reference. An empty pane also answers true, which makes SetUpperWindow activate the
// first window put there.
bool AppFrame::DetachUpper() {
  AppWindow* old = upper_.Get();
  if (old) {
    old->DropBars();
    TakeOut(old);
  }
  ProcessPending();
  return !old || old == active_.Get();
}

// Unlike DetachUpper, an empty pane answers false, so a window put into an empty lower pane is not
// made active on that ground alone.
bool AppFrame::DetachLower() {
  AppWindow* old = lower_.Get();
  if (!old) return false;
  old->DropBars();
  TakeOut(old);
  return old == active_.Get();
}

void AppFrame::SendRemoved(UiObject* object) {
  if (!object) return;
  UiMessage m;
  m.type = kMsgRemoved;
  m.target = object;
  m.source = this;
  object->Message(m);
}

// The message follows the adding, so the window already has its parent when it hears that it was
// placed.
void AppFrame::Place(AppWindow* window) {
  AddDecoration(window, false);
  UiMessage m;
  m.type = kMsgPlaced;
  m.target = window;
  m.source = this;
  window->Message(m);
}

void AppFrame::HideKeyboard() {
  // The keyboard gives its room back before its panel goes.
  RestoreFromKeyboard();
  SoftKeyboardHide();
}

// The layouts in mode_: 0 has no window; 1 shows one window over the full area, while the other
// pane may hold one off the screen; 2 is the same with the keyboard below; 3 shows both panes; 4
// and 5 are split layouts under the keyboard, where the upper half shows the upper window in 4 and
// the lower window in 5.
void AppFrame::SetUpperWindow(AppWindow* window, bool draw, bool activate) {
  // The pane's own window is turned away only while it is visible; a hidden one goes through and
  // is brought back to the screen.
  if (!window || (window == upper_.Get() && Visible(window))) return;
  WindowRef keep(window);
  // In these layouts the upper pane is on screen or about to be, so its new window must be shown
  // even if the caller did not ask.
  if (mode_ == 0 || mode_ == 3 || mode_ == 4) activate = true;
  // The keyboard layout that shows the lower window keeps the upper one off the screen: a
  // window made active there would lie under the lower one. The keyboard gives both panes
  // back first, as it does for a lower window placed while it hides that pane.
  if (mode_ == 5 && activate) HideKeyboard();
  // A window that displaces the base window and has no owner gets the base as owner. CloseWindow
  // later uses that link to put the base back in the pane.
  if (window != upper_.Get() && upper_ && upper_.Get() == baseWindow_.Get() && !window->Owner())
    window->SetOwner(baseWindow_.Get());
  // The newcomer inherits the rectangle of the window it replaces, so it fits whatever layout is
  // current. This must be read before upper_ changes.
  SendRect(window, upper_ ? upper_->realRect : AppFullPaneRect());
  const bool wasActive = DetachUpper();
  if (wasActive) activate = true;
  window->BuildBars();
  upper_ = window;
  if (activate) {
    if (mode_ != 5) {
      AddDecoration(window, false);
      // The active place passes on only when the old window had it or the pane was empty;
      // otherwise the new window is shown and the active one keeps its bars.
      if (wasActive) SetActiveWindow(window);
    }
    Place(window);
    if (mode_ == 0) {
      mode_ = 1;
    } else if (mode_ == 1 && lower_) {
      // Here upper_ is already the new window, so OtherPaneRect yields the lower half. If the
      // lower window was filling the screen the layout is now split and becomes 3; if it was
      // hidden it just takes its size and the mode stays 1.
      SendRect(lower_.Get(), OtherPaneRect(window));
      if (Visible(lower_.Get())) mode_ = 3;
    }
  }
  RefreshCloseItems();
  if (Visible(this)) {
    // The bars lie outside the client rect and change with the windows.
    InvalidateScreenRect(realRect);
    if (draw) Draw();
  }
}

void AppFrame::SetLowerWindow(AppWindow* window, bool draw, bool activate) {
  if (!window || (window == lower_.Get() && Visible(window))) return;
  // The first window always goes to the upper pane, so mode 1 is never entered from an empty frame
  // with only a lower window.
  if (mode_ == 0) {
    SetUpperWindow(window, draw, activate);
    return;
  }
  WindowRef keep(window);
  if (mode_ == 3 || mode_ == 5) activate = true;
  const UiRect rect = lower_ ? lower_->realRect : AppLowerPaneRect();
  // A hidden or empty lower pane that is about to be shown needs the half the keyboard covers, so
  // the keyboard must leave first.
  if (!Visible(lower_.Get()) && activate) HideKeyboard();
  if (window != lower_.Get() && lower_ && lower_.Get() == baseWindow_.Get() && !window->Owner())
    window->SetOwner(baseWindow_.Get());
  SendRect(window, rect);
  const bool wasActive = DetachLower();
  if (wasActive) activate = true;
  window->BuildBars();
  lower_ = window;
  if (activate) {
    // A window that had the full area gives up its lower half before the new one is added there;
    // mode_ follows below, once both are on the screen.
    if (mode_ == 1) SendRect(upper_.Get(), AppUpperPaneRect());
    if (mode_ == 1 || mode_ == 3) {
      AddDecoration(window, false);
      if (wasActive) SetActiveWindow(window);
    }
    Place(window);
    if (mode_ == 1) mode_ = 3;
  }
  RefreshCloseItems();
  if (Visible(this)) {
    InvalidateScreenRect(realRect);
    if (draw) Draw();
  }
}

// Opens a window in the pane opposite the reference: a reference in the upper pane sends it to the
// lower one, and a lower, null or unknown reference sends it to the upper one. The base window is
// refused.
void AppFrame::SetPaneWindow(AppWindow* reference, AppWindow* window, bool redraw) {
  if (!window || window == baseWindow_.Get()) return;
  HideKeyboard();
  if (reference && reference == upper_.Get()) {
    SetLowerWindow(window, !redraw, true);
  } else {
    SetUpperWindow(window, !redraw, true);
  }
  // Without redraw the pane setters have drawn already. With it they were told not to, and the
  // activation, focus and painting are done here inside one BeginDraw and EndDraw pair.
  if (!redraw) return;
  UiScreen* s = UiGetScreen();
  if (s) s->BeginDraw(this);
  InvalidateScreenRect(realRect);
  SetActiveWindow(window);
  Focus(window);
  Draw();
  if (s) s->EndDraw();
}

// An old window that is not the upper one, null included, means the lower pane. Asking for redraw
// implies activation, because the new window is then focused as well. Returns 0 when there is
// nothing to replace.
int AppFrame::ReplaceWindow(AppWindow* old, AppWindow* window, bool redraw, bool activate) {
  if (old == window || !window) return 0;
  if (redraw) activate = true;
  if (old && old == upper_.Get()) {
    SetUpperWindow(window, true, activate);
  } else {
    SetLowerWindow(window, true, activate);
  }
  if (redraw) {
    ProcessPending();
    SetActiveWindow(window);
    Focus(window);
  }
  return 1;
}

// Takes over the window passed in: if another with the same number is open, the new one is deleted
// and the open one is placed instead. The caller must go on with the returned pointer, not its
// own.
AppWindow* AppFrame::SetPaneWindowUnique(AppWindow* reference, AppWindow* window, bool redraw) {
  if (!window) return nullptr;
  AppWindow* open = FindWindowByNumber(window->type);
  if (open && open != window) {
    delete window;
    window = open;
  }
  SetPaneWindow(reference, window, redraw);
  return window;
}

// The old window's bars leave before the new one's arrive, since they share the same place in the
// frame. active_ changes only after both windows have been told, so the old one stays referenced
// throughout. A null window leaves the frame with no active window.
void AppFrame::SetActiveWindow(AppWindow* window) {
  if (window == active_.Get()) return;
  if (AppWindow* old = active_.Get()) {
    old->SetInactive();
    if (old->GetToolBar()) RemoveDecoration(old->GetToolBar(), false);
    RemoveAndPurge(old->MenuBar());
    RemoveAndPurge(old->StatusLine());
  }
  if (window) {
    AttachBars(window);
    window->SetActive();
  }
  active_ = window;
  RefreshCloseItems();
  RedrawBars();
}

// Answers true only when it found the object in a shown pane that was not active. An object inside
// the active window gives false, as nothing had to change.
bool AppFrame::ActivatePaneOf(const UiObject* object) {
  for (AppWindow* w : {upper_.Get(), lower_.Get()}) {
    if (!w || w == active_.Get() || w->parent != this || !Visible(w) || !w->IsAncestorOf(object)) continue;
    // The window's focus handling makes it the active one; a window that kept the focus while
    // the other was active is made active all the same.
    Focus(w);
    if (active_.Get() != w) {
      SetActiveWindow(w);
      RedrawApplicationArea();
    }
    return true;
  }
  return false;
}

// Whether a window may close depends on what the other pane holds (see CanClose), so this must
// follow each change of the panes or of the active window.
void AppFrame::RefreshCloseItems() {
  for (AppWindow* w : {upper_.Get(), lower_.Get()})
    if (w) w->UpdateCloseItems();
}

void AppFrame::AttachBars(AppWindow* window) {
  if (UiObject* menu = window->MenuBar(); menu && menu->parent != this) {
    // The frame's own menu bar serves only until a window brings one. It is then deleted for good,
    // and the null pointer keeps later calls from touching it.
    if (menuBar_) {
      RemoveDecoration(menuBar_, false);
      delete menuBar_;
      menuBar_ = nullptr;
    }
    AddDecoration(menu, false);
  }
  // Bars that already hang in the frame are skipped, so attaching the same window twice is
  // harmless.
  for (UiObject* bar : {window->StatusLine(), static_cast<UiObject*>(window->GetToolBar())})
    if (bar && bar->parent != this) AddDecoration(bar, false);
}

void AppFrame::AttachActiveBars() {
  if (AppWindow* window = active_.Get()) {
    AttachBars(window);
    RedrawBars();
  }
}

void AppFrame::RedrawBars() {
  UiScreen* s = UiGetScreen();
  if (Visible(this) && s) {
    s->Invalidate(BarsRect());
    // The status line along the bottom is the active window's too, its top row reaching the
    // frame's right edge; the busy indicator's corner below it stays as it is.
    if (UiStatusLine* line = ActiveStatusLine()) {
      const UiRect& r = line->realRect;
      s->Invalidate(r);
      s->Invalidate(UiRect::Of(r.left, r.top, realRect.right, r.top));
    }
    Draw();
  }
}

// --- layout ----------------------------------------------------------------

int AppFrame::SplitPanes() {
  if (mode_ == 1 && lower_ && upper_) {
    SendRect(upper_.Get(), AppUpperPaneRect());
    SendRect(lower_.Get(), AppLowerPaneRect());
    // In mode 1 the active window is the one on screen, so the pane's other window is the one to
    // add.
    AddDecoration(active_.Get() == upper_.Get() ? lower_.Get() : upper_.Get(), false);
    mode_ = 3;
    return 1;
  }
  if (mode_ == 2 && lower_ && upper_) {
    // The keyboard keeps the lower half; the window on screen stays there
    // (the lower one, when it is the active one, as after the keyboard came
    // over a lower window).
    mode_ = active_.Get() == lower_.Get() ? 5 : 4;
    return 1;
  }
  return 0;
}

// The other window leaves the screen but stays referenced by its pane, which is what lets
// SplitPanes bring it back.
int AppFrame::Maximize() {
  if (mode_ != 3 || !active_) return 0;
  TakeOut(OtherPane(active_.Get()));
  SendRect(active_.Get(), AppFullPaneRect());
  mode_ = 1;
  return 1;
}

// The keyboard layouts are not toggled and give 0, so the caller skips the redraw.
int AppFrame::TogglePanes() {
  if (mode_ == 1) return SplitPanes();
  if (mode_ == 3) return Maximize();
  return 0;
}

int AppFrame::SwapPanes() {
  if (!upper_ || !lower_) return 0;
  AppWindow* oldUpper = upper_.Get();
  AppWindow* oldLower = lower_.Get();
  // Both rectangles are copied before any resize is sent, because the first message may already
  // change what the second would read.
  const UiRect upperRect = oldUpper->realRect, lowerRect = oldLower->realRect;
  upper_.Swap(lower_);
  SendRect(oldLower, upperRect);
  SendRect(oldUpper, lowerRect);
  // With both windows visible they just trade places and the active one stays active. Otherwise
  // the hidden one comes up: with A active in the upper pane and B hidden in the lower, B ends in
  // the upper pane with A's rectangle and the focus, and A waits off screen in the lower.
  if (mode_ != 3) {
    AppWindow* previous = active_.Get();
    AppWindow* other = previous == oldUpper ? oldLower : oldUpper;
    AddDecoration(other, true);
    TakeOut(previous);
    SetActiveWindow(other);
    Focus(other);
  }
  return 1;
}

// SwapPanes moves the focus itself except in mode 3, so only there is it passed to the other
// window here.
int AppFrame::SwapPanesAndFocus() {
  if (!upper_ || !lower_) return 0;
  SwapPanes();
  if (mode_ == 3) Focus(OtherPane(active_.Get()));
  return 1;
}

// Makes room for the keyboard: mode 1 becomes 2, and mode 3 becomes 5 or 4 depending on whether
// the lower window is active. In 5 the lower window moves into the upper half, so the window being
// typed into stays visible. The keyboard itself is shown by the caller afterwards.
void AppFrame::ShrinkForKeyboard() {
  if (IsKeyboardLayout() || mode_ == 0 || !active_) return;
  if (mode_ == 1) {
    SendRect(active_.Get(), AppUpperPaneRect());
    mode_ = 2;
  } else if (active_.Get() == lower_.Get()) {
    TakeOut(upper_.Get());
    SendRect(lower_.Get(), AppUpperPaneRect());
    mode_ = 5;
  } else {
    SendRect(upper_.Get(), AppUpperPaneRect());
    TakeOut(lower_.Get());
    mode_ = 4;
  }
}

void AppFrame::RestoreFromKeyboard() {
  if (!IsKeyboardLayout()) return;
  // The keyboard only lent the lower half: the window that had the input keeps it, its focus
  // where it was. A window added back may take the focus as it is shown, and with it the
  // active place, and the next key would go where the user did not point.
  WindowRef before(active_.Get());
  ObjectManager* manager = Manager();
  UiObject* focus = manager ? manager->CurrentInputTarget() : nullptr;
  const bool focusInside = focus && before && before->Contains(focus);
  switch (mode_) {
    case 2:
      SendRect(active_.Get(), AppFullPaneRect());
      mode_ = 1;
      break;
    // The upper window already has the upper half and the lower one kept its size, so adding the
    // lower one back is enough. Mode 5 must also send the lower window home first.
    case 4:
      if (lower_) AddDecoration(lower_.Get(), false);
      mode_ = 3;
      break;
    case 5:
      SendRect(lower_.Get(), AppLowerPaneRect());
      if (upper_) AddDecoration(upper_.Get(), false);
      mode_ = 3;
      break;
    default: break;
  }
  AppWindow* kept = before.Get();
  // Adding a window back can run other code, so the kept window may no longer be in the frame;
  // there is then nothing to reactivate.
  if (!kept || kept->parent != this) return;
  if (active_.Get() != kept) SetActiveWindow(kept);
  // The old focus object is looked for in the window's tree before it is used, because it may have
  // gone while the layout changed.
  if (focusInside && manager->CurrentInputTarget() != focus && UiTreeHolds(kept, focus)) manager->SetFocus(focus);
}

// --- removing windows ------------------------------------------------------

int AppFrame::RemoveWindow(AppWindow* window) {
  if (!window || window == baseWindow_.Get()) return 0;
  WindowRef keep(window);
  SendRemoved(window);
  ProcessPending();
  // Both windows are put on a split footing first, so that the swap and the mode change below
  // start from 3, 4 or 5 rather than from a hidden pane.
  if ((mode_ == 1 || mode_ == 2) && lower_) SplitPanes();
  if (window == upper_.Get() && lower_) {
    SwapPanes();
    ProcessPending();
  }
  if (window != lower_.Get()) return 0;
  const bool wasActive = window == active_.Get();
  DetachLower();
  // The pane's reference goes here, but keep holds the window until the method returns, so the
  // comparisons in between stay valid.
  lower_.Release();
  if (!upper_) {
    if (wasActive) SetActiveWindow(nullptr);
    mode_ = 0;
    return 1;
  }
  if (mode_ == 3) {
    SendRect(upper_.Get(), AppFullPaneRect());
    mode_ = 1;
  } else if (mode_ == 4 || mode_ == 5) {
    SendRect(upper_.Get(), AppUpperPaneRect());
    // In mode 5 the remaining window was off the screen, so it must be added as well as resized.
    // Mode 2 is the keyboard's layout for a single window.
    AddDecoration(upper_.Get(), false);
    mode_ = 2;
  }
  if (wasActive) {
    ProcessPending();
    SetActiveWindow(upper_.Get());
    Focus(upper_.Get());
  }
  RefreshCloseItems();
  return 1;
}

// A window that is not dependent takes a dependent partner along when it closes. The reverse does
// not hold, and that also ends the recursion: the partner's own CloseWindow comes back here as
// dependent and stops.
void AppFrame::CloseDependent(AppWindow* window) {
  AppWindow* other = OtherPane(window);
  if (!window->IsDependent() && other && other->IsDependent()) CloseWindow(other);
}

// A window leaving with no window to take its pane: the other pane takes the whole area, and
// the screen is drawn again as a replacement's placing draws it.
int AppFrame::RemoveAndRedraw(AppWindow* window) {
  const int removed = RemoveWindow(window);
  if (removed) RedrawFrame();
  return removed;
}

// The pane goes to the window's owner, or to the base window if it has none. If that replacement
// is already in the other pane, the base window steps in; where there is no base, or the base is
// the one in the other pane, the window is simply removed and the partner takes the whole area.
int AppFrame::CloseWindow(AppWindow* window) {
  if (!window || window == baseWindow_.Get()) return 0;
  WindowRef keep(window);
  if (focusOwner_ == window) focusOwner_ = nullptr;
  ProcessPending();
  CloseDependent(window);
  ProcessPending();
  AppWindow* replacement = window->Owner() ? window->Owner() : baseWindow_.Get();
  if (!replacement) return RemoveAndRedraw(window);
  // A window that owns itself has nothing to give its pane to, so it is left open.
  if (replacement == window) return 0;
  if (replacement == OtherPane(window)) {
    if (!baseWindow_ || replacement == baseWindow_.Get()) return RemoveAndRedraw(window);
    replacement = baseWindow_.Get();
  }
  // The replacement may be held by nothing but the closing window's link to it, and messages are
  // processed before it reaches its pane.
  WindowRef keepReplacement(replacement);
  // From a single-window layout with two panes filled, splitting first brings both onto the
  // screen, so the replacement is sized for one pane and not for the full area.
  SplitPanes();
  ProcessPending();
  UiScreen* s = UiGetScreen();
  if (s) s->BeginDraw(this);
  if (window == upper_.Get()) {
    SetUpperWindow(replacement, true, true);
  } else {
    SetLowerWindow(replacement, true, true);
  }
  ProcessPending();
  SetActiveWindow(replacement);
  Focus(replacement);
  if (s) s->Invalidate(realRect);
  Draw();
  if (s) s->EndDraw();
  return 1;
}

// Accepts only the base window or the one in the other pane and gives 0 for others. Without
// redraw, a window already in the other pane is brought on screen but not made active.
int AppFrame::ShowWindow(AppWindow* window, bool redraw) {
  if (!window) return 0;
  AppWindow* other = OtherPane(active_.Get());
  if (window != baseWindow_.Get() && window != other) return 0;
  if (window == active_.Get()) return 1;
  if (window == baseWindow_.Get()) {
    ProcessPending();
    if (active_) CloseDependent(active_.Get());
    // Closing the active window's dependent partner may have made the base window active already,
    // and then nothing is left to do.
    if (window == active_.Get()) return 1;
  }
  FillEmptyPanes();
  // Read again, because filling the empty panes may have put the base window there.
  other = OtherPane(active_.Get());
  if (window != other) {
    ReplaceWindow(other, baseWindow_.Get(), redraw, true);
  } else if (redraw) {
    SetActiveWindow(window);
    Focus(window);
  }
  return 1;
}

// The base window goes into whichever pane is empty, unless it already sits in the other. With
// both filled, the keyboard is put away and the panes are split; 0 means one pane is still empty.
int AppFrame::FillEmptyPanes() {
  AppWindow* base = baseWindow_.Get();
  if (base) {
    if (!upper_ && base != lower_.Get()) SetUpperWindow(base, true, true);
    if (!lower_ && base != upper_.Get()) SetLowerWindow(base, true, true);
  }
  if (upper_ && lower_) {
    HideKeyboard();
    SplitPanes();
    return 1;
  }
  return 0;
}

// Brings up a window that is already in place, if it can; with keepLayout that is the whole job.
// Otherwise the panes are filled and split, and the window goes opposite the active one.
void AppFrame::OpenWindow(AppWindow* window, bool keepLayout) {
  ShowWindow(window, false);
  if (keepLayout) return;
  HideKeyboard();
  FillEmptyPanes();
  SetPaneWindow(active_.Get(), window, false);
}

// --- services --------------------------------------------------------------

void AppFrame::SetClipboard(ClipItem* item) {
  if (ObjectManager* m = Manager()) m->SetClipboardItem(item, true);
}

ClipItem* AppFrame::GetClipboard() {
  ObjectManager* m = Manager();
  return m ? m->GetClipboardItem() : nullptr;
}

// The owner is whichever window is active at this moment, and RunFocusAction later depends on it.
// Passing the current action again changes nothing, so it is not released and deleted under its
// caller. Null drops the action.
void AppFrame::SetFocusObject(FrameRunTarget* action) {
  if (action && action == focusAction_) return;
  if (FrameRunTarget* previous = focusAction_) {
    previous->Released();
    if (!previous->IsInUse()) {
      focusAction_ = nullptr;
      focusOwner_ = nullptr;
      delete previous;
    }
  }
  focusAction_ = action;
  focusOwner_ = action ? active_.Get() : nullptr;
}

void AppFrame::ReleaseFocusObject(FrameRunTarget* action) {
  if (!action || action != focusAction_) return;
  // Both fields are cleared before Released is called, so code that it runs sees no current action
  // and cannot release this one again.
  focusAction_ = nullptr;
  focusOwner_ = nullptr;
  action->Released();
  if (!action->IsInUse()) delete action;
}

// Hands the action to the caller, who must now dispose of it: it is neither told that it was
// released nor deleted here.
FrameRunTarget* AppFrame::TakeFocusObject() {
  FrameRunTarget* action = focusAction_;
  focusAction_ = nullptr;
  focusOwner_ = nullptr;
  return action;
}

void AppFrame::ClearFocusOwner(const AppWindow* window) {
  // The action itself stays, but without an owner RunFocusAction will not run it.
  if (window && focusOwner_ == window) focusOwner_ = nullptr;
}

int AppFrame::ShowMemoryBox() {
  UiMessageWindow* box = memoryBox_;
  if (!box) return 0;
  // The member is null while the box runs, so a second memory report arriving meanwhile returns 0
  // instead of running the same box inside itself. It is put back once the box has left its
  // parent.
  memoryBox_ = nullptr;
  const int result = box->RunModal(false, false);
  if (box->parent) box->parent->Remove(box, true);
  memoryBox_ = box;
  return result;
}

// The source is made on first use and then kept. WithdrawText only detaches and hides it, so a
// later call adds the same object again with new text.
void AppFrame::OfferText(const char* text) {
  if (!textSource_) textSource_ = new FrameTextSource;
  if (textSource_->parent != this) {
    textSource_->AddStatus(kUiVisible);
    AddDecoration(textSource_, true);
  }
  textSource_->SetText(text);
}

void AppFrame::WithdrawText() {
  if (!textSource_) return;
  if (textSource_->parent == this) RemoveDecoration(textSource_, true);
  textSource_->RemoveStatus(kUiVisible | kUiPenInput);
}

// Delivers text as a paste: it goes into the clipboard for a moment, the object gets a paste
// message, and the earlier content returns. The message is sent directly, not queued, because the
// text must still be in the clipboard while it is handled.
void AppFrame::DeliverText(UiObject* object, const char* text) {
  if (!object || !text || !*text) return;
  ObjectManager* m = Manager();
  ClipItem* previous = nullptr;
  if (m) m->SwapClipboardText(text, &previous);
  UiMessage paste;
  paste.type = kUiMsgPaste;
  paste.target = object;
  paste.source = this;
  object->Message(paste);
  if (m) {
    ClipItem* temporary = previous;
    m->RestoreClipboardItem(&temporary);
    delete temporary;
  }
}

// Tells both panes, the active one first, while NotifyPartner tells only the window opposite. A
// null model matches nothing, so windows without a model are not disturbed.
void AppFrame::NotifyModelChanged(const void* model) {
  AppWindow* active = active_.Get();
  for (AppWindow* w : {active, OtherPane(active)})
    if (w && model && w->Model() == model) w->OnModelChanged();
}

void AppFrame::NotifyPartner(AppWindow* window) {
  AppWindow* other = OtherPane(window);
  if (other && window->Model() && other->Model() == window->Model()) other->OnModelChanged();
}

void AppFrame::DeliverTo(AppWindow* window, const UiMessage& message) {
  if (!window) return;
  UiMessage copy = message;
  copy.source = this;
  copy.target = window;
  window->Message(copy);
}

void AppFrame::Broadcast(const UiMessage& message) {
  // The copies sent out carry the frame as source, so one that finds its way back here stops
  // instead of going round again.
  if (message.source == this) return;
  // A handler may close windows, so the three are held until each has had its message.
  WindowRef keepUpper(upper_.Get()), keepLower(lower_.Get()), keepBase(baseWindow_.Get());
  for (AppWindow* w : {keepUpper.Get(), keepLower.Get()})
    if (w && w != keepBase.Get()) DeliverTo(w, message);
  DeliverTo(keepBase.Get(), message);
  if (UiNotebook* panel = SoftKeyboardPanel(); panel && SoftKeyboardIsShown()) {
    for (UiObject* c = panel->firstChild; c; c = c->next) {
      UiMessage copy = message;
      copy.source = this;
      copy.target = c;
      c->Message(copy);
    }
  }
}

void AppFrame::BuildAreaMessage(UiMessage* out) const {
  *out = UiMessage{};
  out->type = kMsgAreaChanged;
  out->data = SoftKeyboardIsShown() ? 1 : 0;
  out->SetRect(IsKeyboardLayout() ? AppUpperPaneRect() : AppFullPaneRect());
}

void AppFrame::InvalidateApplicationArea() {
  if (UiScreen* s = UiGetScreen()) s->Invalidate(UiRect::Of(0, 32, kSysScreenWidth - 1, kSysScreenHeight - 12));
}

void AppFrame::RedrawApplicationArea() {
  UiScreen* s = UiGetScreen();
  if (!s || !Visible(this)) return;
  InvalidateApplicationArea();
  s->BeginDraw(this);
  DrawFrame(true);
  // The area's last row is the status line's top row: the paint above took it, so the
  // frame's own bars there are drawn again (the windows, each a top level of its own, are
  // no part of the frame's paint and stay as they are).
  for (UiObject* c = LastChild(); c; c = c->previous)
    if (!(c->status & kUiTopLevel) && c->clipRect.Overlaps(s->InvalidRect())) c->Draw();
  DrawActiveBorder();
  s->EndDraw();
}

// Drawn one pixel outside the active window's rectangle, and only in mode 3, where two windows are
// visible and have to be told apart.
void AppFrame::DrawActiveBorder() {
  UiScreen* s = UiGetScreen();
  if (mode_ != 3 || !active_ || !s) return;
  UiRect r = active_->realRect;
  r.Inflate(1);
  const Brush ink{1, 1, 0};
  s->Line(this, r.left, r.top, r.right, r.top, ink, 1, kUiReplace);
  s->Line(this, r.right, r.top, r.right, r.bottom, ink, 1, kUiReplace);
  s->Line(this, r.left, r.bottom, r.right, r.bottom, ink, 1, kUiReplace);
  s->Line(this, r.left, r.top, r.left, r.bottom, ink, 1, kUiReplace);
}

void AppFrame::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !Visible(this)) return;
  // The busy indicator's corner lies inside the frame: a redraw that reaches part of it (the
  // bars' rows above the indicator's last one) would leave the rest of the picture behind, so
  // the indicator is put back whole afterwards, as the object manager's redraw does.
  const bool indicator = s->InvalidationCount() != 0 && s->InvalidRect().Overlaps(UiScreen::BusyIndicatorRect());
  s->BeginDraw(this);
  DrawFrame(true);
  DrawChildren();
  DrawActiveBorder();
  s->EndDraw();
  if (indicator) s->DrawBusyIndicator();
}

void AppFrame::RedrawFrame() {
  UiScreen* s = UiGetScreen();
  if (!s || !Visible(this)) return;
  s->Invalidate(realRect);
  Draw();
}

// Works a menu command as the user would, with a pen down and a pen up sent through the manager at
// the middle of the item. Each matching item is tapped; the result is 1 if there was at least one.
int AppFrame::TapMenuItem(UiObject* menuBar, uint16_t command) {
  ObjectManager* m = Manager();
  if (!menuBar || !m) return 0;
  int found = 0;
  // Depth first through the bar's groups; a submenu is reached through its item.
  auto walk = [&](auto&& self, UiObject* group) -> void {
    for (UiObject* c = group->firstChild; c; c = c->next) {
      if (c->id == command && (c->type == 10 || c->type == 33)) {
        ++found;
        for (uint16_t type : {kUiMsgPenDown, kUiMsgPenUp}) {
          UiMessage tap;
          tap.type = type;
          tap.SetPoint(UiPoint::FromPacked(c->realRect.Center()));
          m->Dispatch(tap);
        }
      }
      if (c->type == 3 || c->type == 9) self(self, c);
      if (c->type == 10) {
        if (UiObject* sub = static_cast<UiMenuItem*>(c)->Submenu()) self(self, sub);
      }
    }
  };
  walk(walk, menuBar);
  return found ? 1 : 0;
}

UiStatusLine* AppFrame::ActiveStatusLine() const {
  UiObject* line = active_ ? active_->StatusLine() : nullptr;
  // The type is checked before the cast, so a window that supplies another kind of object as its
  // status line gives null.
  return line && line->type == UiStatusLine::kType ? static_cast<UiStatusLine*>(line) : nullptr;
}

int AppFrame::TapActiveMenuItem(uint16_t command) {
  return active_ ? TapMenuItem(active_->MenuBar(), command) : 0;
}

// --- messages --------------------------------------------------------------

UiObject* AppFrame::FocusTarget() {
  if (AppWindow* w = active_.Get()) {
    UiObject* target = w->FocusTarget();
    return target ? target : w;
  }
  return UiWindow::FocusTarget();
}

void AppFrame::OnResize() {
  if (mode_ == 0) return;
  if (parent) UiWindow::Resize(parent->clientRect);
  // The bars get their new rectangles through the queue, each with a redraw after it, while the
  // windows below are resized directly.
  if (MessageQueue* q = UiGetMessageQueue()) {
    auto queueRect = [q](UiObject* o, const UiRect& r) {
      if (!o) return;
      for (uint16_t type : {kUiMsgResize, kUiMsgRedraw}) {
        UiMessage m;
        m.type = type;
        m.target = o;
        m.SetRect(r);
        q->Push(m);
      }
    };
    if (UiObject* menu = Menu())
      queueRect(menu, UiRect::Of(realRect.left, menu->realRect.top, realRect.right - 1, menu->realRect.bottom));
    queueRect(active_ ? active_->GetToolBar() : nullptr, ToolAreaRect());
    AppWindow* other = OtherPane(active_.Get());
    queueRect(other ? other->GetToolBar() : nullptr, ToolAreaRect());
  }
  switch (mode_) {
    case 1: SendRect(active_.Get(), AppFullPaneRect()); break;
    case 2: SendRect(active_.Get(), AppUpperPaneRect()); break;
    case 3:
      SendRect(upper_.Get(), AppUpperPaneRect());
      SendRect(lower_.Get(), AppLowerPaneRect());
      break;
    case 4: SendRect(upper_.Get(), AppUpperPaneRect()); break;
    case 5: SendRect(lower_.Get(), AppUpperPaneRect()); break;
    default: break;
  }
  // The window that is off the screen is given its own half too, so it already fits when the panes
  // are split again.
  if (AppWindow* other = OtherPane(active_.Get()))
    SendRect(other, active_.Get() == upper_.Get() ? AppLowerPaneRect() : AppUpperPaneRect());
}

void AppFrame::CloseActive() {
  // The question below may bring another close command back to the frame; the flag makes that one
  // return at once, so the window is not asked twice.
  if ((frameFlags_ & kClosing) || !active_) return;
  WindowRef window(active_.Get());
  frameFlags_ |= kClosing;
  UiMessage ask;
  ask.type = kUiMsgAskLeave;
  ask.target = window.Get();
  ask.source = this;
  const int16_t reply = window->Message(ask);
  ProcessPending();
  frameFlags_ &= ~kClosing;
  // A reply of 0 means the window agrees to go; anything else keeps it open.
  if (reply == 0 && CloseWindow(window.Get())) RedrawFrame();
}

// Runs the action directly when its owner is active. When the owner is the visible partner, it is
// focused first, and only if the active window's own menu offers the Run command.
void AppFrame::RunFocusAction() {
  AppWindow* active = active_.Get();
  if (!focusAction_ || !focusOwner_ || !active) return;
  if (focusOwner_ == active) {
    focusAction_->Run();
    return;
  }
  if (focusOwner_ != OtherPane(active) || !Visible(focusOwner_)) return;
  const UiMenuLongItem* items = active->MenuItems();
  bool offered = false;
  // A group break has id 0 as well, so the end is known by id, style and submenu all being empty.
  // The limit of 256 entries stops the scan if a table lacks its end.
  for (int i = 0; items && !(items[i].id == 0 && items[i].style == 0 && !items[i].submenu) && i < 256; ++i)
    if (items[i].id == kCmdRun) offered = true;
  if (!offered) return;
  Focus(focusOwner_);
  // Checked again because moving the focus can change or drop the action.
  if (focusAction_) focusAction_->Run();
}

int16_t AppFrame::Message(UiMessage& m) {
  ObjectManager* manager = Manager();
  uint16_t command = m.type;
  // Turns a signal back into its command, which is multiplied by 16 and offset by 136: 808 gives
  // (808 - 136) / 16 = 42. The case pairs below follow the same rule, as with 872 and 46, or 61656
  // and 3845.
  if (m.type >= kUiMsgSignalBase && m.type < 0x4000 && (m.type & 0xF) == 8) command = (m.type - 136) / 16;
  switch (command) {
    case 42:
    case 43:
    case 46:
    case 55:
    case 3842:
    case 3843:
    case 3845:
      // These commands close a window or change the layout, so temporary input is ended before the
      // windows move.
      if (manager) manager->EndTemporaryInput();
      break;
    default: break;
  }
  switch (m.type) {
    // This group goes straight to the base class and skips the hand-over to the active window at
    // the end of the method.
    case 6:
    case 7:
    case 10:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 32:
    case 50:
    case 3855:
    case 3856:
    case kMsgPlaced:
    case kMsgRemoved: return UiDecoratedWindow::Message(m);
    case kUiMsgShow:
      if (!(frameFlags_ & kFirstShowDone)) {
        OnFirstShow();
        frameFlags_ |= kFirstShowDone;
      }
      return UiDecoratedWindow::Message(m);
    case kMsgParentResized: OnResize(); return 0;
    case 41:
    case 792:
      if (status & kUiFocusChain) {
        // The next command number is tried when the active window's menu has no item for the
        // first.
        if (!TapActiveMenuItem(kCmdSystemMenu)) TapActiveMenuItem(kCmdSystemMenu + 1);
      }
      return 0;
    case 42:
    case 808:
      if (TogglePanes()) RedrawFrame();
      return 0;
    case 43:
    case 824:
      if (upper_ && lower_) {
        SwapPanes();
        RedrawFrame();
      }
      return 0;
    case kUiMsgQuitRequest:
    case kUiMsgSaveRequest: {
      // The windows hear of it before the clipboard is saved, so what they put there in reply is
      // saved too. A save request keeps the clipboard; a quit request also clears it.
      Broadcast(m);
      if (manager && primary_) {
        if (ClipItem* item = manager->GetClipboardItem()) {
          SaveClipboard(item);
          if (m.type == kUiMsgQuitRequest) manager->ClearClipboard();
        }
      }
      SetFocusObject(nullptr);
      return UiDecoratedWindow::Message(m);
    }
    case 46:
    case 872: {
      // While something owns the input, such as a modal dialog, the keyboard is neither shown nor
      // hidden.
      if (manager && manager->TopInputOwner()) return 0;
      UiScreen* s = UiGetScreen();
      if (s) s->BeginDraw(this);
      if (SoftKeyboardIsShown()) {
        HideKeyboard();
      } else {
        // The window gives up the lower half before the keyboard appears there; HideKeyboard
        // likewise restores the layout before the panel goes.
        ShrinkForKeyboard();
        SoftKeyboardShow();
      }
      InvalidateScreenRect(realRect);
      if (parent) parent->Draw();
      if (s) s->EndDraw();
      UiMessage area;
      BuildAreaMessage(&area);
      for (UiObject* c = manager ? manager->firstChild : nullptr; c;) {
        // The next sibling is read before the message is sent, as the handler may remove its
        // object from the list.
        UiObject* next = c->next;
        area.target = c;
        c->Message(area);
        c = next;
      }
      return 0;
    }
    case 47: {
      UiObject* target = manager ? manager->CurrentInputTarget() : nullptr;
      // The copy carries the frame as source, so if the target passes it up again it ends here
      // instead of looping.
      if (m.source == this || !target) return 0;
      UiMessage copy = m;
      copy.source = this;
      copy.target = target;
      return target->Message(copy);
    }
    case 55:
    case 1016:
    case 3845:
    case 61656: CloseActive(); return 0;
    case 456: return kUiResultEndDispatch;
    case kMsgSystemChanged:
      Broadcast(m);
      return UiDecoratedWindow::Message(m);
    case 3842:
    case 61608:
      if (Maximize()) RedrawFrame();
      return 0;
    case 3843:
    case 61624:
      if (SplitPanes()) RedrawFrame();
      return 0;
    case kCmdRun:
    case 61672: RunFocusAction(); return 0;
    case kUiMsgAskLeave: return 0;
    case 3884:
    case 62280: {
      UiScreen* s = UiGetScreen();
      if (s) s->BeginDraw(this);
      ShowWindow(baseWindow_.Get(), true);
      if (s) s->EndDraw();
      return 0;
    }
    case kMsgMemoryReport: {
      UiScreen* s = UiGetScreen();
      // A modal box cannot be run in the middle of a paint, so the report goes back into the queue
      // and is tried again later; PushUnique keeps repeats from piling up.
      if (s && s->DrawNesting() != 0) {
        if (MessageQueue* q = UiGetMessageQueue()) q->PushUnique(m);
      } else {
        ShowMemoryBox();
      }
      return 0;
    }
    case 3887:
      if (const void* model = m.Pointer()) NotifyModelChanged(model);
      return 0;
    case 3888: ShowMessageBox(Text(340, "ERROR!"), MsgGetText(m.data), false); return 0;
    case 3889: {
      UiStatusLine* line = ActiveStatusLine();
      if (!line) return 0;
      UiScreen* s = UiGetScreen();
      if (s) s->BeginDraw(this);
      line->SetItemText(1, MsgGetText(m.data));
      if (s) s->EndDraw();
      return 0;
    }
    case kMsgForwardPartner: {
      if (m.target != this || !m.Pointer() || !m.source) return 0;
      // The sender must be one of the two pane windows; from any other source there is no partner
      // and the message is dropped.
      AppWindow* from = upper_.Get() == m.source ? upper_.Get() : lower_.Get() == m.source ? lower_.Get() : nullptr;
      AppWindow* partner = OtherPane(from);
      if (!partner) return 0;
      UiMessage copy = m;
      copy.target = partner;
      partner->Message(copy);
      // The base window hears it as well, unless it is the sender or has just received it as the
      // partner.
      if (AppWindow* base = baseWindow_.Get(); base && base != from && base != partner) {
        copy.target = base;
        base->Message(copy);
      }
      return 0;
    }
    case 30744: UiPostQuitRequest(); return 0;
    case 16552:
    case 16568:
    // Leaves the switch instead of returning, so the message still goes on to the active window
    // with the busy state begun.
    case 16584: SysBeginBusy(); break;
    default: break;
  }
  // A message that rose from inside the active window has been there already.
  const bool fromActive = active_ && m.target && m.target != this && active_->IsAncestorOf(m.target);
  // The active window may pass a message it does not handle back up to the frame. With the flag
  // set, that one goes to the base class instead of to the window again.
  if (!(frameFlags_ & kForwarding) && active_ && !fromActive) {
    WindowRef window(active_.Get());
    frameFlags_ |= kForwarding;
    const int16_t result = window->Message(m);
    frameFlags_ &= ~kForwarding;
    return result;
  }
  return UiDecoratedWindow::Message(m);
}

// --- free functions --------------------------------------------------------

void PopAllInputOwners() {
  ObjectManager* m = Manager();
  if (!m) return;
  // The guard ends the loop even if popping fails to shorten the stack.
  for (int guard = 0; m->TopInputOwner() && guard <= ObjectManager::kMaxOwners; ++guard)
    m->PopInputOwner(m->TopInputOwner());
}

// Input owners are removed first, so the box is not shut out by a dialog that holds the input. A
// deferred report, or one made without a frame, is queued, and the frame shows the box when the
// message arrives.
void ShowMemoryReport(bool deferred) {
  PopAllInputOwners();
  AppFrame* frame = CurrentAppFrame();
  if (!deferred && frame) {
    frame->ShowMemoryBox();
    return;
  }
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage report;
  report.type = kMsgMemoryReport;
  report.target = frame;
  q->PushOrUpdate(report);
}

// Returns 1 when the memory is there. On 0 the caller must give up its request; the report only
// informs the user.
int EnsureFreeMemory(int64_t bytes, bool report, bool deferred) {
  if (MemHasFree(bytes)) return 1;
  if (report) ShowMemoryReport(deferred);
  return 0;
}

void ClearFrameFocusAndClipboard() {
  if (AppFrame* frame = CurrentAppFrame()) {
    frame->SetFocusObject(nullptr);
    frame->SetClipboard(nullptr);
  }
}

void PostSystemCommand(uint16_t command) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  // Messages already waiting are handled first, so they are not overtaken by the change. The frame
  // then broadcasts it to its windows.
  q->ProcessPending();
  UiMessage m;
  m.type = kMsgSystemChanged;
  m.data = command;
  q->PushUnique(m);
}

// The five listed results are returned less 1000, so 1003 becomes 3, and nothing is posted. Other
// results come back unchanged, after the command has been posted as a system change.
int RunCommandDialog(UiWindow* dialog, uint16_t command) {
  if (!dialog) return 0;
  const int result = dialog->DoModal();
  switch (result) {
    case 1000:
    case 1003:
    case 1005:
    case 1007:
    case 1021: return result - 1000;
    default:
      PostSystemCommand(command);
      return result;
  }
}
