// The setup commands: each writes set-up flags (written through to their
// variables by the flag service), a few also the names of the lists and the
// picture they choose, and the financial format commands change the
// financial settings through the engine's financial services.
#include <cstring>
#include <vector>

#include "cas/commands/finance/fin_services.h"
#include "cas/core/cas_settings.h"
#include "numtext/prgtext.h"
#include "program/prg_arguments.h"
#include "program/prg_command_table.h"
#include "program/prg_commands.h"
#include "program/prg_engine_services.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kErrSyntax = 2;
constexpr int kErrArgument = 8;
constexpr int kErrDomain = 16;
constexpr int kErrInvalidName = 38;

constexpr uint8_t kTypeList = 10;
constexpr uint8_t kTypePicture = 77;
constexpr uint8_t kTypeString = 5;
constexpr uint32_t kSetupElementSize = 12;

// The keyword arguments are these tokens as they stand in the run form.
constexpr uint16_t kTokOffWord = 0xE8B8;
constexpr uint16_t kTokOnWord = 0xE8B9;
constexpr uint16_t kTokBox = 0xE8BF;
constexpr uint16_t kTokStepDisp = 0xE8E4;
constexpr uint16_t kTokTableInput = 0xE8E6;
constexpr uint16_t kTokNumberWord = 0xE929;
constexpr uint16_t kTokVWin = 0xE896;
constexpr uint16_t kTokList1 = 0xE45D;

// One accepted argument word and the flag value it gives.
struct Word {
  uint16_t token;
  uint8_t value;
};
constexpr Word kOnOff[] = {{kTokOnWord, 1}, {kTokOffWord, 0}};

// The argument of a one-argument command: its text (length 0 when missing).
// A second argument gives 2 after its "," is stepped over.
int ReadSingle(const char** position, const char** text, int* length) {
  uint8_t flags = 0;
  PrgGetArgumentText(position, text, length, &flags);
  if (!(flags & kPrgArgPresent)) {
    if (!(flags & kPrgArgLast)) PrgNextArgument(position);
    return kErrSyntax;
  }
  if (!(flags & kPrgArgLast)) {
    PrgNextArgument(position);
    return kErrSyntax;
  }
  return 0;
}

uint16_t TokenOf(const char* text, int length) {
  if (length != 2) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(text[0]) << 8 | static_cast<uint8_t>(text[1]));
}

// 0..6 for the system lists list1 to list6 (1 to 6 as flag values), -1 otherwise.
int SystemList(const char* text, int length) {
  const uint16_t token = TokenOf(text, length);
  return token >= kTokList1 && token < kTokList1 + 6 ? token - kTokList1 + 1 : -1;
}

// Every failure leaves the position at the statement end.
int Finished(const char** position, int code) {
  if (code) PrgSkipStatement(position);
  return code;
}

// A command of one keyword argument that sets one flag.
template <size_t N>
int SetByWord(const char** position, int flag, const Word (&words)[N]) {
  const char* text = nullptr;
  int length = 0;
  if (int c = ReadSingle(position, &text, &length)) return Finished(position, c);
  const uint16_t token = TokenOf(text, length);
  for (const Word& w : words)
    if (w.token == token) {
      StupSetFlag(flag, w.value);
      return 0;
    }
  return Finished(position, kErrSyntax);
}

// A command without argument: anything after it gives 2.
int NoArgument(const char** position) {
  const char* text = nullptr;
  int length = 0;
  uint8_t flags = 0;
  PrgGetArgumentText(position, &text, &length, &flags);
  if (flags == kPrgArgLast) return 0;
  return Finished(position, kErrSyntax);
}

int SetFlagNoArgument(const char** position, int flag, uint8_t value) {
  if (int c = NoArgument(position)) return c;
  StupSetFlag(flag, value);
  return 0;
}

// A digit argument "0" to "9" (or the digits given): the display format and its digits.
int SetFormat(const char** position, uint8_t format, char least, char most) {
  const char* text = nullptr;
  int length = 0;
  if (int c = ReadSingle(position, &text, &length)) return Finished(position, c);
  if (length != 1 || text[0] < least || text[0] > most) return Finished(position, kErrSyntax);
  StupSetFlag(0, format);
  StupSetFlag(1, static_cast<uint8_t>(text[0] - '0'));
  return 0;
}

