// AppWindow: the base of the applications' main windows. It lives in a pane
// of the frame, owns the tool bar, menu bar and status line the frame shows
// while it is active, carries the use count behind the frame's WindowRefs,
// its owner window and a model shared with other windows, routes the edit
// buttons to the focused text field and keeps its close items in step with
// the frame.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/app_frame.h"
#include "ui/app_view.h"
#include "ui/dep_node.h"

class ToolBar;
struct AppWindowMenuTables;

class AppWindow : public AppViewWindow {
 public:
  static constexpr uint8_t kFirstNumber = 203;
  static constexpr uint8_t kLastNumber = 242;
  // Window flags.
  static constexpr uint8_t kActive = 0x01;
  static constexpr uint8_t kDependent = 0x02;
  // Commands of the close items.
  static constexpr uint16_t kCloseCommand = 55;
  static constexpr uint16_t kFrameCloseCommand = 3845;

  // owner and model may be null.
  AppWindow(const UiRect& rect, AppWindow* owner, DepNode* model, AppFrame* frame);
  ~AppWindow() override;

  int16_t Message(UiMessage& message) override;
  void OnChildRemoving(UiObject* child) override;
  bool DelegatesFocus() const override { return true; }
  // The child that held the focus last, while it is still inside.
  UiObject* FocusTarget() override;
  void SetFocusTarget(UiObject* object) override { focusChild_ = object; }

  virtual void SetActive() { windowFlags_ |= kActive; }
  virtual void SetInactive() { windowFlags_ &= static_cast<uint8_t>(~kActive); }
  virtual int Query() const { return 0; }
  virtual ToolBar* CreateToolBar();
  // A new status line (type 16).
  virtual UiObject* CreateStatusLine();
  virtual void OnBarsBuilt() {}
  virtual void OnModelChanged() {}
  // Takes the tool bar and the menu bar out of the frame and destroys them.
  virtual void DropBars();
  virtual void BuildBars();
  // Drops and builds the bars again; when the window is the active one the
  // frame shows the new ones at once.
  void RebuildBars();
  virtual void SetModel(DepNode* model) { model_ = model; }
  virtual const UiMenuShortItem* MenuItemsShort() const { return nullptr; }
  virtual const UiMenuLongItem* MenuItems() const { return nullptr; }
  // Item 1, 100 wide and empty: where the frame writes message texts.
  virtual void SetupStatusLine(UiObject* statusLine);
  virtual bool Query(int) const { return false; }

  void SetOwner(AppWindow* window) { owner_ = window; }
  AppWindow* Owner() const { return owner_.Get(); }
  DepNode* Model() const { return model_.Get(); }
  AppFrame* Frame() const { return frame_; }
  ToolBar* GetToolBar() const { return toolBar_; }
  UiObject* MenuBar() const { return menuBar_; }
  UiObject* StatusLine() const { return statusLine_; }
  UiObject* FocusChild() const { return focusChild_; }
  uint16_t& UseCount() { return useCount_; }
  uint8_t WindowFlags() const { return windowFlags_; }
  void SetDependent(bool on) {
    windowFlags_ = on ? (windowFlags_ | kDependent) : (windowFlags_ & static_cast<uint8_t>(~kDependent));
  }
  bool IsActive() const { return (windowFlags_ & kActive) != 0; }
  bool IsDependent() const { return (windowFlags_ & kDependent) != 0; }

  // Menu bar operations by item id; nothing without a menu bar.
  void SetMenuItemText(uint16_t itemId, const char* text);
  void EnableMenuItem(uint16_t itemId, bool on);
  void SetMenuItemSelected(uint16_t itemId, bool on);
  void SetMenuItemChecked(uint16_t itemId, bool on);
  int TapMenuItem(uint16_t itemId);
  void RefreshToolBar();
  // Builds the menu bar: the close item, the window's items, the frame's.
  void BuildMenuBar();
  // Enables the close items (the bar's and the frame menu's "Close") as the frame allows
  // closing this window; an item whose state changes is redrawn.
  void UpdateCloseItems();

 private:
  bool RouteEditInput(UiMessage& message);

  ShortRef model_;
  WindowRef owner_;
  ToolBar* toolBar_ = nullptr;
  UiObject* menuBar_ = nullptr;
  UiObject* statusLine_ = nullptr;
  AppFrame* frame_;
  UiObject* focusChild_ = nullptr;
  uint16_t useCount_ = 0;
  uint8_t windowFlags_ = 0;
  std::unique_ptr<AppWindowMenuTables> menuTables_;
};
