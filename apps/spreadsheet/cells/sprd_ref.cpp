// Cell references and ranges: text forms, parsing, moves, shifts and stored forms.
#include "apps/spreadsheet/cells/sprd_ref.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "numtext/mbtext.h"
#include "ui/data_stream.h"

namespace {

// Holds cell references and ranges as signed 16-bit components and reads, prints, moves and
// compares them. A negative component is absolute (printed with "$"), 0 is a missing one (printed
// as "?"), and the magnitude is the 1-based position, so most comparisons go through Mag or Eff,
// which also counts 0 as 1. SprdRefShift rewrites references and ranges after rows or columns are
// inserted or deleted, building on the sign-keeping move and on sorted corners.
int Mag(int v) { return v < 0 ? -v : v; }
int Eff(int v) { return v == 0 ? 1 : Mag(v); }
// A magnitude given the sign of the original component (0 stays 0).
int WithSign(int original, int magnitude) { return original < 0 ? -magnitude : (original == 0 ? 0 : magnitude); }

bool IsBlank(unsigned char c) { return c == ' '; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Length of the absolute-reference sign at p: "$" (1), 0xEDEB (2), or 0.
int DollarAt(const char* p) {
  // The second byte is read only after the first matched 0xED, so a terminator at p is never
  // passed.
  const auto c = static_cast<unsigned char>(p[0]);
  if (c == '$') return 1;
  if (c == 0xED && static_cast<unsigned char>(p[1]) == 0xEB) return 2;
  return 0;
}

// Letters have no zero digit, hence the 1 taken off before each division. Column 28 gives 27 % 26
// = 1, B, then 27 / 26 = 1, A; the letters come out last first and are reversed to AB.
void AppendColumnLetters(int column, char* out, int* at) {
  char letters[8];
  int n = 0;
  while (column > 0 && n < 8) {
    letters[n++] = static_cast<char>('A' + (column - 1) % 26);
    column = (column - 1) / 26;
  }
  while (n > 0) out[(*at)++] = letters[--n];
}

void AppendNumber(int value, char* out, int* at) {
  char digits[12];
  int n = 0;
  // The body runs at least once, so 0 would still print a digit.
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 12);
  while (n > 0) out[(*at)++] = digits[--n];
}

}  // namespace

// --- SprdCellRef ---

MbString SprdCellRef::ToText() const {
  // Row 5 with column -3 prints as $C5. A 16-bit component needs at most four letters or five
  // digits, so 24 bytes are ample.
  char text[24];
  int at = 0;
  if (column < 0) text[at++] = '$';
  if (column == 0) {
    text[at++] = '?';
  } else {
    AppendColumnLetters(Mag(column), text, &at);
  }
  if (row < 0) text[at++] = '$';
  if (row == 0) {
    text[at++] = '?';
  } else {
    AppendNumber(Mag(row), text, &at);
  }
  text[at] = 0;
  return MbString(text);
}

SprdCellRef SprdCellRef::Magnitudes() const { return SprdCellRef(Eff(row), Eff(column)); }

// Subtracts the stored components as they are, signs included; for a plain distance both sides
// must be free of absolute marks.
SprdCellRef SprdCellRef::Difference(const SprdCellRef& other) const {
  return SprdCellRef(row - other.row, column - other.column);
}

// Clamps the signed value, not the magnitude: an absolute row of -5 becomes 1.
void SprdCellRef::Clamp() {
  row = static_cast<int16_t>(std::clamp<int>(row, 1, kSprdRows));
  column = static_cast<int16_t>(std::clamp<int>(column, 1, kSprdColumns));
}

void SprdCellRef::ClampFromZero() {
  row = static_cast<int16_t>(std::clamp<int>(row, 0, kSprdRows));
  column = static_cast<int16_t>(std::clamp<int>(column, 0, kSprdColumns));
}

// The sum is formed and clamped as int before it is narrowed, so a large delta cannot wrap around
// in 16 bits.
void SprdCellRef::Add(int rowDelta, int columnDelta) {
  const int r = std::clamp(row + rowDelta, 1, kSprdRows);
  const int c = std::clamp(column + columnDelta, 1, kSprdColumns);
  row = static_cast<int16_t>(r);
  column = static_cast<int16_t>(c);
}

