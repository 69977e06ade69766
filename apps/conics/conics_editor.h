// The conics editor (window number 211): one equation in x and y typed in
// two-dimensional form, kept in "ConicsEq" of "system", the conic form
// templates and the rewriting of an equation into a chosen form.
#pragma once

#include <cstdint>

#include "ui/app_window.h"
#include "ui/dialog.h"
#include "ui/mb_string.h"

class MathEditControl;
class UiRadioButton;

// A form choice of the dialog: the template "Insert Conics Form" puts into
// the editor and the form number "Fit into Conics Form" passes to conicsForm(.
struct ConicFormTemplate {
  const char* text;
  int32_t formNumber;
};
inline constexpr int kConicFormChoices = 10;
// The ten choices and the eleventh, general template no choice reaches.
extern const ConicFormTemplate ConicFormTemplates[kConicFormChoices + 1];

// Stores text as "ConicsEq" (deleted first; an empty text leaves it
// deleted): 0, or 4 when the memory is full.
int ConicsStoreEquation(const MbString& text);
// Rewrites *text into the form of choice: 0, or 72 when the engine gives no
// equation of that form (*text then unchanged).
int ConicsFitIntoForm(MbString* text, int choice);

// "Select Conics Form": ten radio buttons beside the picture of the forms;
// on OK *index holds the chosen form (0 to 9).
class ConicsFormDialog : public Dialog {
 public:
  static constexpr uint16_t kFirstButton = 1280;
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kCancelId = 1003;

  explicit ConicsFormDialog(int* index);
  int16_t Message(UiMessage& message) override;
  void Draw() override;
  UiRadioButton* Button(int i) const;

 private:
  // The picture of the forms, a row beside each button.
  void DrawForms();

  int* index_;
};
// Runs the dialog: true on OK (then *index holds the choice).
bool ConicsRunFormDialog(int* index);

class ConicsEditorWindow : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 211;
  static constexpr int16_t kEditId = 2500;
  static constexpr uint16_t kDraw = 3098;
  static constexpr uint16_t kInsertForm = 3099;
  static constexpr uint16_t kFitForm = 3100;
  static constexpr uint16_t kReload = 3121;
  static constexpr uint16_t kClearAll = 3158;

  ConicsEditorWindow(const UiRect& rect, AppFrame* frame);
  // Stores the text once more.
  ~ConicsEditorWindow() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void SetActive() override;
  void SetInactive() override;
  UiObject* CreateStatusLine() override;
  ToolBar* CreateToolBar() override;
  const UiMenuLongItem* MenuItems() const override;

  MathEditControl* Edit() const { return edit_; }
  bool SaveOnSuspend() const { return saveOnSuspend_ != 0; }
  // The equation from "ConicsEq" (an empty field without it).
  void Load();
  // Re-displays the field's text and stores it: 0, or 4 after the error box.
  int StoreText();

 private:
  MbString Text() const;
  // The text as a math node in the field (plain text when it does not convert).
  void Show(const MbString& text);
  void Repaint();
  // The field sizes itself to its equation, so that a long one runs on past the window's right
  // edge and scrolls there; it is never smaller than the area below the label, so that a tap
  // anywhere there lands in it.
  void FitEdit();

  int32_t saveOnSuspend_ = 1;
  MathEditControl* edit_ = nullptr;
};

// The maker of window 211.
AppWindow* ConicsEditorWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
