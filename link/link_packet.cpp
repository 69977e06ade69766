// Link packets: building, escaping, closing with length and checksum, receiving and parsing.
#include "link/link_packet.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {

// Builds link packets for sending and takes received ones apart. A framed packet is a type byte,
// two hex digits of sequence, four of length, the escaped data and two checksum digits. For
// sending, a factory writes the header, the append methods add data, and Finalize fills in length
// and checksum and bars further appending. For receiving, Receive and ParseWire both end in
// TakeApart, which checks the sum and unescapes in place. The finalized_ flag tells DataEnd
// whether the last two bytes are checksum digits.
constexpr uint8_t kEscape = 0x5C;
// The type (1), sequence (2), length (4) and command code (4) make 11 bytes.
constexpr size_t kCommandHeader = 11;
constexpr size_t kChecksumDigits = 2;
constexpr size_t kMaxLength = 0xFFFF;

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The two's complement of the 8-bit sum of bytes.
uint8_t Checksum(const uint8_t* bytes, size_t n) {
  // Only the low 8 bits count: a sum of 0x1A5 gives 0x5B, and 0xA5 + 0x5B is 0x100, so sum and
  // checksum together end in 00.
  unsigned sum = 0;
  for (size_t i = 0; i < n; ++i) sum += bytes[i];
  return uint8_t(0u - sum);
}

}  // namespace

LinkPacket::LinkPacket(uint8_t type, size_t size) : LinkPacket(type, size, size) {}

// The size is what the packet holds now, headerLength is where its data will begin; a framed
// command starts with 7 bytes although its data begin at 11.
LinkPacket::LinkPacket(uint8_t type, size_t size, size_t headerLength)
    : headerLength_(headerLength) {
  if (size < 1) throw std::invalid_argument("a link packet has at least its type byte");
  bytes_.assign(size, 0);
  bytes_[0] = type;
}

LinkPacket LinkPacket::ConnectRequest() { return LinkPacket(kLinkConnectRequest, 1); }

LinkPacket LinkPacket::ShortReply(uint8_t type, uint8_t sequence) {
  LinkPacket p(type, 3);
  p.WriteHex(1, sequence, 2);
  return p;
}

LinkPacket LinkPacket::Abort(uint8_t sequence, uint16_t code) {
  LinkPacket p(kLinkAbort, 7);
  p.WriteHex(1, sequence, 2);
  p.WriteHex(3, code, 4);
  return p;
}

// The size chosen here is the number of bytes Receive asks the port for.
LinkPacket LinkPacket::ShortReplyReceiver() { return LinkPacket(0, 3); }
LinkPacket LinkPacket::AbortReceiver() { return LinkPacket(0, 7); }

bool LinkPacket::Receive(LinkPort& port, int timeoutMs) {
  return port.ReadRest(bytes_.data(), bytes_.size(), timeoutMs);
}

// These packets carry no length or checksum, so there is nothing to fill in.
void LinkPacket::Finalize() { finalized_ = true; }

// Fills from the last digit backwards: 0x2F in 4 digits becomes "002F", and higher digits that do
// not fit are lost. The bytes must exist already.
void LinkPacket::WriteHex(size_t offset, unsigned value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i, value >>= 4) bytes_[offset + size_t(i)] = uint8_t(kDigits[value & 0xF]);
}

