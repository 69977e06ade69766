// The limit template: "lim" over "variable -> point", the body in
// parentheses at its right; one-sided through the point's last sign.
#include <algorithm>

#include "math2d/nodes/big_operator_node.h"
#include "math2d/nodes/linear_writer.h"
#include "math2d/nodes/text_node.h"
#include "ui/ui_font.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"

namespace {

int32_t Width(const MathNode* n) { return n->bounds.right - n->bounds.left; }
int32_t Height(const MathNode* n) { return n->bounds.bottom - n->bounds.top; }
int32_t Ascent(const MathNode* n) { return Height(n) - n->Descent(); }

// The last character of a handheld text and its bytes (0 for an empty text).
uint16_t LastChar(const MbString& text, std::string* bytes) {
  const char* p = text.Text();
  uint16_t code = 0;
  while (*p != '\0') {
    const auto lead = static_cast<uint8_t>(*p);
    // The text is read from the front because a second byte can have the value of a lead. 0xEC
    // followed by 0xEA gives the code 0xECEA; a lead right before the terminator counts as one
    // byte.
    const int n = (lead >= 0xEC && lead <= 0xEE && p[1] != '\0') ? 2 : 1;
    code = n == 2 ? static_cast<uint16_t>((lead << 8) | static_cast<uint8_t>(p[1])) : lead;
    bytes->assign(p, static_cast<size_t>(n));
    p += n;
  }
  return code;
}

}  // namespace

LimitNode::LimitNode(const NodeRef& body, const NodeRef& variable, const NodeRef& point) {
  slots_[kBody] = OwnSlot(body);
  slots_[kVariable] = OwnSlot(variable);
  slots_[kPoint] = OwnSlot(point);
}

bool LimitNode::OwnsChild(const MathNode* node) const {
  for (const NodeRef& s : slots_)
    if (s.Get() == node) return true;
  return false;
}

MathNode* LimitNode::Clone() const {
  return new LimitNode(NodeRef(Body()->Clone()), NodeRef(Variable()->Clone()), NodeRef(Point()->Clone()));
}

// --- layout and drawing ----------------------------------------------------------------

LimitNode::Layout LimitNode::Compute(const UiPoint& inner) {
  const UiPoint d = CharSize(-1, nullptr);
  const UiPoint lim = MeasureText("lim", -1, nullptr);
  MathNode* frame = BodyFrame();
  // The bottom row: variable, arrow and point on one baseline.
  const int32_t a1 = Ascent(Variable()), a2 = Ascent(Point());
  int32_t variableY = 0, pointY = 0;
  // The part with the smaller ascent moves down by the difference: ascents of 8 and 12 put the
  // variable at 4 and leave the point at 0, so both baselines lie at 12.
  if (a1 < a2) variableY = a2 - a1;
  if (a2 < a1) pointY = a1 - a2;
  // The arrow gets a strip one and a half character widths wide between variable and point. Draw
  // repeats this width and PositionInContents uses half of it, so the three must change together.
  int32_t variableX = 0, arrowX = Width(Variable()), pointX = Width(Variable()) + d.x * 3 / 2;
  const int32_t h = d.y * 2 / 3;
  int32_t arrowY = variableY + a1 - lim.y / 2 - h / 2;
  const int32_t rowWidth = pointX + Width(Point());
  int32_t limX = 0, width = rowWidth;
  if (rowWidth < lim.x) {
    const int32_t shift = (lim.x - rowWidth) / 2;
    variableX += shift, arrowX += shift, pointX += shift;
    width = lim.x;
  } else {
    limX = (rowWidth - lim.x) / 2;
  }
  int32_t limY = 0;
  const int32_t down = lim.y + 2;
  variableY += down, arrowY += down, pointY += down;
  // The body's baseline level with the baseline of "lim".
  const int32_t frameX = width + 1, g = Ascent(frame);
  int32_t frameY = 0;
  // The baseline of "lim" is taken as lim.y - 1 below its top. With lim.y 10, a frame ascent of 15
  // lowers all but the frame by 6 (6 + 9 = 15); an ascent of 5 lowers the frame by 4 (4 + 5 = 9).
  if (lim.y - 1 < g) {
    const int32_t shift = g - lim.y + 1;
    variableY += shift, arrowY += shift, pointY += shift, limY += shift;
  } else {
    frameY = lim.y - 1 - g;
  }
  Layout l;
  auto at = [&](int32_t x, int32_t y) { return UiPoint{UiClamp16(inner.x + x), UiClamp16(inner.y + y)}; };
  l.frame = at(frameX, frameY);
  l.variable = at(variableX, variableY);
  l.point = at(pointX, pointY);
  l.lim = at(limX, limY);
  l.arrow = at(arrowX, arrowY);
  const int32_t frameBottom = frameY + Height(frame);
  const int32_t lowest = std::max({frameBottom, variableY + Height(Variable()), pointY + Height(Point())});
  l.width = frameX + Width(frame);
  l.height = lowest;
  // The descent counts from the body's baseline, so whatever hangs below the frame is added: a
  // frame ending at 20 with descent 4 and a lowest edge of 27 give 11.
  l.descent = frame->Descent() + (lowest - frameBottom);
  return l;
}

