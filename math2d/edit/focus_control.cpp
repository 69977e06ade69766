// The focus control, the caret's counted users and the text display mode walk.
#include "math2d/edit/focus_control.h"

#include "math2d/nodes/text_node.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

constexpr uint16_t kStopsFocusWalk = 0x80;
constexpr uint16_t kDisabled = 0x20;
constexpr uint16_t kMsgParentResized = 23;

bool TakesFocus(const UiObject* o) { return (o->status & kUiCanFocus) && !(o->status & kDisabled); }

}  // namespace

FocusControl::FocusControl(const UiRect& bounds, uint16_t styleBits) : UiObject(bounds, 0, styleBits) {
  type = kType;
  colours[0] = 0;
  status |= kTopLevelBits;
  InitClientRect();
}

FocusControl::FocusControl(uint16_t styleBits) : FocusControl(UiRect::Of(0, 0, 20, 20), styleBits) {}

int16_t FocusControl::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgClose:
      Destroy(this);
      return kUiResultClosed;
    case kUiMsgPenMove: OnPenMove(ToClient(m)); return 0;
    case kUiMsgPenDown: OnPenDown(ToClient(m)); return 0;
    case kUiMsgPenUp: OnPenUp(ToClient(m)); return 0;
    case kUiMsgFocusGained: {
      UiObject::Message(m);
      ObjectManager* manager = UiGetObjectManager();
      // The base handler may have passed the focus on, so the walk starts only while this control
      // is still the input target.
      if (manager && manager->CurrentInputTarget() == this && !(status & kStopsFocusWalk)) FocusDescendant();
      return 0;
    }
    case 24:
    case 25: return 0;
    case kUiMsgCommand: OnKeyMessage(m); return 0;
    default: return UiObject::Message(m);
  }
}

int16_t FocusControl::OnKeyMessage(UiMessage& m) { return UiObject::Message(m); }

// Searches the siblings of one level for the first that takes the focus, then goes on among its
// children. It never climbs back: if none of those children qualifies, the last candidate stands.
// With a disabled first child and a focusable second one whose own children all refuse, the second
// child gets the focus.
void FocusControl::FocusDescendant() {
  UiObject* candidate = nullptr;
  UiObject* child = firstChild;
  while (child) {
    if (!TakesFocus(child)) {
      child = child->next;
      continue;
    }
    candidate = child;
    if (child->status & kStopsFocusWalk) break;
    child = child->firstChild;
  }
  // A candidate already in the focus chain is left alone, so a focus held deeper inside it is not
  // pulled up.
  if (candidate && !(candidate->status & kUiFocusChain)) UiSetFocus(candidate);
}

void FocusControl::Add(UiObject* child, bool redraw) {
  if (!child || child == firstChild) return;
  // Read before the base Add, which may change the child's visible bit.
  const bool wasHidden = !(child->status & kUiVisible);
  UiObject::Add(child, redraw);
  if (wasHidden && (status & (kUiVisible | kUiFocusChain)) == (kUiVisible | kUiFocusChain) && TakesFocus(child))
    UiSetFocus(child);
}

int16_t FocusControl::SendParentResized() {
  int16_t result = 0;
  for (UiObject* c = firstChild; c; c = c->next) {
    UiMessage m;
    m.type = kMsgParentResized;
    m.target = c;
    m.source = this;
    result = c->Message(m);
  }
  return result;
}

void FocusControl::Resize(const UiRect& rect) {
  // The new rectangles must be in place before the children hear of the resize, since they may lay
  // themselves out by them.
  UiObject::Resize(rect);
  SendParentResized();
}

void FocusControl::DrawFrame(bool draw) {
  if (!draw) return;
  UiScreen* s = UiGetScreen();
  if (!s) return;
  const int frame = style & 0x1F;
  const int width = frame == kUiFrameThin ? 1 : frame == kUiFrameWide ? 5 : 0;
  s->Rectangle(this, realRect, Brush{1, colours[0], Brush::kFill}, width, kUiReplace);
}

void FocusControl::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s) return;
  s->BeginDraw(this);
  // The frame fills the whole rectangle, so drawing it after the children would paint over them.
  DrawFrame(true);
  DrawChildren();
  s->EndDraw();
}

CaretUse::CaretUse() { UiCaretAddRef(); }

CaretUse::~CaretUse() { UiCaretRelease(); }

bool TakeCaret(UiObject* control) {
  if (!control || !UiCaretExists()) return false;
  UiCaret* caret = UiCaretAcquire();
  UiCaretParams params;
  caret->SetEnabled(true);
  caret->Attach(control, UiCaret::kThickBar, params);
  return true;
}

int32_t TextDisplayModeVisitor::Visit(MathNode* node) {
  if (!node) return 0;
  Check(node);
  const int kind = node->Kind();
  // Check has already handled the node itself. A shallow walk in mode 0 or 1 goes on only through
  // pairs, columns and rows, which keeps it out of the other kinds of node.
  if (mode == 2 || deep || kind == kNodeKindPair || kind == kNodeKindColumn || kind == kNodeKindRow)
    node->ForEachChild(this);
  return 0;
}

int32_t TextDisplayModeVisitor::Check(MathNode* node) {
  // The shared empty node stands for every unset reference: it keeps its mode.
  if (node->Kind() == kNodeKindText && !node->IsSharedEmpty()) static_cast<TextNode*>(node)->SetDisplayMode(mode);
  return 0;
}

void ApplyTextDisplayMode(NodeRef tree, int mode, bool deep) {
  if (!tree.IsSet()) return;
  // Two walks in this order: the deep one sets every text to 0, then the shallow one raises the
  // top-level texts to 1. The other way round, the deep walk would wipe out the 1s.
  if (deep && mode == 1) {
    TextDisplayModeVisitor all(0, true);
    all.Visit(tree.Get());
    TextDisplayModeVisitor top(1, false);
    top.Visit(tree.Get());
    return;
  }
  TextDisplayModeVisitor walk(static_cast<uint8_t>(mode), deep);
  walk.Visit(tree.Get());
}
