// Application data lists in "@REV3": building them in place, reading their lines, and the six registrars.
#include "storage/app_registry.h"

#include <cstring>
#include <vector>

#include "storage/mcs_variable.h"
#include "storage/system_vars.h"

namespace {

// Token characters of the system variables the lists name.
#define TK(second) "\xE4" second

// Constant tables name the variables and settings that belong to each application, and Register
// turns one table into a stored list: header, opening tag, padded entry lines, closing tag, end
// mark. Nothing is buffered between these steps; each one looks the variable up again and inserts
// at its current end, so the order of calls is the order of the bytes. ClearItems goes the other
// way: it copies each stored list, finds the tagged lines, splits them into fields and hands every
// item spec to ProcessSpec. A list without its closing tag yields no lines, so a half-built one
// clears nothing.
struct AppLinkLineDef {
  const char* application;
  // ClearItems compares a label byte for byte, letter case included, so callers must pass exactly
  // the text stored here.
  const char* label;
  bool continuesSpec;   // appends to the previous line's item spec
  const char* items[12];  // null-terminated
};

struct AppLinkListDef {
  const char* name;
  const AppLinkLineDef* lines;
  size_t count;
};

// Quoted items are a folder and a name split by one backslash, each at most 8 bytes;
// AppLinkWalkSpec stops at a longer one and skips the rest of the line.
constexpr AppLinkLineDef kSetupLines[] = {
    {"Setup", "Setup", false,
     {"\"system\\StupList\"", "\"system\\StupPict\"", "\"system\\StupFLG1\"", "(StupFLG2)", nullptr}},
};

// Adjacent literals join into one item: TK("\x26") "~" TK("\x2B") is the five bytes E4 26 7E E4
// 2B, a range of the six codes 0xE426 to 0xE42B. A second byte must not be 0, 9 or 13, which end a
// line or a field when the list is read back.
constexpr AppLinkLineDef kGraphLines[] = {
    {"Graph", "Graph Sheet 2D", false,
     {"(Sheet)", TK("\x26") "~" TK("\x2B"),  // GconWStart~GconHStep
      TK("\x30"), TK("\x31"), TK("\x33"), TK("\x34"), TK("\x35"),  // xc, yc, rc, θc, tc
      "(f1-f100)", "(Modify)", "(Graph2D)", nullptr}},
    {"Graph", "Graph Sheet 3D", false, {"(Sheet3D)", TK("\x32"), "(z1-z100)", "(Graph3D)", nullptr}},  // zc
    {"Graph", "Graph Summary", false, {"(summary)", nullptr}},
    {"Graph", "View Window", false,
     {TK("\x1A") "~" TK("\x23"), TK("\xD0"), "(ViewWindow)", nullptr}},  // xmin~tθStep, ydot
    {"Graph", "View Window 3D", false,
     {TK("\x10") "~" TK("\x19"), TK("\xD7") "~" TK("\xDB"), nullptr}},  // xmin3D~angleφ, smin3D~
    {"Graph", "Factor", false, {TK("\x24"), TK("\x25"), nullptr}},  // xfact, yfact
    {"Graph", "Table", false,
     {TK("\x2F"), TK("\x2C"), TK("\x2D"), TK("\x2E"), nullptr}},  // FResult, FStart, FEnd, FStep
    {"Graph", "Conics Eq", false, {TK("\x5C"), nullptr}},  // ConicsEq
    {"Graph", "Sequence", false,
     {TK("\x47"), TK("\x45"), TK("\x46"), TK("\x48"),  // SqResult, SqStart, SqEnd, nSeq
      TK("\x52"), TK("\x53"), TK("\x54"),               // anStart, bnStart, cnStart
      TK("\x49") "~" TK("\x51"),                        // a0~c2
      "(an-cn+2)", "(seq_hist)", "(Sequence)", nullptr}},
};

// The order of these lines matters: the second takes over the spec the first one left, so a line
// put between them would change what "Stat List" holds.
constexpr AppLinkLineDef kStatLines[] = {
    {"Setup", "Setup", false, {"\"system\\STATSYS\"", "\"system\\LISTSYS\"", nullptr}},
    // Carries the quoted names of the line before; they count only on "Setup" lines.
    {"Stat", "Stat List", true, {TK("\x5D") "~" TK("\x62"), nullptr}},  // list1~list6
    {"Stat", "Stat Result", false,
     {TK("\x63"), TK("\x64") "~" TK("\x75"), "(IntrnalCodeS)", nullptr}},  // residual, Sres11~Sres92
};

constexpr AppLinkLineDef kSolveLines[] = {
    {"Solve", "Numeric Solve", false, {"(NumericSolveData)", nullptr}},
};

constexpr AppLinkLineDef kRuncasLines[] = {
    {"Runcas", "Ans Memory", false, {"(ANSMEM)", nullptr}},
    {"Runcas", "Main History", false, {"(HISTRY)", nullptr}},
    {"Runcas", "eNbk", false, {"(ENB_TEMP)", nullptr}},
    {"Runcas", "Geometry", false, {"(GEO_TEMP)", nullptr}},
    {"Runcas", "Diff Eq Graph", false, {"(DEQ_TEMP)", nullptr}},
    {"Runcas", "Clipboad", false, {"(CLIP)", nullptr}},
    {"Runcas", "Spreadsheet", false, {"(SS_TEMP)", nullptr}},
    {"Runcas", "Finance", false, {"(FIN_TEMP)", nullptr}},
    {"Runcas", "Verify", false, {"(VER_TEMP)", nullptr}},
};

constexpr AppLinkLineDef kCalcLines[] = {
    {"Calc", "Random Value", false, {"(CalRandom)", nullptr}},
};

#undef TK

// N comes from the array itself, so a line added to a table is counted without further edits. Only
// a pointer is kept, so the table must outlive the definition.
template <size_t N>
constexpr AppLinkListDef ListDef(const char* name, const AppLinkLineDef (&lines)[N]) {
  return {name, lines, N};
}

// ClearItems looks for this exact name to decide which list goes first.
constexpr AppLinkListDef kSetupList = ListDef("Setup", kSetupLines);
constexpr AppLinkListDef kGraphList = ListDef("Graph", kGraphLines);
constexpr AppLinkListDef kStatList = ListDef("Stat", kStatLines);
constexpr AppLinkListDef kSolveList = ListDef("Solve", kSolveLines);
constexpr AppLinkListDef kRuncasList = ListDef("Runcas", kRuncasLines);
constexpr AppLinkListDef kCalcList = ListDef("Calc", kCalcLines);

// Builds one list from scratch, replacing a stored one of the same name. A piece that does not fit
// is left out while the rest is still written, so keep application, label and spec together within
// 252 bytes; the two TABs bring that to the limit of 254.
void Register(const AppLinkListDef& def) {
  AppLinkList list;
  list.SetAppName(def.name);
  if (list.Create() != kMcsOk || !list.AppendTag(kAppLinkTag, false)) {
    return;
  }
  // Declared outside the loop because a line with continuesSpec set extends the spec of the line
  // before it.
  std::string spec;
  for (size_t i = 0; i < def.count; ++i) {
    const AppLinkLineDef& line = def.lines[i];
    // The size test comes first, so a line that uses all 12 places without a null still ends
    // inside the array.
    for (size_t k = 0; k < std::size(line.items) && line.items[k] != nullptr; ++k) {
      if (k == 0 && !line.continuesSpec) {
        AppLinkList::SetSpec(spec, line.items[k]);
      } else {
        AppLinkList::AppendSpec(spec, line.items[k]);
      }
    }
    list.AddEntry(line.application, line.label, spec);
  }
  // FindTag counts lines only up to this tag; without it the whole list reads as having none.
  list.AppendTag(kAppLinkTag, true);
  list.Finish();
}

}  // namespace

