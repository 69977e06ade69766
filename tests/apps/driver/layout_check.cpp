// The layout rules, checked on the controls as the window system holds them.
#include "apps/driver/layout_check.h"

#include <algorithm>
#include <cstdio>

#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_dialog_window.h"
#include "ui/ui_font.h"
#include "ui/ui_item_list.h"
#include "ui/ui_menu.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"
#include "ui/ui_string_field.h"
#include "ui/ui_text_holder.h"
#include "ui/ui_title_bar.h"

namespace { inline namespace TLX_UNITY_ID {

struct Control {
  const UiObject* object;
  bool label;  // a text the user reads and cannot act on
  std::string name;
};

std::string Describe(const UiObject* o) {
  const auto* holder = dynamic_cast<const UiTextHolder*>(o);
  char where[96];
  std::snprintf(where, sizeof where, "id %u (%d,%d)-(%d,%d)", o->id, o->realRect.left, o->realRect.top,
                o->realRect.right, o->realRect.bottom);
  std::string text = holder && holder->Text() ? holder->Text() : "";
  std::string shown;
  for (unsigned char c : text) shown += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  return (shown.empty() ? "" : "\"" + shown + "\" ") + where;
}

// The visible controls under o: the objects without children, title bars and menus aside.
void Collect(const UiObject* o, std::vector<Control>* out, int depth) {
  if (depth > 32) return;
  for (const UiObject* c = o->firstChild; c; c = c->next) {
    if (!(c->status & kUiVisible)) continue;
    if (dynamic_cast<const UiTitleBar*>(c) || dynamic_cast<const UiMenuBar*>(c)) continue;
    // A folded drop-down list is one control; its items show only when it opens.
    if (dynamic_cast<const UiDropDownList*>(c)) {
      out->push_back({c, false, Describe(c)});
      continue;
    }
    if (c->firstChild) {
      Collect(c, out, depth + 1);
      continue;
    }
    const auto* holder = dynamic_cast<const UiTextHolder*>(c);
    const bool label = holder && holder->Text() && *holder->Text() && !(c->status & kUiCanFocus);
    out->push_back({c, label, Describe(c)});
  }
}

bool Meet(const UiRect& a, const UiRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}}  // namespace

std::vector<std::string> LayoutFaults(const UiObject* dialog) {
  std::vector<std::string> faults;
  if (!dialog) return faults;
  std::vector<Control> controls;
  Collect(dialog, &controls, 0);
  UiScreen* s = UiGetScreen();
  for (size_t i = 0; i < controls.size(); ++i) {
    const Control& a = controls[i];
    // A label's text as far as it reaches from the label's left edge: the paper round it
    // may touch a field, the text may not.
    for (size_t j = 0; j < controls.size() && a.label && s; ++j) {
      const Control& b = controls[j];
      if (b.label || j == i) continue;
      const auto* holder = dynamic_cast<const UiTextHolder*>(a.object);
      UiRect ink = a.object->realRect;
      ink.right = static_cast<int16_t>(std::min<int>(ink.right, ink.left + s->TextWidth(holder->Text(), holder->GetFont(), -1)));
      if (Meet(ink, b.object->realRect)) faults.push_back(a.name + " meets " + b.name);
    }
    if (a.label && s && !dynamic_cast<const UiStringField*>(a.object)) {
      const auto* holder = dynamic_cast<const UiTextHolder*>(a.object);
      const int width = s->TextWidth(holder->Text(), holder->GetFont(), -1);
      if (width > a.object->realRect.Width()) faults.push_back(a.name + ": its text is " + std::to_string(width) + " wide");
    }
    if (!dialog->realRect.ContainsRect(a.object->realRect)) faults.push_back(a.name + " runs past its window");
  }
  return faults;
}

const UiObject* LayoutFront(const UiObject* frame) {
  ObjectManager* manager = UiGetObjectManager();
  if (!manager) return nullptr;
  for (const UiObject* top = manager->firstChild; top && top != frame; top = top->next)
    if (dynamic_cast<const UiDialogWindow*>(top)) return top;
  const auto* f = dynamic_cast<const AppFrame*>(frame);
  return f ? f->Active() : nullptr;
}
