// Item lists and the drop-down list.
#include "ui/ui_item_list.h"

#include <algorithm>

#include "storage/messages.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_dialog_keys.h"
#include "ui/mb_string.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

constexpr uint16_t kItemStyle = 0xA041;     // enabled, text copied, left-aligned, filled
constexpr uint16_t kDisplayStyle = 0x2041;  // the same, never focused
// Enabled, and not repeating: held down, the arrow opens its list once, as a tap does (the
// repeat bit shares its value with the thin frame of windows, which the arrow once took).
constexpr uint16_t kArrowStyle = kUiCtlEnabled | 0x0010;
constexpr uint16_t kArrowClick = kUiMsgSignalBase + UiDropDownList::kArrowId * 16 + 8;

UiScreen* Screen() { return UiGetScreen(); }
ObjectManager* Manager() { return UiGetObjectManager(); }

}  // namespace

// ---------------------------------------------------------------------------
// Base

UiItemListBase::UiItemListBase(const UiRect& rect, uint16_t idValue, uint16_t styleBits) : UiWindow(rect, styleBits) {
  id = idValue;
  type = 161;
  signalMask = 0x2000;
  status |= 0x0280;
}

bool UiItemListBase::IsFoldedDropDown() const {
  return type == 164 && !static_cast<const UiDropDownList*>(this)->Unfolded();
}

int UiItemListBase::ItemCount() const {
  int n = 0;
  for (const UiObject* c = firstChild; c; c = c->next) n += IsItem(c);
  return n;
}

UiObject* UiItemListBase::ItemAt(int n) const {
  if (n < 0) return nullptr;
  for (UiObject* c = firstChild; c; c = c->next)
    if (IsItem(c) && n-- == 0) return c;
  return nullptr;
}

void UiItemListBase::Place(UiObject* child, bool atEnd, bool redraw) {
  if (!child) return;
  if ((child->status & kUiNonClient) || !(status & kUiVisible)) {
    if (atEnd) {
      UiWindow::AddToEnd(child, redraw);
    } else {
      UiWindow::Add(child, redraw);
    }
    if (!(child->status & kUiNonClient)) child->signalMask |= 0x0002;
    return;
  }
  if (atEnd) {
    UiWindow::AddToEnd(child, false);
  } else {
    UiWindow::Add(child, false);
  }
  LayoutItems();
  FitBars();
  if (redraw) PostRedraw();
}

void UiItemListBase::FitBars() {
  // A bar that comes or goes narrows or widens the client rect: the items follow it, else they
  // run under the bar and their texts are cut at its edge. Only across: a scrolled list keeps
  // its place along.
  CheckScrollBars();
  FitItemsAcross();
}

void UiItemListBase::FitItemsAcross() {
  const bool h = Horizontal();
  bool moved = false;
  for (UiObject* c = firstChild; c; c = c->next) {
    if (!IsItem(c)) continue;
    const UiRect& r = c->realRect;
    const UiRect want = h ? UiRect::Of(r.left, clientRect.top, r.right, clientRect.bottom)
                          : UiRect::Of(clientRect.left, r.top, clientRect.right, r.bottom);
    if (want == r) continue;
    c->Resize(want);
    moved = true;
  }
  if (moved) ClipAgainstParents();
}

void UiItemListBase::Add(UiObject* child, bool redraw) { Place(child, false, redraw); }
void UiItemListBase::AddToEnd(UiObject* child, bool redraw) { Place(child, true, redraw); }

UiObject* UiItemListBase::Remove(UiObject* child, bool redraw) {
  if (child && child == current_) current_ = nullptr;
  UiObject* removed = UiWindow::Remove(child, false);
  if (removed && !(removed->status & kUiNonClient) && (status & kUiVisible)) {
    LayoutItems();
    FitBars();
  }
  if (removed && redraw) PostRedraw();
  return removed;
}

void UiItemListBase::SelectIndex(int n) {
  if (n < 0) {
    current_ = nullptr;
    return;
  }
  UiObject* item = ItemAt(n);
  if (!item) return;
  current_ = item;
  if (status & kUiVisible) {
    ScrollToCurrent(true);
    if (ObjectManager* m = Manager()) m->SetFocus(item);
  }
  ShowCurrent();
}

