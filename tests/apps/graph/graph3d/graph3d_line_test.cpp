// The 3D graph editor's function lines on a page of their own: storing on execute and in
// store-all, the one selected line, the type choice, deletions when a field empties, taps,
// the cursor keys and the store's errors.
#include "apps/graph/graph3d/graph3d_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/app_window_fixture.h"
#include "apps/graph/graph3d/graph3d_store.h"
#include "apps/graph/graph_func_line.h"
#include "apps/graph/graph_functions.h"
#include "math2d/edit/math_edit_control.h"
#include "storage/mcs_variable.h"
#include "program/prg_install.h"
#include "storage/numtext_services.h"
#include "ui/mb_string.h"
#include "ui/screen_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Exercises Graph3DFunctionLine objects on a bare page, without the editor window or its sheet
// book. Build() stacks empty lines from slot 1, Type() changes a field and tells its line,
// Execute() sends the field's execute message, and taps go through the screen position of the box.
// The outcome is read from three places that have to agree: the line's own state and labels, the
// stored variables, and the selected byte in a variable's attribute.
bool Exists(const char* name) { return McsFindVariable("system", name, nullptr, nullptr, nullptr, nullptr) == 0; }

// Byte 3 of the attribute holds the selection. A variable without a readable body gives -1, so a
// missing function cannot pass for an unselected one.
int SelectedByte(const char* name) {
  GraphFuncAttr attr{};
  if (!GraphFuncFindBody(name, nullptr, &attr)) return -1;
  return attr.bytes[3];
}

std::string Text(MathEditControl* field) {
  MbString text;
  MathEditControlGetText(field, &text);
  return text.Text();
}

class Graph3DLineTest : public AppWindowTest {
 protected:
  // Beyond the base fixture this installs the two text services and makes a plain window as the
  // page; no frame is made here.
  void SetUp() override {
    AppWindowTest::SetUp();
    McsInstallNumtextServices();
    PrgInstallTextServices();
    page = new UiWindow(UiRect::Of(0, 40, 159, 230), 0);
    UiGetObjectManager()->Add(page, false);
  }
  // Lines of the given types stacked from the page's top, slots from 1.
  void Build(const std::vector<int>& types) {
    int top = page->clientRect.top;
    for (size_t i = 0; i < types.size(); ++i) {
      // The slot is the index plus 1, and the three null texts make the line start empty.
      Add(new Graph3DFunctionLine(UiRect::Of(0, top, 150, top + 13), nullptr, nullptr, nullptr,
                                  static_cast<int>(i) + 1, types[i]));
      // A parametric line is taller than the rectangle passed in, so the next top comes from the
      // bottom the line really has; otherwise the lines would overlap.
      top = lines.back()->realRect.bottom + 1;
    }
    // The first line is used without a check, so types must hold at least one entry.
    UiGetObjectManager()->SetFocus(lines[0]->MainField());
    Process();
  }
  void Add(Graph3DFunctionLine* line) {
    page->Add(line, false);
    lines.push_back(line);
  }
  // What the field tells its line when the user changes its text.
  void Type(Graph3DFunctionLine* line, int index, const char* text) {
    MathEditControl* field = line->Field(index);
    // Only a real text has to be accepted by SetText(); its result for the empty text is left
    // open.
    if (*text)
      ASSERT_TRUE(field->SetText(MbString(text), true));
    else
      field->SetText(MbString(""), true);
    Process();
    // Message 3849 with the field as its source is how the line learns which of its fields has
    // changed.
    Send(line, 3849, field);
  }
  void Execute(Graph3DFunctionLine* line, int index) {
    // The message number is 128 + id * 16 + 8, where the id is kMainId plus the field's index, so
    // field 2 sends a number 32 higher than field 0.
    Send(line, static_cast<uint16_t>(128 + (Graph3DFunctionLine::kMainId + index) * 16 + 8), line->Field(index));
  }
  // The line handles the message inside Message(); whatever it posts in turn is carried out by
  // Process() before the test looks.
  void Send(Graph3DFunctionLine* line, uint16_t type, UiObject* source, uint16_t data = 0) {
    UiMessage m;
    m.type = type;
    m.source = source;
    m.target = line;
    m.data = data;
    line->Message(m);
    Process();
  }
  static UiObject* Focused() { return UiGetObjectManager()->GetInputTarget(); }

