// The one-line text field and its snapshot.
#include "ui/ui_string_field.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "numtext/mbtext.h"
#include "storage/messages.h"
#include "ui/line_cut.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

// Covers the flag bits that are cleared together when the field is hidden or loses the focus, and
// that a snapshot saves. Bit 0x20, just above the mask, is free for the snapshot's own mark.
constexpr uint16_t kAllFlags = 0x1F;
constexpr uint16_t kMsgClear = 47;
constexpr uint16_t kMsgModalStarts = 51;
constexpr uint16_t kMsgLoseEditState = 57;
constexpr uint16_t kRememberSignal = kUiMsgSignalBase + 1030 * 16 + 8;

bool IsLead(uint8_t byte) { return MbIsSpecialLead(byte); }

// The first line of text: up to the first CR or LF that is not the second
// byte of a two-byte character. A lead byte that ends the text is half a
// character and is dropped: it would join whatever came to stand after it.
std::string FirstLine(const char* text) {
  std::string out;
  // A null text gives an empty line, so Store accepts null as well.
  if (!text) return out;
  for (size_t i = 0; text[i]; ++i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (IsLead(b)) {
      if (!text[i + 1]) break;
      out += text[i];
      out += text[++i];
      continue;
    }
    if (b == '\r' || b == '\n') break;
    // A tab turns into one blank, so the line keeps its byte count.
    out += b == '\t' ? ' ' : text[i];
  }
  return out;
}

// Walks the tree below root comparing pointers only, so that a stale
// pointer is never followed.
bool TreeHolds(const UiObject* root, const UiObject* object, int depth = 0) {
  // Root itself is not compared, just what hangs below it. The depth limit bounds the recursion,
  // and anything nested deeper counts as not found.
  if (!root || depth > 64) return false;
  for (const UiObject* c = root->firstChild; c; c = c->next)
    if (c == object || TreeHolds(c, object, depth + 1)) return true;
  return false;
}

}  // namespace

std::string UiFieldFirstLine(const char* text) { return FirstLine(text); }

bool UiTreeHolds(const UiObject* root, const UiObject* object) { return TreeHolds(root, object); }

// One-byte codes are printable ASCII. In the two-byte range the high byte is the lead byte, which
// is why the editing code splits a code above 0xFF into high byte first, low byte second.
bool UiIsTextKey(uint16_t code) { return (code >= 0x20 && code <= 0x7E) || (code >= 0xEC00 && code <= 0xEEFF); }

// ---------------------------------------------------------------------------
// Construction

UiStringField::UiStringField(const UiRect& rect, const char* text, uint16_t idValue, uint16_t styleBits,
                             int16_t maximum, bool byteMode)
    : UiObject(rect, idValue, styleBits), UiTextHolder(true, 7) {
  Init(maximum, byteMode, text);
}

UiStringField::UiStringField(int x, int y, const char* text, uint16_t idValue, uint16_t styleBits, int16_t maximum,
                             bool byteMode)
    : UiObject(UiRect::Of(x, y, x, y), idValue, styleBits), UiTextHolder(true, 7) {
  const int w = UiTextWidthInFont(text ? text : "", 7);
  const int h = UiFontHeight(7);
  // The right edge is inclusive: at x = 10 a text 40 wide gives right = 55, so the field has 46
  // columns. The rectangle must be complete before Init, which sets up the client rectangle and
  // derives the caret position from it.
  realRect = UiRect::Of(x, y, x + w + 5, y + h + ((styleBits & kFramed) ? 4 : 0));
  Init(maximum, byteMode, text);
}

UiStringField::UiStringField(int x, int y, int width, const char* text, uint16_t idValue, uint16_t styleBits,
                             int16_t maximum, bool byteMode)
    : UiObject(UiRect::Of(x, y, x + width - 1, y), idValue, styleBits), UiTextHolder(true, 7) {
  // The base was built with a height of one row. The bottom is set here, with four more rows for a
  // frame, before Init works out the client rectangle.
  realRect.bottom = UiClamp16(y + UiFontHeight(7) + ((styleBits & kFramed) ? 4 : 0));
  Init(maximum, byteMode, text);
}

// The order matters: Store reads maximum_ and byteMode_ through CountOf, and the caret position
// needs the client rectangle, so both must be set first.
void UiStringField::Init(int16_t maximum, bool byteMode, const char* text) {
  type = kType;
  // A field counts itself a user of the shared caret, as an edit box does: the last counted
  // user going (a window closed beside) must not delete the caret this field shows.
  UiCaretAddRef();
  colours[0] = 0, colours[1] = 1, colours[2] = 1, colours[3] = 0;
  maximum_ = maximum;
  byteMode_ = byteMode;
  lineHeight_ = static_cast<int16_t>(UiFontHeight(7));
  InitClientRect();
  SetStyle(style);
  if (style & kEditable) {
    status |= 0x0200;
    signalMask = 0x3C00;
  } else {
    status &= static_cast<uint16_t>(~0x0044);
    signalMask = 0;
  }
  caretX_ = static_cast<int16_t>(clientRect.left + 1);
  caretY_ = clientRect.top;
  // Store rather than SetText, as nothing is to be redrawn or selected while the object is being
  // built.
  Store(text);
}

// The caret is hidden and its ownership given up before the count drops, since the last release
// may delete the caret.
UiStringField::~UiStringField() {
  HideCaret();
  UiCaretReleaseOwner(this);
  UiCaretRelease();
}

// Takes one more column off each side of the base's client rectangle. Text starts a further column
// in, at clientRect.left + 1, and the measuring code below counts from there.
void UiStringField::InitClientRect() {
  UiObject::InitClientRect();
  clientRect.left = UiClamp16(clientRect.left + 1);
  clientRect.right = UiClamp16(clientRect.right - 1);
}

// The pen input bit in status follows kEditable, so a style changed later must go through here to
// keep the two in step.
void UiStringField::SetStyle(uint16_t value) {
  style = value;
  if (value & kEditable) {
    status |= kUiPenInput;
  } else {
    status &= static_cast<uint16_t>(~kUiPenInput);
  }
}

