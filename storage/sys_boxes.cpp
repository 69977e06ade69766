// The error codes' messages and the handheld's boxes: their texts and logic
// behind the toolkit's message-box hook.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "numtext/mbtext.h"
#include "storage/messages.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

namespace {

struct CodeMessage {
  int16_t code;
  int16_t message;
};

// General error codes and their messages, sorted by code.
constexpr CodeMessage kErrorMessages[] = {
    {0, 0}, {1, 376}, {2, 345}, {4, 353}, {5, 419}, {6, 355}, {7, 356}, {8, 348}, {9, 351},
    {10, 374}, {11, 371}, {12, 372}, {13, 373}, {15, 342}, {16, 349}, {17, 352}, {18, 344},
    {20, 369}, {21, 370}, {24, 358}, {27, 454}, {28, 360}, {29, 457}, {32, 366}, {33, 367},
    {34, 397}, {35, 361}, {36, 396}, {37, 389}, {38, 399}, {39, 398}, {40, 354}, {41, 378},
    {42, 379}, {43, 347}, {44, 343}, {45, 346}, {46, 350}, {47, 357}, {48, 359}, {49, 362},
    {50, 363}, {51, 364}, {52, 365}, {53, 418}, {54, 368}, {57, 377}, {58, 380}, {59, 381},
    {60, 382}, {61, 383}, {62, 384}, {63, 385}, {64, 386}, {65, 387}, {66, 388}, {67, 121},
    {68, 390}, {69, 391}, {70, 392}, {72, 394}, {73, 395}, {74, 400}, {75, 401}, {76, 402},
    {77, 403}, {78, 404}, {79, 405}, {80, 406}, {81, 407}, {82, 408}, {83, 409}, {84, 410},
    {85, 411}, {88, 414}, {89, 416}, {90, 417}, {91, 420}, {92, 453}, {94, 456}, {95, 458},
    {98, 461}, {99, 462}, {100, 463}, {103, 468}, {107, 421}, {108, 426}, {109, 423}, {110, 422},
    {111, 424}, {112, 425}, {114, 470}, {115, 471}, {116, 427}, {117, 428}, {118, 429}, {119, 472},
    {120, 430}, {121, 431}, {123, 432}, {124, 433}, {125, 434}, {126, 435}, {127, 436}, {128, 437},
    {129, 473}, {130, 438}, {131, 439}, {132, 440}, {133, 474}, {135, 1002}, {136, 441}, {137, 475},
    {138, 1407}, {139, 1394}, {140, 1393}, {141, 1395}, {142, 1408},
};

constexpr int kMsgError = 340;         // "ERROR!"
constexpr int kMsgInvalidName = 399;   // "Invalid Name"
constexpr int kMsgNameTooLong = 398;   // "Name is up to 8 bytes."
constexpr int kMsgReserved = 361;      // "Reserved Name or System Variable"
constexpr int kMsgException = 415;     // "Exception Error Occurred."
constexpr int kMsgClearAll = 48;       // "Clear All"
constexpr int kMsgAreYouSure = 161;    // "Are you sure?"
constexpr int kMsgClearAllVariables = 1572;
constexpr int kMsgClearAllVariablesAsk = 1573;
constexpr int kMsgLowMemory = 430;     // "Insufficient System Memory to Run..."

std::string Text(int number) {
  const char* text = MsgGetText(number);
  return text ? text : "";
}

int NoWindowSystem(const SysMessageBox&) { return kSysBoxClosed; }

int Show(const SysMessageBox& box) {
  const SysMessageBoxHook hook = SysState().messageBox ? SysState().messageBox : NoWindowSystem;
  return hook(box);
}

SysMessageBox Box(std::string title, std::string text, int style) {
  SysMessageBox box;
  box.title = std::move(title);
  box.text = std::move(text);
  box.style = style;
  return box;
}

// Byte length of the longest prefix of text within limit bytes that ends on a
// character boundary (0xEC to 0xEE lead two-byte characters).
size_t CutOnCharacter(const std::string& text, size_t limit) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t step = MbIsSpecialLead(static_cast<uint8_t>(text[at])) && at + 1 < text.size() ? 2 : 1;
    if (at + step > limit) break;
    at += step;
  }
  return at;
}

}  // namespace

int SysErrorMessageId(int code) {
  const auto* end = std::end(kErrorMessages);
  const auto* row = std::lower_bound(std::begin(kErrorMessages), end, code,
                                     [](const CodeMessage& r, int c) { return r.code < c; });
  return row != end && row->code == code ? row->message : kMsgException;
}

SysMessageBoxHook SysSetMessageBoxHook(SysMessageBoxHook hook) {
  const SysMessageBoxHook old = SysState().messageBox;
  SysState().messageBox = hook;
  return old;
}

int SysShowMessageBox(const SysMessageBox& box) { return Show(box); }

