/*
 * Lays down the ground rules of the node tree: reference counting, positions and selections,
 * searches, and the default behaviour of a node kind. NodeRef and the raw helpers keep refCount,
 * and a null reference reads as one shared empty text node, so Get() yields a node even where
 * IsSet() says no. Searches run a visitor through the tree in a fixed order until its found value
 * is not 0; mapping between two trees rests on that order. The default edits return the node that
 * belongs in the slot, and the caller stores it back.
 */
#include "math2d/nodes/math_node.h"

#include <algorithm>

#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/text_node.h"

namespace {

// The global reference to the shared empty node; its destructor is the
// static clean-up at the end of the run.
struct SharedEmpty {
  MathNode* node = nullptr;
  ~SharedEmpty() {
    MathNode* n = node;
    node = nullptr;
    ReleaseNodeRaw(n);
  }
};
SharedEmpty sharedEmpty;

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

}  // namespace

// --- items, references -----------------------------------------------------

ItemRange ItemRange::Of(int32_t a, int32_t b) {
  if (a > b) std::swap(a, b);
  return {Clamp16(a), Clamp16(b)};
}

void ReleaseNodeRaw(MathNode* node) {
  if (!node) return;
  // A count of 0 or 1 both lead to deletion, so a fresh node that was never referenced is freed
  // here too.
  if (node->refCount >= 2) {
    --node->refCount;
  } else {
    delete node;
  }
}

void AssignNodeRaw(MathNode** slot, MathNode* node) {
  if (*slot == node) return;
  // The new node is counted before the old one is released, since the old one may hold the last
  // reference to it, as when a node is replaced by its own child.
  if (node) ++node->refCount;
  MathNode* old = *slot;
  *slot = node;
  ReleaseNodeRaw(old);
}

MathNode* NodeRef::EmptyNode() {
  if (!sharedEmpty.node) EmptyNodeCreate();
  return sharedEmpty.node;
}

MathNode* NodeRef::Get() const { return node_ ? node_ : EmptyNode(); }

bool NodeRef::IsSet() const { return node_ != nullptr && node_ != sharedEmpty.node; }

NodeRef::NodeRef(const NodeRef& other) : node_(other.node_) {
  if (node_) ++node_->refCount;
}

NodeRef& NodeRef::operator=(const NodeRef& other) {
  AssignNodeRaw(&node_, other.node_);
  return *this;
}

NodeRef& NodeRef::operator=(NodeRef&& other) noexcept {
  // Emptying the source first lets a move onto itself keep its node: node_ is null when old is
  // read, and the node then comes back.
  MathNode* n = other.node_;
  other.node_ = nullptr;
  MathNode* old = node_;
  node_ = n;
  ReleaseNodeRaw(old);
  return *this;
}

void NodeRef::Attach(MathNode* p) {
  node_ = p;
  if (p) ++p->refCount;
}

void NodeRef::Release() {
  MathNode* n = node_;
  node_ = nullptr;
  ReleaseNodeRaw(n);
}

MathNode* NodeRef::Detach() {
  MathNode* n = node_;
  node_ = nullptr;
  // The count may fall to 0 without deletion; the caller then has to take the node over.
  if (n) --n->refCount;
  return n;
}

// Gives this reference a clone of its own. A node with count 3 lives on with 2 for the other
// holders; one that falls to 0 is deleted only after Clone has read it.
void NodeRef::Replace() {
  MathNode* old = node_;
  if (!old) return;
  --old->refCount;
  MathNode* copy = old->Clone();
  if (old->refCount <= 0) delete old;
  node_ = copy;
  if (copy) ++copy->refCount;
}

void EmptyNodeCreate() {
  MathNode* fresh = new TextNode(MbString());
  ++fresh->refCount;
  MathNode* old = sharedEmpty.node;
  sharedEmpty.node = fresh;
  ReleaseNodeRaw(old);
}

void EmptyNodeDestroy() {
  MathNode* old = sharedEmpty.node;
  sharedEmpty.node = nullptr;
  ReleaseNodeRaw(old);
}

