/*
 * Edits the text held by the text view base: keys, pen and clipboard messages arrive in Message,
 * change a copy of the text, and the result is stored, laid out again and redrawn. The cursor is a
 * line and a byte column, so edits turn it into a text offset first and back again afterwards,
 * because a new layout can move the line breaks. The flags decide whether a caret, a selection or
 * a pen drag is current. The caret has one owner at a time and is hidden before the pixels under
 * it change. A separate state object carries cursor, selection and scroll position across a modal
 * window.
 */
#include "ui/ui_edit_box.h"

#include <algorithm>
#include <cstring>

#include "numtext/mbtext.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_scroll_bar.h"
#include "ui/ui_system.h"

namespace {

constexpr uint16_t kMsgModalStarts = 51;
constexpr uint16_t kMsgVScroll = 24;
constexpr uint16_t kMsgHScroll = 25;
// Message lets 0x04 through to HandleSelectKey as well, but that bit alone does not extend a
// selection.
constexpr uint16_t kSelectModifiers = 0x03;

// Marks the first byte of a two-byte character. The second byte may have the same values, so a
// byte can be told apart only by walking from a known character start, as the loops below do.
bool IsLead(uint8_t byte) { return byte >= 0xEC && byte <= 0xEE; }

// High byte first: 0x41 gives one byte, 0xEC10 gives the bytes EC and 10.
std::string CharacterOf(uint16_t code) {
  std::string piece;
  if (code > 0xFF) piece += static_cast<char>(code >> 8);
  piece += static_cast<char>(code & 0xFF);
  return piece;
}

// The editing keys, 8, 13 and 600 to 609, lie outside both ranges, so they are not taken for text.
bool IsTextCode(uint16_t code) { return (code >= 0x20 && code <= 0x7E) || (code >= 0xEC00 && code <= 0xEEFF); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction

UiEditBox::UiEditBox(const UiRect& rect, uint16_t idValue, uint16_t styleBits, const char* text, uint16_t maximumLength)
    : UiTextView(rect, idValue, static_cast<uint16_t>((styleBits & 0xFF5F) | 0x0040), text, maximumLength) {
  type = kType;
  // Bits 8, 9 and 10, the numbers of the signals this class sends through CheckSendSignal.
  signalMask |= 0x0700;
  // Paired with UiCaretRelease in the destructor.
  UiCaretAddRef();
}

UiEditBox::~UiEditBox() {
  // Hidden while this box still owns the caret; after the ownership is given up OwnsCaret would be
  // false and the caret would be left alone.
  if (OwnsCaret()) UiCaretAcquire()->Hide();
  UiCaretReleaseOwner(this);
  UiCaretRelease();
}

bool UiEditBox::OwnsCaret() const { return UiCaretExists() && UiCaretOwner() == this; }

// ---------------------------------------------------------------------------
// Lines and positions

int UiEditBox::LineStart(int line) {
  const uint16_t start = LineOffset(std::max(line, 0));
  // A line past the last one starts at the end of the text, so callers get a usable offset without
  // a test of their own.
  return start == kNoLine ? TextLength() : start;
}

int UiEditBox::LineLength(int line) {
  int length = 0;
  LineText(std::max(line, 0), &length);
  return length;
}

uint8_t UiEditBox::ByteAt(int offset) const {
  if (!Text() || offset < 0 || offset >= TextLength()) return 0;
  return static_cast<uint8_t>(Text()[offset]);
}

void UiEditBox::SetCursorByOffset(int offset) {
  previous_ = cursor_;
  offset = std::clamp(std::min(offset, static_cast<int>(MaximumLength())), 0, TextLength());
  if (TextLength() == 0) {
    cursor_ = {};
    return;
  }
  int line = 0;
  for (int l = 1; l < LineCount(); ++l) {
    const uint16_t start = LineOffset(l);
    if (start == kNoLine || start > offset) break;
    line = l;
  }
  cursor_ = {static_cast<int16_t>(offset - LineStart(line)), static_cast<int16_t>(line)};
}

void UiEditBox::ComputeCursorPoint() {
  // Kept for UpdateCaret, which goes back to it when the caret cannot be placed.
  previousPoint_ = cursorPoint_;
  int x = clientRect.left + 2 - HPosition();
  if (cursor_.column > 0 && Text()) {
    int length = 0;
    const char* line = LineText(cursor_.line, &length);
    if (line) x += UiMeasureText(line, GetFont(), std::min<int>(cursor_.column, length));
  }
  cursorPoint_ = {UiClamp16(x), UiClamp16(clientRect.top + 2 + (cursor_.line - TopLine()) * LineHeight())};
}

void UiEditBox::CursorToLineEnd(int line) {
  cursor_ = {static_cast<int16_t>(LineLength(line)), static_cast<int16_t>(line)};
}

// Turns a point in the view into the nearest cursor position. Without allowAbove a point over the
// first row counts as the top line.
void UiEditBox::PlaceCursorAtPoint(UiPoint point, bool allowAbove) {
  previous_ = cursor_;
  const int lh = std::max(LineHeight(), 1);
  int line = TopLine();
  if (allowAbove && point.y < clientRect.top + 2) {
    // Rounds up, so a single pixel above the first row already means the line before it.
    line -= (clientRect.top + 2 - point.y + lh - 1) / lh;
    line = std::max(line, 0);
  } else if (point.y >= clientRect.top + lh + 2) {
    // With a client top of 0 and height 10 the first row reaches to y 11; y 12 gives one line
    // further down and y 22 gives two.
    line += (point.y - (clientRect.top + lh + 2)) / lh + 1;
  }
  if (LineCount() <= 0 || TextLength() == 0) {
    cursor_ = {};
    return;
  }
  if (line >= LineCount()) {
    CursorToLineEnd(LineCount() - 1);
    return;
  }
  int length = 0;
  const char* text = LineText(line, &length);
  // Undoes the scrolling and the margin, so that x can be compared with widths measured from the
  // line start.
  const int x = point.x + HPosition() - clientRect.left - 2;
  int left = 0, at = 0;
  while (text && at < length) {
    const int bytes = IsLead(static_cast<uint8_t>(text[at])) && at + 1 < length ? 2 : 1;
    const int right = left + UiMeasureText(text + at, GetFont(), bytes);
    if (right > x) {
      // Takes the nearer side of the character: in one spanning 10 to 18, x 15 goes after it and x
      // 12 before it. A hit on the line's last character stays before it; a point beyond that lets
      // the loop run out at the line end.
      if (at + bytes < length && right - x < x - left) at += bytes;
      break;
    }
    left = right;
    at += bytes;
  }
  cursor_ = {static_cast<int16_t>(at), static_cast<int16_t>(line)};
}

// Stays within the line; the callers handle the step to another line.
void UiEditBox::MoveChar(int direction) {
  int length = 0;
  const char* text = LineText(cursor_.line, &length);
  if (!text) return;
  if (direction < 0) {
    // Going back has to walk from the line start. For the bytes 41 EC 10 and column 3 the last
    // character start is 1, so the cursor skips both bytes of the second character.
    int at = 0, start = 0;
    while (at < cursor_.column) {
      start = at;
      at += IsLead(static_cast<uint8_t>(text[at])) && at + 1 < length ? 2 : 1;
    }
    cursor_.column = static_cast<int16_t>(start);
  } else if (cursor_.column < length) {
    const int at = cursor_.column;
    cursor_.column = static_cast<int16_t>(at + (IsLead(static_cast<uint8_t>(text[at])) && at + 1 < length ? 2 : 1));
  }
}

void UiEditBox::OrderedSelection(int* start, int* end) {
  // The end moves with the cursor and can lie before the anchor, so copies are swapped and the
  // members keep their direction. The offsets returned are start inclusive, end exclusive.
  UiEditPosition a = anchor_, b = end_;
  if (b.line < a.line || (b.line == a.line && b.column < a.column)) std::swap(a, b);
  *start = std::clamp(LineStart(a.line) + a.column, 0, TextLength());
  *end = std::clamp(LineStart(b.line) + b.column, 0, TextLength());
}

// ---------------------------------------------------------------------------
// Caret

void UiEditBox::SetCaretOn(bool on) {
  // The flag is set even if another box owns the caret; AttachCaret passes it on later.
  flags_ = static_cast<uint16_t>(on ? flags_ | kCaretOn : flags_ & ~kCaretOn);
  if (OwnsCaret()) UiCaretAcquire()->SetEnabled(on);
}

void UiEditBox::CaretOff() {
  flags_ &= static_cast<uint16_t>(~kCaretOn);
  if (OwnsCaret()) UiCaretAcquire()->SetEnabled(false);
  // Unlike SetCaretOn(false), this also tells the listener that editing has stopped, which is why
  // hiding and losing focus come through here.
  CheckSendSignal(10);
}

// Takes the caret off the screen but leaves kCaretOn set, so that UpdateCaret can show it again.
// It does nothing once the flag is cleared, so it has to come before the flag changes.
void UiEditBox::HideCaret() {
  if ((flags_ & kCaretOn) && OwnsCaret()) UiCaretAcquire()->Hide();
}

void UiEditBox::AttachCaret() {
  if (!UiSystemRunning() || !UiGetScreen()) return;
  UiCaret* caret = UiCaretAcquire();
  UiCaretParams params;
  params.height = static_cast<int16_t>(LineHeight());
  params.marginLeft = 0;
  params.marginTop = 2;
  params.marginRight = 0;
  params.marginBottom = 2;
  caret->Attach(this, UiCaret::kThickBar, params);
  caret->SetEnabled((flags_ & kCaretOn) != 0);
}

void UiEditBox::UpdateCaret() {
  if (!(flags_ & kCaretOn)) return;
  ComputeCursorPoint();
  if (!OwnsCaret() || !(status & kUiVisible)) return;
  // A cursor scrolled out of view keeps its position but gets no caret.
  if (cursorPoint_.y < clientRect.top || cursorPoint_.y > clientRect.bottom) return;
  UiCaret* caret = UiCaretAcquire();
  if (caret->Place(cursorPoint_, 0, -1)) return;
  // Place refused the point after a move to a lower line. The cursor returns to the position under
  // the previous point, so that the next key edits where the caret stands.
  if (previous_.line < cursor_.line) {
    cursorPoint_ = previousPoint_;
    PlaceCursorAtPoint(cursorPoint_, false);
    ComputeCursorPoint();
    caret->Place(cursorPoint_, 0, -1);
  }
}

// ---------------------------------------------------------------------------
// Scrolling to the cursor

namespace {

// The box scrolls itself, then its bar takes the new position.
void SendScroll(UiWindow* box, uint16_t type, int position) {
  UiMessage m;
  m.type = type;
  m.target = box;
  // The position travels in x for both directions.
  m.SetPoint(UiPoint{UiClamp16(position), 0});
  // Goes through the box's own Message, whose scroll case hides the caret first and places it
  // again afterwards.
  box->Message(m);
  UiScrollBar* bar = type == kMsgVScroll ? static_cast<UiScrollBar*>(box->VBar()) : box->HBar();
  if (!bar) return;
  bar->RefreshInfo();
  if (UiGetScreen() && (bar->status & kUiVisible)) {
    UiGetScreen()->Invalidate(bar->realRect);
    bar->Draw();
  }
}

}  // namespace

bool UiEditBox::ScrollDownIfNeeded() {
  if (!VBar() || cursor_.line < TopLine() + LinesPerPage()) return false;
  SendScroll(this, kMsgVScroll, cursor_.line - LinesPerPage() + 1);
  return true;
}

bool UiEditBox::ScrollUpIfNeeded() {
  if (!VBar() || TopLine() <= 0 || cursor_.line >= TopLine()) return false;
  SendScroll(this, kMsgVScroll, cursor_.line);
  return true;
}

// Relies on cursorPoint_, so ComputeCursorPoint must have run since the cursor moved. With a page
// of 100, x 120 and position 30 the new position is 51, which puts the cursor at x 99.
bool UiEditBox::ScrollRightIfNeeded() {
  if (!HBar()) return false;
  UiScrollInfo info;
  GetHScrollInfo(&info);
  if (cursorPoint_.x < info.page) return false;
  SendScroll(this, kMsgHScroll, cursorPoint_.x + HPosition() - info.page + 1);
  return true;
}

bool UiEditBox::ScrollLeftIfNeeded() {
  if (!HBar() || cursorPoint_.x >= clientRect.left + 1) return false;
  // Leaves the cursor one pixel inside the left edge; the position does not go below 0.
  SendScroll(this, kMsgHScroll, std::max(cursorPoint_.x + HPosition() - clientRect.left - 1, 0));
  return true;
}

// ---------------------------------------------------------------------------
// Keys

bool UiEditBox::HandleKey(uint16_t key) {
  ComputeCursorPoint();
  // A selection is settled first. Text replaces it, and 8 or 600 only delete it. 13 deletes it and
  // goes on to insert the break, and a cursor key drops it and goes on to move. Other keys leave
  // it alone.
  if (flags_ & kSelectionShown) {
    if (IsTextCode(key)) {
      ReplaceSelection(key);
      flags_ = static_cast<uint16_t>((flags_ & ~kSelectionShown) | kCaretOn);
      if (OwnsCaret()) UiCaretAcquire()->SetEnabled(true);
      UpdateCaret();
      return true;
    }
    if (key == 8 || key == 600) {
      DeleteSelection();
      return true;
    }
    if (key == 13) {
      DeleteSelection();
    } else if (key == 602 || key == 603 || (key >= 606 && key <= 609)) {
      SetCaretOn(true);
      flags_ &= static_cast<uint16_t>(~kSelectionShown);
      RedrawAll();
    } else {
      return false;
    }
    ComputeCursorPoint();
  }
  if (IsTextCode(key)) {
    InsertChar(key);
    return true;
  }
  const int lh = LineHeight();
  switch (key) {
    case 8:
      if (cursor_.column != 0 || cursor_.line != 0) {
        HideCaret();
        DeleteChar(true);
      }
      return true;
    case 13:
      InsertChar(13);
      UpdateCaret();
      return true;
    case 600:
      if (TextLength() > 0) {
        HideCaret();
        DeleteChar(false);
      }
      return true;
    case 602:
      if (cursor_.column == 0) return false;
      cursor_.column = 0;
      break;
    case 603: {
      HideCaret();
      int length = 0;
      const char* text = LineText(cursor_.line, &length);
      if (length > 0 && text && IsLead(static_cast<uint8_t>(text[length - 1]))) --length;
      cursor_.column = static_cast<int16_t>(length);
      break;
    }
    case 606:
      if (cursor_.line > TopLine()) {
        // Half a row above the cursor's top edge lies in the row before, so the cursor keeps its x
        // and the nearest column there is chosen.
        PlaceCursorAtPoint({cursorPoint_.x, UiClamp16(cursorPoint_.y - lh / 2)}, false);
      } else if (cursor_.line == TopLine() && TopLine() > 0 && VBar()) {
        // The wanted row is above the view, which needs allowAbove; the view then follows the
        // cursor.
        PlaceCursorAtPoint({cursorPoint_.x, UiClamp16(cursorPoint_.y - lh / 2)}, true);
        ScrollUpIfNeeded();
      }
      break;
    case 607:
      if (cursor_.line + 1 < LineCount()) {
        // One and a half rows down is the middle of the next row: from y 22 with height 10 it is y
        // 37, inside the row from 32 to 41.
        PlaceCursorAtPoint({cursorPoint_.x, UiClamp16(cursorPoint_.y + lh * 3 / 2)}, false);
        ScrollDownIfNeeded();
      }
      break;
    case 608:
      if (cursor_.column > 0) {
        MoveChar(-1);
        if (HBar()) {
          // The horizontal scroll checks read cursorPoint_, which is still the old one here.
          ComputeCursorPoint();
          RedrawLine(cursor_.line);
          ScrollLeftIfNeeded();
        }
      } else if (cursor_.line > 0) {
        const bool wasTop = cursor_.line == TopLine();
        CursorToLineEnd(cursor_.line - 1);
        if (wasTop && VBar()) ScrollUpIfNeeded();
      }
      break;
    case 609:
      if (cursor_.column < LineLength(cursor_.line)) {
        MoveChar(+1);
        if (HBar()) {
          ComputeCursorPoint();
          RedrawLine(cursor_.line);
          ScrollRightIfNeeded();
        }
      } else if (cursor_.line + 1 < LineCount()) {
        cursor_ = {0, static_cast<int16_t>(cursor_.line + 1)};
        ScrollDownIfNeeded();
      }
      break;
    default:
      return false;
  }
  UpdateCaret();
  return false;
}

// Extends the selection by moving the cursor; a new selection starts where the cursor stood. False
// means the key was not used, and Message tries it as a plain key.
bool UiEditBox::HandleSelectKey(uint16_t key, uint16_t modifiers) {
  if (!(modifiers & kSelectModifiers)) return false;
  if (key != 602 && (key < 606 || key > 609)) return false;
  if (key == 609 && TextLength() == 0) return false;
  const bool shown = (flags_ & kSelectionShown) != 0;
  if (!shown) anchor_ = end_ = cursor_;
  ComputeCursorPoint();
  const int lh = LineHeight();
  switch (key) {
    case 602:
      if (cursor_.column == 0) return false;
      cursor_.column = 0;
      break;
    case 606:
      if (cursor_.line > TopLine()) {
        PlaceCursorAtPoint({cursorPoint_.x, UiClamp16(cursorPoint_.y - lh / 2)}, false);
        ComputeCursorPoint();
      } else if (TopLine() > 0 && VBar()) {
        // The line above is out of view, so the cursor goes to its start instead of keeping x.
        cursor_ = {0, static_cast<int16_t>(cursor_.line - 1)};
        ScrollUpIfNeeded();
      }
      break;
    case 607:
      if (cursor_.line + 1 < LineCount()) {
        PlaceCursorAtPoint({cursorPoint_.x, UiClamp16(cursorPoint_.y + lh * 5 / 4)}, false);
        ScrollDownIfNeeded();
        ComputeCursorPoint();
      }
      break;
    case 608:
      if (cursor_.column == 0 && cursor_.line > 0) {
        const bool wasTop = cursor_.line == TopLine();
        CursorToLineEnd(cursor_.line - 1);
        if (wasTop && VBar()) ScrollUpIfNeeded();
        // Where a line wraps, the end of one line and the start of the next can be the same
        // offset. The extra step takes in a character at once.
        if (cursor_.column > 0) MoveChar(-1);
      } else if (cursor_.column > 0) {
        MoveChar(-1);
      }
      break;
    case 609:
      if (cursor_.column < LineLength(cursor_.line)) {
        MoveChar(+1);
      } else if (cursor_.line + 1 < LineCount()) {
        cursor_ = {0, static_cast<int16_t>(cursor_.line + 1)};
        ScrollDownIfNeeded();
      }
      break;
  }
  // Before SetCaretOn(false), because HideCaret acts only while kCaretOn is set.
  HideCaret();
  if (!shown) {
    SetCaretOn(false);
    flags_ |= kSelectionShown;
  }
  UpdateSelection();
  return true;
}

// ---------------------------------------------------------------------------
// Editing

void UiEditBox::StoreText(const std::string& text) {
  // The base version is called on purpose: this class's SetText would also move the cursor and
  // drop the selection. Callers set the cursor afterwards, since its line and column belong to the
  // old layout.
  UiTextView::SetText(text.empty() ? nullptr : text.c_str());
  Relayout();
}

void UiEditBox::InsertChar(uint16_t code) {
  HideCaret();
  std::string piece = CharacterOf(code);
  std::string text = TextString();
  int at = std::min(CursorOffset(), static_cast<int>(text.size()));
  if (text.empty()) {
    StoreText(piece);
    SetCursorByOffset(TextLength());
    RedrawAll();
    return;
  }
  if (at == static_cast<int>(text.size()) && IsLead(static_cast<uint8_t>(text.back()))) {
    text.pop_back();
    --at;
  }
  text.insert(static_cast<size_t>(at), piece);
  // These are read before the text is stored, as they describe the old layout.
  const int line = cursor_.line;
  const int lineStart = LineStart(line);
  // -1 means the cursor was on the last line. Otherwise a next line that started at 12 must start
  // at 13 after a one-byte character, or at 14 after two bytes, for the quick redraw to be enough.
  const int nextStart = line + 1 < LineCount() ? LineStart(line + 1) : -1;
  const int topBefore = TopLine();
  StoreText(text);
  SetCursorByOffset(std::min(at + static_cast<int>(piece.size()), TextLength()));
  if (ScrollDownIfNeeded() || TopLine() != topBefore) return;
  // Only the cursor line changed when it starts where it did and the next
  // line moved by the inserted bytes alone.
  const bool sameLine =
      cursor_.line == line && LineStart(line) == lineStart &&
      (nextStart < 0 ? line + 1 >= LineCount()
                     : line + 1 < LineCount() && LineStart(line + 1) == nextStart + static_cast<int>(piece.size()));
  if (sameLine && code != 13) {
    RedrawLine(line);
    UpdateCaret();
  } else {
    RedrawAll();
  }
}

void UiEditBox::DeleteChar(bool backward) {
  std::string text = TextString();
  if (text.size() == 1) {
    StoreText("");
    cursor_ = {};
    RedrawAll();
    return;
  }
  const int offset = std::min(CursorOffset(), static_cast<int>(text.size()));
  int at = offset;
  if (backward) {
    if (offset == 0) return;
    // Walks from the start of the text to find the character before the cursor. For 41 EC 10 42
    // and offset 3 it stops with 1, so both bytes of the middle character go and the cursor lands
    // at 1.
    int i = 0;
    at = 0;
    while (i < offset) {
      at = i;
      i += IsLead(static_cast<uint8_t>(text[static_cast<size_t>(i)])) && i + 1 < static_cast<int>(text.size()) ? 2 : 1;
    }
  }
  const int size = static_cast<int>(text.size());
  const bool trailingLead = at == size - 1 && IsLead(static_cast<uint8_t>(text[static_cast<size_t>(at)]));
  const int oldLine = cursor_.line;
  const int topBefore = TopLine();
  if (at < size && !trailingLead) {
    const int bytes = IsLead(static_cast<uint8_t>(text[static_cast<size_t>(at)])) && at + 1 < size ? 2 : 1;
    text.erase(static_cast<size_t>(at), static_cast<size_t>(bytes));
    StoreText(text);
  }
  SetCursorByOffset(at);
  // With the view where it was and nothing after the cursor line, only the
  // old and the new cursor line can have changed.
  if (TopLine() == topBefore && cursor_.line + 1 >= LineCount()) {
    RedrawLine(oldLine);
    if (cursor_.line != oldLine) RedrawLine(cursor_.line);
    UpdateCaret();
  } else {
    RedrawAll();
  }
}

void UiEditBox::ReplaceSelection(uint16_t code) {
  int start = 0, end = 0;
  // The range must be worked out before the text changes, as it depends on the old line starts.
  // Replacing 1 to 4 of "abcdef" with X gives "aXef" and puts the cursor at 2.
  OrderedSelection(&start, &end);
  const std::string piece = CharacterOf(code);
  const std::string text = TextString();
  const std::string result =
      start == 0 && end >= static_cast<int>(text.size())
          ? piece
          : text.substr(0, static_cast<size_t>(start)) + piece + text.substr(static_cast<size_t>(end));
  SetText(result.c_str());
  // SetText has put the cursor near its old place on the screen, so the exact offset is set after
  // it.
  SetCursorByOffset(std::min(start + static_cast<int>(piece.size()), TextLength()));
  RedrawAll();
}

void UiEditBox::DeleteSelection() {
  if (!(flags_ & kSelectionShown)) return;
  int start = 0, end = 0;
  OrderedSelection(&start, &end);
  const std::string text = TextString();
  if (start == 0 && end >= static_cast<int>(text.size())) {
    SetText(nullptr);
    start = 0;
  } else {
    SetText((text.substr(0, static_cast<size_t>(start)) + text.substr(static_cast<size_t>(end))).c_str());
  }
  // The offset can be turned into a line and column only with the new line breaks.
  Relayout();
  SetCaretOn(true);
  SetCursorByOffset(start);
  flags_ &= static_cast<uint16_t>(~kSelectionShown);
  if (cursor_.line >= LineCount()) CursorToLineEnd(std::max(LineCount() - 1, 0));
  RedrawAll();
}

void UiEditBox::CopySelection() {
  if (!(flags_ & kSelectionShown)) return;
  int start = 0, end = 0;
  OrderedSelection(&start, &end);
  ObjectManager* m = UiGetObjectManager();
  // An empty range leaves the clipboard as it was.
  if (!m || start >= end) return;
  m->SetClipboardText(TextString().substr(static_cast<size_t>(start), static_cast<size_t>(end - start)).c_str());
}

void UiEditBox::Paste() {
  ObjectManager* m = UiGetObjectManager();
  MbString clip;
  if (m) m->GetClipboardText(&clip);
  const std::string piece = clip.Text() ? clip.Text() : "";
  // With nothing to paste, the selection stays too.
  if (piece.empty()) return;
  const std::string text = TextString();
  if (text.empty()) {
    SetText(piece.c_str());
    SetCursorByOffset(TextLength());
    RedrawAll();
    return;
  }
  if (flags_ & kSelectionShown) {
    int start = 0, end = 0;
    OrderedSelection(&start, &end);
    StoreText(text.substr(0, static_cast<size_t>(start)) + piece + text.substr(static_cast<size_t>(end)));
    SetCursorByOffset(std::min(start + static_cast<int>(piece.size()), TextLength()));
    flags_ &= static_cast<uint16_t>(~kSelectionShown);
    RedrawAll();
    ScrollDownIfNeeded();
    SetCaretOn(true);
    UpdateCaret();
    return;
  }
  // A paste that does not fit is refused whole, not cut short. With a maximum of 100 and 60 bytes
  // of text, 38 bytes go in and 39 do not. This applies only when inserting into existing text
  // without a selection.
  if (MaximumLength() < text.size() + piece.size() + 2) return;
  const int at = std::min(CursorOffset(), static_cast<int>(text.size()));
  StoreText(text.substr(0, static_cast<size_t>(at)) + piece + text.substr(static_cast<size_t>(at)));
  SetCursorByOffset(at + static_cast<int>(piece.size()));
  RedrawAll();
  ScrollDownIfNeeded();
  UpdateCaret();
}

uint16_t UiEditBox::SetText(const char* text) {
  const uint16_t length = UiTextView::SetText(text);
  if (OwnsCaret()) UiCaretAcquire()->ForgetDrawn();
  flags_ &= static_cast<uint16_t>(~kSelectionShown);
  if (TextLength() > 0) {
    // Keeps the cursor near its old place on the screen, not at its old offset. Half a row is
    // added to the caret's top edge to aim at the middle of the row.
    PlaceCursorAtPoint({cursorPoint_.x, UiClamp16(cursorPoint_.y + LineHeight() / 2)}, false);
  } else {
    cursor_ = {};
  }
  ComputeCursorPoint();
  // Dropping the selection would otherwise leave a box in the focus chain with no caret.
  if (status & kUiFocusChain) SetCaretOn(true);
  return length;
}

void UiEditBox::AppendText(const char* text, bool redraw) {
  HideCaret();
  cursor_ = {};
  // No redraw from the base, so that the box is drawn once, after the cursor is set.
  UiTextView::AppendText(text, false);
  int end = TextLength();
  if (end > 0 && IsLead(ByteAt(end - 1))) --end;
  SetCursorByOffset(end);
  if (redraw) RedrawAll();
}

void UiEditBox::Resize(const UiRect& rect) {
  const int offset = CursorOffset();
  HideCaret();
  UiTextView::Resize(rect);
  SetCursorByOffset(offset);
}

// ---------------------------------------------------------------------------
// Drawing

void UiEditBox::RedrawAll() {
  if (!(status & kUiVisible) || !UiGetScreen() || !parent) return;
  InvalidateScreenRect(clientRect);
  Draw();
}

void UiEditBox::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  // Hidden before the text is painted and placed again by UpdateCaret, within the same BeginDraw
  // and EndDraw pair.
  if ((flags_ & kCaretOn) && OwnsCaret()) UiCaretAcquire()->Hide();
  UiTextView::Draw();
  UpdateCaret();
  s->EndDraw();
}

void UiEditBox::DrawLine(int line, UiPoint point, bool erase) {
  UiScreen* s = UiGetScreen();
  const int lh = LineHeight();
  // A row that does not fit completely at the bottom is not drawn.
  if (!s || point.y + lh - 1 > clientRect.bottom) return;
  // kPenDrag is tested as well, because during a drag kSelectionShown is still off and the
  // highlight must already follow the pen.
  if (!(flags_ & (kSelectionShown | kPenDrag)) || anchor_.line < 0) {
    UiTextView::DrawLine(line, point, erase);
    return;
  }
  UiEditPosition a = anchor_, b = end_;
  if (b.line < a.line || (b.line == a.line && b.column < a.column)) std::swap(a, b);
  if (line < a.line || line > b.line) {
    UiTextView::DrawLine(line, point, erase);
    return;
  }
  int length = 0;
  const char* text = LineText(line, &length);
  const int from = std::clamp<int>(line == a.line ? a.column : 0, 0, length);
  const int to = std::clamp<int>(line == b.line ? b.column : length, from, length);
  const UiRect box = UiRect::Of(clientRect.left + 2, point.y, clientRect.right - 2, point.y + lh - 1);
  s->Rectangle(this, box, Brush{colours[0], colours[0], Brush::kFill}, 1, kUiReplace);
  const UiTextColours normal{colours[2], colours[0], UiTextColours::kPaper};
  const UiTextColours inverted{colours[3], colours[1], UiTextColours::kPaper};
  int x = point.x;
  // Draws one piece and moves x on by its width, so the three calls must come in text order.
  auto run = [&](int begin, int end, const UiTextColours& c) {
    if (end <= begin || !text) return;
    std::string piece(text + begin, static_cast<size_t>(end - begin));
    s->DrawText(this, UiPoint{UiClamp16(x), point.y}, piece.c_str(), c, GetFont(), -1);
    x += s->TextWidth(piece.c_str(), GetFont(), -1);
  };
  run(0, from, normal);
  // An empty line has no text to invert, so a block as wide as a space shows that it is selected.
  if (length == 0) {
    const int w = s->TextWidth(" ", GetFont(), -1);
    s->Rectangle(this, UiRect::Of(x, point.y, x + w - 1, point.y + lh - 1), Brush{colours[1], colours[1], Brush::kFill},
                 1, kUiReplace);
  }
  run(from, to, inverted);
  run(to, length, normal);
}

void UiEditBox::RedrawLine(int line) {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible) || line < TopLine()) return;
  const int lh = LineHeight();
  const int y = clientRect.top + 2 + (line - TopLine()) * lh;
  if (y + lh - 1 > clientRect.bottom) return;
  const UiRect box = UiRect::Of(clientRect.left, y, clientRect.right, y + lh - 1);
  s->Invalidate(box);
  // Must be matched by EndClip, so there is no early return from here on.
  BeginClip();
  clipRect.right = UiClamp16(std::min<int>(clipRect.right + 2, clientRect.right));
  s->BeginDraw(this);
  // A line that no longer exists is only cleared.
  s->Rectangle(this, UiRect::Of(clientRect.left + 2, y, clientRect.right - 2, y + lh - 1),
               Brush{colours[0], colours[0], Brush::kFill}, 1, kUiReplace);
  DrawLine(line, UiPoint{UiClamp16(clientRect.left + 2 - HPosition()), UiClamp16(y)}, true);
  s->EndDraw();
  EndClip();
}

