// Menus: building from descriptors, layout, submenu placement, pen and key
// handling, choosing, radio groups and drawing.
#include "ui/ui_menu.h"

#include <algorithm>
#include <cstring>

#include "storage/messages.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_dialog_keys.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"
#include "ui/ui_title_bar.h"

namespace {

// Items with this id stand at the right end of a bar. The key walk skips them, and long bar tables
// build them as lazy items.
constexpr uint16_t kPictureItem = 55;
// In a long bar table this id too gets a lazy item, whose submenu is built when it opens and
// deleted when it closes.
constexpr uint16_t kLazyItem = 1;
// Height in pixels that a menu built from a long table must stay below. Entries from the one that
// would reach it onwards are left out.
constexpr int kPopupLimit = 216;

UiScreen* Screen() { return UiGetScreen(); }

// The bar item of id 55 shows this picture (9 x 7: three lines under a bar).
const UiBitmap* PictureItemImage() {
  static const uint8_t kRows[7 * 2] = {0xFF, 0x80, 0x00, 0x00, 0xFF, 0x80, 0x00, 0x00,
                                       0xFF, 0x80, 0x00, 0x00, 0xFF, 0x80};
  static UiBitmap picture;
  // Filled on the first call. The rows are static, so they last as long as the picture that points
  // at them.
  if (!picture.data) picture.Borrow(kRows, 9, 7);
  return &picture;
}

// Type 10 is set by UiMenuItem and 33 by UiLazyMenuItem. AsItem casts on the strength of this test
// alone, so no other class may use these two types.
bool IsMenuItem(const UiObject* o) { return o && (o->type == 10 || o->type == 33); }

// A table ends where id and style are both zero. An entry with id 0 and a style, such as a
// separator, does not end it.
bool Ends(uint16_t id, uint16_t style) { return id == 0 && style == 0; }

// Message number -1 means the entry's own text. With any other number the message is used, and the
// entry's own text stands in when the message is null or empty.
const char* LongText(const UiMenuLongItem& d) {
  if (d.message == -1) return d.text;
  const char* text = MsgGetText(d.message);
  return text && *text ? text : d.text;
}

// Without a screen the text is measured from the font alone, so menus can be built and laid out
// before a screen exists.
int TextWidthOf(const char* text, const UiFont* font) {
  UiScreen* s = Screen();
  return s ? s->TextWidth(text, font, -1) : UiMeasureText(text, font, -1);
}

// Posts signal n of item to its target when the item's mask has the bit.
void PostSignal(UiMenuItem* item, int n) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !item->Target() || item->id == 0 || !(item->signalMask & (1u << n))) return;
  UiMessage m;
  // Each item id owns a block of 16 signal numbers: item 5 with signal 8 posts the base plus 88.
  // The bare id travels in data as well.
  m.type = static_cast<uint16_t>(kUiMsgSignalBase + item->id * 16 + n);
  m.data = item->id;
  m.source = item;
  m.target = item->Target();
  q->Push(m);
}

// The keys that walk, choose in and close menus.
bool IsMenuKey(uint16_t key) { return key == 13 || key == 27 || (key >= 606 && key <= 609) || key == 650; }

// What the keys may stop on: enabled items other than group breaks and the picture item. The pen
// does not go by this test.
bool Navigable(const UiObject* o) {
  return IsMenuItem(o) && (o->style & kUiMenuEnabled) && !(o->style & kUiMenuGroupBreak) && o->id != kPictureItem;
}

UiMenuItem* AsItem(UiObject* o) { return IsMenuItem(o) ? static_cast<UiMenuItem*>(o) : nullptr; }

// Calls the object's handler at once, not through the queue, so the effect is complete on return.
// Null is ignored, which UiMenuMoveHighlight relies on when it has nothing to leave.
void Send(UiObject* o, uint16_t type) {
  if (!o) return;
  UiMessage m;
  m.type = type;
  m.target = o;
  o->Message(m);
}

UiMenuItem* FirstNavigable(UiObject* menu) {
  for (UiObject* c = menu ? menu->firstChild : nullptr; c; c = c->next)
    if (Navigable(c)) return static_cast<UiMenuItem*>(c);
  return nullptr;
}

// Moves from the highlighted item to the first item of its open submenu.
void MoveInto(UiMenuItem* item) {
  // The opener keeps its highlight while the first submenu item gets one too.
  // UiMenuFindHighlighted looks into open submenus first, so the keys then act on the inner item.
  if (!item->SubmenuOpen()) item->Open();
  if (UiMenuItem* first = FirstNavigable(item->Submenu())) UiMenuMoveHighlight(nullptr, first);
}

// Leaves a submenu item for the item that opened it.
void BackTo(UiMenuItem* current, UiMenuItem* opener) {
  // The highlight goes first, because closing a lazy opener's submenu deletes the popup that
  // current belongs to. current may be null here.
  UiMenuMoveHighlight(current, nullptr);
  opener->CloseSubmenu();
  opener->Highlight();
}

}  // namespace

// ---------------------------------------------------------------------------
// Items

UiMenuItem::UiMenuItem(const UiMenuShortItem& d)
    : UiObject(UiRect::Of(0, 0, 100, 18), d.id, d.style), UiTextHolder(d.text, false, 19) {
  if (d.submenu) {
    submenu_ = new UiPopupMenu(d.submenu, false);
    // The popup is given the address of submenu_ so that its destructor can null the pointer,
    // whoever deletes it.
    submenu_->SetOwnerSlot(&submenu_);
  }
  InitItem();
}

UiMenuItem::UiMenuItem(const UiMenuLongItem& d, bool buildSubmenu)
    : UiObject(UiRect::Of(0, 0, 100, 18), d.id, d.style), UiTextHolder(LongText(d), false, 19) {
  // A lazy item passes buildSubmenu as false and keeps the table instead. Otherwise the whole tree
  // below this entry is built now, each popup constructor making the items of the next level.
  if (buildSubmenu && d.submenu) {
    submenu_ = new UiPopupMenu(d.submenu, false, false);
    submenu_->SetOwnerSlot(&submenu_);
  }
  InitItem();
}

