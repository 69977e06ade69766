// Link packets: exact wire bytes, escaping, checksums, and taking received packets apart.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/link_hooks.h"
#include "link/link_packet.h"
#include "link/link_timeouts.h"
#include "link/usb_port.h"
#include "platform/usb_inprocess.h"

namespace { inline namespace TLX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

// This copies the whole wire form, head byte included, so a result kept from before a later
// Finalize can still be compared with the packet afterwards.
Bytes Wire(const LinkPacket& p) { return Bytes(p.Data(), p.Data() + p.Size()); }

// Builds a byte string from pieces: each string's characters, then each single byte.
Bytes Concat(std::initializer_list<std::string> parts) {
  Bytes out;
  // A piece given as a plain literal ends at its first zero byte, since it becomes a std::string
  // from a C string. Control bytes therefore come in through B, which also keeps a \x escape from
  // swallowing hex digits that follow it.
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
// The parentheses matter: with braces, std::string would take the two values as a list of
// characters and hold two of them.
std::string B(uint8_t b) { return std::string(1, char(b)); }

// A port over a fixed byte string, for reading packets without threads. A read that asks for
// more than is left fails, like a time-out, after taking nothing.
class BytesPort : public NullSerialPort {
 public:
  explicit BytesPort(Bytes bytes) : bytes_(bytes.begin(), bytes.end()) {}
  bool IsOpen() override { return true; }
  bool Read(uint8_t* buffer, size_t n, int) override {
    // The size is checked before the first byte is popped, so a failed read leaves Left unchanged.
    if (n > bytes_.size()) return false;
    for (size_t i = 0; i < n; ++i, bytes_.pop_front()) buffer[i] = bytes_.front();
    return true;
  }
  size_t Left() const { return bytes_.size(); }

 private:
  std::deque<uint8_t> bytes_;
};

TEST(LinkPacketBuild, PlainPacketsHaveTheirBytes) {
  EXPECT_EQ(Wire(LinkPacket::ConnectRequest()), Bytes{0x16});
  EXPECT_EQ(Wire(LinkPacket::ShortReply(kLinkAck, 0xAB)), Concat({B(0x06), "AB"}));
  EXPECT_EQ(Wire(LinkPacket::ShortReply(kLinkNak, 0x0F)), Concat({B(0x15), "0F"}));
  EXPECT_EQ(Wire(LinkPacket::Abort(0xFF, 4)), Concat({B(0x18), "FF", "0004"}));
  LinkPacket abort = LinkPacket::Abort(0x12, 0xBEEF);
  // A plain packet has fixed hex fields and no checksum, so Finalize must leave its seven bytes as
  // they were.
  abort.Finalize();
  EXPECT_EQ(Wire(abort), Concat({B(0x18), "12", "BEEF"}));
  EXPECT_EQ(abort.AbortCode(), 0xBEEF);
  EXPECT_EQ(abort.Sequence(), 0x12);
  EXPECT_THROW(LinkPacket(0x06, 0), std::invalid_argument);
}

TEST(LinkPacketBuild, FramedPacketsMatchTheirKnownBytes) {
  LinkFramedPacket empty = LinkFramedPacket::DataPacket(0);
  empty.Finalize();
  // The checksum is the negated low byte of the sum of the length and data characters; the head
  // and the sequence digits do not count. Here "0000" sums to 0xC0, which gives 0x40.
  EXPECT_EQ(Wire(empty), Concat({B(0x02), "00", "0000", "40"}));

  LinkFramedPacket connect = LinkFramedPacket::CommandPacket(0, 0x11);
  connect.Finalize();
  EXPECT_EQ(Wire(connect), Concat({B(0x01), "00", "0004", "0011", "7A"}));

  LinkFramedPacket confirm = LinkFramedPacket::CommandPacket(0, 3);
  // A hex byte travels as two digits, so the length is four code digits plus "87", which makes 6.
  // The sum is 0xC6 for "0006", 0xC3 for "0003" and 0x6F for "87", together 0x1F8, and the
  // checksum is 08.
  confirm.AppendHexByte(0x87);
  confirm.Finalize();
  EXPECT_EQ(Wire(confirm), Concat({B(0x01), "00", "0006", "0003", "87", "08"}));
  EXPECT_EQ(confirm.CommandCode(), 3);
  EXPECT_EQ(confirm.Length(), 6);
}

TEST(LinkPacketBuild, EscapingLengthAndChecksum) {
  LinkFramedPacket p = LinkFramedPacket::DataPacket(0);
  const uint8_t data[] = {0x41, 0x0A, 0x5C};
  // An escaped control byte is sent as 0x5C and the byte plus 0x20, so 0x0A becomes 0x5C 0x2A
  // ('*'), while 0x5C is doubled. The length counts characters on the wire: three data bytes take
  // five, hence "0005". Length and data sum to 0x244, which gives BC.
  p.AppendEscapedBytes(data, 3);
  p.Finalize();
  EXPECT_EQ(Wire(p), Concat({B(0x02), "00", "0005", "A" "\x5C" "*" "\x5C\x5C", "BC"}));

  // Only bytes below 0x20 and the escape byte itself are escaped.
  LinkFramedPacket q = LinkFramedPacket::DataPacket(0x7F);
  q.AppendEscapedArray(Bytes{0x1F, 0x20, 0x7F, 0x00, 0xFF});
  q.AppendEscapedWord(0x5C01);  // low byte first
  Bytes wire = Wire(q);
  // Seven bytes precede the data: the head, two sequence digits and four length digits. They are
  // in place before Finalize, and no checksum follows yet. The word adds 0x01 as 5C 21, then 0x5C
  // as 5C 5C.
  EXPECT_EQ(Bytes(wire.begin() + 7, wire.end()),
            (Bytes{0x5C, 0x3F, 0x20, 0x7F, 0x5C, 0x20, 0xFF, 0x5C, 0x21, 0x5C, 0x5C}));
  EXPECT_EQ(q.Sequence(), 0x7F);
}

TEST(LinkPacketBuild, FinalizeTwiceChangesNothingAndLocksTheData) {
  LinkFramedPacket p = LinkFramedPacket::CommandPacket(0x2A, 0x10);
  p.AppendEscapedWord(0xFFFF);
  p.Finalize();
  Bytes once = Wire(p);
  // A second call must not add another checksum. Appending afterwards has to throw, because the
  // length and checksum already written would no longer fit the data.
  p.Finalize();
  EXPECT_EQ(Wire(p), once);
  EXPECT_THROW(p.AppendEscapedByte(1), std::logic_error);
  EXPECT_THROW(p.AppendHexByte(1), std::logic_error);

  LinkFramedPacket huge = LinkFramedPacket::DataPacket(0);
  // No 'x' needs an escape, so this is 65536 characters, one more than the four hex digits of the
  // length can express. Appending succeeds; the limit is enforced in Finalize.
  huge.AppendEscapedArray(Bytes(0x10000, 'x'));
  EXPECT_THROW(huge.Finalize(), std::length_error);
}

TEST(LinkPacketReceive, EscapedDataComeBackWithAValidChecksum) {
  BytesPort port(Concat({B(0x02), "00", "0005", "A" "\x5C" "*" "\x5C\x5C", "BC", "rest"}));
  LinkFramedPacket p = LinkFramedPacket::DataReceiver();
  ASSERT_TRUE(p.Receive(port, 100));
  EXPECT_TRUE(p.ChecksumValid());
  Bytes data;
  p.CopyData(&data);
  EXPECT_EQ(data, (Bytes{0x41, 0x0A, 0x5C}));
  EXPECT_EQ(port.Left(), 4u);  // the packet took exactly its own bytes
}

TEST(LinkPacketReceive, RoundTripOfEveryByteValue) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[size_t(i)] = uint8_t(i);
  LinkFramedPacket sent = LinkFramedPacket::CommandPacket(0x31, 0x05);
  // The 32 control bytes and 0x5C each take two characters, so the 256 values occupy 289 on the
  // wire, yet the payload is read back by its unescaped size.
  sent.AppendEscapedArray(all);
  sent.Finalize();

  LinkFramedPacket got = LinkFramedPacket::CommandReceiver();
  BytesPort port(Wire(sent));
  ASSERT_TRUE(got.Receive(port, 100));
  EXPECT_TRUE(got.ChecksumValid());
  EXPECT_EQ(got.Type(), kLinkCommandPacket);
  EXPECT_EQ(got.Sequence(), 0x31);
  EXPECT_EQ(got.CommandCode(), 5);
  Bytes payload(256);
  // Offset 4 skips the digits of the command code, which are part of the packet's data.
  ASSERT_TRUE(got.CopyPayload(4, payload.data(), payload.size()));
  EXPECT_EQ(payload, all);
  uint8_t beyond;
  EXPECT_FALSE(got.CopyPayload(4 + 256, &beyond, 1));  // would reach the checksum
  // Offset plus size would wrap round to 0 here, so a bounds check that simply adds the two would
  // let it through.
  EXPECT_FALSE(got.CopyPayload(SIZE_MAX, &beyond, 1));
  EXPECT_TRUE(got.CopyPayload(4 + 256, &beyond, 0));
}

TEST(LinkPacketReceive, BadChecksumIsFlaggedAndDataStillUnescaped) {
  for (const char* digits : {"BD", "zz", "bc"}) {
    LinkFramedPacket p = LinkFramedPacket::DataReceiver();
    // A wrong checksum is no parse failure: ParseWire still succeeds and only ChecksumValid tells,
    // so a caller can refuse the packet with a NAK.
    ASSERT_TRUE(p.ParseWire(Concat({B(0x02), "00", "0005", "A" "\x5C" "*" "\x5C\x5C", digits})));
    // Hex digits of either case are read.
    EXPECT_EQ(p.ChecksumValid(), std::string(digits) == "bc") << digits;
    Bytes data;
    p.CopyData(&data);
    EXPECT_EQ(data, (Bytes{0x41, 0x0A, 0x5C}));
  }
}

TEST(LinkPacketReceive, MalformedPacketsAreRefused) {
  struct Case {
    const char* what;
    Bytes wire;
    bool command;
  };
  // Each case breaks one rule of the framing. For example, length "0009" is followed by only five
  // characters, and a command with length "0002" has no room for its four code digits.
  const Case cases[] = {
      {"truncated header", Concat({B(0x02), "00", "00"}), false},
      {"length beyond the data", Concat({B(0x02), "00", "0009", "abc", "00"}), false},
      {"length not hexadecimal", Concat({B(0x02), "00", "00G1", "a", "00"}), false},
      {"lone trailing escape", Concat({B(0x02), "00", "0002", "a\x5C", "00"}), false},
      {"command without its code", Concat({B(0x01), "00", "0002", "00", "00"}), true},
      {"empty input", Bytes{}, false},
  };
  for (const Case& c : cases) {
    LinkFramedPacket p = c.command ? LinkFramedPacket::CommandReceiver() : LinkFramedPacket::DataReceiver();
    EXPECT_FALSE(p.ParseWire(c.wire)) << c.what;
    // The same bytes go through a port as well, so both ways of taking a packet must refuse the
    // same input.
    BytesPort port(c.wire);
    LinkFramedPacket q = c.command ? LinkFramedPacket::CommandReceiver() : LinkFramedPacket::DataReceiver();
    EXPECT_FALSE(q.Receive(port, 10)) << c.what;
  }
}

TEST(LinkPacketReceive, PlainReceiversReadTheirSizeAndParseFields) {
  BytesPort port(Concat({B(0x06), "7f", B(0x18), "01", "0002"}));
  LinkPacket ack = LinkPacket::ShortReplyReceiver();
  ASSERT_TRUE(ack.Receive(port, 10));
  EXPECT_EQ(ack.Type(), kLinkAck);
  EXPECT_EQ(ack.Sequence(), 0x7F);
  LinkPacket abort = LinkPacket::AbortReceiver();
  ASSERT_TRUE(abort.Receive(port, 10));
  EXPECT_EQ(abort.AbortCode(), 2);
  EXPECT_FALSE(LinkPacket::ShortReplyReceiver().Receive(port, 10));  // nothing left

  LinkPacket garbage(kLinkAck, 3);
  EXPECT_EQ(garbage.Sequence(), -1);   // zero bytes are not digits
  EXPECT_EQ(garbage.CommandCode(), -1);  // too short
}

TEST(LinkPacketReceive, PacketsCrossTheUsbPortWhole) {
  LinkResetGlobals();
  LinkCurrentTimeouts() = LinkTimeouts{}.Scaled(100);
  auto device = std::make_shared<InProcessUsbDevice>();
  device->SetReadWaitMs(1);
  UsbPort port(device->OpenHost(), nullptr, "");
  ASSERT_TRUE(port.Open());

  LinkFramedPacket sent = LinkFramedPacket::CommandPacket(0, 0x11);
  sent.Finalize();
  ASSERT_TRUE(port.Write(sent.Data(), sent.Size()));
  // The test waits until the device holds the full packet before taking the bytes, so that it does
  // not compare a part of it.
  ASSERT_TRUE(device->WaitForWritten(sent.Size(), 3000));
  EXPECT_EQ(device->TakeWrittenBytes(), Wire(sent));

  // The handheld's reply comes split across reads; the receiver still takes it whole.
  Bytes reply = Concat({B(0x02), "05", "0005", "A" "\x5C" "*" "\x5C\x5C", "BC"});
  // The first five bytes end in the middle of the length field, so the receiver cannot know the
  // packet's size until the second piece arrives.
  device->SendToHost(Bytes(reply.begin(), reply.begin() + 5));
  device->SendToHost(Bytes(reply.begin() + 5, reply.end()));
  uint8_t type = 0;
  // Peeking leaves the head byte in the port; the receiver below still reads the packet from its
  // start.
  ASSERT_TRUE(port.PeekByte(&type, 3000, true));
  EXPECT_EQ(type, kLinkDataPacket);
  LinkFramedPacket got = LinkFramedPacket::DataReceiver();
  ASSERT_TRUE(got.Receive(port, 3000));
  // The checksum is BC as in the tests with number 00, because the sequence digits are not part of
  // the sum.
  EXPECT_TRUE(got.ChecksumValid());
  EXPECT_EQ(got.Sequence(), 5);
  Bytes data;
  got.CopyData(&data);
  EXPECT_EQ(data, (Bytes{0x41, 0x0A, 0x5C}));

  // A packet cut short by an unplugged handheld fails to arrive.
  device->SendToHost(Bytes(reply.begin(), reply.begin() + 9));
  // Nine of the fourteen bytes have gone out, enough to give the length, so the receiver is
  // waiting for five more when the device disappears.
  device->Unplug();
  EXPECT_FALSE(LinkFramedPacket::DataReceiver().Receive(port, 3000));
  port.Close();
  // The shortened time-outs are global and would otherwise carry over into later tests.
  LinkResetGlobals();
}

}}  // namespace
