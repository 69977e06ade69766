// The simple controls: messages, sizes and drawing.
#include "ui/ui_controls.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ui/line_cut.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

// Four 7-row images, one byte a row, most significant bit leftmost: disabled
// off, disabled on, enabled off, enabled on.
struct ImageSet {
  UiBitmap images[4];
  ImageSet(int width, const uint8_t* const rows[4]) {
    for (int i = 0; i < 4; ++i) images[i].Borrow(rows[i], width, 7);
  }
};

constexpr uint8_t kCheckOn[7] = {0xFD, 0x83, 0xA6, 0xBC, 0x9A, 0x82, 0xFE};
constexpr uint8_t kCheckOff[7] = {0xFE, 0x82, 0x82, 0x82, 0x82, 0x82, 0xFE};
constexpr uint8_t kCheckOnDisabled[7] = {0xA8, 0x01, 0xA2, 0x28, 0x8A, 0x00, 0xAA};
constexpr uint8_t kCheckOffDisabled[7] = {0xAA, 0x00, 0x82, 0x00, 0x82, 0x00, 0xAA};
constexpr uint8_t kRadioOn[7] = {0x38, 0x44, 0xBA, 0xBA, 0xBA, 0x44, 0x38};
constexpr uint8_t kRadioOff[7] = {0x38, 0x44, 0x82, 0x82, 0x82, 0x44, 0x38};
constexpr uint8_t kRadioOnDisabled[7] = {0x28, 0x44, 0xAA, 0x10, 0xAA, 0x44, 0x28};
constexpr uint8_t kRadioOffDisabled[7] = {0x28, 0x44, 0x82, 0x00, 0x82, 0x44, 0x28};

UiScreen* Screen() { return UiGetScreen(); }

int TextWidth(const char* text, const UiFont* font) {
  UiScreen* s = Screen();
  return s ? s->TextWidth(text, font, -1) : UiMeasureText(text, font, -1);
}

int TextHeight(const char* text, const UiFont* font) {
  if (!text) return 0;
  return font ? font->height : 0;
}

// Where a text of w x h goes in client: left (+1), right-aligned or centred;
// vertically centred. cut is the rectangle the text is clipped to when drawn.
UiPoint PlaceText(const UiRect& client, const UiRect& cut, const char* text, const UiFont* font, int w, int h,
                  uint16_t style) {
  // Left is tested first, so it wins when both alignment bits are set. Edges are inclusive: flush
  // right with right = 50 and w = 10 starts at 41 and ends on column 50.
  int x;
  if (style & kUiCtlLeft) {
    x = client.left + 1;
  } else if (style & kUiCtlRight) {
    x = client.right - w + 1;
  } else {
    x = client.left + (client.Width() - w) / 2;
  }
  // A text taller than its control is centred too, rounded up: the font's blank top row goes
  // first, so that a descender keeps its last row.
  const int spare = client.Height() - h;
  // A negative spare has to round away from zero: a line of 11 rows in a client of 8 gives spare
  // -3 and y = top - 2, where a plain / 2 would give top - 1.
  int y = client.top + (spare >= 0 ? spare / 2 : (spare - 1) / 2);
  // Rounding up loses a row of the line; a glyph with ink in that row (the exponent's raised
  // E in a table cell) moves the line down, as far as the ink's lowest row still fits.
  if (int inkTop = 0, inkBottom = 0; spare < 0 && UiTextInkRows(text, font, &inkTop, &inkBottom)) {
    // Example: cut rows 10 to 17, y = 8, ink rows 1 to 8. The ink would start at row 9, so y
    // becomes min(9, 9) = 9 and the ink fills 10 to 17. With ink one row taller, min(9, 8) leaves
    // y at 8 and keeps the lowest row.
    if (y + inkTop < cut.top) y = std::min(cut.top - inkTop, cut.bottom - inkBottom);
    else if (y + inkBottom > cut.bottom) y = std::max(cut.bottom - inkBottom, cut.top - inkTop);
  }
  UiPoint p;
  p.SetClamped(x, y);
  return p;
}

// Without text the prompt is a 4 x 4 stub; otherwise it is four rows taller than font 3, since row
// y + h is itself inside the rect.
UiRect PromptRect(int x, int y, int width, const char* text) {
  if (!text || !*text) return UiRect::Of(x, y, x + 3, y + 3);
  const int h = TextHeight(text, UiGetFont(3)) + 3;
  return UiRect::Of(x, y, x + width - 1, y + h);
}

