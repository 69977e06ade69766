// The icon chooser of the tool bars: its faces, its palette and its messages.
#include "math2d/widgets/icon_drop_button.h"

#include <algorithm>

#include "ui/object_manager.h"
#include "ui/ui_screen.h"

namespace {

constexpr uint16_t kGotFocus = 3855;
// A child's signal n arrives at the button as message id * 16 + 128 + n, so signal 8 of the arrow
// (2000) is 32136, of the palette (2001) 32152 and of the face (2002) 32168. Message switches on
// these three values.
constexpr uint16_t kArrowSignal8 = IconDropButton::kArrowId * 16 + 136;
constexpr uint16_t kPaletteSignal8 = IconDropButton::kPaletteId * 16 + 136;
constexpr uint16_t kFaceSignal8 = IconDropButton::kFaceId * 16 + 136;
constexpr uint16_t kFaceStyle = 0x4001;

// The arrow, one byte a row, most significant bit leftmost: a down-pointing
// triangle in the middle rows.
constexpr uint8_t kArrowRows[14] = {0, 0, 0, 0, 0, 0xFE, 0x7C, 0x38, 0x10, 0, 0, 0, 0, 0};

UiScreen* Screen() { return UiGetScreen(); }

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give a negative
// coordinate.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

UiRect ClampedRect(int l, int t, int r, int b) { return UiRect::Of(Clamp16(l), Clamp16(t), Clamp16(r), Clamp16(b)); }

// Calls the receiver's Message directly, so its effects are complete on return, unlike the signals
// that go through the queue. A null receiver is allowed.
void SendSimple(UiObject* to, uint16_t type) {
  if (!to) return;
  UiMessage m;
  m.type = type;
  m.target = to;
  to->Message(m);
}

// Opens a drawing bracket for an object when it can draw, closes it at the end of the scope.
class DrawBracket {
 public:
  explicit DrawBracket(UiObject* object) {
    // For an object that is not visible screen_ stays null, and the destructor then skips EndDraw,
    // so begin and end calls stay paired.
    if (object->status & kUiVisible) screen_ = Screen();
    if (screen_) screen_->BeginDraw(object);
  }
  ~DrawBracket() {
    if (screen_) screen_->EndDraw();
  }
  // A copied bracket would call EndDraw a second time for a single BeginDraw.
  DrawBracket(const DrawBracket&) = delete;
  DrawBracket& operator=(const DrawBracket&) = delete;

 private:
  UiScreen* screen_ = nullptr;
};

}  // namespace

const UiBitmap* IconDropArrowBitmap() {
  static UiBitmap arrow;
  // The static initialiser runs Borrow once, on the first call. The rows are 7 pixels wide: 0xFE
  // sets all seven and 0x10 only the middle one, the tip of the arrow.
  static const bool made = (arrow.Borrow(kArrowRows, 7, 14), true);
  (void)made;
  return &arrow;
}

// ---------------------------------------------------------------------------
// IconFaceButton

IconFaceButton::IconFaceButton(const UiRect& rect, const UiBitmap* bitmap, uint16_t objectId)
    : UiIcon(rect, bitmap, objectId, kFaceStyle, 12, false), shown_(bitmap) {
  type = kType;
  RemoveStatus(kUiCanFocus | kUiPenInput);
}

// Draw paints from shown_, so it has to change together with the bitmap held by the base class.
void IconFaceButton::SetBitmap(const UiBitmap* bitmap) {
  UiIcon::SetBitmap(bitmap);
  shown_ = bitmap;
}

void IconFaceButton::SetSeparator(bool on) { separator_ = on; }

// Only a visible face can go down. The release paths in Message call SetPressed(false) directly,
// so a face hidden while pressed can still come up.
void IconFaceButton::ShowPressed(bool on) {
  if (status & kUiVisible) SetPressed(on);
}

