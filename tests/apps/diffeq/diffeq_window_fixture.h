// A started window system with the handheld software installed, a frame with Main's
// stand-in in one pane, and the differential-equation graph window opened beside it by
// number; helpers for its graph object, pen, keys and the boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/startup/startup.h"
#include "apps/app_window_fixture.h"
#include "apps/diffeq/diffeq_canvas.h"
#include "apps/diffeq/diffeq_document.h"
#include "apps/diffeq/diffeq_graph_window.h"
#include "apps/diffeq/diffeq_tools.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/graph/app_open_window.h"
#include "apps/stand_in_windows.h"
#include "numtext/decimal_builtin.h"
#include "numtext/number_text.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "ui/app_view.h"
#include "ui/object_manager.h"

inline double DeValue(const DecimalNumber& d) { return BcdToDouble(&d); }

inline DecimalNumber DeNumber(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

class DiffEqWindowTest : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    InstallHandheldSoftware();
    RegisterStandIns();
    DiffEqInstall();
    SysSetInterruptSource(nullptr);
    frame = MakeFrame();
    main = NewStandIn(203);
    frame->SetPaneWindow(frame->Active(), main, true);
    Process();
  }
  void TearDown() override {
    SysSetInterruptSource(nullptr);
    AppWindowTest::TearDown();
  }

  // The window opened by number with the focus, or null.
  DiffEqGraphWindow* Open() {
    AppWindow* w = AppOpenWindow(DiffEqGraphWindow::kNumber, 0, 1);
    Process();
    window = dynamic_cast<DiffEqGraphWindow*>(w);
    if (window) {
      canvas = window->Canvas();
      graph = window->Graph();
    }
    return window;
  }
  // A command as a menu item or tool-bar button sends it.
  void Command(uint16_t command, uint16_t data = 0) {
    UiMessage m;
    m.type = AppCommandSignal(command);
    m.data = data ? data : command;
    m.target = window;
    window->Message(m);
    Process();
  }
  void Key(int code) {
    canvas->Dispatch(PaneEvent{kPaneKey, code, 0});
    Process();
  }
  // Pen input at canvas-relative points.
  void PenAt(uint16_t type, int x, int y) { Pen(type, canvas->clientRect.left + x, canvas->clientRect.top + y); }
  void Drag(int x0, int y0, int x1, int y1) {
    PenAt(kUiMsgPenDown, x0, y0);
    PenAt(kUiMsgPenMove, x1, y1);
    PenAt(kUiMsgPenUp, x1, y1);
  }
  uint16_t ToolKind() const { return canvas->CurrentTool() ? canvas->CurrentTool()->Kind() : 0; }
  static std::string RangeText(const GeoRange& r) {
    char out[64];
    std::snprintf(out, sizeof out, "%.10g..%.10g", DeValue(r.min), DeValue(r.max));
    return out;
  }
  std::string XRange() const { return RangeText(graph->XRange()); }
  std::string YRange() const { return RangeText(graph->YRange()); }
  // A first-order equation and the window drawn with it.
  void WithEquation(const char* rhs) {
    ASSERT_TRUE(graph->SetEquationExpression(0, ExprHandle(rhs, 0)));
    graph->SetEquationSelected(0, true);
    window->RefreshFromGraph();
    Process();
  }
  UiPoint Pixel(const char* x, const char* y) const {
    GeoPoint p;
    p.SetXY(DeNumber(x), DeNumber(y));
    return canvas->PixelOf(p);
  }
  static bool Exists(const char* name) { return McsFindVariable("system", name) == 0; }

  AppFrame* frame = nullptr;
  StandInWindow* main = nullptr;
  DiffEqGraphWindow* window = nullptr;
  DiffEqCanvas* canvas = nullptr;
  DiffEqGraphObject* graph = nullptr;
};
