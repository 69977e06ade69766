// The wizard's result pages.
#include "apps/stat/app/wizard/stat_wizard_result.h"

#include <cstring>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_window.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_norm_arith.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_result_page.h"
#include "apps/stat/app/wizard/dist_graph.h"
#include "apps/stat/app/wizard/stat_wizard_rows.h"
#include "cas/core/app_store.h"
#include "cas/core/cas_memory.h"
#include "cas/core/expr_handle.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "program/prg_stat_table.h"
#include "storage/messages.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"

namespace {

// Turns the raw result blocks of a finished calculation into rows of labels and values, and keeps
// the same texts for pasting. The constructor walks the command's output descriptors in display
// order; FormatOutput decodes an output and BuildRow makes its control and advances the shared
// rowPosition_. Some commands need a second step, Finish, which looks rows up by label and fills
// in what the block does not hold; StatWizCreateResultPage picks the class and calls it after
// construction. Later, a choice made in one row sets selected_, moves the other choice rows along
// and redraws an open graph.
constexpr int kControlLeft = 77;
constexpr int kValueWidth = 68;
// Nine significant digits with a sign and a point.
constexpr int kValueChars = 11;

UiRect Rect(int l, int t, int r, int b) {
  return UiRect::Of(static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                    static_cast<int16_t>(b));
}

// Codes 0 to 3 have a sign; a code outside them gives an empty string, so a label built with it
// just lacks its sign.
const char* RelationSign(int relation) {
  switch (relation) {
    case 0: return "=";
    case 1: return "\xEE\x11";
    case 2: return ">";
    case 3: return "<";
    default: return "";
  }
}

// Bytes an output occupies in the result block, by descriptor kind. Kind 2 is a 4-byte relation
// followed by a 12-byte number, hence 16. Kinds without stored data give 0. FormatOutput sums
// these sizes, so a wrong size here would shift the outputs after it.
int OutputSize(int kind) {
  switch (kind) {
    case 1: return 12;
    case 2: return 16;
    case 0:
    case 3:
    case 4:
    case 5: return 4;
    default: return 0;
  }
}

// The last character of a name turned from the first into the second (1 to 2, subscript one
// to subscript two).
std::string SecondName(const std::string& name) {
  std::string out = name;
  const size_t n = out.size();
  // A two-byte character has to be recognised by both of its bytes, so the lead byte is checked
  // before the last one is replaced. A name with neither ending comes back unchanged.
  if (n >= 2 && static_cast<unsigned char>(out[n - 2]) == 0xEC && static_cast<unsigned char>(out[n - 1]) == 0xF1) {
    out[n - 1] = static_cast<char>(0xF2);
  } else if (n >= 1 && out[n - 1] == '1') {
    out[n - 1] = '2';
  }
  return out;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The approximation of a result the command left in "system": the engine does not reach that
// folder by name, so the variable's text is read and approximated.
std::string Approximation(const char* name, int* code) {
  const char* stored = CasApiVarToText("system", name);
  if (!stored) {
    *code = kStatErrorInvalidReference;
    return "";
  }
  // The text is copied into a string first, because the buffer received from the engine is freed
  // on the next line.
  const std::string text = std::string("approx(") + stored + ")";
  CasFree(const_cast<char*>(stored));
  ExprHandle handle(MbString(text.c_str()), code, 1, 0, 1);
  // On failure the caller gets an empty string, with the reason left in *code.
  if (*code) return "";
  return handle.ToText().Text();
}

// Outputs that keep a single text however many calculations ran: bare labels, separators and the
// *xInv row, which is filled in after construction.
bool IsSingleForAll(const StatArgDescriptor& d) {
  return d.kind == 3 || d.kind == 6 || d.kind == 7 || (d.labelText && std::strcmp(d.labelText, "*xInv") == 0);
}

}  // namespace

StatWizardResultPage::StatWizardResultPage(const UiRect& rect, int command, int inputMode,
                                           const std::vector<StatCalcParams>& records, int calculations, int group3,
                                           const std::string& commandText, int choiceIndex,
                                           StatWizardInputPage* inputPage)
    : StatWizardPage(rect), command_(command), inputMode_(inputMode), group3_(group3), choiceIndex_(choiceIndex),
      calculations_(calculations < 1 ? 1 : calculations), commandText_(commandText), input_(inputPage),
      entry_(StatWizCommand(command)) {
  if (!entry_ || records.empty()) return;
  // Rows read records[c] for c below calculations_, so the count may not exceed the records
  // present.
  if (calculations_ > static_cast<int>(records.size())) calculations_ = static_cast<int>(records.size());
  const int count = entry_->outputCount < kMaxRows ? entry_->outputCount : kMaxRows;
  // Display order of the analysis of variance outputs, as descriptor indexes: the second row drawn
  // here is descriptor 4. Only the drawing and pasting order changes; rows_, texts_ and labels_
  // stay indexed by descriptor, and the block is still read in descriptor order.
  static constexpr int kOneWay[] = {0, 4, 2, 6, 7, 1, 5, 3};
  static constexpr int kTwoWay[] = {0, 8, 4, 12, 15, 1, 9, 5, 13, 16, 2, 10, 6, 14, 17, 3, 11, 7};
  if (command == kStatCmdOneWayAnova)
    order_.assign(std::begin(kOneWay), std::end(kOneWay));
  else if (command == kStatCmdTwoWayAnova)
    order_.assign(std::begin(kTwoWay), std::end(kTwoWay));
  else
    for (int k = 0; k < count; ++k) order_.push_back(k);
  const bool multi = calculations_ > 1;
  for (int k : order_) {
    // The fixed order tables may name more outputs than the command's entry has or the page can
    // hold.
    if (k >= count) continue;
    const StatArgDescriptor& d = entry_->outputs[k];
    // Group 1 outputs are dropped for variable input, group 2 for list input, and group 3 unless
    // the caller asked for it. A dropped output leaves its rows_ entry without a row, which is why
    // later loops test for null.
    if (d.group == 1 && inputMode_ == kStatInputVariable) continue;
    if (d.group == 2 && inputMode_ == kStatInputList) continue;
    if (d.group == 3 && !group3_) continue;
    std::vector<std::string> values;
    std::string label;
    const int n = multi && !IsSingleForAll(d) ? calculations_ : 1;
    for (int c = 0; c < n; ++c) {
      std::string l;
      values.push_back(FormatOutput(k, records[static_cast<size_t>(c)], &l));
      if (c == 0) label = l;
    }
    if (d.group == 6 && n > 1) {
      bool same = true;
      for (const std::string& v : values) same = same && v == values.front();
      if (same) values.resize(1);
    }
    // With several calculations the values become entries of a choice list. For kind 2 each entry
    // carries the label with its relation sign in front of the number; kinds 4 and 5 have no
    // number, so the label itself is the entry.
    if (n > 1 && (d.kind == 2 || d.kind == 4 || d.kind == 5)) {
      for (std::string& v : values) v = d.kind == 2 ? label + v : label;
    }
    // Stored before BuildRow runs, because BuildRow replaces the texts of a group 6 row with the
    // input page's argument.
    texts_[k] = values;
    labels_[k] = label;
    if (d.kind == 3 || d.kind == 4 || d.kind == 6) {
      // A label-only row pastes its label with the row before it.
      texts_[k].assign(1, label);
    }
    rows_[k] = BuildRow(k, values, label);
    // Group 4 rows are built and take up their space, but start detached; ShowRow can attach them
    // later.
    shown_[k] = d.group != 4;
    if (k > highest_) highest_ = k;
  }
  // A one-pixel control at the end position marks the bottom of the content for scrolling,
  // including space reserved for hidden rows. It must not take the focus, as no row belongs to it.
  auto* low = new UiTextButton(Rect(clientRect.left, rowPosition_, clientRect.left + 1, rowPosition_ + 1), "", 0,
                               0x6041);
  low->RemoveStatus(kUiCanFocus);
  AddToEnd(low, false);
  SetScrollMode(kUiScrollVerticalAuto);
  CheckScrollBars();
}

// The page owns its row objects, including those detached at the moment, so they are deleted
// through rows_ and not through the window's children.
StatWizardResultPage::~StatWizardResultPage() {
  for (StatWizardRow*& row : rows_) {
    delete row;
    row = nullptr;
  }
}

// Finds output k by adding the sizes of the outputs before it to the entry's resultOffset; group 5
// outputs are skipped because they take no space. With preceding kinds 2 and 1, the third output
// starts at resultOffset + 16 + 12. Returns the value's text and sets *label, which for some kinds
// includes the relation sign.
std::string StatWizardResultPage::FormatOutput(int k, const StatCalcParams& r, std::string* label) const {
  const StatArgDescriptor& d = entry_->outputs[k];
  std::string name = StatWizArgLabel(d);
  int offset = entry_->resultOffset;
  for (int j = 0; j < k; ++j)
    if (entry_->outputs[j].group != 5) offset += OutputSize(entry_->outputs[j].kind);
  // Copied bytewise, since an offset in the block need not be aligned. A position that would run
  // past the block reads as 0.
  auto readInt = [&](int at) {
    int32_t v = 0;
    if (at >= 0 && at + 4 <= kStatParamsBlockSize) std::memcpy(&v, r.block + at, 4);
    return v;
  };
  auto readNumber = [&](int at) {
    DecimalNumber x{};
    if (at >= 0 && at + 12 <= kStatParamsBlockSize) std::memcpy(&x, r.block + at, 12);
    return x;
  };
  *label = name;
  // The label is already set here, so the caller can still draw the row although the block
  // supplies no value.
  if (d.group == 5) return "";
  if (d.group == 6) return "";  // the input page's argument (BuildRow)
  char text[kNumTextDigitsSize] = {};
  switch (d.kind) {
    case 0: {
      // The integer is a character code. Above 0xFF it becomes two bytes, high byte first;
      // otherwise it becomes one.
      const int32_t ch = readInt(offset);
      return ch > 0xFF ? std::string{static_cast<char>(ch >> 8), static_cast<char>(ch & 0xFF)}
                       : std::string(1, static_cast<char>(ch));
    }
    case 2: {
      *label = name + RelationSign(readInt(offset));
      // The relation takes the first 4 bytes, so the number starts 4 bytes further on.
      const DecimalNumber x = readNumber(offset + 4);
      BcdToTextStandard(&x, text);
      return text;
    }
    // The label states a hypothesis about two samples: a name ending in 1 with relation 2 reads as
    // name1>name2.
    case 3: *label = name + RelationSign(readInt(offset)) + SecondName(name); return "";
    // The name is a pattern: each %s in it is replaced by the relation sign. It is expanded by
    // hand, so another percent sign passes through as it is.
    case 4: {
      const std::string sign = RelationSign(readInt(offset));
      std::string out;
      for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 1 < name.size() && name[i + 1] == 's') {
          out += sign;
          ++i;
        } else {
          out += name[i];
        }
      }
      *label = out;
      return "";
    }
    case 5:
    case 6:
    case 7: return "";
    default: {
      DecimalNumber x = readNumber(offset);
      // Rounded, not cut, to the nine digits the field shows.
      if (BcdClassify(&x) == kDecimalFinite) BcdRoundSignificant(&x, 9 + 1);
      StatResultPage::FormatValue(x, text, kValueChars);
      return text;
    }
  }
}