// Pen messages get here from IconDropButton::Track. A release raises the face before signalling,
// and the signal comes back to the button as kArrowSignal8 or kFaceSignal8, where the palette is
// opened or closed or the choice is signalled.
int16_t IconFaceButton::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgPenMove:
    case kUiMsgPenDown:
    case kUiMsgPenEnter:
      ShowPressed(true);
      return 0;
    case kUiMsgPenUp:
      SetPressed(false);
      CheckSendSignal(8);
      return 0;
    case kUiMsgPenLeave:
      SetPressed(false);
      return 0;
    default:
      return UiControl::Message(m);
  }
}

void IconFaceButton::Draw() {
  UiScreen* s = Screen();
  if (!s || !(status & kUiVisible)) return;
  // A latched face gets its pressed bit back at each draw, before the pressed state is read below,
  // so it is painted down even after a pen release cleared the bit.
  if (Latched()) style |= kUiCtlPressed;
  const bool pressed = Pressed();
  const UiRect& r = realRect;
  s->BeginDraw(this);
  const uint8_t paper = pressed ? 1 : colours[0];
  s->Rectangle(this, clientRect, Brush{paper, paper, Brush::kFill}, 0, kUiReplace);
  if (shown_ && shown_->width && shown_->height) {
    // The separator takes one column away from the space the picture is centred in. The arrow part
    // is 11 columns wide, which leaves 10, so its 7-pixel picture starts (10 - 7) / 2 = 1 column
    // in.
    const int room = r.right - r.left + 1 - (separator_ ? 1 : 0);
    UiPoint at;
    at.SetClamped(r.left + (room - shown_->width) / 2, r.top + (r.bottom - r.top + 1 - shown_->height) / 2);
    s->DrawBitmap(this, at, shown_, false, pressed ? kUiReplaceInverted : kUiReplace);
  }
  const Brush ink{1, 1, 0};
  if (separator_) s->Line(this, r.right, r.top, r.right, r.bottom, ink, 1, kUiReplace);
  s->Line(this, r.left, r.bottom, r.right, r.bottom, ink, 1, kUiReplace);
  // The face that starts at its parent's left edge gets the first pixel of its bottom line painted
  // back in the paper colour. This must follow the line drawn above.
  if (parent && r.left == parent->realRect.left) {
    const uint8_t c = pressed ? 1 : colours[0];
    s->Rectangle(this, UiRect::Of(r.left, r.bottom, r.left, r.bottom), Brush{c, c, Brush::kFill}, 0, kUiReplace);
  }
  s->EndDraw();
}

// ---------------------------------------------------------------------------
// IconPalette

IconPalette::IconPalette(IconDropButton* owner, const UiRect& cell) : UiObject(cell), owner_(owner), cell_(cell) {
  type = kType;
  AddStatus(0x8038 | 0x6000);
  RemoveStatus(kUiCanFocus);
  // A face too narrow for a cell still gives cells of a pixel: the grid
  // arithmetic divides by them.
  cellWidth_ = std::max(1, cell.right - cell.left);
  cellHeight_ = std::max(1, cell.bottom - cell.top);
  if (owner) {
    if (owner->Layout() & IconDropButton::kColumnsFixed) flags_ |= kColumnsFixed;
    // This is -1 for an empty list. The sizes below then count from 0, which gives a palette of
    // one blank cell rather than none.
    last_ = owner->LastIndex();
    // A count of 0 would leave no room for any icon.
    const int fixed = std::max<int>(1, owner->FixedCount());
    const int beyond = std::max(0, last_);
    if (flags_ & kColumnsFixed) {
      // Ten entries in 4 fixed columns: last_ is 9, so there are 9 / 4 + 1 = 3 rows and the last
      // two of the 12 cells stay empty.
      columns_ = fixed;
      rows_ = beyond / columns_ + 1;
    } else {
      rows_ = fixed;
      // With rows fixed the cells are still numbered row by row, so whole rows at the end may be
      // empty: 5 entries in 4 rows give 2 columns and use only 3 rows.
      columns_ = beyond / rows_ + 1;
    }
    const UiRect& o = owner->realRect;
    const int left = o.left, top = o.bottom + 1;
    int right = left + cellWidth_ * columns_ + 1;
    const int bottom = top + cellHeight_ * rows_ + 1;
    int dx = 0;
    if (UiScreen* s = Screen(); s && right >= s->Width() - 2) dx = s->Width() - right;
    // Both edges move by the same dx, so the palette keeps its width and the cell arithmetic still
    // holds.
    right += dx;
    realRect = ClampedRect(left + dx, top, right, bottom);
  }
  // The base class was constructed with the cell's rectangle, so the client and clip rectangles
  // must follow the full grid as well.
  clientRect = realRect;
  clipRect = realRect;
}

