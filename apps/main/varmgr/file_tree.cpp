/*
 * Builds and runs a tree of folders and documents from two classes that nest in turn: a list holds
 * items, and a folder item holds a child list. The child list is a child object of its folder
 * while shown and is held detached while collapsed. Items turn pen and key input into ticks,
 * selection and expansion; the selection lives in the outermost list, which also posts the news to
 * the owner. Size changes travel from the inner list outwards. The walkers then go through the
 * same tree and apply a store operation to the ticked or selected items.
 */
#include "apps/main/varmgr/file_tree.h"

#include <algorithm>
#include <cstring>

#include "numtext/mbtext.h"
#include "storage/messages.h"
#include "storage/stream_file.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_message_window.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

const uint8_t kTickedBox[7] = {0xFD, 0x83, 0xA6, 0xBC, 0x9A, 0x82, 0xFE};
const uint8_t kEmptyBox[7] = {0xFE, 0x82, 0x82, 0x82, 0x82, 0x82, 0xFE};
const uint8_t kPartlyBox[7] = {0xFE, 0xAA, 0xD6, 0xAA, 0xD6, 0xAA, 0xFE};
const uint8_t kExpandedMarker[7] = {0x00, 0x00, 0x00, 0xFE, 0x7C, 0x38, 0x10};
const uint8_t kCollapsedMarker[7] = {0x20, 0x30, 0x38, 0x3C, 0x38, 0x30, 0x20};
const uint8_t kLockIcon[8] = {0x18, 0x24, 0x24, 0x3C, 0x7E, 0x66, 0x7E, 0x3C};

// Nesting deeper than this is refused by the walks: a tree built from the
// store has one level of folders.
constexpr int kMaxDepth = FileTreeWalker::kDepthLimit;

constexpr int kMsgErrorTitle = 340;        // "ERROR!"
constexpr int kMsgNoItemsSelected = 1364;  // "No Items Selected"

// The keys the items answer.
constexpr uint16_t kKeyFirst = 602;
constexpr uint16_t kKeyLast = 603;
constexpr uint16_t kKeyPrevious = 606;
constexpr uint16_t kKeyNext = 607;
constexpr uint16_t kKeyCollapse = 608;
constexpr uint16_t kKeyExpand = 609;

// The type tag is tested before the cast, so children of another kind are skipped by the loops
// instead of being treated as items.
FileTreeItem* AsItem(UiObject* o) {
  return o && o->type == FileTreeItem::kType ? static_cast<FileTreeItem*>(o) : nullptr;
}

FileTreeItem* NextItemOf(UiObject* o) {
  for (o = o ? o->next : nullptr; o; o = o->next)
    if (FileTreeItem* item = AsItem(o)) return item;
  return nullptr;
}

FileTreeItem* PreviousItemOf(UiObject* o) {
  for (o = o ? o->previous : nullptr; o; o = o->previous)
    if (FileTreeItem* item = AsItem(o)) return item;
  return nullptr;
}

// The expanded bit alone is not enough: it can be set on a folder with no child list or an empty
// one. The list must also be attached to the item and hold something.
bool ShowsChildren(const FileTreeItem* item) {
  return item->IsExpanded() && item->ChildList() && item->ChildList()->parent == item &&
         item->ChildList()->FirstItem();
}

// x and y count from the object's top left corner; the screen wants absolute positions, hence the
// added realRect.
void DrawImage(UiObject* object, const uint8_t* rows, int w, int h, int x, int y) {
  UiScreen* s = UiGetScreen();
  if (!s) return;
  UiBitmap bitmap;
  bitmap.Borrow(rows, w, h, 1, 0);
  s->DrawBitmap(object,
                UiPoint{static_cast<int16_t>(object->realRect.left + x), static_cast<int16_t>(object->realRect.top + y)},
                &bitmap, false, kUiReplace);
}

void ShowBox(const char* text) {
  SysMessageBox box;
  box.title = MsgGetText(kMsgErrorTitle);
  box.text = text ? text : "";
  SysShowMessageBox(box);
}

}  // namespace

// ---------------------------------------------------------------------------
// The list

FileTree::FileTree(const UiRect& rect, UiObject* owner, uint16_t style) : UiWindow(rect, style), owner_(owner) {
  type = kType;
}

FileTree::~FileTree() {
  // The items go while the list is still whole, so that none reaches a
  // half-destroyed list.
  while (FileTreeItem* item = FirstItem()) {
    RemoveAndPurge(item);
    delete item;
  }
}

FileTreeItem* FileTree::FirstItem() const {
  for (UiObject* o = firstChild; o; o = o->next)
    if (FileTreeItem* item = AsItem(o)) return item;
  return nullptr;
}