void UiStringField::SetFont(const UiFont* font) {
  UiTextHolder::SetFont(font);
  // Without a screen nothing can be measured and the old line height stays. The height decides the
  // size of the caret and the test for a line that is cut across.
  if (UiScreen* s = UiGetScreen()) lineHeight_ = static_cast<int16_t>(s->TextHeight("A", font));
  if ((status & kUiVisible) && UiGetScreen()) UiGetScreen()->Invalidate(realRect);
}

void UiStringField::Resize(const UiRect& rect) {
  UiObject::Resize(rect);
  // The caret position is derived from the client rectangle, so a new rectangle makes the old
  // position stale.
  UpdateCaret();
}

// ---------------------------------------------------------------------------
// Text and lengths

std::string UiStringField::TextString() const { return Text() ? std::string(Text()) : std::string(); }

// Counts in the unit of maximum_: bytes in byte mode, else characters. The letter a followed by
// one two-byte character is 3 in byte mode and 2 otherwise. A lead byte at the very end counts as
// one.
int UiStringField::CountOf(const std::string& text) const {
  if (byteMode_) return static_cast<int>(text.size());
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i, ++n)
    if (IsLead(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) ++i;
  return n;
}

// A negative maximum means no limit.
bool UiStringField::IsFull() const { return maximum_ >= 0 && CountOf(TextString()) >= maximum_; }

// Keeps the first line, cut to the maximum. It touches neither cursor, selection nor view, so a
// caller that may have shortened the text must bring those offsets back into range.
void UiStringField::Store(const char* text) {
  std::string line = FirstLine(text);
  if (maximum_ >= 0 && CountOf(line) > maximum_) {
    size_t at = 0;
    for (int n = 0; at < line.size();) {
      const size_t step = IsLead(static_cast<uint8_t>(line[at])) && at + 1 < line.size() ? 2 : 1;
      // The cut falls between characters in both modes. With a byte maximum of 3 and two two-byte
      // characters, the first step gives 2, the second would give 4, and the text is cut to 2
      // bytes.
      const int next = byteMode_ ? static_cast<int>(at + step) : n + 1;
      if (next > maximum_) break;
      at += step;
      n = next;
    }
    line.resize(at);
  }
  UiTextHolder::SetText(line.c_str());
}

// Starts afresh with the new text: the cursor returns to the start and the used mark goes, so that
// losing the focus does not report an edit. Compare ReplaceText, which tries to keep the cursor
// where it was.
uint16_t UiStringField::SetText(const char* text) {
  Store(text);
  HideCaret();
  cursor_ = 0;
  firstVisible_ = 0;
  caretX_ = static_cast<int16_t>(clientRect.left + 1);
  caretY_ = clientRect.top;
  flags_ &= static_cast<uint16_t>(~kUsed);
  // A field whose text was selected whole on entry stays that way with the new text. An empty text
  // cannot be selected and takes the other branch.
  if (Length() > 0 && (flags_ & kSelectedOnEntry)) {
    selStart_ = 0, selEnd_ = static_cast<int16_t>(Length());
    flags_ = static_cast<uint16_t>((flags_ | kSelectionShown) & ~kCaretShown);
  } else {
    flags_ &= static_cast<uint16_t>(~(kSelectionShown | kSelectedOnEntry));
    selStart_ = selEnd_ = -1;
    if (Typing()) flags_ |= kCaretShown;
  }
  if (status & kUiVisible) Redraw();
  return GetLength();
}

void UiStringField::ReplaceText(const char* text) {
  const int16_t keepX = caretX_;
  Store(text);
  // The old offsets may lie past the new end or inside a two-byte character. Both are moved back
  // to the start of a character, and the view may not begin after the cursor.
  cursor_ = static_cast<int16_t>(StartOf(std::min<int>(cursor_, Length())));
  firstVisible_ = static_cast<int16_t>(StartOf(std::min<int>(firstVisible_, cursor_)));
  caretX_ = keepX;
  if ((status & kUiVisible) && UiGetScreen()) UiGetScreen()->Invalidate(realRect);
}

const char* UiStringField::MessageText(int32_t number) { return number < 0 ? nullptr : MsgGetText(number); }

// A negative number is kept in textId_ but leaves the present text alone.
void UiStringField::SetTextId(int32_t number) {
  textId_ = number;
  if (number >= 0) SetText(MessageText(number));
}

// Gives 0 at or past the end, 2 for a lead byte with a byte after it, and 1 for anything else.
// Loops that add this step must test for the end themselves, or they would stand still there.
int UiStringField::CharBytesAt(int at) const {
  const char* t = Text();
  if (!t || at >= Length()) return 0;
  return IsLead(static_cast<uint8_t>(t[at])) && at + 1 < Length() ? 2 : 1;
}

// Moves an offset back to the start of the character it lies in. With a one-byte character
// followed by a two-byte one, offset 2 gives 1, and offset 3, the end, stays 3.
int UiStringField::StartOf(int at) const { return at >= Length() ? Length() : PreviousStart(at + 1); }

// Finds the last character start before the offset. It has to walk from the beginning of the text,
// because only that walk tells whether a byte begins a character or is the second of a pair.
int UiStringField::PreviousStart(int at) const {
  int start = 0;
  for (int i = 0; i < at && i < Length();) {
    start = i;
    i += CharBytesAt(i);
  }
  return at <= 0 ? 0 : start;
}

// ---------------------------------------------------------------------------
// Visibility

int UiStringField::Width(int from, int to) const {
  // An empty or reversed range has no width, so a caret computed for a cursor left of the view
  // lands on the left edge.
  if (!Text() || to <= from) return 0;
  return UiMeasureText(Text() + from, GetFont(), to - from);
}

int UiStringField::CaretWidth() const { return 2; }

// The last column a character may reach and still leave room for the caret.
int UiStringField::SpanRight() const { return clientRect.right - CaretWidth() + 1; }

