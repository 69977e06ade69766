// MathNode, the base of every node of a two-dimensional math tree, with the
// counted reference NodeRef, cursor positions, selections, the search visitor
// and the searches built on it, and the shared empty node.
#pragma once

#include <cstdint>

#include "ui/mb_string.h"
#include "ui/ui_rect.h"

class DataStream;
class LinearWriter;
class MathNode;
class UiObject;
struct UiFont;

// Node kinds (the value of MathNode::Kind). Kinds 22 and 23 have no class.
constexpr int kNodeKindBase = 0;
constexpr int kNodeKindPair = 1;
constexpr int kNodeKindText = 2;
constexpr int kNodeKindMatrix = 16;
constexpr int kNodeKindGridBlock = 17;
constexpr int kNodeKindColumn = 24;
constexpr int kNodeKindNumber = 34;
constexpr int kNodeKindRow = 35;

// Cursor directions and the results of MoveCursor and the editing steps.
constexpr int kMoveUp = 0;
constexpr int kMoveDown = 1;
constexpr int kMoveLeft = 2;
constexpr int kMoveRight = 3;
constexpr int kNodeDone = 0;
constexpr int kNodeNotPossible = 1;
constexpr int kNodeNotHere = 2;

// A range of item boundaries inside one node, from <= to. Handed to the
// range operations as one 32-bit value: from in the low half, to in the high.
struct ItemRange {
  int16_t from = 0;
  int16_t to = 0;

  // The two indexes sorted.
  static ItemRange Of(int32_t a, int32_t b);
  static ItemRange FromPacked(uint32_t packed) {
    return {static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)};
  }
  uint32_t Packed() const {
    return static_cast<uint16_t>(from) | (static_cast<uint32_t>(static_cast<uint16_t>(to)) << 16);
  }
  bool operator==(const ItemRange&) const = default;
};

// A caret line: its top and bottom ends.
struct UiLine {
  UiPoint top;
  UiPoint bottom;
  void Clear() { top.Clear(), bottom.Clear(); }
  bool operator==(const UiLine&) const = default;
};

// What CountNodes adds up.
struct NodeCounts {
  int32_t nodeCount = 0;
  int32_t itemTotal = 0;
};

// A counted reference to a node. Null reads as the shared empty node. Each
// reference that holds a node holds one unit of its count; the node is
// deleted when a release finds its count below 2.
class NodeRef {
 public:
  NodeRef() = default;
  // Attaches p (which may be null).
  explicit NodeRef(MathNode* p) { Attach(p); }
  NodeRef(const NodeRef& other);
  NodeRef(NodeRef&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
  NodeRef& operator=(const NodeRef& other);
  NodeRef& operator=(NodeRef&& other) noexcept;
  ~NodeRef() { Release(); }

  // The shared empty node (an empty TextNode), made on first use when no
  // frame has made it.
  static MathNode* EmptyNode();
  // The node, or the shared empty node when the reference is null.
  MathNode* Get() const;
  MathNode* operator->() const { return Get(); }
  // The stored pointer itself (null stays null).
  MathNode* Raw() const { return node_; }
  // True when the pointer is neither null nor the shared empty node.
  bool IsSet() const;

  // Stores p without releasing the old pointer, counting p once.
  void Attach(MathNode* p);
  // Gives up this reference's count (deleting the node when it was the
  // last) and leaves the reference null.
  void Release();
  // Gives the node to a caller that attaches it: its count goes down by one
  // but it is never deleted here; the reference is left null.
  MathNode* Detach();
  // Gives this reference a private copy: the old node's Clone replaces it,
  // and the old node is deleted when nothing else holds it. Always clones.
  void Replace();

 private:
  MathNode* node_ = nullptr;
};

// Drops one counted reference from a raw pointer (null allowed).
void ReleaseNodeRaw(MathNode* node);
// Stores node into a raw counted slot: nothing when it is the same node;
// otherwise the new node is counted first, then the old one released.
void AssignNodeRaw(MathNode** slot, MathNode* node);

struct NodeSelection;

// A cursor position: the node that holds the cursor and the item boundary
// inside it. Copies count the node once more.
struct NodePosition {
  NodeRef node;
  int16_t index = 0;

  NodePosition() = default;
  NodePosition(const NodeRef& n, int16_t i) : node(n), index(i) {}
  NodePosition(MathNode* n, int16_t i) : node(n), index(i) {}

  // True when the position names n (a null node reads as the empty node).
  bool Names(const MathNode* n) const;
  bool operator==(const NodePosition& other) const;
  NodePosition Offset(int16_t n) const { return NodePosition(node, static_cast<int16_t>(index + n)); }
  // When the position names the deleted selection's node and lies at or
  // after its end, the index moves back by the deleted length.
  void AdjustAfterDelete(const NodeSelection* deleted);
  NodeSelection ToSelection() const;
  // The caret line at the position; a cleared line when the node is not set.
  UiLine CursorBox() const;
  // The caret point at the position; (0, 0) when the node is not set.
  UiPoint CursorPoint() const;
  void Clear() { node.Release(), index = 0; }
};

// A's node when a and b refer to the same node, else null.
MathNode* CommonNode(const NodePosition& a, const NodePosition& b);

// A selected item range inside one node, start <= end (except where a
// matrix search stores a row and a column).
struct NodeSelection {
  NodeRef node;
  int16_t start = 0;
  int16_t end = 0;