int PromptWidth(const char* text) {
  const int w = TextWidth(text, UiGetFont(3));
  // 32762 is the widest text that still fits 16 bits with the 5 added; beyond it, as with no
  // width, the result is the minimum of 6. A text 20 wide gives 25, one 150 wide gives 147.
  if (w == 0 || w >= 32763) return 6;
  return std::min(w + 5, 147);
}

void PushOwner(UiObject* o) {
  if (ObjectManager* m = UiGetObjectManager()) m->PushInputOwner(o);
}

void PopOwner(UiObject* o) {
  if (ObjectManager* m = UiGetObjectManager()) m->PopInputOwner(o);
}

// Draws an indicator image with its text after it, both centred on the rect's middle row; a
// text wider than its room in a rect that holds several lines is broken onto them from the top
// (the indicator beside the first), and what still does not fit ends in the overflow mark.
void DrawIndicator(UiObject* o, const UiBitmap* image, const char* text, const UiFont* font, bool enabled) {
  UiScreen* s = Screen();
  s->Rectangle(o, o->realRect, Brush{o->colours[0], o->colours[0], Brush::kFill}, 0, kUiReplace);
  // Columns left for the text after the image and a gap of two: in a rect from 0 to 49 with an
  // image 8 wide, 49 - 10 + 1 = 40.
  const int room = o->realRect.right - (o->realRect.left + image->width + 2) + 1;
  const int h = text && *text ? TextHeight(text, font) : image->height;
  const std::vector<UiTextLine> lines = text && *text ? UiBreakTextLines(text, font, room) : std::vector<UiTextLine>{};
  // Counts whole lines only, and at least one, so that the image is still centred by the rule
  // below when there is no text. A height of 20 with lines of 9 has room for two.
  const int shown = std::max(1, std::min<int>(static_cast<int>(lines.size()), o->realRect.Height() / std::max(h, 1)));
  const int middle = shown > 1 ? o->realRect.top + h / 2 : (o->realRect.top + o->realRect.bottom) / 2;
  UiPoint at;
  at.SetClamped(o->realRect.left, middle - image->height / 2);
  s->DrawBitmap(o, at, image, false, kUiReplace);
  if (lines.empty()) return;
  for (int i = 0; i < shown; ++i) {
    const UiTextLine& line = lines[static_cast<size_t>(i)];
    // The last line shown ends in the overflow mark when more follows or it is too wide.
    const bool last = i == shown - 1;
    const MbString fitted = UiFitText(std::string(text + line.start, text + (last ? std::strlen(text) : line.start + line.bytes)).c_str(),
                                      font, room);
    const char* drawn = fitted.Text();
    const int w = TextWidth(drawn, font);
    UiPoint tp;
    tp.SetClamped(o->realRect.left + image->width + 2, middle - h / 2 + i * h);
    s->DrawText(o, tp, drawn, UiTextColours{o->colours[2], o->colours[0], 0}, font, -1);
    const int through = tp.y + h / 2;
    if (!enabled) s->Line(o, tp.x, through, tp.x + w - 2, through, Brush{o->colours[2], o->colours[2], 0}, 1, kUiReplace);
  }
}

}  // namespace

const UiBitmap* UiCheckBoxImage(bool checked, bool enabled) {
  static const uint8_t* const kRows[4] = {kCheckOffDisabled, kCheckOnDisabled, kCheckOff, kCheckOn};
  static const ImageSet set(8, kRows);
  // enabled adds 2 and checked adds 1, matching the order of kRows: enabled and unchecked is image
  // 2. The set is static and shared, so the returned picture isn't the caller's to delete.
  return &set.images[(enabled ? 2 : 0) + (checked ? 1 : 0)];
}

const UiBitmap* UiRadioImage(bool selected, bool enabled) {
  static const uint8_t* const kRows[4] = {kRadioOffDisabled, kRadioOnDisabled, kRadioOff, kRadioOn};
  static const ImageSet set(7, kRows);
  return &set.images[(enabled ? 2 : 0) + (selected ? 1 : 0)];
}

// ---------------------------------------------------------------------------
// UiControl

