// GraphPlotter: the plotting context of the graph window: the view window in user units and
// in pixels, the conversions between pixel columns and rows and graph coordinates on decimal
// numbers, the loading, checking and storing of the view-window system variables, the list of
// graph functions, the raster primitives that draw into the canvas layers, and the trace
// display (cursor, pointer, read-out fields).
#pragma once

#include <cstdint>
#include <functional>

#include "apps/graph/graph_settings.h"
#include "numtext/decimal.h"

class GraphCanvas;
struct UiBitmap;
class GraphFunction;
class StatGraphPlot;
class GraphWindow;
class MbString;
struct GraphTraceState;
struct UiMessage;

// ---------------------------------------------------------------------------
// The screen the graph window lives on (the toolkit's current screen; 160 x 240 before one is
// set) and the pixel geometry that follows from it.

int GraphScreenWidth();
int GraphScreenHeight();
// v rounded down to an even number.
constexpr int GraphEvenDown(int v) { return v >= 0 ? v & ~1 : -((-v + 1) & ~1); }
// The row count of the full-height plot area: (H - 64) rounded down to even (176 for H = 240).
int GraphFullRows();
// The bottom row of the half-height plot area: ((H - 50) / 2 - 18) rounded down to even (76).
int GraphHalfBottom();
// S, the half-height shift: (GraphFullRows() - GraphHalfBottom()) / 2 (50 for H = 240).
int GraphHalfShift();
// A graph window at least this high is full height: (H - 50) / 2 + 33 (128 for H = 240).
int GraphFullHeightThreshold();

// ---------------------------------------------------------------------------
// Pixels and their status

// The plot area: both edges inclusive; width = right - left, height = bottom - top.
struct PlotArea {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
  int16_t width = 0;
  int16_t height = 0;
};

// Result bits of a conversion; 0 means inside the plot area.
using PixelStatus = uint32_t;
inline constexpr PixelStatus kPixelAbove = 0x100;
inline constexpr PixelStatus kPixelBelow = 0x200;
inline constexpr PixelStatus kPixelRight = 0x400;
inline constexpr PixelStatus kPixelLeft = 0x800;
inline constexpr PixelStatus kPixelYNotFinite = 0x1000;
inline constexpr PixelStatus kPixelXNotFinite = 0x2000;

// One point of a curve: its pixel, the status of its conversion and the style counter of the
// line that reached it (so that a pattern runs on along one curve).
struct PlotPoint {
  int32_t column = 0;
  int32_t row = 0;
  PixelStatus status = 0;
  int32_t styleCounter = 0;
};

// GraphFormat: the drawing options read from the set-up flags and "ViewWindow".
inline constexpr uint16_t kFormatConnect = 0x0001;      // flag 25 is 0
inline constexpr uint16_t kFormatDerivative = 0x0002;   // flag 22
inline constexpr uint16_t kFormatCoordinates = 0x0004;  // flag 14
inline constexpr uint16_t kFormatLabels = 0x0008;       // flag 17
inline constexpr uint16_t kFormatFunction = 0x0010;     // flag 13
inline constexpr uint16_t kFormatSimul = 0x0020;        // flag 21
inline constexpr uint16_t kFormatAxes = 0x0040;         // flag 16 not 0
inline constexpr uint16_t kFormatGrid = 0x0080;         // flag 15
inline constexpr uint16_t kFormatLeadingCursor = 0x0200;  // flag 18
inline constexpr uint16_t kFormatLogX = 0x0400;         // "ViewWindow" element 1
inline constexpr uint16_t kFormatLogY = 0x0800;         // "ViewWindow" element 2
uint16_t GraphReadFormat();

// Plot flags.
inline constexpr uint16_t kPlotRangeFinding = 0x02;
inline constexpr uint16_t kPlotStripRight = 0x04;
inline constexpr uint16_t kPlotStripOnly = 0x08;
inline constexpr uint16_t kPlotNoShow = 0x20;

