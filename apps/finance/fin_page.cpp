// The calculation page: layout, values, input, focus moves, Solve and the settings' buttons.
#include "apps/finance/fin_page.h"

#include <algorithm>

#include "apps/finance/fin_format.h"
#include "apps/finance/fin_tabs.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "ui/field_panel.h"
#include "ui/field_services.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"

namespace {

constexpr uint16_t kTitleStyle = 0x2081;
constexpr uint16_t kInputLabelStyle = 0x6041;
constexpr uint16_t kSolveLabelStyle = 0xA080;
constexpr uint16_t kSlashStyle = 0x4041;
constexpr uint16_t kCashLabelId = 3010;
constexpr int kControlLeft = 50;
constexpr int kMonthWidth = 20;
constexpr int kYearWidth = 35;
constexpr int32_t kHelpSolve = 2178;
constexpr int32_t kHeadingSales = 2107;
constexpr int32_t kHeadingManufacturing = 2108;
constexpr uint16_t kLess = 2;
constexpr uint16_t kGreater = 4;

// The low four bits carry the signal and the bits above them the id, so n must stay within 0 to
// 15. For id 3 and signal 8 the offset is 56; FinCalcPage::Message takes it apart as 56 & 15 = 8
// and 56 >> 4 = 3.
uint16_t Signal(uint16_t id, int n) { return static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + n); }

void PostTo(UiObject* target, uint16_t type, uint16_t data) {
  MessageQueue* q = UiGetMessageQueue();
  // Without a queue or a target the message is dropped silently, so callers may pass a null parent
  // or host window.
  if (!q || !target) return;
  UiMessage m;
  m.type = type;
  m.data = data;
  m.target = target;
  q->Push(m);
}

UiObject* FocusedObject() {
  ObjectManager* manager = UiGetObjectManager();
  return manager ? manager->CurrentInputTarget() : nullptr;
}

DecimalNumber One() {
  DecimalNumber x{};
  BcdFromInt(1, &x);
  return x;
}

// This relies on the six date ids standing in one unbroken run, the first date before the second.
bool IsDatePart(int32_t id) { return id >= kFinD1Month && id <= kFinD2Year; }

// The quiet check of a field's text, for captures while another window is active: the
// number it reads when it is a valid entry of the field.
bool ReadsAsValidEntry(NumberField* field, DecimalNumber* out) {
  if (FieldEvalTextToNumber(field->TextString().c_str(), out, 0) != 0) return false;
  if (BcdClassify(out) != kDecimalFinite) return false;
  if (field->RangeSet() &&
      (BcdCompare(static_cast<const DecimalNumber*>(out), &field->Minimum()) == kLess ||
       BcdCompare(static_cast<const DecimalNumber*>(out), &field->Maximum()) == kGreater))
    return false;
  // An integer field also refuses a fraction, so 2.5 fails here although it is a number and may
  // lie within the range.
  if (dynamic_cast<IntegerField*>(field)) {
    DecimalNumber fraction = *out;
    BcdFracPart(&fraction);
    if (BcdIsZero(&fraction) != 1) return false;
  }
  return true;
}

// Tells the parent when the field gets the focus (signal 1).
template <typename Base>
int16_t FocusSignalling(Base* field, UiMessage& m) {
  // The status is read before the base class handles the message, because handling it may change
  // the focus flag. A field already in the focus chain therefore sends no second signal.
  const bool gaining = m.type == kUiMsgFocusGained && !(field->status & kUiFocusChain);
  const int16_t r = field->Base::Message(m);
  if (gaining) field->CheckSendSignal(1);
  return r;
}

