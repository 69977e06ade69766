// StreamObject: what the object stream writes once and then refers to by index.
#pragma once

#include <cstdint>

class DataStream;

// An object that an object stream can save and recreate. Save writes the
// object's own data, its 32-bit class id first, so that a reader's factory
// for that id can recreate it; Load reads the data after the class id.
// Both report failures through the stream, never by throwing.
class StreamObject {
 public:
  virtual ~StreamObject() = default;
  virtual void Save(DataStream& stream);
  virtual void Load(DataStream& stream);
};
