// Math text boxes: an empty text node stored and read back, undo and redo
// of an edit, a duplicate that shares its content until either is given a
// new one, boxes of measurements and expressions copied as math text, a
// document saved and read byte for byte and drawn alike, cut short anywhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/measure/geo_angle_mark.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "apps/geometry/plots/geo_plots.h"
#include "graph_engine_fixture.h"
#include "math2d/nodes/math_node.h"
#include "math2d/nodes/text_node.h"

namespace { inline namespace TLX_UNITY_ID {

// Puts math text boxes into documents and figure lists and follows their content node through
// saving, loading, undo and cloning. The helpers form a round trip: Saved turns a document into
// bytes, LoadInto reads them into another one, and Boxes and Text pick out what arrived. Content
// is compared both as text and as pixels, the latter by drawing through a viewport onto the
// fixture's screen. Edits are bracketed by BeginEdit and EndEdit, and Undo works on the bracketed
// change.
class MathTextBoxTest : public GeoGraphEngineTest {
 public:
  static std::vector<uint8_t> Saved(GeoDocument& doc) {
    return streamtest::WriteTwoPass([&](DataStream& s) { doc.Save(s); }).bytes;
  }
  // The first 32-bit word is consumed here because Load starts after it. The reader's error code
  // is returned, 0 for success.
  static int32_t LoadInto(GeoDocument& doc, const std::vector<uint8_t>& bytes) {
    auto reader = streamtest::ReaderOf(bytes);
    reader->ReadInt32();
    doc.Load(*reader);
    return reader->ErrorCode();
  }
  // Keeps list order, so indexes match the order in which the boxes were added. The pointers are
  // borrowed from the document.
  static std::vector<GeoMathTextBox*> Boxes(GeoDocument& doc) {
    std::vector<GeoMathTextBox*> out;
    GeoFigureListIter it(doc.Figures());
    while (GeoFigure* f = it.Next()) {
      if (auto* box = dynamic_cast<GeoMathTextBox*>(f)) out.push_back(box);
    }
    return out;
  }
  static std::string Text(const GeoMathTextBox* box) { return box->ContentText().Text(); }
};

}}  // namespace

TEST_F(MathTextBoxTest, ContentComesBackFromAFileAndDrawsTheSame) {
  GeoDocument doc;
  auto* empty = new GeoMathTextBox(GeoPt(-6, 4), new TextNode(MbString()));
  auto* full = new GeoMathTextBox(GeoPt(-2, 1), new TextNode(MbString("x+1=2")));
  doc.Store().AddFigure(empty);
  doc.Store().AddFigure(full);
  // Closes the edit that added the boxes before a new one is opened, so drawing and saving work on
  // settled figures.
  doc.EndEdit();
  doc.BeginEdit();
  auto canvas = Canvas();
  GeoFigureViewport view(&doc.Figures());
  Draw([&] { view.DrawCurve(*canvas); });
  const std::string drawn = Picture(screen, UiRect::Of(0, 0, 159, 99));
  // Guards the picture comparison further down: two blank screens would be equal as well.
  EXPECT_GT(CountSet(screen), 10);
  // The bounds follow the node's extent from the anchor down to the right.
  EXPECT_TRUE(full->Bounds().Contains(GeoPt("-1.9", "0.9")));
  // Writes sample files only when the variable names a directory; the checks do not depend on it.
  if (const char* seeds = std::getenv("GEO_FIGURE_SEED_DIR")) {
    std::vector<uint8_t> list = GeoSavedList(doc.Figures(), false);
    list.insert(list.begin(), uint8_t{4});  // the stream's version
    std::ofstream(std::string(seeds) + "/math_text_boxes", std::ios::binary)
        .write(reinterpret_cast<const char*>(list.data()), static_cast<std::streamsize>(list.size()));
  }
  const std::vector<uint8_t> bytes = Saved(doc);
  if (const char* seeds = std::getenv("GEO_DOCUMENT_SEED_DIR")) {
    std::ofstream(std::string(seeds) + "/math_text_boxes.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  GeoDocument back;
  ASSERT_EQ(LoadInto(back, bytes), 0);
  // Saving the loaded document again must give identical bytes, which also covers fields that no
  // getter here looks at.
  EXPECT_EQ(GeoHex(Saved(back)), GeoHex(bytes));
  const std::vector<GeoMathTextBox*> boxes = Boxes(back);
  ASSERT_EQ(boxes.size(), 2u);
  // An empty string must come back as a text node holding "", not as a box without content.
  ASSERT_NE(boxes[0]->Content(), nullptr);
  EXPECT_EQ(boxes[0]->Content()->Kind(), kNodeKindText);
  EXPECT_EQ(Text(boxes[0]), "");
  EXPECT_EQ(Text(boxes[1]), "x+1=2");
  // Without this the first drawing would still be on the screen and could hide anything the loaded
  // document fails to draw.
  screen.Clear();
  GeoFigureViewport backView(&back.Figures());
  Draw([&] { backView.DrawCurve(*canvas); });
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, 159, 99)), drawn);
  // Cut short anywhere: an error and an empty store.
  for (size_t cut = 4; cut < bytes.size(); cut += 5) {
    GeoDocument part;
    // Cuts start at 4 so that the leading word is whole. The step of 5 gives lengths 4, 9, 14, 19,
    // which fall on every offset within a 4-byte word.
    EXPECT_NE(LoadInto(part, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)), 0) << cut;
    EXPECT_EQ(part.Store().Count(), 0) << cut;
  }
}

