// The input and output commands: Print, Locate, ClrText, DispText, Message,
// PrintNatural, Input, InputStr, InputFunc, GetKey, GetPen and Wait.
//
// Every argument is read (and its text copied) before anything is shown or
// stored: a dialog, a window or a store can move the program's bytes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_complex.h"
#include "numtext/decimal_round.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "program/prg_arguments.h"
#include "program/prg_commands.h"
#include "program/prg_define.h"
#include "program/prg_io_dialogs.h"
#include "program/prg_output_window.h"
#include "program/prg_run.h"
#include "storage/key_state.h"
#include "storage/mcs_folder.h"
#include "storage/sys_services.h"
#include "ui/ui_message.h"

namespace {

// Runs the program commands that write to the output window, ask through dialogs, or wait for a
// key, the pen or time. A command evaluates its arguments into Value buffers or copies a target's
// text, and the flags of the argument just read tell whether another may follow. Output commands
// need an existing output window, the input and message commands end in PrgRunDialog, and GetKey,
// GetPen and Wait loop over Poll until something happens or time runs out. A result of 0 means
// success; anything else is a code for the caller, and 1 also reports a break.
constexpr int kErrBreak = 1;
constexpr int kErrSyntax = 2;
constexpr int kErrArgument = 8;
constexpr int kErrDomain = 16;
constexpr int kErrDataType = 32;
constexpr int kErrWindow = 135;
// A byte limit, not a character limit: a two-byte character uses two of the 98.
constexpr int kLocateBytes = 98;
constexpr int kLocateLimit = 290;
constexpr uint32_t kPollMs = 500;

bool Present(uint8_t flags) { return (flags & kPrgArgPresent) != 0; }
bool Last(uint8_t flags) { return (flags & kPrgArgLast) != 0; }

// One evaluated argument with its own buffer.
struct Value {
  // PrgEvalArgument receives both z and buffer, and kind tells how the result is to be read.
  // Whoever converts the value must change kind too, or later calls read the wrong form.
  ComplexDecimal z{};
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kPrgResultBufferSize);
  int kind = 0;
  uint8_t flags = 0;
};

int Evaluate(const char** position, Value* v, int mode) {
  return PrgEvalArgument(position, &v->z, v->buffer.data(), &v->kind, &v->flags, mode);
}

// Steps over the "," after an argument; 0 at the statement's end.
void Next(const char** position, uint8_t flags) {
  // Safe to call after the final argument, because Last then leaves the position where it is. This
  // lets optional arguments be read in a row without a test before each one.
  if (!Last(flags)) PrgNextArgument(position);
}

// The printed text of a value: a number as an expression, a string's characters.
int ValueText(Value* v, std::string* out) {
  // Numbers are first turned into an expression in the buffer, and kind follows, so that one
  // PrgValueToText call serves all kinds. The value is therefore changed: after this call a
  // number's kind is kPrgValueExpression.
  if (v->kind == kPrgValueReal || v->kind == kPrgValueComplex) {
    if (int c = PrgConvertValue(&v->z, v->buffer.data(), v->kind)) return c;
    v->kind = kPrgValueExpression;
  }
  // PrgValueToText hands over a char array that the unique_ptr frees. Null becomes code 4.
  std::unique_ptr<char[]> text(PrgValueToText(v->buffer.data(), v->kind, true));
  if (!text) return 4;
  *out = text.get();
  return 0;
}

// An optional string argument (prompt or title): 32 for any other kind.
int OptionalString(const char** position, uint8_t* flags, std::string* out, bool* given) {
  *given = false;
  // flags comes in from the argument before. If that was the last one, nothing is read and flags
  // stays as it is, so further optional reads also do nothing and the caller's final Last test
  // still passes.
  if (Last(*flags)) return 0;
  Value v;
  if (int c = Evaluate(position, &v, 2)) return c;
  *flags = v.flags;
  // An argument that is not present leaves given false but has already updated flags, so a title
  // can still follow an omitted prompt.
  if (!Present(v.flags)) return 0;
  if (v.kind != kPrgValueString) return kErrDataType;
  *given = true;
  return ValueText(&v, out);
}

