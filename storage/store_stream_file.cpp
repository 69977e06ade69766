// The behaviour the stream files over the two stores share.
#include "storage/store_stream_file.h"

#include "storage/messages.h"

// Chooses the words for a store file's error: text set on the file wins over the message table,
// and the lock calls answer 0 without doing anything.
void StoreStreamFile::ErrorText(std::string* out) {
  out->clear();
  if (ErrorCode() == 0) return;
  StreamFile::ErrorText(out);
  if (!out->empty()) return;
  // MessageIdOf must not translate a code that already is a message number.
  const int number = (Flags() & kFlagErrorIsMessage) ? ErrorCode() : MessageIdOf(ErrorCode());
  const char* text = number == 0 ? "" : MsgGetText(number);
  *out = text ? text : "";
}

int32_t StoreStreamFile::SetLocked(bool) { return 0; }

int32_t StoreStreamFile::IsLocked(bool* locked) {
  if (locked) *locked = false;
  return 0;
}
