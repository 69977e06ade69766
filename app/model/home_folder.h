// The home folder, the backups folder and the host file names the program makes.
#pragma once

#include <ctime>
#include <string>

// The documents folder + "/NORVA/RX-TL4", both levels made; when they exist, the "HomeFolder"
// setting (filled with this default while empty). Empty when a level cannot be made.
std::string ExchangeDefaultHomeFolder();
// The home folder: the default at the first call, then the "HomeFolder" setting.
std::string ExchangeGetHomeFolder();
// home + "/Backups".
std::string ExchangeBackupsFolder();
// Makes the backups folder; true when it exists afterwards.
bool ExchangeEnsureBackupsFolder();
// "LastImagePath", or the home folder when it is no existing directory.
std::string ExchangeLastImageFolder();
// path without its extension + extension, else + "-1", "-2" ... + extension: the first name
// that nothing on the disk holds.
std::string ExchangeUniquePath(const std::string& path, const std::string& extension);
// True for the files the program manages: "*.vtb", "*.xtb", "*.tba", "*.lng".
bool ExchangeIsManagedFile(const std::string& name);
// A host file name from a handheld text: the text in UTF-8 without "/" or zero bytes; "." and
// ".." and an empty result give fallback. Never leaves the folder it is joined to.
std::string ExchangeHostFileName(const std::string& handheldText, const std::string& fallback);
// The handheld text shown for a host file name: its UTF-8 characters as their handheld codes,
// '?' for a character without one, a control character and each byte of a malformed one.
std::string ExchangeHostDisplayText(const std::string& hostName);
// The time in local time through the strftime pattern, at most 127 characters; empty for no
// pattern, a time that cannot be converted or a result that does not fit.
std::string ExchangeFormatTime(time_t time, const char* pattern);
// Forgets the cached home folder; for tests.
void ExchangeResetHomeFolderForTest();
