// System services shared by the handheld software: busy and break flags, error
// codes to messages, the error, confirmation and input boxes, clearing all
// variables, function-name lists and the presentation-file table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/mcs_image.h"

// ---------------------------------------------------------------------------
// Busy state around long computations

// Starts a computation: when not busy, sets the busy flag, counts it and keeps
// the minute and second of the UTC clock; returns that minute. When already
// busy it changes nothing and returns the busy flag (1).
uint8_t SysBeginBusy();
// Ends it: clears the break request; 1 when a computation was running (it is
// no longer), 0 when none was.
int SysEndBusy();
void SysSetBreakRequest(uint8_t value);
// Sets the break request and returns the previous value.
uint8_t SysExchangeBreakRequest(uint8_t value);
uint8_t SysGetBreakRequest();
uint32_t SysGetBusyCount();
// The busy state: 1 between SysBeginBusy and SysEndBusy, else 0.
uint8_t SysBusyFlag();
// Code of a pending interrupt (break) request that long loops poll: 0 none,
// 1 Break. Without an installed source it always answers 0; the exchange
// program installs none, tests install one that breaks after some polls.
uint16_t SysPendingInterrupt();
using SysInterruptSource = uint16_t (*)();
// Installs the source of SysPendingInterrupt (null: none) and returns the previous one.
SysInterruptSource SysSetInterruptSource(SysInterruptSource source);
// The diagnostic mode byte: 0, since nothing in this system enters that mode
// (tests set SysState().diagnosticMode).
uint8_t SysGetDiagnosticMode();
// Keeps a status value that nothing reads.
void SysSetStatusValue(uint32_t value);
// The result code of the last application save that was asked for (0 success): the
// application stores it, whoever asked for the save reads it.
void SysSetSaveResult(int code);
int SysGetSaveResult();
// The shared default operation: does nothing, answers 0.
int StubReturnZero();

// ---------------------------------------------------------------------------
// Error codes and boxes

// Message number of a general error code of the handheld software (the
// decimal layer, the algebra engine, the applications): 0 for 0, 415
// ("Exception Error Occurred.") for codes without a message of their own.
int SysErrorMessageId(int code);

// Styles, flags and answers of the toolkit's message boxes.
inline constexpr int kSysBoxStyleError = 34;      // one "OK" button
inline constexpr int kSysBoxStyleWarning = 194;   // a warning with choices
inline constexpr int kSysBoxStyleConfirm = 1058;  // "OK" and "Cancel"
inline constexpr int kSysBoxFlagOption = 16;      // adds an option
inline constexpr int kSysBoxClosed = 1000;        // closed without a button, or never shown
inline constexpr int kSysBoxOk = 1002;            // the first button
inline constexpr int kSysBoxCancel = 1003;
inline constexpr int kSysBoxYes = 1006;

// One box the handheld software asks for: texts in the handheld character set.
struct SysMessageBox {
  std::string title;
  std::string firstLine;  // may be empty
  std::string text;
  int style = kSysBoxStyleError;
  int flags = 0;
  // A text-input box: the entry field's text (in: the initial text; out: what
  // was typed) and its length limit in bytes. Null for the other boxes.
  std::string* input = nullptr;
  int inputLimit = 0;
  // The limit counts characters (a two-byte character is one), else bytes.
  bool inputLimitInCharacters = false;
  // The keyboard's entry mode the caller asks for (0 as it stands).
  int inputMode = 0;
};

// Shows a box modally and answers the id of the button that closed it. The
// toolkit installs its own at start-up; without one (the exchange program
// never starts the handheld's window system) no box is shown and every box
// answers kSysBoxClosed, so that nothing is confirmed that nobody saw.
using SysMessageBoxHook = int (*)(const SysMessageBox& box);
// Installs the hook (null: the default) and returns the previous one.
SysMessageBoxHook SysSetMessageBoxHook(SysMessageBoxHook hook);
// Shows a box through the installed hook; kSysBoxClosed without one.
int SysShowMessageBox(const SysMessageBox& box);

// The error box of a code: title "ERROR!" (340), the code's message, style 34,
// the option flag when extra is not 0. Code 0, or a call while an error box
// is already open (from inside its own message loop), shows nothing and
// answers 1002.
int SysShowError(int code, int extra);
// McsNormaliseName on name (a buffer of at least 9 bytes, rewritten as that
// rule does): 0 when the name is usable; otherwise a box titled "Invalid
// Name" (399) with the name and the error's message, then 1.
int SysCheckNameWithMessage(char* name);
// "Clear All" (48) / "Are you sure?" (161), style 1058: the box's answer.
int SysConfirmClearAll();
// A box titled "ERROR!" with the line "ErrorCode = 0x" and the code as eight
// hexadecimal digits, then message 415; the box's answer, 0 for code 0.
int SysShowExceptionError(uint32_t code);
// Asks "Clear All Variables" (1572, 1573) and, when answered with the first
// button, clears them: 1 when every variable to clear went, else 0.
int SysConfirmClearAllVariables();
// The text-input dialog: prompt, a field showing buffer (zero-terminated,
// at least limit + 1 bytes) and "OK" / "Cancel". With "OK" and a non-empty
// text, the text (cut to limit bytes on a character boundary) replaces
// buffer. An empty text never confirms: the answer is then kSysBoxClosed.
int SysInputText(const char* prompt, char* buffer, int limit, int style);
// The name entry: a titled text-input dialog whose field takes up to
// maxLength characters, starting from buffer's text (bufferSize bytes, at
// least 1). 1002 with the typed text in buffer; a text that does not fit the
// buffer is refused with the "Invalid Name" box ("Name is up to 8 bytes.")
// and nothing is copied (the answer is then kSysBoxClosed), as is an empty
// one. Other answers leave buffer alone.
int SysNameDialog(const char* title, const char* prompt, char* buffer, int maxLength, int inputMode,
                  size_t bufferSize);