IconPalette::~IconPalette() {
  // The button clears owner_ before it deletes the palette itself. The call is therefore made when
  // something else destroys the palette, and keeps the button from holding a dangling pointer.
  if (owner_) owner_->PaletteGone(this);
}

void IconPalette::RowColumn(int index, int* row, int* column) const {
  *row = index / columns_ + 1;
  *column = index % columns_ + 1;
}

// The inverse of RowColumn: with 4 columns index 6 is row 2, column 3, and (2 - 1) * 4 + (3 - 1)
// is 6 again. The result may lie above last_, so callers compare it.
int IconPalette::IndexAt(int row, int column) const { return (row - 1) * columns_ + (column - 1); }

UiPoint IconPalette::CellOrigin(int index) const {
  UiPoint p;
  if (index < 0) index = 0;
  p.SetClamped(realRect.left + cellWidth_ * (index % columns_), realRect.top + cellHeight_ * (index / columns_));
  return p;
}

// The right and bottom edges are the next cell's left and top, which is how neighbours share a
// line. On failure *out is left unchanged.
bool IconPalette::CellRect(int index, UiRect* out) const {
  if (index < 0) return false;
  const UiPoint p = CellOrigin(index);
  *out = ClampedRect(p.x, p.y, p.x + cellWidth_, p.y + cellHeight_);
  return true;
}

int IconPalette::CellAt(UiPoint point) const {
  if (!realRect.ContainsPoint(point.x, point.y)) return -1;
  const int row = (point.y - realRect.top + 1) / cellHeight_;
  const int column = (point.x - realRect.left + 1) / cellWidth_;
  // The rectangle reaches past the last full cell, so the upper bounds matter: with 4 columns of
  // 20 pixels the right edge is 81 from the left, and (81 + 1) / 20 = 4 is no column.
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return -1;
  return column + row * columns_;
}

void IconPalette::DrawCell(int index, bool highlighted) {
  UiScreen* s = Screen();
  UiRect cell;
  if (!s || !CellRect(index, &cell)) return;
  UiRect inside = cell;
  // Takes the cell's border off, so that repainting one cell leaves the shared grid lines alone. A
  // cell too small to have an interior is not drawn.
  inside.Deflate(1);
  if (inside.IsEmpty()) return;
  s->Invalidate(inside);
  s->Rectangle(this, inside, Brush{colours[0], colours[0], Brush::kFill}, 0, kUiReplace);
  // Guards the list access: cells above last_ have no entry and are painted as blank paper.
  if (owner_ && index <= last_) {
    const UiBitmap* b = owner_->Choices()[index].bitmap;
    if (b && b->width && b->height) {
      UiPoint at;
      at.SetClamped(inside.left + (inside.Width() - b->width) / 2, inside.top + (inside.Height() - b->height) / 2);
      s->DrawBitmap(this, at, b, false, kUiReplace);
    }
  }
  // Inverting works because the cell has just been repainted from its paper. Done twice without
  // that, it would cancel itself.
  if (highlighted) s->Rectangle(this, inside, Brush{1, 1, Brush::kFill}, 0, kUiInvert);
}

int IconPalette::SetCurrent(int index) {
  // CellAt can answer an empty cell of the grid; it is turned into "no highlight" here, so
  // current_ is -1 or a real entry.
  if (index < 0 || index > last_) index = -1;
  if (!(status & kUiVisible) || index == current_) return last_;
  const int old = current_;
  current_ = static_cast<int16_t>(index);
  DrawBracket bracket(this);
  if (old >= 0) DrawCell(old, false);
  if (index >= 0) DrawCell(index, true);
  return last_;
}

