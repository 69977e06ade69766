// The graph object's stored record (version 13, the clamped values, the item
// list of version 3) and the document in "VFSave": its signature, envelope,
// two-pass size, consumption on load, refusals, and a failed load that leaves
// the record where it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/diffeq/diffeq_document.h"
#include "apps/diffeq/diffeq_legacy_item.h"
#include "apps/geometry/figures/geo_figure_factory.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "diffeq_test_util.h"
#include "storage/app_registry.h"
#include "storage/mcs_variable.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

std::vector<uint8_t> VarBytes(const char* folder, const char* name) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(folder, name, nullptr, nullptr, &data, &size) != 0 || !data) return {};
  return std::vector<uint8_t>(data, data + size);
}

// Replaces the variable by these bytes through the variable writer.
void PutBytes(const char* folder, const char* name, const std::vector<uint8_t>& b) {
  McsVarWriter out(name, folder, 78);
  out.WriteBytes(b.data(), static_cast<int32_t>(b.size()));
  out.StartWritingPass();
  out.WriteBytes(b.data(), static_cast<int32_t>(b.size()));
  ASSERT_EQ(out.ErrorCode(), 0);
}

bool Exists(const char* folder, const char* name) { return McsFindVariable(folder, name) == 0; }

std::string Text(const ExprPair& e) { return e.ToText().Text(); }

// The value of an equation's right-hand side at x = 1.5, y = 0.25, y1 = 2, y2 = -3.
double ValueAt(const ExprPair& e) {
  ExprHandle h(e.GetTree());
  for (const auto& [name, value] : {std::pair{"x", "1.5"}, {"y", "0.25"}, {"y1", "2"}, {"y2", "-3"}})
    h.Substitute(ExprHandle(name, 0), ExprHandle(GeoNum(value)));
  h.Evaluate();
  return DeDouble(h.GetNumber());
}

int32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>((uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
                              b[at + 3]);
}

GeoRange Range(const char* a, const char* b) {
  GeoRange r;
  r.Set(GeoNum(a), GeoNum(b));
  return r;
}

class DiffEqDocumentTest : public DiffEqScreenTest {
 public:
  void SetUp() override {
    DiffEqScreenTest::SetUp();
    view = View();
  }
  void TearDown() override {
    view.reset();
    DiffEqScreenTest::TearDown();
  }

  // A document named "VFSave" in "system" whose graph object has something of everything.
  DiffEqDocument* Rich() {
    auto* doc = new DiffEqDocument();
    doc->SetVariableName("VFSave");
    doc->SetFolder("system");
    DiffEqGraphObject& g = *doc->GraphObject();
    g.SetView(view.get());
    g.SetKind(0);
    g.SetEquationExpression(0, ExprHandle("y1*x", 0));
    g.SetEquationExpression(1, ExprHandle("y2-y1", 0));
    g.SetEquationSelected(0, true);
    g.SetEquationSelected(1, true);
    g.SetKind(2);
    g.SetEquationExpression(0, ExprHandle("y", 0));
    g.SetEquationExpression(1, ExprHandle("-x", 0));
    g.SetKind(1);
    g.SetEquationExpression(0, ExprHandle("x-y", 0));
    g.AddInitialCondition(GeoNum("0"), GeoNum("0"), false);
    g.AddInitialCondition(GeoNum("1"), GeoNum("-1"), false);
    g.AddInitialCondition(GeoNum("-2"), GeoNum("0.5"), false);
    EXPECT_TRUE(g.AddFigure(new GeoPolarFigure(MbString("2"), Range("0", "6.28318530717958"))));
    g.SetArrows(2);
    g.SetUnitVectors(1);
    EXPECT_TRUE(g.SetFieldColumns(20));
    EXPECT_TRUE(g.SetFieldRows(20));
    g.SetDirection(1);
    g.SetAxesMode(1);
    Draw([&] { g.Draw(*view); });
    EXPECT_GE(g.CurvePointCount(0), 3);
    return doc;
  }

