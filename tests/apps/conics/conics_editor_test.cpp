// The conics editor with the real engine, store and math edit control: "ConicsEq" written,
// compared and deleted, the form dialog's templates and the fit into a form, a full memory,
// a damaged variable, and the draw command opening the conics graph beside the editor.
#include <functional>
#include <string>
#include <vector>

#include "apps/conics/conics_editor.h"
#include "apps/conics/conics_graph_window.h"
#include "apps/graph/app_open_window.h"
#include "apps/conics/conics_install.h"
#include "apps/graph/graph_window_fixture.h"
#include "cas/applayer/text_math.h"
#include "math2d/edit/math_edit_control.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "ui/ui_controls.h"
#include "ui/idle_steps.h"

namespace { inline namespace TLX_UNITY_ID {

// Drives the conics editor window and, after a command or direct call, checks what can have
// changed: the text its control shows, the bytes stored under this name in "system", the recorded
// boxes and the open windows. OpenEditor has to come first, because Type, Shown and Command work
// on the pointer it sets. A command that opens the modal form dialog needs AnswerForm before it,
// since the modal run keeps control until a step from the idle pump ends it. Expected texts mostly
// go through Canonical, because the control rewrites what was typed.
constexpr char kConicsEq[] = "\xE4\x5C";

class ConicsEditorTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    // The fixture's reset of the graph applications took the conics graph's mode away.
    AppConicsInstall();
    // The steps and their index are globals that outlive a test, so leftovers from an earlier one
    // are dropped here.
    idle_steps::steps.clear();
    idle_steps::next = 0;
  }
  void TearDown() override {
    // Unhooked before the base class resets the window system, so that no later test runs with
    // this pump.
    UiSetIdlePumpHook(nullptr);
    GraphWindowTest::TearDown();
  }
  ConicsEditorWindow* OpenEditor() {
    // The cast gives null when no window opened or one of another class did, so tests assert on
    // the result.
    editor = dynamic_cast<ConicsEditorWindow*>(AppOpenWindow(ConicsEditorWindow::kNumber, 0, 1));
    Process();
    return editor;
  }
  void Type(const char* text) { editor->Edit()->SetText(MbString(text), true); }
  // What the control writes for text once the engine has shown it in two dimensions.
  static std::string Canonical(const char* text) {
    MathEditControl control(UiRect::Of(0, 0, 100, 20), true, 1, false, 0, 15360, 15360);
    // A control of its own, so that working out an expected text leaves the editor's text alone.
    control.SetExpression(CasEvaluateToMathNode(MbString(text), true, false, true, nullptr, nullptr), true);
    MbString out;
    MathEditControlGetText(&control, &out);
    return out.Text() ? out.Text() : "";
  }
  std::string Shown() const {
    MbString text;
    MathEditControlGetText(editor->Edit(), &text);
    return text.Text() ? text.Text() : "";
  }
  static std::string Stored(uint8_t* type = nullptr) {
    uint8_t t = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable("system", kConicsEq, &t, nullptr, &data, &size) != kMcsOk || !data) return "<absent>";
    if (type) *type = t;
    // Built with the stored size, so the padding zeros stay in the string and the tests can check
    // them.
    return std::string(reinterpret_cast<const char*>(data), size);
  }
  void Command(uint16_t command) {
    UiMessage m;
    m.type = AppCommandSignal(command);
    m.data = command;
    m.target = editor;
    editor->Message(m);
    Process();
  }
  // The form dialog answered with choice (-1: Cancel).
  void AnswerForm(int choice) {
    // The step runs later, inside the modal run and after this method has returned, so choice is
    // captured by value. It pushes its command into the queue, where the modal run picks it up,
    // instead of calling the dialog itself.
    idle_steps::steps = {[choice] {
      ConicsFormDialog* d = idle_steps::RunningDialog<ConicsFormDialog>();
      ASSERT_NE(d, nullptr);
      if (choice >= 0) d->Button(choice)->SetSelected(true);
      UiMessage m;
      m.type = AppCommandSignal(choice >= 0 ? ConicsFormDialog::kOkId : ConicsFormDialog::kCancelId);
      m.target = d;
      UiGetMessageQueue()->Push(m);
    }};
    idle_steps::next = 0;
    UiSetIdlePumpHook(idle_steps::Pump);
  }
  ConicsEditorWindow* editor = nullptr;
};

