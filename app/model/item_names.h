// Naming rules of items and the renames of folders, entries, image files and virtual handheld
// files. Each check shows the message of the first rule broken (title "Invalid Name") and
// answers false; nothing has changed then.
#pragma once

#include <string>

class ExchangeItem;

// Length limits of the "Rename" field.
inline constexpr int kMaxHandheldNameLength = 90;  // a connected handheld's name
inline constexpr int kMaxFileNameLength = 255;     // files, virtual handhelds and images

// The computer-name rules: no leading ".", none of \ / : * ? " < > | (nor a control byte), not
// blank. Leading and inner white space pass unchanged.
bool ExchangeCheckItemName(const std::string& name);
// The handheld-name rule (every byte from 0x20 to 0x7E), then the computer-name rules.
bool ExchangeCheckHandheldName(const std::string& name);
// An add-in application file name with more than one "." cannot be installed ("Error").
bool ExchangeCheckAddInFileName(const std::string& fileName);
// The name is no longer than the item's GetMaxNameLength (else "Name is too long").
bool ExchangeCheckNameLength(ExchangeItem& item, const std::string& name);

// Renames by kind; each answers true when renamed or unchanged, false when refused (the
// message has been shown) or when the store refused (it has said why).
// A folder in a handheld area, an add-in list, a computer folder: stored name = text + the
// parent's folder suffix.
bool ExchangeRenameFolder(ExchangeItem& item, const std::string& text);
// A variable, storage file, installed add-in or computer file: stored name = text + the
// store's entry suffix.
bool ExchangeRenameEntry(ExchangeItem& item, const std::string& text);
// An image file, named by its full path: the file is renamed beside itself keeping its
// extension, never over an existing file, and moved back when its store refuses.
bool ExchangeRenameImageFile(ExchangeItem& item, const std::string& text);
// A virtual handheld file: stored name = text + ".vtb"; the active image's new path is kept
// in "LastDocumentPath".
bool ExchangeRenameVirtualHandheld(ExchangeItem& item, const std::string& text);

// True when path is the active image's ("LastDocumentPath"), without the read-only sign.
bool ExchangeIsLastDocument(const std::string& path);
