// The window as the measurements' host (a tangency held on a circle and a line gets its
// point, the curve editor's definition taken or refused, the text dialog on a math text
// box), the value panels while an expression is typed, and Paste and duplicate of what is
// not a geometry figure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/figures/geo_transform_figures.h"
#include "apps/geometry/math/geo_range.h"
#include "apps/geometry/math/geo_transform.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/window/geo_window_hooks.h"
#include "geo_tool_fixture.h"
#include "cas/core/app_store.h"
#include "cas/core/app_text.h"
#include "cas/core/stored_expr.h"
#include "math2d/edit/clip_item.h"
#include "numtext/decimal_builtin.h"
#include "storage/mcs_variable.h"

namespace { inline namespace TLX_UNITY_ID {

// Converts to double so the tests can compute with the value; binary rounding is why the
// comparisons through it use EXPECT_NEAR with a tolerance.
double D(const DecimalNumber& x) { return BcdToDouble(&x); }

// The curve editor's answer: a new function figure of the text, a polar one over an
// empty range, or nothing.
struct CurveEditor {
  // Static, because Edit is static too and has no object to read its answer from. A test therefore
  // sets mode, and text for mode 0, before it makes the window call the editor.
  static inline std::string text;
  static inline int mode = 0;  // 0 f(x) of text, 1 polar over an unusable range, 2 cancelled
  static inline int calls = 0;
  static GeoFigure* Edit(GeoFigure* /*figure*/, bool /*showTypeSelector*/) {
    ++calls;
    // Null is the cancelled answer, which the window must take without a message.
    if (mode == 2) return nullptr;
    if (mode == 1) {
      GeoRange none;
      // Both ends are 1, so the range has no length; the test expects the window to refuse the
      // figure with "Domain".
      none.Set(DecimalNumber(1), DecimalNumber(1));
      return new GeoPolarFigure(MbString("3"), none);
    }
    return new GeoFunctionFigure(MbString(text.c_str()));
  }
};

// The text dialog's box: OK with the text typed.
struct TypedText {
  static inline std::string typed;
  // Serves as the message box hook. A box with no input string is a plain message and is passed to
  // BoxRecorder, so messages are still recorded while this hook is installed.
  static int Show(const SysMessageBox& box) {
    if (!box.input) return BoxRecorder::Show(box);
    *box.input = typed;
    return kSysBoxOk;
  }
};

class GeoHostTest : public GeoToolTest {
 protected:
  GeoDocument* Doc() { return w->Document(); }
  // Selects by setting the attribute bits directly instead of tapping. The old selection has to be
  // cleared first, or it would remain beside the new one; the measurement and the panel are then
  // refreshed from the new selection, and Process handles what that has queued.
  void Select(std::initializer_list<GeoFigure*> figures) {
    Doc()->SelectAll(false);
    for (GeoFigure* f : figures) f->SetAttributeBits(kGeoAttrSelected, true);
    Doc()->RefreshMeasurement();
    w->RefreshPanel();
    Process();
  }
  // Gives the last figure of the type in list order, or null if there is none, and does not check
  // that it is the sole one. First and Next keep their position in the list rather than in the
  // loop, so a second walk of the same list must not be started inside this one.
  GeoFigure* Only(uint32_t type) {
    GeoFigure* found = nullptr;
    for (GeoFigure* f = Doc()->Figures().First(); f; f = Doc()->Figures().Next())
      if (f->TypeCode() == type) found = f;
    return found;
  }
  // A mark that is not a measure panel becomes a null entry instead of being dropped, so the
  // result has as many entries as TransientMarks and a caller can notice the stranger.
  std::vector<GeoMeasurePanel*> Panels() {
    std::vector<GeoMeasurePanel*> out;
    for (UiObject* o : w->TransientMarks()) out.push_back(dynamic_cast<GeoMeasurePanel*>(o));
    return out;
  }
  // Gives the first panel with the caption, or null. The pointer is good only while the panels
  // stand, so the tests look a panel up again after anything that rebuilds them.
  GeoMeasurePanel* PanelNamed(const MbString& caption) {
    for (GeoMeasurePanel* p : Panels())
      if (p && p->Caption() == caption) return p;
    return nullptr;
  }
  // Also adds the two end points as figures of their own, which raises Count(7) by two. They are
  // the segment's parents 0 and 1, through which a test can reach and move them.
  GeoFigure* Segment(int x0, int y0, int x1, int y1) {
    GeoPointFigure* a = AddPoint(*Doc(), x0, y0);
    GeoPointFigure* b = AddPoint(*Doc(), x1, y1);
    auto* s = new GeoSegmentFigure(a, b);
    Doc()->Store().AddFigure(s);
    Doc()->EndEdit();
    return s;
  }
  // Takes model coordinates and converts them to the canvas position that TapAt expects.
  void TapModel(const GeoPoint& p) {
    const UiPoint at = CanvasPointOf(p);
    TapAt(at.x, at.y);
  }
};


// Makes a length box and a coordinates box, starts an expression, and then follows the value
// panels through a changed view, a tap, redrawing, another view of the expression and another
// selection.
TEST_F(GeoHostTest, ValuePanelsNameTheBoxesValuesWhileAnExpressionIsTypedAndFollowTheView) {
  GeoFigure* s = Segment(-2, 1, 2, 1);
  auto* a = static_cast<GeoPointFigure*>(s->ParentAt(0));
  ASSERT_NE(a, nullptr);
  Select({s});
  Command(2207);
  GeoFigure* length = Only(57);
  ASSERT_NE(length, nullptr);
  Select({a});
  Command(2200);
  GeoFigure* coordinates = nullptr;
  // Both boxes are of type 57, so Only could not tell them apart; the one that is not the length
  // is the new one.
  for (GeoFigure* f = Doc()->Figures().First(); f; f = Doc()->Figures().Next())
    if (f->TypeCode() == 57 && f != length) coordinates = f;
  ASSERT_NE(coordinates, nullptr);
  EXPECT_TRUE(w->TransientMarks().empty());

  Command(2037);
  GeoFigure* expression = Only(15);
  ASSERT_NE(expression, nullptr);
  // One panel for the length, two for the coordinates (X and Y) and one for the expression itself.
  ASSERT_EQ(w->TransientMarks().size(), 4u);
  for (GeoMeasurePanel* p : Panels()) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->id, GeoMeasurePanel::kId);
    EXPECT_EQ(p->parent, canvas);
  }
  GeoMeasurePanel* l = PanelNamed(length->GetLabel());
  ASSERT_NE(l, nullptr);
  // The segment runs from x = -2 to x = 2 at y = 1, so its length is 4.
  EXPECT_STREQ(l->Value().Text(), "4");
  MbString x = coordinates->GetLabel(), y = coordinates->GetLabel();
  // A coordinates box has two values, and each panel's caption is the box's label with X or Y
  // added.
  x.AppendCStr("X");
  y.AppendCStr("Y");
  ASSERT_NE(PanelNamed(x), nullptr);
  ASSERT_NE(PanelNamed(y), nullptr);
  EXPECT_STREQ(PanelNamed(x)->Value().Text(), "-2");
  EXPECT_STREQ(PanelNamed(y)->Value().Text(), "1");
  EXPECT_NE(PanelNamed(expression->GetLabel()), nullptr);
  // Each panel ends left of its box, at the box's row.
  const UiPoint at = w->ModelToCanvas(length->GetPosition());
  // ModelToCanvas answers relative to the canvas while realRect is in screen coordinates, so the
  // canvas's corner is added before comparing.
  EXPECT_LT(l->realRect.right, canvas->clientRect.left + at.x);
  EXPECT_EQ(l->realRect.top, canvas->clientRect.top + at.y);

