// The notebook: tabs, pages, the tab scroller and the tab drawing.
#include "ui/ui_notebook.h"

#include <algorithm>

#include "ui/object_manager.h"
#include "ui/ui_dialog_keys.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

// Keeps one client object per page and links only the selected page's client into the child list,
// so the rest wait outside the tree and are owned through clients_ alone. Layout measures the
// labels and derives tab size, page area, scroller and first drawn tab; Draw, TabAt and SelectPage
// all read those numbers, so Layout has to run before them, which the show message sees to. Taps,
// page commands and scroller signals reach Message and end in SelectPage, which swaps the clients,
// redraws and queues a signal for the parent.
constexpr uint16_t kScrollerForward = kUiMsgSignalBase + UiNotebook::kScrollerId * 16 + 8;
constexpr uint16_t kScrollerBack = kUiMsgSignalBase + UiNotebook::kScrollerId * 16 + 9;
constexpr int kScrollerRoom = 24;

UiScreen* Screen() { return UiGetScreen(); }

}  // namespace

// Exactly one of texts_ and tabs_ is sized, and the other stays empty; later methods test for
// emptiness to tell text labels from object labels. Page count and margin are clamped to 0..255.
UiNotebook::UiNotebook(const UiRect& rect, uint16_t styleBits, int pageCount, int tabMargin)
    : UiWindow(rect, styleBits), font_(UiGetFont(13)), tabMargin_(std::clamp(tabMargin, 0, 255)) {
  type = kType;
  status &= static_cast<uint16_t>(~0x0008);
  colours[0] = 0, colours[1] = 0, colours[2] = 1, colours[3] = 1;
  // Bit 8 enables signal 8 in CheckSendSignal. The page-change signal in SelectPage is pushed
  // directly and doesn't consult this mask.
  signalMask = 0x0100;
  const size_t pages = static_cast<size_t>(std::clamp(pageCount, 0, 255));
  if (styleBits & kTextLabels) {
    texts_.resize(pages);
  } else {
    tabs_.resize(pages, nullptr);
  }
  clients_.resize(pages, nullptr);
  pageArea_ = clientRect;
}

UiNotebook::~UiNotebook() {
  // A client shared by pages is deleted once.
  for (size_t i = 0; i < clients_.size(); ++i)
    for (size_t j = i + 1; j < clients_.size(); ++j)
      if (clients_[j] == clients_[i]) clients_[j] = nullptr;
  // Clients of unselected pages have no parent here, so the base destructor would not reach them.
  // The shown one is unlinked before its delete, or the base destructor would find a dangling
  // child and delete it again.
  for (UiObject*& client : clients_) {
    if (!client) continue;
    if (client->parent == this) RemoveAndPurge(client);
    delete client;
    client = nullptr;
  }
  // Tab objects are children: the object's destructor deletes them.
}

// Only stores the text. Tab width is taken from the labels in Layout, so a longer text widens the
// tabs at the next Layout, not here.
void UiNotebook::SetPageText(int page, const char* text) {
  if (texts_.empty() || !Valid(page)) return;
  texts_[static_cast<size_t>(page)] = text ? std::optional<std::string>(text) : std::nullopt;
}

// Takes ownership in every case: a label that can't be placed, because the page is out of range or
// the notebook uses text labels, is deleted at once.
void UiNotebook::SetPageTab(int page, UiObject* label) {
  if (tabs_.empty() || !Valid(page)) {
    delete label;
    return;
  }
  UiObject*& slot = tabs_[static_cast<size_t>(page)];
  if (slot) DestroyChild(slot, false);
  slot = label;
  if (label) {
    // The non-client flag makes ChildClip skip the client rectangle for the label. Without focus
    // and pen flags the label stays a picture, and the notebook handles the tap itself.
    label->status = static_cast<uint16_t>((label->status | kUiNonClient) & ~(kUiCanFocus | kUiPenInput));
    AddToEnd(label, false);
  }
}

UiObject* UiNotebook::PageClient(int page) const { return Valid(page) ? clients_[static_cast<size_t>(page)] : nullptr; }

