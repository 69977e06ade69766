// The hook of the folder listing.
#include "math2d/widgets/folder_list.h"

#include <cstring>

namespace {
VarMgrListFoldersFn listHook = nullptr;
}  // namespace

VarMgrListFoldersFn VarMgrSetListFoldersHook(VarMgrListFoldersFn hook) {
  VarMgrListFoldersFn old = listHook;
  listHook = hook;
  return old;
}

uint16_t VarMgrListFolders(uint8_t* buffer, int mode) {
  if (!buffer) return 0;
  std::memset(buffer, 0, kFolderListBytes);
  if (!listHook) return 0;
  const uint16_t n = listHook(buffer, mode);
  // A listing that claims more than the buffer holds is cut to what fits.
  return n > kFolderListMaxRecords ? static_cast<uint16_t>(kFolderListMaxRecords) : n;
}