  // A changed view builds them anew, with the values of now.
  auto* b = static_cast<GeoPointFigure*>(s->ParentAt(1));
  // The end moves from (2, 1) to (3, 1); with the other end at x = -2 the length becomes 3 - (-2)
  // = 5.
  b->SetPointValue(DecimalNumber(3), DecimalNumber(1));
  Doc()->EndEdit();
  canvas->Zoom(1);
  Process();
  ASSERT_EQ(w->TransientMarks().size(), 4u);
  // Looked up again instead of using l, which pointed to a panel from before the zoom.
  ASSERT_NE(PanelNamed(length->GetLabel()), nullptr);
  EXPECT_STREQ(PanelNamed(length->GetLabel())->Value().Text(), "5");

  // A tap on a panel hands the focus to the measure box.
  UiSetFocus(w);
  Process();
  ASSERT_EQ(w->TransientMarks().size(), 4u);
  // The measure box must not have the focus yet, or the tap below would prove nothing.
  ASSERT_NE(UiGetObjectManager()->CurrentInputTarget(), w->MeasureBox());
  TapCentre(PanelNamed(length->GetLabel()));
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), w->MeasureBox());

  // The panel is on the screen, and gone from it with the panels.
  w->Refresh();
  Process();
  UiScreen& screen = *UiGetScreen();
  // A copy of the rectangle, since it is still needed after the panel is gone.
  const UiRect where = PanelNamed(length->GetLabel())->realRect;
  // Adds up the pixel values in the rectangle, with its right and bottom edges included.
  auto ink = [&screen](const UiRect& r) {
    int n = 0;
    for (int yy = r.top; yy <= r.bottom; ++yy)
      for (int xx = r.left; xx <= r.right; ++xx) n += screen.GetPixel(xx, yy);
    return n;
  };
  const int shown = ink(where);
  EXPECT_GT(shown, 20) << Picture(screen, where);

  // Another view of the expression, or another selection, takes them away.
  Command(2073);
  EXPECT_TRUE(w->TransientMarks().empty());
  w->Refresh();
  Process();
  // Compared with half the earlier count and not with zero, since the canvas may have ink of its
  // own at that place.
  EXPECT_LT(ink(where), shown / 2) << Picture(screen, where);
  Command(2068);
  EXPECT_EQ(w->TransientMarks().size(), 4u);
  EXPECT_TRUE(w->MeasureBox()->stayActive);
  Select({a});
  EXPECT_TRUE(w->TransientMarks().empty());
}

