// The figures copied to the clipboard (what a copy takes, its formats, its
// end), the figure link (its refresh from text and from copied figures, the
// export, figures from link data) and the angle-mark pair
// made from the current measurement.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/geometry/document/geo_clip_data.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_figure_link.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/measure/geo_angle_mark.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "graph_engine_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

class ClipLinkTest : public GeoGraphEngineTest {
 public:
  static GeoPointFigure* At(GeoDocument& doc, int x, int y) {
    auto* f = new GeoPointFigure(GeoPt(x, y));
    doc.Store().AddFigure(f);
    return f;
  }
  static GeoSegmentFigure* Segment(GeoDocument& doc, GeoPointFigure* a, GeoPointFigure* b) {
    auto* s = new GeoSegmentFigure(a, b);
    doc.Store().AddFigure(s);
    return s;
  }
  static std::vector<GeoFigure*> Live(GeoFigureList& list) {
    std::vector<GeoFigure*> out;
    GeoFigureListIter it(list);
    while (GeoFigure* f = it.Next()) out.push_back(f);
    return out;
  }
  // Whether the copies hold a type-27 relation on the copy of point.
  static bool HasIncidenceOf(GeoFigureList& copies, GeoFigure* point) {
    for (GeoFigure* f : Live(copies)) {
      auto* r = dynamic_cast<GeoRelation*>(f);
      if (r && f->TypeCode() == 27 && point->CloneLink() && r->FirstParent() == point->CloneLink()) return true;
    }
    return false;
  }
  // A link to figure whose partner carries item.
  struct Linked {
    ShortRef link;
    ShortRef connection;
    GeoFigureLink* Link() const { return static_cast<GeoFigureLink*>(link.Get()); }
  };
  static Linked LinkWithSource(GeoDocument& doc, GeoFigure* figure, ClipItem* item) {
    Linked out;
    auto* link = new GeoFigureLink(&doc, figure);
    out.link = link;
    auto* connection = new Connection();
    out.connection = connection;
    connection->Attach(link);
    connection->PushValue(std::make_unique<GeoLinkSourceValue>(item));
    return out;
  }
};

}}  // namespace

TEST_F(ClipLinkTest, ACopyTakesTheSelectionAndTheConstraintsWhoseFiguresAllGo) {
  GeoDocument doc;
  GeoPointFigure* a = At(doc, 0, 0);
  GeoPointFigure* b = At(doc, 4, 0);
  GeoPointFigure* c = At(doc, 4, 3);
  GeoPointFigure* d = At(doc, 1, 0);
  GeoSegmentFigure* ab = Segment(doc, a, b);
  GeoSegmentFigure* bc = Segment(doc, b, c);
  auto* onAb = new GeoRelation27(d, ab);
  doc.Store().AddFigure(onAb);
  doc.EndEdit();
  const int32_t objects = doc.Store().Objects().Count();
  struct Case {
    bool selectD;
    bool relationCopied;
  };
  for (const Case& k : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(k.selectD);
    doc.SelectAll(false);
    ab->SetAttributeBits(kGeoAttrSelected, true);
    d->SetAttributeBits(kGeoAttrSelected, k.selectD);
    std::unique_ptr<GeoClipData> clip(doc.CopySelection());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Document(), &doc);
    GeoFigureList& copies = *clip->Figures();
    // The segment brings its ends and their end relations.
    for (GeoFigure* f : {static_cast<GeoFigure*>(a), static_cast<GeoFigure*>(b), static_cast<GeoFigure*>(ab)}) {
      ASSERT_NE(f->CloneLink(), nullptr);
      EXPECT_TRUE(copies.Contains(f->CloneLink()));
      EXPECT_NE(f->CloneLink(), f);
    }
    EXPECT_NE(ab->FirstEndRelation()->CloneLink(), nullptr);
    // C is not selected: the second segment and its end relation at B stay.
    EXPECT_EQ(c->CloneLink(), nullptr);
    EXPECT_EQ(bc->CloneLink(), nullptr);
    EXPECT_EQ(bc->FirstEndRelation()->CloneLink(), nullptr);
    // The point on the segment goes with the segment only when selected.
    EXPECT_EQ(d->CloneLink() != nullptr, k.selectD);
    EXPECT_EQ(HasIncidenceOf(copies, d), k.relationCopied);
    // Copies refer to copies, never to the document's figures.
    for (GeoFigure* f : Live(copies)) {
      for (int32_t i = 0; GeoFigure* p = f->ParentAt(i); ++i) EXPECT_TRUE(copies.Contains(p));
    }
    const int32_t copied = copies.Count();
    EXPECT_EQ(copied, k.selectD ? 7 : 5);
    // The copies go with the clip data (the leak check of the sanitized
    // build sees any that stays); the document's figures keep their holders.
    const uint16_t aUses = a->UseCount();
    clip.reset();
    EXPECT_EQ(a->UseCount(), aUses);
    // The document's figures are whole after the copies went.
    EXPECT_EQ(doc.Store().Objects().Count(), objects);
    EXPECT_EQ(doc.EndEdit(), 0);
    EXPECT_TRUE(ab->IsDefined());
  }
  // The document still saves and loads whole.
  const auto bytes = streamtest::WriteTwoPass([&](DataStream& s) { doc.Save(s); }).bytes;
  GeoDocument again;
  StreamResetByteOrder();
  auto reader = streamtest::ReaderOf(bytes);
  reader->ReadInt32();
  again.Load(*reader);
  EXPECT_EQ(reader->ErrorCode(), 0);
  EXPECT_EQ(again.Store().Objects().Count(), objects);
}

