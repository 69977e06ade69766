// The graph editor through the applications' test driver: sheets and their tabs, Clear All,
// the hand-over to other windows, the statistics drawing variant and the built-in
// function's text handed to the graph window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/graph/editor_sheet.h"
#include "apps/graph/function_dialogs.h"
#include "apps/graph/graph_editor.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/stat_graph_plot.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/store_data_dialog.h"
#include "apps/graph/value_dialogs.h"
#include "apps/main/window_classes.h"
#include "math2d/edit/math_edit_control.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"

namespace { inline namespace TLX_UNITY_ID {

// Drives the graph editor by scripts and by messages sent straight to its objects, then checks
// sheets, line types, stored bytes and who owns the buffers handed to the graph window.
// EditorDialogs::Run takes the place of the dialog runner: it fills in the fields, sends the
// dialog its OK message and counts the call in runs. SetUp installs it and clears runs but not
// name, so a test that depends on the typed name must set it before the command that opens the
// dialog. TearDown puts back the previous runner and the graph window's maker.
struct EditorDialogs {
  static inline int runs = 0;
  static inline std::string name;  // typed into a store dialog before its OK
  static inline std::string builtIn;  // the result text a built-in dialog produced
  static int Run(UiObject* dialog) {
    ++runs;
    if (auto* function = dynamic_cast<BuiltInFunctionDialog*>(dialog)) {
      function->Field(0)->SetText("2");
      function->Field(1)->SetText("3");
      UiMessage ok;
      // An OK press is encoded in the message type as 128 + id * 16 + 8, the same sum as the id *
      // 16 + 136 in Post3155. The cast to 16 bits keeps the id whole up to 4087, since 4087 * 16 +
      // 136 = 65528.
      ok.type = static_cast<uint16_t>(128 + BuiltInFunctionDialog::kOkId * 16 + 8);
      ok.data = BuiltInFunctionDialog::kOkId;
      ok.target = function;
      // The message is delivered by a direct call, not through the queue, so the dialog has
      // handled OK by the time Run returns 1002.
      function->Message(ok);
      return 1002;
    }
    if (auto* value = dynamic_cast<ValueDialog*>(dialog)) {
      value->Field(0)->SetText(name.c_str());
      UiMessage ok;
      ok.type = static_cast<uint16_t>(128 + ValueDialog::kOkId * 16 + 8);
      ok.data = ValueDialog::kOkId;
      ok.target = value;
      value->Message(ok);
      return 1002;
    }
    auto* store = dynamic_cast<StoreDataDialog*>(dialog);
    // A dialog of another kind is counted in runs too, but gets no OK and is reported as 1003.
    if (!store) return 1003;
    // A store dialog may have no name field; it then just gets its OK.
    if (store->NameField()) store->NameField()->SetText(name.c_str());
    UiMessage ok;
    ok.type = static_cast<uint16_t>(128 + StoreDataDialog::kOkId * 16 + 8);
    ok.data = StoreDataDialog::kOkId;
    ok.target = store;
    store->Message(ok);
    return 1002;
  }
};

// Returns a copy, so bytes read before a Clear All can still be compared after it. A missing
// variable and one without data both give an empty vector, which is why callers first check that
// their snapshot is not empty.
std::vector<uint8_t> Bytes(const char* name) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable("system", name, nullptr, nullptr, &data, &size) != 0 || !data) return {};
  return std::vector<uint8_t>(data, data + size);
}

