// Fuzz target of the link packet parser: framed and plain packets taken from arbitrary bytes,
// both from a buffer and through a port, then every accessor.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "link/link_packet.h"

namespace {

// A port that hands out the fuzz input; a read past its end fails like a time-out.
class InputPort : public NullSerialPort {
 public:
  InputPort(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool IsOpen() override { return true; }
  bool Read(uint8_t* buffer, size_t n, int) override {
    if (n > size_ - at_) return false;
    if (n) std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void Inspect(const LinkPacket& p) {
  volatile int sink = p.Type() + p.Sequence() + p.Length() + p.CommandCode() + p.AbortCode();
  (void)sink;
  uint8_t payload[16];
  for (size_t offset : {size_t(0), size_t(4), p.Size(), SIZE_MAX})
    for (size_t n : {size_t(0), size_t(1), sizeof payload}) p.CopyPayload(offset, payload, n);
}

void InspectFramed(const LinkFramedPacket& p) {
  Inspect(p);
  std::vector<uint8_t> data;
  p.CopyData(&data);
  volatile bool valid = p.ChecksumValid();
  (void)valid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> wire(data, size);

  // A stream of framed packets from a buffer, each parsed where the last one ended.
  for (bool command : {false, true}) {
    size_t at = 0;
    for (int packets = 0; packets < 64 && at < wire.size(); ++packets) {
      LinkFramedPacket p = command ? LinkFramedPacket::CommandReceiver() : LinkFramedPacket::DataReceiver();
      size_t consumed = 0;
      if (!p.ParseWire(wire.subspan(at), &consumed)) break;
      InspectFramed(p);
      at += consumed;
    }
  }

  // The same bytes through a port, as the session reads them: the first byte chooses the
  // receiver as the session's peek does.
  InputPort port(data, size);
  for (int packets = 0; packets < 64; ++packets) {
    uint8_t type = 0;
    InputPort probe = port;
    if (!probe.Read(&type, 1, 0)) break;
    if (type == kLinkDataPacket || type == kLinkCommandPacket) {
      LinkFramedPacket p = type == kLinkDataPacket ? LinkFramedPacket::DataReceiver()
                                                   : LinkFramedPacket::CommandReceiver();
      if (!p.Receive(port, 0)) break;
      InspectFramed(p);
    } else {
      LinkPacket p = type == kLinkAbort ? LinkPacket::AbortReceiver() : LinkPacket::ShortReplyReceiver();
      if (!p.Receive(port, 0)) break;
      Inspect(p);
    }
  }
  return 0;
}
