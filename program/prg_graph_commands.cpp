// The graph, table, sequence and sheet commands: argument checks here, the
// settings in "system" written here, drawing and windows through the graph
// applications' table (PrgGetGraphServices).
#include "program/prg_graph_commands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "numtext/decimal_builtin.h"
#include "numtext/decimal_complex.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "program/prg_arguments.h"
#include "program/prg_command_table.h"
#include "program/prg_commands.h"
#include "program/prg_engine_services.h"
#include "numtext/mbtext.h"
#include "program/prg_graph_services.h"
#include "program/prg_run.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "ui/app_window.h"
#include "ui/ui_message.h"

namespace {

// Carries out the graph, table, sequence and sheet commands. The one-line entries at the end pass
// a command token to a shared handler, which reads arguments from the statement position and then
// changes lists and function variables in "system" or fills a PrgGraphRequest for the graph
// services. The readers report in flags whether an argument was present and whether it was the
// last, and a handler has to step over the separator itself before it reads another. Many
// successful changes end in PrgNotifyEditors, so that open editors learn of them.
constexpr int kErrSyntax = 2;
constexpr int kErrArgument = 8;
constexpr int kErrDomain = 16;
constexpr int kErrDataType = 32;
constexpr int kErrArgCount = 45;
constexpr int kErrNoItemChecked = 49;
constexpr int kErrNoSheetName = 78;
constexpr int kErrLongSheetName = 79;
constexpr int kErrWindow = kPrgWindowRefused;
constexpr char kSystem[] = "system";
constexpr uint8_t kFunctionType = 72;
constexpr uint8_t kSettingType = 5;
// Offset of the last header word of a function variable, the one PrgWriteFunction fills from its
// value argument. The code here uses bytes 0 and 1 as the graph type, byte 2 as the line style and
// byte 3 as the selection (1 selected).
constexpr uint32_t kAttrOffset = 12;
// Equals kSheetCount times kSheetSlots. A slot lies on sheet (slot - 1) / 20 counted from 0, so
// slot 41 is the first one of sheet 2; the three constants have to change together.
constexpr int kSlotCount = 100;
constexpr int kSheetSlots = 20;
constexpr int kSheetCount = 5;
constexpr int kSheetNameSize = 16;
constexpr int kSheetNameCharacters = 8;
constexpr int kSheetMessage = 774;
constexpr char kGraph2D[] = "Graph2D";
constexpr char kGraph3D[] = "Graph3D";
constexpr char kViewWindowList[] = "ViewWindow";
constexpr char kSequenceList[] = "Sequence";
constexpr int kFlagSeqType = 30;
constexpr int kFlagGraphType = 31;
constexpr int kFlagDrawType = 7;

// Graph types as menu command numbers, in the order of set-up flag 31.
constexpr uint16_t kTypeY = 3123, kTypeParametric = 3124, kTypeR = 3125, kTypeX = 3126;

// The index is the kind number used throughout. The order matters: kinds below 5 are 2D and the
// rest 3D, and PrgDefineGraphFunction treats 3 and 4, and 6 to 8, as belonging together.
const char* const kKindPrefix[kPrgGraphKindCount] = {"x", "y", "r", "xt", "yt", "z", "Xst", "Yst", "Zst"};

bool Present(uint8_t flags) { return (flags & kPrgArgPresent) != 0; }
bool Last(uint8_t flags) { return (flags & kPrgArgLast) != 0; }
// After the last argument the position is left alone, as no separator follows it.
void Next(const char** position, uint8_t flags) {
  if (!Last(flags)) PrgNextArgument(position);
}

// An entry may be null, so each use tests it first and then answers 135, falls back to the store
// or skips the step.
const PrgGraphServices& Services() { return PrgGetGraphServices(); }

bool IsGraphKind3D(int kind) { return kind >= 5; }

// --- Reading arguments ---

// A real argument; missing gives 2, other kinds 32.
int RealArgument(const char** position, DecimalNumber* value, uint8_t* flags) {
  // The evaluator needs room for a full result, though only the number is kept.
  std::vector<uint8_t> buffer(kPrgResultBufferSize);
  return PrgEvalRealArgument(position, value, buffer.data(), flags);
}

// A finite integer argument within [low, high]; 16 otherwise.
int IntegerArgument(const char** position, int low, int high, int* out, uint8_t* flags) {
  DecimalNumber value{};
  if (int c = RealArgument(position, &value, flags)) return c;
  // Infinite and undefined values are turned away before the conversion to double.
  if (BcdClassify(&value) != kDecimalFinite) return kErrDomain;
  const double d = BcdToDouble(&value);
  // Tested on the double, so that a value too large for int does not reach the cast below. 2.5
  // fails the floor test.
  if (std::floor(d) != d || d < low || d > high) return kErrDomain;
  *out = static_cast<int>(d);
  return 0;
}

// The raw text of the next argument, copied.
int RawArgument(const char** position, std::string* text, uint8_t* flags) {
  const char* at = nullptr;
  int length = 0;
  if (int c = PrgGetArgumentText(position, &at, &length, flags)) return c;
  // The pointer leads into the statement text, whose bytes can move when variables are created;
  // the copy stays valid.
  text->assign(at, static_cast<size_t>(length));
  return 0;
}

// Run-form text made readable.
std::string Readable(const std::string& tokens) {
  std::vector<char> out(kTokBufferSize);
  int length = 0;
  const std::string terminated = tokens + '\0';
  // Text that cannot be converted comes back as it was, so the caller has something to show or
  // compare in either case.
  if (PrgDetokenize(terminated.c_str(), out.data(), &length) != 0) return tokens;
  return std::string(out.data(), static_cast<size_t>(length));
}

// A value argument: its kind and, for a string, its characters.
struct Evaluated {
  ComplexDecimal z{};
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kPrgResultBufferSize);
  int kind = 0;
  uint8_t flags = 0;
};
int EvaluateArgument(const char** position, Evaluated* v, int mode) {
  return PrgEvalArgument(position, &v->z, v->buffer.data(), &v->kind, &v->flags, mode);
}
std::string StringOf(const Evaluated& v) {
  // The returned array belongs to this function, which frees it below; null gives an empty string.
  char* text = PrgValueToText(v.buffer.data(), v.kind, true);
  std::string out = text ? text : "";
  delete[] text;
  return out;
}

// Characters of a handheld text (a two-byte character counts once).
int CharacterCount(const std::string& text) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++n) {
    // Lead bytes EC to EE take the next byte with them: "a" followed by EC F0 is three bytes but
    // two characters. A lead byte at the very end counts alone.
    const uint8_t b = static_cast<uint8_t>(text[i]);
    i += b >= 0xEC && b <= 0xEE && i + 1 < text.size() ? 2 : 1;
  }
  return n;
}

// --- Settings in "system" ---

int SettingGet(const char* list, int index) {
  // The graph application's service goes first; the list in the store is read only when there is
  // none. SettingSet follows the same rule, so reads and writes meet in one place.
  if (Services().settingGet) return Services().settingGet(list, index);
  uint8_t element[4] = {};
  uint8_t type = 0;
  if (McsReadListElement(kSystem, list, sizeof element, static_cast<uint32_t>(index), &type, element) != kMcsOk)
    return 0;
  // The byte is read as signed: a stored FF gives -1, which CurrentSheet turns into sheet 0.
  return static_cast<int8_t>(element[0]);
}
int SettingSet(const char* list, int index, int value) {
  if (Services().settingSet) return PrgMapMcsError(Services().settingSet(list, index, value));
  // Only the first byte carries the value; values above 127 would read back negative, 200 as -56.
  const uint8_t element[4] = {static_cast<uint8_t>(value), 0, 0, 0};
  return PrgMapMcsError(McsSetListElement(kSystem, list, sizeof element, static_cast<uint32_t>(index), kSettingType, element));
}