// The "=" key solves: a tap on the field's solve label.
bool SolveKey(UiObject* field, const UiMessage& m) {
  if (m.type != kUiMsgCommand || m.CommandCode() != kFinKeyEquals || !field->parent) return false;
  // A solve label's id is its field's id plus 100, the distance between the label and control
  // bases that Message relies on. The signal is queued, so the solve runs after this key has been
  // dealt with.
  PostTo(field->parent, Signal(static_cast<uint16_t>(field->id + 100), 8), static_cast<uint16_t>(field->id + 100));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Fields

FinInputNumberField::FinInputNumberField(int width, uint16_t idValue) : NumberField(width, "", idValue) {
  // CheckSendSignal(1) in FocusSignalling depends on this bit, through which the page learns that
  // the field has the focus.
  signalMask |= 1u << 1;
}

int16_t FinInputNumberField::Message(UiMessage& m) { return FocusSignalling<NumberField>(this, m); }

FinInputIntegerField::FinInputIntegerField(int width, uint16_t idValue) : IntegerField(width, "", idValue) {
  signalMask |= 1u << 1;
}

int16_t FinInputIntegerField::Message(UiMessage& m) { return FocusSignalling<IntegerField>(this, m); }

int16_t FinNumberField::Message(UiMessage& m) {
  // The key is tested first, so a solvable field never passes "=" on to the text input.
  if (SolveKey(this, m)) return 0;
  return FinInputNumberField::Message(m);
}

int16_t FinIntegerField::Message(UiMessage& m) {
  if (SolveKey(this, m)) return 0;
  return FinInputIntegerField::Message(m);
}

// ---------------------------------------------------------------------------
// FinCalcPage

FinCalcPage::FinCalcPage(const UiRect& rect, int32_t kind, FinHistory* history, FinPageHost* host)
    : UiWindow(rect, 0), kind_(kind), history_(history), host_(host) {
  // This runs before a derived page's constructor, so overrides in derived classes take no part in
  // it. FinStartPage adds its names afterwards for that reason.
  Build();
}

FinCalcPage::~FinCalcPage() = default;

// Null stands for an id out of range, a field without a control, or an object that is no number
// field. Most callers loop over the whole table and skip the nulls.
NumberField* FinCalcPage::Control(int32_t id) const {
  if (id < 0 || id >= kFinFieldIdCount) return nullptr;
  UiObject* found = const_cast<FinCalcPage*>(this)->Find(static_cast<uint16_t>(kFinControlBase + id), false);
  return dynamic_cast<NumberField*>(found);
}

void FinCalcPage::Build() {
  RemoveStatus(kUiCanFocus);
  const int left = clientRect.left;
  row_ = clientRect.top + 5;
  // Sized in the large font it is drawn in (font 1), so the title is not cut at both ends.
  auto* title = new UiTextButton(left + 5, row_, FinKindName(kind_), 0, kTitleStyle, 1);
  Add(title, false);
  row_ = title->realRect.bottom + 6;
  // The 60 is 50 for the labels and 10 for the right margin that Resize keeps too: a page 160 wide
  // gives fields of 100. Very narrow pages still get 20.
  const int width = std::max(realRect.Width() - 60, 20);
  const auto grow = [this](int bottom) {
    if (bottom > realRect.bottom) {
      UiRect r = realRect;
      r.bottom = static_cast<int16_t>(bottom + 1);
      // The base class is called directly, because FinCalcPage::Resize would also stretch the
      // controls placed so far.
      UiWindow::Resize(r);
    }
  };
  for (const FinFieldEntry* e = FieldTable(); e && e->id != kFinTableEnd; ++e) {
    const FinControlInfo info = FinFieldControl(kind_, e->id);
    if (kind_ == kFinQuantityConversion && (e->id == kFinSal || e->id == kFinVc)) {
      auto* heading = new UiTextButton(left + 5, row_, MsgGetText(e->id == kFinSal ? kHeadingSales : kHeadingManufacturing),
                                       0, kTitleStyle);
      Add(heading, false);
      row_ = heading->realRect.bottom + 2;
    }
    if (info.sort == kFinDatePart) {
      // The month entry builds all three parts, taking the day and year as the next two ids. The
      // table's own day and year entries must be skipped or they would be built twice.
      if (e->id != kFinD1Month && e->id != kFinD2Month) continue;  // a date is built whole at its month
      const bool first = e->id == kFinD1Month;
      Add(new UiTextButton(left + 5, row_ + 2, MsgGetText(first ? 1772 : 1773), 0, kInputLabelStyle), false);
      int bottom = row_;
      for (int32_t part = 0; part < 3; ++part) {
        const int32_t id = e->id + part;
        const FinControlInfo p = FinFieldControl(kind_, id);
        auto* f = new FinInputIntegerField(part == 2 ? kYearWidth : kMonthWidth, static_cast<uint16_t>(kFinControlBase + id));
        f->SetRangeInt(p.low, p.high);
        // All three parts start at the same left edge, and so do the slashes below. LayoutDates at
        // the end of Build spreads them along the row.
        f->Resize(UiRect::Of(left + kControlLeft, row_, left + kControlLeft + f->realRect.Width() - 1,
                             row_ + f->realRect.Height() - 1));
        Add(f, false);
        bottom = f->realRect.bottom;
      }
      const uint16_t slashBase = first ? 2000 : 2010;
      for (uint16_t s = 0; s < 2; ++s) {
        // The slashes get ids 2000 and 2001 for the first date, 2010 and 2011 for the second;
        // LayoutDates finds them by these numbers.
        Add(new UiPrompt(left + kControlLeft, row_, "/", static_cast<uint16_t>(slashBase + s), kSlashStyle), false);
      }
      grow(bottom);
      row_ = bottom + 2;
      continue;
    }
    if (info.sort == kFinCashEntry) {
      auto* cash = new UiTextButton(left + 5, row_, MsgGetText(e->label), kCashLabelId, kTitleStyle);
      Add(cash, false);
      // The entry count, tapped to choose the list that the Cash values come from.
      auto* count = new UiPrompt(UiRect::Of(left + kControlLeft, row_, left + kControlLeft + realRect.Width() - 59 - 1,
                                            row_ + cash->realRect.Height() - 1),
                                 MsgGetText(kFinMsgCashEmpty), kFinCashCountId, 0xA082);
      count->AddStatus(kUiCanFocus);
      Add(count, false);
      grow(count->realRect.bottom);
      row_ = std::max<int>(cash->realRect.bottom, count->realRect.bottom) + 5;
      continue;
    }
    const bool solvable = FinFieldSolvable(kind_, e->id);
    UiObject* label = nullptr;
    // Only a solvable field's label gets an id of its own and can start a solve when tapped. Other
    // labels have id 0, so FocusField cannot find them and goes by the control alone.
    if (solvable) {
      label = new UiPrompt(left + 5, row_, MsgGetText(e->label), static_cast<uint16_t>(kFinSolveLabelBase + e->id),
                           kSolveLabelStyle);
    } else {
      label = new UiTextButton(left + 5, row_ + 2, MsgGetText(e->label), 0, kInputLabelStyle);
    }
    Add(label, false);
    if (info.sort == kFinNoControl) {
      row_ = label->realRect.bottom + 2;
      continue;
    }
    const auto id = static_cast<uint16_t>(kFinControlBase + e->id);
    NumberField* control = nullptr;
    switch (info.sort) {
      case kFinInputInteger: control = new FinInputIntegerField(width, id); break;
      case kFinSolveNumber: control = new FinNumberField(width, id); break;
      case kFinSolveInteger: control = new FinIntegerField(width, id); break;
      default: control = new FinInputNumberField(width, id); break;
    }
    // The other sorts get no range here; the date parts received theirs when they were built
    // above.
    if (info.sort == kFinInputInteger) control->SetRangeInt(info.low, info.high);
    control->Resize(UiRect::Of(left + kControlLeft, row_, left + kControlLeft + width - 1,
                               row_ + control->realRect.Height() - 1));
    Add(control, false);
    grow(control->realRect.bottom);
    row_ = control->realRect.bottom + 2;
  }
  if (kind_ == kFinDayCount || kind_ == kFinBond) LayoutDates(FinGetFormatSetting(kFinSetDateFormat));
}

void FinCalcPage::LayoutDates(int32_t dateFormat) {
  static constexpr int32_t kOrders[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}};  // month 0, day 1, year 2
  // An unknown format, such as the -1 for a missing setting, is laid out as month, day, year.
  const int32_t f = dateFormat >= 0 && dateFormat <= 2 ? dateFormat : 0;
  for (int32_t first : {kFinD1Month, kFinD2Month}) {
    NumberField* month = Control(first);
    if (!month) continue;
    // The row is taken from where the parts stand now, so the layout can be repeated for another
    // format without the dates moving up or down.
    const int top = std::min({month->realRect.top, Control(first + 1)->realRect.top, Control(first + 2)->realRect.top});
    int x = clientRect.left + kControlLeft;
    const uint16_t slashBase = first == kFinD1Month ? 2000 : 2010;
    for (int32_t k = 0; k < 3; ++k) {
      NumberField* part = Control(first + kOrders[f][k]);
      const int w = part->realRect.Width();
      part->Resize(UiRect::Of(x, top, x + w - 1, top + part->realRect.Height() - 1));
      x += w;
      if (k < 2) {
        UiObject* slash = Find(static_cast<uint16_t>(slashBase + k), false);
        const int sw = slash->realRect.Width();
        // The slash stands 4 to the right of the part before it. With x at 50 and a month 20 wide,
        // the month ends at 69, a slash 5 wide covers 74 to 78, and the next part starts at 79.
        slash->Resize(UiRect::Of(x + 4, top + 2, x + 4 + sw - 1, top + 2 + slash->realRect.Height() - 1));
        x = slash->realRect.right + 1;
      }
    }
  }
  datesLaidOutFor_ = f;
}

