// The cell record: format word, content, display texts, sharing and stored forms.
#include "apps/spreadsheet/cells/sprd_cell.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "apps/spreadsheet/cells/sprd_compile.h"
#include "apps/spreadsheet/cells/sprd_functions.h"
#include "apps/spreadsheet/cells/sprd_rewrite.h"
#include "apps/spreadsheet/cells/sprd_tree_util.h"
#include "apps/spreadsheet/cells/sprd_value_text.h"
#include "cas/applayer/eval_with_settings.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_handle.h"
#include "cas/core/expr_node.h"
#include "numtext/decimal_value.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "ui/data_stream.h"
#include "ui/ui_font.h"

namespace {

constexpr int kMaxSize = 80;
constexpr int kCompileIgnored = 134;  // a compile answer after "=" that is no error
constexpr int kFinite = 4;

bool IsStringLeaf(const CasHeapTree* tree) { return CasHeapRootOp(tree) == kOpString; }

// The string of an error entry: four bytes 0xF0 + n for the hexadecimal digits of code,
// most significant first, then the text.
CasHeapTree* MakeErrorEntry(int code, const char* text) {
  // Code 2157 is 0x086D and becomes F0 F8 F6 FD. A zero digit is stored as 0xF0 and not as a zero
  // byte, so the C string handed on is not cut short inside the code.
  std::string bytes;
  for (int shift = 12; shift >= 0; shift -= 4) bytes.push_back(static_cast<char>(0xF0 + ((code >> shift) & 0xF)));
  bytes.append(text ? text : "");
  return SprdTextToStringLeaf(bytes.c_str());
}

}  // namespace

// --- SprdCellFormat ---

SprdCellFormat* SprdCellFormat::Clone() const {
  auto* copy = new SprdCellFormat();
  // Zeroing the word first leaves useCount and isCell at 0, because CopyFormat does not touch
  // these two fields; the default word's other fields are overwritten.
  copy->attr = 0;
  copy->CopyFormat(*this);
  return copy;
}

void SprdCellFormat::SetSize(int size) { SetField(0, 8, static_cast<uint32_t>(std::clamp(size, 0, kMaxSize))); }

int SprdCellFormat::EffectiveDigits() const { return NumFormat() == kSprdFormatSetup ? StupGetFlag(1) : Digits(); }

int SprdCellFormat::EffectiveNumFormat() const {
  return NumFormat() == kSprdFormatSetup ? StupGetFlag(0) : NumFormat();
}

void SprdCellFormat::CopyFormat(const SprdCellFormat& other) {
  // Every field but useCount (bits 8-14) and isCell (bit 29).
  constexpr uint32_t kOwn = (0x7Fu << 8) | (1u << 29);
  attr = (attr & kOwn) | (other.attr & ~kOwn);
}

const UiFont* SprdCellFormat::CellFont() const { return UiGetFont(CellFontId()); }

uint32_t SprdCellFormat::FormatBits() const {
  // The stored layout differs from that of attr and must stay the mirror of SetFormatBits, or
  // saved cells read back with other formats. A new format word 0x43110028 has digits 1, numFormat
  // 3 and decimalMode set, which gives 0x1C4.
  return (static_cast<uint32_t>(Digits()) << 8) | (static_cast<uint32_t>(NumFormat()) << 6) |
         (static_cast<uint32_t>(Align()) << 4) | ((Bold() ? 1u : 0u) << 3) | ((DecimalMode() ? 1u : 0u) << 2) |
         ((ExprInput() ? 1u : 0u) << 1) | (ErrorEntry() ? 1u : 0u);
}

void SprdCellFormat::SetFormatBits(uint32_t bits) {
  SetDigits(static_cast<int>((bits >> 8) & 0xF));
  SetNumFormat(static_cast<int>((bits >> 6) & 3));
  SetAlign(static_cast<int>((bits >> 4) & 3));
  SetBold((bits >> 3) & 1);
  SetDecimalMode((bits >> 2) & 1);
  SetExprInput((bits >> 1) & 1);
  SetErrorEntry(bits & 1);
}

