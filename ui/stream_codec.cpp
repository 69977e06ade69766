// The stream compression codec: plain pass-through or the handheld's LZ77.
#include "ui/stream_codec.h"

#include <algorithm>
#include <cstring>

#include "storage/stream_file.h"

namespace {

// The largest count that leaves the top bit of the control byte clear, which is how the decoder
// tells a literal run from a back-reference.
constexpr int32_t kMaxLiteralRun = 127;
// The length has six bits in the control byte, between the marker bit and the top bit of the
// distance.
constexpr int32_t kMaxLength = 63;
// A back-reference costs two bytes, so a match of two would save nothing.
constexpr int32_t kMinLength = 3;
// A copy must be shorter than its distance, so 4 is the nearest distance that still allows the
// minimum length of 3.
constexpr int32_t kMinDistance = 4;
constexpr int32_t kMaxDistance = 511;  // nine bits
constexpr int32_t kGoodEnough = 15;  // a longer match ends the search

struct Match {
  int32_t length = 0;
  int32_t distance = 0;
};

// Longest match for data[pos..end) among the earlier bytes at distances 4 to
// 511, oldest first; among equal lengths the newest wins.
Match FindMatch(const uint8_t* data, int32_t pos, int32_t end) {
  Match best;
  if (pos < kMinDistance) return best;
  const uint8_t* current = data + pos;
  const int32_t remaining = end - pos;
  for (int32_t candidate = std::max(0, pos - kMaxDistance); candidate <= pos - kMinDistance; ++candidate) {
    const uint8_t* from = data + candidate;
    if (from[0] != current[0]) continue;
    const int32_t distance = pos - candidate;
    // The bound distance - 1 keeps the source clear of the bytes being produced: at distance 10 at
    // most 9 bytes match, even if the data repeats further.
    const int32_t maxLength = std::min({distance - 1, kMaxLength, remaining});
    if (maxLength <= best.length) continue;
    // Cheap rejection on the byte that would make this candidate better.
    // maxLength > best.length keeps offset best.length + 1 in the input,
    // except when it lies just past its end, where it is not looked at (so
    // that the choice depends on the input alone).
    if (best.length + 1 < remaining && from[best.length + 1] != current[best.length + 1]) continue;
    int32_t length = 1;
    while (length < maxLength && from[length] == current[length]) ++length;
    if (length >= best.length) {
      best.length = length;
      best.distance = distance;
      // The search stops at the first match of 16 bytes or more, so the result can be shorter than
      // a match at a newer candidate.
      if (length > kGoodEnough) break;
    }
  }
  return best;
}

void PutLiterals(const uint8_t* data, int32_t n, std::vector<uint8_t>* out) {
  while (n > 0) {
    const int32_t run = std::min(n, kMaxLiteralRun);
    out->push_back(static_cast<uint8_t>(run));
    out->insert(out->end(), data, data + run);
    data += run;
    n -= run;
  }
}

}  // namespace

StreamCodec::StreamCodec(StreamFile* file, int32_t windowSize) : file_(file), windowSize_(windowSize) {}

void StreamCodec::Fail(int32_t code) {
  if (file_) file_->Fail(code);
}

void StreamCodec::Compress(const uint8_t* data, int32_t n, std::vector<uint8_t>* out) {
  int32_t literalStart = 0;
  int32_t pos = 0;
  while (pos < n) {
    const Match match = FindMatch(data, pos, n);
    if (match.length >= kMinLength) {
      PutLiterals(data + literalStart, pos - literalStart, out);
      // Length 5 at distance 300 gives 0x80 | 10 | 1 = 0x8B, then 300 & 0xFF = 0x2C. DecodeBlock
      // reverses it: (0x8B >> 1) & 0x3F is 5 and 1 * 256 + 44 is 300.
      out->push_back(static_cast<uint8_t>(0x80 | (match.length << 1) | (match.distance >> 8)));
      out->push_back(static_cast<uint8_t>(match.distance & 0xFF));
      pos += match.length;
      literalStart = pos;
    } else {
      ++pos;
      if (pos - literalStart == kMaxLiteralRun) {
        PutLiterals(data + literalStart, kMaxLiteralRun, out);
        literalStart = pos;
      }
    }
  }
  // The tail after the last match or full run; PutLiterals adds nothing when it is empty.
  PutLiterals(data + literalStart, n - literalStart, out);
}

void StreamCodec::EnsureWindow() {
  // The window is made once and kept when the compressed mode is entered again.
  if (!window_.Allocated()) window_.Init(windowSize_);
  if (!window_.Allocated()) Fail(kErrNoMemory);
  pending_.reserve(static_cast<size_t>(windowSize_));
}

uint8_t StreamCodec::SetMode(uint8_t mode) {
  const uint8_t old = mode_;
  // Fail only records the error here; the switch below still takes place.
  if ((old == kModePlain && mode == kModeInvalid) || (old == kModeInvalid && mode == kModePlain)) {
    Fail(kErrBadMode);
  }
  if (mode == kModeCompressed) EnsureWindow();
  if (old == kModeCompressed && mode != kModeCompressed && window_.Allocated()) {
    // Undelivered bytes of a compressed section belong to no one.
    uint8_t scratch[128];
    for (int32_t left = window_.Available(); left > 0; left = window_.Available()) {
      window_.Read(scratch, std::min<int32_t>(left, sizeof scratch));
    }
  }
  mode_ = mode;
  return old;
}

