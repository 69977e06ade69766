// GeoWindow (window number 206): the geometry application's main window. It
// holds one GeoDocument, a GeoCanvas over its client area that draws the
// document's figures, and the controls it puts into the bar (the tool
// buttons, the axes button, the measure box with its kind button, the
// animation controls and the panel of the current measurement). Its state
// lives in the main-memory variable "GSave" of "system" between activations.
// The pen tools reach the document through the window's services.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "apps/geometry/math/geo_point.h"
#include "apps/geometry/math/geo_rect.h"
#include "apps/geometry/measure/geo_measure.h"
#include "math2d/edit/clip_item.h"
#include "ui/app_focus_client.h"
#include "ui/app_window.h"
#include "ui/dep_node.h"
#include "ui/mb_string.h"
#include "ui/ui_controls.h"
#include "ui/ui_string_field.h"

class DataStream;
class GeoCanvas;
class GeoDocument;
class GeoFigure;
class GeoViewTransform;
class GeoWindow;
class IconDropButton;
class McsVarReader;
class PenTool;
class ToggleButton;
class UiIcon;
class UiSlider;
struct GeoTransform;
struct UiMenuLongItem;

// The measure box (id 2018): shows and edits the value of the current
// measurement. It is a focus object of its own; losing the frame's focus
// empties the text it kept.
class GeoMeasureField : public UiStringField, public AppFocusClient {
 public:
  static constexpr uint16_t kId = 2018;

  GeoMeasureField(const UiRect& rect, GeoWindow* window, GeoCanvas* canvas);

  // While a pen stroke that began in the box is under way, a data request
  // (message 3854) is answered with the shown value (a GeoMeasureValueItem):
  // the value is being dragged out of the box.
  int16_t Message(UiMessage& message) override;

  void Undo() override {}
  void FocusLost() override { savedText = ""; }

  GeoWindow* Window() const { return window_; }
  GeoCanvas* Canvas() const { return canvas_; }
  bool stayActive = false;
  MbString savedText;

 private:
  GeoWindow* window_;
  GeoCanvas* canvas_;
};

// The value of a measure box dragged out of it: a text that knows its box.
class GeoMeasureValueItem : public ClipTextItem {
 public:
  GeoMeasureValueItem(const MbString& text, const GeoMeasureField* box) : ClipTextItem(text), box_(box) {}
  const GeoMeasureField* Box() const { return box_; }

 private:
  const GeoMeasureField* box_;
};

// A value panel (id 2056): the name and the value of a measurement box or an
// expression box, put on the canvas beside the box while an expression is
// edited, so that the names to refer to are in view. A tap on it gives the
// measure box the focus; while the box is hidden the tap is dropped.
class GeoMeasurePanel : public UiPrompt {
 public:
  static constexpr uint16_t kId = 2056;

  // Sized to its text, its top-left corner at the screen point.
  GeoMeasurePanel(UiPoint at, GeoWindow* window, const MbString& caption, const MbString& value);

  void SendSignal(int n) override;
  const MbString& Caption() const { return caption_; }
  const MbString& Value() const { return value_; }

 private:
  GeoWindow* window_;
  MbString caption_;
  MbString value_;
};

// The reader's maker of the stored kinds: 206 a new GeoDocument, 503 a figure
// link. What it made and the stream did not finish is the reader's caller's
// to delete (LoadState holds it).
// A drag of the selection: the canvas points made screen points, the same in
// model coordinates, and half a pixel as the snap tolerance.
struct GeoDragRecord {
  UiPoint from;
  UiPoint to;
  GeoPoint modelFrom;
  GeoPoint modelTo;
  DecimalNumber tolerance;
};

class GeoDocumentFactory {
 public:
  explicit GeoDocumentFactory(GeoDocument** made) : made_(made) {}
  StreamObject* Create(uint32_t kind);

 private:
  GeoDocument** made_;
};

// The window is the measurements' host: their error box, the intersection
// construction after a tangency is held, and the editors of the action views.
class GeoWindow : public AppWindow, public AppFocusClient, public GeoMeasureHost {
 public:
  static constexpr uint8_t kNumber = 206;
  static constexpr uint8_t kStateType = 84;
  static constexpr uint32_t kSavedTag = 0x5F4D4353;
  // Messages of the window's own Parts.
  static constexpr uint16_t kMsgRestore = 52;
  static constexpr uint16_t kMsgDocumentChanged = 3914;
  static constexpr uint16_t kAnimationTimer = 1001;
  // Ids of the bar.
  static constexpr uint16_t kBarId = 2121;
  static constexpr uint16_t kAxesId = 2016;
  static constexpr uint16_t kKindButtonId = 2097;
  static constexpr uint16_t kIndicatorId = 2052;
  static constexpr uint16_t kCloseAnimationId = 2122;
  static constexpr uint16_t kSliderId = 2015;
  static constexpr uint16_t kSelectId = 2114;
  static constexpr uint16_t kToggleSelectId = 2112;
  // The Properties items, "Show Name" to "Hide".
  static constexpr uint16_t kFirstPropertyId = 2098;
  static constexpr uint16_t kLastPropertyId = 2105;