// Returns -1 for a field past the end or with a character that is no hex digit, which keeps a
// damaged field apart from the value 0.
int LinkPacket::ReadHex(size_t offset, int digits) const {
  if (offset + size_t(digits) > bytes_.size()) return -1;
  int value = 0;
  for (int i = 0; i < digits; ++i) {
    int d = HexDigit(bytes_[offset + size_t(i)]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

int LinkPacket::Sequence() const { return ReadHex(1, 2); }
int LinkPacket::Length() const { return ReadHex(3, 4); }
int LinkPacket::CommandCode() const { return ReadHex(7, 4); }

// The offset counts from byte 7, so a command's payload begins with its four code digits. The
// limits are checked by subtraction, because adding a huge offset and n could wrap around.
bool LinkPacket::CopyPayload(size_t offset, uint8_t* destination, size_t n) const {
  size_t end = DataEnd();
  if (kLinkFramedHeader > end || offset > end - kLinkFramedHeader ||
      n > end - kLinkFramedHeader - offset)
    return false;
  if (n) std::memcpy(destination, bytes_.data() + kLinkFramedHeader + offset, n);
  return true;
}

LinkFramedPacket::LinkFramedPacket(uint8_t type, size_t headerLength)
    : LinkPacket(type, kLinkFramedHeader, headerLength) {}

LinkFramedPacket LinkFramedPacket::DataPacket(uint8_t sequence) {
  LinkFramedPacket p(kLinkDataPacket, kLinkFramedHeader);
  p.WriteHex(1, sequence, 2);
  return p;
}

LinkFramedPacket LinkFramedPacket::CommandPacket(uint8_t sequence, uint16_t code) {
  LinkFramedPacket p(kLinkCommandPacket, kCommandHeader);
  p.WriteHex(1, sequence, 2);
  // The constructor made only 7 bytes; the code digits need room before WriteHex stores them.
  p.bytes_.resize(kCommandHeader);
  p.WriteHex(7, code, 4);
  return p;
}

LinkFramedPacket LinkFramedPacket::DataReceiver() { return LinkFramedPacket(0, kLinkFramedHeader); }
LinkFramedPacket LinkFramedPacket::CommandReceiver() { return LinkFramedPacket(0, kCommandHeader); }

size_t LinkFramedPacket::DataEnd() const {
  return finalized_ && bytes_.size() >= kChecksumDigits ? bytes_.size() - kChecksumDigits
                                                        : bytes_.size();
}

void LinkFramedPacket::CheckAppendable() const {
  if (finalized_) throw std::logic_error("appending to a finalized link packet");
}

// 0x0D becomes 5C 2D, and 5C becomes 5C 5C. A shifted byte lies between 0x20 and 0x3F, so it
// cannot be mistaken for a doubled escape.
void LinkFramedPacket::AppendEscaped(uint8_t b) {
  if (b < 0x20) {
    bytes_.push_back(kEscape);
    bytes_.push_back(uint8_t(b + 0x20));
  } else if (b == kEscape) {
    bytes_.push_back(kEscape);
    bytes_.push_back(kEscape);
  } else {
    bytes_.push_back(b);
  }
}

void LinkFramedPacket::AppendEscapedByte(uint8_t b) {
  CheckAppendable();
  AppendEscaped(b);
}

// The low byte goes first, each half escaped by itself: 0x1234 is sent as 34 5C 32.
void LinkFramedPacket::AppendEscapedWord(uint16_t w) {
  CheckAppendable();
  AppendEscaped(uint8_t(w & 0xFF));
  AppendEscaped(uint8_t(w >> 8));
}

void LinkFramedPacket::AppendEscapedBytes(const uint8_t* buffer, size_t n) {
  CheckAppendable();
  bytes_.reserve(bytes_.size() + n);
  for (size_t i = 0; i < n; ++i) AppendEscaped(buffer[i]);
}

void LinkFramedPacket::AppendEscapedArray(std::span<const uint8_t> bytes) {
  AppendEscapedBytes(bytes.data(), bytes.size());
}

// Hex digits are never below 0x20 nor equal to the escape byte, so they need no escaping.
void LinkFramedPacket::AppendHexByte(uint8_t b) {
  CheckAppendable();
  bytes_.resize(bytes_.size() + 2);
  WriteHex(bytes_.size() - 2, b, 2);
}

void LinkFramedPacket::Finalize() {
  // A second call would otherwise append another checksum.
  if (finalized_) return;
  // Counts the bytes as escaped, with a command's code but without the checksum: a code and one
  // unescaped 16-byte field give 20, written "0014".
  size_t length = bytes_.size() - kLinkFramedHeader;
  if (length > kMaxLength) throw std::length_error("link packet longer than its length field");
  WriteHex(3, unsigned(length), 4);
  // The sum starts at byte 3 and so covers the length digits, which must be written first.
  uint8_t sum = Checksum(bytes_.data() + 3, bytes_.size() - 3);
  bytes_.resize(bytes_.size() + kChecksumDigits);
  WriteHex(bytes_.size() - kChecksumDigits, sum, 2);
  finalized_ = true;
}

bool LinkFramedPacket::Receive(LinkPort& port, int timeoutMs) {
  checksumValid_ = false;
  finalized_ = false;
  bytes_.assign(kLinkFramedHeader, 0);
  const auto start = std::chrono::steady_clock::now();
  if (!port.ReadRest(bytes_.data(), kLinkFramedHeader, timeoutMs)) return false;
  int length = Length();
  if (length < 0) return false;
  bytes_.resize(kLinkFramedHeader + size_t(length) + kChecksumDigits);
  // The header and the rest share one time-out.
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // At least 1 ms remains, so a used-up time-out never reaches the port as zero or a negative
  // number.
  const int left = std::max(1, timeoutMs - int(spent.count()));
  if (!port.ReadRest(bytes_.data() + kLinkFramedHeader, size_t(length) + kChecksumDigits, left)) return false;
  return TakeApart();
}

// Bytes behind the packet are left for the caller, who finds the next one at consumed; it is set
// only on success.
bool LinkFramedPacket::ParseWire(std::span<const uint8_t> wire, size_t* consumed) {
  checksumValid_ = false;
  finalized_ = false;
  if (wire.size() < kLinkFramedHeader) return false;
  bytes_.assign(wire.begin(), wire.begin() + kLinkFramedHeader);
  int length = Length();
  if (length < 0) return false;
  size_t total = kLinkFramedHeader + size_t(length) + kChecksumDigits;
  if (wire.size() < total) return false;
  bytes_.assign(wire.begin(), wire.begin() + std::ptrdiff_t(total));
  if (!TakeApart()) return false;
  if (consumed) *consumed = total;
  return true;
}

// Checks the checksum of the wire bytes in bytes_ and unescapes the data in place.
bool LinkFramedPacket::TakeApart() {
  size_t end = bytes_.size() - kChecksumDigits;  // the data end, before unescaping
  if (end < headerLength_) return false;         // a command too short for its code
  int expected = ReadHex(end, 2);
  // A wrong sum does not fail the call, it only leaves checksumValid_ false; a true result alone
  // does not prove the data intact.
  checksumValid_ = expected >= 0 && Checksum(bytes_.data() + 3, end - 3) == uint8_t(expected);

  // Unescaping never lengthens the data, so out cannot overtake j and no unread byte is
  // overwritten.
  size_t out = headerLength_;
  for (size_t j = headerLength_; j < end; ++j) {
    uint8_t b = bytes_[j];
    if (b == kEscape) {
      if (j + 1 >= end) return false;  // a lone escape byte has nothing left to escape
      b = bytes_[++j];
      if (b != kEscape) b = uint8_t(b - 0x20);
    }
    bytes_[out++] = b;
  }
  // Keep the checksum digits behind the unescaped data.
  bytes_[out] = bytes_[end];
  bytes_[out + 1] = bytes_[end + 1];
  bytes_.resize(out + kChecksumDigits);
  finalized_ = true;
  return true;
}

// Starts behind the whole header, so a command's code is left out here, unlike in CopyPayload.
void LinkFramedPacket::CopyData(std::vector<uint8_t>* out) const {
  size_t end = DataEnd();
  if (end <= headerLength_) {
    out->clear();
    return;
  }
  out->assign(bytes_.begin() + std::ptrdiff_t(headerLength_), bytes_.begin() + std::ptrdiff_t(end));
}
