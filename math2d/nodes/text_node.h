// TextNode (kind 2): a run of handheld text in font 25 or 26, the leaf of
// every math tree; an empty TextNode is an empty slot.
#pragma once

#include <cstdint>

#include "math2d/nodes/math_node.h"

class TextNode : public MathNode {
 public:
  static constexpr int kFontId = 25;
  static constexpr int kAltFontId = 26;
  static constexpr int kMathFontId = 18;

  // Empty styles: 0 a "d" cell with a placeholder box, 1 the same cell
  // drawn as nothing, 2 no width, height 1, nothing drawn.
  static constexpr uint8_t kEmptyBox = 0;
  static constexpr uint8_t kEmptyBlank = 1;
  static constexpr uint8_t kEmptyNone = 2;

  // Copies text with tabs made spaces (a tab byte after a lead 0xEC-0xEE is
  // a second byte and stays); the font is 26 when font 18 is font 26.
  explicit TextNode(const MbString& text, uint8_t emptyStyle = kEmptyBox, bool trailingMark = false);

  int Kind() const override { return kNodeKindText; }
  int16_t Descent() const override { return 1; }
  void Measure(UiObject* owner) override;
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinearRange(LinearWriter* writer, int16_t from, int16_t to) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  // The linear text; in font 26 wrapped in 0xEF 0x01 and 0xEF 0x02.
  MbString ToText() override;
  UiPoint CursorPoint(int16_t index) override;
  UiLine CursorBox(int16_t index) override;
  UiRect RangeBox(int16_t from, int16_t to) override;
  int16_t IndexAtPoint(const UiPoint& p) override;
  int16_t IndexUnderPoint(const UiPoint& p) override;
  int16_t IndexAfterPoint(const UiPoint& p) override;
  MathNode* Clone() const override;
  NodePosition PositionAtPoint(const UiPoint& p) override;
  int MoveCursor(NodePosition* pos, int direction, bool enterBoxes) override;
  NodeRef CopyRange(ItemRange range) override;
  NodeRef DeleteRange(ItemRange range) override;
  NodeRef InsertNodeAt(const NodeRef* node, int16_t index, NodePosition* cursor) override;
  NodeRef InsertTextAt(const char* text, int16_t index, NodePosition* cursor) override;
  bool IsTextRange(int16_t, int16_t) override { return true; }
  void CountNodes(NodeCounts* counts) override;
  // The byte 1, the font byte (1 when the font is neither font 18 nor the
  // default font), the text.
  void Save(DataStream* stream) override;
  // Reads what Save wrote after the kind byte; null once the stream failed.
  static MathNode* Load(DataStream* stream);

  // --- text-level operations --------------------------------------------
  // The font, and true, when the position or selection names this node.
  bool FontAt(const NodePosition& pos, const UiFont** out);
  bool SelectionFont(const NodeSelection& sel, const UiFont** out);
  bool PositionInText(const NodePosition& pos) const { return pos.Names(this); }
  bool SelectionInText(const NodeSelection& sel) const { return sel.Names(this); }
  uint16_t LastChar() const;
  // Width plus, with the trailing mark, the hidden last character's.
  int16_t FullWidth() const;
  void SetTrailingMark(bool on);
  // Font 26 for that font, else 25.
  void SetFont(const UiFont* font);
  const UiFont* Font() const;
  bool AltFont() const { return altFont_ != 0; }
  void SetAltFont(bool on) { altFont_ = on ? 1 : 0; }
  // How the text is shown: 2 in a read-only control, 0 while it is edited,
  // 1 for the top-level text of a control made editable after it was made
  // read-only.
  uint8_t DisplayMode() const { return displayMode_; }
  void SetDisplayMode(uint8_t mode) { displayMode_ = mode; }
  // Gives the selected part (the whole text without a selection) the font;
  // sel (may be null) follows to the result.
  NodeRef SetFontOfSelection(NodeSelection* sel, const UiFont* font);
  // Line ends become spaces: flag 1 drops leading carriage returns, flag 2
  // trailing ones. A position naming this node follows.
  NodeRef ConvertText(NodePosition* pos, int flags);
  NodeRef ConvertAll(NodePosition* pos);
  // The break search of one line of text (see MathNode::FindLineBreak).
  void FindLineBreak(NodePosition* out, int16_t width, bool* found, int* breakChar);

  int32_t VisibleByteLength() const;
  int16_t VisibleCount() const;
  // Width of the first n visible characters (0 for n <= 0).
  int16_t WidthOfChars(int n) const;
  // Width of the character at a byte position of the text.
  int16_t CharWidthAt(const char* pointer) const;
  UiRect TextBox() const;
  UiRect PlaceholderBox() const;
  static bool IsBreakChar(uint16_t code) { return code == 13 || code == 32; }

  const MbString& Text() const { return text_; }
  bool TrailingMark() const { return trailingMark_ != 0; }
  uint8_t EmptyStyle() const { return emptyStyle_; }
  // Byte offset of character n (clamped to the text).
  int32_t ByteOffsetOfChar(int n) const;

 protected:
  // Replaces the text and recounts the items.
  void SetText(MbString text);
  // True when the two texts use one font.
  static bool SameFont(const TextNode& a, const TextNode& b) { return a.altFont_ == b.altFont_; }

 private:
  // The same node with its own copy of the flags, for an in-place edit of
  // the shared empty node, which must stay empty.
  TextNode* PrivateCopy() const;

  MbString text_;
  uint8_t altFont_ = 0;
  uint8_t trailingMark_ = 0;
  uint8_t emptyStyle_ = 0;
  uint8_t displayMode_ = 0;
};
