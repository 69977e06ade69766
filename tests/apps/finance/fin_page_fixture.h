// A headless window system with a test window that stands in for the financial window: a
// page area showing one calculation page, the Help/Format notebook below it, the texts of the
// tool-bar buttons, a number reader for the fields, and the boxes the fields show.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/finance/fin_format.h"
#include "apps/finance/fin_history.h"
#include "apps/finance/fin_page.h"
#include "apps/finance/fin_tabs.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "ui/field_services.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_message_window.h"
#include "ui/ui_text_view.h"
#include "ui/var_stream.h"

// Builds the window, message and number-reading surroundings that calculation pages need, without
// a screen. FinTestWindow owns the history, one page per kind and the notebook. Opening a kind
// adds a history node, puts that kind's page into the area and activates it; the page then reports
// back through the host methods, whose last values tests can read. FinPageTest installs the shared
// services and hooks before it creates the window and takes them down after it. Its helpers send
// the signals a user's actions would cause and then drain the queue, so results are ready when
// they return.
class FinTestWindow : public UiWindow, public FinPageHost {
 public:
  // This makes 55 rows. Rectangles include their last row, so the notebook's top is the bottom
  // minus 55 plus 1.
  static constexpr int kHelpLines = 4 * 10 + 15;

  // The history is created in the initialiser list because the pages made in the body receive its
  // pointer.
  explicit FinTestWindow(const UiRect& rect) : UiWindow(rect, 0), history(new FinHistory(this)) {
    const UiRect c = clientRect;
    // Leaves 13 rows at the bottom, the height of the notebook's tabs when it is collapsed.
    area = new UiWindow(UiRect::Of(c.left, c.top, c.right, c.bottom - 13), 0);
    area->RemoveStatus(kUiCanFocus);
    area->SetScrollMode(2);
    Add(area, false);
    // Pages are created up front but get no parent yet. ShowCurrent adds one of them to the area
    // when its kind is needed.
    for (int32_t k = 0; k < kFinKindCount; ++k) {
      pages[k] = FinCreatePage(k, UiRect::Of(c.left, c.top, c.right - 1, c.top + 20), history, this);
    }
    notebook = new FinInfoNotebook(UiRect::Of(c.left, c.bottom - kHelpLines + 1, c.right, c.bottom), 2);
    notebook->RemoveStatus(kUiCanFocus);
    help = new UiTextView(UiRect::Of(0, 0, 50, 20), 0, 0xA441, "", 1000);
    format = new UiWindow(UiRect::Of(0, 0, 50, 20), 0);
    format->RemoveStatus(kUiCanFocus);
    notebook->SetTabText(0, MsgGetText(1860));
    notebook->SetTabText(1, MsgGetText(1861));
    notebook->SetPageClient(0, help);
    notebook->SetPageClient(1, format);
    // The Format tab gets its own, taller rectangle of 120 rows.
    notebook->SetTabRect(1, UiRect::Of(c.left, c.bottom - 120 + 1, c.right, c.bottom));
    // Keeps the page area in step whenever the notebook changes its size.
    notebook->SetLayoutHook([this] { Relayout(); });
    Add(notebook, false);
  }
  ~FinTestWindow() override {
    // Only the page now inside the area is deleted along with it. The others have no parent, so
    // they are deleted here, and the shown one must be passed over to avoid deleting it twice.
    for (int32_t k = 0; k < kFinKindCount; ++k)
      if (pages[k] && pages[k]->parent != area) delete pages[k];
    // The pages point at the history's nodes: the window's children go first.
    DeleteChildrenNow();
    delete history;
  }
  // Starts from firstChild each time, since removing a child changes the list. The child is taken
  // out before it is deleted, so the list never holds a dead pointer.
  void DeleteChildrenNow() {
    while (UiObject* child = firstChild) {
      RemoveAndPurge(child);
      delete child;
    }
  }