void FinCalcPage::Draw() {
  // The cut rows are settled before the base class draws, and only while the page is visible.
  if (status & kUiVisible) HideCutRows();
  UiWindow::Draw();
}

void FinCalcPage::HideCutRows() { FinHideCutChildren(this, &cutRows_); }

void FinCalcPage::Resize(const UiRect& rect) {
  UiWindow::Resize(rect);
  for (const FinFieldEntry* e = FieldTable(); e && e->id != kFinTableEnd; ++e) {
    // Date parts keep their fixed widths and the places LayoutDates gave them. The other fields
    // stretch to 10 short of the right edge.
    NumberField* c = IsDatePart(e->id) ? nullptr : Control(e->id);
    if (!c) continue;
    UiRect r = c->realRect;
    r.right = static_cast<int16_t>(realRect.right - 10);
    // A page too narrow to leave the field any width keeps the old rectangle, and an unchanged one
    // causes no resize.
    if (r.right > r.left && r != c->realRect) c->Resize(r);
  }
}

int32_t FinCalcPage::FirstControlField() const {
  for (const FinFieldEntry* e = FieldTable(); e && e->id != kFinTableEnd; ++e)
    if (Control(e->id)) return e->id;
  return kFinTableEnd;
}

UiObject* FinCalcPage::FocusTarget() {
  const int32_t id = FirstControlField();
  return id == kFinTableEnd ? nullptr : Control(id);
}

