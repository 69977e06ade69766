// The sequence editor: its lines, its book and its window.
#include "apps/graph/sequence_editor.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/editor_pictures.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/sequence_store.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/widgets/icon_drop_button.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_message_window.h"
#include "ui/ui_progress.h"
#include "ui/ui_screen.h"

namespace {

constexpr char kSystem[] = "system";
constexpr uint16_t kMsgResized = 3848;
constexpr uint16_t kMsgChanged = 3849;
constexpr uint16_t kMsgNotice = 3841;
constexpr uint16_t kKeyUp = 606;
constexpr uint16_t kKeyDown = 607;
constexpr int kLineHeight = 14;
constexpr int kScrollBarRoom = 12;
constexpr int kCodeMemory = 4;
constexpr uint8_t kNumberType = 1;
constexpr uint8_t kTextType = 5;
constexpr uint16_t kPageSignal = 128 + SequenceBook::kId * 16 + 8;  // 40936

// The message type that CommandOf turns back into c. Cmd(3157) is 50648, and (50648 - 128) / 16
// gives 3157 with remainder 8. The result fits 16 bits up to c = 4087.
constexpr uint16_t Cmd(int c) { return static_cast<uint16_t>(c * 16 + 136); }
constexpr uint16_t Signal(int id, int n) { return static_cast<uint16_t>(128 + id * 16 + n); }
// A command from a menu or from a selector of the tool bar (its signal 11).
int CommandOf(const UiMessage& m) {
  if (m.type < 128) return -1;
  const int rest = m.type - 128;
  if (rest % 16 == 8 || rest % 16 == 11) return rest / 16;
  return -1;
}

// The first n characters of text.
std::string CutToChars(const char* text, int n) {
  const char* p = text;
  // A byte from 0x80 up starts a two-byte character, so "a\xEC\xFE" cut to 2 characters keeps all
  // 3 bytes. If the second byte is the terminator the step is only one, which keeps p from running
  // past the end.
  for (int i = 0; i < n && *p; ++i) p += (static_cast<uint8_t>(*p) >= 0x80 && p[1]) ? 2 : 1;
  return std::string(text, static_cast<size_t>(p - text));
}

// The selected byte of "Sequence" element k for the form, rewritten.
void WriteSelectedByte(int k, int form, uint8_t value) {
  // The recursive forms share their byte in pairs, 3136 with 3137 and 3138 with 3139; any other
  // form uses byte 3.
  const int byte = (form == 3136 || form == 3137) ? 1 : (form == 3138 || form == 3139) ? 2 : 3;
  uint8_t element[4] = {};
  uint8_t type = 0;
  // The whole element is read first because the other bytes must survive the write. If the read
  // fails nothing is written.
  if (McsReadListElement(kSystem, kSequenceList, sizeof element, static_cast<uint32_t>(k), &type, element) != kMcsOk)
    return;
  element[byte] = value;
  McsSetListElement(kSystem, kSequenceList, sizeof element, static_cast<uint32_t>(k), type, element);
}

// The start value of sequence k in the form's index j as standard text; empty when missing.
std::string StartText(int form, int k, int j) {
  char name[kSeqNameSize];
  SeqVarName(name, form, k, j);
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // Type and size are both checked before the copy, so a variable of another kind or a short one
  // counts as missing and is never read as a number.
  if (McsFindVariable(kSystem, name, &type, nullptr, &data, &size) != kMcsOk || type != kNumberType ||
      size < sizeof(DecimalNumber))
    return "";
  DecimalNumber value;
  std::memcpy(&value, data, sizeof value);
  char text[64] = {};
  BcdToTextStandard(&value, text);
  return text;
}

// The start indexes the form shows.
int StartLines(int form, int* js) {
  switch (form) {
    case 3136: js[0] = 1; return 1;
    case 3137: js[0] = 2; return 1;
    case 3138: js[0] = 1, js[1] = 2; return 2;
    case 3139: js[0] = 2, js[1] = 3; return 2;
    default: return 0;
  }
}

// --- the menus (records last first) --------------------------------------------------------

#define SEQ_NAME(l, tail) l tail
// The "E" stands in a literal of its own because a hex escape takes in every hex digit that
// follows it; written together, \xFE and E would be read as one escape. An empty record ends this
// table and the others.
const EditorMenuRecord kInsertNames[] = {
    {SEQ_NAME("c", "\xEC\xFE" "E"), -1, 3159, 0, nullptr},
    {SEQ_NAME("b", "\xEC\xFE" "E"), -1, 3160, 0, nullptr},
    {SEQ_NAME("a", "\xEC\xFE" "E"), -1, 3161, 0, nullptr},
    {"c\xEC\xFE\xEC\xFA\xEC\xF2", -1, 3162, 0, nullptr},
    {"b\xEC\xFE\xEC\xFA\xEC\xF2", -1, 3163, 0, nullptr},
    {"a\xEC\xFE\xEC\xFA\xEC\xF2", -1, 3164, 0, nullptr},
    {"c\xEC\xFE\xEC\xFA\xEC\xF1", -1, 3165, 0, nullptr},
    {"b\xEC\xFE\xEC\xFA\xEC\xF1", -1, 3166, 0, nullptr},
    {"a\xEC\xFE\xEC\xFA\xEC\xF1", -1, 3167, 0, nullptr},
    {"c\xEC\xFE", -1, 3168, 0, nullptr},
    {"b\xEC\xFE", -1, 3169, 0, nullptr},
    {"a\xEC\xFE", -1, 3170, 0, nullptr},
    {"n", -1, 3171, 0, nullptr},
    {},
};
#undef SEQ_NAME

// One of three: the window stores 3194, 3195 and 3196 in setup flag 26 as 1, 0 and 2.
const EditorMenuRecord kSetSequence[] = {
    {nullptr, 281, 3196, kEditorMenuRadio, nullptr},
    {nullptr, 140, 3195, kEditorMenuRadio, nullptr},
    {nullptr, 141, 3194, kEditorMenuRadio, nullptr},
    {},
};
const EditorMenuRecord kDisplayItem[] = {
    {nullptr, 140, 3193, kEditorMenuRadio, nullptr},
    {nullptr, 141, 3192, kEditorMenuRadio, nullptr},
    {},
};
// Records with command 0 carry no action of their own, only the table of their submenu.
const EditorMenuRecord kSheetMenu[] = {
    {nullptr, 758, 3156, 0, nullptr},
    {nullptr, 279, 0, 0, kSetSequence},
    {nullptr, 261, 0, 0, kDisplayItem},
    {},
};
// These are the same commands the form selector of the tool bar sends, so both end in one case of
// the window's Message.
const EditorMenuRecord kTypeMenu[] = {
    {nullptr, 806, 3139, kEditorMenuRadio, nullptr},
    {nullptr, 805, 3138, kEditorMenuRadio, nullptr},
    {nullptr, 804, 3137, kEditorMenuRadio, nullptr},
    {nullptr, 803, 3136, kEditorMenuRadio, nullptr},
    {},
};
const EditorMenuRecord kEditMenu[] = {
    {nullptr, 48, 1914, 0, nullptr}, {nullptr, 0, 0, kEditorMenuSeparator, nullptr}, {nullptr, 47, 1030, 0, nullptr},
    {nullptr, 46, 1028, 0, nullptr}, {nullptr, 45, 1027, 0, nullptr},                   {nullptr, 44, 1026, 0, nullptr},
    {},
};
const EditorMenuRecord kEditorMenus[] = {
    {"\xEE\x83", 110, 0, 0, kSheetMenu},
    {"n,a\xEC\xFE", -1, 0, 0, kInsertNames},
    {nullptr, 719, 0, 0, kTypeMenu},
    {nullptr, 41, 0, 0, kEditMenu},
    {},
};

// Commands 3172 to 3180 occur in the run menus but not in the editor menus, so SeqInsertMenuText
// must be given kRunMenus to find them.
const EditorMenuRecord kStartNames[] = {
    {"c\xEC\xF2", -1, 3172, 0, nullptr}, {"c\xEC\xF1", -1, 3173, 0, nullptr}, {"c\xEC\xF0", -1, 3174, 0, nullptr},
    {"b\xEC\xF2", -1, 3175, 0, nullptr}, {"b\xEC\xF1", -1, 3176, 0, nullptr}, {"b\xEC\xF0", -1, 3177, 0, nullptr},
    {"a\xEC\xF2", -1, 3178, 0, nullptr}, {"a\xEC\xF1", -1, 3179, 0, nullptr}, {"a\xEC\xF0", -1, 3180, 0, nullptr},
    {},
};
const EditorMenuRecord kCalcMenu[] = {
    {"\xEE\x51", -1, 3182, 0, nullptr},
    {nullptr, 790, 3181, 0, nullptr},
    {},
};
const EditorMenuRecord kRunMenus[] = {
    {nullptr, 116, 0, 0, kCalcMenu},
    {"a\xEC\xF0,a\xEC\xF1", -1, 0, 0, kStartNames},
    {"n,a\xEC\xFE", -1, 0, 0, kInsertNames},
    {nullptr, 41, 0, 0, kEditMenu},
    {},
};

const IconChoice* DisplayChoices() {
  // Static, because the returned pointer must stay valid after the call. Entry i carries command
  // 3104 + i, so the index equals the value kept by SequenceSetItem4; the null entry closes the
  // list.
  static IconChoice choices[6];
  for (int i = 0; i < 5; ++i)
    choices[i] = {UiChoiceIcon(UiChooser::kSequenceTable, 3104 + i), static_cast<uint16_t>(3104 + i)};
  choices[5] = {nullptr, 0};
  return choices;
}

const IconChoice* FormChoices() {
  // The index of an entry is the value of the low two bits of setup flag 30, which CreateToolBar
  // and UpdateMenus pass straight to SetSelection.
  static IconChoice choices[5];
  for (int i = 0; i < 4; ++i)
    choices[i] = {UiChoiceIcon(UiChooser::kSequenceForm, 3136 + i), static_cast<uint16_t>(3136 + i)};
  choices[4] = {nullptr, 0};
  return choices;
}

}  // namespace