  // Ends the area on the row above the notebook, and resizes only when that changes something.
  void Relayout() {
    UiRect r = area->realRect;
    r.bottom = static_cast<int16_t>(notebook->realRect.top - 1);
    if (r != area->realRect) area->Resize(r);
  }

  // Shows the page of the current history node.
  FinCalcPage* ShowCurrent() {
    // There is one page object per kind, so two history nodes of the same kind share it. Activate
    // below therefore runs even when the page is already shown, to take up the current node's
    // data.
    FinCalcPage* page = pages[history->Current()->kind];
    if (page != shown) {
      // The old page is only detached; it stays in the pages array for later use.
      if (shown) area->Remove(shown, false);
      const UiRect a = area->clientRect;
      // Fits the width to the area but keeps the page's own height.
      page->Resize(UiRect::Of(a.left, a.top, a.right - 1, a.top + page->realRect.Height() - 1));
      area->Add(page, true);
      shown = page;
    }
    shown->Activate(format);
    return shown;
  }
  FinCalcPage* Open(int32_t kind) {
    history->NewPage(kind);
    return ShowCurrent();
  }
  // Gives null when the Format tab has no child or a child of another type.
  FinSettingsPanel* Panel() const { return dynamic_cast<FinSettingsPanel*>(format->firstChild); }

  void ShowHelpText(int32_t message, bool show) override {
    helpMessage = message;
    if (show) shownMessage = message;
    // The text is replaced in either case; show only decides whether the Help tab is opened as
    // well.
    help->SetText(MsgGetText(message));
    if (show) notebook->ShowTab(0);
  }
  void SetToolText(uint16_t id, const char* text) override { tools[id] = text ? text : ""; }
  bool IsActiveWindow() const override { return active; }
  UiObject* HostWindow() override { return this; }

  int16_t Message(UiMessage& m) override {
    if (m.type == kFinMsgSettingButton) return shown ? shown->Message(m) : 0;
    if (m.type == kFinMsgSettingChoice) return Panel() ? Panel()->Message(m) : 0;
    // A signal's type is the base plus sender id times 16 plus signal number, so the shift gives
    // the sender id back. It means nothing for types below the base, which the next condition
    // rules out.
    const int from = (m.type - kUiMsgSignalBase) >> 4;
    if (m.type >= kUiMsgSignalBase && shown &&
        ((from >= kFinSolveButton && from <= kFinSolveButton + 3) || from == kFinNotebookId))
      return shown->Message(m);
    return UiWindow::Message(m);
  }

  FinHistory* history;
  FinCalcPage* pages[kFinKindCount] = {};
  FinCalcPage* shown = nullptr;
  UiWindow* area = nullptr;
  FinInfoNotebook* notebook = nullptr;
  UiTextView* help = nullptr;
  UiWindow* format = nullptr;
  std::map<uint16_t, std::string> tools;
  int32_t helpMessage = 0;
  int32_t shownMessage = 0;
  bool active = true;  // the financial window is the frame's active window  // the last message shown with the Help tab opened
};

namespace { inline namespace TLX_UNITY_ID {

inline std::vector<std::string>& FinBoxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

// Records and closes every message box.
inline void FinAnswerBoxes() {
  // Handles one box per idle call: it records the text, queues a close message and returns, so
  // that the box is closed through the normal message path and the next call finds the next one.
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next) {
    if (o->type != UiMessageWindow::kType) continue;
    auto* w = static_cast<UiMessageWindow*>(o);
    FinBoxes().emplace_back(w->MessageText() ? w->MessageText() : "");
    UiMessage close;
    close.type = kUiMsgClose;
    close.target = o;
    UiGetMessageQueue()->Push(close);
    return;
  }
  // No message box is open any more, so the running loop is asked to end; otherwise the test would
  // wait for input for good.
  UiSystemRequestQuit();
}

// Plain numbers (sign, digits, point, exponent) through the handheld's number reader;
// anything else is a syntax error.
inline int FinReadNumber(const char* text, DecimalNumber* out, int) {
  // The result codes are 0 for a number and 2 for a syntax error; empty text counts as an error.
  if (!*text) return 2;
  int points = 0;
  for (const char* p = text; *p; ++p) {
    if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == '-' || *p == 'E' || *p == 'e' || *p == '+')) return 2;
    points += *p == '.';
  }
  // Rejects text such as 1.2.3, whose characters all pass the check above.
  if (points > 1) return 2;
  BcdFromText(text, out);
  // Allowed characters alone don't make a number, so the converted value must also be finite.
  if (BcdClassify(out) != kDecimalFinite) return 2;
  return 0;
}

class FinPageTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    StreamResetByteOrder();
    FinBoxes().clear();
    FieldEngineServices services;
    services.evalTextToNumber = FinReadNumber;
    // The reader has to be in place before the window creates its pages and their fields take
    // input.
    FieldSetEngineServices(services);
    UiSetIdlePumpHook(FinAnswerBoxes);
    window = new FinTestWindow(UiRect::Of(0, 0, 159, 239));
    UiGetObjectManager()->AddTopLevel(window, true);
  }
  void TearDown() override {
    if (window) {
      // The manager must let go of the window before it is deleted. The hook and the field
      // services are reset afterwards, as they are global and would carry over into other tests.
      UiGetObjectManager()->Remove(window, false);
      delete window;
      window = nullptr;
    }
    UiSetIdlePumpHook(nullptr);
    FieldSetEngineServices(FieldEngineServices{});
    WindowSystemFixture::TearDown();
  }

  static void Process() { UiGetMessageQueue()->ProcessPending(); }
  static DecimalNumber Num(const char* text) {
    DecimalNumber x{};
    BcdFromText(text, &x);
    return x;
  }
  static DecimalNumber Int(int32_t n) {
    DecimalNumber x{};
    BcdFromInt(n, &x);
    return x;
  }
  // Null when the shown page has no control for the id.
  NumberField* Field(int32_t id) const { return window->shown->Control(id); }
  // Replaces the field's text as typing would, without leaving it.
  void Type(int32_t id, const char* text) {
    NumberField* f = Field(id);
    ASSERT_NE(f, nullptr) << id;
    UiSetFocus(f);
    f->ReplaceText(text);
  }
  // Types a text and leaves the field downwards (signal 12), then handles what that posts.
  void Enter(int32_t id, const char* text) {
    Type(id, text);
    Signal(kFinControlBase + id, 12);
  }
  void Signal(int from, int n) {
    UiMessage m;
    // Builds the same sender and number encoding that FinTestWindow::Message takes apart, but
    // hands the message straight to the shown page. Process then delivers what the page posted.
    m.type = static_cast<uint16_t>(kUiMsgSignalBase + from * 16 + n);
    m.data = static_cast<uint16_t>(from);
    m.target = window->shown;
    window->shown->Message(m);
    Process();
  }
  void Key(UiObject* o, uint16_t code) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.target = o;
    m.SetCommandFlags(0, code);
    o->Message(m);
    Process();
  }
  // Signal 8 is what a pressed button or label sends.
  void SolveFor(int32_t id) { Signal(kFinSolveLabelBase + id, 8); }
  // The value stored for a field, as text; "" when none.
  std::string Stored(int32_t id) const {
    // Reads the page's stored data, not the field's text, so a test can tell the two apart.
    const DecimalNumber* v = window->shown->Data()->GetValues(id);
    if (!v) return "";
    char out[kNumTextSize] = {};
    BcdToTextStandard(v, out);
    return out;
  }
  const DecimalNumber* Value(int32_t id) const { return window->shown->Data()->GetValues(id); }
  UiObject* Focused() const { return UiGetObjectManager()->CurrentInputTarget(); }

  FinTestWindow* window = nullptr;
};

}}  // namespace
