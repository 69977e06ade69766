// The sequence run window and the rewrite of sequence references before an entry is
// evaluated.
#include "apps/graph/sequence_run.h"

#include <cstring>
#include <string>
#include <vector>

#include "apps/graph/app_open_window.h"
#include "apps/graph/editor_sheet.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/sequence_editor.h"
#include "apps/graph/sequence_store.h"
#include "apps/main/status_panel.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_handle.h"
#include "cas/core/variables.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_entry_box.h"
#include "math2d/widgets/icon_drop_button.h"
#include "numtext/mbtext.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"
#include "ui/app_view.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_string_field.h"

namespace {

constexpr char kSystem[] = "system";
constexpr char kHistoryName[] = "seq_hist";
constexpr uint16_t kMsgFocusMoved = 3855;
constexpr int kTokenBuffer = 15360 + 16;
constexpr int kCodeBreakShown = 134;

// Command messages carry the command number times 16 above 128, with 8 or 11 in the low four bits.
// For example, type 49800 leaves 49672 after the subtraction, which is 3104 * 16 + 8, so the
// result is 3104. Other low bits give -1, which Message passes on to the base class.
int CommandOf(const UiMessage& m) {
  if (m.type < 128) return -1;
  const int rest = m.type - 128;
  return (rest % 16 == 8 || rest % 16 == 11) ? rest / 16 : -1;
}

// The Standard/Decimal setting an entry's marker overrides, put back on every exit.
class DecimalOverride {
 public:
  // Switches when the marker disagrees with the present mode: marker 1 turns mode 1 into 0, and
  // marker 2 turns mode 0 into 1. In the other cases switched_ stays false and the destructor
  // leaves the setting alone.
  explicit DecimalOverride(uint8_t marker) {
    const int decimal = CasGetDecimalMode();
    if (marker == 1 && decimal == 1) Set(0);
    else if (marker == 2 && decimal == 0) Set(1);
  }
  ~DecimalOverride() {
    if (switched_) Set(restore_);
  }
  // A copy would restore the mode a second time, at the end of its own lifetime, so copying is
  // ruled out.
  DecimalOverride(const DecimalOverride&) = delete;
  DecimalOverride& operator=(const DecimalOverride&) = delete;