// Makes the control that suits the output and moves rowPosition_ down by its height plus gap, so
// calls must come in display order. Several values give a choice list whatever the kind; otherwise
// the kind decides between a bare label, a math field and a plain entry.
StatWizardRow* StatWizardResultPage::BuildRow(int k, const std::vector<std::string>& values,
                                              const std::string& label) {
  const StatArgDescriptor& d = entry_->outputs[k];
  const int L = clientRect.left;
  const int y = rowPosition_;
  // Control ids start at 1, so row k signals as k + 1 and Message subtracts the 1 again.
  const auto id = static_cast<uint16_t>(k + 1);
  StatWizardRow* row = nullptr;
  std::vector<std::string> shownValues = values;
  // A group 6 output repeats an argument the user typed, so its text is fetched from the input
  // page. texts_ is updated too, so that pasting gives what the row shows.
  if (d.group == 6 && input_) {
    shownValues.clear();
    const int n = values.size() > 1 ? calculations_ : 1;
    for (int c = 0; c < n; ++c) shownValues.push_back(input_->ArgValueText(StatWizArgLabel(d), c));
    bool same = true;
    for (const std::string& v : shownValues) same = same && v == shownValues.front();
    if (same) shownValues.resize(1);
    texts_[k] = shownValues;
  }
  if (shownValues.size() > 1) {
    std::vector<const char*> items;
    for (const std::string& v : shownValues) items.push_back(v.c_str());
    row = new StatChoiceRow(Rect(L + kControlLeft, y, L + 144, y + 55), id, label.c_str(), items.data(),
                            static_cast<int>(items.size()));
    row->SelectFirst();
    rowPosition_ += 13;
  } else if (d.kind == 3 || d.kind == 4 || d.kind == 6 || d.kind == 7) {
    row = new StatWizardRow();
    const int top = d.kind == 7 ? y - 2 : y;
    row->CreateLabel(L, top, label.c_str(), id, false);
    // The separator's label box ends where the next row's begins: the two share that row only.
    rowPosition_ += d.kind == 7 ? 11 - 2 : 11 + 3;
  } else if (d.kind == 5) {
    row = new StatMathRow(Rect(L + 3, y, L + 3 + kValueWidth, y + 40), label.c_str(), "", id);
    rowPosition_ += 40 + 3;
  } else {
    row = new StatEntryRow(L + kControlLeft, y, kValueWidth, label.c_str(),
                           shownValues.empty() ? "" : shownValues.front().c_str(), id, false, true, L);
    rowPosition_ += 11 + 3;
  }
  // A row that is not attached still exists and is owned by rows_.
  if (d.group != 4) row->AttachTo(this);
  return row;
}