// The children must be measured first, since Compute reads their bounds and descents. Only size
// and descent are kept here; the positions follow in PlaceContents.
UiRect LimitNode::MeasureContents(UiObject* owner) {
  BodyFrame()->Measure(owner);
  Variable()->Measure(owner);
  Point()->Measure(owner);
  const Layout l = Compute(InnerOrigin());
  descent_ = UiClamp16(l.descent);
  return UiRect::Of(bounds.left, bounds.top, UiClamp16(bounds.left + l.width), UiClamp16(bounds.top + l.height));
}

void LimitNode::PlaceContents(const UiPoint& inner) {
  const Layout l = Compute(inner);
  BodyFrame()->MoveTo(l.frame);
  Variable()->MoveTo(l.variable);
  Point()->MoveTo(l.point);
  limPos = l.lim;
  arrowPos = l.arrow;
}

void LimitNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  if (target)
    UiDrawWholeGlyphsAt(target, UiPoint{SaturateAdd(limPos.x, 1), limPos.y}, "lim", UiTextColours{},
                        UiGetFont(TextNode::kMathFontId), -1);
  BodyFrame()->Draw(target, 0);
  Variable()->Draw(target, 0);
  Point()->Draw(target, 0);
  const UiPoint d = CharSize(-1, nullptr);
  // h is half the arrow's height here. A character of 6 by 12 gives h 4 and end ax + 8: the shaft
  // runs at ay + 4, and the head goes back to ax + 4 at ay and ay + 8.
  const int32_t h = (d.y * 2 / 3) / 2;
  const int32_t ax = arrowPos.x, ay = arrowPos.y, end = ax + d.x * 3 / 2 - 1;
  DrawNodeLine(target, ax + 1, ay + h, end, ay + h);
  DrawNodeLine(target, end, ay + h, end - h, ay);
  DrawNodeLine(target, end, ay + h, end - h, ay + 2 * h);
}

NodePosition LimitNode::PositionInContents(const UiPoint& p) {
  const UiPoint d = CharSize(-1, nullptr);
  if (p.x > BodyFrame()->bounds.left) return Body()->PositionAtPoint(p);
  // The height of p plays no part. The border is the middle of the arrow's strip: with a character
  // width of 8 the strip is 12 wide, and less than 6 left of the point still goes to the point.
  if (p.x > Point()->bounds.left - d.x * 3 / 4) return Point()->PositionAtPoint(p);
  return Variable()->PositionAtPoint(p);
}

// --- linear text ----------------------------------------------------------------------------

int LimitNode::Direction() const {
  // The linear text, not ToText: it is what is written and taken back, and
  // a text in the large font would otherwise end in its font mark.
  std::string last;
  switch (::LastChar(Point()->ToLinearText(nullptr), &last)) {
    case '+':
    case 0xECEA:
    case 0xEDFA:
      return +1;
    case '-':
    case 0xECEB:
    case 0xEDFB:
      return -1;
    default:
      return 0;
  }
}

void LimitNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  // A mark on the limit as a whole goes through WriteMarked; the base WriteLinearRange calls back
  // with no mark, so this branch is not taken a second time.
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  writer->Write(NodePosition(this, 0), " lim(");
  Body()->WriteLinear(writer, mark);
  // The comma belongs to the end of the slot before it, so an offset that falls on it finds a
  // cursor place inside that slot.
  writer->Write(NodePosition(slots_[kBody], Body()->itemCount), ",");
  Variable()->WriteLinear(writer, mark);
  writer->Write(NodePosition(slots_[kVariable], Variable()->itemCount), ",");
  Point()->WriteLinear(writer, mark);
  // A point of "0+" has already been written with its sign; the sign is taken back and ",+1"
  // written, so the text ends in "0,+1)".
  const int direction = Direction();
  const NodePosition end(slots_[kPoint], Point()->itemCount);
  if (direction != 0) {
    std::string last;
    ::LastChar(Point()->ToLinearText(nullptr), &last);
    writer->Unwrite(last.c_str());
    writer->Write(end, direction > 0 ? ",+1" : ",-1");
  }
  writer->Write(end, ")");
}

// --- cursor and selection ---------------------------------------------------------------------

