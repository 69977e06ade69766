// The applications' test driver.
#include "apps/driver/app_driver.h"
#include "apps/driver/layout_check.h"
#include "apps/driver/screen_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/startup/startup.h"
#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/graph_window.h"
#include "apps/main/app_manager.h"
#include "apps/main/history_window.h"
#include "apps/main/main_globals.h"
#include "apps/main/window_numbers.h"
#include "math2d/edit/math_edit_box.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/widgets/icon_drop_button.h"
#include "cas/core/app_store.h"
#include "storage/app_registry.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "storage/mcs_element.h"
#include "numtext/mbunicode.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/ui_caret.h"
#include "ui/ui_dialog_keys.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/host_keys.h"
#include "ui/lcd_screen.h"
#include "ui/object_manager.h"
#include "ui/prg_store.h"
#include "ui/soft_keyboard.h"
#include "ui/tool_bar.h"
#include "ui/ui_menu.h"
#include "ui/ui_message_window.h"
#include "ui/screen_test_util.h"
#include "ui/ui_item_list.h"
#include "ui/ui_status_line.h"
#include "ui/ui_system.h"
#include "ui/ui_text_holder.h"

namespace { inline namespace TLX_UNITY_ID {

// The mathematics control a text check reads: the control itself or the one its frame holds.
MathEditControl* MathControlOf(UiObject* object) {
  if (auto* math = dynamic_cast<MathEditControl*>(object)) return math;
  if (auto* frame = dynamic_cast<MathEditFrame*>(object)) return frame->GetControl();
  return nullptr;
}

// The text a control shows: a text holder's, or a mathematics box's as the engine reads it;
// false for any other object.
bool TextOf(UiObject* control, std::string* out) {
  if (auto* holder = dynamic_cast<UiTextHolder*>(control)) {
    *out = holder->Text() ? holder->Text() : "";
    return true;
  }
  if (MathEditControl* math = MathControlOf(control)) {
    MbString text;
    MathEditControlGetText(math, &text);
    *out = text.Text() ? text.Text() : "";
    return true;
  }
  return false;
}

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
    if (text && !paused) {
      const size_t n = limit >= 0 ? strnlen(text, static_cast<size_t>(limit)) : std::strlen(text);
      drawn.push_back({origin, std::string(text, n)});
    }
    LcdScreen::RenderText(origin, text, colours, font, limit, clip);
  }
  std::vector<Drawn> drawn;
  // While set, texts drawn are not kept.
  bool paused = false;
};


// Boxes through the store's hook: the answer queue and what was shown.
struct Boxes {
  static inline std::vector<int> answers;
  static inline std::vector<std::string> shown;  // "title|text"
  // Run on screen as the window system runs them, left by the script's next rows.
  static inline bool onScreen = false;
  static int Show(const SysMessageBox& box) {
    shown.push_back(box.title + "|" + box.text);
    if (onScreen) return UiShowSystemBox(box);
    if (answers.empty()) return kSysBoxOk;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
};

void NoPressPause() {}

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

// The keys the viewer gives the user beyond the handheld's own, pressed as the viewer presses them.
constexpr int kKeyboardKey = -2;  // F2
constexpr int kMenuKey = -3;      // F10

int KeyCode(const std::string& name) {
  static const std::pair<const char*, int> kNames[] = {
      {"EXE", 13},   {"ESC", 27},   {"BS", 8},     {"DEL", 600},     {"HOME", 602},         {"END", 603},
      {"PGUP", 604}, {"PGDN", 605}, {"UP", 606},   {"DOWN", 607},    {"LEFT", 608},         {"RIGHT", 609},
      {"F2", kKeyboardKey},         {"F10", kMenuKey}};
  for (const auto& [n, code] : kNames)
    if (name == n) return code;
  int code = -1;
  return ParseInt(name, &code) ? code : -1;
}

void Post(const UiMessage& m) { UiGetMessageQueue()->Push(m); }

void Key(uint16_t code) { UiPressKey(code); }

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

// A number text as shown (a leading relation sign skipped) read back; false for no number. The
// display's exponent sign (a small E) and minus are two-byte characters.
bool ShownNumber(std::string text, double* out) {
  if (text.rfind("\xEE\x11", 0) == 0) text.erase(0, 2);
  while (!text.empty() && (text[0] == '=' || text[0] == '>' || text[0] == '<' || text[0] == ' ')) text.erase(0, 1);
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      plain += static_cast<char>(b);
      continue;
    }
    if (i + 1 >= text.size()) break;
    const uint16_t u = MbCharToUnicode(static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(text[++i])));
    if (u == 0x1D31 || u == 'E') plain += 'e';
    if (u == '-' || u == 0x2212 || u == 0x207B) plain += '-';
  }
  if (plain.empty()) return false;
  char* end = nullptr;
  *out = std::strtod(plain.c_str(), &end);
  return end && *end == 0;
}

// Equal at 9 significant digits.
bool SameAtNineDigits(double shown, double reference) {
  char a[40], b[40];
  std::snprintf(a, sizeof a, "%.8e", shown);
  std::snprintf(b, sizeof b, "%.8e", reference);
  return std::strcmp(a, b) == 0;
}

// The significant digits a number text shows: its mantissa's digits after the leading zeros.
int ShownDigits(const std::string& text) {
  int count = 0;
  bool leading = true;
  for (unsigned char c : text) {
    if (c >= 0x80 || c == 'E' || c == 'e') break;  // the exponent
    if (c < '0' || c > '9') continue;
    if (leading && c == '0') continue;
    leading = false;
    ++count;
  }
  return count;
}

// The handheld character codes of a text as the window system holds it: one byte below 0x80
// (and 0xFF), else a lead byte and the next.
std::vector<uint16_t> HeldCodes(const char* text) {
  std::vector<uint16_t> codes;
  for (size_t i = 0; text && text[i]; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x80 && b != 0xFF && text[i + 1]) {
      codes.push_back(static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(text[++i])));
    } else {
      codes.push_back(b);
    }
  }
  return codes;
}

std::string Utf8Of(uint32_t u) {
  std::string out;
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

// A held text as UTF-8 for reports: a code without a Unicode value as "\xHH\xHH".
std::string HeldToUtf8(const char* text) {
  std::string out;
  for (uint16_t code : HeldCodes(text)) {
    if (code < 0x80) {
      out += static_cast<char>(code);
      continue;
    }
    const uint16_t u = code < 0x100 ? code : MbCharToUnicode(code);
    if (u && u != 0xFFFF) {
      out += Utf8Of(u);
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, code < 0x100 ? "\\x%02X" : "\\x%02X\\x%02X", code < 0x100 ? code : code >> 8,
                    code & 0xFF);
      out += hex;
    }
  }
  return out;
}