// The current sheet (0 to 4) of the 2D or 3D editor.
int CurrentSheet(bool is3D) {
  const int sheet = SettingGet(is3D ? kGraph3D : kGraph2D, 0);
  // An out-of-range entry falls back to sheet 0, which keeps the slot numbers computed from it
  // within 1 to 100.
  return sheet >= 0 && sheet < kSheetCount ? sheet : 0;
}
int SetCurrentSheet(bool is3D, int sheet) { return SettingSet(is3D ? kGraph3D : kGraph2D, 0, sheet); }

// Sheets count from 0 inside and from 1 for the user, so sheet 0 gets the message text followed by
// "1".
std::string DefaultSheetName(int sheet) { return std::string(MsgGetText(kSheetMessage)) + std::to_string(sheet + 1); }

int WriteSheetName(bool is3D, int sheet, const std::string& name) {
  char element[kSheetNameSize] = {};
  // At most 15 bytes are copied, so the zero-filled element still ends in a zero byte.
  std::memcpy(element, name.data(), std::min<size_t>(name.size(), kSheetNameSize - 1));
  return PrgMapMcsError(McsSetListElement(kSystem, is3D ? "Sheet3D" : "Sheet", kSheetNameSize,
                                          static_cast<uint32_t>(sheet), kSettingType, element));
}
std::string SheetName(bool is3D, int sheet) {
  // One byte more than the element, so a stored name that fills all 16 bytes is still terminated.
  char element[kSheetNameSize + 1] = {};
  uint8_t type = 0;
  if (McsReadListElement(kSystem, is3D ? "Sheet3D" : "Sheet", kSheetNameSize, static_cast<uint32_t>(sheet), &type,
                         element) != kMcsOk)
    return DefaultSheetName(sheet);
  return element;
}

// --- Graph function slots ---

// The attribute word of a slot's kind: 0, 0x30 when it does not exist, or the store's code.
int ReadAttribute(int kind, int slot, uint8_t attr[4]) {
  char name[12];
  PrgGraphFunctionName(kind, slot, name);
  uint8_t type = 0;
  uint32_t size = 0;
  if (int e = McsFindVariable(kSystem, name, &type, nullptr, nullptr, &size)) return e;
  // A variable of another type, or one too short to hold the attribute word, counts as missing.
  // Callers then pass over it instead of changing bytes that mean something else.
  if (type != kFunctionType || size < kAttrOffset + 4) return kMcsErrVarNotFound;
  return McsReadBytes(kSystem, name, kAttrOffset, 4, attr);
}
int WriteAttribute(int kind, int slot, const uint8_t attr[4]) {
  char name[12];
  PrgGraphFunctionName(kind, slot, name);
  return McsWriteBytes(kSystem, name, kAttrOffset, 4, attr);
}

// Applies change to the attribute word of every existing kind of slot among
// the 2D or the 3D kinds: 0 when at least one exists (*found), else 0 with
// *found false; store errors other than "not found" are returned mapped.
template <typename Change>
int ChangeSlot(int slot, bool is3D, bool* found, Change change) {
  *found = false;
  // Several kinds can share a slot, such as xt3 and yt3, so the loop goes on after the first hit
  // and gives them all the same change.
  for (int kind = 0; kind < kPrgGraphKindCount; ++kind) {
    if (IsGraphKind3D(kind) != is3D) continue;
    uint8_t attr[4] = {};
    const int e = ReadAttribute(kind, slot, attr);
    if (e == kMcsErrVarNotFound) continue;
    if (e) return PrgMapMcsError(e);
    *found = true;
    change(attr);
    // Only the four attribute bytes are rewritten; the function's text stays. After a failure
    // here, kinds handled earlier in the loop keep their change.
    if (int w = WriteAttribute(kind, slot, attr)) return PrgMapMcsError(w);
  }
  return 0;
}

void DeleteSlot(int slot, bool is3D) {
  for (int kind = 0; kind < kPrgGraphKindCount; ++kind) {
    if (IsGraphKind3D(kind) != is3D) continue;
    char name[12];
    PrgGraphFunctionName(kind, slot, name);
    // The result is ignored, because a slot normally lacks some of these names and a missing one
    // needs no deletion.
    McsDeleteVariable(kSystem, name);
  }
}

// --- Windows ---

// Opens the window that the number or menu command wants (posting the
// command): 0, or 135 when it is refused.
int OpenWindow(int number) {
  if (!Services().appOpenWindow) return kErrWindow;
  return Services().appOpenWindow(number, 0, 1) ? 0 : kErrWindow;
}

int Draw(const PrgGraphRequest& request) {
  if (!Services().graphDraw) return kErrWindow;
  return Services().graphDraw(request);
}

// The system variables of the view windows (two-byte tokens).
const char* const kView2D[9] = {"\xE4\x1A", "\xE4\x1B", "\xE4\x1C", "\xE4\x1E", "\xE4\x1F",
                                "\xE4\x20", "\xE4\x21", "\xE4\x22", "\xE4\x23"};
// As in the 2D list, a name's place in the array is the place of its argument in the statement, so
// reordering would store values in the wrong variables.
const char* const kView3D[14] = {"\xE4\x10", "\xE4\x11", "\xE4\x12", "\xE4\x13", "\xE4\x14", "\xE4\x15", "\xE4\x16",
                                 "\xE4\x17", "\xE4\x18", "\xE4\x19", "\xE4\xD7", "\xE4\xD8", "\xE4\xD9", "\xE4\xDA"};
constexpr char kXFact[] = "\xE4\x24";
constexpr char kYFact[] = "\xE4\x25";
constexpr char kFResult[] = "\xE4\x2F";
constexpr char kSqResult[] = "\xE4\x47";
constexpr char kConicsEq[] = "\xE4\x5C";

// Reads up to count real arguments into the named system numbers in order;
// an empty position keeps the old value. Each value passes the view-window
// check first.
int ViewValues(const char** position, const char* const* names, int count, uint8_t flags, bool checked) {
  // Values are collected first and stored after the whole list has been read, so a bad third
  // argument leaves the first two variables unchanged.
  std::vector<std::pair<int, DecimalNumber>> values;
  // The caller's flags decide whether anything is read: when a leading keyword was already the
  // last argument, the loop does not start.
  for (int i = 0; !Last(flags); ++i) {
    // A tenth argument for the nine 2D names ends here with 45.
    if (i >= count) return kErrArgCount;
    std::string raw;
    const char* at = *position;
    if (int c = RawArgument(position, &raw, &flags)) return c;
    if (Present(flags)) {
      // The argument is read twice from the same start: first as raw text to see whether it is
      // empty, then evaluated. An empty one would otherwise be an error in RealArgument.
      const char* again = at;
      DecimalNumber value{};
      uint8_t f = 0;
      if (int c = RealArgument(&again, &value, &f)) return c;
      if (checked && Services().viewWindowCheck)
        if (int c = Services().viewWindowCheck(value)) return c;
      // The index is kept with the value because empty positions leave gaps: "1,,3" gives entries
      // 0 and 2.
      values.emplace_back(i, value);
    }
    Next(position, flags);
  }
  for (const auto& [i, value] : values)
    if (int e = McsStoreSystemNumber(names[i], &value)) return PrgMapMcsError(e);
  return 0;
}