int LimitNode::EnterFrom(NodePosition* pos, int direction) {
  // Coming from the left the cursor enters the variable, and from the right the end of the body,
  // as the slots stand on screen.
  if (direction == kMoveRight && pos->index == 0) {
    *pos = NodePosition(slots_[kVariable], 0);
    return kNodeDone;
  }
  if (direction == kMoveLeft && pos->index == 1) {
    *pos = NodePosition(slots_[kBody], Body()->itemCount);
    return kNodeDone;
  }
  return kNodeNotPossible;
}

int LimitNode::MoveCursor(NodePosition* pos, int direction, bool enterBoxes) {
  int result = Step(pos, direction, enterBoxes);
  if (result == kNodeNotPossible && enterBoxes) result = EnterFrom(pos, direction);
  if (result != kNodeNotHere) return result;
  const NodeRef keep(this);
  for (int s = kBody; s <= kPoint; ++s) {
    const int answer = slots_[s]->MoveCursor(pos, direction, enterBoxes);
    if (answer == kNodeDone) return kNodeDone;
    if (answer != kNodeNotPossible) continue;
    // Rightwards the path is variable, point, body and then index 1 behind the limit; leftwards it
    // is the reverse, ending at index 0.
    if (direction == kMoveRight) {
      if (s == kVariable) *pos = NodePosition(slots_[kPoint], 0);
      if (s == kPoint) *pos = NodePosition(slots_[kBody], 0);
      if (s == kBody) *pos = NodePosition(this, 1);
      return kNodeDone;
    }
    if (direction == kMoveLeft) {
      if (s == kBody) *pos = NodePosition(slots_[kPoint], Point()->itemCount);
      if (s == kPoint) *pos = NodePosition(slots_[kVariable], Variable()->itemCount);
      if (s == kVariable) *pos = NodePosition(this, 0);
      return kNodeDone;
    }
    return kNodeNotPossible;
  }
  return kNodeNotHere;
}

int LimitNode::SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) {
  MathNode* children[3] = {Body(), Variable(), Point()};
  return SelectAcross(anchor, cursor, out, children, 3);
}

// --- editing -----------------------------------------------------------------------------------

NodeRef LimitNode::DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) {
  *status = kNodeNotHere;
  if (pos->Names(this)) {
    *status = kNodeNotPossible;
    return NodeRef(this);
  }
  const NodeRef keep(this);
  // Each slot stores the node that comes back, since the edit may replace the child. The first
  // slot with an answer ends the search.
  for (NodeRef& s : slots_) {
    if (*status != kNodeNotHere) break;
    s = s->DeleteEmptySlot(pos, direction, cursor, status);
  }
  return keep;
}

NodeRef LimitNode::DeleteSelection(const NodeSelection* sel, NodePosition* cursor) {
  if (sel->Names(this)) return MathNode::DeleteSelection(sel, cursor);
  const NodeRef keep(this);
  for (NodeRef& s : slots_) s = s->DeleteSelection(sel, cursor);
  return keep;
}

NodeRef LimitNode::InsertNode(NodePosition* pos, const NodeRef* node) {
  if (pos->Names(this)) return InsertNodeAt(node, pos->index, pos);
  const NodeRef keep(this);
  // A big operator inserted while the cursor is anywhere in the variable goes to the start of the
  // body instead.
  if (node && IsBigOperatorKind((*node)->Kind()) && Variable()->ContainsNode(pos->node.Get()))
    *pos = NodePosition(slots_[kBody], 0);
  const NodePosition before = *pos;
  for (NodeRef& s : slots_) {
    s = s->InsertNode(pos, node);
    // A changed position is the sign that a slot took the node; without the break, the next slots
    // would be asked about the new position.
    if (!(*pos == before)) break;
  }
  return keep;
}

NodeRef LimitNode::InsertText(NodePosition* pos, const char* text) {
  if (pos->Names(this)) return InsertTextAt(text, pos->index, pos);
  const NodeRef keep(this);
  const NodePosition before = *pos;
  for (NodeRef& s : slots_) {
    s = s->InsertText(pos, text);
    if (!(*pos == before)) break;
  }
  return keep;
}

// --- children and stored form ----------------------------------------------------------------------

void LimitNode::ForEachChild(NodeVisitor* visitor) {
  for (const NodeRef& s : slots_)
    if (!visitor->found) visitor->Visit(s.Get());
}

void LimitNode::CountNodes(NodeCounts* counts) {
  ++counts->nodeCount;
  for (const NodeRef& s : slots_) s->CountNodes(counts);
}

void LimitNode::Save(DataStream* stream) {
  // The stored order is the order of the slot constants, so renumbering them changes the stored
  // form.
  for (const NodeRef& s : slots_) s->SaveNode(stream);
}
