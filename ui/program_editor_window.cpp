/*
 * Shows a program variable in a pane, in an edit box or, when it cannot be edited, in a read-only
 * view, and writes changes back. The constructor splits the variable into parameters, kept aside,
 * and a body for the control; only one of editor_ and view_ is made. Edits set modified_, which
 * decides whether the store messages and the leave question do anything, and Store joins the
 * edited body with the kept parameters. A read-only window instead saves its text and name in two
 * work variables, from which a later window on that text takes its title.
 */
#include "ui/program_editor_window.h"

#include <algorithm>
#include <cstring>

#include "numtext/prgtext.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/prg_store.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_edit_box.h"
#include "ui/ui_message_window.h"
#include "ui/ui_screen.h"
#include "ui/ui_text_view.h"

namespace {

constexpr const char* kWorkFolder = "@APLWORK";
constexpr const char* kShownText = "prg_mTxt";
constexpr const char* kShownName = "prg_mNam";
constexpr uint8_t kProgramType = 71;
constexpr uint8_t kRecordType = 78;
constexpr uint16_t kMsgQuit = 44;
constexpr int kMsgWarning = 450;
constexpr int kMsgSaveChanges = 1131;
constexpr int kMsgTextContents = 34;
constexpr uint16_t kSaveBoxStyle = 194;
constexpr int kCancel = 1003;
constexpr int kYes = 1006;
constexpr int kClosed = 1000;

// The target must have nine bytes; the last stays zero as the terminator.
void CopyName(char* to, const char* from) {
  std::memset(to, 0, 9);
  if (from) std::strncpy(to, from, 8);
}

// The name kept in "prg_mNam", or "" when the record is missing or short.
std::string ShownName() {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // A name of eight characters leaves no zero within the field, so its length is bounded at 8.
  if (McsFindVariable(kWorkFolder, kShownName, nullptr, nullptr, &data, &size) != kMcsOk || size < 8) return {};
  return std::string(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), 8));
}

}  // namespace

ProgramEditorWindow::ProgramEditorWindow(const UiRect& rect, AppFrame* frame, const char* folder, const char* name,
                                         bool readOnly)
    : AppWindow(rect, nullptr, nullptr, frame), readOnly_(readOnly) {
  type = kNumber;
  CopyName(folder_, folder);
  CopyName(name_, name);
  std::string body;
  uint8_t varType = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  const char* text = nullptr;
  const char* end = nullptr;
  // A missing variable, another type or unreadable text leaves the body empty, and the window
  // becomes read-only.
  if (McsFindVariable(folder_, name_, &varType, nullptr, &data, &size) != kMcsOk || varType != kProgramType ||
      PrgGetText(data, size, varType, &text, &end, &kind_) != 0) {
    readOnly_ = true;
  } else if (kind_ == kPrgTextNone) {
    readOnly_ = true;
  } else {
    // The parameter text, then the body up to its zero, within the text part.
    uint32_t p = 0;
    std::memcpy(&p, data, 4);
    // The text part ends P bytes after the 12-byte header, or at the end of the data if that comes
    // sooner. With P = 20 the limit is byte 32.
    const char* limit = reinterpret_cast<const char*>(data) + std::min<uint64_t>(uint64_t{p} + 12, size);
    // The body starts at end, right after the parameters' zero; the -1 leaves that zero out.
    parameters_.assign(text, static_cast<size_t>(end - 1 - text));
    const char* bodyEnd = end < limit ? static_cast<const char*>(std::memchr(end, 0, static_cast<size_t>(limit - end)))
                                      : nullptr;
    if (bodyEnd) body.assign(end, static_cast<size_t>(bodyEnd - end));
  }
  if (body.size() >= kBufferSize)
    body.resize(static_cast<size_t>(UiCutOnCharacter(body.c_str(), static_cast<int>(body.size()), kBufferSize - 1)));
  if (std::strcmp(name_, kShownText) == 0) {
    title_ = ShownName();
    if (title_.empty()) title_ = MsgGetText(kMsgTextContents);
  } else {
    title_ = name_;
  }
  if (readOnly_) {
    view_ = new UiTextView(ControlRect(), 0, 0, body.c_str(), kBufferSize - 1);
    UiObject::Add(view_, false);
  } else {
    editor_ = new UiEditBox(ControlRect(), kEditorId, UiEditBox::kEditable, body.c_str(), kBufferSize - 1);
    UiObject::Add(editor_, false);
  }
}

