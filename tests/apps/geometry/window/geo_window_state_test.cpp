// The geometry window's saved state: "GSave" moved to "GLoad" and read once, the zoomed view
// written and read back, a state that reads and saves to the same bytes and draws the same
// screen, and the streams that fail: a damaged state (cut short or nesting a document), an
// unreadable open request, and a write that fails part-way, which leaves the variable as it
// was.
#include <gtest/gtest.h>

#include <vector>

#include "apps/geometry/plots/geo_view_transform.h"
#include "geo_window_fixture.h"
#include "numtext/decimal_builtin.h"
#include "ui/object_manager.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

double D(const DecimalNumber& x) { return BcdToDouble(&x); }

void Restore(GeoWindow* w) {
  UiMessage m;
  m.type = GeoWindow::kMsgRestore;
  w->Message(m);
}

TEST_F(GeoWindowTest, RestoringTwiceLoadsTheStateOnceAndKeepsTheDocumentTheSecondTime) {
  {
    GeoWindow* first = Make(true);
    AddPoint(*first->Document(), 1, 2);
    AddPoint(*first->Document(), 3, 4);
    Close(first);
  }
  GeoWindow* w = Make(true);
  Restore(w);
  EXPECT_FALSE(Exists("GSave"));
  EXPECT_TRUE(Exists("GLoad"));
  GeoDocument* loaded = w->Document();
  EXPECT_EQ(LiveFigures(*loaded), 2);
  Restore(w);
  EXPECT_EQ(w->Document(), loaded);
  EXPECT_EQ(LiveFigures(*loaded), 2);
}

TEST_F(GeoWindowTest, ASaveAfterZoomingWritesTheZoomedRectangle) {
  GeoWindow* w = Make(true);
  AddPoint(*w->Document(), 1, 1);
  w->Canvas()->Zoom(-1);
  w->Canvas()->Zoom(-1);
  const GeoRect zoomed = w->Canvas()->ViewRect();
  ASSERT_EQ(w->SaveState(), 0);
  Close(w);
  GeoWindow* back = Make(true);
  Restore(back);
  const GeoRect shown = back->Canvas()->ViewRect();
  EXPECT_NEAR(D(shown.xmin), D(zoomed.xmin), 1e-9);
  EXPECT_NEAR(D(shown.xmax), D(zoomed.xmax), 1e-9);
  EXPECT_NEAR(D(shown.ymin), D(zoomed.ymin), 1e-9);
  EXPECT_NEAR(D(shown.ymax), D(zoomed.ymax), 1e-9);
}

TEST_F(GeoWindowTest, AStateReadAndSavedAgainGivesTheSameBytesAndTheSameScreen) {
  GeoWindow* w = Make(true);
  AddPoint(*w->Document(), 1, 1);
  AddPoint(*w->Document(), -2, 3);
  w->Canvas()->Zoom(1);
  // The step is committed, as the next edit or a loss of the focus does: a reader takes
  // every figure as committed.
  w->Document()->BeginEdit();
  ASSERT_EQ(w->SaveState(), 0);
  const std::vector<uint8_t> first = Bytes("GSave");
  ASSERT_FALSE(first.empty());
  w->Refresh();
  const UiRect area = w->Canvas()->clientRect;
  const std::string before = Picture(*UiGetScreen(), area);
  Close(w);

  GeoWindow* again = Make(true);
  Restore(again);
  ASSERT_EQ(again->SaveState(), 0);
  EXPECT_EQ(Bytes("GSave"), first);
  again->Refresh();
  ASSERT_EQ(again->Canvas()->clientRect.top, area.top);
  EXPECT_EQ(Picture(*UiGetScreen(), area), before);
}