void SprdCellRef::MoveKeepingSigns(int rowDelta, int columnDelta) {
  // A missing component stays missing: nothing moves an invalid reference back onto the sheet.
  const int r = row == 0 ? 0 : std::clamp(Mag(row) + rowDelta, 1, kSprdRows);
  const int c = column == 0 ? 0 : std::clamp(Mag(column) + columnDelta, 1, kSprdColumns);
  // The sign is taken from the old component before it is overwritten: -4 moved by 1 gives
  // magnitude 5 and is stored as -5.
  row = static_cast<int16_t>(WithSign(row, r));
  column = static_cast<int16_t>(WithSign(column, c));
}

// Moves only relative components, as when a formula is copied. Absolute ones stay put, and one
// that leaves the sheet becomes 0 rather than being clamped: row 2 moved by -3 is missing.
void SprdCellRef::MoveRelative(int rowDelta, int columnDelta) {
  if (row > 0) {
    const int r = row + rowDelta;
    row = static_cast<int16_t>(r <= 0 || r > kSprdRows ? 0 : r);
  }
  if (column > 0) {
    const int c = column + columnDelta;
    column = static_cast<int16_t>(c <= 0 || c > kSprdColumns ? 0 : c);
  }
}

// Steps through the cells with carry: one row past the bottom of column 2 becomes row 1 of column
// 3, and likewise from the last column to the next row. Absolute marks are dropped.
void SprdCellRef::AdvanceWrapping(int rowDelta, int columnDelta) {
  int r = Mag(row) + rowDelta;
  int c = Mag(column) + columnDelta;
  while (r > kSprdRows && c < kSprdColumns) {
    r -= kSprdRows;
    ++c;
  }
  while (c > kSprdColumns && r < kSprdRows) {
    c -= kSprdColumns;
    ++r;
  }
  // What still lies off the sheet, also above or left of it, goes to the bottom right cell.
  if (r < 1 || r > kSprdRows || c < 1 || c > kSprdColumns) {
    r = kSprdRows;
    c = kSprdColumns;
  }
  row = static_cast<int16_t>(r);
  column = static_cast<int16_t>(c);
}

// Tests both dimensions at once, so two cells can be neither at-or-after nor at-or-before each
// other: B1 and A9 are such a pair. Before and After rank them instead.
bool SprdCellRef::AtOrAfter(const SprdCellRef& o) const {
  return Mag(column) >= Mag(o.column) && Mag(row) >= Mag(o.row);
}

bool SprdCellRef::AtOrBefore(const SprdCellRef& o) const {
  return Mag(column) <= Mag(o.column) && Mag(row) <= Mag(o.row);
}

// Column first, then row: A9 comes before B1. Together with After this orders the cells down each
// column in turn.
bool SprdCellRef::Before(const SprdCellRef& o) const {
  if (Mag(column) != Mag(o.column)) return Mag(column) < Mag(o.column);
  return Mag(row) < Mag(o.row);
}

bool SprdCellRef::After(const SprdCellRef& o) const {
  if (Mag(column) != Mag(o.column)) return Mag(column) > Mag(o.column);
  return Mag(row) > Mag(o.row);
}

void SprdCellRef::Save(DataStream& stream) const {
  if (stream.Failed()) return;
  stream.WriteInt16(row);
  stream.WriteInt16(column);
}

// Reads in the order Save wrote: row, then column.
void SprdCellRef::Load(DataStream& stream) {
  if (stream.Failed()) return;
  const int16_t r = stream.ReadInt16();
  const int16_t c = stream.ReadInt16();
  // A read cut short leaves the reference as it was.
  if (stream.Failed()) return;
  row = r;
  column = c;
}

// --- SprdCellRange ---

void SprdCellRange::Set(int r1, int c1, int r2, int c2) {
  row1 = static_cast<int16_t>(r1);
  column1 = static_cast<int16_t>(c1);
  row2 = static_cast<int16_t>(r2);
  column2 = static_cast<int16_t>(c2);
  SortCorners();
  // After sorting, a 0 given for either corner sits in the first one and opens that dimension:
  // rows 0 and 0 with columns 2 and 4 mean columns B to D over all rows.
  if (column1 == 0) column2 = kSprdColumns;
  if (row1 == 0) row2 = kSprdRows;
}

// Magnitudes turns a missing component into 1 and drops signs, so this path never produces an open
// dimension.
void SprdCellRange::SetFromRefs(const SprdCellRef& first, const SprdCellRef& second) {
  const SprdCellRef a = first.Magnitudes();
  const SprdCellRef b = second.Magnitudes();
  Set(a.row, a.column, b.row, b.column);
}

void SprdCellRange::WholeSheet() {
  row1 = 1;
  column1 = 1;
  row2 = kSprdRows;
  column2 = kSprdColumns;
}

