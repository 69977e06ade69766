// The text-input dialog of the store's boxes.
#include "ui/sys_input_text_dialog.h"

#include "storage/messages.h"
#include "ui/ui_controls.h"
#include "ui/ui_message_window.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace {

constexpr uint16_t kOkId = 1002;
constexpr uint16_t kCancelId = 1003;
constexpr uint16_t kMsgOk = 93;
constexpr uint16_t kMsgCancel = 94;
// Each control id has sixteen consecutive signal codes, and the last term selects one: 8 is the
// button's click, 13 the field's confirmation. For id 1002 the click is the base plus 16040.
constexpr uint16_t kOkClick = kUiMsgSignalBase + kOkId * 16 + 8;
constexpr uint16_t kFieldConfirm = kUiMsgSignalBase + SysInputTextDialog::kFieldId * 16 + 13;
constexpr uint16_t kFieldStyle = 258;  // editable, thin frame

}  // namespace

SysInputTextDialog::SysInputTextDialog(const UiRect& rect, const char* prompt, std::string* result, int limit)
    : SysInputTextDialog(rect, nullptr, prompt, result, limit, false) {}

SysInputTextDialog::SysInputTextDialog(const UiRect& rect, const char* title, const char* prompt,
                                       std::string* result, int limit, bool limitInCharacters)
    : UiDialogWindow(rect, title && *title ? title : nullptr, nullptr, kUiFrameThin), result_(result) {
  const UiRect& r = realRect;
  // Below the title bar when there is one.
  const int top = title && *title ? clientRect.top : r.top;
  // A plain text: enabled (a disabled prompt is struck through), no frame.
  auto* label = new UiPrompt(r.left + 5, top + 14, prompt, 0, kUiCtlEnabled | kUiCtlBare);
  // The prompt is only text, so it must neither take the focus from the field nor react to the
  // pen.
  label->status &= static_cast<uint16_t>(~(kUiCanFocus | kUiPenInput));
  // Clamped before narrowing: 40000 would otherwise wrap to -25536. Any negative limit becomes -1.
  const int16_t maximum = static_cast<int16_t>(limit < 0 ? -1 : limit > 0x7FFF ? 0x7FFF : limit);
  // The field begins two columns after the prompt's right edge, so the label has to be built
  // first; a long prompt leaves a narrower field.
  field_ = new UiStringField(UiRect::Of(label->realRect.right + 2, top + 11, r.right - 5, top + 24),
                             result ? result->c_str() : nullptr, kFieldId, kFieldStyle, maximum, !limitInCharacters);
  auto* ok = new UiPrompt(UiRect::Of(r.left + 30, r.bottom - 15, r.left + 69, r.bottom - 3), MsgGetText(kMsgOk), kOkId,
                          0x8080);
  auto* cancel = new UiPrompt(UiRect::Of(r.left + 76, r.bottom - 15, r.left + 115, r.bottom - 3),
                              MsgGetText(kMsgCancel), kCancelId, 0x8080);
  for (UiObject* child : {static_cast<UiObject*>(label), static_cast<UiObject*>(field_), static_cast<UiObject*>(ok),
                          static_cast<UiObject*>(cancel)})
    AddToEnd(child, false);
  SetFocusTarget(field_);
}

int16_t SysInputTextDialog::Message(UiMessage& m) {
  if (m.type == kOkClick || m.type == kFieldConfirm) {
    // Returning here keeps the message from the base class, so the dialog stays open and the
    // result is untouched.
    if (field_->Length() == 0) return 0;
    // Copied before the base class handles the click. No other message writes the result, so
    // "Cancel" leaves the caller's text as it was.
    if (result_) *result_ = field_->TextString();
    if (m.type == kFieldConfirm) {
      // The field confirmed: end as "OK" does.
      UiMessage ok = m;
      // Only the copy's type changes; the caller's message stays a field confirmation.
      ok.type = kOkClick;
      return UiDialogWindow::Message(ok);
    }
  }
  return UiDialogWindow::Message(m);
}

int SysRunInputTextDialog(const char* prompt, std::string* text, int limit) {
  if (!UiSystemRunning()) return 1005;
  ModalHolder holder(new SysInputTextDialog(UiRect::Of(5, 95, 154, 145), prompt, text, limit));
  return holder.Run();
}

int SysRunInputTextDialog(const char* title, const char* prompt, std::string* text, int limit,
                          bool limitInCharacters) {
  const bool titled = title && *title;
  // An untitled box with a byte limit is exactly the shorter form. An untitled one that counts
  // characters continues below, with the same rectangle as that form.
  if (!titled && !limitInCharacters) return SysRunInputTextDialog(prompt, text, limit);
  if (!UiSystemRunning()) return 1005;
  // The title bar takes the rows above the untitled form's.
  ModalHolder holder(new SysInputTextDialog(UiRect::Of(5, titled ? 83 : 95, 154, 145), title, prompt, text, limit,
                                            limitInCharacters));
  return holder.Run();
}