// Walks to the end rather than reading the last child, because the last child need not be an item.
FileTreeItem* FileTree::LastItem() const {
  FileTreeItem* last = nullptr;
  for (UiObject* o = firstChild; o; o = o->next)
    if (FileTreeItem* item = AsItem(o)) last = item;
  return last;
}

int FileTree::ItemCount() const {
  int n = 0;
  for (UiObject* o = firstChild; o; o = o->next) n += AsItem(o) ? 1 : 0;
  return n;
}

FileTreeItem* FileTree::ParentItem() const { return AsItem(parent); }

// Climbs from list to folder item to the list holding that item. A detached child list has no
// folder above it, so for it the climb ends at once and it counts as its own root.
FileTree* FileTree::Root() {
  FileTree* list = this;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    FileTreeItem* item = list->ParentItem();
    FileTree* above = item ? item->List() : nullptr;
    if (!above) break;
    list = above;
  }
  return list;
}

// Rectangles include their last row, so an item from 0 to 9 gives 10. A list without visible items
// gives 0.
int FileTree::ContentHeight() const {
  int bottom = clientRect.top;
  for (UiObject* o = firstChild; o; o = o->next)
    if (AsItem(o) && (o->status & kUiVisible)) bottom = std::max(bottom, o->realRect.bottom + 1);
  return bottom - clientRect.top;
}

// Stacks the items from the top of the client area, then resizes the folder around this list and
// repeats with the list above. The order must be from the inside out, since a folder's height
// depends on its child list. Three items of 10 rows starting at 0 land at 0, 10 and 20, leave y at
// 30 and give a child list of height 30.
void FileTree::Relayout() {
  FileTree* list = this;
  for (int depth = 0; list && depth < kMaxDepth; ++depth) {
    int y = list->clientRect.top;
    for (FileTreeItem* item = list->FirstItem(); item; item = NextItemOf(item)) {
      // Hidden items take no room in a visible list. While the list itself is not visible the
      // item's own bit is not consulted, so that its items are still placed.
      if ((list->status & kUiVisible) && !(item->status & kUiVisible)) continue;
      item->MoveBy(list->clientRect.left - item->realRect.left, y - item->realRect.top);
      y = item->realRect.bottom + 1;
    }
    FileTreeItem* folder = list->ParentItem();
    // No folder above means the outermost list: clipping, scroll bars and the redraw are done once
    // here, after all inner sizes are settled.
    if (!folder) {
      list->ClipAgainstParents();
      list->CheckScrollBars();
      list->PostRedraw();
      return;
    }
    // A shown child list is exactly as tall as its items.
    const int height = std::max(1, y - list->clientRect.top);
    if (list->realRect.Height() != height) {
      UiRect r = list->realRect;
      r.bottom = static_cast<int16_t>(r.top + height - 1);
      list->Resize(r);
    }
    // The folder must have its new height before the next round, which places the items below it
    // by that height.
    folder->FitToChildList();
    list = folder->List();
  }
}

// Drops the remembered focus and selection if they lie at or under the item. Call it while the
// item is still in this list, before it is destroyed, or the pointers would outlive it.
void FileTree::Forget(const FileTreeItem* item) {
  const auto within = [item](const FileTreeItem* held) {
    if (!held) return false;
    if (item->Contains(held)) return true;
    // A collapsed folder's list is not among its children.
    FileTree* children = item->ChildList();
    return children && children->Contains(held);
  };
  if (within(focus_)) focus_ = nullptr;
  FileTree* root = Root();
  if (within(root->selected_)) root->selected_ = nullptr;
}

// The owner is known to the outermost list, so the call works from any nested list. The message is
// queued with the item's id and a pointer to it; without an owner, a queue or an item nothing is
// posted.
void FileTree::PostToOwner(uint16_t type, const FileTreeItem* item) {
  UiObject* owner = Root()->owner_;
  MessageQueue* queue = UiGetMessageQueue();
  if (!owner || !queue || !item) return;
  UiMessage m;
  m.type = type;
  m.data = item->id;
  m.target = owner;
  m.source = const_cast<FileTreeItem*>(item);
  queue->Push(m);
}

// Accepts only an item lying directly in this list, so callers go through item->List(). The single
// selection of the whole tree is in the root, which is how an item in another folder loses its
// mark. The owner gets a message even when the item was already selected.
void FileTree::Select(FileTreeItem* item) {
  if (!item || item->List() != this) return;
  FileTree* root = Root();
  FileTreeItem* previous = root->selected_;
  focus_ = item;
  root->selected_ = item;
  UiSetFocus(item);
  PostToOwner(FileTreeItem::kMsgSelected, item);
  if (previous && previous != item) previous->SetSelected(false);
  item->SetSelected(true);
  // An expanded folder's rectangle also covers its child list, so just the folder's own line is
  // scrolled into view.
  UiRect line = item->realRect;
  line.bottom = static_cast<int16_t>(line.top + item->LineHeight() - 1);
  root->ScrollToShow(line);
}

