// The icon list, the caption box and the layout steps of the windows that use them.
#include "math2d/widgets/caption_box.h"

#include <algorithm>

#include "ui/object_manager.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

// Paints an item list whose current entry shows an icon on the parent, paints a framed box with a
// caption in its top edge, and supplies small steps that move or widen controls. Both Draw methods
// open a DrawBracket, which yields a screen only for a visible object, and give up without one.
// The icon lies in the parent's area, so a change of selection in the list repaints the parent.
// The layout steps work on a copy of a control's rectangle and hand it to Resize.
UiScreen* Screen() { return UiGetScreen(); }

// Opens a drawing bracket for a visible object, closes it at the end of the scope.
class DrawBracket {
 public:
  // A hidden object leaves screen_ null, so neither BeginDraw nor EndDraw runs and the two calls
  // stay paired.
  explicit DrawBracket(UiObject* object) {
    if (object->status & kUiVisible) screen_ = Screen();
    if (screen_) screen_->BeginDraw(object);
  }
  ~DrawBracket() {
    if (screen_) screen_->EndDraw();
  }
  DrawBracket(const DrawBracket&) = delete;
  DrawBracket& operator=(const DrawBracket&) = delete;
  UiScreen* screen() const { return screen_; }

 private:
  UiScreen* screen_ = nullptr;
};

bool IsSimpleControl(const UiObject* o) { return o->type == 5 || o->type == 14 || o->type == 15; }

// Both bits are set and cleared together on a child, while the box itself changes only kActive.
constexpr uint16_t kChildActiveStatus = CaptionBox::kActive | kUiPenInput;
// The piece of top edge before the caption, and the caption's margins.
constexpr int kCaptionIndent = 4;
constexpr int kCaptionGap = 1;

