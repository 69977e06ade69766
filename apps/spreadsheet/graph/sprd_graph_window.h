// The spreadsheet graph window (number 227): the graph of a sheet beside the spreadsheet
// window, drawn by one chart on a figure-view canvas, with its menus, its undo step, the zoom
// and view rules of its canvas, the picking and dragging of values back into their cells, the
// Bin Width dialog and the pen tools.
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/measure/geo_measure.h"
#include "apps/geometry/window/geo_canvas.h"
#include "apps/spreadsheet/cells/sprd_graph_state.h"
#include "apps/spreadsheet/graph/sprd_graph_data.h"
#include "math2d/math_services.h"
#include "ui/app_window.h"
#include "ui/event_pane.h"
#include "ui/field_panel.h"

class ClipItem;
class DepNode;
class IconDropButton;
class UiIconButton;
class SprdChart;
class SprdGraphWindow;

// Sets the set-up's angle override (packed option 2) to the global angle unit for its
// lifetime and puts the old value back, also when an engine error leaves through it.
class SprdAngleOptionScope {
 public:
  SprdAngleOptionScope();
  ~SprdAngleOptionScope();
  SprdAngleOptionScope(const SprdAngleOptionScope&) = delete;
  SprdAngleOptionScope& operator=(const SprdAngleOptionScope&) = delete;

 private:
  int saved_;
};

// The canvas of the graph window: the geometry's figure-view canvas whose viewport is the
// chart, with the view limits of the graphs.
class SprdGraphCanvas : public GeoCanvas {
 public:
  explicit SprdGraphCanvas(const UiRect& rect);

  int16_t Message(UiMessage& message) override;
  // "+" and "-" zoom the chart; other keys as the figure view does.
  int Character(const PaneEvent& event) override;
  void Zoom(int32_t direction) override;
  void SetViewRect(const GeoRect& rect) override { SetView(rect); }
  void Scroll(UiPoint offset) override { ScrollBy(offset); }

  // The view when both sides lie strictly between 1e-6 and 1e6 (for a pie chart also
  // within 0.01 and 100); false changes nothing.
  bool SetView(GeoRect rect);
  // Equal units for a chart that asks for them (viewport flag 0x10).
  void KeepAspect(bool widenX);
  // The pan step: the view moved by a pixel offset, without the limits.
  void ScrollBy(UiPoint offset);
  void ZoomIn();
  void ZoomOut();

  SprdChart* Chart() const;
  void SetChart(SprdChart* chart);
  // The pixels of the canvas's view.
  UiRect PixelRect() const;
};

// The pen tools of the graph (kinds 0x7001 to 0x7003): taps mark values, a drag of a marked
// value changes its cell, the idle tool waits for the window to take the focus. Their events
// come in the canvas's client coordinates; the window's operations take screen pixels.
class SprdGraphTool : public PenTool {
 public:
  explicit SprdGraphTool(SprdGraphWindow* window) : window_(window) {}
  SprdGraphWindow* Window() const { return window_; }

 protected:
  UiPoint ScreenOf(UiPoint client) const;
  SprdGraphWindow* window_;
};

class SprdGraphSelectTool : public SprdGraphTool {
 public:
  static constexpr uint16_t kKind = 0x7001;
  explicit SprdGraphSelectTool(SprdGraphWindow* window, bool pressed = false)
      : SprdGraphTool(window), pressed_(pressed) {}
  uint16_t Kind() const override { return kKind; }
  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  void PenLeave(uint32_t point) override;
  // A drag out of the graph takes the marked object along.
  void QueryDragData(ClipItem** slot) override;
  PenTool* Clone() const override { return new SprdGraphSelectTool(window_); }

 private:
  bool active_ = false;
  bool pressed_;
  UiPoint last_;
};

