// The expression box: its tokens and their references to other boxes, the
// command text for the algebra engine, the evaluation in the box's number
// format, the snapshots and the stored token list.
#include <new>

#include "apps/geometry/document/geo_figure_store.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_handle.h"
#include "numtext/decimal_backend.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/data_stream.h"

namespace {

// Holds a typed expression as tokens, plain text or "@" references to other boxes, and turns it
// into a result text. SetExpressionText splits and checks the input in the spare one of two token
// lists, so a refused input leaves the old expression in force. CommandPieces replaces references
// by bracketed values or nested expressions, CommandText wraps the whole for the algebra engine,
// and Evaluate runs it and stores the result. References must not form a cycle: Resolve refuses
// them on typing, Load on reading, and the walks are bounded besides.
constexpr int kMsgInvalidSyntax = 345;
constexpr int kMsgInvalidMeasurement = 1668;
// Bounds of a walk over the references between boxes.
constexpr int32_t kReferenceDepth = 64;
// The depth alone would not do: boxes that each refer twice to the next double the work per level,
// about a million visits after 20 of them. This budget is shared by the whole walk.
constexpr int32_t kReferenceSteps = 4096;

bool IsDigit(uint16_t c) { return c >= '0' && c <= '9'; }

MbString Concat(std::initializer_list<MbString> parts) {
  MbString out;
  for (const MbString& p : parts) out.Append(p);
  return out;
}

// Resolve rests on these codes: a figure that passes here and is no expression box is cast to a
// measurement box without a further test.
bool IsBox(const GeoFigure* f) { return f && (f->TypeCode() == 57 || f->TypeCode() == 15); }

}  // namespace

// ---- tokens ----------------------------------------------------------------------------

uint16_t GeoExprToken::Coordinate() const {
  // "@12X" gives 'X' and "@12" gives 0; the length test keeps out a lone "@".
  if (!IsReference() || text.CharCount() < 2) return 0;
  const uint16_t last = text.LastChar();
  return last == 'X' || last == 'Y' ? last : 0;
}

// Drops the "@" and a coordinate letter, so "@12X" gives "12", the form that is compared with
// labels.
MbString GeoExprToken::ReferenceName() const {
  MbString name = text.MidChars(1);
  if (Coordinate() != 0) name = name.LeftChars(name.CharCount() - 1);
  return name;
}

MbString GeoExprReferenceText(const GeoFigure* figure) {
  if (!figure) return MbString();
  return Concat({MbString("@"), figure->GetLabel()});
}

// ---- the box ---------------------------------------------------------------------------

GeoExpressionBox::~GeoExpressionBox() {
  tokens_[0].clear();
  tokens_[1].clear();
  saved_.clear();
  result_ = MbString();
}

// The expression as typed, without its blanks; the references stay names here and are not
// replaced.
MbString GeoExpressionBox::ExpressionText() const {
  MbString out;
  for (const GeoExprToken& t : Tokens()) out.Append(t.text);
  return out;
}

MbString GeoExpressionBox::CommandPieces() const {
  // The budget lives here and is passed by pointer, so all branches of the recursion draw on the
  // same count.
  int32_t steps = kReferenceSteps;
  return CommandPieces(kReferenceDepth, &steps);
}

bool GeoExpressionBox::ReferencesName(const MbString& name) const {
  int32_t steps = kReferenceSteps;
  return ReferencesName(name, kReferenceDepth, &steps);
}

// With a value of 5 in box 1, "2*@1+3" becomes "2*(5)+3". The brackets keep a value whole: for -3,
// "@1^2" must become "(-3)^2" and not "-3^2". A nested expression box enters with its own pieces,
// not its result text, so its caption and number format have no effect.
MbString GeoExpressionBox::CommandPieces(int32_t depth, int32_t* steps) const {
  MbString out;
  for (const GeoExprToken& t : Tokens()) {
    GeoFigure* f = t.Referenced();
    const uint16_t letter = t.Coordinate();
    if (auto* box = dynamic_cast<GeoMeasureBox*>(f)) {
      GeoMeasure* m = box->Measurement();
      // The letter selects a coordinate only for a point: for (2, 3), "@1Y" gives "(3)". After a
      // plain number it is put back as text behind the bracket.
      if (letter != 0 && m && m->IsPointValued()) {
        const GeoPoint p = m->PointValue();
        out.Append(Concat({MbString("("), (letter == 'X' ? p.x : p.y).ToRoundedText(12), MbString(")")}));
      } else {
        out.Append(Concat({MbString("("), box->ValueText12(), MbString(")")}));
        if (letter != 0) out.Append(MbString::FromChar(letter));
      }
    } else if (auto* expr = dynamic_cast<GeoExpressionBox*>(f)) {
      // Too deep or too long a walk is taken for a cycle: the token stands
      // for itself.
      MbString pieces;
      if (depth > 0 && --*steps > 0) pieces = expr->CommandPieces(depth - 1, steps);
      if (pieces.IsEmpty()) {
        out.Append(t.text);
      } else {
        out.Append(Concat({MbString("("), pieces, MbString(")")}));
        if (letter != 0) out.Append(MbString::FromChar(letter));
      }
    } else {
      // Plain text, and also a reference that leads to no figure.
      out.Append(t.text);
    }
  }
  return out;
}

