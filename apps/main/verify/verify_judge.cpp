// Verify's judging: one evaluation through the engine's Verify entry, the run over the rows,
// the judgement of one row against the reference, the short sign of a correct step, and
// the library's installer.
#include <algorithm>
#include <string>
#include <vector>

#include "apps/main/app_manager.h"
#include "apps/main/verify/verify_install.h"
#include "apps/main/verify/verify_window.h"
#include "apps/main/window_classes.h"
#include "cas/applayer/verify_eval.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_handle.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_entry_box.h"
#include "math2d/edit/math_entry_forms.h"
#include "numtext/decimal_backend.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kCodeRefused = 32;
constexpr int kCodeInvalidDimension = 9;
constexpr int kMsgErrorTitle = 340;
constexpr int kMsgNotEquivalent = 1412;

bool g_skipJudge = false;

// The correct-step signs, 15 x 15: a tick (modes 1 and 2) and a tick in a circle (mode 0).
constexpr uint8_t kTickPixels[30] = {0xFF, 0xFE, 0x80, 0x02, 0x80, 0x02, 0x80, 0x1A, 0x80, 0x32,
                                     0x80, 0x62, 0x80, 0xC2, 0xB1, 0x82, 0x9B, 0x02, 0x8E, 0x02,
                                     0x84, 0x02, 0x80, 0x02, 0x80, 0x02, 0x80, 0x02, 0xFF, 0xFE};
constexpr uint8_t kComplexTickPixels[30] = {0x0F, 0xE0, 0x30, 0x18, 0x40, 0x04, 0x40, 0x1C, 0x80, 0x32,
                                            0x80, 0x62, 0x80, 0xC2, 0xB1, 0x82, 0x9B, 0x02, 0x8E, 0x02,
                                            0x44, 0x04, 0x40, 0x04, 0x30, 0x18, 0x0F, 0xE0, 0x00, 0x00};

const UiBitmap* CorrectSign(int mode) {
  static UiBitmap tick, complexTick;
  static const bool made = [] {
    tick.Borrow(kTickPixels, 15, 15);
    complexTick.Borrow(kComplexTickPixels, 15, 15);
    return true;
  }();
  (void)made;
  return mode == 0 ? &complexTick : &tick;
}

// True when the text holds the assignment arrow (0xEE 0x0F, read by characters) or ":=".
bool HoldsAssignment(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c == 0xEE && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) == 0x0F) return true;
    if (c >= 0x80 && c <= 0xFE) {
      ++i;
      continue;
    }
    if (c == ':' && i + 1 < text.size() && text[i + 1] == '=') return true;
  }
  return false;
}

// The engine's complex format for a run, put back after it.
class ComplexFormatScope {
 public:
  explicit ComplexFormatScope(int mode) : saved_(CasGetComplexFormat()) {
    const int wanted = mode == 0 ? 2 : 1;
    if (wanted != saved_) CasSetComplexFormat(wanted);
  }
  ~ComplexFormatScope() {
    if (CasGetComplexFormat() != saved_) CasSetComplexFormat(saved_);
  }
  ComplexFormatScope(const ComplexFormatScope&) = delete;
  ComplexFormatScope& operator=(const ComplexFormatScope&) = delete;

 private:
  int saved_;
};

}  // namespace

bool VerifySkipJudge() { return g_skipJudge; }
void VerifyResetState() { g_skipJudge = false; }

std::string VerifyStripSelect(const std::string& text) {
  const MbString stripped = StripSelectWrappers(MbString(text.c_str()));
  return std::string(stripped.Text(), static_cast<size_t>(stripped.ByteLength()));
}

bool VerifyEvalCommand(const std::string& text, int* code, int judgeMode, int mode, int flag, std::string* out) {
  int scratch = 0;
  if (!code) code = &scratch;
  if (out) out->clear();
  if (HoldsAssignment(text)) {
    *code = kCodeRefused;
    return false;
  }
  if (judgeMode == 0) g_skipJudge = false;
  CasVerifyAnswer answer;
  *code = CasVerifyEvaluate(text.c_str(), judgeMode, mode, flag, &answer);
  if (answer.skipJudge) g_skipJudge = true;
  if (*code != 0) return false;
  if (out) *out = answer.text;
  return true;
}

// --- the run ---------------------------------------------------------------------------------------

void VerifyWindow::PrepareRun(VerifyRow** start) {
  VerifyRow* current = *start;
  if (!rows_.empty()) reference_ = RowText(rows_.front());
  if (option_ == 1 && current) {
    // The empty rows up to the current one go first, so that the current row is found again.
    for (bool again = true; again;) {
      again = false;
      for (VerifyRow* row : rows_) {
        if (row == current) break;
        if (RowText(row).empty()) {
          DeleteRow(row);
          again = true;
          break;
        }
      }
    }
  }
  // Every empty row goes, the current one too; a derivation always keeps one row.
  for (bool again = true; again;) {
    again = false;
    for (VerifyRow* row : rows_) {
      if (rows_.size() > 1 && RowText(row).empty()) {
        if (row == current) current = nullptr;
        DeleteRow(row);
        again = true;
        break;
      }
    }
  }
  if (!rows_.empty() && rows_.front()->kind != kPlainRow) {
    // The first row is the reference's row whatever it was before.
    VerifyRow* first = rows_.front();
    const NodeRef node = FieldOf(first) ? FieldOf(first)->GetExpression() : NodeRef();
    const bool wasCurrent = first == current;
    DeleteRow(first);
    VerifyRow* made = AddRow(kPlainRow, node);
    rows_.pop_back();
    rows_.insert(rows_.begin(), made);
    if (wasCurrent) current = made;
  }
  if (!rows_.empty()) reference_ = RowText(rows_.front());
  *start = option_ == 1 && current ? current : (rows_.empty() ? nullptr : rows_.front());
}

