// ProgramEditorWindow: the application window (number 226) that shows a
// program variable's text, in an edit box when it may be edited, in a text
// view when it is missing, not a program or a program without its text; it
// stores an edited text back and asks before a modified text is lost.
// PrgOpenEditor opens one beside, or in place of, the active editor.
#pragma once

#include <cstdint>
#include <string>

#include "ui/app_window.h"

class UiEditBox;
class UiTextView;

class ProgramEditorWindow : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 226;
  static constexpr uint16_t kEditorId = 3022;
  static constexpr int kBufferSize = 15360;
  static constexpr uint16_t kMsgStore = 45;
  static constexpr uint16_t kMsgStoreShowingErrors = 48280;
  static constexpr uint16_t kMsgEdited = 48489;  // the editor's change signal

  ProgramEditorWindow(const UiRect& rect, AppFrame* frame, const char* folder, const char* name, bool readOnly);
  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;

  // Stores the editor's text into the program; 0 or the interpreter's code.
  int Store(bool showError);
  // 1 keeps the window (the user cancelled), 0 lets it go.
  int16_t ConfirmLeave();

  bool ReadOnly() const { return readOnly_; }
  bool Modified() const { return modified_; }
  UiEditBox* Editor() const { return editor_; }
  UiTextView* View() const { return view_; }
  const std::string& Title() const { return title_; }
  const char* Folder() const { return folder_; }
  const char* Name() const { return name_; }

 private:
  void KeepShownText();
  UiRect ControlRect() const;

  char folder_[9] = {};
  char name_[9] = {};
  std::string parameters_;
  std::string title_;
  int kind_ = 0;
  bool readOnly_ = false;
  bool modified_ = false;
  bool activated_ = false;
  UiEditBox* editor_ = nullptr;
  UiTextView* view_ = nullptr;
};

// Opens the program editor for folder\name: in place of an active editor,
// else in the other pane with the focus. The soft keyboard is hidden first.
int PrgOpenEditor(const char* folder, const char* name);