  // Reads a record of "T" in "main" with the stream's version set to version.
  void LoadObject(DiffEqGraphObject& g, uint16_t version) {
    McsVarReader in("T", "main", 78);
    GeoRegisterFigureFactories(in);
    in.SwapCurrentVersion(version);
    g.Load(in);
    EXPECT_EQ(in.ErrorCode(), 0);
  }
  // Writes the two passes of write into "T" in "main".
  template <typename F>
  void WriteT(F write) {
    McsVarWriter out("T", "main", 78);
    write(out);
    out.StartWritingPass();
    write(out);
    ASSERT_EQ(out.ErrorCode(), 0);
  }

  std::unique_ptr<GeoViewTransform> view;
};

TEST_F(DiffEqDocumentTest, AVersion13RecordLoadsWhatWasSavedAndWritesTheSameBytes) {
  DocumentRef doc(Rich());
  auto* saved = static_cast<DiffEqDocument*>(doc.Get());
  ASSERT_EQ(saved->SaveToVariable(), 0);
  const auto bytes = VarBytes("system", "VFSave");
  ASSERT_GT(bytes.size(), 26u);
  int32_t error = -1;
  DocumentRef back(saved->LoadFromVariable(&error));
  ASSERT_EQ(error, 0);
  ASSERT_TRUE(back);
  auto* loaded = static_cast<DiffEqDocument*>(back.Get());
  DiffEqGraphObject& a = *saved->GraphObject();
  DiffEqGraphObject& b = *loaded->GraphObject();
  EXPECT_EQ(b.Kind(), 1);
  for (auto* pick : {+[](DiffEqGraphObject& g) -> DiffEqEquationSet& { return g.FirstOrderSet(); },
                     +[](DiffEqGraphObject& g) -> DiffEqEquationSet& { return g.PlaneSystemSet(); },
                     +[](DiffEqGraphObject& g) -> DiffEqEquationSet& { return g.GeneralSet(); }}) {
    DiffEqEquationSet& x = pick(a);
    DiffEqEquationSet& y = pick(b);
    ASSERT_EQ(x.Count(), y.Count());
    ASSERT_GT(x.ValidCount(), 0);
    EXPECT_EQ(x.ValidCount(), y.ValidCount());
    for (int i = 0; i < x.Count(); ++i) {
      EXPECT_DOUBLE_EQ(ValueAt(x.EquationAt(i)->Expression()), ValueAt(y.EquationAt(i)->Expression())) << i;
      EXPECT_EQ(x.EquationAt(i)->Selected(), y.EquationAt(i)->Selected());
    }
  }
  ASSERT_EQ(b.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    GeoPoint p, q;
    a.GetStartPoint(i, &p);
    b.GetStartPoint(i, &q);
    EXPECT_TRUE(p.x == q.x && p.y == q.y) << i;
    EXPECT_EQ(b.CurvePointCount(i), 0) << i;
  }
  EXPECT_EQ(b.Arrows(), 2);
  EXPECT_EQ(b.UnitVectors(), 1);
  EXPECT_EQ(b.FieldColumns(), 20);
  EXPECT_EQ(b.FieldRows(), 20);
  EXPECT_EQ(b.Direction(), 1);
  EXPECT_EQ(b.AxesMode(), 1);
  EXPECT_TRUE(b.xRange.min == a.xRange.min && b.xRange.max == a.xRange.max);
  EXPECT_TRUE(b.yRange.min == a.yRange.min && b.yRange.max == a.yRange.max);
  EXPECT_TRUE(b.CachedScaleX() == view->ScaleX() && b.CachedScaleY() == view->ScaleY());
  EXPECT_TRUE(b.CachedOrigin().x == view->Origin().x && b.CachedOrigin().y == view->Origin().y);
  ASSERT_NE(b.Figure(0), nullptr);
  EXPECT_EQ(b.Figure(0)->TypeCode(), 19u);
  // The record was consumed; writing the loaded document gives the same bytes.
  EXPECT_FALSE(Exists("system", "VFSave"));
  EXPECT_FALSE(Exists("system", "VFLoad"));
  ASSERT_EQ(loaded->SaveToVariable(), 0);
  EXPECT_EQ(VarBytes("system", "VFSave"), bytes);
}