// Returns the offset just after the last character that fits whole, or the starting offset itself
// if not even one fits.
int UiStringField::VisibleEnd(int from) const {
  int x = clientRect.left + 1, at = from;
  while (at < Length()) {
    const int step = CharBytesAt(at);
    const int w = Width(at, at + step);
    if (x + w > SpanRight()) break;
    x += w;
    at += step;
  }
  return at;
}

// Walks back from the offset for as long as the text in between still fits, which gives the view
// that has this offset as far right as possible.
int UiStringField::FirstVisibleFor(int offset) const {
  const int span = SpanRight() - (clientRect.left + 1);
  int first = offset;
  while (first > 0) {
    const int before = PreviousStart(first);
    if (Width(before, offset) > span) break;
    first = before;
  }
  return first;
}

// Puts the view right after the text or cursor changed, then refreshes lastVisible_ and caretX_,
// which depend on it. Callers set cursor_ first and redraw afterwards.
void UiStringField::EnsureCursorVisible() {
  // After a deletion the view may begin at or past the end of the text and would show nothing.
  if (firstVisible_ >= Length()) firstVisible_ = static_cast<int16_t>(FirstVisibleFor(Length()));
  if (cursor_ < firstVisible_) {
    firstVisible_ = cursor_;
  } else if (cursor_ > VisibleEnd(firstVisible_)) {
    firstVisible_ = static_cast<int16_t>(FirstVisibleFor(cursor_));
  }
  // With the end of the text in view the text's end stays at the right edge.
  if (VisibleEnd(firstVisible_) >= Length()) {
    // The minimum with the cursor matters when the cursor stands further left than that view would
    // begin: it must not be pushed out of sight.
    firstVisible_ = static_cast<int16_t>(std::min(FirstVisibleFor(Length()), static_cast<int>(cursor_)));
  }
  lastVisible_ = static_cast<int16_t>(VisibleEnd(firstVisible_));
  caretX_ = static_cast<int16_t>(clientRect.left + 1 + Width(firstVisible_, cursor_));
}

// Works out the caret position from the cursor and the view, but shows the caret just when this
// field already owns it, so it does not take the caret from another object.
void UiStringField::UpdateCaret() {
  caretX_ = static_cast<int16_t>(clientRect.left + 1 + Width(firstVisible_, cursor_));
  caretY_ = clientRect.top;
  if ((flags_ & kCaretShown) && UiCaretOwner() == this) ShowCaret();
}

void UiStringField::StepForward() {
  if (cursor_ >= Length()) return;
  cursor_ = static_cast<int16_t>(cursor_ + CharBytesAt(cursor_));
  // When the cursor runs off the right, the text scrolls until the cursor is left of three
  // quarters of the width, so that some following text shows. With left = 10 and a width of 80 the
  // limit is 70. At the end of the text nothing follows, and the whole span may be used.
  const int limit = cursor_ >= Length() ? SpanRight() : clientRect.left + 3 * clientRect.Width() / 4;
  if (cursor_ > VisibleEnd(firstVisible_)) {
    while (firstVisible_ < cursor_ && clientRect.left + 1 + Width(firstVisible_, cursor_) >= limit)
      firstVisible_ = static_cast<int16_t>(firstVisible_ + CharBytesAt(firstVisible_));
  }
  lastVisible_ = static_cast<int16_t>(VisibleEnd(firstVisible_));
  caretX_ = static_cast<int16_t>(clientRect.left + 1 + Width(firstVisible_, cursor_));
}

void UiStringField::StepBack() {
  if (cursor_ <= 0) return;
  cursor_ = static_cast<int16_t>(PreviousStart(cursor_));
  if (cursor_ < firstVisible_) {
    firstVisible_ = cursor_;
    // The mirror of StepForward: a cursor that leaves on the left brings earlier text with it
    // until it stands a quarter in. With left = 10 and a width of 80 that is x = 30, or less if
    // the text begins sooner.
    const int quarter = clientRect.left + clientRect.Width() / 4;
    while (firstVisible_ > 0 && clientRect.left + 1 + Width(firstVisible_, cursor_) < quarter)
      firstVisible_ = static_cast<int16_t>(PreviousStart(firstVisible_));
  }
  lastVisible_ = static_cast<int16_t>(VisibleEnd(firstVisible_));
  caretX_ = static_cast<int16_t>(clientRect.left + 1 + Width(firstVisible_, cursor_));
}

// Turns a pen column into a cursor offset and may scroll the view. It leaves selection and flags
// to the pen messages that call it.
void UiStringField::PlaceCursor(int penX) {
  lastPenX_ = UiClamp16(penX);
  if (Length() == 0) {
    cursor_ = firstVisible_ = 0;
  } else if (penX < clientRect.left - 12) {
    cursor_ = firstVisible_ = 0;
  } else if (penX > clientRect.right + 12) {
    cursor_ = static_cast<int16_t>(Length());
    firstVisible_ = static_cast<int16_t>(FirstVisibleFor(Length()));
  } else {
    // Near an edge the text scrolls one character a move.
    if (penX >= clientRect.right - 1 && VisibleEnd(firstVisible_) < Length())
      firstVisible_ = static_cast<int16_t>(firstVisible_ + CharBytesAt(firstVisible_));
    else if (penX <= clientRect.left + 1 && firstVisible_ > 0)
      firstVisible_ = static_cast<int16_t>(PreviousStart(firstVisible_));
    int x = clientRect.left + 1, at = firstVisible_;
    while (at < Length()) {
      const int step = CharBytesAt(at);
      const int w = Width(at, at + step);
      if (penX < x + w) {
        // The nearer edge of the character wins. In a character 7 wide, columns 0 to 3 put the
        // cursor before it and columns 4 to 6 after it.
        if (penX - x >= (w + 1) / 2) at += step;
        break;
      }
      x += w;
      at += step;
    }
    cursor_ = static_cast<int16_t>(at);
  }
  lastVisible_ = static_cast<int16_t>(VisibleEnd(firstVisible_));
  // The loop above runs on past the visible end, so the pen can pick a character that is cut off
  // at the right. The view then moves to bring the cursor in.
  if (cursor_ > lastVisible_) firstVisible_ = static_cast<int16_t>(FirstVisibleFor(cursor_));
  // Measured again because the line above may have moved the start of the view.
  lastVisible_ = static_cast<int16_t>(VisibleEnd(firstVisible_));
  caretX_ = static_cast<int16_t>(clientRect.left + 1 + Width(firstVisible_, cursor_));
}