// Indexes into a ViewWindowRecord.
enum ViewWindowIndex : int {
  kVwXMin = 0, kVwXMax, kVwXScl, kVwXDot, kVwYMin, kVwYMax, kVwYScl, kVwYDot, kVwTMin, kVwTMax, kVwTStep,
};

// Error codes of the view-window operations (the error box shows their texts).
inline constexpr int kGraphErrorSyntax = 2;
inline constexpr int kGraphErrorDimension = 9;
inline constexpr int kGraphErrorRange = 28;        // "Invalid Range Value"
inline constexpr int kGraphErrorViewWindow = 48;   // "Invalid View Window Value"
inline constexpr int kGraphErrorMinMax = 81;       // "Maximum value needs to be larger than minimum."
inline constexpr int kGraphErrorLogValue = 82;     // "View Window settings for log contain a 0 or negative value."
inline constexpr int kGraphErrorNegativeScale = 83;  // "Negative Value Set in Scale"
inline constexpr int kGraphErrorOutOfRange = 84;   // "View Window value is out of range."

// The error code of a stored view the plotter refuses to load before any arithmetic (a log
// axis over zero, a negative scale, a zero step), 0 for one it goes on to load.
int GraphViewWindowRefusal(const ViewWindowRecord& record);

class GraphPlotter {
 public:
  static constexpr int kPointBufferSize = 256;
  static constexpr int kMaxFunctions = 32;

  // Made by the graph window's constructor with the window as its owner (null in no window:
  // nothing is drawn then and the window is taken as half height). Loads the view window for
  // the owner's own height and saves it as "Original".
  explicit GraphPlotter(GraphWindow* owner);
  ~GraphPlotter();
  GraphPlotter(const GraphPlotter&) = delete;
  GraphPlotter& operator=(const GraphPlotter&) = delete;

  // --- The view window (graph_plotter.cpp) ------------------------------
  // Reads, checks and converts the view-window variables for a drawing pass (fullHeight 1) or
  // for the window's own height (0), sets the plot area, and on success makes the result the
  // plotter's record (and copies it to out when given). On failure the error code and the
  // plotter's record unchanged.
  int LoadViewWindow(ViewWindowRecord* out, int fullHeight);
  // Converts a record in plotter form back (the y range narrowed to the half-height rows on a
  // full-height window, logarithmic ends raised) and writes the variables; 0.
  int StoreViewWindow(const ViewWindowRecord& record);
  // Checks a record the user entered before it is accepted: 0, 84 or 81.
  int ValidateViewWindow(const ViewWindowRecord& record) const;
  // The plot area for the full-height layout (fullHeight non-zero, or a full-height owner) or
  // the half-height one.
  void SetPlotArea(int fullHeight);
  // The plot area of the half or the full layout, in canvas pixels.
  static PlotArea AreaOfLayout(bool fullHeight);
  // Unit to pixel: the status, and the column (row) in *pixel unless step 3 found no integer.
  PixelStatus XToColumn(int32_t* pixel, const DecimalNumber& x) const;
  PixelStatus YToRow(int32_t* pixel, const DecimalNumber& y) const;
  // The same with 100 pixels of slack before a pixel counts as outside.
  PixelStatus XToColumnLoose(int32_t* pixel, const DecimalNumber& x) const;
  PixelStatus YToRowLoose(int32_t* pixel, const DecimalNumber& y) const;
  // Pixel to unit.
  void ColumnToX(DecimalNumber* x, int32_t column) const;
  void RowToY(DecimalNumber* y, int32_t row) const;
  // |(b - a) / a| < 1E-6.
  static bool IsRelativelyClose(const DecimalNumber& a, const DecimalNumber& b);
  bool LogX() const { return (format & kFormatLogX) != 0; }
  bool LogY() const { return (format & kFormatLogY) != 0; }
  // The owner's full-height flag (0 without an owner).
  int OwnerFullHeight() const;
  // The owner's canvas, or null.
  GraphCanvas* Canvas() const;

