// The two-child template level: editing, selection, cursor and stored form
// once for the two-child kinds; the cached parenthesis box; the symbol font.
#include "math2d/nodes/math_pair_node.h"

#include <array>
#include <cstddef>

#include "math2d/nodes/enclosure_node.h"
#include "ui/ui_font.h"

// --- cursor and selection ---------------------------------------------------------

int MathPairNode::MoveCursor(NodePosition* pos, int direction, bool enterBoxes) {
  // Any answer of Step other than kNodeNotHere settles the move, apart from the retry through
  // EnterFrom below. kNodeNotHere alone sends the move on into the children.
  int result = Step(pos, direction, enterBoxes);
  if (result == kNodeNotPossible && enterBoxes) result = EnterFrom(pos, direction);
  if (result != kNodeNotHere) return result;
  // The children may overwrite *pos and so drop a reference, and keep holds this node until the
  // method returns. The caller must hold a counted reference as well: on a node with count 0, the
  // release of keep would delete it.
  const NodeRef keep(this);
  const int c = first_->MoveCursor(pos, direction, enterBoxes);
  if (c == kNodeDone) return kNodeDone;
  const int d = second_->MoveCursor(pos, direction, enterBoxes);
  if (d == kNodeDone) return kNodeDone;
  // Both answers are passed on because LeaveChild has to know which child stopped at its edge, and
  // the direction alone does not say that.
  if (c == kNodeNotPossible || d == kNodeNotPossible) return LeaveChild(pos, direction, c, d);
  return kNodeNotHere;
}

int MathPairNode::LeaveChild(NodePosition*, int, int, int) { return kNodeNotPossible; }

// Index 0 is the boundary left of the template and index 1 the one right of it. From 1 a step left
// lands at the end of the first child, and from 0 a step right lands at the start of the second.
// Up, down and the outward steps give kNodeNotPossible and leave *pos alone.
int MathPairNode::EnterSecondOnLeft(NodePosition* pos, int direction) {
  if (direction == kMoveLeft && pos->index == 1) {
    *pos = NodePosition(first_, first_->itemCount);
    return kNodeDone;
  }
  if (direction == kMoveRight && pos->index == 0) {
    *pos = NodePosition(second_, 0);
    return kNodeDone;
  }
  return kNodeNotPossible;
}

// A full walk to the left goes from index 1 through the first child, then the second, to index 0,
// and a walk to the right runs the other way. So leaving the first child leftwards enters the
// second at its end, while leaving the second leftwards puts the cursor before the whole template.
// Up and down are refused.
int MathPairNode::LeaveSecondOnLeft(NodePosition* pos, int direction, int firstResult, int secondResult) {
  if (direction == kMoveLeft) {
    *pos = firstResult == kNodeNotPossible ? NodePosition(second_, second_->itemCount) : NodePosition(this, 0);
    return kNodeDone;
  }
  if (direction == kMoveRight) {
    *pos = secondResult == kNodeNotPossible ? NodePosition(first_, 0) : NodePosition(this, 1);
    return kNodeDone;
  }
  return kNodeNotPossible;
}

int MathPairNode::SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) {
  MathNode* children[2] = {first_.Get(), second_.Get()};
  return SelectAcross(anchor, cursor, out, children, 2);
}

// --- editing --------------------------------------------------------------------

NodeRef MathPairNode::DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) {
  if (pos->Names(this)) {
    *status = kNodeNotPossible;
    return NodeRef(this);
  }
  const NodeRef keep(this);
  // A child may answer with another node in its place, so the result has to be stored back even
  // when nothing seems to change.
  first_ = first_->DeleteEmptySlot(pos, direction, cursor, status);
  // The status of the first child decides: with kNodeDone or kNodeNotPossible the position was
  // found there, and asking the second child would overwrite that answer.
  if (*status == kNodeNotHere) second_ = second_->DeleteEmptySlot(pos, direction, cursor, status);
  return keep;
}

NodeRef MathPairNode::DeleteSelection(const NodeSelection* sel, NodePosition* cursor) {
  if (sel->Names(this)) return MathNode::DeleteSelection(sel, cursor);
  const NodeRef keep(this);
  // No status comes back from this operation, so both children are asked in turn and each result
  // is stored.
  first_ = first_->DeleteSelection(sel, cursor);
  second_ = second_->DeleteSelection(sel, cursor);
  return keep;
}