 private:
  // The first call saves the old mode before changing it. The destructor's call finds switched_
  // already set, so it does not overwrite the saved value. Setup flag 4 is written along with the
  // CAS mode so that the two agree.
  void Set(int mode) {
    if (!switched_) {
      restore_ = CasGetDecimalMode();
      switched_ = true;
    }
    CasSetDecimalMode(mode);
    StupSetFlag(4, static_cast<uint8_t>(mode));
  }
  bool switched_ = false;
  int restore_ = 0;
};

// The token form of a handheld text; false when it does not tokenise.
bool Tokens(const char* text, std::string* out) {
  // The buffer is on the heap because it is over 15 KB. On failure *out keeps its former content.
  std::vector<char> buffer(kTokenBuffer);
  int length = 0;
  if (TextToTokens(text, buffer.data(), &length) != 0) return false;
  out->assign(buffer.data());
  return true;
}

// A sequence token: k (1 to 3) and its kind (0 current, 1 next, 2 after next, 3 explicit).
bool SequenceToken(const unsigned char* p, int* k, int* kind) {
  // The second byte is read after the first is known to be 0xE4, so a text that ends here yields
  // its terminator and no match.
  if (p[0] != 0xE4) return false;
  const int b = p[1];
  for (int i = 0; i < 3; ++i) {
    // The tokens of a, b and c start at 0x36, 0x3B and 0x40, five apart, and the first three of
    // each group are used. Byte 0x3C lies one above 0x3B, so it gives k 2 and kind 1. These are
    // the same bytes that SeqVarName builds for the stored formulas.
    const int base = 0x36 + 5 * i;
    if (b >= base && b <= base + 2) {
      *k = i + 1;
      *kind = b - base;
      return true;
    }
  }
  if (b >= 0x55 && b <= 0x57) {
    *k = b - 0x55 + 1;
    *kind = 3;
    return true;
  }
  return false;
}

// A current-term token says nothing about the recursion, so flag 30 (0 to 3) picks the form
// directly. A next or after-next token fixes the family itself, and the flag decides only between
// its two variants: kind 1 with flag 2 gives 3136, kind 2 with flag 3 gives 3139.
int FormOfToken(int kind, int flag30) {
  switch (kind) {
    case 0: return 3136 + flag30;
    case 1: return flag30 == 1 ? 3137 : 3136;
    case 2: return flag30 == 3 ? 3139 : 3138;
    default: return kSeqExplicit;
  }
}

// Reads a non-negative integer; false when none starts at *p.
bool ReadInt(const unsigned char** p, int* value) {
  const unsigned char* q = *p;
  if (*q < '0' || *q > '9') return false;
  long v = 0;
  while (*q >= '0' && *q <= '9') {
    v = v * 10 + (*q - '0');
    // Checking the limit after each digit keeps v far from overflow however many digits follow. *p
    // moves only on success, so a refused number leaves the caller's position as it was.
    if (v > 100000) return false;
    ++q;
  }
  *value = static_cast<int>(v);
  *p = q;
  return true;
}

// The token text of a number in standard format.
bool NumberTokens(const DecimalNumber& value, std::string* out) {
  char text[64] = {};
  BcdToTextStandard(&value, text);
  return Tokens(text, out);
}

// The call of the term evaluator at p (the command token); on success *out gets the value
// and *end the byte after the call.
bool RewriteTerm(const unsigned char* p, std::string* out, const unsigned char** end) {
  // Skips the two command bytes and the "(". *out and *end are written after the last check has
  // passed, so on false the caller can copy the call unchanged.
  const unsigned char* q = p + 3;
  int k = 0, kind = 0;
  if (!SequenceToken(q, &k, &kind)) return false;
  const int form = FormOfToken(kind, StupGetFlag(30) & 3);
  const char* data = nullptr;
  uint8_t selected = 0;
  // The lookup serves here as a test that a formula is stored for this form; its text and selected
  // flag are not used further.
  if (!SeqVarLookup(k, &data, &selected, form)) return false;
  q += 2;
  // Without a range both bounds stay -1 and go to SequenceSumRange like that. With a range both
  // numbers are required and must not descend: ",2,5" is accepted and ",5,2" is refused.
  int from = -1, to = -1;
  if (*q == ',') {
    ++q;
    if (!ReadInt(&q, &from) || *q++ != ',' || !ReadInt(&q, &to) || from > to) return false;
  }
  if (*q++ != ')') return false;
  DecimalNumber value;
  // An evaluation error and a result that is not finite both leave the call in the text.
  if (SequenceSumRange(k, &value, from, to, form) != 0 || BcdClassify(&value) != kDecimalFinite) return false;
  std::string number;
  if (!NumberTokens(value, &number)) return false;
  *out += number;
  *end = q;
  return true;
}

// One sequence argument of rSolve: its formula token, "=" and the stored formula.
bool RSolveSequence(const unsigned char** p, std::string* out) {
  int k = 0, kind = 0;
  if (!SequenceToken(*p, &k, &kind) || kind == 3) return false;
  // Flag 30 at 2 or 3 selects the after-next family even for a current or next token, and an
  // after-next token selects it whatever the flag. With flag 0, the current token of b (0x3B) uses
  // form 3136 and is written out as 0x3C, so the left side of the equation matches the stored
  // formula and not the token typed.
  const int flag30 = StupGetFlag(30) & 3;
  const bool after = flag30 >= 2 || kind == 2;
  const int form = after ? (flag30 == 3 ? 3139 : 3138) : (flag30 == 1 ? 3137 : 3136);
  const char* data = nullptr;
  uint8_t selected = 0;
  std::string formula;
  if (!SeqVarLookup(k, &data, &selected, form) || !Tokens(data, &formula)) return false;
  *out += static_cast<char>(0xE4);
  *out += static_cast<char>((after ? 0x38 : 0x37) + 5 * (k - 1));
  *out += '=';
  *out += formula;
  *p += 2;
  return true;
}

// One start-value argument: its token, "=" and the stored value.
bool RSolveStart(const unsigned char** p, std::string* out) {
  const unsigned char* q = *p;
  // Nine tokens cover three start values for each of three sequences. Byte 0x4D gives index 4,
  // hence k 2 and j 2, and SeqVarName turns these back into the same byte. The form passed to it
  // has no effect on start values.
  if (q[0] != 0xE4 || q[1] < 0x49 || q[1] > 0x51) return false;
  const int index = q[1] - 0x49;
  char name[kSeqNameSize];
  SeqVarName(name, kSeqNextFromZero, index / 3 + 1, index % 3 + 1);
  DecimalNumber value;
  std::string number;
  if (McsGetSystemNumber(name, &value) != kMcsOk || !NumberTokens(value, &number)) return false;
  *out += static_cast<char>(q[0]);
  *out += static_cast<char>(q[1]);
  *out += '=';
  *out += number;
  *p += 2;
  return true;
}

// Either one argument or two in braces separated by ",".
template <typename One>
bool OneOrTwo(const unsigned char** p, std::string* out, One one) {
  // Output is appended as the parts are read, so a failure can leave half an argument in *out;
  // RewriteRSolve passes a scratch string for that reason. Braces must hold exactly two arguments.
  if (**p != '{') return one(p, out);
  *out += '{';
  ++*p;
  if (!one(p, out) || **p != ',') return false;
  *out += ',';
  ++*p;
  if (!one(p, out) || **p != '}') return false;
  *out += '}';
  ++*p;
  return true;
}

// Builds the new call in part, starting with the three bytes of the command and its "(", and
// appends it to *out once the closing ")" has been found. The start values are optional; anything
// else before the ")" makes the whole call stay as typed.
bool RewriteRSolve(const unsigned char* p, std::string* out, const unsigned char** end) {
  std::string part(reinterpret_cast<const char*>(p), 3);
  const unsigned char* q = p + 3;
  if (!OneOrTwo(&q, &part, RSolveSequence)) return false;
  if (*q == ',') {
    part += ',';
    ++q;
    if (!OneOrTwo(&q, &part, RSolveStart)) return false;
  }
  if (*q != ')') return false;
  part += ')';
  *out += part;
  *end = q + 1;
  return true;
}

// The term calls of a readable text rewritten before it is tokenised: the tokeniser refuses
// the call's short forms ("∑(" a term ")" and "∑(" a term ",n,m)"), which are the sequence
// run window's own. Each call is put into its token form and handed to RewriteTerm; true
// when one was replaced by its value.
bool RewriteReadableTerms(const char* text, std::string* out) {
  static const char kCall[] = "\xEE\x51(";
  bool changed = false;
  for (const char* p = text; *p != '\0';) {
    if (std::strncmp(p, kCall, 3) == 0) {
      const char* name = p + 3;
      // The name runs to the first "," or ")", and the call to the first ")" from there on. An
      // unclosed call leaves close null and is copied like ordinary text.
      const char* stop = std::strpbrk(name, ",)");
      const char* close = stop ? std::strchr(stop, ')') : nullptr;
      std::string nameTokens;
      // Two bytes is the length of one sequence token, so a longer expression in the name's place
      // is not taken for a term.
      if (close && Tokens(std::string(name, stop).c_str(), &nameTokens) && nameTokens.size() == 2) {
        const std::string call = "\xE0\x84(" + nameTokens + std::string(stop, close + 1);
        const auto* start = reinterpret_cast<const unsigned char*>(call.c_str());
        const unsigned char* end = nullptr;
        std::string value;
        // The end must fall on the terminator of the rebuilt call, which shows that RewriteTerm
        // consumed the whole of it.
        if (RewriteTerm(start, &value, &end) && *end == '\0') {
          // RewriteTerm delivers tokens, but this pass collects readable text, so the value is
          // converted back before it is added.
          MbString readable;
          DetokenTextString(&readable, value.c_str());
          *out += readable.Text();
          changed = true;
          p = close + 1;
          continue;
        }
      }
    }
    // Steps by whole characters so that the second byte of a two-byte character is not compared as
    // the start of a call.
    const char* next = p;
    MbNextChar(&next);
    out->append(p, static_cast<size_t>(next - p));
    p = next;
  }
  return changed;
}

}  // namespace

