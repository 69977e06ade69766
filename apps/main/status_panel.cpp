// The status-bar panel, its tappable fields, and the bars of Main and the sequence windows.
#include "apps/main/status_panel.h"

#include <algorithm>

#include "cas/core/cas_settings.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/line_cut.h"
#include "ui/object_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

constexpr uint16_t kAlignLeft = 0x0040;
constexpr uint16_t kAlignRight = 0x0020;
constexpr uint16_t kSignalClick = 8;

constexpr int kMsgDeg = 67, kMsgRad = 68, kMsgGra = 1526;
constexpr int kMsgStandard = 69, kMsgDecimal = 70;
constexpr int kMsgAlg = 73, kMsgAssist = 74;
constexpr int kMsgCplx = 75, kMsgReal = 76;
constexpr int kMsgAssistantTitle = 234, kMsgAreYouSure = 161;
constexpr int kAssistFlag = 5;

const char* Text(int number) {
  const char* t = MsgGetText(number);
  return t ? t : "";
}

const char* AngleText(int unit) { return Text(unit == 0 ? kMsgDeg : unit == 2 ? kMsgGra : kMsgRad); }

// Fields 5, 4 and 3 as both bars show them (no assistant rule).
void SetCommonFields(UiStatusLine* bar) {
  bar->SetItemText(kStatusFieldAngle, AngleText(CasGetAngleUnit()));
  bar->SetItemText(kStatusFieldComplex, Text(CasGetComplexFormat() == 1 ? kMsgReal : kMsgCplx));
  bar->SetItemText(kStatusFieldDisplay, Text(CasGetDecimalMode() != 0 ? kMsgDecimal : kMsgStandard));
}

// The taps both bars share: display, complex results and angle unit. False for other
// messages.
bool ChangeCommonMode(uint16_t type) {
  if (type == StatusFieldTap(kStatusFieldDisplay)) {
    const int mode = CasGetDecimalMode();
    if (mode == 0 || mode == 1) CasSetDecimalMode(1 - mode);
    return true;
  }
  if (type == StatusFieldTap(kStatusFieldComplex)) {
    CasSetComplexFormat(StatusNextComplexFormat(CasGetComplexFormat()));
    return true;
  }
  if (type == StatusFieldTap(kStatusFieldAngle)) {
    CasSetAngleUnit(StatusNextAngleUnit(CasGetAngleUnit()));
    // The angle-valued system variables follow the unit.
    CasConvertAngleVariables();
    return true;
  }
  return false;
}

}  // namespace

int StatusNextAngleUnit(int unit) {
  switch (unit) {
    case 0: return 2;
    case 1: return 0;
    case 2: return 1;
    default: return unit;
  }
}

int StatusNextComplexFormat(int format) { return format == 1 ? 2 : format == 2 ? 1 : format; }

void StatusPostModesNotice() { PostSystemCommand(kNoticeModesChanged); }

void StatusInvalidateAndPostRedraw(UiObject* bar) {
  if (UiScreen* s = UiGetScreen()) s->Invalidate(bar->realRect);
  UiPostRedraw(bar);
}

// --- StatusField -------------------------------------------------------------

StatusField::StatusField(const UiRect& rect, const char* text, uint16_t fieldId)
    : UiTextButton(rect, text, fieldId, kStyle) {
  // Not an enabled control, yet it takes the pen, and its click is a signal to the bar.
  status |= kUiPenInput;
  signalMask |= static_cast<uint16_t>(1u << kSignalClick);
  // A text longer than the field (the graph's pointer coordinates) ends in the overflow mark.
  SetFitText(true);
}

UiRect StatusField::TextRect() const {
  if (!Text() || !*Text()) return UiRect::Of(0, 0, -1, -1);
  const MbString shown = ShownText();
  const char* text = shown.Text();
  UiScreen* s = UiGetScreen();
  const int w = s ? s->TextWidth(text, GetFont(), -1) : 0;
  const int h = s ? s->TextHeight(text, GetFont()) : UiFontHeight(6);
  const UiRect& c = clientRect;
  int x = c.left + (c.Width() - w) / 2;
  if (style & kAlignLeft) {
    x = c.left + 1;
    // The separator stands at the field's left edge: a first glyph inked in its first column
    // ("x", "A") moves one column right where the field has room, so that a blank column parts
    // it from the line.
    if (UiRect ink; x + w <= c.right && UiTextInkBox(text, GetFont(), &ink) && ink.left == 0) ++x;
  } else if (style & kAlignRight) {
    x = c.right - w;
  }
  const int y = c.top + (c.Height() - h) / 2;
  return UiRect::Of(x, y, x + w - 1, y + h - 1);
}

void StatusField::SetPressed(bool on) {
  if (IsPressed() == on) return;
  style = on ? (style | kPressed) : (style & static_cast<uint16_t>(~kPressed));
  RepaintNow();
}

int16_t StatusField::Message(UiMessage& m) {
  ObjectManager* manager = UiGetObjectManager();
  switch (m.type) {
    case kUiMsgPenDown: {
      const UiPoint p = m.Point();
      const UiRect r = TextRect();
      if (r.right >= r.left && r.ContainsPoint(p.x, p.y)) {
        SetPressed(true);
        if (manager && !(status & kUiInputOwner)) manager->PushInputOwner(this);
      }
      return 0;
    }
    case kUiMsgPenMove:
      if (status & kUiInputOwner) {
        const UiPoint p = m.Point();
        SetPressed(realRect.ContainsPoint(p.x, p.y));
      }
      return 0;
    case kUiMsgPenUp:
      if (status & kUiInputOwner) {
        if (manager) manager->PopInputOwner(this);
        // The release is the pen's last position: let go outside, it is no tap.
        const UiPoint p = m.Point();
        if (!realRect.ContainsPoint(p.x, p.y)) SetPressed(false);
      }
      if (IsPressed()) {
        SetPressed(false);
        CheckSendSignal(kSignalClick);
      }
      return 0;
    case kUiMsgPenLeave:
      SetPressed(false);
      return 0;
    case kUiMsgPenEnter: return 0;
    default: return UiTextButton::Message(m);
  }
}

