// The applications' test driver.
#include "apps/driver/app_driver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/startup/startup.h"
#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/graph_window.h"
#include "apps/main/main_globals.h"
#include "cas/core/app_store.h"
#include "storage/app_registry.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "numtext/decimal_backend.h"
#include "numtext/mbunicode.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/lcd_screen.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_status_line.h"
#include "ui/ui_system.h"
#include "ui/ui_text_holder.h"

namespace {

// A memory-bitmap screen that keeps the texts drawn on it.
class RecordingScreen : public LcdScreen {
 public:
  struct Drawn {
    UiPoint origin;
    std::string text;
  };
  using LcdScreen::LcdScreen;
  void RenderText(UiPoint origin, const char* text, UiTextColours colours, const UiFont* font, int limit,
                  const UiRect& clip) override {
    if (text) {
      const size_t n = limit >= 0 ? strnlen(text, static_cast<size_t>(limit)) : std::strlen(text);
      drawn.push_back({origin, std::string(text, n)});
    }
    LcdScreen::RenderText(origin, text, colours, font, limit, clip);
  }
  std::vector<Drawn> drawn;
};


// Boxes through the store's hook: the answer queue and what was shown.
struct Boxes {
  static inline std::vector<int> answers;
  static inline std::vector<std::string> shown;  // "title|text"
  static int Show(const SysMessageBox& box) {
    shown.push_back(box.title + "|" + box.text);
    if (answers.empty()) return kSysBoxOk;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
};

bool ParseInt(const std::string& text, int* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 0);
  if (*end != 0) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ParsePoint(const std::string& text, int* x, int* y) {
  const size_t comma = text.find(',');
  return comma != std::string::npos && ParseInt(text.substr(0, comma), x) && ParseInt(text.substr(comma + 1), y);
}

bool ParseRect(const std::string& text, UiRect* r) {
  int v[4];
  std::stringstream in(text);
  std::string part;
  for (int i = 0; i < 4; ++i) {
    if (!std::getline(in, part, ',') || !ParseInt(part, &v[i])) return false;
  }
  *r = UiRect::Of(v[0], v[1], v[2], v[3]);
  return true;
}

int KeyCode(const std::string& name) {
  static const std::pair<const char*, int> kNames[] = {{"EXE", 13}, {"ESC", 27}, {"BS", 8},      {"DEL", 600},
                                                       {"UP", 606}, {"DOWN", 607}, {"LEFT", 608}, {"RIGHT", 609}};
  for (const auto& [n, code] : kNames)
    if (name == n) return code;
  int code = -1;
  return ParseInt(name, &code) ? code : -1;
}

void Post(const UiMessage& m) { UiGetMessageQueue()->Push(m); }

void Key(uint16_t code) {
  UiMessage m;
  m.type = kUiMsgCommand;
  m.data = code;
  Post(m);
}

// Queued, so that a modal dialog's own loop takes it; the step settles it otherwise.
void PenAt(uint16_t type, int x, int y) {
  UiMessage m;
  m.type = type;
  m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
  Post(m);
}

std::string Hex(const uint8_t* data, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

// Splits "folder\name".
bool SplitName(const std::string& path, std::string* folder, std::string* name) {
  const size_t slash = path.find('\\');
  if (slash == std::string::npos) return false;
  *folder = path.substr(0, slash);
  *name = path.substr(slash + 1);
  return !folder->empty() && !name->empty() && folder->size() <= 8 && name->size() <= 8;
}

}  // namespace

std::string AppDriverUnescape(const std::string& cell) {
  std::string out;
  for (size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] == '\\' && i + 3 < cell.size() && cell[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(cell[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(cell[i + 3]))) {
      out += static_cast<char>(std::strtol(cell.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == 't') {
      out += '\t';
      ++i;
    } else {
      out += cell[i];
    }
  }
  return out;
}

std::vector<uint16_t> AppDriverHandheldCodes(const std::string& text) {
  std::vector<uint8_t> raw;  // pending escaped bytes, paired into codes
  std::vector<uint16_t> codes;
  auto flushRaw = [&] {
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] >= 0x80 && raw[i] != 0xFF && i + 1 < raw.size()) {
        codes.push_back(static_cast<uint16_t>(raw[i] << 8 | raw[i + 1]));
        ++i;
      } else {
        codes.push_back(raw[i]);
      }
    }
    raw.clear();
  };
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      raw.push_back(static_cast<uint8_t>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16)));
      i += 4;
      continue;
    }
    flushRaw();
    if (b < 0x80) {
      codes.push_back(b);
      ++i;
      continue;
    }
    // One UTF-8 character, mapped back through the handheld's Unicode table.
    const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    uint32_t point = b & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (int k = 1; k < length && i + k < text.size(); ++k) point = point << 6 | (text[i + k] & 0x3F);
    i += static_cast<size_t>(length);
    // One-byte characters are U+0000 to U+00FF; of several two-byte characters with one
    // Unicode value the one of the highest lead (0xEE: the keyboard's symbols) is taken.
    uint16_t found = point < 0x100 ? static_cast<uint16_t>(point) : 0xFFFF;
    for (int lead = 0xEE; lead >= 0xEC && found == 0xFFFF; --lead)
      for (int second = 0; second <= 0xFF && found == 0xFFFF; ++second)
        if (MbCharToUnicode(static_cast<uint16_t>(lead << 8 | second)) == point)
          found = static_cast<uint16_t>(lead << 8 | second);
    codes.push_back(found);
  }
  flushRaw();
  return codes;
}

