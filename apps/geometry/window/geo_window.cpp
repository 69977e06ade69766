// The geometry window: construction, the document and its canvas, the bar
// with the measure box and the animation controls, the readout and the
// menus, the frame's focus object, and the messages of its own Parts.
#include "apps/geometry/window/geo_window.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/plots/geo_plots.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/window/geo_animation_step.h"
#include "apps/geometry/tools/geo_dialogs.h"
#include "apps/geometry/tools/geo_pen_tools.h"
#include "apps/geometry/tools/geo_transform_dialogs.h"
#include "storage/setup_flags.h"
#include "apps/geometry/window/geo_canvas.h"
#include "apps/geometry/window/geo_window_icons.h"
#include "math2d/widgets/icon_drop_button.h"
#include "storage/mcs_image.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_controls.h"
#include "ui/ui_message_window.h"
#include "ui/ui_screen.h"
#include "ui/ui_slider.h"
#include "ui/ui_status_line.h"
#include "ui/ui_system.h"

namespace {

// The store's dilations of the whole construction move the view with them.
class ViewFollower : public GeoDilationListener {
 public:
  explicit ViewFollower(GeoWindow* window) : window_(window) {}
  void OnDilation(const GeoTransform& t) override {
    GeoCanvas* canvas = window_->Canvas();
    GeoDocument* document = window_->Document();
    if (!canvas || !document) return;
    const UiRect& c = canvas->clientRect;
    GeoViewTransform* view = canvas->Transform();
    const GeoPoint a = t.ApplyToPoint(view->PointFromScreen(UiPoint{c.left, c.top}));
    const GeoPoint b = t.ApplyToPoint(view->PointFromScreen(UiPoint{c.right, c.bottom}));
    GeoRect r;
    r.SetFromCorners(a, b);
    canvas->SetViewRect(r);
    document->SetViewRect(canvas->ViewRect());
  }

 private:
  GeoWindow* window_;
};

// The animation step flag is 1 for exactly the duration of one step.
class AnimationStepScope {
 public:
  AnimationStepScope() { GeoAnimationStepFlag = 1; }
  ~AnimationStepScope() { GeoAnimationStepFlag = 0; }
  AnimationStepScope(const AnimationStepScope&) = delete;
  AnimationStepScope& operator=(const AnimationStepScope&) = delete;
};

void DeleteControl(UiObject* control) {
  if (!control) return;
  if (control->parent) control->parent->Remove(control, false);
  delete control;
}

bool IsTextLike(uint32_t code) { return code == 15 || code == 57 || code == 58 || code == 59; }

}  // namespace

GeoMeasureField::GeoMeasureField(const UiRect& rect, GeoWindow* window, GeoCanvas* canvas)
    : UiStringField(rect, "", kId, 0x8102, -1, false), window_(window), canvas_(canvas) {}

int16_t GeoMeasureField::Message(UiMessage& m) {
  if (m.type != 3854) return UiStringField::Message(m);
  auto** slot = static_cast<ClipItem**>(m.Pointer());
  if (!slot || !(status & kUiInputOwner) || TextString().empty()) return 0;
  delete *slot;
  *slot = new GeoMeasureValueItem(MbString(Text()), this);
  return 0;
}

GeoWindow::GeoWindow(const UiRect& rect, AppFrame* frame, GeoDocument* document, bool saveState)
    : AppWindow(rect, nullptr, document, frame) {
  noSave_ = saveState ? 0 : 1;
  stateName_ = "GSave";
  stateFolder_ = "system";
  if (!document) AppWindow::SetModel(new GeoDocument);
  type = kNumber;
  canvas_ = new GeoCanvas(clientRect, 1, 1);
  Add(canvas_, false);
  if (Document()) AttachDocument();
  if (PenTool* tool = MakeDropTool()) SetTool(tool);
  GeoSetMeasureHost(this);
}

GeoWindow::~GeoWindow() {
  ClearTransientMarks();
  if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kAnimationTimer);
  SaveState();
  closed_ = 1;
  if (animationUiMode_) {
    DeleteControl(measureBox_);
    DeleteControl(measureKindButton_);
    DeleteControl(animationIndicator_);
    if (viewToolsAside_) {
      DeleteControl(toolButtons_[0]);
      toolButtons_[0] = nullptr;
    }
    measureBox_ = nullptr;
    measureKindButton_ = nullptr;
    animationIndicator_ = nullptr;
  } else {
    DeleteAnimationControls();
  }
  if (GeoDocument* doc = Document()) doc->Store().SetListener(nullptr);
  if (GeoCurrentMeasureHost() == this) GeoSetMeasureHost(nullptr);
}