// The sequence equations: a, b and c in the forms n+1, n+2 and explicit.
struct SeqEquation {
  int k;     // 1 a, 2 b, 3 c
  int form;  // 1 n+1, 2 n+2, 3 explicit
};
bool FindSequence(const std::string& raw, SeqEquation* out) {
  // The equation must be the whole argument: one two-byte token, with no blanks or brackets around
  // it.
  if (raw.size() != 2 || static_cast<uint8_t>(raw[0]) != 0xE4) return false;
  const int second = static_cast<uint8_t>(raw[1]);
  for (int k = 1; k <= 3; ++k) {
    // The recursive forms lie five codes apart per equation, the explicit ones one apart. Second
    // byte 3D fails for k = 1, then matches 38 + 5 for k = 2, giving {2, 2}, the n+2 form of b.
    if (second == 0x37 + 5 * (k - 1)) *out = {k, 1};
    else if (second == 0x38 + 5 * (k - 1)) *out = {k, 2};
    else if (second == 0x55 + (k - 1)) *out = {k, 3};
    else continue;
    return true;
  }
  return false;
}

// GraphType's texts and the value of set-up flag 31 each gives.
int GraphTypeIndex(const std::string& text) {
  const std::string y = "y", x = "x", r = "r", t = "t";
  const std::string gy = "\xED\xB9", gx = "\xED\xB8", gr = "\xED\xB2", gt = "\xED\xB4";
  const std::string ge = "\xEE\x13", le = "\xEE\x12";
  struct Form {
    std::string text;
    int index;
  };
  // PrgDefine adds the index to 3123 to get the graph type of a new function: "y>" gives 4 and so
  // 3127, "x>" gives 5 and so 3128. Plain and two-byte letters share an index, and the last row
  // accepts the two mixed spellings of the parametric form.
  const Form forms[] = {
      {y + "=", 0},     {x + t + "=", 1},  {r + "=", 2},     {x + "=", 3},     {y + ">", 4},     {x + ">", 5},
      {y + "<", 6},     {x + "<", 7},      {y + ge, 8},      {x + ge, 9},      {y + le, 10},     {x + le, 11},
      {gy + "=", 0},    {gx + gt + "=", 1}, {gr + "=", 2},   {gx + "=", 3},    {gy + ">", 4},    {gx + ">", 5},
      {gy + "<", 6},    {gx + "<", 7},     {gy + ge, 8},     {gx + ge, 9},     {gy + le, 10},    {gx + le, 11},
      {x + gt + "=", 1}, {gx + t + "=", 1},
  };
  for (const Form& f : forms)
    if (text == f.text) return f.index;
  return -1;
}

// SeqType's texts: 0 to 3 the recursion types, 4 explicit, -1 none.
int SeqTypeIndex(const std::string& text) {
  const std::string n1 = "\xEC\xFE\xEC\xFA\xEC\xF1", n2 = "\xEC\xFE\xEC\xFA\xEC\xF2";
  const std::string a0 = "a\xEC\xF0", a1 = "a\xEC\xF1";
  if (text == "a" + n1 + a0) return 0;
  if (text == "a" + n1 + a1) return 1;
  if (text == "a" + n2 + a0) return 2;
  if (text == "a" + n2 + a1) return 3;
  // Index 4 is no value for set-up flag 30; PrgSeqType handles it apart through the Sequence list.
  if (text == "n" || text == "\xEC\xFE") return 4;
  return -1;
}

// A sheet argument: a number 1 to 5 (16 outside) or a name of at most 8
// characters (79) that one of the five sheets has (78 otherwise).
int SheetArgument(const char** position, bool is3D, int* sheet, uint8_t* flags) {
  Evaluated v;
  if (int c = EvaluateArgument(position, &v, 1)) return c;
  *flags = v.flags;
  if (!Present(v.flags)) return kErrSyntax;
  if (v.kind == kPrgValueString) {
    const std::string name = StringOf(v);
    // Checked before the search, so a name that is too long gives 79 and not 78.
    if (CharacterCount(name) > kSheetNameCharacters) return kErrLongSheetName;
    // When two sheets have the same name, the lower one is taken. A string such as "2" is looked
    // up as a name and not read as a number.
    for (int s = 0; s < kSheetCount; ++s)
      if (SheetName(is3D, s) == name) {
        *sheet = s;
        return 0;
      }
    return kErrNoSheetName;
  }
  if (v.kind != kPrgValueReal) return kErrDataType;
  if (BcdClassify(&v.z.re) != kDecimalFinite) return kErrDomain;
  const double d = BcdToDouble(&v.z.re);
  // The user's 1 to 5 become 0 to 4, so 5 gives sheet 4.
  if (std::floor(d) != d || d < 1 || d > kSheetCount) return kErrDomain;
  *sheet = static_cast<int>(d) - 1;
  return 0;
}

int ClearSheet(bool is3D, int sheet) {
  if (int c = WriteSheetName(is3D, sheet, DefaultSheetName(sheet))) return c;
  // Sheet 2 covers slots 2*20+1 = 41 to 60. The kinds of the other dimension in these slots stay.
  for (int slot = sheet * kSheetSlots + 1; slot <= (sheet + 1) * kSheetSlots; ++slot) DeleteSlot(slot, is3D);
  // The cleared sheet becomes the current one, which fixes the order in which PrgSheetClear has to
  // go through the sheets.
  return SetCurrentSheet(is3D, sheet);
}

bool IsPxl(uint16_t token) { return token >= 0xE84A && token <= 0xE84C; }

// The count is exact for PrgGraphRealCommand: fewer arguments give 2 and more give 45. A token not
// listed here counts as taking two.
int RealCount(uint16_t token) {
  switch (token) {
    case 0xE829: return 3;                  // Circle
    case 0xE831: case 0xE83F: return 4;     // Distance, Line
    case 0xE83D: case 0xE85C: return 1;     // Horizontal, Vertical
    default: return 2;                      // Plot, Plot and Pxl families
  }
}

}  // namespace

void PrgGraphFunctionName(int kind, int slot, char* out) {
  out[0] = 0;
  // A kind out of range leaves the empty name set above. The slot is not checked here, so callers
  // keep it within 1 to 100.
  if (kind < 0 || kind >= kPrgGraphKindCount) return;
  // At most eight bytes, as a stored name.
  const std::string name = kKindPrefix[kind] + std::to_string(slot);
  // The terminator below goes into the ninth byte, so out needs at least nine. The longest regular
  // name, such as "Xst100", takes six.
  MbStrCopyField(out, 8, name.c_str());
  out[8] = 0;
}

// --- Shared handlers ---

int PrgGraphRealCommand(const char** position, uint16_t token) {
  PrgGraphRequest request;
  request.token = token;
  request.count = RealCount(token);
  uint8_t flags = 0;
  for (int i = 0; i < request.count; ++i) {
    if (i > 0) {
      if (Last(flags)) return kErrSyntax;
      PrgNextArgument(position);
    }
    // Pixel positions must be whole numbers in the 16-bit range, while plot coordinates may be any
    // real. Both end up as decimals, so the request has one value type.
    if (IsPxl(token)) {
      int n = 0;
      if (int c = IntegerArgument(position, -32768, 32767, &n, &flags)) return c;
      BcdFromDouble(n, &request.values[i]);
    } else if (int c = RealArgument(position, &request.values[i], &flags)) {
      return c;
    }
  }
  // The loop stops after the expected count, so surplus arguments show up here.
  if (!Last(flags)) return kErrArgCount;
  return Draw(request);
}