AppDriver::AppDriver() = default;

AppDriver::~AppDriver() { Stop(); }

bool AppDriver::Start(std::string* failure) {
  McsResetStore();
  if (McsFormat() != kMcsOk) {
    *failure = "the memory would not format";
    return false;
  }
  StupResetState();
  StupResetFlags();
  MsgResetState();
  SysResetState();
  CasResetEngineForTest();
  BcdResetBackend();
  AppMainResetState();
  InstallHandheldSoftware();
  // The applications' data a fresh memory starts from: the view window, the settings lists.
  AppDataRegisterAll();
  AppDataResetAll();
  if (!UiSystemStart(nullptr)) {
    *failure = "the window system runs already";
    return false;
  }
  started_ = true;
  // The recording screen takes the place of the one the system made.
  ObjectManager* manager = UiGetObjectManager();
  UiGetScreen()->FreeViewports(manager);
  screen_ = new RecordingScreen(nullptr, UiRect::Of(0, 0, 159, 239));
  UiSetScreen(screen_);
  screen_->RebuildViewports(manager);
  Boxes::answers.clear();
  Boxes::shown.clear();
  SysSetMessageBoxHook(Boxes::Show);
  pumping_ = this;
  UiSetIdlePumpHook(&AppDriver::Pump);
  frame_ = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
  manager->Add(frame_, false);
  Settle();
  return true;
}

void AppDriver::Stop() {
  if (!started_) return;
  started_ = false;
  UiSetIdlePumpHook(nullptr);
  if (pumping_ == this) pumping_ = nullptr;
  UiResetSystem();
  delete screen_;
  screen_ = nullptr;
  frame_ = nullptr;
  AppMainResetState();
  CasResetEngineForTest();
  SysResetState();
  StupResetState();
  McsResetStore();
}

void AppDriver::Settle() {
  // Inside a modal dialog its own loop takes what the rows post.
  if (pumpDepth_ > 0) return;
  MessageQueue* q = UiGetMessageQueue();
  UiMessage m;
  for (int guard = 0; guard < 10000 && q->TryPop(&m); ++guard) UiGetObjectManager()->Dispatch(m);
}