TEST_F(MathTextBoxTest, UndoShowsThePreviousContentAndRedoTheEdit) {
  GeoDocument doc;
  auto* box = new GeoMathTextBox(GeoPt(0, 0), new TextNode(MbString("before")));
  doc.Store().AddFigure(box);
  doc.EndEdit();
  // Opens a separate edit, so that Undo takes back the new content and not the adding of the box.
  doc.BeginEdit();
  box->SetContent(new TextNode(MbString("after")));
  doc.EndEdit();
  EXPECT_EQ(Text(box), "after");
  doc.Undo();
  EXPECT_EQ(Text(box), "before");
  // There is no redo call: a second Undo swaps the undone state back in.
  doc.Undo();
  EXPECT_EQ(Text(box), "after");
}

TEST_F(MathTextBoxTest, ADuplicateSharesItsContentUntilEitherGetsANewOne) {
  GeoHeld<GeoMathTextBox> box(GeoPt(1, 2), new TextNode(MbString("shared")));
  box->SetLabel("7");
  GeoFigureList list;
  auto* copy = dynamic_cast<GeoMathTextBox*>(box->CloneInto(list));
  ASSERT_NE(copy, nullptr);
  // Compares pointers, not text: the clone refers to the very same node.
  EXPECT_EQ(copy->Content(), box->Content());
  EXPECT_EQ(std::string(copy->GetLabel().Text()), "7");
  EXPECT_TRUE(GeoPointEqual(copy->GetPosition(), GeoPt(1, 2)));
  // Once per copy operation.
  EXPECT_EQ(box->CloneInto(list), copy);
  copy->SetContent(new TextNode(MbString("mine")));
  EXPECT_EQ(Text(box), "shared");
  box->SetContent(new TextNode(MbString("other")));
  EXPECT_EQ(Text(copy), "mine");
  // The box remembers its copy, which is why the second CloneInto returned it; the link has to be
  // dropped once the copying is over.
  box->ClearCloneLink();
}

TEST_F(MathTextBoxTest, MeasurementAndExpressionBoxesAreCopiedAsTheirText) {
  // Selects the plain number format, so that the length reads "3" without decimals.
  StupSetPackedOption(0, 0);
  GeoDocument doc;
  auto* a = new GeoPointFigure(GeoPt(0, 0));
  auto* b = new GeoPointFigure(GeoPt(3, 0));
  auto* c = new GeoPointFigure(GeoPt(0, 2));
  for (GeoFigure* f : {static_cast<GeoFigure*>(a), static_cast<GeoFigure*>(b), static_cast<GeoFigure*>(c)}) {
    doc.Store().AddFigure(f);
  }
  auto* s1 = new GeoSegmentFigure(a, b);
  auto* s2 = new GeoSegmentFigure(a, c);
  doc.Store().AddFigure(s1);
  doc.Store().AddFigure(s2);
  doc.EndEdit();
  auto* m = new SegmentMeasure(s1);
  m->SetValue(kLengthView);
  auto* length = new GeoMeasureBox(m, 0, GeoPt(2, 2));
  length->SetText(MbString("L="));
  doc.Store().AddFigure(length);
  // With this unit the right angle between the two segments, one along each axis, reads 90.
  SetAngleUnit(2);
  // One measurement serves two boxes, the mark and its label, which are then linked to each other
  // in both directions.
  auto* pair = new SegmentPairMeasure(s1, s2);
  pair->SetValue(kAngleView);
  auto* mark = new GeoMeasureBox(pair, 1, GeoPt(0, 0));
  auto* label = new GeoMeasureBox(pair, 2, GeoPt(0, 0));
  doc.Store().AddFigure(mark);
  doc.Store().AddFigure(label);
  mark->Decoration()->SetLink(0, label);
  label->Decoration()->SetLink(1, mark);
  GeoFigureList list;
  auto* fromLength = dynamic_cast<GeoMathTextBox*>(length->CloneInto(list));
  ASSERT_NE(fromLength, nullptr);
  EXPECT_EQ(Text(fromLength), "L=3");
  auto* fromMark = dynamic_cast<GeoMathTextBox*>(mark->CloneInto(list));
  ASSERT_NE(fromMark, nullptr);
  EXPECT_EQ(Text(fromMark), "90");
  // A label whose mark is selected goes with the mark only.
  mark->SetAttributeBits(kGeoAttrSelected, true);
  EXPECT_EQ(label->CloneInto(list), nullptr);
  // Only these two produced copies and hold links; the label returned null.
  for (GeoFigure* f : {static_cast<GeoFigure*>(length), static_cast<GeoFigure*>(mark)}) f->ClearCloneLink();
}