void SprdCellFormat::Save(DataStream& stream) const {
  BitWriter& bits = stream.BitOut();
  bits.SetAlignment(4);
  bits.WriteBits(static_cast<uint32_t>(Size()), 8);
  bits.WriteBits(FormatBits(), 12);
  bits.WriteBits(0, 12);
  bits.Align();
}

void SprdCellFormat::Load(DataStream& stream) {
  BitReader& bits = stream.BitIn();
  bits.SetAlignment(4);
  const uint32_t size = bits.ReadBits(8);
  const uint32_t format = bits.ReadBits(12);
  bits.ReadBits(12);
  bits.Align();
  // The fields are read into locals first, so a failed stream leaves the format as it was.
  if (stream.Failed()) return;
  // A stored size past what a row or column may have is read as the largest.
  SetSize(static_cast<int>(size));
  SetFormatBits(format);
}

// --- SprdCell: content ---

int SprdCell::Kind() const {
  // The kind is not stored but derived, and the entry comes first: a formula or constant keeps its
  // kind while text_ holds its display text. Only without an entry does text_ count as typed
  // content.
  if (const CasHeapTree* entry = entry_.Get())
    return (CasHeapFlags(CasHeapRoot(entry)) & kSprdFlagFormula) ? kSprdCellFormula : kSprdCellConstant;
  return text_.IsEmpty() ? kSprdCellEmpty : kSprdCellText;
}

// The error flag survives unless the caller asks otherwise, so whoever replaces an error entry by
// other content has to reset it, as SetFromText does before its own call.
void SprdCell::Clear(bool clearErrorEntry) {
  entry_.Clear();
  value_.Clear();
  text_.Clear();
  if (clearErrorEntry) SetErrorEntry(false);
  SetEvalState(kSprdStateDirty);
}

void SprdCell::SetText(const char* text) {
  Clear();
  text_.Assign(text);
}

void SprdCell::SetFormulaTree(CasHeapTree* tree) {
  Clear();
  if (!tree) return;
  // The formula bit is added after the other flags are computed, on top of what SprdSetCellFlags
  // leaves at the root. Kind relies on this bit alone to tell a formula from a constant.
  SprdSetCellFlags(tree);
  CasHeapSetRootFlags(tree, CasHeapFlags(CasHeapRoot(tree)) | kSprdFlagFormula);
  entry_.AssignTaking(tree);
}

void SprdCell::SetExpressionTree(CasHeapTree* tree) {
  Clear();
  if (!tree) return;
  SprdSetCellFlags(tree);
  CasHeapSetRootFlags(tree, CasHeapFlags(CasHeapRoot(tree)) & ~kSprdFlagFormula);
  entry_.AssignTaking(tree);
}

// Unlike the other setters this does not go through Clear: with code 0 the value is dropped but
// text_ stays as it was, and the caller decides what it shows. SetConstant clears it beforehand,
// and SetFromText assigns it afterwards.
void SprdCell::SetErrorText(int code, const char* text) {
  value_.Clear();
  CasHeapTree* entry = MakeErrorEntry(code, text);
  SprdSetCellFlags(entry);
  CasHeapSetRootFlags(entry, CasHeapFlags(CasHeapRoot(entry)) & ~kSprdFlagFormula);
  entry_.AssignTaking(entry);
  SetErrorEntry(true);
  if (code != 0) {
    value_.AssignTaking(CasMakeErrorTree(code));
    text_.Assign(MsgGetText(kSprdMsgRef));
  }
  SetEvalState(kSprdStateDirty);
}

void SprdCell::SetConstant(CasHeapTree* tree) {
  if (IsStringLeaf(tree)) {
    // The text is copied out because the pointer leads into the tree that the next line frees.
    const std::string text = CasHeapText(tree, CasHeapRoot(tree)) ? CasHeapText(tree, CasHeapRoot(tree)) : "";
    CasFreeTreeWith(tree, CasHeapRelease);
    Clear();
    SetErrorText(0, text.c_str());
    return;
  }
  SetExpressionTree(tree);
}

