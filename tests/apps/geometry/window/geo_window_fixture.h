// A started window system with the handheld software installed, a frame with Main's
// stand-in in one pane, and helpers that open the geometry window, read its state variables
// and build small documents.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/app_window_fixture.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/geo_test_util.h"
#include "apps/geometry/window/geo_canvas.h"
#include "apps/geometry/window/geo_window.h"
#include "apps/graph/app_open_window.h"
#include "apps/main/window_classes.h"
#include "apps/stand_in_windows.h"
#include "storage/mcs_variable.h"

class GeoWindowTest : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    InstallHandheldSoftware();
    RegisterStandIns();
    AppRegisterWindowClass(206, GeoMakeWindow);
    frame = MakeFrame();
    main = NewStandIn(203);
    frame->SetPaneWindow(frame->Active(), main, true);
    Process();
  }

  // The geometry window opened by number, or null.
  GeoWindow* Open() {
    AppWindow* w = AppOpenWindow(206, 0, 1);
    Process();
    return dynamic_cast<GeoWindow*>(w);
  }
  // A geometry window made directly in the pane opposite the active window.
  GeoWindow* Make(bool saveState) {
    auto* w = new GeoWindow(frame->OtherPaneRect(frame->Active()), frame, nullptr, saveState);
    frame->SetPaneWindow(frame->Active(), w, true);
    Process();
    return w;
  }
  // Closes the window through the frame (its destructor saves its state).
  void Close(GeoWindow* w) {
    frame->CloseWindow(w);
    Process();
  }
  static bool Exists(const char* name) { return McsFindVariable("system", name) == 0; }
  static std::vector<uint8_t> Bytes(const char* name) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable("system", name, nullptr, nullptr, &data, &size) != 0 || !data) return {};
    return std::vector<uint8_t>(data, data + size);
  }
  static GeoPointFigure* AddPoint(GeoDocument& doc, int x, int y) {
    auto* p = new GeoPointFigure(GeoPt(x, y));
    doc.Store().AddFigure(p);
    doc.EndEdit();
    return p;
  }
  // A point driven along a segment: the document then has one animation.
  static void AddAnimation(GeoDocument& doc) {
    auto* a = AddPoint(doc, 0, 0);
    auto* b = AddPoint(doc, 4, 0);
    auto* s = new GeoSegmentFigure(a, b);
    doc.Store().AddFigure(s);
    auto* p = AddPoint(doc, 1, 0);
    auto* item = new GeoRelation53(p, s, DecimalNumber(0), DecimalNumber(0), DecimalNumber(1));
    doc.Store().AddFigure(item);
    doc.EndEdit();
    doc.Animation().AddItem(item);
  }
  static int LiveFigures(GeoDocument& doc) { return doc.Figures().Count(); }

  AppFrame* frame = nullptr;
  StandInWindow* main = nullptr;
};