// Taps out a circle and a line, holds them tangent and checks the point this makes, then has two
// crossing figures intersected, and last closes the window to see that it is no longer the measure
// host.
TEST_F(GeoHostTest, AHeldTangencyOfACircleAndALineGetsItsPointAndTheHostGoesWithTheWindow) {
  EXPECT_EQ(GeoCurrentMeasureHost(), w);
  Command(2028);
  TapModel(GeoPt(0, 0));
  TapModel(GeoPt(2, 0));
  Command(2047);
  // The line is tapped at y = 3, clear of the circle tapped at (0, 0) and (2, 0), so the two do
  // not touch until the tangency is held.
  TapModel(GeoPt(-3, 3));
  TapModel(GeoPt(3, 3));
  GeoFigure* circle = Only(5);
  GeoFigure* line = Only(6);
  ASSERT_NE(circle, nullptr);
  ASSERT_NE(line, nullptr);
  // Counted after the taps, so that points they made are not taken for the tangency's point.
  const int points = Count(7);
  Select({circle, line});
  GeoMeasure* m = Doc()->CurrentMeasure().Get();
  ASSERT_NE(m, nullptr);
  m->SetValue(kTangencyView);
  w->ApplyMeasureText(MbString(""), true);
  ASSERT_EQ(Count(7), points + 1);
  GeoFigure* touch = nullptr;
  // The last point in the list is taken as the new one, which relies on new figures being added at
  // the end.
  for (GeoFigure* f = Doc()->Figures().First(); f; f = Doc()->Figures().Next())
    if (f->TypeCode() == 7) touch = f;
  ASSERT_NE(touch, nullptr);
  const GeoCircle c = circle->GetCurveRecord();
  const GeoPoint p = touch->GetPosition();
  const double dx = D(p.x) - D(c.centre.x), dy = D(p.y) - D(c.centre.y);
  // On the circle: the squared distance from the centre equals the squared radius.
  EXPECT_NEAR(dx * dx + dy * dy, D(c.radius) * D(c.radius), 1e-6);
  const GeoLine k = line->GetLine();
  // On the line: its equation n.x * x + n.y * y + c gives zero at the point.
  EXPECT_NEAR(D(k.n.x) * D(p.x) + D(k.n.y) * D(p.y) + D(k.c), 0, 1e-6);
  int on = 0;
  // The relations tying the point to its curves are looked for in Objects, not in Figures. The
  // comparison is evaluated before +=, so each match adds one; two are expected.
  for (GeoFigure* o = Doc()->Store().Objects().First(); o; o = Doc()->Store().Objects().Next())
    if (o->TypeCode() == 27 && o->ParentAt(0) == touch) on += o->ParentAt(1) == circle || o->ParentAt(1) == line;
  EXPECT_EQ(on, 2);
  // Held again: the point is there already, nothing more is made.
  w->ApplyMeasureText(MbString(""), true);
  EXPECT_EQ(Count(7), points + 1);

  // Two figures that cross, handed over directly, get both their points.
  GeoFigure* other = Segment(-4, 1, 4, 1);
  // Taken after Segment, whose own end points would otherwise be counted as intersections.
  const int before = Count(7);
  w->ConstructIntersection(circle, other);
  EXPECT_EQ(Count(7), before + 2);

  Close(w);
  // The window is destroyed by now, so the fixture's pointer must not be left on it.
  w = nullptr;
  EXPECT_EQ(GeoCurrentMeasureHost(), nullptr);
}

