// StreamSizedObject: a document whose stored record carries its own length,
// so that a reader that does not know its type code can step over it.
#pragma once

#include <cstdint>

#include "math2d/widgets/app_document.h"

class StreamSizedObject : public AppDocument {
 public:
  StreamSizedObject() = default;

  // The section tag 200, the length measured at the previous save, the
  // document's envelope and then SaveData; afterwards the length becomes the
  // number of bytes written after the type code. The object stream saves
  // twice (measuring, then writing), so the writing pass carries the right
  // length.
  void Save(DataStream& stream) override;
  // The object's own data after the envelope; nothing here.
  virtual void SaveData(DataStream& /*stream*/) {}

  int32_t RecordSize() const { return recordSize_; }

 private:
  int32_t recordSize_ = 0;
};