// Cuts text to at most n bytes without splitting a two-byte character; a
// lead byte with nothing after it (a broken character) ends the text.
std::string CutBytes(const std::string& text, size_t n) {
  // With n = 98 and 97 one-byte characters before a two-byte one, at stops at 97, since 97 + 2
  // exceeds 98, and 97 bytes are returned rather than half a character.
  size_t at = 0;
  while (at < text.size()) {
    const uint8_t b = static_cast<uint8_t>(text[at]);
    const size_t width = b >= 0xEC && b <= 0xEE ? 2 : 1;
    if (at + width > n || at + width > text.size()) break;
    at += width;
  }
  return text.substr(0, at);
}

// A position argument of Locate: a finite integer from 1 to 290.
int PlaceArgument(const char** position, int* out, uint8_t* flags) {
  Value v;
  if (int c = Evaluate(position, &v, 1)) return c;
  *flags = v.flags;
  if (!Present(v.flags)) return kErrSyntax;
  if (v.kind != kPrgValueReal && v.kind != kPrgValueComplex) return kErrArgument;
  // The finite test comes before the conversion, and the range test before the cast to int. 290
  // passes; 0, 291 and 2.5 give code 8, the last because floor makes it 2.
  if (BcdClassify(&v.z.re) != kDecimalFinite) return kErrArgument;
  const double d = BcdToDouble(&v.z.re);
  if (d < 1 || d > kLocateLimit || std::floor(d) != d) return kErrArgument;
  *out = static_cast<int>(d);
  return 0;
}

// Reads the argument text of a store target, checked as a name in mode mode.
int TargetArgument(const char** position, std::string* text, PrgVarName* name, uint8_t* flags, int mode) {
  // at points into the program's own text, so the name is copied into text, which then outlives
  // anything that moves those bytes. The copy is made only after PrgParseVarName accepts the name
  // in the given mode.
  const char* at = nullptr;
  int length = 0;
  if (int c = PrgGetArgumentText(position, &at, &length, flags)) return c;
  if (!Present(*flags)) return kErrSyntax;
  if (int c = PrgParseVarName(at, length, name, mode, true)) return c;
  text->assign(at, static_cast<size_t>(length));
  return 0;
}

// The window messages flow and the break request is read: 1 when it is set.
int Poll() {
  // Pending messages are handled before the request is read, so a break raised while handling them
  // ends the wait in the same round.
  UiPumpPendingMessages();
  return SysGetBreakRequest() ? kErrBreak : 0;
}

// Stores a whole number as a real value, with the imaginary part left zero. GetKey and GetPen use
// it once their polling is over.
int StoreNumber(const std::string& target, int value) {
  ComplexDecimal z{};
  BcdFromInt(value, &z.re);
  std::vector<uint8_t> buffer(kPrgResultBufferSize);
  return PrgStoreToName(target.data(), static_cast<int>(target.size()), &z, buffer.data(), kPrgValueReal, false);
}

