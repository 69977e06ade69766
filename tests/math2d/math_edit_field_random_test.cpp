// Two math edit fields in arrow boxes driven with random keys, template
// codes, pen drags within, between and outside the fields, cuts, pastes and
// undos from fixed seeds; after every step both trees are normalised, every
// position names a node of its tree, the limits hold and no box shows an
// arrow it does not need.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "math2d/edit/math_edit_field_box.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"
#include "node_test_util.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// A row that editing left behind: fewer than two children, a row inside a
// row, or two texts side by side in one font.
struct RowCheck : NodeVisitor {
  int32_t Test(MathNode* n) override {
    if (n->Kind() != kNodeKindRow) return 0;
    const NodeRefArray& children = static_cast<RowNode*>(n)->Children();
    if (children.Count() < 2) fault = "a row of " + std::to_string(children.Count());
    for (int i = 0; i < children.Count(); ++i) {
      MathNode* c = children.GetAt(i);
      if (c->Kind() == kNodeKindRow) fault = "a row in a row";
      if (i > 0 && c->Kind() == kNodeKindText && children.GetAt(i - 1)->Kind() == kNodeKindText &&
          static_cast<TextNode*>(c)->AltFont() == static_cast<TextNode*>(children.GetAt(i - 1))->AltFont())
        fault = "two texts of one font side by side";
    }
    return 0;
  }
  std::string fault;
};

class FieldRandomTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    host = new UiObject(UiRect::Of(0, 0, 159, 159), 0, 0);
    host->type = 150;
    host->status |= kUiTopLevel;
    UiGetObjectManager()->Add(host, true);
    boxes[0] = new MathEditFieldArrowBox(UiPoint{10, 20}, UiPoint{90, 34}, 0, 5, false, 40, 30, 0);
    boxes[1] = new MathEditFieldArrowBox(UiPoint{20, 70}, UiPoint{140, 84}, 1, 6, false, -1, -1, 0);
    host->Add(boxes[0], true);
    host->Add(boxes[1], true);
  }
  static void Post(UiMessage m) {
    UiGetMessageQueue()->Push(m);
    UiGetMessageQueue()->ProcessPending();
  }
  static void Pen(uint16_t type, UiPoint p, UiObject* target = nullptr) {
    UiMessage m;
    m.type = type;
    m.target = target;
    m.SetPoint(p);
    Post(m);
  }
  int Random(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
  MathEditField* Field(int i) const { return boxes[i]->field; }
  // A point in field i (within its text), or anywhere on the screen.
  UiPoint PointIn(int where) {
    if (where < 2) {
      const UiRect& r = boxes[where]->clientRect;
      return UiPoint{static_cast<int16_t>(r.left + Random(r.right - r.left + 1)),
                     static_cast<int16_t>(r.top + Random(r.bottom - r.top + 1))};
    }
    return UiPoint{static_cast<int16_t>(Random(200) - 20), static_cast<int16_t>(Random(200) - 20)};
  }
  int FieldAt(UiPoint p) const {
    for (int i = 0; i < 2; ++i)
      if (Field(i)->clipRect.ContainsPoint(p.x, p.y)) return i;
    return -1;
  }
  // A pen drag from one place to another; the fields hear 18 and 19 as the
  // pen crosses into and out of them.
  void Drag() {
    const std::string before[2] = {Linear(Field(0)->root), Linear(Field(1)->root)};
    UiPoint p = PointIn(Random(3));
    // Half the drags grab a shown selection.
    const int grab = Random(2);
    if (Random(2) && Field(grab)->selectionShown) {
      const UiRect& b = Field(grab)->selectionBox;
      p = Field(grab)->ToScreen(UiPoint{static_cast<int16_t>((b.left + b.right) / 2),
                                        static_cast<int16_t>((b.top + b.bottom) / 2)});
    }
    int over = FieldAt(p);
    Pen(kUiMsgPenDown, p);
    const int moves = 1 + Random(4);
    for (int i = 0; i < moves; ++i) {
      p = PointIn(Random(3));
      const int now = FieldAt(p);
      if (now != over) {
        if (over >= 0) Pen(kUiMsgPenLeave, p, Field(over));
        if (now >= 0) Pen(kUiMsgPenEnter, p, Field(now));
        over = now;
      }
      Pen(kUiMsgPenMove, p);
      if (Random(4) == 0) Tick(Random(20));
    }
    Pen(kUiMsgPenUp, p);
    // A drag ends with nothing holding the pen.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(Field(i)->status & kUiInputOwner);
    for (int i = 0; i < 2; ++i) {
      Field(i)->LeaveInputOwners();
      Field(i)->StopAutoScroll();
    }
    if (Linear(Field(0)->root) != before[0] || Linear(Field(1)->root) != before[1]) ++dropsThatChanged;
  }
  static void Tick(int n) {
    for (int i = 0; i < n; ++i) {
      UiGetMessageQueue()->Tick();
      UiGetMessageQueue()->ProcessPending();
    }
  }
  static void Send(UiObject* o, uint16_t type, uint16_t data = 0) {
    UiMessage m;
    m.type = type;
    m.data = data;
    m.target = o;
    if (type == kUiMsgCommand) m.SetCommand(data);
    Post(m);
  }
  void Step() {
    const int which = Random(2);
    MathEditField* f = Field(which);
    const int op = Random(11);
    lastOp = std::to_string(op) + " on " + std::to_string(which);
    switch (op) {
      case 0:
      case 1: {
        static const char kChars[] = "ab1+-x^(";
        Send(f, kUiMsgCommand, static_cast<uint8_t>(kChars[Random(8)]));
        break;
      }
      case 2: {
        static const int kKeys[] = {8, 600, 602, 603, 606, 607, 608, 609, 13, 27};
        Send(f, kUiMsgCommand, static_cast<uint16_t>(kKeys[Random(10)]));
        break;
      }
      case 3: Send(f, static_cast<uint16_t>(136 + (3862 + Random(38)) * 16)); break;
      case 4:
      case 5: Drag(); break;
      case 6: Send(f, kUiMsgCut); break;
      case 7: Send(f, kUiMsgPaste); break;
      case 8: f->Undo(); break;
      case 9: Send(f, Random(2) ? 16616 : kUiMsgCopy); break;
      default:
        UiSetFocus(f);
        UiGetMessageQueue()->ProcessPending();
        break;
    }
  }
  void Check(int step) {
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE("step " + std::to_string(step) + " field " + std::to_string(i) + " after " + lastOp + ": " +
                   Linear(Field(i)->root));
      MathEditField* f = Field(i);
      RowCheck rows;
      rows.Visit(f->root.Get());
      ASSERT_EQ(rows.fault, "");
      ASSERT_TRUE(f->root->IsInTree(f->cursor.node.Get()));
      ASSERT_GE(f->cursor.index, 0);
      ASSERT_LE(f->cursor.index, f->cursor.node->itemCount);
      if (f->selectionShown) {
        ASSERT_TRUE(f->root->IsInTree(f->selection.node.Get()));
        ASSERT_LE(0, f->selection.start);
        ASSERT_LE(f->selection.start, f->selection.end);
        ASSERT_LE(f->selection.end, f->selection.node->itemCount);
      }
      if (f->maxNodes >= 0 && f->maxItems >= 0) {
        NodeCounts counts;
        f->root->CountNodes(&counts);
        ASSERT_LE(counts.nodeCount, f->maxNodes);
        ASSERT_LE(counts.itemTotal, f->maxItems);
      }
      const MathEditFieldArrowBox* box = boxes[i];
      ASSERT_EQ(box->leftArrow != nullptr, f->realRect.left < box->leftLimit);
      ASSERT_EQ(box->rightArrow != nullptr, f->realRect.right > box->rightLimit);
    }
  }

  UiObject* host = nullptr;
  MathEditFieldArrowBox* boxes[2] = {};
  std::mt19937 rng;
  std::string lastOp;
  int dropsThatChanged = 0;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(FieldRandomTest, TwoFieldsStayValidUnderRandomKeysTemplatesDragsCutsPastesAndUndos) {
  for (uint32_t seed : {1u, 88u, 2024u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    rng.seed(seed);
    for (int i = 0; i < 2; ++i) Field(i)->SetText(MbString());
    for (int step = 0; step < 500; ++step) {
      Step();
      Check(step);
      if (HasFatalFailure()) return;
    }
  }
  // The drags did move expressions about.
  EXPECT_GT(dropsThatChanged, 5);
}
