// Numeric Solve's window: the equation line, the rows of its variables and bounds, the
// solving run, the menus, the tool bar, the status panel and the Convergence dialog.
#include "apps/main/num_solve_window.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "apps/main/break_request_scope.h"
#include "apps/main/numeric/num_solve_bounded.h"
#include "apps/main/numeric/numeric_solve_data.h"
#include "apps/main/status_panel.h"
#include "apps/main/window_classes.h"
#include "cas/applayer/text_math.h"
#include "cas/core/app_store.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_settings.h"
#include "math2d/edit/math_edit_box.h"
#include "math2d/edit/math_edit_control.h"
#include "numtext/decimal_complex.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"
#include "ui/app_view.h"
#include "ui/dialog.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

// Solves an equation for one of its variables within two bounds. The equation's text gives the
// names, and each name gets a row with a selector and a value field, followed by the two bound
// fields. Executing without rows stores the equation and builds them; executing with rows writes
// the fields to the variable store, runs the solver on the chosen row and builds the rows again
// from the store. The store therefore carries the values between steps, while the window keeps the
// tolerance, the text its rows were built from and the name last solved for.
constexpr char kSystem[] = "system";
constexpr char kWork[] = "@APLWORK";
constexpr char kEquationName[] = "SolveEq";
constexpr char kNamesList[] = "num_vlst";
constexpr uint8_t kTextType = 5;
constexpr uint8_t kNumberType = 1;
constexpr int kMaxRows = 100;
constexpr int kRowStep = 14;
constexpr int kFieldLeft = 52;
// A lock sign and the gap after it, left of a locked variable's field.
constexpr int kLockRoom = 9;
// Below the "Equation:" prompt, which stands from row 1 and is 13 rows tall.
constexpr int kEquationTop = 14;
constexpr int kEquationHeight = 14;
constexpr uint16_t kFieldStyle = 0x102;
constexpr int kFieldBytes = 1023;
// Enabled, and a copy of the text: the row's name is built on the fly.
constexpr uint16_t kSelectorStyle = 0x8041 | kUiCtlCopyText;
constexpr uint16_t kLabelStyle = 0x41;
constexpr char kLockSign[] = "\xEE\x7B";
// The status panel's fields.
constexpr uint16_t kAngleField = 1;
constexpr uint16_t kModeField = 2;
constexpr uint16_t kToleranceField = 3;
// The signals of the value fields and the equation line.
constexpr uint16_t kSignalChanged = 1;
constexpr uint16_t kSignalUp = 11;
constexpr uint16_t kSignalDown = 12;
constexpr uint16_t kSignalExe = 13;
constexpr uint16_t kMsgLineChanged = 3849;
// Engine and system codes.
constexpr int kCodeMemory = 4;
constexpr int kCodeSyntax = 2;
constexpr int kCodeDomain = 16;
constexpr int kCodeNoVariable = 20;
constexpr int kCodeCantSolve = 27;
constexpr int kCodeTimedOut = 29;
constexpr int kCodeDataType = 32;
constexpr int kCodeLocked = 47;
constexpr int kCodeNonAlgebraic = 58;
constexpr int kCodeInUse = 64;
constexpr int kCodeTooManyVariables = 74;

constexpr uint16_t Command(uint16_t c) { return static_cast<uint16_t>(c * 16 + 136); }

int DefaultRunner(UiObject* dialog) {
  auto* window = dynamic_cast<UiWindow*>(dialog);
  // An object that is no window answers 1003, the id of the Cancel prompt, so Convergence leaves
  // its loop without a change.
  return window ? window->RunModal(true, false) : 1003;
}
NumSolveDialogRunner g_runner = DefaultRunner;

std::string NumberText(const DecimalNumber& x) {
  char out[96] = {};
  BcdToTextStandard(&x, out);
  return out;
}

// Nine significant digits (the rounding keeps one digit fewer than it is given).
std::string DigitsText(const DecimalNumber& x) {
  DecimalNumber rounded = x;
  // A number of any other class goes to the text conversion unrounded.
  if (BcdClassify(&rounded) == kDecimalFinite) BcdRoundSignificant(&rounded, 10);
  char out[96] = {};
  BcdToTextStandard(&rounded, out);
  return out;
}

// 1E-n from the number's byte layout: first digit 1, the exponent word -n + 1000 in BCD.
DecimalNumber TenToMinus(int n) {
  DecimalNumber x = {};
  const int e = 1000 - n;
  x.bytes[0] = 0x01;
  // The low two digits go into byte 10 and the upper two into byte 11: n = 10 gives e = 990, so
  // the bytes are 0x90 and 0x09.
  x.bytes[10] = static_cast<uint8_t>(((e / 10) % 10) << 4 | (e % 10));
  x.bytes[11] = static_cast<uint8_t>((e / 1000) << 4 | ((e / 100) % 10));
  return x;
}

// The store's code of a value's write, as the box shows it.
int StoreCode(McsError e) {
  if (e == 0) return 0;
  if (e == 0x32) return kCodeLocked;
  // Any other failure falls through to the memory code, whatever the store reported.
  if (e == 0x34) return kCodeInUse;
  return kCodeMemory;
}