// Input, InputStr: the dialog of kind for the target named at *position.
int InputCommand(const char** position, bool asString) {
  std::string text;
  PrgVarName name{};
  uint8_t flags = 0;
  // The target is checked before the optional prompt and title are evaluated, so a bad name is
  // reported first and no dialog opens.
  if (int c = TargetArgument(position, &text, &name, &flags, 0)) return c;
  Next(position, flags);
  std::string prompt, title;
  bool hasPrompt = false, hasTitle = false;
  if (int c = OptionalString(position, &flags, &prompt, &hasPrompt)) return c;
  Next(position, flags);
  if (int c = OptionalString(position, &flags, &title, &hasTitle)) return c;
  // Here flags belongs to the last argument read. If it is still not Last, there are more
  // arguments than target, prompt and title, which gives code 8.
  if (!Last(flags)) return kErrArgument;
  PrgInputTarget target;
  target.text = text;
  int kind = asString ? kPrgInputString : kPrgInputValue;
  // Only Input takes the system number path; InputStr keeps the string kind even for a system
  // variable. The name field may fill all 8 bytes without a terminator, hence strnlen.
  if (name.kind == kPrgVarSystem && !asString) {
    kind = kPrgInputSystemNumber;
    target.name.assign(name.name, strnlen(name.name, 8));
  }
  if (!hasPrompt) {
    // Without a prompt the target's name is shown with a question mark. A system variable's name
    // is a token and must be made readable first; if that fails, its raw bytes are used. Other
    // variables show folder and name.
    if (name.kind == kPrgVarSystem) {
      std::vector<char> shown(kTokBufferSize);
      int length = 0;
      char token[9] = {};
      std::memcpy(token, name.name, 8);
      prompt = PrgDetokenize(token, shown.data(), &length) == 0 ? std::string(shown.data()) : std::string(token);
    } else {
      char path[19] = {};
      PrgJoinPath(name.folder, name.name, path);
      prompt = path;
    }
    prompt += "?";
  }
  // PrgRunDialog takes over the new dialog, so nothing is deleted here. Its result becomes the
  // command's: 0 after OK, 1 after Cancel, 134 otherwise.
  return PrgRunDialog(new PrgInputDialog(title.c_str(), prompt.c_str(), kind, target));
}

}  // namespace

int PrgClrText(const char** position) {
  if (int c = PrgParseNoArgument(position)) return c;
  PrgOutputWindow* window = PrgFindOutputWindow();
  // The window is looked up, not opened: without one the command fails with 135.
  if (!window) return kErrWindow;
  window->Clear();
  PrgRedrawFrame();
  return 0;
}

int PrgDispText(const char** position) {
  if (int c = PrgParseNoArgument(position)) return c;
  if (!PrgFindOutputWindow()) return kErrWindow;
  // Nothing is written to the window; the command only redraws, and only if the output window
  // exists.
  PrgRedrawFrame();
  return 0;
}

int PrgPrint(const char** position) {
  Value v;
  if (int c = Evaluate(position, &v, 2)) return c;
  if (!Present(v.flags)) return kErrSyntax;
  if (!Last(v.flags)) return kErrArgument;
  std::string text;
  if (int c = ValueText(&v, &text)) return c;
  // The limit equals the text's own length, so nothing is shortened for size. The call only drops
  // a lead byte left alone at the end.
  text = CutBytes(text, text.size());
  // The window is looked for after the argument is complete, so a faulty argument is reported
  // ahead of code 135.
  PrgOutputWindow* window = PrgFindOutputWindow();
  if (!window) return kErrWindow;
  window->PrintLine(text.c_str());
  PrgRedrawFrame();
  return 0;
}

int PrgLocate(const char** position) {
  int column = 0, row = 0;
  uint8_t flags = 0;
  if (int c = PlaceArgument(position, &column, &flags)) return c;
  // Column and row must each be followed by another argument, so ending early is code 2, while
  // anything after the third argument is code 8.
  if (Last(flags)) return kErrSyntax;
  PrgNextArgument(position);
  if (int c = PlaceArgument(position, &row, &flags)) return c;
  if (Last(flags)) return kErrSyntax;
  PrgNextArgument(position);
  Value v;
  if (int c = Evaluate(position, &v, 2)) return c;
  if (!Present(v.flags)) return kErrSyntax;
  if (!Last(v.flags)) return kErrArgument;
  std::string text;
  if (int c = ValueText(&v, &text)) return c;
  text = CutBytes(text, kLocateBytes);
  PrgOutputWindow* window = PrgFindOutputWindow();
  if (!window) return kErrWindow;
  window->Locate(column, row, text.c_str());
  PrgRedrawFrame();
  return 0;
}