// Ownership passes to the caller. Only the selected page's client can need unlinking; the other
// slots are simply emptied.
UiObject* UiNotebook::TakePageClient(int page) {
  if (!Valid(page)) return nullptr;
  UiObject* client = clients_[static_cast<size_t>(page)];
  if (!client) return nullptr;
  if (page == selected_ && client->parent == this) Remove(client, true);
  clients_[static_cast<size_t>(page)] = nullptr;
  return client;
}

void UiNotebook::SetPageClient(int page, UiObject* client) {
  if (!Valid(page)) return;
  UiObject* old = clients_[static_cast<size_t>(page)];
  // The slot is overwritten before the search below, so that search finds the old client only if
  // some other page still uses it.
  clients_[static_cast<size_t>(page)] = client;
  if (old && old != client) {
    // A redraw is asked for only when nothing replaces the old client; otherwise ShowSelectedPage
    // draws the new one and a draw here would be wasted.
    if (old->parent == this) Remove(old, client == nullptr);
    // Another page may share the old client: it stays for that page.
    if (std::find(clients_.begin(), clients_.end(), old) == clients_.end()) {
      if (MessageQueue* q = UiGetMessageQueue()) q->PurgeTarget(old);
      delete old;
    }
  }
  // While the notebook is hidden the client is just stored; the show message links it later.
  if (page == selected_ && (status & kUiVisible) && client) ShowSelectedPage(true);
}

int UiNotebook::LabelWidth(int page) const {
  if (!texts_.empty()) {
    const auto& t = texts_[static_cast<size_t>(page)];
    return t ? UiMeasureText(t->c_str(), font_, -1) : 0;
  }
  const UiObject* label = tabs_[static_cast<size_t>(page)];
  return label ? label->realRect.Width() : 0;
}

void UiNotebook::Layout() {
  // Starting from -1 lets a notebook without labels end with no tabs: margin 0 gives a width of
  // -1, and the tests for a positive width then skip tabs and scroller.
  tabWidth_ = tabHeight_ = -1;
  UiScreen* s = Screen();
  for (int p = 0; p < PageCount(); ++p) {
    if (!texts_.empty()) {
      tabWidth_ = std::max(tabWidth_, LabelWidth(p));
    } else if (const UiObject* label = tabs_[static_cast<size_t>(p)]) {
      tabWidth_ = std::max(tabWidth_, label->realRect.Width());
      tabHeight_ = std::max(tabHeight_, label->realRect.Height());
    }
  }
  if (!texts_.empty()) tabHeight_ = (s ? s->TextHeight("A", font_) : UiFontHeight(13)) - 2;
  tabWidth_ += tabMargin_;
  tabHeight_ += 5;
  InitClientRect();
  pageArea_ = clientRect;
  pageArea_.top = UiClamp16(realRect.top + tabHeight_ + 4);
  // A notebook whose tabs have no width shows none and never divides by it.
  visibleTabs_ = tabWidth_ > 0 ? (pageArea_.Width() - 4) / tabWidth_ : 0;
  const UiRect& r = realRect;
  // Too few tabs fit, so the scroller takes 24 pixels and the count is made again with 28 instead
  // of 4 taken off. With an area 220 wide, tabs of 50 and 5 pages, 216 / 50 = 4 is too few, and
  // 192 / 50 leaves 3.
  if (tabWidth_ > 0 && visibleTabs_ < PageCount()) {
    const UiRect place = UiRect::Of(r.right - kScrollerRoom, r.top + tabHeight_ - 11, r.right, r.top + tabHeight_ + 1);
    if (scroller_) {
      scroller_->Resize(place);
    } else {
      scroller_ = new UiSpinButton(place, kScrollerId, kUiCtlEnabled);
      scroller_->status |= kUiNonClient | 0x1000;
      UiObject::Add(scroller_, true);
    }
    visibleTabs_ = std::max(0, (pageArea_.Width() - 28) / tabWidth_);
    // Keeps the selected tab in view after the count shrank: with 3 visible tabs, first tab 0 and
    // page 4 selected, the first tab becomes 4 - 3 + 1 = 2, which shows tabs 2 to 4.
    if (visibleTabs_ > 0 && selected_ >= firstTab_ + visibleTabs_) firstTab_ = selected_ - visibleTabs_ + 1;
  } else {
    if (scroller_) {
      DestroyChild(scroller_, false);
      scroller_ = nullptr;
    }
    firstTab_ = 0;
  }
  // Text labels are painted from firstTab_ directly; only label objects need to be moved to their
  // tabs.
  if (tabs_.empty() || tabWidth_ <= 0) return;
  // Labels scrolled off get places left of the notebook, where clipping hides them: with firstTab_
  // 2 and tabs of 50, label 0 starts 94 pixels left of the edge.
  int left = r.left - firstTab_ * tabWidth_ + 6;
  for (UiObject* label : tabs_) {
    if (label) label->Resize(UiRect::Of(left, r.top + 3, left + tabWidth_ - 13, r.top + tabHeight_ - 4));
    left += tabWidth_;
  }
}