void UiMenuItem::InitItem() {
  type = 10;
  colours[0] = 0, colours[1] = 0, colours[2] = 1, colours[3] = 0;
  status |= 0x0028 | 0x6000;
  status &= static_cast<uint16_t>(~kUiCanFocus);
  signalMask = 0;
  // Must run after submenu_ is set, since an item with a submenu gets no signals. Bit n allows
  // signal n: 0x0800 is 11 (selected), 0x0600 is 9 and 10 (checked, unchecked), 0x0100 is 8
  // (chosen). Signal 12, for a radio item turned off, is not in the starting mask.
  if (!submenu_) {
    if (style & kUiMenuRadio) {
      signalMask = 0x0800;
    } else if (style & kUiMenuCheck) {
      signalMask = 0x0600;
    } else if (style & kUiMenuEnabled) {
      signalMask = 0x0100;
    }
  }
  // An enabled item that opens a submenu has no signal of its own but must
  // still be found under the pen, or its menu could never open with it.
  if (!signalMask && !(submenu_ && (style & kUiMenuEnabled))) status &= static_cast<uint16_t>(~kUiPenInput);
}

UiMenuItem::~UiMenuItem() {
  // The item owns its submenu, but an open submenu is a child of the object manager, so it is
  // taken out there before it is deleted.
  if (submenu_) {
    if (submenu_->parent) submenu_->parent->Remove(submenu_, false);
    delete submenu_;
  }
}

// The submenu is not among the item's children, so the base search cannot see it. Looking there as
// well is what lets the lookups by id reach nested items.
UiObject* UiMenuItem::Find(uint16_t wanted, bool deep) {
  if (UiObject* found = UiObject::Find(wanted, deep)) return found;
  return submenu_ ? submenu_->Find(wanted, deep) : nullptr;
}

// The parent's type is passed in because an item may be measured before it has a parent, as the
// long-table popup constructor does.
void UiMenuItem::GetExtent(UiRect* out, uint8_t parentType) {
  if (!out) return;
  if (id == kPictureItem && parentType != 3) {
    *out = UiRect::Of(0, 0, PictureItemImage()->width + 4, (GetFont() ? GetFont()->height : 9) - 1);
    return;
  }
  // In a popup, and for left-aligned titles of a type 9 bar, 10 pixels before the text are kept
  // for a check or radio mark. Rectangles include their last column, so a 30 pixel text measures
  // 44 wide there and 35 elsewhere.
  const bool wide = parentType == 3 || ((style & kUiMenuBarLeft) && parentType == 9);
  const int w = TextWidthOf(Text() ? Text() : "", GetFont()) + (wide ? 13 : 4);
  // A separator is 4 rows high (-1 to 2) whatever the font.
  if (style & kUiMenuSeparator) {
    *out = UiRect::Of(0, -1, w, 2);
  } else {
    *out = UiRect::Of(0, 0, w, (GetFont() ? GetFont()->height : 9) - 1);
  }
}

void UiMenuItem::Redraw() {
  if (!(status & kUiVisible) || !Screen()) return;
  Screen()->Invalidate(clipRect);
  Draw();
}

void UiMenuItem::CloseSubmenu() {
  // The popup's destructor may have nulled submenu_ through the owner slot. The flag is then stale
  // and is dropped.
  if (!submenu_) submenuOpen_ = false;
  if (!submenuOpen_) return;
  // Cleared before anything is removed, so a nested call, such as one from a hide message, returns
  // at once.
  submenuOpen_ = false;
  // Submenus further down are closed first. They are children of the manager too and would not
  // leave the screen together with this one.
  for (UiObject* c = submenu_->firstChild; c; c = c->next)
    if (UiMenuItem* item = AsItem(c)) item->CloseSubmenu();
  if (submenu_->parent) submenu_->parent->Remove(submenu_, true);
  Redraw();
}

void UiMenuItem::SetSelected(bool on) {
  if (on && parent) {
    // The group: the run of siblings between the nearest group breaks.
    UiObject* first = this;
    while (first->previous && !(first->previous->style & kUiMenuGroupBreak)) first = first->previous;
    // With A, B, break, C, D, selecting D starts at C and clears C alone. A break other than this
    // item ends the walk; when this item is itself a break, it counts as the last of its group.
    // The inner SetSelected(false) skips this search, so the recursion is one level deep.
    for (UiObject* o = first; o && !(o != this && (o->style & kUiMenuGroupBreak)); o = o->next) {
      UiMenuItem* item = AsItem(o);
      if (item && item != this && item->IsSelected()) item->SetSelected(false);
      if (o->style & kUiMenuGroupBreak) break;
    }
  }
  style = on ? (style | kUiMenuSelected) : (style & static_cast<uint16_t>(~kUiMenuSelected));
  PostSignal(this, on ? 11 : 12);
}

void UiMenuItem::SetSelectedQuietly(bool on) {
  const uint16_t mask = signalMask;
  // Masks signals 11 and 12 for the length of the call. Just this item's mask is changed: a
  // sibling that gets turned off still posts 12 if its own mask has that bit.
  signalMask &= static_cast<uint16_t>(~0x1800);
  SetSelected(on);
  signalMask = mask;
}

void UiMenuItem::SetChecked(bool on) {
  style = on ? (style | kUiMenuChecked) : (style & static_cast<uint16_t>(~kUiMenuChecked));
  PostSignal(this, on ? 9 : 10);
}

// The style bit governs drawing, choosing and the key walk, the status bit whether the pen finds
// the item. They have to change together.
void UiMenuItem::Enable(bool on) {
  if (on) {
    style |= kUiMenuEnabled;
    status |= kUiPenInput;
  } else {
    style &= static_cast<uint16_t>(~kUiMenuEnabled);
    status &= static_cast<uint16_t>(~kUiPenInput);
  }
}

void UiMenuItem::SetTarget(UiObject* window) {
  target_ = window;
  // Goes down the whole built tree, popup by popup. A lazy item's menu gets the target when it is
  // built.
  if (submenu_) submenu_->SetTarget(window);
}

void UiMenuItem::Open() {
  highlighted_ = true;
  Redraw();
  // Opens below for an item on a bar and to the side for an item in a popup (type 3).
  OpenSubmenu(!parent || parent->type != 3);
}

