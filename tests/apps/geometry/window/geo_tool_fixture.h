// A geometry window in a frame with the focus, commands sent as the menus send them, pen
// input in canvas coordinates, and number dialogs answered by the idle pump.
#pragma once

#include "apps/geometry/tools/geo_dialogs.h"
#include "apps/geometry/tools/geo_pen_tools.h"
#include "apps/geometry/tools/geo_transform_dialogs.h"
#include "geo_window_fixture.h"
#include "ui/ui_dialog_window.h"
#include "ui/value_fields.h"

// What the next number dialog is answered with (OK with the number, or cancel); a dialog
// that refuses the number is cancelled at its next idle turn.
struct GeoDialogAnswer {
  static inline const char* number = nullptr;
  static inline int shown = 0;
  static inline int refused = 0;
  static inline UiObject* last = nullptr;
  static inline uint16_t transformButton = 1003;
  static void Pump() {
    ObjectManager* om = UiGetObjectManager();
    for (UiObject* c = om ? om->firstChild : nullptr; c; c = c->next) {
      auto* dialog = dynamic_cast<GeoNumberDialog*>(c);
      if (!dialog) continue;
      const bool again = last == dialog;
      if (again) ++refused;
      if (!again) ++shown;
      last = dialog;
      UiMessage m;
      m.target = dialog;
      if (number && !again) {
        DecimalNumber x;
        BcdFromText(number, &x);
        dialog->Field()->SetValue(x, false);
        m.type = static_cast<uint16_t>(136 + 16 * 1002);
      } else {
        m.type = static_cast<uint16_t>(136 + 16 * 1003);
      }
      UiGetMessageQueue()->Push(m);
      return;
    }
    // A transformation dialog gets its button; any other dialog is cancelled.
    for (UiObject* c = om ? om->firstChild : nullptr; c; c = c->next) {
      if (!dynamic_cast<GeoTransformDialog*>(c) || last == c) continue;
      last = c;
      ++shown;
      UiMessage m;
      m.target = c;
      m.type = static_cast<uint16_t>(136 + 16 * transformButton);
      UiGetMessageQueue()->Push(m);
      return;
    }
    for (UiObject* c = om ? om->firstChild : nullptr; c; c = c->next) {
      if (!dynamic_cast<UiDialogWindow*>(c)) continue;
      UiMessage m;
      m.target = c;
      m.type = static_cast<uint16_t>(136 + 16 * 1003);
      UiGetMessageQueue()->Push(m);
      return;
    }
    UiGetMessageQueue()->SetQuitFlag(true);
  }
  static void Reset(const char* answer) {
    number = answer;
    shown = refused = 0;
    last = nullptr;
    transformButton = 1003;
  }
};


class GeoToolTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    w = Make(false);
    w->Activate();
    UiSetFocus(w);
    Process();
    canvas = w->Canvas();
    GeoDialogAnswer::Reset(nullptr);
    UiSetIdlePumpHook(&GeoDialogAnswer::Pump);
  }
  void TearDown() override {
    UiSetIdlePumpHook(nullptr);
    GeoWindowTest::TearDown();
  }
  void Command(uint16_t id) {
    UiMessage m;
    m.type = static_cast<uint16_t>(136 + 16 * id);
    m.target = w;
    w->Message(m);
    Process();
  }
  // Screen points of canvas points.
  int X(int x) const { return canvas->clientRect.left + x; }
  int Y(int y) const { return canvas->clientRect.top + y; }
  void TapAt(int x, int y) { Tap(X(x), Y(y)); }
  void DragAt(int x0, int y0, int x1, int y1) {
    Pen(kUiMsgPenDown, X(x0), Y(y0));
    Pen(kUiMsgPenMove, X(x1), Y(y1));
    Pen(kUiMsgPenUp, X(x1), Y(y1));
  }
  UiPoint CanvasPointOf(const GeoPoint& p) const { return w->ModelToCanvas(p); }
  int Character(int code) { return canvas->Dispatch(PaneEvent{kPaneCharacter, code, 0}); }
  int Count(uint32_t type) {
    int n = 0;
    GeoFigureList& figures = w->Document()->Figures();
    for (GeoFigure* f = figures.First(); f; f = figures.Next()) n += f->TypeCode() == type ? 1 : 0;
    return n;
  }

  GeoWindow* w = nullptr;
  GeoCanvas* canvas = nullptr;
};

