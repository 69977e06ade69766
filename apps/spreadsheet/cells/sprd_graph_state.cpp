// The graph settings record, its source, the counted pointer and the stored form.
#include "apps/spreadsheet/cells/sprd_graph_state.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "apps/spreadsheet/cells/sprd_notify.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "ui/data_stream.h"

namespace {

// A stored range brought onto the sheet: components within 0..999 and 0..64 by magnitude.
SprdCellRange OntoSheet(int r1, int c1, int r2, int c2) {
  // Taking magnitudes drops the signs and the caps limit the rest, so a stored row of -1200
  // becomes 999. Zero stays zero, and the corners keep their order; a caller that needs them
  // sorted normalises afterwards.
  SprdCellRange range;
  range.row1 = static_cast<int16_t>(std::min(std::abs(r1), kSprdRows));
  range.column1 = static_cast<int16_t>(std::min(std::abs(c1), kSprdColumns));
  range.row2 = static_cast<int16_t>(std::min(std::abs(r2), kSprdRows));
  range.column2 = static_cast<int16_t>(std::min(std::abs(c2), kSprdColumns));
  return range;
}

void SaveRange(DataStream& stream, const SprdCellRange& range) {
  stream.WriteInt16(range.row1);
  stream.WriteInt16(range.column1);
  stream.WriteInt16(range.row2);
  stream.WriteInt16(range.column2);
}

// The reads stand in statements of their own because C++ leaves the evaluation order of call
// arguments open; inside the call they could swap rows and columns. The order matches SaveRange.
SprdCellRange LoadRange(DataStream& stream) {
  const int r1 = stream.ReadInt16();
  const int c1 = stream.ReadInt16();
  const int r2 = stream.ReadInt16();
  const int c2 = stream.ReadInt16();
  return OntoSheet(r1, c1, r2, c2);
}

// Big-endian whatever the stream's order: the fields a handheld copies from its memory.
void WriteRawBig(DataStream& stream, uint32_t value, int bytes) {
  // The buffer limits bytes to four. The highest byte goes first: 0x1234 in two bytes is shifted
  // by 8, then by 0, giving 0x12, 0x34.
  uint8_t out[4];
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
  stream.WriteBytes(out, bytes);
}

uint32_t ReadRawBig(DataStream& stream, int bytes) {
  uint8_t in[4] = {};
  // A short read gives 0, not a value built from part of the bytes.
  if (stream.ReadBytes(in, bytes) != bytes) return 0;
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | in[i];
  return value;
}

}  // namespace

// --- SprdGraphSource ---

SprdGraphSource::SprdGraphSource(SprdSheet* sheet, const SprdCellRange& range, int orient)
    : anchor(range), selection(range), orientation(static_cast<uint16_t>(orient & 0xFF)), sheet_(sheet) {
  anchor.Normalize();
}

// The copy counts its sheet even when other is the owner's uncounted record, since Sheet() answers
// for both bindings and owner_ stays null here.
SprdGraphSource::SprdGraphSource(const SprdGraphSource& other)
    : anchor(other.anchor),
      selection(other.selection),
      orientation(other.orientation),
      labelRow(other.labelRow),
      labelColumn(other.labelColumn),
      sheet_(other.Sheet()) {}

// As in the copy constructor, the binding ends up counted whatever it was before. A sheet that
// assigns into its own record has to call Bind(sheet, false) afterwards, or it would hold a count
// on itself.
SprdGraphSource& SprdGraphSource::operator=(const SprdGraphSource& other) {
  if (this == &other) return *this;
  SprdSheet* sheet = other.Sheet();
  sheet_ = sheet;
  owner_ = nullptr;
  anchor = other.anchor;
  selection = other.selection;
  orientation = other.orientation;
  labelRow = other.labelRow;
  labelColumn = other.labelColumn;
  return *this;
}

SprdSheet* SprdGraphSource::counted_sheet() const { return static_cast<SprdSheet*>(sheet_.Get()); }

// One of sheet_ and owner_ at most is set after this. Sheet() asks owner_ first, so the counted
// branch must clear it, and the uncounted branch must give up the old count.
void SprdGraphSource::Bind(SprdSheet* sheet, bool counted) {
  if (counted) {
    sheet_ = sheet;
    owner_ = nullptr;
  } else {
    sheet_.Release();
    owner_ = sheet;
  }
}