void VerifyWindow::JudgeRun(const UiObject* field) {
  ComplexFormatScope format(mode_);
  VerifyRow* start = RowOfField(field);
  if (!start) start = CurrentRow();
  PrepareRun(&start);
  Relayout();
  bool first = start && start == rows_.front();
  // The rows of the run are those that stand now: a row a judgement appends waits for
  // the next line.
  std::vector<VerifyRow*> run;
  for (auto it = std::find(rows_.begin(), rows_.end(), start); it != rows_.end(); ++it) run.push_back(*it);
  VerifyRow* last = start;
  bool completed = true;
  for (VerifyRow* row : run) {
    last = row;
    if ((row->kind == kPlainRow || row->kind == kJudgedRow) && !VerifyJudgeLine(row, first)) {
      completed = false;
      break;
    }
    first = false;
  }
  // After a complete run the next line to write takes the keys.
  if (completed && !rows_.empty()) last = rows_.back();
  Redisplay();
  if (last) SetCurrentRow(last);
}

bool VerifyWindow::VerifyJudgeLine(VerifyRow* row, bool first) {
  if (!row) return false;
  const std::string text = VerifyStripSelect(RowText(row));
  if (IsTextRow(row)) {
    ShowRowText(row, text);
    return true;
  }
  int code = 0;
  std::string result;
  if (reference_.empty() || first) {
    if (!VerifyEvalCommand(text, &code, 0, 0, 0, nullptr)) {
      CasShowErrorMessage(code);
      if (MathEditControl* field = FieldOf(row)) field->CursorToStart();
      return false;
    }
    if (first) {
      reference_ = text;
      ShowRowText(row, text);
      UpdateStatusBar();
      if (!NextRow(row)) AddRow(kJudgedRow, NodeRef());
    }
    return true;
  }
  StupSetFlag(1, 1);
  StupSetFlag(0, 0);
  const std::string& p = reference_;
  bool equivalent = false;
  if (mode_ != 2 && !VerifySkipJudge())
    equivalent = VerifyEvalCommand("judge(" + p + "=" + text + ")", &code, 1, mode_, 0, &result) && result == "0";
  if (!equivalent) {
    const std::string difference = "simplify(expand(" + p + ")-expand(" + text + "))";
    if (VerifyEvalCommand(difference, &code, 1, mode_, 1, &result)) {
      equivalent = result == "0";
      if (!equivalent && mode_ == 2) {
        if (VerifyEvalCommand(result, &code, 1, mode_, 2, &result)) {
          equivalent = result == "0";
        } else if (code != kCodeInvalidDimension) {
          CasShowErrorMessage(code);
          return false;
        }
      }
    } else if (code != kCodeInvalidDimension) {
      CasShowErrorMessage(code);
      return false;
    }
  }
  if (!equivalent) {
    if (VerifyEvalCommand("simplify(" + p + ")/simplify(" + text + ")", &code, 2, mode_, 1, &result)) {
      equivalent = result == "1";
    } else if (code != kCodeInvalidDimension) {
      CasShowErrorMessage(code);
      return false;
    }
  }
  if (equivalent) {
    VerifyShowCorrect();
    ShowRowText(row, text);
    if (!NextRow(row)) AddRow(kJudgedRow, NodeRef());
    return true;
  }
  Redisplay();
  SysMessageBox box;
  box.title = MsgGetText(kMsgErrorTitle);
  box.text = MsgGetText(kMsgNotEquivalent);
  SysShowMessageBox(box);
  return false;
}

void VerifyWindow::VerifyShowCorrect() {
  Relayout();
  const UiBitmap* sign = CorrectSign(mode_);
  int top = clientRect.top, bottom = clientRect.bottom;
  if (!rows_.empty()) {
    top = std::max<int>(top, rows_.front()->box->realRect.top);
    bottom = std::min<int>(bottom, rows_.back()->box->realRect.bottom);
  }
  const int x = (clientRect.left + clientRect.right - sign->width) / 2;
  const int y = std::max<int>(clientRect.top, (top + bottom - sign->height) / 2);
  auto* shown = new UiIcon(UiRect::Of(x, y, x + sign->width - 1, y + sign->height - 1), sign, kCorrectSignId, 0xA000,
                           12, false);
  shown->status &= static_cast<uint16_t>(~0x40);
  // A small window of its own in front of the frame: as a plain child of the object manager it
  // would lie behind the frame, which covers the whole screen, and show nothing.
  shown->status |= kUiTopLevel;
  ObjectManager* manager = UiGetObjectManager();
  UiObject* focused = manager ? manager->CurrentInputTarget() : nullptr;
  // Added with its redraw: drawing reaches only what is invalidated.
  if (manager) manager->Add(shown, true);
  // The sign stays for its time on the system clock; nothing is dispatched meanwhile.
  const uint32_t from = SysGetTickCount();
  while (SysGetTickCount() - from < kCorrectSignMs) SysBusyWait(10);
  if (manager) {
    manager->Remove(shown, false);
    if (focused) UiSetFocus(focused);
  }
  if (UiScreen* s = UiGetScreen()) s->Invalidate(shown->realRect);
  delete shown;
  UiPostRedraw(this);
}

// --- installer ---------------------------------------------------------------------------------------

void AppVerifyInstall() { AppRegisterWindowClass(VerifyWindow::kNumber, VerifyWindowMaker); }