class GraphEditorTest : public AppDriverTest {
 protected:
  void SetUp() override {
    AppDriverTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function; without this check the
    // set-up would go on with a driver that did not start.
    if (HasFatalFailure()) return;
    EditorDialogs::runs = 0;
    previous = EditorSetDialogRunner(EditorDialogs::Run);
  }
  void TearDown() override {
    EditorSetDialogRunner(previous);
    // One test registers a null maker for this window. Restoring it here, not just in that test,
    // keeps later tests working even when an assertion ends the test early.
    AppRegisterWindowClass(GraphWindow::kNumber, GraphWindowMaker);
    AppDriverTest::TearDown();
  }
  // Both the ordinary editor (208) and the statistics variant (3204) are looked up under 208 after
  // opening. The result is null when there is no frame or no such window.
  GraphEditorWindow* Open(int number = 208) {
    Script("open\t" + std::to_string(number) + "\n");
    return driver.Frame() ? dynamic_cast<GraphEditorWindow*>(driver.Frame()->FindWindowByNumber(208)) : nullptr;
  }
  // The pointers belong to the sheet shown at the time of the call, so tests ask again after a
  // sheet switch or a recall. The static_cast relies on the editor's sheets holding nothing but
  // GraphFuncLine objects.
  static std::vector<GraphFuncLine*> Lines(GraphEditorWindow* w) {
    EditorSheetLine* lines[32];
    const int n = EditorSheetLines(w->FindSheetBook()->Client(), lines, 32);
    std::vector<GraphFuncLine*> out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<GraphFuncLine*>(lines[i]));
    return out;
  }
  void Pen(uint16_t type, int x, int y) {
    UiMessage m;
    m.type = type;
    m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    UiGetObjectManager()->Dispatch(m);
    // Drains the queue before returning, so that commands posted by the pen event have run when
    // the test looks at the result.
    AppDriver::DrainQueue();
  }
  // The centre of sheet's tab.
  static UiPoint Tab(GraphSheetBook* book, int sheet) {
    return UiPoint{static_cast<int16_t>(book->realRect.left + book->TabWidth() * sheet + book->TabWidth() / 2),
                   static_cast<int16_t>(book->realRect.top + 3)};
  }
  // Puts the text into the main field without executing it. Tests that need the function stored
  // send key 13 afterwards; others leave it pending to see what a later command does with it.
  void Type(GraphFuncLine* line, const std::string& text) {
    UiGetObjectManager()->SetFocus(line->MainField());
    Script("type\t" + text + "\n");
  }
  // The rename command as the book posts it to itself.
  void Post3155(GraphEditorWindow* w) {
    UiMessage m;
    // For 3155 this gives 3155 * 16 + 136 = 50616, which still fits the 16-bit type.
    m.type = static_cast<uint16_t>(3155 * 16 + 136);
    m.SetCommand(3155);
    m.target = w->FindSheetBook();
    w->FindSheetBook()->Message(m);
    Script("");
  }
  EditorDialogRunner previous = nullptr;
};

TEST_F(GraphEditorTest, TheEditorShowsTwentyLinesOfTheCurrentSheet) {
  // The low half of the attribute word is the line type and the byte above it the style, here 1.
  // Slot 22 is the second line of sheet 1, hence lines[1] below.
  ASSERT_EQ(FuncVarStoreText("system", "r22", "2", 0x00010000u | kGraphTypePolar, nullptr), 0);
  // Has to be set before Open, since the editor takes its first sheet from this setting.
  Graph2DSetItem0(1);
  GraphEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  GraphSheetBook* book = w->FindSheetBook();
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->Sheet(), 1);
  const std::vector<GraphFuncLine*> lines = Lines(w);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0]->Slot(), 21);
  EXPECT_EQ(lines[1]->Type(), kGraphTypePolar);
  EXPECT_STREQ(lines[1]->Label(), "r22=");
  EXPECT_EQ(lines[1]->Style(), 1);
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i]->realRect.top, lines[i - 1]->realRect.bottom + 1);
}

TEST_F(GraphEditorTest, PressingTheCurrentTabAndReleasingOnItRenames) {
  GraphEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  GraphSheetBook* book = w->FindSheetBook();
  const UiPoint current = Tab(book, 0);
  EXPECT_EQ(book->TabAt(current), 0);
  Pen(kUiMsgPenDown, current.x, current.y);
  // The press only arms the rename; the dialog comes with the release, and only when that falls on
  // the same tab.
  EXPECT_TRUE(book->RenameArmed());
  Pen(kUiMsgPenUp, current.x, current.y);
  EXPECT_EQ(EditorDialogs::runs, 1) << "the rename dialog";
  // Released elsewhere: nothing.
  Pen(kUiMsgPenDown, current.x, current.y);
  ASSERT_GE(book->VisibleTabs(), 2);
  const UiPoint other = Tab(book, 1);
  // The pen went down on the current tab, so lifting it over another neither renames nor switches:
  // the sheet changes on a press.
  Pen(kUiMsgPenUp, other.x, other.y);
  EXPECT_EQ(EditorDialogs::runs, 1);
  EXPECT_EQ(book->Sheet(), 0);
  // A press on another tab changes the sheet.
  Pen(kUiMsgPenDown, other.x, other.y);
  Pen(kUiMsgPenUp, other.x, other.y);
  EXPECT_EQ(w->FindSheetBook()->Sheet(), 1);
  EXPECT_EQ(Graph2DGetItem0(), 1);
  EXPECT_EQ(Lines(w)[0]->Slot(), 21);
  EXPECT_EQ(EditorDialogs::runs, 1);
}

