/*
 * Keeps a run of characters with one font, and measures, draws, edits, stores and breaks it into
 * lines. Positions are character indexes while the text is cut and measured by bytes, so
 * ByteOffsetOfChar joins the two, and text changes go through SetText to keep itemCount in step. A
 * trailing mark is a last character that counts as an item but is neither drawn nor part of the
 * box. Edits leave the bounds as they are, so Measure has to run before the box, caret or hit
 * tests are used again. An edit may answer with a copy, the inserted node or a joined row, so
 * callers go on with the returned ref.
 */
#include "math2d/nodes/text_node.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "math2d/nodes/linear_writer.h"
#include "math2d/nodes/row_node.h"
#include "numtext/mbtext.h"
#include "ui/data_stream.h"
#include "ui/ui_font.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"

namespace {

// Plain char may be signed. Without the cast a lead byte such as 0xEC would be negative and would
// spoil both the comparison and the shift in CodeAt.
uint8_t Byte(const char* p) { return static_cast<uint8_t>(*p); }

// Bytes of the character at p: two after a lead 0xEC-0xEE that is not the
// last byte, else one.
int CharBytes(const char* p) { return (MbIsSpecialLead(Byte(p)) && p[1] != '\0') ? 2 : 1; }

// The bytes EC 41 give 0xEC41, while a lone EC at the end of the text gives 0xEC.
uint16_t CodeAt(const char* p) {
  return CharBytes(p) == 2 ? static_cast<uint16_t>((Byte(p) << 8) | Byte(p + 1)) : Byte(p);
}

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

int16_t ClampIndex(int32_t index, int32_t count) { return static_cast<int16_t>(std::clamp<int32_t>(index, 0, count)); }

// The text with tabs made spaces.
MbString WithoutTabs(const char* text) {
  // The tabs are replaced in place, so this works on a copy of its own. A null text becomes an
  // empty one.
  std::string copy = text ? text : "";
  UiTabsToSpaces(copy.data());
  return MbString(copy.c_str());
}

// Fonts are compared by pointer, so only the object that UiGetFont hands out for the alternative
// font matches.
bool IsAltFontPointer(const UiFont* font) { return font != nullptr && font == UiGetFont(TextNode::kAltFontId); }

}  // namespace

// --- measuring helpers --------------------------------------------------------

UiPoint MathNode::MeasureText(const char* text, int byteLength, const UiFont* font) {
  if (!font) font = UiGetFont(TextNode::kMathFontId);
  // A null text stands for one ordinary letter, which gives a usual character size.
  if (!text) text = "d";
  UiPoint size;
  if (UiScreen* screen = UiGetScreen()) {
    size.x = Clamp16(screen->TextWidth(text, font, byteLength));
    size.y = Clamp16(screen->TextHeight(text, font));
  } else {
    size.x = Clamp16(UiMeasureText(text, font, byteLength));
    // The font can still be null here if UiGetFont had none to give, and the height is then 0.
    size.y = font ? font->height : 0;
  }
  return size;
}

UiPoint MathNode::CharSize(int code, const UiFont* font) {
  if (code < 0) return MeasureText("d", -1, font);
  const MbString one = MbString::FromChar(static_cast<uint16_t>(code));
  return MeasureText(one.Text(), -1, font);
}

// --- construction ---------------------------------------------------------------

TextNode::TextNode(const MbString& text, uint8_t emptyStyle, bool trailingMark)
    : altFont_(UiGetFont(kMathFontId) == UiGetFont(kAltFontId) ? 1 : 0),
      trailingMark_(trailingMark ? 1 : 0),
      emptyStyle_(emptyStyle) {
  SetText(WithoutTabs(text.Text()));
}

void TextNode::SetText(MbString text) {
  text_ = std::move(text);
  // Counts characters, not bytes: "a" followed by a two-byte character is 3 bytes but 2 items. The
  // trailing mark is included.
  itemCount = static_cast<int16_t>(MbCountChars(text_.Text(), text_.ByteLength()));
}

// Walks from the start, since characters differ in size: in "a", EC 41, "b" character 2 begins at
// byte 3. An n past the end gives the full byte length, and a negative n gives 0.
int32_t TextNode::ByteOffsetOfChar(int n) const {
  const char* start = text_.Text();
  const char* p = start;
  for (int i = 0; i < n && *p != '\0'; ++i) p += CharBytes(p);
  return static_cast<int32_t>(p - start);
}

