/*
 * Lays a long text out into lines, draws the page in view and scrolls it by lines and pixels. Each
 * change of text, font or size goes through Relayout, which has BuildLineCache walk the text with
 * NextLineStart, count the lines and keep the offsets of those around topLine_. Drawing asks
 * LineText for a line, which finds its start in that cache and moves the cached window when the
 * line lies outside. Scroll messages change topLine_ or hPosition_ and repaint. The layout depends
 * on clientRect, lineHeight_, style and scroll mode, so these must be current before Relayout
 * runs.
 */
#include "ui/ui_text_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numtext/mbtext.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

constexpr int kViewFont = 8;

bool IsBreakByte(char c) { return c == ' ' || c == ',' || c == '-'; }

}  // namespace

// A lead byte directly before the terminating zero counts as one byte, so a walk by characters
// cannot step over the end.
int UiCharacterBytes(const char* text) {
  return MbIsSpecialLead(static_cast<uint8_t>(text[0])) && text[1] != '\0' ? 2 : 1;
}

// With three two-byte characters (length 6) and limit 3, the first step reaches 2 and the second
// would reach 4, so the result is 2.
int UiCutOnCharacter(const char* text, int length, int limit) {
  int at = 0;
  while (at < length) {
    const int step = MbIsSpecialLead(static_cast<uint8_t>(text[at])) && at + 1 < length ? 2 : 1;
    if (at + step > limit) break;
    at += step;
  }
  return at;
}

// The view always keeps its own copy: appending and cutting compose texts
// that no caller holds, so a borrowed buffer could not serve.
UiTextView::UiTextView(const UiRect& rect, uint16_t objectId, uint16_t styleBits, const char* text,
                       uint16_t maximumLength)
    : UiWindow(rect, styleBits), UiTextHolder(true, kViewFont) {
  colours[0] = 0;
  colours[1] = 1;
  colours[2] = 1;
  colours[3] = 0;
  id = objectId;
  type = kType;
  // The cap of 61440 lets every line offset fit the 16-bit cache and stay different from kNoLine.
  maximumLength_ = std::min<uint16_t>(maximumLength, kMaximumLength);
  if (UiScreen* s = UiGetScreen()) lineHeight_ = s->TextHeight("A", GetFont());
  if (styleBits & 0x8100)
    status |= 0x0200;
  else
    status &= static_cast<uint16_t>(~0x0244);
  std::fill(std::begin(cache_), std::end(cache_), kNoLine);
  // Comes last because it lays the text out, which needs the line height and the maximum set
  // above.
  SetText(text);
}

int UiTextView::TextBytes() const { return GetLength() ? GetLength() - 1 : 0; }

void UiTextView::Store(const char* text) {
  UiTextHolder::SetText(text);
  Relayout();
}

uint16_t UiTextView::SetText(const char* text) {
  const int n = text ? static_cast<int>(std::strlen(text)) : 0;
  if (n > maximumLength_) {
    const std::string cut(text, static_cast<size_t>(UiCutOnCharacter(text, n, maximumLength_)));
    Store(cut.c_str());
  } else {
    Store(text);
  }
  if (topLine_ != 0 && lineCount_ <= linesPerPage_ + topLine_) ScrollToLine(lineCount_);
  if (GetScrollMode()) CheckBars();
  if (status & kUiVisible) InvalidateScreenRect(clientRect);
  return GetLength();
}