// Steps within one column until it finds a cell that has an entry. With 10 entries in 4 columns,
// moving down from index 6 tries row 3 (index 10, above 9), wraps to row 1 and lands on index 2.
// The try count bounds the loop.
void IconPalette::MoveRows(int step) {
  if (current_ < 0) return;
  int row, column;
  RowColumn(current_, &row, &column);
  for (int tries = 0; tries <= rows_; ++tries) {
    row += step;
    if (row < 1) row = rows_;
    if (row > rows_) row = 1;
    const int target = IndexAt(row, column);
    if (target <= last_) {
      SetCurrent(target);
      return;
    }
  }
}

// The same search along one row: with 10 entries in 4 columns, a step right from index 9 passes
// the empty cells 10 and 11 and wraps to 8.
void IconPalette::MoveColumns(int step) {
  if (current_ < 0) return;
  int row, column;
  RowColumn(current_, &row, &column);
  for (int tries = 0; tries <= columns_; ++tries) {
    column += step;
    if (column < 1) column = columns_;
    if (column > columns_) column = 1;
    const int target = IndexAt(row, column);
    if (target <= last_) {
      SetCurrent(target);
      return;
    }
  }
}

void IconPalette::SendSignal(int n) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !owner_) return;
  UiMessage m;
  m.type = static_cast<uint16_t>(kUiMsgSignalBase + IconDropButton::kPaletteId * 16 + n);
  // No highlight (-1) travels as 65535; the owner casts it back to a signed 16-bit value.
  m.data = static_cast<uint16_t>(current_);
  m.target = owner_;
  m.source = owner_;
  // The signal is queued rather than delivered at once, because the owner deletes this palette
  // when it handles it and the palette is still running its own Message here.
  q->Push(m);
}

void IconPalette::Release() {
  if (ObjectManager* manager = UiGetObjectManager()) manager->PopInputOwner(this);
}

int16_t IconPalette::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgHide:
    case kUiMsgFocusLost:
      Release();
      // Losing the pen in the middle of a press also drops the highlight and queues a focus-lost
      // message to the owner, which closes the palette. Without a press under way the owner is not
      // told.
      if (Captured()) {
        SetCurrent(-1);
        current_ = -1;  // also while hidden, when SetCurrent draws and changes nothing
        flags_ &= static_cast<uint8_t>(~kCaptured);
        if (MessageQueue* q = UiGetMessageQueue(); q && owner_) {
          UiMessage lost;
          lost.type = kUiMsgFocusLost;
          lost.target = owner_;
          q->Push(lost);
        }
      }
      return UiObject::Message(m);
    case kUiMsgPenMove:
      SetCurrent(CellAt(m.Point()));
      return 0;
    case kUiMsgPenDown:
      // A second press without a release (the host sends what it likes) must
      // not stack the palette twice among the input owners.
      if (ObjectManager* manager = UiGetObjectManager(); manager && !(status & kUiInputOwner))
        manager->PushInputOwner(this);
      SetCurrent(CellAt(m.Point()));
      // While this flag is set the keyboard moves below are ignored, so that pen and keys do not
      // both steer the highlight.
      flags_ |= kCaptured;
      return 0;
    case kUiMsgPenUp:
      Release();
      // Must come before SetCurrent(-1), since the signal carries current_. A release off the
      // entries sends -1.
      SendSignal(8);
      SetCurrent(-1);
      flags_ &= static_cast<uint8_t>(~kCaptured);
      return 0;
    case kUiMsgPenLeave:
      SetCurrent(-1);
      return 0;
    case kUiMsgCommand:
      if (!Captured()) {
        switch (m.data) {
          case 606: MoveRows(-1); break;
          case 607: MoveRows(1); break;
          case 608: MoveColumns(-1); break;
          case 609: MoveColumns(1); break;
          default: break;
        }
      }
      return UiObject::Message(m);
    default:
      return UiObject::Message(m);
  }
}