// The box shown when memory runs out: "ERROR!" and message 430; its answer.
int SysShowLowMemoryBox();

// Width of a text (bytes of handheld text) in the label's font.
using SysTextWidth = std::function<int(std::string_view text)>;
// What a label of width shows of text: the text when it fits, otherwise the
// longest prefix of whole characters followed by the ellipsis (0xEE 0x8F)
// that still fits.
std::string SysFitText(const char* text, int width, const SysTextWidth& widthOf);

// ---------------------------------------------------------------------------
// Variables

// Deletes, in every folder the Variable Manager lists ("main", the user
// folders and "library") other than "Presystm", every variable of type 1, 2,
// 5, 6, 10, 12 or 18 except "FilKanri" and "FilNumbr". A variable that cannot
// be deleted (locked, protected) stays and the walk goes on past it.
// Returns 0, or the first failure when anything to clear stayed.
McsError SysClearAllVariables();

inline constexpr int kSysListSlot = 19;  // "folder\name" and a terminator
// Writes the names of at most 300 variables of type in folder into 19-byte
// slots of buffer (zero-filled by the caller): "folder\name", or the name
// alone when folder is the current folder. Returns how many.
int SysListVariablesOfType(const char* folder, uint8_t type, char* buffer);
// The function variables (type 72) of every listed folder in 19-byte slots,
// followed by one empty slot.
std::vector<char> SysListFunctionNames();

// ---------------------------------------------------------------------------
// Presentation files

// The byte of "Presystm"/"PreFilNo" into *number: 1 on success, else 0.
int PresGetFileNumber(uint8_t* number);
// Set-up flag 46 := (number != 255), then the byte of "PreFilNo", without
// marking memory changed: 1 on success, else 0.
int PresSetFileNumber(uint8_t number);
// The first 8 bytes of element index of "Presystm"/"PreFiles" into out (at
// least 9 bytes; a terminator follows them): 1 on success, else 0.
int PresReadFileEntry(int index, char* out);
// 1 when the folder exists and holds "FilKanri" of type 10 and "FilNumbr" of
// type 5, else 0.
int PresIsPresentationFolder(const char* folder);
// 1 when "FilKanri" or "FilNumbr" of the folder is locked, else 0.
int PresFolderIsLocked(const char* folder);

// ---------------------------------------------------------------------------
// State

// Stores a text as "Answer" (the algebra engine's); 0 or the engine's code.
using SysAnswerStoreHook = int (*)(const char* text);

// Told by the applications after they saved a document variable (folder, name
// and the document's 32-bit tag), so that the exchange program can pass it on.
// The store owns the slot because the applications sit below the link library.
using SysVariableStoredHook = void (*)(const char* folder, const char* name, uint32_t tag);
// Installs the hook (null: none) and returns the previous one.
SysVariableStoredHook SysSetVariableStoredHook(SysVariableStoredHook hook);
// Hands the saved variable to the installed hook; nothing without one.
void SysNotifyVariableStored(const char* folder, const char* name, uint32_t tag);

// Every global of the system services and the system initialisation.
struct SysGlobals {
  uint8_t busy = 0;
  uint8_t breakRequest = 0;
  uint32_t busyCount = 0;
  uint8_t startMinute = 0;  // UTC minute and second when the computation began
  uint8_t startSecond = 0;
  uint8_t busyStatus[2] = {};  // the status bytes the busy pair clears
  uint32_t statusValue = 0;
  int saveResult = 0;
  bool errorBoxOpen = false;  // the error box's guard against nesting
  SysMessageBoxHook messageBox = nullptr;
  SysAnswerStoreHook answerStore = nullptr;
  SysVariableStoredHook variableStored = nullptr;
  SysInterruptSource interruptSource = nullptr;
  uint8_t multiStatementFunctions = 0;  // functions may hold several statements
  // The diagnostic (debug) mode byte: 0 in this system; only tests set it.
  uint8_t diagnosticMode = 0;
};

SysGlobals& SysState();
// Whether a function's body may hold several statements (":" or a line break).
uint8_t SysMultiStatementFunctionsAllowed();
void SysSetMultiStatementFunctionsAllowed(uint8_t allowed);
// Back to the start state (no hooks installed). For tests.
void SysResetState();