void UiItemListBase::SetCurrent(UiObject* item) {
  if (!item || item->parent != this || !IsItem(item)) {
    current_ = nullptr;
    return;
  }
  if (status & kUiVisible) {
    if (ObjectManager* m = Manager()) m->SetFocus(item);
  } else {
    current_ = item;
  }
}

uint16_t UiItemListBase::IndexOf(const UiObject* child) const {
  if (!child) return kNone;
  uint16_t n = 0;
  for (const UiObject* c = firstChild; c; c = c->next, ++n)
    if (c == child) return n;
  return kNone;
}

uint16_t UiItemListBase::CurrentIndex() const {
  if (!current_) return kNone;
  uint16_t n = 0;
  for (const UiObject* c = firstChild; c; c = c->next) {
    if (!IsItem(c)) continue;
    if (c == current_) return n;
    ++n;
  }
  return kNone;
}

uint16_t UiItemListBase::CurrentId() const { return current_ ? current_->id : 0; }

int UiItemListBase::Clear() {
  int seen = 0;
  current_ = nullptr;
  for (UiObject* c = firstChild; c;) {
    UiObject* after = c->next;
    ++seen;
    if (IsItem(c)) {
      RemoveAndPurge(c);
      if (ObjectManager* m = Manager()) m->ForgetObject(c);
      delete c;
    }
    c = after;
  }
  FitBars();
  return seen;
}

UiObject* UiItemListBase::Next() {
  if (!current_) return nullptr;
  UiObject* found = nullptr;
  for (UiObject* c = current_->next; c && !found; c = c->next)
    if (IsItem(c)) found = c;
  if (!found && (style & kWrap)) {
    UiObject* first = ItemAt(0);
    if (first != current_) found = first;
  }
  if (found) SetCurrent(found);
  return found;
}

UiObject* UiItemListBase::Previous() {
  if (!current_) return nullptr;
  UiObject* found = nullptr;
  for (UiObject* c = current_->previous; c && !found; c = c->previous)
    if (IsItem(c)) found = c;
  if (!found && (style & kWrap)) {
    UiObject* last = nullptr;
    for (UiObject* c = firstChild; c; c = c->next)
      if (IsItem(c)) last = c;
    if (last != current_) found = last;
  }
  if (found) SetCurrent(found);
  return found;
}

UiObject* UiItemListBase::PageStep(bool forward) {
  if (!current_) return nullptr;
  const bool h = Horizontal();
  auto extent = [h](const UiObject* o) { return h ? o->realRect.Width() : o->realRect.Height(); };
  const int room = h ? clientRect.Width() : clientRect.Height();
  int sum = extent(current_);
  UiObject* taken = current_;
  for (UiObject* c = forward ? current_->next : current_->previous; c && sum < room;
       c = forward ? c->next : c->previous) {
    if (!IsItem(c)) continue;
    taken = c;
    sum += extent(c) + spacing_;
  }
  if (taken != current_) SetCurrent(taken);
  return taken;
}

UiObject* UiItemListBase::PageDown() { return PageStep(true); }

UiObject* UiItemListBase::PageUp() { return PageStep(false); }

void UiItemListBase::ScrollToCurrent(bool redraw) {
  if (!current_ || IsFoldedDropDown()) return;
  const UiRect& r = current_->realRect;
  if (Horizontal()) {
    if (r.left < clientRect.left) {
      ScrollBy(clientRect.left - r.left, 0, redraw);
    } else if (r.right > clientRect.right) {
      ScrollBy(clientRect.right - r.right, 0, redraw);
    }
    if (UiHScrollBar* bar = HBar()) {
      bar->RefreshInfo();
      if (redraw) bar->Draw();
    }
    return;
  }
  if (r.top < clientRect.top) {
    ScrollBy(0, clientRect.top - r.top, redraw);
  } else if (r.bottom > clientRect.bottom) {
    ScrollBy(0, clientRect.bottom - r.bottom, redraw);
  }
  if (UiVScrollBar* bar = VBar()) {
    bar->RefreshInfo();
    if (redraw) bar->Draw();
  }
}

namespace {

// An item too narrow for its text (beside an open list's scroll bar, say) ends it in the
// overflow mark, whole glyphs before it, as the folded row shows it; the item keeps its text.
UiTextButton* NewItem(const char* text, uint16_t itemId) {
  auto* item = new UiTextButton(0, 0, text ? text : "", itemId, kItemStyle);
  item->SetFitText(true);
  return item;
}

}  // namespace

