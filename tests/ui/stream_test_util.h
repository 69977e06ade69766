// Helpers of the stream tests: run a save routine through a two-pass writer
// into memory, and read bytes back through a reader.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "storage/stream_file.h"
#include "ui/var_stream.h"

namespace streamtest {

struct Written {
  std::vector<uint8_t> bytes;
  int32_t error = 0;
  int32_t measured = 0;
};

// Runs save twice (measuring, then writing) into a memory file.
inline Written WriteTwoPass(const std::function<void(DataStream&)>& save) {
  McsVarWriter writer(std::make_unique<MemoryStreamFile>());
  save(writer);
  writer.StartWritingPass();
  save(writer);
  Written out;
  out.error = writer.ErrorCode();
  out.measured = writer.MeasuredSize();
  out.bytes = static_cast<MemoryStreamFile*>(writer.File())->Content();
  return out;
}

inline std::unique_ptr<McsVarReader> ReaderOf(std::vector<uint8_t> bytes) {
  return std::make_unique<McsVarReader>(std::make_unique<MemoryStreamFile>(std::move(bytes)));
}

}  // namespace streamtest