bool StatWizardResultPage::RowShown(int k) const { return k >= 0 && k < kMaxRows && rows_[k] && shown_[k]; }

// Unlike RowShown and ValueText this does not check k, which must lie between 0 and kMaxRows - 1.
std::string StatWizardResultPage::RowLabel(int k) const { return rows_[k] ? rows_[k]->LabelText() : ""; }

// A row with one text answers with it for whichever calculation is asked: with a single entry,
// calculation 3 falls back to entry 0. An unknown or empty row gives an empty string.
std::string StatWizardResultPage::ValueText(int k, int calculation) const {
  if (k < 0 || k >= kMaxRows || texts_[k].empty()) return "";
  const auto& t = texts_[k];
  return t[calculation >= 0 && calculation < static_cast<int>(t.size()) ? static_cast<size_t>(calculation) : 0];
}

// Compares the whole label as displayed and returns the lowest matching descriptor index, or -1.
int StatWizardResultPage::RowWithLabel(const char* label) const {
  for (int k = 0; k < kMaxRows; ++k)
    if (rows_[k] && rows_[k]->LabelText() == label) return k;
  return -1;
}

void StatWizardResultPage::ShowRow(int k, bool on) {
  StatWizardRow* row = Row(k);
  // Callers pass -1 for a row they did not find, so the row is tested before shown_[k] is indexed.
  // Leaving when the state already matches avoids attaching a row twice.
  if (!row || shown_[k] == on) return;
  if (on)
    row->AttachTo(this);
  else
    row->DetachFrom(this);
  shown_[k] = on;
}

