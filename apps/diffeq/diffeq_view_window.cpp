// The differential-equation View Window dialog: its two pages, the fields the
// settings call for, their checks, "Default", and the modal run.
#include "apps/diffeq/diffeq_view_window.h"

#include "apps/diffeq/diffeq_document.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/app_view.h"
#include "ui/field_services.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/value_fields.h"

namespace {

// Edits the view and solution settings of a differential-equation graph in a modal dialog. The
// constructor fills a settings copy from the graph and BuildFields makes both pages from it;
// CollectFields reads the controls back, and Rebuild runs the two in that order when a selection
// changes which fields are needed. A validator hook adds comparisons between fields to the
// inherited checks. On OK, DiffEqRunViewWindow collects once more, applies the copy to the graph,
// destroys the dialog and then posts a system command.
constexpr int kFieldWidth = 100;
constexpr int kDirectionWidth = 60;
constexpr int kTextLine = 12;
constexpr uint16_t kPageType = FieldPanel::kType;
constexpr uint16_t kNotebookStyle = 0x501;
constexpr int kButtonRow = 20;
constexpr int32_t kMaxSteps = 40;
// Control ids of the Window page.
constexpr uint16_t kXMinId = 1, kXMaxId = 2, kYMinId = 3, kYMaxId = 4, kFieldId = 5, kStepsId = 8;
// The Solutions page's number fields.
constexpr uint16_t kInitialId = 8, kMinimumId = 9, kMaximumId = 10;
constexpr uint16_t kFocusGained = kUiMsgFocusGained;
constexpr uint16_t kFocusPage = 152;
constexpr uint16_t kDeferredFocus = 40;

// The position in this list is the style: 0 and 1 are stored as the arrows setting, 2 turns the
// field off. The closing 0 ends the list, since FillFromMessages is given no length.
const int16_t kFieldStyles[] = {698, 1708, 2133, 0};
const int16_t kDirections[] = {1715, 1716, 1717, 0};

DecimalNumber Number(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

UiDropDownList* DropDown(int width, int height, uint16_t id, const int16_t* items, int selected) {
  auto* list = new UiDropDownList(UiRect::Of(0, 0, width - 1, height - 1), id, 2);
  list->FillFromMessages(items);
  list->SelectIndex(selected);
  return list;
}

// The choice's entry (ids 1, 2, ...) less one, or keep when it is plain text.
int32_t ChoiceIndex(UiObject* control, int32_t keep) {
  auto* list = dynamic_cast<UiItemListBase*>(control);
  // A null control fails the cast as well, so a choice that was not built leaves its setting as it
  // is. An entry with id 3 gives 2.
  if (!list || !list->CurrentItem()) return keep;
  return static_cast<int32_t>(list->CurrentId()) - 1;
}

int16_t Refuse(int16_t code) {
  SysMessageBox box;
  box.title = MsgGetText(340);
  box.text = MsgGetText(code);
  SysShowMessageBox(box);
  return code;
}

// Queues the focus request instead of carrying it out at once. The message holds a bare pointer to
// the control, which must still exist when the queue reaches it.
void PostDeferredFocus(UiObject* control) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !control) return;
  UiMessage m;
  m.type = kDeferredFocus;
  m.source = control;
  m.SetPointer(control);
  q->Push(m);
}

// Signal numbers hold the control id times 16 plus a signal code, here 13: the direction list, id
// 6, gives the base plus 109. The field style list is left out because no other field depends on
// it.
bool IsSelectionSignal(uint16_t type) {
  for (uint16_t id : {DiffEqViewWindowDialog::kDirectionId, DiffEqViewWindowDialog::kIndependentId,
                      DiffEqViewWindowDialog::kHorizontalId, DiffEqViewWindowDialog::kVerticalId})
    if (type == kUiMsgSignalBase + id * 16 + 13) return true;
  return false;
}

}  // namespace

// ---- the notebook and its pages ---------------------------------------------------

DiffEqPageNotebook::DiffEqPageNotebook(const UiRect& rect) : UiNotebook(rect, kNotebookStyle, 2, 8) { id = kId; }

