// Clearing and sizing the registered items: system variables, quoted names and each application's special items.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "storage/app_registry.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_text.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "numtext/number_text.h"
#include "storage/system_vars.h"

namespace {

constexpr char kSystem[] = "system";
constexpr int kModeClear = 1;
constexpr uint8_t kFlagType = 5;  // the flag variables and "SolveEq" are plain byte blocks

std::vector<AppDataHooks*> g_hooks;

// Calls one operation on every installed object, in installation order.
template <typename F>
void ForEachHooks(F call) {
  const std::vector<AppDataHooks*> installed = g_hooks;  // a hook may install another
  for (AppDataHooks* hooks : installed) call(*hooks);
}

uint16_t Token(uint8_t second) { return static_cast<uint16_t>(0xE400 | second); }

void DeleteSystem(const std::string& name) { McsDeleteVariable(kSystem, name.c_str()); }

uint32_t SystemSize(const std::string& name) { return AppLinkList::VariableSize(kSystem, name.c_str()); }

McsError CreateSystemList(const char* name, uint32_t size, uint32_t count, uint8_t type) {
  char folder[kMcsNameBufferSize] = "system";  // the creating call may resolve the folder in place
  return McsCreateList(folder, name, size, count, type);
}

void StoreNumberText(const std::string& name, const char* text) {
  DecimalNumber value;
  BcdFromText(text, &value);
  if (McsStoreSystemNumber(name.c_str(), &value) != kMcsOk) {
    McsSetSystemNumber(name.c_str(), &value);
  }
}

// A list of count strings of size bytes in "system", made anew, with the
// given texts (null entries stay empty).
void MakeStringList(const char* name, uint32_t size, uint32_t count, const char* const* texts = nullptr) {
  constexpr uint8_t kStringElement = 5;
  if (CreateSystemList(name, size, count, kStringElement) != kMcsOk || texts == nullptr) {
    return;
  }
  for (uint32_t k = 0; k < count; ++k) {
    if (texts[k] == nullptr) {
      continue;
    }
    char element[64] = {};
    std::strncpy(element, texts[k], std::min<size_t>(size - 1, sizeof element - 1));
    McsWriteBytes(kSystem, name, 4 + 4 * count + k * size, size, element);
  }
}

// Default of a graph view value by angle unit (degrees, radians, grads).
const char* ByUnit(int unit, const char* degrees, const char* radians, const char* grads) {
  return unit == 1 ? radians : unit == 2 ? grads : degrees;
}

// The default text of a graph view variable under the angle unit (the set-up flag); null when
// it is deleted instead.
const char* ViewDefault(uint16_t code, int unit) {
  switch (code) {
    case 0xE410: case 0xE413: case 0xE416: return "-3";     // x/y/zmin3D
    case 0xE411: case 0xE414: case 0xE417: return "3";      // x/y/zmax3D
    case 0xE412: case 0xE415: return "25";                  // x/ygrid3D
    case 0xE418: return "20";                               // angleθ
    case 0xE419: return "70";                               // angleφ
    case 0xE41A: return "-7.7";                             // xmin
    case 0xE41B: return "7.7";                              // xmax
    case 0xE41C: case 0xE420: case 0xE426: case 0xE428:     // xscl, yscl, GconWStart, GconWStep
    case 0xE429: case 0xE42B: case 0xE42C: case 0xE42E:     // GconHStart, GconHStep, FStart, FStep
    case 0xE445: return "1";                                // SqStart
    case 0xE41D: case 0xE4D0: return "0.1";                 // xdot, ydot
    case 0xE41E: return "-3.8";                             // ymin
    case 0xE41F: return "3.8";                              // ymax
    case 0xE422: return ByUnit(unit, "360", "6.28318530717960", "400");                 // tθmax
    case 0xE423: return ByUnit(unit, "3", "0.05235987755983", "3.33333333333333");      // tθStep
    case 0xE424: case 0xE425: return "2";                   // xfact, yfact
    case 0xE427: case 0xE42A: case 0xE42D: case 0xE446: return "5";  // GconWEnd, GconHEnd, FEnd, SqEnd
    case 0xE4D7: case 0xE4D9: return ByUnit(unit, "-180", "-3.14159265358979", "-200");  // s/tmin3D
    case 0xE4D8: case 0xE4DA: return ByUnit(unit, "180", "3.14159265358979", "200");     // s/tmax3D
    case 0xE4DB: return ByUnit(unit, "0", "1", "2");        // the angle unit itself
    case 0xE42F: case 0xE447: case 0xE45C: return nullptr;  // FResult, SqResult, ConicsEq
    default: return "0";
  }
}

void ClearSystemVariable(int application, uint16_t code) {
  const std::string name = AppLinkSystemName(code);
  switch (application) {
    case kAppLinkGraph:
      if (const char* text = ViewDefault(code, StupGetFlag(kStupFlagAngleUnit))) {
        StoreNumberText(name, text);
      } else {
        DeleteSystem(name);
      }
      break;
    case kAppLinkStat:
      if (code >= 0xE45D && code <= 0xE462) {  // list1 to list6: empty lists of numbers
        CreateSystemList(name.c_str(), 12, 0, kMcsTypeNumber);
      } else {
        DeleteSystem(name);
      }
      break;
    case kAppLinkRuncas:
    case kAppLinkCalc:
    case kAppLinkSetup:
      DeleteSystem(name);
      break;
    default:
      break;  // Numeric Solve keeps its variables; unknown applications are not processed
  }
}

// Names "prefix" followed by 1 to 100.
template <typename F>
void ForNumbered(const char* prefix, F f) {
  for (int j = 1; j <= 100; ++j) {
    f(std::string(prefix) + std::to_string(j));
  }
}

uint32_t SizeOfAll(std::initializer_list<const char*> names, const char* folder = kSystem) {
  uint32_t total = 0;
  for (const char* name : names) total += AppLinkList::VariableSize(folder, name);
  return total;
}

// The sequence terms a, b, c: n, n+1, n+2 and E.
constexpr uint8_t kSequenceTerms[] = {0x36, 0x37, 0x38, 0x55, 0x3B, 0x3C, 0x3D, 0x56, 0x40, 0x41, 0x42, 0x57};

// The statistics result variables: nStat to tUpper and the pooled values.
std::vector<std::string> StatResultNames() {
  std::vector<std::string> names;
  for (uint16_t code = 0xE476; code <= 0xE4CC; ++code) names.push_back(AppLinkSystemName(code));
  for (uint16_t code = 0xE4E0; code <= 0xE4E6; ++code) names.push_back(AppLinkSystemName(code));
  return names;
}

uint32_t StatResultSize() {
  uint32_t total = SizeOfAll({"STATANS", "STATCALC"});
  for (const std::string& name : StatResultNames()) total += SystemSize(name);
  return total;
}

void ClearStatResult() {
  DeleteSystem("STATANS");
  ForEachHooks([&](AppDataHooks& h) { h.StatResetCalcRecord(); });
  for (const std::string& name : StatResultNames()) DeleteSystem(name);
  StoreNumberText(AppLinkSystemName(Token(0x94)), "0");  // HStart
  StoreNumberText(AppLinkSystemName(Token(0x95)), "1");  // HStep
}

void MakeSheetList(const char* name) {
  const char* sheet = MsgGetText(774);
  const std::string base = sheet != nullptr ? sheet : "";
  std::string names[5];
  const char* texts[6];
  for (int k = 0; k < 5; ++k) {
    names[k] = base + std::to_string(k + 1);
    texts[k] = names[k].c_str();
  }
  texts[5] = base.c_str();
  MakeStringList(name, 16, 6, texts);
}

// "written anew": a flag variable keeps its bytes when it already has its
// size and type (the reset rewrites all but the flags it leaves alone), else
// it is made again of zero bytes.
void RenewFlagVariable(const char* folder, const char* name, uint32_t size) {
  uint8_t type = 0;
  uint32_t current = 0;
  if (McsFindVariable(folder, name, &type, nullptr, nullptr, &current) == kMcsOk && type == kFlagType &&
      current == size) {
    return;
  }
  McsDeleteVariable(folder, name);
  McsWriteVariable(folder, name, kFlagType, size, nullptr);
}

uint32_t ProcessSpecial(int mode, int application, std::string_view item) {
  const bool clear = mode == kModeClear;
  auto is = [item](const char* text) { return AppLinkSameNoCase(item, text); };
  switch (application) {
    case kAppLinkCalc:
      if (is("CalRandom")) {
        const std::string randResult = AppLinkSystemName(Token(0xCE));
        const std::string seed = AppLinkSystemName(Token(0xCD));
        if (!clear) return SystemSize(randResult) + SystemSize(seed);
        StoreNumberText(randResult, "0");
        StoreNumberText(seed, "-1");
      }
      return 0;
    case kAppLinkRuncas: {
      struct Variable {
        const char* folder;
        const char* name;
      };
      struct Item {
        const char* text;
        Variable variables[3];
      };
      static constexpr Item kItems[] = {
          {"ANSMEM", {{"@APLWORK", "Answer"}}},
          {"HISTRY", {{"@APLWORK", "History"}}},
          {"ENB_TEMP", {{"@REV3", "eNbkSave"}, {"@REV2", "InitSys"}}},
          {"GEO_TEMP", {{kSystem, "GSave"}}},
          {"DEQ_TEMP", {{kSystem, "VFSave"}}},
          {"CLIP", {{"@APLWORK", "ClipData"}}},
          {"SS_TEMP", {{kSystem, "SSOpts"}, {kSystem, "SSSave"}, {kSystem, "SSLoad"}}},
          {"FIN_TEMP", {{kSystem, "finance"}, {kSystem, "FinaForm"}}},
          {"VER_TEMP", {{kSystem, "VSave"}}},
      };
      for (const Item& entry : kItems) {
        if (!is(entry.text)) continue;
        uint32_t total = 0;
        for (const Variable& variable : entry.variables) {
          if (variable.name == nullptr) break;
          if (clear) McsDeleteVariable(variable.folder, variable.name);
          else total += AppLinkList::VariableSize(variable.folder, variable.name);
        }
        if (clear && is("CLIP")) ForEachHooks([&](AppDataHooks& h) { h.ClipboardCleared(); });
        return total;
      }
      return 0;
    }
    case kAppLinkSolve:
      if (is("NumericSolveData")) {
        if (!clear) return SizeOfAll({"SolveEq", "SolveUpr", "SolveLwr"});
        McsWriteVariable(kSystem, "SolveEq", kFlagType, 4, nullptr);
        ForEachHooks([&](AppDataHooks& h) { h.NumericSolveResetBounds(); });
      }
      return 0;
    case kAppLinkStat:
      if (is("IntrnalCodeS")) {
        if (!clear) return StatResultSize();
        ClearStatResult();
      }
      return 0;
    case kAppLinkGraph:
      if (is("Sheet") || is("Sheet3D")) {
        const char* name = is("Sheet") ? "Sheet" : "Sheet3D";
        if (!clear) return SystemSize(name);
        MakeSheetList(name);
      } else if (is("f1-f100")) {
        if (!clear) {
          uint32_t total = 0;
          for (const char* prefix : {"y", "x", "r", "xt", "yt"}) {
            ForNumbered(prefix, [&total](const std::string& name) { total += SystemSize(name); });
          }
          return total;
        }
        for (int j = 1; j <= 100; ++j) ForEachHooks([&](AppDataHooks& h) { h.GraphClearFunction(j); });
      } else if (is("Modify")) {
        if (!clear) return SystemSize("Modify");
        static constexpr const char* kTexts[2] = {"a", "b"};
        MakeStringList("Modify", 12, 2, kTexts);
      } else if (is("Graph2D")) {
        if (!clear) return SystemSize("Graph2D");
        StupSetFlag(31, 0);
        MakeStringList("Graph2D", 4, 2);
      } else if (is("ViewWindow")) {
        if (!clear) return SystemSize("ViewWindow");
        MakeStringList("ViewWindow", 4, 3);
      } else if (is("z1-z100")) {
        uint32_t total = 0;
        ForNumbered("z", [&](const std::string& name) {
          if (clear) DeleteSystem(name);
          else total += SystemSize(name);
        });
        if (clear) {
          for (const char* prefix : {"Xst", "Yst", "Zst"}) ForNumbered(prefix, DeleteSystem);
        }
        return total;
      } else if (is("Graph3D")) {
        if (!clear) return SystemSize("Graph3D");
        MakeStringList("Graph3D", 4, 1);
      } else if (is("an-cn+2")) {
        if (!clear) {
          uint32_t total = 0;
          for (uint8_t second : kSequenceTerms) total += SystemSize(AppLinkSystemName(Token(second)));
          return total;
        }
        for (int kind : {3140, 3136, 3138}) {
          for (int sequence = 1; sequence <= 3; ++sequence) ForEachHooks([&](AppDataHooks& h) { h.SequenceClear(sequence, kind); });
        }
      } else if (is("Sequence")) {
        if (!clear) return SystemSize("Sequence");
        StupSetFlag(30, 0);
        MakeStringList("Sequence", 4, 5);
      } else if (item.size() <= kMcsNameSize) {
        // A longer text names no variable; cut to 8 bytes it would name another one.
        const std::string name(item);
        if (!clear) return SystemSize(name);
        DeleteSystem(name);
      }
      return 0;
    case kAppLinkSetup:
      if (item == "StupFLG2") {
        if (!clear) return AppLinkList::VariableSize("@REV3", "StupFLG2");
        RenewFlagVariable("@REV3", "StupFLG2", kStupFlag2Count);
        StupResetFlags();
      }
      return 0;
    default:
      return 0;
  }
}

uint32_t ProcessQuoted(int mode, std::string_view folderText, std::string_view nameText) {
  const std::string folder(folderText);
  const std::string name(nameText);
  if (mode != kModeClear) {
    return folder.empty() || name.empty() ? 0 : AppLinkList::VariableSize(folder.c_str(), name.c_str());
  }
  if (folder.empty() || name.empty()) {
    return 0;
  }
  if (folder == kSystem) {
    if (name == "StupList") return MakeStringList("StupList", 12, 4), 0;
    if (name == "StupPict") return MakeStringList("StupPict", 12, 2), 0;
    if (name == "StupFLG1") return RenewFlagVariable(kSystem, "StupFLG1", kStupFlag1Count), 0;
    if (name == "STATSYS") return ForEachHooks([&](AppDataHooks& h) { h.StatWriteDefaultGraphSettings(); }), 0;
    if (name == "LISTSYS") return ForEachHooks([&](AppDataHooks& h) { h.StatListSysReset(); }), 0;
  }
  McsDeleteVariable(folder.c_str(), name.c_str());
  return 0;
}

// The key of the name a code is stored under: its bytes up to the first zero, so a two-byte
// code whose second byte is zero names its lead byte alone. 0: no name, which every store
// operation refuses.
uint16_t NameKey(uint16_t code) { return code >= 0x100 && (code & 0xFF) == 0 ? code >> 8 : code; }

// A key's name as a zero-terminated text.
struct KeyName {
  explicit KeyName(uint16_t key) {
    if (key >= 0x100) {
      text[0] = static_cast<char>(key >> 8);
      text[1] = static_cast<char>(key & 0xFF);
    } else {
      text[0] = static_cast<char>(key);
    }
  }
  uint16_t Key() const {
    const auto first = static_cast<uint8_t>(text[0]), second = static_cast<uint8_t>(text[1]);
    return static_cast<uint16_t>(second ? first << 8 | second : first);
  }
  char text[3] = {};
};

// Which names of one or two bytes "system" holds, by key (true or false); *count its variables.
std::vector<uint8_t> SystemNameKeys(uint32_t* count) {
  std::vector<uint8_t> keys(0x10000);
  *count = 0;
  McsFolderEntry* system = nullptr;
  if (McsFindFolder(kSystem, &system) != kMcsOk || system->count == 0) return keys;
  const auto* entries = reinterpret_cast<const McsVarEntry*>(McsAddrToPtr(system->directory));
  for (int i = 0; i < system->count; ++i) {
    const char* name = entries[i].name;
    const size_t length = strnlen(name, kMcsNameSize);
    if (length == 1) keys[static_cast<uint8_t>(name[0])] = 1;
    if (length == 2) keys[static_cast<uint8_t>(name[0]) << 8 | static_cast<uint8_t>(name[1])] = 1;
  }
  *count = system->count;
  return keys;
}

// Clears the codes of one range as ClearSystemVariable does each in order, in time that grows
// with the codes and the variables they touch. Which names "system" holds is looked up in a
// table made once; the variables a range deletes and the numbers it creates wait in the table
// and go together at the end (McsDeleteVariables, then McsCreateVariables), and the store is
// asked only about variables that exist.
class RangeClearer {
 public:
  // The angle unit is read once: the range changes no set-up flag (its own variable, when in
  // the range, is given the unit it has).
  explicit RangeClearer(int application)
      : application_(application),
        unit_(StupGetFlag(kStupFlagAngleUnit)),
        state_(SystemNameKeys(&count_)),
        free_(McsGetFreeSpace()) {
    McsFindFolder(kSystem, &system_);
  }
  ~RangeClearer() { Flush(); }

