// The output of statistics results to an open spreadsheet: the paste through the toolkit
// clipboard, the first free columns, the chunked list texts, the output page and the result
// pages' label and value lists.
#include <string>

#include "apps/stat/app/stat_sheet_host.h"
#include "apps/stat/app/wizard/stat_wizard_result.h"
#include "apps/stat/app/wizard/stat_wizard_rows.h"
#include "math2d/edit/clip_item.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/ui_controls.h"

namespace {

constexpr uint16_t kLabelsCheckId = 504;
constexpr uint16_t kResultsCheckId = 505;
// The field ids are the check box ids plus 10.
constexpr uint16_t kLabelsFieldId = 514;
constexpr uint16_t kResultsFieldId = 515;
constexpr int kSyntaxError = 2;
constexpr int kNothingChecked = 49;

// Turns a row and column into the reference text StatSprdPaste expects, by way of a range of one
// cell.
std::string CellText(StatSheetHost* sheet, int row, int column) {
  return sheet->RangeText(SprdRange{static_cast<int16_t>(row), static_cast<int16_t>(column),
                                    static_cast<int16_t>(row), static_cast<int16_t>(column)});
}

// The cell a reference names: false (error 2 shown) for none.
bool ParseCell(StatSheetHost* sheet, const std::string& cell, SprdRange* range) {
  // A parsed reference with a row or column of 0 is refused too, since pasting needs a definite
  // first cell.
  if (sheet && sheet->ParseRange(cell.c_str(), range) && range->row1 > 0 && range->column1 > 0) return true;
  SysShowError(kSyntaxError, 0);
  return false;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// Returns 0 when pasted and 1 when not. The text goes to the clipboard before the target is
// checked, so it is there even when the paste fails.
int StatSprdPaste(const std::string& text, const std::string& cell) {
  if (AppFrame* frame = CurrentAppFrame()) frame->SetClipboard(new ClipTextItem(text.c_str()));
  StatSheetHost* sheet = StatWizSheet();
  SprdRange range{};
  if (sheet && !sheet->ParseRange(cell.c_str(), &range)) {
    SysShowError(kSyntaxError, 0);
    return 1;
  }
  if (!sheet) {
    if (!cell.empty()) return 1;
    SysShowError(kSyntaxError, 0);
    return 1;
  }
  // The paste goes in at the cursor, so the cursor is moved first.
  sheet->MoveCursor(range.row1, range.column1);
  return sheet->PasteText(text.c_str()) ? 0 : 1;
}

// Searches up to column 63 for one without data in rows 1 to 999 and returns its first cell. start
// is moved past the column found, so the next call offers another: if column 1 is filled and 2 is
// free, a start of 0 yields column 2 and leaves 3. With no free column the result is empty and
// start is unchanged.
std::string StatSprdNextFreeColumn(int* start) {
  StatSheetHost* sheet = StatWizSheet();
  if (!sheet) return "";
  for (int n = *start < 0 ? 0 : *start; n < 64; ++n) {
    SprdRange r{1, static_cast<int16_t>(n), 999, static_cast<int16_t>(n)};
    if (n == 0) r = SprdRange{0, 0, 0, 0};
    if (sheet->NarrowToData(&r)) continue;
    const int column = n == 0 ? 1 : n;
    *start = column + 1;
    return CellText(sheet, 1, column);
  }
  return "";
}

// The first row below a column's data: data ending in row 7 gives 8, an empty column 1, and no
// sheet 0.
int StatSprdColumnEnd(int column) {
  StatSheetHost* sheet = StatWizSheet();
  if (!sheet) return 0;
  SprdRange r{1, static_cast<int16_t>(column), 999, static_cast<int16_t>(column)};
  if (!sheet->NarrowToData(&r)) return 1;
  return r.row2 + 1;
}

void StatSprdSetLink(int on) {
  if (StatSheetHost* sheet = StatWizSheet()) sheet->SetLinkFlag(on);
}

int StatSprdGetLink() {
  StatSheetHost* sheet = StatWizSheet();
  // 2 tells a missing sheet apart from a link flag of 0 or 1.
  return sheet ? sheet->LinkFlag() : 2;
}

// ---------------------------------------------------------------------------
// StatPasteBuffer

bool StatPasteBuffer::Open(const std::string& cell) {
  // Sets up the quoted list mode, so SetRaw has to come after Open; called earlier, its limit and
  // empty text would be overwritten here.
  pending_ = "{";
  limit_ = kChunk;
  items_ = 0;
  length_ = 0;
  SprdRange range{};
  if (!ParseCell(StatWizSheet(), cell, &range)) {
    failed_ = true;
    return false;
  }
  row_ = range.row1;
  column_ = range.column1;
  return true;
}

// In raw mode each item is pasted alone into its own cell, without braces or quotes, and Flush has
// nothing to do.
void StatPasteBuffer::SetRaw() {
  raw_ = true;
  limit_ = 0;
  pending_.clear();
}

void StatPasteBuffer::Add(const std::string& item) {
  // After one failure further items are ignored, so a caller may go on adding and ask Failed at
  // the end.
  if (failed_) return;
  StatSheetHost* sheet = StatWizSheet();
  if (raw_) {
    if (!sheet || StatSprdPaste(item, CellText(sheet, row_, column_)) != 0) failed_ = true;
    ++row_;
    return;
  }
  // Sends the chunk off before an item that would pass the limit. The first item of a chunk is
  // taken whatever its size, so a long one can't stall the buffer.
  if (items_ > 0 && length_ + static_cast<int>(item.size()) > limit_ && Flush() < 0) return;
  if (items_ > 0) pending_ += ",";
  pending_ += Quoted(item);
  ++items_;
  // Counts two quotes for the first item and a comma as well for later ones: ab and then cde give
  // 4 + 6 = 10, the length of the text between the braces.
  length_ += static_cast<int>(item.size()) + (items_ > 1 ? 3 : 2);
}

int StatPasteBuffer::Flush() {
  if (raw_ || failed_) return failed_ ? -1 : 0;
  pending_ += "}";
  StatSheetHost* sheet = StatWizSheet();
  if (!sheet || StatSprdPaste(pending_, CellText(sheet, row_, column_)) != 0) {
    failed_ = true;
    return -1;
  }
  // Each item fills one row, so three items pasted at row 5 make the next chunk start at row 8.
  row_ += items_;
  items_ = 0;
  length_ = 0;
  pending_ = "{";
  return 0;
}

// ---------------------------------------------------------------------------
// The result pages' paste

int StatWizardResultPage::PasteLabels(const std::string& cell) {
  // Only the labels of rows shown are taken, in display order. The list is then padded with empty
  // strings to highest_ + 1 entries: two labels with highest_ = 3 give two texts and two blanks.
  std::vector<std::string> shown;
  for (int k : order_)
    if (RowShown(k)) shown.push_back(labels_[k]);
  std::string text = "{";
  for (int i = 0; i <= highest_; ++i) {
    if (i) text += ",";
    text += Quoted(i < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(i)] : "");
  }
  text += "}";
  return StatSprdPaste(text, cell) ? 1 : 0;
}

int StatWizardResultPage::PasteResults(const std::string& cell, int calculations) {
  StatSheetHost* sheet = StatWizSheet();
  SprdRange range{};
  if (!ParseCell(sheet, cell, &range)) return kSyntaxError;
  std::string target = cell;
  int column = range.column1;
  for (int c = 0; c < calculations; ++c) {
    if (target.empty()) return 1;
    if (StatSprdPaste("{" + QuotedValues(c, kMaxRows) + "}", target)) return 1;
    // The search starts at the column just filled, so the next calculation goes into a free column
    // to its right. Running out of columns is an error only if another calculation is left.
    target = StatSprdNextFreeColumn(&column);
  }
  return 0;
}

int StatWizardChiTestResultPage::PasteLabels(const std::string& cell) {
  std::string text = "{" + QuotedLabels(highest_);
  // Starts at -1 to discount the outer bracket: [[1,2][3,4]] has three opening brackets and so two
  // rows. The loop adds one blank and the line after it another, which puts two blanks before the
  // last label.
  int rows = -1;
  for (char ch : observed_) rows += ch == '[' ? 1 : 0;
  for (int i = 0; i < rows - 1; ++i) text += ",\"\"";
  text += ",\"\"," + std::string(MsgGetText(2069)) + "}";
  return StatSprdPaste(text, cell) ? 1 : 0;
}

int StatWizardChiTestResultPage::PasteResults(const std::string& cell, int) {
  StatSheetHost* sheet = StatWizSheet();
  SprdRange range{};
  if (!ParseCell(sheet, cell, &range)) return kSyntaxError;
  if (StatSprdPaste("{" + QuotedValues(0, highest_) + "}", cell)) return 1;
  if (StatSprdPaste(observed_, CellText(sheet, highest_, range.column1))) return 1;
  // The column's end is measured after the observed matrix is pasted, so this has to come last. If
  // that data ends in row 9 the end is 10 and the expected matrix starts at 11, leaving one row
  // blank.
  return StatSprdPaste(expected_, CellText(sheet, StatSprdColumnEnd(range.column1) + 1, range.column1)) ? 1 : 0;
}

int StatWizardChiGofResultPage::PasteLabels(const std::string& cell) {
  return StatSprdPaste("{" + QuotedLabels(highest_) + ",Contrib}", cell) ? 1 : 0;
}

int StatWizardChiGofResultPage::PasteResults(const std::string& cell, int calculations) {
  StatSheetHost* sheet = StatWizSheet();
  SprdRange range{};
  if (!ParseCell(sheet, cell, &range)) return kSyntaxError;
  std::string elements = contrib_;
  // The braces are stripped so the contributions can follow the values inside one list.
  if (!elements.empty() && elements.front() == '{') elements.erase(0, 1);
  if (!elements.empty() && elements.back() == '}') elements.pop_back();
  std::string target = cell;
  int column = range.column1;
  for (int c = 0; c < calculations; ++c) {
    if (target.empty()) return 1;
    if (StatSprdPaste("{" + QuotedValues(c, highest_) + "," + elements + "}", target)) return 1;
    target = StatSprdNextFreeColumn(&column);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// StatWizardOutputPage

StatWizardOutputPage::StatWizardOutputPage(const UiRect& rect, StatWizardInputPage* input,
                                           StatWizardResultPage* result, int noLabels)
    : StatWizardPage(rect), input_(input), result_(result), noLabels_(noLabels) {
  const int L = clientRect.left, T = clientRect.top;
  auto* title = new UiTextButton(L + 5, T + 5, MsgGetText(2247), 0, 0x6041);
  title->RemoveStatus(kUiCanFocus);
  AddToEnd(title, false);
  // Carried from row to row, so labels and results are offered different free columns.
  int start = 0;
  int y = T + 23;
  auto addRow = [&](uint16_t checkId, uint16_t fieldId, int message) {
    auto* check = new UiCheckBox(L + 5, y, "", checkId, 0x8000 | kUiCtlPressed);
    check->signalMask |= (1 << 9) | (1 << 10);
    AddToEnd(check, false);
    auto* row = new StatEntryRow(L + 82, y, 68, MsgGetText(message), StatSprdNextFreeColumn(&start).c_str(), fieldId,
                                 false, false, L + 15);
    row->AttachTo(this);
    y = row->ControlRect().bottom + 1 + 3;
    return row;
  };
  // Without labels only the results row is made, and its field gets the first free column.
  if (!noLabels_) labelsRow_ = addRow(kLabelsCheckId, kLabelsFieldId, 227);
  resultsRow_ = addRow(kResultsCheckId, kResultsFieldId, 2245);
}

StatWizardOutputPage::~StatWizardOutputPage() {
  delete labelsRow_;
  delete resultsRow_;
}

int16_t StatWizardOutputPage::Message(UiMessage& message) {
  if (message.type >= kUiMsgSignalBase) {
    // Takes apart the signal's message type: an offset of 8073 is 504 * 16 + 9, the labels box
    // being checked.
    const int id = (message.type - kUiMsgSignalBase) / 16;
    const int signal = (message.type - kUiMsgSignalBase) % 16;
    if ((signal == 9 || signal == 10) && (id == kLabelsCheckId || id == kResultsCheckId)) {
      (id == kLabelsCheckId ? labelsOn_ : resultsOn_) = signal == 9 ? 1 : 0;
      return 0;
    }
  }
  return StatWizardPage::Message(message);
}

// A page without labels pastes the functions as formulas; otherwise the computed labels and values
// are pasted.
int StatWizardOutputPage::Paste() { return noLabels_ ? PasteFormulas() : PasteValues(); }

int StatWizardOutputPage::PasteValues() {
  if (!result_) return 0;
  const int command = result_->Command();
  int count = input_ ? input_->CalculationCount() : 1;
  // These two commands are pasted as a single calculation whatever the input page counts, and a
  // count below 1 is raised to 1.
  if (command == kStatCmdLinRegTTest || command == kStatCmdChiGofTest || count < 1) count = 1;
  if (!labelsOn_ && !resultsOn_) {
    SysShowError(kNothingChecked, 0);
    return kNothingChecked;
  }
  // The labels go first, and if they fail the results aren't tried.
  if (labelsOn_ && labelsRow_ && result_->PasteLabels(labelsRow_->GetText())) return 1;
  if (resultsOn_ && resultsRow_) return result_->PasteResults(resultsRow_->GetText(), count);
  return 0;
}

int StatWizardOutputPage::PasteFormulas() {
  if (!resultsOn_) {
    SysShowError(kNothingChecked, 0);
    return kNothingChecked;
  }
  if (!input_ || !resultsRow_) return 0;
  StatPasteBuffer buffer;
  if (!buffer.Open(resultsRow_->GetText())) return kSyntaxError;
  const std::string first = input_->FunctionText(0);
  // A quote inside the function text would end the quoted list item early, so such formulas are
  // pasted one by one. The first formula decides for all of them.
  if (first.find('"') != std::string::npos) buffer.SetRaw();
  int count = input_->CalculationCount();
  if (input_->Command() == kStatCmdLinRegTTest || input_->Command() == kStatCmdChiGofTest || count < 1) count = 1;
  buffer.Add("=" + first);
  // Flushing after each formula pastes it alone into the next row instead of collecting a chunk.
  buffer.Flush();
  for (int c = 1; c < count && !buffer.Failed(); ++c) {
    buffer.Add("=" + input_->FunctionText(c));
    buffer.Flush();
  }
  buffer.Flush();
  return buffer.Failed() ? 1 : 0;
}