int PrgGraphMemoryCommand(const char** position, uint16_t token) {
  PrgVarName name{};
  uint8_t flags = 0;
  if (int c = PrgGetArgumentName(position, &name, &flags, 4)) return c;
  if (!Present(flags)) return kErrSyntax;
  if (!Last(flags)) return kErrArgCount;
  char folder[9] = {}, plain[9] = {};
  // Eight bytes go into zero-filled buffers of nine, so both parts end in a zero byte.
  std::memcpy(folder, name.folder, 8);
  std::memcpy(plain, name.name, 8);
  // Tokens E856 to E858 store and the others recall. The two directions resolve an empty folder by
  // different rules, so the test has to come before the resolving.
  const bool store = token >= 0xE856 && token <= 0xE858;
  if (store) {
    // An existing picture or graph memory is replaced by the graph application only once the
    // new one is complete, so that a store that fails keeps it.
    if (int e = McsResolveStoreFolder(folder, plain)) return PrgMapMcsError(e);
  } else if (int e = McsResolveFetchFolder(folder, plain)) {
    return PrgMapMcsError(e);
  }
  if (!Services().graphMemory) return kErrWindow;
  if (int c = Services().graphMemory(token, folder, plain)) return c;
  // RclGMem and RclVWin notify the open editors. RclPict and the three store commands do not.
  if (token == 0xE84D || token == 0xE84F) PrgNotifyEditors();
  return 0;
}

int PrgGraphDrawCommand(const char** position, uint16_t token) {
  // Any text up to the statement end is skipped.
  PrgSkipStatement(position);
  switch (token) {
    case 0xE82A: {  // ClrGraph
      // Entries 1 and 2 are the scale choices that ViewWindow sets through LogP, so a cleared
      // graph also loses these.
      for (int i = 0; i < 3; ++i)
        if (int c = SettingSet(kViewWindowList, i, 0)) return c;
      PrgGraphRequest request;
      request.token = token;
      return Draw(request);
    }
    case 0xE82B: return OpenWindow(3013);  // Cls
    case 0xE82E:                           // DispFTable
      // The old result goes before the table window is asked for, and so it is gone even when the
      // window is refused. A missing variable is no error.
      McsDeleteVariable(kSystem, kFResult);
      return Services().tableWindow ? Services().tableWindow(3102) : kErrWindow;
    case 0xE82F: case 0xE865: case 0xE8CC: case 0xE8D7: case 0xE8E3: {
      McsDeleteVariable(kSystem, kSqResult);
      const int command = token == 0xE82F ? 3104 : token == 0xE865 ? 3105 : token == 0xE8CC ? 3106
                          : token == 0xE8D7 ? 3107 : 3108;
      return Services().tableWindow ? Services().tableWindow(command) : kErrWindow;
    }
    case 0xE830:  // DispSmryTbl
      McsDeleteVariable(kSystem, "summary");
      return OpenWindow(3103);
    case 0xE832: return OpenWindow(3039);  // ZAuto
    case 0xE833: case 0xE834: {            // DrawFTGCon, DrawFTGPlot
      if (!Services().tableWindow) return kErrWindow;
      // The function table command runs first, and a failure there ends the command before the
      // plot window opens.
      if (int c = Services().tableWindow(3102)) return c;
      return OpenWindow(token == 0xE833 ? 3109 : 3110);
    }
    case 0xE836: return OpenWindow(3135);  // DrawSeqCon
    case 0xE837: return OpenWindow(3183);  // DrawSeqPlt
    case 0xE838: case 0xE839: {            // DrawSeqEtrCon, DrawSeqEtrPlt: connected for the command's time
      const uint8_t saved = StupGetFlag(kFlagDrawType);
      StupSetFlag(kFlagDrawType, 1);
      const int code = OpenWindow(token == 0xE838 ? 3184 : 3185);
      // Restored whether or not the window opened, so the user's draw type outlasts the command.
      StupSetFlag(kFlagDrawType, saved);
      return code;
    }
    case 0xE862: {  // Draw3D: the first selected function of the current 3D sheet
      const int sheet = CurrentSheet(true);
      // Slots are searched in ascending order and, within a slot, z comes before Xst, Yst and Zst.
      // The first selected one is drawn and ends the search.
      for (int slot = sheet * kSheetSlots + 1; slot <= (sheet + 1) * kSheetSlots; ++slot) {
        for (int kind = 5; kind < kPrgGraphKindCount; ++kind) {
          uint8_t attr[4] = {};
          const int e = ReadAttribute(kind, slot, attr);
          if (e == kMcsErrVarNotFound) continue;
          if (e) return PrgMapMcsError(e);
          // Byte 3 of the attribute word is the selection that SelOn3D sets.
          if (attr[3] != 1) continue;
          char name[12];
          PrgGraphFunctionName(kind, slot, name);
          uint8_t* data = nullptr;
          uint32_t size = 0;
          std::string body;
          if (McsFindVariable(kSystem, name, nullptr, nullptr, &data, &size) == kMcsOk && size > 16) {
            uint32_t textSize = 0;
            std::memcpy(&textSize, data + 4, 4);
            const char* text = reinterpret_cast<const char*>(data + 16);
            // The text length in the header is capped by the variable's real size, so the searches
            // below stay inside its data.
            const size_t room = std::min<size_t>(textSize, size - 16);
            // Follows the layout PrgWriteFunction creates: parameter names, a zero byte, the body,
            // a zero byte. In "x", 0, "x+1", 0 the body begins after the first zero. If either
            // zero is missing, body stays empty.
            const char* zero = static_cast<const char*>(std::memchr(text, 0, room));
            if (zero) {
              const char* start = zero + 1;
              const char* end = static_cast<const char*>(std::memchr(start, 0, room - static_cast<size_t>(start - text)));
              if (end) body = Readable(std::string(start, end));
            }
          }
          // The body is a copy by now, so nothing below uses the data pointer once the window
          // opens.
          if (int c = OpenWindow(207)) return c;
          if (!Services().graph3DDraw) return kErrWindow;
          return Services().graph3DDraw((std::string(name) + "=" + body).c_str());
        }
      }
      // No function on the current sheet is selected.
      return kErrNoItemChecked;
    }
    case 0xE918: {  // DrawConics
      uint8_t* data = nullptr;
      uint32_t size = 0;
      if (McsFindVariable(kSystem, kConicsEq, nullptr, nullptr, &data, &size) != kMcsOk || !data)
        return kErrNoItemChecked;
      const char* text = reinterpret_cast<const char*>(data);
      // PrgDetokenize gets no length and depends on the terminator, so data without a zero byte is
      // refused first.
      if (!std::memchr(text, 0, size)) return kErrSyntax;
      std::vector<char> out(kTokBufferSize);
      int length = 0;
      if (PrgDetokenize(text, out.data(), &length) != 0) return kErrSyntax;
      const std::string readable(out.data(), static_cast<size_t>(length));
      if (!Services().conicsDraw) return kErrWindow;
      return Services().conicsDraw(readable.c_str());
    }
    default: return kErrWindow;
  }
}

