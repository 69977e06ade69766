// Item lists: a scrolling window whose client children are its items (text
// buttons, one a line), with a current item that follows the focus, key
// movement and paging, and signal 13 to the parent when it changes; and the
// drop-down list, which folds to the current item's text beside an arrow.
#pragma once

#include <cstdint>

#include "ui/ui_window.h"

class UiIcon;
class UiTextButton;

class UiItemListBase : public UiWindow {
 public:
  static constexpr uint16_t kWrap = 0x2000;
  static constexpr uint16_t kNone = 0xFFFF;

  UiItemListBase(const UiRect& rect, uint16_t id, uint16_t style);

  int16_t Message(UiMessage& message) override;
  void Add(UiObject* child, bool redraw) override;
  void AddToEnd(UiObject* child, bool redraw) override;
  UiObject* Remove(UiObject* child, bool redraw) override;
  // Places the items in the client rect.
  virtual void LayoutItems() = 0;

  UiObject* CurrentItem() const { return current_; }
  // n < 0 clears the current item; an index past the items does nothing. The item made
  // current is told to ShowCurrent.
  void SelectIndex(int n);
  void SetCurrent(UiObject* item);
  // Position among all children; kNone for null or a stranger.
  uint16_t IndexOf(const UiObject* child) const;
  // Position of the current item among the items; kNone when none.
  uint16_t CurrentIndex() const;
  uint16_t CurrentId() const;
  // Destroys every item; the number of children seen.
  virtual int Clear();
  UiObject* Next();
  UiObject* Previous();
  UiObject* PageDown();
  UiObject* PageUp();
  void ScrollToCurrent(bool redraw);
  // One text button per entry (ids 1, 2, ...); the lists end with 0 / null.
  void FillFromMessages(const int16_t* numbers);
  void FillFromTexts(const char* const* texts);
  int ItemCount() const;
  UiObject* ItemAt(int n) const;
  void SetSpacing(int16_t rows) { spacing_ = rows; }

 protected:
  // What shows the current item besides the item itself follows it (the drop-down's row).
  virtual void ShowCurrent() {}
  // A page of items forward or back from the current one, as far as the client area holds.
  UiObject* PageStep(bool forward);
  static bool IsItem(const UiObject* child) { return child && !(child->status & kUiNonClient); }
  bool Horizontal() const { return type == 163; }
  bool IsFoldedDropDown() const;
  // Adds or removes the automatic bars, the items laid out again to the client rect they leave.
  void FitBars();
  // Each item as wide (a horizontal list: as high) as the client rect, where it stands along.
  void FitItemsAcross();
  // Adds one item and lays the list out again.
  void Place(UiObject* child, bool atEnd, bool redraw);
  void PostSelection(uint16_t itemId);
  // Gives the focus to the item under point; true when there is one.
  bool FocusItemAt(UiPoint point);

  UiObject* current_ = nullptr;
  int16_t spacing_ = 1;
  bool selectionPending_ = false;
};

// Items stacked top to bottom, each as wide as the client rect.
class UiItemList : public UiItemListBase {
 public:
  UiItemList(const UiRect& rect, uint16_t id, uint16_t style);
  void LayoutItems() override;
  void GetVScrollInfo(UiScrollInfo* info) override;
};

// Items side by side, each as high as the client rect; 608 / 609 move.
class UiHItemList : public UiItemListBase {
 public:
  UiHItemList(const UiRect& rect, uint16_t id, uint16_t style);
  void LayoutItems() override;
};

class UiDropDownList : public UiItemList {
 public:
  static constexpr uint16_t kArrowId = 1000;
  static constexpr int16_t kFoldedHeight = 11;

  UiDropDownList(const UiRect& rect, uint16_t id, uint16_t style);

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Resize(const UiRect& rect) override;
  void InitClientRect() override;
  void AddToEnd(UiObject* child, bool redraw) override;
  void Add(UiObject* child, bool redraw) override;
  int Clear() override;

  // Folds to the row; the height it had, when taller than the row, is the next open height.
  void Fold();
  // Folds an unfolded list: Enter keeps the current (or pressed) item, Escape
  // (keep false) puts back the item that was current when it unfolded.
  void Close(bool keep);
  // The unfolded height: 13 + the items' heights (+ font 7's with a title).
  void FitHeight(bool withTitle);
  bool Unfolded() const { return unfolded_; }
  int16_t UnfoldedHeight() const { return unfoldedHeight_; }
  UiTextButton* Display() const { return display_; }
  UiIcon* Arrow() const { return arrow_; }

 private:
  void FoldedLayout();
  void Toggle();
  void FoldAndRedrawParent();
  void ShowCurrentText();
  // An item selected by index, the list folded or open, is shown in the row too: a dialog
  // that filled its list again and selected an entry left the row empty.
  void ShowCurrent() override { ShowCurrentText(); }
  // Runs fn with the vertical automatic bar off while folded.
  template <typename Fn>
  void WithoutBarWhileFolded(Fn fn);
  // The part of the open list's scroll bar under p (the bar itself on its track), else null.
  UiObject* BarPartAt(UiPoint p) const;
  // Hands a pen message the list holds on to the part of its bar the press went to.
  void PassToBarPart(const UiMessage& m);

  bool pressed_ = false;
  uint16_t pressedItem_ = 0;
  // The part of the bar a press went to while the list kept the pen (null when that part
  // took the pen itself, or no press is held on the bar).
  UiObject* barPart_ = nullptr;
  uint16_t openedIndex_ = kNone;  // the current item's index when the list unfolded
  int16_t unfoldedHeight_ = 0;
  int16_t foldedHeight_ = kFoldedHeight;
  bool unfolded_ = false;
  UiIcon* arrow_ = nullptr;
  UiTextButton* display_ = nullptr;
};