void UiMenuItem::OpenSubmenu(bool below) {
  ObjectManager* manager = UiGetObjectManager();
  // EnsureSubmenu is where a lazy item builds its menu, so submenu_ may be used only after it has
  // succeeded.
  if (submenuOpen_ || !manager || !EnsureSubmenu()) return;
  const UiRect screen = manager->realRect;
  UiRect r = submenu_->Extent();
  if (below) {
    r.MoveTo(realRect.left, realRect.bottom + 2);
  } else {
    r.MoveTo(realRect.right, realRect.top - 1);
  }
  // The last 10 rows of the screen are kept free. A menu below its item flips above it, if there
  // is room: with the item on rows 200 to 210 and a menu 50 high, the top moves from 212 to 147
  // and the last row is 196. Without room it stays below. A side menu is just pushed up.
  if (r.bottom > screen.bottom - 10) {
    if (below) {
      if (r.top - r.Height() - realRect.Height() - 4 >= screen.top)
        r.Offset(0, -(r.Height() + realRect.Height() + 4));
    } else {
      r.Offset(0, (screen.bottom - 11) - r.bottom);
    }
  }
  // A menu below its item slides left until it ends at the screen's edge. A side menu changes to
  // the item's left, its last column 3 left of the item.
  if (r.right > screen.right) {
    if (below) {
      r.Offset(screen.right - r.right, 0);
    } else {
      r.MoveTo(realRect.left - 3 - r.Width() + 1, r.top);
      // No room on the left either: the menu goes to the right edge, over the item. With the item
      // at 20, a menu 60 wide and a screen ending at 319, the left side would start at -42, so it
      // takes 258 to 317. A menu as wide as the screen or wider is cut to 2 pixels inside both
      // edges.
      if (r.left < screen.left) {
        if (r.Width() < screen.Width()) {
          r.MoveTo(screen.right - 2 - r.Width() + 1, r.top);
        } else {
          r.left = UiClamp16(screen.left + 2);
          r.right = UiClamp16(screen.right - 2);
        }
      }
    }
  }
  // The rectangle must be set before the menu is added, because the popup places its items from
  // realRect when it is told that it is shown.
  submenu_->Resize(r);
  manager->Add(submenu_, true);
  submenuOpen_ = true;
}

void UiMenuItem::Choose() {
  // An item with a submenu, or one without a target, does nothing here and leaves the menus open.
  if (HasSubmenu() || !target_) return;
  // A disabled item changes nothing and posts nothing, but the temporary input below still ends.
  if (IsEnabled()) {
    if (style & kUiMenuCheck) {
      SetChecked(!IsChecked());
    } else if (style & kUiMenuRadio) {
      SetSelected(true);
    } else {
      PostSignal(this, 8);
    }
  }
  // Must stay last. Ending the input closes the menus, and under a lazy item that deletes the
  // popup holding this item, so no member may be touched afterwards.
  if (ObjectManager* m = UiGetObjectManager()) m->EndTemporaryInput();
}

int16_t UiMenuItem::Message(UiMessage& m) {
  ObjectManager* manager = UiGetObjectManager();
  const bool inPopup = parent && parent->type == 3;
  switch (m.type) {
    case kUiMsgPenDown:
      if (EnsureSubmenu() && submenu_) submenu_->SetTarget(target_);
      // Within a popup the other items lose their highlight and their open submenus, so one branch
      // at a time stays open. The bar branch does the same for its titles.
      if (inPopup) {
        static_cast<UiPopupMenu*>(parent)->UnhighlightOthers(this);
      } else if (parent) {
        if (auto* bar = dynamic_cast<UiMenuBar*>(parent)) {
          bar->SetActive(true);
          // The bar takes the keys while its menus are open; choosing an item
          // or pressing elsewhere gives them back and closes the menus.
          if (manager) manager->TakeInputTemporarily(bar);
        }
        for (UiObject* o = parent->firstChild; o; o = o->next) {
          UiMenuItem* other = AsItem(o);
          if (!other || other == this) continue;
          other->CloseSubmenu();
          if (other->highlighted_) {
            other->highlighted_ = false;
            other->Redraw();
          }
        }
      }
      highlighted_ = true;
      Redraw();
      if (HasSubmenu()) {
        // Pressing an item whose menu is already open leaves it open and clears the highlights
        // inside it.
        if (submenuOpen_) {
          submenu_->UnhighlightOthers(nullptr);
        } else {
          OpenSubmenu(!inPopup);
        }
      }
      // A popup item holds the pen until it is released, so the pen-up arrives here even when the
      // pen has moved off.
      if (inPopup && manager) manager->PushInputOwner(this);
      return 0;
    case kUiMsgPenUp:
      // Given back before Choose, which may delete this item.
      if ((status & kUiInputOwner) && manager) manager->PopInputOwner(this);
      // The pen left the item before it was lifted, so nothing is chosen.
      if (!highlighted_) return 0;
      if (HasSubmenu()) {
        // A press has opened the submenu already and this changes little. It matters for the Enter
        // key in a bar's menus, where UiMenuBar::HandleKey sends the pen-up alone.
        if (inPopup) Open();
      } else {
        Choose();
      }
      return 0;
    case kUiMsgPenEnter:
      highlighted_ = true;
      Redraw();
      // Titles on a bar open as soon as they are entered, items in a popup do not. Key movement
      // sends the same message through UiMenuMoveHighlight, so walking along the bar opens each
      // menu as well.
      if (!inPopup && parent) OpenSubmenu(true);
      return 0;
    case kUiMsgPenLeave:
      highlighted_ = false;
      // An item with an open submenu is drawn inverted with or without the highlight, so there is
      // nothing to repaint.
      if (!submenuOpen_) Redraw();
      return 0;
    case kUiMsgHide:
      highlighted_ = false;
      // The submenu hangs on the manager and would stay on the screen after its item is gone.
      CloseSubmenu();
      return UiObject::Message(m);
    default:
      return UiObject::Message(m);
  }
}