// Makes room by dropping characters from the front, so the newest text survives. With maximum 10,
// 8 old bytes and 5 added, excess is 3: three one-byte characters go and 5 + 5 remain. Two-byte
// characters free more than is needed.
void UiTextView::AppendText(const char* text, bool redraw) {
  if (!text || !*text) return;
  const char* old = Text() ? Text() : "";
  const int oldBytes = TextBytes();
  const int added = static_cast<int>(std::strlen(text));
  std::string joined;
  const int excess = oldBytes + added - maximumLength_;
  if (excess <= 0) {
    joined.assign(old, static_cast<size_t>(oldBytes)).append(text);
  } else if (oldBytes >= excess) {
    // As many characters as there are excess bytes, never half of one.
    int at = 0;
    for (int dropped = 0; dropped < excess && at < oldBytes; ++dropped) at += UiCharacterBytes(old + at);
    joined.assign(old + at, static_cast<size_t>(oldBytes - at)).append(text);
  } else {
    // Here the added text alone is longer than the maximum, so the old text goes completely and
    // the new one loses its own beginning.
    int at = 0;
    const int over = added - maximumLength_;
    for (int dropped = 0; dropped < over && at < added; ++dropped) at += UiCharacterBytes(text + at);
    joined.assign(text + at);
  }
  if (static_cast<int>(joined.size()) > maximumLength_)
    joined.resize(static_cast<size_t>(UiCutOnCharacter(joined.c_str(), static_cast<int>(joined.size()), maximumLength_)));
  // joined is complete before Store replaces the buffer that old points into.
  Store(joined.c_str());
  if (GetScrollMode()) CheckBars();
  ScrollToEnd();
  if (redraw) RedrawIfVisible();
}

void UiTextView::SetFont(const UiFont* font) {
  UiTextHolder::SetFont(font);
  if (UiScreen* s = UiGetScreen()) lineHeight_ = s->TextHeight("A", font);
  Relayout();
  CheckBars();
  if (status & kUiVisible) InvalidateScreenRect(clientRect);
}

// A change of bars can change the client width and with it the line breaks, so the lines are laid
// out again and the bars checked against the new count. This is done once, not repeated until
// nothing changes.
void UiTextView::CheckBars() {
  if (CheckScrollBars()) {
    Relayout();
    CheckScrollBars();
  }
}

void UiTextView::RedrawIfVisible() {
  if (!(status & kUiVisible)) return;
  // Must come before Draw, because DrawLines skips lines that do not touch the invalid rectangle.
  InvalidateScreenRect(clientRect);
  Draw();
}

void UiTextView::Resize(const UiRect& rect) {
  UiWindow::Resize(rect);
  Relayout();
  if (GetScrollMode() & (kUiScrollVerticalAuto | kUiScrollHorizontalAuto)) CheckScrollBars();
}

void UiTextView::SetScrollMode(uint8_t mode) {
  Relayout();
  UiWindow::SetScrollMode(mode);
  // The mode takes part in NextLineStart's choice to measure widths, so the lines found before the
  // change may no longer hold.
  Relayout();
}

// Returns the end of the text, not -1, when a line break is its last byte; the next call then
// gives -1. Widths are measured only for a breaking style or scroll mode bits 0x0C; otherwise just
// line break bytes end a line.
int UiTextView::NextLineStart(int p, int widthLimit) {
  const char* text = Text();
  const int end = TextBytes();
  if (!text || p < 0 || p >= end) return -1;
  const bool measure = (style & (kWordBreak | kCharacterBreak)) || (GetScrollMode() & 0x0C);
  UiScreen* s = UiGetScreen();
  int width = 0, lastBreak = p, at = p;
  while (at < end) {
    const char c = text[at];
    if (c == '\r') return at + 1 < end && text[at + 1] == '\n' ? at + 2 : at + 1;
    if (c == '\n') return at + 1;
    if (IsBreakByte(c)) lastBreak = at;
    const int bytes = UiCharacterBytes(text + at);
    if (measure && s) {
      width += s->TextWidth(text + at, GetFont(), bytes);
      widestLine_ = std::max(widestLine_, width);
      // A first character that alone overflows still makes a line of its own:
      // a line break that moved nothing would never end.
      if (width >= widthLimit && at > p) {
        if (style & kCharacterBreak) return at;
        // The break byte stays on the line it ends. For "ab cd" at 6 pixels a character and limit
        // 28, the d brings the width to 30; lastBreak is 2, so the next line starts at 3. Without
        // a break byte after the line's first character, the line is cut before the character that
        // overflowed.
        if (style & kWordBreak) return lastBreak == p ? at : lastBreak + 1;
      }
    }
    at += bytes;
  }
  return -1;
}