int16_t FileTree::Message(UiMessage& m) {
  switch (m.type) {
    case FileTreeItem::kMsgCollapsed:
    case FileTreeItem::kMsgExpanded:
      Relayout();
      return kUiResultDone;
    case kUiMsgShow:
    case kUiMsgFocusGained: {
      // The remembered item is put back after the base class has handled the message, so showing
      // or focusing the list does not change it.
      FileTreeItem* kept = focus_;
      const int16_t r = UiWindow::Message(m);
      focus_ = kept;
      return r;
    }
    default:
      return UiWindow::Message(m);
  }
}

// ---------------------------------------------------------------------------
// The items

FileTreeItem::FileTreeItem(const char* name, uint16_t id, int level)
    // Enabled, so that the window system's hit test hands it the pen: a tap on its line selects it.
    : UiControl(UiRect::Of(0, 0, 1, 1), id, kUiCtlEnabled), UiTextHolder(name ? name : "", true, kFont),
      level_(std::max(0, level)) {
  type = kType;
  status |= kUiCanFocus;
  UiScreen* s = UiGetScreen();
  const int width = s ? s->TextWidth(Text(), GetFont(), -1) : 0;
  // Draw uses the same formula for the start of the text; change both together, or the item's
  // width no longer fits what is drawn.
  const int textX = (level_ + 1) * kBoxWidth + kMarkerWidth + 6;
  // Kept apart from realRect because a shown child list may widen the item; FitToChildList returns
  // to this width when the list goes.
  ownWidth_ = textX + width + 2;
  realRect = UiRect::Of(0, 0, static_cast<int16_t>(ownWidth_ - 1), static_cast<int16_t>(LineHeight() - 1));
  InitClientRect();
}

// The list must forget the item while the item can still be found through it. Only a detached
// child list is deleted here; an attached one would otherwise be deleted twice.
FileTreeItem::~FileTreeItem() {
  if (FileTree* list = List()) list->Forget(this);
  // A shown child list is a child and goes with the other children.
  if (children_ && children_->parent != this) delete children_;
}

// At least 8 rows, the height of the lock icon, even with a small font or none.
int FileTreeItem::LineHeight() const {
  UiScreen* s = UiGetScreen();
  const UiFont* font = GetFont();
  const int h = s ? s->TextHeight("A", font) : (font ? font->height : 0);
  return std::max(h, 8);
}

FileTree* FileTreeItem::List() const {
  return parent && parent->type == FileTree::kType ? static_cast<FileTree*>(parent) : nullptr;
}

VarMgrItem* FileTreeItem::FirstChild() const { return children_ ? children_->FirstItem() : nullptr; }
VarMgrItem* FileTreeItem::NextSibling() const { return NextItemOf(const_cast<FileTreeItem*>(this)); }
std::string FileTreeItem::Name() const { return Text() ? std::string(Text()) : std::string(); }

int FileTreeItem::TickState() const { return TickStateAt(0); }

// Answers 1 when all direct items are ticked, 0 when none is, -1 for a mixture and -2 when there
// are no items or the depth limit is reached. Two ticked out of three gives -1.
int FileTreeItem::TickStateAt(int depth) const {
  if (!children_ || depth >= kMaxDepth) return -2;
  int ticked = 0, total = 0;
  for (FileTreeItem* item = children_->FirstItem(); item; item = NextItemOf(item)) {
    ++total;
    ticked += item->IsTicked() ? 1 : 0;
    if (item->IsFolder()) {
      const int inner = item->TickStateAt(depth + 1);
      // A nested folder that disagrees with its own contents makes the result mixed, which the
      // counts alone would miss: an unticked folder full of ticked documents would count as plain
      // 0. An empty nested folder answers -2 and counts by its own tick.
      if (inner == -1 || (inner == 0 && item->IsTicked()) || (inner == 1 && !item->IsTicked())) return -1;
    }
  }
  if (total == 0) return -2;
  return ticked == total ? 1 : ticked == 0 ? 0 : -1;
}

// Changes the bit without drawing; the caller redraws, usually through RedrawWithFolders, since
// the folders' boxes may change too.
void FileTreeItem::SetTicked(bool ticked) {
  style = ticked ? static_cast<uint16_t>(style | kTickedBit) : static_cast<uint16_t>(style & ~kTickedBit);
}