  // --- Graph functions (plotter_functions.cpp) ---------------------------
  // Appends function unless 32 are held and tells the window; true when taken. A refused
  // function is deleted, so the caller never pops a function it did not push.
  bool PushFunction(GraphFunction* function);
  // Deletes the last / every function, then tells the window.
  void PopFunction();
  void ClearFunctions();
  // One function per selected slot of the current sheet (the 33rd and later are not taken).
  void LoadSheetFunctions();
  // Recounts the strands of the list functions before a drawing pass: 0 with *count the
  // strands in all; 9 for a parametric pair of unequal lists, 2 when the strands reach 256,
  // or the engine's code.
  int CountStrands(int* count);
  // Shows the Graph Function text of function index (or index + 100 * second index, a second
  // index of 0 meaning none) in the owner's edit line; with showText only the expression.
  void ShowGraphFunctionText(int index, int showText);
  GraphFunction* Function(int index) const {
    return index >= 0 && index < functionCount ? functions[index] : nullptr;
  }

  // --- Raster drawing (graph_raster.cpp) ---------------------------------
  void PlotPixel(int x, int y);
  void DrawLine(int x1, int y1, int x2, int y2, int style);
  void PlotAndDrawLine(int x1, int y1, int x2, int y2, int style);
  void JoinAcross(int index, int style);
  void JoinAlong(int index, int style);
  void NextShadePhase(int functionIndex);
  void ShadeColumn(int x, int y, PixelStatus status, int functionIndex);
  void ShadeRow(int y, int x, PixelStatus status, int functionIndex);
  // The ends of a shaded column or row: its edge on the greater and on the lesser side of the
  // inequality, and the statuses of a curve beyond each side or not finite.
  struct ShadeSides {
    int greaterEnd, lesserEnd;
    PixelStatus beyondGreater, beyondLesser, notFinite;
  };
  // Shades (phase 1) or erases (phase 2) one column or row at curve position at; line draws
  // between two positions along it.
  void ShadeLine(int functionIndex, int at, PixelStatus status, const ShadeSides& sides,
                 const std::function<void(int, int, int)>& line);
  void DrawMark(int x, int y, int mark);
  void DrawRectangle(int x1, int y1, int x2, int y2, int filled);
  void DrawLeadingCursor(int x, int y);
  void TrackRange(const DecimalNumber& x, const DecimalNumber& y, PixelStatus status);
  // The shown state of canvas pixel (x, y): its bit in the curve or the shade layer.
  bool PixelShown(int x, int y) const;

  // --- Trace display and axis numbers (graph_trace.cpp, axis_numbers.cpp) ---
  // Creates the trace cursor (first use) as a child of the canvas and moves it to the trace
  // state's cursor position; kind 0 a cross, other kinds a box.
  void PlaceTraceCursor(int kind);
  // The same with the pointer icon at the trace state's pointer position.
  void PlacePointer();
  // Removes the four read-out fields from the canvas and forgets them.
  void RemoveReadouts();
  // Creates the read-out fields that record's read-out kind needs (existing ones are kept).
  void CreateReadoutFields(const GraphTraceState& record);
  // Removes the trace cursor, the pointer and the read-out fields and draws the axis numbers
  // again.
  void EndTraceDisplay();
  // The four view-window ends on the label layer (set-up flag 16 = 2 only).
  void DrawAxisNumbers();

  // --- Background and statistics figures (plot_axes.cpp) -----------------
  // Axes with their ticks and the tick record, log lines, axis numbers and grid points: 0, or
  // 1 when a break was requested (the background flag is 0 then).
  int DrawAxesAndGrid();
  // The box plot of statistics function functionIndex on its box row: 0, or 1 on a break.
  int DrawBoxPlot(int functionIndex);
  // The outline of one histogram bar from its left column and top row to its right column
  // and the x axis, open where the area's edges cut it.
  void DrawHistogramBar(int left, PixelStatus leftStatus, int top, PixelStatus topStatus, int right,
                        PixelStatus rightStatus);