void IconPalette::Draw() {
  UiScreen* s = Screen();
  if (!s || !(status & kUiVisible)) return;
  const UiRect& r = realRect;
  s->BeginDraw(this);
  s->Rectangle(this, r, Brush{colours[0], colours[0], Brush::kFill}, 0, kUiReplace);
  const Brush ink{1, 1, 0};
  for (int x = r.left; x <= r.right; x += cellWidth_) s->Line(this, x, r.top, x, r.bottom, ink, 1, kUiReplace);
  for (int y = r.top; y <= r.bottom; y += cellHeight_) s->Line(this, r.left, y, r.right, y, ink, 1, kUiReplace);
  // The right and bottom edges lie one pixel past the last line of the loops: 4 columns of 20
  // pixels draw lines at 0 to 80 while the edge is at 81. They need lines of their own.
  s->Line(this, r.right, r.top, r.right, r.bottom, ink, 1, kUiReplace);
  s->Line(this, r.left, r.bottom, r.right, r.bottom, ink, 1, kUiReplace);
  for (int i = 0; i <= last_ && i < rows_ * columns_; ++i) DrawCell(i, i == current_);
  s->EndDraw();
}

// ---------------------------------------------------------------------------
// IconDropButton

namespace {

const UiBitmap* FirstBitmap(const IconChoice* choices) { return choices ? choices[0].bitmap : nullptr; }
// In an empty list the first entry is the end entry, whose id belongs to the button and not to a
// choice, so the answer is 0.
uint16_t FirstId(const IconChoice* choices) { return choices && choices[0].bitmap ? choices[0].id : 0; }

// Resizes the caller's rectangle in place and returns it, so that the constructor can pass the
// final size straight to the base class.
UiRect& Sized(UiRect& rect, int width, int height) {
  rect = ClampedRect(rect.left, rect.top, rect.left + width, rect.top + height);
  return rect;
}

}  // namespace

IconDropButton::IconDropButton(UiRect& rect, const IconChoice* choices, uint8_t fixedCount, uint8_t layout,
                               uint16_t styleBits)
    : IconDropButton(rect, 22, 15, choices, fixedCount, layout, styleBits) {}

IconDropButton::IconDropButton(UiRect& rect, int faceWidth, int faceHeight, const IconChoice* choices,
                               uint8_t fixedCount, uint8_t layout, uint16_t styleBits)
    : UiIcon(Sized(rect, faceWidth + 9, faceHeight), FirstBitmap(choices), FirstId(choices), styleBits, 12, false) {
  type = kType;
  Build(choices, fixedCount, layout);
  rect = realRect;
}

void IconDropButton::Build(const IconChoice* choices, uint8_t fixedCount, uint8_t layout) {
  choices_ = choices;
  fixedCount_ = fixedCount;
  layout_ = layout;
  ScanChoices();
  const UiRect& r = realRect;
  // The arrow begins right of the face's last column: a face picture as wide as the face
  // ends in a frame column there, which an arrow drawn over it (pressed or released) would
  // take away until a whole redraw painted the face again.
  arrow_ = new IconFaceButton(ClampedRect(r.right - 10, r.top, r.right, r.bottom), IconDropArrowBitmap(), kArrowId);
  // The arrow takes the last 11 columns and the face the rest. The standard button, whose right
  // edge is left + 31, has its face at left to left + 20 and its arrow at left + 21 to left + 31.
  face_ = new IconFaceButton(ClampedRect(r.left, r.top, r.right - 11, r.bottom), nullptr, kFaceId);
  face_->SetSeparator(false);
  Add(arrow_, false);
  Add(face_, false);
  // Needs face_ and the scanned list, so it comes after both.
  Show(0);
  AddStatus(kUiPopup | kUiCanFocus);
}

IconDropButton::~IconDropButton() {
  if (palette_) {
    IconPalette* p = palette_;
    palette_ = nullptr;
    // Cutting the link first keeps the palette's destructor from calling back into a button that
    // is itself being destroyed. The palette must also leave its parent before it is deleted.
    p->owner_ = nullptr;
    if (p->parent) p->parent->Remove(p, false);
    delete p;
  }
}

