// Tool bars and their buttons: the two pages, the page switch, the width rule,
// the respreading after a resize, the side-by-side pages, cycle and toggle buttons.
#include "ui/tool_bar.h"

#include <algorithm>

#include "ui/object_manager.h"
#include "ui/ui_screen.h"

namespace {

// 7 x 11 pictures, one byte a row, most significant bit leftmost.
constexpr uint8_t kFirstPagePicture[11] = {0x00, 0x40, 0x60, 0x70, 0x78, 0x7C, 0x78, 0x70, 0x60, 0x40, 0x00};
constexpr uint8_t kSecondPagePicture[11] = {0x00, 0x04, 0x0C, 0x1C, 0x3C, 0x7C, 0x3C, 0x1C, 0x0C, 0x04, 0x00};
constexpr uint8_t kDisabledPicture[11] = {0x00, 0x40, 0x20, 0x50, 0x28, 0x54, 0x28, 0x50, 0x20, 0x40, 0x00};

struct SwitchPictures {
  // Indexed by ToolBarSwitchImage: 0 first page, 1 second page, 2 disabled. The rows are constants
  // with static storage, so they outlive the bitmaps set up on them.
  UiBitmap images[3];
  SwitchPictures() {
    const uint8_t* rows[3] = {kFirstPagePicture, kSecondPagePicture, kDisabledPicture};
    for (int i = 0; i < 3; ++i) images[i].Borrow(rows[i], 7, 11);
  }
};

// Columns taken from the right of the client area for the switch; the icon itself uses 11 of them.
constexpr int kSwitchWidth = 16;

void RedrawObject(UiObject* o) {
  UiScreen* s = UiGetScreen();
  if (!s || !(o->status & kUiVisible)) return;
  s->Invalidate(o->clipRect);
  o->Draw();
}

bool HasChildren(const UiObject* page) { return page && page->firstChild; }

}  // namespace

const UiBitmap* ToolBarSwitchImage(int which) {
  // Built on the first call and shared by all bars, so the returned pointer stays valid when a bar
  // is destroyed. An index out of range is clamped to the nearest picture.
  static const SwitchPictures pictures;
  return &pictures.images[std::clamp(which, 0, 2)];
}

// --- ToolBar ---------------------------------------------------------------

ToolBar::ToolBar(const UiRect& rect) : AppViewWindow(rect, 1) { Build(); }

void ToolBar::Build() {
  // The strip has to be cut off first: the switch is placed at the new right edge, and NewPage
  // gives the pages this reduced rectangle.
  clientRect.right = UiClamp16(clientRect.right - kSwitchWidth);
  type = kType;
  RemoveStatus(kUiCanFocus);
  AddStatus(kUiNonClient);
  switchIcon_ = new UiIcon(UiRect::Of(clientRect.right, clientRect.top, clientRect.right + 11, clientRect.top + 15),
                           ToolBarSwitchImage(0), kSwitchId, kUiCtlEnabled, 12, true);
  switchIcon_->AddStatus(kUiNonClient);
  switchIcon_->RemoveStatus(kUiCanFocus);
  switchIcon_->type = 30;
  UiWindow::Add(switchIcon_, false);
  pageIndex_ = -1;
  firstPage_ = NewPage();
  secondPage_ = NewPage();
  // The qualified call is needed because ToolBar::Add, now that firstPage_ is set, would pass the
  // page on to itself. The second page stays detached until it is shown.
  UiWindow::Add(firstPage_, false);
  pageIndex_ = 0;
  // Bits 9 and 10, the two signals that ShowPage sends.
  signalMask = 0x0600;
}

AppViewWindow* ToolBar::NewPage() const {
  auto* page = new AppViewWindow(clientRect, kUiFrameThin);
  page->InitClientRect();
  page->RemoveStatus(kUiCanFocus);
  return page;
}

ToolBar::~ToolBar() {
  // Only detached pages are deleted here; an attached one is a child of the bar and is left to the
  // window's handling of its children.
  for (AppViewWindow* page : {firstPage_, secondPage_})
    if (page && page->parent != this) delete page;
  for (AppViewWindow* page : laterPages_)
    if (page->parent != this) delete page;
}

