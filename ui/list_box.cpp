/*
 * Supplies a scrolling list of text rows, a source that feeds it from a null-terminated array, and
 * a combo box that drops such a list below a value field. The list owns a clone of its source and
 * draws by index; Recompute brings count, selection, visible rows and top row into range after a
 * change of source, size or scroll mode. Taps and command codes move the selection, and a signal
 * reports a choice. The combo box grows and shrinks its own rectangle to open and close, and takes
 * the list's text when that signal arrives.
 */
#include "ui/list_box.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "ui/object_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

// ---------------------------------------------------------------------------
// ArrayListSource

ArrayListSource::ArrayListSource(const char* const* texts) : texts_(texts) {
  if (texts)
    while (count_ < 0x7FFF && texts[count_]) ++count_;
}

const char* ArrayListSource::Item(int index) const {
  return texts_ && index >= 0 && index < count_ ? texts_[index] : nullptr;
}

// The copy shares the text array, which must therefore outlive every clone. If memory runs out the
// result is null, which the list treats as no items.
ListItemSource* ArrayListSource::Clone() const { return new (std::nothrow) ArrayListSource(*this); }

// ---------------------------------------------------------------------------
// UiListBox

UiListBox::UiListBox(const UiRect& rect, const ListItemSource* source, uint16_t objectId, uint16_t styleBits)
    : UiWindow(rect, styleBits), font_(UiGetFont(8)) {
  type = 154;
  id = objectId;
  // DrawItem uses these as paper, chosen paper, ink and chosen ink, so the chosen row is drawn in
  // reverse.
  colours[0] = 0, colours[1] = 1, colours[2] = 1, colours[3] = 0;
  if (styleBits & 0x8000) {
    status |= 0x0200;
  } else {
    status &= static_cast<uint16_t>(~0x0240);
  }
  rowHeight_ = static_cast<int16_t>(font_ ? font_->height : 0);
  // The base version is called by name, since the one here would run Recompute before source_ is
  // set; the call at the end does it once.
  UiWindow::SetScrollMode(kUiScrollVerticalAuto);
  if (source) source_ = source->Clone();
  Recompute();
}

UiListBox::~UiListBox() { delete source_; }

void UiListBox::SetSource(const ListItemSource* source) {
  delete source_;
  source_ = source ? source->Clone() : nullptr;
  top_ = 0;
  Recompute();
  RedrawIfVisible();
}

// Selection and scroll position survive a change where they still fit: selection 7 becomes 2 in a
// list of three and -1 in an empty one. A list that cannot take focus gets row 0 if none is
// chosen. With 10 items and 4 visible rows top_ is at most 6, so the last page stays full.
void UiListBox::Recompute() {
  count_ = static_cast<int16_t>(source_ ? std::min<int>(source_->Count(), 0x7FFF) : 0);
  if (count_ > 0 && selected_ < 0 && !(status & kUiCanFocus)) selected_ = 0;
  if (selected_ >= count_) selected_ = static_cast<int16_t>(count_ - 1);
  rows_ = static_cast<int16_t>(rowHeight_ > 0 ? std::max(0, (clientRect.bottom - clientRect.top + 1) / rowHeight_) : 1);
  if (GetScrollMode() & (kUiScrollHorizontal | kUiScrollHorizontalAuto)) {
    int widest = 0;
    for (int i = 0; i < count_; ++i)
      if (const char* t = source_->Item(i)) widest = std::max(widest, UiMeasureText(t, font_, -1));
    // Leaves room for the 13 that GetHScrollInfo adds, so the sum still fits 16 bits.
    widest_ = static_cast<int16_t>(std::min(widest, 0x7FFF - 13));
  }
  top_ = static_cast<int16_t>(std::max(0, std::min<int>(top_, count_ - rows_)));
}

void UiListBox::Resize(const UiRect& rect) {
  UiWindow::Resize(rect);
  Recompute();
}

void UiListBox::SetScrollMode(uint8_t mode) {
  UiWindow::SetScrollMode(mode);
  Recompute();
}

void UiListBox::GetVScrollInfo(UiScrollInfo* info) {
  info->minimum = 0;
  info->maximum = std::max<int16_t>(count_, 1);
  info->position = top_;
  info->step = 1;
  info->page = rows_;
}

