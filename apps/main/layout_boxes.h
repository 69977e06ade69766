// Layout boxes: a small box model that dialogs lay their controls out with instead of fixed
// coordinates. A group holds items in a row or a column with a spacing between them, gives
// each flexible item a share of the room left, and finally moves every control into its
// cell with the alignment the item asks for. The toolkit's field panels lay their rows out
// through it (FieldBoxRowLayout, installed by AppMainInstall).
//
// Rectangles are UiRects with both corners inclusive; width = right - left + 1.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/field_panel.h"
#include "ui/ui_rect.h"

class UiObject;

// Alignment modes of an item within its cell (2 bits each way).
enum LayoutAlign : uint8_t { kLayoutStart = 0, kLayoutEnd = 1, kLayoutCentre = 2 };
// The item takes no share of the free room.
inline constexpr uint8_t kLayoutFixed = 0x10;
// The top three bits of the alignment byte belong to the item's owner.
inline constexpr uint8_t kLayoutOwnerBits = 0xE0;

class LayoutItem {
 public:
  LayoutItem() = default;
  explicit LayoutItem(const UiRect& rect) : requested_(rect), current_(rect) {}
  virtual ~LayoutItem() = default;
  LayoutItem(const LayoutItem&) = delete;
  LayoutItem& operator=(const LayoutItem&) = delete;

  // Moves the control into the item's cell (nothing in the base).
  virtual void Apply() {}
  // Places the children (nothing in the base).
  virtual void Arrange() {}
  // Sizes the children (nothing in the base).
  virtual void Measure() {}

  // Current rect := requested, alignment bits cleared (the owner's kept), spacing 4.
  void Reset();
  // Moves r within cell by the horizontal and vertical modes: start flush with the cell's
  // start, end flush with its end, centre centred (the half truncated); r keeps its size.
  static UiRect AlignRect(const UiRect& cell, const UiRect& r, int horizontal, int vertical);

  const UiRect& Requested() const { return requested_; }
  const UiRect& Current() const { return current_; }
  void SetRequested(const UiRect& rect) { requested_ = rect; }
  void SetCurrent(const UiRect& rect) { current_ = rect; }
  uint8_t Spacing() const { return spacing_; }
  void SetSpacing(uint8_t spacing) { spacing_ = spacing; }
  uint8_t Alignment() const { return alignment_; }
  void SetAlignment(uint8_t alignment) { alignment_ = alignment; }
  int Horizontal() const { return alignment_ & 3; }
  int Vertical() const { return (alignment_ >> 2) & 3; }
  bool IsFixed() const { return (alignment_ & kLayoutFixed) != 0; }
  void SetFixed(bool on) {
    alignment_ = on ? (alignment_ | kLayoutFixed) : (alignment_ & static_cast<uint8_t>(~kLayoutFixed));
  }

 private:
  UiRect requested_;
  UiRect current_;
  uint8_t spacing_ = 4;
  uint8_t alignment_ = 0;
};

// An item bound to one toolkit object (or, without one, room of a given size). Its rects
// start as the object's rect; Apply aligns the object's rect in the item's cell and moves
// the object there (it keeps its size).
class LayoutControlItem : public LayoutItem {
 public:
  explicit LayoutControlItem(UiObject* object);
  // Empty room: no object, the rect given, that spacing.
  LayoutControlItem(uint8_t spacing, const UiRect& rect);
  void Apply() override;
  UiObject* Object() const { return object_; }

 private:
  UiObject* object_ = nullptr;
};

// An item with child items that it owns, laid out with its spacing. (The toolkit's name
// LayoutBox is its math measuring box; this is the group of the box model.)
class LayoutGroup : public LayoutItem {
 public:
  explicit LayoutGroup(uint8_t spacing);
  LayoutGroup(const UiRect& rect, uint8_t spacing);
  ~LayoutGroup() override;

  // Measure, Arrange, then Apply of every child in order.
  void Apply() override;
  // Takes ownership; null is refused.
  void Append(LayoutItem* child);
  void DeleteChildren();
  // The union of the first and the last child's rects (after Arrange); false without
  // children.
  bool ChildrenBounds(UiRect* out) const;
  int ChildCount() const { return static_cast<int>(children_.size()); }
  LayoutItem* Child(int index) const { return children_[static_cast<size_t>(index)].get(); }

 protected:
  std::vector<std::unique_ptr<LayoutItem>> children_;
};

// Children left to right (spacing 4): each flexible child gets its share of the free room.
class LayoutRow : public LayoutGroup {
 public:
  explicit LayoutRow(uint8_t spacing = 4) : LayoutGroup(spacing) {}
  LayoutRow(const UiRect& rect, uint8_t spacing = 4) : LayoutGroup(rect, spacing) {}
  void Measure() override;
  void Arrange() override;
};

// Children top to bottom (spacing 3); they keep their sizes.
class LayoutColumn : public LayoutGroup {
 public:
  explicit LayoutColumn(uint8_t spacing = 3) : LayoutGroup(spacing) {}
  LayoutColumn(const UiRect& rect, uint8_t spacing = 3) : LayoutGroup(rect, spacing) {}
  void Arrange() override;
};

// The rect an object asks for: a framed group (type 164) two lines of font 7 high from its
// top, any other object its own rect.
UiRect LayoutPreferredRect(const UiObject* object);

// The field panels' row layout on the box model: a column of rows of control cells; a cell
// flagged by the panel is fixed, the others share the row's free room.
class FieldBoxRowLayout : public FieldRowLayout {
 public:
  void Layout(const UiRect& frame) override;
};
FieldRowLayout* MakeFieldBoxRowLayout();
