// Box row and column layout: measured boxes placed side by side on a common
// baseline, stacked in columns, grouped, and the cell grid of a matrix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/ptr_array.h"
#include "ui/ui_rect.h"

// A measured box: a rectangle whose width is right - left and height bottom -
// top (both corners inclusive when drawn). The plain box sits on its bottom
// edge (descent 0); moving it moves only its rectangle.
class LayoutBox {
 public:
  LayoutBox() = default;
  explicit LayoutBox(const UiRect& r) : rect(r) {}
  virtual ~LayoutBox() = default;

  // Moves the rectangle (and whatever the box stands for) by the offset.
  virtual void MoveBy(UiPoint offset);
  // Pixels of the box below its baseline.
  virtual int16_t Descent() const { return 0; }

  int32_t Width() const { return rect.right - rect.left; }
  int32_t Height() const { return rect.bottom - rect.top; }
  int32_t Ascent() const { return Height() - Descent(); }
  // Moves the box so that its top-left corner is the point.
  void MoveTopLeftTo(int32_t x, int32_t y);

  UiRect rect;
};

// A box with a stored descent: made from a node's bounds and its descent, or
// from a rectangle and a given descent.
class BaselineBox : public LayoutBox {
 public:
  BaselineBox() = default;
  BaselineBox(const UiRect& r, int16_t d) : LayoutBox(r), descent(d) {}
  int16_t Descent() const override { return descent; }

  int16_t descent = 0;
};

// A box over a list of member boxes (the pointers are copied, the boxes not
// owned): its rectangle is their union and moving it moves every member;
// its descent is 0.
class BoxGroup : public LayoutBox {
 public:
  explicit BoxGroup(const PtrArray& members);
  void MoveBy(UiPoint offset) override;

 private:
  PtrArray members_;
};

// The lists are PtrArrays of LayoutBox pointers. Each measure answers its
// value (0 for an empty list) and, when index is given, the index of the
// first box that has it (-1 for an empty list).
int32_t BoxWidest(const PtrArray& list, int32_t* index = nullptr);
int32_t BoxMaxAscent(const PtrArray& list, int32_t* index = nullptr);
int32_t BoxMaxDescent(const PtrArray& list, int32_t* index = nullptr);

// Places the boxes left to right without gaps from the origin, their
// baselines on one line (origin.y plus the largest ascent); the row's box:
// the sum of the widths wide, largest ascent plus largest descent high, with
// the largest descent.
BaselineBox BoxLayoutRowOnBaseline(const PtrArray& list, UiPoint origin);
// From the origin: the widest width wide and from the first box's top to
// the last box's bottom high (an empty list gives an empty box there).
LayoutBox BoxColumnBounds(const PtrArray& list, UiPoint origin);
// Column alignments of BoxLayoutColumn.
constexpr int kBoxAlignLeft = 0;
constexpr int kBoxAlignRight = 1;
constexpr int kBoxAlignCentre = 2;
// Moves every box to the origin's x (left, right or centre aligned within
// the widest width); with stack the boxes are also stacked top to bottom
// from the origin, without it each keeps its y. Answers BoxColumnBounds.
LayoutBox BoxLayoutColumn(const PtrArray& list, UiPoint origin, int alignment, bool stack);

// The cell grid of a matrix of rows x columns: each cell's box, the running
// bottom edge of every row and right edge of every column, which the matrix
// fills from its cells.
struct MatrixLayout {
  struct Cell {
    UiRect box;
    uint16_t word = 0;
  };

  MatrixLayout(int32_t rows, int32_t columns);
  Cell& At(int32_t row, int32_t column) { return cells[static_cast<size_t>(row * columnCount + column)]; }

  std::vector<Cell> cells;
  std::vector<int16_t> rowValues;
  std::vector<int16_t> columnValues;
  int32_t columnCount = 0;
};