// Each dimension is swapped on its own and the sign travels with its component: columns -4 and 2
// become 2 and -4.
void SprdCellRange::SortCorners() {
  if (Mag(column2) < Mag(column1)) std::swap(column1, column2);
  if (Mag(row2) < Mag(row1)) std::swap(row1, row2);
}

void SprdCellRange::Normalize() {
  if (column1 > column2) std::swap(column1, column2);
  if (row1 > row2) std::swap(row1, row2);
  // Unlike SortCorners this compares signed values, and a start of 0 is replaced by the explicit
  // full extent, leaving both corners on the sheet.
  if (column1 <= 0) {
    column1 = 1;
    column2 = kSprdColumns;
  }
  if (row1 <= 0) {
    row1 = 1;
    row2 = kSprdRows;
  }
  row2 = static_cast<int16_t>(std::clamp<int>(row2, 1, kSprdRows));
  column2 = static_cast<int16_t>(std::clamp<int>(column2, 1, kSprdColumns));
}

// Needs sorted corners. Rows 2 to 5 give 4; with an open start the end itself is the count, as 0
// stands for a start at 1.
int SprdCellRange::RowCount() const { return row1 == 0 ? Mag(row2) : Mag(row2) - Mag(row1) + 1; }
int SprdCellRange::ColumnCount() const { return column1 == 0 ? Mag(column2) : Mag(column2) - Mag(column1) + 1; }
int SprdCellRange::FirstRow() const { return Eff(row1); }
int SprdCellRange::FirstColumn() const { return Eff(column1); }
int SprdCellRange::LastRow() const { return Mag(row2); }
int SprdCellRange::LastColumn() const { return Mag(column2); }

bool SprdCellRange::CoversAllColumns() const { return column1 == 0 || (column1 == 1 && column2 == kSprdColumns); }
bool SprdCellRange::CoversAllRows() const { return row1 == 0 || (row1 == 1 && row2 == kSprdRows); }

bool SprdCellRange::Contains(const SprdCellRef& cell) const {
  const int r = Mag(cell.row);
  const int c = Mag(cell.column);
  return r >= Mag(row1) && r <= Mag(row2) && c >= Mag(column1) && c <= Mag(column2);
}

// Takes over the cell's component with its sign. Each edge is tested separately, so a cell outside
// in one dimension widens only that one.
void SprdCellRange::ExtendTo(const SprdCellRef& cell) {
  if (Mag(cell.row) < Mag(row1)) row1 = cell.row;
  if (Mag(cell.row) > Mag(row2)) row2 = cell.row;
  if (Mag(cell.column) < Mag(column1)) column1 = cell.column;
  if (Mag(cell.column) > Mag(column2)) column2 = cell.column;
}

bool SprdCellRange::Equals(const SprdCellRange& o) const {
  return Mag(row1) == Mag(o.row1) && Mag(column1) == Mag(o.column1) && Mag(row2) == Mag(o.row2) &&
         Mag(column2) == Mag(o.column2);
}

// Works on a normalized copy, so the range itself keeps its open dimensions; a single cell prints
// as B2 and not as B2:B2.
MbString SprdCellRange::ToText() const {
  SprdCellRange r = *this;
  r.Normalize();
  MbString text = r.First().ToText();
  if (Mag(r.row1) != Mag(r.row2) || Mag(r.column1) != Mag(r.column2)) {
    text.AppendCStr(":");
    text.Append(r.Second().ToText());
  }
  return text;
}

void SprdCellRange::Save(DataStream& stream) const {
  if (stream.Failed()) return;
  stream.WriteInt16(row1);
  stream.WriteInt16(column1);
  stream.WriteInt16(row2);
  stream.WriteInt16(column2);
}

void SprdCellRange::Load(DataStream& stream) {
  if (stream.Failed()) return;
  // The values go into a local array first, so that a failed read changes none of the corners.
  int16_t v[4];
  for (int16_t& x : v) x = stream.ReadInt16();
  if (stream.Failed()) return;
  row1 = v[0];
  column1 = v[1];
  row2 = v[2];
  column2 = v[3];
}

// --- Parsing ---