TextNode* TextNode::PrivateCopy() const { return static_cast<TextNode*>(Clone()); }

MathNode* TextNode::Clone() const {
  auto* copy = new TextNode(text_, emptyStyle_, trailingMark_ != 0);
  // The constructor picks the font flag from the font table, so the copy's flag has to be set
  // again afterwards.
  copy->altFont_ = altFont_;
  copy->displayMode_ = displayMode_;
  copy->bounds = bounds;
  return copy;
}

// --- measures -------------------------------------------------------------------

const UiFont* TextNode::Font() const { return UiGetFont(altFont_ ? kAltFontId : kFontId); }

// Any font other than the alternative one, null included, selects the normal font.
void TextNode::SetFont(const UiFont* font) { altFont_ = IsAltFontPointer(font) ? 1 : 0; }

int16_t TextNode::VisibleCount() const {
  return static_cast<int16_t>(itemCount - (trailingMark_ && itemCount > 0 ? 1 : 0));
}

int32_t TextNode::VisibleByteLength() const {
  if (!trailingMark_ || itemCount <= 0) return text_.ByteLength();
  return ByteOffsetOfChar(itemCount - 1);
}

// An index behind the trailing mark is cut to the visible count, so in a marked text of 4
// characters the indexes 3 and 4 give the same width. The start of the text is measured as one
// piece, not added up by character.
int16_t TextNode::WidthOfChars(int n) const {
  if (n <= 0) return 0;
  n = std::min<int>(n, VisibleCount());
  return MeasureText(text_.Text(), ByteOffsetOfChar(n), Font()).x;
}

int16_t TextNode::CharWidthAt(const char* pointer) const {
  if (!pointer || *pointer == '\0') return 0;
  return MeasureText(pointer, CharBytes(pointer), Font()).x;
}

// Reads the last counted character, so a trailing mark is reported too.
uint16_t TextNode::LastChar() const {
  if (itemCount <= 0) return 0;
  return CodeAt(text_.Text() + ByteOffsetOfChar(itemCount - 1));
}

int16_t TextNode::FullWidth() const {
  int32_t width = bounds.right - bounds.left;
  // Measure leaves the mark out of the box, so its width is added: a box 40 wide with a mark of 6
  // gives 46.
  if (trailingMark_ && itemCount > 0) width += CharWidthAt(text_.Text() + ByteOffsetOfChar(itemCount - 1));
  return Clamp16(width);
}

UiRect TextNode::TextBox() const {
  UiRect r = bounds;
  r.top = Clamp16(r.top + 1);
  return r;
}

UiRect TextNode::PlaceholderBox() const {
  return UiRect::Of(bounds.left + 1, bounds.top + 2, bounds.right - 1, bounds.bottom - 2);
}

void TextNode::Measure(UiObject*) {
  UiPoint size;
  // Tests all bytes and not just the visible ones, so a text that holds only its mark takes this
  // branch and not the one for empty texts.
  if (text_.ByteLength() > 0) {
    size = MeasureText(text_.Text(), VisibleByteLength(), Font());
  } else if (emptyStyle_ == kEmptyNone) {
    size = UiPoint{0, 0};
  } else {
    size = CharSize(-1, Font());
  }
  // Left and top stay fixed and only the other two edges move. The extra 1 in the height is the
  // pixel row above the glyphs that TextBox and Draw skip.
  bounds.right = Clamp16(bounds.left + size.x);
  bounds.bottom = Clamp16(bounds.top + size.y + 1);
}

void TextNode::Draw(UiObject* target, int16_t) {
  if (!target) return;
  const int32_t visible = VisibleByteLength();
  if (visible > 0) {
    // The text's first column lies one pixel right of the node's left edge.
    UiDrawWholeGlyphsAt(target, UiPoint{Clamp16(bounds.left + 1), Clamp16(bounds.top + 1)}, text_.Text(),
                        UiTextColours{}, Font(), visible);
  } else if (text_.ByteLength() == 0 && emptyStyle_ == kEmptyBox) {
    // Only a text without any bytes shows the placeholder. One that holds just its mark draws
    // nothing.
    target->FillRectAt(PlaceholderBox(), Brush{}, 1, kUiReplace);
  }
}