void UiItemListBase::FillFromMessages(const int16_t* numbers) {
  SetScrollMode(kUiScrollVerticalAuto);
  for (uint16_t i = 0; numbers && numbers[i] != 0 && i < 0xFFF; ++i)
    AddToEnd(NewItem(MsgGetText(numbers[i]), static_cast<uint16_t>(i + 1)), false);
}

void UiItemListBase::FillFromTexts(const char* const* texts) {
  SetScrollMode(kUiScrollVerticalAuto);
  for (uint16_t i = 0; texts && texts[i] && i < 0xFFF; ++i) AddToEnd(NewItem(texts[i], static_cast<uint16_t>(i + 1)), false);
}

void UiItemListBase::PostSelection(uint16_t itemId) {
  if (id == 0 || !(signalMask & 0x2000) || !parent) return;
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  m.type = static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + 13);
  m.data = itemId;
  m.source = this;
  m.target = parent;
  q->Push(m);
}

bool UiItemListBase::FocusItemAt(UiPoint p) {
  for (UiObject* c = firstChild; c; c = c->next) {
    if (!IsItem(c) || !c->clipRect.ContainsPoint(p.x, p.y) || !(c->status & kUiCanFocus)) continue;
    if (ObjectManager* m = Manager()) m->SetFocus(c);
    return true;
  }
  return false;
}

int16_t UiItemListBase::Message(UiMessage& m) {
  ObjectManager* manager = Manager();
  if (m.type >= kUiMsgSignalBase && m.type <= 0x3FFF && IndexOf(m.source) != kNone) {
    uint16_t child = 0, signal = 0;
    UiSignalSplit(m.type, &child, &signal);
    if (signal == 1 && m.source != current_ && IsItem(m.source)) {
      if (current_ && (current_->status & kUiFocusChain)) {
        UiMessage lost;
        lost.type = kUiMsgFocusLost;
        lost.target = current_;
        current_->Message(lost);
      }
      current_ = m.source;
      if (type != 164) ScrollToCurrent(true);
      PostSelection(current_->id);
      return type == 164 ? 1 : 0;
    }
    if (signal == 1 && m.source == current_ && selectionPending_) {
      selectionPending_ = false;
      PostSelection(current_->id);
      return type == 164 ? 1 : 0;
    }
    if (signal == 1) return 0;
    return parent && parent != manager ? parent->Message(m) : 0;
  }
  switch (m.type) {
    case kUiMsgShow:
      LayoutItems();
      if (!current_) SelectIndex(0);
      ScrollToCurrent(false);
      if (current_ && (status & kUiFocusChain) && !(current_->status & kUiFocusChain) && manager)
        manager->SetFocus(current_);
      return UiWindow::Message(m);
    case kUiMsgFocusGained: {
      UiObject::Message(m);
      if (current_ && (current_->status & kUiFocusChain)) return 0;
      for (UiObject* c = firstChild; c; c = c->next) {
        if (IsItem(c) && (c->status & kUiFocusChain)) {
          current_ = c;
          selectionPending_ = true;
          return 0;
        }
      }
      if (current_ && manager) manager->SetFocus(current_);
      return 0;
    }
    case kUiMsgPenDown:
      // A tap on an item makes it current through its focus.
      if (!m.target && FocusItemAt(m.Point())) return 0;
      break;
    case kUiMsgCommand: {
      if (!current_) break;
      const uint16_t key = m.CommandCode();
      const bool h = Horizontal();
      if (key == 604) return PageUp(), 0;
      if (key == 605) return PageDown(), 0;
      if ((!h && key == 606) || (h && key == 608)) return Previous(), 0;
      if ((!h && key == 607) || (h && key == 609)) return Next(), 0;
      break;
    }
    default:
      break;
  }
  return UiWindow::Message(m);
}

// ---------------------------------------------------------------------------
// Vertical and horizontal lists

UiItemList::UiItemList(const UiRect& rect, uint16_t idValue, uint16_t styleBits)
    : UiItemListBase(rect, idValue, styleBits) {
  type = 162;
}

void UiItemList::LayoutItems() {
  int top = clientRect.top;
  for (UiObject* c = firstChild; c; c = c->next) {
    if (!IsItem(c)) continue;
    const int h = c->realRect.Height();
    c->Resize(UiRect::Of(clientRect.left, top, clientRect.right, top + h - 1));
    c->signalMask |= 0x0002;
    top += h - 1 + spacing_;
  }
  ClipAgainstParents();
}