NodeRef MathPairNode::InsertNode(NodePosition* pos, const NodeRef* node) {
  if (pos->Names(this)) return InsertNodeAt(node, pos->index, pos);
  const NodeRef keep(this);
  // The copy is what tells whether the first child took the insertion, since a successful one
  // moves the cursor behind the new items. It also counts the old node, so that node cannot be
  // freed and its address reused by a new one before the comparison.
  const NodePosition before = *pos;
  first_ = first_->InsertNode(pos, node);
  // A node that both children share must not take the insertion twice.
  if (*pos == before) second_ = second_->InsertNode(pos, node);
  return keep;
}

NodeRef MathPairNode::InsertText(NodePosition* pos, const char* text) {
  if (pos->Names(this)) return InsertTextAt(text, pos->index, pos);
  const NodeRef keep(this);
  const NodePosition before = *pos;
  first_ = first_->InsertText(pos, text);
  // As in InsertNode, an unchanged position means that the text has not gone in yet, so the second
  // child gets its turn.
  if (*pos == before) second_ = second_->InsertText(pos, text);
  return keep;
}

// --- children and stored form -------------------------------------------------------

void MathPairNode::ForEachChild(NodeVisitor* visitor) {
  // The visiting order, first child before second, decides the ordinals of the nodes. MapNode
  // relies on it when it pairs up two trees of the same shape.
  visitor->Visit(first_.Get());
  if (!visitor->found) visitor->Visit(second_.Get());
}

void MathPairNode::CountNodes(NodeCounts* counts) {
  ++counts->nodeCount;
  first_->CountNodes(counts);
  second_->CountNodes(counts);
}

// SaveNode has already written the kind byte of this node, and the level adds no fields of its
// own. A reader must take the two records in this same order.
void MathPairNode::Save(DataStream* stream) {
  first_->SaveNode(stream);
  second_->SaveNode(stream);
}

// --- the cached parenthesis box ---------------------------------------------------------

MathNode* CachedParen::Around(const NodeRef& child) {
  // Raw is needed here: Get would turn an empty cache into the shared empty node, which is a text
  // and not an EnclosureNode.
  auto* box = static_cast<EnclosureNode*>(box_.Raw());
  if (!box || !box->OwnsChild(child.Get())) box_ = NodeRef(new ParenNode(child));
  // The pointer is borrowed from the cache. It holds until a call with another child replaces the
  // box, or until the cache itself goes away.
  return box_.Get();
}

MathNode* CachedBracket::Around(const NodeRef& child) {
  auto* box = static_cast<EnclosureNode*>(box_.Raw());
  if (!box || !box->OwnsChild(child.Get())) box_ = NodeRef(new BracketNode(child));
  return box_.Get();
}

// --- the symbol font --------------------------------------------------------------------

