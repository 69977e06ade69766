// The sequence table's computation: work variables, selection, the recursion row by row,
// the extra columns and the sum over a range.
#include "apps/graph/sequence_table.h"

#include <cstring>
#include <string>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/sequence_store.h"
#include "apps/graph/table_compute.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_settings.h"
#include "numtext/decimal_value.h"
#include "numtext/mbtext.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/mb_string.h"

namespace {

// Computes the terms of the sequences a, b and c row by row, either into the matrix "SqResult" or
// as one sum over a range. Prepare fixes type, selection and range in a SeqRun, InitWork loads the
// working terms and sums, StartRows deals with the given first terms, and NextRow then evaluates
// one n at a time until the rows are full. State between steps lives mostly in stored variables,
// because the formulas read nSeq and the working terms from there. StoreExplicitFunctions must run
// before any formula is evaluated, and ExtraColumns needs the finished term columns.
constexpr uint32_t kNumberSize = 12;
constexpr uint8_t kNumberType = 1;
constexpr uint8_t kExpressionElement = 18;
constexpr uint8_t kFunctionType = 72;
constexpr int kRowLimit = 32766;
// Indexed by work code, so the order is fixed: codes 0 to 2 are the running sums of a, b and c, 3
// to 5 those of the explicit formulas, and 6 is the n of the next term. SumCode relies on this
// order.
constexpr const char* kWorkNames[7] = {"rec_as", "rec_bs", "rec_cs", "rec_eas", "rec_ebs", "rec_ecs", "rec_n"};
// Initial terms a0, a1, a2 of sequence k (0 a, 1 b, 2 c): 0xE449 + 3k + j.
constexpr int kInitialTerm = 0xE449;
// The current term "an0" of sequence k: 0xE4D1 + k; the next one "an1": 0xE439 + 5k.
constexpr int kCurrentTerm = 0xE4D1;
constexpr int kNextTerm = 0xE439;
// The explicit formulas as functions of nSeq: "anE0" ... 0xE4D4 + k.
constexpr int kExplicitFunction = 0xE4D4;
constexpr char kSubN[] = "\xEC\xFE";
constexpr char kSubPlus[] = "\xEC\xFA";

// Guards the index into kWorkNames; a negative code is treated as a token.
bool IsWorkCode(int code) { return code >= 0 && code <= kSeqWorkN; }
bool OneTerm(int type) { return type == kSeqNextFromZero || type == kSeqNextFromOne; }
bool TwoTerm(int type) { return type == kSeqAfterFromZero || type == kSeqAfterFromOne; }

// High byte first: 0xE449 gives the bytes E4 49 and a closing zero.
void TokenName(int code, char out[3]) {
  out[0] = static_cast<char>(code >> 8);
  out[1] = static_cast<char>(code & 0xFF);
  out[2] = '\0';
}

// A failed read becomes the undefined number here and its error code is lost; a step that must
// stop on such a failure, as InitWork does, calls SeqWorkRead itself.
DecimalNumber Work(int code) {
  DecimalNumber d;
  if (SeqWorkRead(code, &d)) BcdSetUndefined(&d);
  return d;
}

bool Finite(const DecimalNumber& d) { return PlotFinite(d) && PlotExponent(d) < 998; }

// The formula of slot s (1 to 3 the current recursive type's, 4 to 6 the explicit ones),
// rewritten for evaluation; false when it does not exist.
bool SlotFormula(int slot, int type, MbString* text, uint8_t* checked = nullptr) {
  const int form = slot >= 4 ? kSeqExplicit : type;
  const int k = slot >= 4 ? slot - 3 : slot;
  // Without this test slots 1 to 3 would look up form 3140 and return the explicit formula that
  // belongs to slots 4 to 6.
  if (slot <= 3 && type == kSeqExplicit) return false;
  const char* data = nullptr;
  uint8_t selected = 0;
  if (SeqVarLookup(k, &data, &selected, form) != 1) return false;
  if (checked) *checked = selected;
  if (text) *text = SeqFormulaToEvalText(data);
  return true;
}

bool SlotShown(int slot, int type) {
  uint8_t checked = 0;
  return SlotFormula(slot, type, nullptr, &checked) && checked != 0;
}

// The state of one computation.
struct SeqRun {
  int type = 0;
  uint32_t flags = 0;
  int sums = 0;
  int kind = 0;
  // Columns per shown sequence: the term, then its sum if wanted, then the extra columns of the
  // kind.
  int w = 1;
  DecimalNumber start{}, end{};
  int rows = 0;
  bool write = true;  // into "SqResult"; off for the sum over a range
  int group[7] = {};  // slot -> group index (explicit slots share a, b, c's groups), -1 not shown
  DecimalNumber last[7] = {};  // the terms of the last row computed, by slot
};

int SetCell(int row, int column, const DecimalNumber& v) {
  return TableSetCell(kSequenceTable, row + 1, column + 1, v);
}

// Row and column count from 0 and are passed on unchanged, while SetCell adds 1 to both for
// TableSetCell, so callers use the same indices for either helper.
int SetUndefinedCell(int row, int column) {
  uint32_t size = 0;
  const uint8_t* image = TableUndefinedImage(&size);
  return McsSetMatrixElement(kTableFolder, kSequenceTable, size, row, column, kExpressionElement, image) == kMcsOk
             ? 0
             : kTableMemory;
}

int SumCode(int slot) { return slot - 1; }  // rec_as ... rec_ecs

// The term and the running sum of slot into row r.
int WriteTerm(const SeqRun& run, int r, int slot, const DecimalNumber& t, const DecimalNumber& sum) {
  // A slot evaluated only because another formula reads it has group -1 and gets no cell.
  if (!run.write || run.group[slot] < 0) return 0;
  // Column 0 holds n, so with w = 3 group 1 has its term in column 4 and its sum in column 5.
  const int column = run.group[slot] * run.w + 1;
  if (SetCell(r, column, t)) return kTableMemory;
  if (run.sums && SetCell(r, column + 1, sum)) return kTableMemory;
  return 0;
}

int WriteN(const SeqRun& run, int r) { return run.write ? SetCell(r, 0, Work(kSeqWorkN)) : 0; }

int AdvanceN() { return SeqWorkWrite(kSeqWorkN, PlotAdd(Work(kSeqWorkN), PlotInt(1))); }

// A start row from the first (second = false) or second working terms.
int WriteStartRow(SeqRun* run, int r, bool second) {
  for (int slot = 1; slot <= 3; ++slot) {
    const int k = slot - 1;
    const DecimalNumber t = Work(second ? kNextTerm + 5 * k : kCurrentTerm + k);
    // The first row's sum is the term itself, because the stored sum of a two-term type already
    // holds both start values. With a0 = 2 and a1 = 5, row 0 shows the sum 2 and row 1 shows 7.
    const DecimalNumber sum = second ? Work(SumCode(slot)) : t;
    run->last[slot] = t;
    if (const int code = WriteTerm(*run, r, slot, t, sum)) return code;
  }
  if (const int code = WriteN(*run, r)) return code;
  return AdvanceN();
}

// Evaluates the slot's formula with the nSeq and working terms stored at that moment, so NextRow
// has to write them first. An error for which GraphEvalErrorFilter gives 0 leaves an undefined
// term and the run goes on; otherwise the code is returned and ends the run.
int EvalTerm(int slot, int type, DecimalNumber* t) {
  MbString text;
  if (!SlotFormula(slot, type, &text)) return kTableMemory;
  const CasMemoryScope scope;
  CasBeginAppEval();
  int code = EvalTextToNumber(text.Text(), t, 0);
  CasEndAppEval();
  if (code != 0 && GraphEvalErrorFilter(code, t) != 0) return code;
  if (code != 0) BcdSetUndefined(t);
  BcdFromLogical(t);
  return 0;
}

// Loads the state the recursion starts from. Recursive types copy their start values into the
// working terms and seed the sums with them, which is why NextRow begins after those values and
// must not add them again. The explicit type has no start values, so its sums begin at 0.
int InitWork(int type) {
  DecimalNumber zero;
  BcdSetZero(&zero);
  for (int k = 0; k < 3; ++k) {
    if (type == kSeqExplicit) {
      if (SeqWorkWrite(3 + k, zero)) return kTableMemory;
      continue;
    }
    // For b (k = 1) from index 1 this is 0xE449 + 3 + 1 = 0xE44D, the value b1; a two-term type
    // takes b2 from the code after it.
    const int first = kInitialTerm + 3 * k + (type == kSeqNextFromOne || type == kSeqAfterFromOne ? 1 : 0);
    DecimalNumber a, b;
    if (SeqWorkRead(first, &a)) return kTableMemory;
    if (SeqWorkWrite(kCurrentTerm + k, a)) return kTableMemory;
    if (OneTerm(type)) {
      if (SeqWorkWrite(k, a)) return kTableMemory;
      continue;
    }
    if (SeqWorkRead(first + 1, &b)) return kTableMemory;
    if (SeqWorkWrite(kNextTerm + 5 * k, b) || SeqWorkWrite(k, PlotAdd(a, b))) return kTableMemory;
  }
  return 0;
}

// The rows the start writes, into *done; the next n to compute in "rec_n".
int StartRows(SeqRun* run, int* done) {
  *done = 0;
  if (SeqWorkWrite(kSeqWorkN, run->start)) return kTableMemory;
  // Only a start below 10 is converted, as just 0, 1 and 2 matter below; -1 matches none of the
  // cases.
  const int s = PlotLess(run->start, PlotInt(10)) ? DecToInt(run->start) : -1;
  const bool single = PlotEqual(run->start, run->end);
  auto restartAt = [](int n) { return SeqWorkWrite(kSeqWorkN, PlotInt(n)); };
  int code = 0;
  switch (run->type) {
    case kSeqNextFromZero:
    case kSeqNextFromOne: {
      const int first = run->type == kSeqNextFromZero ? 0 : 1;
      if (s == first) {
        code = WriteStartRow(run, 0, false);
        *done = 1;
      } else {
        // The range begins past the start value, so the recursion still has to run up to it. For
        // type 3136 and start 4, n goes back to 1 and the terms 1 to 3 are computed without a row.
        code = restartAt(first + 1);
      }
      break;
    }
    case kSeqAfterFromZero:
    case kSeqAfterFromOne: {
      const int first = run->type == kSeqAfterFromZero ? 0 : 1;
      if (s == first) {
        code = WriteStartRow(run, 0, false);
        *done = 1;
        // A range of a single n has one matrix row, so the second start value must not be written.
        if (!code && !single) {
          code = WriteStartRow(run, 1, true);
          *done = 2;
        }
      } else if (s == first + 1) {
        code = WriteStartRow(run, 0, true);
        *done = 1;
      } else {
        code = restartAt(first + 2);
      }
      break;
    }
    // Explicit formulas need no earlier terms: n stays at the start of the range and NextRow
    // writes row 0.
    default: break;
  }
  return code ? kTableMemory : 0;
}

// One n: every slot to compute evaluated, the row written when n lies in the range. 1 for a
// written row, 0 for a term before the range, -code on failure.
int NextRow(SeqRun* run, int r) {
  const DecimalNumber n = Work(kSeqWorkN);
  const bool inRange = !PlotLess(n, run->start);
  const int back = OneTerm(run->type) ? 1 : TwoTerm(run->type) ? 2 : 0;
  // A recursive formula gives the term one or two places after its own n, so nSeq lags behind the
  // row. For a two-term type at n = 5, nSeq is 3 and the working terms hold the terms 3 and 4.
  if (SeqWorkWrite(kSeqTokenN, PlotSub(n, PlotInt(back)))) return -kTableMemory;
  DecimalNumber terms[7];
  for (int slot = 1; slot <= 6; ++slot) {
    if (!(run->flags & (1u << (slot - 1)))) continue;
    if (const int code = EvalTerm(slot, run->type, &terms[slot])) return -code;
    DecimalNumber sum = Work(SumCode(slot));
    // This also runs for terms before the range, so in a recursive type the sum column counts from
    // the sequence's first index, not from "SqStart".
    if (run->sums || !run->write) {
      sum = PlotAdd(sum, terms[slot]);
      if (SeqWorkWrite(SumCode(slot), sum)) return -kTableMemory;
    }
    run->last[slot] = terms[slot];
    if (inRange)
      if (const int code = WriteTerm(*run, r, slot, terms[slot], sum)) return -code;
  }
  if (inRange && WriteN(*run, r)) return -kTableMemory;
  if (AdvanceN()) return -kTableMemory;
  // The working terms shift only after all slots are evaluated. Shifting a inside the loop above
  // would let the formula of b read the new a instead of the one belonging to the same nSeq.
  for (int slot = 1; slot <= 3; ++slot) {
    if (!(run->flags & (1u << (slot - 1))) || run->type == kSeqExplicit) continue;
    const int k = slot - 1;
    if (TwoTerm(run->type)) {
      if (SeqWorkWrite(kCurrentTerm + k, Work(kNextTerm + 5 * k)) || SeqWorkWrite(kNextTerm + 5 * k, terms[slot]))
        return -kTableMemory;
    } else if (SeqWorkWrite(kCurrentTerm + k, terms[slot])) {
      return -kTableMemory;
    }
  }
  // A 0 leaves the caller's row count where it is, although "rec_n" has already moved on.
  return inRange ? 1 : 0;
}

// The explicit formulas stored as functions of nSeq, so that other formulas can call them.
int StoreExplicitFunctions() {
  MbString parameter;
  int error = 0;
  TokenTextString(&parameter, MbString("nSeq"), &error);
  for (int k = 0; k < 3; ++k) {
    char name[3];
    TokenName(kExplicitFunction + k, name);
    // Removed before the lookup, so a sequence without an explicit formula leaves no function
    // behind from an earlier run.
    McsDeleteVariable(kTableFolder, name);
    MbString text;
    if (!SlotFormula(4 + k, kSeqExplicit, &text)) continue;
    MbString body;
    TokenTextString(&body, text, &error);
    if (error) continue;  // the evaluation of the formula itself reports it
    const size_t p = std::strlen(parameter.Text()), b = std::strlen(body.Text());
    const uint32_t textSize = static_cast<uint32_t>(p + b + 2);
    // A 16-byte head, then the parameter and the body, each closed by a zero byte, padded to a
    // multiple of 4. With p = 2 and b = 5 the text size is 9, the record 28 bytes, and the body
    // starts at byte 19.
    std::string record(16 + ((textSize + 3) & ~3u), '\0');
    const uint32_t words[3] = {0, textSize, 3};
    std::memcpy(record.data(), words, sizeof words);
    std::memcpy(&record[16], parameter.Text(), p);
    std::memcpy(&record[17 + p], body.Text(), b);
    if (McsWriteVariable(kTableFolder, name, kFunctionType, static_cast<uint32_t>(record.size()), record.data()) !=
        kMcsOk)
      return kTableMemory;
  }
  return 0;
}

// Reads "SqStart" and "SqEnd" and checks them for the type, with the terms the whole run
// computes (those before the range too).
int CheckRange(SeqRun* run) {
  if (SeqWorkRead(kSeqTokenStart, &run->start) || SeqWorkRead(kSeqTokenEnd, &run->end)) return kTableMemory;
  if (!Finite(run->start) || !Finite(run->end)) return kTableBadInput;
  if (PlotNegative(run->start) || PlotNegative(run->end) || PlotLess(run->end, run->start)) return kTableBadInput;
  const bool fromOne = run->type == kSeqNextFromOne || run->type == kSeqAfterFromOne;
  if (fromOne && (PlotLess(run->start, PlotInt(1)) || PlotLess(run->end, PlotInt(1)))) return kTableBadInput;
  // Recursive types compute every term from their first index, so the budget counts from there.
  // The range 49990 to 50000 fills 11 rows but costs about 50000 terms; an explicit formula costs
  // only its rows.
  const DecimalNumber firstN = run->type == kSeqExplicit ? run->start : PlotInt(fromOne ? 1 : 0);
  if (PlotLess(PlotInt(kSeqTermBudget), PlotSub(run->end, firstN))) return kTableBadInput;
  DecimalNumber rows = PlotSub(run->end, run->start);
  // Checked before DecToInt, so that only a small non-negative number is converted.
  if (PlotNegative(rows) || PlotLess(PlotInt(kRowLimit), rows)) return kTableBadInput;
  BcdIntPart(&rows);
  // Both ends count: 2 to 5 gives 4 rows.
  run->rows = DecToInt(rows) + 1;
  if (run->rows > kTableMaxRows) return kTableBadInput;
  return 0;
}

int Prepare(SeqRun* run, int kind, int sums, bool write) {
  run->type = SequenceTableType();
  run->kind = kind;
  run->sums = sums;
  run->write = write;
  run->w = SequenceColumnsPerItem(kind, sums);
  run->flags = SequenceSelection(run->type);
  int shown = 0;
  for (int slot = 1; slot <= 6; ++slot) {
    run->group[slot] = -1;
    // Shown slots are packed to the left in slot order: with a and c shown, a is group 0, c is
    // group 1 and b stays -1.
    if (run->flags & (0x40u << (slot - 1))) run->group[slot] = shown++;
  }
  return CheckRange(run);
}

// Used once the matrix exists, so that a partly filled table does not remain.
int Failed(int code) {
  McsDeleteVariable(kTableFolder, kSequenceTable);
  return code;
}

// The extra columns of the kind, from the terms written.
int ExtraColumns(const SeqRun& run) {
  uint32_t rows = 0, columns = 0;
  if (McsGetMatrixDims(kTableFolder, kSequenceTable, &rows, &columns) != kMcsOk) return kTableMemory;
  const int groups = static_cast<int>((columns - 1) / run.w);
  for (int j = 0; j < groups; ++j) {
    // The last column of group j, counted from 0. With w = 4 (sums and kind 3), group 0 has its
    // term in column 1, the sum in 2, the difference in 3 and the quotient in 4.
    const int g = run.w * (j + 1);
    const int term = run.w * j + 1;
    DecimalNumber previousDifference{};
    for (int k = 0; k < static_cast<int>(rows); ++k) {
      if (SysPendingInterrupt()) return kTableBreak;
      // The first row has no row before it to compare with.
      if (k == 0) {
        if (SetUndefinedCell(k, g)) return kTableMemory;
        if (run.kind == 3 && SetUndefinedCell(k, g - 1)) return kTableMemory;
        continue;
      }
      const DecimalNumber t = TableGetCell(kSequenceTable, k + 1, term + 1);
      const DecimalNumber before = TableGetCell(kSequenceTable, k, term + 1);
      int code = 0;
      switch (run.kind) {
        case 1: code = SetCell(k, g, PlotSub(t, before)); break;
        case 2: code = SetCell(k, g, PlotDiv(t, before)); break;
        case 4: code = SetCell(k, g, PlotAdd(t, before)); break;
        case 3: {
          const DecimalNumber d = PlotSub(t, before);
          code = SetCell(k, g - 1, d);
          // A quotient of differences needs two of them, so it starts in the third row. The terms
          // 1, 3, 7 give the differences 2 and 4 in rows 1 and 2, and the quotient 2 in row 2.
          if (!code) code = k == 1 ? SetUndefinedCell(k, g) : SetCell(k, g, PlotDiv(d, previousDifference));
          previousDifference = d;
          break;
        }
        default: break;
      }
      if (code) return kTableMemory;
    }
  }
  return 0;
}

bool HasToken(const char* text, uint16_t token) {
  for (const char* p = text; *p != '\0';) {
    const char* q = p;
    MbNextChar(&q);
    // Stepping by whole characters keeps the second byte of one character and the first of the
    // next from being taken for a token.
    if (q - p == 2 && ((static_cast<uint8_t>(p[0]) << 8) | static_cast<uint8_t>(p[1])) == token) return true;
    p = q;
  }
  return false;
}

}  // namespace