std::string FinCalcPage::FormatValue(const DecimalNumber& value) {
  char out[kNumTextSize] = {};
  const int digits = StupGetFlag(1);
  // Flag 0 chooses the notation and flag 1 gives the digits. A notation other than these three
  // yields an empty text.
  switch (StupGetFlag(0)) {
    case 0: BcdToTextNormal(&value, out, digits + 1); break;
    case 1: BcdToTextFix(&value, out, digits); break;
    case 2: BcdToTextSci(&value, out, digits); break;
    default: return {};
  }
  return out;
}

void FinCalcPage::SetFieldValue(int32_t id, NumberField* control, const DecimalNumber& value, bool focus) {
  // The page data take the value in full while the control gets the formatted text. The value must
  // not refer to the field's own storage, which this call overwrites; callers pass a copy.
  if (data_) data_->SetValues(id, &value, 1);
  if (!control) return;
  control->ReplaceText(FormatValue(value).c_str());
  if (focus) UiSetFocus(control);
  control->RepaintNow();
}

// Answers 1 when the field was taken or there is nothing to take, and 0 when its text is no valid
// entry; the stored value then stays as it was.
int32_t FinCalcPage::CaptureField(int32_t id) {
  NumberField* control = Control(id);
  if (!control || !data_) return 1;
  // An empty field has no value to check: it is taken as empty (P/Y and C/Y as 1).
  if (control->Length() == 0) {
    if (id == kFinPy || id == kFinCy) {
      SetFieldValue(id, control, One(), false);
    } else {
      data_->ClearField(id);
    }
    return 1;
  }
  DecimalNumber number{};
  // In the active window ValidateOne checks the field, 0 meaning valid. In any other window the
  // check must stay quiet, so the text is read without messages.
  if (host_ && host_->IsActiveWindow()) {
    if (ValidateOne(control) != 0) return 0;
    number = control->Value();
  } else if (!ReadsAsValidEntry(control, &number)) {
    return 0;
  }
  // With two fixed digits a stored 0.333333 shows as 0.33. If the text is still 0.33 the stored
  // digits stay; taking the text would cut them off. Without a stored value the comparison text is
  // empty, so any entry is stored.
  const DecimalNumber* stored = data_->GetValues(id);
  const std::string shown = stored ? FormatValue(*stored) : std::string();
  // An unchanged text keeps the value at its full precision.
  if (control->TextString() != shown) SetFieldValue(id, control, number, false);
  return 1;
}

