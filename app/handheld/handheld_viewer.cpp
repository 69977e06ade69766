// The viewer program's body: start-up, the demonstration screen, the loop.
#include "app/handheld/handheld_viewer.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "app/handheld/handheld_screen_view.h"
#include "app/startup/startup.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

// The viewer's idle pump: the queue is empty, so wait for the host's events
// (the 30 ms tick comes at the latest) and handle them.
void ViewerIdlePump() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }
void ViewerPendingPump() { QCoreApplication::processEvents(); }

// A framed panel that draws its own pictures over its frame.
class DemoPanel : public UiObject {
 public:
  DemoPanel(const UiRect& r, uint16_t style) : UiObject(r, 0, style) {
    type = 150;
    status |= kUiTopLevel;
    InitClientRect();
  }
  void Draw() override {
    if (!(status & kUiVisible)) return;
    UiScreen* s = UiGetScreen();
    s->BeginDraw(this);
    DrawFrame(0);
    DrawContent(*s);
    DrawChildren();
    s->EndDraw();
  }
  virtual void DrawContent(UiScreen&) {}
};

class FontsPanel : public DemoPanel {
 public:
  using DemoPanel::DemoPanel;
  void DrawContent(UiScreen&) override {
    static const char* const kNames[4] = {"F1 Font 1 Ag", "F2 Font 2 Ag", "F3 Font 3 Ag", "F4 Font 4 Ag"};
    static const int kIds[4] = {31, 29, 30, 32};
    for (int i = 0; i < 4; ++i)
      UiDrawTextAt(this, UiPoint{2, static_cast<int16_t>(1 + 11 * i)}, kNames[i], UiTextColours{}, UiGetFont(kIds[i]),
                   -1);
    UiDrawTextAt(this, UiPoint{80, 1}, "\xEC\x67\xED\x67\xEE\x05\xEE\x50", UiTextColours{}, UiGetFont(31), -1);
  }
};

class ShapesPanel : public DemoPanel {
 public:
  using DemoPanel::DemoPanel;
  void DrawContent(UiScreen& s) override {
    const int x = clientRect.left, y = clientRect.top;
    s.DrawCircle(this, x + 14, y + 14, 11, Brush{1, 0, 0}, 1, kUiReplace);
    s.DrawCircle(this, x + 42, y + 14, 9, Brush{1, 1, Brush::kFill}, 1, kUiReplace);
    s.Ellipse(this, UiRect::Of(x + 58, y + 4, x + 96, y + 24), Brush{1, 0, Brush::kFill}, 2, kUiReplace);
    s.Arc(this, x + 118, y + 16, 12, 20, 250, Brush{1, 1, Brush::kFill}, 1, kUiReplace);
    const uint32_t triangle[3] = {UiPoint{int16_t(x + 4), int16_t(y + 50)}.Packed(),
                                  UiPoint{int16_t(x + 40), int16_t(y + 30)}.Packed(),
                                  UiPoint{int16_t(x + 60), int16_t(y + 54)}.Packed()};
    s.Polygon(this, triangle, 3, Brush{1, 0, 0}, 1);
    s.Line(this, x + 70, y + 32, x + 140, y + 54, Brush{1, 1, 0}, 2, kUiReplace);
    s.DashedLine(this, x + 70, y + 56, x + 140, y + 56, Brush{1, 1, 0}, 1, 0xF0F0F0F0, kUiReplace);
  }
};

class DemoField : public DemoPanel {
 public:
  using DemoPanel::DemoPanel;
  void DrawContent(UiScreen&) override {
    UiDrawTextAt(this, UiPoint{2, 2}, "x^2+1", UiTextColours{}, UiGetFont(31), -1);
  }
};

}  // namespace

void BuildHandheldDemoScreen() {
  ObjectManager* m = UiGetObjectManager();
  if (!m) return;
  auto* fonts = new FontsPanel(UiRect::Of(2, 2, 157, 52), kUiFrameThin);
  auto* shapes = new ShapesPanel(UiRect::Of(2, 56, 157, 120), kUiFrameThin);
  auto* field = new DemoField(UiRect::Of(2, 124, 157, 140), kUiFrameThin);
  m->AddToEnd(fonts, false);
  m->AddToEnd(shapes, false);
  m->AddToEnd(field, false);
  UiScreen* s = UiGetScreen();
  s->Invalidate(s->ScreenRect());
  s->BeginDraw(m);
  s->Rectangle(m, s->ScreenRect(), Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  m->DrawChildren();
  s->EndDraw();
  s->DrawBusyIndicator();
  UiCaret* caret = UiCaretAcquire();
  caret->SetEnabled(true);
  UiCaretParams params;
  params.height = 11;
  caret->Attach(field, UiCaret::kThickBar, params);
  caret->Place(UiPoint{int16_t(field->clientRect.left + 2 + UiTextWidthInFont("x^2+1", 31) + 1),
                       int16_t(field->clientRect.top + 1)},
               0, -1);
}

int RunHandheldViewer(int zoom, int quitAfterMs) {
  InstallHandheldSoftware();
  UiSetIdlePumpHook(ViewerIdlePump);
  UiSetPendingPumpHook(ViewerPendingPump);
  HandheldScreenView view(zoom);
  view.show();
  UiSystemStart(&view);
  BuildHandheldDemoScreen();
  if (quitAfterMs > 0) QTimer::singleShot(quitAfterMs, &view, [&view] { view.close(); });
  for (;;) {
    UiMessage m;
    UiGetMessageQueue()->Pop(&m);
    if (m.type == kUiMsgQuit || m.type == kUiMsgQuitRequest) break;
    UiGetObjectManager()->Dispatch(m);
  }
  UiSystemStop();
  UiSetIdlePumpHook(nullptr);
  UiSetPendingPumpHook(nullptr);
  return 0;
}
