// Graph3DWindow: the application window of number 207 that draws the selected 3D function of
// the current sheet as a wire mesh and lets the user turn it, zoom it, trace it, evaluate it at
// a point (z-Cal), write text on it and store or recall the picture. The mesh is sampled once
// per build; turning and zooming only project and draw it again, in integer arithmetic.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/graph/graph_settings.h"
#include "numtext/decimal.h"
#include "ui/app_window.h"
#include "ui/mb_string.h"

class GraphCanvas;
class NumberReadout;
class TraceCursor;
class UiDragEditField;
struct UiBitmap;

// One sample of the mesh: signed 16-bit model coordinates (the range of each axis maps onto
// -2048 to 2048), the last projection, and whether the point is a hole.
struct Graph3DMeshPoint {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
  int16_t screenX = 0;
  int16_t screenY = 0;
  int16_t hidden = 0;
};

// What the projection works on: the input point, the coefficients scaled by 32768 and the
// resulting canvas point.
struct Graph3DViewTransform {
  int32_t screenX = 0;
  int32_t screenY = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  int32_t sinPhi = 0;
  int32_t cosPhi = 0;
  int32_t sinTheta = 0;
  int32_t cosTheta = 0;
  int32_t cosPhiCosTheta = 0;
  int32_t cosPhiSinTheta = 0;
};

// The point that a trace or a z-Cal shows.
struct Graph3DTraceRecord {
  DecimalNumber t{};
  DecimalNumber step1{};
  DecimalNumber step2{};
  DecimalNumber s{};
  DecimalNumber x{};
  DecimalNumber y{};
  DecimalNumber z{};
  int32_t screenX = 0;
  int32_t screenY = 0;
  int32_t hidden = 1;
  int32_t index1 = 0;
  int32_t index2 = 0;
};

// The plot area in canvas pixels.
struct Graph3DPlotArea {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width = 0;
  int32_t height = 0;
};

class Graph3DWindow : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 207;
  static constexpr int kFormulaHeight = 16;
  static constexpr uint16_t kFormulaId = 2600;
  static constexpr uint16_t kReadoutId = 2500;
  static constexpr uint16_t kReadoutStyle = 0xA040;
  static constexpr int kSketchBytes = 204;
  static constexpr int kSketchChars = 100;
  // Modes.
  static constexpr int32_t kModeNone = 0;
  static constexpr int32_t kModeTrace = 5;
  static constexpr int32_t kModeTextWaiting = 16;
  static constexpr int32_t kModeTextFollowing = 17;
  static constexpr int32_t kModeZCal = 31;
  static constexpr uint32_t kReadoutsShown = 0x04;
  static constexpr int32_t kParametric = 3124;

  Graph3DWindow(const UiRect& rect, AppFrame* frame);
  ~Graph3DWindow() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void SetActive() override;
  void SetInactive() override;
  UiObject* CreateStatusLine() override;
  void SetupStatusLine(UiObject* statusLine) override;
  ToolBar* CreateToolBar() override;
  void OnBarsBuilt() override;
  const UiMenuLongItem* MenuItems() const override;

  // --- The window ---------------------------------------------------------
  // Loads and checks the view values, samples the mesh and draws: 0, or 1 after showing the
  // error.
  int Build();
  // theta and phi into the system numbers 0xE4 0x18 and 0xE4 0x19.
  void StoreAngles();
  void EndModes();
  void SetModeLabel(const char* text);
  // The graph of the selected slot of the current sheet (3014 and 3121: of a dropped text, when
  // the caption shows one); command 3101 shows "No Item(s) Checked" when there is none, 3014
  // keeps the saved view angles.
  void RebuildFromSlots(int command);
  // A function text given from outside (a dropped text or the interpreter's drawing command):
  // the caption becomes "z=" and the text. 0, or 1 after showing the error.
  int BuildFromText(const char* text);
  void FreeMesh();
  // The canvas's layer as a picture variable, and a picture variable drawn over the layer:
  // 0 or the error code (shown by the callers).
  int StorePictureAs(const char* folder, const char* name);
  int RecallPictureFrom(const char* folder, const char* name);

  // --- Mesh and projection ------------------------------------------------
  int ComputeMesh();
  void Project(Graph3DViewTransform* t) const;
  void DrawGraph();
  void PlotPixel(int x, int y);
  void DrawLine(int x0, int y0, int x1, int y1);
  void ClearCanvas();
  void InitPlotArea();
  // The coefficients of the present angles.
  void Coefficients(Graph3DViewTransform* t) const;

  // --- Trace and z-Cal ----------------------------------------------------
  int EvaluateAt(DecimalNumber* result, const DecimalNumber& value1, const DecimalNumber& value2, int which,
                 int retry);
  int TraceStart();
  int TraceKey(int key);
  int TraceTo(const DecimalNumber& value1, const DecimalNumber& value2);
  void ShowReadouts(Graph3DTraceRecord* record);
  void PlaceCursor();
  void CreateReadouts();
  void DestroyReadouts();
  void DestroyCursorAndReadouts();
  // Where read-out k (0 to 5) goes.
  UiRect ReadoutRect(int k) const;

  // --- State --------------------------------------------------------------
  GraphCanvas* Canvas() const { return canvas; }
  UiBitmap* Bitmap() const;
  const Graph3DMeshPoint* Mesh() const { return mesh.get(); }
  const Graph3DPlotArea& Area() const { return plotArea; }
  bool HalfLayout() const { return tallLayout == 0; }

  MbString functionText1;
  MbString functionText2;
  MbString functionText3;
  UiDragEditField* formulaLine = nullptr;
  NumberReadout* readouts[6] = {};
  TraceCursor* traceCursor = nullptr;
  uint32_t viewFlags = 0;
  int32_t functionType = 0;
  std::unique_ptr<Graph3DTraceRecord> traceRecord;
  int32_t mode = kModeNone;
  int32_t anglePhi = 0;
  int32_t angleTheta = 0;
  int32_t zoomDivisor = 32;
  int32_t gridCount1 = 0;
  int32_t gridCount2 = 0;
  std::unique_ptr<Graph3DMeshPoint[]> mesh;
  int16_t boxCorners[6] = {};
  GraphCanvas* canvas = nullptr;
  int32_t focusFlag = 1;
  int16_t penX = 0;
  int16_t penY = 0;
  MbString caption;
  ViewWindow3DRecord viewValues{};
  Graph3DPlotArea plotArea;
  std::unique_ptr<char[]> sketchText;
  int32_t firstShow = 1;
  int32_t tallLayout = 0;

 private:
  int HandleCommand(int command, UiMessage& message);
  int HandleKey(int key);
  int HandlePen(UiMessage& message);
  void Rotate(int command);
  void AxesCycle();
  void SetView(int phi, int theta);
  void ShowCaption();
  void ClearGraph();
  // The commands that act on a drawn graph (trace, z-Cal, zoom, the views, rotating) are
  // offered only while there is one.
  void UpdateGraphCommands();
  void TakeDroppedText();
  void StorePicture();
  void RecallPicture();
  void ClearAll();
  void ZCalDialog(uint16_t initial);
  void SketchDialog();
  void DrawSketchOnScreen(UiPoint at);
  void DrawSketchIntoBitmap(UiPoint at);
  int HalfShift() const;
  void Invalidate();
  UiRect CanvasRect() const;
  UiRect FormulaRect() const;
  void UpdateTallLayout();
  int TracePoint(Graph3DTraceRecord* r, bool first);
  void StoreCoordinate(const char* name, const DecimalNumber& value);
};