int PrgGraphFunctionCommand(const char** position, uint16_t token) {
  const bool selection = token == 0xE83B || token == 0xE83C;
  uint8_t flags = 0;
  int slot = 0;
  {
    const char* probe = *position;
    while (*probe == ' ') ++probe;
    const uint8_t b = static_cast<uint8_t>(*probe);
    // A statement ends at these bytes. The look ahead uses its own pointer, so when an argument
    // follows, the readers still start at the original position. An empty statement is accepted
    // for the selection commands only; for the others IntegerArgument reports the missing
    // argument.
    const bool none = b == 0x00 || b == 0x01 || b == 0xFF || b == ':';
    if (none && selection) {
      // Every slot of the current sheet.
      *position = probe;
      const int sheet = CurrentSheet(false);
      for (int s = sheet * kSheetSlots + 1; s <= (sheet + 1) * kSheetSlots; ++s) {
        bool found = false;
        // Slots without a function are passed over, as found is not looked at.
        if (int c = ChangeSlot(s, false, &found, [token](uint8_t* a) { a[3] = token == 0xE83C ? 1 : 0; })) return c;
      }
      PrgNotifyEditors();
      return 0;
    }
  }
  if (int c = IntegerArgument(position, 1, kSlotCount, &slot, &flags)) return c;
  DecimalNumber x{};
  // NormalLine and TangentLine take an x value after the slot number.
  const bool needsX = token == 0xE840 || token == 0xE85A;
  if (needsX) {
    if (Last(flags)) return kErrSyntax;
    PrgNextArgument(position);
    if (int c = RealArgument(position, &x, &flags)) return c;
  }
  if (!Last(flags)) return kErrArgCount;
  bool found = false;
  switch (token) {
    case 0xE83B: case 0xE83C:
      // An empty slot is no error here, while SmryTSelOn and SelOn3D answer 16 for it.
      if (int c = ChangeSlot(slot, false, &found, [token](uint8_t* a) { a[3] = token == 0xE83C ? 1 : 0; })) return c;
      break;
    case 0xE844: case 0xE845: case 0xE846: case 0xE847: case 0xE848: case 0xE849: {
      // PTCross 4, PTDot 5, PTNormal 0, PTSquare 3, PTBrokenThck 2, PTThick 1.
      static const uint8_t kStyle[] = {4, 5, 0, 3, 2, 1};
      // The table follows the token order: PTNormal is E846, index 2, and so gets style 0.
      const uint8_t style = kStyle[token - 0xE844];
      if (int c = ChangeSlot(slot, false, &found, [style](uint8_t* a) { a[2] = style; })) return c;
      break;
    }
    case 0xE85F: case 0xE863: {  // SmryTSelOn, SelOn3D
      const bool is3D = token == 0xE863;
      // Slot 41 gives (41-1)/20 = 2, and the loop below then runs over slots 41 to 60.
      const int sheet = (slot - 1) / kSheetSlots;
      // The chosen slot is switched on before the others are cleared. A slot without a function
      // therefore ends the command with the old selection still in place.
      if (int c = ChangeSlot(slot, is3D, &found, [](uint8_t* a) { a[3] = 1; })) return c;
      if (!found) return kErrDomain;
      for (int s = sheet * kSheetSlots + 1; s <= (sheet + 1) * kSheetSlots; ++s) {
        if (s == slot) continue;
        bool other = false;
        if (int c = ChangeSlot(s, is3D, &other, [](uint8_t* a) { a[3] = 0; })) return c;
      }
      // Draw3D looks only at the current sheet, so the sheet has to follow the selection.
      if (int c = SetCurrentSheet(is3D, sheet)) return c;
      break;
    }
    default: {  // Inverse, NormalLine, TangentLine
      // Only the 2D kinds count, and the first that exists is enough: the request carries the slot
      // and not the kind.
      for (int kind = 0; kind < 5 && !found; ++kind) {
        uint8_t attr[4] = {};
        const int e = ReadAttribute(kind, slot, attr);
        if (e == 0) found = true;
        else if (e != kMcsErrVarNotFound) return PrgMapMcsError(e);
      }
      if (!found) return kErrDomain;
      PrgGraphRequest request;
      request.token = token;
      request.slot = slot;
      if (needsX) {
        request.count = 1;
        request.values[0] = x;
      }
      // Returns without telling the editors, since nothing stored was changed here.
      return Draw(request);
    }
  }
  PrgNotifyEditors();
  return 0;
}

namespace {

// SeqSelOn (token 0xE851) or SeqSelOff of one equation.
int SelectSequence(const SeqEquation& eq, uint16_t token) {
  uint8_t element[4] = {};
  uint8_t type = 0;
  // The result is ignored: the zeros in element serve when nothing can be read. Otherwise the read
  // keeps the selection of the equation's other forms.
  McsReadListElement(kSystem, kSequenceList, sizeof element, static_cast<uint32_t>(eq.k), &type, element);
  // The form number is also the byte's index: the n+2 form of b changes byte 2 of list element 2.
  element[eq.form] = token == 0xE851 ? 1 : 0;
  if (int e = McsSetListElement(kSystem, kSequenceList, sizeof element, static_cast<uint32_t>(eq.k), kSettingType,
                                element))
    return PrgMapMcsError(e);
  // Entry 0 tells the explicit type (1) from the recursive ones (0), as in PrgSeqType. It follows
  // the named equation even when that is being switched off.
  if (int c = SettingSet(kSequenceList, 0, eq.form == 3 ? 1 : 0)) return c;
  PrgNotifyEditors();
  return 0;
}

}  // namespace

int PrgSequenceCommand(const char** position, uint16_t token) {
  std::string raw;
  uint8_t flags = 0;
  // Taken as raw text and not evaluated, because the argument names an equation and its value is
  // not wanted.
  if (int c = RawArgument(position, &raw, &flags)) return c;
  if (!Present(flags)) return kErrSyntax;
  if (!Last(flags)) return kErrArgCount;
  SeqEquation eq{};
  if (!FindSequence(raw, &eq)) return kErrSyntax;
  return SelectSequence(eq, token);
}

bool PrgIsSequenceEquation(const char* name) {
  SeqEquation eq{};
  // Reads two bytes at most, so a longer name that begins with an equation's token also counts; a
  // shorter one fails the size test.
  return name && FindSequence(std::string(name, strnlen(name, 2)), &eq);
}

int PrgSelectSequenceEquation(const char* name) {
  SeqEquation eq{};
  if (!name || !FindSequence(std::string(name, strnlen(name, 2)), &eq)) return kErrSyntax;
  // Passes the token of SeqSelOn, so the equation is switched on exactly as by the command.
  return SelectSequence(eq, 0xE851);
}

int PrgSheetActivate(const char** position, uint16_t token) {
  const bool is3D = token == 0xE867;
  int sheet = 0;
  uint8_t flags = 0;
  if (int c = SheetArgument(position, is3D, &sheet, &flags)) return c;
  // Checked before the switch, so a surplus argument leaves the current sheet as it was.
  if (!Last(flags)) return kErrArgCount;
  if (int c = SetCurrentSheet(is3D, sheet)) return c;
  PrgNotifyEditors();
  return 0;
}