TEST_F(GraphEditorTest, RenamingGivesTheSheetItsNameOrItsDefault) {
  GraphEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  EditorDialogs::name = "abc";
  Post3155(w);
  EXPECT_EQ(GraphSheetBook::SheetName(0), "abc");
  // An empty name is not stored as such but brings back the default name.
  EditorDialogs::name = "";
  Post3155(w);
  EXPECT_EQ(GraphSheetBook::SheetName(0), GraphSheetBook::DefaultSheetName(0));
  // A name other than the default is needed first; otherwise command 3154 could do nothing and the
  // check would still pass.
  EditorDialogs::name = "xyz";
  Post3155(w);
  Script("cmd\t3154\n");
  EXPECT_EQ(GraphSheetBook::SheetName(0), GraphSheetBook::DefaultSheetName(0)) << "Default Name";
}

TEST_F(GraphEditorTest, AFailingLineKeepsItsSheetAndTheUserInTheEditor) {
  GraphEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  // The text is typed but not executed, so its syntax error first shows when the sheet switch or
  // the draw command tries to store the line.
  Type(Lines(w)[2], "*x");
  GraphSheetBook* book = w->FindSheetBook();
  const UiPoint other = Tab(book, 1);
  Pen(kUiMsgPenDown, other.x, other.y);
  Script("box\tERROR!|Invalid Syntax\n");
  EXPECT_EQ(book->Sheet(), 0) << "no page switch";
  Script("cmd\t3097\nbox\tERROR!|Invalid Syntax\n");
  EXPECT_EQ(driver.Frame()->FindWindowByNumber(GraphWindow::kNumber), nullptr);
  EXPECT_EQ(UiGetObjectManager()->GetInputTarget(), Lines(w)[2]->MainField());
}

TEST_F(GraphEditorTest, ClearAllLeavesTheFirstSheetWithYLines) {
  ASSERT_EQ(FuncVarStoreText("system", "x45", "y", kGraphTypeX, nullptr), 0);
  // Slot 45 lies on sheet 2, since (45 - 1) / 20 = 2. The editor thus opens away from sheet 0, and
  // the return to it is really tested.
  Graph2DSetItem0(2);
  StupSetFlag(31, 2);  // r=
  GraphEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  // This line is slot 42, which is empty, so its type comes from flag 31 and not from a stored
  // function.
  EXPECT_EQ(Lines(w)[1]->Type(), kGraphTypePolar);
  Script("answer\t1002\ncmd\t1914\n");
  EXPECT_EQ(w->FindSheetBook()->Sheet(), 0);
  EXPECT_EQ(Graph2DGetItem0(), 0);
  EXPECT_EQ(StupGetFlag(31), 0);
  EXPECT_NE(McsFindVariable("system", "x45", nullptr, nullptr, nullptr, nullptr), 0);
  for (GraphFuncLine* line : Lines(w)) EXPECT_EQ(line->Type(), kGraphTypeY) << line->Slot();
  EXPECT_EQ(GraphSheetBook::SheetName(2), GraphSheetBook::DefaultSheetName(2));
}

TEST_F(GraphEditorTest, ChoosingATypeRetypesTheEmptyLinesOnly) {
  GraphEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Type(Lines(w)[0], "x");
  // Executing stores the line. It then counts as filled and keeps its y= type when 3124 retypes
  // the others.
  Script("key\t13\n");
  Script("cmd\t3124\n");
  EXPECT_EQ(StupGetFlag(31), 1);
  const std::vector<GraphFuncLine*> lines = Lines(w);
  EXPECT_EQ(lines[0]->Type(), kGraphTypeY);
  EXPECT_EQ(lines[1]->Type(), kGraphTypeParametric);
  EXPECT_EQ(lines[1]->SecondField()->parent, lines[1]);
  // Back to y= with the focus in an empty parametric line's second field.
  UiGetObjectManager()->SetFocus(lines[1]->SecondField());
  Script("cmd\t3123\n");
  EXPECT_EQ(lines[1]->Type(), kGraphTypeY);
  // The second field had the focus and belongs to the parametric form, so retyping must move the
  // input to the main field of the same line.
  EXPECT_EQ(UiGetObjectManager()->GetInputTarget(), lines[1]->MainField());
}

TEST_F(GraphEditorTest, TheStatisticsVariantDrawsTheOrdinaryGraphWithNothingToPrepare) {
  GraphEditorWindow* w = Open(3204);
  ASSERT_NE(dynamic_cast<GraphEditorWindowAlt*>(w), nullptr);
  Type(Lines(w)[0], "*x");
  Script("cmd\t3091\nbox\tERROR!|Invalid Syntax\n");
  EXPECT_EQ(driver.Frame()->FindWindowByNumber(GraphWindow::kNumber), nullptr) << "a line that does not store";
  UiGetObjectManager()->SetFocus(Lines(w)[0]->MainField());
  // Key 8 deletes one character at a time and "*x" has two, so four rounds empty the field with
  // some to spare.
  for (int i = 0; i < 4; ++i) Script("key\t600\nkey\t8\n");
  // The graph window opens on 3097 and, with no function checked, says so.
  Script("cmd\t3091\nbox\tERROR!|No Item(s) Checked\n");
  EXPECT_NE(driver.Frame()->FindWindowByNumber(GraphWindow::kNumber), nullptr);
}