void FileTreeItem::SetTickedDeep(bool ticked) {
  SetTicked(ticked);
  if (!children_) return;
  // Explicit stack: the tree comes from outside data.
  FileTreeItem* stack[kMaxDepth];
  // Each level has at most one waiting item on the stack, the next sibling, so kMaxDepth entries
  // are enough. A popped entry frees the slot that its sibling takes; only the step down to a
  // child needs the bounds check.
  int top = 0;
  if (FileTreeItem* first = children_->FirstItem()) stack[top++] = first;
  while (top > 0) {
    FileTreeItem* item = stack[--top];
    item->SetTicked(ticked);
    if (FileTreeItem* following = NextItemOf(item)) stack[top++] = following;
    if (item->children_ && top < kMaxDepth)
      if (FileTreeItem* first = item->children_->FirstItem()) stack[top++] = first;
  }
  // A detached list is not on the screen and needs no redraw.
  if (children_->parent == this) children_->PostRedraw();
}

void FileTreeItem::RedrawWithFolders() {
  // The outermost folder holds the others: drawing it draws every box on the way down.
  FileTreeItem* top = this;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    FileTree* list = top->List();
    FileTreeItem* folder = list ? list->ParentItem() : nullptr;
    if (!folder) break;
    top = folder;
  }
  top->Redraw();
}

// Changes only this item's mark. FileTree::Select keeps the root's pointer in step with it, so
// selection should be changed there.
void FileTreeItem::SetSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  Redraw();
}

void FileTreeItem::SetLockMark(bool locked) {
  flags_ = locked ? static_cast<uint8_t>(flags_ | kLockMark) : static_cast<uint8_t>(flags_ & ~kLockMark);
}

// The item takes ownership of the list and deletes the one it had. Passing the same list again
// does nothing, and null just drops the old one.
void FileTreeItem::AttachChildList(FileTree* list) {
  if (list == children_) return;
  if (children_) {
    if (children_->parent == this) Remove(children_, false);
    delete children_;
  }
  children_ = list;
  if (!list) return;
  if (list->parent) list->parent->Remove(list, false);
  // A child list draws inside its folder: it owns no viewports of its own.
  list->status &= static_cast<uint16_t>(~kUiTopLevel);
  // Items of the new list must be indented deeper than the folder: under a folder of level 0,
  // items of level 0 become level 1, while those already deeper are left alone.
  for (FileTreeItem* item = list->FirstItem(); item; item = NextItemOf(item))
    if (item->level_ <= level_) item->level_ = level_ + 1;
  // The bit is cleared first because SetExpanded returns at once when the state does not change,
  // and the new list would then never be attached. The owner is not told.
  if (IsExpanded()) {
    style &= static_cast<uint16_t>(~kExpandedBit);
    SetExpanded(true, false);
  }
}

// The height is the folder's own line plus the child list: a line of 10 and a list of 30 give 40.
// The width is the larger of the own line and the widest child item, and shrinks back once the
// list is detached.
void FileTreeItem::FitToChildList() {
  int height = LineHeight();
  int width = ownWidth_;
  if (children_ && children_->parent == this) {
    for (FileTreeItem* item = children_->FirstItem(); item; item = NextItemOf(item))
      width = std::max(width, item->realRect.Width());
    children_->Resize(UiRect::Of(realRect.left, static_cast<int16_t>(realRect.top + height),
                                 static_cast<int16_t>(realRect.left + width - 1),
                                 static_cast<int16_t>(realRect.top + height + children_->realRect.Height() - 1)));
    height += children_->realRect.Height();
  }
  if (realRect.Height() != height || realRect.Width() != width) {
    UiRect r = realRect;
    r.bottom = static_cast<int16_t>(r.top + height - 1);
    r.right = static_cast<int16_t>(r.left + width - 1);
    Resize(r);
  }
}

// Attaches or detaches the child list and lays out everything above it. With post false the owner
// hears nothing, which the pen handling uses to report at pen up instead.
void FileTreeItem::SetExpanded(bool expanded, bool post) {
  if (IsExpanded() == expanded) return;
  style = expanded ? static_cast<uint16_t>(style | kExpandedBit) : static_cast<uint16_t>(style & ~kExpandedBit);
  Redraw();
  FileTree* list = List();
  if (!children_) return;
  if (expanded) {
    // An empty list stays detached: the folder keeps its expanded bit, but there is nothing to lay
    // out and no message is posted.
    if (!children_->FirstItem()) return;
    if (children_->parent != this) {
      // The child list is as wide as the item and as tall as its items.
      int height = 0;
      for (FileTreeItem* item = children_->FirstItem(); item; item = NextItemOf(item))
        height += item->realRect.Height();
      const int top = realRect.top + LineHeight();
      children_->realRect = UiRect::Of(realRect.left, static_cast<int16_t>(top), realRect.right,
                                       static_cast<int16_t>(top + std::max(1, height) - 1));
      children_->InitClientRect();
      children_->clipRect = children_->realRect;
      // The list is attached before its Relayout, because the layout climbs through the parent
      // item to resize this folder and the lists above.
      AddToEnd(children_, false);
      children_->Relayout();
    }
    FitToChildList();
    if (list) {
      list->Relayout();
      if (post) list->PostToOwner(kMsgExpanded, this);
    }
  } else {
    if (children_->parent == this) {
      ObjectManager* manager = UiGetObjectManager();
      // Read before the list is removed. If the input focus was inside the vanishing list, the
      // folder itself is selected, so that keys do not go to an item no longer shown.
      UiObject* focused = manager ? manager->CurrentInputTarget() : nullptr;
      Remove(children_, false);
      if (focused && children_->Contains(focused) && list) list->Select(this);
    }
    FitToChildList();
    if (list) {
      list->Relayout();
      if (post) list->PostToOwner(kMsgCollapsed, this);
    }
  }
}