  // --- Plotting loops (plot_loops.cpp) -----------------------------------
  // One function of x column by column (of y row by row from the bottom), strand from 1 for a
  // list: 0, 1 on a break, or the code that stopped it.
  int DrawFunctionOfX(int functionIndex, int strand);
  int DrawFunctionOfY(int functionIndex, int strand);
  // One polar or parametric curve over the parameter range: 0, 1, 28 for a step count out of
  // range, 2 for an empty expression, or the evaluation's code.
  int DrawParametric(int functionIndex, int strand);
  // Every function of x (of y; every curve) whose flags have none of excluded, all strands
  // stepped together, each with its own remembered point and counters.
  int DrawSimulFunctionsOfX(uint32_t excluded);
  int DrawSimulFunctionsOfY(uint32_t excluded);
  int DrawSimulParametric(uint32_t excluded);
  // The region between the two functions of a shade pair over its bounds.
  int DrawShadePair(int functionIndex);
  // Bounded functions: the columns their region takes, and the region's column filled in the
  // shade layer between the curve and the x axis.
  void ClassifyBounds(int functionIndex);
  void DrawBoundMarks(int functionIndex, int column, int row, PixelStatus status);
  // A graph of a program command: pushed, drawn as a function of x, else of y, else as a polar
  // curve (strand by strand for a list), the window refreshed: 0, or 1 after an error (shown,
  // the function list cleared); the function is popped with popAfter or when 31 are held.
  int DrawFunctionCommand(const char* text, uint32_t flags, int popAfter = 0);
  // The background (while the background flag is 1) for the drawing pass, then the view window
  // for the window's own height, the edit line cleared and the canvas painted.
  void RefreshView();
  // Clears the layers, draws the background picture and the axes: 0, or the axes' code.
  int DrawBackground();
  // The picture that "StupPict" names onto the curve layer when set-up flags 19 and 20 are 1.
  void DrawBackgroundPicture();

  // --- Drawing commands, zoom and pan (plot_commands.cpp) ----------------
  // Every graph of the list in order (family by family under "Simul Graph"): the first error.
  int PlotAll();
  // The complete redraw (with the background when background is set): 0, or 1 after an error
  // (shown, every graph dropped).
  int Redraw(int background);
  // The draw commands: each drops every graph, fills the list, redraws and saves the view as
  // "Original": 0, or 1 after an error box (49, 50, 52, 16 for missing results).
  int DrawGraphs();
  // Statistics graphs (3091; 3093 with the sheet's functions) from prepared, an array of
  // kStatPlotCount that it takes over, or, without one, prepared here from "STATSYS".
  int DrawStatGraphs(int command, StatGraphPlot** prepared = nullptr);
  int DrawTableGraphs(int withLines);
  // connect: join the points; sequenceKind 3136 to 3140 (0: the current one); plotKind 1 the
  // sums, 2 an explicit formula as a function of x, else the terms; web adds y = x.
  int DrawSequenceGraphs(int connect, int sequenceKind, int plotKind, int web);
  // One graph drawn from data points, the data graphs with the functions of table graphs, and
  // every shade pair.
  int PlotTableGraph(int functionIndex);
  int PlotTableGraphs();
  int PlotShadePairs();
  // The view-window commands 3039 to 3051, the box between two pixels, zoom about the centre
  // by factors, and the pan by pixels: 0, or 1 after an error box.
  int Zoom(int command);
  int ZoomBox(int x1, int y1, int x2, int y2);
  int ZoomByFactors(const DecimalNumber& fx, const DecimalNumber& fy);
  int PanByPixels(int columns, int rows, int redraw);
  // Pans 8 columns for the arrow key (609 right, 608 left), moves *column 7 columns back and
  // draws only the uncovered strip: 0, or 3 after an error.
  int ScrollWithCursor(int* column, int key);
  // Writes the "Quick Initialize" view window with the angle unit's parameter range.
  void InitializeView();
  // The graph's formula in the edit line.
  void ShowFormula(int functionIndex);