  // document: null for a new one; saveState: false keeps "GSave" untouched.
  GeoWindow(const UiRect& rect, AppFrame* frame, GeoDocument* document, bool saveState);
  ~GeoWindow() override;

  // The messages of the window's own Parts (restore, focus, the animation
  // step, the frame's notices, the canvas's notices); the rest goes on.
  int16_t Message(UiMessage& message) override;
  ToolBar* CreateToolBar() override;
  // File, Edit, View and Draw.
  const UiMenuLongItem* MenuItems() const override;
  void OnBarsBuilt() override { BuildToolBar(); }
  void SetModel(DepNode* model) override;

  // ---- the frame's focus object
  void Undo() override;
  void FocusLost() override;
  void Activate() override;

  // ---- the measurements' host (installed while the window lives)
  void ShowError(const MbString& text) override;
  // The common points of the two figures, as the Intersection command makes
  // them for a selection of the two.
  void ConstructIntersection(GeoFigure* first, GeoFigure* second) override;
  // The function dialog's edit hook on the curve; the copy's definition
  // taken in one undoable step ("Domain" or "Invalid Function" when not).
  bool EditCurveDefinition(GeoFigure* curve, MbString* message) override;
  // The text dialog on the box's content: a text that is not blank becomes
  // its content.
  bool EditMathText(GeoFigure* box) override;
  // The General Transform dialog on a copy of the figure's record.
  bool EditTransform(GeoFigure* transform, GeoTransform* out) override;
  GeoDocument* Document() override { return DocumentOf(); }

  // ---- the window's own operations
  virtual void ClearAll();
  virtual IconDropButton* CreateViewToolButton();
  virtual IconDropButton* CreateDrawToolButton();
  virtual IconDropButton* CreateConstructToolButton();
  virtual IconDropButton* CreateShapeToolButton();
  // The select tool of a command (the toggling one for 2112, else "Select"
  // in mode 0) and the drop target. Null keeps the canvas's tool.
  virtual PenTool* MakeSelectTool(uint16_t id);
  virtual PenTool* MakeDropTool();
  // The General Transform (translation false) and Translation dialogs on the
  // record; the dialog's answer (1006: "Select Vector", 1003 for fields that
  // cannot be read).
  virtual int TransformDialog(GeoTransform* t, bool translation);
  // A text typed in the text dialog; false when cancelled.
  virtual bool TextDialog(MbString* text);
  void SetDocument(GeoDocument* document);
  void AttachDocument();
  void BuildToolBar();
  void LayoutMeasureArea();
  void EnterAnimationUi();
  void LeaveAnimationUi();
  void UpdateReadout(bool showErrors);
  void UpdateMeasureText();
  void SetPanel(UiObject* panel);
  void RefreshPanel();
  // The value panels of the visible measurement and expression boxes, made
  // anew for the view shown now.
  void ShowValuePanels();
  // A panel at the screen point (its right edge there when rightAlign is
  // set), not yet on the canvas.
  GeoMeasurePanel* CreateMeasurePanel(UiPoint at, const MbString& caption, const MbString& value, bool rightAlign);
  // A new value panel moved inside the canvas's left edge and clear of the panels shown.
  void KeepPanelApart(UiObject* panel) const;
  const std::vector<UiObject*>& TransientMarks() const { return transientMarks_; }
  void ClearTransientMarks();
  void CheckViewChange();
  void Refresh();
  void ShowStatus(const char* text);
  void ClearStatus() { ShowStatus(""); }
  void SelectToolById(uint16_t id);
  // The tool buttons' entry of the command marked; the button holding it is shown latched as
  // the one whose tool is in force, the others released.
  void MarkToolButtons(uint16_t id);
  uint16_t ToolButtonId() const { return toolButtonId_; }