void FileTreeItem::Draw() {
  UiScreen* s = UiGetScreen();
  if (!(status & kUiVisible) || !s) return;
  s->BeginDraw(this);
  const int line = LineHeight();
  // Clears just the item's own line; the rows below belong to the child list, which DrawChildren
  // draws.
  FillRectAt(UiRect::Of(0, 0, static_cast<int16_t>(realRect.Width() - 1), static_cast<int16_t>(line - 1)),
             Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  const uint8_t* box = IsTicked() ? kTickedBox : kEmptyBox;
  if (IsFolder() && IsExpanded()) {
    const int state = TickState();
    // Drawing changes state here: an expanded folder loses its own tick when not all its items are
    // ticked. The walkers choose by that bit, so a folder would otherwise still count as chosen
    // after one of its documents was unticked. An empty folder (-2) keeps its tick.
    if (IsTicked() && state != 1 && state != -2) SetTicked(false);
    if (state == 1) box = kTickedBox;
    else if (state == -1) box = kPartlyBox;
    else box = IsTicked() ? kTickedBox : kEmptyBox;
  }
  const int boxX = level_ * kBoxWidth + 2;
  // Centres the 7 rows of the box in the line: a line of 12 gives 2, a line of 8 gives 0.
  const int boxY = std::max(0, (line - 7) / 2);
  DrawImage(this, box, 8, 7, boxX, boxY);
  const int iconX = boxX + kMarkerWidth + 2;
  // The folder marker and the lock share one position, so a folder shows no lock.
  if (IsFolder())
    DrawImage(this, IsExpanded() ? kExpandedMarker : kCollapsedMarker, 7, 7, iconX, boxY);
  else if (IsLocked())
    DrawImage(this, kLockIcon, 7, 8, iconX, std::max(0, (line - 8) / 2));
  const int textX = (level_ + 1) * kBoxWidth + kMarkerWidth + 6;
  UiDrawTextAt(this, UiPoint{static_cast<int16_t>(textX), 0}, Text() ? Text() : "", UiTextColours{1, 0, 0}, GetFont(),
               -1);
  if (selected_) {
    UiScreen* screen = UiGetScreen();
    const int width = screen ? screen->TextWidth(Text() ? Text() : "", GetFont(), -1) : 0;
    FillRectAt(UiRect::Of(static_cast<int16_t>(textX - 1), 0, static_cast<int16_t>(textX + width),
                          static_cast<int16_t>(line - 1)),
               Brush{1, 0, 0}, 1, kUiReplace);
  }
  DrawChildren();
  s->EndDraw();
}

void FileTreeItem::SelectInList() {
  if (FileTree* list = List()) list->Select(this);
}

void FileTreeItem::PostTick() {
  if (FileTree* list = List()) list->PostToOwner(IsTicked() ? kMsgTickSet : kMsgTickCleared, this);
}

int16_t FileTreeItem::Message(UiMessage& m) {
  ObjectManager* manager = UiGetObjectManager();
  switch (m.type) {
    case kUiMsgPenDown: {
      const UiPoint p = m.Point();
      const int x = p.x - realRect.left;
      const bool onLine = p.y >= realRect.top && p.y < realRect.top + LineHeight();
      // A point below the first line lies in the child list's area and is not a press on this
      // folder.
      if (!onLine) return kUiResultDone;
      press_ = kPressDown;
      // The line is split by x: first the box, then for a folder the marker up to where the text
      // starts, then the name. The bounds follow the offsets used in Draw.
      if (x >= level_ * kBoxWidth + 2 && x < (level_ + 1) * kBoxWidth + 4)
        press_ |= kPressCheck;
      else if (IsFolder() && x >= (level_ + 1) * kBoxWidth + 4 && x < (level_ + 1) * kBoxWidth + kMarkerWidth + 6)
        press_ |= kPressIcon;
      // Must be read before SelectInList, which sets the mark. It makes the first tap on a name
      // select the item and a further tap toggle its tick.
      const bool wasSelected = selected_;
      SelectInList();
      tickChanged_ = expandChanged_ = false;
      if (press_ & kPressIcon) {
        SetExpanded(!IsExpanded(), false);
        expandChanged_ = true;
      } else if ((press_ & kPressCheck) || wasSelected) {
        SetTickedDeep(!IsTicked());
        tickChanged_ = true;
        RedrawWithFolders();
      }
      // The item takes the input so that the pen up reaches it even when the pen has moved away;
      // the pen up gives it back.
      if (manager) manager->PushInputOwner(this);
      return kUiResultDone;
    }
    case kUiMsgPenUp:
      if (press_ & kPressDown) {
        FileTree* list = List();
        // The change was made and drawn at pen down; the owner is told once, now, with the final
        // state.
        if (tickChanged_) PostTick();
        if (expandChanged_ && list) list->PostToOwner(IsExpanded() ? kMsgExpanded : kMsgCollapsed, this);
        if (manager) manager->PopInputOwner(this);
      }
      press_ = 0;
      tickChanged_ = expandChanged_ = false;
      return kUiResultDone;
    case kUiMsgPenEnter:
    case kUiMsgPenLeave:
      // Sliding across the edge after a press on the box flips the tick back for the item and
      // everything below it. Clearing tickChanged_ keeps a later crossing from flipping it again
      // and keeps the pen up from posting.
      if ((press_ & kPressCheck) && tickChanged_) {
        SetTickedDeep(!IsTicked());
        tickChanged_ = false;
        RedrawWithFolders();
      }
      return kUiResultDone;
    case kUiMsgCommand: {
      const int16_t r = OnKey(m.CommandCode());
      // OnKey answers -1 for keys it does not use, and those go on to the base class.
      return r >= 0 ? r : UiControl::Message(m);
    }
    default:
      return UiControl::Message(m);
  }
}

// Moves in the order seen on the screen: into a shown child list, else to the next sibling, else
// to the sibling after the nearest folder that has one. After the last line the answer is null.
FileTreeItem* FileTreeNextItem(FileTreeItem* item) {
  if (!item) return nullptr;
  if (ShowsChildren(item)) return item->ChildList()->FirstItem();
  for (int depth = 0; item && depth < kMaxDepth; ++depth) {
    if (FileTreeItem* following = NextItemOf(item)) return following;
    FileTree* list = item->List();
    item = list ? list->ParentItem() : nullptr;
  }
  return nullptr;
}

// The reverse of FileTreeNextItem: the line above is the last shown item inside the previous
// sibling, or, for the first item of a list, its folder.
FileTreeItem* FileTreePreviousItem(FileTreeItem* item) {
  if (!item) return nullptr;
  if (FileTreeItem* before = PreviousItemOf(item)) {
    for (int depth = 0; ShowsChildren(before) && depth < kMaxDepth; ++depth) before = before->ChildList()->LastItem();
    return before;
  }
  FileTree* list = item->List();
  return list ? list->ParentItem() : nullptr;
}

int16_t FileTreeItem::OnKey(uint16_t key) {
  FileTree* list = List();
  if (!list) return -1;
  // A null item is accepted and the key still counts as handled, so moving up from the very first
  // line does nothing.
  const auto select = [](FileTreeItem* item) {
    if (item && item->List()) item->List()->Select(item);
    return kUiResultDone;
  };
  switch (key) {
    case '*':
      SetTickedDeep(!IsTicked());
      RedrawWithFolders();
      PostTick();
      return kUiResultDone;
    case '+':
    case '-':
      SetTickedDeep(key == '+');
      RedrawWithFolders();
      PostTick();
      return kUiResultDone;
    case kKeyFirst:
      return select(list->FirstItem());
    case kKeyLast: {
      FileTreeItem* last = list->LastItem();
      // Goes down one level, so the key reaches the last document of an expanded last folder.
      if (last && ShowsChildren(last)) last = last->ChildList()->LastItem();
      return select(last);
    }
    case kKeyPrevious:
      return select(FileTreePreviousItem(this));
    case kKeyNext: {
      FileTreeItem* following = FileTreeNextItem(this);
      // At the last line the key is passed on, unlike the previous key at the top.
      if (!following) return -1;
      return select(following);
    }
    case kKeyCollapse:
      if (IsFolder() && IsExpanded()) {
        SetExpanded(false);
        return kUiResultDone;
      }
      // On a document or a collapsed folder the key selects the enclosing folder; at the outermost
      // level there is none and nothing changes.
      return select(list->ParentItem());
    case kKeyExpand:
      if (IsFolder()) SetExpanded(true);
      return kUiResultDone;
    default:
      return -1;
  }
}

// ---------------------------------------------------------------------------
// Names

bool FileNameEquals(const char* a, const char* b) {
  // Two nulls are equal, and null differs from any text, the empty one included.
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

std::string FileNameUpper(const char* text) {
  std::string out = text ? text : "";
  for (size_t i = 0; i < out.size();) {
    // Steps over two-byte characters whole, so that a second byte is not mistaken for a letter. It
    // is decided before the conversion changes the bytes, and a lead byte at the very end counts
    // as a single byte.
    const bool pair = MbIsLeadByte(&out[i]) && i + 1 < out.size();
    MbCharToUpper(&out[i]);
    i += pair ? 2 : 1;
  }
  return out;
}

bool FileNameEqualsNoCase(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return FileNameUpper(a) == FileNameUpper(b);
}

// Returns a byte position, or -1 when the part is absent or either pointer is null. An empty part
// is found at 0.
int FileNameFind(const char* text, const char* part, bool ignoreCase) {
  if (!text || !part) return -1;
  const std::string t = ignoreCase ? FileNameUpper(text) : std::string(text);
  const std::string p = ignoreCase ? FileNameUpper(part) : std::string(part);
  const size_t at = t.find(p);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

namespace {

FileTreeItem* FindByName(FileTree* list, const char* name, bool inside, bool ignoreCase, int depth) {
  if (!list || depth >= kMaxDepth) return nullptr;
  const size_t length = std::strlen(name);
  for (FileTreeItem* item = list->FirstItem(); item; item = NextItemOf(item)) {
    const char* text = item->Text() ? item->Text() : "";
    // Upper-casing works in place and keeps the byte length, so texts of different length can be
    // ruled out before the costlier comparison.
    if (std::strlen(text) == length &&
        (ignoreCase ? FileNameEqualsNoCase(text, name) : FileNameEquals(text, name)))
      return item;
    FileTree* children = item->ChildList();
    // Looks only into folders whose contents are on show; a name in a collapsed folder is not
    // found here, while FileFindWalker does find it.
    if (inside && item->IsExpanded() && children && children->parent == item && children->realRect.Height() > 3)
      if (FileTreeItem* found = FindByName(children, name, inside, ignoreCase, depth + 1)) return found;
  }
  return nullptr;
}

}  // namespace

FileTreeItem* FileTreeFindByName(FileTree* list, const char* name, bool searchInside, bool ignoreCase) {
  return name ? FindByName(list, name, searchInside, ignoreCase, 0) : nullptr;
}

// ---------------------------------------------------------------------------
// The walkers

FileTreeWalker::FileTreeWalker(FileTree* tree, StreamFile* document) : tree_(tree), document_(document) {}

bool FileTreeWalker::WalksInto(FileTreeItem* folder) const { return folder->IsExpanded(); }

bool FileTreeWalker::Chosen(const FileTreeItem* item) const {
  return onSelection_ ? item->IsSelected() : item->IsTicked();
}

// Ticks take precedence over the selection: a walker that may use the selection does so only when
// nothing is ticked (0) or the tree is empty (-2). The inner tick walker must not choose by
// selection itself, or Run would call itself without end.
void FileTreeWalker::Run() {
  if (!tree_) return;
  if (ChoosesBySelection()) {
    FileTickStateWalker state(tree_);
    state.Run();
    const int result = state.Result();
    onSelection_ = result == 0 || result == -2;
  }
  path_.clear();
  WalkList(tree_, 0);
}

void FileTreeWalker::WalkList(FileTree* list, int depth) {
  if (!list) return;
  if (depth >= kDepthLimit) {
    Fail(kErrTooDeep);
    return;
  }
  for (FileTreeItem* item = list->FirstItem(); item;) {
    // Fetched before Visit, which may delete the item, as FileDeleteWalker does.
    FileTreeItem* following = NextItemOf(item);
    FileTree* children = item->ChildList();
    // The contents are visited before their folder, so a delete empties the folder before removing
    // it.
    if (children && children->FirstItem() && WalksInto(item)) {
      const std::string saved = path_;
      // Names are joined with one backslash: "a" holding "b" gives "a\b". The document's folder
      // follows the path down and is set back afterwards.
      path_ = path_.empty() ? item->Name() : path_ + "\\" + item->Name();
      if (document_) document_->SetFolder(path_.c_str());
      WalkList(children, depth + 1);
      path_ = saved;
      if (document_) document_->SetFolder(path_.c_str());
    }
    Visit(item);
    item = following;
  }
}

FileTickStateWalker::FileTickStateWalker(FileTree* tree) : FileTreeWalker(tree, nullptr) {}

bool FileTickStateWalker::WalksInto(FileTreeItem*) const { return true; }

// Folders and documents count alike, at every depth: an unticked folder with two ticked documents
// gives 2 of 3 and the result -1. The counters are not reset by a run, so each count needs a new
// walker.
void FileTickStateWalker::Visit(FileTreeItem* item) {
  ++total_;
  if (item->IsTicked()) {
    ++ticked_;
    if (!item->IsFolder()) tickedDocument_ = true;
  }
  if (item->IsSelected() && !firstSelected_) firstSelected_ = item;
}

int FileTickStateWalker::Result() const {
  if (total_ == 0) return -2;
  return ticked_ == total_ ? 1 : ticked_ == 0 ? 0 : -1;
}

bool FileDeleteWalker::WalksInto(FileTreeItem*) const { return true; }

// Removes from the store first and from the tree only on success, so an item that could not be
// removed stays visible. The document's folder is set back to the walk's path before the result is
// looked at, ready for the next item in either case.
void FileDeleteWalker::Visit(FileTreeItem* item) {
  if (!Chosen(item) || !document_) return;
  const std::string name = item->Name();
  if (item->IsFolder()) {
    document_->SetFolder(name.c_str());
    document_->SetName("");
  } else {
    document_->SetFolder(path_.c_str());
    document_->SetName(name.c_str());
  }
  const int32_t code = document_->Remove();
  document_->SetFolder(path_.c_str());
  if (code != 0) {
    Fail(code);
    return;
  }
  ++deleted_;
  FileTree* list = item->List();
  if (list) {
    // The list drops its pointers to the item before the item is destroyed, and the layout then
    // closes the gap.
    list->Forget(item);
    list->DestroyChild(item, false);
    list->Relayout();
  } else {
    delete item;
  }
}

FileMoveWalker::FileMoveWalker(FileTree* tree, StreamFile* document, const char* folder)
    : FileTreeWalker(tree, document), target_(folder ? folder : "") {}

// Only documents are moved, each under its old name. The tree items stay where they were; showing
// the new places is left to the caller.
void FileMoveWalker::Visit(FileTreeItem* item) {
  if (item->IsFolder() || !Chosen(item) || !document_) return;
  document_->SetFolder(path_.c_str());
  document_->SetName(item->Name().c_str());
  const int32_t code = document_->MoveTo(item->Name().c_str(), target_.c_str());
  if (code != 0)
    Fail(code);
  else
    ++moved_;
}

FileLockWalker::FileLockWalker(FileTree* tree, StreamFile* document, bool lock)
    : FileTreeWalker(tree, document), lock_(lock) {}

bool FileLockWalker::WalksInto(FileTreeItem*) const { return true; }

void FileLockWalker::Visit(FileTreeItem* item) {
  if (item->IsFolder() || !Chosen(item) || !document_) return;
  document_->SetFolder(path_.c_str());
  document_->SetName(item->Name().c_str());
  const int32_t code = document_->SetLocked(lock_);
  if (code != 0) {
    Fail(code);
    return;
  }
  // The mark follows the store: it is changed only after the document was locked or unlocked, and
  // repainted at once so that a long run shows its progress.
  item->SetLockMark(lock_);
  item->RepaintNow();
}

// Returns 0 on success, the walk's error code, or the number of the "No Items Selected" message
// when nothing is ticked or selected; in that case the walk is not started.
int32_t FileLockWalker::RunWithBoxes() {
  FileTickStateWalker state(tree_);
  state.Run();
  if (state.Result() != 1 && state.Result() != -1 && !state.FirstSelected()) {
    ShowBox(MsgGetText(kMsgNoItemsSelected));
    return kMsgNoItemsSelected;
  }
  Run();
  if (Error() != 0 && document_) {
    std::string text;
    document_->ErrorText(&text);
    ShowBox(text.c_str());
  }
  return Error();
}

// Without a start item the search begins at the top; with one, items are tested only after it has
// been passed. A start that is not in the tree gives no result.
FileFindWalker::FileFindWalker(FileTree* tree, const char* text, FileTreeItem* start)
    : tree_(tree), text_(FileNameUpper(text)), start_(start), passedStart_(start == nullptr) {}

FileTreeItem* FileFindWalker::Run() { return Walk(tree_, 0); }

// Tests an item before its contents, in the order of the screen, and enters collapsed folders as
// well, so the item found may be in a list not shown. The start item's own name is skipped but its
// contents are searched.
FileTreeItem* FileFindWalker::Walk(FileTree* list, int depth) {
  if (!list || depth >= FileTreeWalker::kDepthLimit) return nullptr;
  for (FileTreeItem* item = list->FirstItem(); item; item = NextItemOf(item)) {
    if (passedStart_) {
      if (FileNameUpper(item->Text()).find(text_) != std::string::npos) return item;
    } else if (item == start_) {
      passedStart_ = true;
    }
    if (FileTreeItem* found = Walk(item->ChildList(), depth + 1)) return found;
  }
  return nullptr;
}

// Empties the list but keeps the list itself. The next item is taken before each one is destroyed,
// and the layout runs once at the end rather than for each item.
void FileTreeDestroyItems(FileTree* list) {
  if (!list) return;
  for (FileTreeItem* item = list->FirstItem(); item;) {
    FileTreeItem* following = NextItemOf(item);
    list->Forget(item);
    list->DestroyChild(item, false);
    item = following;
  }
  list->Relayout();
}
