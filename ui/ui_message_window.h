// UiMessageWindow: the toolkit's message and prompt window, a small framed
// window with a title, a message or one or two texts, an optional picture and
// standard buttons; the one-call message boxes built on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/ui_dialog_keys.h"
#include "ui/ui_text_holder.h"
#include "ui/ui_window.h"

class UiTitleBar;
class UiTextView;
struct UiBitmap;

class UiMessageWindow : public UiWindow {
 public:
  static constexpr uint8_t kType = 155;

  // The message-box form: the message centred above the buttons, broken
  // into lines at its line breaks and between words where it is wider than
  // the box (a word wider than the box is broken between characters). style
  // gives the frame and the first set of standard buttons, buttons the second
  // (UiWindow::AddStandardButtons).
  UiMessageWindow(const char* title, const char* message, uint16_t styleBits, uint16_t buttons,
                  const UiBitmap* picture, UiObject* owner);
  // The prompt form: a caption beside the picture and a second text, laid out
  // by layout 0 (sized to the texts) or 1 (two fixed lines).
  UiMessageWindow(const char* title, const char* caption, const char* second, uint16_t styleBits, uint16_t buttons,
                  const UiBitmap* picture, int layout);
  ~UiMessageWindow() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void InitClientRect() override;
  int16_t RunModal(bool processPending, bool destroy) override;
  int16_t ModalDispatch(UiMessage& message) override;
  void SetButtons(uint16_t buttons) { buttons_ = buttons; }
  uint16_t GetButtons() const { return buttons_; }
  void RemoveTitleItem();

  UiTitleBar* Title() const { return title_; }
  const char* MessageText() const { return message_.Text(); }
  // The message as drawn, one entry a line.
  const std::vector<std::string>& MessageLines() const { return lines_; }
  // The widest line the message form draws, in pixels.
  static constexpr int kMessageLineWidth = 132;
  // The most lines it draws: a longer message ends its last line with the ellipsis.
  static constexpr int kMessageMaxLines = 8;
  UiTextView* CaptionView() const { return captionView_; }
  UiTextView* SecondView() const { return secondView_; }

 private:
  void AddTitle(const char* title);
  bool IsPrompt() const { return prompt_; }

  UiTextHolder message_;
  UiTitleBar* title_ = nullptr;
  UiObject* owner_ = nullptr;
  const UiBitmap* picture_ = nullptr;
  std::vector<std::string> lines_;
  UiTextView* captionView_ = nullptr;
  UiTextView* secondView_ = nullptr;
  int textBoxWidth_ = 0;
  int captionHeight_ = 0;
  int secondHeight_ = 0;
  uint16_t buttons_ = 0;
  bool prompt_ = false;
  UiDefaultKeys keys_;
};

// Holds a window that runs modally and disposes of it afterwards.
class ModalHolder {
 public:
  explicit ModalHolder(UiWindow* window) : window_(window) {}
  ~ModalHolder() { Release(); }
  ModalHolder(const ModalHolder&) = delete;
  ModalHolder& operator=(const ModalHolder&) = delete;

  // The window's modal result; 1005 without a window or a running window system.
  int Run();
  // Drops the messages the window left (its deferred destruction among them)
  // and, when the run asked for it, destroys the window at once.
  void Release();

 private:
  UiWindow* window_;
  bool ownsWindow_ = true;
};

// An information box with "OK": 1002 for OK, 1000 when closed; 1005 when the
// window system is not running. promptLayout shows text as a scrolling
// prompt text instead of one centred line.
int ShowMessageBox(const char* title, const char* text, bool promptLayout);
// An "OK"/"Cancel" question: 1002, 1003, 1000 when closed, 1005 as above.
int ShowConfirmBox(const char* title, const char* text);
// A box whose style gives its frame and standard buttons: the button's id.
int ShowStyledBox(const char* title, const char* text, uint16_t style);
// Deletes every child, walking the child chain.
void DeleteAllChildren(UiObject* object);
// Leaves object without children; the children themselves stay as they are.
void ForgetAllChildren(UiObject* object);
// Shows the store's boxes through the toolkit (a text-input box as
// SysInputTextDialog): installed by UiSystemStart.
struct SysMessageBox;
int UiShowSystemBox(const SysMessageBox& box);