void UiTextView::BuildLineCache(int first, bool countAll) {
  first = std::max(first, 0);
  cacheFirst_ = cacheLast_ = first;
  widestLine_ = 0;
  std::fill(std::begin(cache_), std::end(cache_), kNoLine);
  const int limit = WidthLimit();
  int p = 0;
  // Line starts are known only by walking from the beginning of the text, so a rebuild costs more
  // the further down first lies.
  for (int i = 0; i < first && p >= 0; ++i) p = NextLineStart(p, limit);
  if (p < 0) {
    if (countAll) lineCount_ = 1;
    // An empty window, last before first, makes LineOffset treat each line as not cached.
    cacheLast_ = first - 1;
    return;
  }
  int stored = 0;
  while (p >= 0 && stored < kCacheSize) {
    cache_[stored++] = static_cast<uint16_t>(p);
    // A text that ends with its line break has an empty last line.
    const int next = NextLineStart(p, limit);
    if (next < 0) {
      p = -1;
      break;
    }
    p = next;
  }
  cacheLast_ = first + stored - 1;
  if (!countAll) return;
  lineCount_ = first + stored;
  while (p >= 0) {
    ++lineCount_;
    p = NextLineStart(p, limit);
  }
}

void UiTextView::Relayout() {
  // The 4 is a margin of two pixels above and below: a client height of 100 with 12-pixel lines
  // gives 96 / 12 = 8 lines.
  const int height = clientRect.bottom - clientRect.top + 1 - 4;
  linesPerPage_ = lineHeight_ > 0 ? std::max(height / lineHeight_, 0) : 1;
  // Starting 25 lines above the top lets short scrolls either way be served from the cache.
  BuildLineCache(topLine_ - 25, true);
  if (lineCount_ < topLine_ + linesPerPage_) topLine_ = std::max(lineCount_ - linesPerPage_, 0);
}

uint16_t UiTextView::LineOffset(int line) {
  if (line < cacheFirst_) BuildLineCache(line - 25, false);
  if (line > cacheLast_) BuildLineCache(line - 50, false);
  // Still outside after the rebuild means that the text has no such line.
  if (line < cacheFirst_ || line > cacheLast_) return kNoLine;
  return cache_[line - cacheFirst_];
}

// The result points into the holder's own text: it is not zero-terminated at the line's end and
// must not be used after the text is replaced.
const char* UiTextView::LineText(int line, int* length) {
  *length = 0;
  const uint16_t start = LineOffset(line);
  const char* text = Text();
  if (start == kNoLine || !text) return nullptr;
  const int next = NextLineStart(start, WidthLimit());
  int n = (next < 0 ? TextBytes() : next) - start;
  const char* s = text + start;
  // The line's last character: a line-break byte inside a two-byte one stays.
  auto lastIsTwoByte = [&] {
    int at = 0, last = 1;
    while (at < n) at += (last = UiCharacterBytes(s + at));
    return last == 2;
  };
  // The line feed goes first, so that the carriage return of a CR LF pair is then last and goes
  // too.
  if (n > 0 && s[n - 1] == '\n' && !lastIsTwoByte()) --n;
  if (n > 0 && s[n - 1] == '\r' && !lastIsTwoByte()) --n;
  *length = n;
  return s;
}

void UiTextView::GetVScrollInfo(UiScrollInfo* info) {
  info->minimum = 0;
  info->maximum = static_cast<int16_t>(std::clamp(lineCount_, 1, 32767));
  info->position = static_cast<int16_t>(std::min(topLine_, 32767));
  info->step = 1;
  info->page = static_cast<int16_t>(std::max(linesPerPage_, 1));
}