int16_t DiffEqPageNotebook::Message(UiMessage& m) {
  if (m.type != kUiMsgValidate || (m.target && m.target != this)) return UiNotebook::Message(m);
  for (int page = 0; page < PageCount(); ++page) {
    UiObject* client = PageClient(page);
    if (!client || client->type != kPageType) continue;
    for (UiObject* c = client->firstChild; c; c = c->next) {
      if (c->id == 0) continue;
      const int16_t code = AskField(c->id, c);
      if (code == 0) continue;
      SelectPage(page);
      UiSetFocus(c);
      // kFieldShownFailure says that the user has already seen a message. It is also what this
      // method returns after a refusal, so that the caller need not show a second one.
      if (code != kFieldShownFailure) FieldShowEngineError(code);
      return kFieldShownFailure;
    }
  }
  return UiNotebook::Message(m);
}

DiffEqSettingsPage::DiffEqSettingsPage(const UiRect& rect, DiffEqViewWindowDialog* dialog)
    : FieldPanel(rect, 1), dialog_(dialog) {}

int16_t DiffEqSettingsPage::Message(UiMessage& m) {
  if (IsSelectionSignal(m.type) && dialog_) return dialog_->Message(m);
  return FieldPanel::Message(m);
}

// ---- the dialog ---------------------------------------------------------------------

DiffEqViewWindowDialog::DiffEqViewWindowDialog(DiffEqGraphObject* graph, int32_t page)
    : FieldDialog(2, 1, MsgGetText(kTitle), 0), graph_(graph), page_(page == 1 ? 1 : 0), check_(this, Panel()) {
  if (graph_) settings_.Fill(*graph_);
  FieldPanel* panel = Panel();
  UiRect area = panel->clientRect;
  area.bottom = UiClamp16(area.bottom - kButtonRow);
  notebook_ = new DiffEqPageNotebook(area);
  notebook_->SetPageText(0, MsgGetText(1711));
  notebook_->SetPageText(1, MsgGetText(1712));
  panel->AddRow(nullptr, notebook_, 0);
  BuildFields();
  panel->AddOkCancelDefault();
  panel->Validator().hook = &check_;
  SetFocusTarget(FocusField());
}

UiObject* DiffEqViewWindowDialog::FocusField() const {
  if (page_ == 0) return xmin_;
  return initial_ ? static_cast<UiObject*>(initial_) : direction_;
}

// Makes new pages and controls on each call and overwrites the field members with them. Pointers
// taken from the accessors before a rebuild are out of date after it, and edits not yet collected
// are not carried over.
void DiffEqViewWindowDialog::BuildFields() {
  auto* window = new DiffEqSettingsPage(notebook_->PageArea(), this);
  auto* solutions = new DiffEqSettingsPage(notebook_->PageArea(), this);
  notebook_->SetPageClient(0, window);
  notebook_->SetPageClient(1, solutions);
  BuildWindowPage(window);
  BuildSolutionsPage(solutions);
  window->Layout();
  solutions->Layout();
  notebook_->SelectPage(page_);
}

void DiffEqViewWindowDialog::BuildWindowPage(FieldPanel* page) {
  xmin_ = new NumberField(kFieldWidth, settings_.xMin, kXMinId);
  xmax_ = new NumberField(kFieldWidth, settings_.xMax, kXMaxId);
  ymin_ = new NumberField(kFieldWidth, settings_.yMin, kYMinId);
  ymax_ = new NumberField(kFieldWidth, settings_.yMax, kYMaxId);
  page->AddRowById(1721, xmin_, 0);
  page->AddRowById(1722, xmax_, 0);
  page->AddRowById(1723, ymin_, 0);
  page->AddRowById(1724, ymax_, 0);
  // A hidden field takes entry 2 whatever its arrows setting. CollectFields does the reverse and
  // leaves arrows alone for entry 2, so the earlier style survives hiding.
  const int style = settings_.fieldShown == 0 ? 2 : (settings_.arrows != 0 ? 1 : 0);
  // Unfolded, the list holds its three entries as the direction's does: one line high, its
  // scroll bar had no room between its arrows and they lay on one another.
  fieldStyle_ = DropDown(kFieldWidth, 3 * kTextLine + 12, kFieldId, kFieldStyles, style);
  page->AddRowById(2132, fieldStyle_, 0);
  steps_ = new IntegerField(kFieldWidth, settings_.grid, kStepsId);
  steps_->SetRangeInt(1, kMaxSteps);
  page->AddRowById(1713, steps_, 0);
}