// A variable argument: the list or picture must exist outside "system" and
// the local levels; its folder and name, readable, go into elements first and
// first + 1 of the set-up list.
int RecordVariable(const char* text, int length, uint8_t type, const char* list, uint32_t count, uint32_t first) {
  PrgVarName v{};
  if (PrgParseVarName(text, length, &v, 2, true) != 0 || v.kind != kPrgVarPlain) return kErrInvalidName;
  char folder[9] = {}, name[9] = {};
  std::memcpy(folder, v.folder, 8);
  std::memcpy(name, v.name, 8);
  uint8_t found = 0;
  if (folder[0]) {
    if (McsFindVariable(folder, name, &found) != kMcsOk) return kErrArgument;
  } else if (McsResolveFetchFolder(folder, name, &found) != kMcsOk) {
    return kErrArgument;
  }
  if (found != type || std::strcmp(folder, "system") == 0 || std::strncmp(folder, "@LOCAL", 6) == 0)
    return kErrArgument;
  uint32_t elements = 0;
  if (McsGetListLength("system", list, &elements) != kMcsOk || elements < count)
    if (int e = McsCreateList("system", list, kSetupElementSize, count, kTypeString)) return PrgMapMcsError(e);
  const char* parts[2] = {folder, name};
  for (uint32_t k = 0; k < 2; ++k) {
    std::vector<char> readable(kTokBufferSize, 0);
    int n = 0;
    if (PrgDetokenize(parts[k], readable.data(), &n) != 0 || n >= static_cast<int>(kSetupElementSize))
      return kErrArgument;
    char element[kSetupElementSize] = {};
    std::memcpy(element, readable.data(), static_cast<size_t>(n));
    if (int e = McsSetListElement("system", list, kSetupElementSize, first + k, kTypeString, element))
      return PrgMapMcsError(e);
  }
  return 0;
}

// SetTVariable and SetSmryTable: a keyword (value 0), list1 to list6 (1 to
// 6) or a list variable (7, with the second flag set to 1).
int SetTableSource(const char** position, uint16_t keyword, int flag, uint32_t first) {
  const char* text = nullptr;
  int length = 0;
  if (int c = ReadSingle(position, &text, &length)) return Finished(position, c);
  if (TokenOf(text, length) == keyword) {
    StupSetFlag(flag, 0);
    return 0;
  }
  if (const int list = SystemList(text, length); list > 0) {
    StupSetFlag(flag, static_cast<uint8_t>(list));
    return 0;
  }
  if (int c = RecordVariable(text, length, kTypeList, "StupList", 4, first)) return Finished(position, c);
  StupSetFlag(flag, 7);
  StupSetFlag(flag + 1, 1);
  return 0;
}

int SetFinance(const char** position, int setting, int value) {
  if (int c = NoArgument(position)) return c;
  const CasFinServices& fin = CasGetFinServices();
  if (!fin.FinSetFormatSetting) return kErrDomain;
  fin.FinSetFormatSetting(setting, value);
  return 0;
}

// After the coordinate display or the derivative display changed, the graph
// applications are told through the editors' notification, which they install.
void TellGraphSettings() { PrgNotifyEditors(); }

void SetDecimalMode(uint8_t decimal) {
  StupSetFlag(4, decimal);
  CasSetDecimalFlag(decimal);
}

}  // namespace

int PrgSetNormal(const char** position) { return SetFormat(position, 0, '1', '2'); }
int PrgSetFix(const char** position) { return SetFormat(position, 1, '0', '9'); }
int PrgSetSci(const char** position) { return SetFormat(position, 2, '0', '9'); }

int PrgSetDegree(const char** position) { return SetFlagNoArgument(position, 2, 0); }
int PrgSetRadian(const char** position) { return SetFlagNoArgument(position, 2, 1); }
int PrgSetGrad(const char** position) { return SetFlagNoArgument(position, 2, 2); }
int PrgSetReal(const char** position) { return SetFlagNoArgument(position, 3, 1); }
int PrgSetComplex(const char** position) { return SetFlagNoArgument(position, 3, 2); }

int PrgSetStandard(const char** position) {
  if (int c = NoArgument(position)) return c;
  SetDecimalMode(0);
  return 0;
}
int PrgSetDecimal(const char** position) {
  if (int c = NoArgument(position)) return c;
  SetDecimalMode(1);
  return 0;
}