// ---------------------------------------------------------------------------
// Caret and drawing

void UiStringField::ShowCaret() {
  if (!Typing() || !(status & kUiVisible) || !UiSystemRunning()) return;
  UiCaret* caret = UiCaretAcquire();
  // Attaching is needed just when the caret belongs to something else. Once this field owns it,
  // moving it is enough.
  if (UiCaretOwner() != this) {
    UiCaretParams params;
    params.height = static_cast<int16_t>(lineHeight_ + 2);
    caret->SetEnabled(true);
    caret->Attach(this, UiCaret::kThickBar, params);
  }
  // The bar's two columns end just left of the caret x, where the next letter starts: the
  // letter's first column keeps its ink.
  caret->Place(UiPoint{static_cast<int16_t>(caretX_ - 1), caretY_}, 0, -1);
}

// Only a caret that exists: after the window system stopped there is none to
// make.
void UiStringField::HideCaret() {
  // The owner test keeps this field from hiding a caret that another object shows.
  if (UiCaretExists() && UiCaretOwner() == this) UiCaretAcquire()->Hide();
}

void UiStringField::Redraw() {
  RepaintNow();
}

// Paints the background first, then frame, text and children, and puts the caret back last. Every
// state change in this class can therefore end with Redraw, without restoring the caret itself.
void UiStringField::Draw() {
  UiScreen* s = UiGetScreen();
  if (!parent || !s || !(status & kUiVisible)) return;
  // The caret is taken away inside this draw: on its own, its erase ends a draw and takes the
  // screen's pending invalidation with it, so that a caller's invalidate-then-draw (a value
  // set while the caret stands in the field) drew nothing.
  s->BeginDraw(this);
  HideCaret();
  s->Rectangle(this, realRect, Brush{colours[0], colours[0], Brush::kFill}, 0, kUiReplace);
  if ((style & 0x1F) == kUiFrameThin) s->Rectangle(this, realRect, Brush{1, colours[0], 0}, 1, kUiReplace);
  // When the line is reported as cut across, both text branches are skipped, while background,
  // frame and children are still painted.
  const bool cutAcross = UiLineCutAcross(*this, clientRect.top + 1, lineHeight_);
  const UiRect saved = clipRect;
  // Text and selection are clipped to the client rectangle. The old clip is put back before the
  // children are drawn, so this narrower one does not apply to them.
  clipRect.IntersectWith(clientRect);
  if (!cutAcross && (flags_ & kSelectionShown)) {
    DrawSelection();
  } else if (!cutAcross && Text()) {
    lastVisible_ = static_cast<int16_t>(VisibleEnd(firstVisible_));
    s->DrawText(this, UiPoint{static_cast<int16_t>(clientRect.left + 1), static_cast<int16_t>(clientRect.top + 1)},
                Text() + firstVisible_, UiTextColours{colours[2], colours[0], UiTextColours::kPaper}, GetFont(),
                lastVisible_ - firstVisible_);
  }
  clipRect = saved;
  DrawChildren();
  s->EndDraw();
  // Follows EndDraw because HideCaret took the caret away at the start of the draw. The flag still
  // says whether it should be seen.
  if (flags_ & kCaretShown) ShowCaret();
}

// The visible text in up to three runs, the selected one inverted.
void UiStringField::DrawSelection() {
  UiScreen* s = UiGetScreen();
  if (!s || !Text()) return;
  const UiRect saved = clipRect;
  clipRect.IntersectWith(clientRect);
  s->BeginDraw(this);
  lastVisible_ = static_cast<int16_t>(VisibleEnd(firstVisible_));
  const int from = firstVisible_, to = lastVisible_;
  // Clamping cuts the selection to what is in view. With 5 to 20 visible and 0 to 8 selected the
  // cuts are 5, 5, 8, 20: the first run is empty, 5 to 8 is inverted and 8 to 20 is plain.
  const int cuts[4] = {from, std::clamp<int>(selStart_, from, to), std::clamp<int>(selEnd_, from, to), to};
  int x = clientRect.left + 1;
  for (int run = 0; run < 3; ++run) {
    // The maximum turns a run with a reversed end into an empty one, which is then skipped.
    const int a = cuts[run], b = std::max(cuts[run], cuts[run + 1]);
    if (b <= a) continue;
    const bool selected = run == 1;
    const int w = Width(a, b);
    const uint8_t paper = selected ? colours[1] : colours[0];
    // Each run fills the full height of the client rectangle, so the selection shows as a solid
    // block and not merely behind the letters.
    s->Rectangle(this, UiRect::Of(x, clientRect.top, x + w - 1, clientRect.bottom), Brush{paper, paper, Brush::kFill},
                 0, kUiReplace);
    s->DrawText(this, UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(clientRect.top + 1)}, Text() + a,
                UiTextColours{selected ? colours[3] : colours[2], paper, UiTextColours::kPaper}, GetFont(), b - a);
    x += w;
  }
  s->EndDraw();
  clipRect = saved;
}

// ---------------------------------------------------------------------------
// Selection

void UiStringField::SetSelection(int start, int end) {
  if (!Text()) return;
  HideCaret();
  flags_ &= static_cast<uint16_t>(~(kCaretShown | kSelectedOnEntry));
  const int n = Length();
  if (start >= 0 && start < n && start < end && end <= n) {
    // Widened to whole characters.
    selStart_ = static_cast<int16_t>(StartOf(start));
    // The end is found through the last selected byte. If bytes 1 and 2 form one character, a
    // request for 2 to 3 becomes 1 to 3.
    const int last = StartOf(end - 1);
    selEnd_ = static_cast<int16_t>(last + CharBytesAt(last));
    flags_ |= kSelectionShown;
  } else {
    flags_ &= static_cast<uint16_t>(~kSelectionShown);
  }
  Redraw();
}