// Statistics services that prepare an array of ten undrawn plots.
struct PreparedArrays {
  static inline int made = 0;
  static inline int released = 0;
  static bool Create(StatGraphPlot*** plots, int, int*, int) {
    ++made;
    *plots = new StatGraphPlot*[kStatPlotCount]{};
    return true;
  }
  // A null array is ignored and not counted, so made and released match exactly when each created
  // array was freed once. Only the array itself is deleted; Create leaves its entries null.
  static void Release(StatGraphPlot** plots) {
    if (!plots) return;
    ++released;
    delete[] plots;
  }
};

TEST_F(GraphEditorTest, TheStatisticsVariantHandsItsPreparedGraphsOverOwned) {
  StatGraphServices services;
  services.plotArrayCreate = PreparedArrays::Create;
  services.plotArrayRelease = PreparedArrays::Release;
  // The replaced services are kept, because they are global and must be put back at the end of the
  // test.
  const StatGraphServices before = StatSetGraphServices(services);
  PreparedArrays::made = PreparedArrays::released = 0;
  GraphEditorWindow* w = Open(3204);
  ASSERT_NE(w, nullptr);
  // No statistics graph window can be made: the prepared array goes at once.
  Script("cmd\t3091\n");
  EXPECT_EQ(PreparedArrays::made, 1);
  EXPECT_EQ(PreparedArrays::released, 1);
  EXPECT_EQ(GraphTakePreparedStatPlots(0), nullptr);
  // With one, the array waits for it, owned, until the window takes it and draws it: no
  // second preparation, and nothing left for us to release.
  const AppWindowMaker previousMaker = GraphSetModeWindowMaker(
      3002, [](const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow*) -> AppWindow* {
        return new GraphWindow(rect, frame, mode);
      });
  Script("cmd\t3091\n");
  ASSERT_NE(driver.Frame()->FindWindowByNumber(GraphWindow::kNumber), nullptr);
  EXPECT_EQ(PreparedArrays::made, 2);
  const int released = PreparedArrays::released;
  // Would release an array that was still pending. The unchanged count shows that the window had
  // already taken it.
  GraphFreePreparedStatPlots();
  EXPECT_EQ(PreparedArrays::released, released) << "the window took it";
  EXPECT_EQ(PreparedArrays::made, PreparedArrays::released) << "every array released";
  // An array nobody takes is ours, released once.
  GraphHandOverStatPlots(new StatGraphPlot*[kStatPlotCount]{});
  GraphFreePreparedStatPlots();
  GraphFreePreparedStatPlots();
  EXPECT_EQ(PreparedArrays::released, released + 1);
  GraphSetModeWindowMaker(3002, previousMaker);
  StatSetGraphServices(before);
}

TEST_F(GraphEditorTest, ABuiltInTextNoGraphWindowTakesIsFreed) {
  AppRegisterWindowClass(GraphWindow::kNumber, nullptr);
  GraphHandOverBuiltInText("y=2x+3");
  EXPECT_EQ(GraphPendingBuiltInText(), nullptr) << "no window, no message: freed at once";
  AppRegisterWindowClass(GraphWindow::kNumber, GraphWindowMaker);
  GraphHandOverBuiltInText("y=2x+3");
  ASSERT_NE(GraphPendingBuiltInText(), nullptr);
  EXPECT_STREQ(GraphPendingBuiltInText(), "2x+3");
  // The buffer's address, passed as an integer, identifies the hand-over. Any other value, such as
  // the address plus one, gets null and leaves the buffer pending.
  const intptr_t value = reinterpret_cast<intptr_t>(GraphPendingBuiltInText());
  EXPECT_EQ(GraphTakeBuiltInText(value + 1), nullptr) << "only the pending buffer";
  // Not taken: the next hand-over frees it (ASan reports a leak otherwise).
  GraphHandOverBuiltInText("y=x");
  char* taken = GraphTakeBuiltInText(reinterpret_cast<intptr_t>(GraphPendingBuiltInText()));
  ASSERT_NE(taken, nullptr);
  EXPECT_STREQ(taken, "x");
  EXPECT_EQ(GraphPendingBuiltInText(), nullptr);
  // Taking the text passes ownership to the caller, who frees it with delete[].
  delete[] taken;
}