// --- linear text ----------------------------------------------------------------

void TextNode::WriteLinearRange(LinearWriter* writer, int16_t from, int16_t to) {
  from = ClampIndex(from, itemCount);
  to = ClampIndex(to, itemCount);
  // A reversed range becomes an empty one at from. Without this the length below would wrap to a
  // huge unsigned number.
  if (to < from) to = from;
  const int32_t a = ByteOffsetOfChar(from), b = ByteOffsetOfChar(to);
  const std::string piece(text_.Text() + a, static_cast<size_t>(b - a));
  // The position passed along is where the piece begins in this node, not 0, so the writer can
  // relate its output to the right characters.
  writer->WriteText(NodePosition(this, from), piece.c_str());
}

void TextNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  writer->WriteText(NodePosition(this, 0), text_.Text());
}

MbString TextNode::ToText() {
  MbString text = ToLinearText(nullptr);
  if (!altFont_) return text;
  // Text in the alternative font is put between the pairs EF 01 and EF 02, while normal text goes
  // out bare.
  MbString wrapped("\xEF\x01");
  wrapped.Append(text);
  wrapped.Append(MbString("\xEF\x02"));
  return wrapped;
}

// --- caret and points -------------------------------------------------------------

UiLine TextNode::CursorBox(int16_t index) {
  const int16_t x = Clamp16(bounds.left + WidthOfChars(index));
  return UiLine{UiPoint{x, bounds.top}, UiPoint{x, bounds.bottom}};
}

UiPoint TextNode::CursorPoint(int16_t index) {
  const UiLine line = CursorBox(index);
  return UiPoint::Midpoint(line.top, line.bottom);
}

UiRect TextNode::RangeBox(int16_t from, int16_t to) {
  if (text_.ByteLength() == 0) {
    // An empty text has no character widths to span, so the inflated placeholder box stands for
    // any range.
    UiRect box = PlaceholderBox();
    box.Inflate(1);
    return box;
  }
  return UiRect::Of(bounds.left + WidthOfChars(from), bounds.top, bounds.left + WidthOfChars(to), bounds.bottom);
}

int16_t TextNode::IndexAtPoint(const UiPoint& p) {
  const int16_t visible = VisibleCount();
  // A box of no width tells nothing about characters that should be visible, and an empty text has
  // none to choose. A text with only its mark passes on and answers 0.
  if (bounds.right == bounds.left && (visible > 0 || text_.ByteLength() == 0)) return -1;
  int32_t d = p.x - bounds.left;
  const char* c = text_.Text();
  for (int16_t i = 0; i < visible; ++i, c += CharBytes(c)) {
    const int w = CharWidthAt(c);
    // The index goes before a character when the point is in its left half. With two characters 10
    // wide, a distance of 4 gives 0, 6 gives 1 and 16 gives 2.
    if (w / 2 >= d) return i;
    d -= w;
  }
  return visible;
}

int16_t TextNode::IndexUnderPoint(const UiPoint& p) {
  if (!bounds.ContainsPoint(p.x, p.y)) return -1;
  const int16_t visible = VisibleCount();
  int32_t d = p.x - bounds.left;
  const char* c = text_.Text();
  for (int16_t i = 0; i < visible; ++i, c += CharBytes(c)) {
    const int w = CharWidthAt(c);
    // Here the whole width of a character counts, unlike in IndexAtPoint: with two characters 10
    // wide, a distance of 6 still gives 0. A point in the box but behind the last character gives
    // the visible count.
    if (d < w) return i;
    d -= w;
  }
  return visible;
}

int16_t TextNode::IndexAfterPoint(const UiPoint& p) {
  const int16_t under = IndexUnderPoint(p);
  // On the last visible character there is no next one, so its own index is returned.
  return under + 1 < VisibleCount() ? static_cast<int16_t>(under + 1) : under;
}

NodePosition TextNode::PositionAtPoint(const UiPoint& p) {
  // A point beside a node of no width answers -1; the cursor still needs an
  // index inside the node.
  return NodePosition(this, std::max<int16_t>(0, IndexAtPoint(p)));
}

