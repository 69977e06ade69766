// The wizard's rows, its label table and the distribution dialogs' argument texts.
#include "apps/stat/app/wizard/stat_wizard_rows.h"

#include <cstring>

#include "math2d/edit/math_edit_box.h"
#include "math2d/edit/math_entry_box.h"
#include "program/prg_stat_table.h"
#include "storage/messages.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_string_field.h"
#include "ui/ui_window.h"

namespace {

// The type is the signal base plus sixteen times the arrow's id plus a signal number, here 8, so
// it matches that one signal of the arrow alone.
constexpr uint16_t kChoiceOpenRequest = kUiMsgSignalBase + UiDropDownList::kArrowId * 16 + 8;
constexpr uint16_t kChoiceSignals = 0x2000;  // signal 13: an item chosen
// Bit n of a signal mask stands for signal n, so these are signals 11, 12 and 13.
constexpr uint16_t kFieldSignals = (1 << 11) | (1 << 12) | (1 << 13);
// Rectangle edges are inclusive, so y to y + 11 covers 12 pixel rows.
constexpr int kLabelHeight = 11;
// Labels take the page's columns 0 to 76 and controls start at 77.
constexpr int kLabelColumn = 77;

// The message of each label-table entry (0: none).
constexpr int16_t kLabelMessages[] = {
    0,    105,  2083, 1990, 595,  596,  597,  598,  599,  600,  601,  602,  603,  604,  605,  2101,
    2102, 2103, 2104, 2105, 2106, 612,  613,  614,  615,  616,  617,  618,  619,  620,  621,  622,
    623,  624,  625,  626,  2166, 2167, 2168, 2169, 2170, 2171, 1991, 131,  593,  594,  173,  719,
    1991, 1993, 1994, 2239, 1995, 840,  1450, 141,  140,  2215, 2216, 2217, 2238, 117,  1887,
};

// Coordinates are narrowed to 16 bits without a check, so callers must pass values that fit
// int16_t.
UiRect Rect(int l, int t, int r, int b) {
  return UiRect::Of(static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                    static_cast<int16_t>(b));
}

// Tells the parent before the list opens or closes, then lets the list do it. The arrow asks
// for both; a release on the folded row's text opens the list too, and the parent hears of it
// the same way, so that the page brings the list into view whichever was tapped.
template <typename Base>
int16_t ForwardOpening(Base* self, UiMessage& message) {
  // The point is taken before the parent is told, because it is later shifted by however far the
  // parent moves the row.
  const UiPoint at = message.Point();
  // A release counts as an opening tap only while the list is folded; with the list open, the same
  // release goes straight to the base handler.
  const bool textOpens = message.type == kUiMsgPenUp && !self->Unfolded() && self->Display() &&
                         self->Display()->realRect.ContainsPoint(at.x, at.y);
  if ((message.type == kChoiceOpenRequest || textOpens) && self->parent) {
    // The parent's handler may scroll the page and so change realRect; the old position is needed
    // to measure that shift.
    const UiRect before = self->realRect;
    // The notice goes out as a copy, so the original message keeps its type and point for the
    // list's own handling below.
    UiMessage copy = message;
    copy.type = kStatChoiceOpening;
    copy.target = self->parent;
    copy.source = self;
    copy.SetRect(self->realRect);
    self->parent->Message(copy);
    if (textOpens) {
      // The page may have scrolled the row: the release moves with it, still on the text.
      UiMessage release = message;
      UiPoint moved = at;
      // With a row scrolled from top 100 to top 70, a release at y 105 becomes y 75, still 5 below
      // the row's top. Without the shift it could miss the text and the list would stay closed.
      moved.OffsetClamped(self->realRect.left - before.left, self->realRect.top - before.top);
      release.SetPoint(moved);
      // The qualified call bypasses virtual dispatch; a plain self->Message would come back into
      // this function and recurse.
      return self->Base::Message(release);
    }
  }
  return self->Base::Message(message);
}

// Unlinks the object from its parent before deleting it, so that the parent keeps no dangling
// child pointer. Null is accepted.
void DeleteUnlinked(UiObject* object) {
  if (!object) return;
  if (object->parent) object->parent->Remove(object, false);
  delete object;
}

// A value the page only shows: it takes no text, but a tap gives it the focus, so that its
// row becomes the page's focused row and the help line shows that row's help.
class ShownValueField : public UiStringField {
 public:
  using UiStringField::UiStringField;
  int16_t Message(UiMessage& m) override {
    if (m.type == kUiMsgPenDown && (status & kUiCanFocus)) {
      // The focus is requested only when the field is not already in the focus chain. The tap is
      // consumed either way and the base field does not see it.
      if (!(status & kUiFocusChain)) UiSetFocus(this);
      return 0;
    }
    return UiStringField::Message(m);
  }
};

}  // namespace

