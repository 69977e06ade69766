// AppFrame (window number 200): the one frame of the handheld screen. It
// carries the menu bar and the tool-bar row and shows one application window
// over the whole application area or two, one in each half, in six layout
// modes (three of them making room for the soft keyboard). Also the counted
// window reference, the pane rectangles and the frame's free functions.
#pragma once

#include <cstdint>

#include "ui/ui_dialog_window.h"
#include "ui/ui_menu.h"

class AppWindow;
class ClipItem;
class FrameRunTarget;
class FrameTextSource;
class UiMessageWindow;
class UiStatusLine;

// The application area, its upper half and its lower half (from the store's
// pane rectangles).
UiRect AppFullPaneRect();
UiRect AppUpperPaneRect();
UiRect AppLowerPaneRect();

// Counted reference to an application window: taking adds one to the
// window's use count; dropping subtracts one, or destroys the window when the
// count found is below 2.
class WindowRef {
 public:
  WindowRef() = default;
  explicit WindowRef(AppWindow* window) : window_(window) { Retain(); }
  WindowRef(const WindowRef& other) : WindowRef(other.window_) {}
  ~WindowRef() { Release(); }
  // Takes the new reference before dropping the old one; nothing when both
  // name the same window.
  WindowRef& operator=(AppWindow* window);
  WindowRef& operator=(const WindowRef& other) { return *this = other.window_; }

  void Release();
  // Exchanges the windows of two references; no count changes.
  void Swap(WindowRef& other);
  AppWindow* Get() const { return window_; }
  AppWindow* operator->() const { return window_; }
  explicit operator bool() const { return window_ != nullptr; }

 private:
  void Retain();
  AppWindow* window_ = nullptr;
};

class AppFrame : public UiDecoratedWindow {
 public:
  static constexpr uint8_t kWindowNumber = 200;
  // Frame flags.
  static constexpr uint32_t kFirstShowDone = 0x1;
  static constexpr uint32_t kForwarding = 0x2;
  static constexpr uint32_t kClosing = 0x4;

  // toolSplitX: where the active window's part of the tool-bar row begins; the frame's own
  // part left of it holds nothing in this program, so the program's frames pass
  // kAppWholeToolRow and each window's tool bar takes the whole row from the left margin the
  // frame's part would have had.
  static constexpr int kAppWholeToolRow = 3;
  AppFrame(const UiRect& rect, int toolSplitX);
  ~AppFrame() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  bool DelegatesFocus() const override { return true; }
  UiObject* FocusTarget() override;
  void SetFocusTarget(UiObject*) override {}
  // Hands text to object as a paste with a temporary clipboard item.
  void DeliverText(UiObject* object, const char* text) override;
  virtual void NotifyModelChanged(const void* model);
  virtual void NotifyPartner(AppWindow* window);
  // A document (a window model) was activated with a new state.
  virtual void NotifyModelActivated(const void* /*model*/, int /*state*/) {}
  virtual const UiMenuShortItem* FrameMenuShort() const { return nullptr; }
  virtual const UiMenuLongItem* FrameMenuItems() const;
  virtual void OnFirstShow() {}

  // Pane geometry and queries.
  AppWindow* OtherPane(const AppWindow* window) const;
  UiRect OtherPaneRect(const AppWindow* window) const;
  UiRect ToolAreaRect() const;
  UiRect FrameToolAreaRect() const;
  static UiRect BarsRect();
  bool IsWindowOpen(int number) const { return FindWindowByNumber(number) != nullptr; }
  AppWindow* FindWindowByNumber(int number) const;
  bool CanClose(const AppWindow* window) const;
  bool IsKeyboardLayout() const { return mode_ == 2 || mode_ == 4 || mode_ == 5; }

  // Installs the frame's main window, the window the program started with: a closed window
  // without an owner gives its pane back to it, a window that takes its pane keeps it as its
  // owner, and it is never closed itself. The handheld software installs none; a program that
  // starts Main does (AppStartMainWindow).
  void SetBaseWindow(AppWindow* window) { baseWindow_ = window; }

  // Placing and removing windows.
  void SetPaneWindow(AppWindow* reference, AppWindow* window, bool redraw);
  void SetUpperWindow(AppWindow* window, bool draw, bool activate);
  void SetLowerWindow(AppWindow* window, bool draw, bool activate);
  int ReplaceWindow(AppWindow* old, AppWindow* window, bool redraw, bool activate);
  AppWindow* SetPaneWindowUnique(AppWindow* reference, AppWindow* window, bool redraw);
  int CloseWindow(AppWindow* window);
  int RemoveWindow(AppWindow* window);
  int ShowWindow(AppWindow* window, bool redraw);
  void OpenWindow(AppWindow* window, bool keepLayout);
  int FillEmptyPanes();
  void SetActiveWindow(AppWindow* window);
  // A press on object, inside the pane window that is not active: that window takes the focus
  // and becomes the active one, before the press acts where it landed. True when it did.
  bool ActivatePaneOf(const UiObject* object);
  // Shows the active window's bars that are not in the frame yet (after it
  // rebuilt them) and redraws the bar area.
  void AttachActiveBars();