bool MathNode::IsSharedEmpty() const { return this == sharedEmpty.node; }

// --- positions and selections ---------------------------------------------

bool NodePosition::Names(const MathNode* n) const { return node.Get() == n; }

bool NodePosition::operator==(const NodePosition& other) const {
  // Compares raw pointers, so a null reference and one to the shared empty node differ here
  // although Names treats them alike.
  return node.Raw() == other.node.Raw() && index == other.index;
}

void NodePosition::AdjustAfterDelete(const NodeSelection* deleted) {
  if (!deleted || deleted->node.Get() != node.Get()) return;
  // Deleting 2 to 5 moves an index of 7 to 4 and 5 to 2; indexes below the end keep their value.
  if (index >= deleted->end) index = static_cast<int16_t>(index - (deleted->end - deleted->start));
}

NodeSelection NodePosition::ToSelection() const { return NodeSelection(node, index, index); }

UiLine NodePosition::CursorBox() const {
  if (!node.IsSet()) return UiLine{};
  return node->CursorBox(index);
}

UiPoint NodePosition::CursorPoint() const {
  if (!node.IsSet()) return UiPoint{};
  return node->CursorPoint(index);
}

MathNode* CommonNode(const NodePosition& a, const NodePosition& b) {
  return a.node.Get() == b.node.Get() ? a.node.Get() : nullptr;
}

NodeSelection::NodeSelection(const NodeRef& n, int16_t a, int16_t b)
    : node(n), start(std::min(a, b)), end(std::max(a, b)) {}

NodeSelection::NodeSelection(MathNode* n, int16_t a, int16_t b)
    : node(n), start(std::min(a, b)), end(std::max(a, b)) {}

// The pair keeps its order because it can also be a row and a column: sorting would turn row 2,
// column 1 into another cell.
NodeSelection NodeSelection::Unsorted(MathNode* n, int16_t first, int16_t second) {
  NodeSelection s;
  s.node = NodeRef(n);
  s.start = first;
  s.end = second;
  return s;
}

bool NodeSelection::Names(const MathNode* n) const { return node.Get() == n; }

bool NodeSelection::operator==(const NodeSelection& other) const {
  return node.Raw() == other.node.Raw() && start == other.start && end == other.end;
}

bool NodeSelection::IsCollapsed() const {
  if (!node.IsSet()) return true;
  // A node without items does not count as collapsed, so 0 to 0 on an empty node is still a
  // selection.
  return node->itemCount != 0 && start == end;
}

UiRect NodeSelection::Box() const {
  if (!node.IsSet()) return UiRect{};
  return node->RangeBox(start, end);
}

NodeRef NodeSelection::Copy() const {
  if (!node.IsSet()) return node;
  return node->CopyRange(ItemRange::Of(start, end));
}

// --- the visitor and the searches -----------------------------------------

int32_t NodeVisitor::Visit(MathNode* node) {
  if (found) return found;
  // The node is checked before its children, so an outer match wins over an inner one.
  Check(node);
  if (!found) node->ForEachChild(this);
  return found;
}

int32_t NodeVisitor::Check(MathNode* node) {
  const int32_t result = Test(node);
  found |= result;
  return result;
}