// Puts CurveEditor in the editor's place and lets the window meet its three answers: a usable
// function, a cancelled edit and a polar curve over a useless range.
TEST_F(GeoHostTest, TheCurveEditorsDefinitionIsTakenInOneStepOrRefusedWithItsMessage) {
  // The earlier hooks are kept, because the setting is shared and has to be put back when the test
  // ends.
  const GeoDiffEqFunctionHooks saved = GeoSetDiffEqFunctionHooks({nullptr, &CurveEditor::Edit});
  ASSERT_TRUE(Doc()->CreateFromText(MbString("y=x^2")));
  ASSERT_TRUE(Doc()->CreateFromText(MbString("r=2cos(\xED\x6E)")));
  Doc()->EndEdit();
  auto* f = static_cast<GeoFunctionFigure*>(Only(17));
  auto* polar = static_cast<GeoPolarFigure*>(Only(19));
  ASSERT_NE(f, nullptr);
  ASSERT_NE(polar, nullptr);
  const MbString before = f->ExpressionText();

  Select({f});
  CurveEditor::mode = 0;
  CurveEditor::text = "x^3";
  w->ChooseMeasurement(kEditCurveView);
  EXPECT_EQ(CurveEditor::calls, 1);
  const MbString after = f->ExpressionText();
  EXPECT_NE(after, before);
  EXPECT_TRUE(BoxRecorder::shown.empty());
  w->Undo();
  // A single Undo must bring back the whole old definition, which shows that the edit was recorded
  // as one step.
  EXPECT_EQ(f->ExpressionText(), before);

  // Cancelled: no message, nothing changed.
  w->ChooseMeasurement(kNameView);
  CurveEditor::mode = 2;
  w->ChooseMeasurement(kEditCurveView);
  EXPECT_EQ(f->ExpressionText(), before);
  EXPECT_TRUE(BoxRecorder::shown.empty());

  // A range that cannot be used: "Domain", and the curve keeps its definition.
  Select({polar});
  const MbString polarBefore = polar->NameText();
  CurveEditor::mode = 1;
  w->ChooseMeasurement(kEditCurveView);
  // Exactly one box: neither the accepted nor the cancelled edit before it may have shown any.
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "Domain");
  EXPECT_EQ(polar->NameText(), polarBefore);
  GeoSetDiffEqFunctionHooks(saved);
}

// Lets TypedText answer the dialog twice, first with a new text and then with blanks alone.
TEST_F(GeoHostTest, TheContentViewOfAMathTextBoxEditsItsTextAndABlankTextKeepsIt) {
  SysSetMessageBoxHook(TypedText::Show);
  GeoMathTextBox* box = Doc()->CreateExpressionFigure(MbString("abc"), GeoPt(0, 0));
  ASSERT_NE(box, nullptr);
  Doc()->EndEdit();
  Select({box});
  TypedText::typed = "xyz";
  w->ChooseMeasurement(kEditContentView);
  EXPECT_STREQ(box->ContentText().Text(), "xyz");
  w->ChooseMeasurement(kNameView);
  // OK is answered here as well, so it is the blank text, not a cancelled dialog, that leaves
  // "xyz" in place.
  TypedText::typed = "   ";
  w->ChooseMeasurement(kEditContentView);
  EXPECT_STREQ(box->ContentText().Text(), "xyz");
  // Puts the recording hook back in place of TypedText.
  BoxRecorder::Install();
}