// Both pointers must point into the field's own text, since they are turned into offsets by
// subtraction. Anything outside it is ignored and the present selection stays.
void UiStringField::SelectRange(const char* first, const char* end) {
  const char* t = Text();
  if (!t || !first || !end || first < t || end > t + Length() || first >= end) return;
  // A range that begins at the last character is ignored too: in a text of four one-byte
  // characters a start of 3 does nothing.
  if (first - t >= StartOf(Length() - 1)) return;
  SetSelection(static_cast<int>(first - t), static_cast<int>(end - t));
}

// Here n counts characters, not bytes, and stops at the end of the text. While nothing is typed
// into the field, just the offset is stored and the view and selection stay.
void UiStringField::SetCursor(int n) {
  int at = 0;
  for (int i = 0; i < n && at < Length(); ++i) at += CharBytesAt(at);
  cursor_ = static_cast<int16_t>(at);
  if (!Typing()) return;
  EnsureCursorVisible();
  selStart_ = selEnd_ = -1;
  flags_ = static_cast<uint16_t>((flags_ | kCaretShown) & ~(kSelectionShown | kSelectedOnEntry));
  tapArmsCaret_ = false;
  Redraw();
}

// Acts just when the count changes between zero and more than zero. A field with the focus keeps
// its own selection and caret, and FocusLost looks at the count later.
void UiStringField::SetOutsideEdits(int count) {
  const bool was = outsideEdits_ > 0, on = count > 0;
  outsideEdits_ = std::max(count, 0);
  if (on == was || Focused()) return;
  if (on) {
    selStart_ = selEnd_ = -1;
    flags_ = static_cast<uint16_t>((flags_ | kCaretShown) & ~(kSelectionShown | kSelectedOnEntry));
    EnsureCursorVisible();
  } else {
    flags_ &= static_cast<uint16_t>(~kCaretShown);
    HideCaret();
  }
  if (status & kUiVisible) Redraw();
}

// Shows the whole text selected, with the view at its start. It clears the used mark, so a caller
// that reports edits must test that mark beforehand, as the handling of code 13 does.
void UiStringField::SelectWhole(bool remember) {
  if (remember) RememberText();
  HideCaret();
  selStart_ = 0;
  selEnd_ = static_cast<int16_t>(Length());
  flags_ = static_cast<uint16_t>((flags_ | kSelectionShown) & ~(kCaretShown | kUsed));
  // Without the focus the entry mark is set as well, so that a later SetText selects its new text
  // whole again.
  if (!Focused()) flags_ |= kSelectedOnEntry;
  cursor_ = 0;
  firstVisible_ = 0;
  Redraw();
}

void UiStringField::SelectAll() { SelectWhole(false); }
void UiStringField::SelectAllAndRemember() { SelectWhole(true); }
// This is the text that code 27 brings back. An empty text counts as remembered, which differs
// from having none.
void UiStringField::RememberText() { savedText_ = TextString(); }

// Changes flags and offsets alone. The caret appears with the next Redraw, which callers must see
// to.
void UiStringField::DropSelection() {
  selStart_ = selEnd_ = -1;
  flags_ = static_cast<uint16_t>((flags_ | kCaretShown) & ~(kSelectionShown | kSelectedOnEntry));
}

// ---------------------------------------------------------------------------
// Editing

void UiStringField::Insert(int at, const std::string& piece) {
  std::string t = TextString();
  t.insert(static_cast<size_t>(at), piece);
  UiTextHolder::SetText(t.c_str());
}

// The caller must keep from at or below to, as the difference is converted to an unsigned size.
void UiStringField::Erase(int from, int to) {
  std::string t = TextString();
  t.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
  UiTextHolder::SetText(t.c_str());
}

void UiStringField::Copy() {
  ObjectManager* m = UiGetObjectManager();
  if (!m || !Text()) return;
  // Without a selection the clipboard keeps what it holds.
  if (!(flags_ & kSelectionShown) || selStart_ < 0 || selEnd_ <= selStart_) return;
  m->SetClipboardText(TextString().substr(static_cast<size_t>(selStart_), static_cast<size_t>(selEnd_ - selStart_)).c_str());
}

void UiStringField::DeleteSelection() {
  if (!(style & kEditable) || !(flags_ & kSelectionShown) || selStart_ < 0) return;
  // The range is copied to locals first because DropSelection overwrites both ends with -1.
  const int from = selStart_, to = std::min<int>(selEnd_, Length());
  DropSelection();
  if (from == 0 && to >= Length()) {
    UiTextHolder::SetText(nullptr);
    cursor_ = firstVisible_ = 0;
    caretX_ = static_cast<int16_t>(clientRect.left + 1);
    return;
  }
  Erase(from, to);
  cursor_ = static_cast<int16_t>(from);
  // The view must not begin behind the cursor, which now stands where the deleted text began.
  if (firstVisible_ > from) firstVisible_ = static_cast<int16_t>(from);
  EnsureCursorVisible();
}

// Builds the whole result before changing anything, so a character that does not fit leaves text
// and selection as they were. HandleKey relies on this to notice the refusal. Because the selected
// text is gone from the result, typing over a selection works in a full field too.
void UiStringField::ReplaceSelection(uint16_t code) {
  if (!(flags_ & kSelectionShown) || selStart_ < 0) return;
  std::string piece;
  if (code > 0xFF) piece += static_cast<char>(code >> 8);
  piece += static_cast<char>(code & 0xFF);
  std::string t = TextString();
  const int from = selStart_, to = std::min<int>(selEnd_, static_cast<int>(t.size()));
  std::string result = t.substr(0, static_cast<size_t>(from)) + piece + t.substr(static_cast<size_t>(to));
  if (maximum_ >= 0 && CountOf(result) > maximum_) return;  // the character would not fit
  DropSelection();
  UiTextHolder::SetText(result.c_str());
  cursor_ = static_cast<int16_t>(from + static_cast<int>(piece.size()));
  if (from == 0 && to >= static_cast<int>(t.size())) firstVisible_ = 0;
  EnsureCursorVisible();
}