void UiListBox::GetHScrollInfo(UiScrollInfo* info) {
  const int width = clientRect.right - clientRect.left + 1;
  info->minimum = 0;
  info->maximum = static_cast<int16_t>(widest_ + 13);
  info->position = hOffset_;
  info->step = static_cast<int16_t>((width + 2) / 16);
  info->page = static_cast<int16_t>(width - 3);
}

void UiListBox::BeginClip() {
  // Only the outermost call saves the clip and only its match restores it; a nested save would
  // keep the narrowed one.
  if (clipNesting_++ == 0) {
    savedClip_ = clipRect;
    UiRect inner = clientRect;
    inner.left = UiClamp16(inner.left + 2);
    inner.right = UiClamp16(inner.right - 2);
    clipRect = UiRect::Intersection(clipRect, inner);
  }
}

void UiListBox::EndClip() {
  if (clipNesting_ > 0 && --clipNesting_ == 0) clipRect = savedClip_;
}

UiPoint UiListBox::RowOrigin(int index) const {
  UiPoint p;
  p.SetClamped(clientRect.left + 2 - hOffset_, clientRect.top + (index - top_) * rowHeight_);
  return p;
}

void UiListBox::DrawItem(int index, UiPoint origin, bool force) {
  UiScreen* s = UiGetScreen();
  if (!s) return;
  const UiRect row = UiRect::Of(clientRect.left + 2, origin.y, clientRect.right - 2, origin.y + rowHeight_ - 1);
  // A list that can take focus shows its choice only while it is in the focus chain; one that
  // cannot shows it at all times.
  const bool chosen = index == selected_ && ((status & kUiFocusChain) || !(status & kUiCanFocus));
  const uint8_t ink = chosen ? colours[3] : colours[2], paper = chosen ? colours[1] : colours[0];
  if (chosen || force) s->Rectangle(this, row, Brush{paper, paper, Brush::kFill}, 0, kUiReplace);
  const char* text = source_ ? source_->Item(index) : nullptr;
  if (!text) return;
  const UiFont* font = font_;
  int x = origin.x;
  const int align = style & 0xE0;
  // 0x20 sets the text right, 0x80 centres it. With row.right 99 and a width of 30, x is 70 and
  // the text ends on 99. Text too wide for the row starts at the left margin, so its beginning
  // stays in view.
  if (align == 0x20 || align == 0x80) {
    const int w = s->TextWidth(text, font, -1);
    x = align == 0x20 ? row.right - w + 1 : row.left + (row.Width() - w) / 2;
    x = std::max(x, clientRect.left + 2);
  }
  UiPoint at;
  at.SetClamped(x, origin.y);
  s->DrawText(this, at, text, UiTextColours{ink, paper, 0}, font, -1);
}

void UiListBox::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  UiWindow::Draw();
  BeginClip();
  if (source_) count_ = static_cast<int16_t>(std::min<int>(source_->Count(), 0x7FFF));
  for (int i = top_; i < count_ && rowHeight_ > 0; ++i) {
    const UiPoint origin = RowOrigin(i);
    if (origin.y + rowHeight_ - 1 > clientRect.bottom) break;
    const UiRect box = UiRect::Of(clientRect.left, origin.y, clientRect.right, origin.y + rowHeight_ - 1);
    if (s->InvalidationCount() != 0 && box.Overlaps(s->InvalidRect())) DrawItem(i, origin, false);
  }
  EndClip();
  s->EndDraw();
}

void UiListBox::RedrawIfVisible() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  // Draw skips rows outside the invalid rectangle, so the area has to be invalidated first.
  s->Invalidate(clipRect);
  Draw();
}

void UiListBox::ScrollTo(int top) {
  top_ = static_cast<int16_t>(std::max(0, std::min(top, count_ - rows_)));
  Recompute();
  if (CheckScrollBars()) Recompute();
  RedrawIfVisible();
}

void UiListBox::Select(int index) {
  selected_ = static_cast<int16_t>(count_ > 0 ? std::clamp(index, 0, count_ - 1) : -1);
}

void UiListBox::MoveSelection(int n) {
  if (n == 0 || count_ == 0) return;
  const int wanted = std::clamp(selected_ + n, 0, count_ - 1);
  if (wanted == selected_) return;
  selected_ = static_cast<int16_t>(wanted);
  // Scrolls no further than needed: with top_ 0 and 4 rows, moving to item 4 makes top_ 1 and puts
  // the item on the bottom row.
  if (wanted < top_) {
    ScrollTo(wanted);
  } else if (wanted >= top_ + rows_) {
    ScrollTo(wanted - rows_ + 1);
  } else {
    RedrawIfVisible();
  }
}

