// UiNotebook: a window with a row of page tabs along its top and one client
// object per page in the page area below; a tab, the next/previous page keys
// or the tab scroller choose the page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/ui_window.h"

struct UiFont;
class UiSpinButton;

class UiNotebook : public UiWindow {
 public:
  static constexpr uint8_t kType = 158;
  static constexpr uint16_t kTextLabels = 0x0400;
  static constexpr uint16_t kNoSideEdges = 0x0001;
  static constexpr uint16_t kScrollerId = 1000;

  UiNotebook(const UiRect& rect, uint16_t style, int pageCount, int tabMargin);
  // Deletes every page client once (a client shared by pages included).
  ~UiNotebook() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void DrawFrame(bool fill) override;

  // Text labels only; a null text leaves the tab empty.
  void SetPageText(int page, const char* text);
  // Object labels (without kTextLabels): the notebook owns the object.
  void SetPageTab(int page, UiObject* label);
  // Replaces (and deletes) the page's client; shown when its page is.
  void SetPageClient(int page, UiObject* client);
  UiObject* PageClient(int page) const;
  // Takes the client out of the notebook without deleting it.
  UiObject* TakePageClient(int page);
  // 1 when the page became the selected one, else 0.
  int SelectPage(int page);
  void Layout();
  void ShowSelectedPage(bool redraw);
  void RedrawTabs();
  // 1 when a tap on the tab row selected a page.
  int TabAt(UiPoint point);

  int PageCount() const { return static_cast<int>(clients_.size()); }
  int SelectedPage() const { return selected_; }
  int FirstTab() const { return firstTab_; }
  int VisibleTabs() const { return visibleTabs_; }
  int TabWidth() const { return tabWidth_; }
  int TabHeight() const { return tabHeight_; }
  const UiRect& PageArea() const { return pageArea_; }
  UiSpinButton* TabScroller() const { return scroller_; }

 private:
  bool Valid(int page) const { return page >= 0 && page < PageCount(); }
  int LabelWidth(int page) const;
  void DrawTab(int page, bool selected);
  int TabRight() const;

  std::vector<std::optional<std::string>> texts_;
  std::vector<UiObject*> tabs_;
  std::vector<UiObject*> clients_;
  const UiFont* font_;
  UiSpinButton* scroller_ = nullptr;
  int tabMargin_;
  int selected_ = 0;
  int visibleTabs_ = 0;
  int firstTab_ = 0;
  int tabWidth_ = 0;
  int tabHeight_ = 0;
  UiRect pageArea_;
};