StatChoiceList::StatChoiceList(const UiRect& rect, uint16_t id) : UiDropDownList(rect, id, 2) {
  // The signal is added to whatever the base constructor has already enabled, not put in its
  // place.
  signalMask |= kChoiceSignals;
}

int16_t StatChoiceList::Message(UiMessage& message) {
  return ForwardOpening<UiDropDownList>(this, message);
}

StatListChoice::StatListChoice(const UiRect& rect, uint16_t id, bool withOne, int preselect, int frontItems)
    : StatListSelector(rect, id, withOne, nullptr, preselect, frontItems) {}

int16_t StatListChoice::Message(UiMessage& message) {
  return ForwardOpening<StatListSelector>(this, message);
}

// ---------------------------------------------------------------------------
// StatWizardRow

StatWizardRow::~StatWizardRow() {
  // After AttachTo the page owns the label and the control; deleting them here as well would free
  // them twice.
  if (adopted_) return;
  DeleteUnlinked(label_);
  DeleteUnlinked(control_);
}

void StatWizardRow::MoveToY(int y) {
  // Each object is shifted by its own distance, so both tops end at y even if they differed
  // before: tops 20 and 22 with y 50 move by 30 and 28. The x positions stay.
  for (UiObject* o : {static_cast<UiObject*>(label_), control_}) {
    if (o) o->MoveBy(0, y - o->realRect.top);
  }
}

void StatWizardRow::AttachTo(UiWindow* page) {
  if (!page) return;
  // Fitting comes before the objects are added, so the control already suits the page's client
  // area when the page receives it.
  FitBelow(page->clientRect);
  // The control first: a label that shares its id is then found after it.
  if (control_) page->AddToEnd(control_, false);
  if (label_) page->AddToEnd(label_, false);
  // From here the destructor leaves both objects alone; DetachFrom gives them back to the row.
  adopted_ = 1;
}

void StatWizardRow::DetachFrom(UiWindow* page) {
  if (!page) return;
  // The parent is compared first, so an object that is not a child of this page is not removed
  // from it.
  if (label_ && label_->parent == page) page->Remove(label_, false);
  if (control_ && control_->parent == page) page->Remove(control_, false);
  adopted_ = 0;
}

void StatWizardRow::SetControlStyle(uint16_t style) {
  // Style bits are only added, never cleared, and 0x2000 is set with whatever style is passed.
  if (control_) control_->SetStyle(static_cast<uint16_t>(control_->style | style | 0x2000));
  // The Type row's label moves to x 10 of its page, whose control starts at x 50.
  if (style == 64 && label_ && control_) {
    // Only the left edge is recomputed; top, right and bottom are kept, so the label changes width
    // instead of moving.
    UiRect r = label_->realRect;
    label_->Resize(Rect(control_->realRect.left - 40, r.top, r.right, r.bottom));
  }
}

// An item's position in the list is its position in entries, while its id carries the entry
// itself: entries {7, 9} give indexes 0 and 1 with ids 507 and 509. GetIndex therefore returns a
// position, not a label-table entry.
void StatWizardRow::FillChoices(const int* entries, int count) {
  UiDropDownList* choice = Choice();
  if (!choice) return;
  choice->Clear();
  for (int k = 0; k < count; ++k)
    choice->AddToEnd(new UiTextButton(0, 0, StatCalcLabelText(entries[k]), static_cast<uint16_t>(entries[k] + 500),
                                      0xA041),
                     false);
}

void StatWizardRow::Select(int index) {
  if (UiDropDownList* choice = Choice()) choice->SelectIndex(index);
}

