// The tool-bar button that steps through a table of values shown by their icons.
#include "ui/ui_icon_selector.h"

#include "ui/app_view.h"

UiIconSelector::UiIconSelector(const UiIconChoice* table, uint16_t styleBits)
    : UiIcon(ToolButtonRect(), nullptr, 0, styleBits, 12, true), table_(table) {
  // The table ends at its null icon; a table without one is read no further than the limit.
  while (table_ && count_ < kMaxChoices && table_[count_].icon) ++count_;
  if (table_ && count_ < kMaxChoices) command_ = static_cast<uint16_t>(table_[count_].value);
  // Without a value to show there is nothing to press.
  id = count_ > 0 ? command_ : 0;
  signalMask |= 1u << 8;
  Show(0);
}

void UiIconSelector::Show(int index) {
  if (count_ == 0) return;
  index_ = index;
  SetBitmap(table_[index_].icon);
  Redraw();
}

int32_t UiIconSelector::Value() const { return count_ > 0 ? table_[index_].value : 0; }

bool UiIconSelector::SetValue(int32_t value) {
  for (int k = 0; k < count_; ++k) {
    if (table_[k].value != value) continue;
    Show(k);
    return true;
  }
  return false;
}

void UiIconSelector::SendSignal(int n) {
  if (n != 8 || count_ == 0) {
    UiIcon::SendSignal(n);
    return;
  }
  Show(index_ + 1 < count_ ? index_ + 1 : 0);
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  m.type = static_cast<uint16_t>(command_ * 16 + 136);
  m.data = static_cast<uint16_t>(Value());
  m.source = this;
  m.target = parent;
  q->Push(m);
}