GeoDocument* GeoWindow::DocumentOf() const { return dynamic_cast<GeoDocument*>(Model()); }

void GeoWindow::SetModel(DepNode* model) {
  if (auto* document = dynamic_cast<GeoDocument*>(model)) SetDocument(document);
}

void GeoWindow::SetDocument(GeoDocument* document) {
  if (!document) return;
  AppWindow::SetModel(document);
  AttachDocument();
}

void GeoWindow::AttachDocument() {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return;
  if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kAnimationTimer);
  if (!doc->OptionsLoaded()) doc->ReloadRawOptions(false);
  doc->WriteOptions();
  doc->Store().SetListener(std::make_unique<ViewFollower>(this));
  auto* viewport = new GeoFigureViewport(&doc->Figures());
  viewport->SetExtraMarks([this](GeoViewTransform& t) { DrawHoverMarks(t); });
  viewport->flags |= kGeoViewEqualScales;
  viewport->FitToExtent();
  canvas_->SetViewport(viewport);
  SyncViewFromDocument();
}

void GeoWindow::SyncViewFromDocument() {
  GeoDocument* doc = Document();
  if (!doc || !canvas_ || !canvas_->Viewport()) return;
  GeoViewport* vp = canvas_->Viewport();
  vp->flags = static_cast<uint16_t>(doc->GridOn() ? (vp->flags | kGeoViewLattice) : (vp->flags & ~kGeoViewLattice));
  SetMenuItemChecked(2116, doc->GridOn() != 0);
  canvas_->SetAxesMode(doc->AxesMode());
  canvas_->ApplyAxesMode();
  canvas_->SetViewRect(doc->ViewRect());
}

// ---- the bar -------------------------------------------------------------

ToolBar* GeoWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  return new AppToolBar(Frame()->ToolAreaRect());
}

UiObject* GeoWindow::Row() const {
  ToolBar* bar = GetToolBar();
  return bar ? bar->FirstPage() : nullptr;
}

UiRect GeoWindow::RowRect(int l, int t, int r, int b) const {
  UiObject* row = Row();
  const int x = row ? row->clientRect.left : 0, y = row ? row->clientRect.top : 0;
  return UiRect::Of(x + l, y + t, x + r, y + b);
}

void GeoWindow::Place(UiObject* child, int l, int t, int r, int b) {
  if (!child) return;
  child->Resize(RowRect(l, t, r, b));
  if (UiObject* row = Row()) {
    if (child->parent != row) row->Add(child, false);
  }
}

IconDropButton* GeoWindow::CreateViewToolButton() {
  UiRect r = RowRect(0, 0, 30, 14);
  return new IconDropButton(r, GeoViewToolChoices(), 2, IconDropButton::kColumnsFixed, kUiCtlEnabled);
}

IconDropButton* GeoWindow::CreateDrawToolButton() {
  UiRect r = RowRect(0, 0, 30, 14);
  return new IconDropButton(r, GeoDrawToolChoices(), 2, IconDropButton::kColumnsFixed, kUiCtlEnabled);
}

IconDropButton* GeoWindow::CreateConstructToolButton() {
  UiRect r = RowRect(0, 0, 30, 14);
  return new IconDropButton(r, GeoConstructToolChoices(), 2, IconDropButton::kColumnsFixed, kUiCtlEnabled);
}

IconDropButton* GeoWindow::CreateShapeToolButton() {
  UiRect r = RowRect(0, 0, 30, 14);
  return new IconDropButton(r, GeoShapeToolChoices(), 2, IconDropButton::kColumnsFixed, kUiCtlEnabled);
}

