// The 3D graph editor (window 209): the 100 3D function slots as five sheets of 20 lines in a
// notebook, the z and parametric type commands, the sheet and edit commands, and every line
// stored before the editor hands over to another window.
#pragma once

#include <cstdint>

#include "apps/graph/graph_func_line.h"
#include "ui/app_window.h"
#include "ui/ui_notebook.h"

class IconDropButton;

class Graph3DSheetBook : public UiNotebook, public GraphSheetTypeSource {
 public:
  static constexpr uint16_t kId = 2550;
  static constexpr int kSheets = 5;
  static constexpr int kLinesPerSheet = 20;

  explicit Graph3DSheetBook(const UiRect& rect);

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  UiObject* FocusTarget() override;
  int CurrentType() const override { return type_; }

  // Rebuilds the lines of the current sheet from the store.
  void Fill();
  // Stores every line of the page: report 0 quietly under a progress box, 1 with the error
  // box and a pending-interrupt test before each line. 1 when a line failed.
  int StoreAll(int report);
  void RestackFrom(UiObject* line);
  void ScrollToFocus(int align);
  void RelayoutAfterResize();
  int Sheet() const { return SelectedPage(); }
  UiWindow* Client() const { return client_; }
  bool RenameArmed() const { return armed_; }
  // The tab text of sheet (0 to 4): its element of "Sheet3D", or the default name.
  static std::string SheetName(int sheet);

 private:
  void OnTabPress(UiPoint point);
  int TabUnder(UiPoint point) const;
  void SetSheetName(int sheet, const char* name);
  void Redraw();

  UiWindow* client_;
  uint16_t type_ = 3123;
  bool armed_ = false;
};

class Graph3DEditorWindow : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 209;

  Graph3DEditorWindow(const UiRect& rect, AppFrame* frame);

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void SetActive() override;
  UiObject* CreateStatusLine() override;
  void SetupStatusLine(UiObject* statusLine) override;
  ToolBar* CreateToolBar() override;
  void DropBars() override;
  const UiMenuLongItem* MenuItems() const override;

  Graph3DSheetBook* FindSheetBook() const;
  // Inserts the character of command 3000 or 3001 at the cursor of the focused edit field;
  // 1 when it inserted.
  int InsertVariable(int command);
  IconDropButton* TypeSelector() const { return typeSelector_; }

 private:
  void ReplaceBook();
  void SetTypeSelector(int index);

  IconDropButton* typeSelector_ = nullptr;
};

// Posts the message of menu command to target (type command * 16 + 136).
void AppPostCommand(int command, UiObject* target);
// The last child in object's chain of children, or null.
UiObject* UiLastChild(UiObject* object);

AppWindow* Graph3DEditorWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