// The current folder's name (the variables of the rows live there).
std::string CurrentFolder() {
  char name[16] = {};
  if (McsGetCurrentFolder(name) != 0) return "main";
  return name;
}

// A text evaluated to a real number: 0, or the code of its box.
int EvalReal(const char* text, DecimalNumber* out) {
  if (!text || !*text) return kCodeSyntax;
  auto tokens = std::make_unique<char[]>(kTokBufferSize);
  int length = 0;
  if (TextToTokens(text, tokens.get(), &length) != 0) return kCodeSyntax;
  ComplexDecimal z{};
  uint8_t* tree = nullptr;
  int16_t code = 0;
  const int kind = CasApiEvalText(tokens.get(), &z, &tree, &code, true);
  if (kind == kCasTextTree) {
    // The result tree belongs to this function once the call returns it, so it is released
    // although the text is refused.
    CasFree(tree);
    return kCodeDataType;
  }
  if (kind == kCasTextError) return code ? code : kCodeSyntax;
  if (kind != kCasTextNumber) return kCodeDataType;
  if (BcdComplexIsReal(&z) != 1) return kCodeDataType;
  if (BcdClassify(&z.re) != kDecimalFinite) {
    // A number that is not finite may carry its own error code; that one is reported in preference
    // to the general data type code.
    if (const int carried = BcdGetError(&z.re)) return carried;
    return kCodeDataType;
  }
  *out = z.re;
  return 0;
}

// The names of "num_vlst" in order; false when the list does not read.
bool ReadNames(std::vector<std::string>* names, McsError* failure) {
  uint32_t count = 0;
  if (McsError e = McsGetListLength(kWork, kNamesList, &count)) {
    *failure = e;
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    // The ninth byte stays zero. An eight-character name fills the bytes read without a
    // terminator, which is why the length below is bounded by 8 as well.
    char name[9] = {};
    uint8_t type = 0;
    if (McsError e = McsReadListElement(kWork, kNamesList, 8, i, &type, name)) {
      *failure = e;
      return false;
    }
    names->emplace_back(name, strnlen(name, 8));
  }
  return true;
}

// The bounds, reset first when either is missing; false when the reset failed.
bool ReadBounds(DecimalNumber* lower, DecimalNumber* upper) {
  if (McsGetSystemNumber(kNumSolveLowerName, lower) != 0 || McsGetSystemNumber(kNumSolveUpperName, upper) != 0) {
    if (NumSolveResetData() != 0) return false;
    // Both are read again, even if just the upper one was missing, so that the pair comes from the
    // same state after the reset.
    if (McsGetSystemNumber(kNumSolveLowerName, lower) != 0 || McsGetSystemNumber(kNumSolveUpperName, upper) != 0)
      return false;
  }
  return true;
}

std::string EquationText(MathEditControl* line) {
  if (!line) return std::string();
  MbString text;
  line->GetText(&text, false);
  // A negative length would become a huge size_t, so it is raised to 0 before the cast.
  return std::string(text.Text() ? text.Text() : "", static_cast<size_t>(std::max(0, text.ByteLength())));
}

void ShowTwoLines(const char* title, const std::string& first, const std::string& second) {
  SysMessageBox box;
  box.title = title;
  box.firstLine = first;
  box.text = second;
  box.style = kSysBoxStyleError;
  SysShowMessageBox(box);
}

// The status panel: angle unit, number mode and the tolerance.
class NumSolveStatusBar : public LabeledFieldPanel {
 public:
  explicit NumSolveStatusBar(NumSolveWindow* window) : window_(window) {
    AddField(22, kAngleField, "");
    AddField(24, kModeField, "");
    AddField(50, kToleranceField, "");
  }
  int16_t HandleMessage(UiMessage& m) override {
    // The tap steps the setting on, and RefreshStatus then copies it into the panel, since the
    // fields hold plain texts that do not follow the settings by themselves.
    if (m.type == StatusFieldTap(kAngleField)) {
      CasSetAngleUnit(StatusNextAngleUnit(CasGetAngleUnit()));
      CasConvertAngleVariables();
      StatusPostModesNotice();
      if (window_) window_->RefreshStatus();
      return 0;
    }
    if (m.type == StatusFieldTap(kModeField)) {
      CasSetComplexFormat(StatusNextComplexFormat(CasGetComplexFormat()));
      StatusPostModesNotice();
      if (window_) window_->RefreshStatus();
      return 0;
    }
    return LabeledFieldPanel::HandleMessage(m);
  }

 private:
  // Not owned; tested for null before each use.
  NumSolveWindow* window_;
};