// Works in two passes: the first replaces term calls in the readable text, the second walks the
// tokens for remaining term calls and for rSolve. *text is assigned only on the paths that return
// 0.
int SeqRunPrepareText(MbString* text) {
  if (!text) return 1;
  std::string readable;
  const bool termsChanged = RewriteReadableTerms(text->Text(), &readable);
  std::string tokens;
  if (!Tokens(readable.c_str(), &tokens)) {
    // Even if the remaining text does not tokenise, the values already put in are kept, and the
    // evaluator gets the readable text with them.
    if (!termsChanged) return 1;
    *text = MbString(readable.c_str());
    return 0;
  }
  std::string out;
  bool changed = termsChanged;
  const auto* p = reinterpret_cast<const unsigned char*>(tokens.c_str());
  while (*p) {
    const unsigned char* end = nullptr;
    // The byte tests run in order and stop at the first mismatch, so they do not read past the
    // terminator. A call that its rewriter refuses falls through to the copy below, which moves on
    // by one character.
    if (p[0] == 0xE0 && p[1] == 0x84 && p[2] == '(' && RewriteTerm(p, &out, &end)) {
      changed = true;
      p = end;
      continue;
    }
    if (p[0] == 0xE0 && p[1] == 0x9F && p[2] == '(' && RewriteRSolve(p, &out, &end)) {
      changed = true;
      p = end;
      continue;
    }
    const char* c = reinterpret_cast<const char*>(p);
    const char* next = c;
    MbNextChar(&next);
    out.append(c, static_cast<size_t>(next - c));
    p = reinterpret_cast<const unsigned char*>(next);
  }
  if (!changed) return 1;
  MbString display;
  DetokenTextString(&display, out.c_str());
  // An empty display form counts as no rewrite, so the entry is not replaced by nothing.
  if (display.ByteLength() == 0) return 1;
  *text = display;
  return 0;
}

