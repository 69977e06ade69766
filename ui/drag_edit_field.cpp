/*
 * Text fields whose selection can be dragged within the field or into another one, and a variant
 * with copy and paste icons beside the text. Pen messages move a field between idle, pressed in
 * the selection and dragging; the focused field acts as the source, and a field without focus
 * treats pen moves as a drag passing over it. On pen up the receiving field asks the source for
 * its text with a data request and inserts it at the character border nearest the pen. Indexes are
 * byte offsets kept on character starts, and pixel positions are measured from firstVisible_, so
 * scrolling has to come before placing the cursor. Edits keep the former text in undo_, which
 * SwapUndo exchanges with the current one.
 */
#include "ui/drag_edit_field.h"

#include <algorithm>

#include "math2d/edit/clip_item.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

// The message type follows from the button id: an id of 1 would give 128 + 16 + 8 = 152. Message
// compares against these to recognise a click on an icon.
constexpr uint16_t kClickCopy = 128 + UiClipEditField::kCopyId * 16 + 8;
constexpr uint16_t kClickPaste = 128 + UiClipEditField::kPasteId * 16 + 8;

// 10 x 7 pictures, two bytes a row.
constexpr uint8_t kCopyPixels[14] = {0x00, 0, 0x04, 0, 0x0E, 0, 0x1F, 0, 0x04, 0, 0x3C, 0, 0x00, 0};
constexpr uint8_t kPastePixels[14] = {0x00, 0, 0x3C, 0, 0x04, 0, 0x1F, 0, 0x0E, 0, 0x04, 0, 0x00, 0};

struct ClipPictures {
  UiBitmap copy, paste;
  ClipPictures() {
    copy.Borrow(kCopyPixels, 10, 7);
    paste.Borrow(kPastePixels, 10, 7);
  }
};

const ClipPictures& Pictures() {
  // The icons are given pointers to these bitmaps, so they live in one static object shared by all
  // fields and outlast each of them.
  static const ClipPictures pictures;
  return pictures;
}

}  // namespace

UiDragEditField::UiDragEditField(int x, int y, int width, const char* text, uint16_t idValue, uint16_t styleBits,
                                 int16_t maximum)
    : UiStringField(x, y, width, text, idValue, styleBits, maximum, true) {}

UiDragEditField::UiDragEditField(const UiRect& rect, const char* text, uint16_t idValue, uint16_t styleBits,
                                 int16_t maximum, bool byteMode)
    : UiStringField(rect, text, idValue, styleBits, maximum, byteMode) {}

UiDragEditField::~UiDragEditField() {
  // The timer is registered for this object, so it must not outlive it; side_ is set just while
  // the timer runs.
  if (side_ != kNoSide)
    if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kScrollTimer);
}

// ---------------------------------------------------------------------------
// Positions

int UiDragEditField::IndexFromX(int x) const {
  if (x <= clientRect.left) return firstVisible_;
  int left = clientRect.left;
  for (int at = firstVisible_; at < Length();) {
    const int step = CharBytesAt(at);
    const int w = Width(at, at + step);
    // Past the middle of a character the index after it is taken. With a character 6 wide starting
    // at 10, x = 13 gives its own index and x = 14 the next one.
    if (x < left + w) return 2 * (x - left) > w ? at + step : at;
    left += w;
    at += step;
  }
  return Length();
}

UiPoint UiDragEditField::PointOfIndex(int index) const {
  // An index scrolled out of view is placed at the nearer end of the visible text.
  const int to = std::clamp(index, static_cast<int>(firstVisible_), std::max<int>(firstVisible_, lastVisible_));
  return UiPoint{UiClamp16(clientRect.left + 1 + Width(firstVisible_, to)), clientRect.top};
}

void UiDragEditField::ScrollToShow(int index) {
  index = StartOf(std::clamp(index, 0, Length()));
  // A text that became shorter can leave the view starting past its end, which has to be put right
  // before the comparisons below.
  if (firstVisible_ > Length()) firstVisible_ = static_cast<int16_t>(FirstVisibleFor(Length()));
  if (index < firstVisible_) {
    firstVisible_ = static_cast<int16_t>(index);
  } else if (index > VisibleEnd(firstVisible_)) {
    firstVisible_ = static_cast<int16_t>(FirstVisibleFor(index));
  }
  lastVisible_ = static_cast<int16_t>(VisibleEnd(firstVisible_));
}