// A refused name leaves the earlier one in place; on a new object that is the empty name, for
// which Bytes returns nothing.
void AppLinkList::SetAppName(std::string_view name) {
  if (!name.empty() && name.size() <= kMcsNameSize) {
    name_.assign(name);
  }
}

McsError AppLinkList::Create(const uint8_t* header) {
  static constexpr uint8_t kDefaultHeader[4] = {1, 0, 0, 0};
  // The result is ignored, so a first build with no old list to delete goes on in the same way.
  McsDeleteVariable(kAppLinkFolder, name_.c_str());
  // A header passed in must have at least 4 bytes. The length has to agree with
  // AppLinkReader::FindTag, which starts reading at offset 4.
  return McsWriteVariable(kAppLinkFolder, name_.c_str(), kMcsTypeAppDataList, 4,
                          header != nullptr ? header : kDefaultHeader);
}

bool AppLinkList::Append(const uint8_t* bytes, size_t count) {
  uint8_t type = 0;
  uint32_t size = 0;
  // The builders return no bytes for text that is too long, and the zero count turns that into a
  // failure here. The type test keeps a variable of another type with the same name from being
  // changed.
  if (count == 0 ||
      McsFindVariable(kAppLinkFolder, name_.c_str(), &type, nullptr, nullptr, &size) != kMcsOk ||
      type != kMcsTypeAppDataList) {
    return false;
  }
  // The current size is the insert position, so this adds at the end. After Create the size is 4;
  // "<LINK>" with its padding takes 8 bytes, and the next line goes in at 12.
  return McsInsertBytes(kAppLinkFolder, name_.c_str(), size, static_cast<uint32_t>(count), bytes) == kMcsOk;
}

bool AppLinkList::AppendTag(std::string_view name, bool closing) {
  const std::vector<uint8_t> bytes = AppLinkTagBytes(name, closing);
  return Append(bytes.data(), bytes.size());
}

bool AppLinkList::SetSpec(std::string& buffer, std::string_view item) {
  if (item.size() > kAppLinkMaxSpec) {
    return false;
  }
  buffer.assign(item);
  return true;
}