void UiEditBox::UpdateSelection() {
  const UiEditPosition old = end_;
  end_ = cursor_;
  while (VBar() && end_.line >= TopLine() + LinesPerPage() && TopLine() + LinesPerPage() < LineCount()) {
    const int top = TopLine();
    ScrollLineDown();
    // ScrollLineDown may have no effect, and without this check the loop would not end.
    if (TopLine() == top) break;
  }
  const int first = std::max<int>(std::min(old.line, end_.line), 0);
  const int last = std::max(old.line, end_.line);
  for (int line = first; line <= last; ++line) RedrawLine(line);
}

// ---------------------------------------------------------------------------
// Messages

int16_t UiEditBox::Message(UiMessage& m) {
  ObjectManager* manager = UiGetObjectManager();
  const bool editable = Editable();
  switch (m.type) {
    case kUiMsgHide:
      if (OwnsCaret()) UiCaretAcquire()->Hide();
      if (flags_ & kCaretOn) CaretOff();
      flags_ &= static_cast<uint16_t>(~kPressedInside);
      return UiTextView::Message(m);
    case kUiMsgPenMove:
      // Moves count only while the box holds the input, which it does from pen down to pen up.
      if (!(status & kUiInputOwner)) return UiWindow::Message(m);
      // PlaceCursorAtPoint treats a pen above the box as on the top line, so the view is moved one
      // line per message to let the selection grow upwards.
      if (!(anchor_ == end_) && m.Point().y < clientRect.top) ScrollLineUp();
      PlaceCursorAtPoint(m.Point(), false);
      UpdateSelection();
      return 0;
    case kUiMsgPenDown:
      if (!editable) return UiWindow::Message(m);
      HideCaret();
      if (flags_ & kSelectionShown) {
        flags_ &= static_cast<uint16_t>(~kSelectionShown);
        RedrawAll();
      }
      // Pen moves and the pen up are to come here even when the pen leaves the box. Pen up gives
      // the input back.
      if (manager) manager->PushInputOwner(this);
      PlaceCursorAtPoint(m.Point(), false);
      anchor_ = end_ = cursor_;
      flags_ = static_cast<uint16_t>((flags_ & ~(kCaretOn | kSelectionShown)) | kPenDrag);
      return 0;
    case kUiMsgPenUp:
      if (status & kUiInputOwner) {
        flags_ &= static_cast<uint16_t>(~kPenDrag);
        // A tap with no distance between anchor and end sets the caret; anything else becomes a
        // selection and is reported with signal 8.
        if (anchor_ == end_) {
          SetCaretOn(true);
          flags_ &= static_cast<uint16_t>(~kSelectionShown);
          UpdateCaret();
        } else {
          SetCaretOn(false);
          flags_ |= kSelectionShown;
          CheckSendSignal(8);
        }
        if (manager) manager->PopInputOwner(this);
      }
      if ((flags_ & kPressedInside) && !realRect.ContainsPoint(m.Point().x, m.Point().y))
        flags_ &= static_cast<uint16_t>(~kPressedInside);
      return 0;
    case kUiMsgFocusGained:
      UiTextView::Message(m);
      // During a pen drag the pen handling decides between caret and selection, so gaining the
      // focus must not turn the caret on.
      if (editable && !(flags_ & kPenDrag)) {
        if (TextLength() == 0)
          SetCursorByOffset(0);
        else if (cursor_.column == 0 && cursor_.line == 0)
          SetCursorByOffset(TextLength());
        SetCaretOn(true);
        flags_ &= static_cast<uint16_t>(~kSelectionShown);
        // After SetCaretOn, because AttachCaret hands the flag over to the caret.
        AttachCaret();
        RedrawAll();
      } else if (!editable && (style & kSelectOnFocus) && TextLength() > 0) {
        anchor_ = {0, 0};
        SetCursorByOffset(TextLength());
        end_ = cursor_;
        flags_ |= kSelectionShown;
        RedrawAll();
      }
      return 0;
    case kUiMsgFocusLost:
      UiTextView::Message(m);
      flags_ &= static_cast<uint16_t>(~kPressedInside);
      if (flags_ & kCaretOn) {
        // Hidden first, since CaretOff clears the flag that HideCaret needs.
        HideCaret();
        CaretOff();
      } else if (flags_ & kSelectionShown) {
        flags_ &= static_cast<uint16_t>(~kSelectionShown);
        RedrawAll();
      }
      if (OwnsCaret()) UiCaretAcquire()->Hide();
      return 0;
    case kUiMsgPenEnter:
      if (editable) flags_ |= kPressedInside;
      return 0;
    case kUiMsgPenLeave:
      flags_ &= static_cast<uint16_t>(~kPressedInside);
      return 0;
    case kMsgVScroll:
    case kMsgHScroll:
      if (flags_ & kCaretOn) {
        // The caret must be off the screen before the text moves, and it then needs a new point
        // for the new scroll position.
        HideCaret();
        const int16_t result = UiTextView::Message(m);
        UpdateCaret();
        return result;
      }
      return UiTextView::Message(m);
    case kUiMsgCommand:
      if (editable && (flags_ & (kCaretOn | kSelectionShown))) {
        const uint16_t modifiers = m.CommandFlags();
        // A selecting key changes no text, so it returns without the change signal 9.
        if ((modifiers & 0x07) && HandleSelectKey(m.data, modifiers)) return 0;
        if (HandleKey(m.data)) {
          CheckSendSignal(9);
          return 0;
        }
      }
      return UiTextView::Message(m);
    case kUiMsgCut:
      // Copy comes first, because deleting ends the selection.
      CopySelection();
      DeleteSelection();
      CheckSendSignal(9);
      return 0;
    case kUiMsgCopy:
      CopySelection();
      return 0;
    case kUiMsgPaste:
      Paste();
      CheckSendSignal(9);
      return 0;
    case kMsgModalStarts:
      if (auto* slot = static_cast<ModalResultSlot*>(m.Pointer())) {
        // The slot holds one object, so the one it had is deleted before the new state takes its
        // place.
        delete slot->object;
        slot->object = new UiEditBoxState(this);
      }
      return 0;
    default:
      return UiTextView::Message(m);
  }
}

