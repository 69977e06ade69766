// Helpers of the stream tests: run a save routine through a two-pass writer
// into memory, and read bytes back through a reader.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "storage/stream_file.h"
#include "ui/mb_string.h"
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

// A stream object of the tests: a name, a number, an optional bitmap and two
// references to other objects.
struct Node : StreamObject {
  static constexpr uint32_t kClass = 0x00000102;
  MbString name;
  DecimalNumber value{};
  std::unique_ptr<UiBitmap> picture;
  StreamObject* left = nullptr;
  StreamObject* right = nullptr;

  void Save(DataStream& s) override {
    s.WriteInt32(kClass);
    name.Save(s);
    s.WriteNumber(value);
    s.WriteByte(picture ? 1 : 0);
    if (picture) s.WriteBitmap(*picture, true);
    s.WriteObject(left);
    s.WriteObject(right);
  }
  void Load(DataStream& s) override {
    name.Load(s);
    s.ReadNumber(&value);
    if (s.ReadByte()) picture = s.ReadBitmap();
    left = s.ReadObject();
    right = s.ReadObject();
  }
};

// Keeps every object a reader makes.
struct Arena {
  std::vector<std::unique_ptr<Node>> nodes;
  void Register(DataStream& s) {
    s.AddFactory(Node::kClass, [this](uint32_t) {
      nodes.push_back(std::make_unique<Node>());
      return nodes.back().get();
    });
  }
};

inline std::unique_ptr<UiBitmap> MakeBitmap(uint16_t width, uint16_t height) {
  auto b = std::make_unique<UiBitmap>();
  b->width = width;
  b->height = height;
  b->data = new uint8_t[static_cast<size_t>(b->PixelBytes())];
  for (int32_t i = 0; i < b->PixelBytes(); ++i) b->data[i] = static_cast<uint8_t>((i / 5) % 3 == 0 ? 0 : i);
  return b;
}

}  // namespace streamtest