// Pastes a quoted text and an equation, then duplicates a selected point.
TEST_F(GeoHostTest, PasteTakesTextsAndExpressionsAndDuplicateCopiesTheSelectionToTheTap) {
  GeoViewTransform* view = canvas->Transform();
  const GeoRect r = canvas->ViewRect();
  frame->SetClipboard(new ClipTextItem("\"note\""));
  Command(1028);
  GeoFigure* box = Only(59);
  ASSERT_NE(box, nullptr);
  // The pasted box is expected ten pixels in from the view's left and top edges. Model y grows
  // upwards, so the distance is added to xmin but subtracted from ymax.
  const double d = 10 * D(view->PixelWidth());
  EXPECT_NEAR(D(box->GetPosition().x), D(r.xmin) + d, 1e-9);
  EXPECT_NEAR(D(box->GetPosition().y), D(r.ymax) - d, 1e-9);

  frame->SetClipboard(new ClipMathItem(NodeRef(new TextNode(MbString("2x+3y=6")))));
  Command(1028);
  // The equation becomes a figure of type 6, and the count of boxes stays at one because it is not
  // pasted as text.
  EXPECT_NE(Only(6), nullptr);
  EXPECT_EQ(Count(59), 1);

  GeoPointFigure* p = AddPoint(*Doc(), 1, 1);
  Select({p});
  w->DuplicateAt(CanvasPointOf(GeoPt(2, -3)));
  ASSERT_EQ(Count(7), 2);
  GeoFigure* copy = nullptr;
  for (GeoFigure* f = Doc()->Figures().First(); f; f = Doc()->Figures().Next())
    if (f->TypeCode() == 7 && f != p) copy = f;
  ASSERT_NE(copy, nullptr);
  // The tapped place acts as an offset from the origin, not as the copy's position: (1, 1) moved
  // by (2, -3) gives (3, -2).
  EXPECT_NEAR(D(copy->GetPosition().x), 3, 1e-6);
  EXPECT_NEAR(D(copy->GetPosition().y), -2, 1e-6);
}

// Another window's object dragging a text.
class TextDragSource : public UiObject {
 public:
  explicit TextDragSource(const char* text) : UiObject(UiRect::Of(0, 0, 10, 10)), text_(text) {}
  // Message 3854 asks for the dragged item: its pointer is the address of a ClipItem pointer,
  // which receives a new item. Other messages go to the base class.
  int16_t Message(UiMessage& m) override {
    if (m.type != 3854) return UiObject::Message(m);
    *static_cast<ClipItem**>(m.Pointer()) = new ClipTextItem(text_);
    return 0;
  }

 private:
  // Kept as a bare pointer, so the text must outlive the source; the tests pass literals.
  const char* text_;
};

TEST_F(GeoHostTest, ADroppedTextBecomesItsFigureOrABoxWhereThePenLetGo) {
  TextDragSource note("\"note\"");
  // The source has to be the input owner before AcceptDrop, which gets the dragged item from it.
  // It is popped again before this local object goes out of scope.
  UiGetObjectManager()->PushInputOwner(&note);
  w->AcceptDrop(UiPoint{50, 30});
  UiGetObjectManager()->PopInputOwner(&note);
  Process();
  GeoFigure* box = Only(59);
  ASSERT_NE(box, nullptr);
  const UiPoint at = CanvasPointOf(box->GetPosition());
  // One pixel of tolerance, as the position goes from pixels to model coordinates and back.
  EXPECT_NEAR(at.x, 50, 1);
  EXPECT_NEAR(at.y, 30, 1);
  TextDragSource line("2x+3y=6");
  UiGetObjectManager()->PushInputOwner(&line);
  w->AcceptDrop(UiPoint{50, 30});
  UiGetObjectManager()->PopInputOwner(&line);
  Process();
  EXPECT_NE(Only(6), nullptr);
  // Still the box of the first drop: a text that reads as an equation makes its figure and no box.
  EXPECT_EQ(Count(59), 1);
}