void StatWizardResultPage::OpenGraph() {
  const DistGraphPair pair = StatGraphTableEntry(command_);
  // Commands without a distribution graph have no family in the table, and the call then does
  // nothing.
  if (pair.family == kDistNone) return;
  const WizardGraphSource source(input_, this);
  std::unique_ptr<DistGraphCommand> graph = CreateDistGraphCommand(pair.family, pair.variant, &source);
  if (!graph) return;
  graph->calculationId = selected_;
  // The graph takes the pane beside the wizard. The window it pushes out there (the list
  // editor, the user's place in it) waits as the graph's owner and takes the pane back when the
  // graph closes, as the main window would: released, it would be gone.
  AppFrame* frame = CurrentAppFrame();
  AppWindow* asking = frame ? frame->Active() : nullptr;
  WindowRef beside(asking ? frame->OtherPane(asking) : nullptr);
  // Noted before the run, because afterwards the window may no longer be in its pane and its side
  // could not be told.
  const bool lower = beside && beside.Get() == frame->Lower();
  graph->Run();
  // There is nothing to hand the pane back to if no window was beside the wizard, if it was
  // already the graph, or if it is the main window.
  if (!beside || beside->type == GraphWindow::kNumber || beside.Get() == frame->BaseWindow()) return;
  AppWindow* shown = lower ? frame->Lower() : frame->Upper();
  // Ownership is set only if the pane now shows a graph without an owner and the earlier window is
  // in neither pane, meaning it really was pushed out.
  if (shown && shown != beside.Get() && shown->type == GraphWindow::kNumber && !shown->Owner() &&
      beside.Get() != frame->Upper() && beside.Get() != frame->Lower())
    shown->SetOwner(beside.Get());
}