TEST_F(GraphEditorTest, AGraphMemoryRestoresTheSheetByteForByte) {
  GraphEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  const char* kTexts[] = {"x", "x^2", "2x+1"};
  for (int i = 0; i < 3; ++i) {
    Type(Lines(w)[static_cast<size_t>(i)], kTexts[i]);
    Script("key\t13\nbox\tnone\n");
  }
  // The style is set after storing but before the snapshot, so the saved bytes of y2 include it
  // and the recall has to bring it back.
  Lines(w)[1]->SetLineStyle(3);
  const std::vector<uint8_t> before[] = {Bytes("y1"), Bytes("y2"), Bytes("y3")};
  for (const auto& b : before) ASSERT_FALSE(b.empty());
  EditorDialogs::name = "gm1";
  Script("cmd\t3142\nbox\tnone\n");
  ASSERT_EQ(McsFindVariable("main", "gm1", nullptr, nullptr, nullptr, nullptr), 0);
  Script("answer\t1002\ncmd\t1914\nbox\tClear All|Are you sure?\n");
  // Shows that Clear All removed the function, so the bytes found later can only come from the
  // recall.
  ASSERT_TRUE(Bytes("y1").empty());
  Script("cmd\t3141\nbox\tnone\n");
  EXPECT_EQ(Bytes("y1"), before[0]);
  EXPECT_EQ(Bytes("y2"), before[1]);
  EXPECT_EQ(Bytes("y3"), before[2]);
  w = dynamic_cast<GraphEditorWindow*>(driver.Frame()->FindWindowByNumber(208));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Lines(w)[1]->Style(), 3) << "the book was built again from the recalled slots";
  // Storing under the name of an existing graph memory is refused by the dialog.
  const int runs = EditorDialogs::runs;
  Script("cmd\t3142\nbox\tERROR!|Locked or Protected\n");
  // One more run means that the dialog was opened once and its OK refused, not that it was opened
  // again after the error.
  EXPECT_EQ(EditorDialogs::runs, runs + 1);
}

TEST_F(GraphEditorTest, BuiltInHandsTheGraphWindowTheTextAfterYEquals) {
  GraphEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Script("cmd\t3143\n");
  EXPECT_EQ(EditorDialogs::runs, 1);
  ASSERT_NE(driver.Frame()->FindWindowByNumber(GraphWindow::kNumber), nullptr);
  // The graph window took the buffer: nothing is left waiting for it.
  EXPECT_EQ(GraphPendingBuiltInText(), nullptr);
  MbString result;
  {
    BuiltInFunctionDialog dialog(0, &result);
    EditorDialogs::Run(&dialog);
  }
  // Makes sure that something follows "y=" and that the two-byte prefix read below lies within the
  // text.
  ASSERT_GT(result.ByteLength(), 2);
  EXPECT_EQ(std::string(result.Text(), 2), "y=");
}

TEST(GraphEditorMenusTest, TheSymbolicBlockDropsTheTrigonometricTemplates) {
  auto commands = [](const EditorMenuRecord* records) {
    std::vector<int> found;
    // The range 3143 to 3153 holds 11 commands. The symbolic menu lacks 3146, 3147 and 3148, which
    // leaves the 8 listed below.
    for (int c = 3143; c <= 3153; ++c)
      if (EditorMenuFind(records, c)) found.push_back(c);
    return found;
  };
  EXPECT_EQ(commands(GraphEditorMenus(false)).size(), 11u);
  EXPECT_EQ(commands(GraphEditorMenus(true)),
            (std::vector<int>{3143, 3144, 3145, 3149, 3150, 3151, 3152, 3153}));
  EXPECT_STREQ(EditorMenuFind(GraphEditorMenus(false), 3143)->text, BuiltInFunctionDialog::Template(0));
}

TEST(MbStringCharPtrTest, CountsTwoByteCharactersAsOne) {
  // Five bytes but four characters: y, =, the pair EE 92 and x. Index 2 is therefore byte 2 and
  // index 3 is byte 4; an index at or beyond the end gives the empty string.
  const MbString text("y=\xEE\x92x");
  EXPECT_STREQ(MbStringCharPtr(text, 2), "\xEE\x92x");
  EXPECT_STREQ(MbStringCharPtr(text, 3), "x");
  EXPECT_STREQ(MbStringCharPtr(text, 4), "");
  EXPECT_STREQ(MbStringCharPtr(text, 40), "");
  EXPECT_STREQ(MbStringCharPtr(MbString(""), 0), "");
}

}}  // namespace