  UiWindow* page = nullptr;
  std::vector<Graph3DFunctionLine*> lines;
};

TEST_F(Graph3DLineTest, ExecutingSelectsTheLineAloneAndMovesOn) {
  Build({kGraph3DTypeZ, kGraph3DTypeZ, kGraph3DTypeZ});
  EXPECT_STREQ(lines[0]->Label(0), "z1:");
  Type(lines[0], 0, "x*y");
  Execute(lines[0], 0);
  ASSERT_TRUE(Exists("z1"));
  EXPECT_EQ(SelectedByte("z1"), 1);
  // The colon of the empty line has turned into '=' now that the function is there.
  EXPECT_STREQ(lines[0]->Label(0), "z1=");
  EXPECT_EQ(Focused(), lines[1]->MainField());

  Type(lines[1], 0, "x+y");
  Execute(lines[1], 0);
  EXPECT_EQ(lines[1]->IsSelected(), 1);
  EXPECT_EQ(lines[0]->IsSelected(), 0) << "one selected line per page";
  EXPECT_EQ(SelectedByte("z1"), 0);
  EXPECT_EQ(SelectedByte("z2"), 1);
  uint16_t type = 0;
  GraphFuncAttr attr{};
  ASSERT_TRUE(GraphFuncFindBody("z2", nullptr, &attr));
  // The first two attribute bytes are the type as one 16-bit number, copied out so that alignment
  // does not matter.
  std::memcpy(&type, attr.bytes, 2);
  EXPECT_EQ(type, kGraph3DTypeZ);
  EXPECT_EQ(attr.bytes[2], 0);

  Execute(lines[2], 0);  // an empty field stores nothing
  EXPECT_FALSE(Exists("z3"));
  EXPECT_EQ(lines[1]->IsSelected(), 1);
}

TEST_F(Graph3DLineTest, TapsOnTheBoxOnlySwitchOn) {
  Build({kGraph3DTypeZ, kGraph3DTypeZ});
  Type(lines[0], 0, "x");
  Type(lines[1], 0, "y");
  // Store(0) writes the functions without selecting them, so both boxes start off and the first
  // tap has something to switch.
  ASSERT_EQ(lines[0]->Store(0), 0);
  ASSERT_EQ(lines[1]->Store(0), 0);
  const UiRect box0 = lines[0]->BoxRect(), box1 = lines[1]->BoxRect();
  Tap(box0.left + 3, (box0.top + box0.bottom) / 2);
  EXPECT_EQ(lines[0]->IsSelected(), 1);
  Tap(box0.left + 3, (box0.top + box0.bottom) / 2);
  EXPECT_EQ(lines[0]->IsSelected(), 1) << "a tap never switches off";
  Tap(box1.left + 3, (box1.top + box1.bottom) / 2);
  EXPECT_EQ(lines[1]->IsSelected(), 1);
  EXPECT_EQ(lines[0]->IsSelected(), 0);
  EXPECT_EQ(SelectedByte("z1"), 0);
  EXPECT_EQ(SelectedByte("z2"), 1);
  // A tap right of the box does nothing.
  Tap(box0.right + 20, (box0.top + box0.bottom) / 2);
  EXPECT_EQ(lines[0]->IsSelected(), 0);
}