int SeqWorkRead(int code, DecimalNumber* out) {
  char token[3];
  const char* folder = IsWorkCode(code) ? kSequenceWorkFolder : kTableFolder;
  // The comma operator fills token first and then yields it as the name, so token has to live as
  // long as name is used.
  const char* name = IsWorkCode(code) ? kWorkNames[code] : (TokenName(code, token), token);
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(folder, name, &type, nullptr, &data, &size) == kMcsOk) {
    if (type == kNumberType && size >= kNumberSize) std::memcpy(out, data, kNumberSize);
    else BcdSetUndefined(out);  // never the bytes of another kind of variable
    return 0;
  }
  *out = PlotInt(code == kSeqTokenEnd ? 5 : 0);
  return SeqWorkWrite(code, *out);
}

int SeqWorkWrite(int code, const DecimalNumber& value) {
  char token[3];
  const char* folder = IsWorkCode(code) ? kSequenceWorkFolder : kTableFolder;
  const char* name = IsWorkCode(code) ? kWorkNames[code] : (TokenName(code, token), token);
  uint8_t type = 0;
  uint32_t size = 0;
  uint8_t* data = nullptr;
  // Anything but a 12-byte number under this name is deleted first, so the write does not meet a
  // variable of another type or size.
  if (McsFindVariable(folder, name, &type, nullptr, &data, &size) == kMcsOk && (type != kNumberType || size != 12))
    McsDeleteVariable(folder, name);
  return McsWriteVariable(folder, name, kNumberType, kNumberSize, &value) == kMcsOk ? 0 : kTableMemory;
}

