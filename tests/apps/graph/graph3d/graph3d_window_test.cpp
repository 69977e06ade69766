// The 3D graph window in a frame: the mesh and its holes, the projection and the canvas
// primitives, the axes and labels, the window's commands and keys, the pictures, the trace and
// z-Cal, the editor's draw request, and a randomized run over hostile view values.
#include "apps/graph/graph3d/graph3d_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/app_window_fixture.h"
#include "apps/graph/graph3d/graph3d_editor.h"
#include "apps/graph/graph3d/graph3d_line.h"
#include "apps/graph/graph3d/graph3d_store.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/number_readout.h"
#include "apps/graph/plot_decimal.h"
#include "apps/main/picture.h"
#include "apps/main/window_classes.h"
#include "program/prg_graph_services.h"
#include "apps/graph/graph_func_line.h"
#include "math2d/edit/math_edit_control.h"
#include "numtext/decimal_backend.h"
#include "storage/app_registry.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/drag_edit_field.h"
#include "ui/tool_bar.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_menu.h"
#include "ui/ui_progress.h"

namespace { inline namespace TLX_UNITY_ID {

// Takes a Graph3DWindow through its whole path: a function text and the view values go in, a build
// samples the mesh, the projection turns mesh points into screen positions, and the drawing fills
// a bitmap that the pixel helpers read. View values, angles and traced coordinates are system
// variables, set with SetView() and read with Stored(). Errors come as message boxes, which
// BoxRecorder collects and Errors() hands over. The break source and the clock are hooks outside
// the window, so the fixture takes them out again after each test.
DecimalNumber Num(const char* text) {
  DecimalNumber d;
  BcdFromText(text, &d);
  return d;
}

// Goes through the application's own number format, so the tests can compare short texts such as
// "-3" instead of decimal fields.
std::string NumText(const DecimalNumber& d) { return MbString::FromNumber(d).Text(); }

// The index k is a position in ViewWindow3DRecord::kNames: 0 and 1 are the ends of the x range, 3
// and 4 those of y, 2 and 5 the grid counts. A value only takes effect with the next build.
void SetView(int k, const char* text) {
  const DecimalNumber d = Num(text);
  ASSERT_EQ(McsStoreSystemNumber(ViewWindow3DRecord::kNames[k], &d), kMcsOk);
}

// The number starts as an error value, so a variable that cannot be read does not pass for a valid
// 0.
DecimalNumber Stored(const char* name) {
  DecimalNumber d;
  BcdSetError(14, &d);
  McsGetSystemNumber(name, &d);
  return d;
}

// Counts over the full bitmap, so pixels outside the plot area would be included.
int SetPixels(const UiBitmap* b) {
  int n = 0;
  for (int y = 0; y < b->height; ++y)
    for (int x = 0; x < b->width; ++x) n += GraphLayerPixel(b, x, y) ? 1 : 0;
  return n;
}

// Allows one pixel in each direction, because a midpoint worked out from two projected ends need
// not fall exactly on the line drawn between them.
bool PixelNear(const UiBitmap* b, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (GraphLayerPixel(b, x + dx, y + dy)) return true;
  return false;
}

// Looks only at the direct children of the object manager, which is where the box hangs while a
// build runs.
bool ProgressBoxShown() {
  for (UiObject* c = UiGetObjectManager()->firstChild; c; c = c->next)
    if (dynamic_cast<UiProgressWindow*>(c)) return true;
  return false;
}

// The number of polls that BreakSource() still lets pass; at 0 each poll reports a break.
uint16_t g_breakAfter = 0;
// Set during a build and kept, as the box is gone again when the build returns.
bool g_boxSeen = false;
// Being polled in the middle of a build, it is also the place to look for the progress box. With
// g_breakAfter at 40 the first 40 polls return 0 and the 41st returns 1; the counter then stays at
// 0, so later polls break too until the source is removed.
uint16_t BreakSource() {
  g_boxSeen = g_boxSeen || ProgressBoxShown();
  if (g_breakAfter == 0) return 1;
  --g_breakAfter;
  return 0;
}

uint32_t g_clock = 0;
// Time advances by 7 with each reading and not by itself, so a loop that waits for a time limit
// ends after a fixed number of readings.
uint32_t VirtualClock() { return g_clock += 7; }

class Graph3DWindowTest : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    InstallHandheldSoftware();
    AppDataRegisterAll();
    AppDataResetAll();
    GraphAppResetState();
    Graph3DResetSavedAngles();
    Graph3DViewWindowDefaults();
    // Flag 28 is for the axes and 29 for the labels. With both off, the pixels of a drawing come
    // from the surface alone.
    StupSetFlag(28, 0);
    StupSetFlag(29, 0);
    // The tests read traced coordinates back from variables of this group; zeros keep the values
    // of an earlier test out of the comparison.
    for (const char* name : {"\xE4\x30", "\xE4\x31", "\xE4\x32", "\xE4\x33", "\xE4\x34"}) {
      const DecimalNumber zero = PlotInt(0);
      McsStoreSystemNumber(name, &zero);
    }
    previousClock = SysSetClockHook(VirtualClock);
    frame = MakeFrame();
  }
  // The hooks go first, so a poll or a clock reading during the base teardown no longer ends up in
  // the test's functions.
  void TearDown() override {
    SysSetInterruptSource(nullptr);
    SysSetClockHook(previousClock);
    AppWindowTest::TearDown();
    GraphAppResetState();
    Graph3DResetSavedAngles();
  }
  Graph3DWindow* Open() {
    auto* w = new Graph3DWindow(UiRect::Of(0, 20, 159, 199), frame);
    frame->SetPaneWindow(nullptr, w, true);
    Process();
    return w;
  }
  // The window drawing text as the z type (a dropped text's build).
  Graph3DWindow* Draw(const char* text) {
    // This function returns a value, so it can only EXPECT: a failed build prints the first
    // recorded box and the window is returned all the same. A test that goes on to read the mesh
    // has to check Mesh() first.
    Graph3DWindow* w = Open();
    EXPECT_EQ(w->BuildFromText(text), 0) << text << ": " << (BoxRecorder::shown.empty() ? "" : BoxRecorder::shown[0].text);
    Process();
    return w;
  }
  static void Command(UiObject* target, int command) {
    AppPostCommand(command, target);
    Process();
  }
  // Calls Message() directly instead of posting, so the key reaches this window whatever has the
  // focus.
  static void Key(Graph3DWindow* w, uint16_t key) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(key);
    m.target = w;
    w->Message(m);
    Process();
  }
  // Handing the texts over also empties the recorder. A call before a step thus drops older boxes,
  // and a call after it returns only the new ones.
  static std::vector<std::string> Errors() {
    std::vector<std::string> texts;
    for (const auto& box : BoxRecorder::shown) texts.push_back(box.text);
    BoxRecorder::shown.clear();
    return texts;
  }
  // The mesh is one flat array in which the second index runs fastest: with 25 points each way,
  // point (12, 5) is element 12 * 25 + 5 = 305. Valid only while Mesh() is not null.
  static const Graph3DMeshPoint& At(const Graph3DWindow* w, int i, int j) {
    return w->Mesh()[static_cast<size_t>(i) * w->gridCount2 + j];
  }
  // Coefficients() has to fill the transform before Project() uses it. Both run in each call, so a
  // test may change the angles or the zoom by hand and gets the new projection without a redraw.
  static Graph3DViewTransform Projected(Graph3DWindow* w, int x, int y, int z) {
    Graph3DViewTransform t;
    w->Coefficients(&t);
    t.x = x;
    t.y = y;
    t.z = z;
    w->Project(&t);
    return t;
  }

  AppFrame* frame = nullptr;
  SysClockHook previousClock = nullptr;
};