void UiMenuItem::Draw() {
  UiScreen* s = Screen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  const UiRect& r = realRect;
  const int middle = (r.top + r.bottom) / 2;
  if (style & kUiMenuSeparator) {
    s->Rectangle(this, r, Brush{colours[0], colours[0], Brush::kFill}, 0, kUiReplace);
    s->Line(this, r.left, middle, r.right, middle, Brush{1, 1, 0}, 1, kUiReplace);
    s->EndDraw();
    return;
  }
  const bool inPopup = parent && parent->type == 3;
  // A disabled item is not inverted when highlighted, but any item with an open submenu is.
  const bool inverted = (highlighted_ && IsEnabled()) || submenuOpen_;
  const uint8_t paper = inverted ? 1 : colours[0], ink = inverted ? 0 : colours[2];
  s->Rectangle(this, r, Brush{paper, paper, Brush::kFill}, 0, kUiReplace);
  if (id == kPictureItem && !inPopup) {
    const UiBitmap* picture = PictureItemImage();
    UiPoint p;
    p.SetClamped(r.left + (r.Width() - picture->width) / 2, middle - picture->height / 2);
    s->DrawBitmap(this, p, picture, false, inverted ? kUiReplaceInverted : kUiReplace);
    s->EndDraw();
    return;
  }
  const char* text = Text() ? Text() : "";
  const int w = TextWidthOf(text, GetFont());
  int x;
  if (inPopup) {
    x = r.left + 10;
  } else if (style & kUiMenuBarLeft) {
    x = r.left + 10;
  } else {
    // A title wider than its item starts 3 pixels in, so its beginning stays readable.
    x = w <= r.Width() ? r.left + (r.Width() - w) / 2 : r.left + 3;
  }
  UiPoint at;
  at.SetClamped(x, r.top + std::max(0, (r.Height() - (GetFont() ? GetFont()->height : 9)) / 2));
  s->DrawText(this, at, text, UiTextColours{ink, paper, 0}, GetFont(), -1);
  if (inPopup && HasSubmenu()) {
    const UiBitmap* arrow = UiArrowImage(3);
    UiPoint p;
    p.SetClamped(r.right - arrow->width - 1, middle - arrow->height / 2);
    s->DrawBitmap(this, p, arrow, false, inverted ? kUiReplaceInverted : kUiReplace);
  }
  // The mark stands in the 10 columns kept free before the text.
  if (style & (kUiMenuCheck | kUiMenuRadio)) {
    const UiBitmap* mark = (style & kUiMenuCheck) ? UiCheckBoxImage(IsChecked(), IsEnabled())
                                                   : UiRadioImage(IsSelected(), IsEnabled());
    UiPoint p;
    p.SetClamped(r.left + 1, middle - mark->height / 2);
    s->DrawBitmap(this, p, mark, false, inverted ? kUiReplaceInverted : kUiReplace);
  }
  if (!IsEnabled() && !IsGroupBreak()) {
    const Brush ink1{ink, ink, 0};
    // One dot in four: every other pixel ran the dots into the letters' middle strokes
    // ("Close" could not be read), while this still reads as struck through. A check or radio
    // item is struck the same way from its text on (a solid line there hid the middle
    // strokes of every letter, and stood out from every other disabled entry).
    const int from = (style & (kUiMenuCheck | kUiMenuRadio)) ? r.left + 10 : r.left + 3;
    s->DashedLine(this, from, middle, r.right - 3, middle, ink1, 1, 0x88888888, kUiReplace);
  }
  s->EndDraw();
}

UiLazyMenuItem::UiLazyMenuItem(const UiMenuLongItem& d) : UiMenuItem(d, false), table_(d.submenu) {
  // Set after the base constructor, which has put 10 here. UiMenuFindItemByText tells the two
  // kinds apart by this value.
  type = 33;
  // Its submenu is built later, but the pen must reach it to build it.
  if (table_ && (style & kUiMenuEnabled)) status |= kUiPenInput;
}

// Leaves out the submenu search of the base class, so the lookups by id do not reach items in a
// lazy menu. A change made there would be lost anyway when the menu is closed and deleted.
UiObject* UiLazyMenuItem::Find(uint16_t wanted, bool deep) { return UiObject::Find(wanted, deep); }

bool UiLazyMenuItem::EnsureSubmenu() {
  if (!table_) return false;
  if (!submenu_) {
    // The items of this popup are lazy in turn, so one level is built at a time. The target has to
    // be handed over here, since SetTarget ran while there was no submenu.
    submenu_ = new UiPopupMenu(table_, false, true);
    submenu_->SetOwnerSlot(&submenu_);
    submenu_->SetTarget(target_);
  }
  return true;
}

void UiLazyMenuItem::CloseSubmenu() {
  if (!submenuOpen_) return;
  // The base class goes first: it needs submenu_ to close the deeper menus and to take the popup
  // off the manager. After the delete, pointers to items of that menu are no longer valid.
  UiMenuItem::CloseSubmenu();
  delete submenu_;
  submenu_ = nullptr;
}

// ---------------------------------------------------------------------------
// Pop-up menus

UiPopupMenu::UiPopupMenu(const UiMenuShortItem* items, bool focusable) : UiObject(UiRect::Of(0, 0, 100, 20)) {
  Init(focusable);
  for (const UiMenuShortItem* d = items; d && !Ends(d->id, d->style); ++d) AddToEnd(new UiMenuItem(*d), false);
}

UiPopupMenu::UiPopupMenu(const UiMenuLongItem* items, bool focusable, bool lazy) : UiObject(UiRect::Of(0, 0, 100, 20)) {
  Init(focusable);
  // Adds up the same height as Extent does: 5 rows of border plus the items.
  int height = 5;
  for (const UiMenuLongItem* d = items; d && !Ends(d->id, d->style); ++d) {
    UiMenuItem* item = lazy ? new UiLazyMenuItem(*d) : new UiMenuItem(*d, true);
    UiRect extent;
    item->GetExtent(&extent, 3);
    height += extent.Height();
    // Tested before the item is added. With items 9 rows high, 23 make 212 and fit; the 24th would
    // make 221, so it is deleted and the rest of the table is not read.
    if (height >= kPopupLimit) {
      delete item;
      break;
    }
    AddToEnd(item, false);
  }
}

UiPopupMenu::~UiPopupMenu() {
  // The slot is cleared only if it still points at this popup, so a newer menu stored there is
  // left alone.
  if (ownerSlot_ && *ownerSlot_ == this) *ownerSlot_ = nullptr;
  if (parent) parent->Remove(this, false);
}

void UiPopupMenu::Init(bool focusable) {
  type = 3;
  clientRect.Deflate(2);
  status |= 0x8038 | 0x6000;
  // Submenus are built unfocusable, so the keys stay with the bar or popup that took the input.
  if (!focusable) status &= static_cast<uint16_t>(~kUiCanFocus);
}

void UiPopupMenu::SetTarget(UiObject* window) {
  for (UiObject* c = firstChild; c; c = c->next)
    if (UiMenuItem* item = AsItem(c)) item->SetTarget(window);
}

UiRect UiPopupMenu::Extent() {
  // The 5 rows are 2 above the items and 3 below. Three items of 9 rows make 32: items on rows 2
  // to 28, the frame's bottom on 30 and the shadow on 31.
  int widest = 0, height = 5;
  bool submenus = false;
  for (UiObject* c = firstChild; c; c = c->next) {
    UiMenuItem* item = AsItem(c);
    if (!item) continue;
    UiRect e;
    item->GetExtent(&e, 3);
    widest = std::max(widest, e.Width());
    height += e.Height();
    submenus |= item->HasSubmenu();
  }
  // A submenu's arrow stands right of the texts where a menu without submenus has its frame,
  // so the widest text keeps the same gap from the arrow as from the frame; the arrow then
  // keeps the two columns that Draw leaves it before the frame.
  const int arrowRoom = submenus ? UiArrowImage(3)->width + 2 : 0;
  return UiRect::Of(0, 0, widest + 3 + arrowRoom - 1, height - 1);
}