// Keeps the choice rows in step, so that the values on the page belong to one calculation. Rows
// without a choice list have nothing to move. selected_ is set first, so CalculationChanged
// already sees the new index.
void StatWizardResultPage::SelectCalculation(int c) {
  selected_ = c;
  for (int k = 0; k < kMaxRows; ++k) {
    if (!rows_[k] || !rows_[k]->Choice()) continue;
    const int kind = entry_->outputs[k].kind;
    if (kind == 3 || kind == 6 || kind == 7) continue;
    rows_[k]->Select(c);
  }
  CalculationChanged();
  PostRedraw();
}

int16_t StatWizardResultPage::Message(UiMessage& message) {
  if (message.type >= kUiMsgSignalBase) {
    // A signal packs the control id and signal number into the message type. An offset of 61 from
    // the base gives id 61 / 16 = 3 and signal 61 % 16 = 13, which addresses rows_[2].
    const int id = (message.type - kUiMsgSignalBase) / 16;
    const int signal = (message.type - kUiMsgSignalBase) % 16;
    if (signal == 13 && id >= 1 && id <= kMaxRows && rows_[id - 1]) {
      const int c = rows_[id - 1]->GetIndex();
      if (c >= 0) SelectCalculation(c);
      AppFrame* frame = CurrentAppFrame();
      // The graph follows the selection only when a graph window already exists; changing the
      // choice does not open one.
      if (frame && frame->FindWindowByNumber(GraphWindow::kNumber)) OpenGraph();
      return 0;
    }
  }
  // The focused row follows the control that takes the focus: message 50 names it before the
  // manager records it; when nothing had the focus before, only the gain climbs up to the page.
  if (message.type == kUiMsgFocusMovesHere || message.type == kUiMsgFocusGained) {
    const int16_t result = UiWindow::Message(message);
    UiObject* focus = message.type == kUiMsgFocusMovesHere && message.target
                          ? message.target
                          : UiGetObjectManager()->CurrentInputTarget();
    for (int k = 0; k < kMaxRows; ++k) {
      UiObject* c = rows_[k] ? rows_[k]->Control() : nullptr;
      // The focus may sit on a control nested inside the row's own control, so containment counts
      // as well. If no row matches, focusedRow_ keeps its value.
      if (c && focus && (c == focus || c->Contains(focus))) focusedRow_ = k;
    }
    if (focusedRow_ > highest_) focusedRow_ = 0;
    NotifyHelpChanged();
    return result;
  }
  return UiWindow::Message(message);
}

// focusedRow_ is a descriptor index and not a position on the screen, so it indexes the outputs
// directly even where the display order differs.
std::string StatWizardResultPage::HelpText() const {
  if (!entry_ || focusedRow_ < 0 || focusedRow_ >= entry_->outputCount) return "";
  const char* text = MsgGetText(entry_->outputs[focusedRow_].helpMessage);
  return text ? text : "";
}

// Goes to the row that last had the focus, which is descriptor 0 until another has been focused.
void StatWizardResultPage::FocusFirst() {
  if (StatWizardRow* row = Row(focusedRow_)) row->FocusControl();
}