const char* UiListBox::SelectedText() const {
  return source_ && selected_ >= 0 ? source_->Item(selected_) : nullptr;
}

int UiListBox::IndexFromPoint(UiPoint point) const {
  if (count_ == 0) return -1;
  const int row = rowHeight_ > 0 ? (point.y - clientRect.top) / rowHeight_ : 0;
  // A point below the last item counts as the last item; -1 comes only from an empty list.
  return std::clamp(top_ + row, 0, count_ - 1);
}

// Reuses the pixels on screen for a scroll of d rows; top_ must already hold the new value. With 4
// rows of 12 and d = 1, pixel rows 12 to 47 of the area move up to 0 and only the bottom item is
// drawn anew. Returns false, having drawn nothing, when no row would remain or the list is hidden,
// covered or partly outside its viewport; the caller then redraws it all.
bool UiListBox::MoveRows(int d) {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible) || d == 0 || std::abs(d) >= rows_ || IsCovered() || !viewports ||
      !viewports->rect.ContainsRect(clientRect))
    return false;
  const int shift = -d * rowHeight_;
  const UiRect area = UiRect::Of(clientRect.left + 2, clientRect.top, clientRect.right - 2,
                                 clientRect.top + rows_ * rowHeight_ - 1);
  s->Invalidate(clientRect);
  s->BeginDraw(this);
  BeginClip();
  UiRect from = area;
  if (shift < 0) {
    from.top = UiClamp16(area.top - shift);
    s->MoveRect(this, from, UiPoint{area.left, area.top});
  } else {
    from.bottom = UiClamp16(area.bottom - shift);
    s->MoveRect(this, from, UiPoint{area.left, UiClamp16(area.top + shift)});
  }
  // The rows that came into view: at the bottom when the list moved up.
  const int count = std::abs(d);
  const int first = d > 0 ? top_ + rows_ - count : top_;
  for (int i = first; i < first + count; ++i) {
    const UiPoint origin = RowOrigin(i);
    s->Rectangle(this, UiRect::Of(area.left, origin.y, area.right, origin.y + rowHeight_ - 1),
                 Brush{colours[0], colours[0], Brush::kFill}, 0, kUiReplace);
    if (i < count_) DrawItem(i, origin, true);
  }
  EndClip();
  s->EndDraw();
  return true;
}

int16_t UiListBox::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgPenDown:
      selected_ = static_cast<int16_t>(IndexFromPoint(m.Point()));
      RedrawIfVisible();
      return 0;
    case kUiMsgPenUp: {
      const UiPoint p = m.Point();
      if (!clientRect.ContainsPoint(p.x, p.y) || !parent) return 0;
      const int index = IndexFromPoint(p);
      // The first tap on a row only notes it; a second on the same row signals. Tapping 2, 3 and 3
      // signals at the third tap.
      if ((flags_ & kNeedsSecondClick) && index != lastClicked_) {
        lastClicked_ = static_cast<int16_t>(index);
        return 0;
      }
      SendSignal(8);
      return 0;
    }
    case kUiMsgFocusGained:
    case kUiMsgFocusLost: {
      const int16_t result = UiWindow::Message(m);
      RedrawIfVisible();
      return result;
    }
    case 24: {  // payload: the new top index
      const int wanted = std::max(0, std::min<int>(m.Point().x, count_ - rows_));
      if (wanted == top_) return 0;
      const int d = wanted - top_;
      top_ = static_cast<int16_t>(wanted);
      if (!MoveRows(d)) RedrawIfVisible();
      return 0;
    }
    case 25: {  // payload: the new horizontal offset
      const int wanted = m.Point().x;
      if (wanted == hOffset_) return 0;
      const int d = hOffset_ - wanted;
      hOffset_ = static_cast<int16_t>(wanted);
      hScroll_ = static_cast<int16_t>(hScroll_ + d);
      ScrollBy(d, 0, true);
      return 0;
    }
    case kUiMsgCommand:
      switch (m.data) {
        case 13:
          SendSignal(8);
          return 0;
        case 604:
          MoveSelection(-rows_);
          return 0;
        case 605:
          MoveSelection(rows_);
          return 0;
        case 606:
          MoveSelection(-1);
          return 0;
        case 607:
          MoveSelection(1);
          return 0;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return UiWindow::Message(m);
}