void UiPopupMenu::LayoutItems() {
  int y = realRect.top + 2;
  for (UiObject* c = firstChild; c; c = c->next) {
    UiMenuItem* item = AsItem(c);
    if (!item) continue;
    UiRect e;
    item->GetExtent(&e, 3);
    // Heights come from GetExtent with the same parent type as in Extent. The two have to agree,
    // or the items would not fill the popup's rectangle exactly.
    item->Resize(UiRect::Of(realRect.left + 1, y, realRect.right - 1, y + e.Height() - 1));
    y += e.Height();
  }
}

void UiPopupMenu::Popup(int x, int y) {
  ObjectManager* manager = UiGetObjectManager();
  // A popup that has a parent is already showing, so a second call does nothing.
  if (parent || !manager) return;
  UiRect r = Extent();
  r.MoveTo(x, y);
  Resize(r);
  clientRect = r;
  clientRect.Deflate(2);
  manager->Add(this, true);
  // Takes the keys for as long as the popup is up. Losing them again brings kUiMsgFocusLost, on
  // which the popup closes.
  manager->TakeInputTemporarily(this);
}

// With keep null every item is cleared, as when an open title is pressed again. Otherwise the
// branch under keep stays open.
void UiPopupMenu::UnhighlightOthers(UiMenuItem* keep) {
  for (UiObject* c = firstChild; c; c = c->next) {
    UiMenuItem* item = AsItem(c);
    if (!item || item == keep) continue;
    item->CloseSubmenu();
    if (item->Highlighted()) {
      item->SetHighlighted(false);
      if (Screen() && (item->status & kUiVisible)) {
        Screen()->Invalidate(item->clipRect);
        item->Draw();
      }
    }
  }
}

int16_t UiPopupMenu::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgClose:
    case kUiMsgFocusLost:
      for (UiObject* c = firstChild; c; c = c->next)
        if (UiMenuItem* item = AsItem(c)) item->CloseSubmenu();
      // The popup takes itself off its parent but is not deleted, so its owner can show it again.
      if (parent) parent->Remove(this, true);
      return 0;
    case kUiMsgFocusGained:
      for (UiObject* c = firstChild; c; c = c->next)
        if (Navigable(c)) {
          UiMenuMoveHighlight(nullptr, static_cast<UiMenuItem*>(c));
          break;
        }
      return 0;
    case kUiMsgShow:
      UiObject::Message(m);
      // The items are placed on each showing, because the rectangle is chosen anew when the menu
      // opens.
      LayoutItems();
      return 0;
    case kUiMsgCommand:
      return HandleKey(m.data);
    default:
      return UiObject::Message(m);
  }
}

int16_t UiPopupMenu::HandleKey(uint16_t key) {
  UiMenuItem* current = nullptr;
  for (UiObject* c = firstChild; c; c = c->next)
    if (UiMenuItem* item = AsItem(c); item && item->Highlighted()) current = item;
  switch (key) {
    case 606:
    case 607: {
      UiMenuItem* to = nullptr;
      if (current) {
        to = key == 606 ? UiMenuPreviousEnabled(current) : UiMenuNextEnabled(current);
      } else {
        // With nothing highlighted, both up and down start at the first item the keys can reach.
        for (UiObject* c = firstChild; c && !to; c = c->next)
          if (Navigable(c)) to = static_cast<UiMenuItem*>(c);
      }
      if (to && to != current) UiMenuMoveHighlight(current, to);
      return 0;
    }
    case 608: {
      ObjectManager* manager = UiGetObjectManager();
      // Searches all menus open on the manager for the item that opened this popup. A popup that
      // stands alone has none, and the key does nothing.
      UiMenuItem* opener = manager ? UiMenuFindParentItem(this, nullptr) : nullptr;
      if (opener) BackTo(current, opener);
      return 0;
    }
    case 609:
      // Moves into a submenu that is already open. Opening one is left to Enter.
      if (current && current->SubmenuOpen() && current->Submenu()) {
        for (UiObject* c = current->Submenu()->firstChild; c; c = c->next)
          if (Navigable(c)) {
            UiMenuMoveHighlight(nullptr, static_cast<UiMenuItem*>(c));
            break;
          }
      }
      return 0;
    case 13:
      // Enter plays a full pen press: the down highlights the item and opens a submenu, the up
      // chooses. current may be gone after the second message and is not used again.
      if (current) {
        Send(current, kUiMsgPenDown);
        Send(current, kUiMsgPenUp);
      }
      return 0;
    case 27:
      if (current) UiMenuMoveHighlight(current, nullptr);
      if (parent) parent->Remove(this, true);
      if (current && current->Target())
        if (ObjectManager* manager = UiGetObjectManager()) manager->EndTemporaryInput();
      return 0;
    default:
      return 0;
  }
}

void UiPopupMenu::Draw() {
  UiScreen* s = Screen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  const UiRect& r = realRect;
  // The frame stops one pixel short on the right and at the bottom. That last column and row
  // belong to the shadow, which starts one pixel in.
  s->Rectangle(this, UiRect::Of(r.left, r.top, r.right - 1, r.bottom - 1), Brush{1, colours[0], Brush::kFill}, 1,
               kUiReplace);
  const Brush ink{1, 1, 0};
  s->Line(this, r.left + 1, r.bottom, r.right, r.bottom, ink, 1, kUiReplace);
  s->Line(this, r.right, r.top + 1, r.right, r.bottom, ink, 1, kUiReplace);
  // The shadow leaves the top-right and bottom-left corners out: the menu paints them paper
  // itself, since the windows under it are clipped by the whole rectangle and never repaint them.
  const Brush paper{colours[0], colours[0], Brush::kFill};
  s->Rectangle(this, UiRect::Of(r.right, r.top, r.right, r.top), paper, 0, kUiReplace);
  s->Rectangle(this, UiRect::Of(r.left, r.bottom, r.left, r.bottom), paper, 0, kUiReplace);
  DrawChildren();
  s->EndDraw();
}

// ---------------------------------------------------------------------------
// Menu bars