TEST_F(Graph3DLineTest, TheTypeChoiceChangesOnlyEmptyLines) {
  Build({kGraph3DTypeZ, kGraph3DTypeZ});
  Type(lines[0], 0, "x-y");
  // The height of a z line, kept as the measure for the parametric form and for the return to z at
  // the end.
  const int height = lines[1]->realRect.bottom - lines[1]->realRect.top;
  for (Graph3DFunctionLine* line : lines) line->SetType(kGraph3DTypeParametric);
  EXPECT_EQ(lines[0]->Type(), kGraph3DTypeZ);
  EXPECT_EQ(lines[1]->Type(), kGraph3DTypeParametric);
  EXPECT_STREQ(lines[1]->Label(0), "Xst2:");
  EXPECT_STREQ(lines[1]->Label(1), "Yst2:");
  EXPECT_STREQ(lines[1]->Label(2), "Zst2:");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[1]->Field(i)->parent, lines[1]) << i;
  EXPECT_GT(lines[1]->realRect.bottom - lines[1]->realRect.top, 3 * height) << "three fields and the separators";
  EXPECT_GT(lines[1]->Field(2)->realRect.top, lines[1]->Field(1)->realRect.bottom);
  // Back to z: the fields leave the line, which still owns them.
  lines[1]->SetType(kGraph3DTypeZ);
  EXPECT_EQ(lines[1]->Field(1)->parent, nullptr);
  EXPECT_EQ(lines[1]->realRect.bottom - lines[1]->realRect.top, height);
}

TEST_F(Graph3DLineTest, AParametricLineStoresFromTheLastFieldAndMovesDown) {
  Build({kGraph3DTypeParametric, kGraph3DTypeZ});
  Type(lines[0], 0, "s");
  // Executing the first field stores Xst1 and goes to the next field of the same line, not to the
  // next line.
  Execute(lines[0], 0);
  EXPECT_TRUE(Exists("Xst1"));
  EXPECT_EQ(SelectedByte("Xst1"), 1);
  EXPECT_EQ(Focused(), lines[0]->Field(1));
  Type(lines[0], 1, "t");
  Type(lines[0], 2, "s*t");
  // Field 2 has not been executed, yet its label already ends in '='.
  EXPECT_STREQ(lines[0]->Label(2), "Zst1=");
  ASSERT_EQ(lines[0]->Store(1), 0);
  // The slot is read back through the store, which gives a body only for a variable that exists.
  const char* bodies[3] = {};
  GraphFuncAttr attr{};
  ASSERT_EQ(Graph3DReadFunction(1, &bodies[0], &bodies[1], &bodies[2], &attr), 1);
  for (const char* body : bodies) EXPECT_NE(body, nullptr);
  EXPECT_EQ(attr.bytes[3], 1) << "the main variable, stored last, carries the selection";
  // The cursor keys walk the fields and the lines.
  Send(lines[0], kUiMsgCommand, lines[0]->Field(1), 607);
  EXPECT_EQ(Focused(), lines[0]->Field(2));
  Send(lines[0], kUiMsgCommand, lines[0]->Field(2), 607);
  EXPECT_EQ(Focused(), lines[1]->MainField());
  Send(lines[1], kUiMsgCommand, lines[1]->MainField(), 606);
  EXPECT_EQ(Focused(), lines[0]->Field(2)) << "cursor up reaches the last field of a parametric line";
  UiGetObjectManager()->SetFocus(lines[0]->Field(0));
  Send(lines[0], kUiMsgCommand, lines[0]->Field(0), 606);
  EXPECT_EQ(Focused(), lines[0]->Field(0)) << "nothing above the first line";
}

TEST_F(Graph3DLineTest, EmptyingAFieldDeletesTheWholeSlot) {
  Build({kGraph3DTypeZ, kGraph3DTypeParametric});
  Type(lines[0], 0, "x+1");
  Execute(lines[0], 0);
  // These two are planted under the z line's number. The line does not show them, so their removal
  // proves that the deletion goes by slot and not by the field's own variable.
  for (const char* name : {"Xst1", "Yst1"}) ASSERT_EQ(FuncVarStoreText("system", name, "s", 0, nullptr), 0);
  Type(lines[0], 0, "");
  for (const char* name : {"z1", "Xst1", "Yst1"}) EXPECT_FALSE(Exists(name)) << name;
  EXPECT_EQ(lines[0]->IsSelected(), 0);
  EXPECT_STREQ(lines[0]->Label(0), "z1:");

  for (int i = 0; i < 3; ++i) Type(lines[1], i, "s+t");
  ASSERT_EQ(lines[1]->Store(0), 0);
  // Emptying the middle field alone removes the three variables of the slot, while the line stays
  // parametric.
  Type(lines[1], 1, "");
  for (const char* name : {"Xst2", "Yst2", "Zst2"}) EXPECT_FALSE(Exists(name)) << name;
  EXPECT_EQ(Text(lines[1]->Field(0)), "s+t") << "the other fields keep their texts";
  EXPECT_STREQ(lines[1]->Label(1), "Yst2:");
  EXPECT_EQ(lines[1]->Type(), kGraph3DTypeParametric);
}

