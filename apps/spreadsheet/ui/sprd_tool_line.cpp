// The tool line's controls: 12-pixel icon buttons and icon drop-downs in pages that the
// bar's page switch turns, giving way to the reference keypad while a reference is typed.
// Their pictures are the one table's (ui/tool_icons).
#include <algorithm>

#include "apps/spreadsheet/ui/sprd_edit_line.h"
#include "math2d/widgets/icon_drop_button.h"
#include "ui/tool_icons.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kSize = 12;
constexpr int kChoiceCount = 4;

// The drop-downs' lists. The alignment and graph-type lists end with the id the drop-down
// signals with (the chosen entry travels as the data); the search and sort lists signal with
// the chosen command itself.
struct ChoiceTable {
  uint16_t id;
  IconChoice entries[SprdToolLine::kGraphKindCount + 1];
};

const ChoiceTable* ChoiceTables() {
  static ChoiceTable tables[kChoiceCount];
  static const bool made = [] {
    const auto entry = [](uint16_t command) {
      return IconChoice{SprdToolLine::Picture(command), command};
    };
    tables[0] = {2616, {entry(2617), entry(2618), entry(2619), entry(2620), {nullptr, 2616}}};
    tables[1].id = 2633;
    for (int i = 0; i < SprdToolLine::kGraphKindCount; ++i)
      tables[1].entries[i] = {SprdToolLine::GraphPicture(SprdToolLine::kGraphKinds[i]), SprdToolLine::kGraphKinds[i]};
    tables[1].entries[SprdToolLine::kGraphKindCount] = {nullptr, 2633};
    tables[2] = {2621, {entry(2621), entry(2622), {nullptr, 0}}};
    tables[3] = {2628, {entry(2628), entry(2629), {nullptr, 0}}};
    return true;
  }();
  (void)made;
  return tables;
}

// The spreadsheet's bar that holds a line, if it is in one.
SprdToolBar* BarOf(UiObject* line) {
  for (UiObject* o = line ? line->parent : nullptr; o; o = o->parent)
    if (auto* bar = dynamic_cast<SprdToolBar*>(o)) return bar;
  return nullptr;
}

// The id a drop-down signals with: its list's end entry's, 0 when it signals with the chosen one.
uint16_t EndId(const IconDropButton* choice) { return choice->Choices()[choice->LastIndex() + 1].id; }

const ChoiceTable* TableOf(uint16_t id) {
  for (int i = 0; i < kChoiceCount; ++i)
    if (ChoiceTables()[i].id == id) return &ChoiceTables()[i];
  return nullptr;
}

// The command a button sends at first (0: a drop-down, which sends what it signals).
constexpr uint16_t kFirstCommand[SprdToolLine::kButtonCount] = {2615, 1037, 2631, 0, 2630, 0,
                                                                 2603, 2604, 2601, 2602, 0, 0};

}  // namespace

// Ids of the controls: the commands they are known by in the disabled list.
const uint16_t SprdToolLine::kButtonIds[kButtonCount] = {2614, 1035, 2631, 2616, 2630, 2633,
                                                         2603, 2604, 2601, 2602, 2621, 2628};
const uint8_t SprdToolLine::kGraphKinds[kGraphKindCount] = {1, 2, 3, 5, 7, 8, 6, 9, 10, 11, 4, 14, 13};
const uint16_t SprdToolLine::kGraphCommands[kGraphKindCount] = {2257, 2258, 2259, 2260, 2261, 2262, 2263,
                                                               2264, 2265, 2256, 2255, 2267, 2266};

const UiBitmap* SprdToolLine::Picture(uint16_t command) { return UiSheetToolIcon(command); }

const UiBitmap* SprdToolLine::GraphPicture(int kind) {
  // The table knows a graph kind by the Type command that draws it.
  for (int i = 0; i < kGraphKindCount; ++i)
    if (kGraphKinds[i] == kind) return UiSheetToolIcon(kGraphCommands[i]);
  return nullptr;
}

