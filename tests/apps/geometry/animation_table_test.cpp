// The animation table: a column of a number measurement per use (its values
// those of the measurement at each frame), the "x" and "y" columns of a
// point, counts of steps that leave the columns empty, the Edit commands
// (Move to Front, Delete, Select All), taps on column headers, the columns
// as clip data, the drag-data query and the pixels of a table (lines, an
// undefined value written out, a selected column inverted).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "apps/geometry/animation/geo_animation_table.h"
#include "apps/geometry/document/geo_animation.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "graph_engine_fixture.h"
#include "numtext/decimal.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

class AnimationTableTest : public GeoGraphEngineTest {
 public:
  void SetUp() override {
    GeoGraphEngineTest::SetUp();
    ASSERT_TRUE(UiSystemStart(nullptr));
  }
  // P driven from (0, 0) to (19, 0); the segment from Q (0, 5) to P.
  struct Scene {
    GeoPointFigure* p;
    GeoSegmentFigure* qp;
  };
  static Scene Build(GeoDocument& doc, int32_t steps = 20) {
    Scene s{};
    auto* a = new GeoPointFigure(GeoPt(0, 0));
    auto* b = new GeoPointFigure(GeoPt(19, 0));
    auto* q = new GeoPointFigure(GeoPt(0, 5));
    for (GeoFigure* f : {static_cast<GeoFigure*>(a), static_cast<GeoFigure*>(b), static_cast<GeoFigure*>(q)})
      doc.Store().AddFigure(f);
    auto* track = new GeoSegmentFigure(a, b);
    doc.Store().AddFigure(track);
    s.p = new GeoPointFigure(GeoPt(3, 0));
    doc.Store().AddFigure(s.p);
    s.qp = new GeoSegmentFigure(q, s.p);
    doc.Store().AddFigure(s.qp);
    doc.EndEdit();
    auto* item = new GeoRelation53(s.p, track, DecimalNumber(0), DecimalNumber(0), DecimalNumber(1));
    doc.Store().AddFigure(item);
    EXPECT_EQ(doc.EndEdit(), 0);
    doc.Animation().AddItem(item);
    doc.Animation().SetSteps(steps);
    return s;
  }
  // The figure alone selected; a segment's measurement shows its length.
  static void Select(GeoDocument& doc, GeoFigure* f) {
    doc.SelectAll(false);
    f->SetAttributeBits(kGeoAttrSelected, true);
    doc.RefreshMeasurement();
    if (f->TypeCode() == 10 && doc.CurrentMeasure()) doc.CurrentMeasure()->SetValue(kLengthView);
  }
  static std::unique_ptr<GeoArrayValueList> Column(const std::vector<int>& values, const char* caption) {
    auto c = std::make_unique<GeoArrayValueList>();
    c->values.SetCapacity(static_cast<int32_t>(values.size()));
    for (int v : values) c->values.Append(DecimalNumber(v));
    c->caption = MbString(caption);
    return c;
  }
  static std::string Captions(GeoAnimationTableDoc& t) {
    std::string out;
    for (GeoColumnCell& c : t.Cells()) out += c.column->caption.Text();
    return out;
  }
};

}}  // namespace

TEST_F(AnimationTableTest, ANumberMeasurementGivesAColumnOfItsValueAtEveryFrame) {
  GeoDocument doc;
  const Scene s = Build(doc);
  Select(doc, s.qp);
  ASSERT_TRUE(doc.CurrentMeasure());
  ASSERT_TRUE(doc.CurrentMeasure()->IsNumeric());
  GeoAnimationTableDoc table;
  ASSERT_TRUE(table.AddMeasurementColumns(doc));
  ASSERT_EQ(table.ColumnCount(), 1);
  const GeoArrayValueList& column = *table.Cell(0)->column;
  ASSERT_EQ(column.Count(), 20);
  // Each value is the measurement taken again at its frame.
  GeoMeasure* m = doc.CurrentMeasure().Get();
  for (int32_t k = 0; k < 20; ++k) {
    doc.Animation().SetFrame(k);
    doc.EndEdit();
    EXPECT_TRUE(Close(column.ValueAt(k), m->Value(m->View()))) << k;
    EXPECT_TRUE(Close(column.ValueAt(k), DecSqrt(DecimalNumber(k * k + 25)))) << k;
  }
  EXPECT_EQ(std::string(column.caption.Text()), std::string(m->Label(m->View()).Text()));
  // A second use adds a second column beside the first.
  ASSERT_TRUE(table.AddMeasurementColumns(doc));
  ASSERT_EQ(table.ColumnCount(), 2);
  EXPECT_EQ(table.Cell(1)->column->Count(), 20);
}