void IconDropButton::ScanChoices() {
  entries_ = 0;
  endId_ = 0;
  if (!choices_) return;
  // Only the end entry's id is wanted from beyond the first entries, and the
  // search for it stops at the end entry.
  while (entries_ < kEndSearchLimit && choices_[entries_].bitmap) ++entries_;
  // When no end entry turns up within the limit, endId_ stays 0 and the button signals with the
  // chosen entry's id.
  if (entries_ < kEndSearchLimit) endId_ = choices_[entries_].id;
}

// A list of 300 entries answers 255 and an empty one -1, so "index <= LastIndex()" is the test
// used before reading an entry.
int IconDropButton::LastIndex() const { return std::min(entries_, kMaxEntries) - 1; }

void IconDropButton::Show(int index) {
  // The clamp keeps the index within the uint8_t that stores it. It does not check the list: with
  // no entries selected_ is 0, above LastIndex(), and the face gets no picture.
  selected_ = static_cast<uint8_t>(std::clamp(index, 0, kMaxEntries - 1));
  if (face_) face_->SetBitmap(selected_ <= LastIndex() ? choices_[selected_].bitmap : nullptr);
  if ((status & kUiVisible) && Screen()) {
    Screen()->Invalidate(clipRect);
    Draw();
  }
}

int IconDropButton::SetSelection(int index) {
  if (index < 0) return 0;
  if (index > LastIndex()) return LastIndex();
  Show(index);
  return index;
}

uint16_t IconDropButton::SelectedId() const { return selected_ <= LastIndex() ? choices_[selected_].id : 0; }

int16_t IconDropButton::IndexOfId(uint16_t id) const {
  // Looks at up to 257 entries, so the answer can be 256, one above the highest selectable index.
  // SetChoices counts that as missing, and SetSelection leaves the choice as it is.
  const int searched = std::min(entries_, kMaxEntries + 1);
  for (int i = 0; i < searched; ++i)
    if (choices_[i].id == id) return static_cast<int16_t>(i);
  return -1;
}

int IconDropButton::SelectById(uint16_t id, bool latch) {
  if (!choices_) return 0;
  // The latch comes off before the search, so an unknown id leaves the face unlatched with its old
  // choice.
  if (latch) face_->SetLatched(false);
  const int index = IndexOfId(id);
  if (index < 0) return 1;
  SetSelection(index);
  if (latch) face_->SetLatched(true);
  return 0;
}

bool IconDropButton::SetChoices(const IconChoice* choices, uint8_t fixedCount, uint8_t layout) {
  // Has to be read while choices_ still names the old list; afterwards selected_ would index the
  // new one.
  const uint16_t chosen = SelectedId();
  // An open palette shows the old list in the old shape: it goes first.
  if (palette_) ClosePopup();
  choices_ = choices;
  fixedCount_ = fixedCount;
  layout_ = layout;
  ScanChoices();
  hovered_ = nullptr;
  const int index = IndexOfId(chosen);
  const bool missing = index < 0 || index > LastIndex();
  Show(missing ? 0 : index);
  return missing;
}

bool IconDropButton::SetHidden(bool hide, bool redrawParent) {
  const bool old = Hidden();
  hidden_ = static_cast<uint8_t>(hide ? (hidden_ | 1) : (hidden_ & ~1));
  if (old == hide || !parent) return old;
  // hidden_ is already updated here, which matters for showing: Message drops kUiMsgShow as long
  // as Hidden() is true.
  SendSimple(this, hide ? kUiMsgHide : kUiMsgShow);
  if (UiScreen* s = Screen()) {
    s->Invalidate(realRect);
    if (redrawParent) {
      s->BeginDraw(parent);
      parent->Draw();
      s->EndDraw();
    }
  }
  return old;
}

void IconDropButton::KillTimer() {
  if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kTimer);
}

// Without an open palette this does nothing, so the pen-up case can call it unconditionally.
void IconDropButton::HoldInput() {
  // Keys reach the button while its palette is open; a press outside every
  // pop-up takes the input back and closes the palette (message 17).
  if (ObjectManager* manager = UiGetObjectManager(); manager && palette_) manager->TakeInputTemporarily(this);
}

