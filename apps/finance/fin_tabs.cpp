// The Help/Format notebook and the Format tab's settings panel.
#include "apps/finance/fin_tabs.h"

#include <algorithm>

#include "apps/finance/fin_format.h"
#include "apps/finance/fin_history.h"
#include "storage/messages.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

// Runs the tab strip under the financial page and the rows of settings inside its Format tab. The
// notebook keeps an expanded rectangle and a plain text per tab; folding shifts the selected tab's
// rectangle down until its tab row remains, and the layout hook then lets the window refit the
// page above. The panel stacks title and list pairs, stores a changed choice in the page data and
// posts its index to the owner, and takes the reverse message to bring a list in line with the
// data.
void PostTo(UiObject* target, uint16_t type, uint16_t data) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !target) return;
  UiMessage m;
  m.type = type;
  m.data = data;
  m.target = target;
  q->Push(m);
}

}  // namespace

// ---------------------------------------------------------------------------
// FinInfoNotebook

FinInfoNotebook::FinInfoNotebook(const UiRect& rect, int tabCount)
    : UiNotebook(rect, kFinNotebookStyle, tabCount, 8),
      rects_(static_cast<size_t>(std::max(tabCount, 0)), rect),
      texts_(static_cast<size_t>(std::max(tabCount, 0))) {
  id = kFinNotebookId;
  // The notebook keeps its full height and is only pushed down: a height of 60 moves it by 47, so
  // 13 rows stay above the old bottom edge.
  UiRect collapsed = rect;
  collapsed.Offset(0, rect.Height() - kFinTabRowHeight);
  Resize(collapsed);
}

std::string FinInfoNotebook::ShownTabText(int tab) const {
  if (tab < 0 || tab >= static_cast<int>(texts_.size())) return {};
  const std::string& text = texts_[static_cast<size_t>(tab)];
  if (tab != SelectedPage()) return text;
  return std::string(collapsed_ ? "\xEE\x85" : "\xEE\x87") + text;
}

// texts_ holds the plain text; the symbol is added for display alone. Even with on set, a tab that
// is not selected gets no symbol, because ShownTabText checks the selection.
void FinInfoNotebook::ShowSymbol(int tab, bool on) {
  if (tab < 0 || tab >= static_cast<int>(texts_.size())) return;
  const std::string text = on ? ShownTabText(tab) : texts_[static_cast<size_t>(tab)];
  SetPageText(tab, text.c_str());
}

void FinInfoNotebook::SetTabText(int tab, const char* text) {
  if (tab < 0 || tab >= static_cast<int>(texts_.size())) return;
  std::string plain = text ? text : "";
  // A symbol already leading the text is replaced.
  if (plain.size() >= 2 && static_cast<uint8_t>(plain[0]) == 0xEE) plain.erase(0, 2);
  texts_[static_cast<size_t>(tab)] = plain;
  ShowSymbol(tab, tab == SelectedPage());
}

void FinInfoNotebook::SetTabRect(int tab, const UiRect& rect) {
  if (tab < 0 || tab >= static_cast<int>(rects_.size())) return;
  rects_[static_cast<size_t>(tab)] = rect;
  if (tab == SelectedPage()) Place(tab);
}

// Expects a valid tab, as it indexes rects_ unchecked. The page client is resized after Layout,
// since PageArea depends on where the notebook now stands.
void FinInfoNotebook::Place(int tab) {
  UiRect r = rects_[static_cast<size_t>(tab)];
  if (collapsed_) r.Offset(0, r.Height() - kFinTabRowHeight);
  if (r != realRect) Resize(r);
  Layout();
  if (UiObject* client = PageClient(SelectedPage()); client && client->parent == this) client->Resize(PageArea());
}

// The hook runs before the repaint so that the parent draws the page area at its new size, not the
// old one.
void FinInfoNotebook::AfterMove() {
  if (layoutHook_) layoutHook_();
  if (parent && (status & kUiVisible)) parent->RepaintNow();
}

void FinInfoNotebook::ToggleExpanded() {
  collapsed_ = !collapsed_;
  ShowSymbol(SelectedPage(), true);
  Place(SelectedPage());
  AfterMove();
}

void FinInfoNotebook::SelectTab(int tab) {
  if (tab < 0 || tab >= PageCount()) return;
  // The old tab loses its symbol before SelectPage, while SelectedPage still names it; the new one
  // gains its symbol only after, when it counts as selected.
  ShowSymbol(SelectedPage(), false);
  SelectPage(tab);
  Place(tab);
  ShowSymbol(tab, true);
  AfterMove();
}