MbString GeoExpressionBox::CommandText() const {
  const MbString pieces = CommandPieces();
  // Stays empty instead of becoming "approx()", because Evaluate takes an empty command as nothing
  // to run.
  if (pieces.IsEmpty()) return pieces;
  return Concat({MbString("approx("), pieces, MbString(")")});
}

// True also means "not known": a walk that runs out of depth or steps counts as a hit, so Resolve
// refuses the reference rather than risk a cycle.
bool GeoExpressionBox::ReferencesName(const MbString& name, int32_t depth, int32_t* steps) const {
  if (GetLabel() == name) return true;
  if (depth <= 0) return true;
  for (const GeoExprToken& t : Tokens()) {
    auto* expr = dynamic_cast<GeoExpressionBox*>(t.Referenced());
    if (!expr) continue;
    if (--*steps <= 0) return true;
    if (expr->ReferencesName(name, depth - 1, steps)) return true;
  }
  return false;
}

// Ties a reference to the first live box with that label. If box 1 holds "@2", typing "@1" into
// box 2 is refused, since the walk from box 1 comes back to the label of box 2.
bool GeoExpressionBox::Resolve(GeoExprToken& token, GeoFigureStore* store, MbString* error) const {
  if (!token.IsReference()) return true;
  const MbString name = token.ReferenceName();
  bool ok = false;
  if (!(name == GetLabel()) && store) {
    GeoFigureListIter it(store->Figures());
    while (GeoFigure* f = it.Next()) {
      if (!IsBox(f) || f->IsDeleted() || !(f->GetLabel() == name)) continue;
      if (auto* expr = dynamic_cast<GeoExpressionBox*>(f)) {
        ok = !expr->ReferencesName(GetLabel());
      } else {
        GeoMeasure* m = static_cast<GeoMeasureBox*>(f)->Measurement();
        // A point cannot stand in an expression as a whole, so it needs X or Y.
        ok = !(m && m->IsPointValued()) || token.Coordinate() != 0;
      }
      if (ok) token.reference = f;
      // The first match decides, even when it was refused.
      break;
    }
  }
  if (!ok && error) *error = Concat({MbString(MsgGetText(kMsgInvalidMeasurement)), MbString(" "), token.text});
  return ok;
}

// Returns -1 when the text is taken and also when it is blank, which changes nothing; any other
// result is the place of an error.
int32_t GeoExpressionBox::SetExpressionText(const MbString& text, GeoFigureStore* store, MbString* error) {
  MbString typed;
  for (int32_t i = 0; i < text.CharCount(); ++i) {
    const uint16_t c = text.CharAt(i);
    if (c != ' ') typed.Append(MbString::FromChar(c));
  }
  if (typed.IsEmpty()) return -1;
  const int32_t old = current_;
  // Switched before the parsing, since CommandText below reads the current list. Every failure has
  // to put the old index back.
  current_ = 1 - current_;
  std::vector<GeoExprToken>& list = tokens_[current_];
  list.clear();
  const int32_t n = typed.CharCount();
  // One turn past the end, with c = 0, closes a final reference so that it gets resolved too.
  // "2@1X+3" is split into "2", "@1X" and "+3".
  for (int32_t i = 0; i <= n; ++i) {
    const uint16_t c = i < n ? typed.CharAt(i) : 0;
    bool begins = list.empty() || c == '@';
    if (!begins && list.back().IsReference()) {
      const GeoExprToken& t = list.back();
      // Only one letter belongs to a reference: in "@1XY" the Y starts a new token.
      const bool letter = (c == 'X' || c == 'Y') && t.Coordinate() == 0;
      begins = !IsDigit(c) && !letter;
    }
    if (begins) {
      if (!list.empty() && !Resolve(list.back(), store, error)) {
        current_ = old;
        return i;
      }
      if (c == 0) break;
      list.push_back(GeoExprToken{});
    }
    if (c != 0) list.back().text.Append(MbString::FromChar(c));
  }
  // Serves the syntax check alone and is dropped; the result text is made later by Evaluate.
  ExprHandle parsed;
  int position = 0;
  const MbString command = CommandText();
  if (parsed.AssignText(command.Text(), 0, &position, 0) != 0) {
    if (error) *error = MbString(MsgGetText(kMsgInvalidSyntax));
    current_ = old;
    return position < 0 ? 0 : position;
  }
  SetChanged(1);
  return -1;
}