int ParseRefText(const char* text, const char** stop, SprdCellRef* ref) {
  // Reads one reference and reports what follows it. For "$B$12:C3" the column is 2 and the row
  // 12, both absolute, so the reference holds -12 and -2 and stop points at the colon. On failure
  // ref is untouched and stop marks where reading ended.
  const char* p = text;
  auto finish = [&](int status) {
    if (stop) *stop = p;
    return status;
  };
  while (IsBlank(static_cast<unsigned char>(*p))) ++p;
  bool absoluteColumn = false;
  if (const int n = DollarAt(p)) {
    absoluteColumn = true;
    p += n;
  }
  int column = 0;
  while (IsLetter(static_cast<unsigned char>(*p))) {
    // Masking with 0xDF folds lower case to upper; "ab" gives 1, then 1 * 26 + 2 = 28.
    const int letter = (static_cast<unsigned char>(*p) & 0xDF) - 'A' + 1;
    const int next = column * 26 + letter;
    // Testing the limit at each letter also keeps a long word from overflowing the number.
    if (next > kSprdColumns) return finish(kSprdParseNone);
    column = next;
    ++p;
  }
  if (column == 0) return finish(kSprdParseNone);
  bool absoluteRow = false;
  if (const int n = DollarAt(p)) {
    absoluteRow = true;
    p += n;
  }
  int row = 0;
  while (IsDigit(static_cast<unsigned char>(*p))) {
    const int next = row * 10 + (*p - '0');
    if (next > kSprdRows) return finish(kSprdParseNone);
    row = next;
    ++p;
  }
  // No digits and a row of 0 are refused alike.
  if (row == 0) return finish(kSprdParseNone);
  while (IsBlank(static_cast<unsigned char>(*p))) ++p;
  if (ref) *ref = SprdCellRef(absoluteRow ? -row : row, absoluteColumn ? -column : column);
  if (*p == ':') return finish(kSprdParseRange);
  if (*p == 0) return finish(kSprdParseEnd);
  return finish(kSprdParseMore);
}

int ParseRangeText(const char* text, const char** stop, SprdCellRef* first, SprdCellRef* second) {
  const char* end = text;
  // The first reference must end at a colon, and end + 1 steps over it. The answer is the second
  // one's status, so "A1:B2:C3" returns kSprdParseRange again. A failure may come after first was
  // already filled in.
  if (ParseRefText(text, &end, first) != kSprdParseRange) {
    if (stop) *stop = end;
    return kSprdParseNone;
  }
  return ParseRefText(end + 1, stop, second);
}

// Walks back from pos over blanks, row digits, a sign, column letters and another sign, the
// reverse of ParseRefText. In "1+$AB$12" with pos at the end it returns the first "$". The shape
// is not verified, so a bare number is returned too and the caller still has to parse; with
// nothing to step over the result is pos.
const char* FindRefStart(const char* text, const char* pos) {
  if (!text || !pos || pos <= text) return text;
  // The character starts up to pos, so that the walk back never lands inside a two-byte
  // character whose second byte looks like a letter, a digit or "$".
  std::vector<const char*> starts;
  for (const char* p = text; p < pos && *p;) {
    starts.push_back(p);
    MbNextChar(&p);
  }
  size_t i = starts.size();
  auto single = [&](size_t k) -> int {
    const char* s = starts[k];
    const char* next = k + 1 < starts.size() ? starts[k + 1] : pos;
    // A character of two bytes gives -1, which matches no blank, digit or letter.
    return next - s == 1 ? static_cast<unsigned char>(*s) : -1;
  };
  auto isDollar = [&](size_t k) { return single(k) == '$' || DollarAt(starts[k]) == 2; };
  while (i > 0 && single(i - 1) == ' ') --i;
  while (i > 0 && single(i - 1) >= 0 && IsDigit(static_cast<unsigned char>(single(i - 1)))) --i;
  if (i > 0 && isDollar(i - 1)) --i;
  while (i > 0 && single(i - 1) >= 0 && IsLetter(static_cast<unsigned char>(single(i - 1)))) --i;
  if (i > 0 && isDollar(i - 1)) --i;
  return i < starts.size() ? starts[i] : pos;
}

// --- Shifts ---

