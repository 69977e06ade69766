// Clearing and sizing the registered items: system variables, quoted names and each application's special items.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "storage/app_registry.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "numtext/number_text.h"
#include "storage/system_vars.h"

namespace {

constexpr char kSystem[] = "system";
constexpr int kModeClear = 1;
constexpr uint8_t kFlagType = 5;  // the flag variables and "SolveEq" are plain byte blocks

AppDataHooks g_defaultHooks;
AppDataHooks* g_hooks = &g_defaultHooks;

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

// The default text of a graph view variable; null when it is deleted instead.
const char* ViewDefault(uint16_t code) {
  const int unit = StupGetFlag(kStupFlagAngleUnit);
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
      if (const char* text = ViewDefault(code)) {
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
  g_hooks->StatResetCalcRecord();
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
        if (clear && is("CLIP")) g_hooks->ClipboardCleared();
        return total;
      }
      return 0;
    }
    case kAppLinkSolve:
      if (is("NumericSolveData")) {
        if (!clear) return SizeOfAll({"SolveEq", "SolveUpr", "SolveLwr"});
        McsWriteVariable(kSystem, "SolveEq", kFlagType, 4, nullptr);
        g_hooks->NumericSolveResetBounds();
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
        for (int j = 1; j <= 100; ++j) g_hooks->GraphClearFunction(j);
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
          for (int sequence = 1; sequence <= 3; ++sequence) g_hooks->SequenceClear(sequence, kind);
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
    if (name == "STATSYS") return g_hooks->StatWriteDefaultGraphSettings(), 0;
    if (name == "LISTSYS") return g_hooks->StatListSysReset(), 0;
  }
  McsDeleteVariable(folder.c_str(), name.c_str());
  return 0;
}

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

void AppDataSetHooks(AppDataHooks* hooks) { g_hooks = hooks != nullptr ? hooks : &g_defaultHooks; }

uint32_t AppLinkList::ProcessSpec(int mode, int application, std::string_view label, std::string_view spec) {
  if (application == kAppLinkNone || (mode != 1 && mode != 2)) {
    return 0;
  }
  SpecProcessor processor(mode, application, label);
  AppLinkWalkSpec(spec, processor);
  return processor.total();
}

void SysResetGeometryLabels() { g_hooks->GeoResetMeasureLabels(); }