UiRect ProgramEditorWindow::ControlRect() const {
  UiRect r = clientRect;
  r.Deflate(1);
  return r;
}

void ProgramEditorWindow::Resize(const UiRect& rect) {
  // The base class goes first because ControlRect is worked out from clientRect.
  AppWindow::Resize(rect);
  if (editor_) editor_->Resize(ControlRect());
  if (view_) view_->Resize(ControlRect());
}

int ProgramEditorWindow::Store(bool showError) {
  if (!editor_) return 0;
  McsClearNoAccessFlag(folder_, name_);
  const std::string text = editor_->TextString();
  // Text that was stored unconverted stays so; any other kind is converted again. After an error
  // modified_ stays set, so a later store message tries again.
  const int code = PrgStoreProgramText(folder_, name_, kind_ == kPrgTextEditorOnly ? kPrgStoreText : kPrgStoreProgram,
                                       text.c_str(), parameters_.c_str());
  if (code == 0) {
    modified_ = false;
  } else if (showError) {
    SysShowError(code, 0);
  }
  return code;
}

int16_t ProgramEditorWindow::ConfirmLeave() {
  if (!modified_ || !editor_) return 0;
  const int answer = ShowStyledBox(MsgGetText(kMsgWarning), MsgGetText(kMsgSaveChanges), kSaveBoxStyle);
  // A box closed without an answer keeps the text as Cancel does.
  if (answer == kCancel || answer == kClosed) return 1;
  if (answer == kYes) {
    Store(true);
  } else {
    // Dropping the mark keeps a following leave message from asking the same question again.
    modified_ = false;
  }
  return 0;
}

// Needs view_ to exist. The name goes into a zero-filled 12-byte record, long enough for the 8
// bytes that ShownName requires.
void ProgramEditorWindow::KeepShownText() {
  const std::string text = view_->Text() ? view_->Text() : "";
  PrgStoreProgramText(kWorkFolder, kShownText, kPrgStoreText, text.c_str(), "");
  uint8_t record[12] = {};
  std::memcpy(record, name_, std::min<size_t>(std::strlen(name_), 8));
  McsDeleteVariable(kWorkFolder, kShownName);
  McsWriteVariable(kWorkFolder, kShownName, kRecordType, sizeof record, record);
}

int16_t ProgramEditorWindow::Message(UiMessage& m) {
  switch (m.type) {
    case kMsgQuit:
    case kUiMsgAskLeave:
    case kUiMsgHide:
      // Hiding an editable window asks nothing; only quitting and the leave request reach
      // ConfirmLeave, whose answer is returned without going to AppWindow.
      if (m.type == kUiMsgHide && !readOnly_) break;
      if (readOnly_ && view_) {
        KeepShownText();
        break;
      }
      return ConfirmLeave();
    case kUiMsgFocusGained:
      // Only the first focus moves the cursor to the start; later ones keep the user's place.
      if (!activated_ && editor_) {
        activated_ = true;
        editor_->SetCursorByOffset(0);
        editor_->ScrollToLine(0);
      }
      break;
    case kMsgStore:
      // After this store the message goes on to AppWindow, while the variant that shows errors
      // ends here.
      if (!readOnly_ && modified_) Store(false);
      break;
    case kMsgStoreShowingErrors:
      if (!readOnly_ && modified_) Store(true);
      return 0;
    case kMsgEdited:
      modified_ = true;
      return 0;
    default:
      break;
  }
  return AppWindow::Message(m);
}

int PrgOpenEditor(const char* folder, const char* name) {
  SoftKeyboardHide();
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return 0;
  AppWindow* active = frame->Active();
  ProgramEditorWindow* editor = nullptr;
  if (active && active->type == ProgramEditorWindow::kNumber) {
    // An active editor is replaced in its own pane; otherwise the new editor opens in the other
    // pane and takes the focus. The new window is built first, since it needs the old one's
    // rectangle.
    editor = new ProgramEditorWindow(active->realRect, frame, folder, name, false);
    frame->ReplaceWindow(active, editor, true, true);
  } else {
    editor = new ProgramEditorWindow(frame->OtherPaneRect(active), frame, folder, name, false);
    frame->SetPaneWindow(active, editor, false);
    if (ObjectManager* manager = UiGetObjectManager()) manager->SetFocus(editor);
  }
  if (UiScreen* s = UiGetScreen()) {
    s->Invalidate(editor->clientRect);
    editor->Draw();
  }
  return 0;
}