int PrgSheetRename(const char** position, uint16_t token) {
  const bool is3D = token == 0xE866;
  Evaluated v;
  if (int c = EvaluateArgument(position, &v, 2)) return c;
  if (!Present(v.flags)) return kErrSyntax;
  if (v.kind != kPrgValueString) return kErrDataType;
  const std::string name = StringOf(v);
  if (CharacterCount(name) > kSheetNameCharacters) return kErrLongSheetName;
  // Without a number the first sheet is renamed, whichever sheet is current.
  int sheet = 0;
  uint8_t flags = v.flags;
  if (!Last(flags)) {
    PrgNextArgument(position);
    int number = 1;
    if (int c = IntegerArgument(position, 1, kSheetCount, &number, &flags)) return c;
    if (!Last(flags)) return kErrArgCount;
    sheet = number - 1;
  }
  // An empty string brings back the default name.
  if (int c = WriteSheetName(is3D, sheet, name.empty() ? DefaultSheetName(sheet) : name)) return c;
  PrgNotifyEditors();
  return 0;
}

int PrgSheetClear(const char** position, uint16_t token) {
  const bool is3D = token == 0xE864;
  const char* probe = *position;
  while (*probe == ' ') ++probe;
  const uint8_t b = static_cast<uint8_t>(*probe);
  if (b == 0x00 || b == 0x01 || b == 0xFF || b == ':') {
    *position = probe;
    // Runs from 4 down to 0 because ClearSheet makes its sheet current; this way the first sheet
    // is current at the end.
    for (int s = kSheetCount - 1; s >= 0; --s)
      if (int c = ClearSheet(is3D, s)) return c;
  } else {
    int sheet = 0;
    uint8_t flags = 0;
    if (int c = SheetArgument(position, is3D, &sheet, &flags)) return c;
    if (!Last(flags)) return kErrArgCount;
    if (int c = ClearSheet(is3D, sheet)) return c;
  }
  PrgNotifyEditors();
  return 0;
}

// --- Single handlers ---

int PrgDrawGraph(const char** position) {
  std::string raw;
  uint8_t flags = 0;
  if (int c = RawArgument(position, &raw, &flags)) return c;
  // A second argument gives 8 here, where the other commands in the file answer 45.
  if (!Last(flags)) return kErrArgument;
  if (!Services().graphWindowShowAndDraw) return kErrWindow;
  // Null tells the service that the statement gave no expression; an empty text would not say the
  // same.
  if (!Present(flags)) return Services().graphWindowShowAndDraw(nullptr);
  const std::string text = Readable(raw);
  return Services().graphWindowShowAndDraw(text.c_str());
}

int PrgDrawShade(const char** position) {
  std::vector<std::string> args;
  uint8_t flags = 0;
  do {
    std::string raw;
    if (int c = RawArgument(position, &raw, &flags)) return c;
    args.push_back(raw);
    // Up to six arguments are read although five are allowed, so that the count test below can
    // refuse the sixth.
    Next(position, flags);
  } while (!Last(flags) && args.size() <= 5);
  if (args.size() < 2 || args.size() > 5 || args[0].empty() || args[1].empty()) return kErrArgCount;
  PrgGraphRequest request;
  request.token = 0xE921;
  // Both expressions go to the graph service as one list text: "x" and "x+2" become "{x,x+2}". The
  // request holds just a pointer, so text has to live until Draw returns.
  const std::string text = "{" + Readable(args[0]) + "," + Readable(args[1]) + "}";
  request.text = text.c_str();
  // Arguments 2 and 3 fill values 0 and 1, and either may be empty.
  for (size_t i = 2; i < args.size() && i < 4; ++i) {
    if (args[i].empty()) continue;
    const std::string terminated = args[i] + '\0';
    const char* at = terminated.c_str();
    // The argument's text evaluated on its own.
    ComplexDecimal z{};
    std::vector<uint8_t> buffer(kPrgResultBufferSize);
    int kind = 0;
    if (int c = PrgEvalTextToValue(at, static_cast<int>(args[i].size()), &z, buffer.data(), &kind, 1)) return c;
    // An expression may still stand for a number; it is converted and accepted when the result is
    // real.
    if (kind == kPrgValueExpression && PrgConvertValue(&z, buffer.data(), kind) == 0)
      kind = BcdComplexIsReal(&z) == 1 ? kPrgValueReal : kPrgValueComplex;
    if (kind != kPrgValueReal) return kErrArgument;
    request.values[i - 2] = z.re;
    request.count = static_cast<int>(i) - 1;
  }
  // True only with both values given. The count alone cannot tell: with the third argument empty
  // and the fourth present it is 2 as well.
  request.hasStart = args.size() >= 4 && !args[2].empty() && !args[3].empty();
  if (args.size() == 5) {
    const std::string& style = args[4];
    // The raw text must be a single digit from 1 to 5, so a calculation such as "1+1" is refused.
    if (style.size() != 1 || style[0] < '1' || style[0] > '5') return kErrArgument;
    request.style = style[0] - '0';
  }
  return Draw(request);
}

int PrgText(const char** position) {
  int row = 0, column = 0;
  uint8_t flags = 0;
  if (int c = IntegerArgument(position, -32768, 32767, &row, &flags)) return c;
  if (Last(flags)) return kErrSyntax;
  PrgNextArgument(position);
  if (int c = IntegerArgument(position, -32768, 32767, &column, &flags)) return c;
  if (Last(flags)) return kErrSyntax;
  PrgNextArgument(position);
  Evaluated v;
  if (int c = EvaluateArgument(position, &v, 2)) return c;
  if (!Present(v.flags)) return kErrSyntax;
  if (!Last(v.flags)) return kErrArgCount;
  std::string text;
  // Numbers go through the number formatter, strings and expressions through StringOf; complex
  // values and the remaining kinds give 32.
  if (v.kind == kPrgValueReal) {
    char out[64] = {};
    BcdToTextNormal(&v.z.re, out, 2);
    text = out;
  } else if (v.kind == kPrgValueString || v.kind == kPrgValueExpression) {
    text = StringOf(v);
  } else {
    return kErrDataType;
  }
  PrgGraphRequest request;
  request.token = 0xE85B;
  request.count = 2;
  // The row goes first, as in the statement, while PrgPixelTest takes the column first.
  BcdFromDouble(row, &request.values[0]);
  BcdFromDouble(column, &request.values[1]);
  request.text = text.c_str();
  return Draw(request);
}

int PrgViewWindow(const char** position) {
  const char* probe = *position;
  while (*probe == ' ') ++probe;
  const uint8_t b = static_cast<uint8_t>(*probe);
  if (b == 0x00 || b == 0x01 || b == 0xFF || b == ':') {
    *position = probe;
    if (!Services().viewWindowInitialize) return kErrWindow;
    Services().viewWindowInitialize();
    PrgNotifyEditors();
    return 0;
  }
  uint8_t flags = 0;
  // A first argument CallUndef or LogP chooses the scales.
  {
    const char* at = *position;
    std::string raw;
    // Reads ahead with a separate pointer. Unless the text is one of the four keywords, position
    // has not moved and ViewValues reads the same argument again as a number.
    if (int c = RawArgument(&at, &raw, &flags)) return c;
    const std::string text = Readable(raw);
    int xlog = -1, ylog = -1;
    if (text == "CallUndef") xlog = 0, ylog = 0;
    else if (text == "LogP x") xlog = 1, ylog = 0;
    else if (text == "LogP y") xlog = 0, ylog = 1;
    else if (text == "LogP xy") xlog = 1, ylog = 1;
    if (xlog >= 0) {
      // The scales are written before the window values are read, so they stay set if a later
      // value is refused.
      if (int c = SettingSet(kViewWindowList, 0, 0)) return c;
      if (int c = SettingSet(kViewWindowList, 1, xlog)) return c;
      if (int c = SettingSet(kViewWindowList, 2, ylog)) return c;
      *position = at;
      // When the keyword stands alone, flags keep the mark for the last argument and ViewValues
      // reads nothing.
      if (!Last(flags)) PrgNextArgument(position);
    } else {
      // Without this reset a statement with a single value would look finished to ViewValues, and
      // the value would be lost.
      flags = 0;
    }
  }
  if (int c = ViewValues(position, kView2D, 9, flags, true)) return c;
  // Comes after the stores, when all new window values are in place.
  if (Services().viewWindowDotSize) Services().viewWindowDotSize();
  PrgNotifyEditors();
  return 0;
}