// A text without a trailing "...", ":" or spaces: how an entry may be named in a script.
std::vector<uint16_t> Trimmed(std::vector<uint16_t> codes) {
  for (;;) {
    if (!codes.empty() && (codes.back() == ' ' || codes.back() == ':' || codes.back() == '.')) {
      codes.pop_back();
    } else {
      return codes;
    }
  }
}

bool IsMenuItemObject(const UiObject* o) { return o && (o->type == 10 || o->type == 33); }

// The entry of menu (a bar or an open pop-up) drawn with the text: a whole match first, then
// one without the trailing marks.
UiMenuItem* EntryNamed(UiObject* menu, const std::string& name) {
  const std::vector<uint16_t> want = AppDriverHandheldCodes(name);
  UiMenuItem* loose = nullptr;
  for (UiObject* o = menu ? menu->firstChild : nullptr; o; o = o->next) {
    if (!IsMenuItemObject(o) || (o->style & kUiMenuSeparator)) continue;
    auto* item = static_cast<UiMenuItem*>(o);
    const std::vector<uint16_t> held = HeldCodes(item->Text());
    if (held == want) return item;
    if (!loose && !want.empty() && Trimmed(held) == Trimmed(want)) loose = item;
    // A character with two handheld codes (one of them a one-byte code) is named by its Unicode.
    if (!loose && HeldToUtf8(item->Text()) == name) loose = item;
  }
  return loose;
}

// The drawn texts of a menu's entries, for reports.
std::string EntryList(UiObject* menu) {
  std::string out;
  for (UiObject* o = menu ? menu->firstChild : nullptr; o; o = o->next) {
    if (!IsMenuItemObject(o) || (o->style & kUiMenuSeparator)) continue;
    out += (out.empty() ? "\"" : ", \"") + HeldToUtf8(static_cast<UiMenuItem*>(o)->Text()) + "\"";
  }
  return out.empty() ? "no entries" : out;
}

std::string Describe(const UiObject* o) {
  if (!o) return "nothing";
  std::string d = "an object of type " + std::to_string(o->type) + " id " + std::to_string(o->id);
  if (IsMenuItemObject(o)) d += " (entry \"" + HeldToUtf8(static_cast<const UiMenuItem*>(o)->Text()) + "\")";
  return d;
}

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t gt = path.find('>', start);
    parts.push_back(path.substr(start, gt == std::string::npos ? std::string::npos : gt - start));
    if (gt == std::string::npos) return parts;
    start = gt + 1;
  }
}

}}  // namespace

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
  ScreenRulesWatch();
  rules_ = true;
  rulesPending_ = false;
  Boxes::answers.clear();
  Boxes::shown.clear();
  Boxes::onScreen = false;
  SysSetMessageBoxHook(Boxes::Show);
  pumping_ = this;
  UiSetIdlePumpHook(&AppDriver::Pump);
  UiSetPendingPumpHook(&AppDriver::PendingPump);
  // A button pressed with Enter or Escape stays down for a pause of the wall clock, in which
  // nothing is dispatched or drawn: on the memory screen no one sees it, and spun away it was
  // a third of the driver's time.
  UiSetPressPauseHook(&NoPressPause);
  previousInterrupt_ = SysSetInterruptSource(&AppDriver::Interrupt);
  breakRequested_ = false;
  frame_ = new AppFrame(UiRect::Of(0, 0, 159, 239), AppFrame::kAppWholeToolRow);
  manager->Add(frame_, false);
  // Shown as the viewer shows its frame, so that a window opened over the bare frame (its
  // set-up dialog first) finds the frame's bars on the screen.
  screen_->Invalidate(screen_->ScreenRect());
  manager->Draw();
  Settle();
  return true;
}

