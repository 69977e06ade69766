// Link packets: building, escaping, closing with length and checksum, receiving and parsing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "link/link_port.h"

// Type bytes. The handshake's lone bytes 0x05, 0x09 and 0x13 are read raw, never as packets.
inline constexpr uint8_t kLinkCommandPacket = 0x01;
inline constexpr uint8_t kLinkDataPacket = 0x02;
inline constexpr uint8_t kLinkAck = 0x06;
inline constexpr uint8_t kLinkNak = 0x15;
inline constexpr uint8_t kLinkConnectRequest = 0x16;
inline constexpr uint8_t kLinkAbort = 0x18;

// Wire layout: type byte, sequence as two upper-case hex digits, then for an abort its code as
// four hex digits; for a framed packet the length as four hex digits (bytes from offset 7 up
// to the checksum, as sent), a command packet's code as four hex digits, the escaped data and
// two hex digits of checksum.
inline constexpr size_t kLinkFramedHeader = 7;

// A plain packet (connect request, ACK, NAK, abort) and the base of framed packets. It owns its
// bytes. Built and read on the user-interface thread only.
class LinkPacket {
 public:
  // size bytes, byte 0 type and the rest zero. Throws std::invalid_argument when size is 0.
  LinkPacket(uint8_t type, size_t size);
  virtual ~LinkPacket() = default;
  LinkPacket(const LinkPacket&) = default;
  LinkPacket& operator=(const LinkPacket&) = default;
  LinkPacket(LinkPacket&&) = default;
  LinkPacket& operator=(LinkPacket&&) = default;

  static LinkPacket ConnectRequest();                             // 0x16
  static LinkPacket ShortReply(uint8_t type, uint8_t sequence);   // ACK or NAK, 3 bytes
  static LinkPacket Abort(uint8_t sequence, uint16_t code);       // 7 bytes
  static LinkPacket ShortReplyReceiver();                         // 3 zero bytes
  static LinkPacket AbortReceiver();                              // 7 zero bytes

  // Reads exactly Size() bytes from port into the packet; the port's result.
  virtual bool Receive(LinkPort& port, int timeoutMs);
  // Marks the packet ready to send.
  virtual void Finalize();
  // Bytes before the data: the packet's size for a plain packet, 7 or 11 for a framed one.
  virtual size_t HeaderLength() const { return headerLength_; }

  uint8_t Type() const { return bytes_[0]; }
  // Bytes 1-2 as hexadecimal; -1 when absent or not hexadecimal digits.
  int Sequence() const;
  // Bytes 3-6 as hexadecimal (a framed packet's length, an abort's code); -1 as above.
  int Length() const;
  int AbortCode() const { return Length(); }
  // Bytes 7-10 as hexadecimal; -1 as above.
  int CommandCode() const;
  // Copies n bytes from wire offset 7 + offset (command payload byte k is offset 4 + k).
  // False, copying nothing, when they do not all lie before the checksum.
  bool CopyPayload(size_t offset, uint8_t* destination, size_t n) const;

  const uint8_t* Data() const { return bytes_.data(); }
  size_t Size() const { return bytes_.size(); }
  bool Finalized() const { return finalized_; }

 protected:
  LinkPacket(uint8_t type, size_t size, size_t headerLength);
  // Where the data end: before the checksum once the packet has one.
  virtual size_t DataEnd() const { return bytes_.size(); }
  void WriteHex(size_t offset, unsigned value, int digits);
  int ReadHex(size_t offset, int digits) const;

  std::vector<uint8_t> bytes_;
  bool finalized_ = false;
  size_t headerLength_;
};

// A data or command packet: data escaped as appended, closed with its length and checksum.
class LinkFramedPacket : public LinkPacket {
 public:
  static LinkFramedPacket DataPacket(uint8_t sequence);                  // 7 bytes
  static LinkFramedPacket CommandPacket(uint8_t sequence, uint16_t code);  // 11 bytes
  static LinkFramedPacket DataReceiver();     // 7 zero bytes, header length 7
  static LinkFramedPacket CommandReceiver();  // 7 zero bytes, header length 11

  // Appending, before Finalize (after it they throw std::logic_error). A byte below 0x20 goes
  // as 0x5C and byte + 0x20, the byte 0x5C as 0x5C 0x5C, any other byte as it is.
  void AppendEscapedByte(uint8_t b);
  void AppendEscapedWord(uint16_t w);  // low byte first
  void AppendEscapedBytes(const uint8_t* buffer, size_t n);
  void AppendEscapedArray(std::span<const uint8_t> bytes);
  void AppendHexByte(uint8_t b);  // two upper-case hex digits, not escaped

  // Reads the 7-byte header, then the length's further bytes and checksum with the same
  // time-out, and takes them apart (ParseWire's rules). False when a read fails or the bytes
  // are malformed; the packet is then to be discarded. A wrong checksum is not a failure.
  bool Receive(LinkPort& port, int timeoutMs) override;
  // Writes the length and appends the checksum once; later calls change nothing. Throws
  // std::length_error when the data pass the 16-bit length.
  void Finalize() override;

  // Takes apart the wire bytes of one framed packet at the start of wire, of this receiver's
  // kind. False when wire is shorter than the packet its header announces, when the length is
  // not hexadecimal or too short for a command's code, or when the data end in a lone escape
  // byte. On success the packet holds the bytes with the data unescaped, ChecksumValid tells
  // whether the checksum matched, and *consumed (when given) the bytes the packet took.
  bool ParseWire(std::span<const uint8_t> wire, size_t* consumed = nullptr);

  // The unescaped data of a received packet (everything after the header).
  void CopyData(std::vector<uint8_t>* out) const;
  bool ChecksumValid() const { return checksumValid_; }

 private:
  LinkFramedPacket(uint8_t type, size_t headerLength);
  size_t DataEnd() const override;
  void CheckAppendable() const;
  void AppendEscaped(uint8_t b);
  bool TakeApart();

  bool checksumValid_ = false;
};