void SprdCell::SetFromTree(const CasHeapTree* tree) {
  if (!tree) {
    Clear();
    return;
  }
  // The numeric flag is tested before the string case, and whatever is neither becomes a formula.
  // Trees are cloned since the setters take ownership, while this one stays with the caller.
  if (CasHeapFlags(CasHeapRoot(tree)) & kSprdFlagNumeric) {
    SetExpressionTree(CasCloneHeapTree(tree, CasHeapAllocate));
  } else if (IsStringLeaf(tree)) {
    const char* text = CasHeapText(tree, CasHeapRoot(tree));
    SetText(text ? text : "");
  } else {
    SetFormulaTree(CasCloneHeapTree(tree, CasHeapAllocate));
  }
}

int SprdCell::SetFromText(const char* text, int* stop) {
  if (stop) *stop = 0;
  // Clear keeps the error flag by default, so it is dropped here; otherwise a plain constant typed
  // over an error entry would still be treated as one.
  SetErrorEntry(false);
  Clear();
  if (!text || !*text) return 0;
  enum { kText, kFormula, kValue } input;
  ExprHandle holder;
  int position = 0;
  int code = 0;
  if (text[0] == '=') {
    code = SprdCompileFormula(text + 1, &holder, &position);
    // The compiler saw the text without its "=", so its offset is moved by one to count from the
    // start of what was typed: offset 3 there is offset 4 here.
    ++position;
    if (code == kCompileIgnored) code = 0;
    input = kFormula;
  } else {
    code = SprdCompileFormula(text, &holder, &position);
    // Code 15 with a tree still counts as a value and is turned into an error entry below; other
    // codes make the input text.
    input = !holder.IsEmpty() && (code == 0 || code == 15) ? kValue : kText;
  }
  if (stop) *stop = position;
  const CasHeapTree* tree = holder.GetTree();
  int result = 0;
  // With exprInput on, a reference typed without "=" is refused: the text is kept as an error
  // entry and 2157 is also returned to the caller.
  if (input == kValue && ExprInput() && SprdContainsRef(tree)) {
    SetErrorText(kSprdRefInValue, text);
    result = kSprdRefInValue;
  } else if (input == kText) {
    // Here the failure is only recorded in the cell; the function still returns 0. Without
    // exprInput the same input simply remains text.
    if (code != 0 && ExprInput()) {
      SetErrorText(code, text);
    } else if (IsStringLeaf(tree)) {
      const char* s = CasHeapText(tree, CasHeapRoot(tree));
      const std::string own = s ? s : "";
      SetErrorText(0, own.c_str());
      text_.Assign(own.c_str());
    } else {
      text_.Assign(text);
    }
  } else if (input == kFormula) {
    // Code 15 leaves an error entry but returns 0, whereas the other codes are also reported to
    // the caller, who can use *stop to place the cursor.
    if (code == 15) {
      SetErrorText(code, text);
    } else if (code != 0) {
      SetErrorText(code, text);
      result = code;
    } else {
      SetFormulaTree(holder.TakeTree());
    }
  } else {
    const int op = CasHeapRootOp(tree);
    if (code == 15) {
      SetErrorText(code, text);
    } else if (code != 0 && ExprInput()) {
      // Without exprInput only a tree whose root is an integer or decimal becomes a constant, and
      // other input stays text. With exprInput any tree free of references is accepted.
      SetErrorText(code, text);
    } else if (op == kOpInteger || op == kOpDecimal || (ExprInput() && !SprdContainsRef(tree))) {
      SetConstant(holder.TakeTree());
    } else {
      text_.Assign(text);
    }
  }
  SetEvalState(kSprdStateDirty);
  return result;
}