  // Layout commands; 1 when the layout changed.
  int SplitPanes();
  int Maximize();
  int TogglePanes();
  int SwapPanes();
  int SwapPanesAndFocus();
  void ShrinkForKeyboard();
  void RestoreFromKeyboard();

  // Services for the applications.
  void SetClipboard(ClipItem* item);
  ClipItem* GetClipboard();
  void SetFocusObject(FrameRunTarget* action);
  void ReleaseFocusObject(FrameRunTarget* action);
  FrameRunTarget* TakeFocusObject();
  void ClearFocusOwner(const AppWindow* window);
  void SetFocusOwner(AppWindow* window) { focusOwner_ = window; }
  // Runs the out-of-memory box; its result, 0 while it is already up.
  int ShowMemoryBox();
  void OfferText(const char* text);
  void WithdrawText();
  // Sends a copy of message (source the frame) to both pane windows and the base window.
  void Broadcast(const UiMessage& message);
  // Message 3844 with the visible application area.
  void BuildAreaMessage(UiMessage* out) const;
  void RedrawApplicationArea();
  void InvalidateApplicationArea();
  // Taps (pen down and up at its centre) every item of the menu bar with the
  // command as id; 1 when one was found.
  static int TapMenuItem(UiObject* menuBar, uint16_t command);
  int TapActiveMenuItem(uint16_t command);
  // The active window's status line, or null.
  UiStatusLine* ActiveStatusLine() const;

  AppWindow* Upper() const { return upper_.Get(); }
  AppWindow* Lower() const { return lower_.Get(); }
  AppWindow* Active() const { return active_.Get(); }
  AppWindow* BaseWindow() const { return baseWindow_.Get(); }
  AppWindow* FocusOwner() const { return focusOwner_; }
  FrameRunTarget* FocusAction() const { return focusAction_; }
  int Mode() const { return mode_; }
  uint32_t Flags() const { return frameFlags_; }
  UiObject* FrameMenuBar() const { return menuBar_; }
  UiMessageWindow* MemoryBox() const { return memoryBox_; }
  FrameTextSource* TextSource() const { return textSource_; }

 private:
  void SendRect(AppWindow* window, const UiRect& rect);
  void AttachBars(AppWindow* window);
  void RedrawBars();
  // Gives the keyboard's room back, then hides it.
  void HideKeyboard();
  bool DetachUpper();
  bool DetachLower();
  void Place(AppWindow* window);
  void SendRemoved(UiObject* object);
  void TakeOut(AppWindow* window);
  void CloseDependent(AppWindow* window);
  int RemoveAndRedraw(AppWindow* window);
  void DrawActiveBorder();
  // The pane windows' close items follow what CanClose answers now: the panes just changed.
  void RefreshCloseItems();
  void RedrawFrame();
  void OnResize();
  void CloseActive();
  void RunFocusAction();
  void DeliverTo(AppWindow* window, const UiMessage& message);

  WindowRef baseWindow_;
  WindowRef upper_;
  WindowRef lower_;
  WindowRef active_;
  int mode_ = 0;
  UiObject* menuBar_ = nullptr;
  UiMessageWindow* memoryBox_ = nullptr;
  FrameRunTarget* focusAction_ = nullptr;
  AppWindow* focusOwner_ = nullptr;
  FrameTextSource* textSource_ = nullptr;
  uint32_t frameFlags_ = 0;
  int toolSplitX_ = 0;
  bool primary_ = true;  // the frame the applications find, not a second one
};

// The first child of the object manager with window number 200, or null.
AppFrame* CurrentAppFrame();
// Pops the input owners, then shows the memory box at once or, deferred or
// while no frame is there to show it, queues the report (message 3886).
void ShowMemoryReport(bool deferred);
// 1 when bytes are free; else the report (when asked) and 0.
int EnsureFreeMemory(int64_t bytes, bool report, bool deferred);
void PopAllInputOwners();
void ClearFrameFocusAndClipboard();
// Processes what is pending, then queues message 3841 with the command.
void PostSystemCommand(uint16_t command);
// Runs the dialog modally. A result that changed nothing (1000, 1003, 1005,
// 1007, 1021) gives the result - 1000; any other posts the command (message
// 3841) and is returned. 0 for a null dialog.
int RunCommandDialog(UiWindow* dialog, uint16_t command);