AppViewWindow* ToolBar::Page(int i) const {
  // Pages 0 and 1 have their own members and the rest are in laterPages_, so page 3 is
  // laterPages_[1]. An index without a page gives null, which HasChildren accepts.
  if (i == 0) return firstPage_;
  if (i == 1) return secondPage_;
  return i >= 2 && i - 2 < static_cast<int>(laterPages_.size()) ? laterPages_[i - 2] : nullptr;
}

// The switch points on while a page with buttons follows, and back from the last one.
const UiBitmap* ToolBar::SwitchImageFor(int i) const {
  // With three filled pages, pages 0 and 1 get the first picture and page 2 the second.
  return ToolBarSwitchImage(i == 0 || HasChildren(Page(i + 1)) ? 0 : 1);
}

void ToolBar::ShowPage(int i) {
  AppViewWindow* page = Page(i);
  // An empty page is never shown, so asking for it leaves the current page in place.
  if (!HasChildren(page) || pageIndex_ == i) return;
  // Every other attached page is taken off, not just the one at pageIndex_, since SplitToolBar can
  // have two on at once.
  for (int k = 0; k < PageCount(); ++k)
    if (Page(k) != page && Page(k)->parent == this) UiObject::Remove(Page(k), false);
  switchIcon_->SetBitmap(SwitchImageFor(i));
  UiWindow::Add(page, false);
  pagesHidden_ = false;
  pageIndex_ = static_cast<int16_t>(i);
  // Signal 10 reports the first page and 9 any later one.
  CheckSendSignal(i == 0 ? 10 : 9);
}

void ToolBar::PlaceSwitch() {
  if (switchIcon_)
    switchIcon_->Resize(UiRect::Of(clientRect.right, clientRect.top, clientRect.right + 11, clientRect.top + 15));
}

int16_t ToolBar::BarMessage(UiMessage& m) {
  switch (m.type) {
    case kUiMsgShow:
      // Done before the base handling, so that the switch is already inactive when the bar first
      // appears without a second page.
      if (!HasChildren(secondPage_)) SetSwitchInactive();
      return ViewMessage(m);
    case kSwitchClick:
      TogglePage();
      RedrawObject(this);
      return 0;
    default: return ViewMessage(m);
  }
}

int16_t ToolBar::Message(UiMessage& m) { return BarMessage(m); }

void ToolBar::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  s->Rectangle(this, realRect, Brush{1, 0, Brush::kFill}, 1, kUiReplace);
  UiRect grown = realRect;
  grown.right = UiClamp16(grown.right + 5);
  s->Invalidate(grown);
  s->Rectangle(this, grown, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  DrawChildren();
  s->EndDraw();
}

void ToolBar::Add(UiObject* child, bool redraw) {
  if (!child) return;
  // The bar's own children, and whatever arrives before the pages exist, go to the bar itself;
  // anything else lands on the first page, so callers can treat the bar as a single window.
  if (child->parent == this || !firstPage_) {
    UiWindow::Add(child, redraw);
  } else {
    firstPage_->Add(child, redraw);
  }
}

UiObject* ToolBar::Remove(UiObject* child, bool redraw) {
  if (!child) return nullptr;
  if (child->parent == this || !firstPage_) return UiObject::Remove(child, redraw);
  return firstPage_->Remove(child, redraw);
}

void ToolBar::MakeToolButton(UiObject* button) {
  if (button->type == 12) button->type = 30;
  // Only type 30 takes the standard button size. Other controls keep their own width, which the
  // fitting rule then uses.
  if (button->type == 30) {
    button->realRect = ToolButtonRect();
    button->clientRect = button->realRect;
  }
}

void ToolBar::AddToolButton(UiObject* button, bool redraw) {
  if (!button) return;
  // Must come before the width test, because it can change the button's rectangle.
  MakeToolButton(button);
  if (!firstPage_ || !secondPage_ || !switchIcon_) return;
  const UiRect extent = ChildrenExtent(firstPage_);
  // The button's last column may at most touch the switch's left edge. With the switch at 140 and
  // a button 20 wide, an extent ending at 121 fits and one ending at 122 does not. The second page
  // takes the button without a test.
  const bool fits = extent.right + button->realRect.Width() - 1 <= switchIcon_->realRect.left;
  (fits ? firstPage_ : secondPage_)->AddToolButton(button, redraw);
}

// Does nothing in the plain bar; AppToolBar and SplitToolBar supply their own placement.
void ToolBar::AddToolButtonTo(UiObject*, bool, int) {}