void UiTextView::GetHScrollInfo(UiScrollInfo* info) {
  const int width = clientRect.right - clientRect.left;
  info->minimum = 0;
  info->maximum = static_cast<int16_t>(std::min(widestLine_ + 13, 32767));
  info->position = static_cast<int16_t>(hPosition_);
  // A sixteenth of the client width, rounded up: 156 pixels give (156 + 15) / 16 = 10.
  info->step = static_cast<int16_t>(std::max((width + 1 + 15) / 16, 1));
  info->page = static_cast<int16_t>(std::max(width - 4, 1));
}

void UiTextView::BeginClip() {
  // Calls may nest: the outermost BeginClip saves and narrows the clip, and its matching EndClip
  // restores it, so each call needs its partner.
  if (clipNesting_++ == 0) {
    savedClip_ = clipRect;
    UiRect inner = clientRect;
    inner.Deflate(2);
    clipRect = UiRect::Intersection(clipRect, inner);
  }
}

void UiTextView::EndClip() {
  if (clipNesting_ > 0 && --clipNesting_ == 0) clipRect = savedClip_;
}

void UiTextView::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  UiWindow::Draw();
  BeginClip();
  DrawLines();
  EndClip();
  s->EndDraw();
}

// Less than a page: the lines still in view move on the screen and only the
// lines that came into view are drawn. False when the whole view must be
// drawn instead (a longer move, a view not wholly in its first viewport).
bool UiTextView::MoveLines(int d) {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible) || d == 0 || std::abs(d) >= linesPerPage_ || !viewports ||
      !viewports->rect.ContainsRect(clientRect))
    return false;
  const int shift = d * lineHeight_;
  const UiRect area = UiRect::Of(clientRect.left + 2, clientRect.top + 2, clientRect.right - 1,
                                 clientRect.top + 2 + linesPerPage_ * lineHeight_ - 1);
  s->Invalidate(clientRect);
  s->BeginDraw(this);
  BeginClip();
  clipRect.right = UiClamp16(clipRect.right + 1);
  UiRect from = area;
  if (shift < 0) {
    from.top = UiClamp16(area.top - shift);
    s->MoveRect(this, from, UiPoint{area.left, area.top});
  } else {
    from.bottom = UiClamp16(area.bottom - shift);
    s->MoveRect(this, from, UiPoint{area.left, UiClamp16(area.top + shift)});
  }
  // The lines that came into view: at the bottom when the text moved up.
  const int count = std::abs(d);
  const int first = shift < 0 ? topLine_ + linesPerPage_ - count : topLine_;
  const int x = clientRect.left + 2 - hPosition_;
  for (int line = first; line < first + count; ++line) {
    const int y = area.top + (line - topLine_) * lineHeight_;
    s->Rectangle(this, UiRect::Of(area.left, y, area.right, y + lineHeight_ - 1), Brush{colours[0], colours[0], Brush::kFill},
                 0, kUiReplace);
    DrawLine(line, UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}, true);
  }
  EndClip();
  s->EndDraw();
  return true;
}

void UiTextView::DrawLines() {
  UiScreen* s = UiGetScreen();
  if (!Text() || !s) return;
  const int x = clientRect.left + 2 - hPosition_;
  int y = clientRect.top + 2;
  // A line that would not fit completely above the bottom margin is left out.
  for (int line = topLine_; line < lineCount_ && y <= clientRect.bottom - lineHeight_ - 1; ++line) {
    const UiRect box = UiRect::Of(clientRect.left, y, clientRect.right, y + lineHeight_ - 1);
    if (s->InvalidationCount() != 0 && box.Overlaps(s->InvalidRect())) DrawLine(line, UiPoint{int16_t(x), int16_t(y)}, false);
    y += lineHeight_;
  }
}