void GeoWindow::BuildToolBar() {
  ToolBar* bar = GetToolBar();
  UiObject* row = Row();
  if (!bar || !row) return;
  bar->id = kBarId;
  toolButtons_[0] = CreateViewToolButton();
  toolButtons_[1] = CreateDrawToolButton();
  toolButtons_[2] = CreateConstructToolButton();
  toolButtons_[3] = CreateShapeToolButton();
  axesButton_ = new UiIconButton(RowRect(100, 0, 120, 14), GeoCommandIcon(kAxesId), kAxesId);
  axesButton_->SetStyle(kUiCtlEnabled);
  // A full row shows the view tools, then the measurement box and the kind button; they are
  // placed before the other buttons come so that the bar's width rule sends those to the
  // next pages instead of under the box, where no pen could reach them. A narrower row gives
  // its first page to the box alone, wide enough to read a measure, and the view tools go
  // with the others.
  // The row's coordinates are its page's whole rectangle, as the bar's own buttons take it.
  row->clientRect = row->realRect;
  const bool full = FullRow();
  if (full && toolButtons_[0]) bar->AddToolButton(toolButtons_[0], false);
  const int right = MeasureAreaRight();
  measureKindButton_ = new ToggleButton(RowRect(right - 15, 0, right, 14), GeoCommandIcon(kKindButtonId),
                                        kKindButtonId, kUiCtlEnabled);
  measureKindButton_->AddStatus(64);
  const int boxLeft = MeasureBoxLeft();
  measureBox_ = new GeoMeasureField(RowRect(boxLeft, 0, right - 16, 14), this, canvas_);
  Place(measureBox_, boxLeft, 0, right - 16, 14);
  Place(measureKindButton_, right - 15, 0, right, 14);
  LayoutMeasureArea();
  // Then the draw tools, the special shapes, the construct tools, the axes.
  for (UiObject* button : {full ? nullptr : static_cast<UiObject*>(toolButtons_[0]),
                           static_cast<UiObject*>(toolButtons_[1]), static_cast<UiObject*>(toolButtons_[3]),
                           static_cast<UiObject*>(toolButtons_[2]), static_cast<UiObject*>(axesButton_)})
    if (button) bar->AddToolButton(button, false);
  SpaceToolButtons();
}

// The bar lays each button on the last column of the one before; a pixel between them keeps
// every frame whole. A button that the pixel would push past the page's end stays.
void GeoWindow::SpaceToolButtons() {
  ToolBar* bar = GetToolBar();
  if (!bar) return;
  const int end = bar->Switch() ? bar->Switch()->realRect.left - 1 : bar->realRect.right;
  for (int k = 0; k < bar->PageCount(); ++k) {
    UiObject* page = bar->Page(k);
    if (!page) continue;
    std::vector<UiObject*> buttons;
    for (UiObject* c = page->firstChild; c; c = c->next) buttons.push_back(c);
    std::sort(buttons.begin(), buttons.end(),
              [](const UiObject* a, const UiObject* b) { return a->realRect.left < b->realRect.left; });
    for (size_t i = 1; i < buttons.size(); ++i) {
      const int shift = buttons[i - 1]->realRect.right + 1 - buttons[i]->realRect.left;
      if (shift > 0 && buttons[i]->realRect.right + shift <= end) buttons[i]->MoveBy(shift, 0);
    }
  }
}

// A row is full when the view tools, a measurement box that reads a measure of eight digits
// and the kind button stand side by side on its first page; the page ends at the bar's
// switch, so a row that spans the screen is a few columns short of the 148 of the layout.
bool GeoWindow::FullRow() const {
  UiObject* row = Row();
  return !row || row->clientRect.Width() >= 31 + 60 + 16;
}

int GeoWindow::MeasureBoxLeft() const {
  UiObject* row = Row();
  if (!FullRow() || !row) return 0;
  return toolButtons_[0] ? toolButtons_[0]->realRect.right - row->clientRect.left + 1 : 31;
}

int GeoWindow::MeasureAreaRight() const {
  UiObject* row = Row();
  if (!row) return 147;
  int right = std::min(147, row->clientRect.Width() - 1);
  // The page's last column is the switch's first: the area ends before it.
  if (ToolBar* bar = GetToolBar(); bar && bar->Switch())
    right = std::min(right, bar->Switch()->realRect.left - 1 - row->clientRect.left);
  return right;
}