TEST_F(GeoWindowTest, ADamagedStateLeavesTheCurrentDocumentAttached) {
  // A state cut short, and one whose document's first link is another document, itself
  // whole (the reader made the inner one, owned by no one, and leaked it).
  const std::vector<std::vector<uint8_t>> kDamaged = {
      {0, 0, 0, 1, 0, 0, 0, 206},
      {0, 0, 0, 1, 0, 0, 0, 206, 0, 5, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 206, 0, 5, 0, 0, 0, 0},
  };
  GeoWindow* w = Make(true);
  GeoDocument* before = w->Document();
  AddPoint(*before, 5, 5);
  for (const std::vector<uint8_t>& damaged : kDamaged) {
    McsDeleteVariable("system", "GSave");
    ASSERT_EQ(McsWriteVariable("system", "GSave", GeoWindow::kStateType, static_cast<uint32_t>(damaged.size()),
                               damaged.data()),
              0);
    Restore(w);
    EXPECT_EQ(w->Document(), before) << damaged.size() << " bytes";
    EXPECT_EQ(LiveFigures(*before), 1);
  }
  ASSERT_NE(w->Canvas()->Viewport(), nullptr);
  // Every prefix of a real state fails the same way.
  ASSERT_EQ(w->SaveState(), 0);
  const std::vector<uint8_t> whole = Bytes("GSave");
  for (size_t cut = 4; cut + 4 < whole.size(); cut += 4) {
    McsDeleteVariable("system", "GSave");
    ASSERT_EQ(McsWriteVariable("system", "GSave", GeoWindow::kStateType, static_cast<uint32_t>(cut), whole.data()), 0);
    Restore(w);
    ASSERT_EQ(w->Document(), before) << cut << " of " << whole.size();
  }
}

TEST_F(GeoWindowTest, APendingOpenRequestIsConsumedEvenWhenItCannotBeRead) {
  GeoWindow* w = Make(true);
  UiSetStringPair("main", "nothere");
  Restore(w);
  EXPECT_EQ(UiGetFirstString(), nullptr);
  EXPECT_EQ(UiGetSecondString(), nullptr);
  // A request for a saved geometry variable opens it.
  AddPoint(*w->Document(), 1, 1);
  ASSERT_EQ(w->WriteStateVariable("geo1", "main", nullptr), 0);
  GeoWindow* other = Make(true);
  UiSetStringPair("main", "geo1");
  Restore(other);
  EXPECT_EQ(LiveFigures(*other->Document()), 1);
}

// A document whose second write is longer than its first: the writing pass runs past the
// measured size and fails.
class GrowingDocument : public GeoDocument {
 public:
  void Save(DataStream& stream) override {
    GeoDocument::Save(stream);
    if (++saves % 2 == 0)
      for (int i = 0; i < 64; ++i) stream.WriteInt32(i);
  }
  int saves = 0;
};

TEST_F(GeoWindowTest, AWriteThatFailsPartWayLeavesTheVariableAsItWas) {
  GeoWindow* w = Make(true);
  AddPoint(*w->Document(), 1, 1);
  ASSERT_EQ(w->WriteStateVariable("geo1", "main", nullptr), 0);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(McsFindVariable("main", "geo1", nullptr, nullptr, &data, &size), 0);
  const std::vector<uint8_t> before(data, data + size);

  auto* growing = new GrowingDocument;
  auto* bad = new GeoWindow(frame->OtherPaneRect(frame->Active()), frame, growing, false);
  std::string error;
  EXPECT_NE(bad->WriteStateVariable("geo1", "main", &error), 0);
  EXPECT_FALSE(error.empty());
  ASSERT_EQ(McsFindVariable("main", "geo1", nullptr, nullptr, &data, &size), 0);
  EXPECT_EQ(std::vector<uint8_t>(data, data + size), before);
  // A variable that did not exist before is not left behind.
  EXPECT_NE(bad->WriteStateVariable("geo2", "main", nullptr), 0);
  EXPECT_NE(McsFindVariable("main", "geo2"), 0);
  delete bad;
}

}}  // namespace