TEST_F(DiffEqDocumentTest, AStandaloneRecordStartsWithTheSignatureAndTheSizedEnvelope) {
  DocumentRef doc(Rich());
  auto* d = static_cast<DiffEqDocument*>(doc.Get());
  ASSERT_EQ(d->SaveToVariable(), 0);
  const auto b = VarBytes("system", "VFSave");
  ASSERT_GT(b.size(), 48u);
  const uint8_t signature[26] = {12, 8, 1, 0, 'D', 'i', 'f', 'f', 'E', 'q', 'G', 'r', 'a', 'p', 'h', 0,
                                 'G', 'r', 'a', 'p', 'h', 0, 0, 0, 1, 0};
  EXPECT_EQ(std::memcmp(b.data(), signature, 26), 0);
  EXPECT_EQ(Be32(b, 26), 1);    // the document is the stream's first object
  EXPECT_EQ(Be32(b, 30), 200);  // a sized record
  const int32_t size = Be32(b, 34);
  EXPECT_EQ(Be32(b, 38), 239);  // 0x80EF with the top bit cleared
  EXPECT_EQ((b[42] << 8) | b[43], 13);
  EXPECT_EQ(Be32(b, 44), 0);  // no attached objects
  // The size runs from the version to the end of the graph object's record.
  EXPECT_EQ(size, d->RecordSize());
  EXPECT_LE(static_cast<size_t>(42 + size), b.size());
  EXPECT_GE(static_cast<size_t>(42 + size + 3), b.size());  // at most the store's padding after it

  // Not standalone: no signature, the object reference first.
  d->SetStandalone(false);
  ASSERT_EQ(d->SaveToVariable(), 0);
  const auto plain = VarBytes("system", "VFSave");
  EXPECT_EQ(Be32(plain, 0), 1);
  EXPECT_EQ(Be32(plain, 4), 200);
  EXPECT_TRUE(std::equal(plain.begin() + 4, plain.begin() + 4 + 12 + size, b.begin() + 30));
  // A standalone reading of it stops at the missing signature: error 51, no document.
  {
    McsVarReader in("VFSave", "system", 78);
    DiffEqDocument* none = DiffEqDocument::ReadRecord(in, true);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(in.ErrorCode(), 51);
  }
  // Read as what it is, it loads (and is not consumed: it is not standalone).
  int32_t error = -1;
  DocumentRef back(d->LoadFromVariable(&error));
  EXPECT_EQ(error, 0);
  ASSERT_TRUE(back);
  EXPECT_FALSE(static_cast<DiffEqDocument*>(back.Get())->Standalone());
  EXPECT_TRUE(Exists("system", "VFSave"));
}

TEST_F(DiffEqDocumentTest, ANewerRecordIsRefusedAndStaysUnderItsOwnName) {
  DocumentRef doc(Rich());
  auto* d = static_cast<DiffEqDocument*>(doc.Get());
  ASSERT_EQ(d->SaveToVariable(), 0);
  auto b = VarBytes("system", "VFSave");
  b[43] = 14;  // version 14
  PutBytes("system", "VFSave", b);
  {
    McsVarReader in("VFSave", "system", 78);
    DiffEqDocument* read = DiffEqDocument::ReadRecord(in, true);
    EXPECT_EQ(in.ErrorCode(), 1511);
    ASSERT_NE(read, nullptr);  // the stream's reading keeps what the factory made, with the defaults
    EXPECT_EQ(read->GraphObject()->Kind(), 1);
    EXPECT_EQ(read->GraphObject()->FieldColumns(), 12);
    delete read;
  }
  // Loading it for a window: no document, the error for the caller, the
  // record unchanged under its own name, and the caller's document can no
  // longer write over it.
  int32_t error = 0;
  EXPECT_EQ(d->LoadFromVariable(&error), nullptr);
  EXPECT_EQ(error, 1511);
  EXPECT_EQ(VarBytes("system", "VFSave"), b);
  EXPECT_FALSE(Exists("system", "VFLoad"));
  EXPECT_EQ(d->VariableName().ByteLength(), 0);
  EXPECT_EQ(d->SaveToVariable(), 0);
  EXPECT_EQ(VarBytes("system", "VFSave"), b);
}