  void Code(uint16_t code) {
    const uint16_t key = NameKey(code);
    if (key == 0) return;
    switch (application_) {
      case kAppLinkGraph:
        if (const char* text = ViewDefault(code, unit_)) {
          Store(key, text);
        } else {
          Delete(key);
        }
        break;
      case kAppLinkStat:
        if (code >= 0xE45D && code <= 0xE462) {
          Flush();
          ClearSystemVariable(application_, code);
          free_ = McsGetFreeSpace();
          Refresh(key);
        } else {
          Delete(key);
        }
        break;
      case kAppLinkRuncas:
      case kAppLinkCalc:
      case kAppLinkSetup:
        Delete(key);
        break;
      default:
        break;
    }
  }

 private:
  // state_ by key: missing, there, going (its deletion waits), or made (kMade + the index of
  // its value in values_: its creation waits).
  static constexpr uint8_t kMissing = 0, kThere = 1, kGoing = 2, kMade = 3;
  static constexpr uint32_t kNumberSize = 12;
  static constexpr uint32_t kEntrySize = sizeof(McsVarEntry);

  // The entry of the key's variable in "system", or null. One search of the directory: the
  // folder itself was found once.
  const McsVarEntry* Entry(uint16_t key) const {
    char name8[kMcsNameSize];
    int slot = 0;
    if (!system_ || !McsMakeName(name8, KeyName(key).text) || McsSearchVariable(name8, system_, &slot) != 0) {
      return nullptr;
    }
    return reinterpret_cast<const McsVarEntry*>(McsAddrToPtr(system_->directory)) + slot;
  }

