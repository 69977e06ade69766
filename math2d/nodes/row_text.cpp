// RowNode: the row's side of the text-level operations (fonts, text tests,
// line ends, trailing marks).
#include <algorithm>

#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"

namespace {

// Only texts and rows take part in text-level work; every other kind gives
// the fixed default.
bool IsTextKind(const MathNode* n) { return n->Kind() == kNodeKindText || n->Kind() == kNodeKindNumber; }
// Columns count as rows here because the helpers below cast both kinds to RowNode with an
// unchecked static_cast. A kind added to this test must therefore derive from RowNode.
bool IsRowKind(const MathNode* n) { return n->Kind() == kNodeKindRow || n->Kind() == kNodeKindColumn; }

// Chooses the implementation by Kind() before casting. For a node that is neither text nor row,
// the answer is false and *out keeps its old value, so a caller must test the result first.
bool FontAtNode(MathNode* n, const NodePosition& pos, const UiFont** out) {
  if (IsTextKind(n)) return static_cast<TextNode*>(n)->FontAt(pos, out);
  if (IsRowKind(n)) return static_cast<RowNode*>(n)->FontAt(pos, out);
  return false;
}

bool SelectionFontOfNode(MathNode* n, const NodeSelection& sel, const UiFont** out) {
  if (IsTextKind(n)) return static_cast<TextNode*>(n)->SelectionFont(sel, out);
  if (IsRowKind(n)) return static_cast<RowNode*>(n)->SelectionFont(sel, out);
  return false;
}

bool SelectionInTextOfNode(MathNode* n, const NodeSelection& sel) {
  if (IsTextKind(n)) return static_cast<TextNode*>(n)->SelectionInText(sel);
  if (IsRowKind(n)) return static_cast<RowNode*>(n)->SelectionInText(sel);
  return false;
}

bool PositionInTextOfNode(MathNode* n, const NodePosition& pos) {
  if (IsTextKind(n)) return static_cast<TextNode*>(n)->PositionInText(pos);
  if (IsRowKind(n)) return static_cast<RowNode*>(n)->PositionInText(pos);
  return false;
}

// Gives back the node that now belongs in n's slot, which need not be n itself. Callers therefore
// store the result at the same child index. Other kinds come back as they are, with sel unchanged.
NodeRef SetFontOfNode(MathNode* n, NodeSelection* sel, const UiFont* font) {
  if (IsTextKind(n)) return static_cast<TextNode*>(n)->SetFontOfSelection(sel, font);
  if (IsRowKind(n)) return static_cast<RowNode*>(n)->ReplaceSelectionText(sel, font);
  return NodeRef(n);
}

// Accepts null and answers null for it. Numbers also give null, so this test is narrower than
// IsTextKind.
TextNode* AsText(MathNode* n) { return n && n->Kind() == kNodeKindText ? static_cast<TextNode*>(n) : nullptr; }

}  // namespace

// A position that names this row is an item number, so LocateItem turns it into a child and an
// offset within that child. Any other position is offered to the children in order until one of
// them answers.
bool RowNode::FontAt(const NodePosition& pos, const UiFont** out) {
  if (pos.Names(this)) {
    int16_t offset = 0;
    const RowIterator at = LocateItem(pos.index, &offset, false);
    if (!at.IsValid()) return false;
    return FontAtNode(ChildAt(at.index), NodePosition(ChildAt(at.index), offset), out);
  }
  for (int32_t i = 0; i < children_.Count(); ++i)
    if (FontAtNode(ChildAt(i), pos, out)) return true;
  return false;
}

// Combines the fonts of the children the selection touches into one answer. True with a null font
// means that the fonts differ. If the selection names this row and no child reports a font, the
// result is still true but *out is not written.
bool RowNode::SelectionFont(const NodeSelection& sel, const UiFont** out) {
  if (!sel.Names(this)) {
    for (int32_t i = 0; i < children_.Count(); ++i)
      if (SelectionFontOfNode(ChildAt(i), sel, out)) return true;
    return false;
  }
  // A null font alone could mean "none seen yet" or "mixed", so any tells the two apart. For fonts
  // A, B, A the value goes A, null, null: once it is null, a later real font differs from it and
  // cannot bring it back.
  bool any = false;
  const UiFont* font = nullptr;
  for (RowRangeWalker w(this, sel.start, sel.end); w.Valid(); w.Next()) {
    MathNode* child = ChildAt(w.place.index);
    const UiFont* f = nullptr;
    if (!SelectionFontOfNode(child, NodeSelection(child, w.from, w.to), &f)) continue;
    if (!any) {
      font = f;
      any = true;
    } else if (f != font) {
      font = nullptr;
    }
  }
  if (any && out) *out = font;
  return true;
}