void UiStringField::Paste() {
  ObjectManager* m = UiGetObjectManager();
  if (!m) return;
  MbString clip;
  m->GetClipboardText(&clip);
  // Just the first line of the clipboard is used, as for any other text of this field. If that
  // line is empty the selection is not deleted.
  const std::string piece = FirstLine(clip.Text());
  if (piece.empty()) return;
  if ((flags_ & (kSelectionShown | kSelectedOnEntry))) {
    // A field marked as selected on entry but without a visible selection is treated as selected
    // whole, so the paste replaces its entire text.
    if (!(flags_ & kSelectionShown)) selStart_ = 0, selEnd_ = static_cast<int16_t>(Length()), flags_ |= kSelectionShown;
    DeleteSelection();
  }
  // The field's maximum does not limit a paste; the text holder's 16-bit
  // length does.
  const std::string before = TextString();
  if (before.size() + piece.size() > 0xFF00) return;
  // DeleteSelection has moved the cursor to where the selection began, so the new text lands in
  // its place.
  Insert(cursor_, piece);
  cursor_ = static_cast<int16_t>(std::min<int>(cursor_ + static_cast<int>(piece.size()), Length()));
  EnsureCursorVisible();
  DropSelection();
  Redraw();
}

// Returns 1 when the key was used and the caller must redraw, and 0 when it was refused or is not
// handled here. Message then tries codes 13 and 27 itself.
int UiStringField::HandleKey(uint16_t code) {
  if (flags_ & kSelectionShown) {
    if (UiIsTextKey(code)) {
      const int before = Length();
      ReplaceSelection(code);
      // ReplaceSelection returns nothing. A selection that is still shown with the length
      // unchanged means it gave up.
      if ((flags_ & kSelectionShown) && Length() == before) {
        Redraw();
        return 0;  // refused: over the maximum
      }
      flags_ = static_cast<uint16_t>((flags_ & ~kSelectedOnEntry) | kUsed);
      return 1;
    }
    if (code == 8 || code == 600) {
      DeleteSelection();
      flags_ = static_cast<uint16_t>((flags_ & ~kSelectedOnEntry) | kUsed);
      return 1;
    }
    if (code == 602 || code == 608 || code == 603 || code == 609) {
      DropSelection();
      // With a selection the single steps become jumps: 608 acts as 602 and goes to the start, 609
      // acts as 603 and goes to the end. The changed code then runs through the switch below.
      code = code == 602 || code == 608 ? 602 : 603;
    } else if (code != 606 && code != 607) {
      // Other codes leave the selection standing, so that codes 13 and 27 still find it in
      // Message.
      return 0;
    }
  } else {
    HideCaret();
  }
  if (UiIsTextKey(code)) {
    std::string piece;
    if (code > 0xFF) piece += static_cast<char>(code >> 8);
    piece += static_cast<char>(code & 0xFF);
    // Full, or a two-byte character one byte short of a byte maximum.
    if (maximum_ >= 0 && (IsFull() || CountOf(TextString() + piece) > maximum_)) {
      Redraw();
      return 0;
    }
    Insert(cursor_, piece);
    // Passes over the character just inserted, and scrolls if it ended up outside the view.
    StepForward();
    flags_ |= kUsed | kCaretShown;
    return 1;
  }
  switch (code) {
    case 8:
      if (cursor_ == 0) break;
      // Stepping back first puts the cursor on the start of the character to remove, so both bytes
      // of a pair go together.
      StepBack();
      Erase(cursor_, cursor_ + CharBytesAt(cursor_));
      EnsureCursorVisible();
      break;
    case 600:
      if (cursor_ >= Length()) break;
      Erase(cursor_, cursor_ + CharBytesAt(cursor_));
      EnsureCursorVisible();
      break;
    case 602:
      cursor_ = firstVisible_ = 0;
      caretX_ = static_cast<int16_t>(clientRect.left + 1);
      break;
    case 603:
      cursor_ = static_cast<int16_t>(Length());
      firstVisible_ = static_cast<int16_t>(FirstVisibleFor(Length()));
      EnsureCursorVisible();
      break;
    // These two codes leave text and cursor alone and just send their signal.
    case 606: CheckSendSignal(11); break;
    case 607: CheckSendSignal(12); break;
    case 608: StepBack(); break;
    case 609: StepForward(); break;
    default:
      // The caret was hidden above. The redraw shows it again for a key that did nothing.
      Redraw();
      return 0;
  }
  flags_ |= kUsed | kCaretShown;
  return 1;
}

// Returns true when the key was taken, which includes a step at either end of the text that
// changes nothing.
bool UiStringField::ShiftSelect(uint16_t code) {
  if (code != 608 && code != 609) return false;
  if (code == 608 && cursor_ <= 0) return true;
  if (code == 609 && cursor_ >= Length()) return true;
  // A new selection begins empty at the cursor. The steps below then stretch it.
  if (!(flags_ & kSelectionShown)) selStart_ = selEnd_ = cursor_;
  HideCaret();
  if (code == 608) {
    StepBack();
    // Past the start the selection grows, otherwise its right end shrinks. With 3 to 5 selected
    // and the cursor at 5, a step back gives 3 to 4. From an empty selection at 3 it gives 2 to 3.
    if (cursor_ < selStart_) selStart_ = cursor_; else selEnd_ = cursor_;
  } else {
    StepForward();
    if (cursor_ > selEnd_) selEnd_ = cursor_; else selStart_ = cursor_;
  }
  flags_ = static_cast<uint16_t>((flags_ & ~(kCaretShown | kSelectedOnEntry)));
  // Both ends have met again, as after one step out and one back, so the caret returns in place of
  // the selection.
  if (selEnd_ > selStart_) {
    flags_ |= kSelectionShown;
  } else {
    DropSelection();
  }
  Redraw();
  CheckSendSignal(8);
  return true;
}

// ---------------------------------------------------------------------------
// Messages

