// The writers through which nodes write their linear command text, each
// piece tagged with the cursor position it comes from: the text itself, the
// position of an offset in it, and a countdown over its length.
#pragma once

#include <cstdint>
#include <string>

#include "math2d/nodes/math_node.h"

// Texts are zero-terminated handheld text.
class LinearWriter {
 public:
  virtual ~LinearWriter() = default;
  // Syntax that belongs to a node as a whole (a name, a parenthesis, a comma).
  virtual void Write(const NodePosition& origin, const char* text) = 0;
  // Plain text whose characters are origin.node's items from origin.index on.
  virtual void WriteText(const NodePosition& origin, const char* text) { Write(origin, text); }
  // Takes back a piece just written; only its length counts.
  virtual void Unwrite(const char* text) = 0;
};

// Builds the text. The text holds at most 0x7FFF bytes: once a piece does
// not fit, it and every later piece are dropped and the text is marked cut,
// so a cut text is always a prefix of the whole one.
class StringLinearWriter : public LinearWriter {
 public:
  void Write(const NodePosition& origin, const char* text) override;
  void WriteText(const NodePosition& origin, const char* text) override { Write(origin, text); }
  // Removes as many characters as the piece has from the end (all when the
  // text is shorter); a piece that was dropped is taken back from the drop.
  void Unwrite(const char* text) override;

  MbString Text() const;
  bool IsCut() const { return droppedChars_ > 0; }

 private:
  std::string text_;
  // Characters written since the first piece that did not fit; while above
  // 0 nothing is appended.
  int32_t droppedChars_ = 0;
};

// Finds the position that an offset of the text comes from.
class OffsetLocatorWriter : public LinearWriter {
 public:
  OffsetLocatorWriter(int32_t target, bool countBytes) : target_(target), countBytes_(countBytes) {}
  void Write(const NodePosition& origin, const char* text) override;
  void WriteText(const NodePosition& origin, const char* text) override;
  void Unwrite(const char* text) override;

  bool Found() const { return found_; }
  const NodePosition& Position() const { return position_; }
  int32_t Written() const { return written_; }

 private:
  int32_t Length(const char* text) const;

  int32_t written_ = 0;
  int32_t target_;
  bool countBytes_;
  bool found_ = false;
  NodePosition position_;
};

// Counts the text's length down from a start value (never below 0); when it
// reaches the threshold, the position it carries (when set) goes to index 0.
class CountdownWriter : public LinearWriter {
 public:
  CountdownWriter(int32_t remaining, int32_t threshold, bool countBytes, const NodePosition& position)
      : remaining_(remaining), threshold_(threshold), countBytes_(countBytes), position_(position) {}
  void Write(const NodePosition& origin, const char* text) override;
  // Gives the piece's length back.
  void Unwrite(const char* text) override;

  int32_t Remaining() const { return remaining_; }
  const NodePosition& Position() const { return position_; }

 private:
  int32_t Length(const char* text) const;

  int32_t remaining_;
  int32_t threshold_;
  bool countBytes_;
  NodePosition position_;
};

// Characters of a text by the string class's rule (leads 0xEC-0xEE; a lead
// just before the terminator stands alone).
int32_t LinearCharCount(const char* text);