  // --- Trace services (trace_services.cpp) -------------------------------
  // The flag bits a function needs (one of required, none of excluded) for the trace state's
  // command; any function qualifies without a trace state.
  void CommandMasks(uint32_t* required, uint32_t* excluded) const;
  bool IsEligible(int functionIndex) const;
  // 0 with *index the first eligible function (*found 1); 1 when none is.
  int FirstEligibleFunction(int* index, int* found) const;
  // Moves the traced function and strand (606 backwards, any other key forwards): 1 after
  // wrapping forwards, -1 after wrapping backwards, else 0.
  int StepTraceFunction(int key);
  // Steps until an eligible function (not for the integral bounds, nor for Tangent and Normal
  // while the pointer is placed).
  void StepEligibleFunction(int key);
  // True when every function is a plain function of x (and the command is not an upper
  // integral bound).
  bool OnlyPlainFunctionsOfX() const;
  // Field A "xc=" x and field B "yc=" y.
  void ShowXYReadout(const DecimalNumber& x, const DecimalNumber& y);
  // The read-outs of record's read-out kind.
  void ShowReadouts(const GraphTraceState& record);
  int ParameterToIndex(const DecimalNumber& t) const;
  // tθmin and tθmax; clamp (when given) is moved into the range between them.
  void ParameterRange(DecimalNumber* tmin, DecimalNumber* tmax, DecimalNumber* clamp) const;
  // 0x3000 when value lies outside the traced function's axis range, else 0.
  PixelStatus CheckTraceRange(const DecimalNumber& value) const;
  // The first point of the strand inside the plot area: 0 found (or only off the area), 1
  // nothing finite, -1 after an error box (28 for a parameter range of too many steps).
  int FindFirstVisiblePoint(int32_t* column, int32_t* row, PixelStatus* status, int functionIndex, int strand);
  // Keeps value and posts command 3186 to a table window (205) in the other pane.
  void PostTraceValue(const DecimalNumber& value, int flag);
  void ShowCommandTitle(int command);
  void SearchRangeEnd(int command, int key, DecimalNumber* out) const;

  // --- Trace modes (trace_modes.cpp) --------------------------------------
  // Starts the trace of command on graph (-1: the first eligible one): 0 running, else the
  // window leaves the mode.
  int StartTrace(int command, int graph);
  // A key (or command 3120) during the trace: 0 stay, 2 leave, 3 leave after a failed sketch
  // or integral (graphs dropped), 5 the integral's bounds are chosen.
  int TraceHandleKey(const UiMessage& message);
  int StartFunctionTrace();
  int FunctionTraceHandleKey(const UiMessage& message);
  int StartXFunctionTrace();
  int XFunctionTraceHandleKey(const UiMessage& message);
  int StartParamTrace();
  int ParamTraceHandleKey(const UiMessage& message);
  int StartTableTrace();
  int TableTraceHandleKey(const UiMessage& message);
  void ReadTablePointValues(GraphTraceState* record, int functionIndex, int row);
  int StartWebTrace();
  int WebStep();
  int WebHandleKey(const UiMessage& message);
  // The graph choice of the analysis commands: 1 none, 2 error, 5 unique, 0 the user chooses.
  int SelectAnalysisGraphs();
  int SelectionHandleKey(const UiMessage& message);

  // --- G-Solve (graph_analysis.cpp) ----------------------------------------
  // With a command: a new trace state and the choice of the graph (0 the user chooses, 1 no
  // qualifying graph visible, 2 after an error box, 5 chosen at once). With 0: the first
  // result of the held command (0 shown, 2 after an error box or a cancelled dialog); the
  // integrals start the choice of their bounds instead.
  int RunAnalysis(int command);
  // 608 and 609 step to the neighbouring result, 13 hands x to the function table, 27 leaves,
  // 602 shows the result again: 0 stay, 2 leave.
  int AnalysisHandleKey(const UiMessage& message);
  // The formula, the read-outs of the result and the title; text (when given) goes into the
  // edit line.
  void ShowAnalysisResult(const GraphTraceState& record, const char* text);
  // fMax (3205) and fMin (3206) through the engine: 0 with *x, 21, or 1 on a break.
  int FindExtremumByCommand(int command, int key, DecimalNumber* start, DecimalNumber* x);
  // The next inflection candidate in the direction (first: the candidates are computed): 0
  // with *x, 21, 27, or 1 on a break.
  int FindInflection(int key, DecimalNumber* x, int first);
  // The shaded region of ∫dx or π∫f(x)²dx over the record's bounds and its value: 5 done, 3
  // after an error box (every graph dropped).
  int ShadeAndIntegrate(int functionIndex, int strand);
  // The engine's value of the integral of formula (π∫f(x)²dx with the trace's command 3074 to
  // 3076) from lower to upper: 0 with *value, or the code.
  int EvaluateIntegral(const DecimalNumber& lower, const DecimalNumber& upper, const char* formula,
                       DecimalNumber* value);

