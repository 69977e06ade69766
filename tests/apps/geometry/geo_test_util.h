// Helpers of the geometry figure tests: numbers and points from text, a
// memory screen with a drawing target of 160 x 100 pixels over the view
// x -8..8, y -5..5, and figure lists saved into and read back from bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_figure_factory.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_label_manager.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "numtext/number_text.h"
#include "ui/screen_test_util.h"
#include "ui/stream_test_util.h"

// A number from its text; the exponent mark is written 'e'.
inline DecimalNumber GeoNum(const std::string& text) {
  std::string handheld;
  for (char c : text) {
    if (c == 'e') {
      handheld += "\xE4\x04";
    } else {
      handheld += c;
    }
  }
  DecimalNumber x;
  BcdFromText(handheld.c_str(), &x);
  return x;
}

inline GeoPoint GeoPt(const std::string& x, const std::string& y) {
  GeoPoint p;
  p.SetXY(GeoNum(x), GeoNum(y));
  return p;
}

inline GeoPoint GeoPt(int x, int y) {
  GeoPoint p;
  p.SetXY(DecimalNumber(x), DecimalNumber(y));
  return p;
}

// Arguments in the order xmin, ymin, xmax, ymax.
inline GeoRect GeoBox(int xmin, int ymin, int xmax, int ymax) {
  GeoRect r;
  r.Set(DecimalNumber(xmin), DecimalNumber(ymin), DecimalNumber(xmax), DecimalNumber(ymax));
  return r;
}

inline GeoRect GeoBox(const std::string& xmin, const std::string& ymin, const std::string& xmax,
                      const std::string& ymax) {
  GeoRect r;
  r.Set(GeoNum(xmin), GeoNum(ymin), GeoNum(xmax), GeoNum(ymax));
  return r;
}

// A screen rectangle (left, top, right, bottom).
inline UiRect GeoScreenBox(int l, int t, int r, int b) { return UiRect::Of(l, t, r, b); }

// The shortest text of a number, for messages.
inline std::string GeoText(const DecimalNumber& x) { return x.ToText().Text(); }

// The screen fixture with a target of screen rectangle (0, 0, 160, 100) to
// draw into; streams start and end in the handheld's byte order.
class GeoScreenTest : public ScreenTest {
 public:
  GeoScreenTest() : ScreenTest(UiRect::Of(0, 0, 160, 100)) {}

  void SetUp() override {
    StreamResetByteOrder();
    ScreenTest::SetUp();
  }

  void TearDown() override {
    ScreenTest::TearDown();
    StreamResetByteOrder();
  }

  // The view x -8..8, y -5..5 stretched over the target: 10 pixels a unit,
  // (0, 0) at pixel (80, 50).
  std::unique_ptr<GeoViewTransform> Canvas() {
    return std::make_unique<GeoViewTransform>(&target, GeoBox(-8, -5, 8, 5), false);
  }

  UiObject& target = root;
};

// The bytes of a list saved through a two-pass writer, in the computer's own
// order when native is set.
inline std::vector<uint8_t> GeoSavedList(GeoFigureList& list, bool native) {
  return streamtest::WriteTwoPass([&](DataStream& s) {
           StreamSetWriteNative(native);
           list.SaveAll(s);
         })
      .bytes;
}

// Reads bytes into list with the figure makers; the stream's version is
// above 3, so the format byte is read. Answers LoadAll's code.
inline int32_t GeoLoadList(const std::vector<uint8_t>& bytes, GeoFigureList& list, bool link,
                           uint16_t version = 4) {
  StreamResetByteOrder();
  auto reader = streamtest::ReaderOf(bytes);
  GeoRegisterFigureFactories(*reader);
  reader->SwapCurrentVersion(version);
  const int32_t code = list.LoadAll(*reader, link);
  StreamResetByteOrder();
  return code;
}

// Hex of bytes, for readable failures.
inline std::string GeoHex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// A figure made on the heap and held by a counted reference for as long as
// this lives: figures that others hold through counted references (points
// of a segment, targets of records) must never live on the stack.
template <typename T>
class GeoHeld {
 public:
  template <typename... Args>
  explicit GeoHeld(Args&&... args) : figure_(new T(std::forward<Args>(args)...)), ref_(figure_) {}
  T* get() const { return figure_; }
  T* operator->() const { return figure_; }
  T& operator*() const { return *figure_; }
  operator T*() const { return figure_; }  // NOLINT: used where the figure is

 private:
  T* figure_;
  ShortRef ref_;
};

// A transformation figure for the image tests: it answers the record it was
// made with.
class GeoTestTransformation : public GeoFigure {
 public:
  explicit GeoTestTransformation(const GeoTransform& t) : t_(t) {}
  uint32_t TypeCode() const override { return 22; }
  bool TransformRecord(GeoTransform* out) const override {
    *out = t_;
    return true;
  }

 private:
  GeoTransform t_;
};

// A label manager that records the names given back to it.
class GeoRecordingLabels : public GeoLabelManager {
 public:
  void GiveBack(const MbString& name) override { names.emplace_back(name.Text()); }
  std::vector<std::string> names;
};

// The live objects of a document's store in the order they were made (the
// store keeps the newest first), in a list of their own: what a list that
// is saved and read back in order must hold.
inline std::unique_ptr<GeoFigureList> GeoOldestFirst(GeoDocument& doc) {
  auto list = std::make_unique<GeoFigureList>();
  std::vector<GeoFigure*> all;
  GeoFigureListIter it(doc.Store().Objects());
  for (GeoFigure* f = it.Next(); f; f = it.Next()) all.push_back(f);
  for (auto i = all.rbegin(); i != all.rend(); ++i) list->Add(*i);
  return list;
}
