// The animation table: for every frame of one pass of the document's
// animation, the value of the current measurement, kept as columns of a
// document of its own (window number 219) and shown in a window of the
// frame's other pane, with the Edit commands, the selection by tapping a
// column, and the columns as clip data (format 5, a matrix).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "apps/geometry/math/geo_number_array.h"
#include "math2d/edit/clip_item.h"
#include "math2d/widgets/app_document.h"
#include "ui/app_window.h"
#include "ui/event_pane.h"

class GeoDocument;
class GeoMeasure;

// Clip format 5: copies of table columns, appended to a
// std::vector<GeoColumnCell>.
constexpr int kClipColumns = 5;

struct GeoColumnCell {
  static constexpr uint32_t kSelected = 0x1;
  std::unique_ptr<GeoArrayValueList> column;
  uint32_t flags = 0;
  bool Selected() const { return (flags & kSelected) != 0; }
};

class GeoAnimationTableDoc : public AppDocument {
 public:
  static constexpr int kWindowNumber = 219;
  static constexpr int16_t kVersion = 1;

  int ClassNumber() const override { return kWindowNumber; }
  int16_t Version() const override { return kVersion; }

  // The table command's columns of the document's current measurement:
  // two ("x", "y") for a point value, else one for a number; false (nothing
  // added) without an animated point or such a measurement.
  bool AddMeasurementColumns(GeoDocument& document);
  void Append(std::unique_ptr<GeoArrayValueList> column);
  int32_t ColumnCount() const { return static_cast<int32_t>(cells_.size()); }
  int32_t LongestColumn() const;
  GeoColumnCell* Cell(int32_t index);
  std::vector<GeoColumnCell>& Cells() { return cells_; }
  void DeleteSelected();
  void SelectAll();
  void Clear() { cells_.clear(); }
  // The selected columns before the others, each group in its order.
  void MoveSelectedToFront();

 private:
  std::vector<GeoColumnCell> cells_;
};

// The number run and the point run: the measurement at every frame of one
// once pass, at most steps values (a run that would go on is cut there);
// then the animation settles and the captions are set.
void GeoTableNumberRun(GeoDocument& document, GeoMeasure& measure, GeoArrayValueList* column);
void GeoTablePointRun(GeoDocument& document, GeoMeasure& measure, GeoArrayValueList* x, GeoArrayValueList* y);

// Copies of the selected columns for the clipboard and drags.
class GeoColumnClip : public ClipItem {
 public:
  // Null when no column is selected.
  static GeoColumnClip* FromSelection(const GeoAnimationTableDoc& document);

  // 0, 1 and 5; 2 as the base answers.
  bool HasFormat(int format) const override;
  // 5 appends copies to a std::vector<GeoColumnCell>; the rest as the base.
  int GetData(void* out, int format) const override;
  // The linear text of GetMath's matrix.
  void GetText(MbString* out) const override;
  // A matrix as high as the longest column, one column a table column.
  void GetMath(NodeRef* out) const override;

  const std::vector<GeoColumnCell>& Cells() const { return cells_; }

 private:
  std::vector<GeoColumnCell> cells_;
};

class GeoAnimationTableView : public ToolPane {
 public:
  static constexpr int kColumnWidth = 53;
  static constexpr int kRowHeight = 12;
  static constexpr int kHeaderFont = 23;
  static constexpr int kValueFont = 24;

  GeoAnimationTableView(const UiRect& rect, GeoAnimationTableDoc* document);
  // Width 53 a column, height 12 a row of the longest column and 10 more.
  void Relayout();
  void Draw() override;
  // The column under a client x; -1 right of the last.
  int32_t ColumnAt(int x) const;
  GeoAnimationTableDoc* Document() const { return static_cast<GeoAnimationTableDoc*>(document_.Get()); }

 private:
  ShortRef document_;
};

// Taps toggle the selection of the column under the pen.
class GeoAnimationTableTool : public PenTool {
 public:
  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  PenTool* Clone() const override;
  using PenTool::QueryDragData;
  // Clip data of the selected columns (null without one).
  GeoColumnClip* QueryDragData() const;
  int32_t pressed = 0;
};

class GeoAnimationTableWindow : public AppWindow {
 public:
  static constexpr uint16_t kCut = 1026;
  static constexpr uint16_t kCopy = 1027;
  static constexpr uint16_t kPaste = 1028;
  static constexpr uint16_t kDelete = 1029;
  static constexpr uint16_t kSelectAll = 1030;
  static constexpr uint16_t kClear = 1031;
  static constexpr uint16_t kMoveToFront = 2094;
  static constexpr uint16_t kViewWindow = 1905;
  // The drag-data query: its pointer is the asker's ClipItem* slot.
  static constexpr uint16_t kDragDataRequest = 3854;

  GeoAnimationTableWindow(const UiRect& rect, AppWindow* geoWindow, GeoAnimationTableDoc* document, AppFrame* frame);

  int16_t Message(UiMessage& message) override;
  // One "Edit" menu, its items in stored order (the builder shows them in
  // the reverse order).
  const UiMenuLongItem* MenuItems() const override;
  // Runs an Edit command; false for any other code.
  bool Command(uint16_t code);
  // The view laid out anew, the window resized and redrawn.
  void Relayout();
  GeoAnimationTableView* View() const { return view_; }
  GeoAnimationTableDoc* Document() const { return static_cast<GeoAnimationTableDoc*>(Model()); }

 private:
  AppWindow* geoWindow_;
  GeoAnimationTableView* view_ = nullptr;
};

// The table command: the columns of the current measurement added to the
// table window in the other pane of geoWindow, or to a new one placed
// there. The window; null when nothing was added.
GeoAnimationTableWindow* GeoAnimationTableCommand(AppFrame* frame, AppWindow* geoWindow, GeoDocument* document);
