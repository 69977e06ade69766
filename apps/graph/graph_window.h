// GraphWindow: the application window of number 204 that shows the graphs of the graph
// editor, the sequence application, the statistics application and the conics application,
// told apart by its mode (204, 3000, 3001, 3002). It owns the layout (canvas, edit line,
// read-out fields), the plotter and the state of the operation in progress.
#pragma once

#include <cstdint>

#include "apps/main/window_classes.h"
#include "ui/ui_rect.h"

class AppStatusBar;
class GraphCanvas;
class GraphPlotter;
class MbString;
class NumberReadout;
class StatGraphPlot;
class TraceCursor;
class UiDragEditField;
class UiIcon;
class ToolBar;
struct UiMenuLongItem;
struct UiMessage;
struct UiSavedArea;

class GraphWindow : public AppModeWindow {
 public:
  static constexpr uint8_t kNumber = 204;
  static constexpr int32_t kGraphMode = 204;
  static constexpr int32_t kStatMode = 3002;
  static constexpr uint16_t kEditLineId = 2600;
  static constexpr uint16_t kEditLineStyle = 0x2102;
  static constexpr int16_t kEditLineMaximum = 0xC00;
  static constexpr int kEditLineHeight = 16;
  static constexpr uint16_t kReadoutId = 2500;
  static constexpr uint16_t kReadoutStyle = 0xA040;
  static constexpr uint16_t kClsCommand = 3013;

  // The window of mode over rect in frame: canvas, edit line and plotter, in that order.
  // The sequence, statistics and conics graph windows are made through it with their modes.
  GraphWindow(const UiRect& rect, AppFrame* frame, int32_t mode = kGraphMode);
  // Ends the operation without redraw, deletes the plotter, then the window.
  ~GraphWindow() override;

  // --- Operations of the application window ------------------------------
  void Resize(const UiRect& rect) override;
  // OnActivate: the active bit, the bars and buttons refreshed, and Cls posted to itself when
  // the memory's change bit of window 204 was set.
  void SetActive() override;
  // OnLeave: the active bit and the change bit cleared; a sketch waiting for its second
  // point ends.
  void SetInactive() override;
  // The graph-family status bar: angle unit and real/complex, for the statistics graphs
  // (mode 3002) angle unit and "Auto".
  UiObject* CreateStatusLine() override;
  void SetupStatusLine(UiObject* statusLine) override;
  // The application window's bars, then the menus updated.
  void BuildBars() override;
  // --- The two operations the graph window adds --------------------------
  // The menus that follow the window's state: each entry enabled by the graphs held and the
  // log axes, the inequality toggles by set-up flag 33.
  virtual void UpdateMenus();
  // The toolkit's messages, the children's signals, the notifications of the application
  // windows and the menu and tool-bar commands.
  int16_t Message(UiMessage& message) override;
  // The long menu definition, the short one while the engine's symbolic block is set.
  const UiMenuLongItem* MenuItems() const override;
  ToolBar* CreateToolBar() override;
  // The twelve 21 x 15 command buttons of the tool bar.
  void FillToolBar(ToolBar* bar);
  virtual void RefreshStatusBar();

  // Ends what the window is doing (see the source for the steps); redraw non-zero redraws the
  // window. The view window's load code for the window's own height.
  int EndOperation(int redraw);
  // A command title in read-out field 4, stretched over the canvas's second row from the
  // bottom.
  void ShowTitle(const char* text);
  // Compares the plotter's angle unit, format and log axes with the set-up: 0 when they agree
  // (and force is 0), else the new format is taken and Cls is sent to the window, whose
  // result is returned.
  int CheckUpToDate(int force);

  // --- Pointer, keys and sketches (graph_window_input.cpp) ---------------
  // Pen move (9), press (10) and release (11, 19) by the operation state; 0.
  int HandlePointer(UiMessage& message);
  // A key (or the table link 3120) by the operation state: 0 taken, -1 for a key the
  // operation does not take (it goes on to the base handler).
  int HandleKey(UiMessage& message);
  // Trace, Link, Pan, the sketch, Box and Distance commands, the value dialogs and the table
  // link: 0 or 1 when handled, -1 for any other command.
  int HandleSketchCommand(uint16_t command, UiMessage& message);
  // While the integral's bounds are chosen: the canvas painted again with dotted lines at the
  // chosen bound and the cursor.
  void ShowIntegralBounds();
  // The chosen graph's analysis begins: the integrals' bounds in the trace (state 5), the
  // other commands' first result (state 7); a failure ends the operation.
  void StartAnalysis();

  // --- Conics and dropped expressions (graph_drop.cpp) ------------------
  // Command 3098: the conic built and drawn (0), or 1 after its error box. The conics graph
  // window builds the equation it keeps; other windows have no conic to build.
  virtual int BuildConic();
  // A key of the conic analysis (operation state 8): 2 ends the analysis.
  virtual int ConicAnalysisKey(UiMessage& message);
  // A pen release while drops are accepted: false when nothing was dropped (a plain release).
  virtual bool HandleDrop();
  // The first steps of every drop: the dropped text as linear text, the change bit of window
  // 204 tested and cleared, the focus taken, the queue purged, the operation ended and Cls
  // handled first when the bit was set. 0 with the text, -1 when nothing was dropped, 1 when
  // Cls failed (the drop ends).
  int TakeDrop(MbString* text);
  // The text classified as a conic and drawn on its own over what the canvas shows: 0 drawn,
  // else an error number (1 when the classification failed, after its box; the functions are
  // cleared then). The list keeps at most 30 functions afterwards.
  int DropExpression(const char* text);