void UiNotebook::ShowSelectedPage(bool redraw) {
  ObjectManager* m = UiGetObjectManager();
  UiObject* client = PageClient(selected_);
  if (client) {
    // A client outside the child list doesn't move with the notebook, so its rectangle may be
    // stale. Fitting it before it is linked avoids showing it at the old place.
    if (client->realRect != pageArea_) client->Resize(pageArea_);
    UiWindow::Add(client, redraw);
    // Focus goes to the client, or to the notebook itself for an empty page, and only while the
    // notebook is visible.
    if ((status & kUiVisible) && m) m->SetFocus(client);
  } else if ((status & kUiVisible) && m) {
    m->SetFocus(this);
  }
}

// Scrolls the tab row if needed, swaps the clients, then redraws and signals. Selecting the
// current page does nothing and gives 0, so callers that moved firstTab_ must redraw the tabs
// themselves.
int UiNotebook::SelectPage(int page) {
  if (!Valid(page) || page == selected_) return 0;
  if (scroller_ && tabWidth_ > 0) {
    const int x = realRect.left + tabWidth_ * (page - firstTab_);
    const int scrollerLeft = scroller_->realRect.left;
    if (x + tabWidth_ >= scrollerLeft) {
      // Makes the page the last whole tab before the scroller. With the scroller 196 pixels from
      // the left edge and tabs of 50, page 3 would end at 200, so the first tab becomes 3 - 3 + 1
      // = 1.
      firstTab_ = std::max(0, page - (scrollerLeft - realRect.left) / tabWidth_ + 1);
    } else if (x < realRect.left) {
      firstTab_ = page;
    }
  }
  // Both the removal and the showing pass false, since the whole notebook is invalidated and drawn
  // once below.
  if (UiObject* old = PageClient(selected_); old && old->parent == this) Remove(old, false);
  selected_ = page;
  ShowSelectedPage(false);
  if (status & kUiVisible) {
    if (UiScreen* s = Screen()) s->Invalidate(realRect);
    Draw();
    // An id of 0 or a missing parent means no signal. The message is queued, so the parent handles
    // it after this call has returned, and it finds the new page number in the point's x.
    if (id != 0 && parent) {
      if (MessageQueue* q = UiGetMessageQueue()) {
        UiMessage m;
        m.type = static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + 8);
        m.data = id;
        m.source = this;
        m.target = parent;
        m.SetPoint(UiPoint{static_cast<int16_t>(page), 0});
        q->Push(m);
      }
    }
  }
  return 1;
}

void UiNotebook::RedrawTabs() {
  // Label objects have to be moved after firstTab_ changed; text tabs take their place from
  // firstTab_ while drawing.
  if (tabs_.size() && tabWidth_ > 0) Layout();
  UiScreen* s = Screen();
  if (!s || !(status & kUiVisible)) return;
  s->Invalidate(UiRect::Of(realRect.left, realRect.top, realRect.right - kScrollerRoom, realRect.top + tabHeight_ + 1));
  Draw();
}