void IconDropButton::ClosePopup() {
  ObjectManager* manager = UiGetObjectManager();
  // Temporary input is ended only if this button is the current target through HoldInput, not
  // through the input ownership pushed on a pen press; that is popped at pen up.
  if (manager && manager->CurrentInputTarget() == this && !(status & kUiInputOwner)) manager->EndTemporaryInput();
  ClosePalette();
}

IconPalette* IconDropButton::OpenPalette() {
  if (palette_) return palette_;
  {
    DrawBracket bracket(this);
    if (hovered_) {
      UiObject* was = hovered_;
      // Cleared before the message goes out, so that nothing called from it finds the old hover
      // target.
      hovered_ = nullptr;
      SendSimple(was, kUiMsgPenLeave);
    }
    palette_ = new IconPalette(this, face_->realRect);
    if (ObjectManager* manager = UiGetObjectManager()) manager->Add(palette_, true);
    // A palette that is not visible ignores SetCurrent, so the highlight is set after the palette
    // has been added to the manager.
    palette_->SetCurrent(selected_);
    arrow_->SetPressed(true);
    KillTimer();
  }
  // While the pen is held the button already owns the input. The pen-up case calls HoldInput once
  // that ownership is popped.
  if (!(status & kUiInputOwner)) HoldInput();
  return palette_;
}

void IconDropButton::ClosePalette() {
  UiScreen* s = (status & kUiVisible) ? Screen() : nullptr;
  if (s) {
    s->BeginDraw(this);
    s->Invalidate(realRect);
  }
  if (IconPalette* p = palette_) {
    // Both pointers are cleared before the removal, so neither object can reach the other while
    // the palette is taken down, and its destructor does not call PaletteGone.
    palette_ = nullptr;
    p->owner_ = nullptr;
    if (p->parent) p->parent->Remove(p, true);
    delete p;
  }
  arrow_->SetPressed(false);
  hovered_ = nullptr;
  if (s) s->EndDraw();
}

void IconDropButton::PaletteGone(IconPalette* palette) {
  if (palette_ != palette) return;
  palette_ = nullptr;
  // Track sends a leave message to hovered_, which must not point to a deleted palette.
  if (hovered_ == palette) hovered_ = nullptr;
}

void IconDropButton::Track(UiMessage& m) {
  DrawBracket bracket(this);
  const UiPoint p = m.Point();
  UiObject* hit = nullptr;
  // While the palette is open the face and the arrow cannot be hit, even with the pen over them.
  if (palette_) {
    if (palette_->realRect.ContainsPoint(p.x, p.y)) hit = palette_;
  } else {
    UiRect arrowArea = arrow_->realRect;
    // A pressed arrow reaches 4 pixels further on each side and is tested before the face, so a
    // small slip of the pen does not release it.
    if (arrow_->IsPressed()) arrowArea.InflateSaturated(4);
    if (arrowArea.ContainsPoint(p.x, p.y)) {
      hit = arrow_;
    } else if (face_->realRect.ContainsPoint(p.x, p.y)) {
      hit = face_;
    }
  }
  if (hit) {
    // The child gets its own copy with a new target and no link to a following message, which
    // leaves the caller's message untouched.
    UiMessage copy = m;
    copy.target = hit;
    copy.next = nullptr;
    hit->Message(copy);
    // The child may have closed the palette that it was.
    if (hit == palette_ || hit == arrow_ || hit == face_) {
      if (hit != hovered_) {
        // The child has handled the message by now; then the old one is told the pen left and the
        // new one that it entered. That second message is what presses a face the pen slides onto.
        if (hovered_) SendSimple(hovered_, kUiMsgPenLeave);
        SendSimple(hit, kUiMsgPenEnter);
        hovered_ = hit;
      }
      return;
    }
  }
  if (hovered_) {
    UiObject* was = hovered_;
    hovered_ = nullptr;
    SendSimple(was, kUiMsgPenLeave);
  }
}

