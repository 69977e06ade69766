// Tool bars: ToolBar (type 35), a row of 22 x 15 tool buttons on two pages
// with a page switch (id 101) at its right end; AppToolBar, which spreads its
// buttons over the pages by width (opening further pages when two don't hold
// them, so that no button lies past the screen's edge) and again after every
// resize; SplitToolBar,
// whose pages the application chooses and which shows both side by side when
// they fit; and the tool bar's cycle and toggle buttons.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/app_view.h"
#include "ui/ui_controls.h"

class ToolBar : public AppViewWindow {
 public:
  static constexpr uint8_t kType = 35;
  static constexpr uint16_t kSwitchId = 101;
  static constexpr uint16_t kSwitchClick = kSwitchId * 16 + 136;  // 1752

  explicit ToolBar(const UiRect& rect);
  // Deletes the page that is not shown (the shown one goes with the children).
  ~ToolBar() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  // A child of the bar itself is added to the bar; anything else to the first page.
  void Add(UiObject* child, bool redraw) override;
  UiObject* Remove(UiObject* child, bool redraw) override;
  // To the first page while it fits left of the switch, else to the second.
  void AddToolButton(UiObject* button, bool redraw) override;
  void RefreshButtons() override;
  // The page is the application's wish; this bar ignores it.
  virtual void AddToolButtonTo(UiObject* button, bool redraw, int page);

  virtual void ShowFirstPage();
  virtual void ShowSecondPage();
  // The next page that has buttons, after the last one the first.
  void TogglePage();
  // Takes every page off the bar (something else stands in their place, as the sheet's
  // reference keypad does) until a page is shown again; a resize keeps them off.
  void HidePages();
  bool PagesHidden() const { return pagesHidden_; }
  // The first page back after HidePages.
  void ShowPagesAgain();
  void SetSwitchActive();
  void SetSwitchInactive();
  // Empties both pages' child lists without touching the buttons, which are
  // owned elsewhere.
  void ForgetPageButtons();

  int PageIndex() const { return pageIndex_; }
  UiIcon* Switch() const { return switchIcon_; }
  AppViewWindow* FirstPage() const { return firstPage_; }
  AppViewWindow* SecondPage() const { return secondPage_; }
  // Page i (0 the first, 1 the second, then those an AppToolBar opens), or null.
  AppViewWindow* Page(int i) const;
  int PageCount() const { return 2 + static_cast<int>(laterPages_.size()); }

 protected:
  // The switch back at the client rect's right end.
  void PlaceSwitch();
  // The application view handler, for the subclasses' own handlers.
  int16_t BarMessage(UiMessage& message);
  static void MakeToolButton(UiObject* button);
  AppViewWindow* NewPage() const;
  // Shows page i in place of the one shown; signal 10 for the first page, 9 for any other.
  void ShowPage(int i);
  const UiBitmap* SwitchImageFor(int i) const;

  int16_t pageIndex_ = -1;
  bool pagesHidden_ = false;
  UiIcon* switchIcon_ = nullptr;
  AppViewWindow* firstPage_ = nullptr;
  AppViewWindow* secondPage_ = nullptr;
  // The third page on, opened only when the second is full.
  std::vector<AppViewWindow*> laterPages_;

 private:
  void Build();
};

class AppToolBar : public ToolBar {
 public:
  explicit AppToolBar(const UiRect& rect) : ToolBar(rect) {}

  // After a resize the pages are made anew and the buttons spread again.
  int16_t Message(UiMessage& message) override;
  void AddToolButton(UiObject* button, bool redraw) override { AddToolButtonTo(button, redraw, 0); }
  // Once the first page exists the width alone decides the page.
  void AddToolButtonTo(UiObject* button, bool redraw, int page) override;
  // Takes every button out of from and gives it to the bar again.
  void MoveButtons(AppViewWindow* from);
};

class SplitToolBar : public AppToolBar {
 public:
  explicit SplitToolBar(const UiRect& rect) : AppToolBar(rect) {}

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  // To the page named; a page other than 0 or 1 means the second.
  void AddToolButtonTo(UiObject* button, bool redraw, int page) override;
  void ShowFirstPage() override;
  void ShowSecondPage() override;
  // Both pages side by side when they fit, else one at a time.
  void Fit();
};

// One picture of a cycle button and the id that goes with it; a table ends
// with a null picture.
struct CycleState {
  const UiBitmap* bitmap;
  uint16_t id;
};

// A tool button that steps to its next picture (and id) on every click.
class CycleButton : public UiIcon {
 public:
  static constexpr int kMaxStates = 257;

  CycleButton(const UiRect& rect, const CycleState* states, uint16_t style);

  void SendSignal(int n) override;
  void Advance();
  void SelectIndex(int index);
  void SelectById(uint16_t stateId);
  // Keeps the current id when the new table has it, else its first entry;
  // bit 0 of the result is set when the id was not found.
  int SetStates(const CycleState* states);
  int IndexOfId(uint16_t stateId) const;
  int StateIndex() const { return stateIndex_; }
  void SetAutoAdvance(bool on) { autoAdvance_ = on; }

 private:
  int Count() const;
  void Show(int index);

  const CycleState* states_;
  int stateIndex_ = 0;
  bool autoAdvance_ = true;
};

// A tool button that latches on at one click and off at the next: signal 9
// when on, 10 when off.
class ToggleButton : public UiIcon {
 public:
  ToggleButton(const UiRect& rect, const UiBitmap* bitmap, uint16_t id, uint16_t style);

  int16_t Message(UiMessage& message) override;
  void SetOn(bool on) { SetLatched(on); }
};

// The page switch's pictures: first page shown, second page shown, disabled.
const UiBitmap* ToolBarSwitchImage(int which);