UiMenuBar::UiMenuBar(const UiMenuShortItem* items, uint8_t barType) : UiObject(0, kUiFrameThin) {
  const UiFont* font = UiGetFont(2);
  // Falls back to 9 rows without a font, which makes a bar 12 high, or 13 for type 9.
  const int h = (font ? font->height : 9) + 3 + (barType == 9 ? 1 : 0);
  // The width is provisional. When the bar is shown or gets message 23, it is fitted to its parent
  // and the titles are placed again.
  realRect = clientRect = clipRect = UiRect::Of(0, 0, barType == 9 ? 98 : 100, h - 1);
  type = barType;
  status |= 0x0038 | 0x6000;
  for (const UiMenuShortItem* d = items; d && !Ends(d->id, d->style); ++d) {
    auto* item = new UiMenuItem(*d);
    item->SetFont(font);
    AddToEnd(item, false);
  }
  PlaceItems();
}

UiMenuBar::UiMenuBar(const UiMenuLongItem* items, uint8_t barType) : UiObject(0, kUiFrameThin) {
  UiMenuBarInitLong(this, items, barType);
}

void UiMenuBarInitLong(UiMenuBar* bar, const UiMenuLongItem* items, uint8_t barType) {
  if (!bar) return;
  const UiFont* font = UiGetFont(2);
  const int h = (font ? font->height : 9) + 3 + (barType == 9 ? 1 : 0);
  bar->realRect = bar->clientRect = bar->clipRect = UiRect::Of(0, 0, barType == 9 ? 98 : 100, h - 1);
  bar->type = barType;
  bar->status |= 0x0038 | 0x6000;
  // The low five bits hold the kind of frame; the other style bits are kept.
  bar->style = static_cast<uint16_t>((bar->style & ~0x1F) | kUiFrameThin);
  for (const UiMenuLongItem* d = items; d && !Ends(d->id, d->style); ++d) {
    // Picture items and id 1 build their menus when opened. The other titles have their whole tree
    // built here.
    UiMenuItem* item = (d->id == kPictureItem || d->id == kLazyItem) ? new UiLazyMenuItem(*d) : new UiMenuItem(*d, true);
    item->SetFont(font);
    bar->AddToEnd(item, false);
  }
  bar->PlaceItems();
}

void UiMenuBar::SetTarget(UiObject* window) {
  for (UiObject* c = firstChild; c; c = c->next)
    if (UiMenuItem* item = AsItem(c)) item->SetTarget(window);
}

void UiMenuBar::TakeBackOverflow() {
  if (!overflow_) return;
  // Closed first, so that the popup is off the manager before its items are moved out.
  overflow_->CloseSubmenu();
  if (overflow_->Highlighted()) overflow_->SetHighlighted(false);
  Remove(overflow_, false);
  UiPopupMenu* held = overflow_->Submenu();
  // Every item, on the bar or in the overflow menu, goes to the bar's end in its first order.
  for (UiObject* item : order_) {
    // An item that has since been moved to some other parent is left where it is.
    if (item->parent != this && (!held || item->parent != held)) continue;
    // Taking each item out and appending it, in saved order, restores the order from before the
    // overflow, even for items that never left the bar.
    if (item->parent) item->parent->Remove(item, false);
    AddToEnd(item, false);
  }
  // Deleted only once the titles are back on the bar, since they were children of its popup.
  delete overflow_;
  overflow_ = nullptr;
  order_.clear();
}

void UiMenuBar::PlaceItems() {
  // Each layout starts from the full set of titles, so a bar that has grown wider gets its hidden
  // titles back.
  TakeBackOverflow();
  // Pictures (id 55) stand at the right end; the titles end left of them.
  int limit = realRect.right - 2;
  for (UiObject* c = firstChild; c; c = c->next) {
    UiMenuItem* item = AsItem(c);
    if (!item || item->id != kPictureItem) continue;
    UiRect e;
    item->GetExtent(&e, type);
    item->Resize(UiRect::Of(realRect.right - 2 - e.Width() + 1, realRect.top + 1, realRect.right - 2, realRect.bottom - 1));
    // The titles must end before the picture. With the bar ending at 199 and a picture item 14
    // wide, the picture takes 184 to 197 and the limit is 183.
    limit = std::min(limit, realRect.right - 2 - e.Width());
  }
  const auto widthOf = [this](UiMenuItem* item) {
    UiRect e;
    item->GetExtent(&e, type);
    return e.Width() + ((item->style & kUiMenuBarLeft) && type == 9 ? 9 : 0);
  };
  std::vector<UiMenuItem*> titles;
  int total = 0;
  for (UiObject* c = firstChild; c; c = c->next)
    if (UiMenuItem* item = AsItem(c); item && item->id != kPictureItem) {
      titles.push_back(item);
      total += widthOf(item);
    }
  size_t shown = titles.size();
  // A little short: each title gives up to a pixel of margin on either side (its text,
  // centred, stays whole) before any title leaves the bar.
  std::vector<int> squeeze(titles.size(), 0);
  int spare = 0;
  for (UiMenuItem* t : titles)
    if (!(t->style & kUiMenuBarLeft)) spare += 2;
  // over is the number of pixels by which the last title would pass the limit. Left-aligned titles
  // have no margin to give, so each of the others adds 2 to spare.
  if (const int over = realRect.left + 2 + total - 1 - limit; over > 0 && over <= spare) {
    // One pixel per title and round, so the loss is spread evenly: 6 pixels over four titles give
    // 2, 2, 1, 1. The loop ends because over is at most spare. A title is its text plus 5 wide, so
    // losing 2 leaves the text whole.
    for (int left = over; left > 0;)
      for (size_t i = 0; i < titles.size() && left > 0; ++i)
        if (squeeze[i] < 2 && !(titles[i]->style & kUiMenuBarLeft)) ++squeeze[i], --left;
    total -= over;
  }
  // A single title stays on the bar even when it is too wide, and is cut at the limit below.
  if (realRect.left + 2 + total - 1 > limit && titles.size() > 1) {
    // Too narrow for every title: as many as fit whole stay, followed by the overflow item.
    static const UiMenuLongItem kNone[] = {{nullptr, -1, 0, 0, nullptr}};
    static const UiMenuLongItem kOverflow = {">>", -1, 0, kUiMenuEnabled, kNone};
    // The order is recorded before any title moves and before the overflow item is added, so that
    // item is never part of it.
    for (UiObject* c = firstChild; c; c = c->next) order_.push_back(c);
    overflow_ = new UiMenuItem(kOverflow, true);
    overflow_->SetFont(titles.front()->GetFont());
    // Room for the overflow item is set aside first, so it fits after the last title shown. No
    // title at all may be left on the bar.
    int used = widthOf(overflow_);
    shown = 0;
    while (shown < titles.size() && realRect.left + 2 + used + widthOf(titles[shown]) - 1 <= limit)
      used += widthOf(titles[shown++]);
    UiPopupMenu* menu = overflow_->Submenu();
    for (size_t i = shown; i < titles.size(); ++i) {
      // A moved title keeps its own submenu. Its parent is now a popup, so that submenu opens to
      // the side.
      Remove(titles[i], false);
      menu->AddToEnd(titles[i], false);
    }
    overflow_->SetTarget(titles[shown < titles.size() ? shown : 0]->Target());
    menu->LayoutItems();
    AddToEnd(overflow_, false);
    titles.resize(shown);
    titles.push_back(overflow_);
    // Matches the new number of titles. Squeezed titles fit and never get here, so no pixels are
    // lost by the reset.
    squeeze.assign(titles.size(), 0);
  }
  int x = realRect.left + 2;
  for (size_t i = 0; i < titles.size(); ++i) {
    UiMenuItem* item = titles[i];
    // The right column is included, so the next title starts one further on. The limit keeps a
    // lone wide title off the pictures.
    const int right = std::min(x + widthOf(item) - squeeze[i] - 1, limit);
    item->Resize(UiRect::Of(x, realRect.top + 1, right, realRect.bottom - 1));
    x = right + 1;
  }
}

