// Renaming a file or folder without ever replacing what is at the new name.
#pragma once

#include <string>

// Renames from to to; refuses (EEXIST) when to exists. 0, or the error number. Uses
// renameat2's no-replace flag, or a hard link and an unlink on file systems without it.
int RenameNoReplace(const std::string& from, const std::string& to);
