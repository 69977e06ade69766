/*
 * Runs a panel of labelled fields inside a dialog: rows are stacked, the focus moves between
 * fields, and fields can object before the dialog closes. A FieldDialog builds its panel on
 * construction, passes added children on to it and installs its own validator as the hook of the
 * panel's. The signal of a checked closing button arrives in the panel's Message, which has that
 * hook ask the children and tells the parent only when none objects. Buttons are placed from the
 * panel's bottom edge, so the panel must have its final size first. The last two functions convert
 * a number format to an index and back.
 */
#include "ui/field_panel.h"

#include <algorithm>

#include "storage/messages.h"
#include "ui/app_frame.h"
#include "ui/field_services.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_string_field.h"

namespace {

constexpr uint16_t kValidateMessage = 53;
constexpr int16_t kShown = 134;
constexpr uint16_t kTextFieldType = 22;
constexpr uint16_t kLabelStyle = 0x6041;
constexpr uint16_t kButtonStyle = 0x8080;
constexpr int kSpacing = 4;

FieldRowLayoutFactory g_layoutFactory = nullptr;

bool IsCheckedClose(uint16_t id) { return id == 1002 || id == 1006 || id == 1020 || id == 1023; }
bool IsPlainClose(uint16_t id) {
  switch (id) {
    case 1000: case 1003: case 1004: case 1005: case 1007: case 1008: case 1021: case 1022: case 1024: case 1025:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Validation

int16_t AskField(uint16_t id, UiObject* field) {
  // An object with id 0 is never asked, which covers the labels AddRow makes; 0 as an answer means
  // no objection.
  if (!field || id == 0) return 0;
  UiMessage m;
  m.type = kValidateMessage;
  m.data = id;
  m.target = field;
  return field->Message(m);
}

int16_t ValidateOne(UiObject* field) {
  if (!field) return 0;
  const int16_t code = AskField(field->id, field);
  if (code == 0) return 0;
  UiSetFocus(field);
  if (code != kShown) FieldShowEngineError(code);
  return code;
}

// The :: selects the free function; without it the method would call itself without end.
int16_t FieldValidator::AskField(uint16_t id, UiObject* field) { return ::AskField(id, field); }

int16_t FieldValidator::ValidateField(UiObject* field) {
  if (!window || !field || field->id == 0) return 0;
  // The hook goes first and its objection wins; the field is asked through this validator only
  // when the hook answered 0.
  int16_t code = hook ? hook->AskField(field->id, field) : 0;
  if (code == 0) code = AskField(field->id, field);
  if (code == 0) return 0;
  if (!(field->status & kUiFocusChain)) UiSetFocus(field);
  if (code != kShown) FieldShowEngineError(code);
  return code;
}

int16_t FieldValidator::ValidateAll() {
  if (!window) return 0;
  // Stops at the first objection in child order, so at most one error comes up per pass. Only
  // direct children are asked.
  for (UiObject* c = window->firstChild; c; c = c->next)
    if (const int16_t code = ValidateField(c)) return code;
  return 0;
}

// ---------------------------------------------------------------------------
// Row layout

void FieldRowLayout::AddRow(UiObject* label, UiObject* field, int flags) {
  std::vector<Cell> row;
  if (label) row.push_back({label, (flags & 1) ? kCellFlag : 0});
  if (field) row.push_back({field, (flags & 2) ? kCellFlag : 0});
  rows_.push_back(std::move(row));
}

void FieldRowLayout::Layout(const UiRect& frame) {
  int y = frame.top + kSpacing;
  for (const auto& row : rows_) {
    int x = frame.left + kSpacing, height = 0;
    for (const Cell& cell : row) {
      UiObject* o = cell.object;
      const UiRect r = o->realRect;
      o->Resize(UiRect::Of(x, y, x + r.right - r.left, y + r.bottom - r.top));
      // Rects include their right and bottom edges, hence the + 1: an object 40 wide at x = 4 ends
      // at 43, and the next starts at 4 + 39 + 1 + 4 = 48.
      x += r.right - r.left + 1 + kSpacing;
      height = std::max(height, r.bottom - r.top + 1);
    }
    y += height + kSpacing;
  }
}

FieldRowLayoutFactory FieldSetRowLayoutFactory(FieldRowLayoutFactory factory) {
  const FieldRowLayoutFactory previous = g_layoutFactory;
  g_layoutFactory = factory;
  return previous;
}

// ---------------------------------------------------------------------------
// FieldPanel

FieldPanel::FieldPanel(const UiRect& rect, uint16_t styleBits)
    : UiWindow(rect, styleBits),
      validator_(this),
      rows_(g_layoutFactory ? g_layoutFactory() : new FieldRowLayout) {
  type = kType;
}

FieldPanel::~FieldPanel() { rows_->Clear(); }

void FieldPanel::AddRow(const char* label, UiObject* field, int flags) {
  if (!label && !field) return;
  UiObject* labelObject = nullptr;
  if (label) {
    labelObject = new UiTextButton(0, 0, label, 0, kLabelStyle);
    UiObject::AddToEnd(labelObject, false);
  }
  if (field) {
    if (field->id == 0) field->id = ++nextId_;
    UiObject::AddToEnd(field, false);
  }
  rows_->AddRow(labelObject, field, flags);
}

void FieldPanel::AddRowById(int labelMessage, UiObject* field, int flags) {
  AddRow(labelMessage ? MsgGetText(labelMessage) : nullptr, field, flags);
}

void FieldPanel::AddButton(int left, int width, int message, uint16_t buttonId) {
  const UiRect r = UiRect::Of(left, clientRect.bottom - 14, left + width - 1, clientRect.bottom - 2);
  UiObject::Add(new UiPrompt(r, MsgGetText(message), buttonId, kButtonStyle), false);
}

void FieldPanel::AddOkCancel() {
  // With a client area from 0 to 199, left is (200 - 84) / 2 = 58, and the buttons cover 58 to 97
  // and 103 to 142. Id 1002 validates before closing, 1003 closes without asking the fields.
  const int left = clientRect.left + (clientRect.right - clientRect.left + 1 - 84) / 2;
  AddButton(left, 40, 93, 1002);
  AddButton(left + 45, 40, 94, 1003);
}

void FieldPanel::AddOkCancelDefault() {
  const int left = clientRect.left + (clientRect.right - clientRect.left + 1 - 135) / 2;
  AddButton(left, 40, 93, 1002);
  AddButton(left + 44, 40, 94, 1003);
  AddButton(left + 88, 46, 2109, 1034);
}

UiRect FieldPanel::FieldExtent(const UiObject* field) const {
  UiRect r = field->realRect;
  if (field->type == 164) r.bottom = UiClamp16(r.top + UiFontHeight(7) + 2);
  return r;
}

UiRect FieldPanel::ContentExtent() const {
  // Starts as a single point at the panel's corner, not as its full rect, so that FitToContent can
  // shrink the panel; without children it stays that point.
  UiRect r = UiRect::Of(realRect.left, realRect.top, realRect.left, realRect.top);
  for (UiObject* c = firstChild; c; c = c->next) {
    const UiRect e = FieldExtent(c);
    r.left = std::min(r.left, e.left);
    r.top = std::min(r.top, e.top);
    r.right = std::max(r.right, e.right);
    r.bottom = std::max(r.bottom, e.bottom);
  }
  return r;
}

void FieldPanel::FitToContent(bool roomForButtons) {
  UiRect content = ContentExtent();
  content.Inflate(5);
  UiRect r = realRect;
  const int width = std::max(88, content.right - content.left + 1);
  // The width only shrinks, and not below 88, while the bottom follows the content both ways.
  // Content from 0 to 120 in a panel from 0 to 199 is inflated to -5 to 125, 131 wide, so right
  // becomes 130.
  if (width < r.right - r.left + 1) r.right = UiClamp16(r.left + width - 1);
  r.bottom = UiClamp16(content.bottom + (roomForButtons ? 20 : 0));
  const UiRect old = realRect;
  Resize(r);
  if (parent) {
    UiRect p = parent->realRect;
    p.right = UiClamp16(p.right + (r.right - old.right));
    p.bottom = UiClamp16(p.bottom + (r.bottom - old.bottom));
    parent->Resize(p);
  }
}

void FieldPanel::KeepInArea(const UiRect& area) {
  if (!parent) return;
  UiRect r = parent->realRect;
  r.CenterOn(area.Center(), 3);
  int dx = 0;
  if (r.right > area.right) dx = area.right - r.right;
  if (r.left < area.left) dx = area.left - r.left;
  // A shift that would push the left edge out is dropped: in an area from 0 to 319, a window from
  // 5 to 330 would need -11, which puts its left at -6, so it stays.
  if (r.left + dx < area.left) dx = 0;
  r.Offset(dx, 0);
  if (r.top < area.top) r.Offset(0, area.top - r.top);
  // Checked last, so a window taller than the area ends flush with the bottom and loses its top.
  if (r.bottom > area.bottom) r.Offset(0, area.bottom - r.bottom);
  parent->Resize(r);
}

void FieldPanel::Layout() { rows_->Layout(realRect); }
void FieldPanel::LayoutWithButtons() {
  Layout();
  AddOkCancel();
  KeepInArea(AppUpperPaneRect());
}
void FieldPanel::LayoutFitWithButtons() {
  Layout();
  FitToContent(true);
  AddOkCancel();
  KeepInArea(AppUpperPaneRect());
}
void FieldPanel::FitToUpperPane() { KeepInArea(AppUpperPaneRect()); }

void FieldPanel::FocusOrPanel(UiObject* object) { UiSetFocus(object ? object : this); }

int16_t FieldPanel::Message(UiMessage& m) {
  ObjectManager* manager = UiGetObjectManager();
  if (m.type == kUiMsgShow) {
    if (UiObject* first = NearestTopBelow(realRect.top - 1)) UiSetFocus(first);
    return UiWindow::Message(m);
  }
  if (m.type == kUiMsgClose) return parent ? parent->Message(m) : 0;
  if (m.type == kUiMsgCommand) {
    const uint16_t code = m.data;
    UiObject* current = manager ? manager->CurrentInputTarget() : nullptr;
    if (code == 9) {
      // The focus may sit on a part of a field (a drop-down's item lies below the folded
      // list): the next field is found from the panel's child that holds it.
      UiObject* field = current;
      while (field && field->parent && field->parent != this) field = field->parent;
      const bool inside = field && field != this && field->parent == this;
      // With no field further down, the panel itself takes the focus; the next code 9 then finds
      // no enclosing child and starts again from the top.
      FocusOrPanel(NearestTopBelow(inside ? field->realRect.top : realRect.top - 1));
      return 0;
    }
    if (code == 604 || code == 607) {
      if (UiObject* top = NearestTopBelow(realRect.top - 1)) UiSetFocus(top);
    } else if (code == 605 || code == 606) {
      if (UiObject* bottom = NearestTopAbove(realRect.bottom + 1)) UiSetFocus(bottom);
    }
    return UiWindow::Message(m);
  }
  if (m.type >= kUiMsgSignalBase) {
    const uint16_t sender = static_cast<uint16_t>((m.type - kUiMsgSignalBase) / 16);
    const int signal = (m.type - kUiMsgSignalBase) % 16;
    if (signal == 8 && IsCheckedClose(sender)) {
      // ValidateAll has already moved the focus to the objecting field, so not telling the parent
      // is all that is left to do. Without a hook the press is swallowed as well.
      if (!validator_.hook || validator_.hook->ValidateAll() != 0) return 0;
      return parent ? parent->Message(m) : 0;
    }
    if (signal == 8 && IsPlainClose(sender)) return parent ? parent->Message(m) : 0;
    // Signals 11 and 12 move the focus up and down without validating, 13 moves on only once the
    // field raises no objection. Other signals from these fields end here too.
    if (m.source && m.source->type == kTextFieldType && m.source->parent == this) {
      UiObject* field = m.source;
      if (signal == 11) {
        if (UiObject* above = NearestTopAbove(field->realRect.top)) UiSetFocus(above);
      } else if (signal == 12) {
        if (UiObject* below = NearestBottomBelow(field->realRect.bottom)) UiSetFocus(below);
      } else if (signal == 13) {
        if (validator_.ValidateField(field) == 0) FocusOrPanel(NearestTopBelow(field->realRect.top));
      }
      return 0;
    }
  }
  return UiWindow::Message(m);
}

// ---------------------------------------------------------------------------
// FieldDialog

FieldDialog::FieldDialog(const UiRect& rect, const char* title, int keyboardMode)
    : Dialog(rect, title, nullptr, 2, keyboardMode) {
  CreatePanel();
}

FieldDialog::FieldDialog(const char* title, int keyboardMode) : Dialog(title, nullptr, 2, keyboardMode) {
  CreatePanel();
}

FieldDialog::FieldDialog(int sizeClass, int position, const char* title, int keyboardMode)
    : Dialog(sizeClass, position, title, nullptr, 2, keyboardMode) {
  CreatePanel();
}

void FieldDialog::CreatePanel() {
  if (panel_) {
    panel_->Resize(clientRect);
  } else {
    panel_ = new FieldPanel(clientRect, 1);
  }
  panel_->Validator().hook = &validator_;
  validator_.window = panel_;
  AddDecoration(panel_, true);
}

void FieldDialog::Add(UiObject* child, bool redraw) {
  // Until the panel exists, and for the panel itself, the child goes to the dialog; otherwise
  // adding the panel would make it its own child.
  if (panel_ && child != panel_) {
    panel_->UiObject::Add(child, redraw);
    return;
  }
  AddDecoration(child, redraw);
}

void FieldDialog::AddToEnd(UiObject* child, bool redraw) {
  if (panel_ && child != panel_) {
    panel_->AddToEnd(child, redraw);
    return;
  }
  UiObject::AddToEnd(child, redraw);
}

// ---------------------------------------------------------------------------
// Number formats

int NumFormatToIndex(int kind, int digits) {
  // Indexes 1 and 2 are kind 0, 3 to 12 kind 1, 13 to 22 kind 2, and 0 any other kind. Kind 1 with
  // 2 digits gives 5. Digits must stay within 0 to 9 there: kind 1 with 10 would give 13, which
  // reads back as kind 2 with 0.
  switch (kind) {
    case 0: return digits == 1 ? 1 : 2;
    case 1: return digits + 3;
    case 2: return digits + 13;
    default: return 0;
  }
}

// Answers true only for an index outside 1 to 22, with the outputs still set: 17 gives kind 2, 4
// digits and false; 23 gives kind 2, 10 digits and true.
bool NumFormatFromIndex(int index, int* kind, int* digits) {
  if (index <= 0) {
    *kind = 3;
    *digits = 1;
    return true;
  }
  if (index <= 2) {
    *kind = 0;
    *digits = index;
    return false;
  }
  if (index <= 12) {
    *kind = 1;
    *digits = index - 3;
    return false;
  }
  *kind = 2;
  *digits = index - 13;
  return index >= 23;
}