TEST_F(ClipLinkTest, TheClipDataOffersTheMeasurementOfItsFiguresAsTextAndTree) {
  GeoDocument doc;
  GeoPointFigure* a = At(doc, 0, 0);
  GeoPointFigure* b = At(doc, 3, 4);
  GeoSegmentFigure* ab = Segment(doc, a, b);
  doc.EndEdit();
  ab->SetAttributeBits(kGeoAttrSelected, true);
  doc.RefreshMeasurement();
  ASSERT_TRUE(doc.CurrentMeasure());
  const MbString expected = doc.CurrentMeasure()->DefaultText();
  ASSERT_FALSE(expected.IsEmpty());
  std::unique_ptr<GeoClipData> clip(doc.CopySelection());
  ASSERT_NE(clip, nullptr);
  for (int format : {0, 1, 4}) EXPECT_TRUE(clip->HasFormat(format)) << format;
  for (int format : {2, 3, 5, 8, 9, 11}) EXPECT_FALSE(clip->HasFormat(format)) << format;
  MbString text;
  EXPECT_EQ(clip->GetData(&text, kClipText), kClipText);
  EXPECT_EQ(std::string(text.Text()), std::string(expected.Text()));
  MbString asked;
  clip->GetData(&asked, kClipMultiLineText);
  EXPECT_EQ(std::string(asked.Text()), std::string(expected.Text()));
  NodeRef tree;
  clip->GetData(&tree, kClipMath);
  EXPECT_TRUE(tree.IsSet());
  NodeRef asTree9;
  clip->GetData(&asTree9, kClipMultiLineMath);
  EXPECT_TRUE(asTree9.IsSet());
  GeoClipFigures pair;
  EXPECT_EQ(clip->GetData(&pair, kClipGeoFigures), kClipGeoFigures);
  EXPECT_EQ(pair.document, &doc);
  EXPECT_EQ(pair.figures, clip->Figures());
  // An attached object brings format 2.
  struct Seven : ClipAttachment {
    int Value() const override { return 7; }
  };
  clip->Attach(new Seven());
  EXPECT_TRUE(clip->HasFormat(kClipAttached));
  int value = 0;
  clip->GetData(&value, kClipAttached);
  EXPECT_EQ(value, 7);
  // Copies that no measurement fits give no text and no tree.
  doc.SelectAll(false);
  std::unique_ptr<GeoClipData> empty(doc.CopySelection());
  MbString none("x");
  empty->GetText(&none);
  EXPECT_EQ(std::string(none.Text()), "x");
  NodeRef noTree;
  empty->GetMath(&noTree);
  EXPECT_FALSE(noTree.IsSet());
}

