// The user's key assignments: a text for each of 25 keys of the keypad, typed in place of
// the key's own character (or one of four editing commands) while the assignments are on.
// They are stored as the list "shiftK" in "system": 26 elements of 16 bytes, element type 5;
// elements 0 to 24 the texts (at most 12 bytes, zero-terminated, zeros after), element 25
// the switch (first byte 1 when on).
//
// "shiftK" comes from outside (virtual handheld files, the link), so every reader checks
// it: a list of another element count, an element of another size or type, or a text
// without its terminator in its first 13 bytes reads as no assignment (element 25 as off).
// Readers never rewrite it.
#pragma once

#include <cstdint>

#include "ui/mb_string.h"
#include "ui/ui_message.h"

class UiObject;

inline constexpr int kKeyAssignKeys = 25;
inline constexpr int kKeyAssignElements = 26;
inline constexpr int kKeyAssignElementBytes = 16;
inline constexpr int kKeyAssignTextBytes = 12;
inline constexpr int kKeyAssignSwitch = 25;
inline constexpr char kKeyAssignFolder[] = "system";
inline constexpr char kKeyAssignList[] = "shiftK";

// The key's index 0 to 24, or -1 when the key cannot be assigned.
int KeyAssignIndex(uint16_t keyCode);
// The key code of an index, 0 outside 0 to 24.
uint16_t KeyAssignKeyCode(int index);
// The key's name in the handheld characters, "" outside 0 to 24.
const char* KeyAssignKeyName(int index);

// Element index of "shiftK" into out (16 bytes); an empty text when the index is not 0 to
// 24 or the element does not read as an assignment (see above).
void KeyAssignReadStored(int index, char out[kKeyAssignElementBytes]);
// Writes text as element index (type 5): at most its first 12 bytes, cut at its terminator
// and never inside a two-byte character, zeros after. Nothing outside 0 to 24; 0 or the
// store's code.
int KeyAssignWriteStored(int index, const char* text);
// 1 when element 25 reads as on, else 0.
int KeyAssignIsEnabled();
// Element 25 as the one-byte text 0x01 (zeros after) when flag is set, else 16 zeros.
int KeyAssignSetEnabled(int flag);
// 1 when "shiftK" has an element 0 or was created now (26 empty elements); 0 when it could
// not be created, or when a variable of that name that is no list already stands there
// (it is left as it is).
int KeyAssignEnsureList();

// The four editing commands a text may name instead of characters: 0x01, a blank and a
// letter.
inline constexpr char kKeyAssignCut[] = "\x01 X";
inline constexpr char kKeyAssignCopy[] = "\x01 C";
inline constexpr char kKeyAssignPaste[] = "\x01 V";
inline constexpr char kKeyAssignUndo[] = "\x01 Z";

// The loaded assignments: 25 texts in key index order. The program has one (the
// library's globals, KeyAssignTableGet).
class KeyAssignTable {
 public:
  // The table's text of a key; nothing for a key that cannot be assigned.
  void SetText(uint16_t keyCode, const char* text);
  const MbString& Text(int index) const;
  // Empties the texts, creates "shiftK" when it does not exist, then takes each element
  // that reads as an assignment.
  void Load();
  // Empties the texts.
  void Clear();
  // With a text for the key message's key (its data word): sends target, straight to its
  // handler, a copy of the message for each character of the text (data the character's
  // code), or for a command text the menu-command message of the command; 1 then. 0 when
  // the key goes its normal way (no text, or a command text of no command).
  int HandleKey(const UiMessage& keyMessage, UiObject* target) const;

 private:
  MbString texts_[kKeyAssignKeys];
};

KeyAssignTable& KeyAssignTableGet();