// --- Mesh ------------------------------------------------------------------

TEST_F(Graph3DWindowTest, TheFlatSurfaceSamplesTheWholeGridOnTheModelScale) {
  Graph3DWindow* w = Draw("0");
  ASSERT_NE(w->Mesh(), nullptr);
  ASSERT_EQ(w->gridCount1, 25);
  ASSERT_EQ(w->gridCount2, 25);
  for (int i = 0; i < 25; ++i)
    for (int j = 0; j < 25; ++j) {
      const Graph3DMeshPoint& p = At(w, i, j);
      ASSERT_EQ(p.hidden, 0) << i << "," << j;
      ASSERT_EQ(p.z, 0);
      // The model coordinate of the sample is the 16-bit conversion of its value.
      int16_t x = 0, y = 0;
      const DecimalNumber* v = w->viewValues.values;
      // The default range from -3 to 3 has 24 steps of 0.25 between its 25 samples, so sample i
      // lies at i * 0.25 - 3: 0 gives -3, 12 gives 0 and 24 gives 3.
      ASSERT_TRUE(Graph3DAxisModel(PlotAdd(PlotMul(PlotInt(i), Num("0.25")), v[0]), v[0], v[1], &x));
      ASSERT_TRUE(Graph3DAxisModel(PlotAdd(PlotMul(PlotInt(j), Num("0.25")), v[3]), v[3], v[4], &y));
      ASSERT_EQ(p.x, x);
      ASSERT_EQ(p.y, y);
    }
  EXPECT_EQ(At(w, 0, 0).x, -2048);
  EXPECT_EQ(At(w, 24, 24).y, 2048);
  EXPECT_EQ(At(w, 12, 12).x, 0);
  // The 4096 model units from -2048 to 2048 do not divide evenly into 24 steps (170.67 each), so
  // in whole numbers neighbours are 170 or 171 apart.
  for (int i = 1; i < 25; ++i) {
    const int step = At(w, i, 0).x - At(w, i - 1, 0).x;
    EXPECT_TRUE(step == 170 || step == 171) << i << ": " << step;
  }
  // The corners are pairs of low and high for x, y and z, on the same scale as the mesh points.
  const int16_t corners[6] = {-2048, 2048, -2048, 2048, -2048, 2048};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(w->boxCorners[k], corners[k]) << k;
  EXPECT_EQ(w->caption.Text(), std::string("z=0"));
}

TEST_F(Graph3DWindowTest, HolesDrawNeitherThePointNorItsLines) {
  // Defined only at the origin: one point, and no line to its undefined neighbours.
  Graph3DWindow* w = Draw("(0-x^2-y^2)^0.5");
  ASSERT_NE(w->Mesh(), nullptr);
  int shown = 0;
  for (int i = 0; i < 25; ++i)
    for (int j = 0; j < 25; ++j) shown += At(w, i, j).hidden ? 0 : 1;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(At(w, 12, 12).hidden, 0);
  const UiBitmap* b = w->Bitmap();
  // Axes and labels are off, so this one pixel is the surface's, and a line to a neighbour would
  // raise the count.
  EXPECT_EQ(SetPixels(b), 1);
  EXPECT_TRUE(GraphLayerPixel(b, At(w, 12, 12).screenX, At(w, 12, 12).screenY));
}

TEST_F(Graph3DWindowTest, ValuesOutsideTheZRangeAreHidden) {
  Graph3DWindow* w = Draw("x*2");
  ASSERT_NE(w->Mesh(), nullptr);
  EXPECT_EQ(At(w, 0, 5).hidden, 1);   // x = -3: z = -6
  EXPECT_EQ(At(w, 12, 5).hidden, 0);  // x = 0
  EXPECT_EQ(At(w, 18, 5).hidden, 0);  // x = 1.5: z = 3, the upper end
  // Index 19 is x = 1.75, so z = 3.5 is just past the end of the range.
  EXPECT_EQ(At(w, 19, 5).hidden, 1);
}

TEST_F(Graph3DWindowTest, ExactZerosKeepTheValueTheEngineGives) {
  // x*y is exactly zero along both axes; the engine's second look gives zero again.
  Graph3DWindow* w = Draw("x*y");
  ASSERT_NE(w->Mesh(), nullptr);
  // Index 12 is the sample at 0 in either direction, so the loop walks along both axes.
  for (int k = 0; k < 25; ++k) {
    EXPECT_EQ(At(w, 12, k).z, 0);
    EXPECT_EQ(At(w, k, 12).z, 0);
    EXPECT_EQ(At(w, 12, k).hidden, 0);
  }
  // 9 lies above zmax: hidden.
  EXPECT_EQ(At(w, 24, 24).hidden, 1);
}

TEST_F(Graph3DWindowTest, ABreakDuringTheSamplingEndsWithCodeOneAndNoMesh) {
  Graph3DWindow* w = Open();
  // The first 40 polls pass, so the build is well under way when the break comes.
  g_breakAfter = 40;
  g_boxSeen = false;
  SysSetInterruptSource(BreakSource);
  EXPECT_EQ(w->BuildFromText("x+y"), 1);
  // The counter stands at 0 now; with the source left in place the next build would be broken off
  // at its first poll.
  SysSetInterruptSource(nullptr);
  EXPECT_TRUE(g_boxSeen) << "the progress box is up while the mesh is sampled";
  EXPECT_FALSE(ProgressBoxShown());
  EXPECT_EQ(w->Mesh(), nullptr);
  // A broken build drops the function text together with the mesh, and the busy flag is back at 0.
  EXPECT_TRUE(w->functionText1.IsEmpty());
  EXPECT_EQ(SysBusyFlag(), 0);
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], MsgGetText(SysErrorMessageId(1)));
  // The window still draws a graph afterwards.
  EXPECT_EQ(w->BuildFromText("x+y"), 0);
  EXPECT_NE(w->Mesh(), nullptr);
}

// --- Projection and primitives ------------------------------------------------

TEST_F(Graph3DWindowTest, TheProjectionPlacesPointsAsTheIntegerFormulaSays) {
  Graph3DWindow* w = Open();
  w->anglePhi = 0;
  w->angleTheta = 0;
  w->zoomDivisor = 32;
  // The origin falls on (78, 88), the middle of a plot area of 1 to 155 by 0 to 176. With divisor
  // 32, y = 2048 lies 2048 / 32 = 64 pixels to its right, at 142.
  EXPECT_EQ(Projected(w, 0, 2048, 0).screenX, 142);
  EXPECT_EQ(Projected(w, 0, 0, 0).screenX, 78);
  EXPECT_EQ(Projected(w, 0, 0, 0).screenY, 88);
  // Far outside every range (a hidden point): defined values, no overflow.
  w->anglePhi = 45;
  w->angleTheta = 45;
  // Divisor 4 is the strongest zoom the window's commands reach, and the coordinates below are the
  // ends of the 16-bit range, about sixteen times the size of the model box.
  w->zoomDivisor = 4;
  const Graph3DViewTransform far = Projected(w, 32767, -32768, 32767);
  const Graph3DViewTransform near = Projected(w, 2048, -2048, 2048);
  EXPECT_GT(far.screenY, -100000);
  EXPECT_NE(far.screenX, near.screenX);
}