// Another window's object dragging a main-memory variable, or whatever item it is given.
class ItemDragSource : public UiObject {
 public:
  explicit ItemDragSource(std::function<ClipItem*()> make) : UiObject(UiRect::Of(0, 0, 10, 10)), make_(std::move(make)) {}
  // Calls make_ at every request, so each one gets a new item and the source keeps no pointer to
  // it.
  int16_t Message(UiMessage& m) override {
    if (m.type != 3854) return UiObject::Message(m);
    *static_cast<ClipItem**>(m.Pointer()) = make_();
    return 0;
  }

 private:
  std::function<ClipItem*()> make_;
};

// Drops a stored variable, then tries the same name while a box holds it, while a point holds it,
// and finally a name with no variable.
TEST_F(GeoHostTest, ADroppedVariableBecomesABoxOfItsValueNamedAfterItUnlessTheNameIsTaken) {
  // Stored as Main's command line stores a result.
  std::vector<uint8_t> value(15360);
  ASSERT_EQ(CasApiEvalTextMain("x^2+1", value.data()), 0);
  ASSERT_EQ(McsWriteVariable("main", "dropw", 18, CasStoredSizeWord(value.data()), value.data()), kMcsOk);
  // Makes sure the variable can be read back as text, so that a failure further down lies with the
  // drop and not with the storing.
  ASSERT_NE(CasApiVarToText("main", "dropw"), nullptr);

  // Does one whole drag. The source lives inside the lambda, so it is pushed and popped there as
  // well.
  auto drop = [&](const char* folder, const char* name) {
    ItemDragSource source([=] { return new ClipVariableItem(folder, name); });
    UiGetObjectManager()->PushInputOwner(&source);
    w->AcceptDrop(UiPoint{50, 30});
    UiGetObjectManager()->PopInputOwner(&source);
    Process();
  };
  drop("main", "dropw");
  GeoFigure* box = Only(59);
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->GetLabel().Text(), "dropw");
  // Looks for the exponent's digit alone, so the check does not depend on how the rest of x^2+1 is
  // written out.
  EXPECT_NE(std::string(static_cast<GeoMathTextBox*>(box)->ContentText().Text()).find('2'), std::string::npos) << static_cast<GeoMathTextBox*>(box)->ContentText().Text();
  const UiPoint at = CanvasPointOf(box->GetPosition());
  EXPECT_NEAR(at.x, 50, 1);
  EXPECT_NEAR(at.y, 30, 1);
  // The name is taken now: a second drop, or a point of that name, makes nothing.
  drop("main", "dropw");
  EXPECT_EQ(Count(59), 1);
  // Deletes the box to free the name, so that the next refusal can come only from the point
  // labelled below.
  box->SetAttributeBits(kGeoAttrSelected, true);
  Doc()->DeleteSelection();
  ASSERT_EQ(Count(59), 0);
  AddPoint(*Doc(), 3, 3)->SetLabel("dropw");
  drop("main", "dropw");
  EXPECT_EQ(Count(59), 0);
  // A variable that does not exist gives nothing either.
  drop("main", "nosuchv");
  EXPECT_EQ(Count(59), 0);
}

