// Scroll bars: construction, the thumb layout, reports, the track, the
// arrows and the thumb drag.
#include "ui/ui_scroll_bar.h"

#include <algorithm>

#include "ui/object_manager.h"
#include "ui/ui_screen.h"

namespace {

// Report turns an id into a signal as base + id * 16 + 8, so the two click constants must keep the
// same formula: 900 gives base + 14408 and 901 gives base + 14424.
constexpr uint16_t kFirstArrowId = 900;
constexpr uint16_t kSecondArrowId = 901;
constexpr uint16_t kFirstArrowClick = kUiMsgSignalBase + kFirstArrowId * 16 + 8;
constexpr uint16_t kSecondArrowClick = kUiMsgSignalBase + kSecondArrowId * 16 + 8;
constexpr uint16_t kArrowStyle = 0x801A;  // enabled, auto-repeat, click on press
constexpr uint16_t kLiveScrolling = 0x0100;

// 8 bits a pixel: 1 ink, 0xFF transparent.
constexpr uint8_t X = 1, o = 0xFF;
// The pixels run row by row, one byte each, in the sizes the Images constructor lists. kDown has a
// transparent first row and kRight a transparent first column, hence 5 where kUp and kLeft have 4.
constexpr uint8_t kUp[7 * 4] = {o, o, o, X, o, o, o, o, o, X, X, X, o, o, o, X, X, X, X, X, o, X, X, X, X, X, X, X};
constexpr uint8_t kDown[7 * 5] = {o, o, o, o, o, o, o, X, X, X, X, X, X, X, o, X, X, X,
                                  X, X, o, o, o, X, X, X, o, o, o, o, o, X, o, o, o};
constexpr uint8_t kLeft[4 * 7] = {o, o, o, X, o, o, X, X, o, X, X, X, X, X, X, X, o, X, X, X, o, o, X, X, o, o, o, X};
constexpr uint8_t kRight[5 * 7] = {o, X, o, o, o, o, X, X, o, o, o, X, X, X, o, o, X, X,
                                   X, X, o, X, X, X, o, o, X, X, o, o, o, X, o, o, o};

struct Images {
  UiBitmap arrows[4];
  UiBitmap track;
  uint8_t trackPixels[16 * 4];
  Images() {
    const uint8_t* data[4] = {kUp, kDown, kLeft, kRight};
    const int sizes[4][2] = {{7, 4}, {7, 5}, {4, 7}, {5, 7}};
    for (int i = 0; i < 4; ++i) arrows[i].Borrow(data[i], sizes[i][0], sizes[i][1], 8);
    // A checkerboard: rows 1 and 3 start with 0, rows 2 and 4 with 1.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 16; ++x) trackPixels[y * 16 + x] = static_cast<uint8_t>((x + y) & 1);
    track.Borrow(trackPixels, 16, 4, 8);
  }
};

const Images& TheImages() {
  // Built on the first call and kept until the program ends, so trackPixels stays at the address
  // handed to the track bitmap.
  static const Images images;
  return images;
}

UiScreen* Screen() { return UiGetScreen(); }

// The span of r along the bar's axis, and its setter.
int Low(const UiRect& r, bool vertical) { return vertical ? r.top : r.left; }
int High(const UiRect& r, bool vertical) { return vertical ? r.bottom : r.right; }
// Changes the long axis alone and leaves the short one as it was, so callers start from a
// rectangle that already has the right width.
void SetSpan(UiRect* r, bool vertical, int low, int high) {
  if (vertical) {
    r->top = UiClamp16(low), r->bottom = UiClamp16(high);
  } else {
    r->left = UiClamp16(low), r->right = UiClamp16(high);
  }
}

// The track rect less n pixels on both sides of the short axis.
UiRect TrackArea(const UiRect& client, bool vertical, int n) {
  UiRect r = client;
  if (vertical) {
    r.left = static_cast<int16_t>(r.left + n), r.right = static_cast<int16_t>(r.right - n);
  } else {
    r.top = static_cast<int16_t>(r.top + n), r.bottom = static_cast<int16_t>(r.bottom - n);
  }
  return r;
}

}  // namespace