// Lists the labels of the visible rows in display order, quoted and separated by commas. The limit
// end applies to the descriptor index: with the one-way order and end 4, rows 0, 2, 1, 3 are
// listed.
std::string StatWizardResultPage::QuotedLabels(int end) const {
  std::string out;
  int shown = 0;
  for (int k : order_) {
    if (k >= end) continue;
    if (!RowShown(k)) continue;
    if (shown++) out += ",";
    out += Quoted(labels_[k]);
  }
  return out;
}

// Uses the same order and the same filter as QuotedLabels, so the nth value belongs to the nth
// label. The two loops must change together.
std::string StatWizardResultPage::QuotedValues(int c, int end) const {
  std::string out;
  int shown = 0;
  for (int k : order_) {
    if (k >= end) continue;
    if (!RowShown(k)) continue;
    if (shown++) out += ",";
    out += Quoted(ValueText(k, c));
  }
  return out;
}

// ---------------------------------------------------------------------------
// The special pages

void StatWizardChiTestResultPage::Finish() {
  // The command leaves its matrices in "system".
  const char* names[] = {"Observed", "Expected"};
  std::string* texts[] = {&observed_, &expected_};
  const int labels[] = {2068, 2069};
  // The second matrix is placed 3 pixels below the first one's real bottom, since setting the text
  // can change the height from the one BuildRow assumed. The loop therefore has to handle the
  // upper matrix first.
  int previousBottom = -1;
  for (int i = 0; i < 2; ++i) {
    int code = 0;
    *texts[i] = Approximation(names[i], &code);
    const int k = RowWithLabel(MsgGetText(labels[i]));
    if (k < 0) continue;
    rows_[k]->SetText(texts[i]->c_str());
    // The stored text is replaced along with the control's, so that ValueText returns the matrix.
    texts_[k].assign(1, *texts[i]);
    if (previousBottom >= 0) rows_[k]->MoveToY(previousBottom + 3);
    previousBottom = rows_[k]->ControlRect().bottom;
  }
}

// Needs the rows to exist already, because it finds its row by label. If the variable cannot be
// read, the row is set to an empty text.
void StatWizardChiGofResultPage::Finish() {
  int code = 0;
  contrib_ = Approximation("Contrib", &code);
  const int k = RowWithLabel("Contrib");
  if (k >= 0) {
    rows_[k]->SetText(contrib_.c_str());
    texts_[k].assign(1, contrib_);
  }
}

std::string StatWizardInvNormResultPage::HelpText() const {
  // Row 1 uses message 2054. Row 0 uses it only when the input page's choice was 52, because that
  // choice changes which bound the first row holds.
  const bool upper = focusedRow_ == 1 || (focusedRow_ == 0 && choiceIndex_ == 52);
  const char* text = MsgGetText(upper ? 2054 : 2055);
  return text ? text : "";
}