// "Convergence": one field holding n of the tolerance 1E-n, OK and Cancel.
class ConvergenceDialog : public Dialog {
 public:
  static constexpr uint16_t kFieldId = 800;
  explicit ConvergenceDialog(const std::string& initial)
      : Dialog(UiRect::Of(5, 20, 154, 85), MsgGetText(1545), nullptr, 2, 3) {
    const int left = clientRect.left, top = clientRect.top;
    Add(new UiTextButton(left + 4, top + 4, MsgGetText(1546), 0, kLabelStyle), false);
    field_ = new UiStringField(UiRect::Of(left + 4, top + 17, left + 60, top + 29), initial.c_str(), kFieldId,
                               kFieldStyle, 15, true);
    auto* ok = new UiPrompt(UiRect::Of(left + 30, top + 35, left + 69, top + 47), MsgGetText(93), 1002, 0x8080);
    auto* cancel =
        new UiPrompt(UiRect::Of(left + 76, top + 35, left + 115, top + 47), MsgGetText(94), 1003, 0x8080);
    ok->RemoveStatus(0x40);
    cancel->RemoveStatus(0x40);
    Add(ok, false);
    Add(cancel, false);
    Add(field_, false);
    SetFocusTarget(field_);
  }
  int16_t Message(UiMessage& m) override {
    uint16_t id = 0, signal = 0;
    if (UiSignalSplit(m.type, &id, &signal)) {
      // Exe in the field ends the dialog as the OK prompt does, and signal 8 of id 1021 as Cancel
      // does. Either is turned into the prompt's own signal, its id times 16 plus 8 above the
      // base, so that the base class sees one kind of ending.
      if ((id == kFieldId && signal == kSignalExe) || (id == 1021 && signal == 8)) {
        UiMessage end;
        end.type = static_cast<uint16_t>(kUiMsgSignalBase + (id == kFieldId ? 1002 : 1003) * 16 + 8);
        end.data = id == kFieldId ? 1002 : 1003;
        return Dialog::Message(end);
      }
    }
    return Dialog::Message(m);
  }
  UiStringField* Field() const { return field_; }

 private:
  UiStringField* field_ = nullptr;
};

