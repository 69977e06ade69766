// Expression boxes: tokens without spaces, the command text of references to
// numbers, points and other expression boxes, refused references and
// syntax, the value after the measured figure moves, undo, the stored token
// list, and reference cycles that only a copy or a file can make.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "graph_engine_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

class ExpressionBoxTest : public GeoGraphEngineTest {
 public:
  void SetUp() override {
    GeoGraphEngineTest::SetUp();
    StupSetPackedOption(0, 0);  // the set-up's format: Normal
    a = At(0, 0);
    b = At(3, 0);
    seg = new GeoSegmentFigure(a, b);
    doc.Store().AddFigure(seg);
    c = At(3, 4);
    doc.EndEdit();
    length = Box(new SegmentMeasure(seg), kLengthView, "1");
    point = Box(new PointMeasure(c), kCoordinatesView, "2");
  }
  GeoPointFigure* At(int x, int y) {
    auto* p = new GeoPointFigure(GeoPt(x, y));
    doc.Store().AddFigure(p);
    return p;
  }
  GeoMeasureBox* Box(GeoMeasure* m, MeasureView view, const char* name) {
    m->SetValue(view);
    auto* box = new GeoMeasureBox(m, 0, GeoPt(1, 1));
    box->SetLabel(name);
    doc.Store().AddFigure(box);
    return box;
  }
  GeoExpressionBox* Expr(const char* name) {
    auto* box = new GeoExpressionBox(GeoPt(2, 2));
    box->SetLabel(name);
    box->SetText(MbString("EXPR="));
    doc.Store().AddFigure(box);
    return box;
  }
  int32_t Set(GeoExpressionBox* box, const char* text) {
    error = MbString();
    return box->SetExpressionText(MbString(text), &doc.Store(), &error);
  }
  static std::vector<std::string> TokenTexts(const GeoExpressionBox* box) {
    std::vector<std::string> out;
    for (const GeoExprToken& t : box->Tokens()) out.emplace_back(t.text.Text());
    return out;
  }
  static std::string Shown(GeoExpressionBox* box) {
    box->RefreshValueText();
    return box->GetShownText().Text();
  }

  GeoDocument doc;
  GeoPointFigure* a = nullptr;
  GeoPointFigure* b = nullptr;
  GeoPointFigure* c = nullptr;
  GeoSegmentFigure* seg = nullptr;
  GeoMeasureBox* length = nullptr;
  GeoMeasureBox* point = nullptr;
  MbString error;
};

}}  // namespace

TEST_F(ExpressionBoxTest, SpacesMakeNoDifferenceAndReferencesBecomeValues) {
  GeoExpressionBox* e = Expr("3");
  ASSERT_EQ(Set(e, " @1 + 2 "), -1);
  const std::vector<std::string> spaced = TokenTexts(e);
  ASSERT_EQ(Set(e, "@1+2"), -1);
  EXPECT_EQ(TokenTexts(e), spaced);
  EXPECT_EQ(TokenTexts(e), (std::vector<std::string>{"@1", "+2"}));
  EXPECT_EQ(e->Tokens()[0].Referenced(), length);
  const std::string value = length->ValueText12().Text();
  EXPECT_EQ(std::string(e->CommandText().Text()), "approx((" + value + ")+2)");
  EXPECT_EQ(std::string(e->ExpressionText().Text()), "@1+2");
  EXPECT_EQ(Shown(e), "EXPR=5");
  // The measured segment grows: the next refresh shows it.
  b->SetPointValue(DecimalNumber(5), DecimalNumber(0));
  b->SetChanged(1);
  doc.EndEdit();
  EXPECT_EQ(Shown(e), "EXPR=7");
  // Coordinates of a point, and a letter after a plain number.
  ASSERT_EQ(Set(e, "@2X*@2Y"), -1);
  EXPECT_EQ(std::string(e->CommandText().Text()), "approx((3)*(4))");
  EXPECT_EQ(Shown(e), "EXPR=12");
  ASSERT_EQ(Set(e, "@1X"), -1);
  EXPECT_EQ(std::string(e->CommandText().Text()), "approx((" + std::string(length->ValueText12().Text()) + ")X)");
  // Another expression box goes in parentheses.
  GeoExpressionBox* f = Expr("4");
  ASSERT_EQ(Set(e, "@1+2"), -1);
  ASSERT_EQ(Set(f, "@3*10"), -1);
  EXPECT_EQ(Shown(f), "EXPR=70");
  EXPECT_EQ(GeoExprReferenceText(f), MbString("@4"));
}

