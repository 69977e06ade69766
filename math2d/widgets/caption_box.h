// The icon list (an item list that shows the icon of its selected entry on
// its parent), the caption box that frames a group of controls, and the small
// layout steps of the windows that hold them.
#pragma once

#include <cstdint>

#include "ui/ui_item_list.h"
#include "ui/ui_object.h"
#include "ui/ui_text_holder.h"

struct UiBitmap;

class IconItemList : public UiItemList {
 public:
  IconItemList(const UiRect& rect, uint16_t id, uint16_t style);
  ~IconItemList() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;

  // Where the icon of the selected entry goes, in the parent's client coordinates.
  void SetIconPosition(int16_t x, int16_t y);
  // Copies the null-terminated pointer array (the bitmaps stay the caller's);
  // null or an empty array leaves the list without icons.
  void SetIcons(const UiBitmap* const* icons);
  void SetEntriesFromMessages(const int16_t* numbers, const UiBitmap* const* icons);
  void SetEntriesFromTexts(const char* const* texts, const UiBitmap* const* icons);

  bool HasIcons() const { return icons_ != nullptr; }
  int IconCount() const { return iconCount_; }
  int16_t IconX() const { return iconX_; }
  int16_t IconY() const { return iconY_; }

 private:
  // The icon of the selected entry; null without icons, selection or such an icon.
  const UiBitmap* SelectedIcon() const;

  const UiBitmap** icons_ = nullptr;
  int iconCount_ = 0;
  int16_t iconX_ = 0;
  int16_t iconY_ = 0;
};

class CaptionBox : public UiObject, public UiTextHolder {
 public:
  static constexpr uint8_t kType = 25;
  // Status bit of an active box and of its active children.
  static constexpr uint16_t kActive = 0x0200;
  static constexpr int kCaptionFont = 9;

  CaptionBox(const UiRect& rect, const char* caption, uint16_t style);

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Add(UiObject* child, bool redraw) override;
  UiObject* Remove(UiObject* child, bool redraw) override;
  // Turns the box and its simple controls (types 5, 14, 15) on or off; a
  // second call with the same value changes nothing.
  virtual void SetChildrenActive(bool on);

  // The x range the caption covers in the top edge, in screen coordinates.
  int CaptionLeft() const;
  int CaptionRight() const;
};

// Offsets the control's real rect and hands it to its Resize.
void MoveControlBy(UiObject* control, int dx, int dy);
// Makes the control as wide as its parent's client area, top-left kept; 1.
int FitToParentWidth(UiObject* control);
// Runs step for the list, then for each of its entries and theirs, depth
// first, at most kApplyDepth levels deep; 1.
constexpr int kApplyDepth = 32;
int ApplyToEntries(int (*step)(UiObject*), UiObject* list);