UiControl::UiControl(const UiRect& rect, uint16_t objectId, uint16_t styleBits) : UiObject(rect, objectId, styleBits) {
  InitStatus();
}

UiControl::UiControl(uint16_t objectId, uint16_t styleBits) : UiObject(objectId, styleBits) { InitStatus(); }

// Runs in the base constructor, so a derived constructor that needs another type or signalMask
// sets it afterwards. SetStyle must stay last: the mask above it clears 0x0200, which SetStyle
// puts back for an enabled control.
void UiControl::InitStatus() {
  type = 5;
  signalMask = 1 << 8;
  colours[0] = 0;
  colours[2] = 1;
  status &= static_cast<uint16_t>(~0x0240);
  status |= 0x0018;
  SetStyle(style);
}

// Keeps the 0x0204 status bits in step with kUiCtlEnabled. Code that writes style directly, as
// SetPressedLook does, must leave that bit alone or the two drift apart.
void UiControl::SetStyle(uint16_t value) {
  style = value;
  if (style & kUiCtlEnabled) {
    status |= 0x0204;
  } else {
    status &= static_cast<uint16_t>(~0x0204);
  }
}

void UiControl::Enable() {
  SetStyle(style | kUiCtlEnabled);
  if ((status & kUiVisible) && Screen()) Screen()->Invalidate(realRect);
}

void UiControl::Disable() {
  SetStyle(style & static_cast<uint16_t>(~kUiCtlEnabled));
  if ((status & kUiVisible) && Screen()) Screen()->Invalidate(realRect);
}

void UiControl::Redraw() {
  if (!(status & kUiVisible) || !Screen()) return;
  Screen()->Invalidate(clipRect);
  Draw();
}

void UiControl::SetPressedLook(bool on) {
  style = on ? (style | kUiCtlPressed) : (style & static_cast<uint16_t>(~kUiCtlPressed));
  Redraw();
}

// For a plain click, pen down sets the pressed look and takes the input; moving out drops the look
// and moving back in restores it; pen up gives the input back and sends signal 8 if the look is
// still on, so a pen lifted outside clicks nothing. With kUiCtlClickOnPress the signal goes out on
// pen down instead, and that press doesn't take the input.
int16_t UiControl::Message(UiMessage& m) {
  MessageQueue* q = UiGetMessageQueue();
  const bool repeat = (style & kUiCtlAutoRepeat) != 0;
  switch (m.type) {
    case kUiMsgHide:
      if (repeat && q) q->KillTimer(this, kRepeatTimer);
      return UiObject::Message(m);
    case kUiMsgPenMove: {
      const UiPoint p = m.Point();
      const bool inside = realRect.ContainsPoint(p.x, p.y);
      if (Pressed() && !inside) {
        SetPressedLook(false);
      } else if (!Pressed() && (status & kUiInputOwner) && inside) {
        SetPressedLook(true);
      }
      return 0;
    }
    case kUiMsgPenDown:
      if (!Pressed()) {
        SetPressedLook(true);
        if (style & kUiCtlClickOnPress) {
          CheckSendSignal(8);
        } else {
          PushOwner(this);
        }
        if (repeat && q) q->SetTimer(this, kRepeatTimer, 18, 9);
      } else {
        SetPressedLook(false);
        PushOwner(this);
      }
      return 0;
    case kUiMsgPenUp:
      // The input goes back before the signal is sent, so the receiver already runs without this
      // control holding it.
      if (status & kUiInputOwner) PopOwner(this);
      if (repeat && q) q->KillTimer(this, kRepeatTimer);
      if (Pressed()) {
        SetPressedLook(false);
        if (!(style & kUiCtlClickOnPress)) CheckSendSignal(8);
      }
      return 0;
    case kUiMsgPenEnter:
      return 0;
    case kUiMsgPenLeave:
      if (Pressed()) SetPressedLook(false);
      if (repeat && q) q->KillTimer(this, kRepeatTimer);
      return 0;
    case kUiMsgTimer:
      // The timer keeps running while the pen strays outside, but ticks count only with the
      // pressed look on, so repeating pauses there and goes on once the look is back.
      if (repeat && Pressed()) CheckSendSignal(8);
      return 0;
    default:
      return UiObject::Message(m);
  }
}