int PrgMessage(const char** position) {
  Value v;
  if (int c = Evaluate(position, &v, 2)) return c;
  if (!Present(v.flags)) return kErrSyntax;
  // Unlike Print, Message accepts only a string: a number gives 32 instead of being converted to
  // text.
  if (v.kind != kPrgValueString) return kErrDataType;
  std::string text, title;
  if (int c = ValueText(&v, &text)) return c;
  uint8_t flags = v.flags;
  Next(position, flags);
  bool hasTitle = false;
  if (int c = OptionalString(position, &flags, &title, &hasTitle)) return c;
  if (!Last(flags)) return kErrArgument;
  return PrgRunDialog(new PrgMessageDialog(title.c_str(), text.c_str()));
}

int PrgPrintNatural(const char** position) {
  Value v;
  if (int c = Evaluate(position, &v, 2)) return c;
  if (!Present(v.flags)) return kErrSyntax;
  std::string text, title;
  // A string keeps its quotes here, unlike in ValueText, because PrgNaturalDialog passes the text
  // on as an expression. Other kinds use the usual conversion.
  if (v.kind == kPrgValueString) {
    std::unique_ptr<char[]> quoted(PrgValueToText(v.buffer.data(), v.kind, false));
    if (!quoted) return 4;
    text = quoted.get();
  } else if (int c = ValueText(&v, &text)) {
    return c;
  }
  uint8_t flags = v.flags;
  Next(position, flags);
  bool hasTitle = false;
  if (int c = OptionalString(position, &flags, &title, &hasTitle)) return c;
  if (!Last(flags)) return kErrArgument;
  return PrgRunDialog(new PrgNaturalDialog(title.c_str(), text.c_str()));
}

int PrgInput(const char** position) { return InputCommand(position, false); }
int PrgInputStr(const char** position) { return InputCommand(position, true); }

int PrgInputFunc(const char** position) {
  const char* at = nullptr;
  int length = 0;
  uint8_t flags = 0;
  if (int c = PrgGetArgumentText(position, &at, &length, &flags)) return c;
  if (!Present(flags)) return kErrSyntax;
  PrgVarName name{};
  int head = 0, found = 0;
  if (int c = PrgParseCallHead(at, length, &name, &head, &found)) return c;
  if (!found) return kErrSyntax;
  // head is the offset of the opening parenthesis, so open is the first byte after it. For f(x,y)
  // head is 1, open points at x, the search covers the remaining 4 bytes, and the parameters
  // become "x,y".
  const char* open = at + head + 1;
  const char* close = static_cast<const char*>(std::memchr(open, ')', static_cast<size_t>(at + length - open)));
  if (!close) return kErrArgument;
  PrgInputTarget target;
  target.parameters.assign(open, static_cast<size_t>(close - open));
  // Nine zeroed bytes hold the 8 bytes of a name plus a terminator, which the name fields
  // themselves may lack.
  char folder[9] = {}, plain[9] = {};
  std::memcpy(folder, name.folder, 8);
  std::memcpy(plain, name.name, 8);
  // The folder is settled before the dialog is built, so the default prompt and the later
  // definition use the same one.
  if (int e = McsResolveStoreFolder(folder, plain)) return PrgMapMcsError(e);
  target.folder = folder;
  target.name = plain;
  Next(position, flags);
  std::string prompt, title;
  bool hasPrompt = false, hasTitle = false;
  if (int c = OptionalString(position, &flags, &prompt, &hasPrompt)) return c;
  Next(position, flags);
  if (int c = OptionalString(position, &flags, &title, &hasTitle)) return c;
  if (!Last(flags)) return kErrArgument;
  if (!hasPrompt) {
    char path[19] = {};
    PrgJoinPath(folder, plain, path);
    prompt = std::string(path) + "?";
  }
  return PrgRunDialog(new PrgInputDialog(title.c_str(), prompt.c_str(), kPrgInputFunction, target));
}

