// The entry line, the result box and the result line of a column of
// calculations. Evaluation goes through the engine's services: the entry
// evaluation of the field services and the two-dimensional table.
#include "math2d/edit/math_entry_box.h"

#include <algorithm>
#include <string>

#include "math2d/edit/math_engine_services.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/field_services.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_message_window.h"

namespace {

constexpr uint16_t kMsgResized = 3848;
constexpr int kLimit = 15360;
constexpr int kSelectionFont = 25;
constexpr int kTitleWarning = 450;
constexpr int kTextMoreSolutions = 1571;
constexpr uint16_t kWarningStyle = 34;
constexpr int kCodeNothingToShow = 134;
constexpr int kStupFlagDecimal = 4;

// The result arrow, 6 x 13, one row per byte, the leftmost pixel in bit 7.
constexpr uint8_t kResultArrowPixels[13] = {0x00, 0x00, 0x00, 0x40, 0x60, 0x70, 0xF8,
                                            0x70, 0x60, 0x40, 0x00, 0x00, 0x00};

// Built on the first call and kept for the rest of the program. The bitmap borrows the pixel
// array, which has static storage and so outlasts it.
const UiBitmap* ResultArrowBitmap() {
  static const UiBitmap* bitmap = [] {
    auto* b = new UiBitmap();
    b->Borrow(kResultArrowPixels, 6, 13);
    return b;
  }();
  return bitmap;
}

// The decimal setting switched for one evaluation and put back whatever
// happens.
class DecimalModeSwitch {
 public:
  // Switches just when the line's own choice differs from the setting. With evalMode 1 and setting
  // 1 it applies 0 and the destructor puts 1 back; with evalMode 1 and setting 0 nothing is
  // touched at either end.
  DecimalModeSwitch(uint8_t evalMode, int setting) {
    if (evalMode == 1 && setting == 1) Switch(0);
    if (evalMode == 2 && setting == 0) Switch(1);
  }
  ~DecimalModeSwitch() {
    if (switched_) Apply(restore_);
  }
  DecimalModeSwitch(const DecimalModeSwitch&) = delete;
  DecimalModeSwitch& operator=(const DecimalModeSwitch&) = delete;