void GeoWindow::LayoutMeasureArea() {
  GeoDocument* doc = Document();
  if (!measureBox_ || !measureKindButton_ || !doc) return;
  // On a full row: the box from the view tools to 131 (to 111 beside the indicator), the kind
  // button 132 to 147; each a pixel apart from the next.
  const int kind = MeasureAreaRight() - 15;
  int boxLeft = MeasureBoxLeft();
  // The selector of the current measurement's views stands where the box begins (SetPanel
  // puts it there); the box follows it.
  if (panel_ && !animationUiMode_) boxLeft += panel_->realRect.right - panel_->realRect.left + 1;
  if (doc->Animation().ItemCount() == 0) {
    DeleteControl(animationIndicator_);
    animationIndicator_ = nullptr;
    if (!animationUiMode_) Place(measureBox_, boxLeft, 0, kind - 1, 14);
  } else if (!animationUiMode_ && !animationIndicator_) {
    // A row too narrow for both gives the indicator the room and leaves the box a sliver.
    const int indicator = std::max(boxLeft + 2, kind - 20);
    animationIndicator_ =
        new UiIconButton(RowRect(indicator, 0, kind - 1, 14), GeoCommandIcon(kIndicatorId), kIndicatorId);
    animationIndicator_->SetStyle(kUiCtlEnabled);
    Place(animationIndicator_, indicator, 0, kind - 1, 14);
    Place(measureBox_, boxLeft, 0, indicator - 1, 14);
  } else if (!animationUiMode_ && animationIndicator_ && Row()) {
    Place(measureBox_, boxLeft, 0, animationIndicator_->realRect.left - Row()->clientRect.left - 1, 14);
  }
  if (!animationUiMode_) Place(measureKindButton_, kind, 0, kind + 15, 14);
}

void GeoWindow::DeleteAnimationControls() {
  DeleteControl(animationMenuButton_);
  DeleteControl(animationCloseButton_);
  DeleteControl(stepSlider_);
  animationMenuButton_ = nullptr;
  animationCloseButton_ = nullptr;
  stepSlider_ = nullptr;
}

void GeoWindow::EnterAnimationUi() {
  UiObject* row = Row();
  GeoDocument* doc = Document();
  if (animationUiMode_ || !row || !doc) return;
  if (measureBox_) measureBox_->stayActive = false;
  ClearTransientMarks();
  animationUiMode_ = 1;
  SetPanel(nullptr);
  if (measureBox_) row->Remove(measureBox_, false);
  if (measureKindButton_) row->Remove(measureKindButton_, false);
  DeleteControl(animationIndicator_);
  animationIndicator_ = nullptr;
  // The animation menu takes the view tools' place on the first page: they step aside.
  if (toolButtons_[0] && toolButtons_[0]->parent == row) {
    row->Remove(toolButtons_[0], false);
    viewToolsAside_ = 1;
  }
  DeleteAnimationControls();
  UiRect menu = RowRect(0, 0, 28, 14);
  animationMenuButton_ = new IconDropButton(menu, GeoAnimationChoices(), 2, IconDropButton::kColumnsFixed, kUiCtlEnabled);
  // On a full row the close button takes 127 to 147; a narrower row ends it on its last column.
  const int right = MeasureAreaRight();
  animationCloseButton_ =
      new UiIconButton(RowRect(right - 20, 0, right, 14), GeoCommandIcon(kCloseAnimationId), kCloseAnimationId);
  animationCloseButton_->SetStyle(kUiCtlEnabled);
  animationCloseButton_->type = 30;
  animationCloseButton_->AddStatus(64);
  const int menuRight = animationMenuButton_->realRect.right - row->clientRect.left;
  stepSlider_ = new UiSlider(RowRect(menuRight + 1, 5, std::max(menuRight + 1, right - 21), 15), kSliderId);
  stepSlider_->SetRange(0, doc->Animation().Steps() - 1);
  stepSlider_->SetPosition(doc->Animation().CurrentFrame());
  stepSlider_->SetStep(1);
  row->Add(animationMenuButton_, false);
  row->Add(animationCloseButton_, false);
  row->Add(stepSlider_, false);
  if (ToolBar* bar = GetToolBar()) {
    if (UiScreen* s = UiGetScreen()) s->Invalidate(bar->realRect);
    bar->Draw();
  }
}

void GeoWindow::LeaveAnimationUi() {
  UiObject* row = Row();
  if (!animationUiMode_ || !row) return;
  for (UiObject* control : {static_cast<UiObject*>(animationMenuButton_), static_cast<UiObject*>(animationCloseButton_),
                            static_cast<UiObject*>(stepSlider_)})
    if (control && control->parent) control->parent->Remove(control, false);
  if (viewToolsAside_ && toolButtons_[0]) row->Add(toolButtons_[0], false);
  viewToolsAside_ = 0;
  if (measureBox_) row->Add(measureBox_, false);
  if (measureKindButton_) row->Add(measureKindButton_, false);
  animationUiMode_ = 0;
  LayoutMeasureArea();
  RefreshPanel();
  UpdateReadout(false);
  if (ToolBar* bar = GetToolBar()) {
    if (UiScreen* s = UiGetScreen()) s->Invalidate(bar->realRect);
    bar->Draw();
  }
}