// The entry with -1 ends each of these tables. A chosen entry's id reaches Message as Command(id),
// so a new id needs a case there or must be known to the base class.
const UiMenuLongItem kSymbolMenu[] = {
    {nullptr, 119, NumSolveWindow::kClearAToZ, kUiMenuEnabled, nullptr},
    {nullptr, 871, NumSolveWindow::kInitializeBound, kUiMenuEnabled, nullptr},
    {nullptr, 1545, NumSolveWindow::kConvergence, kUiMenuEnabled, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kSolveMenu[] = {
    {nullptr, 127, NumSolveWindow::kExecute, kUiMenuEnabled, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
// The ids 1026 to 1030 have no case in Message and pass on to AppWindow::Message; Clear All is the
// one entry handled here.
const UiMenuLongItem kEditMenu[] = {
    {nullptr, 44, 1026, kUiMenuEnabled, nullptr},
    {nullptr, 45, 1027, kUiMenuEnabled, nullptr},
    {nullptr, 46, 1028, kUiMenuEnabled, nullptr},
    {nullptr, 47, 1030, kUiMenuEnabled, nullptr},
    {"", -1, 0, kUiMenuGroupBreak | kUiMenuSeparator, nullptr},
    {nullptr, 48, NumSolveWindow::kClearAll, kUiMenuEnabled, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kMenuBar[] = {
    {nullptr, 41, 0, kUiMenuEnabled, kEditMenu},
    {nullptr, 870, 0, kUiMenuEnabled, kSolveMenu},
    {nullptr, 110, 0, kUiMenuEnabled, kSymbolMenu},
    {nullptr, -1, 0, 0, nullptr},
};

}  // namespace

// All value fields share one control id. The index tells them apart: 1 and up for the variables in
// row order, kLowerIndex and kUpperIndex for the bounds.
NumSolveValueField::NumSolveValueField(const UiRect& rect, const char* text, int index)
    : UiStringField(rect, text, NumSolveWindow::kValueId, kFieldStyle, kFieldBytes, true), index_(index) {}

NumSolveDialogRunner NumSolveSetDialogRunner(NumSolveDialogRunner runner) {
  NumSolveDialogRunner old = g_runner;
  // Null puts the default runner back, so g_runner can be called without a test. The previous
  // runner is returned for the caller to restore.
  g_runner = runner ? runner : DefaultRunner;
  return old;
}

AppWindow* NumSolveWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  return new NumSolveWindow(rect, frame);
}

NumSolveWindow::NumSolveWindow(const UiRect& rect, AppFrame* frame) : AppWindow(rect, nullptr, nullptr, frame) {
  type = kNumber;
  SetScrollMode(2);
  // The tolerance is held by the window alone, so each new window starts at 1E-10 again.
  tolerance_ = TenToMinus(10);
  const int left = clientRect.left, top = clientRect.top;
  prompt_ = new UiPrompt(left + 2, top + 1, MsgGetText(126), 0, 0x8041);
  prompt_->RemoveStatus(0x40);
  Add(prompt_, false);
  equationBox_ = new MathEditBox(
      UiRect::Of(left + 2, top + kEquationTop, clientRect.right - 2, top + kEquationTop + kEquationHeight), 0,
      kEquationId, 0, false, 0, 500, 500);
  equation_ = equationBox_->GetControl();
  Add(equationBox_, false);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint8_t kind = 0;
  if (McsFindVariable(kSystem, kEquationName, &kind, nullptr, &data, &size) == 0 && kind == kTextType && size) {
    // StoreEquation pads the text with zeros, so it ends at the first zero; the stored size bounds
    // the search in case there is none.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    if (!text.empty()) {
      NodeRef node = CasEvaluateToMathNode(MbString(text.c_str()), false, false, true, nullptr, nullptr);
      // A text that makes no expression, or one the line does not accept, is shown as plain text
      // so that it can still be edited.
      if (!node.Raw() || !equation_->SetExpression(node, true)) equation_->SetText(MbString(text.c_str()), true);
    }
  }
  RebuildRows(false);
}

// The list is scratch data of the last rebuild; the rows keep their own copies of the names.
NumSolveWindow::~NumSolveWindow() { McsDeleteVariable(kWork, kNamesList); }

int NumSolveWindow::RowTop() const {
  // The result is relative to the client area's top, so callers placing controls add that top. A
  // box ending at 28 gives 33, one grown to 40 gives 45, and a smaller box does not pull the rows
  // up.
  const int bottom = equationBox_ ? equationBox_->realRect.bottom - clientRect.top : kEquationTop + kEquationHeight;
  return std::max(bottom, kEquationTop + kEquationHeight) + 5;
}

void NumSolveWindow::Draw() {
  AppWindow::Draw();
  const Brush ink{1, 1, 0};
  // The line runs between the equation and the rows: with the first row at 33 it stands at 30, two
  // pixels below a box that ends at 28.
  const int y = RowTop() - 3;
  LineAt(0, y, clientRect.right - clientRect.left, y, ink, 1, kUiReplace);
}

void NumSolveWindow::RemoveRows() {
  ObjectManager* manager = UiGetObjectManager();
  auto drop = [this, manager](UiObject* o) {
    if (!o) return;
    // The focus moves to the window before the delete, or the manager would be left pointing at a
    // destroyed control.
    if (manager && manager->CurrentInputTarget() == o) manager->SetFocus(this);
    if (o->parent == this) Remove(o, false);
    delete o;
  };
  for (Row& r : rows_) {
    drop(r.selector);
    drop(r.field);
    drop(r.lock);
  }
  rows_.clear();
  drop(lower_);
  drop(upper_);
  // These pointers and the row list are emptied once their controls are gone, because ValueField
  // and MoveFocusFrom read them at any time.
  lower_ = upper_ = nullptr;
  for (UiObject* o : boundLabels_) drop(o);
  boundLabels_.clear();
}

void NumSolveWindow::AddBoundRow(int index, int32_t label, const DecimalNumber& value, int y, int fieldLeft) {
  const int left = clientRect.left, top = clientRect.top;
  auto* text = new UiTextButton(left + 14, top + y + 1, MsgGetText(label), 0, kLabelStyle);
  // A label wider than its indent gives way to the field on its right.
  if (const int over = text->realRect.right - (fieldLeft - 2); over > 0) {
    UiRect r = text->realRect;
    // The label moves left by the overlap, 12 pixels at most. As it starts 14 in from the edge, at
    // least 2 remain; a label ending 7 pixels too far right moves by 7.
    r.Offset(-std::min(over, 12), 0);
    text->Resize(r);
  }
  boundLabels_.push_back(text);
  Add(text, false);
  auto* field =
      new NumSolveValueField(UiRect::Of(fieldLeft, top + y, clientRect.right - 2, top + y + 11), NumberText(value).c_str(), index);
  (index == kLowerIndex ? lower_ : upper_) = field;
  Add(field, false);
}

void NumSolveWindow::EquationChanged() {
  // The notice of a change comes through the queue, also after the window's own redisplay of
  // a stored equation: rows built from the text as it stands stay.
  if (!rows_.empty() && EquationText(equation_) == rowsText_) return;
  // With the rows gone, the next Execute stores the equation and builds rows for it instead of
  // solving with names of the old text.
  RemoveRows();
  // Marking the area is not drawing it: the rows just removed stayed on the screen.
  UiPostRedraw(this);
}

void NumSolveWindow::RebuildRows(bool showErrors) {
  // The old rows go first, so each early return below leaves the window without rows, and Execute
  // then takes its path of building them.
  RemoveRows();
  // The window is drawn anew with the rows, whatever they become.
  UiPostRedraw(this);
  const std::string text = EquationText(equation_);
  // Noted before anything can fail. EquationChanged compares against it, but only while there are
  // rows.
  rowsText_ = text;
  if (text.empty()) return;
  if (const int code = CasApiEquationVars(text.c_str(), kWork, kNamesList)) {
    if (showErrors) SysShowError(code, 0);
    return;
  }
  std::vector<std::string> names;
  McsError failure = kMcsOk;
  if (!ReadNames(&names, &failure)) {
    if (showErrors) SysShowExceptionError(failure);
    return;
  }
  // The limit itself is refused, so 99 variables are the most that get rows.
  if (names.empty() || names.size() >= static_cast<size_t>(kMaxRows)) {
    if (showErrors) SysShowError(names.empty() ? kCodeNoVariable : kCodeTooManyVariables, 0);
    return;
  }
  DecimalNumber lower{}, upper{};
  if (!ReadBounds(&lower, &upper)) return;
  const std::string folder = CurrentFolder();
  struct Shown {
    std::string value;
    bool locked = false;
  };
  // All values are gathered before the first control is made, so a variable that cannot be shown
  // ends the rebuild without a half-built set of rows.
  std::vector<Shown> shown;
  for (const std::string& name : names) {
    Shown row;
    uint8_t kind = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // A variable that does not exist is no error: its field stays empty, and Run can create it
    // when it is the one solved for.
    if (McsFindVariable(folder.c_str(), name.c_str(), &kind, nullptr, &data, &size) == 0) {
      if (kind == kNumberType && size >= sizeof(DecimalNumber)) {
        DecimalNumber x{};
        std::memcpy(&x, data, sizeof x);
        row.value = NumberText(x);
      } else if (kind == 2 || kind == 5 || kind == 6 || kind == 10 || kind == 12 || kind == 18) {
        BreakRequestScope scope(0);
        if (const char* text = CasApiVarToText(folder.c_str(), name.c_str())) {
          row.value = text;
          // The text was handed over by the call, so it is released after the copy.
          CasFree(const_cast<char*>(text));
        }
      } else {
        if (showErrors) SysShowError(kCodeNonAlgebraic, 0);
        return;
      }
    }
    row.locked = McsIsVariableLocked(folder.c_str(), name.c_str());
    shown.push_back(std::move(row));
  }
  const int left = clientRect.left, top = clientRect.top;
  int y = RowTop();
  // The selectors are made in a pass of their own, because the column of the value fields depends
  // on the width of every one of them. Until the second pass the rows have no field.
  for (const std::string& name : names) {
    Row row;
    row.name = name;
    row.selector = new UiRadioButton(left + 2, top + y, (name + "=").c_str(), 0, kSelectorStyle);
    Add(row.selector, false);
    rows_.push_back(row);
    y += kRowStep;
  }
  // The value fields stand in one column right of the widest name, with room for a lock sign
  // between when a variable is locked: a long name is never covered by its field.
  const bool anyLocked = std::any_of(shown.begin(), shown.end(), [](const Shown& r) { return r.locked; });
  int fieldLeft = left + kFieldLeft;
  // With the window's left at 0 and the widest selector ending at 70, the fields start at 72, or
  // at 81 if any variable is locked; short names leave them at 52.
  for (const Row& r : rows_) fieldLeft = std::max(fieldLeft, r.selector->realRect.right + 2 + (anyLocked ? kLockRoom : 0));
  for (size_t i = 0; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    const int rowTop = top + RowTop() + kRowStep * static_cast<int>(i);
    // A field is 12 pixels tall in a step of 14, which leaves two free between rows.
    row.field = new NumSolveValueField(UiRect::Of(fieldLeft, rowTop, clientRect.right - 2, rowTop + 11),
                                       shown[i].value.c_str(), static_cast<int>(i) + 1);
    Add(row.field, false);
    if (shown[i].locked) {
      row.lock = new UiTextButton(fieldLeft - kLockRoom, rowTop + 1, kLockSign, 0, kLabelStyle);
      Add(row.lock, false);
    }
  }
  // After the loop y is the place below the last variable. With rows from 33 on, three variables
  // stand at 33, 47 and 61, the lower bound at 75 and the upper at 89.
  AddBoundRow(kLowerIndex, 866, lower, y, fieldLeft);
  AddBoundRow(kUpperIndex, 867, upper, y + kRowStep, fieldLeft);
  int chosen = 1;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (!keptName_.empty() && rows_[i].name == keptName_) chosen = static_cast<int>(i) + 1;
  // The variable last solved for stays chosen if the equation still has it; otherwise the first
  // row is chosen.
  ChooseRow(chosen);
  if (status & kUiVisible) UiSetFocus(rows_[static_cast<size_t>(chosen - 1)].field);
}

std::vector<std::string> NumSolveWindow::RowNames() const {
  std::vector<std::string> out;
  for (const Row& r : rows_) out.push_back(r.name);
  return out;
}

NumSolveValueField* NumSolveWindow::ValueField(int index) const {
  // The bound indexes are tested before the range check of the variables. The result is null while
  // there are no rows, and for an index outside them.
  if (index == kLowerIndex) return lower_;
  if (index == kUpperIndex) return upper_;
  if (index < 1 || index > RowCount()) return nullptr;
  return rows_[static_cast<size_t>(index - 1)].field;
}

bool NumSolveWindow::RowLocked(int index) const {
  // This tells what the last rebuild found, by its lock sign. Run asks the store again before it
  // solves.
  return index >= 1 && index <= RowCount() && rows_[static_cast<size_t>(index - 1)].lock != nullptr;
}

void NumSolveWindow::ChooseRow(int index) {
  // Every row is visited so that one selector at most stays pressed; an index outside the rows
  // leaves none chosen.
  for (size_t i = 0; i < rows_.size(); ++i) {
    UiRadioButton* s = rows_[i].selector;
    if (!s) continue;
    // The chosen flag is set directly: signals of a hidden window go nowhere.
    if (static_cast<int>(i) + 1 == index) {
      s->style |= kUiCtlPressed;
    } else {
      s->style &= static_cast<uint16_t>(~kUiCtlPressed);
    }
  }
}

int NumSolveWindow::ChosenRow() const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].selector && rows_[i].selector->IsSelected()) return static_cast<int>(i) + 1;
  return 0;
}