void UiDragEditField::SetCursor(int index) {
  cursor_ = static_cast<int16_t>(StartOf(std::clamp(index, 0, Length())));
  // Scroll first: PointOfIndex measures from firstVisible_ and would otherwise clamp a cursor that
  // is still out of view.
  ScrollToShow(cursor_);
  const UiPoint p = PointOfIndex(cursor_);
  caretX_ = p.x;
  caretY_ = p.y;
}

void UiDragEditField::GetText(MbString* out) const { *out = MbString(TextString().c_str()); }

void UiDragEditField::GetSelectedText(MbString* out) const {
  const std::string t = TextString();
  // Selection bounds are -1 when there is none; an empty or hidden selection gives an empty text.
  if (!(flags_ & kSelectionShown) || selStart_ < 0 || selEnd_ <= selStart_) {
    *out = MbString("");
    return;
  }
  const size_t from = std::min<size_t>(static_cast<size_t>(selStart_), t.size());
  const size_t to = std::min<size_t>(static_cast<size_t>(selEnd_), t.size());
  *out = MbString(t.substr(from, to - from).c_str());
}

bool UiDragEditField::InsideSelection(UiPoint point) const {
  if (!(flags_ & kSelectionShown) || selEnd_ <= selStart_) return false;
  if (point.y < clientRect.top || point.y > clientRect.bottom) return false;
  // Both ends are cut to the visible part, so a selection running on past the right edge ends at
  // lastVisible_. The right border itself is outside.
  const int left = clientRect.left + 1 + Width(firstVisible_, std::max<int>(selStart_, firstVisible_));
  const int right = clientRect.left + 1 + Width(firstVisible_, std::min<int>(selEnd_, lastVisible_));
  return point.x >= left && point.x < right;
}

// ---------------------------------------------------------------------------
// Editing

void UiDragEditField::InsertText(const char* text, int index, bool replaceSelection) {
  // The index refers to the text before the selection is removed. Removing it first and then
  // shifting the index is what lets MoveSelectionTo move text within one field.
  if (!(style & kEditable)) return;
  std::string whole = TextString();
  index = std::clamp(index, 0, static_cast<int>(whole.size()));
  int first = firstVisible_;
  if (replaceSelection && (flags_ & kSelectionShown) && selStart_ >= 0 && selEnd_ > selStart_) {
    const int s = std::min<int>(selStart_, static_cast<int>(whole.size()));
    const int e = std::min<int>(selEnd_, static_cast<int>(whole.size()));
    whole.erase(static_cast<size_t>(s), static_cast<size_t>(e - s));
    // Maps an index of the old text to the text without s to e: before s it stays, inside it
    // becomes s, behind it moves back. With s = 2 and e = 5, index 1 stays 1, 4 becomes 2 and 7
    // becomes 4.
    auto shift = [&](int i) { return i <= s ? i : i < e ? s : i - (e - s); };
    index = shift(index);
    first = shift(first);
  }
  flags_ &= static_cast<uint16_t>(~(kSelectionShown | kSelectedOnEntry | kPenSelecting));
  selStart_ = selEnd_ = -1;
  const std::string piece = UiFieldFirstLine(text);
  const std::string result =
      whole.substr(0, static_cast<size_t>(index)) + piece + whole.substr(static_cast<size_t>(index));
  if (result.size() > 0xFF00) return;  // the text holder's 16-bit length
  SetText(result.c_str());
  // Goes back to the former view after SetText, so the text does not jump; SetCursor then scrolls
  // only if the end of the inserted piece is out of sight.
  firstVisible_ = static_cast<int16_t>(StartOf(std::min(first, Length())));
  lastVisible_ = static_cast<int16_t>(VisibleEnd(firstVisible_));
  SetCursor(std::min(index + static_cast<int>(piece.size()), Length()));
}

void UiDragEditField::DropText(const char* text, UiPoint point, bool replaceSelection) {
  // The text is saved before the focus changes and put back afterwards, with the selection
  // cleared, so that taking the focus has no effect on what the drop is inserted into.
  undo_ = TextString();
  const bool hadFocus = Focused();
  if (!hadFocus) {
    UiSetFocus(this);
    SetText(undo_.c_str());
    flags_ &= static_cast<uint16_t>(~(kSelectionShown | kSelectedOnEntry));
    selStart_ = selEnd_ = -1;
  }
  RegisterUndo();
  InsertText(text, IndexFromX(point.x), replaceSelection);
  if (!hadFocus) flags_ &= static_cast<uint16_t>(~kCaretShown);
  HideCaret();
  RedrawField();
}