void UiStringField::FocusGained(bool remember) {
  if (Length() > 0) {
    selStart_ = 0;
    selEnd_ = static_cast<int16_t>(Length());
    // A field that is empty on entry remembers nothing here, and code 27 then clears it unless a
    // text was remembered earlier.
    if (remember) savedText_ = TextString();
    flags_ = static_cast<uint16_t>((flags_ | kSelectionShown | kSelectedOnEntry) & ~kCaretShown);
    cursor_ = firstVisible_ = 0;
  } else {
    flags_ |= kCaretShown;
    caretX_ = static_cast<int16_t>(clientRect.left + 1);
    caretY_ = clientRect.top;
  }
  flags_ &= static_cast<uint16_t>(~kUsed);
  Redraw();
}

void UiStringField::FocusLost() {
  // Must come before the flags are cleared, as the used mark tells whether there is an edit to
  // report.
  if (flags_ & kUsed) CheckSendSignal(10);
  flags_ &= static_cast<uint16_t>(~kAllFlags);
  HideCaret();
  // The object that takes the focus goes on typing here: the caret stays where it goes.
  if (outsideEdits_ > 0) flags_ |= kCaretShown;
  tapArmsCaret_ = false;
  Redraw();
}

// Handles the two focus messages without touching savedText_: gaining the focus does not remember
// the text and losing it does not discard one remembered earlier. All other messages take the
// normal way.
int16_t UiStringField::MessageWithoutUndo(UiMessage& m) {
  if (m.type == kUiMsgFocusGained) {
    UiObject::Message(m);
    FocusGained(false);
    return 0;
  }
  if (m.type == kUiMsgFocusLost) {
    UiObject::Message(m);
    FocusLost();
    return 0;
  }
  return Message(m);
}

int16_t UiStringField::Message(UiMessage& m) {
  ObjectManager* manager = UiGetObjectManager();
  const bool editable = (style & kEditable) != 0;
  switch (m.type) {
    case kUiMsgHide:
      UiObject::Message(m);
      HideCaret();
      flags_ &= static_cast<uint16_t>(~kAllFlags);
      return 0;
    case kMsgLoseEditState:
      flags_ &= static_cast<uint16_t>(~kAllFlags);
      HideCaret();
      return 0;
    case kUiMsgPenMove: {
      if (!(status & kUiInputOwner) || !(flags_ & kPenSelecting)) return 0;
      const int x = m.Point().x;
      UiScreen* s = UiGetScreen();
      const int screenWidth = s ? s->Width() : 160;
      if (x < 0 || x > screenWidth) return 0;
      if (std::abs(x - lastPenX_) <= 1) {
        // A move of one column or less is ignored right after the pen went down, and later too
        // unless the pen is within 3 columns of a screen edge. There a resting pen must go on
        // scrolling: on a screen 160 wide, x = 158 passes and x = 157 does not.
        if (penSettling_ || (x >= 3 && x <= screenWidth - 3)) return 0;
      }
      penSettling_ = 0;
      // The text may have changed under the drag (a paste, a new text).
      anchor_ = static_cast<int16_t>(StartOf(std::min<int>(anchor_, Length())));
      const int before = cursor_;
      PlaceCursor(x);
      if (cursor_ != before) {
        // The anchor stays where the pen went down, so the ends are sorted for a drag to the left.
        selStart_ = static_cast<int16_t>(std::min<int>(anchor_, cursor_));
        selEnd_ = static_cast<int16_t>(std::max<int>(anchor_, cursor_));
        flags_ &= static_cast<uint16_t>(~kCaretShown);
        if (selEnd_ > selStart_) flags_ |= kSelectionShown; else flags_ &= static_cast<uint16_t>(~kSelectionShown);
        HideCaret();
        Redraw();
      }
      return 0;
    }
    case kUiMsgPenDown: {
      if (!editable) return UiObject::Message(m);
      // A tap on a field without the focus gives it the focus (which
      // selects the whole text, so the tap itself then does nothing).
      if (!Focused() && (status & kUiCanFocus) && manager) manager->SetFocus(this);
      // Stops here while the whole text is selected from entry. The pen-up then clears that mark,
      // so the next tap places the cursor. With tapArmsCaret_ set the first tap already does so.
      if ((flags_ & kSelectedOnEntry) && !tapArmsCaret_) return 0;
      // Move and release test for input ownership, so the field must own the input before the drag
      // starts. The pen-up branches that end the tap give it back.
      if (manager) manager->PushInputOwner(this);
      PlaceCursor(m.Point().x);
      penSettling_ = 1;
      anchor_ = cursor_;
      selStart_ = selEnd_ = cursor_;
      flags_ &= static_cast<uint16_t>(~(kCaretShown | kSelectionShown | kPenSelecting));
      // An empty text has nothing to drag over and gets the caret at once.
      flags_ |= Length() > 0 ? kPenSelecting : kCaretShown;
      HideCaret();
      Redraw();
      return 0;
    }
    case kUiMsgPenUp: {
      if (flags_ & kSelectedOnEntry) {
        flags_ &= static_cast<uint16_t>(~kSelectedOnEntry);
        if (tapArmsCaret_) {
          tapArmsCaret_ = false;
          flags_ &= static_cast<uint16_t>(~kPenSelecting);
          DropSelection();
          Redraw();
          // Matches the push in the pen-down branch, which tapArmsCaret_ let through.
          if (manager) manager->PopInputOwner(this);
        }
        return 0;
      }
      if (!(status & kUiInputOwner)) return 0;
      if (flags_ & kPenSelecting) {
        flags_ &= static_cast<uint16_t>(~kPenSelecting);
        // The pen did not cover any text, so this was a plain tap and the caret shows at the
        // cursor.
        if (selEnd_ <= selStart_) {
          DropSelection();
          Redraw();
        } else {
          flags_ = static_cast<uint16_t>((flags_ | kSelectionShown) & ~kCaretShown);
          CheckSendSignal(8);
        }
      }
      if (manager) manager->PopInputOwner(this);
      return 0;
    }
    case kUiMsgFocusGained:
      UiObject::Message(m);
      FocusGained(true);
      return 0;
    case kUiMsgFocusLost:
      UiObject::Message(m);
      FocusLost();
      // Dropped after the focus is gone, so that a text from this visit cannot be brought back in
      // the next one.
      savedText_.reset();
      return 0;
    case 23:
      UpdateCaret();
      return UiObject::Message(m);
    case kUiMsgCommand: {
      const uint16_t code = m.data;
      // With one of the low three command flags set, the selection gets the key first. It takes
      // codes 608 and 609 and lets the others through to the normal handling.
      if ((m.CommandFlags() & 0x07) && ShiftSelect(code)) return 0;
      // Keys are ignored during a drag, since an edit would shift the text under the anchor.
      if ((flags_ & kPenSelecting) || !editable) return 0;
      if (HandleKey(code)) {
        Redraw();
        // Codes that move the cursor, or that send a signal of their own, do not also send signal
        // 9.
        if (code != 13 && code != 602 && code != 603 && (code < 606 || code > 609)) CheckSendSignal(9);
        return 0;
      }
      if (code == 13 && (flags_ & (kCaretShown | kSelectedOnEntry | kSelectionShown))) {
        // The used mark is tested before SelectAll, which clears it. Once cleared, losing the
        // focus does not report the same edit again.
        if (flags_ & kUsed) CheckSendSignal(10);
        flags_ &= static_cast<uint16_t>(~kUsed);
        SelectAll();
        CheckSendSignal(13);
        return 0;
      }
      if (code == 27) {
        if (savedText_) {
          const std::string back = *savedText_;
          // The remembered text itself stays, so code 27 works again after further edits.
          ReplaceText(back.c_str());
          cursor_ = firstVisible_ = 0;
          SelectAll();
        } else {
          UiTextHolder::SetText(nullptr);
          cursor_ = firstVisible_ = 0;
          DropSelection();
          caretX_ = static_cast<int16_t>(clientRect.left + 1);
          Redraw();
        }
        return 0;
      }
      return UiObject::Message(m);
    }
    case kUiMsgCut:
      if (!editable) return 0;
      // Must come before the deletion, which drops the selection that Copy reads.
      Copy();
      DeleteSelection();
      flags_ |= kUsed;
      Redraw();
      CheckSendSignal(9);
      return 0;
    case kUiMsgCopy:
      Copy();
      return 0;
    case kUiMsgPaste:
      if (!editable) return 0;
      Paste();
      flags_ |= kUsed;
      CheckSendSignal(9);
      return 0;
    case kMsgClear: {
      if (!editable) return 0;
      UiTextHolder::SetText(nullptr);
      cursor_ = firstVisible_ = 0;
      selStart_ = selEnd_ = -1;
      // As a fresh focus finds an empty field: the caret at the start.
      FocusGained(true);
      CheckSendSignal(9);
      return 0;
    }
    case kMsgModalStarts:
      if (auto* slot = static_cast<ModalResultSlot*>(m.Pointer())) {
        // The slot owns its object, so the old one is deleted before the new snapshot takes its
        // place.
        delete slot->object;
        slot->object = new UiEditSnapshot(this, snapshotKeepsTexts_);
      }
      return 0;
    case kRememberSignal:
      SelectAllAndRemember();
      return 0;
    default:
      return UiObject::Message(m);
  }
}