void UiItemList::GetVScrollInfo(UiScrollInfo* info) {
  UiWindow::GetVScrollInfo(info);
  if (UiScreen* s = Screen()) info->step = static_cast<int16_t>(s->TextHeight("a", UiGetFont(6)));
}

UiHItemList::UiHItemList(const UiRect& rect, uint16_t idValue, uint16_t styleBits)
    : UiItemListBase(rect, idValue, styleBits) {
  type = 163;
}

void UiHItemList::LayoutItems() {
  int left = clientRect.left;
  for (UiObject* c = firstChild; c; c = c->next) {
    if (!IsItem(c)) continue;
    const int w = c->realRect.Width();
    c->Resize(UiRect::Of(left, clientRect.top, left + w - 1, clientRect.bottom));
    c->signalMask |= 0x0002;
    left += w - 1 + spacing_;
  }
  ClipAgainstParents();
}

// ---------------------------------------------------------------------------
// Drop-down list

UiDropDownList::UiDropDownList(const UiRect& rect, uint16_t idValue, uint16_t styleBits)
    : UiItemList(rect, idValue, styleBits) {
  type = 164;
  unfoldedHeight_ = static_cast<int16_t>(rect.Height());
  arrow_ = new UiIcon(UiRect::Of(0, 0, 10, 10), UiArrowImage(1), kArrowId, kArrowStyle, 12, true);
  arrow_->status = static_cast<uint16_t>((arrow_->status | kUiNonClient) & ~kUiCanFocus);
  display_ = new UiTextButton(UiRect::Of(0, 0, 10, 10), nullptr, 0, kDisplayStyle);
  display_->status = static_cast<uint16_t>((display_->status | kUiNonClient) & ~(kUiCanFocus | kUiPenInput));
  UiWindow::AddToEnd(arrow_, false);
  UiWindow::AddToEnd(display_, false);
  InitClientRect();
  FoldedLayout();
}

void UiDropDownList::InitClientRect() {
  UiWindow::InitClientRect();
  // The client area starts below the folded row.
  clientRect.top = std::max<int16_t>(clientRect.top, UiClamp16(realRect.top + kFoldedHeight));
}

template <typename Fn>
void UiDropDownList::WithoutBarWhileFolded(Fn fn) {
  const uint8_t mode = GetScrollMode();
  if (!unfolded_ && (mode & kUiScrollVerticalAuto)) SetScrollMode(static_cast<uint8_t>(mode & ~kUiScrollVerticalAuto));
  fn();
  if (GetScrollMode() != mode) SetScrollMode(mode);
}

namespace {

// The folded row shows the current item's text; one too wide for the row ends in the overflow
// mark there, whole glyphs before it (the item keeps its whole text for the unfolded list).
void ShowFitted(UiTextButton* display, const UiObject* current) {
  if (!display || !current || current->type != 17) return;
  const auto* item = static_cast<const UiTextButton*>(current);
  display->SetFont(item->GetFont());
  display->SetText(UiFitText(item->Text(), item->GetFont(), display->clientRect.Width() - 1).Text());
}

}  // namespace

void UiDropDownList::FoldedLayout() {
  const UiRect r = realRect;
  UiObject::Resize(UiRect::Of(r.left, r.top, r.right, r.top + foldedHeight_ - 1));
  const UiRect& f = realRect;
  arrow_->Resize(UiRect::Of(f.right - 10, f.top, f.right, f.top + 10));
  const bool framed = (style & 0x1F) == kUiFrameThin;
  display_->Resize(UiRect::Of(clientRect.left, framed ? f.top + 1 : f.top, arrow_->realRect.left - 1,
                              framed ? f.top + 9 : f.top + 10));
}

void UiDropDownList::Add(UiObject* child, bool redraw) {
  WithoutBarWhileFolded([&] { UiItemList::Add(child, redraw); });
}

void UiDropDownList::AddToEnd(UiObject* child, bool redraw) {
  WithoutBarWhileFolded([&] { UiItemList::AddToEnd(child, redraw); });
}

int UiDropDownList::Clear() {
  display_->SetText(nullptr);
  if ((status & kUiVisible) && Screen()) {
    Screen()->Invalidate(display_->realRect);
    display_->Draw();
  }
  return UiItemList::Clear();
}

