// The figure stream: the common record's bytes, the version that stores
// flags bit 3, the bits that never come back, the other byte order, whole
// lists written, read and written again, and stored lists that are refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "geo_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

class FigureStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { StreamResetByteOrder(); }
  void TearDown() override { StreamResetByteOrder(); }
};

// A document with two free points, a line, and a segment, a ray and a
// vector on them with their end relations; words and labels of all kinds.
void BuildConstruction(GeoDocument& doc) {
  auto* a = new GeoPointFigure(GeoPt(1, 2));
  auto* b = new GeoPointFigure(GeoPt("-3.5", "4e-3"));
  auto* c = new GeoPointFigure(GeoPt(0, -7));
  a->SetLabel("A");
  b->SetLabel("\xEC\x41" "b");
  c->SetWidth(3);
  c->SetFlagBits(kGeoFlagShaded, true);
  doc.Store().AddFigure(a);
  doc.Store().AddFigure(b);
  doc.Store().AddFigure(c);
  auto* line = new GeoLineFigure(GeoNum("0.6"), GeoNum("0.8"), GeoNum("-2"));
  line->SetAttributeBits(kGeoAttrVisible, false);
  doc.Store().AddFigure(line);
  auto* segment = new GeoSegmentFigure(a, b);
  segment->SetGroup(3);
  segment->SetAttributeBits(kGeoAttrSelected | kGeoAttrCopyMark, true);
  doc.Store().AddFigure(segment);
  auto* ray = new GeoRayFigure(b, c);
  ray->SetLabel("r");
  doc.Store().AddFigure(ray);
  auto* vector = new GeoVectorFigure(c, a);
  vector->SetState(static_cast<uint16_t>(vector->State() | 0x02C0));  // bits 6, 7 and 9 ride along
  doc.Store().AddFigure(vector);
  auto* fixed = new GeoRelation37(a, c);
  doc.Store().AddFigure(fixed);
}

// The offset of the first occurrence of pattern, or -1.
ptrdiff_t Find(const Bytes& bytes, const Bytes& pattern) {
  const auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  return at == bytes.end() ? -1 : at - bytes.begin();
}

}}  // namespace

TEST_F(FigureStreamTest, APointInAListHasTheBytesOfTheTables) {
  GeoFigureList list;
  auto* p = new GeoPointFigure(GeoPt(1, 2));
  p->SetLabel("A");
  list.Add(p);
  const Bytes expected = {
      0x03,                    // format byte
      0x00, 0x00, 0x00, 0x01,  // object index
      0x00, 0x00, 0x00, 0x07,  // type code
      // state 9 (bit 0, weight 2), attribute bits 6 and 5, undo 0:
      // 1 0 0010 00 0 1 0 0 1 000
      0x88, 0x48,
      // attributes 0x9064 (bit 2, width 1, visible) and flags 6 (bits 1, 2):
      // 0 0 1 0 0 0 0 0 0 0 0 0 001 1, then 0 1 1 0 and padding
      0x20, 0x03, 0x60, 0x00,
      0x00, 0x00, 0x00, 0x01, 'A',                         // label
      0x40, 0x00, 0x00, 0x00, 0xD0, 0x36, 0x96, 0xB0,      // curve record: bit group, zeros, constant
      0x00, 0x00, 0x00, 0x07,                              // kind 7
      0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x00,         // 1
      0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x00,         // 2
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                  // 0
      0x00, 0x00, 0x00, 0x00,                              // end of the list
  };
  EXPECT_EQ(GeoHex(GeoSavedList(list, false)), GeoHex(expected));
}