void StatWizardRow::SelectOption(uint16_t id) {
  if (!control_) return;
  for (UiObject* c = control_->firstChild; c; c = c->next) {
    // Children that are not radio buttons are passed over, and an id that matches no option
    // changes nothing.
    if (auto* option = dynamic_cast<UiRadioButton*>(c); option && c->id == id) {
      option->SetSelected(true);
      // While the group is not visible, the pressed bit is set in the style directly as well.
      if (!(control_->status & kUiVisible)) option->style |= kUiCtlPressed;
    }
  }
}

void StatWizardRow::SetListHeight(int height) {
  if (UiDropDownList* choice = Choice()) StatFoldList(choice, height);
}

UiRect StatWizardRow::ControlRect() const {
  // The control's rectangle wins; a label-only row reports its label's, and a row with neither an
  // empty one.
  if (control_) return control_->realRect;
  if (label_) return label_->realRect;
  return UiRect{};
}

std::string StatWizardRow::LabelText() const {
  // A null text must be turned into "" here, since a std::string cannot be built from a null
  // pointer.
  return label_ && label_->Text() ? label_->Text() : "";
}

void StatWizardRow::SetLabelText(const char* text) {
  if (label_) label_->SetText(text ? text : "");
}

void StatWizardRow::FocusControl() {
  if (!control_) return;
  UiObject* target = control_;
  // A control that delegates its focus is replaced by its focus target; if it has none at the
  // moment, the control itself is tried. Nothing happens when the result cannot take the focus.
  if (control_->DelegatesFocus() && control_->FocusTarget()) target = control_->FocusTarget();
  if (target->status & kUiCanFocus) UiGetObjectManager()->SetFocus(target);
}

void StatWizardRow::FitDropDown(int dy) {
  UiDropDownList* choice = Choice();
  if (!choice) return;
  // Folding comes first, so that the rectangle read next is that of the folded row and not of the
  // open list.
  choice->Fold();
  const UiRect r = choice->realRect;
  // The row moves only when dy is less than its folded bottom minus its top. With top 20 and
  // bottom 31, a dy of 5 moves it, while a dy of 40 leaves it in place.
  if (r.top + dy < r.bottom) choice->MoveBy(0, dy);
}

// Call this at most once per row, and after control_ is set, because the label's right edge is
// taken from the control.
void StatWizardRow::CreateLabel(int x, int y, const char* text, uint16_t id, bool wide) {
  // Callers pass the control's left edge minus 77, which is negative for a control that starts
  // further left; the label then starts at 0.
  if (x < 0) x = 0;
  const int right = control_ ? control_->realRect.left - 1 : x + 76;
  // A control at or left of x would give an empty or inverted rectangle, so the label keeps a
  // right edge of at least x + 1.
  label_ = new UiTextButton(Rect(x, y, right > x ? right : x + 1, y + kLabelHeight), text ? text : "", id,
                            static_cast<uint16_t>(kUiCtlCopyText | (wide ? 0x2020 : 0x0020)));
  label_->RemoveStatus(kUiCanFocus);
}

// ---------------------------------------------------------------------------
// The row kinds

StatChoiceRow::StatChoiceRow(const UiRect& rect, uint16_t id, const char* label, const int* entries, int count)
    : StatWizardRow(new StatChoiceList(rect, id)) {
  FillChoices(entries, count);
  static_cast<UiWindow*>(control_)->SetScrollMode(kUiScrollVerticalAuto);
  // A null label leaves the row without a label object, while an empty string still creates one.
  // The label takes the control's id, which is why AttachTo adds the control first.
  if (label) CreateLabel(rect.left - kLabelColumn, rect.top, label, id, false);
}

StatChoiceRow::StatChoiceRow(const UiRect& rect, uint16_t id, const char* label, const char* const* texts, int count,
                             uint16_t itemStyle)
    : StatWizardRow(new StatChoiceList(rect, id)) {
  for (int k = 0; k < count; ++k) {
    auto* item = new UiTextButton(0, 0, texts[k] ? texts[k] : "", static_cast<uint16_t>(k + 1), itemStyle);
    // Beside the open list's scroll bar a long value ends in the overflow mark, whole glyphs
    // before it, as the folded row shows it.
    item->SetFitText(true);
    Choice()->AddToEnd(item, false);
  }
  static_cast<UiWindow*>(control_)->SetScrollMode(kUiScrollVerticalAuto);
  if (label) CreateLabel(rect.left - kLabelColumn, rect.top, label, id, false);
}