// ---------------------------------------------------------------------------
// State across a modal window

UiEditBoxState::UiEditBoxState(UiEditBox* box)
    : box_(box),
      cursor_(box->cursor_),
      anchor_(box->anchor_),
      end_(box->end_),
      previous_(box->previous_),
      point_(box->cursorPoint_),
      previousPoint_(box->previousPoint_),
      flags_(static_cast<uint16_t>(box->flags_ & 0x07)),
      topLine_(box->TopLine()),
      markedLine_(box->markedLine_),
      hPosition_(box->HPosition()),
      hOffset_(box->HOffset()),
      length_(box->TextLength()) {}

void UiEditBoxState::Restore() {
  ObjectManager* m = UiGetObjectManager();
  // The box may have been destroyed while the modal window ran, so the tree is searched for the
  // pointer before anything is read through it.
  if (!m || !box_ || !UiTreeHolds(m, box_)) return;
  UiEditBox* b = box_;
  // The saved positions fit only the text they were taken from; a different length means they are
  // dropped and the box stays as it is.
  if (b->TextLength() != length_) return;
  b->cursor_ = cursor_;
  b->anchor_ = anchor_;
  b->end_ = end_;
  b->cursorPoint_ = point_;
  b->SetCaretOn((flags_ & UiEditBox::kCaretOn) != 0);
  // The caret flag went through SetCaretOn so that the caret itself follows. Only the bits 0x06
  // are copied here, and the box's other flags stay.
  b->flags_ = static_cast<uint16_t>((b->flags_ & ~0x06) | (flags_ & 0x06));
  b->previous_ = previous_;
  b->previousPoint_ = previousPoint_;
  b->topLine_ = topLine_;
  b->markedLine_ = static_cast<int16_t>(markedLine_);
  b->hPosition_ = hPosition_;
  b->hOffset_ = hOffset_;
  b->Relayout();
  // Another box may have taken the caret in the meantime. It is attached after the flags are back,
  // since it takes its state from them.
  b->AttachCaret();
  if (UiScreen* s = UiGetScreen(); s && (b->status & kUiVisible)) {
    s->Invalidate(b->realRect);
    b->Draw();
  }
}