  // ---- the commands (a command id and its signal: 8 chosen, 9 and 10
  // switched on and off, 13 text entered)
  int16_t HandleCommand(uint16_t id, uint16_t signal, UiMessage& message);
  void ClearSelectionDisplay();
  void StartDrawCommand();
  void SetTool(PenTool* tool);
  void Reselect();
  // Back from a focus loss (which left the drop tool): the drawing or view tool chosen last,
  // else the selecting tool of the current tool button.
  void RestoreToolInForce(UiMessage& m);
  void PanelRefresh();
  void CopyView();
  void Resync();
  void DeleteSelection();
  void Paste();
  // New (with the view settings) and Clear All, asked when not empty.
  void ClearAllCommand(bool alsoViewSettings);
  void ToggleAxes();
  void SetIntegerGrid(bool on);
  void ChooseMeasurement(uint16_t kind);
  // A measurement box of the kind at the first free label spot (the menu's
  // ids are 137 above the kinds), or the attached angle (2271).
  // At the point, or without one at the first free label spot.
  GeoFigure* AddMeasurement(uint16_t kind, bool fromMenu, const GeoPoint* at = nullptr);
  // The Draw > Measurement items enabled for the views the current
  // measurement's selector lists.
  void UpdateMeasurementMenu();
  // Whether the current measurement's selector lists the view.
  bool OffersView(uint16_t view);
  void MeasureBoxEntry();
  void ApplyMeasureText(const MbString& text, bool openChange);
  void KindButtonOff();
  void AddExpression();
  void AddText();
  // Kind 17 f(x), 19 polar, 20 parametric, through the function dialog.
  void AddFunctionFigure(int32_t kind);
  void NumberFormatCommand();
  void ShadeCommand();
  bool PerpendicularBisector();
  bool AngleBisector();
  bool Midpoint();
  bool Intersection();
  bool ThroughPointLine(bool perpendicular);
  void ViewWindowCommand();
  void GeneralTransform();
  void Translate();
  // The animation item of the selected point and curve, or null.
  GeoFigure* BuildAnimationItem();
  void AddAnimation(bool replace);
  void OpenAnimationEditor();
  // Closes the window this one opened in the other pane (the animation
  // editor or table, marked dependent), which shows the old construction.
  void CloseOpenedWindow();
  void AnimationTable();
  void SliderMoved();
  void SyncViewFromDocument();
  void UpdateMenus();
  bool StopAnimation();
  // Mode 0 once, 1 repeat, 2 to and fro, on the window's timer; nothing
  // without animated items.
  void RunAnimation(int32_t mode);
  // Change count back to 0, the attached objects and the frame told.
  void NotifyDocument();
  // One step of the running animation (the timer's message); the animation
  // step flag is 1 for its duration.
  void AnimationStep();

  // ---- dialogs
  // The one-number dialog; modalStep is set while it is open. Any result
  // but 0 writes the field's number into *value (callers act on 1002).
  int NumberDialog(const char* title, const char* label, DecimalNumber* value, const DecimalNumber* lower,
                   const DecimalNumber* upper);
  // The sides of a regular polygon (3 to 20), or -1 when cancelled.
  int AskPolygonSides();
  // The spreadsheet's number-format dialog on the value; true on OK.
  bool NumberFormat(int32_t* value, int32_t options);

  // ---- the saved state
  void WriteState(DataStream& stream);
  int32_t SaveState();
  // The state written into a variable of type 84; a write that fails leaves
  // the variable as it was. The stream's error code (its text into
  // errorText when given), 0 on success.
  int32_t WriteStateVariable(const char* name, const char* folder, std::string* errorText);
  void LoadState(McsVarReader& stream);
  void RestoreState();
  void SaveToVariable();
  void OpenFromVariable();
  static void RegisterDocumentFactory(DataStream& stream, GeoDocument** made);