// Unlike the base row, this constructor uses the control at once, so it must not be null.
StatChoiceRow::StatChoiceRow(UiDropDownList* control, const char* label) : StatWizardRow(control) {
  control->SetScrollMode(kUiScrollVerticalAuto);
  if (label) CreateLabel(control->realRect.left - kLabelColumn, control->realRect.top, label, control->id, false);
}

std::string StatChoiceRow::GetText() const {
  UiDropDownList* choice = Choice();
  // A missing selection and a selected item that is not a text button both end as null here and
  // give the empty string.
  auto* item = choice ? dynamic_cast<UiTextButton*>(choice->CurrentItem()) : nullptr;
  return item && item->Text() ? item->Text() : "";
}

int StatChoiceRow::GetIndex() const {
  UiDropDownList* choice = Choice();
  if (!choice || !choice->CurrentItem()) return -1;
  // The cast to signed 16 bits makes an index of 0xFFFF come out as -1 and not as 65535.
  return static_cast<int16_t>(choice->CurrentIndex());
}

void StatChoiceRow::FitBelow(const UiRect& area) {
  // A control that already ends within the area is left untouched, with its list open or folded as
  // it was.
  if (control_ && area.bottom < control_->realRect.bottom) FitDropDown(area.Height());
}

StatListRow::StatListRow(const UiRect& rect, uint16_t id, const char* label, int listIndex, bool frequency,
                         bool withOff)
    : StatChoiceRow(withOff ? static_cast<UiDropDownList*>(new StatListChoiceOff(rect, id, listIndex))
                            : new StatListChoice(rect, id, frequency, listIndex, 0),
                    label) {}

int StatListRow::GetListSource(std::string* folder, std::string* name) const {
  // The selector splits at the backslash ("system" without one) and gives a name that is a
  // token's text (list1) as the token, the name the store knows.
  auto* selector = dynamic_cast<StatListSelector*>(control_);
  // The zeroed buffers read as empty strings if the selector is absent or writes nothing; the
  // folder then becomes "system", the name stays empty and the result is 0. Either output pointer
  // may be null.
  char f[16] = {}, n[16] = {};
  const bool one = selector && selector->ParseSelection(f, n);
  if (folder) *folder = f[0] ? f : "system";
  if (name) *name = n;
  return one ? 1 : 0;
}

StatOptionGroupRow::StatOptionGroupRow(int x, int y, const char* label, const int* entries, int count) {
  // The group starts one pixel wide, as its width is known only after the options have been built
  // and have sized themselves.
  auto* group = new UiWindow(Rect(x, y, x + 1, y + kLabelHeight), 0);
  int left = x;
  int right = x;
  for (int k = 0; k < count; ++k) {
    auto* option = new UiRadioButton(left, y, StatCalcLabelText(entries[k]), static_cast<uint16_t>(entries[k] + 500),
                                     0xA000);
    group->AddToEnd(option, false);
    right = option->realRect.right;
    // An option that ends at x 100 puts the next one at x 103; right keeps the last option's end
    // for the final Resize.
    left = right + 3;
  }
  group->Resize(Rect(x, y, right, y + kLabelHeight));
  group->status &= static_cast<uint16_t>(~kUiCanFocus);
  control_ = group;
  // This must follow the assignment of control_, from which CreateLabel takes the label's right
  // edge.
  if (label) CreateLabel(x - kLabelColumn, y, label, 0, false);
}

StatMathRow::StatMathRow(const UiRect& rect, const char* label, const char* text, uint16_t id) {
  label_ = new UiTextButton(Rect(rect.left, rect.top, rect.right, rect.top + kLabelHeight), label ? label : "", 0,
                            0x2000);
  label_->RemoveStatus(kUiCanFocus);
  // The box hangs from the label's client bottom, not from rect, and MoveToY uses the same gap of
  // 2 to keep the pair together.
  const int top = label_->clientRect.bottom + 2;
  // The box gets a bottom at least 12 below its top: with top 33, a rect ending at 40 gives a box
  // down to 45. The 12 pixels left free on the right are kept by FitBelow too.
  auto* box = new MathEntryBox(Rect(rect.left, top, rect.right - 12, rect.bottom > top + 12 ? rect.bottom : top + 12),
                               0, static_cast<int16_t>(id), 0x2000, true, 0, 0);
  control_ = box;
  SetText(text);
}