int SeqReadInitialTerm(int code, int type, DecimalNumber* out) {
  const bool always = code == kSeqTokenStart || code == kSeqTokenEnd || (code >= 0xE449 && code <= 0xE454);
  bool offered = always || IsWorkCode(code) || code == kSeqTokenN;
  if (!offered && type != kSeqExplicit) {
    for (int k = 0; k < 3; ++k) {
      if (code == kCurrentTerm + k) offered = true;
      if (TwoTerm(type) && code == kNextTerm + 5 * k) offered = true;
    }
  }
  // Refused before SeqWorkRead is called, since that would create the missing variable.
  if (!offered) return 2;
  return SeqWorkRead(code, out) ? kTableMemory : 0;
}

int SequenceTableType() {
  // The mask keeps this branch within 3136 to 3139, so 3140 comes only from element 0.
  return SequenceGetItem0() != 0 ? kSeqExplicit : kSeqNextFromZero + (StupGetFlag(30) & 3);
}

uint32_t SequenceDependencies(int slot, int type) {
  MbString text;
  if (!SlotFormula(slot, type, &text)) return 0;
  // The rewritten text names the terms by their tokens once it is tokenised.
  MbString tokens;
  int error = 0;
  TokenTextString(&tokens, text, &error);
  if (error) return 0;
  uint32_t bits = 0;
  for (int k = 0; k < 3; ++k) {
    // Reading either working term of a sequence makes its recursive slot a dependency, while a
    // call of its explicit function sets the bit three places higher. A formula of a that reads b
    // and calls the explicit c gives 2 + 32 = 34.
    if (HasToken(tokens.Text(), static_cast<uint16_t>(kCurrentTerm + k)) ||
        HasToken(tokens.Text(), static_cast<uint16_t>(kNextTerm + 5 * k)))
      bits |= 1u << k;
    if (HasToken(tokens.Text(), static_cast<uint16_t>(kExplicitFunction + k))) bits |= 1u << (3 + k);
  }
  return bits;
}

