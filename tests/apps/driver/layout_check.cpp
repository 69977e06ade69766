// The layout rules, checked on the controls as the window system holds them.
#include "apps/driver/layout_check.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "apps/graph/graph_trace.h"
#include "apps/spreadsheet/ui/sprd_bar_text_button.h"
#include "math2d/edit/math_edit_box.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/object_manager.h"
#include "ui/ui_dialog_window.h"
#include "ui/ui_font.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/list_box.h"
#include "ui/ui_menu.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"
#include "ui/ui_string_field.h"
#include "ui/ui_text_view.h"
#include "ui/ui_text_holder.h"
#include "ui/ui_title_bar.h"

namespace { inline namespace TLX_UNITY_ID {

// A visible object under the top, in tree order: end is one past the last of its
// descendants, so that an ancestor's span holds its descendants' indexes.
struct Shown {
  const UiObject* object;
  int index;
  int end;
  // Inside a list, whose items move past its edges and are clipped there, or inside a math
  // edit container, which moves the control sized by its expression to scroll it.
  bool scrolled;
  // An unfolded drop-down list or an open combo box, or inside one: it lies over its
  // neighbours until it folds, as an open menu does.
  bool open;
  // Looked up once, not once for every label it is compared with: the label it is (null
  // when none), and whether it is a title or menu bar.
  const UiTextHolder* label = nullptr;
  bool bar = false;
};

// A label: a text the user reads and cannot act on.
const UiTextHolder* Label(const UiObject* o) {
  const auto* holder = dynamic_cast<const UiTextHolder*>(o);
  return holder && holder->Text() && *holder->Text() && !(o->status & kUiCanFocus) && !o->firstChild ? holder
                                                                                                      : nullptr;
}

// A tree deeper than this is not walked further (a window system's trees are a few deep).
constexpr int kDepthBudget = 32;

void Collect(const UiObject* o, bool scrolled, bool open, std::vector<Shown>* out, int depth) {
  if (depth > kDepthBudget) return;
  for (const UiObject* c = o->firstChild; c; c = c->next) {
    if (!(c->status & kUiVisible) || c->clipRect.IsEmpty()) continue;
    // The graph's trace cursor is no control but a mark on the plot, as the caret is in a
    // text: it stands whole on the point the read-outs name, over their rows too.
    if (dynamic_cast<const TraceCursor*>(c)) continue;
    const size_t at = out->size();
    const auto* dropDown = dynamic_cast<const UiDropDownList*>(c);
    const auto* combo = dynamic_cast<const UiComboBox*>(c);
    const bool opened = open || (dropDown && dropDown->Unfolded()) || (combo && combo->IsOpen());
    out->push_back({c, static_cast<int>(at), 0, scrolled, opened, Label(c),
                    dynamic_cast<const UiTitleBar*>(c) || dynamic_cast<const UiMenuBar*>(c)});
    const bool scrolls = dynamic_cast<const UiItemListBase*>(c) || dynamic_cast<const MathEditWindow*>(c) ||
                         dynamic_cast<const MathEditFrame*>(c);
    Collect(c, scrolled || scrolls, opened, out, depth + 1);
    (*out)[at].end = static_cast<int>(out->size());
  }
}

// How wide an indicator control's text reaches with the indicator, broken onto the lines its
// height holds (the rest would end in the overflow mark: as wide as the control takes it);
// -1 for any other object.
int IndicatorTextExtent(const UiObject* o, const UiTextHolder* label) {
  const bool check = dynamic_cast<const UiCheckBox*>(o) != nullptr;
  if (!check && !dynamic_cast<const UiRadioButton*>(o)) return -1;
  const UiBitmap* image = check ? UiCheckBoxImage(false, true) : UiRadioImage(false, true);
  const UiFont* font = label->GetFont();
  const int room = o->realRect.Width() - image->width - 2;
  const std::vector<UiTextLine> lines = UiBreakTextLines(label->Text(), font, room);
  const int fit = std::max(1, o->realRect.Height() / std::max<int>(font ? font->height : 1, 1));
  if (static_cast<int>(lines.size()) > fit) return o->realRect.Width() + 1;
  int widest = 0;
  for (const UiTextLine& line : lines)
    widest = std::max(widest, UiMeasureText(label->Text() + line.start, font, line.bytes));
  return image->width + 2 + widest;
}

// The blank columns at the right of the glyph of the line's last character: a measured text
// ends there, its ink before them.
int TrailingBlank(const char* text, int length, const UiFont* font) {
  if (!font || length <= 0) return 0;
  int at = 0, last = 0;
  while (at < length) {
    last = at;
    at += UiCharacterBytes(text + at);
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(text + last);
  const uint16_t code = at - last == 2 ? static_cast<uint16_t>(bytes[0] << 8 | bytes[1]) : bytes[0];
  const UiFont* range = font->RangeOf(code);
  if (!range || !range->strip) return 0;
  const int column = range->GlyphColumn(code), width = range->GlyphWidth(code);
  int blank = 0;
  for (int x = column + width - 1; x >= column; --x, ++blank)
    for (int y = 0; y < range->height; ++y)
      if (range->strip[y * range->rowBytes + x / 8] & (0x80 >> (x % 8))) return blank;
  return blank;
}

// How wide a text view's text reaches, measured line by line as the view itself breaks it
// (with its margins), or a width past the view when it has more lines than it shows and no
// way to scroll to them; -1 for any other object.
int TextViewExtent(const UiObject* o) {
  const auto* view = dynamic_cast<const UiTextView*>(o);
  if (!view) return -1;
  // Reading a line may refill the view's cache of line starts; nothing the user sees changes.
  auto* lines = const_cast<UiTextView*>(view);
  const uint8_t scroll = view->GetScrollMode();
  int widest = 0, used = 0;
  for (int line = 0; line < view->LineCount(); ++line) {
    int length = 0;
    const char* text = lines->LineText(line, &length);
    if (!text || length <= 0) continue;
    used = line + 1;
    widest = std::max(widest, UiMeasureText(text, view->GetFont(), length) - TrailingBlank(text, length, view->GetFont()));
  }
  // An empty line at the end (a text ending in its line break) hides nothing.
  if (used > view->LinesPerPage() && !(scroll & (kUiScrollVertical | kUiScrollVerticalAuto)))
    return o->clientRect.Width() + 1;
  if (scroll & (kUiScrollHorizontal | kUiScrollHorizontalAuto)) return 0;
  // Two pixels of margin each side.
  return widest + 4;
}

// How wide a label's text shows: a button that fits its text, and the spreadsheet bar's
// buttons, cut a text that does not fit to whole glyphs followed by the overflow mark, so
// what they show is that cut text.
int ShownTextWidth(const UiObject* o, const UiTextHolder* label, UiScreen* s) {
  const auto* button = dynamic_cast<const UiTextButton*>(o);
  if (button && button->FitsText()) return s->TextWidth(button->ShownText().Text(), label->GetFont(), -1);
  const int whole = s->TextWidth(label->Text(), label->GetFont(), -1);
  if (!dynamic_cast<const SprdBarTextButton*>(o) || whole <= o->clientRect.Width()) return whole;
  bool cut = false;
  const int room = o->clientRect.Width() - 1;  // the button keeps a one-pixel margin
  const int kept = UiFitTextBytes(label->Text(), label->GetFont(), room, &cut);
  static const char kEllipsis[] = {static_cast<char>(kUiEllipsisCode >> 8), static_cast<char>(kUiEllipsisCode & 0xFF),
                                   '\0'};
  return 1 + UiMeasureText(label->Text(), label->GetFont(), kept) +
         (cut ? s->TextWidth(kEllipsis, label->GetFont(), -1) : 0);
}

bool Meet(const UiRect& a, const UiRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Two rectangles that share more than a border line: their common part is at least two
// pixels wide and two high.
bool Overlap(const UiRect& a, const UiRect& b) {
  const int w = std::min(a.right, b.right) - std::max(a.left, b.left) + 1;
  const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1;
  return w >= 2 && h >= 2;
}

std::string ClassName(const UiObject* o) {
  const char* mangled = typeid(*o).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && plain ? plain : mangled;
  std::free(plain);
  return name;
}

}}  // namespace

std::string LayoutDescribe(const UiObject* o) {
  if (!o) return "nothing";
  const auto* holder = dynamic_cast<const UiTextHolder*>(o);
  char where[96];
  std::snprintf(where, sizeof where, " id %u (%d,%d)-(%d,%d)", o->id, o->realRect.left, o->realRect.top,
                o->realRect.right, o->realRect.bottom);
  std::string text = holder && holder->Text() ? holder->Text() : "";
  std::string shown;
  for (unsigned char c : text) shown += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  std::string out = ClassName(o) + where + (shown.empty() ? "" : " \"" + shown + "\"");
  for (const UiObject* up = o->parent; up; up = up->parent)
    if (const auto* w = dynamic_cast<const AppWindow*>(up)) {
      out += " in window " + std::to_string(w->type);
      break;
    }
  return out;
}

std::vector<LayoutFault> LayoutFaults(const UiObject* top) {
  std::vector<LayoutFault> faults;
  if (!top || !(top->status & kUiVisible)) return faults;
  std::vector<Shown> shown;
  Collect(top, false, false, &shown, 0);
  UiScreen* s = UiGetScreen();
  const bool dialog = !dynamic_cast<const AppFrame*>(top) && !dynamic_cast<const AppWindow*>(top);

  // Pairs by a sweep over their left edges: only rectangles whose columns meet are compared.
  std::vector<const Shown*> byLeft;
  for (const Shown& e : shown) byLeft.push_back(&e);
  std::sort(byLeft.begin(), byLeft.end(),
            [](const Shown* a, const Shown* b) { return a->object->clipRect.left < b->object->clipRect.left; });
  for (size_t i = 0; i < byLeft.size(); ++i) {
    const Shown& a = *byLeft[i];
    for (size_t j = i + 1; j < byLeft.size() && byLeft[j]->object->clipRect.left <= a.object->clipRect.right; ++j) {
      const Shown& b = *byLeft[j];
      // An object holds its children; only objects side by side must keep apart.
      if ((b.index >= a.index && b.index < a.end) || (a.index >= b.index && a.index < b.end)) continue;
      if (a.open != b.open) continue;
      if (Overlap(a.object->clipRect, b.object->clipRect))
        faults.push_back({a.object, b.object, LayoutDescribe(a.object) + " overlaps " + LayoutDescribe(b.object)});
    }
  }

  for (const Shown& e : shown) {
    const UiObject* o = e.object;
    if (dialog && !e.scrolled && !top->realRect.ContainsRect(o->realRect))
      faults.push_back({o, top, LayoutDescribe(o) + " runs past its dialog " + LayoutDescribe(top)});
    const UiTextHolder* label = e.label;
    if (!label || !s) continue;
    const int width = ShownTextWidth(o, label, s);
    // A label's text as far as it reaches from the label's left edge: the paper round it may
    // touch a field, the text may not.
    UiRect ink = o->clipRect;
    ink.right = static_cast<int16_t>(std::min<int>(ink.right, o->realRect.left + width));
    for (const Shown& f : shown) {
      if (&f == &e || f.end > f.index + 1 || f.open != e.open || f.label || f.bar) continue;
      if (Meet(ink, f.object->clipRect))
        faults.push_back({o, f.object, LayoutDescribe(o) + ": its text meets " + LayoutDescribe(f.object)});
    }
    if (dynamic_cast<const UiStringField*>(o)) continue;
    if (const int extent = TextViewExtent(o); extent >= 0) {
      if (extent > o->clientRect.Width())
        faults.push_back({o, nullptr, LayoutDescribe(o) + ": its text takes " + std::to_string(extent) + " wide"});
    } else if (const int wrapped = IndicatorTextExtent(o, label); wrapped >= 0) {
      // A check box or radio button breaks its text onto the lines its height holds.
      if (wrapped > o->realRect.Width())
        faults.push_back({o, nullptr, LayoutDescribe(o) + ": its text takes " + std::to_string(wrapped) + " wide"});
    } else if (width > o->realRect.Width()) {
      faults.push_back({o, nullptr, LayoutDescribe(o) + ": its text is " + std::to_string(width) + " wide"});
    }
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