TEST_F(ConicsEditorTest, StoringWritesTheTextPaddedAndLeavingUnchangedWritesNothing) {
  ASSERT_NE(OpenEditor(), nullptr);
  EXPECT_EQ(Shown(), "") << "no ConicsEq: an empty editor";
  Type("x^2+y^2=4");
  ASSERT_EQ(editor->StoreText(), 0);
  uint8_t type = 0;
  const std::string bytes = Stored(&type);
  EXPECT_EQ(type, 5);
  // The text as the control writes it, its zero and the padding: length + 4 rounded down.
  const std::string text = Shown();
  EXPECT_EQ(text, Canonical("x^2+y^2=4"));
  // A text of 9 bytes is stored as 12 (three zeros) and one of 8 also as 12 (four), so at least
  // one zero follows the text.
  EXPECT_EQ(bytes.size(), (text.size() + 4) & ~size_t{3});
  EXPECT_EQ(bytes, text + std::string(bytes.size() - text.size(), '\0'));
  // Counted after the explicit store, so only a write made by leaving the window could change it.
  const uint32_t writes = McsWriteCount();
  editor->SetInactive();
  EXPECT_EQ(McsWriteCount(), writes) << "the same bytes: nothing written";
  Type("");
  editor->SetInactive();
  EXPECT_EQ(Stored(), "<absent>") << "an empty equation is deleted";
}

TEST_F(ConicsEditorTest, InsertReplacesEverythingAndFitKeepsTheTextWhenItCannot) {
  ASSERT_NE(OpenEditor(), nullptr);
  Type("x+y=1");
  AnswerForm(9);
  Command(ConicsEditorWindow::kInsertForm);
  EXPECT_EQ(Shown(), Canonical("A*x^2+B*x*y+C*y^2+D*x+E*y+F=0"));
  AnswerForm(-1);
  Type("x^2+y^2=4");
  Command(ConicsEditorWindow::kInsertForm);
  EXPECT_EQ(Shown(), "x^2+y^2=4") << "Cancel changes nothing";
  ASSERT_EQ(editor->StoreText(), 0);
  // A circle cannot take the form of a hyperbola.
  BoxRecorder::shown.clear();
  AnswerForm(7);
  Command(ConicsEditorWindow::kFitForm);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].title, "ERROR!");
  EXPECT_EQ(Shown(), Canonical("x^2+y^2=4")) << "the text kept";
  MbString text("x^2+y^2=4");
  // The refusal seen from the function itself: it answers 72 and leaves the caller's text as it
  // was.
  EXPECT_EQ(ConicsFitIntoForm(&text, 7), 72);
  EXPECT_EQ(std::string(text.Text()), "x^2+y^2=4");
  // A circle in its own form.
  MbString circle("x^2+y^2-2*x=3");
  // Completing the square gives (x-1)^2+y^2=4, hence the "=4" looked for below.
  ASSERT_EQ(ConicsFitIntoForm(&circle, 4), 0);
  const std::string fitted = circle.Text();
  EXPECT_NE(fitted.find("=4"), std::string::npos) << fitted;
  // An empty editor opens no dialog.
  Type("");
  // The previous dialog moved the index on; it goes back to 0 so that the last check sees only
  // this command.
  idle_steps::steps.clear();
  idle_steps::next = 0;
  Command(ConicsEditorWindow::kFitForm);
  EXPECT_EQ(idle_steps::next, 0u);
}