TEST_F(AnimationTableTest, APointGivesTheColumnsXAndYAndNothingElseGivesNone) {
  GeoDocument doc;
  const Scene s = Build(doc);
  GeoAnimationTableDoc table;
  // Without a measurement, nothing.
  doc.SelectAll(false);
  doc.RefreshMeasurement();
  EXPECT_FALSE(table.AddMeasurementColumns(doc));
  Select(doc, s.p);
  ASSERT_TRUE(doc.CurrentMeasure()->IsPointValued());
  ASSERT_TRUE(table.AddMeasurementColumns(doc));
  ASSERT_EQ(table.ColumnCount(), 2);
  EXPECT_EQ(Captions(table), "xy");
  for (int32_t k = 0; k < 20; ++k) {
    EXPECT_TRUE(Close(table.Cell(0)->column->ValueAt(k), DecimalNumber(k))) << k;
    EXPECT_TRUE(Close(table.Cell(1)->column->ValueAt(k), DecimalNumber(0))) << k;
  }
}

TEST_F(AnimationTableTest, CountsOfStepsThatNoColumnHoldsRunNothing) {
  for (int32_t steps : {1, 0, -3, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(steps);
    GeoDocument doc;
    const Scene s = Build(doc, steps);
    Select(doc, s.qp);
    GeoAnimationTableDoc table;
    ASSERT_TRUE(table.AddMeasurementColumns(doc));
    ASSERT_EQ(table.ColumnCount(), 1);
    EXPECT_LE(table.Cell(0)->column->Count(), steps == 1 ? 1 : 0);
  }
}

TEST_F(AnimationTableTest, EditCommandsTapsAndClipData) {
  auto* table = new GeoAnimationTableDoc();
  const DocumentRef keep(table);
  table->Append(Column({1, 2, 3}, "A"));
  table->Append(Column({4}, "B"));
  table->Append(Column({5, 6}, "C"));
  table->Append(Column({7}, "D"));
  auto window = std::make_unique<GeoAnimationTableWindow>(UiRect::Of(0, 120, 159, 239), nullptr, table, nullptr);
  GeoAnimationTableView* view = window->View();
  ASSERT_NE(view, nullptr);
  // 53 pixels a column, 12 a row of the longest column and 10 more.
  EXPECT_EQ(view->realRect.right - view->realRect.left + 1, 4 * 53);
  EXPECT_EQ(view->realRect.bottom - view->realRect.top + 1, 3 * 12 + 10);
  // Taps on B and D select them; a tap right of the last column nothing.
  auto* tool = static_cast<GeoAnimationTableTool*>(view->GetTool());
  ASSERT_NE(tool, nullptr);
  for (int x : {60, 170, 4 * 53 + 3}) {
    PaneEvent e;
    e.detail = UiPoint{static_cast<int16_t>(x), 5}.Packed();
    tool->PenDown(e);
    tool->PenUp(e);
  }
  EXPECT_EQ(view->ColumnAt(4 * 53 + 3), -1);
  std::unique_ptr<GeoColumnClip> clip(tool->QueryDragData());
  ASSERT_NE(clip, nullptr);
  MbString text;
  clip->GetData(&text, kClipText);
  EXPECT_EQ(std::string(text.Text()), "[[4,7]]");
  EXPECT_TRUE(clip->HasFormat(kClipColumns));
  EXPECT_FALSE(clip->HasFormat(kClipAttached));
  std::vector<GeoColumnCell> pasted;
  clip->GetData(&pasted, kClipColumns);
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_EQ(std::string(pasted[1].column->caption.Text()), "D");
  // A drag-data query of a window whose view the pen is not on gives
  // nothing; the slot keeps what it held.
  ClipItem* slot = nullptr;
  UiMessage query;
  query.type = GeoAnimationTableWindow::kDragDataRequest;
  query.SetPointer(&slot);
  window->Message(query);
  EXPECT_EQ(slot, nullptr);
  // Move to Front: B and D before A and C.
  ASSERT_TRUE(window->Command(GeoAnimationTableWindow::kMoveToFront));
  EXPECT_EQ(Captions(*table), "BDAC");
  ASSERT_TRUE(window->Command(GeoAnimationTableWindow::kDelete));
  EXPECT_EQ(Captions(*table), "AC");
  // Columns of different lengths copy as high as the longest.
  ASSERT_TRUE(window->Command(GeoAnimationTableWindow::kSelectAll));
  std::unique_ptr<GeoColumnClip> all(GeoColumnClip::FromSelection(*table));
  all->GetText(&text);
  // The cell past the shorter column stays empty, as the matrix makes it.
  EXPECT_EQ(std::string(text.Text()), "[[1,5],[2,6],[3,]]");
  NodeRef tree;
  all->GetData(&tree, kClipMath);
  ASSERT_TRUE(tree.IsSet());
  EXPECT_TRUE(all->HasFormat(kClipMath));
  ASSERT_TRUE(window->Command(GeoAnimationTableWindow::kClear));
  EXPECT_EQ(table->ColumnCount(), 0);
  EXPECT_EQ(GeoColumnClip::FromSelection(*table), nullptr);
  EXPECT_FALSE(window->Command(4000));
}

namespace { inline namespace TLX_UNITY_ID {

// The view drawn on the fixture's memory screen, without the window system.
class AnimationTableDrawTest : public GeoGraphEngineTest {};

}}  // namespace

TEST_F(AnimationTableDrawTest, ColumnsAreDrawnWithTheirLinesAndASelectedOneInverted) {
  auto* table = new GeoAnimationTableDoc();
  const DocumentRef keep(table);
  auto first = std::make_unique<GeoArrayValueList>();
  first->values.SetCapacity(2);
  first->values.Append(DecimalNumber(1));
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  first->values.Append(undefined);
  first->caption = MbString("A");
  table->Append(std::move(first));
  auto second = std::make_unique<GeoArrayValueList>();
  second->values.SetCapacity(1);
  second->values.Append(DecimalNumber(2));
  second->caption = MbString("B");
  table->Append(std::move(second));
  auto* view = new GeoAnimationTableView(UiRect::Of(0, 0, 10, 10), table);
  view->status |= kUiVisible;
  root.Add(view, false);
  screen.RebuildViewports(&root);
  // Two columns of 53 pixels; two value rows: 12 x 2 + 10 high.
  ASSERT_EQ(view->realRect.right, 105);
  ASSERT_EQ(view->realRect.bottom, 33);
  view->RepaintNow();
  // The left line of each column, the line under each header.
  for (int y = 0; y <= 33; ++y) {
    EXPECT_EQ(screen.GetPixel(0, y), 1) << y;
    EXPECT_EQ(screen.GetPixel(53, y), 1) << y;
  }
  for (int x = 0; x <= 105; ++x) EXPECT_EQ(screen.GetPixel(x, 12), 1) << x;
  // The undefined value is written as "Undefined": more ink than a digit.
  int ink2 = 0, ink1 = 0;
  for (int y = 25; y < 36; ++y) {
    for (int x = 2; x < 52; ++x) ink2 += screen.GetPixel(x, y);
  }
  for (int y = 13; y < 24; ++y) {
    for (int x = 2; x < 52; ++x) ink1 += screen.GetPixel(x, y);
  }
  EXPECT_GT(ink2, 3 * ink1);
  const int before = CountSet(screen);
  // Selected, the second column is drawn inverted.
  table->Cell(1)->flags |= GeoColumnCell::kSelected;
  view->RepaintNow();
  EXPECT_GT(CountSet(screen), before + 53 * 20);
  root.Remove(view, false);
  delete view;
}
