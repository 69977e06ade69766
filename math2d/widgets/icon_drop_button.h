// The tool-bar icon chooser: IconDropButton shows the chosen icon of a list
// beside a small arrow; the arrow opens an IconPalette with every icon of the
// list in a grid, and a choice there becomes the shown icon and is signalled.
#pragma once

#include <cstdint>

#include "ui/ui_controls.h"

// One entry of an icon list. A list ends with an entry whose bitmap is null;
// that end entry's id is the button's own signal id, or 0 when the button
// signals with the id of the chosen entry. Lists are static tables that
// outlive their buttons.
struct IconChoice {
  const UiBitmap* bitmap;
  uint16_t id;
};

// The 7 x 14 down arrow of the drop-down buttons.
const UiBitmap* IconDropArrowBitmap();

class IconDropButton;

// A face of an IconDropButton (type 84): the shown icon or the arrow. It
// takes no pen from the object manager (its button routes the pen to it) and
// no focus; pressing and releasing it signals 8 to the button.
class IconFaceButton : public UiIcon {
 public:
  static constexpr uint8_t kType = 84;

  IconFaceButton(const UiRect& rect, const UiBitmap* bitmap, uint16_t id);

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void SetBitmap(const UiBitmap* bitmap) override;

  // A one-pixel line along the right edge.
  void SetSeparator(bool on);
  bool Separator() const { return separator_; }
  const UiBitmap* Shown() const { return shown_; }
  bool IsPressed() const { return Pressed(); }

 private:
  void ShowPressed(bool on);

  const UiBitmap* shown_;
  bool separator_ = true;
};

// The open grid of an IconDropButton's icons (type 85): a pop-up of the
// object manager that exists only while it is open. Cells are row by row;
// neighbouring cells share their border line.
class IconPalette : public UiObject {
 public:
  static constexpr uint8_t kType = 85;

  // Placed under owner (shifted left to end at the screen's right edge when
  // it would reach it), with cells of cell's width and height.
  IconPalette(IconDropButton* owner, const UiRect& cell);
  ~IconPalette() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  // Signal n goes to the owner as its child 2001's signal, data `current`.
  void SendSignal(int n) override;

  // Highlights index (-1, or an index above the last usable one: nothing);
  // nothing while hidden. The last usable index.
  int SetCurrent(int index);
  // The cell under a screen point (which may be an empty cell of a short last
  // row), or -1.
  int CellAt(UiPoint point) const;
  UiPoint CellOrigin(int index) const;
  // False for a negative index.
  bool CellRect(int index, UiRect* out) const;
  // 1-based row and column of an index, and back.
  void RowColumn(int index, int* row, int* column) const;
  int IndexAt(int row, int column) const;
  // Keyboard moves of the highlight, wrapping and skipping the empty cells of
  // a short last row; nothing without a highlight.
  void MoveRows(int step);
  void MoveColumns(int step);

  int Current() const { return current_; }
  int Last() const { return last_; }
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  bool Captured() const { return (flags_ & kCaptured) != 0; }
  IconDropButton* Owner() const { return owner_; }
  const UiRect& Cell() const { return cell_; }

 private:
  friend class IconDropButton;
  static constexpr uint8_t kColumnsFixed = 0x01;
  static constexpr uint8_t kCaptured = 0x02;

  void DrawCell(int index, bool highlighted);
  void Release();

  IconDropButton* owner_;
  UiRect cell_;
  int cellWidth_ = 1;
  int cellHeight_ = 1;
  int16_t current_ = -1;
  int last_ = -1;
  // Counted in int: 256 entries in one column make 256 rows.
  int rows_ = 1;
  int columns_ = 1;
  uint8_t flags_ = 0;
};

// The icon chooser (type 83): a face (id 2002) showing the chosen entry and
// an arrow (id 2000) that opens the palette. Signal n reaches the parent as
// (signal id) x 16 + n + 128 with the chosen entry's id as data, the signal id
// being the end entry's id, or the chosen entry's when that is 0.
class IconDropButton : public UiIcon {
 public:
  static constexpr uint8_t kType = 83;
  static constexpr uint16_t kArrowId = 2000;
  static constexpr uint16_t kPaletteId = 2001;
  static constexpr uint16_t kFaceId = 2002;
  static constexpr uint16_t kTimer = 1;
  // Only the first entries of a list count.
  static constexpr int kMaxEntries = 256;
  // How far a list is searched for its end entry.
  static constexpr int kEndSearchLimit = 0x8000;
  // Layout bit 0: fixedCount counts columns (else rows).
  static constexpr uint8_t kColumnsFixed = 0x01;

  // The standard button: rect becomes (left, top, left + 31, top + 15).
  IconDropButton(UiRect& rect, const IconChoice* choices, uint8_t fixedCount, uint8_t layout, uint16_t style);
  // A face of w x h: rect becomes (left, top, left + w + 9, top + h).
  IconDropButton(UiRect& rect, int faceWidth, int faceHeight, const IconChoice* choices, uint8_t fixedCount,
                 uint8_t layout, uint16_t style);
  ~IconDropButton() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void SendSignal(int n) override;

  // Shows entry index: a negative index does nothing (0); one above the last
  // usable index does nothing and answers that index; else index.
  int SetSelection(int index);
  // The chosen entry's id (0 when there is none).
  uint16_t SelectedId() const;
  // The first entry with id, -1 when none.
  int16_t IndexOfId(uint16_t id) const;
  // Chooses the entry with id (0), non-zero when there is none; with latch
  // the face is shown latched down afterwards.
  int SelectById(uint16_t id, bool latch);
  // A new list and palette shape; the chosen id stays chosen where the new
  // list holds it, else entry 0 is chosen and the answer is true.
  bool SetChoices(const IconChoice* choices, uint8_t fixedCount, uint8_t layout);
  // Keeps the button hidden (it ignores the show message); the old setting.
  bool SetHidden(bool hidden, bool redrawParent);
  IconPalette* OpenPalette();
  void ClosePalette();
  // Hands a pen message to the child under the pen, telling children the pen
  // entered or left them.
  void Track(UiMessage& message);

  // -1 for an empty list.
  int LastIndex() const;
  int Selected() const { return selected_; }
  uint8_t FixedCount() const { return fixedCount_; }
  uint8_t Layout() const { return layout_; }
  bool Hidden() const { return (hidden_ & 1) != 0; }
  const IconChoice* Choices() const { return choices_; }
  IconPalette* Palette() const { return palette_; }
  IconFaceButton* Face() const { return face_; }
  IconFaceButton* Arrow() const { return arrow_; }
  UiObject* Hovered() const { return hovered_; }

 private:
  friend class IconPalette;

  void Build(const IconChoice* choices, uint8_t fixedCount, uint8_t layout);
  void ScanChoices();
  void Show(int index);
  void KillTimer();
  void ClosePopup();
  void HoldInput();
  void PaletteGone(IconPalette* palette);

  const IconChoice* choices_ = nullptr;
  UiObject* hovered_ = nullptr;
  IconPalette* palette_ = nullptr;
  IconFaceButton* face_ = nullptr;
  IconFaceButton* arrow_ = nullptr;
  int entries_ = 0;  // before the end entry, at most kEndSearchLimit
  uint16_t endId_ = 0;
  uint8_t selected_ = 0;
  uint8_t fixedCount_ = 1;
  uint8_t layout_ = 0;
  uint8_t hidden_ = 0;
};