int NumSolveWindow::StoreField(NumSolveValueField* field) {
  if (!field) return 0;
  DecimalNumber value{};
  // The text is evaluated first, so a field that does not give a real number leaves the stored
  // value untouched.
  if (const int code = EvalReal(field->Text(), &value)) return code;
  McsError e = kMcsOk;
  if (field->Index() == kLowerIndex || field->Index() == kUpperIndex) {
    e = McsWriteVariable(kSystem, field->Index() == kLowerIndex ? kNumSolveLowerName : kNumSolveUpperName,
                         kNumberType, sizeof value, &value);
  } else {
    if (field->Index() < 1 || field->Index() > RowCount()) return 0;
    char folder[16] = {};
    char name[16] = {};
    const std::string& wanted = rows_[static_cast<size_t>(field->Index() - 1)].name;
    // At most eight bytes go into a zeroed buffer of 16, so the name stays terminated.
    std::memcpy(name, wanted.data(), std::min<size_t>(wanted.size(), 8));
    e = McsStoreNumber(folder, name, &value);
  }
  if (const int code = StoreCode(e)) return code;
  // The field now shows the stored number in place of what was typed. After a failed write this is
  // not reached, and the typed text stays.
  field->SetText(NumberText(value).c_str());
  return 0;
}

int NumSolveWindow::StoreEquation() {
  const std::string text = EquationText(equation_);
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // One zero ends the text and more fill it up to a multiple of four: five characters become six
  // bytes with the terminator and are stored as eight.
  bytes.push_back(0);
  while (bytes.size() % 4) bytes.push_back(0);
  if (McsWriteVariable(kSystem, kEquationName, kTextType, static_cast<uint32_t>(bytes.size()), bytes.data()) != 0) {
    SysShowError(kCodeMemory, 0);
    return kCodeMemory;
  }
  if (!text.empty()) {
    NodeRef node = CasEvaluateToMathNode(MbString(text.c_str()), false, false, true, nullptr, nullptr);
    if (node.Raw()) equation_->SetExpression(node, true);
  }
  // The remembered name belonged to the equation before, so the rebuild after this starts with the
  // first row chosen.
  keptName_.clear();
  return 0;
}