// Checks how sensitive the inverse is to the last digit of the probability. The command is run
// with prob and again with prob less one unit in its last place; if the two xInv differ, the
// second result is shown in extra rows, and otherwise those rows are hidden.
void StatWizardInvDiscreteResultPage::Finish() {
  const int separator = RowWithLabel("----------");
  int probMinus = -1, star = -1;
  for (int k = 0; k < kMaxRows; ++k) {
    const std::string l = rows_[k] ? labels_[k] : "";
    if (l.compare(0, 5, "prob-") == 0) probMinus = k;
    if (l == "*xInv") star = k;
  }
  DecimalNumber saved{};
  // Each evaluation below overwrites the xInv result variable, so its value, or its absence, is
  // recorded here and put back at the end.
  const bool had = StaReadResultVar(stat_result::kXInv, &saved);
  const std::string prob = input_ ? input_->ArgValueText("prob", selected_) : "";
  DecimalNumber p{};
  bool shown = false;
  const int pCode = EvalTextToNumber(prob.c_str(), &p, 1);
  const std::string base = input_ ? input_->CommandText(selected_) : commandText_;
  // Runs the command with its first argument replaced: the text between the first blank and the
  // next comma. "Cmd 0.25,5,0.3" with 0.24 becomes "Cmd 0.24,5,0.3". This relies on prob being the
  // first argument.
  auto evaluateWith = [&](const std::string& probability, DecimalNumber* x) {
    const size_t blank = base.find(' ');
    if (blank == std::string::npos) return false;
    const size_t comma = base.find(',', blank);
    const std::string text = base.substr(0, blank + 1) + probability +
                             (comma == std::string::npos ? std::string() : base.substr(comma));
    int code = 0;
    ExprHandle handle(MbString(text.c_str()), &code, 1, 0, 1);
    return code == 0 && StaReadResultVar(stat_result::kXInv, x);
  };
  DecimalNumber x1{}, x2{};
  const DecimalNumber zero{};
  // A probability that is empty, cannot be evaluated or is zero skips the comparison; below zero
  // there is no neighbouring probability to try.
  if (pCode == 0 && !prob.empty() && std::memcmp(&p, &zero, sizeof p) != 0 && evaluateWith(prob, &x1)) {
    std::string unit = "0.1";
    // Turning digits to 0 and the last character to 1 gives one unit in the last place: 0.25
    // becomes 0.01, so 0.24 is tried. A plain 1 would give a unit of 1 and a probability of 0, so
    // it uses 0.1 and tries 0.9.
    if (prob != "1") {
      unit = prob;
      for (char& ch : unit)
        if (ch >= '0' && ch <= '9') ch = '0';
      unit.back() = '1';
    }
    DecimalNumber u{};
    const int uCode = EvalTextToNumber(unit.c_str(), &u, 1);
    DecimalNumber pMinus = p;
    StaSubNorm(&pMinus, u);
    char pText[kNumTextDigitsSize] = {};
    BcdToTextStandard(&pMinus, pText);
    if (uCode == 0 && evaluateWith(pText, &x2) && std::memcmp(&x1, &x2, sizeof x1) != 0) {
      shown = true;
      if (probMinus >= 0) {
        // The label names the step actually used, for example prob-0.01.
        labels_[probMinus] = "prob-" + unit;
        rows_[probMinus]->SetLabelText(labels_[probMinus].c_str());
        texts_[probMinus].assign(1, labels_[probMinus]);
      }
      if (star >= 0) {
        char xText[kNumTextDigitsSize] = {};
        StatResultPage::FormatValue(x2, xText, kValueChars);
        rows_[star]->SetText(xText);
        texts_[star].assign(1, xText);
      }
    }
  }
  // The separator, the label and the second value appear or disappear together.
  for (int k : {separator, probMinus, star}) ShowRow(k, shown);
  // Restores the result of the user's own calculation; if there was none before, the one left by
  // the trial runs is removed.
  if (had)
    StaWriteResultVar(stat_result::kXInv, saved);
  else
    StaDeleteResultVar(stat_result::kXInv);
  PostRedraw();
}

// Returns a new page that the caller takes over. Finish is called here, after the constructor has
// built the rows it searches by label, so these pages should be created through this function.
StatWizardResultPage* StatWizCreateResultPage(const UiRect& rect, int command, int inputMode,
                                              const std::vector<StatCalcParams>& records, int calculations,
                                              int group3, const std::string& commandText, int choiceIndex,
                                              StatWizardInputPage* inputPage) {
  switch (command) {
    case kStatCmdChiTest: {
      auto* page = new StatWizardChiTestResultPage(rect, command, inputMode, records, calculations, group3,
                                                   commandText, choiceIndex, inputPage);
      page->Finish();
      return page;
    }
    case kStatCmdInvNormCD:
      return new StatWizardInvNormResultPage(rect, command, inputMode, records, calculations, group3, commandText,
                                             choiceIndex, inputPage);
    case 35:
    case 36:
    case 37:
    case 55: {
      auto* page = new StatWizardInvDiscreteResultPage(rect, command, inputMode, records, calculations, group3,
                                                       commandText, choiceIndex, inputPage);
      page->Finish();
      return page;
    }
    case kStatCmdChiGofTest: {
      auto* page = new StatWizardChiGofResultPage(rect, command, inputMode, records, calculations, group3,
                                                  commandText, choiceIndex, inputPage);
      page->Finish();
      return page;
    }
    default:
      return new StatWizardResultPage(rect, command, inputMode, records, calculations, group3, commandText,
                                      choiceIndex, inputPage);
  }
}
