// The financial application's window (number 236): the calculation history as its document,
// a page area showing the page of the current history entry, the Help/Format notebook
// below it, the Solve buttons in the text-button bar, back and forward with the clipboard
// buttons in the tool bar, and the Calculations and Edit menus. The history is read from
// "finance" when the window first builds its bars and written back when it closes.
//
// The Cash entry of the Cash Flow page lives here too: the dialog that chooses a list
// variable and the reading of at most 80 real numbers from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/finance/fin_page.h"
#include "numtext/decimal.h"
#include "ui/app_window.h"
#include "ui/dialog.h"

class FinHistory;
class FinInfoNotebook;
class UiIcon;
class UiListBox;
class UiTextView;

constexpr int32_t kFinMaxCashList = 80;
constexpr uint16_t kFinBackButton = 1998;
constexpr uint16_t kFinForwardButton = 1997;

// One list variable the Cash dialog offers: what it shows, and where it lies.
struct FinListItem {
  std::string text;
  std::string folder;
  std::string name;
};

// Every list variable of "main" and the user folders (as folder\name, in directory order),
// then the six built-in lists of "system" under their own names.
std::vector<FinListItem> FinListVariables();

// "Choose a list": the list variables in a list box; OK copies the selected entry's folder
// and name into the caller's strings (nothing when none is selected).
class FinCashListDialog : public Dialog {
 public:
  static constexpr uint16_t kListId = 2140;
  static constexpr uint16_t kOkId = 1002;

  FinCashListDialog(std::string* folder, std::string* name);
  int16_t Message(UiMessage& message) override;
  // The keys move through the list from the start.
  UiObject* FocusTarget() override;
  UiListBox* List() const { return list_; }
  const std::vector<FinListItem>& Items() const { return items_; }

 private:
  std::string* folder_;
  std::string* name_;
  std::vector<FinListItem> items_;
  UiListBox* list_ = nullptr;
};

// The Cash values of a list: 0 with at most 80 numbers in *values; 2156 (the Help text
// "Cash may only contain real numbers") when an element is neither a real number nor an
// expression that evaluates to one, or cannot be read; -1 when the variable is no list or an
// empty one. *values is filled only on success.
int32_t FinReadCashList(const char* folder, const char* name, std::vector<DecimalNumber>* values);

class FinWindow : public AppWindow, public FinPageHost {
 public:
  static constexpr uint8_t kNumber = kFinWindowNumber;

  // folder and name of the stored history: "system" and "finance" when null or empty.
  FinWindow(const UiRect& rect, AppFrame* frame, const char* folder = nullptr, const char* name = nullptr);
  ~FinWindow() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  UiObject* FocusTarget() override;
  ToolBar* CreateToolBar() override;
  UiObject* CreateStatusLine() override;
  void SetupStatusLine(UiObject* statusLine) override;
  void BuildBars() override;
  void DropBars() override;
  const UiMenuLongItem* MenuItems() const override;

  // FinPageHost
  void ShowHelpText(int32_t message, bool show) override;
  void SetToolText(uint16_t id, const char* text) override;
  bool IsActiveWindow() const override { return IsActive(); }
  UiObject* HostWindow() override { return this; }

  void ShowPage(int32_t kind);
  void RefreshPages();
  void UpdateHistoryButtons();
  // Reads the stored history (the toolkit's string pair first); the variable is deleted
  // afterwards when the window's own names were used and it read whole.
  void LoadHistory();
  // 0 without writing once saved, else the writer's result.
  int SaveHistory();
  void NewCalculation(int32_t kind);
  void DeletePage();
  void ClearAll();

  FinHistory* History() const { return history_; }
  FinCalcPage* Shown() const { return shown_; }
  FinCalcPage* Page(int32_t kind) const { return kind >= 0 && kind < kFinKindCount ? pages_[kind] : nullptr; }
  FinInfoNotebook* Notebook() const { return notebook_; }
  UiTextView* HelpBox() const { return help_; }
  UiIcon* BackButton() const { return back_; }
  UiIcon* ForwardButton() const { return forward_; }
  bool Saved() const { return saved_; }
  // True when a stored history was there but did not read whole: it is kept, and written
  // over only once the user has started a calculation.
  bool LoadFailed() const { return loadFailed_; }

 private:
  void Relayout();

  FinHistory* history_ = nullptr;
  FinCalcPage* pages_[kFinKindCount] = {};
  FinCalcPage* shown_ = nullptr;
  UiWindow* area_ = nullptr;
  FinInfoNotebook* notebook_ = nullptr;
  UiTextView* help_ = nullptr;
  UiWindow* format_ = nullptr;
  UiIcon* back_ = nullptr;
  UiIcon* forward_ = nullptr;
  std::string folder_;
  std::string name_;
  bool notLoaded_ = true;
  bool saved_ = false;
  bool loadFailed_ = false;
};

// Registers the financial window with the window registry.
void FinInstallWindow();