void UiControl::DrawControlFrame() {
  UiScreen* s = Screen();
  // clientRect is worked out afresh from realRect, so repeated drawing doesn't shrink it further.
  clientRect = realRect;
  const Brush framed{1, colours[0], Brush::kFill};
  if (style & (kUiCtlPressed | kUiCtlFramed)) {
    if (type != 11) {
      s->Rectangle(this, realRect, framed, 2, kUiReplace);
      clientRect.Deflate(2);
    } else {
      // A pressed prompt gives up the right column and bottom row that the shadow takes when it is
      // raised, so its text stays put: a rect of 0..20 by 0..10 leaves 1..18 by 1..8 in both
      // looks.
      --clientRect.right;
      --clientRect.bottom;
      s->Rectangle(this, realRect, Brush{colours[2], colours[2], Brush::kFill}, 0, kUiReplace);
      clientRect.Deflate(1);
    }
    return;
  }
  if (style & kUiCtlFilled) {
    s->Rectangle(this, realRect, Brush{colours[0], colours[0], Brush::kFill}, 0, kUiReplace);
  } else if (type == 11) {
    --clientRect.right;
    --clientRect.bottom;
    s->Rectangle(this, clientRect, framed, 1, kUiReplace);
    const Brush ink{1, 1, 0};
    s->Line(this, realRect.left + 1, realRect.bottom, realRect.right, realRect.bottom, ink, 1, kUiReplace);
    s->Line(this, realRect.right, realRect.top + 1, realRect.right, realRect.bottom, ink, 1, kUiReplace);
    const Brush paper{colours[0], colours[0], Brush::kFill};
    // The shadow lines start one pixel in and the body stops one pixel short, so the bottom left
    // and top right corners belong to neither; they are painted as paper.
    s->Rectangle(this, UiRect::Of(realRect.left, realRect.bottom, realRect.left, realRect.bottom), paper, 0, kUiReplace);
    s->Rectangle(this, UiRect::Of(realRect.right, realRect.top, realRect.right, realRect.top), paper, 0, kUiReplace);
    clientRect.Deflate(1);
  } else {
    s->Rectangle(this, realRect, framed, 1, kUiReplace);
    clientRect.Deflate(1);
  }
}

void UiControl::Draw() {
  if (!(status & kUiVisible) || !Screen()) return;
  Screen()->BeginDraw(this);
  if (!(style & kUiCtlBare)) DrawControlFrame();
  DrawChildren();
  Screen()->EndDraw();
}

// ---------------------------------------------------------------------------
// UiPrompt

UiPrompt::UiPrompt(const UiRect& rect, const char* text, uint16_t objectId, uint16_t styleBits)
    : UiControl(rect, objectId, styleBits), UiTextHolder(text, (styleBits & kUiCtlCopyText) != 0, 3) {
  type = 11;
  SetUserValue(1, false);
}

UiPrompt::UiPrompt(int x, int y, const char* text, uint16_t objectId, uint16_t styleBits)
    : UiPrompt(PromptRect(x, y, PromptWidth(text), text), text, objectId, styleBits) {}

// The given width is held to the range PromptWidth yields: 3 becomes 6, 200 becomes 147.
UiPrompt::UiPrompt(int x, int y, int width, const char* text, uint16_t objectId, uint16_t styleBits)
    : UiPrompt(PromptRect(x, y, std::clamp(width, 6, 147), text), text, objectId, styleBits) {}

uint16_t UiPrompt::SetText(const char* text) {
  const uint16_t n = UiTextHolder::SetText(text);
  if ((status & kUiVisible) && Screen()) Screen()->Invalidate(clientRect);
  return n;
}

void UiPrompt::Draw() {
  if (!(status & kUiVisible) || !Screen()) return;
  UiScreen* s = Screen();
  s->BeginDraw(this);
  if (!(style & kUiCtlBare)) DrawControlFrame();
  if (const char* text = Text()) {
    uint8_t ink = colours[2], paper = colours[0];
    if (style & (kUiCtlPressed | kUiCtlFramed)) std::swap(ink, paper);
    if (!IsEnabled()) ink = 1;
    const int w = TextWidth(text, GetFont()), h = TextHeight(text, GetFont());
    // The cut is the real rect, not the client rect, so ink may reach into the frame's rows before
    // PlaceText shifts the line.
    const UiPoint at = PlaceText(clientRect, realRect, text, GetFont(), w, h, style);
    s->DrawText(this, at, text, UiTextColours{ink, paper, 0}, GetFont(), -1);
    if (!IsEnabled()) {
      const int middle = (clientRect.top + clientRect.bottom) / 2;
      s->Line(this, at.x, middle, at.x + w - 1, middle, Brush{ink, ink, 0}, 1, kUiReplace);
    }
  }
  DrawChildren();
  s->EndDraw();
}

