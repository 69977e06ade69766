// Fuzz target of the object stream reader: a header, then objects holding
// strings, numbers, bitmaps, bit fields and references to each other.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "storage/stream_file.h"
#include "ui/mb_string.h"
#include "ui/ports.h"
#include "ui/var_stream.h"

namespace {

struct FuzzNode : StreamObject {
  MbString name;
  DecimalNumber value{};
  std::unique_ptr<UiBitmap> picture;
  // Not owned: the arena in the entry function frees the nodes, so several may point to the same
  // one.
  StreamObject* left = nullptr;
  StreamObject* right = nullptr;

  void Load(DataStream& s) override {
    name.Load(s);
    s.ReadNumber(&value);
    // Each bit switches on one optional part, so 5 reads a bitmap and a codec mode but no bit
    // fields.
    const uint8_t kinds = s.ReadByte();
    if (kinds & 1) picture = s.ReadBitmap();
    if (kinds & 2) {
      s.BitIn().SetAlignment(s.ReadByte());
      s.BitIn().ReadBits(3);
      s.BitIn().ReadBits(12);
      // The two reads take 15 bits, so the bit reader is aligned before reading goes on.
      s.BitIn().Align();
    }
    if (kinds & 4) s.ReadCodecMode();
    left = s.ReadObject();
    right = s.ReadObject();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StreamResetByteOrder();
  // Declared outside the reader's block so that the objects are freed only after the reader is
  // gone.
  std::vector<std::unique_ptr<StreamObject>> arena;
  {
    McsVarReader in(std::make_unique<MemoryStreamFile>(std::vector<uint8_t>(data, data + size)));
    // Gives each object to the arena as it is made, so one whose loading fails midway is still
    // freed.
    const auto keep = [&arena](StreamObject* o) {
      if (o) arena.emplace_back(o);
      return o;
    };
    in.AddFactory(0x102, [&](uint32_t) { return keep(new FuzzNode); });
    in.AddFactory(Connection::kTypeCode, [&](uint32_t code) { return keep(Connection::Make(code)); });
    StreamHeader header("Fuzz", "Objects", 1, 0);
    header.Load(in);
    in.ReadCodecMode();
    for (int i = 0; i < 64 && in.Ok(); ++i) in.ReadObject();
  }
  StreamResetByteOrder();
  return 0;
}