// ---------------------------------------------------------------------------
// Snapshot

UiEditSnapshot::UiEditSnapshot(UiStringField* field, bool keepTexts) : field_(field) {
  const int16_t values[8] = {field->cursor_,       field->anchor_,  field->selStart_,    field->selEnd_,
                             field->firstVisible_, field->lastPenX_, field->lastVisible_, field->visibleEnd_};
  std::copy(values, values + 8, positions_);
  length_ = static_cast<uint16_t>(field->Length());
  // The five flag bits and the 0x20 mark for kept texts share one byte. Restore masks the mark out
  // again, so it does not reach the field.
  flags_ = static_cast<uint8_t>((field->flags_ & kAllFlags) | (keepTexts ? 0x20 : 0));
  penSettling_ = field->penSettling_;
  if (keepTexts) {
    savedText_ = field->savedText_;
    text_ = field->TextString();
  }
}

void UiEditSnapshot::Restore() {
  ObjectManager* m = UiGetObjectManager();
  // The field may have been destroyed since. It is looked up by address among the manager's
  // objects before anything in it is read.
  if (!m || !field_ || !TreeHolds(m, field_)) return;
  UiStringField* f = field_;
  if (flags_ & 0x20) {
    f->Store(savedText_ ? savedText_->c_str() : nullptr);
    f->savedText_ = savedText_;
    // The text goes in before the length test below, so that the saved offsets meet the text they
    // were taken from.
    f->Store(text_.c_str());
  }
  // Without kept texts the field may hold something else by now. A different length means the
  // offsets may not fit, so the cursor and selection stay as they are.
  if (f->Length() != length_) return;
  f->cursor_ = positions_[0], f->anchor_ = positions_[1], f->selStart_ = positions_[2], f->selEnd_ = positions_[3];
  f->firstVisible_ = positions_[4], f->lastPenX_ = positions_[5], f->lastVisible_ = positions_[6];
  f->visibleEnd_ = positions_[7];
  f->penSettling_ = penSettling_;
  f->flags_ = static_cast<uint16_t>((f->flags_ & ~kAllFlags) | (flags_ & kAllFlags));
  // The flags had to be set first, because UpdateCaret reads kCaretShown to decide whether to show
  // the caret.
  f->UpdateCaret();
  if (!(f->flags_ & UiStringField::kCaretShown)) f->HideCaret();
  f->Redraw();
}

// Replaces what the slot owns with a copy. The snapshot must not be the object already in the
// slot, as that one is deleted before the copy is made.
void UiEditSnapshot::Assign(ModalResult** slot, const UiEditSnapshot& snapshot) {
  if (!slot) return;
  delete *slot;
  *slot = snapshot.Clone();
}
