// The math edit control in an application frame, on the memory screen, and
// under thousands of random keys, pen moves, clears and undos.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "math2d/edit/clip_item.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/nodes/fraction_node.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"
#include "node_test_util.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_caret.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// Fixture like that of the edit field, but the controls sit directly on the host with the
// rectangle a test gives them. Keys and pen events go through the queue without a target, so a
// test sets the focus first.
class ScriptedEditTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    host = new UiObject(UiRect::Of(0, 0, 159, 159), 0, 0);
    host->type = 150;
    host->status |= kUiTopLevel;
    UiGetObjectManager()->Add(host, true);
  }
  MathEditControl* Make(const UiRect& r, int16_t maxNodes = -1, int16_t maxItems = -1, uint16_t objectId = 5) {
    auto* c = new MathEditControl(r, false, static_cast<int16_t>(objectId), false, 0, maxNodes, maxItems);
    host->Add(c, true);
    return c;
  }
  static void Post(UiMessage m) {
    UiGetMessageQueue()->Push(m);
    UiGetMessageQueue()->ProcessPending();
  }
  static void Key(uint16_t code, uint16_t flags = 0) {
    UiMessage m;
    m.type = kUiMsgCommand;
    // The flags come first and the code second; the random test uses flag 1 to vary how the
    // editing keys act.
    m.SetCommandFlags(flags, code);
    Post(m);
  }
  static void Type(const char* text) {
    for (const char* p = text; *p; ++p) Key(static_cast<uint8_t>(*p));
  }
  static void Pen(uint16_t type, int x, int y) {
    UiMessage m;
    m.type = type;
    m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    Post(m);
  }
  static void Focus(UiObject* c) {
    UiSetFocus(c);
    UiGetMessageQueue()->ProcessPending();
  }
  static std::string TextOf(const MathEditControl* c) { return Linear(c->root); }

  UiObject* host = nullptr;
};