int PrgViewWindow3D(const char** position) {
  const char* probe = *position;
  while (*probe == ' ') ++probe;
  const uint8_t b = static_cast<uint8_t>(*probe);
  const bool none = b == 0x00 || b == 0x01 || b == 0xFF || b == ':';
  std::string raw;
  uint8_t flags = 0;
  const char* at = *position;
  if (!none)
    if (int c = RawArgument(&at, &raw, &flags)) return c;
  // A lone empty argument is treated like no argument at all. With a comma after it, the list goes
  // to ViewValues, where an empty position keeps its old value.
  if (none || (!Present(flags) && Last(flags))) {
    // One empty argument: every item back to its default.
    *position = none ? probe : at;
    if (!Services().graph3DViewWindowDefaults) return kErrWindow;
    Services().graph3DViewWindowDefaults();
    PrgNotifyEditors();
    return 0;
  }
  // Unlike the 2D window, these values are stored without the service's view-window check.
  if (int c = ViewValues(position, kView3D, 14, 0, false)) return c;
  PrgNotifyEditors();
  return 0;
}

int PrgZFactor(const char** position) {
  DecimalNumber x{}, y{};
  uint8_t flags = 0;
  if (int c = RealArgument(position, &x, &flags)) return c;
  if (Last(flags)) return kErrSyntax;
  PrgNextArgument(position);
  if (int c = RealArgument(position, &y, &flags)) return c;
  if (!Last(flags)) return kErrArgCount;
  // Both factors have been read and the count checked by now, so a bad second argument leaves the
  // first factor unchanged.
  if (int e = McsStoreSystemNumber(kXFact, &x)) return PrgMapMcsError(e);
  if (int e = McsStoreSystemNumber(kYFact, &y)) return PrgMapMcsError(e);
  return 0;
}

int PrgGraphType(const char** position) {
  Evaluated v;
  if (int c = EvaluateArgument(position, &v, 2)) return c;
  if (!Present(v.flags)) return kErrSyntax;
  if (!Last(v.flags)) return kErrArgCount;
  if (v.kind != kPrgValueString) return kErrDataType;
  std::string text = StringOf(v);
  // At most 19 characters are kept.
  size_t at = 0;
  // Steps by whole characters, so the cut does not split a two-byte one.
  for (int n = 0; at < text.size() && n < 19; ++n) {
    const uint8_t c = static_cast<uint8_t>(text[at]);
    at += c >= 0xEC && c <= 0xEE && at + 1 < text.size() ? 2 : 1;
  }
  text.resize(at);
  const int index = GraphTypeIndex(text);
  if (index < 0) return kErrSyntax;
  StupSetFlag(kFlagGraphType, static_cast<uint8_t>(index));
  PrgNotifyEditors();
  return 0;
}

int PrgSeqType(const char** position) {
  Evaluated v;
  if (int c = EvaluateArgument(position, &v, 2)) return c;
  if (!Present(v.flags)) return kErrSyntax;
  if (!Last(v.flags)) return kErrArgCount;
  if (v.kind != kPrgValueString) return kErrDataType;
  const int index = SeqTypeIndex(StringOf(v));
  if (index < 0) return kErrSyntax;
  // The four recursive types set flag 30 and clear entry 0 of the list. The explicit type changes
  // the entry alone, so the flag keeps the last recursive type.
  if (index < 4) {
    StupSetFlag(kFlagSeqType, static_cast<uint8_t>(index));
    if (int c = SettingSet(kSequenceList, 0, 0)) return c;
  } else if (int c = SettingSet(kSequenceList, 0, 1)) {
    return c;
  }
  PrgNotifyEditors();
  return 0;
}

// --- Other operations ---

int PrgDefineGraphFunction(uint32_t attribute, int slot, int kind, bool keep) {
  if (slot < 1 || slot > kSlotCount || kind < 0 || kind >= kPrgGraphKindCount) return kErrDomain;
  const bool is3D = IsGraphKind3D(kind);
  // The current sheet follows the defined function: slot 45 gives 44/20 = 2.
  if (int c = SetCurrentSheet(is3D, (slot - 1) / kSheetSlots)) return c;
  for (int other = 0; other < kPrgGraphKindCount; ++other) {
    if (other == kind || IsGraphKind3D(other) != is3D) continue;
    // Parts of one curve or surface may share a slot: xt with yt, and Xst, Yst and Zst with one
    // another. Defining xt3 therefore deletes x3, y3 and r3 but keeps yt3, while z3 displaces the
    // other 3D kinds.
    const bool partners = (kind == 3 || kind == 4) ? (other == 3 || other == 4) : (is3D && kind != 5 && other != 5);
    if (partners) continue;
    char name[12];
    PrgGraphFunctionName(other, slot, name);
    McsDeleteVariable(kSystem, name);
  }
  // Here the slot is already cleared of its rivals; the attribute word of the function stays as it
  // is.
  if (keep) return 0;
  uint8_t attr[4] = {};
  std::memcpy(attr, &attribute, 4);
  uint16_t current = 0;
  // The type is taken from the first two bytes, the low half of the word on a little-endian
  // machine.
  std::memcpy(&current, attr, 2);
  uint16_t type = 0;
  switch (kind) {
    // The type is kept only when it suits the kind; for x these are 3126 and the even numbers from
    // 3128 to 3134. With flag 31 at 5, PrgDefine passes 3128: x1 keeps it, while y1 falls back to
    // 3123.
    case 0: type = (current == kTypeX || (current >= 3128 && current <= 3134 && current % 2 == 0)) ? current : kTypeX;
      break;
    case 1: type = (current == kTypeY || (current >= 3127 && current <= 3133 && current % 2 == 1)) ? current : kTypeY;
      break;
    case 2: type = kTypeR; break;
    // A z function gets type 0, whatever graph type the caller passed.
    case 5: type = 0; break;
    default: type = kTypeParametric; break;
  }
  std::memcpy(attr, &type, 2);
  // A new function starts with the PTNormal style and selected.
  attr[2] = 0;
  attr[3] = 1;
  // The function variable has to be in the store by now; PrgDefine writes it before calling here.
  return PrgMapMcsError(WriteAttribute(kind, slot, attr));
}

int PrgPixelTest(int16_t column, int16_t row) {
  // Answers -1 when no graph application has installed the test.
  return Services().pixelTest ? Services().pixelTest(column, row) : -1;
}

int PrgPointTest(const DecimalNumber& x, const DecimalNumber& y) {
  return Services().pointTest ? Services().pointTest(x, y) : -1;
}