bool AppLinkList::AppendSpec(std::string& buffer, std::string_view item) {
  // The 1 is the comma: a buffer of 250 bytes takes an item of at most 4. The comma is added even
  // to an empty buffer, so begin with SetSpec.
  if (buffer.size() + 1 + item.size() > kAppLinkMaxSpec) {
    return false;
  }
  buffer.push_back(',');
  buffer.append(item);
  return true;
}

bool AppLinkList::AddEntry(std::string_view application, std::string_view label, std::string_view spec) {
  const std::vector<uint8_t> bytes = AppLinkEntryBytes(application, label, spec);
  return Append(bytes.data(), bytes.size());
}

// The header and all built lines are multiples of 4 bytes, so the mark falls where a new line
// would start, the one place ReadLine tests for it.
bool AppLinkList::Finish() { return Append(kAppLinkEndMark, sizeof kAppLinkEndMark); }

std::string AppLinkList::Bytes() const {
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (name_.empty() ||
      McsFindVariable(kAppLinkFolder, name_.c_str(), &type, nullptr, &data, &size) != kMcsOk ||
      type != kMcsTypeAppDataList) {
    return {};
  }
  // Copied because data points to the store's bytes, which may move when variables change.
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The position is an offset into the list as it is now; it is stale once the list is rebuilt.
int AppLinkList::FindTag(std::string_view name, size_t* position) const {
  const std::string bytes = Bytes();
  const AppLinkReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return reader.FindTag(name, position);
}

bool AppLinkList::ReadEntryLine(size_t position, int k, std::string* line) const {
  const std::string bytes = Bytes();
  const AppLinkReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return reader.ReadLineAfter(position, k, line);
}

uint32_t AppLinkList::VariableSize(const char* folder, const char* name) {
  uint32_t size = 0;
  if (McsFindVariable(folder, name, nullptr, nullptr, nullptr, &size) != kMcsOk) {
    return 0;
  }
  // The entry is counted too, so an existing variable without data still differs from a missing
  // one.
  return size + static_cast<uint32_t>(sizeof(McsVarEntry));
}

void AppLinkList::ClearItems(const char* label) {
  constexpr int kMaxLists = 299;
  std::vector<char> names(static_cast<size_t>(kMcsListLimit) * kMcsNameBufferSize, 0);
  const int count = McsListVariablesOfType(kAppLinkFolder, kMcsTypeAppDataList, names.data());
  if (count > kMaxLists) {
    return;
  }
  std::vector<std::string> lists;
  for (int i = 0; i < count; ++i) {
    // Names lie in slots of fixed width, and strnlen bounds the read for a name that fills all its
    // bytes.
    lists.emplace_back(names.data() + static_cast<size_t>(i) * kMcsNameBufferSize,
                       strnlen(names.data() + static_cast<size_t>(i) * kMcsNameBufferSize, kMcsNameSize));
  }
  // "Setup" goes first, so the set-up flags are back to their defaults before
  // the other applications reset.
  for (size_t i = 1; i < lists.size(); ++i) {
    if (lists[i] == "Setup") {
      // A swap, not a shift: Calc, Graph, Setup becomes Setup, Graph, Calc. The search starts at 1
      // because a "Setup" at 0 is already in place.
      std::swap(lists[0], lists[i]);
      break;
    }
  }
  for (const std::string& name : lists) {
    AppLinkList list;
    list.SetAppName(name);
    // A copy of the lines: clearing moves memory under the list's data.
    const std::string bytes = list.Bytes();
    const AppLinkReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    size_t position = 0;
    // For the "Calc" list this is 5: one padding line after the tag, the entry, two more padding
    // lines and the closing tag. It is 0 for a damaged list, and the loop below then does not run.
    const int lines = reader.FindTag(kAppLinkTag, &position);
    std::string line;
    // The last counted line is the closing tag.
    for (int k = 0; k + 1 < lines && reader.ReadLineAfter(position, k, &line); ++k) {
      // Padding reads as empty lines, which would otherwise reach ProcessSpec with empty fields
      // when label is null.
      if (line.empty()) {
        continue;
      }
      const AppLinkFields fields = AppLinkParseFields(line);
      if (label == nullptr || fields.label == label) {
        // An unknown application is not skipped here; it is passed on as kAppLinkNone.
        ProcessSpec(1, AppLinkApplicationNumber(fields.application), fields.label, fields.spec);
      }
    }
  }
}

void AppDataRegisterAll() {
  // The lists are independent: one that cannot be created does not keep the later ones from being
  // built.
  for (const AppLinkListDef* def :
       {&kSetupList, &kGraphList, &kStatList, &kSolveList, &kRuncasList, &kCalcList}) {
    Register(*def);
  }
}

void AppDataRegisterMain() { Register(kRuncasList); }

void AppDataResetAll() {
  // Works from the stored lists, not the tables above, so only items of lists already registered
  // are cleared. If there are too many lists it returns early, and the two steps below still run.
  AppLinkList::ClearItems(nullptr);
  McsSetDefaultOsVersion();
  SysResetGeometryLabels();
}