// --- SeqFuncLine -------------------------------------------------------------------------------

SeqFuncLine::SeqFuncLine(const UiRect& rect, int form, int k, int j, const char* text, int selected)
    : EditorSheetLine(rect), label_(true, kEditorLabelFont), form_(static_cast<uint16_t>(form)), k_(k), j_(j) {
  // The id separates formula lines (j is 0) from start value lines; Message receives the field's
  // signal under the one or the other. The left edge is provisional, as Layout moves the field
  // behind its label.
  field_ = new MathEditControl(UiRect::Of(rect.left + 30, rect.top + 1, rect.right - 2, rect.top + kLineHeight - 1),
                               true, j == 0 ? kFormulaId : kStartId, false, 0, kFieldLimit, kFieldLimit);
  field_->signalMask |= 0x100;
  if (text && *text) field_->SetText(MbString(text), true);
  hasContent_ = EditorFieldText(field_).ByteLength() > 0 ? 1 : 0;
  // Only a formula line can be ticked, so the argument is ignored for start values.
  selected_ = j == 0 && selected ? 1 : 0;
  Add(field_, false);
  // The label must be set before Layout, which measures it to place the field.
  Relabel();
  Layout();
}

void SeqFuncLine::Relabel() {
  char text[24];
  SeqDisplayName(text, form_, k_, j_);
  // A defined line reads "=", an empty one ":". The sign changes the label's width, so the callers
  // run Layout afterwards.
  std::strcat(text, hasContent_ ? "=" : ":");
  label_.SetText(text);
}