const UiBitmap* UiScrollArrowImage(int direction) { return &TheImages().arrows[std::clamp(direction, 0, 3)]; }
const UiBitmap* UiScrollTrackPattern() { return &TheImages().track; }

void UiScrollInfo::ClampPosition() {
  if (position < minimum) position = minimum;
  // With 0 to 100 and a page of 30 the highest position is 70. With a page of 150 the limit would
  // be -50, so the minimum wins and the position becomes 0.
  if (position > maximum - page) position = static_cast<int16_t>(std::max(maximum - page, static_cast<int>(minimum)));
}

bool UiScrollInfo::Equals(const UiScrollInfo& a, const UiScrollInfo& b) {
  return a.minimum == b.minimum && a.maximum == b.maximum && a.position == b.position && a.step == b.step &&
         a.page == b.page;
}

// ---------------------------------------------------------------------------
// The bar

UiScrollBar::UiScrollBar(bool vertical) : UiObject(0, 1), vertical_(vertical) {
  type = vertical ? 7 : 6;
  status |= 0x0028;
  status &= static_cast<uint16_t>(~kUiCanFocus);
  // The rectangle is a placeholder: an automatic bar gets its place from its parent when it is
  // shown, and Resize then moves the arrows.
  first_ = new UiIcon(UiRect::Of(0, 0, 10, 10), UiScrollArrowImage(vertical ? 0 : 2), kFirstArrowId, kArrowStyle,
                      31, true);
  second_ = new UiIcon(UiRect::Of(0, 0, 10, 10), UiScrollArrowImage(vertical ? 1 : 3), kSecondArrowId, kArrowStyle,
                       31, true);
  Build();
}

UiScrollBar::UiScrollBar(bool vertical, const UiRect& rect, const UiScrollInfo& info, uint16_t objectId)
    : UiObject(rect, objectId, 1), vertical_(vertical), info_(info) {
  type = vertical ? 7 : 6;
  status |= 0x0008;
  status &= static_cast<uint16_t>(~kUiCanFocus);
  // Rectangles include their last row and column, so + 10 makes the arrows 11 pixels long, the
  // same 11 that Build takes off each end of the track.
  const UiRect& r = realRect;
  first_ = new UiIcon(UiRect::Of(r.left, r.top, r.left + 10, r.top + 10), UiScrollArrowImage(vertical ? 0 : 2),
                      kFirstArrowId, kArrowStyle, 31, true);
  const UiRect second = vertical ? UiRect::Of(r.left, r.bottom - 10, r.left + 10, r.bottom)
                                 : UiRect::Of(r.right - 10, r.top, r.right, r.top + 10);
  second_ = new UiIcon(second, UiScrollArrowImage(vertical ? 1 : 3), kSecondArrowId, kArrowStyle, 31, true);
  Build();
}

// Shared end of both constructors. It needs first_ and second_ to exist already, because it marks
// them and adds them as children.
void UiScrollBar::Build() {
  thumb_ = new UiScrollThumb(vertical_);
  for (UiIcon* arrow : {first_, second_}) {
    arrow->status |= kUiNonClient;
    arrow->status &= static_cast<uint16_t>(~kUiCanFocus);
  }
  Add(first_, true);
  Add(second_, true);
  Add(thumb_, true);
  // From here on clientRect is the track between the arrows: a long axis of 0 to 99 becomes 11 to
  // 88, and Track() gives 78. The thumb layout and the drag arithmetic both measure from it.
  SetSpan(&clientRect, vertical_, Low(clientRect, vertical_) + 11, High(clientRect, vertical_) - 11);
}

int UiScrollBar::Track() const { return High(clientRect, vertical_) - Low(clientRect, vertical_) + 1; }

void UiScrollBar::SetInfo(const UiScrollInfo& info) {
  info_ = info;
  LayoutThumb();
}

void UiScrollBar::RefreshInfo() {
  // These values stay when the parent is no UiScrollInfoSource. Page 0 against range 0 makes
  // LayoutThumb fill the track with the thumb.
  info_ = UiScrollInfo{0, 0, 0, 1, 0};
  if (auto* source = dynamic_cast<UiScrollInfoSource*>(parent)) {
    if (vertical_) {
      source->GetVScrollInfo(&info_);
    } else {
      source->GetHScrollInfo(&info_);
    }
  }
  LayoutThumb();
}