uint32_t SequenceSelection(int type) {
  uint32_t dependencies[7] = {};
  for (int slot = 1; slot <= 6; ++slot) dependencies[slot] = SequenceDependencies(slot, type);
  for (int slot = 1; slot <= 6; ++slot)
    for (int t = 1; t <= 6; ++t)
      if (dependencies[slot] & (1u << (t - 1))) dependencies[slot] |= dependencies[t];
  uint32_t flags = 0;
  const int first = type == kSeqExplicit ? 4 : 1;
  for (int slot = first; slot < first + 3; ++slot)
    if (SlotShown(slot, type)) flags |= dependencies[slot] | (1u << (slot - 1)) | (0x40u << (slot - 1));
  // A slot's own bit is added because its formula need not name itself. If only a is shown and it
  // reads b, the flags are 1 + 2 + 64 = 67: b is computed but gets no column.
  return flags;
}

int SequenceColumnsPerItem(int kind, int sums) {
  const int extra = kind == 0 ? 0 : kind == 3 ? 2 : 1;
  return 1 + (sums ? 1 : 0) + extra;
}

int SequenceTableBuild(int kind, int sums) {
  if (kind < 0 || kind > 4) kind = 0;
  if (const int code = StoreExplicitFunctions()) return code;
  SysBeginBusy();
  // Ends the busy state on every return path below.
  struct BusyEnd {
    ~BusyEnd() { SysEndBusy(); }
  } busy;
  // The old table goes first, so the returns up to McsCreateMatrix need no call of Failed.
  McsDeleteVariable(kTableFolder, kSequenceTable);
  SeqRun run;
  if (const int code = Prepare(&run, kind, sums, true)) return code;
  int shown = 0;
  for (int slot = 1; slot <= 6; ++slot) shown += run.group[slot] >= 0 ? 1 : 0;
  if (shown == 0) return kTableMemory;
  if (McsCreateMatrix(kTableFolder, kSequenceTable, kNumberSize, run.rows, shown * run.w + 1, kNumberType) != kMcsOk)
    return kTableMemory;
  if (const int code = InitWork(run.type)) return Failed(code);
  int done = 0;
  if (const int code = StartRows(&run, &done)) return Failed(code);
  // NextRow returns 0 for terms before the range, so this loop can run far more often than there
  // are rows; the interrupt test therefore comes after every term.
  while (done < run.rows) {
    const int e = NextRow(&run, done);
    if (e < 0) return Failed(-e);
    if (SysPendingInterrupt()) return Failed(kTableBreak);
    done += e;
  }
  if (run.kind != 0)
    if (const int code = ExtraColumns(run)) return Failed(code);
  return 0;
}

