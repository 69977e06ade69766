/*
 * Turns nodes into linear command text, or answers questions about that text without building it.
 * A node's WriteLinear sends pieces to a writer, each with its source position, and may take a
 * piece back. One writer joins the pieces, one notes which piece covers an offset, and one
 * subtracts their lengths. The MathNode methods at the end start a fresh writer, run WriteLinear
 * and read the result.
 */
#include "math2d/nodes/linear_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "numtext/mbtext.h"

namespace {

int32_t ByteLength(const char* text) { return text ? static_cast<int32_t>(std::strlen(text)) : 0; }

// Byte length of the last n characters of text (all of it when shorter).
size_t TailBytes(const std::string& text, int32_t n) {
  if (n <= 0) return 0;
  // Character starts from the front: a walk from the end cannot tell a
  // second byte from a lead.
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size();) {
    starts.push_back(i);
    i += (MbIsSpecialLead(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) ? 2 : 1;
  }
  if (static_cast<size_t>(n) >= starts.size()) return text.size();
  // For a one-byte, a two-byte and a one-byte character the starts are 0, 1 and 3; the last two
  // characters then take 4 - 1 = 3 bytes.
  return text.size() - starts[starts.size() - static_cast<size_t>(n)];
}

}  // namespace

int32_t LinearCharCount(const char* text) { return text ? MbCountChars(text, ByteLength(text)) : 0; }

// --- StringLinearWriter -----------------------------------------------------

void StringLinearWriter::Write(const NodePosition&, const char* text) {
  const int32_t bytes = ByteLength(text);
  if (bytes == 0) return;
  if (droppedChars_ > 0 || static_cast<int32_t>(text_.size()) + bytes > MbString::kMaxBytes) {
    droppedChars_ += LinearCharCount(text);
    return;
  }
  text_.append(text, static_cast<size_t>(bytes));
}

void StringLinearWriter::Unwrite(const char* text) {
  int32_t n = LinearCharCount(text);
  // With 2 characters dropped, taking back 3 clears the drop and removes 1 from the text.
  const int32_t fromDrop = std::min(n, droppedChars_);
  droppedChars_ -= fromDrop;
  n -= fromDrop;
  text_.resize(text_.size() - TailBytes(text_, n));
}

MbString StringLinearWriter::Text() const { return MbString(text_.c_str()); }

// --- OffsetLocatorWriter ----------------------------------------------------

int32_t OffsetLocatorWriter::Length(const char* text) const {
  return countBytes_ ? MbStrLength(text) : LinearCharCount(text);
}

void OffsetLocatorWriter::Write(const NodePosition& origin, const char* text) {
  const int32_t len = Length(text);
  // The comparison is strict, so an offset on the border of two pieces belongs to the later one.
  if (!found_ && written_ + len > target_) {
    position_ = origin;
    found_ = true;
  }
  written_ += len;
}

void OffsetLocatorWriter::WriteText(const NodePosition& origin, const char* text) {
  const int32_t len = Length(text);
  if (!found_ && written_ + len > target_) {
    // With 3 written and a target of 5 the place is 2 units into the piece; byte units are turned
    // into characters because item indexes count those.
    const int32_t units = std::max(0, target_ - written_);
    int32_t chars = units;
    if (countBytes_) chars = MbCountChars(text, units);
    position_ = NodePosition(origin.node, static_cast<int16_t>(origin.index + chars));
    found_ = true;
  }
  written_ += len;
}

void OffsetLocatorWriter::Unwrite(const char* text) {
  written_ -= std::min(written_, Length(text));
  // If the piece taken back held the target, the find is void and the next piece is tested anew,
  // as when a limit swaps its sign for ",+1".
  if (found_ && target_ >= written_) {
    found_ = false;
    position_.Clear();
  }
}

// --- CountdownWriter --------------------------------------------------------

int32_t CountdownWriter::Length(const char* text) const {
  return countBytes_ ? MbStrLength(text) : UiCharCount(text);
}

void CountdownWriter::Write(const NodePosition&, const char* text) {
  remaining_ = std::max(0, remaining_ - Length(text));
  if (position_.node.IsSet() && remaining_ <= threshold_) position_.index = 0;
}

void CountdownWriter::Unwrite(const char* text) { remaining_ += Length(text); }

// --- the node's side ----------------------------------------------------------

MbString MathNode::ToLinearText(const NodeSelection* mark, bool* cut) {
  StringLinearWriter writer;
  WriteLinear(&writer, mark);
  if (cut) *cut = writer.IsCut();
  return writer.Text();
}

MbString MathNode::ToLinearTextOrZero(const NodeSelection* mark, bool* cut) {
  MbString text = ToLinearText(mark, cut);
  if (text.IsEmpty()) text = "0";
  return text;
}

NodePosition MathNode::PositionAtTextOffset(int16_t offset, bool countBytes) {
  OffsetLocatorWriter locator(offset, countBytes);
  WriteLinear(&locator, nullptr);
  if (locator.Found()) return locator.Position();
  return NodePosition(this, itemCount);
}

void MathNode::WriteMarked(LinearWriter* writer, int16_t start, int16_t end) {
  // With 5 items and a mark from 1 to 3 the ranges are 0 to 1, 1 to 3 inside "select(", and 3 to
  // 5; a collapsed mark writes no "select(".
  if (start > 0) WriteLinearRange(writer, 0, start);
  if (start < end) {
    writer->Write(NodePosition(this, 0), "select(");
    WriteLinearRange(writer, start, end);
    writer->Write(NodePosition(this, 0), ")");
  }
  if (end < itemCount) WriteLinearRange(writer, end, itemCount);
}

// The base ignores the range and writes the whole node; passing no mark keeps WriteMarked from
// being entered again.
void MathNode::WriteLinearRange(LinearWriter* writer, int16_t, int16_t) { WriteLinear(writer, nullptr); }

void MathNode::WriteLinear(LinearWriter* writer, const NodeSelection*) { writer->Write(NodePosition(this, 0), ""); }

MbString MathNode::ToText() { return ToLinearText(nullptr); }
