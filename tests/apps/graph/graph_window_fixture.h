// A graph window in a frame on the headless window system, over a memory with the
// applications' data reset and the "Quick Initialize" view window; pictures of layer regions
// as ASCII rows, and view-window numbers written from texts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/app_window_fixture.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_window.h"
#include "numtext/number_text.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_variable.h"
#include "storage/system_vars.h"

class GraphWindowTest : public AppWindowTest {
 protected:
  // The heights of the two layouts on the 240-pixel screen.
  static constexpr int kFullHeight = 180;
  static constexpr int kHalfHeight = 100;

  void SetUp() override {
    AppWindowTest::SetUp();
    InstallHandheldSoftware();
    AppDataRegisterAll();
    AppDataResetAll();
    GraphAppResetState();
    ViewWindowInitialize();
    frame = MakeFrame();
  }
  void TearDown() override {
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
    AppWindowTest::TearDown();
    GraphAppResetState();
  }

  // A graph window alone in the frame, height rows high (full height from 128 rows), with the
  // view window loaded for that height and blank layers (the refresh on show drew the axes).
  GraphWindow* Open(int height = kFullHeight) {
    auto* w = new GraphWindow(UiRect::Of(0, 20, 159, 20 + height - 1), frame);
    frame->SetPaneWindow(nullptr, w, true);
    Process();
    Size(w, height);
    if (w->Canvas()) w->Canvas()->ClearLayers();
    return w;
  }
  void Size(GraphWindow* w, int height) {
    w->Resize(UiRect::Of(0, 20, 159, 20 + height - 1));
    w->EndOperation(0);
    Process();
  }

  // A key (its command code) or a window command sent to the window, then the queue run.
  void SendKey(UiObject* target, int code) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(static_cast<uint16_t>(code));
    m.target = target;
    target->Message(m);
    Process();
  }
  void SendCommand(UiObject* target, int command) {
    UiMessage m;
    m.type = static_cast<uint16_t>(command * 16 + 136);
    m.data = static_cast<uint16_t>(command);
    m.target = target;
    target->Message(m);
    Process();
  }

  static DecimalNumber Num(const char* text) {
    DecimalNumber d;
    BcdFromText(text, &d);
    return d;
  }
  static std::string Text(const DecimalNumber& d) {
    char out[kNumTextSize] = {};
    BcdToTextStandard(&d, out);
    return out;
  }
  // Writes view-window number k (kVwXMin ...) from a text.
  static void SetView(int k, const char* text) {
    const DecimalNumber d = Num(text);
    ASSERT_EQ(McsStoreSystemNumber(ViewWindowRecord::kNames[k], &d), kMcsOk);
  }
  static DecimalNumber GetView(int k) {
    DecimalNumber d{};
    McsGetSystemNumber(ViewWindowRecord::kNames[k], &d);
    return d;
  }
  static bool Same(const DecimalNumber& a, const DecimalNumber& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  // A graph slot of "system" (name "y1", "r2", ...) as the graph editor stores it, selected:
  // the record with the parameter "x", the body in token form and the graph type.
  static void WriteSlot(const char* name, const char* body, uint16_t type) {
    const std::string parameter = "x";
    const uint32_t textSize = static_cast<uint32_t>(parameter.size() + std::strlen(body) + 2);
    std::vector<uint8_t> record(16 + ((textSize + 3) & ~3u), 0);
    const uint32_t words[3] = {0, textSize, 3};
    std::memcpy(record.data(), words, sizeof words);
    std::memcpy(&record[12], &type, 2);
    record[15] = 1;
    std::memcpy(&record[16], parameter.data(), parameter.size());
    std::memcpy(&record[17 + parameter.size()], body, std::strlen(body));
    McsDeleteVariable("system", name);
    ASSERT_EQ(McsWriteVariable("system", name, 72, static_cast<uint32_t>(record.size()), record.data()), kMcsOk);
  }

  // Rows of a layer region, '.' for a clear and 'X' for a set pixel, each row ended by '\n'.
  static std::string LayerPicture(const UiBitmap* layer, int left, int top, int right, int bottom) {
    std::string out;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) out += GraphLayerPixel(layer, x, y) ? 'X' : '.';
      out += '\n';
    }
    return out;
  }
  static int CountLayer(const UiBitmap* layer) {
    int n = 0;
    for (int y = 0; layer && y < layer->height; ++y)
      for (int x = 0; x < layer->width; ++x) n += GraphLayerPixel(layer, x, y);
    return n;
  }

  AppFrame* frame = nullptr;
};