namespace {

struct ContainsVisitor : NodeVisitor {
  const MathNode* target;
  explicit ContainsVisitor(const MathNode* t) : target(t) {}
  int32_t Test(MathNode* node) override { return node == target; }
};

struct ContentContainsVisitor : NodeVisitor {
  const MathNode* target;
  explicit ContentContainsVisitor(const MathNode* t) : target(t) {}
  int32_t Test(MathNode* node) override {
    MathNode* content = node->Content();
    return content && (content == target || content->ContainsNode(target));
  }
};

struct HasContentVisitor : NodeVisitor {
  int32_t Test(MathNode* node) override { return node->Content() != nullptr; }
};

// Numbers every Check of a visit; finds the number of a node (wanted -1)
// or the node of a number.
struct OrdinalVisitor : NodeVisitor {
  int counter = 0;
  int wanted = -1;
  const MathNode* item = nullptr;
  int32_t Test(MathNode* node) override {
    int32_t result = 0;
    // With wanted set, the walk counts up to it and hands back the node; otherwise it seeks item
    // and leaves its number in wanted.
    if (wanted >= 0) {
      if (counter >= wanted) {
        item = node;
        result = 1;
      }
    } else if (node == item) {
      wanted = counter;
      result = 1;
    }
    ++counter;
    return result;
  }
};

// A node whose content is a matrix (kinds 16 and 17 are their own content).
bool IsMatrixKind(const MathNode* n) { return n && (n->Kind() == kNodeKindMatrix || n->Kind() == kNodeKindGridBlock); }

struct MatrixCellVisitor : NodeVisitor {
  const MathNode* target;
  NodeSelection answer = NodeSelection::Unsorted(nullptr, -1, -1);
  explicit MatrixCellVisitor(const MathNode* t) : target(t) {}

  int32_t Test(MathNode* node) override {
    MathNode* matrix = node->Content();
    if (!IsMatrixKind(matrix)) return 0;
    // A target that stands for this matrix as a whole lies in no cell of it: the answer is row 0,
    // column 0, or the first cell of a block.
    if (target && matrix == const_cast<MathNode*>(target)->InnermostContent()) {
      int16_t row = 0, column = 0;
      if (target->Kind() == kNodeKindGridBlock) {
        const auto* block = static_cast<const GridBlock*>(target);
        row = block->FirstRow();
        column = block->FirstCol();
      }
      answer = NodeSelection::Unsorted(node, row, column);
      return 1;
    }
    // The cells are the matrix's children, row by row; its item count is
    // its number of columns.
    struct Cells : NodeVisitor {
      const MathNode* target;
      int columns;
      int at = 0;
      int hit = -1;
      // Takes over Visit so that each child counts as one cell and is not walked into; found stays
      // 0, so a hit does not end the matrix's own loop.
      int32_t Visit(MathNode* cell) override {
        if (hit < 0 && (cell == target || cell->ContainsNode(target))) hit = at;
        ++at;
        return 0;
      }
      int32_t Test(MathNode*) override { return 0; }
    } cells;
    cells.target = target;
    cells.columns = std::max<int>(1, matrix->itemCount);
    matrix->ForEachChild(&cells);
    if (cells.hit < 0) return 0;
    // Cell number 7 in a matrix of 3 columns is row 2, column 1.
    answer = NodeSelection::Unsorted(node, static_cast<int16_t>(cells.hit / cells.columns),
                                     static_cast<int16_t>(cells.hit % cells.columns));
    return 1;
  }
};

}  // namespace

bool MathNode::ContainsNode(const MathNode* target) {
  ContainsVisitor v(target);
  return v.Visit(this) != 0;
}

bool MathNode::ContentContains(const MathNode* target) {
  ContentContainsVisitor v(target);
  return v.Visit(this) != 0;
}

bool MathNode::HasContentNode() {
  HasContentVisitor v;
  return v.Visit(this) != 0;
}

int MathNode::NodeOrdinal(const MathNode* target) {
  OrdinalVisitor v;
  v.item = target;
  v.Visit(this);
  return v.found ? v.wanted : -1;
}

MathNode* MathNode::NodeAtOrdinal(int n) {
  if (n < 0) return nullptr;
  OrdinalVisitor v;
  v.wanted = n;
  v.Visit(this);
  return v.found ? const_cast<MathNode*>(v.item) : nullptr;
}

MathNode* MathNode::MapNode(const MathNode* nodeInThisTree, MathNode* otherRoot) {
  if (!otherRoot) return nullptr;
  // Nodes are matched by their place in the walk, so the other tree must have the same shape, as a
  // clone has.
  const int ordinal = NodeOrdinal(nodeInThisTree);
  return ordinal < 0 ? nullptr : otherRoot->NodeAtOrdinal(ordinal);
}