int PrgSetCellWidth(const char** position) {
  const char* text = nullptr;
  int length = 0;
  if (int c = ReadSingle(position, &text, &length)) return Finished(position, c);
  if (length != 1 || text[0] < '2' || text[0] > '4') return Finished(position, kErrSyntax);
  StupSetFlag(6, static_cast<uint8_t>(text[0] - '2'));
  return 0;
}

int PrgSetXDisp(const char** position) {
  if (int c = SetByWord(position, 7, kOnOff)) return c;
  TellGraphSettings();
  return 0;
}

int PrgSetTVariable(const char** position) { return SetTableSource(position, kTokTableInput, 8, 0); }
int PrgSetSmryTableQD(const char** position) { return SetByWord(position, 10, kOnOff); }
int PrgSetSmryTable(const char** position) { return SetTableSource(position, kTokVWin, 11, 2); }
int PrgSetFunc(const char** position) { return SetByWord(position, 13, kOnOff); }
int PrgSetCoord(const char** position) { return SetByWord(position, 14, kOnOff); }
int PrgSetGrid(const char** position) { return SetByWord(position, 15, kOnOff); }
int PrgSetAxes(const char** position) {
  static constexpr Word kWords[] = {{kTokOnWord, 1}, {kTokOffWord, 0}, {kTokNumberWord, 2}};
  return SetByWord(position, 16, kWords);
}
int PrgSetLabel(const char** position) { return SetByWord(position, 17, kOnOff); }
int PrgSetLeadCursor(const char** position) { return SetByWord(position, 18, kOnOff); }

int PrgSetBG(const char** position) {
  const char* text = nullptr;
  int length = 0;
  if (int c = ReadSingle(position, &text, &length)) return Finished(position, c);
  if (TokenOf(text, length) == kTokOffWord) {
    StupSetFlag(19, 0);
    return 0;
  }
  if (int c = RecordVariable(text, length, kTypePicture, "StupPict", 2, 0)) return Finished(position, c);
  StupSetFlag(19, 1);
  StupSetFlag(20, 1);
  return 0;
}

int PrgSetSimulGraph(const char** position) { return SetByWord(position, 21, kOnOff); }
int PrgSetDeriv(const char** position) {
  if (int c = SetByWord(position, 22, kOnOff)) return c;
  TellGraphSettings();
  return 0;
}
int PrgSetDispGCon(const char** position) { return SetByWord(position, 23, kOnOff); }
int PrgSetStatWinAuto(const char** position) {
  static constexpr Word kWords[] = {{kTokOnWord, 0}, {kTokOffWord, 1}};
  return SetByWord(position, 24, kWords);
}
int PrgSetDrawCon(const char** position) { return SetFlagNoArgument(position, 25, 0); }
int PrgSetDrawPlt(const char** position) { return SetFlagNoArgument(position, 25, 1); }
int PrgSetSequence(const char** position) {
  static constexpr Word kWords[] = {{kTokOnWord, 1}, {kTokOffWord, 0}, {kTokStepDisp, 2}};
  return SetByWord(position, 26, kWords);
}
int PrgSetCoordRect3D(const char** position) { return SetFlagNoArgument(position, 27, 0); }
int PrgSetCoordPol3D(const char** position) { return SetFlagNoArgument(position, 27, 1); }
int PrgSetCoordOff3D(const char** position) { return SetFlagNoArgument(position, 27, 2); }
int PrgSetAxes3D(const char** position) {
  static constexpr Word kWords[] = {{kTokOnWord, 1}, {kTokOffWord, 0}, {kTokBox, 2}};
  return SetByWord(position, 28, kWords);
}
int PrgSetLabel3D(const char** position) { return SetByWord(position, 29, kOnOff); }

int PrgDefaultSetup(const char** position) {
  if (int c = NoArgument(position)) return c;
  StupResetFlags();
  // The engine's own Decimal flag follows the set-up's Standard/Decimal item.
  CasSetDecimalFlag(StupGetFlag(4) == 1 ? 1 : 0);
  PrgNotifyEditors();
  return 0;
}

int PrgPmtBgn(const char** position) { return SetFinance(position, 0, 1); }
int PrgPmtEnd(const char** position) { return SetFinance(position, 0, 0); }
int PrgDateMode365(const char** position) { return SetFinance(position, 1, 0); }
int PrgDateMode360(const char** position) { return SetFinance(position, 1, 1); }
int PrgPeriodsAnnual(const char** position) { return SetFinance(position, 3, 0); }
int PrgPeriodsSemi(const char** position) { return SetFinance(position, 3, 1); }