TEST_F(ClipLinkTest, ALinkRefreshesFromTextOnceAndThenReportsItMatches) {
  GeoDocument doc;
  auto* line = new GeoLineFigure(DecimalNumber(0), DecimalNumber(1), DecimalNumber(0));
  doc.Store().AddFigure(line);
  doc.EndEdit();
  Linked l = LinkWithSource(doc, line, new ClipTextItem("y=2x+1"));
  EXPECT_FALSE(l.Link()->IsCurrent());
  EXPECT_EQ(l.Link()->TryAccept(), Port::kAccepted);
  // y = 2x + 1 through (0, 1) and (1, 3).
  EXPECT_TRUE(DecIsNearZero(GeoLineValueAt(GeoPt(0, 1), line->GetLine())));
  EXPECT_TRUE(DecIsNearZero(GeoLineValueAt(GeoPt(1, 3), line->GetLine())));
  EXPECT_TRUE(l.Link()->IsCurrent());
  EXPECT_EQ(l.Link()->TryAccept(), 2);
  // The change needs no following: the previous line is the new one.
  EXPECT_TRUE(line->PreviousValue().IsExactlyEqual(line->Value()));
  // A text that makes no line, or a figure of another kind, is refused.
  for (const char* text : {"x^2+y^2=4", "1+", ""}) {
    Linked other = LinkWithSource(doc, line, new ClipTextItem(text));
    EXPECT_EQ(other.Link()->TryAccept(), Port::kRejected) << text;
    EXPECT_FALSE(other.Link()->IsCurrent()) << text;
  }
  // A link without a partner value has no source.
  GeoFigureLink alone(&doc, line);
  ShortRef made;
  EXPECT_FALSE(alone.ResolveSource(&made));
  EXPECT_EQ(alone.TryAccept(), Port::kRejected);
}

TEST_F(ClipLinkTest, CopiedFiguresGiveTheirOneSelectedFigureAndTwoGiveNone) {
  GeoDocument source;
  auto* l1 = new GeoLineFigure(DecimalNumber(1), DecimalNumber(-1), DecimalNumber(0));
  auto* l2 = new GeoLineFigure(DecimalNumber(1), DecimalNumber(1), DecimalNumber(0));
  source.Store().AddFigure(l1);
  source.Store().AddFigure(l2);
  source.EndEdit();
  GeoDocument doc;
  auto* line = new GeoLineFigure(DecimalNumber(0), DecimalNumber(1), DecimalNumber(0));
  doc.Store().AddFigure(line);
  doc.EndEdit();
  l1->SetAttributeBits(kGeoAttrSelected, true);
  l2->SetAttributeBits(kGeoAttrSelected, true);
  Linked two = LinkWithSource(doc, line, source.CopySelection());
  ShortRef made;
  EXPECT_FALSE(two.Link()->ResolveSource(&made));
  EXPECT_EQ(two.Link()->TryAccept(), 1);
  l2->SetAttributeBits(kGeoAttrSelected, false);
  Linked one = LinkWithSource(doc, line, source.CopySelection());
  EXPECT_EQ(one.Link()->TryAccept(), Port::kAccepted);
  EXPECT_TRUE(line->IsSameGeometry(l1));
  EXPECT_EQ(one.Link()->TryAccept(), 2);
}

