// Menus: the menu bar, pop-up menus and menu items with check marks, radio
// groups, separators and the disabled look; built from descriptor tables.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/ui_object.h"
#include "ui/ui_text_holder.h"

// Item style bits.
enum UiMenuStyle : uint16_t {
  kUiMenuSeparator = 0x0001,
  kUiMenuBarLeft = 0x0008,  // bar item drawn at its left, 9 pixels wider
  kUiMenuGroupBreak = 0x0100,
  kUiMenuCheck = 0x0200,
  kUiMenuChecked = 0x0400,
  kUiMenuRadio = 0x0800,
  kUiMenuSelected = 0x1000,
  kUiMenuEnabled = 0x8000,
};

// Descriptor tables end with an entry whose id and style are both 0.
struct UiMenuShortItem {
  const char* text;
  uint16_t id;
  uint16_t style;
  const UiMenuShortItem* submenu;
};

struct UiMenuLongItem {
  const char* text;
  int32_t message;  // -1: the text; else the message text of that number
  uint16_t id;
  uint16_t style;
  const UiMenuLongItem* submenu;
};

class UiPopupMenu;

// One entry (type 10); may own a submenu.
class UiMenuItem : public UiObject, public UiTextHolder {
 public:
  explicit UiMenuItem(const UiMenuShortItem& d);
  UiMenuItem(const UiMenuLongItem& d, bool buildSubmenu);
  ~UiMenuItem() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  UiObject* Find(uint16_t id, bool deep) override;

  virtual void GetExtent(UiRect* out, uint8_t parentType);
  virtual void CloseSubmenu();
  virtual void SetSelected(bool on);
  virtual void SetChecked(bool on);
  virtual void Enable(bool on);
  virtual void SetTarget(UiObject* window);
  bool IsGroupBreak() const { return (style & kUiMenuGroupBreak) != 0; }
  bool IsChecked() const { return (style & kUiMenuChecked) != 0; }
  bool IsSelected() const { return (style & kUiMenuSelected) != 0; }
  bool IsEnabled() const { return (style & kUiMenuEnabled) != 0; }
  // Highlights the item and opens its submenu.
  virtual void Open();
  virtual bool HasSubmenu() const { return submenu_ != nullptr; }
  void SetSelectedQuietly(bool on);

  UiPopupMenu* Submenu() const { return submenu_; }
  bool SubmenuOpen() const { return submenuOpen_; }
  bool Highlighted() const { return highlighted_; }
  void SetHighlighted(bool on) { highlighted_ = on; }
  // Highlighted and redrawn, without opening anything.
  void Highlight() {
    highlighted_ = true;
    Redraw();
  }
  UiObject* Target() const { return target_; }

 protected:
  // Builds the submenu when it is missing (lazy items); false when none.
  virtual bool EnsureSubmenu() { return submenu_ != nullptr; }
  void Choose();
  void OpenSubmenu(bool below);
  void Redraw();

  UiPopupMenu* submenu_ = nullptr;
  bool submenuOpen_ = false;
  bool highlighted_ = false;
  UiObject* target_ = nullptr;

 private:
  void InitItem();
};

// An item whose submenu is built when it opens and deleted when it closes (type 33).
class UiLazyMenuItem : public UiMenuItem {
 public:
  explicit UiLazyMenuItem(const UiMenuLongItem& d);
  UiObject* Find(uint16_t id, bool deep) override;
  void CloseSubmenu() override;
  bool HasSubmenu() const override { return table_ != nullptr; }

 protected:
  bool EnsureSubmenu() override;

 private:
  const UiMenuLongItem* table_;
};

// A vertical list of items shown on top of everything (type 3).
class UiPopupMenu : public UiObject {
 public:
  UiPopupMenu(const UiMenuShortItem* items, bool focusable);
  UiPopupMenu(const UiMenuLongItem* items, bool focusable, bool lazy);
  // A menu still shown leaves the object manager first; its owner's pointer
  // to it is cleared (a shown menu may be deleted with the manager's tree).
  ~UiPopupMenu() override;
  // Where the owner keeps this menu (cleared when the menu goes).
  void SetOwnerSlot(UiPopupMenu** slot) { ownerSlot_ = slot; }

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  // Shows the menu at (x, y) on top of everything and gives it the input.
  void Popup(int x, int y);
  UiRect Extent();
  void UnhighlightOthers(UiMenuItem* item);
  void LayoutItems();
  // The key handler: 606/607 move, 608 back to the opener, 609 into an open
  // submenu, 13 presses, 27 closes.
  virtual int16_t HandleKey(uint16_t key);
  void SetTarget(UiObject* window);

 private:
  void Init(bool focusable);
  UiPopupMenu** ownerSlot_ = nullptr;
};

// A horizontal row of items (type 9 or 32).
class UiMenuBar : public UiObject {
 public:
  UiMenuBar(const UiMenuShortItem* items, uint8_t barType);
  UiMenuBar(const UiMenuLongItem* items, uint8_t barType);

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void PlaceItems();
  void SetActive(bool on) { active_ = on; }
  bool Active() const { return active_; }
  void SetTarget(UiObject* window);
  // Closes every open menu of the bar and unhighlights its items.
  void Close();
  // The bar's keys: 650 highlights the first item; 608/609 move along the bar
  // (or back to the opening item), 607/606 down and up, 13 chooses or opens,
  // 27 closes or leaves.
  virtual int16_t HandleKey(uint16_t key);

 private:
  friend void UiMenuBarInitLong(UiMenuBar* bar, const UiMenuLongItem* items, uint8_t barType);
  // Puts the items the overflow menu holds back on the bar, in their first order.
  void TakeBackOverflow();
  bool active_ = false;
  // The last item of a bar too narrow for all its titles: its menu holds the titles
  // that did not fit, so that none is drawn cut and every one stays reachable.
  UiMenuItem* overflow_ = nullptr;
  std::vector<UiObject*> order_;
};

// The long-descriptor initialiser of a bar: its rect, type, status and frame,
// then one item per descriptor (id 55 and id 1 lazy items, font 2).
void UiMenuBarInitLong(UiMenuBar* bar, const UiMenuLongItem* items, uint8_t barType);

UiMenuItem* UiMenuFindItemByText(UiObject* menu, const char* text);
void UiMenuSetItemText(UiObject* menu, uint16_t id, const char* text);
void UiMenuEnableItem(UiObject* menu, uint16_t id, bool on);
void UiMenuSetSelectedQuietly(UiObject* menu, uint16_t id, bool on);
void UiMenuSetCheckedQuietly(UiObject* menu, uint16_t id, bool on);
UiMenuItem* UiMenuFindHighlighted(UiObject* firstItem);
UiMenuItem* UiMenuFindDeepestOpen(UiObject* firstItem);
UiMenuItem* UiMenuFindParentItem(UiObject* item, UiObject* firstItem);
// The next / previous enabled sibling that is no group break and not id 55, wrapping.
UiMenuItem* UiMenuNextEnabled(UiObject* item);
UiMenuItem* UiMenuPreviousEnabled(UiObject* item);
void UiMenuMoveHighlight(UiMenuItem* from, UiMenuItem* to);
