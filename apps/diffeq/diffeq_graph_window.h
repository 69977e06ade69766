// DiffEqGraphWindow (window number 239): the differential-equation graph
// window. It shows one DiffEqDocument through a DiffEqCanvas that draws the
// document's graph object, owns the application's menus and tool bar,
// switches the canvas tools, runs the View Window dialog and saves the
// document into main memory when it closes.
#pragma once

#include <cstdint>

#include "ui/app_window.h"

class DiffEqCanvas;
class DiffEqDocument;
class DiffEqGraphObject;
class DiffEqTool;
class UiIcon;
class UiIconSelector;

class DiffEqGraphWindow : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 239;
  static constexpr uint8_t kEditorNumber = 235;
  // Commands.
  static constexpr uint16_t kZoomIn = 900;
  static constexpr uint16_t kZoomOut = 901;
  static constexpr uint16_t kBox = 902;
  static constexpr uint16_t kFreeCursor = 903;
  static constexpr uint16_t kPan = 914;
  static constexpr uint16_t kTrace = 915;
  static constexpr uint16_t kSelect = 917;
  static constexpr uint16_t kAxes = 918;
  static constexpr uint16_t kFieldCursor = 1018;
  static constexpr uint16_t kClearAll = 1031;
  static constexpr uint16_t kViewWindow = 1905;
  static constexpr uint16_t kArrows = 2601;
  static constexpr uint16_t kUnitVectors = 2602;
  static constexpr uint16_t kRefresh = 2603;
  static constexpr uint16_t kRefreshEditor = 2604;
  static constexpr uint16_t kPrevious = 2606;
  static constexpr uint16_t kOriginal = 2607;
  static constexpr uint16_t kSquare = 2608;
  static constexpr uint16_t kQuickInitialize = 2609;
  static constexpr uint16_t kModify = 3007;
  static constexpr uint16_t kRedraw = 3097;
  static constexpr uint16_t kEditorLast = 210;
  // The notice every window answers by refreshing from the graph object.
  static constexpr uint16_t kNotice = 3841;

  // document: null for a new one (then loaded from the variable when one
  // is stored); standalone: named "VFSave" in "system".
  DiffEqGraphWindow(const UiRect& rect, AppFrame* frame, DiffEqDocument* document, bool standalone);
  // A new document named by variable and folder ("VFSave" in "system" when
  // either is missing).
  DiffEqGraphWindow(const UiRect& rect, AppFrame* frame, const char* variable, const char* folder, bool standalone);
  ~DiffEqGraphWindow() override;

  int16_t Message(UiMessage& message) override;
  ToolBar* CreateToolBar() override;
  // The menu items signal this window.
  void BuildBars() override;
  // The set-up's fields, as on the other graph windows; the cursor's read-out and the
  // solver's notes take the bar's text mode while they show.
  UiObject* CreateStatusLine() override;
  void SetupStatusLine(UiObject* statusLine) override;
  const UiMenuLongItem* MenuItems() const override;
  void SetModel(DepNode* model) override;

  void SetDocument(DiffEqDocument* document);
  // The store's result code; 0 without saving once saved at close.
  int32_t SaveDocument();
  void ReloadDocument();
  void OpenViewWindow();
  void Refresh();
  void RefreshFromGraph();
  void UpdateToolState();
  void BindGraphObject(DiffEqGraphObject* graph);
  // The editor on page kind beside this window (not while one is being opened).
  void OpenEditor(int32_t pageKind, bool focus, int32_t item);
  // The editor beside this window made anew on the document's current page.
  void RefreshEditor();
  // The set-up data reset: the document read again and the editor opened beside.
  void Reset();
  bool EditorBeside() const;

  DiffEqDocument* Document() const;
  DiffEqGraphObject* Graph() const;
  DiffEqCanvas* Canvas() const { return canvas_; }
  UiIconSelector* FirstSelector() const { return firstSelector_; }
  UiIconSelector* SecondSelector() const { return secondSelector_; }
  UiIcon* ModifyButton() const { return modifyButton_; }
  int32_t ViewWindowPage() const { return viewWindowPage_; }
  bool SavedAtClose() const { return savedAtClose_ != 0; }
  // The result of the last save made for a close message.
  int32_t CloseResult() const { return closeResult_; }

 private:
  // named: the document keeps the names it has.
  void Construct(DiffEqDocument* document, bool standalone, bool named);
  int16_t Command(uint16_t command, UiMessage& message);
  void MakeTool(DiffEqTool* tool);
  void SetCheck(uint16_t command, bool on);
  bool Visible() const;

  UiIconSelector* firstSelector_ = nullptr;
  UiIconSelector* secondSelector_ = nullptr;
  UiIcon* modifyButton_ = nullptr;
  DiffEqCanvas* canvas_ = nullptr;
  int32_t viewWindowPage_ = 0;
  uint8_t savedAtClose_ = 0;
  uint8_t openingEditor_ = 0;
  uint8_t closing_ = 0;
  int32_t closeResult_ = 0;
};

// The command of a menu item, a button or a post (type command * 16 + 136), or -1.
int DiffEqCommandOf(uint16_t type);

// When the frame shows a window 239, or else a window 235, that window's
// document is saved into its variable.
void DiffEqSaveOpenDocument(AppFrame* frame);

// The maker of window 239.
AppWindow* DiffEqGraphWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);

// Registers the makers of windows 239 and 235 and the Function dialog's
// entries of the geometry window (idempotent).
void DiffEqInstall();