TEST_F(Graph3DWindowTest, LinesAndPixelsStayInThePlotArea) {
  Graph3DWindow* w = Open();
  UiBitmap* b = w->Bitmap();
  ASSERT_NE(b, nullptr);
  w->ClearCanvas();
  // With equal ends there is no step to take, and as the start pixel is left out nothing is drawn.
  w->DrawLine(10, 10, 10, 10);
  EXPECT_EQ(SetPixels(b), 0);
  const Graph3DPlotArea& a = w->Area();
  EXPECT_EQ(a.left, 1);
  EXPECT_EQ(a.right, 155);
  EXPECT_EQ(a.top, 0);
  EXPECT_EQ(a.bottom, 176);
  // The limit is 20 rows below the area: an end at 176 + 21 = 197 drops the whole line, even the
  // part that lies inside, while 196 still draws it.
  w->DrawLine(20, 20, 30, a.bottom + 21);
  EXPECT_EQ(SetPixels(b), 0);
  w->DrawLine(20, 20, 30, a.bottom + 20);
  EXPECT_GT(SetPixels(b), 0) << "20 below still draws, clipped";
  w->ClearCanvas();
  // The raw bytes are compared and not a pixel count, so a write into the padding of a row would
  // be noticed too.
  std::vector<uint8_t> before(b->data, b->data + b->PixelBytes());
  // The first four points miss the area by one pixel, one on each side; the last two lie well
  // outside.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 5}, {156, 5}, {5, -1}, {5, 177}, {-9, -9}, {400, 900}})
    w->PlotPixel(x, y);
  EXPECT_EQ(std::vector<uint8_t>(b->data, b->data + b->PixelBytes()), before);
  // Two opposite corners of the area, which belong to it: the limits are inclusive.
  w->PlotPixel(1, 0);
  w->PlotPixel(155, 176);
  EXPECT_EQ(SetPixels(b), 2);
  // The end point is drawn, the start point is not.
  w->ClearCanvas();
  w->DrawLine(40, 40, 45, 42);
  EXPECT_FALSE(GraphLayerPixel(b, 40, 40));
  EXPECT_TRUE(GraphLayerPixel(b, 45, 42));
  // From x = 40 to 45 there are five steps in the longer direction, with one pixel for each.
  EXPECT_EQ(SetPixels(b), 5);
}

TEST_F(Graph3DWindowTest, TheAxesFlagDrawsTheBoxTheAxesOrNothing) {
  // A surface with no point drawn: what remains are the axes or box and the labels.
  Graph3DWindow* w = Draw("(0-1-x^2)^0.5");
  ASSERT_NE(w->Mesh(), nullptr);
  const UiBitmap* b = w->Bitmap();
  const int16_t* c = w->boxCorners;
  // Tests an edge by a single point: both ends are projected with the present angles and zoom, and
  // a pixel is looked for near the middle between them. This only works while that middle is on
  // the canvas.
  auto mid = [&](int x0, int y0, int z0, int x1, int y1, int z1) {
    const Graph3DViewTransform p = Projected(w, x0, y0, z0), q = Projected(w, x1, y1, z1);
    return PixelNear(b, (p.screenX + q.screenX) / 2, (p.screenY + q.screenY) / 2);
  };
  // The whole box on the canvas.
  w->zoomDivisor = 62;
  const int xl = c[0], xh = c[1], yl = c[2], yh = c[3], zl = c[4], zh = c[5];
  // The twelve edges, each changing one coordinate: three from the low corner, three from the high
  // corner, then the six that join the remaining corners.
  const int edges[12][6] = {{xl, yl, zl, xh, yl, zl}, {xl, yl, zl, xl, yh, zl}, {xl, yl, zl, xl, yl, zh},
                            {xh, yh, zh, xl, yh, zh}, {xh, yh, zh, xh, yl, zh}, {xh, yh, zh, xh, yh, zl},
                            {xh, yl, zl, xh, yh, zl}, {xh, yl, zl, xh, yl, zh}, {xl, yh, zl, xh, yh, zl},
                            {xl, yh, zl, xl, yh, zh}, {xl, yl, zh, xh, yl, zh}, {xl, yl, zh, xl, yh, zh}};
  // Flag 28 chooses between the box (2), the axes (1) and neither (0). DrawGraph() follows the
  // flag on the mesh that is there, without a new build.
  StupSetFlag(28, 2);
  w->DrawGraph();
  for (const auto& e : edges) EXPECT_TRUE(mid(e[0], e[1], e[2], e[3], e[4], e[5])) << e[0] << e[1] << e[2];
  StupSetFlag(28, 1);
  w->DrawGraph();
  EXPECT_TRUE(mid(0, 0, 0, xh, 0, 0));
  EXPECT_TRUE(mid(0, 0, 0, 0, yh, 0));
  EXPECT_TRUE(mid(0, 0, 0, 0, 0, zh));
  // This edge of the box lies away from the axes, so its absence shows that the axes replace the
  // box.
  EXPECT_FALSE(mid(xh, yh, zh, xl, yh, zh));
  const int axesPixels = SetPixels(b);
  StupSetFlag(28, 0);
  w->DrawGraph();
  EXPECT_EQ(SetPixels(b), 0);
  StupSetFlag(29, 1);
  w->DrawGraph();
  const int labelPixels = SetPixels(b);
  EXPECT_GT(labelPixels, 0);
  // The x label is looked for a little right of and below the projected end of the axis, at two
  // places that each have PixelNear()'s margin of one pixel.
  const Graph3DViewTransform xEnd = Projected(w, xh, 0, 0);
  EXPECT_TRUE(PixelNear(b, xEnd.screenX + 1, xEnd.screenY + 2) || PixelNear(b, xEnd.screenX + 2, xEnd.screenY + 3));
  StupSetFlag(28, 1);
  w->DrawGraph();
  EXPECT_GT(SetPixels(b), axesPixels);
}

// --- The window ----------------------------------------------------------------

TEST_F(Graph3DWindowTest, ZoomStopsAtFourAndSixtyTwo) {
  Graph3DWindow* w = Draw("x-y");
  // A step changes the divisor by 2, and a smaller divisor gives a larger picture. From 32 down to
  // 4 takes 14 steps, so 20 commands run into the stop; from 4 up to 62 takes 29, so 40 keys do as
  // well.
  for (int k = 0; k < 20; ++k) Command(w, 3037);
  EXPECT_EQ(w->zoomDivisor, 4);
  for (int k = 0; k < 40; ++k) Key(w, '-');
  EXPECT_EQ(w->zoomDivisor, 62);
  Key(w, '+');
  EXPECT_EQ(w->zoomDivisor, 60);
}