  // --- Modify and the graph controller (graph_modify.cpp) -----------------
  // Modify: the first y= graph's formula in the edit line over a saved picture of the curve
  // layer ("grp_mdfy"): 0 started, 2 refused (after its box), 3 a drawing failed (graphs
  // dropped).
  int StartModify();
  // Keys of Modify: 608/609 step the selected number by GconWStep, 606/607 the graph, 13 takes
  // the edited text, 27 leaves: 0 stay, 2 leave, 3 leave after an error (graphs dropped).
  int ModifyHandleKey(const UiMessage& message);
  // The graph controller: the two variables that "Modify" names set to their starts and every
  // graph drawn: 0 started, 2 refused, 3 the drawing failed.
  int StartGraphController();
  // 606 to 609 step a variable (wrapping, or bouncing three times in the automatic mode) and
  // redraw; 27 leaves: 0, 2, or 3 after a failed drawing or a break.
  int GraphControllerHandleKey(const UiMessage& message);

  // --- Numeric searches (graph_search.cpp) --------------------------------
  // The next zero of F (f, f - target for x-Cal, f - g for Intersect; r(θ) on a polar graph)
  // from *start in the direction (608 left, 609 right), beyond the previous *result: 0 with
  // *result (searching right *start becomes the last sample before it), 21 at the view's
  // edge, 1 on a break, 28 for a parameter range of too many steps, or the evaluation's code.
  int FindZero(int key, const DecimalNumber& target, DecimalNumber* start, DecimalNumber* result, int command);
  // Refines from three starts in the column after previous (in the direction): 0 with *result,
  // 21, or the code.
  int RefineZeroNear(int key, const DecimalNumber& previous, const DecimalNumber& target, DecimalNumber* result,
                     int command);
  // Newton's method inside [low, high] from *v: 0 with *v, 21 or 27.
  int RefineZero(const DecimalNumber& low, const DecimalNumber& high, DecimalNumber* v, const DecimalNumber& target,
                 int command);
  // The graphs a search evaluates, compiled once for it.
  struct SearchFunction;
  // The central-difference slope of f - g at v (undefined where either is not finite): 0 or the
  // code.
  int DifferenceSlope(DecimalNumber* slope, const DecimalNumber& v);
  // The next local maximum (3061) or minimum (3062) from *start in the direction beyond the
  // previous *result: 0 with *result, 21, 1 on a break, or the evaluation's code.
  int FindMaxMin(int command, int key, DecimalNumber* start, DecimalNumber* result);

  // --- Sketches (sketch_lines.cpp) ----------------------------------------
  int StartSketch(int command);
  int DrawTangentOrNormal(GraphTraceState* record);
  int SketchInverse();

  // The states of a bounded function's region.
  static constexpr uint16_t kBoundWaiting = 1;
  static constexpr uint16_t kBoundDone = 2;
  static constexpr uint16_t kBoundInside = 32;
  static constexpr uint16_t kBoundEvery = 64;

  // --- Fields, in the order of the plotting context ----------------------
  int32_t backgroundFlag = 1;
  ViewWindowRecord view{};  // plotter form: logarithms of the ends on a log axis
  uint16_t format = 0;
  GraphWindow* owner;
  GraphTraceState* trace = nullptr;
  int32_t functionCount = 0;
  GraphFunction** functions = nullptr;  // kMaxFunctions entries
  DecimalNumber tracedValue{};
  int32_t angleUnit = 0;
  uint8_t drawMode = 1;   // 1 sets pixels, anything else clears them
  int32_t layer = 0;      // 0 the curve layer, 1 the shade layer
  PlotArea area;
  uint16_t plotFlags = 0;
  int32_t shadePhase = 0;
  PlotPoint* points = nullptr;  // kPointBufferSize entries
  int32_t styleCounter = 0;
  int32_t webSteps = 0;  // the web trace's step counter