int PrgGetKey(const char** position) {
  std::string target;
  PrgVarName name{};
  uint8_t flags = 0;
  if (int c = TargetArgument(position, &target, &name, &flags, 4)) return c;
  if (!Last(flags)) return kErrArgument;
  int code = 0;
  const uint32_t start = SysGetTickCount();
  // The keys are scanned at least once, then again until one is found or 500 ms have passed.
  // Without a key, 0 is stored; after a break, nothing is. The elapsed time is an unsigned
  // difference, so it stays right when the tick counter wraps.
  for (;;) {
    if (Poll()) return kErrBreak;
    // The scan stops at the first hit, so of several pressed keys the one with the lowest index is
    // reported, and the others are not taken in this pass.
    for (int k = kKeyFirstTested; k < kKeyCount && !code; ++k)
      if (KeyTakePressed(k)) code = k;  // the code table: key index k has code k
    if (code || SysGetTickCount() - start >= kPollMs) break;
  }
  return StoreNumber(target, code);
}

int PrgGetPen(const char** position) {
  // Both targets are read and checked before the wait begins. name is reused for the second, since
  // only the copied texts are needed afterwards.
  std::string targetX, targetY;
  PrgVarName name{};
  uint8_t flags = 0;
  if (int c = TargetArgument(position, &targetX, &name, &flags, 4)) return c;
  if (Last(flags)) return kErrSyntax;
  PrgNextArgument(position);
  if (int c = TargetArgument(position, &targetY, &name, &flags, 4)) return c;
  if (!Last(flags)) return kErrArgument;
  int32_t x = 0, y = 0;
  const uint32_t start = SysGetTickCount();
  for (;;) {
    if (Poll()) return kErrBreak;
    if (PenDown()) {
      GetPenPosition(&x, &y);
      PenFeed(0, x, y);  // the tap is taken
      break;
    }
    if (SysGetTickCount() - start >= kPollMs) break;
  }
  // If no tap came within the time, x and y are still 0 and both are stored. When storing x fails,
  // y is not attempted.
  if (int c = StoreNumber(targetX, x)) return c;
  return StoreNumber(targetY, y);
}

int PrgWait(const char** position) {
  // The longest wait in seconds, chosen by the time base; a value that is not listed keeps 360.
  uint32_t limit = 360;
  switch (SysGetTimeBase()) {
    case 7200: limit = 3600; break;
    case 360: limit = 180; break;
    case 120: limit = 60; break;
    default: break;
  }
  // Used when no argument is given, and still subject to the limit: with time base 120 the wait is
  // min(360, 60) = 60 seconds.
  double seconds = 360;
  Value v;
  if (int c = Evaluate(position, &v, 1)) return c;
  if (Present(v.flags)) {
    if (!Last(v.flags)) return kErrArgument;
    if (v.kind != kPrgValueReal) return kErrDataType;
    if (BcdClassify(&v.z.re) != kDecimalFinite) return kErrDomain;
    seconds = BcdToDouble(&v.z.re);
    if (seconds < 0) return kErrDomain;
  } else if (!Last(v.flags)) {
    return kErrArgument;
  }
  // The limit is applied before the multiplication, so the largest result is 3600 * 1000 =
  // 3,600,000, which fits in 32 bits. A fraction counts: 0.25 gives 250 ms. With 0 the loop is
  // never entered, so no messages are handled.
  const uint32_t ms = static_cast<uint32_t>(std::min<double>(seconds, limit) * 1000);
  const uint32_t start = SysGetTickCount();
  while (SysGetTickCount() - start < ms) {
    if (Poll()) return kErrBreak;
    // A pen touch ends the wait without being taken, as there is no PenFeed call like the one in
    // GetPen. A key press ends it too, but is cleared.
    if (PenDown()) break;
    if (AnyKeyPressed()) {
      ClearKeys();
      break;
    }
  }
  return 0;
}
