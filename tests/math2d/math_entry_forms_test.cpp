// The stored form of entry lines: select wrappers stripped from command text,
// piecewise lines kept as text and read back into trees.
#include <gtest/gtest.h>

#include <string>

#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_engine_services.h"
#include "math2d/edit/math_entry_forms.h"
#include "node_test_util.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// Offers one editable control without limits in a top-level host. The form tests load it with
// SetText and compare node references by their raw pointers, to tell a node handed through from a
// new one.
class EntryFormTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    host = new UiObject(UiRect::Of(0, 0, 159, 119), 0, 0);
    host->type = 150;
    host->status |= kUiTopLevel;
    UiGetObjectManager()->Add(host, true);
    control = new MathEditControl(UiRect::Of(4, 10, 150, 40), false, 5, false, 0, -1, -1);
    host->Add(control, true);
  }
  UiObject* host = nullptr;
  MathEditControl* control = nullptr;
};

// A stand-in reader that makes a fraction of any piecewise text.
NodeRef FractionOfText(const MbString&, bool, bool, bool, int32_t*, int32_t*) { return Frac("1", "2"); }

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(StripSelectWrappersTest, WrappersGoAndUnbalancedTextsStopAtTheirEnd) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Brackets inside a wrapper are counted, so select(f(x)) loses its own pair and keeps that of f.
  // In the unbalanced select(((( the wrapper's bracket goes and the other three stay, as no
  // closing one is found. Brackets outside a wrapper are copied even when they match nothing.
  const Case cases[] = {
      {"piecewise(select(x<0),1,2)", "piecewise(x<0,1,2)"},
      {"select(a", "a"},
      {"a+b", "a+b"},
      {"", ""},
      {"select(f(x))+select(y)", "f(x)+y"},
      {"select((((", "((("},
      {"select()select(", ""},
      {")select(a)(", ")a("},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(StripSelectWrappers(MbString(c.in)).Text()), c.out) << c.in;
}

TEST_F(EntryFormTest, APiecewiseLineIsStoredAsTextAndReadBackAsATree) {
  control->SetText(MbString("x+1"), false);
  // A line that is not piecewise is handed over as the control's own root, not as a copy.
  EXPECT_EQ(StoredFormOf(control).Raw(), control->root.Raw());
  control->SetText(MbString("piecewise(x<0,1,2)"), false);
  // The word piecewise and its bracket take 10 characters, so 10 to 13 selects x<0. The stored
  // text must not carry a select wrapper for it.
  control->SetCursor(NodePosition(control->root, 10));
  control->SelectTo(NodePosition(control->root, 13));
  const NodeRef stored = StoredFormOf(control);
  ASSERT_EQ(stored->Kind(), kNodeKindText);
  EXPECT_EQ(Linear(stored), "piecewise(x<0,1,2)");
  const MathEngineServices saved = MathSetEngineServices(MathEngineServices());
  // Without the engine the text stays text.
  EXPECT_EQ(ReparsePiecewise(stored).Raw(), stored.Raw());
  MathEngineServices reader;
  // The fake reader turns whatever it is given into 1/2, so a fraction below proves it was asked,
  // and an unchanged node proves it was not used.
  reader.CasEvaluateToMathNode = FractionOfText;
  MathSetEngineServices(reader);
  EXPECT_EQ(Linear(ReparsePiecewise(stored)), "((1)/(2))");
  const NodeRef plain = Text("x+1");
  EXPECT_EQ(ReparsePiecewise(plain).Raw(), plain.Raw());
  const NodeRef tree = Frac("a", "b");
  EXPECT_EQ(ReparsePiecewise(tree).Raw(), tree.Raw());
  // The checks after the services were replaced are all EXPECTs, so this line is reached even when
  // one fails. An ASSERT among them would leave the fake reader in place for later tests.
  MathSetEngineServices(saved);
}