void SeqFuncLine::Layout() {
  // Start value labels sit 10 pixels further right than formula labels. Draw uses the same sum,
  // and the two must stay equal or the label and its field drift apart.
  const int labelX = realRect.left + 8 + (j_ == 0 ? 3 : 13);
  const int fieldX = labelX + EditorLabelWidth(label_.Text()) + 3;
  UiRect r = field_->realRect;
  r.Offset(fieldX - r.left, realRect.top + 1 - r.top);
  field_->Resize(r);
  int bottom = field_->realRect.bottom + 1;
  // A tall formula stretches the line, but it never gets lower than kLineHeight: with top 20 the
  // bottom is at least 34.
  if (bottom < realRect.top + kLineHeight) bottom = realRect.top + kLineHeight;
  if (bottom != realRect.bottom) {
    UiRect line = realRect;
    line.bottom = static_cast<int16_t>(bottom);
    UiWindow::Resize(line);
  }
  FieldsPlaced(fieldX);
}

void SeqFuncLine::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  s->Rectangle(this, realRect, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  // Taken from the current height, so the box and the label stay centred beside a field that has
  // grown.
  const int mid = (realRect.top + realRect.bottom) / 2;
  if (j_ == 0)
    s->DrawBitmap(this, UiPoint{UiClamp16(realRect.left + 2), UiClamp16(mid - 3)}, GraphSelectionBox(selected_ != 0),
                  false, kUiReplace);
  EditorDrawLabel(this, realRect.left + 8 + (j_ == 0 ? 3 : 13), mid - 4, label_.Text());
  DrawChildren();
  s->EndDraw();
}

void SeqFuncLine::SetFieldText(const char* text) {
  field_->SetText(MbString(text ? text : ""), true);
  hasContent_ = EditorFieldText(field_).ByteLength() > 0 ? 1 : 0;
  Relabel();
  Layout();
  InvalidateScreenRect(realRect);
}

void SeqFuncLine::SetSelected(int flag) {
  if (j_ != 0) return;
  // A tick needs a formula that gives at least one token; an empty field is refused and the old
  // state stays. Clearing has no such condition.
  if (flag) {
    MbString tokens;
    int error = 0;
    TokenTextString(&tokens, EditorFieldText(field_), &error);
    if (tokens.ByteLength() == 0) return;
  }
  selected_ = flag ? 1 : 0;
  // The tick goes to the store at once, but nothing is repainted here; that is left to the caller.
  WriteSelectedByte(k_, form_, static_cast<uint8_t>(selected_));
}

