// The sequence editor (window 210): a notebook with the pages "Recursive" and "Explicit"
// holding, for the sequences a, b and c, a formula line and on the Recursive page the
// start-value lines of the current form; lines store themselves when executed and the
// editor stores them all before it hands over to another window.
#pragma once

#include <cstdint>

#include "apps/graph/editor_sheet.h"
#include "ui/app_window.h"
#include "ui/ui_notebook.h"
#include "ui/ui_text_holder.h"

class IconDropButton;

class SeqFuncLine : public EditorSheetLine {
 public:
  static constexpr int16_t kFormulaId = 2501;
  static constexpr int16_t kStartId = 2502;
  static constexpr int kFieldLimit = 500;

  // j 0: the formula line of sequence k; 1 to 3: start value j. text: the display text.
  SeqFuncLine(const UiRect& rect, int form, int k, int j, const char* text, int selected);

  int16_t Message(UiMessage& message) override;
  void Draw() override;

  void SetSelected(int flag) override;
  int IsSelected() const override { return selected_; }
  int Store(int report) override;
  MathEditControl* MainField() const override { return field_; }
  int Fields(MathEditControl** out) const override {
    out[0] = field_;
    return 1;
  }

  int Form() const { return form_; }
  int Sequence() const { return k_; }
  int StartIndex() const { return j_; }
  const char* Label() const { return label_.Text(); }
  // The field shows text (a start value's "0" after its formula was emptied).
  void SetFieldText(const char* text);
  void Layout();

 private:
  int StoreStart(bool report);
  int StoreFormula(bool report);
  void Relabel();
  void OnContentChanged();
  void MoveFocus(int key);

  UiTextHolder label_;
  uint16_t form_;
  int32_t k_;
  int32_t j_;
  MathEditControl* field_ = nullptr;
  int32_t hasContent_ = 0;
  int32_t selected_ = 0;
  bool pressed_ = false;
};

class SequenceBook : public UiNotebook {
 public:
  static constexpr uint16_t kId = 2550;

  explicit SequenceBook(const UiRect& rect);

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  UiObject* FocusTarget() override;

  void BuildLines();
  // Stores every line of the page (report 0: quietly under a progress box); 1 when a line
  // failed (or, with report, an interrupt was pending).
  int StoreAll(int report);
  // The percent the progress box advances per line in the current form.
  int ProgressStep() const;
  int Page() const { return page_; }
  int Form() const { return form_; }
  UiWindow* Client() const { return client_; }

 private:
  UiWindow* client_;
  int32_t page_ = 0;
  int32_t form_ = 3136;
};

class SequenceEditorWindow : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 210;

  SequenceEditorWindow(const UiRect& rect, AppFrame* frame);

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void SetActive() override;
  UiObject* CreateStatusLine() override;
  void SetupStatusLine(UiObject* statusLine) override;
  ToolBar* CreateToolBar() override;
  void BuildBars() override;
  const UiMenuLongItem* MenuItems() const override;
  void DropBars() override;

  void UpdateMenus();
  SequenceBook* Book() const { return book_; }

 private:
  void ReplaceBook();
  void RefreshStatusBar();

  SequenceBook* book_ = nullptr;
  IconDropButton* displaySelector_ = nullptr;
  IconDropButton* formSelector_ = nullptr;
};

// The editor's and the run window's menu records (the name insertions among them).
const EditorMenuRecord* SequenceEditorMenus();
const EditorMenuRecord* SequenceRunMenus();
// Inserts the text of command's record of records into the focused edit field: the record's
// text or message text; 3181 ("rSolve") with "(", 3182 as the key 3876. Nothing when the focus
// is not in an edit field or the command has no record. 1 when it inserted.
int SeqInsertMenuText(const EditorMenuRecord* records, int command);

// The tool-bar selector of the sequence display commands (3104 to 3108) at rect, showing the
// present display; for the sequence editor and the sequence run window.
IconDropButton* SeqDisplaySelector(UiRect& rect);

// The maker of window 210 for the window-class registry.
AppWindow* SequenceEditorWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