void UiDropDownList::Resize(const UiRect& rect) {
  const bool sameWidth = rect.left == realRect.left && rect.right == realRect.right;
  WithoutBarWhileFolded([&] { UiWindow::Resize(rect); });
  // The same width may still have gained or lost its bar: the items follow the client rect.
  if (sameWidth || !arrow_) return FitItemsAcross();
  const UiRect a = arrow_->realRect;
  arrow_->Resize(UiRect::Of(realRect.right - 10, a.top, realRect.right, a.bottom));
  display_->Resize(UiRect::Of(clientRect.left, a.top + 1, arrow_->realRect.left - 1, a.bottom - 1));
  ShowFitted(display_, current_);
  LayoutItems();
}

void UiDropDownList::Fold() {
  unfolded_ = false;
  barPart_ = nullptr;
  // Only a list taller than its row has an open height to remember: a dialog folds a list
  // again whenever it selects an entry, and the folded row's height taken then would open it
  // as a sliver.
  if (realRect.Height() > foldedHeight_) unfoldedHeight_ = static_cast<int16_t>(realRect.Height());
  UiObject::Resize(UiRect::Of(realRect.left, realRect.top, realRect.right, realRect.top + foldedHeight_ - 1));
}

void UiDropDownList::FoldAndRedrawParent() {
  const UiRect old = realRect;
  // A folded list no longer answers taps beside it.
  if (ObjectManager* m = Manager()) m->PopInputOwner(this);
  Fold();
  if (UiScreen* s = Screen(); s && parent && (status & kUiVisible)) {
    s->Invalidate(old);
    parent->Draw();
  }
}

void UiDropDownList::FitHeight(bool withTitle) {
  int h = 13;
  for (UiObject* c = firstChild; c; c = c->next)
    if (IsItem(c)) h += c->realRect.Height();
  if (withTitle) h += UiFontHeight(7);
  unfoldedHeight_ = UiClamp16(h);
  // A folded list keeps its row: the height is what the next unfolding takes.
  if (unfolded_) Resize(UiRect::Of(realRect.left, realRect.top, realRect.right, realRect.top + unfoldedHeight_ - 1));
}

void UiDropDownList::ShowCurrentText() {
  ShowFitted(display_, current_);
  if ((status & kUiVisible) && Screen()) {
    Screen()->Invalidate(display_->realRect);
    display_->Draw();
  }
}

void UiDropDownList::Toggle() {
  ObjectManager* m = Manager();
  if (m) m->PopInputOwner(this);
  if (unfolded_) {
    FoldAndRedrawParent();
    return;
  }
  unfolded_ = true;
  openedIndex_ = CurrentIndex();
  if (parent) parent->UiObject::Add(this, true);
  // The open list stays inside what holds it and on the screen: past them it would be cut off.
  int bottom = realRect.top + std::max<int>(unfoldedHeight_, 12) - 1;
  if (parent) bottom = std::min<int>(bottom, parent->clientRect.bottom);
  if (const UiScreen* s = Screen()) bottom = std::min(bottom, s->Height() - 1);
  Resize(UiRect::Of(realRect.left, realRect.top, realRect.right, std::max<int>(bottom, realRect.top + 11)));
  if (UiScreen* s = Screen()) s->Invalidate(realRect);
  FitBars();
  // A list that scrolls shows whole items only, at least one, and at least as many as its
  // scroll bar's two arrows need beside them. A list made no taller than its folded row has
  // no room for even one: it grows too.
  const UiObject* first = nullptr;
  int items = 0;
  for (const UiObject* c = firstChild; c; c = c->next)
    if (IsItem(c)) first = first ? first : c, ++items;
  if (first) {
    constexpr int kBarArrows = 22;
    const int h = first->realRect.Height(), pitch = std::max(h - 1 + spacing_, 1);
    const int room = clientRect.bottom - clientRect.top + 1;
    const int whole = room >= h ? (room - h) / pitch + 1 : 0;
    if (whole < items) {
      int shown = std::max(whole, 1);
      while (shown < items && (shown - 1) * pitch + h < kBarArrows) ++shown;
      const int fit = (shown - 1) * pitch + h;
      if (fit != room) Resize(UiRect::Of(realRect.left, realRect.top, realRect.right, realRect.bottom + fit - room));
      // Grown to hold every item, the list needs its bar no more.
      if (shown == items) FitBars();
    }
  }
  ScrollToCurrent(false);
  if (m) m->PushInputOwner(this);
  Draw();
}