void UiDragEditField::MoveSelectionTo(UiPoint point) {
  // The selection is copied before InsertText erases it. Moving "bc" in "abcdef" to index 5 leaves
  // "adef", shifts the index to 3 and gives "adebcf". Removal and insertion share one undo text.
  MbString selected;
  GetSelectedText(&selected);
  DropText(selected.Text(), point, true);
}

// Replays a press that was held back because it might have started a drag. The messages go
// straight to UiStringField; this class's own Message would take the pen down in the selection as
// the start of a drag again.
void UiDragEditField::ClickAt(UiPoint point) {
  if (!Focused()) UiSetFocus(this);
  flags_ &= static_cast<uint16_t>(~kSelectedOnEntry);
  UiMessage m;
  m.target = this;
  m.SetPoint(point);
  m.type = kUiMsgPenDown;
  UiStringField::Message(m);
  m.type = kUiMsgPenUp;
  UiStringField::Message(m);
}

// Exchanges the two texts, so a second call brings back what the first one took away.
void UiDragEditField::SwapUndo() {
  const std::string current = TextString();
  SetText(undo_.c_str());
  undo_ = current;
  if (!Focused()) flags_ &= static_cast<uint16_t>(~kCaretShown);
  HideCaret();
  RedrawField();
}

void UiDragEditField::RedrawField() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible) || !parent) return;
  s->Invalidate(clientRect);
  Draw();
}

// ---------------------------------------------------------------------------
// Drop caret and automatic scrolling

void UiDragEditField::ShowDropCaret(UiPoint point) {
  const UiPoint p = PointOfIndex(IndexFromX(point.x));
  // Pen moves between the same two characters snap to the same point and need no new caret.
  if (dropShown_ && p == dropPoint_) return;
  dropShown_ = true;
  dropPoint_ = p;
  if (!UiSystemRunning() || !(status & kUiVisible) || !UiGetScreen()) return;
  UiCaret* caret = UiCaretAcquire();
  UiCaretParams params;
  params.height = static_cast<int16_t>(lineHeight_ + 2);
  caret->SetEnabled(true);
  caret->Attach(this, UiCaret::kThickBar, params);
  caret->Place(p, 0, -1);
}

void UiDragEditField::HideDropCaret() {
  if (!dropShown_) return;
  dropShown_ = false;
  HideCaret();
  // The drop caret was the field's own caret moved: a field that shows its caret gets it back.
  if (flags_ & kCaretShown) ShowCaret();
}

void UiDragEditField::StopAutoScroll() {
  // side_ also tells whether the timer is running, so a second call does nothing.
  if (side_ == kNoSide) return;
  side_ = kNoSide;
  if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kScrollTimer);
}

void UiDragEditField::SetSide(UiPoint point) {
  const int side = point.x <= clientRect.left + 2 ? kLeftSide : point.x >= clientRect.right - 2 ? kRightSide : kNoSide;
  // Staying on the same side must not restart the timer, or steady pen moves would keep putting
  // off its next tick.
  if (side == side_) return;
  StopAutoScroll();
  side_ = side;
  if (side == kNoSide) return;
  // The first step comes at once, the following ones from the timer until the pen leaves the edge,
  // goes up or the field loses the focus.
  ScrollStep();
  if (MessageQueue* q = UiGetMessageQueue()) q->SetTimer(this, kScrollTimer, kFirstDelay, kRepeat);
}

void UiDragEditField::ScrollStep() {
  if (side_ == kNoSide || Length() == 0) return;
  const int left = clientRect.left, right = clientRect.right;
  // A step shifts the view by about a quarter of the width, in whole characters. With a width of
  // 100 and characters 6 wide, going left brings in 4 of them. Going right drops characters at the
  // front until the former end of the visible text is within three quarters of the width or the
  // end of the text is in sight.
  const int w4 = (right - left) / 4;
  const int w34 = (3 * right - 3 * left) / 4;
  const int before = firstVisible_;
  if (side_ == kLeftSide) {
    int x = left + 1;
    while (x < left + w4 && firstVisible_ > 0) {
      const int previous = PreviousStart(firstVisible_);
      x += Width(previous, firstVisible_);
      firstVisible_ = static_cast<int16_t>(previous);
    }
  } else {
    lastVisible_ = static_cast<int16_t>(VisibleEnd(firstVisible_));
    int e = left + 1 + Width(firstVisible_, lastVisible_);
    while (lastVisible_ < Length() && e > left + w34 && firstVisible_ < Length()) {
      const int step = CharBytesAt(firstVisible_);
      e -= Width(firstVisible_, firstVisible_ + step);
      firstVisible_ = static_cast<int16_t>(firstVisible_ + step);
      lastVisible_ = static_cast<int16_t>(VisibleEnd(firstVisible_));
    }
  }
  if (firstVisible_ == before) return;
  lastVisible_ = static_cast<int16_t>(VisibleEnd(firstVisible_));
  // The cursor goes to the end of the visible part away from the pen, so that it stays in view
  // after the shift.
  cursor_ = side_ == kLeftSide ? lastVisible_ : firstVisible_;
  const UiPoint p = PointOfIndex(cursor_);
  caretX_ = p.x;
  // HideDropCaret resets dropShown_, so both values are kept here to show the drop caret again
  // over the scrolled text.
  const bool dropWasShown = dropShown_;
  const UiPoint dropAt = dropPoint_;
  HideDropCaret();
  if (!Focused()) flags_ &= static_cast<uint16_t>(~kCaretShown);
  HideCaret();
  RedrawField();
  if (dropWasShown) ShowDropCaret(dropAt);
}