int16_t UiMenuBar::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgShow:
    case 23:
      UiObject::Message(m);
      if (parent) {
        const UiRect& p = parent->realRect;
        UiRect r = realRect;
        int inset = 0, rightInset = 0;
        // Keeps the bar inside the parent's frame: 4 pixels in at the left and top and 3 at the
        // right for a wide frame. With neither a wide frame nor the lowest style bit, it is 1 or 2
        // at the left and top, by bar type, and 2 at the right.
        if ((parent->style & 0x1F) == kUiFrameWide) {
          inset = 4, rightInset = 3;
        } else if (!(parent->style & 0x0001)) {
          inset = type == 32 ? 1 : 2, rightInset = 2;
        }
        int top = p.top + inset;
        if (UiObject* title = parent->FindChildByType(2); title && title != parent) {
          // A bar added after its title lies in front of it and is shown first, while the
          // title still stands where it was made: the title takes its place first.
          if (auto* bar = dynamic_cast<UiTitleBar*>(title)) bar->FitToParent();
          top = title->realRect.bottom + 1;
        }
        r = UiRect::Of(p.left + inset, top, p.right - rightInset, top + realRect.Height() - 1);
        UiObject::Resize(r);
        // The new width decides afresh which titles fit, so this may add or drop the overflow
        // item.
        PlaceItems();
      }
      return 0;
    case kUiMsgCommand:
      if (!IsMenuKey(m.data)) {
        // A key the menus have no use for: they close and the key goes where it went before
        // they opened (typing after Escape reaches the field that had the focus).
        ObjectManager* manager = UiGetObjectManager();
        if (manager && manager->CurrentInputTarget() == this && manager->EndTemporaryInput()) {
          UiMessage key = m;
          // Without a target the key goes to whatever has the input now that the bar has given it
          // up.
          key.target = nullptr;
          return manager->Dispatch(key);
        }
        return 0;
      }
      return HandleKey(m.data);
    case kUiMsgFocusLost:
      // The temporary input ended: every menu of the bar closes.
      Close();
      return UiObject::Message(m);
    default:
      return UiObject::Message(m);
  }
}

void UiMenuBar::Close() {
  active_ = false;
  for (UiObject* c = firstChild; c; c = c->next) {
    UiMenuItem* item = AsItem(c);
    if (!item) continue;
    item->CloseSubmenu();
    if (item->Highlighted()) {
      item->SetHighlighted(false);
      if (Screen() && (item->status & kUiVisible)) {
        Screen()->Invalidate(item->clipRect);
        item->Draw();
      }
    }
  }
}

int16_t UiMenuBar::HandleKey(uint16_t key) {
  // The innermost highlighted item, which may lie several menus below the bar.
  UiMenuItem* current = UiMenuFindHighlighted(firstChild);
  if (key == 650) {
    if (ObjectManager* manager = UiGetObjectManager()) manager->TakeInputTemporarily(this);
    active_ = true;
    if (current) UiMenuMoveHighlight(current, nullptr);
    // Entering the title opens its menu too, while the highlight stays on the bar.
    if (UiMenuItem* first = FirstNavigable(this)) UiMenuMoveHighlight(nullptr, first);
    return 0;
  }
  if (!current) {
    // Menus opened by the pen may have no highlight left. Escape then closes the innermost one and
    // gives the keys a place to go on from.
    if (key == 27)
      if (UiMenuItem* deepest = UiMenuFindDeepestOpen(firstChild)) {
        deepest->CloseSubmenu();
        deepest->Highlight();
      }
    return 0;
  }
  const bool onBar = current->parent == this;
  UiMenuItem* opener = onBar ? nullptr : UiMenuFindParentItem(current->parent, firstChild);
  // The bar item under which the highlighted item lies.
  UiMenuItem* barItem = current;
  while (barItem && barItem->parent != this) barItem = UiMenuFindParentItem(barItem->parent, firstChild);
  switch (key) {
    case 608:
    case 609:
      // Left goes back one level only from the second submenu down. For an item under Recent under
      // File, opener is Recent and barItem is File, so Left returns to Recent. Directly under File
      // it moves to the previous title instead.
      if (key == 608 && opener && opener->parent != this) {
        BackTo(current, opener);
      } else if (barItem) {
        UiMenuItem* to = key == 608 ? UiMenuPreviousEnabled(barItem) : UiMenuNextEnabled(barItem);
        // The highlight is taken off before the title closes, since closing a lazy title deletes
        // the menu that holds current.
        if (!onBar) UiMenuMoveHighlight(current, nullptr);
        barItem->CloseSubmenu();
        // Entering the new title opens its menu. If barItem is the one title the keys can reach,
        // to is barItem itself and its menu opens again.
        if (to) UiMenuMoveHighlight(barItem, to);
      }
      return 0;
    case 607:
      if (onBar) {
        if (current->HasSubmenu()) MoveInto(current);
      } else if (UiMenuItem* to = UiMenuNextEnabled(current); to && to != current) {
        UiMenuMoveHighlight(current, to);
      }
      return 0;
    case 606:
      if (!onBar)
        if (UiMenuItem* to = UiMenuPreviousEnabled(current); to && to != current) UiMenuMoveHighlight(current, to);
      return 0;
    case 13: {
      // Choosing may close and delete the menu that holds the item.
      const bool opens = current->HasSubmenu();
      // The pen-up alone is enough, because the item is already highlighted. A title on the bar
      // ignores it when it has a submenu; MoveInto then opens the menu if need be.
      Send(current, kUiMsgPenUp);
      if (opens) MoveInto(current);
      return 0;
    }
    case 27:
      // Each Escape undoes one step: first the submenu open under the highlighted item, then the
      // level that item is in, and on the bar itself the temporary input.
      if (current->SubmenuOpen()) {
        current->CloseSubmenu();
      } else if (onBar) {
        UiMenuMoveHighlight(current, nullptr);
        if (ObjectManager* manager = UiGetObjectManager()) manager->EndTemporaryInput();
      } else if (opener) {
        BackTo(current, opener);
      }
      return 0;
    default:
      return 0;
  }
}