// Returns 0 when the value is stored and 1 on failure. With report false it neither shows an error
// nor changes the field, which suits storing while the window closes.
int SeqFuncLine::StoreStart(bool report) {
  const MbString text = EditorFieldText(field_);
  DecimalNumber value;
  int code = 0;
  // An empty field counts as 0 and skips the evaluation.
  if (text.ByteLength() == 0)
    BcdSetZero(&value);
  else
    code = EvalTextToNumber(text.Text(), &value, 1);
  if (code != 0) {
    if (report) SysShowError(code, 0);
    return 1;
  }
  char name[kSeqNameSize];
  SeqVarName(name, form_, k_, j_);
  if (McsWriteVariable(kSystem, name, kNumberType, sizeof value, &value) != kMcsOk) {
    if (report) SysShowError(kCodeMemory, 0);
    return 1;
  }
  // The field is rewritten with the stored number, so an expression such as 1+2 is replaced by its
  // value.
  if (report) {
    char shown[64] = {};
    BcdToTextStandard(&value, shown);
    if (!field_->SetText(MbString(shown), true)) return 1;
  }
  return 0;
}

int SeqFuncLine::StoreFormula(bool report) {
  const MbString text = EditorFieldText(field_);
  // Nothing to store is not an error. The old definition was already dropped by OnContentChanged
  // when the field became empty.
  if (text.ByteLength() == 0) return 0;
  std::vector<char> tokens(15360 + 16);
  int length = 0, position = 0;
  if (const int code = TextToTokens(text.Text(), tokens.data(), &length, &position)) {
    if (report) {
      SysShowError(code, 0);
      selected_ = 0;
      // position comes from the failed conversion, so the cursor lands where the text could not be
      // read.
      field_->SetCursorAtTextOffset(position, true);
      InvalidateScreenRect(realRect);  // the cleared tick shows at once
      RepaintNow();
    }
    return 1;
  }
  // The old definition is reset only after the new text has converted, so a syntax error leaves
  // the stored one as it was.
  SeqResetForm(k_, form_, 0);
  MbString display;
  DetokenTextString(&display, tokens.data());
  // Rounds up to a multiple of 4 with room for at least one zero byte: 5 bytes of text take 8, 7
  // take 8, and 8 take 12. The buffer is zero-filled, so the text is terminated.
  const uint32_t size = static_cast<uint32_t>((display.ByteLength() + 4) / 4 * 4);
  std::vector<char> data(size, 0);
  std::memcpy(data.data(), display.Text(), static_cast<size_t>(display.ByteLength()));
  char name[kSeqNameSize];
  SeqVarName(name, form_, k_, 0);
  // A display text that came out empty is treated like a failed write and reported with the same
  // code.
  if (display.ByteLength() == 0 || McsWriteVariable(kSystem, name, kTextType, size, data.data()) != kMcsOk) {
    if (report) {
      SysShowError(kCodeMemory, 0);
      selected_ = 0;
      InvalidateScreenRect(realRect);  // the cleared tick shows at once
      RepaintNow();
    }
    return 1;
  }
  if (report && !field_->SetText(display, true)) return 1;
  return 0;
}

int SeqFuncLine::Store(int report) { return j_ == 0 ? StoreFormula(report != 0) : StoreStart(report != 0); }

void SeqFuncLine::MoveFocus(int key) {
  EditorSheetLine* lines[16];
  // Room for 16 is enough: the book builds three sequences of at most three lines each, 9 in all.
  const int n = EditorSheetLines(parent, lines, 16);
  for (int i = 0; i < n; ++i) {
    if (lines[i] != this) continue;
    // Any key but up means down, which lets the Enter path reuse this with kKeyDown. At the first
    // or last line the focus stays where it is.
    const int to = key == kKeyUp ? i - 1 : i + 1;
    if (to < 0 || to >= n) return;
    MathEditControl* target = lines[to]->MainField();
    if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(target);
    target->CursorToStart();
    EditorSheetScrollToFocus(parent, 0);
    return;
  }
}

void SeqFuncLine::OnContentChanged() {
  const bool has = EditorFieldText(field_).ByteLength() > 0;
  // Runs on every change of the text but acts only when the field turns from empty to filled or
  // back; other edits leave the label and the stored definition alone.
  if (has == (hasContent_ != 0)) return;
  hasContent_ = has ? 1 : 0;
  if (j_ == 0 && !has) {
    // The definition goes; on the Recursive page its start values become 0.
    const bool recursive = form_ != kSeqExplicit;
    SeqResetForm(k_, form_, recursive ? 1 : 0);
    selected_ = 0;
    if (recursive) {
      EditorSheetLine* lines[16];
      const int n = EditorSheetLines(parent, lines, 16);
      // Walks the lines in sheet order and touches only the start values between this formula and
      // the next one. In form 3138, clearing the first formula sets its lines for indexes 1 and 2
      // to "0" and stops at the second formula.
      bool below = false;
      for (int i = 0; i < n; ++i) {
        auto* line = dynamic_cast<SeqFuncLine*>(lines[i]);
        if (line == this) {
          below = true;
          continue;
        }
        if (!below || !line) continue;
        if (line->StartIndex() == 0) break;
        line->SetFieldText("0");
      }
    }
  }
  Relabel();
  Layout();
  InvalidateScreenRect(realRect);
  // The line may have a new height, so the lines around it have to be placed again.
  if (parent) EditorSheetRestack(parent, this);
}