  // After the store acted on the key's variable: whether it is there now.
  void Refresh(uint16_t key) {
    const bool was = state_[key] == kThere;
    const bool is = Entry(key) != nullptr;
    state_[key] = is ? kThere : kMissing;
    if (was != is) is ? ++count_ : --count_;
  }

  void Delete(uint16_t key) {
    if (state_[key] >= kMade) {  // made earlier in this range: it goes again
      state_[key] = kMissing;
      --made_;
      return;
    }
    if (state_[key] != kThere) return;
    state_[key] = kGoing;
    ++going_;
  }

  // The index in values_ of a default text's number (a handful of texts, each parsed once).
  uint8_t ValueIndex(const char* text) {
    for (size_t i = 0; i < texts_.size(); ++i) {
      if (texts_[i] == text) return static_cast<uint8_t>(i);
    }
    texts_.push_back(text);
    DecimalNumber value;
    BcdFromText(text, &value);
    values_.push_back(value);
    return static_cast<uint8_t>(texts_.size() - 1);
  }

  void Store(uint16_t key, const char* text) {
    if (state_[key] >= kMade) {  // overwritten in place, as it would be in the store
      state_[key] = static_cast<uint8_t>(kMade + ValueIndex(text));
      return;
    }
    if (state_[key] == kGoing) Flush();  // deleted, then made anew
    if (state_[key] == kThere) {
      // A variable shorter than a number grows: what waits goes first, so the room is right.
      const McsVarEntry* entry = Entry(key);
      if (entry && entry->size < kNumberSize) Flush();
      StoreNumberText(KeyName(key).text, text);
      free_ = McsGetFreeSpace();
      return;
    }
    // A new number needs its bytes and an entry; without them both store calls fail. The
    // room that waiting deletions free counts once they are done.
    const auto room = [this] { return free_ >= uint64_t{made_ + 1} * (kNumberSize + kEntrySize); };
    if (!room() && going_ > 0) Flush();
    if (!room() || count_ + made_ >= 0xFFFF) return;
    state_[key] = static_cast<uint8_t>(kMade + ValueIndex(text));
    ++made_;
  }

