// Helpers of the math node tests: building small trees (texts, rows and the
// template kinds), their linear text, the stored bytes of a tree and a tree
// read back from bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fixed_node.h"
#include "math2d/nodes/big_operator_node.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/fraction_node.h"
#include "math2d/nodes/linear_writer.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/pair_node.h"
#include "math2d/nodes/math_node.h"
#include "math2d/nodes/node_store.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"
#include "storage/stream_file.h"
#include "test_box.h"
#include "ui/var_stream.h"

// Readable positions and selections in test failures.
inline void PrintTo(const NodePosition& p, std::ostream* os) {
  *os << "{" << (p.node.Raw() ? p.node->ToLinearText(nullptr).Text() : "null") << " kind " << p.node->Kind() << ", "
      << p.index << "}";
}
inline void PrintTo(const NodeSelection& s, std::ostream* os) {
  *os << "{" << (s.node.Raw() ? s.node->ToLinearText(nullptr).Text() : "null") << " kind " << s.node->Kind() << ", "
      << s.start << ".." << s.end << "}";
}

namespace nodetest {

// A text in font 25, or in font 26.
inline NodeRef Text(const char* text) { return NodeRef(new TextNode(MbString(text))); }
inline NodeRef AltText(const char* text) {
  auto* t = new TextNode(MbString(text));
  t->SetAltFont(true);
  return NodeRef(t);
}
inline NodeRef Box(const NodeRef& child) { return NodeRef(new TestBox(child)); }
inline NodeRef Box(const char* text) { return Box(Text(text)); }

// A leaf of a fixed size that draws nothing.
inline NodeRef Fixed(int width, int height, int descent = 0) { return NodeRef(new FixedNode(width, height, descent)); }

// The template kinds around texts or nodes.
template <typename Kind>
NodeRef One(const NodeRef& child) {
  return NodeRef(new Kind(child));
}
template <typename Kind>
NodeRef One(const char* text) {
  return One<Kind>(Text(text));
}
inline NodeRef Frac(const NodeRef& a, const NodeRef& b) { return NodeRef(new FractionNode(a, b)); }
inline NodeRef Frac(const char* a, const char* b) { return Frac(Text(a), Text(b)); }
inline NodeRef Root(const char* radicand, const char* index) {
  return NodeRef(new RootNode(Text(radicand), Text(index)));
}
// Children in the constructors' order: body, variable, lower, upper.
template <typename Kind>
NodeRef Big(const NodeRef& body, const NodeRef& variable, const NodeRef& lower, const NodeRef& upper) {
  return NodeRef(new Kind(body, variable, lower, upper));
}
template <typename Kind>
NodeRef Big(const char* body, const char* variable, const char* lower, const char* upper) {
  return Big<Kind>(Text(body), Text(variable), Text(lower), Text(upper));
}
inline NodeRef Limit(const NodeRef& body, const NodeRef& variable, const NodeRef& point) {
  return NodeRef(new LimitNode(body, variable, point));
}
inline NodeRef Limit(const char* body, const char* variable, const char* point) {
  return Limit(Text(body), Text(variable), Text(point));
}
// A grid of texts, row by row.
inline NodeRef Grid(int rows, int cols, std::initializer_list<const char*> texts = {}) {
  std::vector<NodeRef> cells;
  for (const char* t : texts) cells.push_back(Text(t));
  return NodeRef(new MatrixGrid(std::move(cells), rows, cols));
}
inline MatrixGrid* AsGridNode(const NodeRef& n) { return AsGrid(n.Get()); }

// Measures the tree and places it with its top-left corner at (x, y).
inline void MeasureAndPlace(const NodeRef& node, int x = 0, int y = 0) {
  node->Measure(nullptr);
  node->MoveTo(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
}

// A row of the nodes as they are (spliced, not merged).
inline NodeRef RowOf(std::initializer_list<NodeRef> nodes) {
  NodeRefArray children;
  for (const NodeRef& n : nodes) children.InsertAt(n.Get(), -1);
  return NodeRef(new RowNode(std::move(children)));
}

inline RowNode* AsRow(const NodeRef& n) {
  return n->Kind() == kNodeKindRow ? static_cast<RowNode*>(n.Get()) : nullptr;
}
inline TextNode* AsText(const NodeRef& n) {
  return n->Kind() == kNodeKindText ? static_cast<TextNode*>(n.Get()) : nullptr;
}

inline std::string Linear(MathNode* node, const NodeSelection* mark = nullptr) {
  return node->ToLinearText(mark).Text();
}
inline std::string Linear(const NodeRef& node, const NodeSelection* mark = nullptr) { return Linear(node.Get(), mark); }

// The node's record as SaveNode writes it (two passes into memory).
inline std::vector<uint8_t> SaveBytes(MathNode* node) {
  McsVarWriter writer(std::make_unique<MemoryStreamFile>());
  node->SaveNode(&writer);
  writer.StartWritingPass();
  node->SaveNode(&writer);
  EXPECT_EQ(writer.ErrorCode(), 0);
  return static_cast<MemoryStreamFile*>(writer.File())->Content();
}

// One record read back; error gets the stream's error code.
inline NodeRef LoadBytes(const std::vector<uint8_t>& bytes, int32_t* error = nullptr, int64_t* consumed = nullptr) {
  McsVarReader reader(std::make_unique<MemoryStreamFile>(bytes));
  NodeRef node(MathNode::LoadNode(&reader));
  if (error) *error = reader.ErrorCode();
  if (consumed) *consumed = reader.BytesRead();
  return node;
}

// The record of a text: kind 2, the byte 1, the font byte, the string.
inline std::vector<uint8_t> TextRecord(const std::string& text, uint8_t font = 0) {
  std::vector<uint8_t> r = {2, 1, font, 0, 0, 0, static_cast<uint8_t>(text.size())};
  r.insert(r.end(), text.begin(), text.end());
  return r;
}

inline std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace nodetest