bool AppDriver::RunFile(const std::string& path, std::string* failure) {
  std::ifstream in(path);
  if (!in) {
    *failure = path + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  const size_t slash = path.find_last_of('/');
  return Run(slash == std::string::npos ? path : path.substr(slash + 1), text.str(), failure);
}

bool AppDriver::Run(const std::string& name, const std::string& script, std::string* failure) {
  std::stringstream in(script);
  std::string line;
  int number = 0;
  rows_.clear();
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    Row row;
    row.line = number;
    row.text = line;
    std::stringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '\t')) row.cells.push_back(cell);
    rows_.push_back(row);
  }
  next_ = 0;
  failedLine_ = 0;
  while (next_ < rows_.size() && !failedLine_) RunRow(rows_[next_++]);
  if (!failedLine_) return true;
  std::string stem = name.substr(0, name.find_last_of('.'));
  const std::string picture =
      (pictureFolder_.empty() ? "" : pictureFolder_ + "/") + stem + ".line" + std::to_string(failedLine_) + ".png";
  if (UiScreen* s = UiGetScreen()) {
    WritePng(*s, picture);
    pictures_.push_back(picture);
  }
  *failure = name + ":" + std::to_string(failedLine_) + ": step \"" + failedText_ + "\": " + failureScreen_ +
             " (screen: " + picture + ")";
  return false;
}

void AppDriver::RunRow(const Row& row) {
  std::string expected, found;
  if (Step(row, &expected, &found)) return;
  failedLine_ = row.line;
  failedText_ = row.text;
  failureScreen_ = "expected " + expected + ", found " + found;
  // A modal dialog the row ran in ends: the script stops here.
  if (pumpDepth_ > 0) UiGetMessageQueue()->SetQuitFlag(true);
}

AppDriver* AppDriver::pumping_ = nullptr;

// A modal dialog waits for input: the script's next row gives it, and the dialog's own
// loop takes the messages the row posts. A script that ends while a dialog waits fails.
void AppDriver::Pump() {
  AppDriver* d = pumping_;
  if (!d) return;
  MessageQueue* q = UiGetMessageQueue();
  if (d->failedLine_ || d->next_ >= d->rows_.size()) {
    if (!d->failedLine_) {
      d->failedLine_ = d->rows_.empty() ? 0 : d->rows_.back().line;
      d->failedText_ = d->rows_.empty() ? "" : d->rows_.back().text;
      d->failureScreen_ = "expected a step for the open modal dialog, found the end of the script";
    }
    q->SetQuitFlag(true);
    return;
  }
  ++d->pumpDepth_;
  d->RunRow(d->rows_[d->next_++]);
  --d->pumpDepth_;
}

