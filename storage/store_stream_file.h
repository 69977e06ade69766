// StoreStreamFile: what the stream files over the two stores share.
#pragma once

#include <cstdint>
#include <string>

#include "storage/stream_file.h"

// The common base of McsVariableFile and NbkMemberFile: a lockable file
// whose errors are store codes with messages of their own. The transfer
// windows of reading (1024 bytes) and writing (512 bytes) belong to the
// stream's codec, so the file keeps no buffer.
class StoreStreamFile : public StreamFile {
 public:
  // Error codes of the stream files beyond the stores' own.
  static constexpr int32_t kErrWriteRange = 0x13;    // fewer bytes left than asked, or a negative length
  static constexpr int32_t kErrRefreshRange = 0x15;  // the variable became shorter than the start offset
  static constexpr int32_t kErrReadRange = 0x19;     // fewer bytes left than asked, or a negative length
  static constexpr int32_t kErrLocked = 0x32;        // the variable to be written is locked
  static constexpr int32_t kErrWrongType = 0x33;     // a variable of that name has another type
  static constexpr int32_t kErrCopyFailed = 0xE1;    // copying a member failed on the way

  StoreStreamFile() { SetFlag(kFlagLockable, true); }

  // Empty without an error; else the stored error text when there is one;
  // else the message of a message number; else the message of the store
  // code (MessageIdOf).
  void ErrorText(std::string* out) override;
  // The base store files support no locks: 0, not locked.
  int32_t SetLocked(bool locked) override;
  int32_t IsLocked(bool* locked) override;

 protected:
  // Message number of a store code of this file.
  virtual int MessageIdOf(int32_t code) const = 0;
};