int UiNotebook::TabRight() const { return scroller_ ? realRect.right - kScrollerRoom : realRect.right; }

// Hands back the result of SelectPage, so a tap on the tab already selected gives 0 and Message
// passes the pen event on to the window. A tab cut off by the scroller is drawn but lies beyond
// visibleTabs_ and doesn't respond.
int UiNotebook::TabAt(UiPoint p) {
  if (p.y >= pageArea_.top || tabWidth_ <= 0) return 0;
  int x = realRect.left;
  for (int tab = firstTab_; tab < PageCount() && tab < firstTab_ + visibleTabs_ && x < TabRight(); ++tab, x += tabWidth_)
    if (p.x >= x && p.x < x + tabWidth_) return SelectPage(tab);
  return 0;
}

int16_t UiNotebook::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgShow: {
      // Layout goes first because it sets the page area, and the page is shown last because
      // ShowSelectedPage sets the focus only once the visible flag is on.
      Layout();
      const int16_t r = UiWindow::Message(m);
      ShowSelectedPage(false);
      return r;
    }
    case kUiMsgPenDown:
      if (TabAt(m.Point())) return 0;
      break;
    case kUiMsgCommand:
      if (m.CommandCode() == 609) {
        // The command is consumed at the last page too, so it doesn't travel on to the window.
        if (selected_ + 1 < PageCount()) SelectPage(selected_ + 1);
        return 0;
      }
      if (m.CommandCode() == 608) {
        if (selected_ > 0) SelectPage(selected_ - 1);
        return 0;
      }
      break;
    case kScrollerForward:
      // Stops once the last tab is among the visible ones. Scrolling also selects the new first
      // tab, and RedrawTabs follows because SelectPage draws nothing if that page was selected
      // already.
      if (firstTab_ + visibleTabs_ < PageCount()) {
        ++firstTab_;
        SelectPage(firstTab_);
        RedrawTabs();
      }
      return 0;
    case kScrollerBack:
      if (firstTab_ > 0) {
        --firstTab_;
        SelectPage(firstTab_);
        RedrawTabs();
      }
      return 0;
    default:
      break;
  }
  return UiWindow::Message(m);
}

void UiNotebook::DrawFrame(bool) {
  UiScreen* s = Screen();
  if (!s) return;
  const UiRect& p = pageArea_;
  const UiRect& r = realRect;
  const Brush paper{0, 0, Brush::kFill}, ink{1, 1, 0}, white{0, 0, 0};
  // Fills come first, then the inner lines, then the ink on the left, right and bottom edges. The
  // top gets no ink here: Draw puts the line under the tabs there.
  s->Rectangle(this, UiRect::Of(p.left, p.top - 2, p.right, p.bottom), paper, 2, kUiReplace);
  s->Rectangle(this, UiRect::Of(r.left, r.top, r.right, p.top - 3), paper, 0, kUiReplace);
  s->Line(this, r.left + 1, p.top, r.right - 1, p.top, white, 1, kUiReplace);
  s->Line(this, r.right - 1, p.top, r.right - 1, r.bottom - 1, white, 1, kUiReplace);
  s->Line(this, r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1, white, 1, kUiReplace);
  s->Line(this, r.left, p.top, r.left, r.bottom, ink, 1, kUiReplace);
  s->Line(this, r.right, p.top, r.right, r.bottom, ink, 1, kUiReplace);
  s->Line(this, r.left, r.bottom, r.right, r.bottom, ink, 1, kUiReplace);
}

