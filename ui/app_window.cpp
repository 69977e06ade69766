// The application window base: its bars and menu, the routing of edit input
// to the focused text field, the close items and the remembered focus.
#include "ui/app_window.h"

#include <memory>
#include <vector>

#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_menu.h"
#include "ui/ui_status_line.h"

namespace {

constexpr uint16_t kMsgForwardPartner = 3914;

bool IsTextInput(const UiObject* o) {
  return o && (o->type == 22 || o->type == 88 || o->type == 154 || o->type == 165);
}

bool IsEditButtonClick(uint16_t type) { return type == 16552 || type == 16568 || type == 16584 || type == 16616; }

bool IsEditInput(uint16_t type) { return IsEditButtonClick(type) || type == 33 || type == 34 || type == 35 || type == 47; }

bool IsEnd(const UiMenuLongItem& d) { return d.id == 0 && d.style == 0 && !d.submenu && (!d.text || !*d.text); }
bool IsEnd(const UiMenuShortItem& d) { return d.id == 0 && d.style == 0 && !d.submenu && (!d.text || !*d.text); }

// Whether object lies in root's subtree, found by walking down from root: the remembered
// focus may have been deleted without its window hearing of it (a control deleted while its
// row was already out of the window), so it is compared, never followed.
bool Holds(const UiObject* root, const UiObject* object, int depth = 0) {
  if (root == object) return true;
  if (depth > 64) return false;
  for (const UiObject* c = root->firstChild; c; c = c->next)
    if (Holds(c, object, depth + 1)) return true;
  return false;
}

}  // namespace

// The long-descriptor tables a menu bar is built from; the bar's lazy items
// keep pointers into them, so they live as long as the bar.
struct AppWindowMenuTables {
  using Table = std::vector<UiMenuLongItem>;

  Table& NewTable() {
    tables_.push_back(std::make_unique<Table>());
    return *tables_.back();
  }
  // Appends the items of a long table (submenus kept as they are).
  static void AppendLong(Table& out, const UiMenuLongItem* items) {
    for (int i = 0; items && !IsEnd(items[i]); ++i) out.push_back(items[i]);
  }
  // Appends the items of a short table, converting its submenus.
  void AppendShort(Table& out, const UiMenuShortItem* items, int depth) {
    for (int i = 0; items && !IsEnd(items[i]); ++i) {
      const UiMenuShortItem& d = items[i];
      out.push_back({d.text, -1, d.id, d.style, Convert(d.submenu, depth + 1)});
    }
  }
  const UiMenuLongItem* Convert(const UiMenuShortItem* items, int depth) {
    if (!items || depth > 8) return nullptr;
    Table& t = NewTable();
    AppendShort(t, items, depth);
    t.push_back({nullptr, -1, 0, 0, nullptr});
    return t.data();
  }

  std::vector<std::unique_ptr<Table>> tables_;
};


AppWindow::AppWindow(const UiRect& rect, AppWindow* owner, DepNode* model, AppFrame* frame)
    : AppViewWindow(rect, kUiFrameThin), model_(model), owner_(owner), frame_(frame ? frame : CurrentAppFrame()) {
  type = 150;
  AddStatus(kUiNonClient);
}

AppWindow::~AppWindow() {
  if (toolBar_) {
    if (toolBar_->parent) toolBar_->parent->Remove(toolBar_, false);
    delete toolBar_;
    toolBar_ = nullptr;
  }
  if (menuBar_) {
    if (menuBar_->parent) menuBar_->parent->RemoveAndPurge(menuBar_);
    delete menuBar_;
    menuBar_ = nullptr;
  }
  if (statusLine_) {
    if (statusLine_->parent) statusLine_->parent->Remove(statusLine_, false);
    delete statusLine_;
    statusLine_ = nullptr;
  }
  if (frame_ && frame_ == CurrentAppFrame()) frame_->ClearFocusOwner(this);
  AppRunCasMemoryReset();
  owner_.Release();
  model_.Release();
}

ToolBar* AppWindow::CreateToolBar() {
  return new AppToolBar(frame_ ? frame_->ToolAreaRect() : UiRect::Of(80, 15, 163, 30));
}

UiObject* AppWindow::CreateStatusLine() { return new UiStatusLine; }

void AppWindow::SetupStatusLine(UiObject* statusLine) {
  if (statusLine && statusLine->type == UiStatusLine::kType) static_cast<UiStatusLine*>(statusLine)->AddItem(100, 1, "");
}

void AppWindow::DropBars() {
  ObjectManager* m = UiGetObjectManager();
  for (UiObject** bar : {reinterpret_cast<UiObject**>(&toolBar_), &menuBar_}) {
    UiObject* b = *bar;
    *bar = nullptr;
    if (!b) continue;
    if (b->parent) b->parent->RemoveAndPurge(b);
    if (m) {
      m->Destroy(b);
    } else {
      delete b;
    }
  }
  menuTables_.reset();
  if (frame_) frame_->ClearFocusOwner(this);
}

void AppWindow::BuildBars() {
  // Placed again without leaving its pane: the old bars go first.
  if (toolBar_ || menuBar_) DropBars();
  toolBar_ = CreateToolBar();
  if (toolBar_) toolBar_->AddStatus(kUiNonClient);
  BuildMenuBar();
  if (!statusLine_) {
    statusLine_ = CreateStatusLine();
    if (statusLine_) {
      statusLine_->RemoveStatus(kUiCanFocus);
      SetupStatusLine(statusLine_);
    }
  }
  OnBarsBuilt();
}