// ---------------------------------------------------------------------------
// UiIcon and UiIconButton

UiIcon::UiIcon(const UiRect& rect, const UiBitmap* bitmap, uint16_t objectId, uint16_t styleBits, uint8_t objectType,
               bool invert)
    : UiControl(rect, objectId, styleBits), bitmap_(bitmap), flags_(invert ? kInvert : 0) {
  type = objectType;
}

// The rect is four pixels larger than the picture in each direction: 16 x 16 makes a 20 x 20 icon,
// and no bitmap makes 4 x 4.
UiIcon::UiIcon(int x, int y, const UiBitmap* bitmap, uint16_t objectId, uint16_t styleBits, bool invert)
    : UiIcon(UiRect::Of(x, y, x + (bitmap ? bitmap->width : 0) + 3, y + (bitmap ? bitmap->height : 0) + 3), bitmap,
             objectId, styleBits, 12, invert) {}

// A latched icon stays pressed even when on is false, so letting go has to be done through
// SetLatched, which clears kLatched before it calls this.
void UiIcon::SetPressed(bool on) {
  const bool now = on || Latched();
  const bool before = Pressed();
  SetStyle(now ? (style | kUiCtlPressed) : (style & static_cast<uint16_t>(~kUiCtlPressed)));
  if (now != before) Redraw();
}

void UiIcon::SetLatched(bool on) {
  flags_ = on ? (flags_ | kLatched) : (flags_ & ~kLatched);
  SetPressed(on);
}

void UiIcon::Draw() {
  if (!(status & kUiVisible) || !Screen()) return;
  UiScreen* s = Screen();
  // SetPressedLook clears the pressed bit without asking Latched, so it is set again here. That
  // also lets a visible latched icon be clicked: pen down clears the bit, the redraw sets it, and
  // pen up finds the icon pressed and sends signal 8.
  if (Latched()) style |= kUiCtlPressed;
  s->BeginDraw(this);
  // Type 30 inverts without the flag, and both kinds do so only when pressed or framed; at rest
  // the icon gets its ordinary frame unless it is bare.
  const bool inverted = ((flags_ & kInvert) || type == 30) && (style & (kUiCtlPressed | kUiCtlFramed));
  if (inverted) {
    clientRect = realRect;
    s->Rectangle(this, realRect, Brush{1, 1, Brush::kFill}, 0, kUiReplace);
  } else if (!(style & kUiCtlBare)) {
    DrawControlFrame();
  }
  if (bitmap_ && bitmap_->width && bitmap_->height) {
    // A raised tool button shows its face between the frame and the shadow's two lines: a
    // picture centred in the client rect alone sat a pixel right and down, under the shadow.
    UiRect face = clientRect;
    // In a 22 x 15 button this face is 19 x 12. A 21 x 15 picture then gets (19 - 21) / 2 = -1
    // across and (12 - 15) / 2 = -1 down, so it starts exactly at the button's own corner.
    if (RaisedToolButton()) face = UiRect::Of(realRect.left + 1, realRect.top + 1, realRect.right - 2, realRect.bottom - 2);
    UiPoint at;
    at.SetClamped(face.left + (face.Width() - bitmap_->width) / 2, face.top + (face.Height() - bitmap_->height) / 2);
    s->DrawBitmap(this, at, bitmap_, true, inverted ? kUiReplaceInverted : kUiReplace);
  }
  DrawChildren();
  if (RaisedToolButton()) {
    const Brush ink{1, 1, 0};
    const UiRect& r = realRect;
    s->Line(this, r.left + 1, r.top, r.right, r.top, ink, 1, kUiReplace);
    s->Line(this, r.left + 1, r.bottom, r.right, r.bottom, ink, 1, kUiReplace);
    s->Line(this, r.right, r.top, r.right, r.bottom, ink, 1, kUiReplace);
    s->Line(this, r.right - 1, r.top + 2, r.right - 1, r.bottom, ink, 1, kUiReplace);
    s->Line(this, r.left + 1, r.bottom - 1, r.right, r.bottom - 1, ink, 1, kUiReplace);
    // The shadow lines start at left + 1 and so miss the bottom left pixel; for a button at its
    // parent's left edge it is painted here, in ink when pressed and in paper otherwise.
    if (parent && r.left == parent->realRect.left) {
      const uint8_t c = Pressed() ? 1 : colours[0];
      s->Rectangle(this, UiRect::Of(r.left, r.bottom, r.left, r.bottom), Brush{c, c, Brush::kFill}, 0, kUiReplace);
    }
  }
  s->EndDraw();
}