// Pen taps queued for the modal run to dispatch, as the screen's taps arrive.
void QueueTap(const UiObject* o) {
  const UiPoint p{static_cast<int16_t>((o->realRect.left + o->realRect.right) / 2),
                  static_cast<int16_t>((o->realRect.top + o->realRect.bottom) / 2)};
  // Down goes before up and both at one point, so press and release meet the same object.
  for (uint16_t type : {kUiMsgPenDown, kUiMsgPenUp}) {
    UiMessage m;
    m.type = type;
    m.SetPoint(p);
    UiGetMessageQueue()->Push(m);
  }
}

TEST_F(ConicsEditorTest, TheFormDialogAnswersTaps) {
  int choice = -1;
  // Two steps, so that the run can dispatch the first taps before the second step checks the
  // selection they made.
  idle_steps::steps = {[] {
              ConicsFormDialog* d = idle_steps::RunningDialog<ConicsFormDialog>();
              ASSERT_NE(d, nullptr);
              QueueTap(d->Button(4));
            },
            [] {
              ConicsFormDialog* d = idle_steps::RunningDialog<ConicsFormDialog>();
              ASSERT_NE(d, nullptr);
              EXPECT_TRUE(d->Button(4)->IsSelected());
              for (UiObject* c = d->firstChild; c; c = c->next)
                if (c->id == ConicsFormDialog::kOkId) QueueTap(c);
            }};
  UiSetIdlePumpHook(idle_steps::Pump);
  EXPECT_TRUE(ConicsRunFormDialog(&choice)) << "OK above the soft keyboard's room, reachable by the pen";
  EXPECT_EQ(choice, 4);
}

TEST_F(ConicsEditorTest, AFullMemoryEmptiesTheEditorAfterTheBox) {
  ASSERT_NE(OpenEditor(), nullptr);
  Type("x^2+y^2=4");
  // Moving the header's end leaves 8 free bytes, fewer than the 12 that the 9 characters and their
  // padding take. The old end is kept to be put back.
  const uint32_t freeEnd = McsGetHeader()->freeEnd;
  McsGetHeader()->freeEnd = McsGetHeader()->top + 8;
  BoxRecorder::shown.clear();
  EXPECT_EQ(editor->StoreText(), 4);
  // Put back before the first ASSERT, which could otherwise return with the memory still cut
  // short.
  McsGetHeader()->freeEnd = freeEnd;
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].title, "ERROR!");
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(Stored(), "<absent>");
}

TEST_F(ConicsEditorTest, ADamagedVariableIsReadOnlyAsFarAsItGoes) {
  // No terminator: the text ends with the variable.
  ASSERT_EQ(McsWriteVariable("system", kConicsEq, 5, 4, "x=y+"), kMcsOk);
  ASSERT_NE(OpenEditor(), nullptr);
  EXPECT_EQ(Shown().substr(0, 4), "x=y+") << "shown as plain text, editable";
  Type("x=y^2");
  ASSERT_EQ(editor->StoreText(), 0);
  // Cut to the shown length, because the stored bytes carry padding zeros after the text.
  EXPECT_EQ(Stored().substr(0, Shown().size()), Canonical("x=y^2"));
}

TEST_F(ConicsEditorTest, TheDrawCommandStoresOnceAndOpensTheConicsGraphBeside) {
  ASSERT_NE(OpenEditor(), nullptr);
  Command(ConicsEditorWindow::kDraw);
  EXPECT_EQ(frame->FindWindowByNumber(204), nullptr) << "an empty equation opens no graph";
  Type("x^2+y^2=4");
  Command(ConicsEditorWindow::kDraw);
  // The test makes no StoreText call here, so these bytes come from the draw command.
  EXPECT_EQ(Stored().substr(0, Shown().size()), Canonical("x^2+y^2=4"));
  EXPECT_NE(dynamic_cast<ConicsGraphWindow*>(frame->FindWindowByNumber(204)), nullptr) << "the conics graph";
  EXPECT_TRUE(editor->SaveOnSuspend()) << "the suspension after the draw stores nothing and sets the flag back";
}

} }  // namespace