  // Calls visit for each key that waits to be made (made) or to go (!made), in the order of the
  // keys' names: by lead byte, the name of that byte alone before those it begins.
  template <class Visit>
  void ForEachInNameOrder(bool made, Visit visit) {
    for (uint32_t order = 0x100; order <= 0xFFFF; ++order) {
      const auto key = static_cast<uint16_t>(order & 0xFF ? order : order >> 8);
      if (made ? state_[key] >= kMade : state_[key] == kGoing) visit(key);
    }
  }

  // Deletes what goes, then creates the numbers made, walking the keys in the order of their
  // names, so the store need not sort them. Should it refuse a batch, each key is asked again.
  void Flush() {
    FlushWaiting();
    free_ = McsGetFreeSpace();
  }

  void FlushWaiting() {
    if (going_ > 0) {
      std::vector<KeyName> names;
      std::vector<const char*> texts;
      names.reserve(going_);
      texts.reserve(going_);
      ForEachInNameOrder(false, [&](uint16_t key) {
        names.emplace_back(key);
        texts.push_back(names.back().text);
        state_[key] = kThere;
      });
      going_ = 0;
      // Every one gone, or some refused (locked, protected): then each is asked.
      const bool all = McsDeleteVariables(kSystem, texts) == kMcsOk;
      for (const KeyName& name : names) {
        if (all) {
          state_[name.Key()] = kMissing;
          --count_;
        } else {
          Refresh(name.Key());
        }
      }
    }
    if (made_ == 0) return;
    std::vector<KeyName> names;
    std::vector<McsNewVariable> batch;
    names.reserve(made_);
    batch.reserve(made_);
    ForEachInNameOrder(true, [&](uint16_t key) {
      names.emplace_back(key);
      const DecimalNumber& value = values_[state_[key] - kMade];
      batch.push_back({names.back().text, kMcsTypeNumber, kNumberSize, value.bytes});
      state_[key] = kMissing;
    });
    made_ = 0;
    if (McsCreateVariables(kSystem, batch) == kMcsOk) {
      for (const KeyName& name : names) state_[name.Key()] = kThere;
      count_ += static_cast<uint32_t>(batch.size());
      return;
    }
    for (size_t i = 0; i < batch.size(); ++i) {
      McsWriteVariable(kSystem, batch[i].name, batch[i].type, batch[i].size, batch[i].data);
      Refresh(names[i].Key());
    }
  }