int TextNode::MoveCursor(NodePosition* pos, int direction, bool) {
  if (!pos->Names(this)) return kNodeNotHere;
  // An index left over from a longer text is brought into range first: index 9 in a text of 4
  // moves left to 3. The limit is itemCount, so the cursor can also step over the trailing mark.
  const int16_t index = ClampIndex(pos->index, itemCount);
  if (direction == kMoveLeft && index > 0) {
    pos->index = static_cast<int16_t>(index - 1);
    return kNodeDone;
  }
  if (direction == kMoveRight && index < itemCount) {
    pos->index = static_cast<int16_t>(index + 1);
    return kNodeDone;
  }
  return kNodeNotPossible;
}

// --- editing ----------------------------------------------------------------------

NodeRef TextNode::CopyRange(ItemRange range) {
  // The ends may come in either order and may lie outside the text.
  const int16_t from = ClampIndex(std::min(range.from, range.to), itemCount);
  const int16_t to = ClampIndex(std::max(range.from, range.to), itemCount);
  const int32_t a = ByteOffsetOfChar(from), b = ByteOffsetOfChar(to);
  const std::string piece(text_.Text() + a, static_cast<size_t>(b - a));
  // The mark is the last character, so a copy is marked only if the range reaches the end.
  auto* copy = new TextNode(MbString(piece.c_str()), emptyStyle_, trailingMark_ && to == itemCount);
  copy->altFont_ = altFont_;
  copy->displayMode_ = displayMode_;
  copy->bounds = bounds;
  // The copied bounds supply the left and top edges, and this call fits the right and bottom ones
  // to the shorter text.
  copy->Measure(nullptr);
  return NodeRef(copy);
}

NodeRef TextNode::DeleteRange(ItemRange range) {
  const int16_t from = ClampIndex(std::min(range.from, range.to), itemCount);
  const int16_t to = ClampIndex(std::max(range.from, range.to), itemCount);
  if (from == to) return NodeRef(this);
  const int32_t a = ByteOffsetOfChar(from), b = ByteOffsetOfChar(to);
  std::string kept(text_.Text(), static_cast<size_t>(a));
  kept.append(text_.Text() + b);
  SetText(MbString(kept.c_str()));
  return NodeRef(this);
}

NodeRef TextNode::InsertTextAt(const char* text, int16_t index, NodePosition* cursor) {
  // The shared empty node must not change, as other places refer to it. A copy takes the text, and
  // the cursor and the result then name that copy.
  if (IsSharedEmpty() && text && *text) {
    NodeRef copy(PrivateCopy());
    return copy->InsertTextAt(text, index, cursor);
  }
  index = ClampIndex(index, itemCount);
  const MbString inserted = WithoutTabs(text);
  int16_t moved = 0;
  // An insertion that would pass the byte limit is dropped whole, not cut. The cursor then stays
  // at the index and the node is returned unchanged.
  if (inserted.ByteLength() > 0 && text_.ByteLength() + inserted.ByteLength() <= MbString::kMaxBytes) {
    const int32_t at = ByteOffsetOfChar(index);
    std::string joined(text_.Text(), static_cast<size_t>(at));
    joined.append(inserted.Text());
    joined.append(text_.Text() + at);
    SetText(MbString(joined.c_str()));
    // The cursor moves by characters, so a two-byte character moves it by 1.
    moved = static_cast<int16_t>(MbCountChars(inserted.Text(), inserted.ByteLength()));
  }
  if (cursor) *cursor = NodePosition(this, static_cast<int16_t>(index + moved));
  return NodeRef(this);
}

