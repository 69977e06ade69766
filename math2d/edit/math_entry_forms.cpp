/*
 * Turns math that contains a piecewise( call into plain text and back into a tree. StoredFormOf
 * reads a control's text and wraps it, freed of select( wrappers by StripSelectWrappers, in a
 * single text node; ReparsePiecewise hands the text of such a node to the engine's table. Without
 * piecewise( both return the node they started from.
 */
#include "math2d/edit/math_entry_forms.h"

#include <cstring>
#include <string>

#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_engine_services.h"
#include "math2d/nodes/text_node.h"

namespace {

constexpr char kSelectOpen[] = "select(";
constexpr size_t kSelectLength = sizeof(kSelectOpen) - 1;

bool HoldsPiecewise(const MbString& text) { return std::strstr(text.Text(), "piecewise(") != nullptr; }

}  // namespace

// Finds each wrapper's closing parenthesis by counting depth: "select(a+(b))+c" loses its opening,
// the count returns to 0 at the second ")", and "a+(b)+c" remains.
MbString StripSelectWrappers(const MbString& text) {
  // Works on a copy bounded by the text's own length: nothing past its end
  // is read.
  std::string s(text.Text(), static_cast<size_t>(text.ByteLength()));
  size_t from = 0;
  for (;;) {
    const size_t at = s.find(kSelectOpen, from);
    if (at == std::string::npos) break;
    s.erase(at, kSelectLength);
    int depth = 1;
    size_t i = at;
    for (; i < s.size(); ++i) {
      if (s[i] == '(') ++depth;
      if (s[i] == ')' && --depth == 0) break;
    }
    if (i < s.size()) {
      s.erase(i, 1);
      from = i;
    } else {
      // No closing parenthesis matched, so just the opening is dropped and the search goes on from
      // that place.
      from = at;
    }
  }
  return MbString(s.c_str());
}

NodeRef StoredFormOf(MathEditControl* control) {
  if (!control) return NodeRef();
  MbString text;
  control->GetText(&text, true);
  if (!HoldsPiecewise(text)) return control->root;
  return NodeRef(new TextNode(StripSelectWrappers(text)));
}

NodeRef ReparsePiecewise(const NodeRef& node) {
  if (!node.Raw() || node->Kind() != kNodeKindText) return node;
  NodeRef copy(node->Clone());
  const MbString text = copy->ToLinearText(nullptr);
  if (!HoldsPiecewise(text)) return node;
  NodeRef tree = MathEngine().CasEvaluateToMathNode(text, false, false, true, nullptr, nullptr);
  // Without an engine, or for text it cannot turn into a tree, the caller gets the original text
  // node back.
  if (!tree.Raw()) return node;
  return NodeRef(tree->Clone());
}