bool AppDriver::Step(const Row& row, std::string* expected, std::string* found) {
  const std::string& step = row.cells[0];
  auto arg = [&](size_t i) { return i < row.cells.size() ? AppDriverUnescape(row.cells[i]) : std::string(); };
  auto fail = [&](const std::string& e, const std::string& f) {
    *expected = e;
    *found = f;
    return false;
  };
  const bool check = step == "box" || step == "text" || step == "status" || step == "var" || step == "screen" ||
                     step == "pixels";
  if (!check) static_cast<RecordingScreen*>(screen_)->drawn.clear();

  if (step == "open") {
    int n = 0;
    if (!ParseInt(arg(1), &n)) return fail("a number", "\"" + arg(1) + "\"");
    AppOpenWindow(n, 0, 1);
    if (pumpDepth_ == 0) UiGetMessageQueue()->SetQuitFlag(false);
    Settle();
    return true;
  }
  if (step == "key") {
    const int code = KeyCode(arg(1));
    if (code < 0 || code > 0xFFFF) return fail("a key", "\"" + arg(1) + "\"");
    Key(static_cast<uint16_t>(code));
    Settle();
    return true;
  }
  if (step == "type") {
    for (uint16_t code : AppDriverHandheldCodes(row.cells.size() > 1 ? row.cells[1] : "")) {
      if (code == 0xFFFF) return fail("handheld characters", "a character without a handheld code");
      Key(code);
      Settle();
    }
    return true;
  }
  if (step == "pen") {
    const std::string where = arg(1);
    const size_t dash = where.find('-', 1);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (dash == std::string::npos) {
      if (!ParsePoint(where, &x0, &y0)) return fail("X,Y", "\"" + where + "\"");
      x1 = x0, y1 = y0;
    } else if (!ParsePoint(where.substr(0, dash), &x0, &y0) || !ParsePoint(where.substr(dash + 1), &x1, &y1)) {
      return fail("X0,Y0-X1,Y1", "\"" + where + "\"");
    }
    PenAt(kUiMsgPenDown, x0, y0);
    Settle();
    if (x1 != x0 || y1 != y0) {
      for (int k = 1; k <= 4; ++k) {
        PenAt(kUiMsgPenMove, x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4);
        Settle();
      }
    }
    PenAt(kUiMsgPenUp, x1, y1);
    Settle();
    return true;
  }
  if (step == "textmode" || step == "pointer") {
    auto* graph = frame_ ? dynamic_cast<GraphWindow*>(frame_->Active()) : nullptr;
    AppStatusBar* bar = graph ? graph->StatusBar() : nullptr;
    if (!bar) return fail("an active graph window with its status bar", "none");
    if (step == "pointer") {
      int x = 0, y = 0;
      if (!ParsePoint(arg(1), &x, &y)) return fail("X,Y", "\"" + arg(1) + "\"");
      bar->ShowPointerCoordinates(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}, graph);
    } else if (arg(1) == "on") {
      bar->EnterTextMode();
    } else if (arg(1) == "off") {
      bar->LeaveTextMode();
    } else {
      return fail("on or off", "\"" + arg(1) + "\"");
    }
    Settle();
    return true;
  }
  if (step == "cmd") {
    int c = 0;
    if (!ParseInt(arg(1), &c) || c < 0 || c > 4087) return fail("a command", "\"" + arg(1) + "\"");
    // Inside a modal dialog the command is the dialog's (its menu's).
    UiObject* active = pumpDepth_ > 0 ? UiGetObjectManager()->firstChild
                                      : static_cast<UiObject*>(frame_ ? frame_->Active() : nullptr);
    if (!active) return fail("an active window", "none");
    UiMessage m;
    m.type = static_cast<uint16_t>(c * 16 + 136);
    m.data = static_cast<uint16_t>(c);
    m.target = active;
    Post(m);
    Settle();
    return true;
  }
  if (step == "answer") {
    int b = 0;
    if (!ParseInt(arg(1), &b)) return fail("a button id", "\"" + arg(1) + "\"");
    Boxes::answers.push_back(b);
    return true;
  }
  if (step == "box") {
    const std::string want = arg(1);
    const std::string got = Boxes::shown.empty() ? "none" : Boxes::shown.back();
    Boxes::shown.clear();
    return got == want ? true : fail("box \"" + want + "\"", "\"" + got + "\"");
  }
  if (step == "press") {
    int number = 0, id = 0;
    if (!ParseInt(arg(1), &number) || !ParseInt(arg(2), &id)) return fail("N ID", "\"" + arg(1) + " " + arg(2) + "\"");
    UiObject* owner = number == 0 ? UiGetObjectManager()->firstChild
                                  : (frame_ ? frame_->FindWindowByNumber(number) : nullptr);
    UiObject* control = owner ? owner->Find(static_cast<uint16_t>(id), true) : nullptr;
    if (!control) return fail("control " + arg(2) + " in window " + arg(1), "none");
    const UiRect r = control->realRect;
    PenAt(kUiMsgPenDown, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Settle();
    PenAt(kUiMsgPenUp, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Settle();
    return true;
  }
  if (step == "text") {
    int number = 0, id = 0;
    if (!ParseInt(arg(1), &number) || !ParseInt(arg(2), &id)) return fail("N ID", "\"" + arg(1) + " " + arg(2) + "\"");
    UiObject* owner = number == 0 ? UiGetObjectManager()->firstChild
                                  : (frame_ ? frame_->FindWindowByNumber(number) : nullptr);
    if (!owner) return fail("window " + arg(1), "none");
    UiObject* control = owner->Find(static_cast<uint16_t>(id), true);
    auto* holder = dynamic_cast<UiTextHolder*>(control);
    if (!holder) return fail("a text control " + arg(2), control ? "another object" : "none");
    const std::string got = holder->Text() ? holder->Text() : "";
    return got == arg(3) ? true : fail("\"" + arg(3) + "\"", "\"" + got + "\"");
  }
  if (step == "status") {
    int id = 0;
    if (!ParseInt(arg(1), &id)) return fail("a field id", "\"" + arg(1) + "\"");
    AppWindow* active = frame_ ? frame_->Active() : nullptr;
    auto* line = active ? dynamic_cast<UiStatusLine*>(active->StatusLine()) : nullptr;
    UiTextHolder* item = line ? line->FindItem(static_cast<uint16_t>(id)) : nullptr;
    if (!item) return fail("status field " + arg(1), "none");
    const std::string got = item->Text() ? item->Text() : "";
    return got == arg(2) ? true : fail("\"" + arg(2) + "\"", "\"" + got + "\"");
  }
  if (step == "var") {
    std::string folder, name;
    if (!SplitName(arg(1), &folder, &name)) return fail("FOLDER\\NAME", "\"" + arg(1) + "\"");
    uint8_t type = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    const bool exists = McsFindVariable(folder.c_str(), name.c_str(), &type, nullptr, &data, &size) == kMcsOk;
    const std::string what = arg(2);
    if (what == "absent") return exists ? fail("no variable", "one of type " + std::to_string(type)) : true;
    if (!exists) return fail(what, "no variable");
    if (what.rfind("type ", 0) == 0) {
      std::string want = what.substr(5), wantBytes;
      const size_t bytes = want.find(" bytes ");
      if (bytes != std::string::npos) {
        wantBytes = want.substr(bytes + 7);
        want = want.substr(0, bytes);
      }
      if (std::to_string(type) != want) return fail("type " + want, "type " + std::to_string(type));
      if (!wantBytes.empty() && Hex(data, size) != wantBytes) return fail(wantBytes, Hex(data, size));
      return true;
    }
    if (what.rfind("= ", 0) == 0) {
      const char* text = CasApiVarToText(folder.c_str(), name.c_str());
      const std::string got = text ? text : "";
      CasFree(const_cast<char*>(text));
      return got == what.substr(2) ? true : fail("\"" + what.substr(2) + "\"", "\"" + got + "\"");
    }
    return fail("absent, type or =", "\"" + what + "\"");
  }
  if (step == "screen") {
    UiRect r;
    if (!ParseRect(arg(1), &r)) return fail("L,T,R,B", "\"" + arg(1) + "\"");
    std::string seen;
    for (const RecordingScreen::Drawn& d : static_cast<RecordingScreen*>(screen_)->drawn) {
      if (!r.ContainsPoint(d.origin.x, d.origin.y)) continue;
      if (d.text.find(arg(2)) != std::string::npos) return true;
      seen += (seen.empty() ? "\"" : ", \"") + d.text + "\"";
    }
    return fail("\"" + arg(2) + "\" drawn there", seen.empty() ? "no text" : seen);
  }
  if (step == "pixels") {
    UiRect r;
    if (!ParseRect(arg(1), &r)) return fail("L,T,R,B", "\"" + arg(1) + "\"");
    std::string want = arg(2);
    std::replace(want.begin(), want.end(), '/', '\n');
    if (!want.empty() && want.back() != '\n') want += '\n';
    const std::string got = Picture(*UiGetScreen(), r);
    return got == want ? true : fail("\n" + want, "\n" + got);
  }
  return fail("a step", "\"" + step + "\"");
}