// Trace, z-Cal, zoom, the views and rotating act on a drawn graph: until there is one their
// menu items and tool buttons are offered greyed, and a graph cleared takes them back.
TEST_F(Graph3DWindowTest, TheGraphCommandsAreOfferedOnlyWithAGraph) {
  static constexpr uint16_t kMenuItems[] = {3008, 3068, 3037, 3038, 3052, 3053, 3054, 3055, 3056, 3057, 3058};
  static constexpr uint16_t kButtons[] = {3008, 3037, 3038};
  Graph3DWindow* w = Open();
  ASSERT_NE(w->MenuBar(), nullptr);
  ToolBar* bar = w->GetToolBar();
  ASSERT_NE(bar, nullptr);
  // A button of either page; the page switch is tapped when it stands on the hidden one.
  const auto button = [bar](uint16_t id, bool show) -> UiObject* {
    for (AppViewWindow* page : {bar->FirstPage(), bar->SecondPage()}) {
      UiObject* found = page ? page->Find(id, true) : nullptr;
      if (!found) continue;
      // A hidden button cannot be tapped, so its page is brought up first. With show false only
      // the button's state is wanted and the tool bar keeps its page.
      if (show && !(found->status & kUiVisible) && bar->Switch()) TapCentre(bar->Switch());
      return found;
    }
    return nullptr;
  };
  // A command's menu item and its tool button are separate objects, so both sets are held against
  // the same expected state.
  const auto offered = [w, &button](bool on) {
    for (uint16_t id : kMenuItems) {
      auto* item = dynamic_cast<UiMenuItem*>(w->MenuBar()->Find(id, true));
      ASSERT_NE(item, nullptr) << id;
      EXPECT_EQ(item->IsEnabled(), on) << id;
    }
    for (uint16_t id : kButtons) {
      auto* control = dynamic_cast<UiControl*>(button(id, false));
      ASSERT_NE(control, nullptr) << id;
      EXPECT_EQ(control->IsEnabled(), on) << id;
    }
  };
  offered(false);
  // The button is greyed, so the tap must leave the divisor at its starting value of 32.
  TapCentre(button(3037, true));
  EXPECT_EQ(w->zoomDivisor, 32);
  ASSERT_EQ(w->BuildFromText("x-y"), 0);
  Process();
  offered(true);
  TapCentre(button(3037, true));
  EXPECT_EQ(w->zoomDivisor, 30) << "Zoom In tapped on the tool bar";
  TapCentre(button(3038, true));
  TapCentre(button(3038, true));
  EXPECT_EQ(w->zoomDivisor, 34) << "Zoom Out twice";
  // Cls without a ticked slot clears the graph.
  Command(w, 3101);
  // Drops the box that the command shows when no slot is ticked.
  Errors();
  ASSERT_EQ(w->Mesh(), nullptr);
  offered(false);
}

TEST_F(Graph3DWindowTest, CursorKeysRotateOnlyAnIdleDrawnGraph) {
  Graph3DWindow* w = Open();
  Key(w, 606);
  EXPECT_EQ(w->anglePhi, 0) << "no function";
  ASSERT_EQ(w->BuildFromText("x+y"), 0);
  // The build replaces the zeros by the angles of the view values, so the starting angles are read
  // after it.
  const int phi = w->anglePhi, theta = w->angleTheta;
  Key(w, 606);
  // A key press turns by 10 degrees, 606 on phi and 608 on theta, and the new angles also go to
  // their system variables.
  EXPECT_EQ(w->anglePhi, phi + 10);
  Key(w, 608);
  EXPECT_EQ(w->angleTheta, theta + 10);
  EXPECT_EQ(NumText(Stored("\xE4\x19")), std::to_string(phi + 10));
  EXPECT_EQ(NumText(Stored("\xE4\x18")), std::to_string(theta + 10));
  // Wrapping: phi stays in 0 to 359, theta in -179 to 180.
  w->anglePhi = 355;
  // 355 + 10 = 365, which wraps to 5.
  Key(w, 606);
  EXPECT_EQ(w->anglePhi, 5);
  w->angleTheta = -175;
  // -175 - 10 = -185, which wraps to 175.
  Key(w, 609);
  EXPECT_EQ(w->angleTheta, 175);
  // In trace mode the keys move the trace instead.
  Command(w, 3008);
  ASSERT_EQ(w->mode, Graph3DWindow::kModeTrace);
  const int tracePhi = w->anglePhi;
  Key(w, 606);
  EXPECT_EQ(w->anglePhi, tracePhi);
  // The trace starts at index 12, so 13 shows that the key went to the trace and moved it by one
  // point.
  EXPECT_EQ(w->traceRecord->index2, 13);
}