int SysShowError(int code, int extra) {
  if (code == 0 || SysState().errorBoxOpen) return kSysBoxOk;
  SysMessageBox box = Box(Text(kMsgError), Text(SysErrorMessageId(code)), kSysBoxStyleError);
  box.flags = extra ? kSysBoxFlagOption : 0;
  // Cleared however the box ends, an engine error unwinding through its loop included.
  struct OpenBox {
    OpenBox() { SysState().errorBoxOpen = true; }
    ~OpenBox() { SysState().errorBoxOpen = false; }
  } open;
  return Show(box);
}

int SysCheckNameWithMessage(char* name) {
  const int code = McsNormaliseName(name);
  if (code == 0) return 0;
  const int message = code == kMbErrInvalidName ? kMsgInvalidName
                      : code == kMbErrNameTooLong ? kMsgNameTooLong
                                                  : kMsgReserved;
  SysMessageBox box = Box(Text(kMsgInvalidName), Text(message), kSysBoxStyleError);
  box.firstLine = name ? name : "";
  Show(box);
  return 1;
}

int SysConfirmClearAll() { return Show(Box(Text(kMsgClearAll), Text(kMsgAreYouSure), kSysBoxStyleConfirm)); }

int SysShowExceptionError(uint32_t code) {
  if (code == 0) return 0;
  char line[32];
  std::snprintf(line, sizeof line, "ErrorCode = 0x%08X", static_cast<unsigned>(code));
  SysMessageBox box = Box(Text(kMsgError), Text(kMsgException), kSysBoxStyleError);
  box.firstLine = line;
  return Show(box);
}

int SysConfirmClearAllVariables() {
  const int answer = Show(Box(Text(kMsgClearAllVariables), Text(kMsgClearAllVariablesAsk), kSysBoxStyleConfirm));
  if (answer != kSysBoxOk) return 0;
  return SysClearAllVariables() == kMcsOk ? 1 : 0;
}

int SysInputText(const char* prompt, char* buffer, int limit, int style) {
  if (buffer == nullptr || limit < 0) return kSysBoxClosed;
  std::string typed = buffer;
  SysMessageBox box = Box("", prompt ? prompt : "", style);
  box.input = &typed;
  box.inputLimit = limit;
  const int answer = Show(box);
  if (answer != kSysBoxOk) return answer;
  // "OK" on an empty field does nothing in the dialog: it never confirms.
  if (typed.empty()) return kSysBoxClosed;
  const size_t length = CutOnCharacter(typed, static_cast<size_t>(limit));
  std::memcpy(buffer, typed.data(), length);
  buffer[length] = 0;
  return answer;
}

int SysNameDialog(const char* title, const char* prompt, char* buffer, int maxLength, int inputMode,
                  size_t bufferSize) {
  if (buffer == nullptr || bufferSize == 0 || maxLength < 0) return kSysBoxClosed;
  std::string typed(buffer, strnlen(buffer, bufferSize));
  SysMessageBox box = Box(title ? title : "", prompt ? prompt : "", 0);
  box.input = &typed;
  box.inputLimit = maxLength;
  box.inputLimitInCharacters = true;
  box.inputMode = inputMode;
  const int answer = Show(box);
  if (answer != kSysBoxOk) return answer;
  if (typed.empty()) return kSysBoxClosed;
  // A field of n characters holds up to 2n bytes of two-byte characters: a
  // text the caller's buffer cannot hold whole is refused, never cut.
  if (typed.size() + 1 > bufferSize) {
    SysMessageBox refused = Box(Text(kMsgInvalidName), Text(kMsgNameTooLong), kSysBoxStyleError);
    refused.firstLine = typed;
    Show(refused);
    return kSysBoxClosed;
  }
  std::memcpy(buffer, typed.data(), typed.size());
  buffer[typed.size()] = 0;
  return answer;
}

int SysShowLowMemoryBox() { return Show(Box(Text(kMsgError), Text(kMsgLowMemory), kSysBoxStyleError)); }

std::string SysFitText(const char* text, int width, const SysTextWidth& widthOf) {
  const std::string whole = text ? text : "";
  if (!widthOf || widthOf(whole) <= width) return whole;
  static constexpr char kEllipsis[] = "\xEE\x8F";
  // Try prefixes from the longest down: widths of handheld glyphs only grow
  // with the text, so the first that fits is the longest.
  std::vector<size_t> ends;
  for (size_t at = 0; at < whole.size();) {
    ends.push_back(at);
    at += MbIsSpecialLead(static_cast<uint8_t>(whole[at])) && at + 1 < whole.size() ? 2 : 1;
  }
  for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
    std::string candidate = whole.substr(0, *it) + kEllipsis;
    if (widthOf(candidate) <= width) return candidate;
  }
  return kEllipsis;
}