// --- SequenceRunWindow -------------------------------------------------------------------------

SequenceRunWindow::SequenceRunWindow(const UiRect& rect, AppFrame* frame)
    : HistoryWindow(rect, frame, kSystem, kHistoryName) {
  type = kNumber;
  // The base constructor has run without the foot, so the client area is worked out again here.
  // The foot must exist before InitClientRect, which reserves its height only when foot_ is set,
  // and LayoutFoot comes last because it reads the final clientRect.
  foot_ = new UiStringField(UiRect::Of(realRect.left, realRect.bottom - kFootHeight + 1, realRect.right,
                                       realRect.bottom),
                            "", kFootId, kFootStyle, 0x7FFF, true);
  // The foot stays where it is while the history scrolls.
  foot_->AddStatus(kUiNonClient);
  UiObject::Add(foot_, false);
  SequenceRunWindow::InitClientRect();
  HistoryWindow::Resize(realRect);
  LayoutFoot();
}

AppWindow* SequenceRunWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  return new SequenceRunWindow(rect, frame);
}

// Takes the foot's 16 rows off the bottom of the area the base class computes. With a bottom of
// 199 the history ends at 183 and LayoutFoot places the foot from 184 to 199.
void SequenceRunWindow::InitClientRect() {
  HistoryWindow::InitClientRect();
  if (foot_) clientRect.bottom = static_cast<int16_t>(clientRect.bottom - kFootHeight);
}

void SequenceRunWindow::LayoutFoot() {
  if (!foot_) return;
  foot_->Resize(UiRect::Of(realRect.left + 1, clientRect.bottom + 1, realRect.right - 1, clientRect.bottom + kFootHeight));
}

void SequenceRunWindow::Resize(const UiRect& rect) {
  // The base class goes first because the foot's position is derived from clientRect.
  HistoryWindow::Resize(rect);
  LayoutFoot();
}

void SequenceRunWindow::SetActive() {
  HistoryWindow::SetActive();
  // The selector exists only between CreateToolBar and DropBars, hence the test. Its selection is
  // read again from the stored display index, which can change while this window is not active.
  if (displaySelector_) displaySelector_->SetSelection(SequenceGetItem4());
}

UiObject* SequenceRunWindow::CreateStatusLine() { return new SeqStatusBar; }

void SequenceRunWindow::SetupStatusLine(UiObject*) { UpdateStatusBar(); }

void SequenceRunWindow::UpdateStatusBar() {
  // The cast makes this a no-op when there is no status line or it is of another type.
  if (auto* bar = dynamic_cast<SeqStatusBar*>(StatusLine())) bar->Refresh();
}

ToolBar* SequenceRunWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  UiRect r = ToolButtonRect();
  // The pointer is kept so that SetActive and the clear command can update the selection later.
  displaySelector_ = SeqDisplaySelector(r);
  bar->AddToolButton(displaySelector_, false);
  for (uint16_t command : {210, 1905, 3006}) bar->AddToolButton(EditorTableToolButton(command), false);
  return bar;
}

