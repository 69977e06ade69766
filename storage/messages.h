// Message texts by number: the current language's table, English fallback and the add-in's numbers.
#pragma once

// Handheld text of an add-in's message number 8000 to 8999, or null when it has none.
using MsgAddinCallback = const char* (*)(int number);

// Language numbers of the message tables (1 is English as well).
inline constexpr int kMsgLanguageEnglish = 0;
inline constexpr int kMsgLanguageFrench = 2;
inline constexpr int kMsgLanguageGerman = 3;
inline constexpr int kMsgLanguagePortuguese = 4;
inline constexpr int kMsgLanguageSpanish = 5;

inline constexpr int kMsgAddinFirst = 8000;
inline constexpr int kMsgAddinLast = 8999;

// The text of a message number, zero-terminated in the handheld character set
// (line breaks are 0x0D). 8000 to 8999 ask the installed add-in callback (null
// when none is set); any other number is looked up by MsgGetLanguageText and
// gives null when that fails (numbers outside 0 to 2279 included). Unused
// numbers give an empty text, not null. The text is static; the caller must
// not free it.
const char* MsgGetText(int number);

// The text of number in the current language; mode must be 1. On success
// stores the text in *text and returns true. A language with no text of its
// own for the number falls back to English. A language number outside 0 to 5
// stores an empty text and fails; a wrong mode or a number outside 0 to 2279
// fails and leaves *text unchanged. text must not be null.
bool MsgGetLanguageText(int number, int mode, const char** text);

// The current language number (0 at start); any value is kept, one outside
// 0 to 5 makes the lookups fail.
int MsgGetLanguage();
void MsgSetLanguage(int language);

// Installs the add-in's message callback; null removes it.
void MsgSetAddinCallback(MsgAddinCallback callback);

// Back to the start state: English, no add-in callback. For tests.
void MsgResetState();