  // ---- services for the pen tools (canvas points are relative to the
  // canvas's client area)
  GeoPoint CanvasToModel(UiPoint canvasPoint) const;
  // The point grown by hitSlop pixels on every side, saturating at 16 bits.
  UiRect PixelHitRect(UiPoint canvasPoint) const;
  UiRect ModelHitRect(const GeoPoint& p) const;
  // hitSlop pixels and half a pixel in model units.
  DecimalNumber HitTolerance() const;
  DecimalNumber HalfPixel() const;
  void SetHitMask(int32_t mask);
  void BeginEdit();
  // Highlights the figure or the crossing under the point; nothing is drawn
  // when it is the one already highlighted.
  void HoverAt(UiPoint canvasPoint);
  void ClearHover();
  // The hover highlight taken back and forgotten.
  void ResetHover();
  // Mode 1 highlights, 0 draws the figure back.
  void DrawHighlight(GeoFigure* figure, int32_t mode);
  // The hover marks as the canvas's redraw draws them, over its figures and selection.
  void DrawHoverMarks(GeoViewTransform& canvas);
  UiPoint ModelToCanvas(const GeoPoint& p) const;
  // The select tool's stroke holds the pen for the window.
  void SetPenHolder(bool on) { penHolder_ = on ? 1 : 0; }
  bool IsPenHolder() const { return penHolder_ != 0; }
  // The selection as the data of a drag out of the window (a new item in
  // the slot, or the slot untouched without a selection).
  void MakeDragData(ClipItem** slot);
  // Whether the input's owner (a drag from another window) offers data.
  bool HasDragData();
  // The dragged data dropped at the canvas point: geometry figures are
  // copied into the document.
  void AcceptDrop(UiPoint canvasPoint);
  // The figure under the point into *out; whether it is selected.
  bool PickFigure(UiPoint canvasPoint, bool select, GeoFigure** out);
  // The status line: the hovered crossing or figure, else the snapped point.
  void ShowSnapPrompt(UiPoint canvasPoint);
  // A point at the canvas point, snapped; with refresh, the window refreshes
  // and the document is told. The point (new or taken), or null.
  GeoFigure* CreatePointAt(UiPoint canvasPoint, bool refresh);
  // Kind 6 a free line, 10 a segment, 11 a ray, 13 a vector; other kinds
  // make nothing.
  GeoFigure* CreateTwoPointFigure(UiPoint a, UiPoint b, uint32_t kind);
  GeoFigure* CreateCircle(UiPoint centre, UiPoint rim);
  GeoFigure* CreateArc(UiPoint a, UiPoint b, UiPoint c);
  virtual GeoFigure* CreateEllipse(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c);
  // Variant 0 ellipse by foci, 1 hyperbola, 2 parabola.
  virtual GeoFigure* CreateConic(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c, int32_t variant);
  GeoFigure* TangentAt(GeoFigure* figure, UiPoint canvasPoint);
  // Copies of the selection translated by the snapped model point of the
  // canvas point (one undoable step).
  void DuplicateAt(UiPoint canvasPoint);
  // The images of the selection under a dilation or rotation about the
  // centre figure, a reflection in a line-like figure, a translation by a
  // vector figure: one undoable step each.
  void ApplyDilation(GeoFigure* centre, const DecimalNumber& factor);
  void ApplyRotation(GeoFigure* centre, const DecimalNumber& angle);
  virtual void ReflectInAxis(GeoFigure* line);
  virtual void TranslateByVector(GeoFigure* vector);
  // The status line: the measured point moved by the pixel offset, else the
  // offset after "d:".
  void ShowDragDistance(int32_t dx, int32_t dy);
  // The angle pair of the current measurement of two lines at p.
  GeoFigure* CreateAttachedAngle(const GeoPoint& p);
  // The first free row for a text label from the view's top left.
  GeoPoint FindLabelSpot();
  // Marks the button (0 to 3) as current and selects its item.
  void SelectToolButton(int button, int item);
  void FocusMeasureBox();
  GeoDragRecord MakeDragRecord(UiPoint from, UiPoint to) const;
  void DragSelection(UiPoint from, UiPoint to);
  // The model offset of a pixel offset: y grows upwards.
  GeoPoint PixelOffset(int32_t dx, int32_t dy) const;
  void MoveSelectionBy(int32_t dx, int32_t dy);
  void MoveSelectedLabels(int32_t dx, int32_t dy);
  // The canvas box of the selection (a side shorter than a pixel widened by
  // 3 on both ends); without a selection the whole canvas and false.
  bool SelectionBounds(UiRect* out);
  void PostDropDone();
  void DrawDropFrame();
  static MbString MeasureCaption(int32_t code);
  void SyncGridCheck();
  void ReloadViewSettings();
  void Copy();
  void SetPinned(bool pin, bool all);
  void TakeFocusBack();
  void SyncStepSlider();
  void TraceSelectedPoints();
  GeoFigure* HoverFigure() const;
  GeoFigure* HoverPartner() const;
  // Whether the hovered figure shows a mark of the hover's own: not when the selection
  // already marks it, nor where a redraw would draw no mark.
  bool HoverMarked(GeoFigure* figure) const;

