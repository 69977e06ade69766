// The home folder, the backups folder and the host file names the program makes.
#include "app/model/home_folder.h"

#include <sys/stat.h>

#include <QStandardPaths>
#include <QString>
#include <unordered_map>

#include "app/model/settings.h"
#include "numtext/mbunicode.h"
#include "platform/wildcard.h"

namespace {

// Settles where the program keeps its files on the host and converts names between handheld text
// and the host's UTF-8. The home folder comes from the stored setting or a default under the
// documents folder, and is held in one cached string that the backups and image folders build on.
// For display, host names are decoded one UTF-8 character at a time and looked up in a reverse
// table built at first use.
std::string& CachedHome() {
  static std::string home;
  return home;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// lstat looks at the link itself, so even a link whose target is gone counts as holding its name.
bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The second check accepts a folder that something else made between the first check and mkdir.
// mkdir makes one level only, so callers go from the top down.
bool EnsureDirectory(const std::string& path) { return IsDirectory(path) || mkdir(path.c_str(), 0777) == 0 || IsDirectory(path); }

}  // namespace

std::string ExchangeDefaultHomeFolder() {
  std::string documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
  if (documents.empty() || !EnsureDirectory(documents)) return {};
  const std::string norva = documents + "/NORVA";
  const std::string home = norva + "/RX-TL4";
  if (!EnsureDirectory(norva) || !EnsureDirectory(home)) return {};
  ProfileString setting("Settings", "App", kSettingHomeFolder, false);
  // A stored folder wins over the default, but only after both default levels exist; if they
  // cannot be made, the result is empty even with a setting stored.
  if (!setting.Value().empty()) return setting.Value();
  setting = home;
  return home;
}

std::string ExchangeGetHomeFolder() {
  std::string& cache = CachedHome();
  if (cache.empty()) cache = ExchangeDefaultHomeFolder();
  const std::string stored = ProfileString("Settings", "App", kSettingHomeFolder, true).Value();
  // The setting is read again at each call, so a changed home folder takes effect at once. An
  // empty setting leaves the cached folder in use.
  if (!stored.empty() && stored != cache) cache = stored;
  return cache;
}

std::string ExchangeBackupsFolder() { return ExchangeGetHomeFolder() + "/Backups"; }

bool ExchangeEnsureBackupsFolder() {
  const std::string home = ExchangeGetHomeFolder();
  return !home.empty() && EnsureDirectory(home + "/Backups");
}

std::string ExchangeLastImageFolder() {
  const std::string last = RegistryString(kSettingLastImagePath);
  return IsDirectory(last) ? last : ExchangeGetHomeFolder();
}

std::string ExchangeUniquePath(const std::string& path, const std::string& extension) {
  std::string base = path;
  const size_t slash = base.find_last_of('/');
  const size_t dot = base.find_last_of('.');
  // The dot must lie in the last path part and not begin it: "/x/a.tba" is cut to "/x/a", while
  // "/a.b/file" and "/x/.cfg" stay whole.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) base.resize(dot);
  std::string candidate = base + extension;
  for (int n = 1; Exists(candidate); ++n) candidate = base + "-" + std::to_string(n) + extension;
  return candidate;
}

bool ExchangeIsManagedFile(const std::string& name) { return WildcardMatchList(name, "*.vtb;*.xtb;*.tba;*.lng"); }

std::string ExchangeHostFileName(const std::string& handheldText, const std::string& fallback) {
  const std::string text = handheldText.substr(0, handheldText.find('\0'));
  const std::u16string wide = MbTextConverter::ToWide(text.c_str(), static_cast<int>(text.size()));
  std::string name = QString::fromStdU16String(wide).toStdString();
  // Removed before the check for dot names, because dropping a slash can produce one: "./."
  // becomes "..", which then gives the fallback.
  std::erase_if(name, [](char c) { return c == '/' || c == '\0'; });
  if (name.empty() || name == "." || name == "..") return fallback;
  return name;
}

namespace {

// The handheld code of each Unicode character that has one (the reverse of MbCharToUnicode).
const std::unordered_map<uint32_t, uint16_t>& HandheldCodes() {
  static const std::unordered_map<uint32_t, uint16_t> codes = [] {
    std::unordered_map<uint32_t, uint16_t> made;
    for (uint32_t c = 0x20; c <= 0xFF; ++c) {
      // 0x7F is no character; the leads of two-byte characters are none on their own.
      if (c != 0x7F && (c < 0xEC || c > 0xEE)) made.emplace(c, static_cast<uint16_t>(c));
    }
    for (uint32_t lead = 0xEC; lead <= 0xEE; ++lead) {
      for (uint32_t trail = 0x01; trail <= 0xFF; ++trail) {
        const auto code = static_cast<uint16_t>(lead << 8 | trail);
        const uint16_t unicode = MbCharToUnicode(code);
        // A result equal to the code itself is taken as no mapping. emplace leaves an existing key
        // alone, so the single-byte codes entered above also win over two-byte ones.
        if (unicode != code && unicode >= 0x20) made.emplace(unicode, code);  // the first code wins
      }
    }
    return made;
  }();
  return codes;
}

// The next character of UTF-8 text at *at; false (one byte passed over) for a byte that
// starts no well-formed character.
bool NextUtf8(const std::string& text, size_t* at, uint32_t* character) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(*at);
  // The high bits of the first byte give the length; 0 marks a continuation byte or a lead that
  // UTF-8 does not have.
  int length = first < 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : (first & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || *at + length > text.size()) {
    ++*at;
    return false;
  }
  // The mask keeps the payload bits of the lead byte. For C3 A9 it is 0x7F >> 2 = 0x1F, which
  // leaves 3; the loop then makes 3 << 6 | 0x29 = 0xE9.
  uint32_t value = length == 1 ? first : first & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(*at + i) & 0xC0) != 0x80) {
      ++*at;
      return false;
    }
    value = value << 6 | (byte(*at + i) & 0x3F);
  }
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses characters written longer than needed, surrogates and values past the Unicode range.
  // C0 AF decodes to 0x2F, below the 0x80 that two bytes must reach.
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++*at;
    return false;
  }
  *at += static_cast<size_t>(length);
  *character = value;
  return true;
}

}  // namespace

std::string ExchangeHostDisplayText(const std::string& hostName) {
  std::string text;
  for (size_t at = 0; at < hostName.size();) {
    uint32_t character = 0;
    const bool read = NextUtf8(hostName, &at, &character);
    const auto found = read ? HandheldCodes().find(character) : HandheldCodes().end();
    if (found == HandheldCodes().end()) {
      text += '?';
    } else if (found->second > 0xFF) {
      // The lead byte goes first, matching how the table's codes were put together.
      text += static_cast<char>(found->second >> 8);
      text += static_cast<char>(found->second & 0xFF);
    } else {
      text += static_cast<char>(found->second);
    }
  }
  return text;
}

void ExchangeResetHomeFolderForTest() { CachedHome().clear(); }

std::string ExchangeFormatTime(time_t time, const char* pattern) {
  if (!pattern) return {};
  std::tm local {};
  if (!localtime_r(&time, &local)) return {};
  char text[128];
  const size_t length = std::strftime(text, sizeof text, pattern, &local);
  // strftime answers 0 when the result does not fit and leaves the buffer unspecified; building
  // from the length gives an empty string then.
  return std::string(text, length);
}