int16_t UiDropDownList::Message(UiMessage& m) {
  ObjectManager* manager = Manager();
  if (m.type == kArrowClick) {
    Toggle();
    return 0;
  }
  if (pressed_ && m.type >= kUiMsgSignalBase && (m.type & 0x0F) == 1) {
    if (IndexOf(m.source) != kNone) pressedItem_ = m.source->id;
    return 0;
  }
  switch (m.type) {
    case kUiMsgPenDown:
      if (manager && manager->TopInputOwner() == this && !pressed_) {
        const UiPoint p = m.Point();
        barPart_ = nullptr;
        // A press on the open list's scroll bar steps, pages or drags it: the list keeps the
        // pen and passes the press on (and what follows, unless the part takes the pen until
        // its release), else once the bar let go the list would stay open with no owner of
        // the pen and a tap on a neighbouring list would open that one over it.
        if (UiObject* part = unfolded_ && clipRect.ContainsPoint(p.x, p.y) ? BarPartAt(p) : nullptr) {
          barPart_ = part;
          PassToBarPart(m);
          if (manager->TopInputOwner() != this) barPart_ = nullptr;
          return 0;
        }
        manager->PopInputOwner(this);
        // A press on the part of the list that what holds it cuts off lands on something
        // else: the list folds, else it would stay open with no owner of the pen and a tap
        // on a neighbouring list would open that one over it.
        if (unfolded_ && !(realRect.ContainsPoint(p.x, p.y) && clipRect.ContainsPoint(p.x, p.y)))
          FoldAndRedrawParent();
        // The object under the pen still gets the press, before any message
        // already waiting (the pen's release among them): queued behind them
        // it would come after the release and leave the press unanswered.
        UiMessage again = m;
        again.target = nullptr;
        manager->Dispatch(again);
        return 0;
      }
      pressed_ = true;
      if (manager) manager->PopInputOwner(this);
      if (unfolded_) {
        FocusItemAt(m.Point());
        // The release comes here wherever it happens, so the press always ends.
        if (manager) manager->PushInputOwner(this);
      }
      return 0;
    case kUiMsgPenMove:
      if (barPart_ && !pressed_) {
        PassToBarPart(m);
        return 0;
      }
      // The item under the held pen follows it.
      if (!pressed_) break;
      if (unfolded_ && realRect.ContainsPoint(m.Point().x, m.Point().y)) FocusItemAt(m.Point());
      return 0;
    case kUiMsgHide:
      // A list hidden while open (its page left) closes, so it never stays the input owner.
      if (unfolded_) {
        if (manager) manager->PopInputOwner(this);
        Fold();
      }
      pressed_ = false;
      pressedItem_ = 0;
      return UiItemList::Message(m), 0;
    case kUiMsgPenUp: {
      if (barPart_ && !pressed_) {
        PassToBarPart(m);
        return 0;
      }
      if (manager) manager->PopInputOwner(this);
      pressed_ = false;
      if (pressedItem_) {
        if (UiObject* item = Find(pressedItem_, false); item && IsItem(item)) {
          UiMessage focus;
          focus.type = static_cast<uint16_t>(kUiMsgSignalBase + item->id * 16 + 1);
          focus.source = item;
          focus.target = this;
          UiItemList::Message(focus);
        }
        ShowCurrentText();
        if (unfolded_) FoldAndRedrawParent();
        pressedItem_ = 0;
        return UiItemList::Message(m), 0;
      }
      const UiPoint p = m.Point();
      const bool onText = unfolded_ ? current_ && current_->realRect.ContainsPoint(p.x, p.y)
                                    : display_->realRect.ContainsPoint(p.x, p.y);
      if (onText) {
        Toggle();
        return 0;
      }
      // Released with no item chosen (between items, or dragged off the list): the list
      // stays open, and owns the pen again so that the next tap elsewhere folds it rather
      // than leaving it open over its neighbours.
      if (unfolded_ && manager) manager->PushInputOwner(this);
      return UiItemList::Message(m), 0;
    }
    case kUiMsgShow:
      unfolded_ = false;
      FoldedLayout();
      if (!current_) SelectIndex(0);
      ShowCurrentText();
      return UiItemList::Message(m), 0;
    case kUiMsgFocusGained:
      UiItemList::Message(m);
      if (UiScreen* s = Screen(); s && (status & kUiVisible)) {
        s->Invalidate(realRect);
        Draw();
      }
      return 0;
    case kUiMsgFocusLost:
      if (manager) manager->PopInputOwner(this);
      UiItemList::Message(m);
      if (unfolded_) {
        FoldAndRedrawParent();
      } else if (UiScreen* s = Screen(); s && (status & kUiVisible)) {
        s->Invalidate(realRect);
        Draw();
      }
      return 0;
    case kUiMsgCommand:
      if (unfolded_ && (m.CommandCode() == 13 || m.CommandCode() == 27)) {
        Close(m.CommandCode() == 13);
        return 0;
      }
      if (m.CommandCode() >= 604 && m.CommandCode() <= 607 && manager) manager->PopInputOwner(this);
      break;
    default:
      break;
  }
  if (pressed_) return 0;
  if (UiItemList::Message(m) == 1) {
    ShowCurrentText();
    if (unfolded_) FoldAndRedrawParent();
  } else if (unfolded_ && manager && manager->TopInputOwner() != this && m.type == kUiMsgCommand &&
             m.CommandCode() >= 604 && m.CommandCode() <= 607) {
    // An arrow key that left the list open (at its first or last item) gives it the pen back:
    // without it the next tap beside would open a second list over this one.
    manager->PushInputOwner(this);
  }
  return 0;
}