SprdToolLine::SprdToolLine(const UiRect& rect) : UiObject(rect, 0, 0) {
  keypad_ = new SprdRefKeypad(rect);
  group_ = new UiObject(rect, 0, 0);
  for (int i = 0; i < kButtonCount; ++i) {
    UiRect r = UiRect::Of(0, rect.top, kSize - 1, rect.top + kSize - 1);
    if (const ChoiceTable* table = TableOf(kButtonIds[i])) {
      // A face as wide as its 12-pixel picture (whose blank last column the separator takes),
      // then the arrow:
      // the whole drop-down is 12 pixels high.
      // Four columns, fewer for a shorter list: its palette shows no empty cells.
      int count = 0;
      while (table->entries[count].bitmap) ++count;
      auto* choice = new IconDropButton(r, kSize + 2, kSize - 1, table->entries, static_cast<uint8_t>(std::min(count, 4)),
                                        IconDropButton::kColumnsFixed, kUiCtlEnabled);
      choice->id = kButtonIds[i];
      buttons_[i] = choice;
    } else {
      // The pictures are drawn to the button's full 12 pixels (those that show a frame draw
      // it themselves): a control frame round them would cover their outer pixels.
      auto* button = new UiIconButton(r, Picture(kButtonIds[i]), kButtonIds[i]);
      button->style |= kUiCtlBare;
      buttons_[i] = button;
    }
    commands_[i] = kFirstCommand[i];
  }
  // The graph type shows the clustered column at first.
  SelectChoice(2633, 5);
  Add(group_, false);
  ShowPage(0);
}

void SprdToolLine::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  // A page turned leaves no marks of the one before: the buttons' row is cleared first (the
  // line's left and right columns are the bar's lines).
  s->Rectangle(this, UiRect::Of(realRect.left + 1, realRect.top, realRect.right - 1, realRect.top + kSize - 1),
               Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  DrawChildren();
  s->EndDraw();
}

int SprdToolLine::PageOf(int index) const {
  // Controls fill a page from the left while they fit the line (the first starts a pixel in).
  const int room = std::max<int>(realRect.Width() - 1, kSize);
  int page = 0, used = 0;
  for (int i = 0; i <= index && i < kButtonCount; ++i) {
    const int width = buttons_[i]->realRect.Width() + 1;
    if (used > 0 && used + width > room) {
      ++page;
      used = 0;
    }
    used += width;
    if (i == index) return page;
  }
  return page;
}

int SprdToolLine::PageCount() const { return PageOf(kButtonCount - 1) + 1; }

void SprdToolLine::ShowPage(int page) {
  page_ = (page % PageCount() + PageCount()) % PageCount();
  for (UiObject* button : buttons_)
    if (button->parent) group_->Remove(button, false);
  // The first button starts beside the line's left border, which is drawn over its column.
  int x = realRect.left + 1;
  for (int i = 0; i < kButtonCount; ++i) {
    if (PageOf(i) != page_) continue;
    const int width = buttons_[i]->realRect.Width();
    buttons_[i]->Resize(UiRect::Of(x, realRect.top, x + width - 1, realRect.top + kSize - 1));
    group_->Add(buttons_[i], false);
    x += width + 1;
  }
  if (UiGetScreen() && parent) UiPostRedraw(this);
  if (SprdToolBar* bar = BarOf(this)) bar->ShowLineSwitch();
}

UiObject* SprdToolLine::Button(uint16_t id) const {
  for (UiObject* button : buttons_)
    if (button && button->id == id) return button;
  return nullptr;
}

IconDropButton* SprdToolLine::Choice(uint16_t id) const {
  return TableOf(id) ? dynamic_cast<IconDropButton*>(Button(id)) : nullptr;
}

bool SprdToolLine::SelectChoice(uint16_t id, uint16_t entry) {
  IconDropButton* choice = Choice(id);
  if (!choice || choice->IndexOfId(entry) < 0) return false;
  if (choice->SelectedId() != entry) choice->SelectById(entry, false);
  return true;
}

namespace {

int IndexOf(uint16_t id) {
  for (int i = 0; i < SprdToolLine::kButtonCount; ++i)
    if (SprdToolLine::kButtonIds[i] == id) return i;
  return -1;
}

}  // namespace