int SequenceSumRange(int k, DecimalNumber* out, int from, int to, int form) {
  BcdSetUndefined(out);
  if (k < 1 || k > 3) return kTableMemory;
  (void)form;  // the current type decides, as it does for the table
  if (const int code = StoreExplicitFunctions()) return code;
  // This changes the table's own stored range, and the new values stay after the call; a negative
  // bound keeps the stored one.
  if (from >= 0 && SeqWorkWrite(kSeqTokenStart, PlotInt(from))) return kTableMemory;
  if (to >= 0 && SeqWorkWrite(kSeqTokenEnd, PlotInt(to))) return kTableMemory;
  SeqRun run;
  if (const int code = Prepare(&run, 0, 0, false)) return code;
  const int slot = run.type == kSeqExplicit ? k + 3 : k;
  // The wanted sequence is computed even when it is not selected for the table.
  run.flags |= (1u << (slot - 1)) | (0x40u << (slot - 1)) | SequenceDependencies(slot, run.type);
  if (const int code = InitWork(run.type)) return code;
  int done = 0;
  if (const int code = StartRows(&run, &done)) return code;
  // The start rows' terms: the first working term, or the second one from the second n on.
  DecimalNumber sum = PlotInt(0);
  const DecimalNumber firstN = PlotInt(run.type == kSeqNextFromOne || run.type == kSeqAfterFromOne ? 1 : 0);
  if (run.type != kSeqExplicit && done > 0) {
    // This must be read before the loop, as NextRow goes on adding to the same stored sum. For a
    // two-term type with the terms 1, 1, 2, 3, 5 and the range 1 to 4, sum starts as the second
    // value 1, and the loop adds 2, 3 and 5 to reach 11.
    if (PlotEqual(run.start, firstN)) sum = Work(SumCode(slot));
    else if (TwoTerm(run.type) && PlotEqual(run.start, PlotAdd(firstN, PlotInt(1))))
      sum = Work(kNextTerm + 5 * (slot - 1));
    if (TwoTerm(run.type) && done == 1 && PlotEqual(run.start, firstN)) sum = Work(kCurrentTerm + slot - 1);
  }
  while (done < run.rows) {
    const int e = NextRow(&run, done);
    if (e < 0) return -e;
    if (SysPendingInterrupt()) return kTableBreak;
    if (e > 0) sum = PlotAdd(sum, run.last[slot]);
    done += e;
  }
  *out = sum;
  return 0;
}