// Drags the shown length out of the window's own measure box, and afterwards a value item that
// comes from another source.
TEST_F(GeoHostTest, AValueDraggedOutOfTheMeasureBoxBecomesAMeasurementWhereThePenLetGo) {
  GeoFigure* s = Segment(-2, 1, 2, 1);
  Select({s});
  w->UpdateReadout(false);
  GeoMeasureField* box = w->MeasureBox();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->TextString(), "4");
  // Noted before the drop, to be compared with the view of the box the drop makes.
  const uint16_t view = Doc()->CurrentMeasure()->View();
  ASSERT_TRUE(w->OffersView(view)) << view;
  // Not while the box is idle: nothing is being dragged out of it.
  UiMessage ask;
  // Asks the box directly, in the way a drop does. The item starts as null and must stay null
  // while the box is not the input owner.
  ask.type = 3854;
  ClipItem* item = nullptr;
  ask.SetPointer(&item);
  box->Message(ask);
  EXPECT_EQ(item, nullptr);

  UiGetObjectManager()->PushInputOwner(box);
  w->AcceptDrop(UiPoint{60, 40});
  UiGetObjectManager()->PopInputOwner(box);
  Process();
  GeoFigure* made = Only(57);
  ASSERT_NE(made, nullptr);
  auto* measured = dynamic_cast<GeoMeasureBox*>(made);
  ASSERT_NE(measured, nullptr);
  // The new box carries a measurement in the same view, so it is more than the text "4".
  EXPECT_EQ(measured->Measurement()->View(), view);
  const UiPoint at = CanvasPointOf(made->GetPosition());
  EXPECT_NEAR(at.x, 60, 1);
  EXPECT_NEAR(at.y, 40, 1);

  // The value of another window's measure box is a text like any other.
  ItemDragSource foreign([] { return new GeoMeasureValueItem(MbString("4"), nullptr); });
  UiGetObjectManager()->PushInputOwner(&foreign);
  w->AcceptDrop(UiPoint{20, 20});
  UiGetObjectManager()->PopInputOwner(&foreign);
  Process();
  EXPECT_EQ(Count(57), 1);
  EXPECT_EQ(Count(6), 1);  // the line y = 4, as a dropped "4" always gives
}

// The selection mark of a box is the box's own rectangle inverted, wherever the canvas lies.
TEST_F(GeoHostTest, ASelectedBoxIsInvertedWhereItIsDrawn) {
  GeoMathTextBox* box = Doc()->CreateExpressionFigure(MbString("\"mark me\""), GeoPt(-1, 1));
  ASSERT_NE(box, nullptr);
  Doc()->EndEdit();
  UiScreen& screen = *UiGetScreen();
  // Redraws and reads the canvas row by row, edges included. The loop below turns an index back
  // into a place with % width and / width, so width must count both edge columns.
  auto shot = [&] {
    w->Refresh();
    Process();
    std::vector<int> pixels;
    for (int y = canvas->clientRect.top; y <= canvas->clientRect.bottom; ++y)
      for (int x = canvas->clientRect.left; x <= canvas->clientRect.right; ++x) pixels.push_back(screen.GetPixel(x, y));
    return pixels;
  };
  const std::vector<int> plain = shot();
  Select({box});
  const std::vector<int> marked = shot();
  const UiRect r = canvas->Transform()->RectToScreen(box->Bounds());
  // Guards against an empty or tiny rectangle, for which the counts below would say little.
  ASSERT_GT(r.Width(), 4);
  int inside = 0, flipped = 0, outside = 0;
  const int width = canvas->clientRect.Width();
  for (size_t i = 0; i < plain.size(); ++i) {
    const int x = canvas->clientRect.left + static_cast<int>(i) % width;
    const int y = canvas->clientRect.top + static_cast<int>(i) / width;
    const bool in = r.ContainsPoint(x, y);
    // Counted before unchanged pixels are skipped, so inside is the number of box pixels on the
    // canvas, changed or not.
    inside += in;
    if (plain[i] == marked[i]) continue;
    if (in) ++flipped; else ++outside;
  }
  // Three quarters must change: of 400 pixels inside, more than 300. Multiplying before dividing
  // keeps the integer arithmetic from losing the fraction.
  EXPECT_GT(flipped, inside * 3 / 4) << flipped << " of " << inside;
  // The marker beside the anchor is all that changes outside the box.
  EXPECT_LT(outside, 40) << Picture(screen, canvas->clientRect);
}

// Opens the editor with a preset answer in GeoDialogAnswer: confirmed, not confirmed, and on a
// figure with no record.
TEST_F(GeoHostTest, TheTransformEditorOpensOnACopyOfTheRecordAndAnswersWhetherItWasConfirmed) {
  auto* t = new GeoTransformFigure(GeoTransformScaleUniform(DecimalNumber(2)));
  Doc()->Store().AddFigure(t);
  Doc()->EndEdit();
  GeoTransform out;
  GeoDialogAnswer::transformButton = 1002;
  EXPECT_TRUE(w->EditTransform(t, &out));
  EXPECT_EQ(GeoDialogAnswer::shown, 1);
  // Scaling both axes by 2 gives the determinant 2 * 2 = 4, so the figure's record has reached
  // out.
  EXPECT_NEAR(D(out.Determinant()), 4, 1e-9);
  GeoDialogAnswer::Reset(nullptr);
  GeoDialogAnswer::transformButton = 1003;
  GeoTransform untouched;
  EXPECT_FALSE(w->EditTransform(t, &untouched));
  // A new GeoTransform has determinant 1; had the record been copied despite the refusal, this
  // would be 4.
  EXPECT_NEAR(D(untouched.Determinant()), 1, 1e-9);
  // A figure without a record opens nothing.
  GeoDialogAnswer::Reset(nullptr);
  EXPECT_FALSE(w->EditTransform(AddPoint(*Doc(), 0, 0), &untouched));
  EXPECT_EQ(GeoDialogAnswer::shown, 0);
}