void SprdGraphSource::Save(DataStream& stream) const {
  if (stream.Failed()) return;
  SaveRange(stream, anchor);
  SaveRange(stream, selection);
  stream.WriteInt16(static_cast<int16_t>(orientation));
  stream.WriteInt16(labelRow);
  stream.WriteInt16(labelColumn);
}

// The source is left unbound, also on failure, so the caller binds it again. Anchor is sorted
// after loading; selection is brought onto the sheet but keeps the stored order of its corners.
void SprdGraphSource::Load(DataStream& stream) {
  Bind(nullptr);
  if (stream.Failed()) return;
  anchor = LoadRange(stream);
  anchor.Normalize();
  selection = LoadRange(stream);
  const uint16_t orient = static_cast<uint16_t>(stream.ReadInt16());
  // Only the two orientations exist; anything else reads as column series.
  orientation = orient == 1 ? 1 : 0;
  labelRow = stream.ReadInt16();
  labelColumn = stream.ReadInt16();
}

// --- SprdGraphState ---

SprdGraphState::SprdGraphState(const SprdGraphSource& src)
    : xmin(0), xmax(10), ymin(0), ymax(10), source(src), binStart(0), binWidth(0) {}

// The member initialisers have already set both arrays to null and the counts to 0, so Assign can
// free and resize them as on a used record. The use count starts at 0 until a ref attaches.
SprdGraphState::SprdGraphState(const SprdGraphState& other) : source(other.source) { Assign(other); }

SprdGraphState::~SprdGraphState() {
  delete[] regressions_;
  delete[] columns_;
}

void SprdGraphState::Assign(const SprdGraphState& other) {
  // Without this test SetRegressionCount would free the very entries that are to be copied.
  if (this == &other) return;
  source = other.source;
  xmin = other.xmin;
  xmax = other.xmax;
  ymin = other.ymin;
  ymax = other.ymax;
  graphKind = other.graphKind;
  axesMode = other.axesMode;
  optionBits = other.optionBits;
  binStart = other.binStart;
  binWidth = other.binWidth;
  SetRegressionCount(other.regressionCount_);
  for (int i = 0; i < regressionCount_; ++i) regressions_[i] = other.regressions_[i];
  SetColumnCount(other.columnCount_);
  for (int i = 0; i < columnCount_; ++i) columns_[i] = other.columns_[i];
}

// Old entries are dropped, not carried over, and the new ones start as zeros. A count of 0 or less
// leaves the array null; a negative one is kept as given, which the index tests and the clamp in
// Save allow for.
void SprdGraphState::SetRegressionCount(int n) {
  delete[] regressions_;
  regressions_ = nullptr;
  regressionCount_ = n;
  if (n > 0) regressions_ = new SprdRegression[static_cast<size_t>(n)]();
}

void SprdGraphState::SetRegression(int i, uint32_t kind, int32_t series) {
  if (i >= 0 && i < regressionCount_) regressions_[i] = SprdRegression{kind, series};
}

SprdRegression SprdGraphState::GetRegression(int i) const {
  return i >= 0 && i < regressionCount_ ? regressions_[i] : SprdRegression{0, 0};
}

void SprdGraphState::SetColumnCount(int n) {
  delete[] columns_;
  columns_ = nullptr;
  columnCount_ = n;
  if (n > 0) columns_ = new int32_t[static_cast<size_t>(n)]();
}

void SprdGraphState::SetColumn(int i, int32_t series) {
  if (i >= 0 && i < columnCount_) columns_[i] = series;
}

int32_t SprdGraphState::GetColumn(int i) const { return i >= 0 && i < columnCount_ ? columns_[i] : 0; }