// Rows hold the sum of their children's items and no nested rows.
struct CountCheck : NodeVisitor {
  // Faults are counted instead of asserted here, so the caller can report them with its own step
  // number. As an example, a row whose children have 2 and 3 items must itself say 5.
  int32_t Test(MathNode* n) override {
    if (n->Kind() == kNodeKindRow) {
      auto* row = static_cast<RowNode*>(n);
      int32_t sum = 0;
      for (int32_t i = 0; i < row->ChildCount(); ++i) {
        sum += row->ChildAt(i)->itemCount;
        // A row directly inside a row is a fault, since inserted rows have to be merged into the
        // row that takes them.
        if (row->ChildAt(i)->Kind() == kNodeKindRow) ++faults;
      }
      if (sum != n->itemCount) ++faults;
    }
    return 0;
  }
  int faults = 0;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(ScriptedEditTest, OnlyTheLastEditedControlOfAFrameCanUndo) {
  auto* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
  UiGetObjectManager()->Add(frame, false);
  ASSERT_EQ(CurrentAppFrame(), frame);
  MathEditControl* a = Make(UiRect::Of(10, 10, 150, 30));
  MathEditControl* b = Make(UiRect::Of(10, 40, 150, 60), -1, -1, 6);
  Focus(a);
  Type("1");
  // Typing in a takes its snapshot, and the first edit in b drops it again. The Undo on a below
  // therefore finds nothing to restore and leaves the 1.
  EXPECT_TRUE(a->undoSnapshot.IsValid());
  Focus(b);
  Type("2");
  EXPECT_FALSE(a->undoSnapshot.IsValid());
  a->Undo();
  EXPECT_EQ(TextOf(a), "1");
  // The frame's run command reaches the control that edited last.
  frame->TakeFocusObject();
  b->Undo();
  EXPECT_EQ(TextOf(b), "");
  // The test added this frame itself, so it removes it again and does not leave it as the current
  // one.
  UiGetObjectManager()->DestroyChild(frame, false);
}

// The caret's two columns are the two left of where the next letter starts (a text starts a
// pixel right of the caret line): the blank columns after the letter before it.
TEST_F(ScriptedEditTest, TheCaretStandsInTheTwoColumnsBeforeTheNextLetter) {
  MathEditControl* c = Make(UiRect::Of(10, 10, 100, 30));
  Focus(c);
  Type("ab");
  ASSERT_EQ(UiCaretOwner(), c);
  const UiLine line = c->caretLine;
  // The caret line is relative to the client area. With the line at screen column 25, next is 26
  // and the black columns are 24 and 25.
  const int next = c->clientRect.left + line.top.x + 1;
  const int top = c->clientRect.top + line.top.y;
  // The bottom row is not part of the caret: a line from 3 to 13 covers the ten rows 3 to 12. The
  // rows just above and just below are checked to be white.
  const int height = line.bottom.y - line.top.y;
  ASSERT_GT(height, 2);
  UiScreen& s = *UiGetScreen();
  for (int y = top; y < top + height; ++y) {
    EXPECT_TRUE(s.GetPixel(next - 2, y)) << "row " << y;
    EXPECT_TRUE(s.GetPixel(next - 1, y)) << "row " << y;
  }
  EXPECT_FALSE(s.GetPixel(next - 1, top + height));
  EXPECT_FALSE(s.GetPixel(next - 1, top - 1));
  // The column where a next letter would start stays white.
  EXPECT_FALSE(s.GetPixel(next, top + height / 2));
}

TEST_F(ScriptedEditTest, ASelectionOverATextAndAFractionInvertsExactlyItsBox) {
  MathEditControl* c = Make(UiRect::Of(10, 10, 150, 60));
  Focus(c);
  Type("ab");
  c->InsertNode(Frac("1", "2"));
  // The caret is hidden and the control redrawn before the first picture, or its pixels would show
  // up as differences outside the selection.
  c->HideCursor();
  c->Redraw();
  UiScreen& s = *UiGetScreen();
  const UiRect area = c->realRect;
  const std::string plain = Picture(s, area);
  // Cursor and cursorShown are set directly, which gives SelectTo its fixed end at 1 without
  // drawing a caret. The selection then covers the b and the fraction.
  c->cursor = NodePosition(c->root, 1);
  c->cursorShown = true;
  c->SelectTo(NodePosition(c->root, c->root->itemCount));
  ASSERT_TRUE(c->selectionShown);
  UiRect box = c->selection.Box();
  box.Offset(c->clientRect.left, c->clientRect.top);
  const std::string selected = Picture(s, area);
  int row = 0;
  for (int y = area.top; y <= area.bottom; ++y, ++row) {
    for (int x = area.left; x <= area.right; ++x) {
      // Picture holds one extra character after each row, so a row takes right - left + 2
      // characters: 101 for an area 100 pixels wide.
      const size_t i = static_cast<size_t>(row * (area.right - area.left + 2) + (x - area.left));
      const bool inside = box.ContainsPoint(x, y);
      // Checks both directions at once: a pixel inside the box must have changed, and one outside
      // must not.
      EXPECT_EQ(selected[i] != plain[i], inside) << x << "," << y;
    }
  }
}

TEST_F(ScriptedEditTest, RandomInputKeepsTheControlWholeAndUndoTwiceGivesTheSameText) {
  MathEditControl* c = Make(UiRect::Of(4, 20, 150, 60), 60, 80);
  Focus(c);
  // The fixed seed and the plain remainder give the same script with every standard library, so a
  // failing step number can be repeated.
  std::mt19937 rng(86);
  auto random = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  const uint16_t keys[] = {8, 13, 27, 600, 602, 603, 606, 607, 608, 609};
  const uint16_t twoByte[] = {0xEC41, 0xEE10, 0xEE92, 0xEDFF};
  size_t longest = 0;
  int selections = 0;
  // A second control that selections are dragged from and dropped into.
  MathEditControl* other = Make(UiRect::Of(4, 80, 150, 110), 60, 80, 6);
  const int templateCodes[] = {3862, 3863, 3865, 3867, 3868, 3872, 3874, 3875, 3876, 3877, 3885, 3896, 3899};
  // Stops after the first failing step, because a damaged tree would make the later steps fail as
  // well.
  for (int step = 0; step < 4000 && !HasFailure(); ++step) {
    // Of the 24 values, 0 to 6 type a character, 7 to 10 press an editing key, 13 to 16 use the
    // pen, 19 undoes twice and 20 to 23 send templates, clipboard messages, clears and drags.
    const int what = random(24);
    if (what >= 20) {
      UiMessage m;
      m.target = c;
      if (what == 20) {
        m.type = static_cast<uint16_t>(136 + 16 * templateCodes[random(13)]);
        Post(m);
      } else if (what == 21) {
        m.type = static_cast<uint16_t>(33 + random(3));
        Post(m);
      } else if (what == 22) {
        m.type = 47;
        m.target = random(2) ? c : other;
        Post(m);
      } else {
        // A drag of a selection one way or the other.
        MathEditControl* from = random(2) ? c : other;
        MathEditControl* to = from == c ? other : c;
        Focus(from);
        // An empty control has nothing to select, so it gets some text before the drag.
        if (from->root->itemCount == 0) Type("q+1");
        from->SelectAll();
        const int x = from->clientRect.left + 2, y = from->clientRect.top + 4;
        Pen(kUiMsgPenDown, x, y);
        Pen(kUiMsgPenMove, x + 1, y);
        const int tx = to->clientRect.left + random(140), ty = to->clientRect.top + random(20);
        UiMessage enter;
        enter.type = kUiMsgPenEnter;
        enter.target = to;
        enter.SetPoint(UiPoint{static_cast<int16_t>(tx), static_cast<int16_t>(ty)});
        Post(enter);
        Pen(kUiMsgPenUp, tx, ty);
        for (MathEditControl* k : {from, to}) {
          // If either control still owns the input after the lift, it is released here so that the
          // next step starts without a held pen.
          if (k->status & kUiInputOwner) UiGetObjectManager()->PopInputOwner(k);
        }
        Focus(c);
      }
      CountCheck others;
      others.Visit(other->root.Get());
      EXPECT_EQ(others.faults, 0) << "step " << step;
      // The cursor is compared with the tree only while it is shown, since a control without the
      // focus need not have one.
      if (other->cursorShown) {
        EXPECT_TRUE(other->root->IsInTree(other->cursor.node.Get())) << "step " << step;
      }
    } else if (what < 7) {
      Key(static_cast<uint16_t>("ab1+-x( "[random(8)]));
    } else if (what < 11) {
      Key(keys[random(10)], static_cast<uint16_t>(random(3) == 0 ? 1 : 0));
    } else if (what < 12) {
      Key(twoByte[random(4)]);
    } else if (what < 13) {
      Key(static_cast<uint16_t>(random(65536)));
    } else if (what < 17) {
      // The points run from -120 to 279 and from -60 to 239, so they pass the control on each
      // side.
      const int x = random(400) - 120, y = random(300) - 60;
      Pen(kUiMsgPenDown, x, y);
      for (int n = random(3); n > 0; --n) Pen(kUiMsgPenMove, random(400) - 120, random(300) - 60);
      Pen(kUiMsgPenUp, random(400) - 120, random(300) - 60);
    } else if (what < 18) {
      UiMessage m;
      m.type = 47;
      m.target = c;
      Post(m);
    } else if (what < 19) {
      c->InsertNode(Frac("1", "y"));
    } else {
      // Holds without a snapshot too: then both calls do nothing and the text stays the same.
      const std::string before = TextOf(c);
      c->Undo();
      c->Undo();
      EXPECT_EQ(TextOf(c), before) << "step " << step;
    }
    // A step may have moved the focus, and without this the next untargeted keys would go
    // somewhere else.
    if (UiGetObjectManager()->CurrentInputTarget() != c) Focus(c);
    CountCheck counts;
    counts.Visit(c->root.Get());
    EXPECT_EQ(counts.faults, 0) << "step " << step << " " << TextOf(c);
    if (c->cursorShown) {
      EXPECT_TRUE(c->root->IsInTree(c->cursor.node.Get())) << "step " << step;
      EXPECT_GE(c->cursor.index, 0);
      EXPECT_LE(c->cursor.index, c->cursor.node->itemCount);
    }
    if (c->selectionShown) {
      // A selection of matrix cells names a grid block, which is not itself a node of the tree.
      // Its end position still has to be, as checked below.
      EXPECT_TRUE(c->root->IsInTree(c->selection.node.Get()) || c->selection.node->Kind() == kNodeKindGridBlock)
          << "step " << step;
      EXPECT_LE(c->selection.end, c->selection.node->itemCount);
      EXPECT_TRUE(c->root->IsInTree(c->selectionEnd.node.Get())) << "step " << step;
    }
    longest = std::max(longest, TextOf(c).size());
    selections += c->selectionShown;
    NodeCounts total;
    c->root->CountNodes(&total);
    // The limits given to Make must hold after each step, whichever way the content came in.
    EXPECT_LE(total.nodeCount, 60);
    EXPECT_LE(total.itemTotal, 80);
  }
  // The script did edit and select.
  EXPECT_GT(longest, 20u);
  EXPECT_GT(selections, 50);
}

TEST_F(ScriptedEditTest, HostileKeysPointsAndTextsAreUsedOrDroppedSafely) {
  MathEditControl* c = Make(UiRect::Of(4, 20, 150, 60), 15360, 15360);
  Focus(c);
  // A lone lead byte, a text of more items than the limits allow, and one
  // past the longest string, each either taken whole or refused whole.
  c->InsertText(MbString("a\xEC"));
  const std::string after = TextOf(c);
  EXPECT_EQ(after.substr(0, 1), "a");
  // More items than the limit of 15360, so the text is refused whole and nothing of it is kept.
  // The 40000 characters below also exceed 32767, the largest signed 16-bit count.
  std::string big(20000, 'x');
  c->InsertText(MbString(big.c_str()));
  EXPECT_EQ(TextOf(c), after);
  std::string huge(40000, 'y');
  c->InsertText(MbString(huge.c_str()));
  EXPECT_EQ(TextOf(c), after);
  // Points at the far ends of the coordinates and every kind of key code.
  for (int x : {-32768, -1, 0, 32767}) {
    for (int y : {-32768, 0, 32767}) {
      Pen(kUiMsgPenDown, x, y);
      // The negation is done in int, so -32768 becomes 32768 without overflow; the cast in Pen
      // then wraps it to -32768 again.
      Pen(kUiMsgPenMove, -x, -y);
      Pen(kUiMsgPenUp, y, x);
    }
  }
  for (uint32_t code : {0u, 1u, 31u, 127u, 255u, 256u, 601u, 610u, 0xEBFFu, 0xEF00u, 0xFFFFu}) Key(static_cast<uint16_t>(code));
  EXPECT_TRUE(c->root->IsInTree(c->cursor.node.Get()));
}

TEST_F(ScriptedEditTest, ThePenHoldingTheSelectionAnswersADragRequestWithACopy) {
  MathEditControl* c = Make(UiRect::Of(4, 20, 150, 60));
  Focus(c);
  Type("ab");
  c->SelectAll();
  ASSERT_TRUE(c->selectionShown);
  const int x = c->clientRect.left + 3, y = c->clientRect.top + 5;
  Pen(kUiMsgPenDown, x, y);
  Pen(kUiMsgPenMove, x + 1, y);
  // The press and the small move inside the selection make the pen hold it, which is the state in
  // which the control answers the request below.
  ASSERT_EQ(c->CurrentMode()->Kind(), EditMode::kPenSelecting);
  ClipItem* item = nullptr;
  UiMessage request;
  // The control answers message 3854 by storing a new item through the pointer. The test owns that
  // item and deletes it.
  request.type = 3854;
  request.target = c;
  request.SetPointer(&item);
  c->Message(request);
  ASSERT_NE(item, nullptr);
  NodeRef copy;
  item->GetMath(&copy);
  EXPECT_EQ(Linear(copy), "ab");
  // The item must have a tree of its own, so that later edits in the control cannot change what is
  // being dragged.
  EXPECT_NE(copy.Get(), c->root.Get());
  delete item;
  // Lifting the pen inside the selection drops it and puts the cursor there.
  Pen(kUiMsgPenUp, x + 1, y);
  EXPECT_FALSE(c->selectionShown);
  EXPECT_EQ(TextOf(c), "ab");
}