int16_t SeqFuncLine::Message(UiMessage& m) {
  switch (m.type) {
    // The field's signal 8 commits the line: tidy the formula, store, tick, relabel, redraw, then
    // go to the next line. A failed store ends the sequence early, so neither the tick nor the
    // focus moves on.
    case Signal(kFormulaId, 8):
    case Signal(kStartId, 8):
      if (m.source != field_) return 0;
      if (j_ == 0) {
        const MbString cleaned = SeqInsertTimesAfterN(EditorFieldText(field_).Text());
        // An empty result leaves the field as typed.
        if (cleaned.ByteLength() > 0) field_->SetText(cleaned, true);
      }
      if (Store(1) != 0) {
        // Focus returns to the field, so the user can correct the entry that was refused.
        if (ObjectManager* manager = UiGetObjectManager()) manager->SetFocus(field_);
        RepaintNow();
        return 0;
      }
      // An empty formula also arrives here, since StoreFormula returns 0 for it; SetSelected then
      // refuses the tick.
      if (j_ == 0) SetSelected(1);
      hasContent_ = EditorFieldText(field_).ByteLength() > 0 ? 1 : 0;
      Relabel();
      Layout();
      // Drawn now: the box and the label moved with the stored line, and nothing else paints it.
      RepaintNow();
      SeqGraphRedrawIfShown();
      MoveFocus(kKeyDown);
      return 0;
    case kMsgChanged:
      if (m.source == field_) OnContentChanged();
      return 0;
    case kMsgResized:
      if (m.source == field_) {
        Layout();
        if (parent) {
          // A field that grew changes the height of the line, so the sheet is restacked first and
          // then scrolled to keep the focused field in view.
          EditorSheetRestack(parent, this);
          EditorSheetScrollToFocus(parent, 0);
        }
      }
      return 0;
    case kUiMsgCommand:
      if ((m.data == kKeyUp || m.data == kKeyDown) && m.source == field_) {
        MoveFocus(m.data);
        return 0;
      }
      break;
    case kUiMsgPenDown:
      // Only remembers whether the press began in this line; the tick changes on release.
      pressed_ = realRect.ContainsPoint(m.Point().x, m.Point().y);
      return 0;
    case kUiMsgPenUp: {
      const UiPoint p = m.Point();
      // The release must also fall in the line and within 10 pixels of its left edge, the strip
      // where Draw puts the box. Start value lines have no box and ignore it.
      if (pressed_ && j_ == 0 && p.x >= realRect.left && p.x <= realRect.left + 10 &&
          realRect.ContainsPoint(p.x, p.y)) {
        SetSelected(selected_ ? 0 : 1);
        InvalidateScreenRect(realRect);
        RepaintNow();
      }
      pressed_ = false;
      return 0;
    }
    default:
      break;
  }
  return EditorSheetLine::Message(m);
}

// --- SequenceBook ------------------------------------------------------------------------------

SequenceBook::SequenceBook(const UiRect& rect) : UiNotebook(rect, kTextLabels, 2, 8) {
  id = kId;
  SetPageText(0, MsgGetText(795));
  SetPageText(1, MsgGetText(796));
  client_ = EditorSheetBookPage(this, 2);
  page_ = SequenceGetItem0() == 1 ? 1 : 0;
  SelectPage(page_);
  // Page 1 holds the explicit form. On page 0 the low two bits of setup flag 30 choose among 3136
  // to 3139, so a flag of 2 gives 3138.
  form_ = page_ == 1 ? kSeqExplicit : 3136 + (StupGetFlag(30) & 3);
}

UiObject* SequenceBook::FocusTarget() { return EditorSheetFirstField(client_); }

void SequenceBook::Resize(const UiRect& rect) { EditorSheetBookResize(this, client_, rect); }