// One touched child with text in its part of the selection is enough. The walker cuts the row's
// range into a from and to for each child, and each child judges only its own part.
bool RowNode::SelectionInText(const NodeSelection& sel) {
  if (!sel.Names(this)) {
    for (int32_t i = 0; i < children_.Count(); ++i)
      if (SelectionInTextOfNode(ChildAt(i), sel)) return true;
    return false;
  }
  for (RowRangeWalker w(this, sel.start, sel.end); w.Valid(); w.Next()) {
    MathNode* child = ChildAt(w.place.index);
    if (SelectionInTextOfNode(child, NodeSelection(child, w.from, w.to))) return true;
  }
  return false;
}

// A position naming the row itself counts as text at once, whatever child stands there. Only
// positions naming other nodes are searched for, through the children and any nested rows.
bool RowNode::PositionInText(const NodePosition& pos) {
  if (pos.Names(this)) return true;
  for (int32_t i = 0; i < children_.Count(); ++i)
    if (PositionInTextOfNode(ChildAt(i), pos)) return true;
  return false;
}

// Accepts only this row and its direct text, number, row or column children. A position naming a
// node deeper inside a nested row gives false, whereas PositionInText goes down through nested
// rows.
bool RowNode::PositionAtTextLevel(const NodePosition& pos) {
  if (pos.Names(this)) return true;
  for (int32_t i = 0; i < children_.Count(); ++i) {
    MathNode* child = ChildAt(i);
    if (!pos.Names(child)) continue;
    if (IsTextKind(child)) return true;
    if (IsRowKind(child)) return static_cast<RowNode*>(child)->PositionAtTextLevel(pos);
    return false;
  }
  return false;
}

// Answers 0 when the row does not end in a text node; a number at the end also gives 0.
uint16_t RowNode::LastChar() {
  TextNode* last = AsText(children_.GetAt(children_.Count() - 1));
  return last ? last->LastChar() : 0;
}

// Swaps the box width of the last text for its FullWidth. With a row 100 wide whose last text has
// a box of 30 and a FullWidth of 34, the result is 100 - 30 + 34 = 104. The sum is made in 32 bits
// and clamped before it is narrowed.
int16_t RowNode::InkWidth() {
  const int32_t width = bounds.right - bounds.left;
  TextNode* last = AsText(children_.GetAt(children_.Count() - 1));
  if (!last) return static_cast<int16_t>(width);
  const int32_t ink = width - (last->bounds.right - last->bounds.left) + last->FullWidth();
  return static_cast<int16_t>(std::clamp<int32_t>(ink, -32768, 32767));
}

// Converts each text child in place, then merges the texts. The returned node takes the place of
// this row, so the caller must use it, and pos is updated along the way.
NodeRef RowNode::ConvertText(NodePosition* pos, int flags) {
  const NodeRef keep(this);
  // A position of the row goes into the child that holds it, so that it
  // follows the characters removed before it there.
  MoveCursorInto(pos);
  const int32_t lastIndex = children_.Count() - 1;
  for (int32_t i = 0; i <= lastIndex; ++i) {
    if (TextNode* text = AsText(children_.GetAt(i))) {
      // Bit 1 concerns the start of the row and bit 2 its end, so only the outer children receive
      // them. With flags 3, three children get 1, 0 and 2, while a single child gets 3.
      const int own = (i == 0 ? flags & 1 : 0) | (i == lastIndex ? flags & 2 : 0);
      const NodeRef result = text->ConvertText(pos, own);
      children_.SetAt(result.Get(), i);
    }
    ToRowPosition(pos, &children_, i);
  }
  // Conversion can change the length of the texts, so the item count is renewed before MergeTexts
  // works on the row.
  RecountItems();
  return MergeTexts(pos);
}

// The trailing mark is taken off before the conversion, so that it is not treated as part of the
// text. Flags 3 then covers both ends of the row.
NodeRef RowNode::ConvertAll(NodePosition* pos) {
  SetTrailingMark(false);
  return ConvertText(pos, 3);
}

// Clears the mark on every text except the last child, so at most one text directly in the row
// carries it. The result tells whether the last child is a text, even when on is false; it does
// not tell whether a mark is set.
bool RowNode::SetTrailingMark(bool on) {
  const int32_t lastIndex = children_.Count() - 1;
  for (int32_t i = 0; i <= lastIndex; ++i)
    if (TextNode* text = AsText(children_.GetAt(i))) text->SetTrailingMark(on && i == lastIndex);
  RecountItems();
  return AsText(children_.GetAt(lastIndex)) != nullptr;
}

