// Stand-in application windows for the tests of window opening: a small window for every
// window number, registered as that number's class through AppRegisterWindowClass, that
// records its construction and the messages it receives. Each has a serial number, so a
// log entry still names its window after the window is gone.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "apps/main/status_panel.h"
#include "apps/main/window_classes.h"
#include "apps/main/window_numbers.h"
#include "ui/app_frame.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"
#include "ui/ui_status_line.h"

struct StandInEvent {
  int serial;
  int number;
  int32_t mode;
  uint16_t type;
  uint16_t data;
  intptr_t payload;
  bool operator==(const StandInEvent&) const = default;
};

class StandInWindow;

struct StandInLog {
  static inline int nextSerial = 1;
  // Every window made: serial, number, the mode it was given, the rect and owner it got.
  struct Made {
    int serial;
    int number;
    int32_t mode;
    UiRect rect;
    const AppWindow* owner;
  };
  static inline std::vector<Made> made;
  // The messages the windows received that the tests look at: menu commands and signals
  // (types from 128), notices (3841), the leave question (3881) and the geometry start (52).
  static inline std::vector<StandInEvent> received;
  // Alive windows.
  static inline std::vector<StandInWindow*> alive;
  // The status line a stand-in of a number makes (null: a plain status line).
  static inline UiObject* (*statusLine)(int number) = nullptr;
  // A number whose maker fails (0: none).
  static inline int failing = 0;
  // The answer of the stand-ins to the leave question 3881.
  static inline int16_t leaveAnswer = 0;
  // Build plain (modeless) windows instead of AppModeWindows.
  static inline bool modeless = false;
  // Refreshes a bar the stand-ins do not know (the graph applications' own).
  static inline void (*refreshOtherBar)(UiObject* line) = nullptr;
  // Each stand-in writes its window's name and mode at its client's top left.
  static inline bool drawLabels = false;
  // Asked first with every recorded message; true when it handled it.
  static inline bool (*handler)(StandInWindow* window, UiMessage& message) = nullptr;

  static void Clear() {
    made.clear();
    received.clear();
    failing = 0;
    leaveAnswer = 0;
    modeless = false;
    handler = nullptr;
    drawLabels = false;
    refreshOtherBar = nullptr;
  }
  static std::vector<StandInEvent> ReceivedBy(int serial) {
    std::vector<StandInEvent> out;
    for (const StandInEvent& e : received)
      if (e.serial == serial) out.push_back(e);
    return out;
  }
};

inline bool StandInRecords(uint16_t type) { return type >= 128 || type == 3841 || type == 3881 || type == 52; }

class StandInWindow : public AppModeWindow {
 public:
  StandInWindow(const UiRect& rect, AppFrame* frame, int number, int32_t mode, AppWindow* owner)
      : AppModeWindow(rect, owner, nullptr, frame, static_cast<uint8_t>(number), mode),
        serial_(StandInLog::nextSerial++) {
    StandInLog::made.push_back({serial_, number, mode, rect, owner});
    StandInLog::alive.push_back(this);
  }
  ~StandInWindow() override {
    for (size_t i = 0; i < StandInLog::alive.size(); ++i)
      if (StandInLog::alive[i] == this) StandInLog::alive.erase(StandInLog::alive.begin() + static_cast<long>(i));
  }
  int16_t Message(UiMessage& m) override {
    if (StandInRecords(m.type)) {
      intptr_t payload = 0;
      std::memcpy(&payload, m.payload, sizeof payload);
      StandInLog::received.push_back({serial_, type, Mode(), m.type, m.data, payload});
    }
    if (StandInLog::handler && StandInRecords(m.type) && StandInLog::handler(this, m)) return 0;
    if (m.type == 3841) {
      // The modes notice: the bar shows the new modes. A notice that did not come from the
      // frame goes up to it, which hands it to every window.
      if (m.data == 1911) RefreshBar();
      return m.source == Frame() ? 0 : AppWindow::Message(m);
    }
    if (m.type == 3881) return StandInLog::leaveAnswer;
    // Commands and signals end here: passed on, the frame would hand them to the active
    // window, which would record them a second time.
    if (m.type >= 128) return 0;
    return AppWindow::Message(m);
  }
  UiObject* CreateStatusLine() override {
    if (StandInLog::statusLine)
      if (UiObject* line = StandInLog::statusLine(type)) return line;
    return AppWindow::CreateStatusLine();
  }
  void RefreshBar() {
    if (auto* main = dynamic_cast<MainStatusBar*>(StatusLine())) main->Refresh();
    if (auto* seq = dynamic_cast<SeqStatusBar*>(StatusLine())) seq->Refresh();
    if (StandInLog::refreshOtherBar) StandInLog::refreshOtherBar(StatusLine());
  }
  void SetupStatusLine(UiObject* line) override {
    // The bars show their modes; a plain line gets the frame's item 1.
    if (auto* main = dynamic_cast<MainStatusBar*>(line)) {
      main->Refresh();
    } else if (auto* seq = dynamic_cast<SeqStatusBar*>(line)) {
      seq->Refresh();
    } else if (!dynamic_cast<LabeledFieldPanel*>(line)) {
      AppWindow::SetupStatusLine(line);
    }
  }
  void Draw() override {
    AppModeWindow::Draw();
    UiScreen* s = UiGetScreen();
    if (!StandInLog::drawLabels || !s || !(status & kUiVisible)) return;
    const std::string label = std::string(AppWindowName(type)) + " " + std::to_string(Mode());
    s->BeginDraw(this);
    UiDrawTextAt(this, UiPoint{2, 2}, label.c_str(), UiTextColours{1, 0, UiTextColours::kPaper}, UiGetFont(6), -1);
    s->EndDraw();
  }
  int Serial() const { return serial_; }