// Borrows the set-up flags and the engine's angle unit for the run and puts both back. A failing
// command is no special exit: its message becomes the result.
void GeoExpressionBox::Evaluate() {
  int32_t format = 0, digits = 0;
  GetNumberFormat(&format, &digits, true);
  uint8_t saved[kStupFlagCount] = {};
  StupCopyFlagsOut(saved);
  StupPokeFlag(0, static_cast<uint8_t>(format));
  StupPokeFlag(1, static_cast<uint8_t>(digits));
  MbString result;
  const MbString command = CommandText();
  if (!command.IsEmpty()) {
    const int unit = CasGetAngleUnit();
    CasSetAngleUnit(StupGetEffectiveAngleUnitB());
    int code = 0;
    {
      // The inner block ends the handle's life before the angle unit and the flags are restored.
      const ExprHandle h(command, &code, 1, 0, 0);
      if (code != 0) {
        result = MbString(MsgGetText(SysErrorMessageId(code)));
      } else {
        h.FormatText(&result);
      }
    }
    CasSetAngleUnit(unit);
  }
  const MbString caption = GetText();
  if (!caption.IsEmpty()) result = Concat({caption, result});
  StupCopyFlagsIn(saved);
  // Compared first, so evaluating again with the same outcome does not mark the box changed.
  if (!(result == result_)) {
    result_ = result;
    SetChanged(1);
  }
}

// Looks at direct references only; along a chain of boxes the mark advances one box per call, so
// the referenced box has to be marked first.
void GeoExpressionBox::PropagateDeleteMark() {
  if (HasDeleteMark()) return;
  for (const GeoExprToken& t : Tokens()) {
    const GeoFigure* f = t.Referenced();
    if (f && f->HasDeleteMark()) {
      SetStateBits(kGeoStateDeleteMark, true);
      return;
    }
  }
}

void GeoExpressionBox::Snapshot() {
  saved_ = Tokens();
  GeoTextBox::Snapshot();
}

void GeoExpressionBox::SwapSnapshot() {
  // Only the current list is exchanged; the other one is working space for SetExpressionText.
  std::swap(tokens_[current_], saved_);
  GeoTextBox::SwapSnapshot();
}

void GeoExpressionBox::CopyDefinitionFrom(const GeoTextBox& other) {
  GeoTextBox::CopyDefinitionFrom(other);
  // The copy refers to the same boxes as the original. From another kind of text box there are no
  // tokens to take, and the present ones stay.
  if (const auto* box = dynamic_cast<const GeoExpressionBox*>(&other)) tokens_[current_] = box->Tokens();
}

void GeoExpressionBox::Save(DataStream& stream) {
  GeoTextBox::Save(stream);
  const std::vector<GeoExprToken>& list = Tokens();
  stream.WriteInt32(static_cast<int32_t>(list.size()));
  for (const GeoExprToken& t : list) {
    t.text.Save(stream);
    // A reference without a figure is stored with flag 0 and comes back as a name alone.
    stream.WriteInt32(t.Referenced() ? 1 : 0);
    if (t.Referenced()) stream.WriteObject(t.Referenced());
  }
}

void GeoExpressionBox::Load(DataStream& stream) {
  // Reading a reference can start the loading of another box, which must see that this one is
  // unfinished. The destructor clears the flag on every return, the failing ones included.
  struct Loading {
    explicit Loading(uint8_t* flag) : flag(flag) { *flag = 1; }
    ~Loading() { *flag = 0; }
    uint8_t* flag;
  } loading(&loading_);
  GeoTextBox::Load(stream);
  if (stream.Failed()) return;
  const int32_t count = stream.ReadInt32();
  if (stream.Failed()) return;
  // Each token takes at least its length and its flag.
  if (count < 0 || count > stream.MaxReadable() / 8) {
    stream.SetErrorFlagged(kStreamErrBadLength);
    return;
  }
  // Gathered apart and assigned at the end, so a broken stream leaves the old tokens in place.
  std::vector<GeoExprToken> list;
  for (int32_t i = 0; i < count; ++i) {
    GeoExprToken t;
    t.text.Load(stream);
    const int32_t flag = stream.ReadInt32();
    if (stream.Failed()) return;
    if (flag != 0) {
      StreamObject* object = stream.ReadObject();
      if (stream.Failed()) return;
      auto* f = dynamic_cast<GeoFigure*>(object);
      // A box still reading its tokens refers, through the ones read so
      // far, to this one: the reference would close a cycle.
      const auto* back = dynamic_cast<const GeoExpressionBox*>(f);
      // IsBox fails for null, so this also turns away a stored object that is no figure at all.
      if (!IsBox(f) || (back && back->loading_)) {
        stream.SetErrorFlagged(kStreamErrBadLength);
        return;
      }
      t.reference = f;
    }
    list.push_back(t);
  }
  tokens_[current_] = list;
}
