// The user's key assignments and their list "shiftK".
#include "apps/main/key_assign.h"

#include <cstring>

#include "apps/main/main_globals.h"
#include "numtext/mbtext.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "ui/ui_object.h"

namespace {

// Maps 25 keypad keys to user texts, kept in a stored list and mirrored in a table in memory. A
// key's position in kKeys is also its element number in the list and its slot in the table, so one
// index links all three. Load fills the table from the store through the checked readers, and
// HandleKey then works from the table alone. SetText changes only the table and
// KeyAssignWriteStored only the store, so a lasting change that takes effect at once needs both.
// HandleKey does not look at the on/off switch; KeyAssignIsEnabled reports that separately.
struct AssignableKey {
  uint16_t code;
  const char* name;
};

// The order is part of the stored format: "=" is element 0, "1" is element 9 and "EXE" is element
// 24. Moving a row would hand existing texts to other keys.
constexpr AssignableKey kKeys[kKeyAssignKeys] = {
    {0x003D, "="},   {0xEDB8, "x"}, {0xEDB9, "y"}, {0xEDBA, "z"},        {0x005E, "^"},
    {0x002F, "\xEE\x15"}, {0x0028, "("}, {0x0029, ")"}, {0x002C, ","},   {0x0031, "1"},
    {0x0032, "2"},   {0x0033, "3"}, {0x0034, "4"}, {0x0035, "5"},        {0x0036, "6"},
    {0x0037, "7"},   {0x0038, "8"}, {0x0039, "9"}, {0x0030, "0"},        {0x002E, "."},
    {0xEE03, "EXP"}, {0xEE10, "\xEE\x10"}, {0x002D, "-"}, {0x002B, "+"}, {0x000D, "EXE"},
};

struct CommandText {
  const char* text;
  uint16_t command;
};

// Pairs each command text with the number that HandleKey turns into a menu message.
constexpr CommandText kCommands[] = {
    {kKeyAssignCut, 1026},
    {kKeyAssignPaste, 1028},
    {kKeyAssignCopy, 1027},
    {kKeyAssignUndo, 3846},
};

constexpr uint8_t kTextType = 5;
constexpr uint8_t kSwitchOn = 1;

// The list as a reader may trust it: a list of exactly 26 elements.
bool ShapeOk() {
  uint32_t count = 0;
  return McsGetListLength(kKeyAssignFolder, kKeyAssignList, &count) == kMcsOk && count == kKeyAssignElements;
}

// The 16 bytes of an element of the trusted shape, size and type.
bool ReadElement(int index, uint8_t out[kKeyAssignElementBytes]) {
  // Checked on every read, so a list replaced while the program runs is still caught.
  if (!ShapeOk()) return false;
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  if (McsGetListElement(kKeyAssignFolder, kKeyAssignList, static_cast<uint32_t>(index), &size, &address, &type) !=
      kMcsOk)
    return false;
  // The size must match before the copy below, which takes a fixed 16 bytes.
  if (size != kKeyAssignElementBytes || type != kTextType || !address) return false;
  std::memcpy(out, address, kKeyAssignElementBytes);
  return true;
}

int WriteElement(int index, const uint8_t bytes[kKeyAssignElementBytes]) {
  return McsSetListElement(kKeyAssignFolder, kKeyAssignList, kKeyAssignElementBytes, static_cast<uint32_t>(index),
                           kTextType, bytes);
}

}  // namespace

int KeyAssignIndex(uint16_t keyCode) {
  for (int i = 0; i < kKeyAssignKeys; ++i)
    if (kKeys[i].code == keyCode) return i;
  return -1;
}

uint16_t KeyAssignKeyCode(int index) { return index >= 0 && index < kKeyAssignKeys ? kKeys[index].code : 0; }

const char* KeyAssignKeyName(int index) { return index >= 0 && index < kKeyAssignKeys ? kKeys[index].name : ""; }

void KeyAssignReadStored(int index, char out[kKeyAssignElementBytes]) {
  std::memset(out, 0, kKeyAssignElementBytes);
  if (index < 0 || index >= kKeyAssignKeys) return;
  uint8_t bytes[kKeyAssignElementBytes];
  if (!ReadElement(index, bytes)) return;
  // A text must end within its 12 bytes and their terminator.
  const void* end = std::memchr(bytes, 0, kKeyAssignTextBytes + 1);
  if (!end) return;
  // The terminator is not copied; the zeros set at the start provide it and clear whatever
  // followed the text.
  std::memcpy(out, bytes, static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes));
}