// Without the font the height is 0, and the top edge then falls on the top of the real rectangle.
int CaptionHeight() {
  const UiFont* font = UiGetFont(CaptionBox::kCaptionFont);
  return font ? font->height : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// IconItemList

IconItemList::IconItemList(const UiRect& rect, uint16_t id, uint16_t style) : UiItemList(rect, id, style) {}

IconItemList::~IconItemList() { delete[] icons_; }

void IconItemList::SetIconPosition(int16_t x, int16_t y) {
  iconX_ = x;
  iconY_ = y;
}

// The old array goes first, so null or an empty array also serves to clear the icons.
void IconItemList::SetIcons(const UiBitmap* const* icons) {
  delete[] icons_;
  icons_ = nullptr;
  iconCount_ = 0;
  if (!icons) return;
  int n = 0;
  while (icons[n]) ++n;
  if (n == 0) return;
  // The terminator is copied too: two icons give n = 2, three pointers allocated and an iconCount_
  // of 2.
  icons_ = new const UiBitmap*[n + 1];
  std::copy(icons, icons + n + 1, icons_);
  iconCount_ = n;
}

// Icons pair with entries by position. Replacing both together keeps icons of the former entries
// from showing beside new ones.
void IconItemList::SetEntriesFromMessages(const int16_t* numbers, const UiBitmap* const* icons) {
  FillFromMessages(numbers);
  SetIcons(icons);
}

void IconItemList::SetEntriesFromTexts(const char* const* texts, const UiBitmap* const* icons) {
  FillFromTexts(texts);
  SetIcons(icons);
}

const UiBitmap* IconItemList::SelectedIcon() const {
  if (!icons_) return nullptr;
  const uint16_t index = CurrentIndex();
  // An entry past the icons (the caller gave fewer) shows none.
  if (index == kNone || index >= iconCount_) return nullptr;
  return icons_[index];
}

int16_t IconItemList::Message(UiMessage& message) {
  const UiObject* before = CurrentItem();
  const int16_t result = UiItemList::Message(message);
  // The former item is only compared by address, never read, so it does not matter whether the
  // base handling deleted it.
  if (icons_ && CurrentItem() != before && parent && (parent->status & kUiVisible)) {
    UiScreen* s = Screen();
    if (s) {
      s->BeginDraw(parent);
      s->Invalidate(parent->clientRect);
      parent->Draw();
      s->EndDraw();
    }
  }
  return result;
}

void IconItemList::Draw() {
  DrawBracket bracket(this);
  if (!bracket.screen()) return;
  UiItemList::Draw();
  const UiBitmap* icon = SelectedIcon();
  if (!icon || !parent) return;
  // The offset counts from the parent's client corner: a client left of 10 and an iconX_ of 5 put
  // the icon at x = 15.
  const UiPoint at{static_cast<int16_t>(parent->clientRect.left + iconX_),
                   static_cast<int16_t>(parent->clientRect.top + iconY_)};
  bracket.screen()->DrawBitmap(parent, at, icon, false, 4);
}

// ---------------------------------------------------------------------------
// CaptionBox

CaptionBox::CaptionBox(const UiRect& rect, const char* caption, uint16_t style)
    : UiObject(rect, 0, style), UiTextHolder(caption, (style & 0x2000) != 0, kCaptionFont) {
  SetFont(UiGetFont(kCaptionFont));
  type = kType;
  status |= kActive;
  clientRect = realRect;
  clientRect.Deflate(2);
  // Half the caption's height is kept free above the client area: a deflated top of 22 with a font
  // height of 10 becomes 27. The minimum keeps the top from passing the bottom in a very low box.
  clientRect.top = static_cast<int16_t>(std::min<int>(clientRect.top + CaptionHeight() / 2, clientRect.bottom));
  colours[2] = 1;
}

int16_t CaptionBox::Message(UiMessage& message) {
  switch (message.type) {
    case kUiMsgShow:
      UiObject::Message(message);
      if (parent) colours[0] = parent->colours[0];
      return 0;
    case kUiMsgFocusGained: {
      ObjectManager* manager = UiGetObjectManager();
      // Focus is handed on only while the manager still names the box itself as input target, so a
      // child that already has the input is not displaced.
      if (manager && manager->CurrentInputTarget() == this && firstChild &&
          manager->CurrentInputTarget() != firstChild)
        manager->SetFocus(firstChild);
      UiObject::Message(message);
      return 0;
    }
    default: UiObject::Message(message); return 0;
  }
}

int CaptionBox::CaptionLeft() const { return realRect.left + 2 + kCaptionIndent; }

// Both ends are inclusive. With a left of 6 and a text 30 wide, the right is 6 + 2 + 30 - 1 = 37.
// Without a screen or a text the result is one less than the left, an empty range.
int CaptionBox::CaptionRight() const {
  UiScreen* s = Screen();
  const char* text = Text();
  if (!s || !text || !*text) return CaptionLeft() - 1;
  return CaptionLeft() + 2 * kCaptionGap + s->TextWidth(text, GetFont(), -1) - 1;
}

void CaptionBox::Draw() {
  if (parent) colours[0] = parent->colours[0];
  DrawBracket bracket(this);
  UiScreen* s = bracket.screen();
  if (!s) return;
  Brush background;
  background.outline = colours[0];
  background.fill = colours[0];
  background.flags = Brush::kFill;
  // The background comes first because the edges, the caption and the children are all painted
  // over it.
  s->Rectangle(this, clientRect, background, 0, 0);

  const int left = realRect.left + 2, right = realRect.right - 2, bottom = realRect.bottom - 2;
  const int captionHeight = CaptionHeight();
  const int top = std::min(realRect.top + captionHeight / 2, bottom);
  Brush ink;
  ink.outline = 1;
  ink.fill = 1;
  s->Line(this, left, top, left, bottom, ink, 1, 0);
  s->Line(this, right, top, right, bottom, ink, 1, 0);
  s->Line(this, left, bottom, right, bottom, ink, 1, 0);
  const char* text = Text();
  const bool hasCaption = text && *text;
  const int gapLeft = CaptionLeft(), gapRight = CaptionRight();
  // The top edge is drawn unbroken when there is no caption or when the box is too narrow for one
  // to begin.
  if (!hasCaption || gapLeft > right) {
    s->Line(this, left, top, right, top, ink, 1, 0);
  } else {
    // The edge leaves a gap for the caption: with a left of 2 and a caption range of 6 to 37, the
    // pieces run from 2 to 5 and from 38 to the right edge, and the text starts at 7. The second
    // piece is left out when the caption reaches the right edge.
    s->Line(this, left, top, gapLeft - 1, top, ink, 1, 0);
    if (gapRight + 1 <= right) s->Line(this, gapRight + 1, top, right, top, ink, 1, 0);
    UiTextColours colours_{};
    colours_.ink = (style & 0x8000) ? colours[2] : 1;
    colours_.paper = colours[0];
    s->DrawText(this, UiPoint{static_cast<int16_t>(gapLeft + kCaptionGap), realRect.top}, text, colours_, GetFont(),
                -1);
  }
  DrawChildren();
}

void CaptionBox::Add(UiObject* child, bool redraw) {
  if (child) child->status &= static_cast<uint16_t>(~kUiTopLevel);
  UiObject::Add(child, redraw);
}

UiObject* CaptionBox::Remove(UiObject* child, bool redraw) {
  // The base is told not to redraw; the repaint goes through the parent instead, and only when a
  // child was really removed from a visible box.
  UiObject* removed = UiObject::Remove(child, false);
  if (removed && (status & kUiVisible) && redraw && parent) parent->RepaintNow();
  return removed;
}

void CaptionBox::SetChildrenActive(bool on) {
  // The style bit 0x8000, not kActive, records the current state and decides whether the call does
  // anything.
  const bool isOn = (style & 0x8000) != 0;
  if (on == isOn) return;
  if (on) {
    style |= 0x8000;
    status |= kActive;
  } else {
    style &= static_cast<uint16_t>(~0x8000);
    status &= static_cast<uint16_t>(~kActive);
  }
  for (UiObject* child = firstChild; child; child = child->next) {
    // Other children keep their state, including a nested caption box (type 25) and whatever it
    // holds.
    if (!IsSimpleControl(child)) continue;
    if (on) {
      child->style |= 0x8000;
      child->status |= kChildActiveStatus;
    } else {
      child->style &= static_cast<uint16_t>(~0x8000);
      child->status &= static_cast<uint16_t>(~kChildActiveStatus);
    }
    if ((child->status & kUiVisible) && Screen()) Screen()->Invalidate(child->realRect);
  }
  if ((status & kUiVisible) && Screen()) RepaintNow();
}

// ---------------------------------------------------------------------------
// Layout steps

void MoveControlBy(UiObject* control, int dx, int dy) {
  if (!control) return;
  UiRect r = control->realRect;
  // Each edge is clamped on its own, so a control pushed against the coordinate limit can change
  // size.
  r.left = UiClamp16(r.left + dx);
  r.right = UiClamp16(r.right + dx);
  r.top = UiClamp16(r.top + dy);
  r.bottom = UiClamp16(r.bottom + dy);
  control->Resize(r);
}

// Has the signature of a step for ApplyToEntries, and answers 1 even when there is no parent to
// fit to.
int FitToParentWidth(UiObject* control) {
  if (!control || !control->parent) return 1;
  const UiRect& client = control->parent->clientRect;
  UiRect r = control->realRect;
  r.right = UiClamp16(r.left + (client.right - client.left + 1));
  control->Resize(r);
  return 1;
}

namespace {

// The step runs on an object before its children, so a step that reads the parent's size sees it
// already updated. The list is depth 0 and objects at depth 32 are still stepped, but not their
// children. A non-client child is skipped with all below it.
void ApplyDown(int (*step)(UiObject*), UiObject* list, int depth) {
  step(list);
  if (depth >= kApplyDepth) return;
  for (UiObject* child = list->firstChild; child;) {
    // Read before the step runs, since the step may unlink or delete the child.
    UiObject* following = child->next;
    if (!(child->status & kUiNonClient)) ApplyDown(step, child, depth + 1);
    child = following;
  }
}

}  // namespace

int ApplyToEntries(int (*step)(UiObject*), UiObject* list) {
  if (step && list) ApplyDown(step, list, 0);
  return 1;
}