TEST_F(ClipLinkTest, TheExportHoldsACopyOfTheFigureAloneSelectedAndOutlivesNothing) {
  GeoDocument doc;
  GeoPointFigure* a = At(doc, 0, 0);
  GeoPointFigure* b = At(doc, 2, 1);
  GeoSegmentFigure* ab = Segment(doc, a, b);
  doc.EndEdit();
  a->SetAttributeBits(kGeoAttrSelected, true);
  GeoFigureLink link(&doc, ab);
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<GeoClipData> data(link.ExportFigure());
    ASSERT_NE(data, nullptr);
    GeoFigure* first = nullptr;
    GeoFigure* second = nullptr;
    const GeoFigureFilter filter(data->Figures());
    ASSERT_EQ(filter.CountSelected(&first, &second), 1);
    EXPECT_EQ(first->TypeCode(), ab->TypeCode());
    EXPECT_TRUE(ab->IsSameGeometry(first));
    EXPECT_NE(first, ab);
    // The document keeps no memo of the copies.
    EXPECT_EQ(a->CloneLink(), nullptr);
    EXPECT_EQ(ab->CloneLink(), nullptr);
  }
  // The figure of the link's data outlives the data it came from.
  const ShortRef figure = FigureFromLinkData(&link);
  ASSERT_TRUE(figure);
  auto* copy = static_cast<GeoFigure*>(figure.Get());
  EXPECT_TRUE(ab->IsSameGeometry(copy));
  EXPECT_TRUE(ab->SameKindAs(copy));
  // A link is cloned with its document and figure; a data item of no kind
  // gives no figure.
  std::unique_ptr<GeoFigureLink> clone(link.Clone());
  EXPECT_EQ(clone->Document(), &doc);
  EXPECT_EQ(clone->Figure(), ab);
  EXPECT_FALSE(FigureFromData(nullptr, 0));
  ClipItem bare;
  EXPECT_FALSE(FigureFromData(&bare, 0));
}

TEST_F(ClipLinkTest, TheAttachedAngleIsAPairOfLinkedBoxesOfTwoLinesOnly) {
  GeoDocument doc;
  GeoPointFigure* v = At(doc, 0, 0);
  GeoSegmentFigure* s1 = Segment(doc, v, At(doc, 4, 0));
  GeoSegmentFigure* s2 = Segment(doc, v, At(doc, 0, 3));
  doc.EndEdit();
  // Without a measurement of two lines nothing is made.
  EXPECT_EQ(doc.CreateAttachedAngle(GeoPt(1, 1)), nullptr);
  s1->SetAttributeBits(kGeoAttrSelected, true);
  doc.RefreshMeasurement();
  EXPECT_EQ(doc.CreateAttachedAngle(GeoPt(1, 1)), nullptr);
  const int32_t before = doc.Store().Objects().Count();
  s2->SetAttributeBits(kGeoAttrSelected, true);
  doc.RefreshMeasurement();
  ASSERT_TRUE(doc.CurrentMeasure());
  GeoMeasureBox* mark = doc.CreateAttachedAngle(GeoPt(1, 1));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(doc.Store().Objects().Count(), before + 2);
  ASSERT_EQ(mark->DecorationKind(), 1);
  GeoMeasureBox* label = mark->Decoration()->Link(0);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->DecorationKind(), 2);
  EXPECT_EQ(label->Decoration()->Link(1), mark);
  EXPECT_EQ(mark->Decoration()->Link(1), nullptr);
  EXPECT_EQ(label->Decoration()->Link(0), nullptr);
  EXPECT_EQ(mark->Measurement()->View(), kAngleView);
  // One undo takes the pair away.
  doc.Undo();
  EXPECT_EQ(doc.Store().Objects().Count(), before);
}

TEST_F(ClipLinkTest, TheStreamMakesLinksOfTheirClassOnly) {
  std::unique_ptr<StreamObject> made(GeoFigureLink::Make(GeoFigureLink::kTypeCode));
  ASSERT_NE(dynamic_cast<GeoFigureLink*>(made.get()), nullptr);
  EXPECT_EQ(static_cast<GeoFigureLink*>(made.get())->TypeCode(), 503u);
  EXPECT_EQ(GeoFigureLink::Make(504), nullptr);
}