void DiffEqViewWindowDialog::BuildSolutionsPage(FieldPanel* page) {
  const int direction = settings_.direction == 1 || settings_.direction == 2 ? settings_.direction : 0;
  direction_ = DropDown(kDirectionWidth, 3 * kTextLine + 12, kDirectionId, kDirections, direction);
  page->AddRowById(1714, direction_, 0);
  independent_ = graph_ ? graph_->IndependentChoice(settings_.independent) : nullptr;
  // The id is what makes the control's selection signal one that IsSelectionSignal knows; without
  // it a new choice would not rebuild the page.
  if (independent_) independent_->id = kIndependentId;
  page->AddRowById(1718, independent_, 0);
  // Cleared first because a rebuild may leave these fields out, and CollectFields, Validate and
  // FocusField take a non-null pointer to mean that the field is on the page.
  initial_ = minimum_ = maximum_ = nullptr;
  // True when the independent variable is itself on an axis. With independent 0, horizontal 1 and
  // vertical 3 it is not, so unless kind is 1 the page gets an initial value and a range.
  const bool plotted =
      settings_.independent == settings_.vertical || (settings_.kind != 1 && settings_.independent == settings_.horizontal);
  if (!plotted && settings_.kind != 1 && graph_) {
    const MbString name = graph_->CurrentSet()->VariableName(settings_.independent);
    MbString label = name;
    label.AppendCStr("0");
    initial_ = new NumberField(kFieldWidth, settings_.t0, kInitialId);
    page->AddRow(label.Text(), initial_, 0);
    const bool isX = name.Text()[0] == 'x';
    // Direction 1 drops the minimum and direction 2 the maximum; direction 0 keeps both ends.
    if (settings_.direction != 1) {
      minimum_ = new NumberField(kFieldWidth, settings_.rangeStart, kMinimumId);
      page->AddRowById(isX ? 1721 : 1725, minimum_, 0);
    }
    if (settings_.direction != 2) {
      maximum_ = new NumberField(kFieldWidth, settings_.rangeEnd, kMaximumId);
      page->AddRowById(isX ? 1722 : 1726, maximum_, 0);
    }
  }
  horizontal_ = graph_ ? graph_->VariableChoice(settings_.horizontal, settings_.independent) : nullptr;
  if (horizontal_) horizontal_->id = kHorizontalId;
  page->AddRowById(1719, horizontal_, 0);
  vertical_ = graph_ ? graph_->VariableChoice(settings_.vertical, settings_.independent) : nullptr;
  if (vertical_) vertical_->id = kVerticalId;
  page->AddRowById(1720, vertical_, 0);
}

void DiffEqViewWindowDialog::CollectFields() {
  settings_.xMin = xmin_->Value();
  settings_.xMax = xmax_->Value();
  settings_.yMin = ymin_->Value();
  settings_.yMax = ymax_->Value();
  settings_.grid = steps_->GetInt();
  const int style = fieldStyle_->CurrentIndex();
  if (style == 2) {
    settings_.fieldShown = 0;
  } else {
    settings_.fieldShown = 1;
    settings_.arrows = style;
  }
  settings_.direction = direction_->CurrentIndex();
  settings_.independent = ChoiceIndex(independent_, settings_.independent);
  settings_.horizontal = ChoiceIndex(horizontal_, settings_.horizontal);
  settings_.vertical = ChoiceIndex(vertical_, settings_.vertical);
  // Which fields exist follows from the settings at the last build, not from the selections just
  // read. A limit about to disappear is thus still stored, and comes back when its direction is
  // chosen again.
  if (initial_) settings_.t0 = initial_->Value();
  if (minimum_) settings_.rangeStart = minimum_->Value();
  if (maximum_) settings_.rangeEnd = maximum_->Value();
  page_ = notebook_->SelectedPage();
}

int16_t DiffEqViewWindowDialog::Validate() {
  // Written as a negated greater-than, so equal limits are refused too.
  if (!(xmax_->Value() > xmin_->Value()) || !(ymax_->Value() > ymin_->Value())) return Refuse(kOrderError);
  if (minimum_ && maximum_ && !(maximum_->Value() > minimum_->Value())) return Refuse(kOrderError);
  // The initial value must lie strictly inside: with a range of 0 to 10, both 0 and 10 are
  // refused.
  if (initial_ && minimum_ && maximum_ &&
      (!(initial_->Value() > minimum_->Value()) || !(maximum_->Value() > initial_->Value())))
    return Refuse(kInitialError);
  const DecimalNumber w = xmax_->Value() - xmin_->Value();
  const DecimalNumber h = ymax_->Value() - ymin_->Value();
  // Divides the longer side by the shorter, so one limit serves tall and wide windows. A width of
  // 1000000 over a height of 1 is refused, while exactly 100000 passes.
  const DecimalNumber ratio = w > h ? DecDivideSafe(w, h) : DecDivideSafe(h, w);
  if (ratio > Number("100000")) return Refuse(kRatioError);
  return 0;
}