// A marked value follows the pen inside its inverted frame; a pen that leaves the canvas puts
// it back.
class SprdGraphDragTool : public SprdGraphTool {
 public:
  static constexpr uint16_t kKind = 0x7002;
  // frame in screen pixels, already drawn; axes as DragAxes answers.
  SprdGraphDragTool(SprdGraphWindow* window, const UiRect& frame, int axes)
      : SprdGraphTool(window), frame_(frame), axes_(axes) {}
  uint16_t Kind() const override { return kKind; }
  void PenDown(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenLeave(uint32_t point) override;
  PenTool* Clone() const override { return new SprdGraphDragTool(window_, frame_, axes_); }
  const UiRect& Frame() const { return frame_; }

 private:
  bool dragging_ = false;
  bool done_ = false;
  UiPoint start_;
  UiPoint last_;
  UiRect frame_;
  int axes_;
};

class SprdGraphIdleTool : public SprdGraphTool {
 public:
  static constexpr uint16_t kKind = 0x7003;
  SprdGraphIdleTool(SprdGraphWindow* window, int32_t value) : SprdGraphTool(window), value_(value) {}
  uint16_t Kind() const override { return kKind; }
  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  // An object dragged over the graph shows the drop frame while it is over the canvas.
  void PenEnter(uint32_t point) override;
  void PenLeave(uint32_t point) override;
  PenTool* Clone() const override { return new SprdGraphIdleTool(window_, value_); }

 private:
  int32_t value_;
  bool frameShown_ = false;
};

// The graph window's undo kinds.
enum SprdGraphUndoKind : uint32_t {
  kSprdUndoNone = 0,
  kSprdUndoChart = 1,
  kSprdUndoFigures = 2,
  kSprdUndoOrientation = 3,
  kSprdUndoBins = 4,
  kSprdUndoOutliers = 5,
};

// One icon drop-down of the tool bar: its commands and the one it shows.
struct SprdToolGroup {
  const uint16_t* commands = nullptr;
  int count = 0;
  int shown = 0;
  bool highlighted = false;
  uint16_t Shown() const { return count > 0 ? commands[shown] : 0; }
};

class SprdGraphWindow : public AppWindow, public FrameRunTarget {
 public:
  static constexpr uint8_t kNumber = 227;
  static constexpr int kPickTolerance = 6;

  SprdGraphWindow(const UiRect& rect, AppFrame* frame, DepNode* document);
  ~SprdGraphWindow() override;

  // ---- the toolkit's operations
  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Resize(const UiRect& rect) override;
  // The three icon drop-downs (view, type, regression) and the axes button.
  ToolBar* CreateToolBar() override;
  void DropBars() override;
  void OnModelChanged() override { OnDocumentChanged(); }
  const UiMenuLongItem* MenuItems() const override;

  // ---- the undo step
  void Run() override { Undo(); }
  bool IsInUse() const override { return true; }
  void Released() override {}
  void Register() override;

  // ---- the graph
  void ShowGraph(const SprdGraphStateRef& state, bool isNew, bool keepOptions);
  SprdChart* MakeChart(SprdGraphData* cells, int32_t kind);
  void StoreView(SprdGraphState* state);
  void StoreView();
  void SaveUndoCopy();
  void SwapUndoCopy();
  void BeginUndoStep(uint32_t kind);
  void SetUndoKind(uint32_t kind);
  void Undo();
  void AfterChartChange(bool deleteFigures, int32_t axesMode);
  void ApplyVariant(int variant);
  void Refresh();
  void OnDocumentChanged();

  // ---- commands
  bool HandleCommand(uint16_t command, uint16_t type);
  // Replaces the chart by the chart of a graph kind over the same cells.
  void ChangeChart(int32_t kind);
  void SetMarkers(bool on, bool lines);
  void SetOrientation(int orientation);
  void SetOutliersShown(bool on);
  void SetShowStatistics(bool on);
  void MakeSeries(bool column);
  void RunRegression(int kind);
  // The curve added and what became of it told: its status text, the error of statistics
  // that cannot be shown, or "Insufficient Data".
  void AddRegressionCurve(int kind);
  // The status text of the last regression command: "Insufficient Data", "Values <= 0
  // ignored", or empty.
  MbString RegressionStatus();
  void CopySelection();
  void CutSelection();
  void DeleteSelection();
  void ClearAll();
  void PasteClipboard();
  void PasteObject(ClipItem* object);
  void CopyMarkedToClipboard(ClipItem** slot);
  bool AcceptsDrop();
  void PasteDroppedObject();
  void UpdateMenuChecks();
  void UpdateTypeButton();
  void SelectToolIcon(uint16_t command);

  // ---- the view
  void ZoomToFit();
  void EditViewWindow();
  bool AskViewWindow(DecimalNumber* xmin, DecimalNumber* xmax, DecimalNumber* ymin, DecimalNumber* ymax);