NodeRef TextNode::InsertNodeAt(const NodeRef* node, int16_t index, NodePosition* cursor) {
  // These refs keep both nodes alive while rows are joined and the caller's own refs may be
  // replaced.
  const NodeRef keepSelf(this);
  const NodeRef other = node ? *node : NodeRef();
  MathNode* n = other.Get();
  NodePosition scratch;
  if (!cursor) cursor = &scratch;
  index = ClampIndex(index, itemCount);
  // Text in the same font is merged into this run, so no row is needed.
  if ((n->Kind() == kNodeKindText || n->Kind() == kNodeKindNumber) && SameFont(*this, *static_cast<TextNode*>(n))) {
    const MbString text = n->ToLinearText(nullptr);
    return InsertTextAt(text.Text(), index, cursor);
  }
  if (itemCount == 0) {
    *cursor = NodePosition(other, n->itemCount);
    // An empty text leaves nothing to join, so the inserted node takes its place.
    return other;
  }
  if (index == 0) {
    NodeRef result = RowNode::Join(other, keepSelf, nullptr);
    *cursor = NodePosition(result, n->itemCount);
    return result;
  }
  if (index < itemCount) {
    const int32_t at = ByteOffsetOfChar(index);
    auto* left = new TextNode(MbString(std::string(text_.Text(), static_cast<size_t>(at)).c_str()), emptyStyle_, false);
    // The mark belongs to the last character, so only the right half keeps it. Inserting at index
    // 1 of "abcd" gives "a", the node and "bcd".
    auto* right = new TextNode(MbString(text_.Text() + at), emptyStyle_, trailingMark_ != 0);
    left->altFont_ = right->altFont_ = altFont_;
    const NodeRef leftRef(left), rightRef(right);
    // The node is joined to the right half first, and the left half is then put before the result.
    const NodeRef tail = RowNode::Join(other, rightRef, nullptr);
    NodeRef result = RowNode::Join(leftRef, tail, nullptr);
    *cursor = NodePosition(result, static_cast<int16_t>(n->itemCount + index));
    return result;
  }
  NodeRef result = RowNode::Join(keepSelf, other, nullptr);
  *cursor = NodePosition(result, result->itemCount);
  return result;
}

void TextNode::CountNodes(NodeCounts* counts) {
  ++counts->nodeCount;
  counts->itemTotal += itemCount;
}

// --- text-level operations ----------------------------------------------------------

bool TextNode::FontAt(const NodePosition& pos, const UiFont** out) {
  if (!pos.Names(this)) return false;
  // out may be null when a caller only wants to know whether the position is in this node.
  if (out) *out = Font();
  return true;
}

bool TextNode::SelectionFont(const NodeSelection& sel, const UiFont** out) {
  if (!sel.Names(this)) return false;
  if (out) *out = Font();
  return true;
}

void TextNode::SetTrailingMark(bool on) {
  if ((trailingMark_ != 0) == on) return;
  // Only the meaning of the last character changes, not the text. The visible width changes with
  // it, so the node needs measuring again.
  trailingMark_ = on ? 1 : 0;
  itemCount = static_cast<int16_t>(MbCountChars(text_.Text(), text_.ByteLength()));
}

NodeRef TextNode::SetFontOfSelection(NodeSelection* sel, const UiFont* font) {
  // Besides a foreign selection or a null font, nothing happens if the run already has the font.
  // One flag holds the font, so changing between two fonts that are both not the alternative one
  // has no effect.
  if ((sel && !sel->Names(this)) || !font || IsAltFontPointer(font) == (altFont_ != 0)) return NodeRef(this);
  if (sel && !sel->IsCollapsed() && (sel->start > 0 || sel->end < itemCount)) {
    const int16_t start = ClampIndex(sel->start, itemCount), end = ClampIndex(sel->end, itemCount);
    // A partial selection splits the run into up to three new pieces and leaves this node alone:
    // selecting 1 to 3 in "abcde" gives "a", "bc" in the new font and "de".
    NodeRef result = CopyRange(ItemRange::Of(start, end));
    static_cast<TextNode*>(result.Get())->SetFont(font);
    if (start > 0) result = RowNode::Join(CopyRange(ItemRange::Of(0, start)), result, nullptr);
    if (end < itemCount) result = RowNode::Join(result, CopyRange(ItemRange::Of(end, itemCount)), nullptr);
    *sel = NodeSelection(result, start, end);
    return result;
  }
  if (IsSharedEmpty()) {
    NodeRef copy(PrivateCopy());
    static_cast<TextNode*>(copy.Get())->SetFont(font);
    // The caller's selection must follow to the copy, or it would go on naming the shared empty
    // node.
    if (sel) sel->node = copy;
    return copy;
  }
  SetFont(font);
  return NodeRef(this);
}