UiObject* UiDropDownList::BarPartAt(UiPoint p) const {
  UiVScrollBar* bar = VBar();
  if (!bar || !(bar->status & kUiVisible) || !bar->clipRect.ContainsPoint(p.x, p.y)) return nullptr;
  return ObjectManager::HitTest(bar, p);
}

void UiDropDownList::PassToBarPart(const UiMessage& m) {
  // The part is looked for among the bar's, never reached through a kept pointer: the bar
  // may have gone with a new layout since the press.
  UiVScrollBar* bar = VBar();
  UiObject* part = bar == barPart_ ? bar : nullptr;
  for (UiObject* c = bar ? bar->firstChild : nullptr; c && !part; c = c->next)
    if (c == barPart_) part = c;
  UiMessage again = m;
  if (m.type != kUiMsgPenDown) barPart_ = nullptr;
  if (!part) return;
  again.target = part;
  // As the window system does for a press it routes: the pen leaving the part ends the press
  // there, so the release goes nowhere.
  if (m.type == kUiMsgPenMove) {
    if (part->clipRect.ContainsPoint(m.Point().x, m.Point().y)) {
      barPart_ = part;
    } else {
      again.type = kUiMsgPenLeave;
    }
  }
  if (ObjectManager* manager = Manager()) manager->Dispatch(again);
}

void UiDropDownList::Close(bool keep) {
  if (ObjectManager* m = Manager()) m->PopInputOwner(this);
  pressed_ = false;
  const uint16_t pressedItem = pressedItem_;
  pressedItem_ = 0;
  if (keep) {
    // An item pressed but not yet current is the choice.
    if (UiObject* item = pressedItem ? Find(pressedItem, false) : nullptr; item && IsItem(item) && item != current_) {
      UiMessage focus;
      focus.type = static_cast<uint16_t>(kUiMsgSignalBase + item->id * 16 + 1);
      focus.source = item;
      focus.target = this;
      UiItemList::Message(focus);
    }
  } else if (openedIndex_ != kNone && CurrentIndex() != openedIndex_) {
    SelectIndex(openedIndex_);
    if (current_) PostSelection(current_->id);
  }
  ShowCurrentText();
  FoldAndRedrawParent();
}

void UiDropDownList::Draw() {
  UiScreen* s = Screen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  DrawFrame(true);
  const bool focused = (status & kUiFocusChain) != 0;
  display_->colours[0] = focused ? 1 : 0;
  display_->colours[2] = focused ? 0 : 1;
  if (unfolded_) {
    const int y = realRect.top + kFoldedHeight - 1;
    const int right = clientRect.right + (VBar() ? 11 : 0);
    s->Line(this, clientRect.left, y, right, y, Brush{1, 1, 0}, 1, kUiReplace);
  }
  DrawChildren();
  s->EndDraw();
}