int16_t DiffEqViewWindowDialog::Check::ValidateAll() {
  if (const int16_t code = FieldValidator::ValidateAll()) return code;
  return dialog_->Validate();
}

void DiffEqViewWindowDialog::Rebuild() {
  UiScreen* screen = UiGetScreen();
  // Queued messages can carry pointers to the present controls, as the deferred focus does, so
  // they are handled before BuildFields replaces those controls.
  if (MessageQueue* q = UiGetMessageQueue()) q->ProcessPending();
  if (screen) screen->BeginDraw(this);
  // Must come before BuildFields, or what the user has typed and selected would be lost.
  CollectFields();
  BuildFields();
  const int32_t remembered = page_;
  notebook_->SelectPage(0);
  notebook_->SelectPage(remembered);
  if (screen) screen->EndDraw();
  // No layout of the panel here: the notebook stays where the constructor put it. The row layout
  // would move it in by its gap, past the dialog's right edge and without a redraw.
}

void DiffEqViewWindowDialog::ResetToDefault() {
  page_ = notebook_->SelectedPage();
  settings_.xMin = Number("-7.7");
  settings_.xMax = Number("7.7");
  settings_.yMin = Number("-3.8");
  settings_.yMax = Number("3.8");
  settings_.rangeStart = settings_.xMin;
  settings_.rangeEnd = settings_.xMax;
  // The middle of the window: -7.7 + 15.4 / 2 = 0.
  settings_.t0 = settings_.xMin + DecDivideSafe(settings_.xMax - settings_.xMin, DecimalNumber(2));
  settings_.fieldShown = 1;
  settings_.arrows = 1;
  // No control of this dialog shows this setting, so once the copy is filled only Default changes
  // it here.
  settings_.unitVectors = 0;
  settings_.grid = 12;
  settings_.direction = 0;
  if (dynamic_cast<UiItemListBase*>(independent_)) settings_.independent = 1;
  // The axes are reset only when both can be chosen; a choice shown as plain text keeps its
  // setting.
  if (dynamic_cast<UiItemListBase*>(horizontal_) && dynamic_cast<UiItemListBase*>(vertical_)) {
    settings_.horizontal = 1;
    settings_.vertical = 3;
  }
  BuildFields();
  UiScreen* screen = UiGetScreen();
  if (screen) screen->BeginDraw(this);
  if (screen) screen->Invalidate(realRect);
  Draw();
  if (screen) screen->EndDraw();
}

int16_t DiffEqViewWindowDialog::Message(UiMessage& m) {
  if (m.type == AppCommandSignal(kDefaultId)) {
    ResetToDefault();
    return 0;
  }
  if (IsSelectionSignal(m.type)) {
    Rebuild();
    return 0;
  }
  if (m.type == kFocusGained) {
    const int16_t result = FieldDialog::Message(m);
    if (UiObject* focus = FocusField()) {
      if (ObjectManager* om = UiGetObjectManager()) om->SetFocus(focus);
      PostDeferredFocus(focus);
    }
    return result;
  }
  if (m.type == kFocusPage) {
    PostDeferredFocus(FocusField());
    return 0;
  }
  return FieldDialog::Message(m);
}

bool DiffEqRunViewWindow(DiffEqDocument* document, int32_t* page) {
  DiffEqGraphObject* graph = document ? document->GraphObject() : nullptr;
  if (!graph) return false;
  auto* dialog = new DiffEqViewWindowDialog(graph, page ? *page : 0);
  const int result = dialog->RunModal(true, false);
  if (page) *page = dialog->Notebook()->SelectedPage();
  const bool ok = result == DiffEqViewWindowDialog::kOkId;
  if (ok) {
    // The settings copy holds the values of the last build until the controls are read again, so
    // this has to come before Apply, and before Destroy takes the controls away.
    dialog->CollectFields();
    dialog->Settings().Apply(*graph);
  }
  dialog->Destroy(dialog);
  // Posted after Apply, so whoever handles the command finds the new settings in the graph.
  if (ok) PostSystemCommand(1905);
  return ok;
}
