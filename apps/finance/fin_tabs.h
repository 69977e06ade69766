// The financial window's two-tab notebook below the page (Help and Format), which shows only
// its tab row until a tab is opened, and the Format tab's panel of the shown page's settings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/finance/fin_catalog.h"
#include "ui/ui_notebook.h"
#include "ui/ui_window.h"

class FinPageData;

constexpr uint16_t kFinNotebookId = 1994;
constexpr uint16_t kFinNotebookStyle = 1282;
constexpr int kFinTabRowHeight = 13;
constexpr uint16_t kFinMsgSettingButton = 0x4000;  // data: a setting index; the tool-bar label follows
constexpr uint16_t kFinMsgSettingChoice = 0x4001;  // data: a setting index; the Format tab follows
constexpr uint16_t kFinSettingTitleId = 2000;
constexpr uint16_t kFinSettingChoiceId = 2100;

class FinInfoNotebook : public UiNotebook {
 public:
  static constexpr uint16_t kCollapsedSymbol = 0xEE85;
  static constexpr uint16_t kExpandedSymbol = 0xEE87;

  // Collapsed: moved down so that only the tab row shows at the bottom of rect.
  FinInfoNotebook(const UiRect& rect, int tabCount);

  int16_t Message(UiMessage& message) override;

  // The tab's text without its symbol.
  void SetTabText(int tab, const char* text);
  // The size the notebook takes when tab shows expanded (its bottom is the window's bottom).
  void SetTabRect(int tab, const UiRect& rect);
  const UiRect& TabRect(int tab) const { return rects_[static_cast<size_t>(tab)]; }
  // The tab's text as shown, with its symbol on the current tab.
  std::string ShownTabText(int tab) const;

  void ToggleExpanded();
  void SelectTab(int tab);
  void ShowTab(int tab);
  void SelectTabCollapsed(int tab);

  bool Collapsed() const { return collapsed_; }
  int CurrentTab() const { return SelectedPage(); }
  // Called after the notebook moved or changed its size, so that the window lays out again.
  void SetLayoutHook(std::function<void()> hook) { layoutHook_ = std::move(hook); }

 private:
  void ShowSymbol(int tab, bool on);
  // Takes tab's stored rectangle, kept to its tab row while collapsed.
  void Place(int tab);
  void AfterMove();

  std::vector<UiRect> rects_;
  std::vector<std::string> texts_;
  std::function<void()> layoutHook_;
  bool collapsed_ = true;
};

// Hides each child of window that its parent's client area cuts through, until it scrolls in
// whole: half a letter reads as another one, and a control half shown takes no taps the user
// can aim. hidden keeps the children it hid; only those are shown again.
void FinHideCutChildren(UiObject* window, std::vector<UiObject*>* hidden);

// The Format tab's rows: one title and one choice per setting of the shown page.
class FinSettingsPanel : public UiWindow {
 public:
  // notify receives 0x4000 when a choice changes a setting (the financial window).
  FinSettingsPanel(const UiRect& rect, FinPageData* data, UiObject* notify);

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  // A row the scrolled tab's edge cuts through is hidden first (see FinHideCutChildren).
  void Draw() override;

  void AddSetting(const FinSettingEntry& entry);
  FinPageData* Data() const { return data_; }

 private:
  FinPageData* data_;
  UiObject* notify_;
  int row_;
  std::vector<UiObject*> cutRows_;
};