TEST_F(Graph3DLineTest, AStoredZstAloneShowsEmptyMainFieldAsGiven) {
  // The texts are an empty, a missing and a filled one. The empty string gives label 0 its '=' and
  // the null gives label 1 its ':', so the line tells the two apart.
  auto* line = new Graph3DFunctionLine(UiRect::Of(0, 50, 150, 63), "", nullptr, "s+t", 4, kGraph3DTypeParametric);
  Add(line);
  EXPECT_STREQ(line->Label(0), "Xst4=");
  EXPECT_STREQ(line->Label(1), "Yst4:");
  EXPECT_STREQ(line->Label(2), "Zst4=");
  // With the minus 1 this asks that field 0 starts no further left than field 1.
  EXPECT_GT(line->Field(0)->realRect.left, line->Field(1)->realRect.left - 1);
}

TEST_F(Graph3DLineTest, AFailedStoreReportsOnlyWhenAsked) {
  Build({kGraph3DTypeZ, kGraph3DTypeZ});
  // A valid text is stored and selected first, so that there is a variable and a selection to
  // lose.
  Type(lines[0], 0, "x");
  Execute(lines[0], 0);
  ASSERT_EQ(lines[0]->IsSelected(), 1);
  Type(lines[0], 0, "x+*");
  // The same bad text is stored twice: with 0 the failure shows no box and keeps the selection,
  // with 1 it shows one box and drops it.
  EXPECT_EQ(lines[0]->Store(0), 1);
  EXPECT_TRUE(BoxRecorder::shown.empty()) << "quiet store-all";
  EXPECT_EQ(lines[0]->IsSelected(), 1);
  EXPECT_EQ(lines[0]->Store(1), 1);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(lines[0]->IsSelected(), 0);
  EXPECT_FALSE(Exists("z1")) << "the failing field's variable was deleted first";
  BoxRecorder::shown.clear();
  Execute(lines[0], 0);
  EXPECT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(Focused(), lines[0]->MainField()) << "the focus stays in the failing field";
}

TEST_F(Graph3DLineTest, TheBoxShowsTheSelectionAndSeparatorsRuleTheParametricFields) {
  Build({kGraph3DTypeZ, kGraph3DTypeParametric});
  Type(lines[0], 0, "x");
  Execute(lines[0], 0);
  UiScreen* screen = UiGetScreen();
  ASSERT_NE(screen, nullptr);
  // Draws both lines afresh and takes seven pixels of the row through the middle of the given
  // line, from left + 2 to left + 8.
  auto boxRow = [&](Graph3DFunctionLine* line) {
    lines[0]->Draw();
    lines[1]->Draw();
    const int mid = (line->realRect.top + line->realRect.bottom) / 2;
    return Picture(*screen, UiRect::Of(line->realRect.left + 2, mid, line->realRect.left + 8, mid));
  };
  // The outer two pixels are the sides of the box and the inner three the mark of the selected
  // line.
  EXPECT_EQ(boxRow(lines[0]), "X.XXX.X\n");
  EXPECT_EQ(boxRow(lines[1]), "X.....X\n");
  for (int i = 0; i < 2; ++i) {
    const UiRect& f = lines[1]->Field(i)->realRect;
    // The separator lies one row below the field and has to span its width with both ends, thus
    // right - left + 1 pixels.
    const std::string rule = Picture(*screen, UiRect::Of(f.left, f.bottom + 1, f.right, f.bottom + 1));
    EXPECT_EQ(rule, std::string(static_cast<size_t>(f.right - f.left + 1), 'X') + "\n") << i;
  }
}

}}  // namespace