int PrgSendWindowCommand(AppWindow* window, int command) {
  if (!window) return kErrWindow;
  UiMessage m;
  // The type is cut to 16 bits: 3013 gives 48344, but a command above 4087 would wrap, 4088 to 8.
  m.type = static_cast<uint16_t>(command * 16 + 136);
  m.data = static_cast<uint16_t>(command);
  m.target = window;
  return window->Message(m);
}

int PrgOpenWindowAndSend(int number, int command) {
  AppWindow* window = Services().appOpenWindow ? Services().appOpenWindow(number, 0, 1) : nullptr;
  if (!window) return kErrWindow;
  // The window's answer is dropped; the result says only whether the window opened.
  PrgSendWindowCommand(window, command);
  return 0;
}

void PrgProcessMessages() {
  // Does nothing as long as there is no message queue.
  if (MessageQueue* queue = UiGetMessageQueue()) queue->ProcessPending();
}

// --- The table's entries ---

int PrgCircle(const char** p) { return PrgGraphRealCommand(p, 0xE829); }
// Each of these entries only supplies a token, from which the handler derives the argument count
// and the checks. A wrong token here would still compile and run another command.
int PrgPlot(const char** p) { return PrgGraphRealCommand(p, 0xE82C); }
int PrgDistance(const char** p) { return PrgGraphRealCommand(p, 0xE831); }
int PrgLine(const char** p) { return PrgGraphRealCommand(p, 0xE83F); }
int PrgHorizontal(const char** p) { return PrgGraphRealCommand(p, 0xE83D); }
int PrgVertical(const char** p) { return PrgGraphRealCommand(p, 0xE85C); }
int PrgPlotOn(const char** p) { return PrgGraphRealCommand(p, 0xE843); }
int PrgPlotOff(const char** p) { return PrgGraphRealCommand(p, 0xE842); }
int PrgPlotChg(const char** p) { return PrgGraphRealCommand(p, 0xE841); }
// The three Pxl tokens are consecutive, and IsPxl tests them as a range to demand whole numbers.
int PrgPxlOn(const char** p) { return PrgGraphRealCommand(p, 0xE84C); }
int PrgPxlOff(const char** p) { return PrgGraphRealCommand(p, 0xE84B); }
int PrgPxlChg(const char** p) { return PrgGraphRealCommand(p, 0xE84A); }
// These three tokens form the range that PrgGraphMemoryCommand takes as storing; a new store
// command outside it would be handled as a recall.
int PrgStoGMem(const char** p) { return PrgGraphMemoryCommand(p, 0xE856); }
int PrgStoPict(const char** p) { return PrgGraphMemoryCommand(p, 0xE857); }
int PrgStoVWin(const char** p) { return PrgGraphMemoryCommand(p, 0xE858); }
int PrgRclGMem(const char** p) { return PrgGraphMemoryCommand(p, 0xE84D); }
int PrgRclPict(const char** p) { return PrgGraphMemoryCommand(p, 0xE84E); }
int PrgRclVWin(const char** p) { return PrgGraphMemoryCommand(p, 0xE84F); }
int PrgClrGraph(const char** p) { return PrgGraphDrawCommand(p, 0xE82A); }
int PrgCls(const char** p) { return PrgGraphDrawCommand(p, 0xE82B); }
int PrgDispFTable(const char** p) { return PrgGraphDrawCommand(p, 0xE82E); }
int PrgDispSeqTbl(const char** p) { return PrgGraphDrawCommand(p, 0xE82F); }
int PrgDispSmryTbl(const char** p) { return PrgGraphDrawCommand(p, 0xE830); }
int PrgZAuto(const char** p) { return PrgGraphDrawCommand(p, 0xE832); }
int PrgDrawFTGCon(const char** p) { return PrgGraphDrawCommand(p, 0xE833); }
int PrgDrawFTGPlot(const char** p) { return PrgGraphDrawCommand(p, 0xE834); }
int PrgDrawSeqCon(const char** p) { return PrgGraphDrawCommand(p, 0xE836); }
int PrgDrawSeqPlt(const char** p) { return PrgGraphDrawCommand(p, 0xE837); }
int PrgDrawSeqEtrCon(const char** p) { return PrgGraphDrawCommand(p, 0xE838); }
int PrgDrawSeqEtrPlt(const char** p) { return PrgGraphDrawCommand(p, 0xE839); }
int PrgDraw3D(const char** p) { return PrgGraphDrawCommand(p, 0xE862); }
int PrgDispDfrTbl(const char** p) { return PrgGraphDrawCommand(p, 0xE865); }
int PrgDispQutTbl(const char** p) { return PrgGraphDrawCommand(p, 0xE8CC); }
int PrgDispDQTbl(const char** p) { return PrgGraphDrawCommand(p, 0xE8D7); }
int PrgDispFibTbl(const char** p) { return PrgGraphDrawCommand(p, 0xE8E3); }
int PrgDrawConics(const char** p) { return PrgGraphDrawCommand(p, 0xE918); }
int PrgGTSelOn(const char** p) { return PrgGraphFunctionCommand(p, 0xE83C); }
// The handler selects for E83C and deselects otherwise, so this entry works by its token not being
// E83C.
int PrgGTSelOff(const char** p) { return PrgGraphFunctionCommand(p, 0xE83B); }
int PrgPTNormal(const char** p) { return PrgGraphFunctionCommand(p, 0xE846); }
int PrgPTThick(const char** p) { return PrgGraphFunctionCommand(p, 0xE849); }
int PrgPTBrokenThck(const char** p) { return PrgGraphFunctionCommand(p, 0xE848); }
int PrgPTSquare(const char** p) { return PrgGraphFunctionCommand(p, 0xE847); }
int PrgPTCross(const char** p) { return PrgGraphFunctionCommand(p, 0xE844); }
int PrgPTDot(const char** p) { return PrgGraphFunctionCommand(p, 0xE845); }
// Inverse and the two line commands reach the handler's default branch, so an unknown token would
// be drawn like them.
int PrgInverse(const char** p) { return PrgGraphFunctionCommand(p, 0xE83E); }
int PrgNormalLine(const char** p) { return PrgGraphFunctionCommand(p, 0xE840); }
int PrgTangentLine(const char** p) { return PrgGraphFunctionCommand(p, 0xE85A); }
int PrgSmryTSelOn(const char** p) { return PrgGraphFunctionCommand(p, 0xE85F); }
int PrgSelOn3D(const char** p) { return PrgGraphFunctionCommand(p, 0xE863); }
int PrgSeqSelOn(const char** p) { return PrgSequenceCommand(p, 0xE851); }
// SelectSequence switches on for E851 alone; this token switches off.
int PrgSeqSelOff(const char** p) { return PrgSequenceCommand(p, 0xE850); }
int PrgSheetActive(const char** p) { return PrgSheetActivate(p, 0xE853); }
int PrgSheetActive3D(const char** p) { return PrgSheetActivate(p, 0xE867); }
int PrgSheetName(const char** p) { return PrgSheetRename(p, 0xE854); }
int PrgSheetName3D(const char** p) { return PrgSheetRename(p, 0xE866); }
// PrgSheetClear takes E864 as 3D and other tokens as 2D. The two sheet handlers above work the
// same way with their own 3D tokens.
int PrgClearSheet(const char** p) { return PrgSheetClear(p, 0xE859); }
int PrgClearSheet3D(const char** p) { return PrgSheetClear(p, 0xE864); }