TEST_F(DiffEqDocumentTest, ADamagedRecordIsPutBackAndAnEmptyNameNeitherSavesNorLoads) {
  DocumentRef doc(Rich());
  auto* d = static_cast<DiffEqDocument*>(doc.Get());
  ASSERT_EQ(d->SaveToVariable(), 0);
  auto b = VarBytes("system", "VFSave");
  b.resize(60);  // cut inside the graph object's record
  PutBytes("system", "VFSave", b);
  int32_t error = 0;
  EXPECT_EQ(d->LoadFromVariable(&error), nullptr);
  EXPECT_NE(error, 0);
  EXPECT_EQ(VarBytes("system", "VFSave"), b);
  EXPECT_FALSE(Exists("system", "VFLoad"));

  // A sized record of a type code no factory knows becomes a placeholder:
  // no document, 1509 for the caller, the record kept.
  d->SetVariableName("VFSave");
  d->SetFolder("system");
  ASSERT_EQ(d->SaveToVariable(), 0);
  auto other = VarBytes("system", "VFSave");
  other[41] = 240;
  PutBytes("system", "VFSave", other);
  EXPECT_EQ(d->LoadFromVariable(&error), nullptr);
  EXPECT_EQ(error, 1509);
  EXPECT_EQ(VarBytes("system", "VFSave"), other);
  b = other;

  DiffEqDocument unnamed;
  unnamed.SetFolder("system");
  EXPECT_EQ(unnamed.SaveToVariable(), 0);
  EXPECT_EQ(unnamed.LoadFromVariable(), nullptr);
  EXPECT_EQ(VarBytes("system", "VFSave"), b);
  // A missing variable gives no document and no error.
  DiffEqDocument missing;
  missing.SetVariableName("NoSuch");
  missing.SetFolder("system");
  error = -1;
  EXPECT_EQ(missing.LoadFromVariable(&error), nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(missing.VariableName().ByteLength(), 6);
}

TEST_F(DiffEqDocumentTest, TheFactoryTakesBothTypeCodesAndClearingTheItemDeletesVFSave) {
  for (uint32_t code : {235u, 239u}) {
    std::unique_ptr<DiffEqDocument> made(DiffEqDocumentFactory::Create(code));
    EXPECT_NE(made, nullptr) << code;
  }
  EXPECT_EQ(DiffEqDocumentFactory::Create(17), nullptr);
  EXPECT_EQ(DiffEqDocumentFactory::kId, 7);

  DocumentRef doc(Rich());
  auto* d = static_cast<DiffEqDocument*>(doc.Get());
  ASSERT_EQ(d->SaveToVariable(), 0);
  // Type code 235 reads like 239.
  auto b = VarBytes("system", "VFSave");
  b[41] = 235;
  PutBytes("system", "VFSave", b);
  {
    McsVarReader in("VFSave", "system", 78);
    std::unique_ptr<DiffEqDocument> read(DiffEqDocument::ReadRecord(in, true));
    EXPECT_EQ(in.ErrorCode(), 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GraphObject()->Count(), 3);
  }
  AppDataRegisterAll();
  ASSERT_TRUE(Exists("system", "VFSave"));
  AppLinkList::ClearItems("Diff Eq Graph");
  EXPECT_FALSE(Exists("system", "VFSave"));
}

TEST_F(DiffEqDocumentTest, DirectionsAboveTwoArrowsAboveFourAndGridsOutsideTheRangeAreClampedOnLoad) {
  DiffEqGraphObject g;
  g.InitialList().direction = 5;
  g.InitialList().arrows = 7;
  g.InitialList().unitVectors = 3;
  g.InitialList().fieldColumns = 41;
  g.InitialList().fieldRows = 0;
  g.InitialList().axesMode = 9;
  WriteT([&](DataStream& s) { g.Save(s); });
  DiffEqGraphObject back;
  LoadObject(back, 13);
  EXPECT_EQ(back.Direction(), 2);
  EXPECT_EQ(back.Arrows(), 0);
  EXPECT_EQ(back.UnitVectors(), 0);
  EXPECT_EQ(back.FieldColumns(), 12);
  EXPECT_EQ(back.FieldRows(), 12);
  EXPECT_EQ(back.AxesMode(), 2);
}

TEST_F(DiffEqDocumentTest, AVersion3RecordMakesTheEquationsOfTheItemAtItsIndexCurrent) {
  DiffEqLegacyList items;
  auto first = std::make_unique<DiffEqLegacyItem>();
  first->first.AssignHandle(ExprHandle("x+y", 0));
  first->kind = 1;
  auto second = std::make_unique<DiffEqLegacyItem>();
  second->first.AssignHandle(ExprHandle("y", 0));
  second->second.AssignHandle(ExprHandle("-x", 0));
  second->kind = 2;
  items.SetItem(0, std::move(first));
  items.SetItem(1, std::move(second));
  WriteT([&](DataStream& s) {
    s.SwapCurrentVersion(3);
    s.WriteInt16(1);  // the item at index 1
    items.Save(s);
    s.WriteInt32(0);  // an empty figure list (version 2: no format byte)
    for (const char* n : {"-5", "5", "-3", "3"}) s.WriteNumber(GeoNum(n));
    s.WriteInt16(10);
    s.WriteInt16(10);
    s.WriteInt16(0);
    s.WriteInt16(2 << 4);
    s.WriteInt16(0);  // no initial conditions
  });
  DiffEqGraphObject g;
  LoadObject(g, 3);
  EXPECT_EQ(g.Kind(), 2);
  DiffEqEquationSet& set = *g.CurrentSet();
  ASSERT_EQ(set.Count(), 3);
  EXPECT_EQ(set.ValidCount(), 2);
  EXPECT_EQ(Text(set.NthValid(0)->Expression()), "y");
  EXPECT_EQ(Text(set.NthValid(1)->Expression()), "-x");
  EXPECT_EQ(set.EquationAt(0)->Selected(), 0);
  EXPECT_TRUE(g.xRange.min == GeoNum("-5") && g.yRange.max == GeoNum("3"));
  EXPECT_EQ(g.FieldColumns(), 10);
}

TEST_F(DiffEqDocumentTest, PageViewsBorrowTheGraphObjectAndKeepTheCurrentPageInTheDocument) {
  DocumentRef doc(new DiffEqDocument());
  auto* d = static_cast<DiffEqDocument*>(doc.Get());
  struct PageView : DiffEqDocument {
    DiffEqPageModel* Document() override { return static_cast<DiffEqPageModel*>(Source()); }
  };
  {
    DocumentRef page(new PageView());
    auto* p = static_cast<PageView*>(page.Get());
    p->BorrowFrom(d);
    EXPECT_EQ(p->GraphObject(), d->GraphObject());
    EXPECT_EQ(d->UseCount(), 2);
    p->SetCurrentPage(2);
    EXPECT_EQ(d->CurrentPage(), 2);
  }
  // The page view went without taking the graph object with it.
  EXPECT_EQ(d->UseCount(), 1);
  ASSERT_NE(d->GraphObject(), nullptr);
  EXPECT_EQ(d->GraphObject()->Kind(), 1);
  // The document is the "DiffEq" page: row 0 is none of its rows.
  EXPECT_EQ(d->CreateRow(UiRect{}, 0), nullptr);
  EXPECT_FALSE(d->SetCell(ExprHandle(), 0, 0, true));
  EXPECT_FALSE(d->ClearCell(0, -1));
  EXPECT_FALSE(d->IsRowEmpty(0));
  EXPECT_EQ(d->RowCount(), 1) << "the first-order kind's one equation";
  EXPECT_TRUE(d->CanAddRow());
  EXPECT_EQ(d->TypeCode(), 0x80EFu);
  EXPECT_EQ(d->Version(), 13);
}

}}  // namespace
