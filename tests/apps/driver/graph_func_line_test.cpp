// The graph editor's function lines on a page of their own: storing on execute, the slot's
// deletions when a field empties, the taps and the store's syntax error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/graph/editor_sheet.h"
#include "apps/graph/graph_func_line.h"
#include "apps/graph/graph_functions.h"
#include "math2d/edit/math_edit_control.h"
#include "storage/mcs_variable.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_window.h"

namespace { inline namespace TLX_UNITY_ID {

// Puts function lines on a bare page, without the editor window around them, and checks how
// typing, executing, emptying and tapping act on the slot's stored variables. Build must run first
// in a test: it creates the lines, paints them and focuses the first. Scripts then feed keys and
// taps to whatever holds the focus, and the helpers read the store back by variable name.
// DialogCount answers each dialog with 1003 and counts it, so a test can tell whether a tap opened
// one.
struct DialogCount {
  static inline int runs = 0;
  static int Run(UiObject*) {
    ++runs;
    return 1003;
  }
};

bool Exists(const char* name) { return McsFindVariable("system", name, nullptr, nullptr, nullptr, nullptr) == 0; }

// A missing variable fails the test without stopping it; the returned attribute is then still all
// zeros, so its type reads as 0.
GraphFuncAttr AttrOf(const char* name) {
  GraphFuncAttr attr{};
  EXPECT_TRUE(GraphFuncFindBody(name, nullptr, &attr)) << name;
  return attr;
}

int TypeOf(const GraphFuncAttr& attr) {
  uint16_t t = 0;
  // The type is the first two bytes of the attribute. Copying them avoids reading a byte array
  // through a pointer to another type.
  std::memcpy(&t, attr.bytes, 2);
  return t;
}

std::string FieldText(MathEditControl* field) {
  MbString text;
  MathEditControlGetText(field, &text);
  return text.Text();
}

class GraphFuncLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
    DialogCount::runs = 0;
    previous = EditorSetDialogRunner(DialogCount::Run);
    page = new UiWindow(UiRect::Of(0, 40, 159, 200), 0);
    UiGetObjectManager()->Add(page, false);
  }
  void TearDown() override {
    EditorSetDialogRunner(previous);
    driver.Stop();
  }
  // Lines of the given types, stacked from the page's top; the first takes the focus.
  void Build(const std::vector<int>& types, int firstSlot = 1) {
    int top = page->clientRect.top;
    for (size_t i = 0; i < types.size(); ++i) {
      auto* line = new GraphFuncLine(UiRect::Of(0, top, 147, top + 14), nullptr, nullptr,
                                     firstSlot + static_cast<int>(i), types[i]);
      page->Add(line, false);
      lines.push_back(line);
      // The next top follows from the line's real rectangle, not from the 14 rows asked for, so
      // lines do not overlap if one lays itself out taller.
      top = line->realRect.bottom + 1;
    }
    // On the screen as an editor shows its lines, so that a step's drawing meets them there.
    page->RepaintNow();
    Focus(lines[0]->MainField());
  }
  void Focus(MathEditControl* field) {
    UiGetObjectManager()->SetFocus(field);
    Settle();
  }
  bool Script(const std::string& text) {
    std::string failure;
    const bool ok = driver.Run("script", text, &failure);
    EXPECT_TRUE(ok) << failure;
    return ok;
  }
  void Settle() { Script(""); }
  void Clear(MathEditControl* field) {
    Focus(field);
    // Stops as soon as the field is empty. The limit of 12 ends the loop when a field does not
    // empty, and is ample for the short texts used here.
    for (int i = 0; i < 12 && !FieldText(field).empty(); ++i) Script("key\t8\n");
  }
  static UiObject* FocusedObject() { return UiGetObjectManager()->GetInputTarget(); }
  void TapAt(int x, int y) { Script("pen\t" + std::to_string(x) + "," + std::to_string(y) + "\n"); }

  AppDriver driver;
  EditorDialogRunner previous = nullptr;
  UiWindow* page = nullptr;
  std::vector<GraphFuncLine*> lines;
};