// ---------------------------------------------------------------------------
// Messages

bool UiDragEditField::FetchDropText(MbString* out) {
  ObjectManager* manager = UiGetObjectManager();
  UiObject* target = manager ? manager->CurrentInputTarget() : nullptr;
  // The current input target is taken as the source of the drag; a field cannot drop onto itself
  // this way.
  if (!target || target == this) return false;
  ClipItem* item = nullptr;
  UiMessage m;
  m.type = kDataRequest;
  m.target = target;
  m.source = this;
  m.SetPointer(&item);
  target->Message(m);
  // The slot stays null when the source has nothing to give, for example a UiDragEditField that is
  // not dragging.
  if (!item) return false;
  bool found = false;
  if (item->HasFormat(kClipText)) {
    item->GetText(out);
    found = out->ByteLength() > 0;
  }
  // The item was made for this request, and the receiver has to delete it.
  delete item;
  return found;
}

void UiDragEditField::Resize(const UiRect& rect) {
  // The drop caret's point was worked out for the old rectangle, so it is taken down before the
  // change.
  HideDropCaret();
  UiStringField::Resize(rect);
}

int16_t UiDragEditField::Message(UiMessage& m) {
  ObjectManager* manager = UiGetObjectManager();
  const UiPoint point = m.Point();
  switch (m.type) {
    case kUiMsgPenMove:
      if (dragState_ == kPressedInSelection) {
        // A press in the selection becomes a drag only once the pen leaves the selection; until
        // then it may still turn out to be a click. Claiming the pen target is needed for
        // kDataRequest to be answered later.
        if (!InsideSelection(point)) {
          dragState_ = kDragging;
          UiSetPenTarget(this);
        }
        return 0;
      }
      // Without the focus, this field can only be the receiver: it shows where the text would go
      // and scrolls at its edges.
      if (!Focused()) {
        SetSide(point);
        ShowDropCaret(point);
        return 0;
      }
      if (dragState_ == kDragging) {
        if (InsideSelection(point)) {
          HideDropCaret();
          dragState_ = kPressedInSelection;
        } else {
          SetSide(point);
          ShowDropCaret(point);
        }
        return 0;
      }
      return UiStringField::Message(m);
    case kUiMsgPenDown:
      HideDropCaret();
      // This press is held back from the base class, so that the selection is still there to be
      // dragged; ClickAt makes up for it if no drag follows.
      if (InsideSelection(point) && Focused()) {
        dragState_ = kPressedInSelection;
        return 0;
      }
      dragState_ = kIdle;
      return UiStringField::Message(m);
    case kUiMsgPenUp: {
      StopAutoScroll();
      HideDropCaret();
      if (!Focused()) {
        MbString text;
        if (FetchDropText(&text)) DropText(text.Text(), point, false);
        dragState_ = kIdle;
        if (manager) manager->PopInputOwner(this);
        return 0;
      }
      const int state = dragState_;
      dragState_ = kIdle;
      // Released within the selection, whether or not the pen had left it in between, the whole
      // gesture counts as a click.
      if (state == kPressedInSelection || (state == kDragging && InsideSelection(point))) {
        if (manager) manager->PopInputOwner(this);
        ClickAt(point);
        return 0;
      }
      if (state == kDragging) {
        MoveSelectionTo(point);
        if (manager) manager->PopInputOwner(this);
        return 0;
      }
      return UiStringField::Message(m);
    }
    case kUiMsgFocusLost:
      StopAutoScroll();
      HideDropCaret();
      dragState_ = kIdle;
      return UiStringField::Message(m);
    case kUiMsgPenLeave:
      // Leaving the field straight from a press in the selection starts the drag as well, since no
      // further pen move may arrive here.
      if (dragState_ == kPressedInSelection) {
        dragState_ = kDragging;
        UiSetPenTarget(this);
      }
      StopAutoScroll();
      HideDropCaret();
      return UiStringField::Message(m);
    case kUiMsgTimer:
      if (m.data == kScrollTimer) {
        ScrollStep();
        return 0;
      }
      return UiStringField::Message(m);
    case kUiMsgCommand:
    case kUiMsgCut:
    case kUiMsgPaste: {
      HideDropCaret();
      const std::string before = TextString();
      const int16_t result = UiStringField::Message(m);
      const bool cursorKey = m.type == kUiMsgCommand && m.data >= 606 && m.data <= 609;
      // A key that left the text as it was keeps the undo text it had.
      if (result == 0 && !cursorKey && TextString() != before) {
        undo_ = before;
        RegisterUndo();
      }
      return result;
    }
    case kDataRequest: {
      // Answered only during a drag that this field still holds; otherwise the asker's slot is
      // left untouched.
      if (dragState_ != kDragging || !UiIsPenTarget(this)) return 0;
      auto** slot = static_cast<ClipItem**>(m.Pointer());
      if (!slot) return 0;
      MbString selected;
      GetSelectedText(&selected);
      // An item already in the slot is replaced, and the new one belongs to the asker.
      delete *slot;
      *slot = new ClipTextItem(selected.Text());
      return 0;
    }
    default:
      return UiStringField::Message(m);
  }
}

