// Naming rules and renames of items.
#include "app/model/item_names.h"

#include <cerrno>
#include <string_view>

#include "app/model/conflicts.h"
#include "app/model/exchange_item.h"
#include "app/model/settings.h"
#include "platform/file_rename.h"

namespace {

// Checks typed names and carries out renames, showing the user which rule was broken. Refuse hands
// back false, so a check can show its message and answer in one return. Folder and entry renames
// share RenameStored, which tests only length and duplicates, so the character rules must have
// been applied before; image and virtual handheld renames run both checks themselves. An item's
// stored and display names are set only after its store has accepted the rename.
bool Refuse(const char* text) {
  ExchangeShowError("Invalid Name", text, false);
  return false;
}

std::string WithoutSign(const std::string& text) {
  return text.size() > 2 && text.compare(0, 2, "\xEE\x7B") == 0 ? text.substr(2) : text;
}

// The shared part of the folder and entry renames, after the unchanged text was answered.
bool RenameStored(ExchangeItem& item, const std::string& text, const std::string& suffix, const char* exists) {
  // The length is measured on the typed text, in bytes, while the duplicate search uses the stored
  // name with its suffix. An item without a parent skips that search.
  if (!ExchangeCheckNameLength(item, text)) return false;
  const std::string stored = text + suffix;
  if (item.Parent() && item.Parent()->FindChild(stored)) return Refuse(exists);
  DataStore* store = item.GetStore();
  if (!store || !store->Rename(&item, stored)) return false;
  item.SetDisplayName(text);
  return true;
}

}  // namespace

bool ExchangeCheckItemName(const std::string& name) {
  if (!name.empty() && name[0] == '.') return Refuse("Name may not start with '.'");
  // Host names are UTF-8: no byte of a multi-byte character is below 0x80, so a byte search
  // never meets half a character.
  for (unsigned char c : name) {
    // The unsigned byte matters: as a signed char, a byte from 0x80 up would be negative and pass
    // for a control byte.
    if (std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos || c < 0x20 ||
        c == 0x7F) {
      return Refuse("Name may not contain \\/:*?\"<>|");
    }
  }
  // Nothing is trimmed; last only tells whether a non-blank byte exists. An empty name skips the
  // loop and is refused here.
  const size_t last = name.find_last_not_of(" \t\n\v\f\r");
  if (last == std::string::npos) return Refuse("Name may not be blank");
  return true;
}

bool ExchangeCheckHandheldName(const std::string& name) {
  for (unsigned char c : name) {
    // Stricter than the check below: a letter such as é, bytes 0xC3 0xA9 in UTF-8, is refused here
    // but would pass there.
    if (c < 0x20 || c > 0x7E) return Refuse("Tallybox's name contains an illegal character.");
  }
  return ExchangeCheckItemName(name);
}

bool ExchangeCheckAddInFileName(const std::string& fileName) {
  // Without a slash, npos + 1 wraps to 0 and the whole text is taken. In "a.b.c" the first and
  // last dots are at 1 and 3, so it is refused; one dot or none gives equal positions.
  const std::string base = fileName.substr(fileName.find_last_of('/') + 1);
  if (base.find('.') != base.rfind('.')) {
    ExchangeShowError("Error", "Filenames with . are not allowed", false);
    return false;
  }
  return true;
}

bool ExchangeCheckNameLength(ExchangeItem& item, const std::string& name) {
  if (name.size() > static_cast<size_t>(item.GetMaxNameLength())) return Refuse("Name is too long");
  return true;
}

bool ExchangeRenameFolder(ExchangeItem& item, const std::string& text) {
  if (text == item.GetDisplayName()) return true;
  const std::string suffix = item.Parent() ? item.Parent()->GetFolderNameSuffix() : std::string();
  if (!RenameStored(item, text, suffix, "Folder already exists")) return false;
  item.SaveChanges();
  item.SetName(text + suffix);
  return true;
}

bool ExchangeRenameEntry(ExchangeItem& item, const std::string& text) {
  if (text == item.GetDisplayName()) return true;
  DataStore* store = item.GetStore();
  const std::string suffix = store ? store->SecondaryExtension() : std::string();
  if (!RenameStored(item, text, suffix, "File already exists")) return false;
  if (item.Parent()) item.Parent()->SaveChanges();
  item.SetName(text + suffix);
  return true;
}

bool ExchangeRenameImageFile(ExchangeItem& item, const std::string& text) {
  if (!ExchangeCheckItemName(text) || !ExchangeCheckNameLength(item, text)) return false;
  const std::string oldPath = item.GetName();
  const size_t slash = oldPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : oldPath.substr(0, slash + 1);
  const std::string file = oldPath.substr(folder.size());
  // The dot is sought in the file part, so one in a folder name is not taken for an extension.
  // "/a/b.x.img" renamed to "c" keeps only ".img" and becomes "/a/c.img".
  const size_t dot = file.find_last_of('.');
  const std::string newPath = folder + text + (dot == std::string::npos ? std::string() : file.substr(dot));
  if (newPath == oldPath) return true;
  if (const int error = RenameNoReplace(oldPath, newPath)) {
    if (error == EEXIST) Refuse("File already exists");
    return false;
  }
  DataStore* store = item.GetStore();
  if (!store || !store->Rename(&item, newPath)) {
    // The file has already moved on disk, so it goes back to the path the item still names.
    RenameNoReplace(newPath, oldPath);
    return false;
  }
  item.SetName(newPath);
  item.SetDisplayName(text);
  item.Notify(ItemEvent::kChanged);
  return true;
}

bool ExchangeRenameVirtualHandheld(ExchangeItem& item, const std::string& text) {
  if (!ExchangeCheckItemName(text) || !ExchangeCheckNameLength(item, text)) return false;
  // Read before SetName, because the last document is compared with the old path further down.
  const std::string oldPath = item.GetPath();
  const std::string stored = text + ".vtb";
  // The folder that holds the file renames it.
  DataStore* store = item.GetParentStore();
  if (!store || !store->Rename(&item, stored)) return false;
  item.SetName(stored);
  item.SetDisplayName(text);
  if (DataSource* source = item.GetSource()) source->Rename(item.GetPath());
  item.Notify(ItemEvent::kChanged);
  if (ExchangeIsLastDocument(oldPath)) WriteLastDocumentPath(item.GetPath());
  return true;
}

bool ExchangeIsLastDocument(const std::string& path) {
  return WithoutSign(ReadLastDocumentPath()) == WithoutSign(path);
}