void AppWindow::RebuildBars() {
  DropBars();
  BuildBars();
  if (frame_ && frame_->Active() == this) frame_->AttachActiveBars();
}

void AppWindow::BuildMenuBar() {
  auto tables = std::make_unique<AppWindowMenuTables>();
  AppWindowMenuTables::Table& items = tables->NewTable();
  items.push_back({"x", -1, kCloseCommand, kUiMenuEnabled, nullptr});
  if (const UiMenuLongItem* own = MenuItems()) {
    AppWindowMenuTables::AppendLong(items, own);
  } else {
    tables->AppendShort(items, MenuItemsShort(), 0);
  }
  if (frame_) {
    if (const UiMenuLongItem* frameItems = frame_->FrameMenuItems()) {
      AppWindowMenuTables::AppendLong(items, frameItems);
    } else {
      tables->AppendShort(items, frame_->FrameMenuShort(), 0);
    }
  }
  items.push_back({nullptr, -1, 0, 0, nullptr});
  if (menuBar_) {
    if (menuBar_->parent) menuBar_->parent->RemoveAndPurge(menuBar_);
    delete menuBar_;
  }
  auto* bar = new UiMenuBar(items.data(), 9);
  // Every item, the frame's included, signals this window: its own commands it handles, the
  // frame's (Variable Manager and the rest) it hands on as system commands.
  bar->SetTarget(this);
  menuBar_ = bar;
  menuTables_ = std::move(tables);
}

UiObject* AppWindow::FocusTarget() {
  if (focusChild_ && focusChild_ != this && Holds(this, focusChild_)) return focusChild_;
  focusChild_ = nullptr;
  return UiWindow::FocusTarget();
}

void AppWindow::OnChildRemoving(UiObject* child) {
  if (child && focusChild_ && Holds(child, focusChild_)) focusChild_ = nullptr;
  UiObject::OnChildRemoving(child);
}

bool AppWindow::RouteEditInput(UiMessage& m) {
  ObjectManager* manager = UiGetObjectManager();
  UiObject* target = manager ? manager->CurrentInputTarget() : nullptr;
  if (!IsTextInput(target)) return false;
  if (m.source == this) return true;
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return true;
  UiMessage copy = m;
  copy.target = target;
  copy.source = this;
  if (const uint16_t mapped = UiMapInputKey(m.type)) copy.type = mapped;
  copy.next = nullptr;
  q->Push(copy);
  return true;
}

void AppWindow::UpdateCloseItems() {
  if (!menuBar_ || !frame_) return;
  const bool closable = frame_->CanClose(this);
  // Every item with the close command, depth first (the bar's and the window's own).
  auto walk = [&](auto&& self, UiObject* group) -> void {
    for (UiObject* c = group->firstChild; c; c = c->next) {
      if (c->id == kCloseCommand && (c->type == 10 || c->type == 33)) {
        auto* item = static_cast<UiMenuItem*>(c);
        if (item->IsEnabled() != closable) {
          item->Enable(closable);
          UiPostRedraw(c);
        }
      }
      if (c->type == 3 || c->type == 9) self(self, c);
      if (c->type == 10 || c->type == 33)
        if (UiObject* sub = static_cast<UiMenuItem*>(c)->Submenu()) self(self, sub);
    }
  };
  walk(walk, menuBar_);
  UiMenuEnableItem(menuBar_, kFrameCloseCommand, closable);
}

int16_t AppWindow::Message(UiMessage& m) {
  if (IsEditInput(m.type)) {
    if (IsEditButtonClick(m.type)) SysBeginBusy();
    if (RouteEditInput(m)) return 0;
  }
  switch (m.type) {
    case kUiMsgFocusGained:
      if (!IsActive() && frame_) {
        frame_->SetActiveWindow(this);
        frame_->RedrawApplicationArea();
      }
      UpdateCloseItems();
      return ViewMessage(m);
    case kUiMsgQuitRequest:
    case kUiMsgSaveRequest: return 0;
    case kUiMsgMayFocusMove: {
      UiObject* next = m.Object();
      if (m.target && (!next || !IsAncestorOf(next))) focusChild_ = m.target;
      return 0;
    }
    case kMsgForwardPartner: {
      AppWindow* owner = owner_.Get();
      if (m.target != this || !owner || (owner->status & kUiVisible)) return 0;
      UiMessage copy = m;
      copy.target = owner;
      owner->Message(copy);
      return 0;
    }
    default: return ViewMessage(m);
  }
}

void AppWindow::SetMenuItemText(uint16_t itemId, const char* text) {
  if (menuBar_) UiMenuSetItemText(menuBar_, itemId, text);
}

void AppWindow::EnableMenuItem(uint16_t itemId, bool on) {
  if (menuBar_) UiMenuEnableItem(menuBar_, itemId, on);
}

void AppWindow::SetMenuItemSelected(uint16_t itemId, bool on) {
  if (menuBar_) UiMenuSetSelectedQuietly(menuBar_, itemId, on);
}

void AppWindow::SetMenuItemChecked(uint16_t itemId, bool on) {
  if (menuBar_) UiMenuSetCheckedQuietly(menuBar_, itemId, on);
}

int AppWindow::TapMenuItem(uint16_t itemId) { return menuBar_ ? AppFrame::TapMenuItem(menuBar_, itemId) : 0; }

void AppWindow::RefreshToolBar() {
  if (toolBar_) toolBar_->RefreshButtons();
}