void SequenceBook::BuildLines() {
  // The lines are collected before any is destroyed, so the deletion does not disturb the walk
  // over the children.
  EditorSheetLine* old[16];
  const int n = EditorSheetLines(client_, old, 16);
  for (int i = 0; i < n; ++i) client_->DestroyChild(old[i], false);
  int top = client_->clientRect.top;
  const int left = client_->clientRect.left, right = client_->realRect.right - kScrollBarRoom;
  auto add = [&](SeqFuncLine* line) {
    client_->Add(line, false);
    // Uses the line's real bottom, not kLineHeight, because Layout may already have made it taller
    // for a high formula.
    top = line->realRect.bottom + 1;
  };
  for (int k = 1; k <= 3; ++k) {
    const char* data = nullptr;
    uint8_t selected = 0;
    std::string text;
    if (SeqVarLookup(k, &data, &selected, form_)) {
      MbString display;
      DetokenTextString(&display, data);  // a stored display text passes through unchanged
      // Falls back to the raw data when the conversion gives nothing, and cuts by characters so a
      // two-byte one is never split.
      text = CutToChars(display.ByteLength() ? display.Text() : data, 500);
    }
    add(new SeqFuncLine(UiRect::Of(left, top, right, top + kLineHeight), form_, k, 0, text.c_str(), selected));
    int js[2];
    for (int i = 0, count = StartLines(form_, js); i < count; ++i)
      add(new SeqFuncLine(UiRect::Of(left, top, right, top + kLineHeight), form_, k, js[i],
                          StartText(form_, k, js[i]).c_str(), 0));
  }
  EditorSheetRestack(client_, nullptr);
  // The field that had the focus was destroyed with its line, so an active window needs a new one.
  // An inactive window must not take the focus from another.
  if (auto* window = dynamic_cast<AppWindow*>(parent); window && window->IsActive())
    if (UiObject* target = FocusTarget())
      if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(target);
}

int SequenceBook::ProgressStep() const {
  // The share of each line in 100: the explicit page has 3 lines, giving 33; forms with one start
  // value have 6, giving 16; those with two have 9, giving 11.
  const int n = form_ == kSeqExplicit ? 3 : (form_ == 3136 || form_ == 3137) ? 6 : 9;
  return 100 / n;
}

int SequenceBook::StoreAll(int report) { return EditorSheetStoreAll(client_, report, ProgressStep(), true); }

int16_t SequenceBook::Message(UiMessage& m) {
  if (m.type == kUiMsgCommand && (m.CommandCode() == 608 || m.CommandCode() == 609)) return 0;
  // The page signal has the shape of a command and CommandOf would return 2550 for it, so it is
  // given a value of its own first.
  const int command = m.type == kPageSignal ? -2 : CommandOf(m);
  switch (command) {
    case 1914:
      // Clears every sequence in the explicit and recursive forms, then returns to page 0. The
      // window has already asked for confirmation and reset the settings.
      for (int k = 1; k <= 3; ++k) {
        SeqResetForm(k, kSeqExplicit, 1);
        SeqResetForm(k, kSeqNextFromZero, 0);
        SeqResetForm(k, kSeqAfterFromZero, 0);
      }
      form_ = kSeqNextFromZero;
      page_ = 0;
      SelectPage(0);
      break;
    case -2:
      page_ = SelectedPage();
      form_ = page_ == 1 ? kSeqExplicit : 3136 + (StupGetFlag(30) & 3);
      break;
    case 3136: case 3137: case 3138: case 3139:
      form_ = command;
      break;
    case 3157:
      // Clears only the form on show; the last argument asks for the start values to be reset too,
      // which applies to the recursive page alone.
      for (int k = 1; k <= 3; ++k) SeqResetForm(k, form_, page_ == 0 ? 1 : 0);
      break;
    case 3121:
      break;
    default:
      return UiNotebook::Message(m);
  }
  // Every case that did not return ends here, as a change of form, page or stored data needs a new
  // set of lines.
  BuildLines();
  if (status & kUiVisible) {
    if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
    Draw();
  }
  return 0;
}

// --- SequenceEditorWindow ----------------------------------------------------------------------

SequenceEditorWindow::SequenceEditorWindow(const UiRect& rect, AppFrame* frame)
    : AppWindow(rect, nullptr, nullptr, frame) {
  type = kNumber;
  McsTestAndClearAppChangeBit(kNumber);
  book_ = new SequenceBook(clientRect);
  Add(book_, false);
  // Must follow Add, because BuildLines looks at the book's parent, and must precede the next
  // line, because there is no field to focus until the lines exist.
  book_->BuildLines();
  SetFocusTarget(book_->FocusTarget());
}

IconDropButton* SeqDisplaySelector(UiRect& rect) {
  auto* selector = new IconDropButton(rect, DisplayChoices(), 5, IconDropButton::kColumnsFixed, kUiCtlEnabled);
  // Item 4 is the index into DisplayChoices, 0 to 4.
  selector->SetSelection(SequenceGetItem4());
  return selector;
}

AppWindow* SequenceEditorWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  return new SequenceEditorWindow(rect, frame);
}

void SequenceEditorWindow::Resize(const UiRect& rect) { EditorSheetResize(this, rect); }

void SequenceEditorWindow::SetActive() {
  AppWindow::SetActive();
  UpdateMenus();
}

UiObject* SequenceEditorWindow::CreateStatusLine() { return new AppStatusBar(0); }

void SequenceEditorWindow::SetupStatusLine(UiObject* statusLine) {
  if (!AppStatusBar::RefreshIfBar(statusLine)) AppWindow::SetupStatusLine(statusLine);
}