 private:
  struct Strand;
  struct StrandList;
  int PrepareStrand(Strand* s, int functionIndex, int strand, int slot, bool withTrees);
  int PrepareFamily(StrandList* strands, uint32_t family, uint32_t excluded, bool withTrees);
  bool CurveBreaks(Strand* s, const DecimalNumber& value);
  int EvalStrand(const Strand& s, DecimalNumber* out, const DecimalNumber& value) const;
  int StepAlong(Strand* s, int at, bool columns);
  void ColumnRange(int fromRight, int* first, int* last, int* step) const;
  int ParameterSteps(int* steps, int lowest) const;
  int CurvePoint(const Strand& s, const DecimalNumber& t, DecimalNumber* x, DecimalNumber* y) const;
  int StepCurve(Strand* s, const DecimalNumber& t);
  int ForEachParameter(int steps, const std::function<int(const DecimalNumber&)>& visit);
  int DrawOneCommandCurve(int functionIndex, int strand, uint32_t ofY, uint32_t polar);
  int DataPointAt(const GraphFunction& f, int n, DecimalNumber* x, DecimalNumber* y) const;
  int WithTableParameterRange(const std::function<int()> draw);
  int DrawSequenceAsFunction(int functionIndex, int position);
  int DrawStrands(int functionIndex);
  int FinishDrawCommand(int noneError);
  int StoreZoom(ViewWindowRecord* record);

  // The compiled graphs of the running search (null between searches).
  SearchFunction* search_ = nullptr;
  int SearchValue(const DecimalNumber& v, const DecimalNumber& target, DecimalNumber* out);
  int SearchSlope(const DecimalNumber& v, DecimalNumber* out);
  int ComputeResult(int key, int first);
  int DrawModifyGraph(const char* tokens);
  int RedrawModify();
  int ControllerStep(int key, DecimalNumber* step, int* bounced);
  int PlaceResult();

  int32_t boundFrom_ = 0;
  int32_t boundTo_ = 0;
  bool boundOutside_ = false;
  PixelStatus ToPixel(int32_t* pixel, const DecimalNumber& value, bool vertical, int slack) const;
  // Conversions of values in plotter form (logarithms on a log axis).
  PixelStatus PlotterXToColumn(int32_t* column, const DecimalNumber& x) const;
  PixelStatus PlotterYToRow(int32_t* row, const DecimalNumber& y) const;
  // Whether a tick at column belongs to the strip of a scroll redraw (always outside one).
  bool InStrip(int column) const;
  // Visits the pixel of each multiple of scale inside the area from the low end up, until two
  // multiples share a pixel: 0, or 1 on a break.
  int ForEachMultiple(bool vertical, const DecimalNumber& scale, const std::function<void(int)>& visit);
  // Visits the pixel of each value m * 10^k inside the area of a log axis with m: 0, or 1.
  int ForEachLogValue(bool vertical, const std::function<void(int, int)>& visit);
  void PlotStyled(int x, int y, int style);
  void TellOwner();
};

// Draws picture onto layer from the layer's top left, clipped to the layer: mode 0 copies
// its pixels, mode 4 adds its set pixels to the layer's.
inline constexpr int kPictureCopy = 0;
inline constexpr int kPictureCombine = 4;
void DrawPictureOnLayer(UiBitmap* layer, const UiBitmap* picture, int mode);

// An axis value made an integer: rounded up with up, else towards zero; integers and values
// that are not finite numbers unchanged.
DecimalNumber AxisRoundLabelValue(const DecimalNumber& value, int up);

// Sets value to 0 when its decimal exponent is below step's exponent minus 8.
void SnapToZero(DecimalNumber* value, const DecimalNumber& step);