namespace {

struct SymbolGlyph {
  // The position of the glyph in the font. The entries of kGlyphs must stand in rising code order,
  // because MakeStrip packs them in table order while MakeOffsets adds up widths in code order.
  uint16_t code;
  int width;
  const char* rows[kMathSymbolHeight];
};

// '#' is ink. Every row is as wide as the glyph.
// clang-format off
constexpr SymbolGlyph kGlyphs[] = {
    // Fourier
    {0x21, 11, {
        "...########",
        "..#........",
        "..#........",
        "..#........",
        ".######....",
        ".#.........",
        ".#.........",
        ".#.........",
        "#..........",
        "#..........",
        "...........",
    }},
    // inverse Fourier
    {0x22, 13, {
        "...#####.....",
        "..#.......#..",
        "..#...##.##..",
        "..#.......#..",
        ".####......#.",
        ".#.........#.",
        ".#...........",
        ".#...........",
        "#............",
        "#............",
        ".............",
    }},
    // Laplace
    {0x23, 11, {
        "....###....",
        "...#...#...",
        "...#.......",
        "...#.......",
        "..#........",
        "..#........",
        ".#.........",
        ".#.........",
        "#.#######..",
        ".#.......#.",
        "...........",
    }},
    // inverse Laplace
    {0x24, 12, {
        "....###.....",
        "...#...#..#.",
        "...#..##.##.",
        "...#......#.",
        "..#.......#.",
        "..#.........",
        ".#..........",
        ".#..........",
        "#.#######...",
        ".#.......#..",
        "............",
    }},
    // Heaviside
    {0x25, 11, {
        "#.......#..",
        "#.......#..",
        "#.......#..",
        "#.......#..",
        "#########..",
        "#.......#..",
        "#.......#..",
        "#.......#..",
        "#.......#..",
        "#.......#..",
        "...........",
    }},
    // gamma
    {0x26, 11, {
        "#########..",
        "#..........",
        "#..........",
        "#..........",
        "#..........",
        "#..........",
        "#..........",
        "#..........",
        "#..........",
        "#..........",
        "...........",
    }},
    // delta
    {0x27, 11, {
        "..######...",
        ".#.........",
        "..#........",
        "...##......",
        "..#..#.....",
        ".#....#....",
        "#......#...",
        "#......#...",
        ".#....#....",
        "..####.....",
        "...........",
    }},
};
// clang-format on

constexpr int kFontLast = kMathSymbolLast;
// The widths add up to 11 + 13 + 11 + 12 + 11 + 11 + 11 = 80 columns, so a strip row takes 10
// bytes.
constexpr int kTotalWidth = [] {
  int w = 0;
  for (const SymbolGlyph& g : kGlyphs) w += g.width;
  return w;
}();
constexpr int kRowBytes = (kTotalWidth + 7) / 8;

// MakeStrip reads exactly width characters of each row, so ink in a longer row would be lost. A
// row left out of the table is a null pointer, and reading it here stops the compilation.
constexpr bool RowsFitWidths() {
  for (const SymbolGlyph& g : kGlyphs)
    for (const char* row : g.rows) {
      int n = 0;
      while (row[n] != '\0') ++n;
      if (n != g.width) return false;
    }
  return true;
}
static_assert(RowsFitWidths(), "every row of a symbol glyph is as wide as the glyph");

// Codes 0 to 0x20 have no columns; the seven glyphs follow in code order.
constexpr std::array<uint16_t, kFontLast + 2> MakeOffsets() {
  // The columns of a glyph run from its own offset up to the next one, hence the extra entry at
  // the end. Code 0x21 starts at 0, 0x22 at 11, 0x23 at 24, and the last entry is 80.
  std::array<uint16_t, kFontLast + 2> offsets{};
  int column = 0;
  for (int code = 0; code <= kFontLast; ++code) {
    offsets[static_cast<size_t>(code)] = static_cast<uint16_t>(column);
    for (const SymbolGlyph& g : kGlyphs)
      if (g.code == code) column += g.width;
  }
  offsets[kFontLast + 1] = static_cast<uint16_t>(column);
  return offsets;
}

constexpr std::array<uint8_t, kRowBytes * kMathSymbolHeight> MakeStrip() {
  std::array<uint8_t, kRowBytes * kMathSymbolHeight> strip{};
  int column = 0;
  for (const SymbolGlyph& g : kGlyphs) {
    for (int y = 0; y < kMathSymbolHeight; ++y)
      for (int x = 0; x < g.width; ++x)
        if (g.rows[y][x] == '#') {
          const int bit = column + x;
          // The leftmost pixel is the highest bit of a byte. The first ink of glyph 0x22 is at x 3
          // and its column starts at 11, so bit 14 falls in byte 1 with mask 0x02.
          strip[static_cast<size_t>(y * kRowBytes + bit / 8)] |= static_cast<uint8_t>(0x80 >> (bit % 8));
        }
    column += g.width;
  }
  return strip;
}

constexpr std::array<uint16_t, kFontLast + 2> kOffsets = MakeOffsets();
constexpr std::array<uint8_t, kRowBytes * kMathSymbolHeight> kStrip = MakeStrip();

// The font merely points at kOffsets and kStrip, so both must keep static storage for as long as
// the font is in use.
constexpr UiFont kMathSymbolFont{UiFont::kProportional,
                                 kMathSymbolHeight,
                                 0,
                                 kMathSymbolHeight,
                                 kRowBytes,
                                 0,
                                 kFontLast,
                                 0,
                                 kOffsets.data(),
                                 nullptr,
                                 kStrip.data()};

}  // namespace

const UiFont* MathSymbolFont() { return &kMathSymbolFont; }