void SequenceEditorWindow::RefreshStatusBar() {
  AppStatusBar::RefreshIfBar(StatusLine());
}

ToolBar* SequenceEditorWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  UiRect r = ToolButtonRect();
  displaySelector_ = SeqDisplaySelector(r);
  bar->AddToolButton(displaySelector_, false);
  bar->AddToolButton(EditorTableToolButton(3006), false);
  // Reset first because page 1 gets no form selector; UpdateMenus tests this pointer before using
  // it. Page 1 shows the button for n in its place.
  formSelector_ = nullptr;
  if (book_ && book_->Page() == 1) {
    bar->AddToolButton(EditorTableToolButton(3171), false);
  } else {
    UiRect f = ToolButtonRect();
    formSelector_ = new IconDropButton(f, FormChoices(), 4, IconDropButton::kColumnsFixed, kUiCtlEnabled);
    formSelector_->SetSelection(StupGetFlag(30) & 3);
    bar->AddToolButton(formSelector_, false);
  }
  for (uint16_t command : {3189, 216, 1029}) bar->AddToolButton(EditorTableToolButton(command), false);
  return bar;
}

// The selectors belong to the tool bar, so the pointers are cleared before the bar goes and
// UpdateMenus cannot reach a deleted one.
void SequenceEditorWindow::DropBars() {
  displaySelector_ = nullptr;
  formSelector_ = nullptr;
  AppWindow::DropBars();
}

void SequenceEditorWindow::BuildBars() {
  AppWindow::BuildBars();
  // Fresh menus know nothing of the current page and flags, so their marks are set again.
  UpdateMenus();
}

const UiMenuLongItem* SequenceEditorWindow::MenuItems() const { return EditorMenuTable(kEditorMenus); }

void SequenceEditorWindow::UpdateMenus() {
  const bool explicitPage = book_ && book_->Page() == 1;
  const int flag30 = StupGetFlag(30) & 3;
  for (int c = 3136; c <= 3139; ++c) {
    EnableMenuItem(static_cast<uint16_t>(c), !explicitPage);
    // On the explicit page the four form commands are both disabled and unmarked, whatever flag 30
    // still holds for the recursive page.
    SetMenuItemSelected(static_cast<uint16_t>(c), !explicitPage && c - 3136 == flag30);
  }
  for (int c = 3159; c <= 3161; ++c) EnableMenuItem(static_cast<uint16_t>(c), explicitPage);
  // Values 2 and 3 stand for forms 3138 and 3139, the ones with two start values. Only they enable
  // 3165 to 3167; 3162 to 3164 stay disabled in this editor.
  const bool afterForm = flag30 >= 2;
  for (int c = 3162; c <= 3164; ++c) EnableMenuItem(static_cast<uint16_t>(c), false);
  for (int c = 3165; c <= 3167; ++c) EnableMenuItem(static_cast<uint16_t>(c), !explicitPage && afterForm);
  for (int c = 3168; c <= 3170; ++c) EnableMenuItem(static_cast<uint16_t>(c), !explicitPage);
  SetMenuItemSelected(3192, StupGetFlag(7) == 1);
  SetMenuItemSelected(3193, StupGetFlag(7) != 1);
  const int flag26 = StupGetFlag(26);
  SetMenuItemSelected(3194, flag26 == 1);
  SetMenuItemSelected(3196, flag26 == 2);
  SetMenuItemSelected(3195, flag26 == 0);
  if (formSelector_) formSelector_->SetSelection(flag30);
}

void SequenceEditorWindow::ReplaceBook() {
  // Copied before the old book is destroyed, so the new one takes exactly its place.
  const UiRect rect = book_ ? book_->realRect : clientRect;
  if (book_) DestroyChild(book_, false);
  book_ = new SequenceBook(rect);
  Add(book_, false);
  book_->BuildLines();
  if (IsActive())
    if (UiObject* target = book_->FocusTarget())
      if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(target);
  PostRedraw();
}