// ---------------------------------------------------------------------------
// View-window services (view_window.cpp)

// The first eight values of a quick preset (3045 to 3051, 3203; 3046 by the angle unit of
// set-up flag 2) parsed from their texts; any other command leaves the record unchanged.
void ViewWindowPreset(ViewWindowRecord* record, int command);
// tθmin, tθmax and tθStep for the angle unit of set-up flag 2.
void ViewWindowDefaultParameterRange(ViewWindowRecord* record);
// Writes the "Quick Initialize" values with the default parameter range and clears the two
// logarithmic-axis flags of "ViewWindow".
void ViewWindowInitialize();
// The program-wide saved view windows. SaveOriginal keeps the record and the current log flags
// (with logEnds, xmin and xmax as their logarithms on a log x axis, ymin and ymax on a log y
// axis), marks the slot filled and empties "Previous"; SavePrevious fills "Previous".
void ViewWindowSaveOriginal(const ViewWindowRecord& record, int logEnds);
void ViewWindowSavePrevious(const ViewWindowRecord& record);
// Copies a slot out and writes its log flags back into "ViewWindow": 0, or 1 (nothing done)
// when the slot is empty.
int ViewWindowRecallOriginal(ViewWindowRecord* record);
int ViewWindowRecallPrevious(ViewWindowRecord* record);
// 84 when value's decimal exponent is 998 or more (every value that is not a finite number
// included), else 0.
int ViewWindowCheckExponent(const DecimalNumber& value);
// Makes record the working view window of the open graph window's plotter; with logEnds,
// xmin and xmax become their logarithms when "ViewWindow" element 1 is set and ymin and ymax
// when element 2 is. Nothing without an open graph window.
void ViewWindowSetCurrent(const ViewWindowRecord& record, int logEnds);
// The rows between the plot area's top and its half-height bottom (76 for H = 240).
int ViewWindowHalfRows();
// Re-centres ymin and ymax of a record in the variables' form for the half-height layout
// (toHalf) or the full-height one, keeping ydot. With logY the centring runs on the
// logarithms of the ends and ydot comes back in logarithmic units per row; a non-positive end
// leaves the record unchanged then. Not finite ends of a half-height result become the
// largest finite values of their sign.
void ViewWindowHeightAdjust(ViewWindowRecord* record, int logY, int toHalf);
// Fits ymin, ymax, ydot and yscl of record to the values of the function (token text) over
// the graph's columns from xmin: 0, 84 for ends that are not finite, 1 on a break, or the
// evaluation's code. No value at all leaves the y range.
int ViewWindowFitY(const char* text, ViewWindowRecord* record);
// x at pixel offset k from the left edge: xmin + k * xdot, snapped to 0 near it.
DecimalNumber ViewWindowPixelToX(const ViewWindowRecord& record, int k);
// The row (from the top) of y for the full (full set) or half layout: 0 and *row, or
// kPixelAbove, kPixelBelow or kPixelYNotFinite.
uint32_t ViewWindowValueToRow(const ViewWindowRecord& record, const DecimalNumber& y, int full, int32_t* row);
// The compiled function at x = value: 0, or a code the graph filter does not accept (an
// accepted one leaves y undefined); TRUE and FALSE give 1 and 0.
int EvalFunctionAtX(const uint8_t* compiled, const DecimalNumber& x, DecimalNumber* y);
// Widens the running minimum and maximum (error values before the first) by value unless
// status flags it not finite.
void TrackMinMax(const DecimalNumber& value, uint32_t status, DecimalNumber* low, DecimalNumber* high);
// A readable text tokenised, compiled and evaluated at x = value (at 0): the value, or an error
// value carrying the code; the Code forms also give the code (1 for a break).
DecimalNumber EvalTextAtX(const char* text, const DecimalNumber& x);
DecimalNumber EvalTextAtZero(const char* text);
int EvalTextAtXCode(const char* text, const DecimalNumber& x, DecimalNumber* out);
int EvalTextAtZeroCode(const char* text, DecimalNumber* out);