  // ---- parts
  GeoDocument* Document() const { return DocumentOf(); }
  GeoCanvas* Canvas() const { return canvas_; }
  GeoMeasureField* MeasureBox() const { return measureBox_; }
  ToggleButton* MeasureKindButton() const { return measureKindButton_; }
  UiIcon* AnimationIndicator() const { return animationIndicator_; }
  UiIcon* AxesButton() const { return axesButton_; }
  IconDropButton* ToolButton(int i) const { return i >= 0 && i < 4 ? toolButtons_[i] : nullptr; }
  IconDropButton* AnimationMenuButton() const { return animationMenuButton_; }
  UiIcon* AnimationCloseButton() const { return animationCloseButton_; }
  UiSlider* StepSlider() const { return stepSlider_; }
  UiObject* Panel() const { return panel_; }
  // The bar's row that holds the controls; null without a bar.
  UiObject* Row() const;
  bool InAnimationUi() const { return animationUiMode_ != 0; }
  bool AnimationRunning() const { return animationRunning_ != 0; }
  bool NoSave() const { return noSave_ != 0; }
  bool Closed() const { return closed_ != 0; }
  // The last enabled state UpdateMenus gave a Properties item.
  bool PropertyEnabled(uint16_t id) const;
  int32_t hitSlop = 6;
  uint8_t modalStep = 0;
  uint8_t skipRefreshOnFocus = 0;

 private:
  GeoDocument* DocumentOf() const;
  void ShowViewInPanel(UiObject* panel, GeoMeasure* m);
  // After a paste, a drop or a duplicate.
  void ShowPasted();
  void EnableProperty(uint16_t id, bool on);
  void RefreshAndNotify();
  void ApplyTransformation(GeoFigure* cause, uint32_t type, const DecimalNumber& value);
  bool TextInputHasFocus() const;
  bool SelectedPair(GeoFigure** a, GeoFigure** b, uint32_t* kind);
  bool SelectedEnds(GeoFigure** p, GeoFigure** q);
  bool AddConstructed(std::initializer_list<GeoFigure*> made);
  GeoFigure* NewNamedPoint(const GeoPoint& p);
  void ApplyTransformRecord(const GeoTransform& t);
  // Asks the input's owner for its dragged data (message 3854).
  ClipItem* RequestDragData();
  // Adds child to the row at (l, t, r, b) relative to the row.
  void Place(UiObject* child, int l, int t, int r, int b);
  UiRect RowRect(int l, int t, int r, int b) const;
  // The row's right end for the measurement area: column 147, or the row's last column when
  // the row is narrower, so that the kind button stays on the screen.
  int MeasureAreaRight() const;
  // Whether the view tools, a measurement box that reads a measure and the kind button fit
  // side by side on the bar's first page.
  bool FullRow() const;
  // Where the measurement box begins in the row.
  int MeasureBoxLeft() const;
  void SpaceToolButtons();
  void DeleteAnimationControls();

  GeoCanvas* canvas_ = nullptr;
  // Counted: a figure the document lets go of (Clear All, Open, Undo) stays
  // valid here until the hover moves on.
  ShortRef hoverFigure_;
  ShortRef hoverPartner_;
  int32_t hoverKind_ = 0;
  uint8_t animationUiMode_ = 0;
  // 1 while the view tools, which share the first page with the measurement box on a full
  // row, are out of the row for the animation controls that take their place.
  uint8_t viewToolsAside_ = 0;
  uint8_t animationRunning_ = 0;
  uint8_t readoutBusy_ = 0;
  int32_t lastFunctionKind_ = 17;
  uint16_t toolButtonId_ = kSelectId;
  // The command of a tool that stays until another is chosen (a drawing or view tool, from
  // the menu or a tool button), 0 while a selecting tool is in force.
  uint16_t toolInForce_ = 0;
  IconDropButton* toolButtons_[4] = {};
  GeoMeasureField* measureBox_ = nullptr;
  ToggleButton* measureKindButton_ = nullptr;
  UiIcon* animationIndicator_ = nullptr;
  UiIcon* axesButton_ = nullptr;
  UiObject* panel_ = nullptr;
  IconDropButton* animationMenuButton_ = nullptr;
  UiIcon* animationCloseButton_ = nullptr;
  UiSlider* stepSlider_ = nullptr;
  std::vector<UiObject*> transientMarks_;
  GeoRect lastViewRect_;
  uint8_t activatedOnce_ = 0;
  uint8_t noSave_ = 0;
  uint8_t closed_ = 0;
  uint8_t penHolder_ = 0;
  MbString stateName_;
  MbString stateFolder_;
  bool propertyEnabled_[kLastPropertyId - kFirstPropertyId + 1] = {};
};

// The window of number 206 as the opening routines build it (state saving on).
AppWindow* GeoMakeWindow(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