void UiNotebook::DrawTab(int page, bool selected) {
  UiScreen* s = Screen();
  const int t = realRect.top, tw = tabWidth_, th = tabHeight_;
  const int x = realRect.left + (page - firstTab_) * tw;
  // A tab that reaches the tab scroller is drawn only left of it: the scroller's picture
  // leaves part of its rect bare, a label under it would show there cut by the notebook's
  // edge, and RedrawTabs, which stops at the scroller, would leave the old tab's ink there.
  const int limit = scroller_ ? TabRight() - 1 : realRect.right;
  const Brush ink{1, 1, 0};
  s->Rectangle(this, UiRect::Of(x, t + 1, std::min(x + tw - 1, limit), t + th), Brush{0, 0, Brush::kFill}, 0,
               kUiReplace);
  // The top line starts two pixels in, and single dots one row lower round the corners. The right
  // dot and edge are left out when they lie past the limit, so a cut tab stays open on that side.
  s->Line(this, x + 2, t + 1, std::min(x + tw - 2, limit), t + 1, ink, 1, kUiReplace);
  s->Line(this, x + 1, t + 2, x + 1, t + 2, ink, 1, kUiReplace);
  if (x + tw - 1 <= limit) s->Line(this, x + tw - 1, t + 2, x + tw - 1, t + 2, ink, 1, kUiReplace);
  s->Line(this, x, t + 3, x, t + th, ink, 1, kUiReplace);
  if (x + tw <= limit) s->Line(this, x + tw, t + 3, x + tw, t + th, ink, 1, kUiReplace);
  // Paints over the line beneath the tab row, so the selected tab opens into its page.
  if (selected) s->Line(this, x, t + th + 1, std::min(x + tw, limit), t + th + 1, Brush{0, 0, 0}, 1, kUiReplace);
  if (!texts_.empty()) {
    const auto& label = texts_[static_cast<size_t>(page)];
    if (!label) return;
    const char* text = label->c_str();
    const int w = UiMeasureText(text, font_, -1);
    // Centres the text in the tab: at x 0 with a tab of 50 and text of 20, it starts at 24 + 1 -
    // 10 = 15.
    const int lx = ((x + (x + tw - 2)) >> 1) + 1 - w / 2;
    // The characters that end left of the limit, whole.
    int shown = 0, at = 0, bytes = -1, right = lx;
    for (uint16_t code; UiNextTextCode(text, &at, &bytes, &code);) {
      uint16_t glyph = code;
      right += UiResolveGlyph(font_, &glyph)->GlyphWidth(glyph);
      // Compares the glyph's last column with the limit. Starting at 90 with glyphs 6 wide and
      // limit 100, the first ends at 95 and stays, the second would end at 101 and is dropped.
      if (right - 1 > limit) break;
      shown = at;
    }
    s->DrawText(this, UiPoint{UiClamp16(lx), UiClamp16(t + 3)}, text, UiTextColours{1, 0, 0}, font_,
                shown == static_cast<int>(label->size()) ? -1 : shown);
  } else if (UiObject* label = tabs_[static_cast<size_t>(page)]) {
    label->Draw();
  }
}

void UiNotebook::Draw() {
  UiScreen* s = Screen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  DrawFrame(true);
  const int t = realRect.top, th = tabHeight_;
  if (tabWidth_ > 0) {
    // The strip is cleared before tabs and children are drawn; done later it would wipe out labels
    // and scroller.
    s->Rectangle(this, UiRect::Of(realRect.left, t, realRect.right, t + th + 3), Brush{0, 0, Brush::kFill}, 0,
                 kUiReplace);
    s->Line(this, realRect.left, t + th + 1, realRect.right, t + th + 1, Brush{1, 1, 0}, 1, kUiReplace);
    const int limit = TabRight();
    for (int tab = firstTab_; tab < PageCount() && realRect.left + (tab - firstTab_) * tabWidth_ < limit; ++tab)
      if (tab != selected_) DrawTab(tab, false);
    const int x = realRect.left + (selected_ - firstTab_) * tabWidth_;
    // The selected tab is drawn last because neighbours share an edge column, and their fill would
    // cut into its outline. It is skipped when scrolled off either end.
    if (selected_ >= firstTab_ && x < limit && Valid(selected_)) DrawTab(selected_, true);
    if (!(style & kNoSideEdges)) {
      s->Line(this, realRect.left, t + th, realRect.left, pageArea_.top, Brush{1, 1, 0}, 1, kUiReplace);
      s->Line(this, realRect.right, t + th + 1, realRect.right, pageArea_.top, Brush{1, 1, 0}, 1, kUiReplace);
    }
  }
  DrawChildren();
  s->EndDraw();
}