  int application_;
  int unit_;
  uint32_t count_ = 0;  // variables of "system" now, what waits left out; set as state_ is made
  std::vector<uint8_t> state_;
  uint32_t free_;  // the store's free space, read again after each change the clearer makes
  McsFolderEntry* system_ = nullptr;  // its place in the folder table stays
  uint32_t going_ = 0;           // keys whose deletion waits
  uint32_t made_ = 0;            // keys whose creation waits
  std::vector<const char*> texts_;
  std::vector<DecimalNumber> values_;
};

class SpecProcessor : public AppLinkSpecVisitor {
 public:
  SpecProcessor(int mode, int application, std::string_view label)
      : mode_(mode), application_(application), setupLine_(AppLinkSameNoCase(label, "Setup")) {}

  void SystemVariable(uint16_t code) override {
    if (mode_ == kModeClear) {
      ClearSystemVariable(application_, code);
    } else {
      total_ += SystemSize(AppLinkSystemName(code));
    }
  }

  void SystemRange(uint16_t from, uint16_t to) override {
    if (mode_ == kModeClear) {
      RangeClearer clearer(application_);
      for (uint32_t code = from; code <= to; ++code) clearer.Code(static_cast<uint16_t>(code));
      return;
    }
    // Only names "system" holds have a size; each counts as often as the range names it.
    uint32_t count = 0;
    const std::vector<uint8_t> holds = SystemNameKeys(&count);
    for (uint32_t code = from; code <= to; ++code) {
      const uint16_t key = NameKey(static_cast<uint16_t>(code));
      if (key != 0 && holds[key]) total_ += SystemSize(KeyName(key).text);
    }
  }

  void QuotedName(std::string_view folder, std::string_view name) override {
    if (setupLine_) {
      total_ += ProcessQuoted(mode_, folder, name);
    }
  }

  void SpecialItem(std::string_view text) override { total_ += ProcessSpecial(mode_, application_, text); }

  uint32_t total() const { return total_; }

 private:
  int mode_;
  int application_;
  bool setupLine_;
  uint32_t total_ = 0;
};

}  // namespace

void AppDataAddHooks(AppDataHooks* hooks) {
  if (hooks != nullptr && std::find(g_hooks.begin(), g_hooks.end(), hooks) == g_hooks.end()) {
    g_hooks.push_back(hooks);
  }
}

void AppDataRemoveAllHooks() { g_hooks.clear(); }

uint32_t AppLinkList::ProcessSpec(int mode, int application, std::string_view label, std::string_view spec) {
  if (application == kAppLinkNone || (mode != 1 && mode != 2)) {
    return 0;
  }
  SpecProcessor processor(mode, application, label);
  AppLinkWalkSpec(spec, processor);
  return processor.total();
}

void SysResetGeometryLabels() { ForEachHooks([&](AppDataHooks& h) { h.GeoResetMeasureLabels(); }); }