// SelectTab leaves the folded state alone, so the toggle is needed only when the notebook is still
// collapsed.
void FinInfoNotebook::ShowTab(int tab) {
  SelectTab(tab);
  if (collapsed_) ToggleExpanded();
}

void FinInfoNotebook::SelectTabCollapsed(int tab) {
  SelectTab(tab);
  if (!collapsed_) ToggleExpanded();
}

int16_t FinInfoNotebook::Message(UiMessage& m) {
  if (m.type == kUiMsgPenDown) {
    const UiPoint p = m.Point();
    if (p.y < PageArea().top && p.y >= realRect.top && TabWidth() > 0 && p.x >= realRect.left) {
      // Turns the pen position into a tab number: with the left edge at 10, tabs 50 wide and the
      // first tab 0, x = 75 gives 65 / 50 = 1.
      const int tab = FirstTab() + (p.x - realRect.left) / TabWidth();
      if (tab < PageCount() && tab < FirstTab() + std::max(VisibleTabs(), 1)) {
        // A tap on the selected tab folds or unfolds the notebook; a tap on another tab selects it
        // and leaves the notebook open.
        if (tab == SelectedPage()) {
          ToggleExpanded();
        } else {
          SelectTab(tab);
          if (collapsed_) ToggleExpanded();
        }
        return 0;
      }
    }
  }
  if (m.type == 23 && parent) {
    const int bottom = parent->clientRect.bottom;
    // Each stored rectangle keeps its height and moves so that its bottom meets the parent's. This
    // path does not run the layout hook, so the sender has to lay out the page area itself.
    for (UiRect& r : rects_) r.Offset(0, bottom - r.bottom);
    Place(SelectedPage());
  }
  return UiNotebook::Message(m);
}

void FinHideCutChildren(UiObject* window, std::vector<UiObject*>* hidden) {
  if (!window->parent) return;
  const UiRect& area = window->parent->clientRect;
  bool changed = false;
  for (UiObject* c = window->firstChild; c; c = c->next) {
    // Pointers are only compared: a child deleted since it was hidden is never reached.
    const auto mine = std::find(hidden->begin(), hidden->end(), c);
    // An unfolded list is judged by its folded line: the user opened it and it stays.
    UiRect shown = c->realRect;
    if (const auto* list = dynamic_cast<const UiDropDownList*>(c); list && list->Unfolded())
      shown.bottom = static_cast<int16_t>(shown.top + UiDropDownList::kFoldedHeight - 1);
    const bool whole = area.ContainsRect(shown);
    // A child is shown again only if this function hid it and it now fits whole. One hidden by
    // other code is not in the list and not visible, so neither branch touches it.
    if (mine != hidden->end() && whole) {
      c->AddStatus(kUiVisible);
      hidden->erase(mine);
      changed = true;
    } else if ((c->status & kUiVisible) && !whole) {
      c->RemoveStatus(kUiVisible);
      hidden->push_back(c);
      changed = true;
    }
  }
  // A hidden list gives its area back to the window, which paints it; one shown again takes it.
  if (UiScreen* s = changed ? UiGetScreen() : nullptr) s->RebuildViewports(window);
}

// ---------------------------------------------------------------------------
// FinSettingsPanel

FinSettingsPanel::FinSettingsPanel(const UiRect& rect, FinPageData* data, UiObject* notify)
    : UiWindow(rect, 0), data_(data), notify_(notify), row_(rect.top + 2) {
  RemoveStatus(kUiCanFocus);
}

// Appends a title and its list at row_, then moves row_ on and lets the panel grow to hold them;
// it does not shrink here.
void FinSettingsPanel::AddSetting(const FinSettingEntry& entry) {
  const int left = clientRect.left + 10;
  // A plain text, as the page's headings: a prompt of this style is a disabled control and
  // would be drawn struck through.
  auto* title = new UiTextButton(left, row_, MsgGetText(entry.title),
                                 static_cast<uint16_t>(kFinSettingTitleId + entry.index), 0x2081);
  title->RemoveStatus(kUiCanFocus);
  Add(title, false);
  row_ = title->realRect.bottom + 4;
  auto* choice = new UiDropDownList(UiRect::Of(left, row_, clientRect.right - 10, row_ + 39),
                                    static_cast<uint16_t>(kFinSettingChoiceId + entry.index), 2);
  choice->RemoveStatus(kUiCanFocus);
  choice->signalMask |= 0x2000;  // signal 13: the choice changed
  std::vector<int16_t> texts;
  // The texts end at a zero, which is pushed again below as the end mark for FillFromMessages; a
  // null table gives an empty list.
  for (const uint16_t* t = entry.longTexts; t && *t; ++t) texts.push_back(static_cast<int16_t>(*t));
  texts.push_back(0);
  choice->FillFromMessages(texts.data());
  choice->SetScrollMode(0);
  Add(choice, false);
  const int32_t stored = data_ ? data_->GetSetting(entry.index) : -1;
  const int32_t option = FinFormatStoredToOption(entry.index, stored);
  // A stored value with no matching option, or a panel without data, falls back to the first
  // option.
  choice->SelectIndex(option >= 0 && option < choice->ItemCount() ? option : 0);
  // The next row starts 17 below this list's top although its rectangle is 40 high, so an unfolded
  // list covers the rows under it.
  row_ = choice->realRect.top + 17;
  UiRect r = realRect;
  r.bottom = static_cast<int16_t>(std::max<int>(choice->realRect.bottom + 2, realRect.bottom));
  Resize(r);
}