TEST_F(GraphFuncLineTest, ExecutingStoresTheSlotSelectsAndMovesOn) {
  Build({3123, 3123});
  Script("type\tx^2\nkey\t13\nbox\tnone\n");
  ASSERT_TRUE(Exists("y1"));
  uint8_t type = 0;
  ASSERT_EQ(McsFindVariable("system", "y1", &type, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(type, kFunctionType);
  const GraphFuncAttr attr = AttrOf("y1");
  EXPECT_EQ(TypeOf(attr), 3123);
  EXPECT_EQ(attr.bytes[3], 1) << "stored selected";
  EXPECT_EQ(lines[0]->IsSelected(), 1);
  // Executing a y= line moves the focus to the next line; in a parametric line it goes to the
  // second field first.
  EXPECT_EQ(FocusedObject(), lines[1]->MainField());
  EXPECT_STREQ(lines[0]->Label(), "y1=");
}

TEST_F(GraphFuncLineTest, ExecutingAnEmptyFieldStoresAndDeletesNothing) {
  Build({3123, 3123});
  // Slot 1 is filled under its x name while the line shows y1. Executing the empty y field must
  // not be taken for emptying it, which would delete the slot.
  ASSERT_EQ(FuncVarStoreText("system", "x1", "y+1", 0, nullptr), 0);
  Script("key\t13\nbox\tnone\n");
  EXPECT_TRUE(Exists("x1")) << "the slot's other name stays";
  EXPECT_FALSE(Exists("y1"));
  EXPECT_EQ(FocusedObject(), lines[1]->MainField()) << "the focus still moves on";
}

TEST_F(GraphFuncLineTest, EmptyingAYLineDeletesTheWholeSlotAndDeselects) {
  Build({3123});
  Script("type\tx+1\nkey\t13\n");
  ASSERT_TRUE(Exists("y1"));
  ASSERT_EQ(FuncVarStoreText("system", "yt1", "t", 0, nullptr), 0);
  // No key 13 follows: deleting the last character is enough to remove the slot's variables,
  // including the yt1 stored by hand above.
  Clear(lines[0]->MainField());
  EXPECT_FALSE(Exists("y1"));
  EXPECT_FALSE(Exists("yt1"));
  EXPECT_EQ(lines[0]->IsSelected(), 0);
  // The label's last character shows the selection: "y1=" when selected, "y1:" when not.
  EXPECT_STREQ(lines[0]->Label(), "y1:");
}

TEST_F(GraphFuncLineTest, EmptyingAParametricMainFieldKeepsYt) {
  Build({3124});
  Script("type\tt\nkey\t13\n");
  ASSERT_TRUE(Exists("xt1"));
  EXPECT_EQ(FocusedObject(), lines[0]->SecondField()) << "from xt to yt of the same line";
  Script("type\tt^2\nkey\t13\n");
  ASSERT_TRUE(Exists("yt1"));
  EXPECT_EQ(TypeOf(AttrOf("yt1")), 3124);
  Clear(lines[0]->MainField());
  EXPECT_FALSE(Exists("xt1"));
  EXPECT_TRUE(Exists("yt1"));
  EXPECT_EQ(lines[0]->IsSelected(), 1) << "the second field still holds a function";
}

TEST_F(GraphFuncLineTest, TappingTheLabelOfAPolarOrParametricLineOpensNoDialog) {
  // The slots are numbered from 1 in this order, so the names are r1, xt2 and y3.
  Build({3125, 3124, 3123}, 1);
  for (GraphFuncLine* line : lines) {
    Focus(line->MainField());
    Script("type\tt\nkey\t13\n");
  }
  ASSERT_TRUE(Exists("r1"));
  ASSERT_TRUE(Exists("xt2"));
  for (int i = 0; i < 2; ++i) {
    const UiRect r = lines[static_cast<size_t>(i)]->LabelRect();
    TapAt(r.left + 1, (r.top + r.bottom) / 2);
  }
  EXPECT_EQ(DialogCount::runs, 0);
  // The third tap, on the y= line, is the counter-check: without it a label that never reacts
  // would pass the test too.
  const UiRect r = lines[2]->LabelRect();
  TapAt(r.left + 1, (lines[2]->MainField()->realRect.top + lines[2]->MainField()->realRect.bottom) / 2);
  EXPECT_EQ(DialogCount::runs, 1) << "a y= line's label opens the type dialog";
}

TEST_F(GraphFuncLineTest, ASyntaxErrorShowsItsBoxAndLeavesTheLineUnselected) {
  Build({3123, 3123});
  Script("type\t*x\nkey\t13\nbox\tERROR!|Invalid Syntax\n");
  EXPECT_FALSE(Exists("y1"));
  EXPECT_EQ(lines[0]->IsSelected(), 0);
  EXPECT_EQ(FocusedObject(), lines[0]->MainField()) << "the focus stays in the failing field";
}

TEST_F(GraphFuncLineTest, StyleAndSelectionGoIntoTheAttributeWordOfBothParametricRecords) {
  Build({3124});
  // The first execute stores xt1 and moves to the second field, the next one stores yt1, so both
  // records exist before the style and selection change.
  Script("type\tt\nkey\t13\ntype\t2t\nkey\t13\n");
  lines[0]->SetLineStyle(4);
  lines[0]->SetSelected(0);
  for (const char* name : {"xt1", "yt1"}) {
    const GraphFuncAttr attr = AttrOf(name);
    EXPECT_EQ(attr.bytes[2], 4) << name;
    EXPECT_EQ(attr.bytes[3], 0) << name;
  }
  lines[0]->SetType(3127);
  // Finding the record under xt1 again also proves that the new type did not rename it.
  EXPECT_EQ(TypeOf(AttrOf("xt1")), 3127) << "the word changes, the name stays";
}

TEST(FuncVarParamTextTest, NamesGiveTheirParameters) {
  const struct {
    const char* name;
    const char* params;
  } kCases[] = {{"y1", "x"}, {"x7", "y"}, {"xt3", "t"}, {"yt100", "t"}, {"r2", "\xED\x6E"}, {"z5", "x,y"},
                {"z101", ""}, {"Xst1", "s,t"}, {"Zst100", "s,t"}, {"Yst0", ""}, {"abc", ""}, {"", ""}};
  // The cases mark the slot range: 100 is accepted, while 0 and 101 give an empty text, just like
  // an unknown or empty name.
  for (const auto& c : kCases) EXPECT_STREQ(FuncVarParamText(c.name), c.params) << c.name;
}

}}  // namespace