void FinCalcPage::CaptureAllFields() {
  // The results are ignored on purpose of the loop: a field with an invalid text keeps its stored
  // value, and those after it are still taken.
  for (const FinFieldEntry* e = FieldTable(); e && e->id != kFinTableEnd; ++e) CaptureField(e->id);
}

void FinCalcPage::FocusField(int32_t id) {
  NumberField* control = Control(id);
  if (!control) return;
  const UiObject* label = Find(static_cast<uint16_t>(kFinSolveLabelBase + id), false);
  // Starting from the label's top brings a solvable field's label into view together with its
  // control.
  const int top = label ? label->realRect.top : control->realRect.top;
  // A scroll moves the whole page, so the whole of what shows of it is drawn again: the
  // field taking the focus would redraw only itself, leaving its neighbours' labels where
  // they stood.
  if (parent && parent->ScrollIntoView(this, UiRect::Of(control->realRect.left, top, control->realRect.right,
                                                        control->realRect.bottom + 5), true))
    parent->RepaintNow();
  UiSetFocus(control);
}

// Only the texts go; the values in the page data stay, and ShowValues can bring them back.
void FinCalcPage::ClearFields() {
  for (const FinFieldEntry* e = FieldTable(); e && e->id != kFinTableEnd; ++e) {
    if (NumberField* c = Control(e->id)) {
      c->ReplaceText("");
      c->RepaintNow();
    }
  }
}

void FinCalcPage::ClearDisplay() { ClearFields(); }

void FinCalcPage::ShowValues() {
  if (!data_) return;
  for (const FinFieldEntry* e = FieldTable(); e && e->id != kFinTableEnd; ++e) {
    NumberField* c = Control(e->id);
    if (!c) continue;
    if (const DecimalNumber* values = data_->GetValues(e->id)) {
      // The copy is needed: SetFieldValue writes into the same vector that values points to.
      const DecimalNumber first = values[0];
      SetFieldValue(e->id, c, first, false);
    } else if (e->id == kFinPy || e->id == kFinCy) {
      // An empty P/Y or C/Y becomes 1 in the page data as well as on the screen, the same rule
      // CaptureField follows.
      SetFieldValue(e->id, c, One(), false);
    }
  }
}

void FinCalcPage::Activate(UiWindow* container) {
  if (!history_ || !history_->Current()) return;
  ClearFields();
  data_ = history_->Current()->data;
  // Both calls do nothing on a page that was shown before. On a new one the settings start with
  // what FinaForm holds now, so this must come before RestoreFormat below.
  data_->InitFields(FieldTable());
  data_->InitSettings(SettingTable());
  ClearDisplay();
  ShowValues();
  if (container) {
    container_ = container;
    // Children are destroyed from the front up to the first non-client one, where the loop stops.
    // This clears out the previous page's settings panel before a new one is made.
    while (UiObject* old = container->firstChild) {
      if (old->status & kUiNonClient) break;
      container->DestroyChild(old, false);
    }
    // The panel works on data_, so it can be made only after data_ points to the current page.
    panel_ = new FinSettingsPanel(container->clientRect, data_, host_ ? host_->HostWindow() : nullptr);
    for (const FinSettingEntry* s = SettingTable(); s && s->index != kFinTableEnd; ++s) panel_->AddSetting(*s);
  }
  UpdateSettingButtons();
  if (container) {
    container->Add(panel_, true);
    container->RepaintNow();
  }
  FocusField(FirstControlField());
  // The order matters. The snapshot first removes what the page shown before had set, then this
  // page's own settings go on top; the other way round the snapshot would overwrite them.
  history_->RestoreFormat();
  data_->ApplySettings();
}