void SprdCell::SetValue(CasHeapTree* tree) {
  // Null and error trees skip the evaluation. A break leaves the cell dirty, since its calculation
  // did not finish and has to run again.
  if (!tree || CasHeapRootOp(tree) == kOpError) {
    value_.AssignTaking(tree);
    if (SprdIsBreak(tree)) SetEvalState(kSprdStateDirty);
  } else {
    SprdSetCellFlags(tree);
    CasHeapSetRootFlags(tree, CasHeapFlags(CasHeapRoot(tree)) & ~(kSprdFlagFormula | kSprdFlagHasRef));
    CasHeapTree* result = nullptr;
    {
      // The hook is in place only inside this block, so it is gone before the value is stored and
      // the display text is built.
      SprdEvalHookScope hook;
      result = CasEvaluateHeapWithSettings(tree, DecimalMode() ? 1 : 0);
    }
    value_.AssignTaking(result);
    if (SprdIsBreak(result)) SetEvalState(kSprdStateDirty);
  }
  // A decimal leaves text_ empty, so DisplayText prints it on request with the format of that
  // moment. Other values keep a stored text, which needs UpdateDisplayText after a format change.
  if (CasHeapRootOp(value_.Get()) == kOpDecimal) {
    text_.Clear();
  } else {
    MbString display;
    BuildDisplayText(&display);
    text_.Assign(display.Text());
  }
}

// --- SprdCell: texts ---

bool SprdCell::DecodeErrorEntry(int* code, const char** text) const {
  const CasHeapTree* entry = entry_.Get();
  if (!IsStringLeaf(entry)) return false;
  const char* s = CasHeapText(entry, CasHeapRoot(entry));
  if (!s) s = "";
  *code = 0;
  *text = s;
  // The outputs already describe a plain string with code 0, so the early returns here and in the
  // loop are valid results. F0 F8 F6 FD decodes to 0x086D, that is 2157, with the text starting at
  // the fifth byte.
  if (std::strlen(s) < 4) return true;
  int value = 0;
  for (int i = 0; i < 4; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0xF0) return true;  // no code bytes: plain text
    value = (value << 4) | (b - 0xF0);
  }
  *code = value;
  *text = s + 4;
  return true;
}

CasHeapTree* SprdCell::EntryTree() const {
  if (!entry_.Get()) return nullptr;
  int code = 0;
  const char* text = nullptr;
  if (ErrorEntry() && DecodeErrorEntry(&code, &text))
    return code != 0 ? CasMakeErrorTree(code) : SprdTextToStringLeaf(text);
  return entry_.CopyOut();
}

namespace {

// A tree printed for editing; the tree is freed.
void PrintForEdit(CasHeapTree* tree, MbString* out) {
  SprdFormatEntryText(tree, out);
  if (tree) CasFreeTreeWith(tree, CasHeapRelease);
}

}  // namespace

void SprdCell::EditText(MbString* out) const {
  *out = MbString();
  const int approx = DecimalMode() ? 1 : 0;
  // An entry with a code gives back the typed text unchanged, so that it can be corrected. With
  // code 0 the string leaf from EntryTree goes through the entry printer like a constant.
  if (entry_.Get() && ErrorEntry() && Kind() != kSprdCellFormula) {
    int code = 0;
    const char* text = nullptr;
    if (DecodeErrorEntry(&code, &text) && code != 0) {
      *out = MbString(text);
      return;
    }
    PrintForEdit(EntryTree(), out);
    return;
  }
  const int kind = Kind();
  if (kind == kSprdCellFormula) {
    MbString formula;
    // The tree was compiled from the text after "=", so the sign is put back here; without it
    // SetFromText would not read the text as a formula again.
    PrintForEdit(SprdFormulaToText(entry_.Get()), &formula);
    *out = MbString("=");
    out->Append(formula);
    return;
  }
  if (kind == kSprdCellConstant) {
    PrintForEdit(entry_.CopyOut(), out);
    return;
  }
  if (HasValidValue()) {
    SprdFormatCellText(value_.Get(), out, approx);
    return;
  }
  *out = MbString(text_.Text());
}