TEST_F(Graph3DWindowTest, ClsWithoutASelectedSlotComplainsAndReDrawIsSilent) {
  Graph3DWindow* w = Draw("x+y");
  Errors();
  // The graph came from a text and not from a function variable, so no slot is ticked and error 49
  // is shown.
  Command(w, 3101);
  EXPECT_EQ(w->Mesh(), nullptr);
  EXPECT_TRUE(w->caption.IsEmpty());
  EXPECT_EQ(SetPixels(w->Bitmap()), 0);
  EXPECT_EQ(Errors(), std::vector<std::string>{MsgGetText(SysErrorMessageId(49))});
  ASSERT_EQ(w->BuildFromText("x+y"), 0);
  // ReDraw works from the text in the caption; with that emptied there is nothing to draw, and the
  // old mesh goes without a box.
  w->caption = "";
  Command(w, 3014);
  EXPECT_EQ(w->Mesh(), nullptr);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(Graph3DWindowTest, BadViewValuesShowTheirErrorAndLeaveNoMesh) {
  // One view value to change and the error code it must give; a code of -1 marks a value that has
  // to be accepted.
  struct Case {
    int k;
    const char* text;
    int code;
  };
  // The accepted values stand beside refused ones: at index 2 the count 25.4 passes and 101 does
  // not, and at index 8 the angle 360 passes and -180 does not. With 3 at index 0 both ends of the
  // x range are equal.
  const Case cases[] = {
      {2, "101", 84}, {5, "1", 84}, {6, "4", 81}, {0, "3", 81}, {9, "361", 48}, {8, "-180", 48},
      {1, "1\xE4\x04" "998", 84}, {2, "25.4", -1}, {8, "360", -1},
  };
  Graph3DWindow* w = Open();
  for (const Case& c : cases) {
    // The defaults come back for each case, so only one value at a time is out of the ordinary.
    Graph3DViewWindowDefaults();
    SetView(c.k, c.text);
    Errors();
    const int result = w->BuildFromText("x+y");
    if (c.code < 0) {
      EXPECT_EQ(result, 0) << c.k << " " << c.text;
      EXPECT_NE(w->Mesh(), nullptr);
      continue;
    }
    EXPECT_EQ(result, 1) << c.k << " " << c.text;
    EXPECT_EQ(w->Mesh(), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{MsgGetText(SysErrorMessageId(c.code))}) << c.k << " " << c.text;
  }
  // Usable afterwards.
  Graph3DViewWindowDefaults();
  EXPECT_EQ(w->BuildFromText("x+y"), 0);
  Command(w, 3037);
  EXPECT_EQ(w->zoomDivisor, 30);
}

TEST_F(Graph3DWindowTest, TextsOfAnyLengthOrContentGiveTheEnginesError) {
  Graph3DWindow* w = Open();
  std::string sum = "x";
  while (sum.size() < 16000) sum += "+x";
  // The texts differ in what is wrong: a well-formed sum of 16001 characters, 20000 opening
  // parentheses, bytes that form no expression, a missing operand, and the first byte of a
  // two-byte sign without its second.
  const std::string texts[] = {sum, std::string(20000, '('), "\xFF\xFE\x01\x7F", "x+", "\xEE"};
  for (const std::string& text : texts) {
    // Empties the recorder, so that the count below is of this text's boxes alone.
    Errors();
    EXPECT_EQ(w->BuildFromText(text.c_str()), 1) << text.size();
    EXPECT_EQ(w->Mesh(), nullptr);
    EXPECT_EQ(Errors().size(), 1u) << text.size();
  }
  EXPECT_EQ(w->BuildFromText("x+y"), 0);
}

TEST_F(Graph3DWindowTest, StorePictureWritesTheLayerAndRecallDrawsItBack) {
  Graph3DWindow* w = Draw("x^2-y^2");
  UiBitmap* b = w->Bitmap();
  // A copy, as the same bitmap is cleared and drawn again before the comparison.
  const std::vector<uint8_t> drawn(b->data, b->data + b->PixelBytes());
  ASSERT_EQ(w->StorePictureAs("main", "surf"), 0);
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(McsFindVariable("main", "surf", &type, nullptr, &data, &size), 0);
  EXPECT_EQ(type, kPictureVarType);
  // The record is a 16-byte header and then the rows in whole bytes, with the pixel data rounded
  // up to a multiple of 4. The bitmap's own rows can be longer, so the rows are compared one by
  // one, each side with its own row length.
  const uint32_t rowBytes = (b->width + 7u) >> 3;
  EXPECT_EQ(size, 16 + (b->height * rowBytes + 3) / 4 * 4);
  for (int y = 0; y < b->height; ++y)
    ASSERT_EQ(std::memcmp(data + 16 + y * rowBytes, b->data + y * b->RowBytes(), rowBytes), 0) << y;
  w->ClearCanvas();
  ASSERT_EQ(w->RecallPictureFrom("main", "surf"), 0);
  EXPECT_EQ(std::vector<uint8_t>(b->data, b->data + b->PixelBytes()), drawn);
  // A record cut short is refused and draws nothing.
  const std::vector<uint8_t> cut(data, data + 20);
  // These 20 bytes are the header and 4 bytes of rows, far less than the header describes.
  ASSERT_EQ(McsWriteVariable("main", "cut", kPictureVarType, 20, cut.data()), 0);
  w->ClearCanvas();
  EXPECT_EQ(w->RecallPictureFrom("main", "cut"), 32);
  EXPECT_EQ(SetPixels(b), 0);
}

TEST_F(Graph3DWindowTest, ViewCommandsStoreTheAnglesAndTheAxesCycleKeepsTheChangeBits) {
  Graph3DWindow* w = Draw("x^2-y^2");
  // Command 3052 goes to a fixed view, theta 0 and phi 90, and writes both angles to their
  // variables.
  Command(w, 3052);
  EXPECT_EQ(NumText(Stored("\xE4\x18")), "0");
  EXPECT_EQ(NumText(Stored("\xE4\x19")), "90");
  Key(w, 'z');
  EXPECT_EQ(w->angleTheta, -90);
  EXPECT_EQ(w->anglePhi, 0);
  Command(w, 3045);
  EXPECT_EQ(w->angleTheta, 20) << "the saved angles of the build";
  EXPECT_EQ(w->anglePhi, 70);
  // Clears a change bit that the earlier commands may have set, so the check at the end sees only
  // what the '=' key does.
  McsTestAndClearAppChangeBit(207);
  // The key steps through four states: axes, axes with labels, box, nothing. After four presses
  // both flags are back at 0, where SetUp() put them.
  const std::pair<int, int> steps[4] = {{1, 0}, {1, 1}, {2, 0}, {0, 0}};
  for (const auto& [axes, labels] : steps) {
    Key(w, '=');
    EXPECT_EQ(StupGetFlag(28), axes);
    EXPECT_EQ(StupGetFlag(29), labels);
  }
  EXPECT_EQ(McsTestAndClearAppChangeBit(207), 0);
}

TEST_F(Graph3DWindowTest, TheRotationTurnsUntilTheBreakKey) {
  Graph3DWindow* w = Draw("x+y");
  const int theta = w->angleTheta;
  // The turn runs inside Command(), which comes back only after the 30 free polls are used up and
  // the next one reports a break.
  g_breakAfter = 30;
  SysSetInterruptSource(BreakSource);
  Command(w, 3055);
  SysSetInterruptSource(nullptr);
  EXPECT_NE(w->angleTheta, theta);
  // The turn goes in steps of 10 degrees. Theta may have wrapped, which can make the difference
  // negative; adding 3600 keeps it positive without changing the remainder.
  EXPECT_EQ((w->angleTheta - theta + 3600) % 10, 0);
  // Without a break the clock ends it after 30 seconds.
  Command(w, 3058);
  // How far the turn gets depends on the clock readings, so only the range of the angle is
  // checked.
  EXPECT_GE(w->anglePhi, 0);
  EXPECT_LT(w->anglePhi, 360);
}

// --- Trace and z-Cal ------------------------------------------------------------

TEST_F(Graph3DWindowTest, TheTraceStartsInTheMiddleAndStopsAtTheEdge) {
  Graph3DWindow* w = Draw("x+y");
  Command(w, 3008);
  ASSERT_NE(w->traceRecord, nullptr);
  // 25 points have their middle at index 12, where the default range gives 0.
  EXPECT_EQ(w->traceRecord->index1, 12);
  EXPECT_EQ(w->traceRecord->index2, 12);
  EXPECT_EQ(NumText(w->traceRecord->x), "0");
  ASSERT_NE(w->readouts[0], nullptr);
  EXPECT_EQ(w->readouts[0]->GetText(), "xc=0");
  // The index is put on the edge by hand. The key would take it to -1 and has to leave it at 0,
  // but the coordinates are still worked out anew: x = -3, y = 0 and z = x + y = -3.
  w->traceRecord->index1 = 0;
  Key(w, 608);
  EXPECT_EQ(w->traceRecord->index1, 0);
  EXPECT_EQ(NumText(w->traceRecord->x), "-3");
  EXPECT_EQ(w->readouts[0]->GetText(), "xc=-3");
  EXPECT_EQ(NumText(Stored("\xE4\x30")), "-3");
  EXPECT_EQ(NumText(Stored("\xE4\x32")), "-3");
  // Leaving the mode with key 27 also removes the read-outs and the cursor.
  Key(w, 27);
  EXPECT_EQ(w->mode, Graph3DWindow::kModeNone);
  EXPECT_EQ(w->readouts[0], nullptr);
  EXPECT_EQ(w->traceCursor, nullptr);
}

TEST_F(Graph3DWindowTest, WithCoordinatesOffNoReadoutsButTheCoordinatesAreStored) {
  // Flag 27 chooses the coordinates on view: 2 shows none and 1, used in the next test, the polar
  // ones.
  StupSetFlag(27, 2);
  Graph3DWindow* w = Draw("x-2*y");
  Command(w, 3008);
  for (NumberReadout* r : w->readouts) EXPECT_EQ(r, nullptr);
  // One step along the first index from the middle: x = 0.25, y = 0 and z = 0.25 - 2 * 0 = 0.25.
  Key(w, 609);
  EXPECT_EQ(NumText(Stored("\xE4\x30")), "0.25");
  EXPECT_EQ(NumText(Stored("\xE4\x31")), "0");
  EXPECT_EQ(NumText(Stored("\xE4\x32")), "0.25");
}

TEST_F(Graph3DWindowTest, PolarCoordinatesStoreRadiusAndAngleOnly) {
  StupSetFlag(27, 1);
  Graph3DWindow* w = Draw("x");
  // The x variable gets a 7 beforehand, so that a write to it in the polar setting would show. The
  // point (3, 4) has the radius 5.
  const DecimalNumber seven = PlotInt(7);
  McsSetSystemNumber("\xE4\x30", &seven);
  ASSERT_EQ(w->TraceTo(Num("3"), Num("4")), 0);
  EXPECT_EQ(NumText(Stored("\xE4\x33")), "5");
  EXPECT_EQ(NumText(Stored("\xE4\x30")), "7");
  EXPECT_EQ(w->readouts[0]->GetText(), "rc=5");
}

TEST_F(Graph3DWindowTest, AZCalPointOutsideTheBoxIsStoredButNotMarked) {
  Graph3DWindow* w = Draw("x+y");
  Command(w, 3008);
  ASSERT_NE(w->traceCursor, nullptr);
  const UiRect before = w->traceCursor->realRect;
  // x = 10 lies outside the range of -3 to 3, and z = 10 + 1 = 11 does too.
  ASSERT_EQ(w->TraceTo(Num("10"), Num("1")), 0);
  EXPECT_EQ(w->traceRecord->hidden, 1);
  EXPECT_EQ(NumText(Stored("\xE4\x30")), "10");
  EXPECT_EQ(NumText(Stored("\xE4\x32")), "11");
  EXPECT_EQ(w->readouts[2]->GetText(), "zc=11");
  // The index is held at the last grid point, the end nearest to x = 10, so it still addresses the
  // mesh.
  EXPECT_EQ(w->traceRecord->index1, 24);
  // The cursor stays where it was, on the canvas.
  EXPECT_EQ(w->traceCursor->realRect.left, before.left);
  EXPECT_EQ(w->traceCursor->realRect.top, before.top);
  EXPECT_TRUE(w->canvas->realRect.ContainsRect(w->traceCursor->realRect));
  // A point inside is marked: the cursor is centred on it.
  ASSERT_EQ(w->TraceTo(Num("1"), Num("1")), 0);
  EXPECT_EQ(w->traceRecord->hidden, 0);
  // The cursor reaches 3 pixels to the left of its centre, hence the subtraction.
  EXPECT_EQ(w->traceCursor->realRect.left, w->canvas->clientRect.left + w->traceRecord->screenX - 3);
}

TEST_F(Graph3DWindowTest, TheHalfHeightLayoutShowsTheMiddleOfTheLayer) {
  Graph3DWindow* w = Open();
  // A window of this height gets the half layout, whose canvas shows only part of the bitmap's
  // rows.
  w->Resize(UiRect::Of(0, 120, 159, 199));
  EXPECT_EQ(w->tallLayout, 0);
  ASSERT_EQ(w->BuildFromText("x+y"), 0);
  Command(w, 3008);
  ASSERT_NE(w->traceCursor, nullptr);
  ASSERT_EQ(w->traceRecord->hidden, 0);
  // GraphHalfShift() counts the bitmap rows above the visible part, so it comes off the vertical
  // position on the canvas.
  EXPECT_EQ(w->traceCursor->realRect.top, w->canvas->clientRect.top + w->traceRecord->screenY - 3 - GraphHalfShift());
  // Growing to the full height drops the shift.
  w->Resize(UiRect::Of(0, 20, 159, 199));
  EXPECT_EQ(w->tallLayout, 1);
  EXPECT_EQ(w->traceCursor->realRect.top, w->canvas->clientRect.top + w->traceRecord->screenY - 3);
  EXPECT_EQ(w->readouts[0]->realRect.bottom, w->canvas->realRect.bottom);
  EXPECT_EQ(w->formulaLine->realRect.bottom, 199);
}

TEST_F(Graph3DWindowTest, AParametricZCalOutsideItsRangesKeepsTheIndexOnTheGrid) {
  Graph3DWindow* w = Open();
  // BuildFromText() draws a text as the z type, so the parametric type and its three texts are set
  // by hand and then built.
  w->functionType = Graph3DWindow::kParametric;
  w->functionText1 = "s";
  w->functionText2 = "t";
  w->functionText3 = "s*t";
  ASSERT_EQ(w->Build(), 0);
  // s = 100 and t = -100 give z = -10000. The values stay as given, while the indexes are held at
  // the last and the first grid point, as they address the mesh.
  ASSERT_EQ(w->TraceTo(Num("100"), Num("-100")), 0);
  EXPECT_EQ(w->traceRecord->index1, w->gridCount1 - 1);
  EXPECT_EQ(w->traceRecord->index2, 0);
  EXPECT_EQ(NumText(w->traceRecord->s), "100");
  EXPECT_EQ(w->readouts[4]->GetText(), "zc=-10000");
  EXPECT_EQ(w->traceRecord->hidden, 1);
  ASSERT_EQ(w->TraceTo(Num("0"), Num("0")), 0);
  EXPECT_EQ(w->traceRecord->hidden, 0);
  EXPECT_EQ(w->traceRecord->index1, 12);
}

TEST_F(Graph3DWindowTest, AParametricTraceWithReversedRangesFollowsTheMesh) {
  // Values 10 and 11 are the two ends of the s range, here with the larger one first. They have to
  // be in place before the build reads them.
  SetView(10, "3");
  SetView(11, "-3");
  Graph3DWindow* w = Open();
  w->functionType = Graph3DWindow::kParametric;
  w->functionText1 = "s";
  w->functionText2 = "t";
  w->functionText3 = "0";
  ASSERT_EQ(w->Build(), 0);
  Command(w, 3008);
  // One point away from the edge, so that the key below moves the trace to index 0.
  w->traceRecord->index1 = 1;
  Key(w, 608);
  // Index 0 is the smaller end, as the mesh was sampled; the cursor sits on the mesh point.
  EXPECT_EQ(NumText(w->traceRecord->s), "-3");
  EXPECT_EQ(w->traceRecord->screenX, At(w, 0, w->traceRecord->index2).screenX);
}

TEST_F(Graph3DWindowTest, AZCalTextThatFailsChangesNoStoredCoordinate) {
  Graph3DWindow* w = Draw("x+y");
  // The text is broken only after a good build, so it is the evaluation in TraceTo() that fails,
  // with the result 2.
  w->functionText1 = "x+";
  const DecimalNumber seven = PlotInt(7);
  // A known 7 in each variable shows whether a failed trace stores part of its result.
  for (const char* name : {"\xE4\x30", "\xE4\x31", "\xE4\x32"}) McsSetSystemNumber(name, &seven);
  Errors();
  EXPECT_EQ(w->TraceTo(Num("1"), Num("1")), 2);
  EXPECT_EQ(Errors().size(), 1u);
  for (const char* name : {"\xE4\x30", "\xE4\x31", "\xE4\x32"}) EXPECT_EQ(NumText(Stored(name)), "7");
}

// --- Dropped and sketch texts, Clear All, notices ------------------------------------

TEST_F(Graph3DWindowTest, ADroppedEquationDrawsItsRightSideAndReDrawKeepsTheSavedAngles) {
  Graph3DWindow* w = Open();
  // The frame holds the text on offer; the pen going up over the window is what makes the window
  // take it.
  frame->OfferText("z=x*y");
  Process();
  w->focusFlag = 1;
  UiMessage up;
  up.type = kUiMsgPenUp;
  up.target = w;
  up.SetPoint(UiPoint{80, 100});
  w->Message(up);
  Process();
  // Takes the offer back, so that a later step cannot drop the same text again.
  frame->WithdrawText();
  EXPECT_EQ(w->caption.Text(), std::string("z=x*y"));
  ASSERT_NE(w->Mesh(), nullptr);
  // The caption keeps the whole equation, while the function text is only what follows the '='.
  EXPECT_EQ(w->functionText1.Text(), std::string("x*y"));
  int32_t theta = 0, phi = 0;
  Graph3DSavedAngles(&theta, &phi);
  EXPECT_EQ(theta, 20);
  EXPECT_EQ(phi, 70);
  // ReDraw builds the dropped text again and leaves the saved angles alone.
  Graph3DSetSavedAngles(5, 6);
  // A build that saved its angles would replace the 5 and 6 by 20 and 70.
  Command(w, 3014);
  EXPECT_EQ(w->caption.Text(), std::string("z=x*y"));
  EXPECT_NE(w->Mesh(), nullptr);
  Graph3DSavedAngles(&theta, &phi);
  EXPECT_EQ(theta, 5);
  EXPECT_EQ(phi, 6);
}

std::string g_typed;
// Stands in for the recorder's hook while a text is asked for: it fills g_typed into a box that
// has an input and answers OK. As a plain function it can get the text only through a global.
int TypeText(const SysMessageBox& box) {
  if (box.input) *box.input = g_typed;
  return kSysBoxOk;
}

TEST_F(Graph3DWindowTest, ASketchTextFollowsThePenAndLandsAboveIt) {
  Graph3DWindow* w = Open();
  g_typed = "Hi";
  SysSetMessageBoxHook(TypeText);
  Command(w, 3021);
  // Puts the recorder back in place of TypeText(), so that later boxes are recorded again.
  BoxRecorder::Install();
  ASSERT_EQ(w->mode, Graph3DWindow::kModeTextWaiting);
  ASSERT_NE(w->sketchText, nullptr);
  const UiBitmap* b = w->Bitmap();
  // The waiting text is not in the bitmap yet, so pixels found after the pen goes up are the
  // text's own.
  ASSERT_EQ(SetPixels(b), 0);
  const UiRect c = w->canvas->clientRect;
  UiMessage m;
  m.target = w;
  for (uint16_t type : {kUiMsgPenDown, kUiMsgPenMove, kUiMsgPenUp}) {
    w->focusFlag = 0;
    m.type = type;
    // The point is (20, 60) counted from the canvas corner, and the limits in the pixel loop below
    // refer to it.
    m.SetPoint(UiPoint{static_cast<int16_t>(c.left + 20), static_cast<int16_t>(c.top + 60)});
    w->Message(m);
    if (type == kUiMsgPenDown) {
      EXPECT_EQ(w->mode, Graph3DWindow::kModeTextFollowing);
    }
  }
  EXPECT_EQ(w->mode, Graph3DWindow::kModeNone);
  EXPECT_EQ(w->sketchText, nullptr);
  EXPECT_GT(SetPixels(b), 0);
  for (int y = 0; y < b->height; ++y)
    for (int x = 0; x < b->width; ++x)
      if (GraphLayerPixel(b, x, y)) {
        ASSERT_LT(y, 60) << "the text ends above the pen";
        ASSERT_GT(y, 40);
        ASSERT_GE(x, 20);
      }
}

TEST_F(Graph3DWindowTest, ALongSketchTextIsCutOnACharacterBoundary) {
  Graph3DWindow* w = Open();
  // One single byte and then 150 two-byte characters make 301 bytes. The characters start at odd
  // offsets, so a cut after an even number of bytes would split one; the 203 kept are 1 + 101 * 2.
  g_typed = std::string(1, 'a');
  for (int k = 0; k < 150; ++k) g_typed += "\xEE\x83";
  SysSetMessageBoxHook(TypeText);
  Command(w, 3021);
  BoxRecorder::Install();
  ASSERT_NE(w->sketchText, nullptr);
  const std::string kept = w->sketchText.get();
  EXPECT_EQ(kept.size(), 203u);
  EXPECT_EQ(kept, g_typed.substr(0, 203));
  // Ends the mode that is still waiting for the pen.
  Key(w, 27);
}

TEST_F(Graph3DWindowTest, ClearAllAnsweredWithCancelChangesNothing) {
  Graph3DWindow* w = Draw("x+y");
  // The -5 differs from the default of -3, so this variable shows whether the view values were
  // reset.
  SetView(0, "-5");
  BoxRecorder::answers = {kSysBoxCancel};
  Command(w, 1914);
  EXPECT_NE(w->Mesh(), nullptr);
  EXPECT_EQ(NumText(Stored(ViewWindow3DRecord::kNames[0])), "-5");
  BoxRecorder::answers = {kSysBoxOk};
  Command(w, 1914);
  EXPECT_EQ(w->Mesh(), nullptr);
  EXPECT_TRUE(w->caption.IsEmpty());
  EXPECT_EQ(NumText(Stored(ViewWindow3DRecord::kNames[0])), "-3");
  EXPECT_EQ(SetPixels(w->Bitmap()), 0);
}

TEST_F(Graph3DWindowTest, ANoticeRebuildsTheActiveWindowFromTheSlots) {
  ASSERT_EQ(FuncVarStoreText("system", "z3", "x-y", 0, nullptr), 0);
  GraphFuncAttr attr{};
  ASSERT_TRUE(GraphFuncFindBody("z3", nullptr, &attr));
  attr.bytes[3] = 1;
  // The attribute takes the bytes 12 to 15 of the record, ahead of the text, so the text is left
  // as it was stored.
  ASSERT_EQ(McsWriteBytes("system", "z3", 12, 4, attr.bytes), 0);
  Graph3DWindow* w = Open();
  // The window is made active first, as the rebuild on a notice is for the active window.
  frame->SetActiveWindow(w);
  Process();
  UiMessage m;
  // The notice brings no text with it, so the caption below can come only from the ticked slot.
  m.type = 3841;
  m.data = 1911;
  m.target = w;
  w->Message(m);
  Process();
  EXPECT_EQ(w->caption.Text(), std::string("z3=x-y"));
  EXPECT_NE(w->Mesh(), nullptr);
}

// Stores text in the 3D function variable name and ticks it.
void StoreSelected(const char* name, const char* text) {
  ASSERT_EQ(FuncVarStoreText("system", name, text, 0, nullptr), 0) << name;
  GraphFuncAttr attr{};
  ASSERT_TRUE(GraphFuncFindBody(name, nullptr, &attr));
  attr.bytes[3] = 1;
  ASSERT_EQ(McsWriteBytes("system", name, 12, 4, attr.bytes), 0);
}

TEST_F(Graph3DWindowTest, ClsDrawsTheTickedParametricSlotOfTheCurrentSheet) {
  for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{
           {"Xst25", "s"}, {"Yst25", "t"}, {"Zst25", "s*t"}})
    StoreSelected(name, text);
  StoreSelected("z3", "x+y");  // sheet 1: not the current one
  // Sheet index 1 holds the slots 21 to 40: 25 is among them and 3 is not.
  Graph3DSetItem0(1);
  Graph3DWindow* w = Open();
  Command(w, 3101);
  EXPECT_EQ(w->caption.Text(), std::string("Xst25=s"));
  EXPECT_EQ(w->functionType, Graph3DWindow::kParametric);
  // The text has been through the store and comes back with the two bytes EE 92 in place of '*'.
  EXPECT_EQ(w->functionText3.Text(), std::string("s\xEE\x92t")) << "in display form";
  ASSERT_NE(w->Mesh(), nullptr);
  EXPECT_EQ(At(w, 12, 12).hidden, 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(Graph3DWindowTest, ADamagedFunctionRecordCountsAsAnEmptySlot) {
  StoreSelected("z1", "x^2+y");
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(McsFindVariable("system", "z1", &type, nullptr, &data, &size), 0);
  // No terminator anywhere after the header.
  const std::vector<uint8_t> filler(size - 16, 'a');
  // Only the part behind the 16-byte header is overwritten. The selected byte lies in the header
  // and stays set, so the slot is still ticked but has no readable text.
  ASSERT_EQ(McsWriteBytes("system", "z1", 16, size - 16, filler.data()), 0);
  Graph3DWindow* w = Open();
  Command(w, 3101);
  EXPECT_EQ(w->Mesh(), nullptr);
  EXPECT_EQ(Errors(), std::vector<std::string>{MsgGetText(SysErrorMessageId(49))});
}

TEST_F(Graph3DWindowTest, TheStartUpRegistersBothWindowsAndTheViewReset) {
  ASSERT_NE(AppWindowClassMaker(207), nullptr);
  ASSERT_NE(AppWindowClassMaker(209), nullptr);
  // This window comes from the registered maker and is not put in a pane of the frame, so the test
  // deletes it itself.
  AppWindow* w = AppMakeWindow(207, UiRect::Of(0, 20, 159, 199), frame, 207, nullptr);
  EXPECT_NE(dynamic_cast<Graph3DWindow*>(w), nullptr);
  delete w;
  ASSERT_NE(PrgGetGraphServices().graph3DViewWindowDefaults, nullptr);
  SetView(2, "7");
  // Called through the pointer in the program services, the reset takes the 7 back to the default
  // count of 25.
  PrgGetGraphServices().graph3DViewWindowDefaults();
  EXPECT_EQ(NumText(Stored(ViewWindow3DRecord::kNames[2])), "25");
}

// --- From the editor ------------------------------------------------------------

int AcceptDialog(UiObject*) { return 1002; }

TEST_F(Graph3DWindowTest, TheEditorsDrawRequestOpensTheWindowWithTheGraph) {
  const EditorDialogRunner previous = EditorSetDialogRunner(AcceptDialog);
  auto* editor = new Graph3DEditorWindow(UiRect::Of(0, 20, 159, 199), frame);
  frame->SetPaneWindow(nullptr, editor, true);
  frame->SetActiveWindow(editor);
  Process();
  EditorSheetLine* lines[24];
  ASSERT_GT(EditorSheetLines(editor->FindSheetBook()->Client(), lines, 24), 0);
  auto* line = dynamic_cast<Graph3DFunctionLine*>(lines[0]);
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(line->MainField()->SetText(MbString("x^2-y^2"), true));
  Process();
  // The line has to hear of the new text through 3849 before it is executed. The execute message
  // then stores and ticks the line, and without a ticked line the draw command would have nothing
  // to show.
  UiMessage changed;
  changed.type = 3849;
  changed.source = line->MainField();
  changed.target = line;
  line->Message(changed);
  UiMessage m;
  m.type = static_cast<uint16_t>(128 + Graph3DFunctionLine::kMainId * 16 + 8);
  m.source = line->MainField();
  m.target = line;
  line->Message(m);
  Process();
  // A box at this point means that a step was refused; adding its text as a failure gives the
  // reason in the output.
  for (const auto& e : Errors()) ADD_FAILURE() << e;
  Command(editor, 3101);
  for (const auto& e : Errors()) ADD_FAILURE() << e;
  auto* w = dynamic_cast<Graph3DWindow*>(frame->FindWindowByNumber(Graph3DWindow::kNumber));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->caption.Text(), std::string("z1=x^2-y^2"));
  ASSERT_NE(w->Mesh(), nullptr);
  // Axes and labels are off, so the pixels counted here are the surface's.
  EXPECT_GT(SetPixels(w->Bitmap()), 500);
  EXPECT_NE(frame->FindWindowByNumber(Graph3DEditorWindow::kNumber), nullptr) << "beside the editor";
  Command(w, 3052);
  EXPECT_EQ(NumText(Stored("\xE4\x18")), "0");
  EXPECT_EQ(NumText(Stored("\xE4\x19")), "90");
  EditorSetDialogRunner(previous);
}

// --- Hostile input ----------------------------------------------------------------

TEST_F(Graph3DWindowTest, RandomViewValuesKeysAndPensKeepEveryWriteInsideTheCanvas) {
  // The fixed seed gives the same sequence in each run, so a failure can be repeated.
  std::mt19937 random(95);
  // Among these are functions with a line of holes (1/x), with no value at all (x/0), with a
  // comparison, and with very large values.
  const char* functions[] = {"x^2-y^2", "1/x", "(x*y)^0.5", "ln(x)+y", "x/0", "sin(x)*cos(y)", "x>y", "e^(x*y*9)"};
  const char* values[] = {"-3", "3", "0", "1", "-1", "2", "100", "-1\xE4\x04" "3", "7", "0.5", "359", "-179"};
  const uint16_t keys[] = {606, 607, 608, 609, '+', '-', 'x', 'y', 'z', '=', 27};
  const int commands[] = {3014, 3037, 3038, 3045, 3052, 3053, 3054, 3008, 3212};
  Graph3DWindow* w = Open();
  UiBitmap* b = w->Bitmap();
  ASSERT_NE(b, nullptr);
  for (int round = 0; round < 12; ++round) {
    Graph3DViewWindowDefaults();
    for (int k = 0; k < 14; ++k)
      if (random() % 4 == 0) SetView(k, values[random() % std::size(values)]);
    // Indexes 2 and 5 are the grid counts. A 3 or 5 written over the earlier choice gives small
    // meshes beside those of 25 by 25.
    for (int k : {2, 5})
      if (random() % 2) SetView(k, random() % 2 ? "3" : "5");
    // With such view values the build may well fail; its result is ignored, as the steps below
    // have to work with or without a mesh.
    w->BuildFromText(functions[random() % std::size(functions)]);
    Process();
    for (int step = 0; step < 25; ++step) {
      switch (random() % 5) {
        case 0: Key(w, keys[random() % std::size(keys)]); break;
        case 4:
          // A turn, stopped by the break key after a few polls.
          g_breakAfter = static_cast<uint16_t>(random() % 40);
          SysSetInterruptSource(BreakSource);
          Command(w, 3055 + static_cast<int>(random() % 4));
          // The source is installed for the turn alone; a used-up counter would break off each
          // later build at its first poll.
          SysSetInterruptSource(nullptr);
          break;
        case 1: Command(w, commands[random() % std::size(commands)]); break;
        case 2:
          // TraceTo() is called only with a function text and a mesh in place, and a running trace
          // is left alone.
          if (w->functionText1.CharCount() > 0 && w->Mesh() && w->mode != Graph3DWindow::kModeTrace) {
            // What the z-Cal dialog's OK does.
            w->mode = Graph3DWindow::kModeZCal;
            w->TraceTo(Num(values[random() % std::size(values)]), Num(values[random() % std::size(values)]));
          }
          break;
        default: {
          // x runs from -20 to 179 and y from -10 to 249, so the points fall on the window, 0 to
          // 159 by 20 to 199, and around it.
          const int x = static_cast<int>(random() % 200) - 20, y = static_cast<int>(random() % 260) - 10;
          UiMessage m;
          m.type = random() % 2 ? kUiMsgPenMove : kUiMsgPenDown;
          m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
          m.target = w;
          w->focusFlag = 0;
          w->Message(m);
          Process();
        }
      }
      // The layer is only written inside the plot area; the read-outs follow the mode.
      for (int y = 0; y < b->height; ++y)
        for (int x = w->Area().right + 1; x < b->width; ++x) ASSERT_FALSE(GraphLayerPixel(b, x, y));
      // The cursor and the read-outs belong to these two modes; in any other mode they have to be
      // gone.
      const bool tracing = w->mode == Graph3DWindow::kModeTrace || w->mode == Graph3DWindow::kModeZCal;
      if (!tracing) {
        EXPECT_EQ(w->traceCursor, nullptr);
        EXPECT_EQ(w->readouts[0], nullptr);
      }
      if (w->traceCursor) {
        EXPECT_TRUE(w->traceRecord != nullptr);
      }
      // The indexes address the mesh, so they have to fit its present size whatever build or view
      // change came last.
      if (w->traceRecord && w->Mesh()) {
        EXPECT_GE(w->traceRecord->index1, 0);
        EXPECT_LT(w->traceRecord->index1, w->gridCount1);
        EXPECT_LT(w->traceRecord->index2, w->gridCount2);
      }
      // Boxes are expected in this run; they are dropped after each step so that they do not pile
      // up.
      Errors();
    }
  }
}

}  // namespace TLX_UNITY_ID
}  // namespace