  // The operation states of G-Solve: the choice of a graph and the shown result.
  static constexpr int32_t kAnalysisChoosing = 6;
  static constexpr int32_t kAnalysisResult = 7;
  // The conic analysis, its keys passed to ConicAnalysisKey.
  static constexpr int32_t kConicAnalysis = 8;
  // The graph controller and Modify.
  static constexpr int32_t kControllerState = 29;
  static constexpr int32_t kModifyState = 30;

  int FullHeight() const { return fullHeight; }
  GraphCanvas* Canvas() const { return canvas; }
  GraphPlotter* Plotter() const { return plotter; }
  UiDragEditField* EditLine() const { return editLine; }
  // The window's AppStatusBar, or null.
  AppStatusBar* StatusBar() const;
  // The edit line's text replaced and redrawn.
  void SetEditText(const char* text);
  // Where read-out field index (0 to 3) goes on the canvas (field 4 over the whole row while
  // the title line shows and field 3 is absent).
  UiRect ReadoutRect(int index) const;
  // Every read-out field at its ReadoutRect.
  void PlaceReadouts();

  // --- Fields, in their order (the mode is the AppModeWindow's) ----------
  int32_t redrawOnShow = 1;
  int32_t fullHeight = 0;
  NumberReadout* readouts[4] = {};
  int32_t titleLine = 0;
  TraceCursor* traceCursor = nullptr;
  UiIcon* pointerIcon = nullptr;
  UiDragEditField* editLine = nullptr;
  GraphCanvas* canvas = nullptr;
  GraphPlotter* plotter = nullptr;
  int32_t operationState = 0;
  UiPoint firstPoint{};
  UiPoint secondPoint{};
  uint16_t currentCommand = 0;
  int32_t markerShown = 0;
  UiSavedArea* savedMarkerArea = nullptr;
  int32_t dropAccepted = 1;
  char* textPointer = nullptr;

 protected:
  // The statistics graphs from "STATSYS" (3092, 3095, 3096, 3207, 3209; payload as the
  // message carried it): prepared and drawn with 3093 while the "Graph Function" switch is
  // on, else 3091; 1 when they are not ready or the drawing failed.
  virtual int DrawStatistics(uint16_t command, intptr_t payload);
  // 3091 or 3093 with the prepared plots, which it takes (null: prepared from "STATSYS"):
  // 0, or 1 after a failure (current command 0, view refreshed).
  int DrawStatItems(uint16_t command, StatGraphPlot** plots);
  void FailedCommand();
  void PostSelf(uint16_t command);

 private:
  // A command: 0 or 1 when handled, -1 for one that goes on to the base handler.
  int HandleCommand(uint16_t command, UiMessage& message);
  void UpdateFullHeight();
  void RestoreModifyPicture();
  // Draw Shade (3197): the dialog until its region is drawn or it is cancelled.
  void DrawShadeCommand();
  UiRect CanvasRect() const;
  UiRect EditLineRect() const;
};

// The picture of the curve layer that Modify draws over: "grp_mdfy" in "@APLWORK".
inline constexpr char kGraphWorkFolder[] = "@APLWORK";
inline constexpr char kGraphModifyPicture[] = "grp_mdfy";
// Copies "grp_mdfy" onto the canvas's curve layer from its top left, as far as both the picture
// and the layer hold: false when the picture cannot be read.
bool GraphRestoreModifyPicture(GraphCanvas* canvas);
struct UiBitmap;
// A type-77 variable drawn onto layer from its top left (mode kPictureCopy or kPictureCombine),
// as far as both it and the layer hold; a record whose rows end early gives the rows present.
// False when there is no readable picture.
bool GraphPictureOntoLayer(const char* folder, const char* name, UiBitmap* layer, int mode);

// The object's rectangle invalidated and the object drawn again (when visible).
void GraphRedrawObject(UiObject* object);

// One menu entry's enabled state as the graphs held and the view window want it.
struct GraphMenuState {
  uint16_t id;
  bool enabled;
};
inline constexpr int kGraphMenuStateCount = 48;
// Fills out (kGraphMenuStateCount entries) and returns the number of entries.
int GraphMenuStates(const GraphPlotter* plotter, GraphMenuState* out);
// The menu bar's definition: the short one with the symbolic block.
const UiMenuLongItem* GraphMenuDefinition(bool symbolicBlock);
// Its submenus that the sequence and statistics graph modes share: "Zoom" (the short one with
// the symbolic block), "Edit" and the ten sketches; and whether the block is set.
const UiMenuLongItem* GraphZoomMenu(bool symbolicBlock);
const UiMenuLongItem* GraphEditMenu();
const UiMenuLongItem* GraphSketchMenu();
bool GraphSymbolicBlock();

// Clears the change bit of window 204, opens or activates the graph window (with the mode of
// a window of number 204 that a pane already shows), drops its pending messages, ends its
// operation and updates the canvas buttons. Null when no graph window could be had.
GraphWindow* GraphWindowOpen();

// The maker of window number 204 (registered by AppGraphInstall): mode 204 builds a
// GraphWindow; the other modes the maker offered for them, or nothing.
AppWindow* GraphWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
// Offers the maker of graph window mode 3000, 3001 or 3002 (null withdraws it); returns the
// previous one, null for any other mode.
AppWindowMaker GraphSetModeWindowMaker(int32_t mode, AppWindowMaker maker);