// ---- readout, panels, menus ----------------------------------------------

// With showErrors (the refresh after a view was chosen) the measurement runs
// the editor of an action view first, and its failure is shown.
void GeoWindow::UpdateReadout(bool showErrors) {
  GeoDocument* doc = Document();
  if (!measureBox_ || !measureKindButton_ || readoutBusy_ || !doc) return;
  readoutBusy_ = 1;
  MbString text;
  if (GeoMeasure* m = doc->CurrentMeasure().Get()) {
    const MeasureRef keep(doc->CurrentMeasure());
    ShowViewInPanel(panel_, m);
    if (showErrors) {
      MbString error;
      const MeasureView before = m->View();
      if (!m->RunViewAction(this, &error) && !error.IsEmpty()) ShowError(error);
      // An editor that ends on another view shows it in the selector.
      if (m->View() != before) ShowViewInPanel(panel_, m);
    }
    text = m->View() != 0 ? m->Text(m->View()) : m->DefaultText();
    measureKindButton_->SetOn(m->TypeCode() != 0);
  } else {
    measureKindButton_->SetOn(false);
  }
  if (AppFrame* frame = Frame()) {
    if (frame->FocusAction() == static_cast<FrameRunTarget*>(measureBox_)) frame->ReleaseFocusObject(measureBox_);
  }
  UpdateMenus();
  if (UiScreen* s = UiGetScreen()) {
    measureBox_->SetText(text.Text());
    for (UiObject* o : {static_cast<UiObject*>(measureBox_), static_cast<UiObject*>(measureKindButton_),
                        static_cast<UiObject*>(animationIndicator_)}) {
      if (!o || !(o->status & kUiVisible)) continue;
      s->Invalidate(o->realRect);
      o->Draw();
    }
  }
  readoutBusy_ = 0;
}

void GeoWindow::UpdateMeasureText() {
  GeoDocument* doc = Document();
  GeoMeasure* m = doc ? doc->CurrentMeasure().Get() : nullptr;
  ShowStatus(m ? m->Label(m->View()).Text() : "");
  if (panel_ && (panel_->status & kUiVisible)) {
    if (panel_->id == 2068) {
      if (measureBox_) measureBox_->stayActive = true;
    } else {
      if (measureBox_) measureBox_->stayActive = false;
      ClearTransientMarks();
    }
  }
}

void GeoWindow::SetPanel(UiObject* panel) {
  UiObject* row = Row();
  if (row && panel != panel_) {
    // Where the old selector stood the row shows through until the box covers it again:
    // the row is drawn there once the box has its place, corners and all.
    const UiRect freed = panel_ ? panel_->clipRect : UiRect::Of(0, 0, -1, -1);
    if (panel_) DeleteControl(panel_);
    panel_ = panel;
    if (panel_) {
      // At the measurement box's left on the bar's first page, where a pen can reach it; the
      // box makes room.
      const UiRect at = RowRect(MeasureBoxLeft(), 0, MeasureBoxLeft(), 0);
      panel_->MoveBy(at.left - panel_->realRect.left, at.top - panel_->realRect.top);
      row->Add(panel_, false);
    }
    // The hover is forgotten with its marks taken back: a redraw would no longer draw them.
    if (!panel_) ResetHover();
    LayoutMeasureArea();
    if (UiScreen* s = UiGetScreen(); s && !freed.IsEmpty() && (row->status & kUiVisible)) {
      s->Invalidate(freed);
      s->BeginDraw(row);
      row->Draw();
      s->EndDraw();
    }
    UpdateMeasurementMenu();
  }
  if (panel_ && (panel_->status & kUiVisible) && panel_->id == 2068) {
    if (measureBox_) measureBox_->stayActive = true;
  } else {
    ClearTransientMarks();
  }
}

void GeoWindow::RefreshPanel() {
  LayoutMeasureArea();
  GeoDocument* doc = Document();
  GeoMeasure* m = doc ? doc->CurrentMeasure().Get() : nullptr;
  // A new measurement starts at the view last chosen for its kind.
  if (m && m->View() == 0 && m->RememberedView() != 0) m->SetValue(m->RememberedView());
  if (!m || animationUiMode_ || !Row()) {
    SetPanel(nullptr);
    return;
  }
  IconDropButton* selector = m->CreateSelector();
  ShowViewInPanel(selector, m);
  SetPanel(selector);
  if (selector) {
    InvalidateScreenRect(clientRect);
    Draw();
  }
}