// The trailing mark is counted in itemCount, so it is taken off here: 6 items with a mark give 5.
// Only the last child is asked, in line with SetTrailingMark.
int16_t RowNode::VisibleItemCount() {
  TextNode* last = AsText(children_.GetAt(children_.Count() - 1));
  return static_cast<int16_t>(itemCount - (last && last->TrailingMark() ? 1 : 0));
}

// Applies the font in one of three ways: to the whole row when sel is null, through the children
// when sel names another node, or to the touched children when it names this row. The row is
// normalized afterwards, so the caller must go on with the returned node.
NodeRef RowNode::ReplaceSelectionText(NodeSelection* sel, const UiFont* font) {
  const NodeRef keep(this);
  if (!sel || !sel->Names(this)) {
    for (int32_t i = 0; i < children_.Count(); ++i) {
      const NodeRef result = SetFontOfNode(ChildAt(i), sel, font);
      children_.SetAt(result.Get(), i);
    }
    if (!sel) return Normalize(nullptr);
    // The selection follows the splicing and merging through its start.
    const int16_t length = static_cast<int16_t>(sel->end - sel->start);
    // The children get sel by pointer and may change it, so start and length are read only after
    // the loop. If a selection 2 to 5 has its start moved to 7 by Normalize, it becomes 7 to 10.
    NodePosition start = sel->StartPosition();
    NodeRef result = Normalize(&start);
    *sel = NodeSelection(start.node, start.index, static_cast<int16_t>(start.index + length));
    return result;
  }
  // These item numbers are put back into sel for the normalized result, so the steps in between
  // must leave the row's item numbering unchanged.
  const int16_t start = sel->start, end = sel->end;
  for (RowRangeWalker w(this, start, end); w.Valid(); w.Next()) {
    MathNode* child = ChildAt(w.place.index);
    NodeSelection part(child, w.from, w.to);
    const NodeRef result = SetFontOfNode(child, &part, font);
    // The replacement takes the same child index, so the walk can go on. Normalize waits until
    // after the loop because splicing or merging would shift the indexes the walker uses.
    children_.SetAt(result.Get(), w.place.index);
  }
  NodeRef result = Normalize(nullptr);
  *sel = NodeSelection(result, start, end);
  return result;
}

// Goes through the children from left to right with the width that remains and keeps the latest
// break found. For width 100 and children 40, 50 and 30 wide, left goes 60, 10, -20: the third
// child overflows and the latest break up to and including it is the answer. If the whole row
// fits, the outputs are those of the last child.
void RowNode::FindLineBreak(NodePosition* out, int16_t width, bool* found, int* breakChar) {
  *found = false;
  *breakChar = 0;
  *out = NodePosition();
  NodePosition remembered;
  int rememberedCode = 0;
  bool haveRemembered = false;
  int32_t left = width;
  NodePosition answer;
  for (int32_t i = 0; i < children_.Count(); ++i) {
    MathNode* child = ChildAt(i);
    bool childFound = false;
    int code = 0;
    child->FindLineBreak(&answer, static_cast<int16_t>(std::clamp<int32_t>(left, -32768, 32767)), &childFound, &code);
    ToRowPosition(&answer, &children_, i);
    if (childFound) {
      remembered = answer;
      rememberedCode = code;
      haveRemembered = true;
    }
    *out = answer;
    *found = childFound;
    *breakChar = code;
    // Code 13 ends the search at once, even when later children would still fit.
    if (childFound && code == 13) return;
    left -= child->bounds.right - child->bounds.left;
    // A remainder of exactly 0 still fits; the next child is then asked with width 0.
    if (left < 0) {
      if (haveRemembered) {
        *out = remembered;
        *found = true;
        *breakChar = rememberedCode;
        return;
      }
      // Nothing fits: the first later child that has a break answers.
      for (int32_t j = i + 1; j < children_.Count(); ++j) {
        NodePosition later;
        bool laterFound = false;
        int laterCode = 0;
        ChildAt(j)->FindLineBreak(&later, 0, &laterFound, &laterCode);
        // A child that leaves the position without a node gave no answer, so the search moves on
        // to the next one.
        if (!later.node.Raw()) continue;
        ToRowPosition(&later, &children_, j);
        *out = later;
        *found = laterFound;
        *breakChar = laterCode;
        return;
      }
      if (!answer.node.Raw()) *out = NodePosition();
      return;
    }
  }
}
