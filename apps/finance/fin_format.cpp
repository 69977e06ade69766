// The financial format settings record "system"/"FinaForm".
#include "apps/finance/fin_format.h"

#include <algorithm>

#include "ui/var_stream.h"

namespace {

constexpr char kName[] = "FinaForm";
constexpr char kFolder[] = "system";
constexpr uint8_t kType = 78;

// For the two-option settings: option kPairs[i][0] is stored as kPairs[i][1], the other
// option as its complement. -1 marks the settings whose option is the stored value.
constexpr int8_t kPairs[kFinSettingCount][2] = {{0, 1}, {0, 1}, {-1, -1}, {0, 0}, {0, 1},
                                                {0, 0}, {0, 0}, {-1, -1}, {-1, -1}};

bool InRange(int32_t i) { return i >= 0 && i < kFinSettingCount; }

}  // namespace

// Defaults go in first, so a variable that does not exist or a header that fails to load leaves a
// complete set. A short record replaces just the leading settings and leaves defaults behind them.
FinFormat::FinFormat() {
  SetDefaults();
  McsVarReader in(kName, kFolder, kType);
  if (!in.Exists()) return;
  StreamHeader header = Header();
  header.Load(in);
  if (in.Failed()) return;
  ReadBytes(in);
}

FinFormat::~FinFormat() {
  McsVarWriter out(kName, kFolder, kType);
  const auto write = [this](DataStream& s) {
    Header().Save(s);
    WriteBytes(s);
  };
  // The same lambda runs before and after StartWritingPass, so both passes put out the same header
  // and the same ten bytes. Anything added to the record belongs inside the lambda.
  write(out);
  out.StartWritingPass();
  write(out);
}

void FinFormat::SetDefaults() {
  // These are options, not stored values: option 1 of setting 0 is stored as 0, and option 0 of
  // setting 4 as 1. The nine stored bytes become 0, 0, 2, 0, 1, 0, 0, 0, 1.
  static constexpr int32_t kDefaultOptions[kFinSettingCount] = {1, 1, 2, 0, 0, 0, 0, 0, 1};
  for (int32_t i = 0; i < kFinSettingCount; ++i) {
    settings_[i] = static_cast<uint8_t>(FinFormatOptionToStored(i, kDefaultOptions[i]));
  }
}

int32_t FinFormat::Get(int32_t i) const { return InRange(i) ? settings_[i] : -1; }

int32_t FinFormat::Set(int32_t i, int32_t v) {
  if (InRange(i)) settings_[i] = static_cast<uint8_t>(v & 0xFF);
  return i;
}

void FinFormat::ReadBytes(DataStream& stream) {
  // A read past the end gives 0 without failing the stream: only bytes really read count.
  uint8_t countByte = 0;
  if (stream.ReadBytes(&countByte, 1) != 1 || stream.Failed()) return;
  // The count is taken as signed: a byte of 200 becomes -56 and no setting is read.
  const int8_t count = static_cast<int8_t>(countByte);
  if (count <= 0) return;
  const int32_t n = std::min<int32_t>(count, kFinSettingCount);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t value = 0;
    // Stopping here keeps the settings read so far.
    if (stream.ReadBytes(&value, 1) != 1 || stream.Failed()) return;
    settings_[i] = value;
  }
}

void FinFormat::WriteBytes(DataStream& stream) const {
  stream.WriteByte(kFinSettingCount);
  stream.WriteBytes(settings_, kFinSettingCount);
}

StreamHeader FinFormat::Header() { return StreamHeader("Financial", "Format", 1, 0); }

int32_t FinFormatStoredToOption(int32_t i, int32_t v) {
  if (!InRange(i) || kPairs[i][0] < 0) return v;
  // For setting 0, stored 1 gives option 0. A value other than the listed one counts as the other
  // option, so a stored 7 gives option 1.
  return v == kPairs[i][1] ? kPairs[i][0] : 1 - kPairs[i][0];
}

int32_t FinFormatOptionToStored(int32_t i, int32_t k) {
  if (!InRange(i) || kPairs[i][0] < 0) return k;
  return k == kPairs[i][0] ? kPairs[i][1] : 1 - kPairs[i][1];
}

int32_t FinGetFormatSetting(int32_t i) {
  // The destructor writes the record back after a plain read too. Two objects alive at once would
  // overwrite each other's changes, the last one destroyed winning.
  FinFormat format;
  return format.Get(i);
}

int32_t FinSetFormatSetting(int32_t i, int32_t v) {
  FinFormat format;
  format.Set(i, v);
  return 1;
}

void FinFormatReset() {
  FinFormat format;
  format.SetDefaults();
}

int32_t FinFormatView::GetOption(int32_t i) const {
  if (!InRange(i) || settings_ == nullptr) return -1;
  return FinFormatStoredToOption(i, settings_[i]);
}

void FinFormatView::SetOption(int32_t i, int32_t k) {
  if (!InRange(i) || settings_ == nullptr) return;
  settings_[i] = static_cast<uint8_t>(FinFormatOptionToStored(i, k));
}