// The selector shows the measurement's view and takes it as its id: the id
// tells the bar's logic whether an expression is being edited (2068). Value
// panels stay only while it is.
void GeoWindow::ShowViewInPanel(UiObject* panel, GeoMeasure* m) {
  auto* selector = dynamic_cast<IconDropButton*>(panel);
  if (!selector || !m) return;
  if (m->View() != 0) selector->SelectById(m->View(), false);
  selector->id = selector->SelectedId();
  if (panel == panel_ && selector->id != kExpressionView) ClearTransientMarks();
}

void GeoWindow::ClearTransientMarks() {
  for (UiObject* mark : transientMarks_) DeleteControl(mark);
  transientMarks_.clear();
}

void GeoWindow::CheckViewChange() {
  if (!canvas_ || transientMarks_.empty()) return;
  const GeoRect now = canvas_->ViewRect();
  const bool changed = now.xmin != lastViewRect_.xmin || now.xmax != lastViewRect_.xmax ||
                       now.ymax != lastViewRect_.ymax || now.ymin != lastViewRect_.ymin;
  if (!changed) return;
  if (panel_ && panel_->id == 2068) {
    ShowValuePanels();
  } else {
    ClearTransientMarks();
  }
}

void GeoWindow::Refresh() {
  SysBeginBusy();
  if (canvas_) canvas_->RequestRedraw();
  if (UiScreen* s = UiGetScreen()) s->Invalidate(clientRect);
  if (parent) Draw();
  McsTestAndClearAppChangeBit(kNumber);
}

void GeoWindow::ShowStatus(const char* text) {
  if (UiObject* line = StatusLine(); line && line->type == UiStatusLine::kType)
    static_cast<UiStatusLine*>(line)->SetItemText(1, text ? text : "");
}

void GeoWindow::SelectToolById(uint16_t id) {
  MarkToolButtons(id);
  toolInForce_ = 0;
  if (!canvas_) return;
  if (PenTool* tool = MakeSelectTool(id == kToggleSelectId ? kToggleSelectId : kSelectId)) SetTool(tool);
}

PenTool* GeoWindow::MakeSelectTool(uint16_t id) {
  if (id == kToggleSelectId) return new GeoToggleSelectTool(this);
  return new GeoSelectTool(this, 0);
}

PenTool* GeoWindow::MakeDropTool() { return new GeoDropTool(this); }

int GeoWindow::TransformDialog(GeoTransform* t, bool translation) {
  const GeoDialogAngleUnit unit(StupGetEffectiveAngleUnitB());
  modalStep = 1;
  const int answer = GeoTransformDialogRun(t, translation);
  modalStep = 0;
  return answer;
}

void GeoWindow::EnableProperty(uint16_t id, bool on) {
  propertyEnabled_[id - kFirstPropertyId] = on;
  EnableMenuItem(id, on);
}

bool GeoWindow::PropertyEnabled(uint16_t id) const {
  return id >= kFirstPropertyId && id <= kLastPropertyId && propertyEnabled_[id - kFirstPropertyId];
}

void GeoWindow::UpdateMenus() {
  GeoDocument* doc = Document();
  if (!doc) return;
  int32_t pinnable = 0, formatted = 0, plain = 0, selected = 0;
  GeoFigureList& figures = doc->Figures();
  for (GeoFigure* f = figures.First(); f; f = figures.Next()) {
    if (!f->IsSelected()) continue;
    ++selected;
    const uint32_t code = f->TypeCode();
    const auto* box = code == 57 ? dynamic_cast<const GeoMeasureBox*>(f) : nullptr;
    const int32_t sub = box ? box->DecorationKind() : -1;
    if (code == 15 || code == 58 || code == 59 || (code == 57 && sub == 0)) ++pinnable;
    if (code == 15 || (code == 57 && sub != 1)) ++formatted;
    if (!IsTextLike(code)) ++plain;
  }
  bool hide = true;
  if (!doc->CurrentMeasure().Get()) {
    if (pinnable == 0 && formatted == 0 && plain == 0) {
      hide = false;
      pinnable = formatted = plain = 1;
    } else {
      if (pinnable != selected) pinnable = 0;
      if (formatted != selected) formatted = 0;
      if (plain != selected) plain = 0;
    }
  }
  EnableProperty(2105, hide);
  EnableProperty(2101, pinnable > 0);
  EnableProperty(2104, pinnable > 0);
  EnableProperty(2100, formatted > 0);
  EnableProperty(2098, plain > 0);
  EnableProperty(2099, plain > 0);
  EnableProperty(2102, plain > 0);
  EnableProperty(2103, plain > 0);
  UpdateMeasurementMenu();
}