int16_t UiScrollBar::ClampPosition() {
  const int16_t old = info_.position;
  info_.ClampPosition();
  // The parent hears of the change only when the clamp really moved the position.
  if (info_.position != old) Report(old, true);
  return info_.position;
}

void UiScrollBar::LayoutThumb() {
  const int32_t range = info_.maximum - info_.minimum;
  const int track = Track();
  const int low = Low(clientRect, vertical_), high = High(clientRect, vertical_);
  int start, end;
  // A page that covers the range fills the track. Past this test range - page is above zero, so
  // the division that places the thumb has a positive divisor.
  if (info_.page >= range) {
    start = low, end = high;
  } else {
    // With a track of 100, a range of 0 to 200, page 50 and position 75, length is 25 and start is
    // 75 * 75 / 150 = 37 pixels into the track. As end is included, the thumb covers 26 pixels. A
    // tiny page still gets a length of 11, so that the pen can hit the thumb.
    int32_t length = track * static_cast<int32_t>(info_.page) / range;
    if (length <= 10) length = 11;
    start = static_cast<int16_t>((info_.position - info_.minimum) * (track - length) / (range - info_.page) + low);
    end = start + length;
    if (vertical_) {
      const int16_t span = static_cast<int16_t>(end - start);
      if (track > 2 && (span < 2 || span > 32766)) end = start + 2;
      // At the last position the included end lies one pixel past the track. The vertical thumb is
      // shifted back whole, the horizontal one is cut at the end.
      if (end > high) {
        start += high - end;
        end = high;
      }
    } else if (end > high) {
      end = high;
    }
  }
  UiRect r = clientRect;
  SetSpan(&r, vertical_, start, end);
  thumb_->Resize(r);
  if (Screen()) Screen()->Invalidate(clientRect);
}

void UiScrollBar::Resize(const UiRect& rect) {
  // The base class goes first, since the arrows are placed from the new realRect and the thumb
  // from the new clientRect.
  UiObject::Resize(rect);
  const UiRect& r = realRect;
  // Both arrows take the bar's width: made 11 pixels square, the first one of a thinner bar (the
  // tables' 9-pixel bars) reached past the bar into what lies beside it.
  first_->Resize(vertical_ ? UiRect::Of(r.left, r.top, r.right, r.top + 10)
                           : UiRect::Of(r.left, r.top, r.left + 10, r.bottom));
  second_->Resize(vertical_ ? UiRect::Of(r.left, r.bottom - 10, r.right, r.bottom)
                            : UiRect::Of(r.right - 10, r.top, r.right, r.bottom));
  LayoutThumb();
}

void UiScrollBar::Report(int16_t old, bool relayout) {
  UiMessage m;
  // An automatic bar sends 24 or 25, a free bar the signal of its id. With id 0 the type stays as
  // constructed, and the test below lets only a nonzero type through.
  if (status & kUiNonClient) {
    m.type = DragMessage();
  } else if (id != 0) {
    m.type = static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + 8);
  }
  if (m.type != 0 && parent) {
    // The old position travels as unsigned bits, so -5 arrives as 65531 and the receiver has to
    // cast it back to int16_t. The new position is in x for both directions.
    m.data = static_cast<uint16_t>(old);
    m.source = this;
    m.SetPoint(UiPoint{info_.position, 0});
    parent->Message(m);
  }
  // A drag passes false: the thumb is already where the pen put it, and a new layout would snap it
  // to the place computed from the rounded position. The layout comes after the parent's handler,
  // so it uses whatever info the parent has set there.
  if (!relayout) return;
  LayoutThumb();
  Draw();
}