void UiTextView::DrawLine(int line, UiPoint point, bool erase) {
  UiScreen* s = UiGetScreen();
  if (!s) return;
  int length = 0;
  const char* text = LineText(line, &length);
  if (!text) return;
  // LineText's bytes have no zero at the line's end, but the calls below take length -1 and need
  // one. The buffer grows and is reused for later lines.
  if (static_cast<int>(scratch_.size()) < length + 1) scratch_.resize(static_cast<size_t>(length) + 8);
  std::memcpy(scratch_.data(), text, static_cast<size_t>(length));
  scratch_[static_cast<size_t>(length)] = '\0';
  const UiRect box = UiRect::Of(clientRect.left + 2, point.y, clientRect.right, point.y + lineHeight_ - 1);
  uint8_t ink = colours[2];
  if (line == markedLine_) {
    s->Rectangle(this, box, Brush{colours[1], colours[1], Brush::kFill}, 1, kUiReplace);
    ink = colours[3];
  } else if (erase) {
    s->Rectangle(this, box, Brush{colours[0], colours[0], Brush::kFill}, 1, kUiReplace);
  }
  int x = point.x;
  const int align = style & 0xE0;
  // 0x20 aligns right and 0x80 centres; both replace x and so ignore hPosition_. In a client area
  // from 0 to 99, a 40-pixel line starts at 59 or at 30.
  if (align == 0x20 || align == 0x80) {
    const int w = s->TextWidth(scratch_.data(), GetFont(), -1);
    x = align == 0x20 ? clientRect.right - w : clientRect.left + (clientRect.right - clientRect.left + 1 - w) / 2;
  }
  s->DrawText(this, UiPoint{static_cast<int16_t>(x), point.y}, scratch_.data(), UiTextColours{ink, 0, 0}, GetFont(),
              -1);
}

void UiTextView::ScrollToLine(int line) {
  topLine_ = line + linesPerPage_ >= lineCount_ ? lineCount_ - linesPerPage_ : line;
  topLine_ = std::max(topLine_, 0);
  Relayout();
  if (GetScrollMode() & (kUiScrollVerticalAuto | kUiScrollHorizontalAuto)) {
    if (CheckScrollBars()) Relayout();
  }
  RedrawIfVisible();
}

void UiTextView::ScrollLineUp() {
  if (!VBar() || topLine_ <= 0) return;
  UiMessage m;
  m.type = 14536;  // signal 8 of the bar's up arrow (id 900)
  m.target = VBar();
  VBar()->Message(m);
}

void UiTextView::ScrollLineDown() {
  if (!VBar()) return;
  UiScrollInfo info;
  GetVScrollInfo(&info);
  if (info.position + info.page >= info.maximum) return;
  UiMessage m;
  m.type = 14552;  // signal 8 of the bar's down arrow (id 901)
  m.target = VBar();
  VBar()->Message(m);
}

int16_t UiTextView::Message(UiMessage& m) {
  switch (m.type) {
    case 24: {  // data the old position, payload the new one
      const int wanted = m.Point().x;
      if (wanted == topLine_) return 0;
      const int d = topLine_ - wanted;
      UiWindow::ScrollBy(0, d * lineHeight_, false);
      // Set before MoveLines, which works out the uncovered lines from the new top line. If it
      // declines, the whole view is redrawn.
      topLine_ = wanted;
      if (!MoveLines(d)) RedrawIfVisible();
      return 0;
    }
    case 25: {
      const int wanted = m.Point().x;
      if (wanted == hPosition_) return 0;
      const int d = hPosition_ - wanted;
      // hOffset_ moves opposite to hPosition_: scrolling from 0 to 10 makes it -10.
      hOffset_ += d;
      hPosition_ = wanted;
      BeginClip();
      UiWindow::ScrollBy(d, 0, false);
      EndClip();
      RedrawIfVisible();
      return 0;
    }
    case kUiMsgCommand:
      if (m.CommandCode() == 604) {
        // May go below zero or, in the next case, past the end; ScrollToLine limits both.
        ScrollToLine(topLine_ - linesPerPage_);
        return 0;
      }
      if (m.CommandCode() == 605) {
        ScrollToLine(topLine_ + linesPerPage_);
        return 0;
      }
      break;
    default:
      break;
  }
  return UiWindow::Message(m);
}