// ---------------------------------------------------------------------------
// UiClipEditField

UiClipEditField::UiClipEditField(int x, int y, int width, const char* text, uint16_t idValue, uint16_t styleBits,
                                 int16_t maximum)
    : UiDragEditField(x, y, width, text, idValue, styleBits, maximum) {
  auto make = [&](const UiBitmap* bitmap, uint16_t buttonId) {
    auto* icon = new UiIcon(UiRect::Of(0, 0, 10, 7), bitmap, buttonId, 0x8002, 30, true);
    // The icons lie outside the text area, hence non-client. They cannot take the focus, so
    // clicking one leaves the focus and the selection with the field.
    icon->status = static_cast<uint16_t>((icon->status | kUiNonClient) & ~kUiCanFocus);
    Add(icon, false);
    return icon;
  };
  copy_ = make(&Pictures().copy, kCopyId);
  paste_ = make(&Pictures().paste, kPasteId);
  Layout();
}

void UiClipEditField::Layout() {
  const int l = realRect.left, t = realRect.top, r = realRect.right;
  // The field is 16 rows high, with the two icons stacked in the 11 columns at the right. For a
  // field from 0 to 100 the icons start at 89 and the text runs from 6 to 83.
  UiRect field = realRect;
  field.bottom = UiClamp16(t + 16);
  if (copy_) copy_->Resize(UiRect::Of(r - 11, t, r, t + 8));
  if (paste_) paste_->Resize(UiRect::Of(r - 11, t + 8, r, t + 16));
  UiStringField::Resize(field);
  // Set after the base Resize, which lays out the field without knowing about the icons. The
  // visible end depends on this width and is therefore worked out last.
  clientRect = UiRect::Of(l + 6, t + 3, r - 17, t + 13);
  lastVisible_ = static_cast<int16_t>(VisibleEnd(firstVisible_));
}

int16_t UiClipEditField::Message(UiMessage& m) {
  if (m.type == kUiMsgShow) {
    Layout();
    return UiStringField::Message(m);
  }
  if (m.type == kClickCopy || m.type == kClickPaste) {
    UiMessage own;
    own.type = m.type == kClickCopy ? kUiMsgCopy : kUiMsgPaste;
    own.target = this;
    // Sent through Message again and not to UiStringField, so that a paste by icon also saves its
    // undo text.
    return Message(own);
  }
  return UiDragEditField::Message(m);
}

void UiClipEditField::Draw() {
  UiScreen* s = UiGetScreen();
  if (!parent || !s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  UiDragEditField::Draw();
  // Both frames are drawn after the field so that its own drawing does not cover them; the inner
  // one runs one pixel outside the text area.
  const Brush frame{1, colours[0], 0};
  s->Rectangle(this, realRect, frame, 1, kUiReplace);
  UiRect inner = clientRect;
  inner.Inflate(1);
  s->Rectangle(this, inner, frame, 1, kUiReplace);
  s->EndDraw();
}