// Solves once for the chosen variable. The result is 1 only when the solver timed out and the user
// wants to go on; success, refusals and errors give 0 and end the loop in Execute.
int NumSolveWindow::Run() {
  const int chosen = ChosenRow();
  if (chosen == 0) return 0;
  const std::string name = rows_[static_cast<size_t>(chosen - 1)].name;
  keptName_ = name;
  const int16_t angle = static_cast<int16_t>(StupGetFlag(2));
  const int16_t complexMode = static_cast<int16_t>(StupGetFlag(3));
  const std::string folder = CurrentFolder();
  // Checked before the work begins, because the solution is written to this very variable.
  if (McsIsVariableLocked(folder.c_str(), name.c_str())) {
    SysShowError(kCodeLocked, 0);
    return 0;
  }
  char fetchFolder[16] = {};
  char varName[16] = {};
  std::memcpy(varName, name.data(), std::min<size_t>(name.size(), 8));
  DecimalNumber guess{};
  if (McsFetchNumber(fetchFolder, varName, &guess) != 0) {
    // A variable that does not read as a number is given a fresh one and stored, so that it exists
    // before the solver starts; if that fails, nothing is solved.
    guess = DecimalNumber{};
    char storeFolder[16] = {};
    if (McsStoreNumber(storeFolder, varName, &guess) != 0) {
      SysShowError(kCodeMemory, 0);
      return 0;
    }
  }
  DecimalNumber lower{}, upper{};
  if (!ReadBounds(&lower, &upper)) return 0;
  const std::string text = EquationText(equation_);
  auto tokens = std::make_unique<char[]>(kTokBufferSize);
  auto nameTokens = std::make_unique<char[]>(kTokBufferSize);
  int length = 0;
  if (TextToTokens(text.c_str(), tokens.get(), &length) != 0 ||
      TextToTokens(name.c_str(), nameTokens.get(), &length) != 0) {
    SysShowError(kCodeSyntax, 0);
    return 0;
  }
  SysBeginBusy();
  uint8_t *left = nullptr, *right = nullptr, *variable = nullptr;
  int16_t code = 0;
  if (CasApiPrepareEquation(tokens.get(), nameTokens.get(), &left, &right, &variable, &code) != 1) {
    SysShowError(code ? code : kCodeSyntax, 0);
    return 0;
  }
  DecimalNumber solution{}, leftValue{}, rightValue{};
  const int16_t result = NumSolveBounded(0, left, right, variable, &lower, &upper, angle, complexMode, &guess,
                                         &solution, &leftValue, &rightValue, &tolerance_);
  std::free(left);
  std::free(right);
  std::free(variable);
  int goOn = 0;
  // A timed-out run also has a solution so far, which is shown and stored like a final one.
  if (result == 0 || result == kCodeTimedOut) {
    DecimalNumber difference = leftValue;
    // Left minus right at the solution, shown so that the user can judge the fit: sides of 5 and 3
    // give 2, and an exact solution gives 0.
    BcdSubtract(&difference, &rightValue);
    const std::string first = name + "=" + DigitsText(solution);
    const std::string second = std::string(MsgGetText(869)) + DigitsText(difference);
    char storeFolder[16] = {};
    // Stored in full, while the box shows nine digits. It is stored before the question whether to
    // go on, since the next Run fetches this value as its guess.
    McsStoreNumber(storeFolder, varName, &solution);
    if (result == 0) {
      ShowTwoLines(MsgGetText(868), first, second);
    } else {
      SysMessageBox box;
      box.title = MsgGetText(868);
      box.firstLine = first + "\r" + second;
      box.text = MsgGetText(872);
      box.style = kSysBoxStyleWarning;
      goOn = SysShowMessageBox(box) == kSysBoxYes ? 1 : 0;
    }
  } else if (result == kCodeCantSolve) {
    ShowTwoLines(MsgGetText(450), std::string(), MsgGetText(453));
  } else {
    SysShowError(result, 0);
  }
  return goOn;
}

