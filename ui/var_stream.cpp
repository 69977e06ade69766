// Object streams over one variable, and the stream header.
#include "ui/var_stream.h"

#include <cstring>
#include <string>

#include "storage/mcs_variable_file.h"

namespace {

std::unique_ptr<StreamFile> VariableFile(const char* name, const char* folder, uint8_t type) {
  auto file = std::make_unique<McsVariableFile>(type);
  file->SetName(name);
  file->SetFolder(folder);
  return file;
}

}  // namespace

McsVarWriter::McsVarWriter(const char* name, const char* folder, uint8_t type)
    : DataStream(VariableFile(name, folder, type), false) {}

McsVarWriter::McsVarWriter(std::unique_ptr<StreamFile> file) : DataStream(std::move(file), false) {}

int32_t McsVarWriter::Size() {
  if (WritingPass() && file_ && file_->IsOpen()) return measuredSize_;
  return file_ ? file_->Size() : 0;
}

void McsVarWriter::BeginWrite() {
  if (measuredSize_ > 0 && file_ && !Failed()) {
    StreamResetByteOrder();
    file_->Open(StreamFile::kModeWrite, measuredSize_);
    SetWritingPass(file_->ErrorCode() == 0);
  } else {
    measuredSize_ = 0;
    SetWritingPass(false);
  }
}

void McsVarWriter::StartWritingPass() {
  if (WritingPass() || !file_) return;
  measuredSize_ = codec_.FinishMeasuring();
  // A save routine that failed while measuring must not replace the target.
  if (Failed()) return;
  StreamResetByteOrder();
  file_->Open(StreamFile::kModeWrite, measuredSize_);
  SetWritingPass(file_->ErrorCode() == 0);
  ResetObjectTable();
}

McsVarReader::McsVarReader(const char* name, const char* folder, uint8_t type)
    : DataStream(VariableFile(name, folder, type), true) {}

McsVarReader::McsVarReader(std::unique_ptr<StreamFile> file) : DataStream(std::move(file), true) {}

bool McsVarReader::Exists() { return file_ && file_->Exists(); }

int32_t McsVarReader::MoveTo(const char* name, const char* folder) {
  if (!file_) return 0;
  StreamFile& file = *file_;
  const bool lockable = file.IsLockable();
  std::string oldName;
  std::string oldFolder;
  file.GetName(&oldName);
  file.GetFolder(&oldFolder);
  // The place as the file resolves it (an empty folder is the current one).
  const std::string placeName = file.NameText();
  const std::string placeFolder = file.FolderText();
  // Clear the way: whatever stands at the target goes, locked or not. An
  // empty name keeps the old one; it must never make the target a folder.
  // A target that is the variable's own place is the variable itself: it stays.
  file.SetName(name && *name ? name : oldName.c_str());
  file.SetFolder(folder);
  if (placeName != file.NameText() || placeFolder != file.FolderText()) {
    if (lockable) file.SetLocked(false);
    file.Remove();
  }
  file.SetName(oldName.c_str());
  file.SetFolder(oldFolder.c_str());

  bool locked = false;
  int32_t result = lockable ? file.IsLocked(&locked) : 0;
  if (result == 0) {
    if (lockable) file.SetLocked(false);
    result = file.MoveTo(name, folder);
    if (result == 0 && lockable && locked) file.SetLocked(true);
  }
  file.SetError(0);
  return result;
}

// ---------------------------------------------------------------------------

namespace {

// The first n characters of text (leads 0xEC-0xEE make two-byte characters).
MbString FirstChars(const char* text, int n) { return MbString(text).LeftChars(n); }

}  // namespace

StreamHeader::StreamHeader(const char* name, const char* section, uint8_t versionOne, uint8_t versionTwo)
    : name_(name), section_(section), fixed_(true) {
  if (name_.ByteLength() > kNameWidth) name_ = FirstChars(name, kNameWidth - 1);
  if (section_.ByteLength() > kSectionWidth) section_ = FirstChars(section, kSectionWidth - 1);
  version_[0] = versionOne;
  version_[1] = versionTwo;
}

StreamHeader::StreamHeader() = default;

void StreamHeader::Save(DataStream& stream) const {
  if (stream.Failed()) return;
  if (name_.ByteLength() > kNameWidth || section_.ByteLength() > kSectionWidth) {
    stream.SetErrorFlagged(kStreamErrHeaderField);
    return;
  }
  uint8_t bytes[kBytes] = {};
  bytes[0] = kNameWidth;
  bytes[1] = kSectionWidth;
  bytes[2] = format_[0];
  bytes[3] = format_[1];
  std::memcpy(bytes + 4, name_.Text(), static_cast<size_t>(name_.ByteLength()));
  std::memcpy(bytes + 16, section_.Text(), static_cast<size_t>(section_.ByteLength()));
  bytes[24] = version_[0];
  bytes[25] = version_[1];
  stream.WriteBytes(bytes, kBytes);
}

void StreamHeader::Load(DataStream& stream) {
  const uint8_t nameWidth = stream.ReadByte();
  const uint8_t sectionWidth = stream.ReadByte();
  if (stream.Ok() && (nameWidth > kNameWidth || sectionWidth > kSectionWidth)) {
    stream.SetErrorFlagged(kStreamErrHeaderField);
  }
  if (stream.Failed()) return;
  format_[0] = stream.ReadByte();
  format_[1] = stream.ReadByte();
  // Each field: its full width, zero-padded; compared when fixed.
  const auto readField = [&stream, this](int width, MbString* field) {
    char text[kNameWidth + 1] = {};
    stream.ReadBytes(text, width);
    if (stream.Failed()) return false;
    if (fixed_ && field->Compare(text) != 0) {
      stream.SetErrorFlagged(kStreamErrWrongHeader);
      return false;
    }
    *field = MbString(text);
    return true;
  };
  if (!readField(kNameWidth, &name_)) return;
  if (!readField(kSectionWidth, &section_)) return;
  version_[0] = stream.ReadByte();
  version_[1] = stream.ReadByte();
}
