/*
 * Lays out a row of buttons and turns their clicks into a choice of at most one mode. The
 * constructor builds the buttons from the item list, each fitted to its caption; the width methods
 * then resize some of them and finish with Relayout, which closes the gaps. Message handles the
 * clicks and reports each change to the listener. selected_ and savedCaption_ belong together:
 * while a button is selected it shows the arrow, and its own caption exists only in savedCaption_.
 */
#include "ui/selector_bar.h"

#include <algorithm>
#include <new>
#include <vector>

#include "ui/key_button.h"

namespace {

// Both edges belong to the button: left 10 and right 15 make a width of 6.
int WidthOf(const UiObject* o) { return o->realRect.right - o->realRect.left + 1; }

const char kBackArrow[] = "\xEE\x9E";

}  // namespace

SelectorBar::SelectorBar(SelectorListener* listener, const UiRect& rect, const SelectorItem* items, int count)
    : UiObject(rect, 1, 1), listener_(listener) {
  colours[0] = 0;
  status &= static_cast<uint16_t>(~kUiCanFocus);
  count = std::max(count, 0);
  buttons_ = new (std::nothrow) KeyButton*[count > 0 ? count : 1];
  // count_ is still 0 here, so the bar stays usable as an empty one.
  if (!buttons_) return;
  int left = rect.left;
  for (int i = 0; i < count; ++i) {
    // The right edge is provisional; FitToCaption sets the real one, from which the next button
    // starts.
    const UiRect r = UiRect::Of(left, rect.top, left + 5, rect.bottom);
    KeyButton* b;
    if (items[i].id == kSelectorExe) {
      b = new TextKey(r, items[i].caption, "\r", items[i].id, 0xA000);
    } else if (items[i].id == kSelectorSpace) {
      b = new TextKey(r, items[i].caption, " ", items[i].id, 0xA000);
    } else {
      b = new KeyButton(r, items[i].caption, items[i].id, 0xA000);
      b->SetRouted(false);
    }
    b->FitToCaption();
    b->RemoveStatus(kUiKeptInFront);
    UiObject::Add(b, true);
    buttons_[i] = b;
    count_ = static_cast<int16_t>(i + 1);
    left = b->realRect.right;
  }
}

// Frees only the pointer array; the buttons were handed to UiObject::Add and are not deleted here.
SelectorBar::~SelectorBar() { delete[] buttons_; }

KeyButton* SelectorBar::ButtonById(uint16_t id) const {
  for (int i = 0; i < count_; ++i)
    if (buttons_[i]->id == id) return buttons_[i];
  return nullptr;
}

// Moves only the right edge, so the neighbours are out of place until Relayout runs.
void SelectorBar::SetWidth(KeyButton* b, int width) {
  UiRect r = b->realRect;
  r.SetRightClamped(r.left + width - 1);
  b->Resize(r);
}

void SelectorBar::Relayout() {
  int left = realRect.left;
  for (int i = 0; i < count_; ++i) {
    KeyButton* b = buttons_[i];
    UiRect r = b->realRect;
    r.OffsetClamped(left - r.left, 0);
    b->Resize(r);
    left = r.right;
  }
}

void SelectorBar::EqualizeWidths(const uint16_t* ids, int n) {
  auto listed = [&](uint16_t id) { return std::find(ids, ids + n, id) != ids + n; };
  int widest = 0;
  for (int i = 0; i < count_; ++i)
    if (listed(buttons_[i]->id)) widest = std::max(widest, WidthOf(buttons_[i]));
  for (int i = 0; i < count_; ++i)
    if (listed(buttons_[i]->id)) SetWidth(buttons_[i], widest);
  Relayout();
}

void SelectorBar::Stretch(uint16_t id) {
  KeyButton* b = ButtonById(id);
  if (!b || count_ == 0) return;
  const int free = realRect.right - buttons_[count_ - 1]->realRect.right;
  if (free > 0) SetWidth(b, WidthOf(b) + free);
  Relayout();
}

void SelectorBar::Fill(uint16_t id) {
  KeyButton* fixed = ButtonById(id);
  if (!fixed || count_ < 2) return;
  // Neighbours share an edge column, so the widths add up to the bar's width plus count_ - 1. With
  // right - left = 127, 4 buttons and a fixed width of 30, 101 is left for the other three.
  int available = realRect.right - realRect.left + count_ - WidthOf(fixed);
  int sharers = count_ - 1;
  std::vector<bool> keeps(count_);
  const int n = count_;
  // Each pass takes out the buttons wider than an equal share, which changes the share for the
  // rest. For widths 50, 20 and 10 in 101, the share is 33 and the 50 stays; the other two then
  // share 51 as 26 and 25, the first taking the remainder. No width is set until the loop is over,
  // so the early returns leave the row untouched.
  while (sharers > 1) {
    if (available <= 0) return;
    const int share = available / sharers;
    bool removed = false;
    for (int i = 0; i < n; ++i) {
      KeyButton* b = buttons_[i];
      if (b == fixed || keeps[i] || WidthOf(b) <= share) continue;
      keeps[i] = true, removed = true;
      available -= WidthOf(b), --sharers;
    }
    if (!removed) break;
  }
  if (available <= 0 || sharers <= 0) return;
  bool first = true;
  for (int i = 0; i < n; ++i) {
    KeyButton* b = buttons_[i];
    if (b == fixed || keeps[i]) continue;
    SetWidth(b, available / sharers + (first ? available % sharers : 0));
    first = false;
  }
  Relayout();
}

// The bounds fit id * 16 + 136: 2250 gives 36136 and 2262 gives 36328. A signal in this range from
// a source that is not in the row is answered with 0.
int16_t SelectorBar::Message(UiMessage& m) {
  // The click signals of the buttons of ids 2250 to 2262.
  if (m.type < 36136 || m.type > 36328) return UiObject::Message(m);
  int index = -1;
  for (int i = 0; i < count_; ++i)
    if (buttons_[i] == m.source) index = i;
  if (index < 0) return 0;
  KeyButton* b = buttons_[index];
  // Pressing the selected button again switches its mode off. selected_ is updated before the
  // listener is called, so the listener sees the new state.
  if (index == selected_) {
    b->SetCaption(savedCaption_.Text());
    selected_ = -1;
    b->Refresh();
    if (listener_) listener_->OnSelect(b->id, 0);
    return 0;
  }
  uint16_t previous = 0;
  // The old caption must be put back before savedCaption_ is overwritten below. With nothing
  // selected, Button(-1) is null and previous stays 0.
  if (KeyButton* old = Button(selected_)) {
    old->SetCaption(savedCaption_.Text());
    old->Refresh();
    previous = old->id;
  }
  savedCaption_ = b->GetCaption() ? b->GetCaption() : "";
  b->SetCaption(kBackArrow);
  b->Refresh();
  selected_ = static_cast<int16_t>(index);
  if (listener_) listener_->OnSelect(previous, b->id);
  return 0;
}