void AppDriver::Stop() {
  if (!started_) return;
  started_ = false;
  UiSetIdlePumpHook(nullptr);
  UiSetPendingPumpHook(nullptr);
  UiSetPressPauseHook(nullptr);
  SysSetInterruptSource(previousInterrupt_);
  previousInterrupt_ = nullptr;
  breakRequested_ = false;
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

void AppDriver::DrainQueue() {
  MessageQueue* q = UiGetMessageQueue();
  UiMessage m;
  for (int guard = 0; guard < 10000 && q->TryPop(&m); ++guard) UiGetObjectManager()->Dispatch(m);
}

void AppDriver::SendAndDrain(UiObject* target, uint16_t type, uint16_t data) {
  UiMessage m;
  m.type = type;
  m.data = data;
  m.target = target;
  target->Message(m);
  DrainQueue();
}

void AppDriver::Settle() {
  // Inside a modal dialog its own loop takes what the rows post.
  if (pumpDepth_ > 0) return;
  DrainQueue();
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
  scriptFolder_ = slash == std::string::npos ? "." : path.substr(0, slash);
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
  cancelled_.clear();
  failurePicture_.clear();
  runStem_ = name.substr(0, name.find_last_of('.'));
  while (next_ < rows_.size() && !failedLine_) RunRow(rows_[next_++]);
  if (!failedLine_) CheckRules();
  if (!failedLine_) return true;
  TakeFailurePicture();
  const std::string& picture = failurePicture_;
  *failure = name + ":" + std::to_string(failedLine_) + ": step \"" + failedText_ + "\": " + failureScreen_ +
             " (screen: " + picture + ")";
  return false;
}

namespace { inline namespace TLX_UNITY_ID {

// A step that reads what is there and changes nothing.
bool IsCheck(const std::string& step) {
  return step == "box" || step == "text" || step == "status" || step == "var" || step == "screen" ||
         step == "pixels" || step == "ref" || step == "refs" || step == "layout" || step == "line" ||
         step == "total" || step == "picture" || step == "check" || step == "caret" ||
         step == "focused";
}

}}  // namespace

// The screen when the failure is found: a modal dialog the failing row ran in is still on
// it, which the end of the script would take away before the picture.
void AppDriver::TakeFailurePicture() {
  if (!failedLine_ || !failurePicture_.empty()) return;
  failurePicture_ =
      (pictureFolder_.empty() ? "" : pictureFolder_ + "/") + runStem_ + ".line" + std::to_string(failedLine_) + ".png";
  if (UiScreen* s = UiGetScreen()) {
    WritePng(*s, failurePicture_);
    pictures_.push_back(failurePicture_);
  }
}

bool AppDriver::CheckRules() {
  if (!rulesPending_) return true;
  rulesPending_ = false;
  if (!rules_ || !started_) return true;
  // The whole redraw the check compares with draws every text again; the texts drawn by the
  // step stay what the checks read.
  auto* recording = static_cast<RecordingScreen*>(screen_);
  recording->paused = true;
  const std::vector<ScreenFault> faults = ScreenRulesCheck();
  recording->paused = false;
  if (faults.empty()) return true;
  failedLine_ = ruledRow_.line;
  failedText_ = ruledRow_.text;
  failureScreen_ = kAppDriverRulesBroken;
  for (const ScreenFault& f : faults) failureScreen_ += "\n  " + std::string(f.rule) + ", " + f.where + ": " + f.text;
  TakeFailurePicture();
  if (pumpDepth_ > 0) UiGetMessageQueue()->SetQuitFlag(true);
  return false;
}

void AppDriver::RunRow(const Row& row) {
  // The last step's messages are handled by now (a modal dialog's loop asks for the next row
  // only when its queue is empty).
  if (!CheckRules()) return;
  std::string expected, found;
  const bool check = row.cells.empty() || IsCheck(row.cells[0]);
  // A step that runs a modal dialog is checked within it, before the dialog's next row.
  if (!check) rulesPending_ = true, ruledRow_ = row;
  const bool done = Step(row, &expected, &found);
  if (!check) rulesPending_ = true, ruledRow_ = row;
  if (done) return;
  rulesPending_ = false;
  failedLine_ = row.line;
  failedText_ = row.text;
  failureScreen_ = "expected " + expected + ", found " + found;
  TakeFailurePicture();
  // A modal dialog the row ran in ends: the script stops here.
  if (pumpDepth_ > 0) UiGetMessageQueue()->SetQuitFlag(true);
}

AppDriver* AppDriver::pumping_ = nullptr;
bool AppDriver::breakRequested_ = false;
SysInterruptSource AppDriver::previousInterrupt_ = nullptr;

// A modal dialog waits for input: the script's next row gives it, and the dialog's own
// loop takes the messages the row posts. A script that ends while a dialog waits fails.
void AppDriver::Pump() {
  AppDriver* d = pumping_;
  if (!d) return;
  MessageQueue* q = UiGetMessageQueue();
  if (!d->failedLine_ && d->next_ >= d->rows_.size() && !d->CheckRules()) {
    q->SetQuitFlag(true);
    return;
  }
  if (d->failedLine_ || d->next_ >= d->rows_.size()) {
    UiObject* front = UiGetObjectManager()->firstChild;
    if (!d->failedLine_ && d->endModalQuietly_ && d->cancelAtEnd_ &&
        std::find(d->cancelled_.begin(), d->cancelled_.end(), front) == d->cancelled_.end()) {
      // A user leaves the dialog with Escape; its own loop handles the key, and the rules
      // are checked when it next waits or, when the key closed it, after the step.
      d->cancelled_.push_back(front);
      ++d->modalsEnded_;
      d->rulesPending_ = true;
      d->ruledRow_.text = "Escape pressed in the dialog the script left open";
      Key(27);
      return;
    }
    if (!d->failedLine_ && d->endModalQuietly_) {
      ++d->modalsEnded_;
      d->modalFront_ = Describe(front) + ", input to " + Describe(UiGetObjectManager()->CurrentInputTarget());
      q->SetQuitFlag(true);
      return;
    }
    if (!d->failedLine_) {
      d->failedLine_ = d->rows_.empty() ? 0 : d->rows_.back().line;
      d->failedText_ = d->rows_.empty() ? "" : d->rows_.back().text;
      d->failureScreen_ = "expected a step for the open modal dialog, found the end of the script";
      d->TakeFailurePicture();
    }
    q->SetQuitFlag(true);
    return;
  }
  ++d->pumpDepth_;
  d->RunRow(d->rows_[d->next_++]);
  --d->pumpDepth_;
}

// A busy loop that lets the host's input in (a 3D graph turning) hears the break key as the
// viewer does: the script's next row, when it is Escape, is pressed then and answers Break.
void AppDriver::PendingPump() {
  AppDriver* d = pumping_;
  if (!d || d->failedLine_ || d->next_ >= d->rows_.size() || !SysBusyFlag()) return;
  const Row& row = d->rows_[d->next_];
  if (row.cells.size() != 2 || row.cells[0] != "key" || KeyCode(row.cells[1]) != 27) return;
  ++d->next_;
  breakRequested_ = true;
}

uint16_t AppDriver::Interrupt() {
  if (!SysBusyFlag()) breakRequested_ = false;
  const bool requested = breakRequested_;
  breakRequested_ = false;
  return requested ? 1 : 0;
}

UiObject* AppDriver::FindControl(int number, int id, bool dialogFirst) const {
  ObjectManager* manager = UiGetObjectManager();
  if (!manager) return nullptr;
  if (dialogFirst && pumpDepth_ > 0 && manager->firstChild && manager->firstChild != frame_)
    if (UiObject* c = FrontControl(id)) return c;
  if (number == 0) return FrontControl(id);
  UiObject* owner = frame_ ? frame_->FindWindowByNumber(number) : nullptr;
  return owner ? NearestControl(owner, id) : nullptr;
}

UiObject* AppDriver::NearestControl(UiObject* owner, int id) {
  UiObject* found = owner->Find(static_cast<uint16_t>(id), true);
  // An item of a list whose ids run 1, 2, ... (or a drop-down's arrow, id 1000) can carry the
  // id of a control beside its list: the control nearest the window is meant then.
  if (found && dynamic_cast<UiItemListBase*>(found->parent)) {
    std::vector<UiObject*> level{owner};
    while (!level.empty()) {
      std::vector<UiObject*> below;
      for (UiObject* o : level)
        for (UiObject* c = o->firstChild; c; c = c->next) {
          if (c->id == id && !dynamic_cast<UiItemListBase*>(c->parent)) return c;
          below.push_back(c);
        }
      level.swap(below);
    }
  }
  return found;
}

UiObject* AppDriver::FrontControl(int id) const {
  ObjectManager* manager = UiGetObjectManager();
  if (!manager) return nullptr;
  // A dialog that shows the soft keyboard has the keyboard's panel in front of it.
  for (UiObject* top = manager->firstChild; top; top = top->next) {
    if (top == frame_ && top != manager->firstChild) break;
    if (UiObject* c = NearestControl(top, id)) return c;
    if (top == frame_) break;
  }
  return nullptr;
}

void AppDriver::TapAt(const UiRect& r) {
  for (uint16_t type : {kUiMsgPenDown, kUiMsgPenUp}) {
    PenAt(type, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (pumpDepth_ > 0) {
      MessageQueue* q = UiGetMessageQueue();
      UiMessage m;
      for (int guard = 0; guard < 1000 && q->TryPop(&m); ++guard) UiGetObjectManager()->Dispatch(m);
    } else {
      Settle();
    }
  }
}

bool AppDriver::TapControl(UiObject* control) {
  if (!control) return false;
  const UiRect r = control->realRect;
  PenAt(kUiMsgPenDown, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Settle();
  PenAt(kUiMsgPenUp, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Settle();
  return true;
}

bool AppDriver::Step(const Row& row, std::string* expected, std::string* found) {
  const std::string& step = row.cells[0];
  auto arg = [&](size_t i) { return i < row.cells.size() ? AppDriverUnescape(row.cells[i]) : std::string(); };
  auto fail = [&](const std::string& e, const std::string& f) {
    *expected = e;
    *found = f;
    return false;
  };
  const bool check = IsCheck(step);
  if (!check) static_cast<RecordingScreen*>(screen_)->drawn.clear();

  if (step == "open") {
    int n = 0;
    if (!ParseInt(arg(1), &n)) return fail("a number", "\"" + arg(1) + "\"");
    AppOpenWindow(n, 0, 1);
    if (pumpDepth_ == 0) UiGetMessageQueue()->SetQuitFlag(false);
    Settle();
    return true;
  }
  if (step == "main") {
    if (!frame_ || !AppStartMainWindow(frame_)) return fail("Main started", "no Main");
    Settle();
    return true;
  }
  if (step == "key") {
    const int code = KeyCode(arg(1));
    if (code == kKeyboardKey) {
      UiPressKeyboardKey();
    } else if (code == kMenuKey) {
      UiPressMenuKey();
    } else if (code < 0 || code > 0xFFFF) {
      return fail("a key", "\"" + arg(1) + "\"");
    } else {
      Key(static_cast<uint16_t>(code));
    }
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
  // From a pen held at (x0,y0): four moves to (x1,y1) when it lies elsewhere, then the pen up there.
  const auto MovePenAndLift = [&](int x0, int y0, int x1, int y1) {
    if (x1 != x0 || y1 != y0) {
      for (int k = 1; k <= 4; ++k) {
        PenAt(kUiMsgPenMove, x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4);
        Settle();
      }
    }
    PenAt(kUiMsgPenUp, x1, y1);
    Settle();
  };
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
    MovePenAndLift(x0, y0, x1, y1);
    return true;
  }
  if (step == "hold") {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, ticks = 0;
    if (!ParsePoint(arg(1), &x0, &y0)) return fail("X,Y", "\"" + arg(1) + "\"");
    if (!ParseInt(arg(2), &ticks) || ticks < 0 || ticks > 1000) return fail("ticks 0..1000", "\"" + arg(2) + "\"");
    x1 = x0, y1 = y0;
    if (!arg(3).empty() && !ParsePoint(arg(3), &x1, &y1)) return fail("X1,Y1", "\"" + arg(3) + "\"");
    PenAt(kUiMsgPenDown, x0, y0);
    Settle();
    // The viewer ticks the timers every 30 ms whatever the pen does; each tick is answered at
    // once, inside a modal dialog too (its loop would take them only after the row).
    auto tick = [&] {
      MessageQueue* q = UiGetMessageQueue();
      if (!q) return;
      q->Tick();
      UiMessage m;
      for (int guard = 0; pumpDepth_ > 0 && guard < 1000 && q->TryPop(&m); ++guard) UiGetObjectManager()->Dispatch(m);
      Settle();
    };
    for (int k = 0; k < ticks; ++k) tick();
    MovePenAndLift(x0, y0, x1, y1);
    // A moment more, so that what blinks every 9 ticks (carets, markers) is back in the phase it
    // had at the press, and while a caret that blinked off shows again: the screen is compared
    // with a whole redraw, which draws them shown.
    for (int k = ticks; k % 18 != 0; ++k) tick();
    for (int k = 0; k < 10 && UiCaretExists(); ++k) {
      UiCaret* caret = UiCaretAcquire();
      if (!caret->Placed() || caret->BlinkPhase() != UiCaret::kPlaced) break;
      tick();
    }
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
    if (arg(1) == "screen") {
      Boxes::onScreen = true;
      return true;
    }
    int b = 0;
    if (!ParseInt(arg(1), &b)) return fail("a button id", "\"" + arg(1) + "\"");
    Boxes::answers.push_back(b);
    return true;
  }
  if (step == "check") {
    const auto check = checks_.find(arg(1));
    if (check == checks_.end()) return fail("a check the test set", "\"" + arg(1) + "\"");
    const std::string wrong = check->second();
    return wrong.empty() ? true : fail(arg(1), wrong);
  }
  if (step == "caret") {
    const UiCaret* caret = UiCaretExists() ? UiCaretAcquire() : nullptr;
    if (!caret || !caret->Placed()) {
      const bool outside = caret && caret->WaitsOutside();
      return fail("the caret shown", outside ? "a caret kept out of sight beyond its field's edge" : "no caret shown");
    }
    const UiRect shape = caret->Shape();
    const std::string at = std::to_string(shape.left) + "," + std::to_string(shape.top) + "," +
                           std::to_string(shape.right) + "," + std::to_string(shape.bottom);
    // Placed beyond the screen's edge, the caret is kept hidden.
    const UiObject* owner = UiCaretOwner();
    if (caret->BlinkPhase() == UiCaret::kHidden || !owner || !owner->clipRect.Overlaps(shape))
      return fail("the caret shown", "the caret at " + at + ", out of sight");
    if (arg(1).empty()) return true;
    UiRect r;
    if (!ParseRect(arg(1), &r)) return fail("L,T,R,B", "\"" + arg(1) + "\"");
    return r.ContainsRect(shape) ? true : fail("the caret inside " + arg(1), "the caret at " + at);
  }
  if (step == "layout") {
    std::string faults;
    for (const std::string& f : ScreenLayoutFaults(LayoutFront(frame_))) faults += (faults.empty() ? "" : "; ") + f;
    return faults.empty() ? true : fail("the layout rules kept", faults);
  }
  if (step == "box") {
    const std::string want = arg(1);
    const std::string got = Boxes::shown.empty() ? "none" : Boxes::shown.back();
    Boxes::shown.clear();
    return got == want ? true : fail("box \"" + want + "\"", "\"" + got + "\"");
  }
  if (step == "tap") {
    int number = 0, id = 0, item = 0;
    if (!ParseInt(arg(1), &number) || !ParseInt(arg(2), &id)) return fail("N ID", "\"" + arg(1) + " " + arg(2) + "\"");
    UiObject* control = FindControl(number, id, true);
    if (!control) return fail("control " + arg(2) + " in window " + arg(1), "none");
    if (row.cells.size() > 3) {
      if (!ParseInt(arg(3), &item)) return fail("an item id", "\"" + arg(3) + "\"");
      // Opened by a tap on its arrow, the list shows its items; the item is found among them
      // and tapped where the open list shows it. Inside a modal dialog each press and release
      // is handled here at once, as a host delivers them one by one.
      auto* drop = dynamic_cast<UiDropDownList*>(control);
      const UiObject* opener = drop && drop->Arrow() ? static_cast<UiObject*>(drop->Arrow()) : control;
      TapAt(opener->realRect);
      UiObject* found = nullptr;
      for (UiObject* c = control->firstChild; c && !found; c = c->next)
        if (c->id == item && !(c->status & kUiNonClient)) found = c;
      if (!found) return fail("item " + arg(3) + " of control " + arg(2), "none");
      TapAt(found->realRect);
      return true;
    }
    TapControl(control);
    return true;
  }
  if (step == "menu") {
    int c = 0;
    if (!ParseInt(row.cells.size() > 1 ? row.cells[1] : "", &c))
      return TapMenuPath(row.cells.size() > 1 ? row.cells[1] : "", true, expected, found);
    if (c < 0 || c > 0xFFFF) return fail("a command", "\"" + arg(1) + "\"");
    if (!frame_ || !frame_->Active()) return fail("an active window", "none");
    // An item of a submenu is tapped the way a user reaches it: each menu on the way opened.
    std::vector<UiMenuItem*> path;
    auto walk = [&](auto&& self, UiObject* group) -> bool {
      for (UiObject* o = group ? group->firstChild : nullptr; o; o = o->next) {
        auto* item = dynamic_cast<UiMenuItem*>(o);
        if (!item) continue;
        path.push_back(item);
        if (item->id == c && !item->HasSubmenu()) return true;
        if (item->Submenu() && self(self, item->Submenu())) return true;
        path.pop_back();
      }
      return false;
    };
    if (walk(walk, frame_->Active()->MenuBar()) && path.size() > 1) {
      for (size_t k = 0; k + 1 < path.size(); ++k) {
        if (!path[k]->SubmenuOpen()) path[k]->Open();
        Settle();
      }
      // Chosen as EXE chooses the highlighted item: a pen on the open menu could land on a bar
      // drawn over it.
      UiMenuItem* target = path.back();
      UiMenuMoveHighlight(UiMenuFindHighlighted(target->parent ? target->parent->firstChild : nullptr), target);
      for (uint16_t type : {kUiMsgPenDown, kUiMsgPenUp}) {
        UiMessage tap;
        tap.type = type;
        tap.target = target;
        tap.SetPoint(UiPoint::FromPacked(target->realRect.Center()));
        target->Message(tap);
      }
      // The command is queued: the menus close before it runs, as they do after a pen's choice.
      if (auto* bar = dynamic_cast<UiMenuBar*>(frame_->Active() ? frame_->Active()->MenuBar() : nullptr)) bar->Close();
      Settle();
      return true;
    }
    if (!frame_->TapActiveMenuItem(static_cast<uint16_t>(c))) return fail("menu item " + arg(1), "none");
    Settle();
    return true;
  }
  if (step == "picture") {
    // The screen as it stands, for a person to look at: NAME.png in the pictures' folder.
    const std::string stem = arg(1);
    if (stem.empty() || stem.find_first_of("/\\") != std::string::npos) return fail("a plain NAME", "\"" + stem + "\"");
    UiScreen* s = UiGetScreen();
    if (!s) return fail("a screen", "none");
    const std::string picture = (pictureFolder_.empty() ? "" : pictureFolder_ + "/") + stem + ".png";
    WritePng(*s, picture);
    pictures_.push_back(picture);
    return true;
  }
  if (step == "back") {
    bool done = false;
    const bool ok = BackStep(&done, expected, found);
    if (ok && !done && ++backActions_ > kBackActions) {
      backActions_ = 0;
      backEscaped_ = nullptr;
      return fail("Main after " + std::to_string(kBackActions) + " steps of the way back",
                  "window " + std::to_string(frame_ && frame_->Active() ? frame_->Active()->type : 0) + " active");
    }
    if (!ok || done) {
      backActions_ = 0;
      backEscaped_ = nullptr;
      return ok;
    }
    // The same row again for the next action, once what this one started has run (a dialog's
    // own loop takes the Escape, and the row comes back when the dialog has gone).
    --next_;
    return true;
  }
  if (step == "tool") return ChooseTool(arg(1), expected, found);
  if (step == "winbutton") return ChooseWindow(arg(1), expected, found);
  if (step == "setup") {
    int index = 0, value = 0;
    if (!ParseInt(arg(1), &index) || !ParseInt(arg(2), &value)) return fail("N V", "\"" + arg(1) + " " + arg(2) + "\"");
    StupSetFlag(index, static_cast<uint8_t>(value));
    return true;
  }
  if (step == "list") {
    std::string folder, name;
    if (!SplitName(arg(1), &folder, &name)) return fail("FOLDER\\NAME", "\"" + arg(1) + "\"");
    std::vector<DecimalNumber> values;
    std::stringstream in(arg(2));
    std::string part;
    while (std::getline(in, part, ',')) {
      DecimalNumber x{};
      BcdFromText(part.c_str(), &x);
      values.push_back(x);
    }
    McsDeleteVariable(folder.c_str(), name.c_str());
    if (McsCreateList(folder.c_str(), name.c_str(), 12, static_cast<uint32_t>(values.size()), 1) != kMcsOk)
      return fail("a list written", "no list");
    for (uint32_t k = 0; k < values.size(); ++k)
      if (McsSetListElement(folder.c_str(), name.c_str(), 12, k, 1, &values[k]) != kMcsOk)
        return fail("element " + std::to_string(k + 1) + " written", "a failure");
    return true;
  }
  if (step == "equation") {
    // A text variable (type 5) holding the text in token form, as an editor stores it.
    std::string folder, name;
    if (!SplitName(arg(1), &folder, &name)) return fail("FOLDER\\NAME", "\"" + arg(1) + "\"");
    char tokens[kTokBufferSize] = {};
    int length = 0;
    if (TextToTokens(arg(2).c_str(), tokens, &length) != 0) return fail("text that tokenises", "\"" + arg(2) + "\"");
    McsDeleteVariable(folder.c_str(), name.c_str());
    // The store keeps whole words; the padding is terminators.
    const auto size = static_cast<uint32_t>((length + 4) & ~3);
    if (McsWriteVariable(folder.c_str(), name.c_str(), 5, size, tokens) != kMcsOk)
      return fail("the text written", "a failure");
    return true;
  }
  if (step == "drop") {
    // Another application's text let go at a screen point.
    int x = 0, y = 0;
    if (!ParsePoint(arg(1), &x, &y)) return fail("X,Y", "\"" + arg(1) + "\"");
    if (!frame_) return fail("a frame", "none");
    // The release goes to the pane window under the point, as the toolkit delivers a drop.
    AppWindow* under = nullptr;
    for (AppWindow* w : {frame_->Upper(), frame_->Lower()})
      if (w && w->realRect.ContainsPoint(x, y)) under = w;
    if (!under) return fail("a window at " + arg(1), "none");
    frame_->OfferText(arg(2).c_str());
    Settle();
    UiMessage m;
    m.type = kUiMsgPenUp;
    m.target = under;
    m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    Post(m);
    Settle();
    frame_->WithdrawText();
    Settle();
    return true;
  }
  if (step == "program") {
    // As the program editor stores a program: the text kept beside its converted form.
    std::string folder, name;
    if (!SplitName(arg(1), &folder, &name)) return fail("FOLDER\\NAME", "\"" + arg(1) + "\"");
    const int code = PrgStoreProgramText(folder.c_str(), name.c_str(), kPrgStoreProgram, arg(2).c_str(), arg(3).c_str());
    if (code != 0) return fail("the program stored", "code " + std::to_string(code));
    return true;
  }
  if (step == "refs") {
    std::ifstream in(scriptFolder_ + "/" + arg(1));
    if (!in) return fail("a reference table " + arg(1), "none");
    references_.clear();
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const size_t tab = line.find('\t');
      if (tab != std::string::npos) references_.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return true;
  }
  if (step == "ref") {
    const std::string source = arg(1), name = arg(2);
    const std::string* wanted = nullptr;
    for (const auto& [key, value] : references_)
      if (key == name) wanted = &value;
    if (!wanted) return fail("reference " + name, "none in the table");
    const double reference = std::strtod(wanted->c_str(), nullptr);
    std::string shown;
    if (source.rfind("var:", 0) == 0) {
      std::string folder, var;
      if (!SplitName(source.substr(4), &folder, &var)) return fail("var:FOLDER\\NAME", "\"" + source + "\"");
      uint8_t type = 0;
      uint8_t* data = nullptr;
      uint32_t size = 0;
      if (McsFindVariable(folder.c_str(), var.c_str(), &type, nullptr, &data, &size) != kMcsOk || type != 1 ||
          size < sizeof(DecimalNumber))
        return fail("a number in " + source, "none");
      DecimalNumber x{};
      std::memcpy(&x, data, sizeof x);
      const double value = BcdToDouble(&x);
      if (!SameAtNineDigits(value, reference))
        return fail(name + " = " + *wanted, std::to_string(value));
      return true;
    }
    if (source.rfind("text:", 0) == 0) {
      std::vector<std::string> parts;
      std::stringstream in(source.substr(5));
      std::string part;
      while (std::getline(in, part, ':')) parts.push_back(part);
      int number = 0, id = 0, line = -1;
      if (parts.size() < 2 || !ParseInt(parts[0], &number) || !ParseInt(parts[1], &id) ||
          (parts.size() > 2 && !ParseInt(parts[2], &line)))
        return fail("text:N:ID[:LINE]", "\"" + source + "\"");
      auto* holder = dynamic_cast<UiTextHolder*>(FindControl(number, id, true));
      if (!holder) return fail("a text control " + parts[1], "none");
      shown = holder->Text() ? holder->Text() : "";
      if (line >= 0) {
        std::stringstream lines(shown);
        std::string one;
        for (int k = 0; k <= line; ++k)
          if (!std::getline(lines, one)) return fail("line " + std::to_string(line), "\"" + shown + "\"");
        shown = one;
      }
      double value = 0;
      if (!ShownNumber(shown, &value)) return fail("a number", "\"" + shown + "\"");
      // A field shows as many digits as its width allows (cut there, not rounded): the shown
      // value lies within one unit of its last digit of the reference rounded to 9 digits.
      const int digits = std::max(1, std::min(9, ShownDigits(shown)));
      char rounded[40];
      std::snprintf(rounded, sizeof rounded, "%.8e", reference);
      const double nine = std::strtod(rounded, nullptr);
      const double unit = nine != 0 ? std::pow(10.0, std::floor(std::log10(std::fabs(nine))) - digits + 1) : 1e-300;
      if (!(std::fabs(value - nine) < unit * (1 + 1e-9)))
        return fail(name + " = " + *wanted, "\"" + shown + "\" (read as " + std::to_string(value) + ")");
      return true;
    }
    return fail("var:... or text:...", "\"" + source + "\"");
  }
  if (step == "press") {
    int number = 0, id = 0;
    if (!ParseInt(arg(1), &number) || !ParseInt(arg(2), &id)) return fail("N ID", "\"" + arg(1) + " " + arg(2) + "\"");
    UiObject* owner = number == 0 ? UiGetObjectManager()->firstChild
                                  : (frame_ ? frame_->FindWindowByNumber(number) : nullptr);
    UiObject* control = number == 0 ? FrontControl(id) : owner ? FindControl(number, id, false) : nullptr;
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
    UiObject* control = number == 0 ? FrontControl(id) : owner->Find(static_cast<uint16_t>(id), true);
    std::string got;
    if (!TextOf(control, &got)) return fail("a text control " + arg(2), control ? "another object" : "none");
    return got == arg(3) ? true : fail("\"" + arg(3) + "\"", "\"" + got + "\"");
  }
  if (step == "focused") {
    UiObject* control = UiGetObjectManager()->CurrentInputTarget();
    std::string got;
    if (!TextOf(control, &got)) return fail("a text control taking the keys", Describe(control));
    return got == arg(1) ? true : fail("\"" + arg(1) + "\"", "\"" + got + "\"");
  }
  if (step == "line") {
    int k = 0;
    if (!ParseInt(arg(1), &k)) return fail("a line number", "\"" + arg(1) + "\"");
    auto* main = frame_ ? dynamic_cast<HistoryWindow*>(frame_->FindWindowByNumber(HistoryWindow::kNumber)) : nullptr;
    if (!main) return fail("Main's history open", "none");
    const auto& lines = main->Lines();
    const long index = k < 0 ? static_cast<long>(lines.size()) + k : k;
    if (index < 0 || index >= static_cast<long>(lines.size()))
      return fail("line " + arg(1), std::to_string(lines.size()) + " lines");
    const std::string got = HistoryWindow::LineText(lines[static_cast<size_t>(index)]);
    return got == arg(2) ? true : fail("\"" + arg(2) + "\"", "\"" + got + "\"");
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
  if (step == "total") {
    // The numbers of a table row as drawn: a cell drawn again counts once, as its last text.
    UiRect r;
    if (!ParseRect(arg(1), &r)) return fail("L,T,R,B", "\"" + arg(1) + "\"");
    double want = 0;
    if (!ShownNumber(arg(2), &want)) return fail("a number", "\"" + arg(2) + "\"");
    std::vector<std::pair<std::pair<int, int>, std::string>> cells;
    for (const RecordingScreen::Drawn& d : static_cast<RecordingScreen*>(screen_)->drawn) {
      if (!r.ContainsPoint(d.origin.x, d.origin.y)) continue;
      const std::pair<int, int> at{d.origin.x, d.origin.y};
      auto same = std::find_if(cells.begin(), cells.end(), [&](const auto& c) { return c.first == at; });
      if (same == cells.end()) cells.emplace_back(at, d.text);
      else same->second = d.text;
    }
    if (cells.empty()) return fail("numbers drawn there", "no text");
    double sum = 0;
    std::string seen;
    for (const auto& [at, text] : cells) {
      double v = 0;
      if (!ShownNumber(text, &v))
        return fail("numbers only", "\"" + text + "\" at " + std::to_string(at.first) + "," + std::to_string(at.second));
      sum += v;
      seen += (seen.empty() ? "" : " + ") + text + " (at " + std::to_string(at.first) + "," + std::to_string(at.second) + ")";
    }
    return sum == want ? true : fail(arg(2), seen + " = " + std::to_string(sum));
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

const std::vector<std::string>& AppDriver::BoxesShown() { return Boxes::shown; }

void AppDriver::UseSystemBoxes() { SysSetMessageBoxHook(UiShowSystemBox); }

UiObject* AppDriver::FrontMenuBar() const {
  ObjectManager* manager = UiGetObjectManager();
  if (!manager) return nullptr;
  // A dialog in front of the frame (its own menu bar, if it has one); pop-ups are passed by.
  for (UiObject* top = manager->firstChild; top && top != frame_; top = top->next) {
    if (top->type == 3 || top->type == IconPalette::kType || !(top->status & kUiVisible)) continue;
    for (UiObject* c = top->firstChild; c; c = c->next)
      if ((c->type == 9 || c->type == 32) && (c->status & kUiVisible)) return c;
    break;
  }
  if (!frame_) return nullptr;
  if (AppWindow* active = frame_->Active(); active && active->MenuBar()) return active->MenuBar();
  return frame_->FrameMenuBar();
}

bool AppDriver::TapWhereDrawn(UiObject* want, std::string* expected, std::string* found) {
  ObjectManager* manager = UiGetObjectManager();
  const UiRect r = want->realRect;
  const UiPoint at{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
  // What the pen would reach there: an input owner takes every press, else the hit test.
  UiObject* hit = manager->TopInputOwner();
  if (!hit) hit = ObjectManager::HitTest(manager, at);
  if (!hit || !want->IsAncestorOf(hit)) {
    *expected = Describe(want) + " under the pen at " + std::to_string(at.x) + "," + std::to_string(at.y);
    *found = Describe(hit);
    return false;
  }
  TapAt(r);
  return true;
}

bool AppDriver::TapMenuPath(const std::string& path, bool choose, std::string* expected, std::string* found) {
  auto fail = [&](const std::string& e, const std::string& f) {
    *expected = e;
    *found = f;
    return false;
  };
  if (path.empty()) return fail("a menu path", "nothing");
  UiObject* menu = FrontMenuBar();
  if (!menu) return fail("a menu bar", "none");
  const std::vector<std::string> parts = SplitPath(path);
  std::string where = "the menu bar";
  for (size_t k = 0; k < parts.size(); ++k) {
    UiMenuItem* item = EntryNamed(menu, parts[k]);
    // A title the bar has no room for waits in the menu of its last item, ">>": a user opens
    // that menu first.
    if (!item && k == 0)
      if (UiMenuItem* more = EntryNamed(menu, ">>"); more && more->HasSubmenu() && more->Submenu() &&
                                                      EntryNamed(more->Submenu(), parts[k])) {
        if (!more->SubmenuOpen() && !TapWhereDrawn(more, expected, found)) return false;
        if (!more->SubmenuOpen()) return fail("the menu of \">>\" open", "it closed");
        menu = more->Submenu();
        where = "the menu \">>\"";
        item = EntryNamed(menu, parts[k]);
      }
    if (!item) return fail("\"" + parts[k] + "\" in " + where, EntryList(menu));
    const std::string named = "\"" + parts[k] + "\" in " + where;
    if (!item->IsEnabled()) return fail(named + " enabled", "it drawn disabled");
    const bool last = k + 1 == parts.size();
    if (!item->HasSubmenu()) {
      if (!last) return fail(named + " opening a menu", "an entry without one");
      if (!choose) return fail(named + " opening a menu", "an entry to choose");
      return TapWhereDrawn(item, expected, found);
    }
    if (!item->SubmenuOpen() && !TapWhereDrawn(item, expected, found)) return false;
    if (!item->SubmenuOpen() || !item->Submenu()) return fail("the menu of " + named + " open", "it closed");
    menu = item->Submenu();
    where = "the menu \"" + parts[k] + "\"";
  }
  return true;
}

void AppDriver::CloseMenus() {
  if (ObjectManager* manager = UiGetObjectManager()) manager->EndTemporaryInput();
  Settle();
}

bool AppDriver::MenuEntries(const std::string& path, std::vector<MenuEntry>* out, std::string* failure) {
  out->clear();
  UiObject* menu = FrontMenuBar();
  std::string expected, found;
  if (!path.empty()) {
    if (!TapMenuPath(path, false, &expected, &found)) {
      *failure = "expected " + expected + ", found " + found;
      CloseMenus();
      return false;
    }
    for (const std::string& part : SplitPath(path)) {
      UiMenuItem* item = EntryNamed(menu, part);
      if (!item && menu == FrontMenuBar())
        if (UiMenuItem* more = EntryNamed(menu, ">>"); more && more->Submenu()) item = EntryNamed(more->Submenu(), part);
      menu = item ? item->Submenu() : nullptr;
    }
  }
  for (UiObject* o = menu ? menu->firstChild : nullptr; o; o = o->next) {
    if (!IsMenuItemObject(o)) continue;
    auto* item = static_cast<UiMenuItem*>(o);
    MenuEntry e;
    e.text = HeldToUtf8(item->Text());
    e.enabled = item->IsEnabled();
    e.submenu = item->HasSubmenu();
    e.separator = (o->style & kUiMenuSeparator) != 0 || (!e.submenu && e.text.empty());
    e.mark = (o->style & (kUiMenuCheck | kUiMenuRadio)) != 0;
    e.marked = item->IsChecked() || item->IsSelected();
    e.left = o->realRect.left;
    e.top = o->realRect.top;
    out->push_back(e);
  }
  CloseMenus();
  return true;
}

namespace { inline namespace TLX_UNITY_ID {

// The buttons of a tool bar in the order a user counts them: each page left to right, the
// pages in the order the switch shows them.
std::vector<UiObject*> ToolButtons(ToolBar* bar) {
  std::vector<UiObject*> out;
  auto take = [&](UiObject* page) {
    std::vector<UiObject*> row;
    for (UiObject* c = page ? page->firstChild : nullptr; c; c = c->next)
      if (c->id != ToolBar::kSwitchId) row.push_back(c);
    std::stable_sort(row.begin(), row.end(),
                     [](const UiObject* a, const UiObject* b) { return a->realRect.left < b->realRect.left; });
    out.insert(out.end(), row.begin(), row.end());
  };
  if (bar->FirstPage() || bar->SecondPage()) {
    for (int i = 0; i < bar->PageCount(); ++i) take(bar->Page(i));
  } else {
    take(bar);
  }
  return out;
}

}}  // namespace

std::vector<UiObject*> AppDriver::ActiveToolButtons() const {
  AppWindow* active = frame_ ? frame_->Active() : nullptr;
  ToolBar* bar = active ? active->GetToolBar() : nullptr;
  return bar ? ToolButtons(bar) : std::vector<UiObject*>{};
}

bool AppDriver::ChooseTool(const std::string& which, std::string* expected, std::string* found) {
  auto fail = [&](const std::string& e, const std::string& f) {
    *expected = e;
    *found = f;
    return false;
  };
  int n = 0, cell = 0;
  const size_t gt = which.find('>');
  if (!ParseInt(which.substr(0, gt), &n) || n < 1 ||
      (gt != std::string::npos && (!ParseInt(which.substr(gt + 1), &cell) || cell < 1)))
    return fail("N or N>M", "\"" + which + "\"");
  AppWindow* active = frame_ ? frame_->Active() : nullptr;
  ToolBar* bar = active ? active->GetToolBar() : nullptr;
  if (!bar) return fail("an active window with a tool bar", "none");
  const std::vector<UiObject*> buttons = ToolButtons(bar);
  if (static_cast<size_t>(n) > buttons.size())
    return fail("tool button " + std::to_string(n), std::to_string(buttons.size()) + " buttons");
  UiObject* button = buttons[static_cast<size_t>(n) - 1];
  // The button is on a page not shown: the switch steps through the pages.
  for (int guard = 0; guard < bar->PageCount() && !(button->status & kUiVisible) && bar->Switch(); ++guard)
    if (!TapWhereDrawn(bar->Switch(), expected, found)) return false;
  if (!(button->status & kUiVisible)) return fail("tool button " + std::to_string(n) + " shown", "it hidden");
  auto* chooser = dynamic_cast<IconDropButton*>(button);
  if (cell == 0) {
    UiObject* face = chooser && chooser->Face() ? static_cast<UiObject*>(chooser->Face()) : button;
    // The faces take no pen of their own: the button under them does.
    return TapWhereDrawn(chooser ? button : face, expected, found);
  }
  if (!chooser || !chooser->Arrow()) return fail("an icon chooser at tool button " + std::to_string(n), Describe(button));
  const UiRect arrow = chooser->Arrow()->realRect;
  ObjectManager* manager = UiGetObjectManager();
  const UiPoint at{static_cast<int16_t>((arrow.left + arrow.right) / 2),
                   static_cast<int16_t>((arrow.top + arrow.bottom) / 2)};
  UiObject* hit = manager->TopInputOwner() ? manager->TopInputOwner() : ObjectManager::HitTest(manager, at);
  if (!hit || !chooser->IsAncestorOf(hit)) return fail("the arrow of tool button " + std::to_string(n), Describe(hit));
  TapAt(arrow);
  IconPalette* palette = chooser->Palette();
  if (!palette) return fail("the palette of tool button " + std::to_string(n) + " open", "none");
  UiRect r;
  if (cell - 1 > palette->Last() || !palette->CellRect(cell - 1, &r))
    return fail("cell " + std::to_string(cell), std::to_string(palette->Last() + 1) + " cells");
  TapAt(r);
  return true;
}

bool AppDriver::BackStep(bool* done, std::string* expected, std::string* found) {
  auto fail = [&](const std::string& e, const std::string& f) {
    *expected = e;
    *found = f;
    return false;
  };
  *done = false;
  ObjectManager* manager = UiGetObjectManager();
  if (!manager || !frame_ || CurrentAppFrame() != frame_) return fail("the application frame", "none");
  // What stands in front of the frame: a menu, a palette, a dialog or a box (the soft
  // keyboard's panel is part of the frame's layout, not in front of it).
  UiObject* front = nullptr;
  for (UiObject* top = manager->firstChild; top && top != frame_ && !front; top = top->next)
    if ((top->status & kUiVisible) && top != SoftKeyboardPanel()) front = top;
  if (front) {
    if (front == backEscaped_ && ++backEscapes_ > 2)
      return fail("Escape to close what is in front", Describe(front) + " left open by Escape");
    if (front != backEscaped_) backEscapes_ = 1;
    backEscaped_ = front;
    Key(27);
    Settle();
    return true;
  }
  backEscaped_ = nullptr;
  AppWindow* active = frame_->Active();
  if (active && active->type == HistoryWindow::kNumber && (active->status & kUiVisible)) {
    *done = true;
    return true;
  }
  const std::string window =
      active ? "window " + std::to_string(active->type) + " (" + HeldToUtf8(AppWindowName(active->type)) + ")"
             : std::string("no active window");
  if (!active) return fail("an active window to close", window);
  std::string e, f;
  if (!TapMenuPath("x", true, &e, &f)) return fail("the close item of " + window + ": " + e, f);
  return true;
}

bool AppDriver::ChooseWindow(const std::string& name, std::string* expected, std::string* found) {
  auto fail = [&](const std::string& e, const std::string& f) {
    *expected = e;
    *found = f;
    return false;
  };
  int number = 0;
  if (!ParseInt(name, &number)) {
    auto lower = [](std::string t) {
      for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return t;
    };
    for (int n = kAppFirstWindowNumber; n <= kAppLastWindowNumber && !number; ++n)
      if (lower(HeldToUtf8(AppWindowName(n))) == lower(name)) number = n;
    if (!number) return fail("a window number or name", "\"" + name + "\"");
  }
  AppWindow* active = frame_ ? frame_->Active() : nullptr;
  ToolBar* bar = active ? active->GetToolBar() : nullptr;
  if (!bar) return fail("an active window with a tool bar", "none");
  // The window button: the chooser whose entries are window numbers.
  IconDropButton* button = nullptr;
  int index = -1;
  for (UiObject* o : ToolButtons(bar)) {
    auto* chooser = dynamic_cast<IconDropButton*>(o);
    if (!chooser || !chooser->Choices()) continue;
    bool windows = chooser->LastIndex() >= 0;
    for (int k = 0; k <= chooser->LastIndex(); ++k) {
      const uint16_t id = chooser->Choices()[k].id;
      windows = windows && id >= kAppFirstWindowNumber && id <= kAppLastWindowNumber;
    }
    if (!windows) continue;
    button = chooser;
    index = chooser->IndexOfId(static_cast<uint16_t>(number));
    break;
  }
  if (!button) return fail("the window button in the tool bar", "none");
  if (index < 0) return fail("window " + std::to_string(number) + " in the window button's palette", "not there");
  for (int guard = 0; guard < 2 && !(button->status & kUiVisible) && bar->Switch(); ++guard)
    if (!TapWhereDrawn(bar->Switch(), expected, found)) return false;
  if (!button->Arrow() || !(button->status & kUiVisible)) return fail("the window button shown", "it hidden");
  TapAt(button->Arrow()->realRect);
  IconPalette* palette = button->Palette();
  UiRect r;
  if (!palette || !palette->CellRect(index, &r)) return fail("the window button's palette open", "none");
  TapAt(r);
  return true;
}