NodePosition MathNode::MapPosition(MathNode* otherRoot, const NodePosition& pos) {
  return NodePosition(MapNode(pos.node.Get(), otherRoot), pos.index);
}

NodeSelection MathNode::MapSelection(MathNode* otherRoot, const NodeSelection& sel) {
  MathNode* first = sel.node.Get();
  if (first->Kind() == kNodeKindGridBlock) {
    // A block is not in the tree itself: its grid is, and the mapped block
    // covers the same cells of the mapped grid.
    const auto* block = static_cast<const GridBlock*>(first);
    MatrixGrid* grid = AsGrid(MapNode(block->Source(), otherRoot));
    if (!grid) return NodeSelection::Unsorted(nullptr, sel.start, sel.end);
    // mapped holds the new block until the selection has taken its own reference.
    const NodeRef mapped(new GridBlock(grid, block->FirstRow(), block->FirstCol(), block->LastRow(), block->LastCol()));
    return NodeSelection::Unsorted(mapped.Get(), 0, mapped->itemCount);
  }
  return NodeSelection::Unsorted(MapNode(first, otherRoot), sel.start, sel.end);
}

NodeSelection MathNode::FindMatrixCell(const MathNode* target) {
  MatrixCellVisitor v(target);
  v.Visit(this);
  return v.answer;
}

// --- base operations --------------------------------------------------------

void MathNode::MoveTo(const UiPoint& topLeft) {
  const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  bounds.left = topLeft.x;
  bounds.top = topLeft.y;
  // The size is kept unless an edge passes 32767: left 32760 and width 20 give a right edge of
  // 32767. Children are not moved here.
  bounds.right = Clamp16(topLeft.x + width);
  bounds.bottom = Clamp16(topLeft.y + height);
}

void MathNode::Measure(UiObject*) {}

void MathNode::MeasureInto(UiObject* owner, NodeRef* self) {
  Measure(owner);
  if (self) *self = NodeRef(this);
}

void MathNode::Draw(UiObject*, int16_t) {}

int MathNode::SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) {
  // The answer is 1 for the anchor, 2 for the cursor and 3 for both; out is filled only for 3.
  const bool a = anchor->Names(this), b = cursor->Names(this);
  if (a && b) {
    *out = NodeSelection(this, anchor->index, cursor->index);
    return 3;
  }
  return a ? 1 : b ? 2 : 0;
}

NodeRef MathNode::DeleteEmptySlot(const NodePosition* pos, int, NodePosition*, int* status) {
  *status = pos->Names(this) ? kNodeNotPossible : kNodeNotHere;
  return NodeRef(this);
}

NodeRef MathNode::DeleteSelection(const NodeSelection* sel, NodePosition* cursor) {
  if (!sel->Names(this)) return NodeRef(this);
  const int16_t start = sel->start;
  NodeRef result = DeleteRange(ItemRange::Of(sel->start, sel->end));
  *cursor = NodePosition(result, start);
  return result;
}

NodeRef MathNode::InsertNode(NodePosition* pos, const NodeRef* node) {
  // pos stays unchanged when it names another node; containers such as LimitNode read that as not
  // handled.
  if (!pos->Names(this)) return NodeRef(this);
  return InsertNodeAt(node, pos->index, pos);
}

NodeRef MathNode::InsertText(NodePosition* pos, const char* text) {
  if (!pos->Names(this)) return NodeRef(this);
  return InsertTextAt(text, pos->index, pos);
}

bool MathNode::IsTextRange(int16_t, int16_t) { return false; }
MathNode* MathNode::Content() { return nullptr; }
MathNode* MathNode::InnermostContent() { return Content(); }
bool MathNode::IsContent(const MathNode*) { return false; }

// Visit has checked the node already, so a node with this base version is checked twice and uses
// up two ordinals; both trees of a mapping count the same way.
void MathNode::ForEachChild(NodeVisitor* visitor) { visitor->Check(this); }

void MathNode::CountNodes(NodeCounts* counts) { ++counts->nodeCount; }

void MathNode::Save(DataStream*) {}
