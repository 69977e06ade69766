// The viewer program's body: start-up, the demonstration screen, the loop.
#include "app/handheld/handheld_viewer.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "app/handheld/demo_apps.h"
#include "app/handheld/handheld_screen_view.h"
#include "app/startup/startup.h"
#include "storage/mcs_image.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_dialog_keys.h"
#include "ui/ui_dialog_window.h"
#include "ui/ui_menu.h"
#include "ui/ui_message_window.h"
#include "ui/ui_scroll_bar.h"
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

constexpr uint16_t kDemoErrorItem = 50;
constexpr uint16_t kDemoAboutItem = 51;
constexpr uint16_t kDemoAppsItem = 53;

// The controls' window: two menu items show the toolkit's boxes.
class DemoControls : public UiDecoratedWindow {
 public:
  using UiDecoratedWindow::UiDecoratedWindow;
  int16_t Message(UiMessage& m) override {
    uint16_t child = 0, signal = 0;
    if (UiSignalSplit(m.type, &child, &signal) && signal == 8) {
      if (child == kDemoErrorItem) {
        SysShowError(38, 1);  // an error in a program: "OK" and "Goto"
        return 0;
      }
      if (child == kDemoAppsItem) {
        OpenDemoApplications();
        return 0;
      }
      if (child == kDemoAboutItem) {
        ShowMessageBox("About",
                       "The handheld's window system: fonts, shapes, controls, menus, scroll bars, text views and "
                       "message boxes, drawn into a one-bit memory bitmap and shown zoomed in this window.",
                       true);
        return 0;
      }
    }
    return UiDecoratedWindow::Message(m);
  }
};

}  // namespace

void BuildHandheldDemoScreen() {
  ObjectManager* m = UiGetObjectManager();
  if (!m) return;
  auto* fonts = new FontsPanel(UiRect::Of(2, 2, 157, 52), kUiFrameThin);
  auto* shapes = new ShapesPanel(UiRect::Of(2, 56, 157, 120), kUiFrameThin);
  auto* field = new DemoField(UiRect::Of(2, 124, 157, 140), kUiFrameThin);
  // A decorated window with a menu bar and the controls.
  static const UiMenuLongItem kAngle[] = {
      {"Radian", -1, 41, kUiMenuEnabled | kUiMenuRadio | kUiMenuSelected, nullptr},
      {"Degree", -1, 42, kUiMenuEnabled | kUiMenuRadio, nullptr},
      {nullptr, 0, 0, 0, nullptr},
  };
  static const UiMenuLongItem kEdit[] = {
      {"Cut", -1, 43, kUiMenuEnabled, nullptr},
      {"Copy", -1, 44, kUiMenuEnabled, nullptr},
      {"", -1, 45, kUiMenuGroupBreak | kUiMenuSeparator, nullptr},
      {"Exact", -1, 46, kUiMenuEnabled | kUiMenuCheck, nullptr},
      {"Paste", -1, 47, 0, nullptr},
      {"", -1, 52, kUiMenuGroupBreak | kUiMenuSeparator, nullptr},
      {"Error box", -1, kDemoErrorItem, kUiMenuEnabled, nullptr},
      {"Applications", -1, kDemoAppsItem, kUiMenuEnabled, nullptr},
      {"About", -1, kDemoAboutItem, kUiMenuEnabled, nullptr},
      {nullptr, 0, 0, 0, nullptr},
  };
  static const UiMenuLongItem kBar[] = {
      {"Angle", -1, 48, kUiMenuEnabled, kAngle},
      {"Edit", -1, 49, kUiMenuEnabled, kEdit},
      {nullptr, 0, 0, 0, nullptr},
  };
  auto* controls = new DemoControls(UiRect::Of(2, 142, 157, 228), kUiFrameThin);
  auto* menu = new UiMenuBar(kBar, 32);
  menu->SetTarget(controls);
  controls->Add(menu, false);
  const int y = controls->clientRect.top + 2;
  auto* first = new UiRadioButton(6, y, "Real", 11, kUiCtlEnabled | kUiCtlPressed);
  auto* second = new UiRadioButton(6, y + 14, "Complex", 12, kUiCtlEnabled);
  auto* check = new UiCheckBox(80, y, "Simplify", 13, kUiCtlEnabled);
  auto* ok = new UiPrompt(58, y + 30, "Apply", 31, kUiCtlEnabled);
  auto* cancel = new UiPrompt(100, y + 30, "Reset", 32, kUiCtlEnabled);
  auto* number = new UiPrompt(UiRect::Of(8, y + 34, 30, y + 46), "7", 14, kUiCtlEnabled | kUiCtlCopyText);
  auto* spin = new UiSpinButton(UiRect::Of(32, y + 30, 41, y + 51), 15, kUiCtlEnabled | UiSpinButton::kVertical);
  spin->Link(number, number);
  spin->SetRange(0, 99, 1, 2);
  auto* bar = new UiVScrollBar(UiRect::Of(144, y, 154, controls->clientRect.bottom - 1), UiScrollInfo{0, 100, 0, 10, 30}, 16);
  for (UiObject* c : {static_cast<UiObject*>(first), static_cast<UiObject*>(second), static_cast<UiObject*>(check),
                      static_cast<UiObject*>(ok), static_cast<UiObject*>(cancel), static_cast<UiObject*>(number),
                      static_cast<UiObject*>(spin), static_cast<UiObject*>(bar)})
    controls->AddToEnd(c, false);
  m->AddToEnd(fonts, false);
  m->AddToEnd(shapes, false);
  m->AddToEnd(field, false);
  m->AddToEnd(controls, false);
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
  // A fresh handheld memory: the window system reads its settings there.
  if (!McsCurrentImage()) McsFormat();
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