int16_t UiScrollBar::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgShow:
    case 23:
      UiObject::Message(m);
      // A free bar keeps its own rectangle and info. An automatic one fetches both anew from its
      // parent each time it is shown.
      if (!(status & kUiNonClient)) {
        LayoutThumb();
        return 0;
      }
      if (parent) {
        RefreshInfo();
        const UiRect& c = parent->clientRect;
        const bool plain = (parent->style & 0x1F) == 1;
        const int reach = plain ? 0 : 1;
        // The bar lies just outside the parent's client area and is 11 pixels thick: a client
        // right edge of 99 puts it at 100 to 110. Unless the low style bits equal 1, it is a pixel
        // longer at each end.
        const UiRect r = vertical_ ? UiRect::Of(c.right + 1, c.top - reach, c.right + 11, c.bottom + reach)
                                   : UiRect::Of(c.left - reach, c.bottom + 1, c.right + reach, c.bottom + 11);
        SendResizeMessage(this, r);
      }
      return 0;
    case kUiMsgPenDown: {
      const UiPoint p = m.Point();
      const int at = vertical_ ? p.y : p.x;
      const int16_t old = info_.position;
      // A press before or behind the thumb moves by one page: from 40 with page 30 and a limit of
      // 70 it goes to 70, and the next press is clamped there. Unlike the arrows, this reports
      // even when the position did not change.
      if (at < Low(thumb_->realRect, vertical_)) {
        info_.position = static_cast<int16_t>(info_.position - info_.page);
      } else if (at > High(thumb_->realRect, vertical_)) {
        info_.position = static_cast<int16_t>(info_.position + info_.page);
      }
      info_.ClampPosition();
      Report(old, true);
      return 0;
    }
    case kFirstArrowClick:
    case kSecondArrowClick: {
      const int16_t old = info_.position;
      info_.position = static_cast<int16_t>(info_.position + (m.type == kFirstArrowClick ? -info_.step : info_.step));
      info_.ClampPosition();
      // The arrows repeat while held, so at either end of the range the unchanged position must
      // not be reported again and again.
      if (info_.position != old) Report(old, true);
      return 0;
    }
    default:
      break;
  }
  // The number depends on the direction and so cannot be a case label. UiScrollThumb::ReportDrag
  // sends it with the thumb's length as data and its leading edge in x, for a vertical bar too.
  if (m.type == DragMessage()) {
    const int length = m.data;
    const int track = Track();
    const int32_t offset = static_cast<int32_t>(m.Point().x) - Low(clientRect, vertical_);
    const int32_t span = info_.maximum - info_.page - info_.minimum;
    // The inverse of LayoutThumb: with track 100, length 26, offset 37 and span 150 it gives 150 *
    // 37 / 74 = 75. When the thumb is as long as the track there is no travel to divide by.
    const int32_t moved = track == length ? span * offset : span * offset / (track - length);
    const int16_t fresh = static_cast<int16_t>(info_.minimum + moved);
    if (fresh == info_.position) return 0;
    const int16_t old = info_.position;
    info_.position = fresh;
    info_.ClampPosition();
    if (vertical_ && info_.position == old) return 0;
    Report(old, false);
    return 0;
  }
  UiObject::Message(m);
  return 0;
}