void SprdCell::BuildDisplayText(MbString* out) const {
  *out = MbString();
  const CasHeapTree* value = value_.Get();
  if (!value) return;
  // A bad reference and a circular one show the reference message; other error codes share the
  // general one.
  if (const int code = IsCellError(value)) {
    *out = MbString(MsgGetText(code == kSprdBadRef || code == kSprdCircular ? kSprdMsgRef : kSprdMsgErr));
    return;
  }
  if (IsStringLeaf(value)) {
    const char* s = CasHeapText(value, CasHeapRoot(value));
    *out = MbString(s ? s : "");
    return;
  }
  int code = 0;
  {
    // The cell's number format applies only while this scope lives, so the print call has to stay
    // inside the block.
    SprdNumberFormatScope format(EffectiveNumFormat(), EffectiveDigits());
    code = SprdFormatResult(value, out, DecimalMode() ? 1 : 0);
  }
  if (code != 0) *out = MbString(MsgGetText(kSprdMsgErr));
}

void SprdCell::UpdateDisplayText() {
  const CasHeapTree* value = value_.Get();
  // Follows the same rule for decimals as SetValue. A cell without a value loses text_ as well,
  // which for a text cell is its whole content.
  if (!value || CasHeapRootOp(value) == kOpDecimal) {
    text_.Clear();
    return;
  }
  MbString display;
  BuildDisplayText(&display);
  text_.Assign(display.Text());
}

bool SprdCell::HasContent() const { return !text_.IsEmpty() || value_.Get() != nullptr; }

// True for any value but a string, errors included. HasValidValue also rules out errors, and
// HasNumberValue asks for the numeric flag and a finite number.
bool SprdCell::IsNumeric() const { return value_.Get() && !IsStringLeaf(value_.Get()); }

bool SprdCell::HasValidValue() const { return IsNumeric() && IsCellError(value_.Get()) == 0; }

void SprdCell::DisplayText(MbString* out) const {
  if (!text_.IsEmpty()) {
    *out = MbString(text_.Text());
    return;
  }
  if (value_.Get()) {
    BuildDisplayText(out);
    return;
  }
  *out = MbString();
}

void SprdCell::ValueText(MbString* out) const {
  if (IsNumeric()) {
    // Prints without SprdNumberFormatScope, so the cell's own number format is not applied as it
    // is in BuildDisplayText.
    SprdFormatResult(value_.Get(), out, DecimalMode() ? 1 : 0);
    return;
  }
  *out = MbString(text_.Text());
}

DecimalNumber SprdCell::ValueAsNumber() const {
  // The 0 for an empty or string value looks like a real zero; HasNumberValue tells the two apart.
  if (!IsNumeric()) return DecimalNumber(0);
  const ExprHandle value(value_.Get());
  return value.GetNumber();
}

bool SprdCell::HasNumberValue() const {
  if (!IsNumeric() || !(CasHeapFlags(CasHeapRoot(value_.Get())) & kSprdFlagNumeric)) return false;
  return DecClassifyQuick(ValueAsNumber()) == kFinite;
}

void SprdCell::Reenter() {
  // Formulas do not depend on exprInput and are left alone, as is a cell whose calculation was
  // broken off.
  if (!HasContent() || Kind() == kSprdCellFormula || SprdIsBreak(value_.Get())) return;
  MbString text;
  // The text goes into a buffer of its own because SetFromText clears the cell before compiling.
  EditText(&text);
  SetFromText(text.Text());
}

int SprdCell::TextWidth() const {
  MbString text;
  DisplayText(&text);
  return UiMeasureText(text.Text(), CellFont(), -1) + 4;
}

int SprdCell::MinWidth() const { return HasContent() ? UiMeasureText("A", CellFont(), -1) + 1 : 0; }

// --- SprdCell: copies and stored form ---

SprdCellFormat* SprdCell::Clone() const {
  auto* copy = new SprdCell();
  copy->CopyFormat(*this);
  copy->entry_ = entry_;
  copy->value_ = value_;
  copy->text_ = text_;
  copy->SetExprInput(ExprInput());
  copy->SetErrorEntry(ErrorEntry());
  // The copy takes the value and text along but starts dirty, so it is recalculated at its new
  // place. Its count is 0 until a handle takes it.
  copy->SetEvalState(kSprdStateDirty);
  copy->SetUseCount(0);
  return copy;
}