void FinCalcPage::UpdateSettingButton(int32_t position, const FinSettingEntry* entry) {
  if (!host_ || !entry || position < 1 || position > 3 || !data_) return;
  const int32_t option = FinFormatStoredToOption(entry->index, data_->GetSetting(entry->index));
  // The labels are indexed by option, so the stored value is converted first. A value without a
  // label, such as a stored 5 for Odd Period, leaves the button blank.
  const char* text = option >= 0 && option < FinSettingOptionCount(entry) ? MsgGetText(entry->shortLabels[option]) : "";
  host_->SetToolText(static_cast<uint16_t>(kFinSolveButton + position), text);
}

void FinCalcPage::UpdateSettingButtons() {
  if (!host_) return;
  // Clearing starts with the Solve button itself, at offset 0. A page with one setting thus shows
  // no text left from a page that had three.
  for (uint16_t k = 0; k <= 3; ++k) host_->SetToolText(static_cast<uint16_t>(kFinSolveButton + k), "");
  const FinSettingEntry* table = SettingTable();
  for (int32_t k = 1; k <= FinSettingCount(table) && k <= 3; ++k) UpdateSettingButton(k, FinSettingAt(table, k));
}

void FinCalcPage::ToggleSetting(int32_t position, const FinSettingEntry* entry) {
  if (!entry || !data_) return;
  const int32_t v = data_->GetSetting(entry->index);
  if (v < 0) return;
  // The three-option Odd Period goes round: compound, simple, off.
  const int32_t next = entry->index == kFinSetOddPeriod ? (v + 1) % 3 : (v ^ 1);
  data_->SetSetting(entry->index, next);
  UpdateSettingButton(position, entry);
  // The message is queued, so the host window hears of the change after the page data, FinaForm
  // and the button already agree.
  PostTo(host_ ? host_->HostWindow() : nullptr, kFinMsgSettingChoice, static_cast<uint16_t>(entry->index));
}

void FinCalcPage::Solve(int32_t id) {
  FinSolveError error;
  error.page = this;
  DecimalNumber result{};
  // SolveField answers 1 only with a usable result, which then goes into the page data and the
  // field and takes the focus there. On 0 the field is left alone.
  if (SolveField(error, id, &result) == 1) {
    if (NumberField* c = Control(id)) SetFieldValue(id, c, result, true);
  }
  // A failed capture clears error.active in Take, so it brings no second message here.
  if (error.active && host_) {
    UiObject* focus = FocusedObject();
    host_->ShowHelpText(error.message, true);
    // The field that has (or takes back) the focus leaves the message shown: its focus
    // signals, pending or to come, do not put its help text in its place.
    if (const FinFieldEntry* e = FieldOfControl(focus)) helpHeldBy_ = e->id;
    // The focus is set again only when showing the message took it away, and only for an object
    // inside this page.
    if (focus && FocusedObject() != focus && Contains(focus)) UiSetFocus(focus);
  }
}

// True means that the focus may move on. An empty field may be left and loses its stored value; an
// invalid one keeps the focus with its text selected.
bool FinCalcPage::LeaveField(int32_t id, NumberField* control) {
  if (!data_) return true;
  if (control->Length() == 0) {
    data_->ClearField(id);
    helpHeldBy_ = kFinTableEnd;
    return true;
  }
  if (ValidateOne(control) == 0) {
    SetFieldValue(id, control, control->Value(), false);
    helpHeldBy_ = kFinTableEnd;
    return true;
  }
  // This is set before UiSetFocus, because the focus signal that follows would otherwise replace
  // the message with the field's help text.
  helpHeldBy_ = id;
  control->SelectAll();
  if (host_) host_->ShowHelpText(kFinMsgInvalidEntry, true);
  UiSetFocus(control);
  control->RepaintNow();
  return false;
}