void SequenceRunWindow::DropBars() {
  // Cleared before the base class drops the bars, so that no later message reaches a selector that
  // has gone.
  displaySelector_ = nullptr;
  HistoryWindow::DropBars();
}

const UiMenuLongItem* SequenceRunWindow::MenuItems() const { return EditorMenuTable(SequenceRunMenus()); }

bool SequenceRunWindow::EvaluateLine(MathEntryBox* line) { return HistoryWindow::EvaluateLine(line); }

// True means that *out was set, which includes the error texts EvaluateEntry returns as results.
bool SequenceRunWindow::EvaluateStep(MathEntryBox* line, MbString* out) { return EvaluateEntry(line, out, 0) == 1; }

int SequenceRunWindow::EvaluateEntry(MathEntryBox* entry, MbString* result, int) {
  *result = MbString();
  MathEditControl* field = FieldOf(entry);
  if (!field || LineKind(entry) == kResultLine) return 0;
  MbString text(LineText(entry).c_str());
  if (text.ByteLength() == 0) return 0;
  // There is no return between the begin and end calls, so the busy state is closed on errors too.
  SysBeginBusy();
  int code = 0, position = 0;
  MbString value;
  {
    // The block limits the override to this entry: parsing and the conversion to text both run
    // under it, and the former mode is back before an error message appears.
    const DecimalOverride mode(entry->evalMode);
    // The return value is not needed, since the text is usable whether it was rewritten or left
    // alone.
    SeqRunPrepareText(&text);
    ExprHandle handle;
    code = handle.AssignText(text.Text(), 1, &position, 1);
    // The conversion can set code as well, so success is tested again below before the value is
    // stored as the answer.
    if (code == 0) value = handle.ToText(&code);
  }
  SysEndBusy();
  if (code == 0 && value.ByteLength() > 0) {
    *result = value;
    CasStoreAnswerText(value.Text());
    return 1;
  }
  // Code 134 skips the message and the cursor move. A return of 1000 from the message also leaves
  // the cursor where it was, and the entry then has no result.
  if (code != 0 && code != kCodeBreakShown && CasShowErrorMessage(code) != 1000) {
    field->SetCursorAtTextOffset(position, true);
    if (code == 4 || code == 15 || code == 17) {
      char buffer[kCasErrorTextSize] = {};
      CasErrorText(buffer, sizeof buffer, code);
      *result = MbString(buffer);
      return 1;
    }
  }
  return 0;
}

int16_t SequenceRunWindow::Message(UiMessage& m) {
  if (m.type == kMsgFocusMoved) {
    if (auto* field = dynamic_cast<MathEditControl*>(m.source)) {
      // The foot repeats the text of the field that sent the message. An empty field leaves the
      // previous text standing, and the base class still handles the message afterwards.
      MbString text;
      MathEditControlGetText(field, &text);
      if (text.ByteLength() > 0 && foot_) foot_->SetText(text.Text());
    }
    return HistoryWindow::Message(m);
  }
  const int command = CommandOf(m);
  switch (command) {
    case 1030:
      // The command is taken over only while the foot has the input focus; otherwise it goes on to
      // the base class.
      if (UiObject* focus = UiGetObjectManager() ? UiGetObjectManager()->GetInputTarget() : nullptr;
          focus && focus == foot_) {
        foot_->SelectAll();
        return 0;
      }
      break;
    case 1914:
      // Any answer but 1002 ends the command with nothing changed. After 1002 the foot, the
      // history and the display index are reset together, and the selector is set to match.
      if (SysConfirmClearAll() != 1002) return 0;
      if (foot_) foot_->SetText("");
      ClearAll();
      SequenceSetItem4(0);
      if (displaySelector_) displaySelector_->SetSelection(0);
      return 0;
    case 3104: case 3105: case 3106: case 3107: case 3108:
      // Commands 3104 to 3108 map to indexes 0 to 4, so 3106 stores 2. The index is stored before
      // the window opens.
      SequenceSetItem4(command - 3104);
      AppOpenWindow(command, 0, 1);
      return 0;
    case 210: case 3006:
      AppOpenWindow(command, 0, 1);
      return 0;
    default:
      // The command counts as handled even when nothing could be inserted, for instance because
      // the focus is not in an edit field.
      if (command >= 3159 && command <= 3182) {
        SeqInsertMenuText(SequenceRunMenus(), command);
        return 0;
      }
      break;
  }
  return HistoryWindow::Message(m);
}
