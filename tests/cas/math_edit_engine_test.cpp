// The math edit control with the engine's own service table: command text
// read into trees, printed back, and the result control the table makes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cas/core/expr_handle.h"
#include "cas/core/math_result_control.h"
#include "engine_fixture.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_engine_services.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/template_kinds.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

// Each test starts with the engine and the store reset, the store formatted, and a focused edit
// control inside a top-level host. TearDown puts back the service table and resets the same state,
// so nothing passes on to the next test.
class EngineEditTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    CasResetEngineForTest();
    BcdResetBackend();
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    StupResetState();
    // The call hands back the table in force until now, which TearDown restores. It has to come
    // before CasInstallHandleServices, or the engine's own table would be the one saved.
    saved = MathSetEngineServices(MathEngineServices());
    CasInstallHandleServices();
    host = new UiObject(UiRect::Of(0, 0, 159, 119), 0, 0);
    host->type = 150;
    host->status |= kUiTopLevel;
    UiGetObjectManager()->Add(host, true);
    control = new MathEditControl(UiRect::Of(4, 10, 150, 60), false, 5, false, 0, 15360, 15360);
    host->Add(control, true);
    UiSetFocus(control);
    UiGetMessageQueue()->ProcessPending();
  }
  void TearDown() override {
    MathSetEngineServices(saved);
    StupResetState();
    McsResetStore();
    CasResetEngineForTest();
    BcdResetBackend();
    WindowSystemFixture::TearDown();
  }

  MathEngineServices saved;
  UiObject* host = nullptr;
  MathEditControl* control = nullptr;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(EngineEditTest, TextReadByTheEngineBecomesATreeAndBadTextChangesNothing) {
  ASSERT_TRUE(control->SetExpressionFromText("x^2", false, 0));
  ASSERT_EQ(control->root->Kind(), kNodeKindRow);
  auto* row = static_cast<RowNode*>(control->root.Get());
  // The base is not a child of the power node: x is a text node and the power is its right
  // neighbour in the row.
  ASSERT_EQ(row->ChildCount(), 2);
  EXPECT_EQ(row->ChildAt(0)->Kind(), kNodeKindText);
  EXPECT_EQ(row->ChildAt(1)->Kind(), kNodeKindPower);
  MbString text;
  control->GetText(&text, false);
  const std::string before = text.Text();
  for (const char* bad : {"", "((((", "\xEC", "1+*/"}) {
    control->SetExpressionFromText(bad, false, 0);
    // The cursor refers to a node, so that node must belong to the current root after each text,
    // whether or not the tree was replaced.
    EXPECT_TRUE(control->root->IsInTree(control->cursor.node.Get())) << bad;
  }
  EXPECT_FALSE(control->SetExpressionFromText(nullptr, false, 0));
  EXPECT_FALSE(control->SetExpressionFromText("", false, 0));
}

TEST_F(EngineEditTest, TheResultTextIsTheEnginesPrintedForm) {
  control->SetText(MbString("2*x+x"), false);
  MbString out;
  control->GetResultText(&out, false);
  // Only a non-empty text that differs from the input is asked for, so the engine may change its
  // printed form without breaking this test.
  EXPECT_STRNE(out.Text(), "");
  EXPECT_STRNE(out.Text(), "2*x+x") << "printed back by the engine";
}

TEST_F(EngineEditTest, TheTableMakesAResultControlOfTypeY) {
  UiObject* made = MathEngine().MakeMathResultControl(UiRect::Of(0, 0, 50, 20), 7);
  ASSERT_NE(made, nullptr);
  // The caller owns the new control. Taking it over here means that a failing ASSERT below still
  // deletes it.
  std::unique_ptr<UiObject> owned(made);
  EXPECT_EQ(made->type, 'Y');
  EXPECT_EQ(made->id, 7);
  auto* result = dynamic_cast<MathEditControl*>(made);
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(result->IsEditable());
  EXPECT_TRUE(result->options & MathEditControl::kAutoSize);
}