void FinSettingsPanel::Resize(const UiRect& rect) {
  UiWindow::Resize(rect);
  for (UiObject* c = firstChild; c; c = c->next) {
    if (c->id < kFinSettingChoiceId || c->id >= kFinSettingChoiceId + kFinSettingCount) continue;
    UiRect r = c->realRect;
    r.right = static_cast<int16_t>(realRect.right - 10);
    // Only the right edge follows the panel. A panel too narrow to leave the list any width keeps
    // the list's old rectangle.
    if (r.right > r.left && r != c->realRect) c->Resize(r);
  }
}

void FinSettingsPanel::Draw() {
  if (status & kUiVisible) FinHideCutChildren(this, &cutRows_);
  UiWindow::Draw();
}

int16_t FinSettingsPanel::Message(UiMessage& m) {
  // Signals are numbered base + id * 16 + signal, here signal 13 of seven successive ids. An
  // offset of 32 from base is therefore setting 2, and one of 33 is another signal.
  const int base = kUiMsgSignalBase + kFinSettingChoiceId * 16 + 13;
  if (m.type >= base && m.type < base + 7 * 16 && (m.type - base) % 16 == 0) {
    const int32_t index = (m.type - base) / 16;
    auto* choice = static_cast<UiItemListBase*>(Find(static_cast<uint16_t>(kFinSettingChoiceId + index), false));
    if (choice && data_ && choice->CurrentIndex() != UiItemListBase::kNone) {
      const int32_t stored = FinFormatOptionToStored(index, choice->CurrentIndex());
      // Storing and posting only on a real change stops an echo: when a list is set from the data,
      // its option already matches the stored value.
      if (data_->GetSetting(index) != stored) {
        data_->SetSetting(index, stored);
        PostTo(notify_, kFinMsgSettingButton, static_cast<uint16_t>(index));
      }
    }
    return UiWindow::Message(m);
  }
  if (m.type == 23 && parent) {
    UiRect r = realRect;
    r.right = static_cast<int16_t>(parent->clientRect.right - 1);
    // Down to the tab's bottom as the tab opens (it was made while folded to its tab row):
    // the lists open inside the panel.
    int rows = r.top;
    for (const UiObject* c = firstChild; c; c = c->next) {
      const auto* list = dynamic_cast<const UiDropDownList*>(c);
      // A list counts by its folded line, not its unfolded rectangle, so that a list near the end
      // does not stretch the panel.
      rows = std::max<int>(rows, list ? list->realRect.top + UiDropDownList::kFoldedHeight - 1 : c->realRect.bottom);
    }
    r.bottom = static_cast<int16_t>(std::max<int>(rows + 2, parent->clientRect.bottom));
    Resize(r);
    return UiWindow::Message(m);
  }
  if (m.type == kFinMsgSettingChoice) {
    const int32_t index = m.data;
    auto* choice = static_cast<UiItemListBase*>(Find(static_cast<uint16_t>(kFinSettingChoiceId + index), false));
    if (choice && data_) {
      ObjectManager* manager = UiGetObjectManager();
      UiObject* focus = manager ? manager->CurrentInputTarget() : nullptr;
      const int32_t option = FinFormatStoredToOption(index, data_->GetSetting(index));
      if (option >= 0 && option < choice->ItemCount() && option != choice->CurrentIndex()) choice->SelectIndex(option);
      // If selecting the option moved the input focus, it goes back to the control that had it, so
      // a change made elsewhere does not interrupt typing.
      if (focus && manager && manager->CurrentInputTarget() != focus) manager->SetFocus(focus);
    }
    return 0;
  }
  return UiWindow::Message(m);
}