void SprdCell::Save(DataStream& stream) const {
  BitWriter& bits = stream.BitOut();
  bits.SetAlignment(2);
  bits.WriteBits(FormatBits(), 12);
  bits.WriteBits(0, 4);
  bits.Align();
  const int kind = Kind();
  stream.WriteByte(static_cast<uint8_t>(kind));
  // Only typed text is written; the display text of a formula or constant is left out and comes
  // back with the next calculation.
  if (kind == kSprdCellText) text_.Save(stream);
  if (kind == kSprdCellFormula || kind == kSprdCellConstant) entry_.Save(stream);
}

void SprdCell::Load(DataStream& stream) {
  Clear();
  BitReader& bits = stream.BitIn();
  bits.SetAlignment(2);
  const uint32_t format = bits.ReadBits(12);
  bits.ReadBits(4);
  bits.Align();
  const uint8_t kind = stream.ReadByte();
  if (stream.Failed()) return;
  // The format is applied before the content, because the branches below read or reset the error
  // flag that it carries.
  SetFormatBits(format);
  if (kind > kSprdCellConstant) {
    stream.SetError(kSprdBadKind);
    SetErrorEntry(false);
    return;
  }
  if (kind == kSprdCellText) {
    text_.Load(stream);
  } else if (kind == kSprdCellFormula || kind == kSprdCellConstant) {
    SprdTreeHolder tree;
    tree.Load(stream);
    if (!stream.Failed() && !tree.IsEmpty()) {
      if (kind == kSprdCellFormula) {
        // Names that are references (a formula from another origin) become reference leaves.
        CasHeapTree* resolved =
            CasApplyGuarded(tree.Take(), nullptr, [](ExprNode* t, void*) { return SprdResolveRefs(t); });
        // An error entry is never a formula.
        SetFormulaTree(resolved);
        SetErrorEntry(false);
      } else {
        // The flag decides whether EntryTree and EditText decode the string as an error entry, so
        // the stored setting is carried across the change of content.
        const bool keepError = ErrorEntry();
        SetExpressionTree(tree.Take());
        SetErrorEntry(keepError);
      }
    }
  }
  // An entry that could not be written back (a tree without a stored form, as damaged
  // data can make) is bad data: the cell would break every later save of its sheet.
  if (!stream.Failed() && entry_.StoredFormCode() != 0) stream.SetError(kSprdBadKind);
  // Whatever was read before the failure is dropped, so a damaged record leaves an empty cell and
  // not half of one.
  if (stream.Failed()) {
    Clear();
    SetErrorEntry(false);
  }
  SetEvalState(kSprdStateDirty);
}

// --- SprdCellHandle ---

void SprdCellHandle::Assign(SprdCellFormat* object) {
  // Assigning the object already held changes nothing, so one handle is counted once.
  if (object == object_) return;
  SprdCellFormat* held = object;
  if (held) {
    if (held->UseCount() >= 0x7F) {
      // The 7-bit count is full: counting one more holder would wrap it and free the
      // object under its other holders. This holder gets a copy of its own instead.
      held = held->Clone();
    }
    held->SetUseCount(held->UseCount() + 1);
  }
  Release();
  object_ = held;
}

void SprdCellHandle::Release() {
  if (!object_) return;
  // A count of 0 or 1 means that no other handle holds the object, so it is deleted here.
  if (object_->UseCount() < 2) {
    delete object_;
  } else {
    object_->SetUseCount(object_->UseCount() - 1);
  }
  object_ = nullptr;
}

SprdCell* SprdCellHandle::AsCell() const {
  // The cast relies on the isCell bit matching the object's class. That is why CopyFormat leaves
  // the bit alone when a row's or column's format is copied to a cell.
  return object_ && object_->IsCell() ? static_cast<SprdCell*>(object_) : nullptr;
}

void SprdCellHandle::MakeUnique() {
  if (!object_ || object_->UseCount() < 2) return;
  // The count was at least 2, so the old object keeps a holder and stays alive while it is cloned.
  // Pointers taken from Get before this call still lead to the shared object and must be fetched
  // again before a change.
  object_->SetUseCount(object_->UseCount() - 1);
  object_ = object_->Clone();
  object_->SetUseCount(1);
}