 private:
  void Switch(int to) {
    switched_ = true;
    restore_ = 1 - to;
    Apply(to);
  }
  // The engine's mode and the setup flag are written together so that the two agree during the
  // evaluation and after it.
  static void Apply(int mode) {
    MathEngine().CasSetDecimalMode(mode);
    StupSetFlag(kStupFlagDecimal, static_cast<uint8_t>(mode));
  }
  bool switched_ = false;
  int restore_ = 0;
};

class BusyScope {
 public:
  // Nested scopes each begin busy, but just the one that found the flag at 0 ends it, so an inner
  // scope cannot end the busy state of an outer one.
  BusyScope() : started_(SysBusyFlag() == 0) { SysBeginBusy(); }
  ~BusyScope() {
    if (started_) SysEndBusy();
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool started_;
};

}  // namespace

// --- MathEntryBox ---------------------------------------------------------------------------------------

MathEntryBox::MathEntryBox(const UiRect& bounds, int alignment, int16_t boxId, uint16_t styleBits, bool readOnly,
                           int16_t maxNodes, int16_t maxItems)
    : MathEditBox(bounds, alignment, boxId, styleBits, readOnly, 0, maxNodes, maxItems) {
  if (control) {
    if (readOnly)
      control->state = static_cast<uint8_t>(control->state & ~MathEditControl::kEchoAnswer);
    else
      control->state |= MathEditControl::kEchoAnswer;
  }
}

void MathEntryBox::CopyFrom(MathEditControl* other) {
  MathEditBox::CopyFrom(other);
  if (!control) return;
  control->id = static_cast<uint16_t>(kCopyId);
  control->SetSelectionFont(UiGetFont(kSelectionFont));
}

// The caller owns the copy. It is built as editable with the large limits, whatever limits this
// box was made with.
MathEntryBox* MathEntryBox::Clone() {
  auto* copy = new MathEntryBox(realRect, Alignment(), static_cast<int16_t>(id), style, false, kLimit, kLimit);
  copy->evalMode = evalMode;
  copy->CopyFrom(control);
  if (!copy->control || !copy->control->HasContent()) {
    delete copy;
    return nullptr;
  }
  return copy;
}

void MathEntryBox::ResetMode() {
  if (evalMode == 1 || evalMode == 2) evalMode = 0;
}

void MathEntryBox::ToggleMode() {
  if (evalMode > 2) return;
  const int setting = MathEngine().CasGetDecimalMode() == 1 ? 1 : 0;
  // Works out what the line does now, flips it, and stores 0 when the flipped choice equals the
  // setting. With setting 1, evalMode 0 counts as decimal and becomes 1; the next toggle gives 1
  // again, which is the setting, so evalMode returns to 0.
  const int effective = evalMode == 0 ? setting : (evalMode == 2 ? 1 : 0);
  const int next = 1 - effective;
  evalMode = static_cast<uint8_t>(next == setting ? 0 : (next == 1 ? 2 : 1));
}

// A true return does not by itself mean success: for some engine codes the result holds the error
// text. The result is emptied at the start, so an early false leaves no old text in it, and a null
// result is allowed.
bool MathEntryBox::Evaluate(MbString* result, bool markSelection) {
  StupFlagsGuard flags;
  MbString ignored;
  MbString& out = result ? *result : ignored;
  out = MbString();
  if (!control || !control->IsEditable()) return false;
  MbString text;
  control->GetText(&text, markSelection);
  if (text.IsEmpty()) return false;

  const MathEngineServices& engine = MathEngine();
  BusyScope busy;
  int code = 0;
  int errorPosition = 0;
  MbString shown;
  {
    // The inner block ends before any message is shown, so the decimal setting is already back
    // when the user sees a box.
    DecimalModeSwitch decimal(evalMode, engine.CasGetDecimalMode() == 1 ? 1 : 0);
    // Cleared here so that the test after the evaluation reports on this line alone.
    engine.CasSetMoreSolutionsFlag(0);
    engine.CasSetWorkVar(1);
    code = FieldEvalEntryText(text.Text(), &errorPosition, &shown);
    if (code == 0) {
      StupSetFlag(1, 1);
      StupSetFlag(0, 0);
      out = shown;
    }
  }

  if (code == 0 && !out.IsEmpty()) {
    engine.CasStoreAnswerText(out.Text());
    if (engine.CasMoreSolutionsFlag())
      ShowStyledBox(MsgGetText(kTitleWarning), MsgGetText(kTextMoreSolutions), kWarningStyle);
    // One byte more than the work area size, 15361 in all, so the last byte can be forced to a
    // terminator even when the engine fills the whole area.
    std::string work(kMathWorkTextSize + 1, '\0');
    if (engine.CasTakeWorkText(work.data())) {
      work.back() = '\0';
      ShowStyledBox(MsgGetText(kTitleWarning), work.c_str(), kWarningStyle);
    }
    engine.CasSetWorkVar(0);
    return true;
  }

  engine.CasSetWorkVar(0);
  out = MbString();
  // Code 0 arrives here when the evaluation succeeded with an empty text; like code 134 it ends
  // without an error message or a change of focus.
  if (code == kCodeNothingToShow || code == 0) return false;
  FieldShowEngineError(code);
  UiSetFocus(control);
  // A positive offset puts the caret at the error. Otherwise the caret stays where it is, and its
  // position is just announced again.
  if (errorPosition > 0)
    control->SetCursorAtTextOffset(errorPosition, true);
  else if (control->cursorShown)
    control->NotifyCursorMoved(0);
  if (code == 4 || code == 15 || code == 17) {
    char buffer[96] = {};
    engine.CasErrorText(buffer, static_cast<int>(sizeof buffer), code);
    buffer[sizeof buffer - 1] = '\0';
    out = buffer;
    return true;
  }
  return false;
}

// Switches are undone in the reverse order of setting, and the main entry flag gets its earlier
// value back instead of false, so a caller that had already set it keeps it.
bool MathEntryBox::EvaluateAssisted(MbString* result, bool markSelection) {
  const MathEngineServices& engine = MathEngine();
  engine.CasAssistSwitchOn();
  const bool wasMainEntry = engine.CasGetMainEntryFlag && engine.CasGetMainEntryFlag();
  if (engine.CasSetMainEntryFlag) engine.CasSetMainEntryFlag(true);
  const bool answer = Evaluate(result, markSelection);
  if (engine.CasSetMainEntryFlag) engine.CasSetMainEntryFlag(wasMainEntry);
  engine.CasAssistSwitchOff();
  return answer;
}

// --- MathResultBox --------------------------------------------------------------------------------------

MathResultBox::MathResultBox(const UiRect& bounds, int16_t boxId, uint16_t styleBits, bool multiLine)
    : MathEditBox(bounds, 0, boxId, styleBits, false, multiLine ? 1 : 0, kLimit, kLimit) {
  type = kType;
  if (control) {
    control->SetEditableDisplay(false);
    control->state |= MathEditControl::kKeepTextFonts;
  }
}

void MathResultBox::CopyFrom(MathEditControl* other) {
  MathEditBox::CopyFrom(other);
  if (!control) return;
  control->id = static_cast<uint16_t>(kCopyId);
  control->ApplyDisplayMode();
}

MathResultBox* MathResultBox::Clone() {
  const bool multiLine = control && control->IsMultiLine();
  auto* copy = new MathResultBox(realRect, static_cast<int16_t>(id), style, multiLine);
  copy->CopyFrom(control);
  if (!copy->control || !copy->control->HasContent()) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// Moves the box's edges by the differences between control and client area, which keeps the
// frame's margins. With a client area from 10 to 30 and a control from 10 to 42, the top stays and
// the bottom moves down by 12.
void MathResultBox::FitToControl() {
  if (!control) return;
  const UiRect oldRect = realRect;
  bool changed = false;
  const int dTop = control->realRect.top - clientRect.top;
  const int dBottom = control->realRect.bottom - clientRect.bottom;
  if (dTop != 0 || dBottom != 0) {
    UiRect r = realRect;
    r.top = static_cast<int16_t>(r.top + dTop);
    r.bottom = static_cast<int16_t>(r.bottom + dBottom);
    UiObject::Resize(r);
    changed = true;
    // In a MathResultLine this message leads to Relayout, which calls FitToControl again; that
    // inner call has nothing to resize once the client area matches the control.
    if (parent) {
      UiMessage m;
      m.type = kMsgResized;
      m.target = parent;
      m.source = control;
      parent->Message(m);
    }
  }
  if (control->realRect.right < clientRect.right && control->realRect.left < clientRect.left) {
    // The shift is limited by both the blank room on the right and the hidden part on the left.
    // With a client area from 0 to 100 and a control from -30 to 80 it is 20, which leaves 10
    // still hidden.
    const int dx = std::min(clientRect.right - control->realRect.right, clientRect.left - control->realRect.left);
    MoveControl(dx);
    changed = true;
  }
  if (changed && (status & kUiVisible)) {
    // Both rectangles are invalidated, so a box that shrank leaves no remains of its old area.
    InvalidateScreenRect(oldRect);
    InvalidateScreenRect(realRect);
    RedrawFrame();
  }
}

// --- MathResultLine -------------------------------------------------------------------------------------

MathResultLine::MathResultLine(const UiRect& bounds, int16_t lineId, uint16_t styleBits)
    : MathEditFrame(bounds, styleBits) {
  type = kType;
  auto* icon = new UiIcon(UiRect::Of(bounds.left, bounds.top - 1, bounds.left + 5, bounds.top + 12),
                          ResultArrowBitmap(), static_cast<uint16_t>(kIconId), 0xA000, 12, false);
  icon->status &= static_cast<uint16_t>(~0x40);
  Add(icon, false);
  UiRect rest = bounds;
  // The icon ends at left + 5, so the box starts one pixel further on.
  rest.left = static_cast<int16_t>(bounds.left + kIconWidth);
  box = new MathResultBox(rest, lineId, styleBits);
  Add(box, false);
  UiObject* made = MathEngine().MakeMathResultControl(bounds, lineId);
  // The cast gives null both for no control and for one of another class; deleting made covers
  // either case.
  auto* resultControl = dynamic_cast<MathEditControl*>(made);
  if (!resultControl) {
    delete made;
    // Without the engine the line still shows results, in a plain control
    // carrying the result control's type.
    resultControl = new MathEditControl(bounds, true, lineId, false, 0, -1, -1);
    resultControl->type = 89;
  }
  // The MathResultBox constructor made these settings on the control it created itself, so they
  // are repeated for the one that replaces it.
  resultControl->SetEditableDisplay(false);
  resultControl->state |= MathEditControl::kKeepTextFonts;
  box->SetControl(resultControl);
  box->FitToControl();
}

// The line adjusts itself first, then passes the message up as its own, with target and source
// rewritten, so the parent meets a line that already has its new height.
int16_t MathResultLine::Message(UiMessage& m) {
  if (m.type == kMsgResized) {
    Relayout();
    if (parent) {
      UiMessage up = m;
      up.target = parent;
      up.source = this;
      return parent->Message(up);
    }
    return 0;
  }
  return MathEditFrame::Message(m);
}

void MathResultLine::Relayout() {
  if (!box) return;
  box->FitToControl();
  const int boxBottom = box->realRect.bottom;
  if (boxBottom != realRect.bottom || box->realRect.top != realRect.top) {
    // The line keeps its top and takes over the box's height. The base class Resize is called by
    // name because the override would resize the box in turn.
    UiRect r = realRect;
    r.bottom = static_cast<int16_t>(r.top + (box->realRect.bottom - box->realRect.top));
    UiObject::Resize(r);
  }
  if (status & kUiVisible) RedrawFrame();
}

void MathResultLine::Resize(const UiRect& rect) {
  const UiRect old = realRect;
  UiObject::Resize(rect);
  if (!box || (old.left == rect.left && old.top == rect.top && old.right == rect.right && old.bottom == rect.bottom))
    return;
  UiRect inner = rect;
  inner.left = static_cast<int16_t>(rect.left + kIconWidth);
  box->Resize(inner);
}

// Returns a bare result box without the arrow, widened to the line's full rectangle, icon strip
// included. The caller owns it; null means there was no box or no content.
MathResultBox* MathResultLine::Clone() {
  if (!box) return nullptr;
  MathResultBox* copy = box->Clone();
  if (copy) copy->Resize(realRect);
  return copy;
}