bool GeoWindow::StopAnimation() {
  if (!animationRunning_) return false;
  if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kAnimationTimer);
  animationRunning_ = 0;
  if (GeoDocument* doc = Document()) {
    doc->Animation().Settle();
    doc->Store().Update();
  }
  Refresh();
  NotifyDocument();
  return true;
}

void GeoWindow::NotifyDocument() {
  GeoDocument* doc = Document();
  if (!doc) return;
  doc->Activate(doc->ActiveState());
  if (AppFrame* frame = Frame()) frame->NotifyModelChanged(doc);
}

void GeoWindow::AnimationStep() {
  AnimationStepScope step;
  GeoDocument* doc = Document();
  if (!animationRunning_ || !doc) return;
  if (doc->Animation().Step()) {
    doc->EndEdit();
    Refresh();
  } else {
    StopAnimation();
    SelectToolById(toolButtonId_);
  }
  NotifyDocument();
  if (animationUiMode_ && stepSlider_) stepSlider_->SetPosition(doc->Animation().CurrentFrame());
}

void GeoWindow::RunAnimation(int32_t mode) {
  GeoDocument* doc = Document();
  if (!doc) return;
  StopAnimation();
  doc->BeginEdit();
  if (doc->Animation().ItemCount() == 0) return;
  doc->SelectAll(false);
  SelectToolById(toolButtonId_);
  if (MessageQueue* q = UiGetMessageQueue()) q->SetTimer(this, kAnimationTimer, 9, 9);
  animationRunning_ = 1;
  doc->Animation().PrepareRun(doc);
  doc->Animation().SetMode(mode);
  doc->EndEdit();
  Refresh();
}

// The animation goes first: its items and traces name figures that the
// store's clearing frees. The measurement, a panel and a window opened beside
// (all of the old construction) go with them.
void GeoWindow::ClearAll() {
  GeoDocument* doc = Document();
  if (!doc) return;
  ClearTransientMarks();
  doc->Animation().ClearAndFree(doc);
  LayoutMeasureArea();
  doc->Clear();
  CloseOpenedWindow();
  ClearSelectionDisplay();
  Refresh();
  NotifyDocument();
  ClearStatus();
  if (animationUiMode_) {
    LeaveAnimationUi();
  } else {
    LayoutMeasureArea();
    if (ToolBar* bar = GetToolBar()) {
      if (UiScreen* s = UiGetScreen()) s->Invalidate(bar->realRect);
      bar->Draw();
    }
  }
}

void GeoWindow::CloseOpenedWindow() {
  AppFrame* frame = Frame();
  AppWindow* other = frame ? frame->OtherPane(this) : nullptr;
  if (!other || !other->IsDependent() || !frame->CloseWindow(other)) return;
  if (UiScreen* s = UiGetScreen()) s->Invalidate(frame->realRect);
  frame->Draw();
}

// ---- the frame's focus object --------------------------------------------

void GeoWindow::Undo() {
  GeoDocument* doc = Document();
  if (!doc) return;
  doc->Undo();
  NotifyDocument();
  doc->RefreshMeasurement();
  Refresh();
  RefreshPanel();
  UpdateReadout(false);
  UpdateMeasureText();
  NotifyDocument();
}

void GeoWindow::FocusLost() {
  if (GeoDocument* doc = Document()) {
    doc->BeginEdit();
    doc->Activate(doc->ActiveState());
  }
}

void GeoWindow::Activate() {
  AppFrame* frame = Frame();
  if (!frame) return;
  if (frame->Active() != this) frame->SetActiveWindow(this);
  frame->SetFocusObject(this);
}

// ---- messages --------------------------------------------------------------