const FinFieldEntry* FinCalcPage::FieldOfControl(const UiObject* object) const {
  // The parent test comes along with the id range, since an object of another window could bear
  // the same id.
  if (!object || object->parent != this || object->id < kFinControlBase || object->id >= kFinControlBase + kFinFieldIdCount)
    return nullptr;
  return FinFindField(FieldTable(), object->id - kFinControlBase);
}

void FinCalcPage::MoveFocusFrom(int32_t id, bool forward) {
  const FinFieldEntry* e = forward ? FinNextField(FieldTable(), id) : FinPreviousField(FieldTable(), id);
  // At either end of the table, or when the neighbour has no control, the focus stays where it is.
  if (e && Control(e->id)) FocusField(e->id);
}

int16_t FinCalcPage::Message(UiMessage& m) {
  // The setting was changed elsewhere, so only its button text is refreshed. A setting not in this
  // page's table gives no position and is ignored.
  if (m.type == kFinMsgSettingButton) {
    const int32_t k = FinSettingPosition(SettingTable(), m.data);
    if (k > 0) UpdateSettingButton(k, FinSettingAt(SettingTable(), k));
    return 0;
  }
  // kFinMsgSettingChoice is left out because it would otherwise be taken apart as a signal of some
  // id.
  if (m.type >= kUiMsgSignalBase && m.type != kFinMsgSettingChoice) {
    const int signal = (m.type - kUiMsgSignalBase) & 15;
    const int from = (m.type - kUiMsgSignalBase) >> 4;
    if (from >= kFinControlBase && from < kFinControlBase + kFinFieldIdCount) {
      const int32_t id = from - kFinControlBase;
      NumberField* control = Control(id);
      const FinFieldEntry* e = FinFindField(FieldTable(), id);
      if (!control || !e) return UiWindow::Message(m);
      switch (signal) {
        case 1:
          // The field that took the focus back after a message keeps that message shown.
          if (id == helpHeldBy_) return 0;
          // Another field has the focus now, so the held message is released and help texts follow
          // the focus again.
          helpHeldBy_ = kFinTableEnd;
          if (host_) {
            host_->ShowHelpText(e->help, false);
            host_->SetToolText(kFinSolveButton, FinFieldSolvable(kind_, id) ? MsgGetText(kHelpSolve) : "");
          }
          return 0;
        case 11:
          // Signal 11 goes to the previous field, 12 and 13 to the next. An invalid entry stops
          // the move, as LeaveField then answers false.
          if (LeaveField(id, control)) MoveFocusFrom(id, false);
          return 0;
        case 12:
        case 13:
          if (LeaveField(id, control)) MoveFocusFrom(id, true);
          return 0;
        default:
          return UiWindow::Message(m);
      }
    }
    if (from >= kFinSolveLabelBase && from < kFinSolveLabelBase + kFinFieldIdCount && signal == 8) {
      const int32_t id = from - kFinSolveLabelBase;
      // The field must be solvable for this kind and also be in its table; a label signal that
      // fails either test is dropped.
      if (FinFieldSolvable(kind_, id) && FinFindField(FieldTable(), id)) Solve(id);
      return 0;
    }
    if (from == kFinSolveButton && signal == 8) {
      // The Solve button has no field of its own and solves for the one with the focus. With the
      // focus outside the page's fields nothing happens.
      const FinFieldEntry* e = FieldOfControl(FocusedObject());
      if (e && FinFieldSolvable(kind_, e->id)) Solve(e->id);
      return 0;
    }
    if (from > kFinSolveButton && from <= kFinSolveButton + 3 && signal == 8) {
      const int32_t k = from - kFinSolveButton;
      ToggleSetting(k, FinSettingAt(SettingTable(), k));
      return 0;
    }
    if (from == kFinNotebookId) {
      // Passed on by the window: handled here, never sent back up to it.
      if (signal == 8 && m.Point().x != 0 && parent) {
        UiRect r = realRect;
        r.right = static_cast<int16_t>(parent->clientRect.right - 1);
        Resize(r);
      }
      return 0;
    }
    return UiWindow::Message(m);
  }
  if (m.type == 23 && parent) {
    UiRect r = realRect;
    // The page is stretched to the parent's width as for the notebook signal above, but here the
    // message still goes on to the base class.
    r.right = static_cast<int16_t>(parent->clientRect.right - 1);
    Resize(r);
  }
  return UiWindow::Message(m);
}