UiIconButton::UiIconButton(const UiRect& rect, const UiBitmap* bitmap, uint16_t objectId)
    : UiIcon(rect, bitmap, objectId, kUiCtlEnabled, 12, true) {}

int16_t UiIconButton::Message(UiMessage& m) {
  if (m.type == kUiMsgPenDown) {
    // The click goes out on pen down and the base handler isn't reached, so the button neither
    // shows a pressed look nor takes the input; the pen up that follows finds nothing to send.
    CheckSendSignal(8);
    return 0;
  }
  return UiControl::Message(m);
}

// ---------------------------------------------------------------------------
// UiRadioButton and UiCheckBox

namespace {

// The shared message rule of the two choice controls: choose is called on a
// release inside the control and on EXE.
template <typename Choose>
int16_t ChoiceMessage(UiControl* c, UiMessage& m, Choose choose, bool exeChooses) {
  switch (m.type) {
    case kUiMsgPenDown:
      // A disabled control doesn't take the input here, so the pen up below finds no owner and
      // chooses nothing.
      if (c->IsEnabled()) PushOwner(c);
      return 0;
    case kUiMsgPenUp:
      if (c->status & kUiInputOwner) {
        const UiPoint p = m.Point();
        if (c->realRect.ContainsPoint(p.x, p.y)) choose();
        PopOwner(c);
      }
      return 0;
    // Moves are swallowed because UiControl would toggle kUiCtlPressed, the very bit that holds
    // the choice in these two controls.
    case kUiMsgPenMove:
    case kUiMsgPenLeave:
      return 0;
    case kUiMsgCommand:
      if (m.data == 13) {
        if (c->IsEnabled() && exeChooses) choose();
        return 0;
      }
      return c->UiObject::Message(m);
    case 32:
      return m.data == 13 ? 0 : c->UiObject::Message(m);
    default:
      return c->UiControl::Message(m);
  }
}

UiRect RadioRect(int x, int y, const char* text) {
  const UiFont* font = UiGetFont(4);
  // Seven for the picture, two for the gap and two spare: a text 30 wide makes 41. Without text
  // the control is as wide as the picture alone.
  const int w = text && *text ? TextWidth(text, font) + 11 : 7;
  return UiRect::Of(x, y, x + w - 1, y + UiRadioButton::Height() - 1);
}

UiRect CheckBoxRect(int x, int y, const char* text) {
  if (!text || !*text) return UiRect::Of(x, y, x + 3, y + 3);
  return UiRect::Of(x, y, x + TextWidth(text, UiGetFont(5)) + 8 + 4 - 1, y + 7 + 4 - 1);
}

}  // namespace

UiRadioButton::UiRadioButton(const UiRect& rect, const char* text, uint16_t objectId, uint16_t styleBits)
    : UiControl(rect, objectId, styleBits), UiTextHolder(text, (styleBits & kUiCtlCopyText) != 0, 4) {
  // SetSelected finds the other buttons of the group by this type, so a button whose type is
  // changed drops out of the group.
  type = 14;
  signalMask = 1 << 11;
}

UiRadioButton::UiRadioButton(int x, int y, const char* text, uint16_t objectId, uint16_t styleBits)
    : UiRadioButton(RadioRect(x, y, text), text, objectId, styleBits) {}

// Room for the taller of a line in font 4 and the 7-row picture, plus 4: a 9-row font gives 13.
int UiRadioButton::Height() { return std::max(TextHeight("A", UiGetFont(4)), 7) + 4; }