int SequenceLoadItems(TableItems* items) {
  items->Clear();
  const int type = SequenceTableType();
  const uint8_t byte = OneTerm(type) ? kTableItemOneTerm : TwoTerm(type) ? kTableItemTwoTerm : kTableItemExplicit;
  for (int k = 1; k <= 3; ++k) {
    const int slot = type == kSeqExplicit ? k + 3 : k;
    // The same test decides the groups in Prepare, and both go in the order a, b, c, so item j
    // belongs to column group j.
    if (!SlotShown(slot, type)) continue;
    auto* f = new GraphFunction(kFnOfX | kFnOwnsTexts, "", k, 0);
    f->kind = byte;
    items->Add(f);
  }
  return items->count > 0 ? 0 : kSeqNoSequence;
}

void SequenceColumnHeader(const TableItems& items, int kind, int column, char* out) {
  out[0] = '\0';
  if (column == 0) {
    std::strcpy(out, "n");
    return;
  }
  const bool explicitForm = items.count > 0 ? items.items[0]->kind == kTableItemExplicit : StupGetFlag(30) == 4;
  const int w = SequenceColumnsPerItem(kind, items.derivatives);
  const int j = (column - 1) / w;
  const int part = (column - 1) % w;
  const int k = j < items.count ? items.items[j]->functionNumber : 1;
  std::string term(1, static_cast<char>('a' + k - 1));
  term += kSubN;
  if (explicitForm) term += "E";
  std::string header;
  const int extraStart = items.derivatives ? 2 : 1;
  if (part == 0) {
    header = term;
  } else if (part == 1 && items.derivatives) {
    header = "\xEC\x78" + term;  // Σ
  } else {
    // With kind 3 and sums, w is 4: column 7 has part 2 and extra 0, which gives "Dfrn", and
    // column 8 has extra 1, which gives "Quot".
    const int extra = part - extraStart;
    static const char* const kExtras[5] = {"", "Dfrn", "Quot", "Dfrn", "Sum"};
    header = kind == 3 && extra == 1 ? "Quot" : kExtras[kind];
  }
  // out must hold at least 16 bytes; strncpy does not close a text that fills its limit, so the
  // last byte is set by hand.
  std::strncpy(out, header.c_str(), 15);
  out[15] = '\0';
}

void SequenceColumnFormula(const TableItems& items, int kind, int column, char* out, int capacity) {
  if (capacity <= 0) return;
  out[0] = '\0';
  if (column == 0 || items.count == 0) return;
  const int w = SequenceColumnsPerItem(kind, items.derivatives);
  const int j = (column - 1) / w;
  // Only the term column of an item has a formula; sums and extra columns leave the text empty.
  if (j >= items.count || (column - 1) % w != 0) return;
  const int k = items.items[j]->functionNumber;
  const int type = SequenceTableType();
  char name[kSeqNameSize];
  SeqVarName(name, type, k, 0);
  const char* data = nullptr;
  uint8_t selected = 0;
  if (SeqVarLookup(k, &data, &selected, type) != 1) return;
  std::string text(1, static_cast<char>('a' + k - 1));
  text += kSubN;
  if (OneTerm(type)) text += std::string(kSubPlus) + "\xEC\xF1";
  else if (TwoTerm(type)) text += std::string(kSubPlus) + "\xEC\xF2";
  else text += "E";
  text += "=";
  text += data;
  std::strncpy(out, text.c_str(), capacity - 1);
  out[capacity - 1] = '\0';
}