void UiMenuBar::Draw() {
  UiScreen* s = Screen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  DrawFrame(colours[0]);
  DrawChildren();
  s->EndDraw();
}

// ---------------------------------------------------------------------------
// Lookups and navigation

UiMenuItem* UiMenuFindItemByText(UiObject* menu, const char* text) {
  if (!menu || !text) return nullptr;
  for (UiObject* c = menu->firstChild; c; c = c->next) {
    UiMenuItem* item = AsItem(c);
    if (!item) continue;
    if (item->Text() && std::strcmp(item->Text(), text) == 0) return item;
    // Depth first in menu order, so the first exact match wins. Lazy items (type 33) are compared
    // by their own text, but their menus are not entered.
    if (item->type == 10 && item->Submenu())
      if (UiMenuItem* found = UiMenuFindItemByText(item->Submenu(), text)) return found;
  }
  return nullptr;
}

void UiMenuSetItemText(UiObject* menu, uint16_t id, const char* text) {
  // AsItem drops an object that has the id but is no menu item. An unknown id or a null menu does
  // nothing, here and in the three functions below.
  if (UiMenuItem* item = menu ? AsItem(menu->Find(id, true)) : nullptr) item->SetText(text);
}

void UiMenuEnableItem(UiObject* menu, uint16_t id, bool on) {
  if (UiMenuItem* item = menu ? AsItem(menu->Find(id, true)) : nullptr) item->Enable(on);
}

void UiMenuSetSelectedQuietly(UiObject* menu, uint16_t id, bool on) {
  if (UiMenuItem* item = menu ? AsItem(menu->Find(id, true)) : nullptr) item->SetSelectedQuietly(on);
}

void UiMenuSetCheckedQuietly(UiObject* menu, uint16_t id, bool on) {
  UiMenuItem* item = menu ? AsItem(menu->Find(id, true)) : nullptr;
  if (!item) return;
  const uint16_t mask = item->signalMask;
  // Hides signals 9 and 10 during the change and then puts the mask back, so that setting up a
  // menu does not look like a choice of the user.
  item->signalMask &= static_cast<uint16_t>(~0x0600);
  item->SetChecked(on);
  item->signalMask = mask;
}

UiMenuItem* UiMenuFindHighlighted(UiObject* firstItem) {
  for (UiObject* o = firstItem; o; o = o->next) {
    UiMenuItem* item = AsItem(o);
    if (!item) continue;
    // The submenu is searched before the item itself, because an opener keeps its highlight while
    // its menu is open and would otherwise hide the inner item.
    if (item->SubmenuOpen() && item->Submenu())
      if (UiMenuItem* deeper = UiMenuFindHighlighted(item->Submenu()->firstChild)) return deeper;
    if (item->Highlighted()) return item;
  }
  return nullptr;
}

UiMenuItem* UiMenuFindDeepestOpen(UiObject* firstItem) {
  for (UiObject* o = firstItem; o; o = o->next) {
    UiMenuItem* item = AsItem(o);
    if (!item || !item->SubmenuOpen() || !item->Submenu()) continue;
    UiMenuItem* deeper = UiMenuFindDeepestOpen(item->Submenu()->firstChild);
    // Follows the first open item on each level and does not look at its later siblings.
    return deeper ? deeper : item;
  }
  return nullptr;
}

UiMenuItem* UiMenuFindParentItem(UiObject* target, UiObject* firstItem) {
  // Without a starting list, every menu open on the manager is searched.
  if (!firstItem) {
    ObjectManager* manager = UiGetObjectManager();
    for (UiObject* top = manager ? manager->firstChild : nullptr; top; top = top->next) {
      // Popups (3) and bars (9 and 32) that are direct children of the manager; other windows are
      // skipped.
      if (top->type != 3 && top->type != 9 && top->type != 32) continue;
      if (UiMenuItem* found = UiMenuFindParentItem(target, top->firstChild)) return found;
    }
    return nullptr;
  }
  for (UiObject* o = firstItem; o; o = o->next) {
    UiMenuItem* item = AsItem(o);
    if (!item || !item->SubmenuOpen() || !item->Submenu()) continue;
    // target may be a popup or an item lying directly in one. Something deeper passes the first
    // test but not the second, and is left to the search further down.
    if (item->Submenu() == target || item->Submenu()->Contains(target)) {
      if (item->Submenu() == target || item->Submenu() == target->parent) return item;
    }
    if (UiMenuItem* deeper = UiMenuFindParentItem(target, item->Submenu()->firstChild)) return deeper;
  }
  return nullptr;
}

namespace {

UiMenuItem* Walk(UiObject* item, bool forward) {
  if (!item || !item->parent) return nullptr;
  UiObject* o = item;
  for (;;) {
    o = forward ? (o->next ? o->next : item->parent->firstChild) : (o->previous ? o->previous : item->parent->LastChild());
    // Back at the start after a full round. The item itself is returned if the keys may stop on
    // it, so callers compare the result with the current item; otherwise there is nowhere to go.
    if (o == item) return Navigable(o) ? static_cast<UiMenuItem*>(o) : nullptr;
    if (Navigable(o)) return static_cast<UiMenuItem*>(o);
  }
}

}  // namespace

UiMenuItem* UiMenuNextEnabled(UiObject* item) { return Walk(item, true); }
UiMenuItem* UiMenuPreviousEnabled(UiObject* item) { return Walk(item, false); }

void UiMenuMoveHighlight(UiMenuItem* from, UiMenuItem* to) {
  // Leaving comes before entering, since entering a title opens its menu at once. A null from
  // leaves the old highlight on, as when moving from an opener into its submenu.
  Send(from, kUiMsgPenLeave);
  if (!to) return;
  Send(to, kUiMsgPenEnter);
  to->SetHighlighted(true);
}