// ---------------------------------------------------------------------------
// Reading

bool StreamCodec::RawRead(uint8_t* buffer, int32_t n) {
  if (file_ == nullptr || file_->ErrorCode() != 0) return false;
  const bool ok = file_->Read(buffer, n);
  rawRead_ += n;
  return ok && file_->ErrorCode() == 0;
}

int32_t StreamCodec::DecodeBlock() {
  uint8_t control = 0;
  if (!RawRead(&control, 1)) return 0;
  if (control == 0) {
    Fail(kErrBadBlock);
    return 0;
  }
  if (control & 0x80) {
    uint8_t low = 0;
    if (!RawRead(&low, 1)) return 0;
    const int32_t distance = (control & 1) * 256 + low;
    const int32_t length = (control >> 1) & 0x3F;
    // A reference reaches only bytes already decoded, and never the bytes it
    // produces itself.
    if (distance == 0 || distance > window_.Capacity() || distance > window_.Filled() || length >= distance) {
      Fail(kErrBadReference);
      return 0;
    }
    window_.CopyBack(distance, length);
    return length;
  }
  // Control is 1 to 127 at this point, because 0 and values with the top bit set were handled
  // above, so the run fits the buffer.
  uint8_t literal[kMaxLiteralRun];
  if (!RawRead(literal, control)) return 0;
  window_.Append(literal, control);
  return control;
}

bool StreamCodec::Read(uint8_t* buffer, int32_t n) {
  if (n <= 0) return n == 0;
  if (mode_ == kModePlain) return RawRead(buffer, n);
  if (mode_ != kModeCompressed || !window_.Allocated()) return false;
  int32_t delivered = 0;
  // A new block is decoded only when the window holds nothing undelivered, and a block may yield
  // more than the caller wants; the rest waits for the next call. After a failure the buffer keeps
  // what was already delivered.
  while (delivered < n) {
    const int32_t available = window_.Available();
    if (available > 0) {
      const int32_t take = std::min(available, n - delivered);
      window_.Read(buffer + delivered, take);
      delivered += take;
      continue;
    }
    if (DecodeBlock() == 0) return false;
  }
  return true;
}

uint8_t StreamCodec::ReadMode() {
  uint8_t mode = 0;
  // The mode stays as it was after a failed read, and the returned byte can equal kModePlain, so
  // success shows in the file's error code and not in this value.
  if (!Read(&mode, 1)) return mode;
  if (mode == kModePlain || mode == kModeCompressed) {
    SetMode(mode);
  } else {
    Fail(kErrBadMode);
  }
  return mode;
}

// ---------------------------------------------------------------------------
// Writing

void StreamCodec::Emit(const uint8_t* bytes, int32_t n, bool real) {
  if (n <= 0) return;
  if (!real) {
    counted_ += n;
    return;
  }
  // Once the file has an error, nothing more is written to it.
  if (file_ == nullptr || file_->ErrorCode() != 0) return;
  file_->Write(bytes, n);
}

void StreamCodec::Flush(bool real) {
  if (pending_.empty()) return;
  std::vector<uint8_t> out;
  // Room for the worst case, literals only: 449 bytes need four control bytes, 453 in all, and 449
  // + 3 + 2 reserves 454.
  out.reserve(pending_.size() + pending_.size() / kMaxLiteralRun + 2);
  // Each flush is compressed on its own, so no match reaches back into bytes of an earlier flush.
  // The size therefore depends on where the flushes fall, and both passes must make the same
  // sequence of Write calls for the measured size to hold.
  Compress(pending_.data(), static_cast<int32_t>(pending_.size()), &out);
  pending_.clear();
  Emit(out.data(), static_cast<int32_t>(out.size()), real);
}

void StreamCodec::Write(const uint8_t* buffer, int32_t n, bool real) {
  if (n <= 0) return;
  if (mode_ == kModePlain) {
    Emit(buffer, n, real);
    inputWritten_ += n;
    return;
  }
  if (mode_ != kModeCompressed) return;
  const int32_t piece = windowSize_ - kMaxLength;
  while (n > 0) {
    const int32_t take = std::min(n, piece);
    // With a window of 512, pending bytes never pass 449. If 400 are pending, 49 more still fit
    // (400 + 49 + 63 = 512), while 50 more force a flush first.
    if (static_cast<int32_t>(pending_.size()) + take + kMaxLength > windowSize_) Flush(real);
    pending_.insert(pending_.end(), buffer, buffer + take);
    buffer += take;
    n -= take;
    inputWritten_ += take;
  }
  // The last byte of the writing pass has arrived: nothing will flush later.
  if (real && inputWritten_ == inputMeasured_) Flush(real);
}

void StreamCodec::WriteMode(uint8_t mode, bool real) {
  // The mode byte goes out in the old mode because ReadMode reads it that way. It must be queued
  // before the flush, so that it ends the compressed section and precedes whatever the new mode
  // writes.
  Write(&mode, 1, real);
  if (mode_ == kModeCompressed && mode != kModeCompressed) Flush(real);
  SetMode(mode);
}

int32_t StreamCodec::FinishMeasuring() {
  // Flushing comes first so that the last pending bytes enter counted_ before it is read; likewise
  // inputMeasured_ must take inputWritten_ before that is reset.
  Flush(false);
  SetMode(kModePlain);
  pending_.clear();
  const int32_t size = counted_;
  inputMeasured_ = inputWritten_;
  inputWritten_ = 0;
  counted_ = 0;
  return size;
}
