// The spreadsheet's undo steps (a copy of the whole sheet, or of its graph record) and its
// clipboard item (a private copy of the copied cells, offered as cells, math or text).
#pragma once

#include <cstdint>

#include "apps/spreadsheet/cells/sprd_graph_state.h"
#include "apps/spreadsheet/cells/sprd_ref.h"
#include "math2d/edit/clip_item.h"
#include "math2d/math_services.h"

class SprdCell;
class SprdSheet;

// The clipboard's format for spreadsheet cells; its data is handed to another SprdClipItem.
inline constexpr int kSprdClipCells = 10;
// The most cells whose text and math forms are offered (fewer than these).
inline constexpr int kSprdClipTextCells = 100;
inline constexpr int kSprdClipMathCells = 500;

// A sharing copy of a whole sheet: a new sheet, or null when memory does not allow one.
SprdSheet* SprdTakeSheetCopy(const SprdSheet& sheet);
// Copies from into to; false (and to untouched) when memory does not allow it.
bool SprdCopySheetInto(SprdSheet* to, const SprdSheet& from);

// A copy of the whole sheet; undoing swaps it with the sheet, so a second undo redoes.
class SprdSheetUndo : public FrameRunTarget {
 public:
  explicit SprdSheetUndo(SprdSheet* sheet);
  // With a copy already taken (null: none could be).
  SprdSheetUndo(SprdSheet* sheet, SprdSheet* copy) : sheet_(sheet), saved_(copy) {}
  ~SprdSheetUndo() override;

  void Run() override;
  bool IsInUse() const override { return false; }
  void Released() override { Discard(); }
  void Discard();
  bool HasCopy() const { return saved_ != nullptr; }
  const SprdSheet* Saved() const { return saved_; }
  const SprdSheet* Sheet() const { return sheet_; }

 private:
  SprdSheet* sheet_;
  SprdSheet* saved_;
};

// What the graph undo step asks of the spreadsheet window.
class SprdGraphUndoWindow {
 public:
  virtual ~SprdGraphUndoWindow() = default;
  virtual SprdSheet* GraphSheet() = 0;
  // Installs the record in the sheet, then refreshes the graph or redraws.
  virtual void InstallGraphRecord(const SprdGraphStateRef& record) = 0;
  // Applies the graph flag when it differs, and refreshes.
  virtual void ApplyGraphFlag(int flag) = 0;
};

class SprdGraphUndo : public FrameRunTarget {
 public:
  explicit SprdGraphUndo(SprdGraphUndoWindow* window);
  ~SprdGraphUndo() override = default;

  void Run() override;
  bool IsInUse() const override { return false; }
  void Released() override { record_.Release(); }

  const SprdGraphStateRef& Record() const { return record_; }
  int Flag() const { return flag_; }
  const SprdGraphUndoWindow* Window() const { return window_; }

 private:
  void TakeCurrent(SprdGraphStateRef* record, uint8_t* flag) const;

  SprdGraphUndoWindow* window_;
  SprdGraphStateRef record_;
  uint8_t flag_ = 0;
};

// The current frame's undo step let go when it would put a copy back into sheet or a graph
// record into window's sheet: the spreadsheet window calls it before its sheet goes (New,
// Open, its own end), since the step holds neither the sheet nor the window.
void SprdDropUndoOf(const SprdSheet* sheet, const SprdGraphUndoWindow* window);

// A counted copy sheet holding only copied cells, and the range they were copied from.
class SprdClipCells {
 public:
  SprdClipCells() = default;
  SprdClipCells(const SprdClipCells& other) { *this = other; }
  SprdClipCells& operator=(const SprdClipCells& other);
  ~SprdClipCells() { Release(); }

  // Takes a private copy of the range's cells; empty when memory does not allow it.
  void CopyFrom(const SprdSheet& sheet, const SprdCellRange& range);
  void Release();
  SprdSheet* Sheet() const;
  const SprdCellRange& Range() const { return range_; }
  int UseCount() const;

 private:
  struct Shared;
  Shared* shared_ = nullptr;
  SprdCellRange range_;
};

class SprdClipItem : public ClipItem {
 public:
  // An item without cells, which a paste fills through GetData of format 10.
  SprdClipItem() = default;
  SprdClipItem(const SprdSheet& sheet, const SprdCellRange& range);
  // Shares the other item's cells.
  explicit SprdClipItem(const SprdClipItem& other);

  int CellCount() const;
  bool HasFormat(int format) const override;
  // Format 10 into a SprdClipItem: it shares this item's cells; else the base's dispatch.
  int GetData(void* out, int format) const override;
  void GetText(MbString* out) const override;
  void GetMath(NodeRef* out) const override;
  void GetNode(NodeRef* out) const { GetMath(out); }
  // The cells as text: tabs between the cells of a row, carriage returns between rows.
  void RangeText(MbString* out) const;
  const SprdClipCells& Cells() const { return cells_; }

 private:
  // Rows and columns of the copy.
  void Size(int* rows, int* columns) const;
  SprdClipCells cells_;
};

// The math form of a cell: its value's math node, else a text node of its display text.
NodeRef SprdCellMathForm(const SprdCell* cell);
// The text with every exponent character 0xEE03 replaced by "E".
void SprdReplaceExponent(MbString* text);