// ---------------------------------------------------------------------------
// UiComboBox

const UiBitmap* UiComboDropImage() {
  static const uint8_t kRows[5] = {0x00, 0xF8, 0x70, 0x20, 0x00};
  struct Image {
    UiBitmap bitmap;
    Image() { bitmap.Borrow(kRows, 5, 5); }
  };
  static const Image image;
  return &image.bitmap;
}

UiComboBox::UiComboBox(const UiRect& rect, uint16_t objectId, const ListItemSource* source)
    : UiWindow(rect, 0x8000), openHeight_(static_cast<int16_t>(rect.bottom - rect.top + 1)) {
  id = objectId;
  signalMask = 0x0100;
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  // The ids 1000 and 1001 come back in Message as id * 16 + 136, so both places must agree.
  drop_ = new UiIcon(UiRect::Of(r - 10, t, r, t + 10), UiComboDropImage(), 1000, 0x8010, 12, true);
  value_ = new UiTextButton(UiRect::Of(l, t, r - 10, t + 10), nullptr, 0, 0x2042);
  // The list opens below the value's frame, not on its bottom row, where the value's text reaches.
  list_ = new UiListBox(UiRect::Of(l, t + kClosedHeight, r, b), source, 1001, 0x8042);
  list_->Select(0);
  for (UiObject* child : {static_cast<UiObject*>(drop_), static_cast<UiObject*>(value_), static_cast<UiObject*>(list_)}) {
    // Commands go to the combo box, which passes the list's codes on; without the focus bit the
    // list shows its chosen row at all times.
    child->RemoveStatus(kUiCanFocus);
    UiWindow::Add(child, false);
  }
}

void UiComboBox::LetParentDraw() {
  if (parent && UiGetScreen()) parent->Draw();
}

void UiComboBox::Close() {
  // Invalidate before shrinking, while realRect still covers the open list; afterwards the strip
  // it uncovers would be missed. Open does the reverse, as there the larger rectangle is the new
  // one.
  if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
  UiRect r = realRect;
  r.SetBottomClamped(r.top + kClosedHeight - 1);
  Resize(r);
  LetParentDraw();
}

void UiComboBox::Open() {
  UiRect r = realRect;
  r.SetBottomClamped(r.top + openHeight_ - 1);
  Resize(r);
  if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
  LetParentDraw();
}

void UiComboBox::TakeSelection() { value_->SetText(list_->SelectedText()); }

void UiComboBox::EndTemporaryInput() {
  if (ObjectManager* m = UiGetObjectManager()) m->EndTemporaryInput();
}

void UiComboBox::AddStatus(uint16_t bits) {
  if (bits & kUiPopup) {
    drop_->AddStatus(kUiPopup);
    value_->AddStatus(kUiPopup);
    list_->AddStatus(kUiPopup);
    list_->RemoveStatus(kUiCanFocus);
  }
  UiWindow::AddStatus(bits);
}

int16_t UiComboBox::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgShow:
      TakeSelection();
      Close();
      break;
    case kUiMsgFocusLost:
    case 20:
      Close();
      break;
    case kUiMsgCommand: {
      const uint16_t code = m.data;
      if (code == 13 || (code >= 604 && code <= 607)) return list_->Message(m);
      if (!IsOpen()) break;
      Close();
      EndTemporaryInput();
      // The command is queued again, to be delivered once the list is closed, and the copy drops
      // the old target and link. If it comes back here, IsOpen is false and it goes to the base
      // class, so it cannot circle.
      UiMessage again = m;
      again.target = nullptr;
      again.next = nullptr;
      if (MessageQueue* q = UiGetMessageQueue()) q->Push(again);
      return 0;
    }
    case 1000 * 16 + 136:  // the drop button
      if (IsOpen()) {
        Close();
        EndTemporaryInput();
      } else {
        Open();
      }
      return 0;
    case 1001 * 16 + 136:  // a choice in the list
      TakeSelection();
      Close();
      EndTemporaryInput();
      // The signal goes last, so a listener finds the new text in place and the list closed.
      CheckSendSignal(8);
      return 0;
    default:
      break;
  }
  return UiWindow::Message(m);
}