  NodeSelection() = default;
  // Sorts a and b into start and end.
  NodeSelection(const NodeRef& n, int16_t a, int16_t b);
  NodeSelection(MathNode* n, int16_t a, int16_t b);
  // Keeps the two numbers as given.
  static NodeSelection Unsorted(MathNode* n, int16_t first, int16_t second);

  bool Names(const MathNode* n) const;
  void Clear() { node.Release(), start = end = 0; }
  NodePosition StartPosition() const { return NodePosition(node, start); }
  NodePosition EndPosition() const { return NodePosition(node, end); }
  bool operator==(const NodeSelection& other) const;
  // True when the node is not set, or holds items and start equals end. A
  // selection on an empty node selects the empty slot: not collapsed.
  bool IsCollapsed() const;
  // The node's RangeBox over the selection; a cleared rectangle when unset.
  UiRect Box() const;
  // The node's CopyRange over the selection; the (empty) node when unset.
  NodeRef Copy() const;
};

// A search over a tree: Visit checks a node and, while nothing is found,
// goes on into its children.
class NodeVisitor {
 public:
  virtual ~NodeVisitor() = default;
  virtual int32_t Visit(MathNode* node);
  virtual int32_t Check(MathNode* node);
  virtual int32_t Test(MathNode* node) = 0;

  int32_t found = 0;
};

// The base of every node kind. Editing operations return the node that takes
// the place of the one they were called on; the caller stores it there. A
// position or selection names a node when its node (null reading as the
// empty node) is that node. Nodes are never copied by value.
class MathNode {
 public:
  MathNode() = default;
  MathNode(const MathNode&) = delete;
  MathNode& operator=(const MathNode&) = delete;