void ToolBar::RefreshButtons() {
  for (int k = 0; k < PageCount(); ++k)
    if (AppViewWindow* page = Page(k)) page->RefreshButtons();
}

void ToolBar::ShowFirstPage() { ShowPage(0); }

void ToolBar::ShowSecondPage() { ShowPage(1); }

void ToolBar::TogglePage() {
  // Three filled pages cycle 0, 1, 2, 0. When no page is on (-1), the last branch brings back the
  // first.
  if (pageIndex_ == 0) {
    ShowSecondPage();
  } else if (pageIndex_ > 0 && HasChildren(Page(pageIndex_ + 1))) {
    ShowPage(pageIndex_ + 1);
  } else {
    ShowFirstPage();
  }
}

void ToolBar::HidePages() {
  for (int k = 0; k < PageCount(); ++k)
    if (Page(k)->parent == this) UiObject::Remove(Page(k), false);
  // -1 means that no page is on; pagesHidden_ records that this was asked for, so a resize of
  // AppToolBar respreads the buttons without showing a page.
  pageIndex_ = -1;
  pagesHidden_ = true;
  if (!switchIcon_) return;
  switchIcon_->SetBitmap(ToolBarSwitchImage(2));
  switchIcon_->SetStyle(switchIcon_->style & static_cast<uint16_t>(~kUiCtlEnabled));
}

void ToolBar::ShowPagesAgain() {
  // ShowPage also clears the flag, so a call after a page has come back does nothing and the first
  // page is not added twice.
  if (!pagesHidden_) return;
  pagesHidden_ = false;
  UiWindow::Add(firstPage_, false);
  // Set before the switch is updated, because SetSwitchActive picks its picture by pageIndex_ and
  // leaves the picture alone at -1. The bar returns to the first page, whichever was shown before
  // hiding.
  pageIndex_ = 0;
  if (HasChildren(secondPage_)) SetSwitchActive();
  else SetSwitchInactive();
}

void ToolBar::SetSwitchActive() {
  if (!switchIcon_) return;
  if (pageIndex_ >= 0) switchIcon_->SetBitmap(SwitchImageFor(pageIndex_));
  switchIcon_->SetStyle(switchIcon_->style | kUiCtlEnabled);
}

void ToolBar::SetSwitchInactive() {
  if (!switchIcon_) return;
  switchIcon_->SetBitmap(ToolBarSwitchImage(2));
  switchIcon_->SetStyle(switchIcon_->style & static_cast<uint16_t>(~kUiCtlEnabled));
}

// Only the links from the pages are dropped. The buttons are neither deleted nor detached, so
// whoever calls this must hold them by other means; afterwards the pages count as empty.
void ToolBar::ForgetPageButtons() {
  for (int k = 0; k < PageCount(); ++k)
    if (AppViewWindow* page = Page(k)) page->firstChild = nullptr;
}

// --- AppToolBar ------------------------------------------------------------

void AppToolBar::AddToolButtonTo(UiObject* button, bool redraw, int page) {
  if (!button) return;
  MakeToolButton(button);
  // The page argument decides only when the first page or the switch is missing; otherwise the
  // search below replaces this choice.
  AppViewWindow* target = page == 0 ? firstPage_ : secondPage_;
  if (firstPage_ && switchIcon_) {
    // The first page that still holds the button left of the switch; an empty page after
    // the first takes any button. Past the second page a new page opens, as a button beyond the switch
    // would lie off the screen where no pen reaches it.
    const auto fits = [&](AppViewWindow* p) {
      return (p != firstPage_ && !HasChildren(p)) || ChildrenExtent(p).right + button->realRect.Width() - 1 <= switchIcon_->realRect.left;
    };
    target = nullptr;
    // The search starts at the first page for each button, so a narrow button can land on an
    // earlier page than a wide one added before it.
    for (int k = 0; k < PageCount() && !target; ++k)
      if (fits(Page(k))) target = Page(k);
    if (!target) {
      laterPages_.push_back(NewPage());
      target = laterPages_.back();
    }
  }
  if (target) target->AddToolButton(button, redraw);
}

void AppToolBar::MoveButtons(AppViewWindow* from) {
  if (!from) return;
  while (UiObject* button = from->LastChild()) {
    // The button must leave the old page before it is placed again; this is what empties the page
    // and ends the loop.
    from->Remove(button, true);
    AddToolButtonTo(button, true, 0);
  }
}

