// The title bar: construction by style, fitting, button layout, messages and drawing.
#include "ui/ui_title_bar.h"

#include <algorithm>

#include "ui/object_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_screen.h"

namespace {

// The close, minimise and maximise ids are shared by the buttons and the system menu items, so one
// id both disables the menu item and picks the case in Message.
constexpr uint16_t kMenuButtonId = 1001;
constexpr uint16_t kCloseId = 1000;
constexpr uint16_t kMinimiseId = 1009;
constexpr uint16_t kMaximiseId = 1008;

// 7 x 7 pictures, one byte a row.
constexpr uint8_t kMenuPicture[7] = {0x00, 0xFE, 0x82, 0xFE, 0x82, 0xFE, 0x00};
constexpr uint8_t kClosePicture[7] = {0x82, 0x44, 0x28, 0x10, 0x28, 0x44, 0x82};
constexpr uint8_t kMinimisePicture[7] = {0x00, 0x00, 0x00, 0x00, 0x00, 0xFE, 0xFE};
constexpr uint8_t kMaximisePicture[7] = {0xFE, 0xFE, 0x82, 0x82, 0x82, 0x82, 0xFE};

// The order of rows is the picture index that MakeButton passes on. The bitmaps are built over the
// arrays above, which last for the whole program.
struct Pictures {
  UiBitmap images[4];
  Pictures() {
    const uint8_t* rows[4] = {kMenuPicture, kClosePicture, kMinimisePicture, kMaximisePicture};
    for (int i = 0; i < 4; ++i) images[i].Borrow(rows[i], 7, 7);
  }
};

const UiMenuLongItem kSystemMenuItems[] = {
    {"Close", 40, kCloseId, kUiMenuEnabled, nullptr},
    {"", -1, 2, kUiMenuGroupBreak | kUiMenuSeparator, nullptr},
    {"Minimize", 170, kMinimiseId, kUiMenuEnabled, nullptr},
    {"Maximize", 171, kMaximiseId, kUiMenuEnabled, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// The focus bit is cleared after construction and SetStyle, so neither can leave it set.
UiIconButton* MakeButton(const UiRect& r, int picture, uint16_t id, uint16_t style) {
  auto* b = new UiIconButton(r, UiTitleButtonImage(picture), id);
  b->SetStyle(style);
  b->status |= kUiNonClient;
  b->status &= static_cast<uint16_t>(~kUiCanFocus);
  return b;
}

// Delivery is synchronous: the message lives on this stack frame and the target has handled it on
// return. A null target drops it, so a bar without a parent ignores its buttons.
void Send(UiObject* to, uint16_t type, UiObject* source, uint16_t data = 0) {
  if (!to) return;
  UiMessage m;
  m.type = type;
  m.target = to;
  m.source = source;
  m.data = data;
  to->Message(m);
}

}  // namespace

// The pictures are built on the first call and stay valid afterwards. An index out of range is
// clamped: -1 gives picture 0, 7 gives picture 3.
const UiBitmap* UiTitleButtonImage(int which) {
  static const Pictures pictures;
  return &pictures.images[std::clamp(which, 0, 3)];
}

// The menu is made before the other buttons because each missing button then disables its menu
// item. The close and size button rectangles are provisional; LayoutButtons places them.
UiTitleBar::UiTitleBar(const char* text, uint16_t styleBits)
    : UiObject(0, styleBits), UiTextHolder(text, (styleBits & 0x2000) != 0, 1) {
  type = 2;
  const int fontHeight = GetFont() ? GetFont()->height : 9;
  // A font height of 9 gives 13 and one of 12 gives 14; a compact bar then gets 10 or 11.
  height_ = fontHeight <= 10 ? 13 : fontHeight + 2;
  if (styleBits & kCompact) height_ -= 3;
  realRect = clientRect = clipRect = UiRect::Of(0, 0, 100, height_);
  if (styleBits & kCompact) {
    colours[0] = 1, colours[1] = 0, colours[2] = 0, colours[3] = 1;
  } else {
    colours[0] = 0, colours[1] = 0, colours[2] = 1, colours[3] = 0;
  }
  status |= 0x0028;
  const bool compact = (styleBits & kCompact) != 0;
  if ((styleBits & kSystemMenu) && !compact) {
    menu_ = new UiPopupMenu(kSystemMenuItems, true, false);
    menu_->SetOwnerSlot(&menu_);
    menu_->SetTarget(this);
    menuButton_ = MakeButton(UiRect::Of(2, 2, 10, 10), 0, kMenuButtonId, kUiCtlEnabled);
    AddToEnd(menuButton_, false);
  }
  if (styleBits & kCloseButton) {
    close_ = MakeButton(UiRect::Of(0, 0, 9, 9), 1, kCloseId, 0x8001);
    AddToEnd(close_, false);
  } else if (menu_) {
    UiMenuEnableItem(menu_, kCloseId, false);
  }
  if ((styleBits & kSizeButtons) && !compact) {
    maximise_ = MakeButton(UiRect::Of(0, 0, 11, 11), 3, kMaximiseId, kUiCtlEnabled);
    minimise_ = MakeButton(UiRect::Of(0, 0, 11, 11), 2, kMinimiseId, kUiCtlEnabled);
    AddToEnd(maximise_, false);
    AddToEnd(minimise_, false);
  } else if (menu_) {
    UiMenuEnableItem(menu_, kMinimiseId, false);
    UiMenuEnableItem(menu_, kMaximiseId, false);
  }
}

UiTitleBar::~UiTitleBar() { delete menu_; }

// Runs again whenever the parent changes. A wide-framed parent at 0, 0 with right edge 99 and a
// height of 13 gives 4, 4, 96, 17. The buttons follow through the resize message.
void UiTitleBar::FitToParent() {
  if (!parent) return;
  const UiRect& p = parent->realRect;
  UiRect r = p;
  // The whole frame field must equal 0x10; with 0x11 the next test finds bit 1 set and no inset is
  // applied.
  if ((parent->style & 0x1F) == 0x10) {
    r.left = UiClamp16(p.left + 4), r.top = UiClamp16(p.top + 4), r.right = UiClamp16(p.right - 3);
  } else if (!(parent->style & 0x0001)) {
    r.left = UiClamp16(p.left + 2), r.top = UiClamp16(p.top + 2), r.right = UiClamp16(p.right - 2);
  }
  r.bottom = UiClamp16(r.top + height_);
  SendResizeMessage(this, r);
}

// Works from right to left, with edge as the left side of the last button placed. With a right
// edge of 100 and all three buttons, close takes 91 to 99, maximise 78 to 89 and minimise 67 to
// 77, leaving clientRect.right at 63.
void UiTitleBar::LayoutButtons() {
  const UiRect& r = realRect;
  int edge = r.right + 1;
  if (close_) {
    SendResizeMessage(close_, UiRect::Of(r.right - 9, r.top, r.right - 1, r.top + 8));
    edge = r.right - 9;
  }
  if (maximise_) {
    const int right = edge - 2, top = close_ ? r.top : r.top + 2;
    SendResizeMessage(maximise_, UiRect::Of(right - 11, top, right, top + (close_ ? 8 : 10)));
    edge = right - 11;
  }
  if (minimise_) {
    const int right = edge - 1, top = close_ ? r.top : r.top + 2;
    SendResizeMessage(minimise_, UiRect::Of(right - 10, top, right, top + (close_ ? 8 : 10)));
    edge = right - 10;
  }
  // Draw cuts the title text at this limit.
  clientRect.right = UiClamp16(edge - 4);
}

void UiTitleBar::RemoveCloseButton() {
  if (!close_) return;
  Remove(close_, true);
  delete close_;
  // Layout and drawing test this pointer, so it must be null once the button is gone.
  close_ = nullptr;
  if (UiScreen* s = UiGetScreen()) s->Invalidate(clientRect);
  Draw();
}

int16_t UiTitleBar::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgResize:
      // The base class goes first because LayoutButtons reads the new realRect.
      UiObject::Message(m);
      LayoutButtons();
      return 0;
    case kUiMsgShow:
    // UiWindow sends 23 to its children when it is resized, which keeps the bar at its top edge.
    case 23:
      UiObject::Message(m);
      FitToParent();
      return 0;
    case kUiMsgPenDown:
      // A menu with a parent is on screen; it is taken down but kept for the next popup.
      if (menu_ && menu_->parent) menu_->parent->Remove(menu_, true);
      if (parent) {
        UiMessage drag;
        drag.type = 22;
        drag.target = parent;
        // UiWindow takes this as its drag mode; 128 has none of the edge bits 1, 2, 4 and 8, so no
        // edge is stretched.
        drag.data = 128;
        drag.SetPoint(m.Point());
        parent->Message(drag);
      }
      return 0;
    case kUiMsgFocusLost:
      if (menu_ && menu_->parent) menu_->parent->Remove(menu_, true);
      return UiObject::Message(m);
    default:
      break;
  }
  uint16_t child = 0, signal = 0;
  if (UiSignalSplit(m.type, &child, &signal) && signal == 8) {
    switch (child) {
      case kCloseId:
        // The parent may begin its own destruction here, so no member is used after the call.
        Send(parent, kUiMsgClose, this);
        return 0;
      case kMenuButtonId:
        if (menu_) menu_->Popup(realRect.left, realRect.bottom + 2);
        return 0;
      case kMaximiseId:
      case kMinimiseId:
      case 1010:
        if (menu_ && menu_->parent) menu_->parent->Remove(menu_, true);
        Send(parent, static_cast<uint16_t>(child == kMaximiseId ? 26 : child == kMinimiseId ? 27 : 28), this);
        return 0;
      default:
        break;
    }
  }
  return UiObject::Message(m);
}

void UiTitleBar::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  s->Rectangle(this, realRect, Brush{1, colours[0], Brush::kFill}, 1, kUiReplace);
  if (const char* text = Text()) {
    const int w = s->TextWidth(text, GetFont(), -1);
    int x;
    if (menuButton_) {
      x = menuButton_->realRect.right + 4;
    } else {
      // Centres the text, keeping 11 pixels for a close button: from 0 to 100 with text 30 wide, x
      // is 29 with the button and 35 without.
      x = (realRect.left + realRect.right - 11 + (close_ ? 0 : 11) - w) / 2;
      // Text too long to centre starts at the left, so its end is cut and not its beginning.
      if (x < realRect.left + 1) x = realRect.left + 1;
    }
    const UiRect saved = clipRect;
    clipRect.right = std::min(clipRect.right, clientRect.right);
    UiPoint at;
    at.SetClamped(x, realRect.top + 1);
    s->DrawText(this, at, text, UiTextColours{colours[2], colours[0], 0}, GetFont(), -1);
    // Restored before the children draw, since the buttons lie right of the text limit.
    clipRect = saved;
  }
  DrawChildren();
  s->EndDraw();
}
