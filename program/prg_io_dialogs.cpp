// The input, message and natural-display dialogs of the input and output
// commands, and the function written from an entered body.
#include "program/prg_io_dialogs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cas/core/app_store.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_entry_box.h"
#include "numtext/decimal_complex.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "program/prg_arguments.h"
#include "program/prg_function.h"
#include "program/prg_run.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_message_window.h"
#include "ui/ui_screen.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"
#include "ui/ui_text_view.h"

namespace {

// Builds the dialogs of the input and output commands, runs them and stores what the user enters.
// PrgDialogBase supplies the frame, title and buttons, and PrgRunDialog shows a dialog and turns
// its end id into a command code. A click on OK passes through Accept before the dialog may close;
// for input, that calls StoreEntry, which writes a function, a string, a system number or an
// ordinary value. If storing fails, the error is shown and the dialog stays open, so OK ends an
// input dialog only after the store has succeeded.
constexpr int kErrDataType = 32;
constexpr int kErrClosed = 134;
constexpr int kErrBreak = 1;
constexpr uint16_t kMsgOk = 93;
constexpr uint16_t kMsgCancel = 94;
// The ids the modal run ends with. PrgRunDialog compares the answer with them, so any other answer
// counts as closed.
constexpr uint16_t kEndOk = 1002;
constexpr uint16_t kEndCancel = 1003;
constexpr uint16_t kFieldStyle = 258;  // editable, thin frame

// The message type a control sends when clicked: each id has a block of 16 types and the click is
// number 8 in it. Id 1002 gives kUiMsgSignalBase + 16040.
constexpr uint16_t ClickOf(uint16_t id) { return static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + 8); }

bool IsLead(uint8_t b) { return b >= 0xEC && b <= 0xEE; }

}  // namespace

// The limit counts characters, not bytes, so the result can be up to twice count bytes long. With
// count 2, a one-byte character followed by a two-byte one yields 3 bytes. Null gives an empty
// string.
std::string PrgCutCharacters(const char* text, int count) {
  if (!text) return {};
  const size_t n = std::strlen(text);
  size_t at = 0;
  for (int characters = 0; at < n && characters < count; ++characters) {
    // A lead byte before the terminator is a broken character: it ends the text.
    if (IsLead(static_cast<uint8_t>(text[at]))) {
      if (at + 1 >= n) break;
      at += 2;
    } else {
      ++at;
    }
  }
  return std::string(text, at);
}

// Centres a 160-wide area on the screen and insets the dialog by 5. Width 160 gives left 5 and
// right 154; width 320 gives 85 and 234. Without a screen, 160 is assumed.
UiRect PrgDialogBase::DialogRect() {
  const int width = UiGetScreen() ? UiGetScreen()->Width() : 160;
  const int left = (width - 160) / 2 + 5;
  return UiRect::Of(left, 15, left + 149, 135);
}

PrgDialogBase::PrgDialogBase(const char* title)
    : UiDialogWindow(DialogRect(), nullptr, nullptr, kUiFrameThin),
      title_(PrgCutCharacters(title, kTitleCharacters)) {
  if (!title_.empty()) {
    auto* caption = new UiPrompt(UiRect::Of(realRect.left + 3, realRect.top + 2, realRect.right - 3, realRect.top + 12),
                                 title_.c_str(), 0, kUiCtlEnabled | kUiCtlBare);
    // The caption is only for show: without these two flags it takes neither the focus nor pen
    // input.
    caption->status &= static_cast<uint16_t>(~(kUiCanFocus | kUiPenInput));
    AddToEnd(caption, false);
  }
}

// The area left for content: the 16 at the top clears the caption, which ends at 12, and the 19 at
// the bottom clears the buttons, which begin 15 above the edge. Derived dialogs must stay inside
// it.
UiRect PrgDialogBase::BodyRect() const {
  return UiRect::Of(realRect.left + 5, realRect.top + 16, realRect.right - 5, realRect.bottom - 19);
}

void PrgDialogBase::AddButtons() {
  const UiRect& r = realRect;
  auto* ok = new UiPrompt(UiRect::Of(r.left + 30, r.bottom - 15, r.left + 69, r.bottom - 3), MsgGetText(kMsgOk), kOkId,
                          0x8080);
  auto* cancel = new UiPrompt(UiRect::Of(r.left + 80, r.bottom - 15, r.left + 119, r.bottom - 3),
                              MsgGetText(kMsgCancel), kCancelId, 0x8080);
  AddToEnd(ok, false);
  AddToEnd(cancel, false);
}

int16_t PrgDialogBase::Message(UiMessage& m) {
  if (m.type == ClickOf(kOkId)) {
    // A refused entry ends the handling here. The base window never sees the click, so the dialog
    // remains open.
    if (!Accept()) return 0;
  } else if (m.type == ClickOf(kCancelId)) {
    // Cancel carries id 1, which the dialog window does not end on.
    UiMessage cancel = m;
    // The click is passed on as one from id 1003, in a copy so that the caller's message stays
    // unchanged. PrgRunDialog then recognises the answer as Cancel.
    cancel.type = ClickOf(kEndCancel);
    return UiDialogWindow::Message(cancel);
  }
  return UiDialogWindow::Message(m);
}

// Takes the dialog over on both paths, so a caller must not use it afterwards. Without a running
// UI it is deleted unseen and the result is 134. Cancel returns 1, the same code as a break.
int PrgRunDialog(PrgDialogBase* dialog) {
  if (!UiSystemRunning()) {
    delete dialog;
    return kErrClosed;
  }
  ModalHolder holder(dialog);
  const int answer = holder.Run();
  if (answer == kEndOk) return 0;
  if (answer == kEndCancel) return kErrBreak;
  return kErrClosed;
}