MathEntryBox* StatMathRow::Box() const { return dynamic_cast<MathEntryBox*>(control_); }

void StatMathRow::SetText(const char* text) {
  if (MathEntryBox* box = Box()) SetExpressionOfWindowFromText(box, text ? text : "", true, 0);
}

void StatMathRow::MoveToY(int y) {
  if (label_) label_->MoveBy(0, y - label_->realRect.top);
  // The label has moved already, so its new client bottom gives the box's place. The base version
  // would put both tops at y and lay the box over the label.
  if (control_ && label_) control_->MoveBy(0, label_->clientRect.bottom + 2 - control_->realRect.top);
}

void StatMathRow::FitBelow(const UiRect& area) {
  if (!control_) return;
  UiRect r = control_->realRect;
  r.right = static_cast<int16_t>(area.right - 12);
  // An area too narrow for the box's left edge leaves the box at its old width; otherwise only the
  // right edge changes.
  if (r.right > r.left) control_->Resize(r);
}

StatEntryRow::StatEntryRow(int x, int y, int width, const char* label, const char* text, uint16_t id, bool wideLabel,
                           bool readOnly, int labelLeft) {
  // This toolkit's field edits with kEditable; the result pages' fields only show.
  const uint16_t style = readOnly ? 0x8000 | UiStringField::kFramed
                                  : 0x8000 | UiStringField::kCopyText | UiStringField::kEditable | UiStringField::kFramed;
  // Edges are inclusive, hence the minus one: a width of 80 at x 77 ends at x 156.
  const UiRect rect = Rect(x, y, x + width - 1, y + kLabelHeight);
  // The read-only field lacks kEditable, and its class turns a tap into a focus change, so both
  // kinds of field can become the focused one.
  UiStringField* field = readOnly ? new ShownValueField(rect, "", id, style, 255, false)
                                  : new UiStringField(rect, "", id, style, 255, false);
  field->AddStatus(kUiPenInput | kUiCanFocus);
  field->signalMask |= kFieldSignals;
  control_ = field;
  SetText(text);
  // The label runs from labelLeft to one pixel before the field, so labelLeft should lie left of
  // x.
  CreateLabel(labelLeft, y, label, id, wideLabel);
}

UiStringField* StatEntryRow::Field() const { return dynamic_cast<UiStringField*>(control_); }

std::string StatEntryRow::GetText() const {
  UiStringField* field = Field();
  return field && field->Text() ? field->Text() : "";
}

void StatEntryRow::SetText(const char* text) {
  if (UiStringField* field = Field()) field->SetText(text ? text : "");
}

// ---------------------------------------------------------------------------
// Label table and argument texts

const char* StatCalcLabelText(int index) {
  constexpr int count = static_cast<int>(sizeof kLabelMessages / sizeof kLabelMessages[0]);
  // Entries are addressed by position, and item ids are derived from it, so inserting one in the
  // middle of the table would shift the later texts and ids. Entry 0 means no text, and the result
  // is never null.
  if (index <= 0 || index >= count) return "";
  const char* text = MsgGetText(kLabelMessages[index]);
  return text ? text : "";
}

const char* StatParamEntryText(int command, int n, bool help) {
  if (n < 0 || !((command >= 637 && command <= 657) || (command >= 673 && command <= 677))) return nullptr;
  // Table positions are the command id less 620, so 637 gives 17 and 677 gives 57. The gap from
  // 658 to 672 has been turned away above.
  const int index = command - 620;
  if (index >= kStatCommandCount) return nullptr;
  const StatCommandEntry& entry = PrgStatCommandTable()[static_cast<size_t>(index)];
  int seen = 0;
  for (int k = 0; k < entry.inputCount; ++k) {
    const StatArgDescriptor& d = entry.inputs[k];
    // Descriptors of other groups do not advance the count. With groups 0, 1, 2 and n = 1, the
    // second descriptor is skipped and the third is returned.
    if (d.group != 0 && d.group != 2) continue;
    if (seen++ != n) continue;
    if (help) return MsgGetText(d.helpMessage);
    // A label message of 0 means that the descriptor carries its label as a literal text.
    return d.labelMessage ? MsgGetText(d.labelMessage) : d.labelText;
  }
  return nullptr;
}