// The saved view angles: taken by each new window and by "View-Init", set after a build.
void Graph3DSavedAngles(int32_t* theta, int32_t* phi);
void Graph3DSetSavedAngles(int32_t theta, int32_t phi);
// Both back to 0 (tests).
void Graph3DResetSavedAngles();

// The fourteen view values set to their defaults for the present angle unit and stored.
void Graph3DViewWindowDefaults();
// The fourteen view values from main memory, the angle-valued ones first converted to the
// present angle unit; missing values stay as they were.
void Graph3DViewWindowLoad(ViewWindow3DRecord* record);
void Graph3DViewWindowStore(const ViewWindow3DRecord& record);

// Once below 0: + 360; once 360 or more: - 360.
void Graph3DWrapAngle360(int32_t* angle);
// Once below -180: + 360; once 180 or more: - 360.
void Graph3DWrapAngle180(int32_t* angle);
// The scaling of one axis lo..hi: unit = (hi - lo) / 4096 and centre = (lo + hi) / 2. Model
// gives (v - centre) / unit as a signed 16-bit number, false when the conversion fails.
struct Graph3DAxisScale {
  Graph3DAxisScale(const DecimalNumber& lo, const DecimalNumber& hi);
  bool Model(const DecimalNumber& v, int16_t* out) const;
  DecimalNumber unit;
  DecimalNumber centre;
};
// The model coordinate of v on the axis lo..hi: (v - centre) / unit as a signed 16-bit number
// (unit = (hi - lo) / 4096); false when the conversion fails.
bool Graph3DAxisModel(const DecimalNumber& v, const DecimalNumber& lo, const DecimalNumber& hi, int16_t* out);

// The parsed function image at (value1, value2) of x and y (s and t when parametric) through the
// engine's two-variable entry: codes 3, 14 to 18, 27 and 53 give 0 and an undefined result, a
// logical result becomes 1 or 0; any other code is returned and written into the result.
int Graph3DEvaluateImage(const uint8_t* image, bool parametric, const DecimalNumber& value1,
                         const DecimalNumber& value2, DecimalNumber* result);

// Hands window the bitmap to be shown: what the screen draws from now on until the matching
// end goes into bitmap.
void AppWindowShowBitmap(AppWindow* window, UiBitmap* bitmap);
void AppWindowReleaseBitmap();

// The maker of window 207.
AppWindow* Graph3DWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