void NumSolveWindow::Execute() {
  // Without rows there is nothing to solve for, so this press stores the equation and builds them;
  // solving takes another press.
  if (rows_.empty()) {
    if (StoreEquation() == 0) RebuildRows(true);
    return;
  }
  std::vector<NumSolveValueField*> fields;
  const int chosen = ChosenRow();
  for (size_t i = 0; i < rows_.size(); ++i) {
    // The variable solved for may be missing (its field empty): the run creates it.
    NumSolveValueField* f = rows_[i].field;
    if (static_cast<int>(i) + 1 == chosen && (!f->Text() || !*f->Text())) continue;
    fields.push_back(f);
  }
  fields.push_back(lower_);
  fields.push_back(upper_);
  // Goes backwards: upper bound, lower bound, then the variables from the last to the first.
  // Fields stored before one that fails keep their new values.
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
    const int code = StoreField(*it);
    // A locked variable does not stop the solving: its stored value stays and is not overwritten
    // by the field.
    if (code && code != kCodeLocked) {
      SysShowError(code, 0);
      UiSetFocus(*it);
      return;
    }
  }
  while (true) {
    const int again = Run();
    // This deletes the fields gathered above, so they must not be used from here on. The new rows
    // read the solution from the store, and the choice returns through keptName_, so another Run
    // solves for the same variable.
    RebuildRows(false);
    InvalidateScreenRect(clientRect);
    if (!again) break;
  }
}

void NumSolveWindow::ClearAll() {
  if (SysConfirmClearAll() != kSysBoxOk) return;
  McsDeleteVariable(kSystem, kEquationName);
  equation_->SetText(MbString(""), true);
  NumSolveResetData();
  RebuildRows(true);
}

void NumSolveWindow::ClearAToZ() {
  SysMessageBox box;
  box.title = MsgGetText(119);
  box.text = MsgGetText(113);
  box.style = kSysBoxStyleConfirm;
  if (SysShowMessageBox(box) != kSysBoxOk) return;
  const std::string folder = CurrentFolder();
  // Goes through the one-letter names of both cases in the current folder; longer names stay. The
  // results are ignored, so a name that does not exist does not stop the loop.
  for (char c = 'a'; c <= 'z'; ++c) {
    const char lowerName[2] = {c, 0};
    const char upperName[2] = {static_cast<char>(c - 'a' + 'A'), 0};
    McsDeleteVariable(folder.c_str(), lowerName);
    McsDeleteVariable(folder.c_str(), upperName);
  }
  // The equation is unchanged, so the same names come back, with empty fields for the variables
  // just deleted.
  RebuildRows(false);
}

void NumSolveWindow::InitializeBound() {
  NumSolveResetData();
  // The rebuild reads the bounds again, which is how the reset values reach the two fields.
  if (StoreEquation() == 0) RebuildRows(true);
}

// Takes a whole number with optional spaces around it: " 8 " gives 1E-8, "1.5" is a syntax error,
// and "0" and "14" are outside the domain. The tolerance is written on success alone.
int NumSolveWindow::ParseConvergence(const char* text, DecimalNumber* tolerance) {
  if (!text) return kCodeSyntax;
  while (*text == ' ') ++text;
  const char* p = text;
  if (!*p) return kCodeSyntax;
  long n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    // Holding n at 1000 keeps a long row of digits from overflowing; it is far above 13, so the
    // range check still refuses it.
    if (n > 1000) n = 1000;
  }
  while (*p == ' ') ++p;
  if (*p) return kCodeSyntax;
  if (n < 1 || n > 13) return kCodeDomain;
  *tolerance = TenToMinus(static_cast<int>(n));
  return 0;
}

void NumSolveWindow::Convergence() {
  // n from the tolerance's exponent: 1E-n.
  int n = -BcdGetExponent(&tolerance_);
  // An exponent that the dialog itself would refuse is offered as 10.
  if (n < 1 || n > 13) n = 10;
  std::string initial = std::to_string(n);
  while (true) {
    auto* dialog = new ConvergenceDialog(initial);
    const int answer = g_runner(dialog);
    // The text is copied now, because the field goes with the dialog on the next line.
    const std::string text = dialog->Field()->Text() ? dialog->Field()->Text() : "";
    dialog->Destroy(dialog);
    if (UiGetMessageQueue()) UiGetMessageQueue()->ProcessPending();
    if (answer != 1002) break;
    DecimalNumber value{};
    const int code = ParseConvergence(text.c_str(), &value);
    if (code == 0) {
      tolerance_ = value;
      break;
    }
    SysShowError(code, 0);
    // The refused text is offered again in a new dialog, so the user can correct it instead of
    // starting over.
    initial = text;
  }
  RefreshStatus();
}