// Returns become spaces. Flag 1 drops those at the start and flag 2 those at the end: with flags 3
// the text "\r\rab\rcd\r" becomes "ab cd".
NodeRef TextNode::ConvertText(NodePosition* pos, int flags) {
  std::string out;
  std::string originallyReturn;  // per kept byte: 1 where a return became a space
  int leading = 0;
  bool onlyReturns = true;
  for (const char* c = text_.Text(); *c != '\0'; c += CharBytes(c)) {
    const uint16_t code = CodeAt(c);
    if (code == 13) {
      if (onlyReturns && (flags & 1)) {
        ++leading;
        continue;
      }
      out.push_back(' ');
      originallyReturn.push_back(1);
      continue;
    }
    onlyReturns = false;
    out.append(c, static_cast<size_t>(CharBytes(c)));
    // A two-byte character adds two entries, so this map stays as long as out and can be read with
    // the same offsets.
    originallyReturn.append(static_cast<size_t>(CharBytes(c)), 0);
  }
  bool cutEnd = false;
  if (flags & 2) {
    // Only spaces that came from returns are cut: "ab \r" keeps its typed space and becomes "ab ".
    size_t keep = out.size();
    while (keep > 0 && originallyReturn[keep - 1]) --keep;
    cutEnd = keep < out.size();
    out.resize(keep);
  }
  if (out == text_.Text()) return NodeRef(this);
  SetText(MbString(out.c_str()));
  // A return turned into a space keeps its place, so the index changes only when characters were
  // dropped at an end.
  if ((leading > 0 || cutEnd) && pos && pos->Names(this))
    pos->index = ClampIndex(pos->index - leading, itemCount);
  return NodeRef(this);
}

NodeRef TextNode::ConvertAll(NodePosition* pos) {
  NodeRef result = ConvertText(pos, 3);
  // If the flag stayed on, the last character left after the conversion would be taken for the
  // mark and hidden.
  SetTrailingMark(false);
  return result;
}

// --- stored form -----------------------------------------------------------------------

void TextNode::Save(DataStream* stream) {
  const UiFont* font = Font();
  stream->WriteByte(1);
  // The flag is 1 only if the font is neither the math font nor the default one. The trailing mark
  // and the style for empty texts are not stored.
  stream->WriteByte(font != UiGetFont(kMathFontId) && font != UiGetDefaultFont() ? 1 : 0);
  text_.Save(*stream);
}

MathNode* TextNode::Load(DataStream* stream) {
  // The first byte is read to move past it, and its value is not used.
  stream->ReadByte();
  const uint8_t altFont = stream->ReadByte();
  MbString text;
  text.Load(*stream);
  // One test after the three reads covers them all, so no node is made from a broken record.
  if (stream->Failed()) return nullptr;
  auto* node = new TextNode(text);
  node->altFont_ = altFont != 0 ? 1 : 0;
  return node;
}

// --- line breaks -------------------------------------------------------------------

void TextNode::FindLineBreak(NodePosition* out, int16_t width, bool* found, int* breakChar) {
  *breakChar = 0;
  *found = false;
  // n counts the characters passed and last is the index just behind the latest break character, 0
  // while there is none.
  int n = 0, last = 0;
  int32_t used = 0;
  for (const char* p = text_.Text(); *p != '\0'; p += CharBytes(p)) {
    ++n;
    const uint16_t code = CodeAt(p);
    if (CharBytes(p) == 1 && IsBreakChar(code)) {
      last = n;
      *breakChar = code;
      // used does not yet include this character. Past the width here, no earlier break was met:
      // at width 20 with characters 10 wide, "abcd ef" gives index 5 with found false, as the
      // first break lies too far right.
      if (used > width) {
        *found = false;
        *out = NodePosition(this, static_cast<int16_t>(n));
        return;
      }
      *found = true;
      // A return ends the line at once, even if more text would fit.
      if (code == 13) {
        *out = NodePosition(this, static_cast<int16_t>(n));
        return;
      }
    }
    used += CharWidthAt(p);
    // The text has outgrown the width, so the line ends behind the latest break: at width 20 with
    // characters 10 wide, "ab cd" breaks at index 3. Without a break so far the search goes on.
    if (used > width && last > 0) {
      *out = NodePosition(this, static_cast<int16_t>(last));
      return;
    }
  }
  *out = last > 0 ? NodePosition(this, static_cast<int16_t>(last)) : NodePosition();
}