int16_t SequenceEditorWindow::Message(UiMessage& m) {
  if (EditorSheetFocusLine(this, book_->FocusTarget(), m)) return 0;
  // Whatever is typed is stored silently, and the result is ignored, so a bad formula neither
  // shows an error nor stops the window from closing.
  if (m.type == kUiMsgQuitRequest || m.type == kUiMsgSaveRequest || m.type == kUiMsgAskLeave) {
    book_->StoreAll(0);
    return AppWindow::Message(m);
  }
  if (m.type == kMsgNotice) {
    if (m.data == 1907 || m.data == 1911) RefreshStatusBar();
    return AppWindow::Message(m);
  }
  // The page setting is saved and the book switched before the bars are rebuilt, because
  // CreateToolBar asks the book for its page.
  if (m.type == kPageSignal) {
    SequenceSetItem0(book_->SelectedPage());
    book_->Message(m);
    if (IsActive()) RebuildBars();
    UpdateMenus();
    return 0;
  }
  const int command = CommandOf(m);
  switch (command) {
    case 16600 / 16:
      break;
    case 1914:
      // Any answer other than 1002 leaves everything unchanged.
      if (SysConfirmClearAll() != 1002) return 0;
      StupSetFlag(30, 0);
      SequenceSetItem4(0);
      SequenceSetItem0(0);
      book_->Message(m);
      UpdateMenus();
      return 0;
    case 3104: case 3105: case 3106: case 3107: case 3108:
      // Commands 3104 to 3108 become 0 to 4, so 3106 stores 2. The case then falls through to open
      // the window.
      SequenceSetItem4(command - 3104);
      [[fallthrough]];
    case 216: case 3006: case 3189:
      // The typed lines are stored first so the next window works from them. If one is refused,
      // its error is shown and the editor stays.
      if (book_->StoreAll(1) == 0) AppOpenWindow(command, 0, 1);
      return 0;
    case 3121:
      if (IsActive()) RebuildBars();
      // A book on the saved page only needs new lines; otherwise a new book is made, which picks
      // up the saved page in its constructor.
      if (book_->Page() == SequenceGetItem0())
        book_->Message(m);
      else
        ReplaceBook();
      return 0;
    case 3122:
      book_->StoreAll(1);
      return 0;
    case 3136: case 3137: case 3138: case 3139:
      // Set before UpdateMenus, which reads the flag to mark the form; the book also returns to
      // this form when its page is selected again.
      StupSetFlag(30, static_cast<uint8_t>(command - 3136));
      book_->Message(m);
      UpdateMenus();
      return 0;
    case 3156:
      if (ShowConfirmBox(MsgGetText(758), MsgGetText(161)) == 1002) {
        UiMessage clear;
        clear.type = Cmd(3157);
        clear.SetCommand(3157);
        clear.target = book_;
        // Queued and not called directly, so the clearing runs after this message has been
        // finished. Both the type and the command are filled in, and the book decodes the type.
        if (MessageQueue* q = UiGetMessageQueue()) q->Push(clear);
      }
      return 0;
    case 3192: case 3193:
      StupSetFlag(7, command == 3192 ? 1 : 0);
      UpdateMenus();
      return 0;
    case 3194: case 3195: case 3196:
      StupSetFlag(26, static_cast<uint8_t>(command == 3194 ? 1 : command == 3195 ? 0 : 2));
      UpdateMenus();
      return 0;
    default:
      if (command >= 3159 && command <= 3182) {
        // Covers the names and signs of both menu tables; from 3172 on the records exist only in
        // kRunMenus.
        SeqInsertMenuText(command >= 3172 ? kRunMenus : kEditorMenus, command);
        return 0;
      }
      break;
  }
  // 16600 is command 1029, sent by the last button of the tool bar. It is passed on as message 47
  // to a math field with the focus, and consumed even if there is none.
  if (m.type == 16600) {
    if (ObjectManager* manager = UiGetObjectManager())
      if (UiObject* focus = manager->GetInputTarget(); focus && focus->type == MathEditControl::kType) {
        UiMessage del;
        del.type = 47;
        del.target = focus;
        focus->Message(del);
      }
    return 0;
  }
  return AppWindow::Message(m);
}

// --- the name insertions -----------------------------------------------------------------------

const EditorMenuRecord* SequenceEditorMenus() { return kEditorMenus; }
const EditorMenuRecord* SequenceRunMenus() { return kRunMenus; }

// Returns 1 if something was handed to the focused field, 0 if no math field has the focus or the
// command has no record.
int SeqInsertMenuText(const EditorMenuRecord* records, int command) {
  ObjectManager* manager = UiGetObjectManager();
  UiObject* focus = manager ? manager->GetInputTarget() : nullptr;
  // This type check is what makes the static_cast below valid.
  if (!focus || focus->type != MathEditControl::kType) return 0;
  auto* field = static_cast<MathEditControl*>(focus);
  if (command == 3182) {
    // The ∑ template, as the soft keyboard's template key hands it to the field: a command
    // (3876) the field inserts, not a character it would try to type.
    constexpr uint16_t kSumTemplate = 3876;
    UiMessage insert;
    insert.type = static_cast<uint16_t>(kSumTemplate * 16 + 136);
    insert.data = kSumTemplate;
    insert.target = field;
    field->Message(insert);
    return 1;
  }
  const EditorMenuRecord* record = EditorMenuFind(records, command);
  if (!record) return 0;
  // A record carries either its own text or a message number to look the text up by.
  std::string text = record->text ? record->text : MsgGetText(record->message);
  // Command 3181 also gets its opening bracket, so typing can go on with the argument.
  if (command == 3181) text += "(";
  field->InsertText(MbString(text.c_str()));
  return 1;
}
