// The document's paste of what the clipboard holds: figures before everything else, an item
// that also offers format 12 not at all, a text or an expression that describes a figure as
// that figure and anything else as a math text box at the view's corner plus the offset
// (the offset alone without a view), a list never read as figures; the duplicate at a tap;
// the expression box with its name and caption.
#include <gtest/gtest.h>

#include "apps/geometry/document/geo_clip_data.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "graph_engine_fixture.h"
#include "math2d/edit/clip_item.h"
#include "math2d/nodes/text_node.h"
#include "numtext/decimal_builtin.h"

namespace { inline namespace TLX_UNITY_ID {

double D(const DecimalNumber& x) { return BcdToDouble(&x); }

// Figures that also claim the format no geometry paste takes.
class RefusedClip : public GeoClipData {
 public:
  using GeoClipData::GeoClipData;
  bool HasFormat(int format) const override { return format == 12 || GeoClipData::HasFormat(format); }
};

class PasteTest : public GeoGraphEngineTest {
 protected:
  static int Count(GeoDocument& doc, uint32_t type) {
    int n = 0;
    GeoFigureList& list = doc.Figures();
    for (GeoFigure* f = list.First(); f; f = list.Next()) n += f->TypeCode() == type;
    return n;
  }
  static int All(GeoDocument& doc) { return doc.Figures().Count(); }
  static GeoRect View() {
    GeoRect r;
    r.SetFromCorners(GeoPt(-5, -4), GeoPt(5, 4));
    return r;
  }
  static GeoPointFigure* AddPoint(GeoDocument& doc, int x, int y) {
    auto* p = new GeoPointFigure(GeoPt(x, y));
    doc.Store().AddFigure(p);
    doc.EndEdit();
    return p;
  }
  static void ExpectAt(const GeoFigure* f, double x, double y) {
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(D(f->GetPosition().x), x, 1e-9);
    EXPECT_NEAR(D(f->GetPosition().y), y, 1e-9);
  }
};


TEST_F(PasteTest, TextsAndExpressionsBecomeTheirFiguresOrAMathTextBoxAtTheViewsCorner) {
  struct Row {
    const char* text;
    bool math;        // offered as a math tree (format 1) rather than a text (format 0)
    uint32_t figure;  // the figure made from the text, 59 for a math text box
  };
  const Row rows[] = {
      {"2x+3y=6", false, 6}, {"x^2+y^2=4", true, 4},
      // Not a figure: a box showing the text.
      {"\"note\"", false, 59}, {"\"note\"", true, 59},
      // A list's value is never offered to the figure reader.
      {"{1,2}", true, 59}, {"{2x+3y=6}", true, 59},
  };
  for (const Row& row : rows) {
    GeoDocument doc;
    NodeRef node(new TextNode(MbString(row.text)));
    ClipMathItem math(node);
    ClipTextItem text(row.text);
    const ClipItem& clip = row.math ? static_cast<const ClipItem&>(math) : text;
    GeoFigure* box = doc.PasteClip(&clip, GeoPt("0.5", "-0.5"), View());
    ASSERT_EQ(All(doc), 1) << row.text;
    EXPECT_EQ(doc.Figures().First()->TypeCode(), row.figure) << row.text;
    if (row.figure != 59) {
      EXPECT_EQ(box, nullptr);
      continue;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box, doc.Figures().First());
    ExpectAt(box, -4.5, 3.5);
    EXPECT_STREQ(static_cast<GeoMathTextBox*>(box)->ContentText().Text(), row.text);
  }
  // Without a view the box lands at the offset itself; an empty text makes nothing.
  GeoDocument doc;
  ClipTextItem note("\"note\"");
  ExpectAt(doc.PasteClipAt(&note, GeoPt(2, 3)), 2, 3);
  ClipTextItem empty("");
  EXPECT_EQ(doc.PasteClipAt(&empty, GeoPt(2, 3)), nullptr);
  EXPECT_EQ(All(doc), 1);
  EXPECT_EQ(doc.PasteClip(nullptr, GeoPt(0, 0), View()), nullptr);
}

TEST_F(PasteTest, FiguresComeFirstAndNothingIsPastedFromAnItemThatOffersFormat12) {
  GeoDocument doc;
  GeoPointFigure* p = AddPoint(doc, 1, 1);
  p->SetAttributeBits(kGeoAttrSelected, true);
  GeoClipData* copies = doc.CopySelection();
  ASSERT_NE(copies, nullptr);
  // The figures win over the text and tree the item offers as well.
  EXPECT_EQ(doc.PasteClip(copies, GeoPt(2, -2), View()), nullptr);
  ASSERT_EQ(Count(doc, 7), 2);
  ASSERT_EQ(Count(doc, 59), 0);
  GeoFigure* copy = nullptr;
  for (GeoFigure* f = doc.Figures().First(); f; f = doc.Figures().Next())
    if (f != p) copy = f;
  ExpectAt(copy, 3, -1);
  delete copies;

  GeoFigureList* list = new GeoFigureList();
  p->CloneInto(*list);
  p->ClearCloneLink();
  RefusedClip refused(&doc, list, true);
  EXPECT_EQ(doc.PasteClip(&refused, GeoPt(2, -2), View()), nullptr);
  EXPECT_EQ(All(doc), 2);
}

TEST_F(PasteTest, DuplicateAtATapTranslatesTheSelectedCopiesByTheSnappedTap) {
  GeoDocument doc;
  GeoPointFigure* a = AddPoint(doc, 1, 1);
  GeoPointFigure* b = AddPoint(doc, 4, 1);
  auto* s = new GeoSegmentFigure(a, b);
  doc.Store().AddFigure(s);
  doc.EndEdit();
  s->SetAttributeBits(kGeoAttrSelected, true);
  a->SetAttributeBits(kGeoAttrSelected, true);
  b->SetAttributeBits(kGeoAttrSelected, true);
  doc.DuplicateAt(GeoPt("2.04", "-2.97"), GeoNum("0.1"));
  ASSERT_EQ(Count(doc, 10), 2);
  ASSERT_EQ(Count(doc, 7), 4);
  GeoFigure* copy = nullptr;
  for (GeoFigure* f = doc.Figures().First(); f; f = doc.Figures().Next())
    if (f->TypeCode() == 10 && f != s) copy = f;
  ASSERT_NE(copy, nullptr);
  const GeoPointPair ends = GeoSegmentEnds(copy);
  EXPECT_NEAR(D(ends.first.x), 3, 1e-9);
  EXPECT_NEAR(D(ends.first.y), -2, 1e-9);
  EXPECT_NEAR(D(ends.second.x), 6, 1e-9);
  // One undoable step: undo takes every copy back.
  doc.Undo();
  EXPECT_EQ(Count(doc, 10), 1);
  EXPECT_EQ(Count(doc, 7), 2);
}

TEST_F(PasteTest, AnExpressionBoxIsNamedAndCaptionedAndAnExpressionFigureCopiesItsNode) {
  GeoDocument doc;
  GeoExpressionBox* first = doc.CreateExpressionBox(GeoPt(1, 2));
  GeoExpressionBox* second = doc.CreateExpressionBox(GeoPt(1, 1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(first->GetText().Text(), "EXPR=");
  EXPECT_FALSE(first->GetLabel().IsEmpty());
  EXPECT_NE(first->GetLabel(), second->GetLabel());
  ExpectAt(first, 1, 2);

  NodeRef node(new TextNode(MbString("abc")));
  GeoMathTextBox* box = doc.CreateExpressionFigure(node, GeoPt(0, 0));
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box->Content(), node.Get());
  EXPECT_STREQ(box->ContentText().Text(), "abc");
  EXPECT_EQ(Count(doc, 59), 1);
}

}}  // namespace