TEST_F(ExpressionBoxTest, RefusedTextsLeaveThePreviousExpression) {
  GeoExpressionBox* e = Expr("3");
  GeoExpressionBox* f = Expr("4");
  ASSERT_EQ(Set(e, "@1*2"), -1);
  ASSERT_EQ(Set(f, "@3+1"), -1);
  struct Case {
    GeoExpressionBox* box;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {e, "@9+1", "Invalid Measurement @9"},  // no such box
      {e, "@3+1", "Invalid Measurement @3"},  // itself
      {e, "@4+1", "Invalid Measurement @4"},  // a box that refers back
      {e, "1+@2", "Invalid Measurement @2"},  // a point without a coordinate
      {e, "@1+", "Invalid Syntax"},
      {f, "2+*@3", "Invalid Syntax"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const std::string before = k.box->ExpressionText().Text();
    EXPECT_GE(Set(k.box, k.text), 0);
    EXPECT_EQ(std::string(error.Text()), k.error);
    EXPECT_EQ(std::string(k.box->ExpressionText().Text()), before);
  }
  // Digits after the letter keep to the reference, whose name is then "1X2".
  EXPECT_EQ(Set(e, "@1X2"), 4);
  // Spaces only: nothing changes and the answer is success.
  EXPECT_EQ(Set(e, "   "), -1);
  EXPECT_EQ(std::string(e->ExpressionText().Text()), "@1*2");
  EXPECT_EQ(Shown(e), "EXPR=6");
}

TEST_F(ExpressionBoxTest, UndoAndTheStoredTokensBringTheExpressionBack) {
  GeoExpressionBox* e = Expr("3");
  GeoExpressionBox* f = Expr("4");
  ASSERT_EQ(Set(e, "@1+@2Y"), -1);
  ASSERT_EQ(Set(f, "@3/2"), -1);
  doc.EndEdit();
  doc.BeginEdit();
  ASSERT_EQ(Set(e, "7"), -1);
  doc.Undo();
  EXPECT_EQ(std::string(e->ExpressionText().Text()), "@1+@2Y");
  EXPECT_EQ(Shown(f), "EXPR=3.5");
  if (const char* seeds = std::getenv("GEO_FIGURE_SEED_DIR")) {
    std::vector<uint8_t> list = GeoSavedList(doc.Figures(), false);
    list.insert(list.begin(), uint8_t{4});  // the stream's version
    std::ofstream(std::string(seeds) + "/expression_boxes", std::ios::binary)
        .write(reinterpret_cast<const char*>(list.data()), static_cast<std::streamsize>(list.size()));
  }
  const std::vector<uint8_t> bytes = streamtest::WriteTwoPass([&](DataStream& s) { doc.Save(s); }).bytes;
  if (const char* seeds = std::getenv("GEO_DOCUMENT_SEED_DIR")) {
    std::ofstream(std::string(seeds) + "/expression_boxes.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  GeoDocument back;
  {
    auto reader = streamtest::ReaderOf(bytes);
    reader->ReadInt32();
    back.Load(*reader);
    ASSERT_EQ(reader->ErrorCode(), 0);
  }
  EXPECT_EQ(GeoHex(streamtest::WriteTwoPass([&](DataStream& s) { back.Save(s); }).bytes), GeoHex(bytes));
  std::vector<std::string> shown;
  GeoFigureListIter it(back.Figures());
  while (GeoFigure* g = it.Next()) {
    if (auto* x = dynamic_cast<GeoExpressionBox*>(g)) shown.push_back(Shown(x));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"EXPR=7", "EXPR=3.5"}));
  // Cut short anywhere: an error and an empty store.
  for (size_t cut = 4; cut < bytes.size(); cut += 9) {
    GeoDocument part;
    auto reader = streamtest::ReaderOf(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
    reader->ReadInt32();
    part.Load(*reader);
    EXPECT_NE(reader->ErrorCode(), 0) << cut;
    EXPECT_EQ(part.Store().Count(), 0) << cut;
  }
}

TEST_F(ExpressionBoxTest, ACycleThatOnlyACopyCanMakeEndsInTheTokensOwnText) {
  GeoExpressionBox* e = Expr("3");
  GeoExpressionBox* f = Expr("4");
  // An empty box stands for its own name, which does not read: f gets an expression first.
  EXPECT_GE(Set(e, "@4+1"), 0);
  EXPECT_EQ(std::string(error.Text()), "Invalid Syntax");
  ASSERT_EQ(Set(f, "2"), -1);
  ASSERT_EQ(Set(e, "@4+1"), -1);
  // A copy of e's expression into f makes f refer to itself, as a file may.
  f->CopyDefinitionFrom(*e);
  EXPECT_TRUE(f->ReferencesName(MbString("4")));
  EXPECT_TRUE(e->ReferencesName(MbString("4")));
  // Through f's cycle every name is taken as referenced: the walk gives up.
  EXPECT_TRUE(e->ReferencesName(MbString("9")));
  GeoExpressionBox* g = Expr("5");
  ASSERT_EQ(Set(g, "@1+1"), -1);
  EXPECT_FALSE(g->ReferencesName(MbString("9")));
  const std::string pieces = f->CommandPieces().Text();
  EXPECT_NE(pieces.find("@4+1"), std::string::npos);
  EXPECT_LT(pieces.size(), 2000u);
  Shown(f);
  Shown(e);
  // Both lists and the snapshot let the cycle go before the end.
  ASSERT_EQ(Set(f, "1"), -1);
  ASSERT_EQ(Set(f, "2"), -1);
  f->Snapshot();
}

TEST_F(ExpressionBoxTest, AStoredCycleOfReferencesIsRefused) {
  GeoExpressionBox* e = Expr("3");
  GeoExpressionBox* f = Expr("4");
  GeoExpressionBox* g = Expr("5");
  ASSERT_EQ(Set(f, "7"), -1);
  ASSERT_EQ(Set(e, "@4+1"), -1);
  ASSERT_EQ(Set(g, "@3*2"), -1);
  // f takes g's expression by a copy: e refers to f and f to e.
  f->CopyDefinitionFrom(*g);
  const std::vector<uint8_t> bytes = GeoSavedList(doc.Figures(), true);
  {
    GeoFigureList back;
    StreamSetReadNative(true);
    EXPECT_EQ(GeoLoadList(bytes, back, false), 25);
  }
  // The cycle in memory is let go before the end.
  for (GeoExpressionBox* x : {e, f}) {
    ASSERT_EQ(Set(x, "1"), -1);
    ASSERT_EQ(Set(x, "2"), -1);
    x->Snapshot();
  }
  StreamResetByteOrder();
}