void SprdToolLine::SetButtonCommand(uint16_t id, uint16_t command, uint16_t data) {
  const int i = IndexOf(id);
  if (i < 0 || TableOf(id)) return;
  commands_[i] = command;
  data_[i] = data;
}

uint16_t SprdToolLine::ButtonCommand(uint16_t id) const {
  const int i = IndexOf(id);
  if (i < 0) return 0;
  if (const IconDropButton* choice = Choice(id)) return EndId(choice) ? id : choice->SelectedId();
  return commands_[i];
}

uint16_t SprdToolLine::ButtonData(uint16_t id) const {
  const int i = IndexOf(id);
  if (i < 0) return 0;
  if (const IconDropButton* choice = Choice(id)) return choice->SelectedId();
  return data_[i];
}

void SprdToolLine::SetButtonLatched(uint16_t id, bool on) {
  auto* button = dynamic_cast<UiIcon*>(Button(id));
  if (!button || Choice(id) || button->Latched() == on) return;
  button->SetLatched(on);
  if (button->parent && (button->status & kUiVisible) && UiGetScreen()) button->RepaintNow();
}

void SprdToolLine::EnableButton(uint16_t id, bool on) {
  auto* button = dynamic_cast<UiControl*>(Button(id));
  if (!button) return;
  if (on) button->Enable();
  else button->Disable();
}

int16_t SprdToolLine::Message(UiMessage& m) {
  if (m.type >= kUiMsgSignalBase && (m.type - kUiMsgSignalBase) % 16 == 8) {
    const uint16_t id = static_cast<uint16_t>((m.type - kUiMsgSignalBase) / 16);
    // A drop-down that signals with its chosen command is found by that command.
    int i = IndexOf(id);
    for (int k = 0; i < 0 && k < kButtonCount; ++k)
      if (const IconDropButton* choice = Choice(kButtonIds[k]); choice && !EndId(choice) && choice->IndexOfId(id) >= 0)
        i = k;
    if (i >= 0) {
      auto* button = dynamic_cast<UiControl*>(buttons_[i]);
      if (target_ && (!button || button->IsEnabled())) {
        UiMessage command;
        // A drop-down sends what it signalled with, carrying its chosen entry.
        const bool choice = Choice(kButtonIds[i]) != nullptr;
        command.type = static_cast<uint16_t>((choice ? id : commands_[i]) * 16 + 136);
        command.data = choice ? m.data : data_[i];
        command.target = target_;
        if (MessageQueue* q = UiGetMessageQueue()) q->Push(command);
      }
      return 0;
    }
  }
  return UiObject::Message(m);
}

// ---------------------------------------------------------------------------
// SprdToolBar

void SprdToolBar::SetLine(SprdToolLine* line) {
  line_ = line;
  ShowLineSwitch(false);
}

void SprdToolBar::ShowLineSwitch(bool repaint) {
  UiIcon* icon = Switch();
  if (!icon) return;
  if (!line_ || line_->PageCount() < 2 || line_->KeypadShown()) {
    SetSwitchInactive();
  } else {
    // Onwards while a page follows, back from the last one.
    icon->SetBitmap(ToolBarSwitchImage(line_->Page() + 1 < line_->PageCount() ? 0 : 1));
    icon->SetStyle(icon->style | kUiCtlEnabled);
  }
  // Shown or resized, the bar is drawn whole by whoever shows it: a repaint of the switch
  // within the frame's drawing would leave the frame drawing into the switch alone (the
  // status line below stayed unpainted).
  if (!(icon->status & kUiVisible)) return;
  if (repaint) {
    icon->RepaintNow();
  } else if (UiScreen* s = UiGetScreen()) {
    s->Invalidate(icon->realRect);
  }
}

int16_t SprdToolBar::Message(UiMessage& m) {
  if (m.type == kSwitchClick && line_) {
    if (!line_->KeypadShown()) line_->ShowPage(line_->Page() + 1);
    return 0;
  }
  const int16_t result = AppToolBar::Message(m);
  // Showing and resizing the bar turn its switch off (it has one page of its own).
  if (m.type == kUiMsgShow || m.type == kUiMsgResize) ShowLineSwitch(false);
  return result;
}