bool SprdRefShift::AdjustRef(SprdCellRef* ref) {
  // With an area spanning all columns: inserting row 3 leaves row 2 alone and moves 3 to 4;
  // deleting rows 3 to 4 leaves row 2, makes row 3 missing and moves 6 to 4. Absolute references
  // shift as well, since the cell they name has moved.
  const SprdCellRef before = *ref;
  const int r = Eff(ref->row);
  const int c = Eff(ref->column);
  const bool insertion = rowDelta > 0 || columnDelta > 0;
  const bool withinEnd = r <= area.LastRow() && c <= area.LastColumn();
  if (insertion) {
    if (withinEnd && ((rowDelta > 0 && r < area.FirstRow()) || (columnDelta > 0 && c < area.FirstColumn())))
      return false;
  } else if (withinEnd) {
    // The target cell itself is deleted, so both components go to 0, and later moves keep them
    // there.
    if (r >= area.FirstRow() && c >= area.FirstColumn()) {
      ref->row = 0;
      ref->column = 0;
    }
    const bool altered = ref->row != before.row || ref->column != before.column;
    if (altered) changed = 1;
    return altered;
  }
  ref->MoveKeepingSigns(rowDelta, columnDelta);
  const bool altered = ref->row != before.row || ref->column != before.column;
  // The flag is only raised here, never lowered, so it gathers over many references. One held at
  // the sheet's edge by clamping counts as unaltered.
  if (altered) changed = 1;
  return altered;
}

namespace {

// One dimension of a range against the inserted or deleted indexes a..b; start and end
// are the signed corner components (start's magnitude the smaller). Returns whether the
// dimension was touched.
bool AdjustDimension(int16_t* start, int16_t* end, int a, int b, int delta, int limit) {
  const int s = Eff(*start);
  const int e = Mag(*end);
  // The distance comes from the area; of delta only the sign is used.
  const int n = b - a + 1;
  int ns = s;
  int ne = e;
  if (delta > 0) {
    if (s == a) {
      ns = s + n;
      ne = e + n;
    } else if (s < a && a <= e) {
      // The insertion falls inside the range, so only its end moves: 2 to 5 with one index
      // inserted at 4 becomes 2 to 6.
      ne = e + n;
    } else {
      return false;
    }
  } else {
    if (e < a || s > b) return false;
    if (s >= a) {
      // Wholly deleted: both ends become 0, the mark of a missing component.
      if (e <= b) {
        *start = 0;
        *end = 0;
        return true;
      }
      // The head is cut off and the rest closes up: 5 to 9 without 4 to 6 becomes 4 to 6.
      ns = a;
      ne = e - n;
    } else {
      // A cut in the middle shortens the range, 2 to 9 without 4 to 6 becoming 2 to 6; a cut
      // through the tail ends it just before the area, 2 to 5 becoming 2 to 3.
      ne = e >= b ? e - n : a - 1;
    }
  }
  ns = std::clamp(ns, 1, limit);
  ne = std::clamp(ne, 1, limit);
  *start = static_cast<int16_t>(*start < 0 ? -ns : ns);
  *end = static_cast<int16_t>(*end < 0 ? -ne : ne);
  return true;
}

}  // namespace

bool SprdRefShift::AdjustRange(SprdCellRange* range) {
  SprdCellRange r = *range;
  r.SortCorners();
  const bool insertion = rowDelta > 0 || columnDelta > 0;
  const bool deletion = !insertion && (rowDelta < 0 || columnDelta < 0);
  // A range starting past the area keeps its size and moves as a whole, as does one at or behind
  // an insertion; the other cases change its extent below.
  const bool after = r.FirstColumn() > area.LastColumn() || r.FirstRow() > area.LastRow();
  if ((columnDelta > 0 && area.FirstColumn() <= r.FirstColumn()) ||
      (rowDelta > 0 && area.FirstRow() <= r.FirstRow()) || after) {
    SprdCellRef a = r.First();
    SprdCellRef b = r.Second();
    a.MoveKeepingSigns(rowDelta, columnDelta);
    b.MoveKeepingSigns(rowDelta, columnDelta);
    r.row1 = a.row;
    r.column1 = a.column;
    r.row2 = b.row;
    r.column2 = b.column;
  } else {
    bool touched = false;
    if (columnDelta != 0)
      touched |= AdjustDimension(&r.column1, &r.column2, area.FirstColumn(), area.LastColumn(), columnDelta,
                                 kSprdColumns);
    if (rowDelta != 0)
      touched |= AdjustDimension(&r.row1, &r.row2, area.FirstRow(), area.LastRow(), rowDelta, kSprdRows);
    if (!touched && deletion && area.Contains(r.First()) && area.Contains(r.Second())) {
      r.row1 = r.column1 = r.row2 = r.column2 = 0;
    }
  }
  // The comparison is with the sorted original, so corners that merely swapped places do not count
  // as a change, and the caller's range is then left unwritten.
  SprdCellRange sorted = *range;
  sorted.SortCorners();
  if (r.row1 == sorted.row1 && r.column1 == sorted.column1 && r.row2 == sorted.row2 &&
      r.column2 == sorted.column2)
    return false;
  *range = r;
  changed = 1;
  return true;
}
