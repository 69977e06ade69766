// Fuzz target of the stream codec: decodes arbitrary compressed input in
// pieces, and round-trips the input through the encoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "storage/stream_file.h"
#include "ui/stream_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  // Decoding: the first byte chooses the piece size of the reads.
  if (size > 0) {
    const int32_t piece = 1 + data[0] % 200;
    MemoryStreamFile file(std::vector<uint8_t>(data + 1, data + size));
    file.Open(StreamFile::kModeRead, 0);
    StreamCodec codec(&file, StreamCodec::kReadWindow);
    codec.SetMode(StreamCodec::kModeCompressed);
    std::vector<uint8_t> out(static_cast<size_t>(piece));
    for (int i = 0; i < 4096 && codec.Read(out.data(), piece); ++i) {
      if (i % 7 == 6) codec.SetMode(StreamCodec::kModePlain), codec.SetMode(StreamCodec::kModeCompressed);
    }
  }
  // Encoding then decoding gives the input back.
  std::vector<uint8_t> packed;
  StreamCodec::Compress(data, static_cast<int32_t>(size), &packed);
  MemoryStreamFile file(packed);
  file.Open(StreamFile::kModeRead, 0);
  StreamCodec codec(&file, StreamCodec::kReadWindow);
  codec.SetMode(StreamCodec::kModeCompressed);
  std::vector<uint8_t> back(size);
  if (size > 0 && (!codec.Read(back.data(), static_cast<int32_t>(size)) || std::memcmp(back.data(), data, size) != 0)) {
    std::abort();
  }
  return 0;
}