  // --- the virtual operations, in their order ---------------------------
  virtual ~MathNode() = default;
  virtual int Kind() const { return kNodeKindBase; }
  // Moves the bounds so that their top-left corner is the point (each
  // coordinate saturating), keeping the size.
  virtual void MoveTo(const UiPoint& topLeft);
  // Pixels from the baseline down to the bottom edge.
  virtual int16_t Descent() const { return 0; }
  // Sets the size (right = left + width, bottom = top + height). owner is
  // the object that will show the tree, or null.
  virtual void Measure(UiObject* owner);
  // Measure, then a reference to this node into self (the node measured
  // last, which the next node of a row may look at).
  virtual void MeasureInto(UiObject* owner, NodeRef* self);
  // Draws at the bounds, in the client coordinates of target (the object
  // being drawn); containers draw from the child holding fromItem on.
  virtual void Draw(UiObject* target, int16_t fromItem);
  virtual void WriteLinearRange(LinearWriter* writer, int16_t from, int16_t to);
  virtual void WriteLinear(LinearWriter* writer, const NodeSelection* mark);
  virtual MbString ToText();
  virtual UiPoint CursorPoint(int16_t index) = 0;
  virtual UiLine CursorBox(int16_t index) = 0;
  virtual UiRect RangeBox(int16_t from, int16_t to) = 0;
  virtual int16_t IndexAtPoint(const UiPoint& p) = 0;
  virtual int16_t IndexUnderPoint(const UiPoint& p) = 0;
  virtual int16_t IndexAfterPoint(const UiPoint& p) = 0;
  // A new deep copy with count 0.
  virtual MathNode* Clone() const = 0;
  virtual NodePosition PositionAtPoint(const UiPoint& p) = 0;
  // One step in a direction (kMoveUp .. kMoveRight): kNodeDone, or
  // kNodeNotPossible at this subtree's edge, or kNodeNotHere.
  virtual int MoveCursor(NodePosition* pos, int direction, bool enterBoxes) = 0;
  // The selection from anchor to cursor where both meet: 3 complete (out
  // set), 1 the anchor names this node, 2 the cursor does, 0 neither.
  virtual int SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out);
  // A node holding the items of the range, sharing what it covers whole.
  virtual NodeRef CopyRange(ItemRange range) = 0;
  // The delete step at an empty slot; status 0 done, 1 here but nothing
  // deleted, 2 not in this subtree.
  virtual NodeRef DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status);
  virtual NodeRef DeleteSelection(const NodeSelection* sel, NodePosition* cursor);
  virtual NodeRef DeleteRange(ItemRange range) = 0;
  virtual NodeRef InsertNode(NodePosition* pos, const NodeRef* node);
  // Inserts at an index of this node; cursor goes just after what came in.
  virtual NodeRef InsertNodeAt(const NodeRef* node, int16_t index, NodePosition* cursor) = 0;
  virtual NodeRef InsertText(NodePosition* pos, const char* text);
  virtual NodeRef InsertTextAt(const char* text, int16_t index, NodePosition* cursor) = 0;
  // True when the range lies inside text (deletable character by character).
  virtual bool IsTextRange(int16_t from, int16_t to);
  virtual MathNode* Content();
  virtual MathNode* InnermostContent();
  virtual bool IsContent(const MathNode* node);
  // A leaf hands itself to the visitor's Check; a container hands each child
  // to its Visit.
  virtual void ForEachChild(NodeVisitor* visitor);
  virtual void CountNodes(NodeCounts* counts);
  // Writes the node's record after its kind byte.
  virtual void Save(DataStream* stream);

  // --- searches ---------------------------------------------------------
  bool ContainsNode(const MathNode* target);
  bool ContentContains(const MathNode* target);
  bool HasContentNode();
  // The number a visit from this root gives target (0 for the root), or -1.
  int NodeOrdinal(const MathNode* target);
  bool IsInTree(const MathNode* node) { return NodeOrdinal(node) >= 0; }
  // The node numbered n in that numbering, or null.
  MathNode* NodeAtOrdinal(int n);
  // The node of otherRoot's tree (of the same shape) with the ordinal that
  // nodeInThisTree has here; null when there is none.
  MathNode* MapNode(const MathNode* nodeInThisTree, MathNode* otherRoot);
  NodePosition MapPosition(MathNode* otherRoot, const NodePosition& pos);
  NodeSelection MapSelection(MathNode* otherRoot, const NodeSelection& sel);
  // The matrix cell that holds target; start and end -1 when none.
  NodeSelection FindMatrixCell(const MathNode* target);

  // --- linear text (linear_writer.cpp) ------------------------------------
  // The linear command text, with mark wrapped in "select(" ... ")". cut
  // (may be null) tells whether the text was too long and came out cut.
  MbString ToLinearText(const NodeSelection* mark, bool* cut = nullptr);
  // ToLinearText; "0" instead of an empty text.
  MbString ToLinearTextOrZero(const NodeSelection* mark, bool* cut = nullptr);
  // The position that the offset of the linear text comes from; the end of
  // this node when the offset lies beyond the text.
  NodePosition PositionAtTextOffset(int16_t offset, bool countBytes);
  // The marker wrapper of WriteLinear for a mark that names this node.
  void WriteMarked(LinearWriter* writer, int16_t start, int16_t end);

  // --- stored form (node_store.cpp) -------------------------------------
  // The kind byte (1 for rows and columns), then Save.
  void SaveNode(DataStream* stream);
  // A new node of one record with count 0, or null once the stream failed.
  static MathNode* LoadNode(DataStream* stream);
  // LoadNode; a null result also sets stream error 95 when none is set.
  static MathNode* LoadNodeChecked(DataStream* stream);
  // The pair record (kinds 1 and 35; kind 24 with its character first): the
  // two halves joined as a row, or alone the one that holds items.
  static MathNode* LoadPair(DataStream* stream, int kind);
  // The template families (template_store.cpp): the child records in the
  // kind's stored order, then the kind built from them; null (the children
  // read so far freed) when the stream fails or the kind is not of the
  // family (error 415).
  static MathNode* LoadOneChild(DataStream* stream, int kind);
  static MathNode* LoadTwoChild(DataStream* stream, int kind);
  static MathNode* LoadThreeChild(DataStream* stream, int kind);
  static MathNode* LoadFourChild(DataStream* stream, int kind);
  // Kinds 16 and 17: int16 rows and columns, then the cells row by row, read
  // as a kind-16 grid. A size below 1, or more cells than the bytes left
  // could hold, is refused with error 415 before any cell is read; a failed
  // allocation sets 95.
  static MathNode* LoadMatrix(DataStream* stream, int kind);
  // Kind 34 (number_node.cpp): a text's record, then the 12-byte value.
  static MathNode* LoadNumberText(DataStream* stream);

  // --- measuring helpers (text_node.cpp) ---------------------------------
  // Width and height of byteLength bytes of text (-1: all) in font; a null
  // font means font 18, a null text "d".
  static UiPoint MeasureText(const char* text, int byteLength, const UiFont* font);
  // The size of one character; code -1 gives the size of "d".
  static UiPoint CharSize(int code, const UiFont* font);

  // True for the shared empty node, which in-place edits must not change.
  bool IsSharedEmpty() const;
  int16_t ItemCount() const { return itemCount; }
  int32_t RefCount() const { return refCount; }

  UiRect bounds;
  int16_t itemCount = 0;
  // Counted references holding the node: 32 bits, as nothing stores them
  // and 16 bits could wrap while the node is still held.
  int32_t refCount = 0;
};

// The shared empty node: EmptyNodeCreate makes a new empty TextNode the
// shared one (releasing the previous one); EmptyNodeDestroy releases it.
// The application frame calls them; NodeRef::EmptyNode makes one lazily.
void EmptyNodeCreate();
void EmptyNodeDestroy();