int16_t AppToolBar::Message(UiMessage& m) {
  if (m.type != kUiMsgResize) return BarMessage(m);
  const int16_t result = ViewMessage(m);
  // The switch has to be in its new place before the buttons are spread, since its left edge is
  // the limit they are measured against.
  PlaceSwitch();
  std::vector<AppViewWindow*> old;
  // The old pages are noted before the members are replaced, because Page and PageCount read those
  // members. MoveButtons then fills the new pages through AddToolButtonTo, and the old ones are
  // deleted only when empty.
  for (int k = 0; k < PageCount(); ++k) old.push_back(Page(k));
  for (AppViewWindow* page : old) UiObject::Remove(page, true);
  firstPage_ = NewPage();
  secondPage_ = NewPage();
  laterPages_.clear();
  for (AppViewWindow* page : old) MoveButtons(page);
  AppViewWindow* shown = firstPage_;
  if (pagesHidden_) {
    // The pages stay off, the buttons spread on them for when one is shown again.
    for (AppViewWindow* page : old) delete page;
    return result;
  }
  if (HasChildren(secondPage_)) {
    // The page shown before, or the second when the new spread has fewer pages.
    if (pageIndex_ > 0 && !HasChildren(Page(pageIndex_))) pageIndex_ = 1;
    if (pageIndex_ != 0) shown = pageIndex_ > 0 ? Page(pageIndex_) : secondPage_;
    SetSwitchActive();
  } else {
    SetSwitchInactive();
    pageIndex_ = 0;
  }
  UiWindow::Add(shown, false);
  for (AppViewWindow* page : old) delete page;
  return result;
}

// --- SplitToolBar ----------------------------------------------------------

void SplitToolBar::AddToolButtonTo(UiObject* button, bool redraw, int page) {
  if (!button) return;
  // The caller's page is taken as given, without a width test; Fit later decides whether both
  // pages can be seen together.
  AppViewWindow* target = page == 0 ? firstPage_ : secondPage_;
  if (target) target->AddToolButton(button, redraw);
}

void SplitToolBar::ShowFirstPage() {
  // With both pages side by side the first is already visible, and the base version would take the
  // second one off.
  if (firstPage_ && secondPage_ && firstPage_->parent == this && secondPage_->parent == this) return;
  ToolBar::ShowFirstPage();
}

void SplitToolBar::ShowSecondPage() {
  if (secondPage_ && secondPage_->parent == this) return;
  ToolBar::ShowSecondPage();
}

void SplitToolBar::Fit() {
  if (!HasChildren(secondPage_) || !firstPage_) return;
  AppViewWindow* shown = pageIndex_ != 0 ? secondPage_ : firstPage_;
  AppViewWindow* hidden = shown == firstPage_ ? secondPage_ : firstPage_;
  UiRect shownExtent, hiddenExtent;
  shown->ContentExtent(&shownExtent);
  hidden->ContentExtent(&hiddenExtent);
  const int width = clientRect.Width();
  // Extents of 60 and 70 columns need 131, so they go side by side in a client width of 131 but
  // not in 130.
  if (shownExtent.Width() + hiddenExtent.Width() + 1 <= width) {
    if (hidden->parent != this) UiWindow::Add(hidden, false);
    const UiRect first = ChildrenExtent(firstPage_);
    const UiRect second = ChildrenExtent(secondPage_);
    // The first page's new right edge is also the second's left. With the first page at 0 and
    // buttons from 0 to 59, x is 60, and a second extent of 70 columns then spans 60 to 130.
    const int x = firstPage_->realRect.left + (first.right - first.left) + 1;
    firstPage_->Resize(UiRect::Of(firstPage_->realRect.left, firstPage_->realRect.top, x, firstPage_->realRect.bottom));
    secondPage_->Resize(UiRect::Of(x, secondPage_->realRect.top, x + (second.right - second.left) + 1,
                                   secondPage_->realRect.bottom));
    // Both pages are in view, so there is nothing to switch; index 0 makes a later Fit keep the
    // first page if the room runs out.
    SetSwitchInactive();
    pageIndex_ = 0;
    return;
  }
  // Too narrow for both: each page gets the full client area back, and the second is taken off if
  // the first is the current one.
  firstPage_->Resize(clientRect);
  secondPage_->Resize(clientRect);
  if (pageIndex_ == 0 && secondPage_->parent == this) {
    UiObject::Remove(secondPage_, true);
    SetSwitchActive();
  }
}