void IconDropButton::SendSignal(int n) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !parent) return;
  const uint16_t chosen = SelectedId();
  // With end id 100, chosen id 7 and n = 8 the type is 100 * 16 + 8 + 128 = 1736 and the data 7.
  // With end id 0 the type is 7 * 16 + 136 = 248.
  const uint16_t signalId = endId_ ? endId_ : chosen;
  UiMessage m;
  m.type = static_cast<uint16_t>(signalId * 16 + n + kUiMsgSignalBase);
  m.data = chosen;
  m.target = parent;
  m.source = this;
  q->Push(m);
}

int16_t IconDropButton::Message(UiMessage& m) {
  ObjectManager* manager = UiGetObjectManager();
  switch (m.type) {
    case kUiMsgHide:
      if (palette_) ClosePopup();
      KillTimer();
      return UiObject::Message(m);
    case kUiMsgShow:
      if (Hidden()) return 0;
      return UiControl::Message(m);
    case kUiMsgPenMove:
      // Moves count only between pen down and pen up, while the button owns the input.
      if (status & kUiInputOwner) Track(m);
      return 0;
    case kUiMsgPenDown:
      if (palette_) {
        // A press with the palette open only closes it; it is not passed on to the face or the
        // arrow.
        ClosePopup();
      } else if (status & kUiVisible) {
        if (manager && !(status & kUiInputOwner)) manager->PushInputOwner(this);
        Track(m);
      }
      return 0;
    case kUiMsgPenUp:
      if (status & kUiInputOwner) {
        KillTimer();
        // The release is tracked first, so that the child under the pen can signal; only then is
        // the input ownership given back.
        Track(m);
        if (manager) manager->PopInputOwner(this);
        hovered_ = nullptr;
        // A palette opened while the pen was held keeps the keys once the pen is up.
        HoldInput();
      }
      return 0;
    case kUiMsgFocusLost:
      if (palette_) ClosePalette();
      return UiControl::Message(m);
    case kUiMsgPenLeave:
      KillTimer();
      if (hovered_) {
        UiObject* was = hovered_;
        hovered_ = nullptr;
        SendSimple(was, kUiMsgPenLeave);
      }
      return 0;
    case kUiMsgTimer:
      OpenPalette();
      return 0;
    case kUiMsgCommand:
      if (!palette_) return 0;
      if (m.data == 13 || m.data == 27) {
        if (m.data == 13) {
          // Code 13 takes the highlighted entry and 27 just closes. Current() must be read before
          // ClosePopup deletes the palette. With no highlight it is -1, the choice stays and is
          // signalled as it is.
          SetSelection(palette_->Current());
          SendSignal(8);
        }
        ClosePopup();
        return 0;
      }
      // Other commands go on to the palette, which moves its highlight for 606 to 609.
      return palette_->Message(m);
    case kGotFocus:
      if (UiScreen* s = Screen(); s && (status & kUiVisible)) {
        s->Invalidate(realRect);
        s->BeginDraw(this);
        const UiRect& f = face_->realRect;
        s->Rectangle(this, UiRect::Of(f.right, f.top + 1, f.right, f.top + 1), Brush{0, 0, Brush::kFill}, 0,
                     kUiReplace);
        s->EndDraw();
      }
      return UiControl::Message(m);
    case kArrowSignal8:
      if (palette_) {
        ClosePopup();
      } else {
        OpenPalette();
      }
      return 0;
    case kPaletteSignal8: {
      const int chosen = static_cast<int16_t>(m.data);
      SetSelection(chosen);
      ClosePopup();
      // A release off the entries arrives as -1: SetSelection ignores it, the palette closes and
      // the parent hears nothing.
      if (chosen >= 0) SendSignal(8);
      return 0;
    }
    case kFaceSignal8:
      ClosePopup();
      SendSignal(8);
      return 0;
    default:
      return UiControl::Message(m);
  }
}

// Goes straight to UiObject's drawing and passes over UiIcon's, although the constructor gave
// UiIcon the first picture; the shown icon belongs to face_.
void IconDropButton::Draw() { UiObject::Draw(); }