void UiScrollBar::Draw() {
  if (!(status & kUiVisible) || !Screen()) return;
  UiScreen* s = Screen();
  s->BeginDraw(this);
  const UiRect& r = realRect;
  UiRect area = vertical_ ? UiRect::Of(r.left + 1, r.top + 11, r.right - 1, r.bottom - 11)
                          : UiRect::Of(r.left + 11, r.top + 1, r.right - 11, r.bottom - 1);
  // The plain fill is one pixel wider on each side than the pattern that follows, which leaves a
  // strip of colour 0 between the pattern and the edge lines.
  s->Rectangle(this, area, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  area = vertical_ ? UiRect::Of(r.left + 2, r.top + 11, r.right - 2, r.bottom - 11)
                   : UiRect::Of(r.left + 11, r.top + 2, r.right - 11, r.bottom - 2);
  s->TileBitmap(this, area, UiScrollTrackPattern());
  const Brush edge{1, colours[0], 0};
  if (vertical_) {
    s->Line(this, r.left, r.top, r.left, r.bottom, edge, 1, kUiReplace);
    s->Line(this, r.right, r.top, r.right, r.bottom, edge, 1, kUiReplace);
  } else {
    s->Line(this, r.left, r.top, r.right, r.top, edge, 1, kUiReplace);
    s->Line(this, r.left, r.top + 10, r.right, r.top + 10, edge, 1, kUiReplace);
  }
  // The arrows and the thumb come last, or the track would cover them.
  DrawChildren();
  s->EndDraw();
}

// ---------------------------------------------------------------------------
// The thumb

UiScrollThumb::UiScrollThumb(bool vertical) : UiObject(0, kUiFrameThin), vertical_(vertical) {
  colours[0] = colours[1] = 0;
  status &= static_cast<uint16_t>(~kUiCanFocus);
}

UiScrollBar* UiScrollThumb::Bar() const { return dynamic_cast<UiScrollBar*>(parent); }

void UiScrollThumb::ReportDrag() {
  UiScrollBar* bar = Bar();
  if (!bar) return;
  UiMessage m;
  m.type = bar->DragMessage();
  // The message goes straight to the bar, which turns pixels into a position and then tells its
  // own parent.
  m.target = bar;
  m.data = static_cast<uint16_t>(High(realRect, vertical_) - Low(realRect, vertical_) + 1);
  m.SetPoint(UiPoint{static_cast<int16_t>(Low(realRect, vertical_)), 0});
  bar->Message(m);
}

int16_t UiScrollThumb::Message(UiMessage& m) {
  const UiPoint p = m.Point();
  const int16_t at = vertical_ ? p.y : p.x;
  UiScrollBar* bar = Bar();
  switch (m.type) {
    case kUiMsgPenDown:
      if ((status & kUiVisible) && bar && (bar->status & kUiVisible)) {
        // Owning the input keeps the pen messages coming here when the pen leaves the thumb. The
        // matching pop is in the pen-up case.
        if (ObjectManager* manager = UiGetObjectManager()) manager->PushInputOwner(this);
        saved_ = realRect;
        dragging_ = true;
        last_ = start_ = at;
      }
      return 0;
    case kUiMsgPenMove:
      if (dragging_ && at != last_) {
        last_ = at;
        // Without the live flag in the parent's status the thumb just follows the pen, and the
        // position is reported once, on pen-up.
        if (MoveTo(at) && bar && bar->parent && (bar->parent->status & kLiveScrolling)) ReportDrag();
      }
      return 0;
    case kUiMsgPenUp:
      if (!dragging_) return 0;
      dragging_ = false;
      if (ObjectManager* manager = UiGetObjectManager()) manager->PopInputOwner(this);
      ReportDrag();
      return 0;
    default:
      UiObject::Message(m);
      return 0;
  }
}

bool UiScrollThumb::MoveTo(int coordinate) {
  UiScrollBar* bar = Bar();
  if (!bar) return false;
  const int length = High(realRect, vertical_) - Low(realRect, vertical_) + 1;
  UiRect candidate = saved_;
  // The shift is taken from the rectangle at pen-down, not from the last one, so a pen that
  // overshoots the end and comes back finds the thumb at the same grip point.
  const int shift = coordinate - start_;
  SetSpan(&candidate, vertical_, Low(saved_, vertical_) + shift, High(saved_, vertical_) + shift);
  const int low = Low(bar->clientRect, vertical_), high = High(bar->clientRect, vertical_);
  // On a track of 11 to 88 a 20-pixel thumb pushed to 95 to 114 ends at 69 to 88. The low end is
  // checked last and so wins if the thumb is longer than the track.
  if (High(candidate, vertical_) > high) SetSpan(&candidate, vertical_, high - length + 1, high);
  if (Low(candidate, vertical_) < low) SetSpan(&candidate, vertical_, low, low + length - 1);
  if (candidate == realRect) return false;
  Resize(candidate);
  UiScreen* s = Screen();
  if (!s) return true;
  // The clip is widened to the track for a moment so that the pattern can wipe the thumb's old
  // place, then restored before the thumb draws itself.
  const UiRect savedClip = clipRect;
  clipRect = UiRect::Intersection(bar->clipRect, bar->clientRect);
  s->BeginDraw(this);
  s->TileBitmap(this, TrackArea(bar->clientRect, vertical_, 2), UiScrollTrackPattern());
  clipRect = savedClip;
  Draw();
  s->EndDraw();
  return true;
}

void UiScrollThumb::Draw() {
  UiScreen* s = Screen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  // realRect is narrowed only for the frame and must be put back, since the hit tests and the drag
  // use it at full width.
  const UiRect saved = realRect;
  realRect = TrackArea(realRect, vertical_, 2);
  DrawFrame(colours[0]);
  realRect = saved;
  s->EndDraw();
}
