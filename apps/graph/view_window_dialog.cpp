// The View Window dialog.
#include "apps/graph/view_window_dialog.h"

#include <algorithm>
#include <cstring>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_queries.h"
#include "apps/graph/store_data_dialog.h"
#include "apps/graph/value_dialogs.h"
#include "cas/core/cas_settings.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_screen.h"

namespace {

// Shows the view window as a page of labelled number fields and carries edits back to the stored
// window. BuildPage loads the stored values into record2D_ or record3D_ and creates the fields;
// ShowValues then turns record values into text, and TakeRow turns a field's text back into a
// checked record value. Message routes the signals of buttons, boxes, menu and fields to these
// steps. Apply takes the editable rows, compares the ranges and only then stores. A page switch
// must go through Apply first, because BuildPage reloads from storage and drops what was not
// written.
constexpr uint16_t kFieldStyle = 0x102;
// This bit is also part of kFieldStyle, so a new field starts editable. SetRowAuto flips it, and
// Editable reads it back as the only mark of an automatic row.
constexpr uint16_t kEditable = 0x100;
constexpr uint16_t kLabelStyle = 0x41;
constexpr uint16_t kButtonStyle = 0x8080;
constexpr int16_t kFieldBytes = 64;
constexpr int kRowStep = 12;
// Signal numbers travel in the low four bits of a message type, so they must stay within 0 to 15.
constexpr uint16_t kSignalPress = 8;
constexpr uint16_t kSignalChecked = 9;
constexpr uint16_t kSignalCleared = 10;
constexpr uint16_t kSignalUp = 11;
constexpr uint16_t kSignalDown = 12;
constexpr uint16_t kSignalExe = 13;
constexpr int kMsgAuto = 114;
constexpr int kErrOutOfRange = 84;
constexpr int kErrMaxBelowMin = 81;
constexpr int kErrBadViewWindow = 48;
constexpr char kAngleName[] = "\xE4\xDB";

// The order is shared by record2D_.values, kRows2D and fields_, which are indexed by the same row
// number. RowIsAuto also relies on the eight x and y rows coming before kTMin.
enum Row2D { kXMin, kXMax, kXScl, kXDot, kYMin, kYMax, kYScl, kYDot, kTMin, kTMax, kTStep };

struct RowInfo {
  int message;
  bool indented;
  // Serves as the field's control id and as its group: 3001 rows turn automatic with the x log
  // box, 3002 rows with the y log box, and 3000 rows with neither. Message accepts just these
  // three ids as fields.
  uint16_t kind;
};
constexpr RowInfo kRows2D[ViewWindowRecord::kCount] = {
    {208, false, 3000}, {201, true, 3000}, {202, true, 3001}, {209, true, 3001},
    {210, false, 3000}, {201, true, 3000}, {202, true, 3002}, {209, true, 3002},
    {211, false, 3000}, {201, true, 3000}, {214, true, 3000},
};
// Apply compares rows 0 and 1, 3 and 4, and 6 and 7 as min and max, and Preset fills rows 10 to 13
// as angles, so reordering this table means changing both.
constexpr RowInfo kRows3D[ViewWindow3DRecord::kCount] = {
    {208, false, 3000}, {201, true, 3000}, {818, true, 3000}, {210, false, 3000}, {201, true, 3000},
    {818, true, 3000},  {817, false, 3000}, {201, true, 3000}, {819, false, 3000}, {820, false, 3000},
    {1532, false, 3000}, {201, true, 3000}, {1533, false, 3000}, {201, true, 3000},
};

// The menus, last entry first as the toolkit adds them.
const UiMenuLongItem kMemory2D[] = {
    {nullptr, 145, ViewWindowDialog::kRecall, kUiMenuEnabled, nullptr},
    {nullptr, 148, ViewWindowDialog::kStore, kUiMenuEnabled, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
const UiMenuLongItem kMenu2D[] = {
    {nullptr, 205, ViewWindowDialog::kInitial, kUiMenuEnabled, nullptr},
    {nullptr, 206, ViewWindowDialog::kTrigonometric, kUiMenuEnabled, nullptr},
    {nullptr, 207, ViewWindowDialog::kStandard, kUiMenuEnabled, nullptr},
    {nullptr, 114, ViewWindowDialog::kAuto, kUiMenuEnabled, nullptr},
    {nullptr, 135, 0x7FFF, kUiMenuEnabled, kMemory2D},
    {nullptr, 1530, ViewWindowDialog::kPage2D, kUiMenuEnabled | kUiMenuCheck | kUiMenuChecked, nullptr},
    {nullptr, 1531, ViewWindowDialog::kPage3D, kUiMenuEnabled | kUiMenuCheck, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
// The check mark is fixed in the table of its page, so BuildPage makes a new menu bar on a switch
// instead of moving the mark.
const UiMenuLongItem kMenu3D[] = {
    {nullptr, 205, ViewWindowDialog::kInitial, kUiMenuEnabled, nullptr},
    {nullptr, 1530, ViewWindowDialog::kPage2D, kUiMenuEnabled | kUiMenuCheck, nullptr},
    {nullptr, 1531, ViewWindowDialog::kPage3D, kUiMenuEnabled | kUiMenuCheck | kUiMenuChecked, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// A type is the base plus id * 16 plus the signal. OK pressed is 1002 * 16 + 8 = 16040 above the
// base: shifting right by 4 gives 1002, the low bits give 8. The signal is read without
// subtracting the base, which needs a base that is a multiple of 16.
bool SplitSignal(uint16_t type, uint16_t* id, uint16_t* signal) {
  if (type < kUiMsgSignalBase) return false;
  *id = static_cast<uint16_t>((type - kUiMsgSignalBase) >> 4);
  *signal = type & 15;
  return true;
}

std::string StandardText(const DecimalNumber& value) {
  char out[kNumTextSize] = {};
  BcdToTextStandard(&value, out);
  return out;
}

void Focus(UiObject* object) {
  if (ObjectManager* manager = UiGetObjectManager(); manager && object) manager->SetFocus(object);
}

DecimalNumber FromInt(int n) {
  DecimalNumber d{};
  BcdFromInt(n, &d);
  return d;
}

DecimalNumber FromText(const char* text) {
  DecimalNumber d{};
  BcdFromText(text, &d);
  return d;
}

// Equal values are not greater, so a range whose min equals its max passes the comparisons in
// Apply.
bool Greater(const DecimalNumber& a, const DecimalNumber& b) { return BcdCompare(&a, &b) == 4; }
// Zero counts as neither negative nor, through Greater, positive; the step's sign handling depends
// on that.
bool Negative(const DecimalNumber& a) {
  DecimalNumber copy = a;
  return BcdSign(&copy) == 2;
}

int ScreenWidth() {
  const UiScreen* s = UiGetScreen();
  return s ? s->Width() : 160;
}
int ScreenHeight() {
  const UiScreen* s = UiGetScreen();
  return s ? s->Height() : 240;
}

}  // namespace

// Clearing the low bit keeps the width even: 160 - 5 = 155 becomes 154.
int ViewWindowPlotWidth() { return (ScreenWidth() - 5) & ~1; }

int ViewWindowPlotHeight(bool tall) {
  const int h = ScreenHeight();
  const int full = (h - 64) & ~1;
  if (tall) return full;
  // At height 240 the half window is (190 / 2 - 18) = 77, made even as 76, and the remaining terms
  // add 176 - 240 + 64 = 0. For an odd screen height those terms add -1, the pixel lost when full
  // was rounded down.
  return (((h - 50) / 2 - 18) & ~1) + full - h + 64;
}

// The new value stands in for the row's old one in the calculations, while the partner value comes
// from the record. The caller must store the row itself after a 0. Scale rows and the t step get
// only the exponent check.
int ViewWindowCheckValue(ViewWindowRecord* record, const DecimalNumber& value, int row, int plotHeight) {
  if (ViewWindowCheckExponent(value) != 0) return kErrOutOfRange;
  DecimalNumber* v = record->values;
  const DecimalNumber width = FromInt(ViewWindowPlotWidth()), height = FromInt(plotHeight);
  // One dot is the range divided by the pixels: -7.7 to 7.7 over 154 pixels gives 15.4 / 154 =
  // 0.1. A min above the max gives a negative dot here; Apply is where that order is refused.
  auto dot = [](DecimalNumber low, const DecimalNumber& high, const DecimalNumber& pixels, DecimalNumber* out) {
    DecimalNumber d = high;
    BcdSubtract(&d, &low);
    BcdDivide(&d, &pixels);
    BcdNormalize(&d);
    *out = d;
  };
  // The inverse of dot, with the min held fixed: -7.7 + 0.1 * 154 = 7.7.
  auto max = [](const DecimalNumber& low, const DecimalNumber& step, const DecimalNumber& pixels, DecimalNumber* out) {
    DecimalNumber d = step;
    BcdMultiply(&d, &pixels);
    BcdAdd(&d, &low);
    BcdNormalize(&d);
    *out = d;
  };
  // The t-theta step points from min towards max.
  auto orient = [&](const DecimalNumber& low, const DecimalNumber& high) {
    // With min 6, max 0 and step 0.1 the step becomes -0.1. A zero step, or equal ends, leaves it
    // alone.
    const bool positive = Greater(v[kTStep], FromInt(0)), negative = Negative(v[kTStep]);
    if ((Greater(low, high) && positive) || (Greater(high, low) && negative)) {
      BcdNegate(&v[kTStep]);
      BcdNormalize(&v[kTStep]);
    }
  };
  switch (row) {
    case kXMin: dot(value, v[kXMax], width, &v[kXDot]); break;
    case kXMax: dot(v[kXMin], value, width, &v[kXDot]); break;
    case kYMin: dot(value, v[kYMax], height, &v[kYDot]); break;
    case kYMax: dot(v[kYMin], value, height, &v[kYDot]); break;
    case kXDot: max(v[kXMin], value, width, &v[kXMax]); break;
    case kYDot: max(v[kYMin], value, height, &v[kYMax]); break;
    case kTMin: orient(value, v[kTMax]); break;
    case kTMax: orient(v[kTMin], value); break;
    default: break;
  }
  return 0;
}

UiWindow* ViewWindowDialogMake() { return new ViewWindowDialog(0); }

// Works on the stored variables directly, not on a dialog's copy, and writes only the two dots. If
// the window cannot be read, nothing is stored.
void ViewWindowRecomputeDots() {
  ViewWindowRecord record;
  if (ViewWindowRead(&record) != 0) return;
  const DecimalNumber* v = record.values;
  const auto store = [](int row, const DecimalNumber& low, const DecimalNumber& high, int pixels) {
    DecimalNumber d = high;
    BcdSubtract(&d, &low);
    const DecimalNumber count = FromInt(pixels);
    BcdDivide(&d, &count);
    BcdNormalize(&d);
    McsStoreSystemNumber(ViewWindowRecord::kNames[row], &d);
  };
  store(kXDot, v[kXMin], v[kXMax], ViewWindowPlotWidth());
  store(kYDot, v[kYMin], v[kYMax], ViewWindowPlotHeight(GraphWindowTallFlag() != 0));
}

// The three buttons stay out of pageObjects_, so they outlive page switches. tall_ is read once
// here, so the height adjustment on loading and the one on storing agree even if the flag changes
// meanwhile.
ViewWindowDialog::ViewWindowDialog(int is3D) : Dialog(3, 1, MsgGetText(155), nullptr, 2, 0), is3D_(is3D ? 1 : 0) {
  tall_ = GraphWindowTallFlag() != 0;
  const int L = clientRect.left, B = clientRect.bottom;
  auto* ok = new UiPrompt(UiRect::Of(L + 4, B - 15, L + 43, B - 3), MsgGetText(93), kOkId, kButtonStyle);
  auto* cancel = new UiPrompt(UiRect::Of(L + 48, B - 15, L + 87, B - 3), MsgGetText(94), kCancelId, kButtonStyle);
  auto* defaults =
      new UiPrompt(UiRect::Of(L + 92, B - 15, L + 141, B - 3), MsgGetText(2109), kDefaultId, kButtonStyle);
  for (UiPrompt* p : {ok, cancel, defaults}) {
    p->RemoveStatus(kUiCanFocus);
    Add(p, false);
  }
  BuildPage();
}

bool ViewWindowDialog::Editable(int row) const { return (fields_[row]->style & kEditable) != 0; }

uint16_t ViewWindowDialog::RowKind(int row) const { return (is3D_ ? kRows3D : kRows2D)[row].kind; }

DecimalNumber* ViewWindowDialog::RowValue(int row) {
  return is3D_ ? &record3D_.values[row] : &record2D_.values[row];
}

// In automatic mode the x and y rows, 0 to 7, are automatic whatever the boxes say. The t rows
// stay editable, since their kind is 3000 and their index is past the limit. The box pointers are
// tested because the 3D page has none.
bool ViewWindowDialog::RowIsAuto(int row) const {
  if (is3D_) return false;
  const uint16_t kind = RowKind(row);
  return (xlog_ && xlog_->IsChecked() && kind == 3001) || (ylog_ && ylog_->IsChecked() && kind == 3002) ||
         (autoMode_ && row < kTMin);
}

// Pointers to the destroyed controls are dropped along with them, and Rows() becomes 0 until
// BuildPage fills the vectors again. The menu bar is a decoration, so it is detached and deleted
// separately.
void ViewWindowDialog::ClearPage() {
  for (UiObject* o : pageObjects_) Destroy(o);
  pageObjects_.clear();
  fields_.clear();
  labels_.clear();
  xlog_ = ylog_ = nullptr;
  if (menu_) {
    RemoveDecoration(menu_, false);
    delete menu_;
    menu_ = nullptr;
  }
}

void ViewWindowDialog::BuildPage() {
  ClearPage();
  menu_ = new UiMenuBar(is3D_ ? kMenu3D : kMenu2D, 9);
  menu_->SetTarget(this);
  // Under the title, with the client rect below it (ClearPage takes it off again).
  AddDecoration(menu_, false);
  const int L = clientRect.left, T = clientRect.top, R = clientRect.right;
  const RowInfo* rows = is3D_ ? kRows3D : kRows2D;
  const int count = is3D_ ? ViewWindow3DRecord::kCount : ViewWindowRecord::kCount;
  int top = T + 3;
  if (is3D_) {
    // Comes before the reads so that a change it makes to the variables is already in the copy.
    CasConvertAngleVariables();
    for (int k = 0; k < count; ++k) McsGetSystemNumber(ViewWindow3DRecord::kNames[k], &record3D_.values[k]);
  } else {
    autoMode_ = ViewWindowGetItem0();
    ViewWindowRead(&record2D_);
    // In a tall window the copy is held in adjusted form. The last argument is 0 on the way in and
    // 1 on the way out in Apply; the two calls must stay paired.
    if (tall_) ViewWindowHeightAdjust(&record2D_, ViewWindowGetItem2(), 0);
    ylog_ = new UiCheckBox(L + 70, top, MsgGetText(204), kYLogId, kUiCtlEnabled);
    xlog_ = new UiCheckBox(L + 8, top, MsgGetText(203), kXLogId, kUiCtlEnabled);
    for (UiCheckBox* box : {ylog_, xlog_}) {
      box->RemoveStatus(kUiCanFocus);
      Add(box, false);
      pageObjects_.push_back(box);
    }
    if (ViewWindowGetItem1()) xlog_->SetChecked(true);
    if (ViewWindowGetItem2()) ylog_->SetChecked(true);
    top += 13;
  }
  int widest = 0;
  for (int k = 0; k < count; ++k) {
    const char* text = MsgGetText(rows[k].message);
    widest = std::max(widest, UiTextWidthInFont(text ? text : "", 6) + (rows[k].indented ? 10 : 0));
  }
  // The colons line up just right of the widest label, with a 10 pixel indent counted in, and the
  // fields start after the colon. A widest label of 40 puts the colon at L + 47.
  const int colon = L + 5 + widest + 2, left = colon + UiTextButton::FittedWidth(":");
  fields_.assign(static_cast<size_t>(count), nullptr);
  labels_.assign(static_cast<size_t>(count), nullptr);
  // Controls are added from the bottom row up but stored by row number, so fields_[0] is still the
  // top row.
  for (int k = count - 1; k >= 0; --k) {
    const int y = top + k * kRowStep;
    auto* field = new SelectAllField(UiRect::Of(left, y - 1, R - 4, y + 10), "", rows[k].kind, kFieldStyle,
                                     kFieldBytes, true);
    auto* colonLabel = new UiTextButton(colon, y, ":", 0, kLabelStyle);
    auto* label = new UiTextButton(L + 5 + (rows[k].indented ? 10 : 0), y, MsgGetText(rows[k].message), 0,
                                   kLabelStyle);
    colonLabel->RemoveStatus(kUiCanFocus);
    label->RemoveStatus(kUiCanFocus);
    for (UiObject* o : {static_cast<UiObject*>(field), static_cast<UiObject*>(colonLabel),
                        static_cast<UiObject*>(label)}) {
      Add(o, false);
      pageObjects_.push_back(o);
    }
    fields_[k] = field;
    labels_[k] = label;
  }
  // Automatic mode already governs the x and y rows, so the log boxes take no pen input.
  // ToggleAuto makes the same change later and undoes it.
  if (autoMode_ && !is3D_) {
    for (UiCheckBox* box : {xlog_, ylog_}) {
      box->style &= static_cast<uint16_t>(~kUiCtlEnabled);
      box->RemoveStatus(kUiPenInput);
    }
  }
  ShowValues();
  SetFocusTarget(fields_[0]);
  // A page built in a dialog already on screen has to move the live focus and repaint; otherwise
  // setting the focus target is enough.
  if (status & kUiVisible) {
    Focus(fields_[0]);
    RepaintNow();
  }
}

// Only the field changes; the number stays in the record, so a row that leaves automatic mode
// shows its former value again.
void ViewWindowDialog::SetRowAuto(int row, bool on) {
  SelectAllField* f = fields_[row];
  if (on) {
    f->SetStyle(static_cast<uint16_t>(f->style & ~kEditable));
    f->RemoveStatus(kUiCanFocus);
    f->SetText(MsgGetText(kMsgAuto));
  } else {
    f->SetStyle(static_cast<uint16_t>(f->style | kEditable));
    f->status |= kUiCanFocus;
    f->SetText(StandardText(*RowValue(row)).c_str());
  }
}

// Overwrites the text of the fields from the record, so typed input that should survive has to go
// through TakeRow first.
void ViewWindowDialog::ShowValues() {
  for (int row = 0; row < Rows(); ++row) SetRowAuto(row, RowIsAuto(row));
  if (status & kUiVisible) RepaintNow();
}

// A row of -1 is for faults that lie between two fields, where no single one should get the focus.
void ViewWindowDialog::Refuse(int row, int code) {
  SysShowError(code, 0);
  if (row >= 0) Focus(fields_[row]);
}

// The row is stored only after the checks pass, so refused input leaves its old value in the
// record.
int ViewWindowDialog::TakeRow(int row) {
  DecimalNumber value{};
  if (!ReadNumberField(fields_[row], &value)) return kEntrySyntax;
  const int code = is3D_ ? ViewWindowCheckExponent(value)
                         : ViewWindowCheckValue(&record2D_, value, row, ViewWindowPlotHeight(tall_));
  if (code != 0) {
    Refuse(row, code);
    return code;
  }
  *RowValue(row) = value;
  return 0;
}

// Going upwards lets typed ends win over a typed dot. With x from -7.7 to 7.7 and a dot of 0.2,
// the dot row first sets the max to 23.1; the max row then restores 7.7 and makes the dot 0.1. A
// refusal on the way stops before storage is touched, though rows already taken stay in the
// record.
int ViewWindowDialog::Apply() {
  // The copy takes every editable field, from the last row up.
  for (int row = Rows() - 1; row >= 0; --row) {
    // An empty field is refused as every number field's empty text is.
    if (!Editable(row)) continue;
    if (TakeRow(row) != 0) return 1;
    // A positive ymin on a log axis must still be positive after the height adjustment. The max
    // lies below this row and is already taken, so the trial uses the new range, and it runs on a
    // copy to keep the typed values.
    if (!is3D_ && row == kYMin && ylog_->IsChecked() && !tall_ && Greater(record2D_.values[kYMin], FromInt(0))) {
      ViewWindowRecord copy = record2D_;
      ViewWindowHeightAdjust(&copy, 1, 1);
      if (!Greater(copy.values[kYMin], FromInt(0))) {
        Refuse(row, kErrBadViewWindow);
        return 1;
      }
    }
  }
  if (is3D_) {
    const DecimalNumber* v = record3D_.values;
    // Only these three pairs are ordered; the angle rows may run either way.
    if (Greater(v[0], v[1]) || Greater(v[3], v[4]) || Greater(v[6], v[7])) {
      Refuse(-1, kErrMaxBelowMin);
      return 1;
    }
    for (int k = 0; k < ViewWindow3DRecord::kCount; ++k) McsStoreSystemNumber(ViewWindow3DRecord::kNames[k], &v[k]);
    // The current angle unit is stored beside the ranges, matching the unit by which Preset
    // chooses the angle limits.
    const DecimalNumber unit = FromInt(StupGetFlag(2));
    McsStoreSystemNumber(kAngleName, &unit);
    return 0;
  }
  // Refused before anything is written: main memory changes only with a whole view window.
  if (Greater(record2D_.values[kXMin], record2D_.values[kXMax]) ||
      Greater(record2D_.values[kYMin], record2D_.values[kYMax])) {
    Refuse(-1, kErrMaxBelowMin);
    return 1;
  }
  ViewWindowSetItem1(xlog_->IsChecked() ? 1 : 0);
  ViewWindowSetItem2(ylog_->IsChecked() ? 1 : 0);
  ViewWindowSetItem0(autoMode_);
  // The adjustment is made on a copy, so record2D_ keeps the form the fields show and another
  // Apply does not adjust it twice.
  ViewWindowRecord stored = record2D_;
  if (tall_) ViewWindowHeightAdjust(&stored, ylog_->IsChecked() ? 1 : 0, 1);
  ViewWindowWrite(stored);
  ViewWindowSetCurrent(stored, 1);
  return 0;
}

// Automatic rows are skipped. Starting from -1 with step 1 finds the first editable row; moving
// past either end leaves the focus where it is, except after EXE.
void ViewWindowDialog::FocusRow(int from, int step, bool exe) {
  for (int row = from + step; row >= 0 && row < Rows(); row += step) {
    if (!Editable(row)) continue;
    Focus(fields_[row]);
    return;
  }
  // EXE on the last editable row hands the focus to the dialog itself, so no field keeps it.
  if (step > 0 && exe) Focus(this);
}

void ViewWindowDialog::ToggleAuto() {
  if (is3D_) return;
  autoMode_ = autoMode_ ? 0 : 1;
  for (UiCheckBox* box : {xlog_, ylog_}) {
    if (autoMode_) {
      box->style &= static_cast<uint16_t>(~kUiCtlEnabled);
      box->RemoveStatus(kUiPenInput);
    } else {
      box->style |= kUiCtlEnabled;
      box->status |= kUiPenInput;
    }
  }
  // The focus leaves the fields before ShowValues makes the x and y rows unable to hold it.
  if (autoMode_) Focus(this);
  ShowValues();
}

void ViewWindowDialog::SetLog(UiCheckBox* box, uint16_t kind, bool on) {
  (void)kind;
  if (box->IsChecked() != on) box->SetChecked(on);
  ShowValues();
}

void ViewWindowDialog::Preset(uint16_t command) {
  // The 3D page has a single set of defaults, so the command is ignored here.
  if (is3D_) {
    static const char* const kTexts[10] = {"-3", "3", "25", "-3", "3", "25", "-3", "3", "20", "70"};
    for (int k = 0; k < 10; ++k) record3D_.values[k] = FromText(kTexts[k]);
    const int unit = StupGetFlag(2);
    // The limits are half a turn in each direction: pi when the unit flag is 1, 200 when it is 2,
    // otherwise 180.
    const char* low = unit == 1 ? "-3.14159265358979" : unit == 2 ? "-200" : "-180";
    const char* high = unit == 1 ? "3.14159265358979" : unit == 2 ? "200" : "180";
    for (int k : {10, 12}) record3D_.values[k] = FromText(low);
    for (int k : {11, 13}) record3D_.values[k] = FromText(high);
  } else {
    // Automatic mode goes off first; otherwise the x and y rows would go on showing the automatic
    // text instead of the preset.
    if (autoMode_) ToggleAuto();
    ViewWindowPreset(&record2D_, command);
    // A log axis needs positive ends, so 1 to 1000 replaces the preset's range. The dot is worked
    // out again when Apply takes the min and max rows.
    if (xlog_->IsChecked()) {
      record2D_.values[kXMin] = FromText("1");
      record2D_.values[kXMax] = FromText("1000");
    }
    if (ylog_->IsChecked()) {
      record2D_.values[kYMin] = FromText("1");
      record2D_.values[kYMax] = FromText("1000");
    }
    // Has to follow the log ranges above, so that the adjustment works on the final y range.
    if (tall_) ViewWindowHeightAdjust(&record2D_, ylog_->IsChecked() ? 1 : 0, 0);
  }
  ShowValues();
  FocusRow(-1, 1, false);
}

void ViewWindowDialog::StoreList() {
  char folder[9] = {}, name[9] = {};
  if (GraphRunDialog(new StoreDataDialog(MsgGetText(89), folder, name, 10, false)) != StoreDataDialog::kOkId) return;
  const int code = ViewWindowListStore(folder, name, record2D_, xlog_->IsChecked() ? 1 : 0,
                                       ylog_->IsChecked() ? 1 : 0, autoMode_);
  if (code != 0) SysShowError(code, 0);
}

void ViewWindowDialog::RecallList() {
  char folder[9] = {}, name[9] = {};
  if (GraphRunDialog(new StoreDataDialog(MsgGetText(87), folder, name, 10, true)) != StoreDataDialog::kOkId) return;
  // Loading into locals means a failed recall leaves the dialog's values, boxes and mode as they
  // were.
  ViewWindowRecord loaded{};
  int xlog = 0, ylog = 0, automatic = 0;
  if (const int code = ViewWindowListLoad(folder, name, &loaded, &xlog, &ylog, &automatic)) {
    SysShowError(code, 0);
    return;
  }
  // Leaving automatic mode first makes the state known, so the later ToggleAuto can only switch it
  // on. The record is replaced before that call because it redraws the rows.
  if (autoMode_) ToggleAuto();
  xlog_->SetChecked(xlog != 0);
  ylog_->SetChecked(ylog != 0);
  record2D_ = loaded;
  if (automatic) ToggleAuto();
  ShowValues();
}

void ViewWindowDialog::SwitchPage(int to3D) {
  if (to3D == is3D_) return;
  // Refused input keeps the current page, with its fields and text still in place.
  if (Apply() != 0) return;
  is3D_ = to3D;
  BuildPage();
}

void ViewWindowDialog::Command(uint16_t command) {
  switch (command) {
    case kPage2D: SwitchPage(0); break;
    case kPage3D: SwitchPage(1); break;
    case kAuto: ToggleAuto(); break;
    // Lists hold a 2D record and read the log boxes, which do not exist on the 3D page.
    case kStore: if (!is3D_) StoreList(); break;
    case kRecall: if (!is3D_) RecallList(); break;
    case kInitial:
    case kTrigonometric:
    case kStandard: Preset(command); break;
    default: break;
  }
}

int16_t ViewWindowDialog::Message(UiMessage& m) {
  uint16_t id = 0, signal = 0;
  if (!SplitSignal(m.type, &id, &signal)) return Dialog::Message(m);
  if (id == kOkId && signal == kSignalPress) {
    // The press reaches the base dialog only after a successful Apply; returning 0 here keeps the
    // dialog open for correction.
    if (Apply() != 0) return 0;
    return Dialog::Message(m);
  }
  if ((id == kXLogId || id == kYLogId) && (signal == kSignalChecked || signal == kSignalCleared)) {
    SetLog(id == kXLogId ? xlog_ : ylog_, id == kXLogId ? 3001 : 3002, signal == kSignalChecked);
    return 0;
  }
  // The Default button shares the number 3045 with kInitial, so pressing it runs the same preset
  // as the menu entry.
  if ((signal == kSignalPress || signal == kSignalUp) &&
      (id == kPage2D || id == kPage3D || id == kAuto || id == kStore || id == kRecall || id == kInitial ||
       id == kTrigonometric || id == kStandard)) {
    Command(id);
    return 0;
  }
  if (id >= 3000 && id <= 3002) {
    int row = -1;
    // Rows share their ids, so the sender identifies the row. A field in the focus chain is the
    // fallback, and a matching sender replaces it even when found later in the loop.
    for (int k = 0; k < Rows(); ++k)
      if (fields_[k] == m.source || (row < 0 && fields_[k]->status & kUiFocusChain)) row = k;
    if (row < 0) return Dialog::Message(m);
    switch (signal) {
      case kSignalUp: FocusRow(row, -1, false); return 0;
      case kSignalDown: FocusRow(row, 1, false); return 0;
      case kSignalExe: {
        // Taking the active row last lets its value win, unlike in Apply: with x from -7.7 to 7.7,
        // a dot of 0.2 entered here moves the max to 23.1. The 3D rows do not affect one another,
        // so they skip this.
        if (!is3D_) {
          // The other fields first, so that a dot or a max follows this value.
          for (int k = Rows() - 1; k >= 0; --k)
            if (k != row && Editable(k) && TakeRow(k) != 0) return 0;
        }
        if (TakeRow(row) != 0) return 0;
        // A 3D entry changes only its own row, while a 2D entry can change a dot, a max or the
        // step's sign in another field, so the whole page is refreshed.
        if (is3D_) {
          fields_[row]->SetText(StandardText(*RowValue(row)).c_str());
        } else {
          ShowValues();
        }
        FocusRow(row, 1, true);
        return 0;
      }
      default: break;
    }
  }
  return Dialog::Message(m);
}