TEST_F(FigureStreamTest, AnEmptyLabelLeavesFourteenBytesBeforeTheClassFields) {
  GeoPointFigure p(GeoPt(1, 2));
  GeoRelation27 relation(&p, nullptr);
  const auto point = streamtest::WriteTwoPass([&](DataStream& s) { p.Save(s); });
  EXPECT_EQ(point.bytes.size(), 14u + 48u);
  EXPECT_EQ(Bytes(point.bytes.begin() + 10, point.bytes.begin() + 14), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(point.bytes[14], 0x40);
  const auto withLabel = streamtest::WriteTwoPass([&](DataStream& s) {
    p.SetLabel("PQ");
    p.Save(s);
  });
  EXPECT_EQ(withLabel.bytes.size(), 16u + 48u);
  p.SetLabel("");
  // A relation: the record, then two references (the second null).
  const auto rel = streamtest::WriteTwoPass([&](DataStream& s) { s.WriteObject(&relation); });
  ASSERT_EQ(rel.bytes.size(), 4u + 14u + 4u + (14u + 48u) + 4u);
  EXPECT_EQ(Bytes(rel.bytes.end() - 4, rel.bytes.end()), (Bytes{0, 0, 0, 0}));
}

TEST_F(FigureStreamTest, VersionTwoLeavesTheShadedFlagAsConstructed) {
  GeoPointFigure p(GeoPt(1, 2));
  p.SetFlagBits(kGeoFlagShaded, true);
  // Bits that are never stored, set before saving.
  p.SetAttributeBits(0x0180, true);
  p.SetStateBits(kGeoStateTransient, true);
  const auto saved = streamtest::WriteTwoPass([&](DataStream& s) { s.WriteObject(&p); });
  for (uint16_t version : {2, 3}) {
    auto reader = streamtest::ReaderOf(saved.bytes);
    GeoRegisterFigureFactories(*reader);
    reader->SwapCurrentVersion(version);
    auto* back = dynamic_cast<GeoPointFigure*>(reader->ReadObject());
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(reader->Failed());
    EXPECT_EQ((back->Flags() & kGeoFlagShaded) != 0, version == 3) << version;
    EXPECT_EQ(back->Flags() & 0x7, p.Flags() & 0x7);
    EXPECT_EQ(back->Attributes() & 0x0180, 0);
    EXPECT_EQ(back->Attributes(), p.Attributes() & ~0x0180);
    EXPECT_EQ(back->State(), p.State() & ~kGeoStateTransient);
    EXPECT_TRUE(back->Value().IsExactlyEqual(p.Value()));
  }
  // Ones where attribute bits 7 and 8 are stored are dropped as well.
  Bytes ones = saved.bytes;
  ASSERT_EQ(ones[7], 7);  // index 1, the type code, then the two groups
  ones[10] |= 0x01;        // the second group's eighth and ninth bits
  ones[11] |= 0x80;
  {
    auto reader = streamtest::ReaderOf(ones);
    GeoRegisterFigureFactories(*reader);
    auto* back = dynamic_cast<GeoPointFigure*>(reader->ReadObject());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Attributes(), p.Attributes() & ~0x0180);
  }
  // In the computer's own order the words lie as they are, with the same
  // bits left out.
  const auto native = streamtest::WriteTwoPass([&](DataStream& s) {
    StreamSetWriteNative(true);
    s.WriteObject(&p);
  });
  StreamResetByteOrder();
  auto reader = streamtest::ReaderOf(native.bytes);
  GeoRegisterFigureFactories(*reader);
  reader->SwapCurrentVersion(3);
  auto* back = dynamic_cast<GeoPointFigure*>(reader->ReadObject());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Attributes(), p.Attributes() & ~0x0180);
  EXPECT_TRUE(back->LabelShown());
  EXPECT_EQ(back->State(), p.State() & ~kGeoStateTransient);
  EXPECT_TRUE(back->Value().IsExactlyEqual(p.Value()));
}

TEST_F(FigureStreamTest, ListsComeBackByteForByteInBothOrders) {
  for (bool native : {false, true}) {
    SCOPED_TRACE(native ? "native order" : "handheld order");
    GeoDocument doc;
    BuildConstruction(doc);
    const Bytes first = GeoSavedList(*GeoOldestFirst(doc), native);
    if (native) {
      // The type code lies reversed: read as big-endian it is above 0xFFFF.
      EXPECT_EQ(Bytes(first.begin() + 5, first.begin() + 9), (Bytes{0x07, 0, 0, 0}));
    }
    GeoFigureList back;
    ASSERT_EQ(GeoLoadList(first, back, true), 0);
    EXPECT_EQ(back.Count(), doc.Store().Objects().Count());
    EXPECT_EQ(GeoHex(GeoSavedList(back, native)), GeoHex(first));
    // Linked: each end relation sits in its point's and its figure's
    // dependents again.
    int segments = 0;
    for (GeoFigure* f = back.First(); f; f = back.Next()) {
      auto* two = dynamic_cast<GeoTwoPointFigure*>(f);
      if (!two) continue;
      ++segments;
      ASSERT_NE(two->FirstEndRelation(), nullptr);
      EXPECT_EQ(two->FindRelation(two->FirstPoint(), 27), two->FirstEndRelation());
      EXPECT_TRUE(two->FirstPoint()->IsOnCurve(two));
      EXPECT_TRUE(back.Contains(two->FirstEndRelation()));
    }
    EXPECT_EQ(segments, 3);
  }
}

TEST_F(FigureStreamTest, ARelationWithoutASecondParentComesBackWithout) {
  GeoFigureList list;
  auto* p = new GeoPointFigure(GeoPt(1, 1));
  list.Add(p);
  auto* r = new GeoRelation36(p, GeoNum("2.5"));
  list.Add(r);
  GeoFigureList back;
  ASSERT_EQ(GeoLoadList(GeoSavedList(list, false), back, true), 0);
  GeoFigure* first = back.First();
  auto* relation = dynamic_cast<GeoRelation36*>(back.Next());
  ASSERT_NE(relation, nullptr);
  EXPECT_EQ(relation->FirstParent(), first);
  EXPECT_EQ(relation->SecondParent(), nullptr);
  EXPECT_TRUE(relation->GetValue() == GeoNum("2.5"));
  EXPECT_EQ(first->FirstDependent(), relation);
}