 private:
  int serial_;
};

// A modeless stand-in: a plain AppWindow with a number.
class ModelessStandIn : public AppWindow {
 public:
  ModelessStandIn(const UiRect& rect, AppFrame* frame, int number) : AppWindow(rect, nullptr, nullptr, frame) {
    type = static_cast<uint8_t>(number);
  }
};

inline AppWindow* MakeStandIn(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active, int number) {
  if (StandInLog::failing == number) return nullptr;
  if (StandInLog::modeless) return new ModelessStandIn(rect, frame, number);
  return new StandInWindow(rect, frame, number, mode, number == 236 ? active : nullptr);
}

template <int N>
AppWindow* StandInMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active) {
  return MakeStandIn(rect, frame, mode, active, N);
}

// Registers a stand-in maker for every window number the opening routines build.
inline void RegisterStandIns() {
  AppRegisterWindowClass(203, StandInMaker<203>);
  AppRegisterWindowClass(204, StandInMaker<204>);
  AppRegisterWindowClass(205, StandInMaker<205>);
  AppRegisterWindowClass(206, StandInMaker<206>);
  AppRegisterWindowClass(207, StandInMaker<207>);
  AppRegisterWindowClass(208, StandInMaker<208>);
  AppRegisterWindowClass(209, StandInMaker<209>);
  AppRegisterWindowClass(210, StandInMaker<210>);
  AppRegisterWindowClass(211, StandInMaker<211>);
  AppRegisterWindowClass(212, StandInMaker<212>);
  AppRegisterWindowClass(213, StandInMaker<213>);
  AppRegisterWindowClass(216, StandInMaker<216>);
  AppRegisterWindowClass(217, StandInMaker<217>);
  AppRegisterWindowClass(218, StandInMaker<218>);
  AppRegisterWindowClass(228, StandInMaker<228>);
  AppRegisterWindowClass(230, StandInMaker<230>);
  AppRegisterWindowClass(231, StandInMaker<231>);
  AppRegisterWindowClass(232, StandInMaker<232>);
  AppRegisterWindowClass(235, StandInMaker<235>);
  AppRegisterWindowClass(236, StandInMaker<236>);
  AppRegisterWindowClass(239, StandInMaker<239>);
  AppRegisterWindowClass(241, StandInMaker<241>);
  AppRegisterWindowClass(242, StandInMaker<242>);
}

// A stand-in of number and mode made directly (for setting a frame up).
inline StandInWindow* NewStandIn(int number, int32_t mode = 0, AppFrame* frame = nullptr) {
  return new StandInWindow(UiRect::Of(0, 0, 50, 50), frame, number, mode ? mode : number, nullptr);
}

// The stand-in alive with a serial, or null.
inline StandInWindow* StandInBySerial(int serial) {
  for (StandInWindow* w : StandInLog::alive)
    if (w->Serial() == serial) return w;
  return nullptr;
}