// ---------------------------------------------------------------------------
// Helpers of the solve operations

void FinCalcPage::Take(FinSolveError& error, int32_t id) {
  // After the first failed capture the later calls do nothing, so a solve can take several fields
  // in a row and test captureFailed once at the end.
  if (error.captureFailed) return;
  if (CaptureField(id) == 0) {
    error.captureFailed = true;
    error.active = 0;
  }
}

const DecimalNumber* FinCalcPage::Value(int32_t id) const { return data_ ? data_->GetValues(id) : nullptr; }

int32_t FinCalcPage::IntValue(int32_t id) const {
  const DecimalNumber* v = Value(id);
  // An empty field and a stored 0 both answer 0; where the difference matters, Value has to be
  // asked.
  return v ? DecToInt(*v) : 0;
}

// This is the stored value, not the option: with setting 0, a 0 here is option 1. The answer is -1
// without page data or when the page lacks the setting.
int32_t FinCalcPage::Setting(int32_t index) const { return data_ ? data_->GetSetting(index) : -1; }

// The 0 is SolveField's answer for no result, so a solve can end with this call as its return
// value. Done gives the matching 1.
int32_t FinCalcPage::Refuse(FinSolveError& error, int32_t message) {
  error.active = 1;
  error.message = static_cast<uint16_t>(message);
  return 0;
}

int32_t FinCalcPage::Done(FinSolveError& error) {
  error.active = 0;
  return 1;
}

int32_t FinCalcPage::SolveField(FinSolveError&, int32_t, DecimalNumber*) { return 0; }

// ---------------------------------------------------------------------------
// FinStartPage

FinStartPage::FinStartPage(const UiRect& rect, FinHistory* history, FinPageHost* host)
    : FinCalcPage(rect, kFinStartPage, history, host) {
  // The calculations' names, one below the other under the title: a prompt's press (signal
  // 8 of id 2900 + kind) is the window's command 2900 + kind, as the Calculations menu sends.
  int top = clientRect.top;
  // The base constructor has already placed the title, so the lowest child built so far tells
  // where the names may begin.
  for (const UiObject* c = firstChild; c; c = c->next) top = std::max<int>(top, c->realRect.bottom + 1);
  top += 10;
  for (int32_t kind = 0; kind < kFinStartPage; ++kind) {
    auto* name = new UiPrompt(clientRect.left + 10, top, FinKindName(kind), static_cast<uint16_t>(kStartNameBase + kind),
                              kStartNameStyle);
    AddToEnd(name, false);
    top = name->realRect.bottom + 1;
  }
  // The base constructor could not reach this class's Resize, so the names are stretched once by
  // hand.
  StretchNames();
  if (top > realRect.bottom) {
    UiRect r = realRect;
    r.bottom = static_cast<int16_t>(top);
    UiWindow::Resize(r);
  }
}

void FinStartPage::Resize(const UiRect& rect) {
  // The base class goes first, since the names are measured against the new right edge of the
  // page.
  FinCalcPage::Resize(rect);
  StretchNames();
}

void FinStartPage::StretchNames() {
  for (UiObject* c = firstChild; c; c = c->next) {
    // The names are known by their ids alone, one for each kind below the start page; the title
    // and other children are passed over.
    if (c->id < kStartNameBase || c->id >= kStartNameBase + kFinStartPage) continue;
    UiRect r = c->realRect;
    r.right = static_cast<int16_t>(realRect.right - 10);
    if (r.right > r.left && r != c->realRect) c->Resize(r);
  }
}

int16_t FinStartPage::Message(UiMessage& m) {
  // The start page has nothing to solve, so a press of Solve ends here before the focused field is
  // looked up.
  if (m.type == Signal(kFinSolveButton, 8)) return 0;
  return FinCalcPage::Message(m);
}

int32_t FinStartPage::SolveField(FinSolveError&, int32_t, DecimalNumber*) { return 0; }