int KeyAssignWriteStored(int index, const char* text) {
  if (index < 0 || index >= kKeyAssignKeys) return 0;
  // At most 12 bytes are filled below, so byte 12 stays zero and the reader finds its terminator
  // there even for a full text.
  uint8_t bytes[kKeyAssignElementBytes] = {};
  int n = 0;
  for (const char* p = text ? text : ""; *p && n < kKeyAssignTextBytes;) {
    if (MbIsLeadByte(p)) {
      // A two-byte character goes whole or not at all; a lead byte cut by the
      // terminator ends the text.
      if (n + 2 > kKeyAssignTextBytes || p[1] == 0) break;
      bytes[n++] = static_cast<uint8_t>(p[0]);
      bytes[n++] = static_cast<uint8_t>(p[1]);
      p += 2;
    } else {
      bytes[n++] = static_cast<uint8_t>(*p++);
    }
  }
  return WriteElement(index, bytes);
}

int KeyAssignIsEnabled() {
  uint8_t bytes[kKeyAssignElementBytes];
  return ReadElement(kKeyAssignSwitch, bytes) && bytes[0] == kSwitchOn ? 1 : 0;
}

int KeyAssignSetEnabled(int flag) {
  uint8_t bytes[kKeyAssignElementBytes] = {};
  if (flag) bytes[0] = kSwitchOn;
  // Written directly because KeyAssignWriteStored refuses index 25.
  return WriteElement(kKeyAssignSwitch, bytes);
}

int KeyAssignEnsureList() {
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  // Only element 0 is probed, so 1 does not promise a list of 26; the readers check that
  // themselves.
  if (McsGetListElement(kKeyAssignFolder, kKeyAssignList, 0, &size, &address, &type) == kMcsOk) return 1;
  // Something else under the name is somebody's data: it is not replaced.
  if (McsFindVariable(kKeyAssignFolder, kKeyAssignList) == kMcsOk) return 0;
  return McsCreateList(kKeyAssignFolder, kKeyAssignList, kKeyAssignElementBytes, kKeyAssignElements, kTextType) ==
                 kMcsOk
             ? 1
             : 0;
}

// --- KeyAssignTable ------------------------------------------------------------

void KeyAssignTable::SetText(uint16_t keyCode, const char* text) {
  const int index = KeyAssignIndex(keyCode);
  if (index >= 0) texts_[index] = MbString(text ? text : "");
}

const MbString& KeyAssignTable::Text(int index) const {
  static const MbString kEmpty;
  return index >= 0 && index < kKeyAssignKeys ? texts_[index] : kEmpty;
}

void KeyAssignTable::Clear() {
  for (MbString& text : texts_) text = MbString();
}

void KeyAssignTable::Load() {
  Clear();
  // The result can be ignored: without a usable list each read below gives an empty text, and the
  // table stays empty.
  KeyAssignEnsureList();
  for (int i = 0; i < kKeyAssignKeys; ++i) {
    char text[kKeyAssignElementBytes];
    KeyAssignReadStored(i, text);
    if (text[0]) texts_[i] = MbString(text);
  }
}

int KeyAssignTable::HandleKey(const UiMessage& keyMessage, UiObject* target) const {
  const int index = KeyAssignIndex(keyMessage.data);
  if (index < 0 || !target) return 0;
  const MbString& text = texts_[index];
  if (text.IsEmpty()) return 0;
  // A first byte of 1 marks a command text; anything else is typed character by character.
  if (text.CharAt(0) != 1) {
    for (const char* p = text.Text(); *p;) {
      const uint16_t code = text.CharAtPtr(p);
      // Copying the key message keeps its type and remaining fields, so the target sees an
      // ordinary key press.
      UiMessage copy = keyMessage;
      copy.data = code;
      copy.target = target;
      copy.next = nullptr;
      target->Message(copy);
      // Codes above 0xFF came from two bytes, so the pointer must skip both.
      p += code > 0xFF ? 2 : 1;
    }
    return 1;
  }
  for (const CommandText& c : kCommands) {
    if (!MbEqualCStr(text, c.text)) continue;
    UiMessage copy = keyMessage;
    // The message type carries the command number: 1026 * 16 + 136 = 16552 for cut. The largest
    // here, 3846, gives 61672, which still fits 16 bits; commands above 4087 would not.
    copy.type = static_cast<uint16_t>(c.command * 16 + 136);
    copy.data = c.command;
    copy.target = target;
    copy.next = nullptr;
    target->Message(copy);
    return 1;
  }
  return 0;
}

KeyAssignTable& KeyAssignTableGet() { return AppMainState().keys; }