UiObject* NumSolveWindow::CreateStatusLine() { return new NumSolveStatusBar(this); }

void NumSolveWindow::SetupStatusLine(UiObject*) { RefreshStatus(); }

void NumSolveWindow::RefreshStatus() {
  // The window may have no status line, or one of another kind; then there is nothing to fill.
  auto* bar = dynamic_cast<NumSolveStatusBar*>(StatusLine());
  if (!bar) return;
  const int unit = StupGetFlag(2);
  const int32_t angle = unit == 0 ? 67 : unit == 1 ? 68 : 1526;
  char tolerance[96] = {};
  BcdToTextNormal(&tolerance_, tolerance, 2);
  const char* texts[3] = {MsgGetText(angle), MsgGetText(StupGetFlag(3) == 1 ? 76 : 75), tolerance};
  const uint16_t ids[3] = {kAngleField, kModeField, kToleranceField};
  for (int i = 0; i < 3; ++i)
    if (StatusField* f = bar->Field(ids[i])) f->SetText(texts[i]);
  StatusInvalidateAndPostRedraw(bar);
}

ToolBar* NumSolveWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  // The first button solves; the other three ids are window numbers, which Message passes on to
  // the opening hook.
  const uint16_t commands[4] = {kSolveButton, 204, 207, 203};
  for (int i = 0; i < 4; ++i)
    bar->AddToolButton(new UiIcon(ToolButtonRect(), UiToolIcon(commands[i]), commands[i], kUiCtlEnabled, 12, true),
                       false);
  return bar;
}

const UiMenuLongItem* NumSolveWindow::MenuItems() const { return kMenuBar; }

void NumSolveWindow::MoveFocusFrom(NumSolveValueField* field, int step) {
  std::vector<NumSolveValueField*> order;
  for (const Row& r : rows_) order.push_back(r.field);
  if (lower_) order.push_back(lower_);
  if (upper_) order.push_back(upper_);
  auto it = std::find(order.begin(), order.end(), field);
  if (it == order.end()) return;
  const long at = it - order.begin() + step;
  // Moving up from the first field does nothing, while moving down from the last gives the focus
  // to the window. With two variables there are four fields, so a step down from the upper bound
  // reaches 4 and leaves them.
  if (at < 0) return;
  if (at >= static_cast<long>(order.size())) {
    UiSetFocus(this);
    return;
  }
  UiSetFocus(order[static_cast<size_t>(at)]);
  ScrollIntoView(order[static_cast<size_t>(at)], order[static_cast<size_t>(at)]->realRect, false);
}

void NumSolveWindow::OnFieldSignal(NumSolveValueField* field, uint16_t signal) {
  if (signal == kSignalUp) MoveFocusFrom(field, -1);
  if (signal == kSignalDown) MoveFocusFrom(field, 1);
  if (signal == kSignalExe) {
    // Here every code keeps the focus in the field, a locked variable's too, unlike in Execute.
    if (const int code = StoreField(field)) {
      SysShowError(code, 0);
      return;
    }
    MoveFocusFrom(field, 1);
  }
}

int16_t NumSolveWindow::Message(UiMessage& m) {
  switch (m.type) {
    case Command(kClearAll): ClearAll(); return 0;
    case Command(kExecute):
    case Command(kSolveButton): Execute(); return 0;
    case Command(kClearAToZ): ClearAToZ(); return 0;
    case Command(kInitializeBound): InitializeBound(); return 0;
    case Command(kConvergence): Convergence(); return 0;
    case Command(203):
    case Command(204):
    case Command(207):
      // Undoes Command: 204 arrives as 204 * 16 + 136 = 3400, and (3400 - 136) / 16 is 204 again.
      AppOpenWindowThroughHook((m.type - 136) / 16, 0, 1);
      return 0;
    case kMsgLineChanged:
      if (m.source == equation_) EquationChanged();
      break;
    case kUiMsgFocusGained:
      // The first gain of focus leaves the change bit unread. On later ones a set bit sends the
      // focus to the equation line.
      if (firstActivation_) {
        firstActivation_ = false;
      } else if (McsTestAndClearAppChangeBit(kNumber) == 1 && equation_) {
        UiSetFocus(equation_);
      }
      // The angle unit and number mode may have been changed elsewhere while the window was
      // without focus.
      RefreshStatus();
      break;
    default: break;
  }
  // The ids 3000 and 3001 put their signals above the toolkit's own split (32767).
  if (m.type >= kUiMsgSignalBase + 3000 * 16) {
    // The shift drops the four signal bits: an offset of 3000 * 16 + 13 gives id 3000 and signal
    // 13.
    const uint16_t id = static_cast<uint16_t>((m.type - kUiMsgSignalBase) >> 4);
    const uint16_t signal = m.type & 15;
    if (id == kValueId) {
      if (auto* field = dynamic_cast<NumSolveValueField*>(m.source)) OnFieldSignal(field, signal);
      // Signals of the value fields end here, also those that OnFieldSignal has no use for; other
      // signals of the equation line go on to the base class.
      return 0;
    }
    if (id == static_cast<uint16_t>(kEquationId) && signal == kSignalChanged) {
      EquationChanged();
      return 0;
    }
  }
  return AppWindow::Message(m);
}
