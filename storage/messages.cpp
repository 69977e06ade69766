// Message lookup by number over the built-in tables, with the add-in's range and English fallback.
#include "storage/messages.h"

#include "storage/messages_tables.h"

namespace {

struct MsgState {
  int language = kMsgLanguageEnglish;
  MsgAddinCallback addin = nullptr;
};

MsgState g_msg;

// Texts translated so far for the other languages; a number not listed here
// falls back to English, so a partial translation never shows a blank.
struct MsgTranslation {
  int number;
  const char* text;
};

constexpr MsgTranslation kFrenchTexts[] = {
  {340, "ERREUR!"},
};

const char* TranslatedText(int language, int number) {
  if (language != kMsgLanguageFrench) {
    return nullptr;
  }
  for (const MsgTranslation& entry : kFrenchTexts) {
    if (entry.number == number) {
      return entry.text;
    }
  }
  return nullptr;
}

}  // namespace

bool MsgGetLanguageText(int number, int mode, const char** text) {
  if (mode != 1) {
    return false;
  }
  const int language = g_msg.language;
  if (language < 0 || language > kMsgLanguageSpanish) {
    *text = "";
    return false;
  }
  // Callers are meant to pass only numbers that exist; one that does not must
  // still not read outside the table.
  if (number < 0 || number >= kMsgTableSize) {
    return false;
  }
  const char* translated = TranslatedText(language, number);
  *text = translated != nullptr ? translated : kMsgEnglishTexts[number];
  return true;
}

const char* MsgGetText(int number) {
  if (number >= kMsgAddinFirst && number <= kMsgAddinLast) {
    return g_msg.addin != nullptr ? g_msg.addin(number) : nullptr;
  }
  const char* text = nullptr;
  return MsgGetLanguageText(number, 1, &text) ? text : nullptr;
}

int MsgGetLanguage() { return g_msg.language; }

void MsgSetLanguage(int language) { g_msg.language = language; }

void MsgSetAddinCallback(MsgAddinCallback callback) { g_msg.addin = callback; }

void MsgResetState() { g_msg = MsgState{}; }