void SplitToolBar::Resize(const UiRect& rect) {
  UiWindow::Resize(rect);
  Fit();
}

int16_t SplitToolBar::Message(UiMessage& m) {
  if (m.type == kUiMsgResize) {
    // Goes straight to ViewMessage, because AppToolBar's resize handling would replace the pages
    // and spread the buttons by width.
    const int16_t result = ViewMessage(m);
    PlaceSwitch();
    Fit();
    return result;
  }
  if (m.type == kUiMsgShow) {
    // The base handling may deactivate the switch and Fit may rearrange the pages, so Fit has to
    // come last.
    AppToolBar::Message(m);
    Fit();
    return 0;
  }
  return AppToolBar::Message(m);
}

// --- CycleButton -----------------------------------------------------------

CycleButton::CycleButton(const UiRect& rect, const CycleState* states, uint16_t styleBits)
    : UiIcon(rect, states && states[0].bitmap ? states[0].bitmap : nullptr, states ? states[0].id : 0, styleBits, 12,
             true),
      states_(states) {}

// The table ends at the first entry without a bitmap or after kMaxStates entries; a null table
// counts as 0. The table is kept by pointer, so it must outlive its use by the button.
int CycleButton::Count() const {
  int n = 0;
  while (states_ && n < kMaxStates && states_[n].bitmap) ++n;
  return n;
}

// The index is not checked here, so callers must pass one below Count(). The object's id changes
// along with the picture.
void CycleButton::Show(int index) {
  stateIndex_ = index;
  SetBitmap(states_[index].bitmap);
  id = states_[index].id;
  if ((status & kUiVisible) && UiGetScreen()) {
    UiGetScreen()->Invalidate(clipRect);
    Draw();
  }
}

void CycleButton::SendSignal(int n) {
  // Advancing first means that id is already the new state's when the base class sends the signal.
  if (autoAdvance_) Advance();
  UiObject::SendSignal(n);
}

void CycleButton::Advance() {
  const int n = Count();
  if (n == 0) return;
  // Wraps after the last state: with three states 0, 1, 2, 0. A table of one state shows that
  // state again.
  Show(stateIndex_ + 1 < n ? stateIndex_ + 1 : 0);
}

void CycleButton::SelectIndex(int index) {
  if (index >= 0 && index < Count()) Show(index);
}

void CycleButton::SelectById(uint16_t stateId) {
  const int index = IndexOfId(stateId);
  if (index >= 0) Show(index);
}

int CycleButton::IndexOfId(uint16_t stateId) const {
  const int n = Count();
  for (int i = 0; i < n; ++i)
    if (states_[i].id == stateId) return i;
  return -1;
}

// Keeps the state whose id matches the current one, wherever it stands in the new table, and
// returns 0; otherwise it shows state 0 and returns 1. An empty table also returns 1, with the old
// picture and id left in place.
int CycleButton::SetStates(const CycleState* states) {
  const uint16_t current = id;
  states_ = states;
  if (Count() == 0) return 1;
  const int index = IndexOfId(current);
  Show(index >= 0 ? index : 0);
  return index >= 0 ? 0 : 1;
}

// --- ToggleButton ----------------------------------------------------------

ToggleButton::ToggleButton(const UiRect& rect, const UiBitmap* bitmap, uint16_t objectId, uint16_t styleBits)
    : UiIcon(rect, bitmap, objectId, styleBits, 12, true) {
  // Enables signals 9 (latched) and 10 (released), which the pen-up handling sends.
  signalMask |= (1 << 9) | (1 << 10);
}

int16_t ToggleButton::Message(UiMessage& m) {
  if (m.type != kUiMsgPenUp) return UiIcon::Message(m);
  UiScreen* s = UiGetScreen();
  if (s) s->BeginDraw(this);
  const int16_t result = UiIcon::Message(m);
  SetLatched(!Latched());
  if (Latched()) {
    // Set after the base class has handled the pen-up, so that the button is drawn pressed for as
    // long as it stays latched.
    style |= kUiCtlPressed;
    RedrawObject(this);
    CheckSendSignal(9);
  } else {
    CheckSendSignal(10);
  }
  if (s) s->EndDraw();
  return result;
}