// Types into the measure line for an expression box and then for a math text box, with one input
// of each kind that is not simply taken over.
TEST_F(GeoHostTest, ATypedExpressionRefersToABoxByNameAndATypedTextBecomesAMathTextBoxsContent) {
  GeoFigure* s = Segment(-2, 1, 2, 1);
  Select({s});
  Command(2207);
  GeoFigure* length = Only(57);
  ASSERT_NE(length, nullptr);
  Command(2037);
  auto* expression = static_cast<GeoExpressionBox*>(Only(15));
  ASSERT_NE(expression, nullptr);
  GeoMeasure* m = Doc()->CurrentMeasure().Get();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->View(), kExpressionView);
  // The reference is built from the box itself, so the test does not fix how a name is written in
  // an expression.
  MbString typed = GeoExprReferenceText(length);
  typed.AppendCStr("*2");
  w->ApplyMeasureText(typed, true);
  EXPECT_TRUE(BoxRecorder::shown.empty());
  EXPECT_EQ(m->Text(kExpressionView), expression->ExpressionText());
  expression->Evaluate();
  // The length is 4, so the reference times 2 shows as 8.00.
  EXPECT_STREQ(expression->GetShownText().Text(), "EXPR=8.00");
  ASSERT_NE(PanelNamed(expression->GetLabel()), nullptr);
  // A name no box has: the error box, and the expression stays.
  w->ApplyMeasureText(MbString("@nosuch+1"), true);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].title, "ERROR!");
  // Evaluated again before reading, so the old result must come from the expression that was kept
  // and not from a stale text.
  expression->Evaluate();
  EXPECT_STREQ(expression->GetShownText().Text(), "EXPR=8.00");

  // A math text box takes the typed text as its content; an emptied one goes.
  GeoMathTextBox* box = Doc()->CreateExpressionFigure(MbString("abc"), GeoPt(0, 0));
  Doc()->EndEdit();
  Select({box});
  w->ApplyMeasureText(MbString("pq"), true);
  EXPECT_STREQ(box->ContentText().Text(), "pq");
  EXPECT_STREQ(Doc()->CurrentMeasure()->Text(kEditContentView).Text(), "pq");
  // Unlike blanks in the text dialog, which keep the content, an empty text here removes the box,
  // so box must not be used after this.
  w->ApplyMeasureText(MbString(""), true);
  EXPECT_EQ(Count(59), 0);
}

// Three boxes on the diagonal and one off it lie far beyond the view, and each must still get its
// panel.
TEST_F(GeoHostTest, ValuePanelsOfBoxesFarOutsideTheViewStayWithinTheScreensCoordinates) {
  for (const char* far : {"1e6", "-1e6", "9.99e99"}) Doc()->CreateExpressionBox(GeoPt(far, far));
  Doc()->CreateExpressionBox(GeoPt("1e6", "-1e6"));
  Doc()->EndEdit();
  w->ShowValuePanels();
  ASSERT_EQ(w->TransientMarks().size(), 4u);
  for (UiObject* panel : w->TransientMarks()) {
    // The limits are -32767 and 32767, within a signed 16-bit number.
    EXPECT_GE(panel->realRect.left, -0x7FFF);
    EXPECT_LE(panel->realRect.right, 0x7FFF);
    // The edges must also keep their order, so that limiting them does not turn the rectangle
    // inside out.
    EXPECT_LE(panel->realRect.left, panel->realRect.right);
  }
  // Draws once with the panels in place, so that painting has to cope with these rectangles too.
  w->Refresh();
  Process();
}

}}  // namespace