// Selecting turns off the parent's other radio buttons first, so any signal 12 of theirs comes
// before this one's 11; the nested calls pass false and go no deeper. An unchanged state returns
// at once, without a signal.
void UiRadioButton::SetSelected(bool on) {
  if (on == IsSelected()) return;
  if (on && parent) {
    for (UiObject* s = parent->firstChild; s; s = s->next)
      if (s != this && s->type == 14) static_cast<UiRadioButton*>(s)->SetSelected(false);
  }
  style = on ? (style | kUiCtlPressed) : (style & static_cast<uint16_t>(~kUiCtlPressed));
  if (!(status & kUiVisible)) return;
  Redraw();
  CheckSendSignal(on ? 11 : 12);
}

int16_t UiRadioButton::Message(UiMessage& m) {
  return ChoiceMessage(this, m, [this] { SetSelected(true); }, !IsSelected());
}

void UiRadioButton::Draw() {
  if (!(status & kUiVisible) || !Screen()) return;
  Screen()->BeginDraw(this);
  DrawIndicator(this, UiRadioImage(IsSelected(), IsEnabled()), Text(), GetFont(), IsEnabled());
  DrawChildren();
  Screen()->EndDraw();
}

UiCheckBox::UiCheckBox(const UiRect& rect, const char* text, uint16_t objectId, uint16_t styleBits)
    : UiControl(rect, objectId, styleBits), UiTextHolder(text, (styleBits & kUiCtlCopyText) != 0, 5) {
  type = 15;
  signalMask = (1 << 9) | (1 << 10);
}

UiCheckBox::UiCheckBox(int x, int y, const char* text, uint16_t objectId, uint16_t styleBits)
    : UiCheckBox(CheckBoxRect(x, y, text), text, objectId, styleBits) {}

void UiCheckBox::SetChecked(bool on) {
  if (on == IsChecked()) return;
  style = on ? (style | kUiCtlPressed) : (style & static_cast<uint16_t>(~kUiCtlPressed));
  // While the box isn't visible its state changes without drawing or a signal; once it is visible,
  // a change made from code signals just as one made with the pen does.
  if (!(status & kUiVisible)) return;
  Redraw();
  CheckSendSignal(on ? 9 : 10);
}

int16_t UiCheckBox::Message(UiMessage& m) {
  return ChoiceMessage(this, m, [this] { SetChecked(!IsChecked()); }, true);
}

void UiCheckBox::Draw() {
  if (!(status & kUiVisible) || !Screen()) return;
  Screen()->BeginDraw(this);
  DrawIndicator(this, UiCheckBoxImage(IsChecked(), IsEnabled()), Text(), GetFont(), IsEnabled());
  DrawChildren();
  Screen()->EndDraw();
}

// ---------------------------------------------------------------------------
// UiTextButton

UiTextButton::UiTextButton(const UiRect& rect, const char* text, uint16_t objectId, uint16_t styleBits)
    : UiObject(rect, objectId, styleBits), UiTextHolder(text, (styleBits & kUiCtlCopyText) != 0, 6) {
  InitButton();
}

UiTextButton::UiTextButton(int x, int y, int width, const char* text, uint16_t objectId, uint16_t styleBits,
                           int fontId)
    : UiObject(UiRect::Of(x, y, x + width, y), objectId, styleBits),
      UiTextHolder(text, (styleBits & kUiCtlCopyText) != 0, fontId) {
  const int frame = styleBits & 0x1F;
  const int h = TextHeight("A", GetFont()) + (frame == kUiFrameThin ? 2 : frame == kUiFrameWide ? 10 : 0);
  // The base was built with a one-row rect, because the font is known only after UiTextHolder is
  // constructed. A 9-row font gives 11 rows with the thin frame, 19 with the wide one and 9
  // otherwise. clipRect has to follow the new rect, and InitClientRect comes after both.
  realRect.bottom = static_cast<int16_t>(y + h - 1);
  clipRect = realRect;
  InitButton();
  InitClientRect();
}

