// The differential-equation editor (window number 235): a notebook of the
// pages "DiffEq", "IC" and "Graphs" over one sheet pane that shows the rows
// of the current page model. Each page is a window class of its own;
// switching pages replaces the window by one of the page's class on the
// same document (DiffEqOpenEditor).
#pragma once

#include <cstdint>

#include "ui/app_window.h"
#include "ui/ui_notebook.h"

class DiffEqDocument;
class DiffEqGraphsPage;
class DiffEqIcPage;
class DiffEqPageModel;
class DiffEqSheetCell;
class DiffEqSheetPane;
class DiffEqSheetRow;
class UiIconSelector;
struct UiIconChoice;

// The editor's notebook: resized and moved as a tabbed book that fits its
// selected page's client (the pane) to the page area.
class DiffEqEditorNotebook : public UiNotebook {
 public:
  static constexpr uint16_t kId = 2264;
  DiffEqEditorNotebook(const UiRect& rect, int pages);
  void Fit(const UiRect& rect);
  void Shift(int dx, int dy);
};

class DiffEqEditorBase : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 235;
  // Commands.
  static constexpr uint16_t kMain = 203;
  static constexpr uint16_t kFocusRowCommand = 207;
  static constexpr uint16_t kGraphsPage = 208;
  static constexpr uint16_t kIcPage = 209;
  static constexpr uint16_t kSamePage = 210;
  static constexpr uint16_t kEquationsPage = 211;
  static constexpr uint16_t kDelete = 1029;
  static constexpr uint16_t kClearAll = 1031;
  static constexpr uint16_t kViewWindow = 1905;
  static constexpr uint16_t kKindValue = 2256;
  static constexpr uint16_t kKindFirst = 2257;
  static constexpr uint16_t kKindPlane = 2258;
  static constexpr uint16_t kKindGeneral = 2259;
  static constexpr uint16_t kStyleValue = 2265;
  static constexpr uint16_t kGraph = 3097;
  static constexpr uint16_t kGraphWindow = 239;

  // model: the page model (counted by the window); fixedRows: no row is added or deleted.
  DiffEqEditorBase(const UiRect& rect, AppFrame* frame, DiffEqPageModel* model, bool fixedRows);
  ~DiffEqEditorBase() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  UiObject* CreateStatusLine() override;
  // The menu items signal this window.
  void BuildBars() override;

  DiffEqPageModel* PageModel() const;
  // The real document behind the page model.
  DiffEqDocument* Document() const;
  DiffEqEditorNotebook* Notebook() const { return notebook_; }
  DiffEqSheetPane* Pane() const { return pane_; }
  UiIconSelector* KindSelector() const { return kindSelector_; }
  UiIconSelector* StyleSelector() const { return styleSelector_; }
  int32_t RowCount() const { return rowCount_; }
  bool FixedRows() const { return fixedRows_ != 0; }
  bool Saved() const { return saved_ != 0; }

  void BuildPages();
  void FillPane();
  void CommitAll();
  void KindCommand(int32_t value);
  void AddRow(bool keepFocus);
  void DeleteRow();
  void ClearAll();
  void UpdateSelectors();
  // Opens the graph window in the other pane and hands it the message.
  void OpenGraph(UiMessage& message, bool post);
  void FocusRow(int32_t row);
  DiffEqSheetRow* FocusedRow() const;
  DiffEqSheetRow* LastRow() const;
  DiffEqSheetRow* RowNumbered(int32_t row) const;

 protected:
  // The selectors of the page's tool bar (made by the page classes).
  void SetSelectors(UiIconSelector* kind, UiIconSelector* style, const UiIconChoice* table);
  int16_t Command(uint16_t command, UiMessage& message);

 private:
  int16_t Handle(UiMessage& message);
  void ShowChangesBeside();
  void RebuildRow(DiffEqSheetRow* row);
  void StoreCommitted(DiffEqSheetCell* cell, bool evaluated);
  // Commits and saves; the first failure of a save at close is shown once.
  void SaveDocument(bool close);
  void OpenMain();

  DiffEqEditorNotebook* notebook_ = nullptr;
  DiffEqSheetPane* pane_ = nullptr;
  UiIconSelector* kindSelector_ = nullptr;
  UiIconSelector* styleSelector_ = nullptr;
  const UiIconChoice* selectorTable_ = nullptr;
  int32_t rowCount_ = 0;
  uint8_t fixedRows_ = 0;
  uint8_t saved_ = 0;
  uint8_t saveErrorShown_ = 0;
};

// "DiffEq": the equations and their kind.
class DiffEqEditorWindow : public DiffEqEditorBase {
 public:
  // The window that opens the application: a document read from the
  // variable folder/name ("VFSave" in "system" unless both are given).
  DiffEqEditorWindow(const UiRect& rect, AppFrame* frame, const char* folder, const char* name, bool standalone);
  // A page window on a document.
  DiffEqEditorWindow(const UiRect& rect, AppFrame* frame, DiffEqDocument* document, bool fixedRows);

  ToolBar* CreateToolBar() override;
  const UiMenuLongItem* MenuItems() const override;
};

// "IC": the initial conditions.
class DiffEqIcEditorWindow : public DiffEqEditorBase {
 public:
  DiffEqIcEditorWindow(const UiRect& rect, AppFrame* frame, DiffEqIcPage* page);
  ToolBar* CreateToolBar() override;
  const UiMenuLongItem* MenuItems() const override;
};

// "Graphs": the function curves drawn with the solutions.
class DiffEqGraphsEditorWindow : public DiffEqEditorBase {
 public:
  DiffEqGraphsEditorWindow(const UiRect& rect, AppFrame* frame, DiffEqGraphsPage* page);
  int16_t Message(UiMessage& message) override;
  ToolBar* CreateToolBar() override;
  const UiMenuLongItem* MenuItems() const override;
};

// Opens the editor on page kind (0 "DiffEq", 1 "IC", 2 "Graphs") beside
// window, or in its place; focuses row item of the new editor when it has
// the focus. The editor made, or null.
AppWindow* DiffEqOpenEditor(AppWindow* window, DiffEqDocument* document, int32_t pageKind, bool focus, bool inPlace,
                            int32_t item);

// The maker of window 235.
AppWindow* DiffEqEditorWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
