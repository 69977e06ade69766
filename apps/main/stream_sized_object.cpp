#include "apps/main/stream_sized_object.h"

#include "ui/data_stream.h"

void StreamSizedObject::Save(DataStream& stream) {
  stream.WriteInt32(static_cast<int32_t>(DataStream::kSectionTag));
  stream.WriteInt32(recordSize_);
  const int64_t start = stream.Codec().InputWritten();
  AppDocument::Save(stream);
  SaveData(stream);
  // The type code (4 bytes) opens the envelope; the length counts what follows it.
  const int64_t written = stream.Codec().InputWritten() - start - 4;
  recordSize_ = written < 0 ? 0 : static_cast<int32_t>(written);
}