TEST_F(FigureStreamTest, LoadedFiguresLiveAsLongAsTheirHolders) {
  GeoDocument doc;
  BuildConstruction(doc);
  const Bytes bytes = GeoSavedList(*GeoOldestFirst(doc), false);
  GeoFigureList back;
  ASSERT_EQ(GeoLoadList(bytes, back, false), 0);
  // The reader is gone: only the list and the segments hold the figures.
  GeoFigure* a = back.First();
  EXPECT_EQ(a->UseCount(), 3);  // the list, the segment, the vector
  GeoFigure* last = nullptr;
  for (GeoFigure* f = back.First(); f; f = back.Next()) last = f;
  EXPECT_EQ(last->UseCount(), 1);
}

TEST_F(FigureStreamTest, RefusesWhatTheProgramNeverWrites) {
  GeoDocument doc;
  BuildConstruction(doc);
  const Bytes good = GeoSavedList(*GeoOldestFirst(doc), false);
  const int32_t all = doc.Store().Objects().Count();
  ASSERT_EQ(good[8], 7);  // the first figure's type code

  struct Case {
    const char* what;
    Bytes bytes;
    int32_t code;
    int32_t kept;
  };
  std::vector<Case> cases;
  {
    // A segment whose first "point" is a line: the first point's record
    // reads the same as a line's.
    Bytes b = good;
    b[8] = 6;
    cases.push_back({"a line in a point slot", b, 25, 4});
  }
  {
    // An end relation of another type.
    Bytes b = good;
    const ptrdiff_t at = Find(b, {0, 0, 0, 27});
    ASSERT_GT(at, 0);
    b[static_cast<size_t>(at) + 3] = 28;
    cases.push_back({"an end relation of type 28", b, 25, 4});
  }
  // 1 + 67 + 69 bytes hold the format byte and two points; the third is
  // cut, and the file reports reading past its end (25).
  cases.push_back({"cut short", Bytes(good.begin(), good.begin() + 200), 25, 2});
  {
    Bytes b = good;
    b[8] = 9;  // no class
    cases.push_back({"an unknown type code", b, 415, 0});
  }
  for (const Case& c : cases) {
    GeoFigureList list;
    EXPECT_EQ(GeoLoadList(c.bytes, list, true), c.code) << c.what;
    EXPECT_EQ(list.Count(), c.kept) << c.what;
  }
  GeoFigureList list;
  EXPECT_EQ(GeoLoadList(good, list, true), 0);
  EXPECT_EQ(list.Count(), all);
}