  // ---- picking and dragging
  // The value rectangle of the tolerance square about a pixel.
  GeoRect ToleranceRect(UiPoint pixel) const;
  // Marks what a tap hits; true when something is marked. *same when it was marked already.
  bool PickPoint(UiPoint pixel, bool* same);
  void ClearMark();
  bool MarkedScreenRect(UiRect* out);
  // Bit 0 the marked value moves in x, bit 1 in y; 0 when its cell cannot be edited.
  int DragAxes();
  // The drop frame over the canvas, drawn or taken away.
  void ToggleDropFrame();
  // The four sides of a screen rectangle inverted on the canvas: drawn twice, it is gone.
  void InvertFrame(const UiRect& frame);
  DecimalNumber ValueStepX() const;
  DecimalNumber ValueStepY() const;
  // The shortest decimal within one pixel of the value the pen reached.
  DecimalNumber NewValueX(const DecimalNumber& value) const;
  DecimalNumber NewValueY(const DecimalNumber& value) const;
  // The marked value moved by a pixel offset through the sheet's undo step; false when
  // nothing changed.
  bool MoveMarked(UiPoint from, UiPoint to);
  // The drag of the marked value from a pixel to another, with its refusals.
  bool DragValue(UiPoint from, UiPoint to);
  void ShowStatus();
  void ResetTool();
  void SetStatusText(const char* text);
  MbString StatusText() const;

  // ---- the bins
  // The dialog's two numbers; false when cancelled (nothing changes then).
  bool RunBinWidthDialog(DecimalNumber* start, DecimalNumber* width);
  void BinWidthCommand();

  SprdGraphCanvas* Canvas() const { return canvas_; }
  SprdChart* Chart() const;
  GeoFigureList& Figures() { return figures_; }
  const SprdGraphStateRef& State() const { return state_; }
  uint32_t UndoKind() const { return undoKind_; }
  bool FitPending() const { return fitPending_ != 0; }
  bool ShowStatistics() const { return showStatistics_ != 0; }
  SprdChart* ChartSnapshot() const { return chartSnapshot_; }
  const SprdToolGroup& Group(int i) const { return groups_[i]; }
  IconDropButton* GroupButton(int i) const { return groupButtons_[i]; }
  // Whether the window is the frame's undo step now.
  bool IsUndoStep() const;
  // The input is the window's (no text field of another object has it).
  bool OwnsInput() const;

 private:
  void DrawWindow();
  void SheetChanged();

  SprdGraphCanvas* canvas_ = nullptr;
  SprdChart* chartSnapshot_ = nullptr;
  GeoFigureList figures_;
  uint32_t undoKind_ = kSprdUndoNone;
  uint8_t fitPending_ = 0;
  SprdToolGroup groups_[3];
  IconDropButton* groupButtons_[3] = {};
  UiIconButton* axesButton_ = nullptr;
  int32_t pickTolerance_ = kPickTolerance;
  MeasureRef marked_;
  SprdGraphStateRef state_;
  SprdGraphStateRef undoState_;
  uint8_t showStatistics_ = 1;
  MbString status_;
  bool destroying_ = false;
};

// What the bin width dialog shows: the start moved down by whole widths so that the bins
// cover the smallest value.
DecimalNumber SprdBinDialogStart(const DecimalNumber& start, const DecimalNumber& width, const DecimalNumber& smallest);

class NumberField;

// "Bin Width": the first bin's start and the bins' width, in the units of the cells.
class SprdBinWidthDialog : public FieldDialog {
 public:
  SprdBinWidthDialog(const DecimalNumber& start, const DecimalNumber& width);
  DecimalNumber Start() const;
  DecimalNumber Width() const;

 private:
  NumberField* start_ = nullptr;
  NumberField* width_ = nullptr;
};

// The dialog runner the tests replace: (start, width) in and out; 1002 for OK.
using SprdBinWidthRunner = int (*)(DecimalNumber* start, DecimalNumber* width);
void SprdSetBinWidthRunner(SprdBinWidthRunner runner);

// The View Window dialog runner the tests replace (the geometry's dialog when null): the
// message text and the four numbers in and out; 1002 for OK.
using SprdViewWindowRunner = int (*)(const char* text, DecimalNumber* xmin, DecimalNumber* xmax, DecimalNumber* ymin,
                                     DecimalNumber* ymax);
void SprdSetViewWindowRunner(SprdViewWindowRunner runner);

// Window 227 in the registry and the spreadsheet window's way to open it.
void SprdInstallGraphWindow();