void SprdGraphState::Save(DataStream& stream) const {
  if (stream.Failed()) return;
  source.Save(stream);
  stream.WriteNumber(xmin);
  stream.WriteNumber(xmax);
  stream.WriteNumber(ymin);
  stream.WriteNumber(ymax);
  stream.WriteInt32(graphKind);
  stream.WriteInt32(static_cast<int32_t>(axesMode));
  WriteRawBig(stream, optionBits, 2);
  // A negative count is written as 0, so the number stored agrees with the entries that follow it.
  const int n = std::max(regressionCount_, 0);
  stream.WriteInt32(n);
  for (int i = 0; i < n && !stream.Failed(); ++i) {
    WriteRawBig(stream, regressions_[i].kind, 4);
    stream.WriteInt32(regressions_[i].series);
  }
  const int m = std::max(columnCount_, 0);
  stream.WriteInt32(m);
  for (int i = 0; i < m && !stream.Failed(); ++i) stream.WriteInt32(columns_[i]);
  stream.WriteNumber(binStart);
  stream.WriteNumber(binWidth);
}

void SprdGraphState::Load(DataStream& stream) {
  if (stream.Failed()) return;
  source.Load(stream);
  stream.ReadNumber(&xmin);
  stream.ReadNumber(&xmax);
  stream.ReadNumber(&ymin);
  stream.ReadNumber(&ymax);
  graphKind = stream.ReadInt32();
  axesMode = static_cast<uint32_t>(stream.ReadInt32());
  optionBits = static_cast<uint16_t>(ReadRawBig(stream, 2));
  const int32_t n = stream.ReadInt32();
  // From here on a failure leaves a partly loaded record: the fields above are already replaced
  // while the lists may still be the old ones. The caller has to look at the stream's state.
  if (stream.Failed()) return;
  // Eight bytes an entry: a count the stream cannot hold is refused before anything is made.
  if (n > 0 && static_cast<int64_t>(n) * 8 > stream.MaxReadable()) {
    stream.SetError(kSprdMsgDataError);
    return;
  }
  SetRegressionCount(n);
  // The loop ends at the first stream error; later entries keep the zeros SetRegressionCount gave
  // them.
  for (int i = 0; i < n && !stream.Failed(); ++i) {
    regressions_[i].kind = ReadRawBig(stream, 4);
    regressions_[i].series = stream.ReadInt32();
  }
  const int32_t m = stream.ReadInt32();
  if (stream.Failed()) return;
  // Same test as for the regressions, with four bytes an entry: 100 columns need 400 readable
  // bytes.
  if (m > 0 && static_cast<int64_t>(m) * 4 > stream.MaxReadable()) {
    stream.SetError(kSprdMsgDataError);
    return;
  }
  SetColumnCount(m);
  for (int i = 0; i < m && !stream.Failed(); ++i) columns_[i] = stream.ReadInt32();
  // Older streams end before the bin numbers, so binStart and binWidth keep the values they had
  // before the load.
  if (stream.CurrentVersion() >= 3) {
    stream.ReadNumber(&binStart);
    stream.ReadNumber(&binWidth);
  }
}

// --- SprdGraphStateRef ---

void SprdGraphStateRef::Attach(SprdGraphState* state) {
  // Overwrites state_ without releasing it, so it may be called only on an empty ref: from a
  // constructor or after Release.
  state_ = state;
  if (state_) ++state_->useCount;
}

void SprdGraphStateRef::Release() {
  if (!state_) return;
  // A count of 1 means this ref is the last holder, and the record goes with it. Otherwise just
  // this ref's share is given back.
  if (state_->useCount < 2) {
    delete state_;
  } else {
    --state_->useCount;
  }
  state_ = nullptr;
}

SprdGraphStateRef& SprdGraphStateRef::operator=(SprdGraphState* state) {
  // Assigning the record already held must stop here: with a count of 1, Release would delete it
  // before Attach could count it again.
  if (state == state_) return *this;
  Release();
  Attach(state);
  return *this;
}

void SprdGraphStateRef::MakeUnique() {
  if (!state_ || state_->useCount <= 1) return;
  // The count is at least 2 here, so lowering it cannot orphan the record. With three holders it
  // drops to 2 for the others, and the copy, which starts at 0, gets 1 from Attach. The copy's
  // source counts its sheet, as copied sources do.
  --state_->useCount;
  SprdGraphState* copy = new SprdGraphState(*state_);
  state_ = nullptr;
  Attach(copy);
}