// --- Input dialog ---

PrgInputDialog::PrgInputDialog(const char* title, const char* prompt, int kind, const PrgInputTarget& target)
    : PrgDialogBase(title), kind_(kind), target_(target) {
  const UiRect body = BodyRect();
  const std::string shown = PrgCutCharacters(prompt, kPromptCharacters);
  // The prompt fills the body down to 16 above its bottom and the field takes the last 13, which
  // leaves a small gap. The length passed includes the terminator.
  auto* view = new UiTextView(UiRect::Of(body.left, body.top, body.right, body.bottom - 16), 0, 0, shown.c_str(),
                              static_cast<int>(shown.size()) + 1);
  view->status &= static_cast<uint16_t>(~(kUiCanFocus | kUiPenInput));
  AddToEnd(view, false);
  field_ = new UiStringField(UiRect::Of(body.left, body.bottom - 13, body.right, body.bottom), "", kFieldId, kFieldStyle,
                             static_cast<int16_t>(kTokBufferSize - 1), true);
  AddToEnd(field_, false);
  AddButtons();
  SetFocusTarget(field_);
}

// Called after a failed store. The rejected text is erased and the field gets the focus back, if
// there is an object manager, so typing can start again at once.
void PrgInputDialog::Refuse(int code) {
  // The error is shown and the dialog stays for a new entry.
  SysShowError(code, 0);
  field_->SetText("");
  if (ObjectManager* manager = UiGetObjectManager()) manager->SetFocus(field_);
}

int PrgInputDialog::StoreEntry(const std::string& entry) {
  // The entry is a function body here, so it is only turned into tokens and written, not
  // evaluated.
  if (kind_ == kPrgInputFunction)
    return PrgDefineFunction(target_.folder.c_str(), target_.name.c_str(), target_.parameters.c_str(), entry.c_str());
  const char* name = target_.text.c_str();
  const int nameLength = static_cast<int>(target_.text.size());
  if (kind_ == kPrgInputString) {
    uint8_t* stored = CasApiTextToString(entry.c_str());
    if (!stored) return 4;
    // The string's first two bytes hold its size, low byte first: 12 and 0 mean 12 bytes. At least
    // 4 are copied. The store then works on this copy rather than on the converter's buffer.
    const std::vector<uint8_t> copy(stored, stored + std::max<size_t>(4, static_cast<size_t>(stored[0] | stored[1] << 8)));
    const ComplexDecimal none{};
    return PrgStoreToName(name, nameLength, &none, copy.data(), kPrgValueString, false);
  }
  std::vector<char> tokens(kTokBufferSize + 1);
  int length = 0;
  if (int c = TextToTokens(entry.c_str(), tokens.data(), &length)) return c;
  ComplexDecimal z{};
  std::vector<uint8_t> buffer(kPrgResultBufferSize);
  int kind = 0;
  int code = PrgEvalTextToValue(tokens.data(), length, &z, buffer.data(), &kind, 2);
  // kPrgCompleted is not passed on as it is: as code 2 it makes Accept refuse the entry like any
  // other error.
  if (code == kPrgCompleted) code = 2;
  if (code) return code;
  if (kind_ == kPrgInputSystemNumber) {
    // An expression may still stand for a number, so it is converted and then classed as real or
    // complex. If the conversion fails, kind stays an expression, and that, like a complex number,
    // is refused with 32.
    if (kind == kPrgValueExpression && PrgConvertValue(&z, buffer.data(), kind) == 0)
      kind = BcdComplexIsReal(&z) == 1 ? kPrgValueReal : kPrgValueComplex;
    if (kind != kPrgValueReal) return kErrDataType;
    return PrgMapMcsError(McsStoreSystemNumber(target_.name.c_str(), &z.re));
  }
  return PrgStoreToName(name, nameLength, &z, buffer.data(), kind, false);
}

bool PrgInputDialog::Accept() {
  // The text is copied out first, because Refuse empties the field.
  const std::string entry = field_->TextString();
  const int code = StoreEntry(entry);
  if (code == 0) {
    storeCode_ = 0;
    return true;
  }
  Refuse(code);
  return false;
}

// --- Message and natural-display dialogs ---

PrgMessageDialog::PrgMessageDialog(const char* title, const char* text) : PrgDialogBase(title) {
  const UiRect body = BodyRect();
  // The text is cut to the same character limit as an input prompt.
  const std::string shown = PrgCutCharacters(text, PrgDialogBase::kPromptCharacters);
  auto* view = new UiTextView(body, 0, 0, shown.c_str(), static_cast<int>(shown.size()) + 1);
  AddToEnd(view, false);
  AddButtons();
}

PrgNaturalDialog::PrgNaturalDialog(const char* title, const char* text) : PrgDialogBase(title) {
  auto* box = new MathResultBox(BodyRect(), kDisplayId, 0);
  AddToEnd(box, false);
  // The program's value is shown, not asked for: it takes no typing.
  if (MathEditControl* control = box->GetControl()) {
    control->SetReadOnly(true);
    control->SetExpressionFromText(text, true, 0);
  }
  AddButtons();
}

// --- Functions from an entered body ---

int PrgDefineFunction(const char* folder, const char* name, const char* parameters, const char* body) {
  // Only the body is converted to tokens. parameters goes through unchanged, since InputFunc cut
  // it from the program's own text. It must not be null, as its length is measured here; an empty
  // list has length 0.
  std::vector<char> tokens(kTokBufferSize + 1);
  int length = 0;
  if (int c = TextToTokens(body, tokens.data(), &length)) return c;
  return PrgWriteFunction(folder, name, parameters, tokens.data(), static_cast<int>(std::strlen(parameters)), length, 0,
                          0);
}