void StatusField::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  const bool pressed = IsPressed();
  const uint8_t paper = pressed ? colours[2] : colours[0];
  const uint8_t ink = pressed ? colours[0] : colours[2];
  s->BeginDraw(this);
  s->Rectangle(this, realRect, Brush{paper, paper, Brush::kFill}, 0, kUiReplace);
  if (Text() && *Text()) {
    const MbString shown = ShownText();
    const char* text = shown.Text();
    const UiRect r = TextRect();
    const UiRect savedClip = clipRect;
    clipRect.IntersectWith(clientRect);
    s->DrawText(this, UiPoint{UiClamp16(r.left), UiClamp16(r.top)}, text, UiTextColours{ink, paper, UiTextColours::kPaper},
                GetFont(), -1);
    // The separator from the field before, in the field's own ink, a blank column left of the
    // text's ink.
    UiRect ink;
    const int line = UiTextInkBox(text, GetFont(), &ink) ? std::min<int>(r.left + ink.left - 2, r.left - 1) : r.left - 1;
    s->Line(this, line, r.top, line, r.bottom, Brush{colours[2], colours[2], 0}, 1, kUiReplace);
    clipRect = savedClip;
  }
  s->EndDraw();
}

// --- LabeledFieldPanel -------------------------------------------------------

LabeledFieldPanel::LabeledFieldPanel() = default;

StatusField* LabeledFieldPanel::AddField(int width, uint16_t fieldId, const char* text) {
  int left = realRect.left;
  bool any = false;
  for (UiObject* c = firstChild; c; c = c->next) {
    if (!any || c->realRect.right + 3 > left) left = c->realRect.right + 3;
    any = true;
  }
  auto* field = new StatusField(UiRect::Of(left, realRect.top + 1, left + width - 1, realRect.bottom), text, fieldId);
  field->SetFont(Font());
  AddToEnd(field, true);
  SetLastItem(field);
  return field;
}

void LabeledFieldPanel::DestroyFields() {
  SetLastItem(nullptr);
  for (UiObject* c = firstChild; c;) {
    UiObject* next = c->next;
    if (c->type == 17) DestroyChild(c, false);
    c = next;
  }
}

StatusField* LabeledFieldPanel::Field(uint16_t fieldId) const {
  return static_cast<StatusField*>(FindItem(fieldId));
}

// --- MainStatusBar -----------------------------------------------------------

MainStatusBar::MainStatusBar() {
  if (!CasGetSymbolicBlock()) AddField(33, kStatusFieldMode, "");
  AddField(48, kStatusFieldDisplay, "");
  AddField(24, kStatusFieldComplex, "");
  AddField(22, kStatusFieldAngle, "");
}

void MainStatusBar::Refresh() {
  // Every text first, then the fields fitted once: fitted after each text, the longer mode
  // text ("Assist") met the display text it empties still there, and the line drew its last
  // field cut until the next text made room. The callers redraw the bar.
  const auto set = [this](uint16_t id, const char* text) {
    if (StatusField* f = Field(id)) f->SetText(text);
  };
  set(kStatusFieldAngle, AngleText(CasGetAngleUnit()));
  set(kStatusFieldComplex, Text(CasGetComplexFormat() == 1 ? kMsgReal : kMsgCplx));
  const bool algebra = CasGetSymbolicBlock() || CasIsAlgMode();
  if (!CasGetSymbolicBlock()) set(kStatusFieldMode, Text(algebra ? kMsgAlg : kMsgAssist));
  if (algebra) {
    set(kStatusFieldDisplay, Text(CasGetDecimalMode() != 0 ? kMsgDecimal : kMsgStandard));
  } else {
    // Assistant mode shows exact results only.
    set(kStatusFieldDisplay, "");
    CasSetDecimalMode(0);
  }
  FitItems();
}

void MainStatusBar::AfterChange() {
  StatusPostModesNotice();
  Refresh();
  StatusInvalidateAndPostRedraw(this);
}

int16_t MainStatusBar::HandleMessage(UiMessage& m) {
  if (m.type == StatusFieldTap(kStatusFieldMode)) {
    if (lock_) return 0;
    if (CasIsAlgMode()) {
      SysMessageBox box;
      box.title = Text(kMsgAssistantTitle);
      box.text = Text(kMsgAreYouSure);
      box.style = kSysBoxStyleWarning;
      if (SysShowMessageBox(box) == kSysBoxYes) StupSetFlag(kAssistFlag, 1);
    } else {
      StupSetFlag(kAssistFlag, 0);
    }
    AfterChange();
    return 0;
  }
  if (ChangeCommonMode(m.type)) {
    AfterChange();
    return 0;
  }
  return LabeledFieldPanel::HandleMessage(m);
}

// --- SeqStatusBar ------------------------------------------------------------

SeqStatusBar::SeqStatusBar() {
  AddField(48, kStatusFieldDisplay, "");
  AddField(24, kStatusFieldComplex, "");
  AddField(22, kStatusFieldAngle, "");
}

void SeqStatusBar::Refresh() {
  SetCommonFields(this);
  RepaintNow();
}

int16_t SeqStatusBar::HandleMessage(UiMessage& m) {
  if (!ChangeCommonMode(m.type)) return LabeledFieldPanel::HandleMessage(m);
  StatusPostModesNotice();
  Refresh();
  StatusInvalidateAndPostRedraw(this);
  return 0;
}