TEST_F(FigureStreamTest, RefusesBadLabelsAndStrangeParents) {
  const Bytes header = {0x03, 0, 0, 0, 1, 0, 0, 0, 27, 0x88, 0x48, 0x20, 0x03, 0x60, 0x00};
  const auto relation = [&](const Bytes& label, const Bytes& parents) {
    Bytes b = header;
    b.insert(b.end(), label.begin(), label.end());
    b.insert(b.end(), parents.begin(), parents.end());
    b.insert(b.end(), {0, 0, 0, 0});
    return b;
  };
  const Bytes noLabel = {0, 0, 0, 0};
  const Bytes point = {0, 0, 0, 2, 0, 0, 0, 7, 0x88, 0x48, 0x20, 0x03, 0x60, 0x00, 0, 0, 0, 0,
                       0x40, 0, 0, 0, 0xD0, 0x36, 0x96, 0xB0, 0, 0, 0, 7, 0x01, 0, 0, 0, 0, 0,
                       0, 0, 0, 0, 0x10, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0,
                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const struct {
    const char* what;
    Bytes bytes;
    int32_t code;
  } cases[] = {
      {"a negative label length", relation({0xFF, 0xFF, 0xFF, 0xFE}, {0, 0, 0, 0, 0, 0, 0, 0}), 25},
      {"a label longer than the rest", relation({0x7F, 0xFF, 0xFF, 0xF0, 'x'}, {}), 25},
      {"a parent that is no figure",
       relation(noLabel, {0, 0, 0, 2, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0x09, 0x99, 0, 0, 0, 0}), 25},
      {"no first parent", relation(noLabel, {0, 0, 0, 0, 0, 0, 0, 0}), 25},
      {"its own parent", relation(noLabel, {0, 0, 0, 1, 0, 0, 0, 0}), 25},
      {"a parent not in the list", [&] {
         Bytes parents = point;
         parents.insert(parents.end(), {0, 0, 0, 0});
         return relation(noLabel, parents);
       }(), 25},
  };
  for (const auto& c : cases) {
    GeoFigureList list;
    EXPECT_EQ(GeoLoadList(c.bytes, list, true), c.code) << c.what;
    EXPECT_EQ(list.CountAll(), 0) << c.what;
  }
  // Two relations, each the other's parent: the first to reach the list
  // names a parent that is not in it.
  Bytes cycle = header;
  cycle.insert(cycle.end(), noLabel.begin(), noLabel.end());
  cycle.insert(cycle.end(), {0, 0, 0, 2, 0, 0, 0, 28, 0x88, 0x48, 0x20, 0x03, 0x60, 0x00, 0, 0, 0, 0});
  cycle.insert(cycle.end(), {0, 0, 0, 1, 0, 0, 0, 0});  // the second's parents: the first
  cycle.insert(cycle.end(), {0, 0, 0, 0});              // the first's second parent
  cycle.insert(cycle.end(), {0, 0, 0, 2, 0, 0, 0, 0});  // both at the top, then the end
  GeoFigureList list;
  EXPECT_EQ(GeoLoadList(cycle, list, true), 25);
  EXPECT_EQ(list.CountAll(), 0);
  // The same figure twice at the top.
  GeoFigureList points;
  auto* p = new GeoPointFigure;
  points.Add(p);
  Bytes twice = GeoSavedList(points, false);
  twice.insert(twice.end() - 4, {0, 0, 0, 1});
  GeoFigureList again;
  EXPECT_EQ(GeoLoadList(twice, again, true), 25);
  EXPECT_EQ(again.CountAll(), 1);
}

TEST_F(FigureStreamTest, AnEndRelationMustTieItsOwnFigure) {
  // A, B, C; AB with its end relations (indices 4, 5, 6); BC (7) with its
  // own (8, 9). BC's first end relation made to name A instead of B.
  GeoDocument doc;
  auto* a = new GeoPointFigure(GeoPt(0, 0));
  auto* b = new GeoPointFigure(GeoPt(1, 0));
  auto* c = new GeoPointFigure(GeoPt(1, 1));
  doc.Store().AddFigure(a);
  doc.Store().AddFigure(b);
  doc.Store().AddFigure(c);
  doc.Store().AddFigure(new GeoSegmentFigure(a, b));
  doc.Store().AddFigure(new GeoSegmentFigure(b, c));
  Bytes bytes = GeoSavedList(*GeoOldestFirst(doc), false);
  GeoFigureList whole;
  ASSERT_EQ(GeoLoadList(bytes, whole, true), 0);
  const ptrdiff_t at = Find(bytes, {0, 0, 0, 8, 0, 0, 0, 27});
  ASSERT_GT(at, 0);
  const size_t firstParent = static_cast<size_t>(at) + 8 + 6 + 4;
  ASSERT_EQ(Bytes(bytes.begin() + static_cast<ptrdiff_t>(firstParent), bytes.begin() + static_cast<ptrdiff_t>(firstParent) + 4),
            (Bytes{0, 0, 0, 2}));
  bytes[firstParent + 3] = 1;
  GeoFigureList list;
  EXPECT_EQ(GeoLoadList(bytes, list, true), 25);
  EXPECT_EQ(list.Count(), 6);  // the points, AB and its end relations
}

TEST_F(FigureStreamTest, UndoStatesMustAgreeWithTheParents) {
  GeoFigureList list;
  auto* a = new GeoPointFigure(GeoPt(0, 0));
  auto* b = new GeoPointFigure(GeoPt(1, 0));
  list.Add(a);
  list.Add(b);
  auto* s = new GeoSegmentFigure(a, b);
  list.Add(s);
  // A parent created in the last step under a figure that is not: undo
  // would take the parent away from under it.
  a->SetUndoState(kGeoUndoCreated);
  GeoFigureList back;
  EXPECT_EQ(GeoLoadList(GeoSavedList(list, false), back, true), 25);
  EXPECT_EQ(back.Count(), 2);
  // Created together, it is what the program writes.
  s->SetUndoState(kGeoUndoCreated);
  GeoFigureList good;
  EXPECT_EQ(GeoLoadList(GeoSavedList(list, false), good, true), 0);
  EXPECT_EQ(good.Count(), 3);
  // Deleted figures are never written; one that claims to be is refused.
  Bytes deleted = GeoSavedList(list, false);
  deleted[10] = static_cast<uint8_t>((deleted[10] & ~0x07) | 0x01);  // undo state 1: the first group's last bits
  GeoFigureList none;
  EXPECT_EQ(GeoLoadList(deleted, none, true), 25);
}
