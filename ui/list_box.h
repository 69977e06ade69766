// UiListBox, a scrolling list of texts drawn from an item source, and
// UiComboBox, a one-line selector that opens such a list below itself.
#pragma once

#include <cstdint>

#include "ui/ui_font.h"

#include "ui/ui_controls.h"
#include "ui/ui_window.h"

// Where a list takes its items from.
class ListItemSource {
 public:
  virtual ~ListItemSource() = default;
  virtual uint16_t Count() const = 0;
  // The item's text, or null (also out of range).
  virtual const char* Item(int index) const = 0;
  // A new copy that the caller owns.
  virtual ListItemSource* Clone() const = 0;
};

// A null-terminated array of texts, shared and not owned.
class ArrayListSource : public ListItemSource {
 public:
  explicit ArrayListSource(const char* const* texts);
  uint16_t Count() const override { return count_; }
  const char* Item(int index) const override;
  ListItemSource* Clone() const override;

 private:
  uint16_t count_ = 0;
  const char* const* texts_;
};

// A list of texts (type 154, font 8): the pen, EXE or a second click choose
// (signal 8); paging and line keys move the selection.
class UiListBox : public UiWindow {
 public:
  static constexpr uint16_t kNeedsSecondClick = 0x0001;

  UiListBox(const UiRect& rect, const ListItemSource* source, uint16_t id, uint16_t style);
  ~UiListBox() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Resize(const UiRect& rect) override;
  void SetScrollMode(uint8_t mode) override;
  void GetVScrollInfo(UiScrollInfo* info) override;
  void GetHScrollInfo(UiScrollInfo* info) override;
  virtual void DrawItem(int index, UiPoint origin, bool force);

  // Keeps a clone of source (null: no items); the old one is deleted.
  void SetSource(const ListItemSource* source);
  void ScrollTo(int top);
  void MoveSelection(int n);
  void Select(int index);
  const char* SelectedText() const;
  int IndexFromPoint(UiPoint point) const;

  // The list's own copy of its source (null when none).
  ListItemSource* Source() const { return source_; }
  int Count() const { return count_; }
  int TopIndex() const { return top_; }
  int SelectedIndex() const { return selected_; }
  int VisibleRows() const { return rows_; }
  int RowHeight() const { return rowHeight_; }
  void SetListFlags(uint16_t flags) { flags_ = flags; }

 private:
  void Recompute();
  void BeginClip();
  void EndClip();
  void RedrawIfVisible();
  // A move of less than a page over a wholly visible list: rows moved on the
  // screen, the new ones drawn. False when a full redraw is needed.
  bool MoveRows(int d);
  UiPoint RowOrigin(int index) const;

  ListItemSource* source_ = nullptr;
  const UiFont* font_;  // font 8 when the list was made
  int16_t rowHeight_ = 0;
  int16_t count_ = 0;
  int16_t rows_ = 1;
  int16_t top_ = 0;
  int16_t selected_ = -1;
  int16_t lastClicked_ = -1;
  int16_t hOffset_ = 0;
  int16_t hScroll_ = 0;
  int16_t widest_ = 0;
  int16_t clipNesting_ = 0;
  UiRect savedClip_;
  uint16_t flags_ = 0;
};

// A value text with a drop button (id 1000) over a list (id 1001) that opens below.
class UiComboBox : public UiWindow {
 public:
  static constexpr int kClosedHeight = 11;

  UiComboBox(const UiRect& rect, uint16_t id, const ListItemSource* source);

  int16_t Message(UiMessage& message) override;
  void AddStatus(uint16_t bits) override;

  void Open();
  void Close();
  void TakeSelection();
  bool IsOpen() const { return realRect.bottom - realRect.top + 1 > kClosedHeight; }
  UiListBox* List() const { return list_; }
  UiTextButton* Value() const { return value_; }
  UiIcon* DropButton() const { return drop_; }

 private:
  void EndTemporaryInput();
  void LetParentDraw();

  UiIcon* drop_;
  UiTextButton* value_;
  UiListBox* list_;
  int16_t openHeight_;
};

// The 5 x 5 down-pointing triangle of the drop button.
const UiBitmap* UiComboDropImage();