UiTextButton::UiTextButton(int x, int y, const char* text, uint16_t objectId, uint16_t styleBits, int fontId)
    : UiObject(UiRect::Of(x, y, x, y), objectId, styleBits),
      UiTextHolder(text, (styleBits & kUiCtlCopyText) != 0, fontId) {
  const int frame = styleBits & 0x1F;
  const int h = TextHeight(text, GetFont()) + (frame == kUiFrameThin ? 2 : frame == kUiFrameWide ? 10 : 0);
  realRect.right = static_cast<int16_t>(x + FittedWidth(text, fontId) - 1);
  realRect.bottom = static_cast<int16_t>(y + h - 1);
  clipRect = realRect;
  InitButton();
  InitClientRect();
}

int UiTextButton::FittedWidth(const char* text, int fontId) { return TextWidth(text, UiGetFont(fontId)) + 3; }

void UiTextButton::InitButton() {
  type = 17;
  // Colours 0 and 2 are paper and ink at rest; with the focus Draw takes 2 as paper and 3 as ink.
  colours[0] = 0, colours[1] = 1, colours[2] = 1, colours[3] = 0;
  if (style & kUiCtlEnabled) {
    status |= 0x0200;
    signalMask = 0x0002;
  } else {
    status &= static_cast<uint16_t>(~0x0044);
  }
}

uint16_t UiTextButton::SetText(const char* text) {
  const uint16_t n = UiTextHolder::SetText(text);
  if ((status & kUiVisible) && Screen()) Screen()->Invalidate(clientRect);
  return n;
}

void UiTextButton::SetFont(const UiFont* font) {
  UiTextHolder::SetFont(font);
  if ((status & kUiVisible) && Screen()) Screen()->Invalidate(clientRect);
}

void UiTextButton::SetFitText(bool on) {
  if (fitText_ == on) return;
  fitText_ = on;
  if ((status & kUiVisible) && Screen()) Screen()->Invalidate(clientRect);
}

// Returns a string of its own, so the stored text stays whole and can be fitted anew after a
// resize. Without fitText_ it is the full text, and null gives an empty string.
MbString UiTextButton::ShownText() const {
  const char* text = Text();
  if (!fitText_ || !text) return MbString(text ? text : "");
  // A left-aligned text starts a pixel in (PlaceText); the others may use the whole width.
  const int room = clientRect.Width() - ((style & kUiCtlLeft) ? 1 : 0);
  return UiFitText(text, GetFont(), room);
}

int16_t UiTextButton::Message(UiMessage& m) {
  // The base handler goes first, so the repaint below uses the status bits as it leaves them.
  const int16_t result = UiObject::Message(m);
  if ((m.type == kUiMsgFocusGained || m.type == kUiMsgFocusLost) && !(style & kUiCtlBare) && Screen() &&
      (status & kUiVisible)) {
    Screen()->Invalidate(clipRect);
    Draw();
  }
  return result;
}

void UiTextButton::Draw() {
  if (!(status & kUiVisible) || !Screen()) return;
  UiScreen* s = Screen();
  s->BeginDraw(this);
  const uint8_t* palette = (style & kUiCtlBare) && parent ? parent->colours : colours;
  const bool focused = (status & kUiFocusChain) != 0;
  const uint8_t back = focused ? palette[2] : palette[0];
  const int frame = style & 0x1F;
  if (frame == kUiFrameFilled && !(style & kUiCtlBare)) {
    s->Rectangle(this, realRect, Brush{back, back, Brush::kFill}, 0, kUiReplace);
  } else if (frame == kUiFrameThin) {
    s->Rectangle(this, realRect, Brush{1, back, Brush::kFill}, 1, kUiReplace);
  }
  if (Text()) {
    const MbString shown = ShownText();
    const char* text = shown.Text();
    const int w = TextWidth(text, GetFont()), h = TextHeight(text, GetFont());
    const UiPoint at = PlaceText(clientRect, clientRect, text, GetFont(), w, h, style);
    const uint8_t ink = focused ? palette[3] : palette[2];
    // Clipped to the client rect: the text may be wider than the button.
    const bool cutAcross = UiLineCutAcross(*this, at.y, h);
    const UiRect savedClip = clipRect;
    clipRect.IntersectWith(clientRect);
    if (!cutAcross)
      s->DrawText(this, at, text, UiTextColours{ink, back, UiTextColours::kPaper}, GetFont(), -1);
    // clipRect belongs to the object, not to this one drawing, so it is put back before the
    // children and later draws.
    clipRect = savedClip;
  }
  DrawChildren();
  s->EndDraw();
}
