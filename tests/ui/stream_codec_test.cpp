// The stream compression codec: block format, encoder choices, decoder checks.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "storage/stream_file.h"
#include "ui/stream_codec.h"

namespace { inline namespace TLX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

// Goes through the static entry point, which needs no file, so tests can compare the encoded bytes
// directly.
Bytes Compress(const Bytes& data) {
  Bytes out;
  StreamCodec::Compress(data.data(), static_cast<int32_t>(data.size()), &out);
  return out;
}

// Decodes `n` bytes of compressed input; returns them and the file's error.
Bytes Decode(const Bytes& compressed, int32_t n, int32_t* error) {
  MemoryStreamFile file(compressed);
  file.Open(StreamFile::kModeRead, 0);
  StreamCodec codec(&file, StreamCodec::kReadWindow);
  codec.SetMode(StreamCodec::kModeCompressed);
  Bytes out(static_cast<size_t>(n));
  // The result of Read is dropped; a refused block shows only in the file's error code, fetched
  // afterwards.
  codec.Read(out.data(), n);
  *error = file.ErrorCode();
  return out;
}

TEST(StreamCodec, EightEqualBytes) {
  // 0x04 starts a run of four literals. In 0x86 0x04 the top bit marks a reference, the next six
  // bits give length 3, and the low bit with the second byte gives distance 4. Length must stay
  // below distance, so the eighth byte needs its own literal run, 0x01 0xBB.
  EXPECT_EQ(Compress(Bytes(8, 0xBB)), (Bytes{0x04, 0xBB, 0xBB, 0xBB, 0xBB, 0x86, 0x04, 0x01, 0xBB}));
}

TEST(StreamCodec, LiteralRunsStopAt127) {
  Bytes data(300);
  // Steps of 1, then of 3: no pair of neighbours, so no three bytes, repeat.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i < 256 ? i : i * 3);
  const Bytes out = Compress(data);
  // 300 literals split into 127 + 127 + 46, and each run adds one control byte, at offsets 0, 128
  // and 256.
  ASSERT_EQ(out.size(), 303u);
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(out[128], 127);
  EXPECT_EQ(out[256], 46);
}

TEST(StreamCodec, RoundTripsThroughFileInBothPasses) {
  std::mt19937 random(7);
  Bytes data;
  for (int i = 0; i < 5000; ++i) {
    // Runs, repeats at various distances and noise.
    const int kind = static_cast<int>(random() % 3);
    if (kind == 0) data.insert(data.end(), random() % 40, static_cast<uint8_t>(random()));
    if (kind == 1 && data.size() > 300) {
      const size_t from = data.size() - 1 - random() % 300;
      // The limit is drawn again on each pass, so most copies end well before 70 bytes. The source
      // may overlap the bytes being appended.
      for (size_t k = 0; k < random() % 70; ++k) data.push_back(data[from + k % (data.size() - from)]);
    }
    if (kind == 2) data.push_back(static_cast<uint8_t>(random()));
  }
  const int32_t n = static_cast<int32_t>(data.size());

  // Without a file this pass only counts. The writing pass must repeat the same Write calls, split
  // at 1000, for its final position to match the measured size.
  StreamCodec measure(nullptr, StreamCodec::kWriteWindow);
  measure.SetMode(StreamCodec::kModeCompressed);
  measure.Write(data.data(), 1000, false);
  measure.Write(data.data() + 1000, n - 1000, false);
  const int32_t size = measure.FinishMeasuring();

  MemoryStreamFile file;
  file.Open(StreamFile::kModeWrite, size);
  StreamCodec writer(&file, StreamCodec::kWriteWindow);
  writer.SetMode(StreamCodec::kModeCompressed);
  writer.Write(data.data(), 1000, true);
  writer.Write(data.data() + 1000, n - 1000, true);
  writer.Flush(true);
  ASSERT_EQ(file.ErrorCode(), 0);
  ASSERT_EQ(file.Position(), size);
  EXPECT_LT(size, n);

  int32_t error = -1;
  EXPECT_EQ(Decode(file.Content(), n, &error), data);
  EXPECT_EQ(error, 0);
}

TEST(StreamCodec, DecoderRefusesBadBlocks) {
  struct Case {
    Bytes input;
    int32_t want;
    int32_t error;
  };
  // The prefix 0x04, 1, 2, 3, 4 decodes to four valid bytes. Where it is used, the wanted count
  // adds the reference's length, as in 4 + 3 = 7, so that Read has to reach the bad block.
  const Case cases[] = {
      {{0x00}, 1, 16},                                  // control byte 0
      {{0x86, 0x04}, 3, 415},                           // nothing decoded yet
      {{0x04, 1, 2, 3, 4, 0x86, 0x00}, 7, 415},         // distance 0
      {{0x04, 1, 2, 3, 4, 0x8A, 0x04}, 9, 415},         // length 5 not below distance 4
      {{0x04, 1, 2, 3, 4, 0x87, 0xFF}, 7, 415},         // distance 511 beyond the data
      {{0x05, 1, 2}, 5, 0x19},                          // literal run cut short
      {{0x04, 1, 2, 3, 4, 0x86}, 7, 0x19},              // reference cut short
  };
  for (const Case& c : cases) {
    int32_t error = 0;
    Decode(c.input, c.want, &error);
    EXPECT_EQ(error, c.error);
  }
}

TEST(StreamCodec, ModeChanges) {
  MemoryStreamFile file(Bytes{1});
  StreamCodec codec(&file, StreamCodec::kReadWindow);
  EXPECT_EQ(codec.SetMode(StreamCodec::kModeCompressed), 0);
  EXPECT_EQ(codec.SetMode(StreamCodec::kModePlain), 3);
  EXPECT_EQ(file.ErrorCode(), 0);
  // Comes last because it leaves the file failed; the check before it needs a clean error code.
  codec.SetMode(StreamCodec::kModeInvalid);
  EXPECT_EQ(file.ErrorCode(), 458);
  EXPECT_TRUE(file.IsFailed());
}

}}  // namespace
