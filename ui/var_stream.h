// McsVarWriter / McsVarReader: object streams over one variable, and the
// StreamHeader that names a stream's content.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/data_stream.h"
#include "ui/mb_string.h"

// Writes a stream into its file in two passes. The caller's save routine
// runs once while the writer only measures, then StartWritingPass creates
// the target with exactly the measured size (compression included), then
// the routine runs again and the bytes arrive:
//
//   McsVarWriter out(std::move(file));
//   Save(out); out.StartWritingPass(); Save(out);
//   if (out.Failed()) ...
//
// A measuring pass that failed creates nothing: the old target stays as it
// was.
class McsVarWriter : public DataStream {
 public:
  // A writer over the variable `name` in `folder` (empty: the current
  // folder) of the given type (0 means 9); the variable is created or
  // replaced when the writing pass starts.
  McsVarWriter(const char* name, const char* folder, uint8_t type);
  // A writer over a file (owned).
  explicit McsVarWriter(std::unique_ptr<StreamFile> file);

  // In the writing pass with the file open: the measured size; otherwise
  // the file's size.
  int32_t Size();
  // With a measured size: opens the file for writing with it and enters the
  // writing pass; otherwise forgets size and pass.
  void BeginWrite();
  // Ends the measuring pass: nothing when already writing or failed.
  void StartWritingPass();
  bool IsWritingPass() const { return WritingPass(); }
  int32_t MeasuredSize() const { return measuredSize_; }

 private:
  int32_t measuredSize_ = 0;
};

// Reads a stream from its file; the file opens on the first read.
class McsVarReader : public DataStream {
 public:
  // A reader of the variable `name` in `folder` (empty: the current folder)
  // of the given type (0 means 9). A missing variable or one of another
  // type fails the stream on the first read.
  McsVarReader(const char* name, const char* folder, uint8_t type);
  explicit McsVarReader(std::unique_ptr<StreamFile> file);

  // True when the file's target exists.
  bool Exists();
  // Moves the reader's target to another name and folder, replacing what
  // stands there and keeping its lock; the file's error is cleared after.
  // 0 or the error of the move.
  int32_t MoveTo(const char* name, const char* folder);
};

// The 26-byte header at the start of a stream: widths 12 and 8, format bytes
// 1 and 0, the name and the section zero-padded, two version bytes.
class StreamHeader {
 public:
  static constexpr int kNameWidth = 12;
  static constexpr int kSectionWidth = 8;
  static constexpr int kBytes = 26;

  // A fixed header (a reader compares name and section). A name longer than
  // 12 bytes keeps its first 11 characters, a section of 9 or more bytes its
  // first 7.
  StreamHeader(const char* name, const char* section, uint8_t versionOne, uint8_t versionTwo);
  // A header that takes whatever name and section it reads.
  StreamHeader();

  // Writes the 26 bytes; a field too long for its width sets 1509. Nothing
  // after an earlier error.
  void Save(DataStream& stream) const;
  // Reads and checks a header: a width above 12 or 8 sets 1509; a fixed
  // header that reads another name or section sets 51.
  void Load(DataStream& stream);

  const MbString& Name() const { return name_; }
  const MbString& Section() const { return section_; }
  uint8_t VersionOne() const { return version_[0]; }
  uint8_t VersionTwo() const { return version_[1]; }
  uint8_t FormatOne() const { return format_[0]; }
  uint8_t FormatTwo() const { return format_[1]; }

 private:
  MbString name_;
  MbString section_;
  uint8_t format_[2] = {1, 0};
  uint8_t version_[2] = {0, 0};
  bool fixed_ = false;
};