int16_t GeoWindow::Message(UiMessage& m) {
  // The tool buttons show the command as chosen, whatever sent it.
  if ((status & kUiVisible) && m.type >= 136) MarkToolButtons(static_cast<uint16_t>((m.type - 136) / 16));
  switch (m.type) {
    case kMsgRestore: RestoreState(); return 0;
    case kUiMsgFocusGained: {
      GeoDocument* doc = Document();
      GeoSetMeasureHost(this);
      if (!activatedOnce_ && doc) doc->WriteOptions();
      activatedOnce_ = 1;
      if (modalStep || skipRefreshOnFocus) {
        skipRefreshOnFocus = 0;
        return AppWindow::Message(m);
      }
      if (McsTestAndClearAppChangeBit(kNumber)) Resync();
      RestoreToolInForce(m);
      skipRefreshOnFocus = 0;
      const int16_t result = AppWindow::Message(m);
      RefreshPanel();
      UpdateReadout(false);
      if (doc) SetMenuItemChecked(2116, doc->GridOn() != 0);
      UpdateMeasureText();
      if (animationUiMode_ && stepSlider_ && doc) stepSlider_->SetPosition(doc->Animation().CurrentFrame());
      return result;
    }
    case GeoCanvas::kKeyToParent:
      if (m.CommandCode() == 8) return HandleCommand(1029, 8, m);
      if (m.CommandCode() == 27) {
        StopAnimation();
        return 0;
      }
      return AppWindow::Message(m);
    case 33:
    case 34:
    case 35:
      if (TextInputHasFocus()) return AppWindow::Message(m);
      return HandleCommand(static_cast<uint16_t>(1026 + (m.type - 33)), 8, m);
    case 47: {
      if (TextInputHasFocus()) return AppWindow::Message(m);
      if (canvas_ && canvas_->Dispatch(PaneEvent{kPaneKey, 8, 0})) return 0;
      return HandleCommand(1029, 8, m);
    }
    case 3841:
      if (m.data == 1907) {
        ReloadViewSettings();
        Refresh();
      } else if (m.data == 1953) {
        if (GeoDocument* doc = Document(); doc && canvas_) {
          doc->ReadOptions();
          canvas_->SetAxesMode(doc->AxesMode());
          canvas_->ApplyAxesMode();
          SetIntegerGrid(doc->GridOn() != 0);
          SyncGridCheck();
        }
        Resync();
      } else if (m.data == 1911) {
        Resync();
      }
      return AppWindow::Message(m);
    case kUiMsgFocusLost:
      if (!modalStep && canvas_) {
        if (ObjectManager* om = UiGetObjectManager()) om->PopInputOwner(canvas_);
        // The drop tool stands in only while another pane has the focus.
        const uint16_t kept = toolInForce_;
        if (PenTool* tool = MakeDropTool()) SetTool(tool);
        toolInForce_ = kept;
      }
      skipRefreshOnFocus = 0;
      if (GeoDocument* doc = Document(); doc && canvas_) doc->SetViewRect(canvas_->ViewRect());
      return AppWindow::Message(m);
    case kUiMsgPenEnter:
    case kUiMsgPenLeave:
      if (canvas_) {
        const uint32_t p = canvas_->ToClient(m).Packed();
        m.type == kUiMsgPenEnter ? canvas_->PenEnter(p) : canvas_->PenLeave(p);
      }
      return 0;
    case kUiMsgTimer:
      if (m.data == kAnimationTimer) {
        AnimationStep();
        return 0;
      }
      return AppWindow::Message(m);
    case kUiMsgQuitRequest: {
      if (AppFrame* frame = Frame()) {
        if (FrameRunTarget* focus = frame->FocusAction();
            focus && (focus == static_cast<FrameRunTarget*>(this) ||
                      (measureBox_ && focus == static_cast<FrameRunTarget*>(measureBox_))))
          frame->ReleaseFocusObject(focus);
      }
      if (SaveState() == 0) closed_ = 1;
      return AppWindow::Message(m);
    }
    case kUiMsgSaveRequest: SaveState(); return AppWindow::Message(m);
    case GeoCanvas::kViewChanged:
      if (GeoDocument* doc = Document(); doc && canvas_) doc->SetViewRect(canvas_->ViewRect());
      Refresh();
      return 0;
    case GeoCanvas::kRedrawDone: CheckViewChange(); return 0;
    case 3885: Activate(); return 0;
    default: {
      // A control's signal: 128 + 16 * id + signal.
      const uint16_t signal = m.type & 15;
      if (m.type >= kUiMsgSignalBase && (signal == 8 || signal == 9 || signal == 10 || signal == 13))
        return HandleCommand(static_cast<uint16_t>((m.type - kUiMsgSignalBase) >> 4), signal, m);
      return AppWindow::Message(m);
    }
  }
}

AppWindow* GeoMakeWindow(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  return new GeoWindow(rect, frame, nullptr, true);
}
