// The data sources of the computer side: a folder of the file system, an add-in application
// file (".tba"), a language add-in file (".lng") and an exported data file (".xtb"). Each is a
// DataSource with the base behaviour and its DataStore (Store()).
#pragma once

#include <cstdint>
#include <string>

#include "link/data_source.h"
#include "link/exported_data.h"

// The largest add-in or language file read whole: what the handheld's storage could hold.
inline constexpr uint64_t kMaxAddInFileSize = 5495000;

// A plain file or folder name for the computer: not empty, not "." or "..", none of
// \ / : * ? " < > | and no control byte.
bool ComputerIsValidName(const std::string& name);
// Renames the item's file or folder beside itself; an existing name shows "File already
// exists" ("Invalid Name"). What every computer store's Rename does.
bool ComputerRenameItem(StoreItem* item, const std::string& name);

// A folder of the file system; its store works on the paths of the items it is given.
class ComputerFolderSource : public DataSource {
 public:
  // folder: the folder whose new sub-folders DefaultFolderName names.
  explicit ComputerFolderSource(std::string folder) : store_(std::move(folder)) {}
  bool IsReadOnly() override { return false; }
  DataStore& Store() { return store_; }

 private:
  class FolderStore : public DataStore {
   public:
    explicit FolderStore(std::string folder) : folder_(std::move(folder)) {}
    uint32_t KindTag() override { return kTagComputer; }
    bool IsReservedName(const std::string&) override { return false; }
    bool IsSystemFolder(const std::string&) override { return false; }
    int ChildKind() override { return -1; }
    // "New Folder", else the first "New Folder n" from 1 that the folder does not hold.
    std::string DefaultFolderName() override;
    // The longest name of one file or folder that Linux file systems take (NAME_MAX): 255
    // bytes of the name as stored, that is of its UTF-8 form, not 255 characters.
    int MaxNameLength() override { return 255; }
    bool IsValidName(const std::string& name) override { return ComputerIsValidName(name); }
    std::string SizeText(uint32_t) override { return {}; }
    std::string KindText(const std::string&) override { return {}; }
    std::string AttributeText(int32_t) override { return {}; }
    // Sub-folders (kind "d") and the files the program reads (kind "b", "L" when no one may
    // write them), by name; false when the folder cannot be read.
    bool List(const StoreCallContext& context) override;
    bool Describe(const StoreCallContext&, ByteVector*, bool) override { return true; }
    bool Read(const StoreCallContext&, ByteVector*) override { return false; }
    bool Offer(const StoreCallContext&, ByteSpan, const std::string&, uint8_t* status, bool) override;
    // Replaces the file name (a full path, or a name in the target folder) with the data;
    // the old file stays when the new one cannot be written whole.
    bool Write(const StoreCallContext& context, ByteSpan description, ByteSpan data, const std::string& name) override;
    bool Move(const StoreCallContext&, StoreItem*) override { return false; }
    bool Rename(StoreItem* item, const std::string& name) override { return ComputerRenameItem(item, name); }
    bool CreateFolder(const StoreCallContext& context, const std::string& name) override;
    bool DeleteFolder(const StoreCallContext& context) override;
    bool DeleteEntry(const StoreCallContext& context) override;

   private:
    std::string folder_;
  };
  FolderStore store_;
};

// One add-in application file, read whole at construction (expanded when compressed). A file
// that cannot be read, is empty, is larger than kMaxAddInFileSize, or whose name does not fit
// the entry header the handheld stores it under, leaves the source empty; Problem() says why.
class AddInFileSource : public DataSource {
 public:
  explicit AddInFileSource(const std::string& path);
  bool IsReadOnly() override { return false; }
  DataStore& Store() { return store_; }
  bool Unreadable() const { return content_.empty(); }
  const ByteVector& Content() const { return content_; }
  const std::string& FileName() const { return name_; }
  // Why the source is empty, in words for the user; empty when it holds the file.
  const std::string& Problem() const { return problem_; }
  // True when the source holds the file. Otherwise false, and the first call shows "Unable to
  // open <path>: <problem>" (title "Error"); every use of the store asks this first.
  bool Usable();
  // Usable(), saying why again when it was said before.
  bool CheckWhole() {
    reported_ = false;
    return Usable();
  }

 protected:
  AddInFileSource(const std::string& path, char kind, const char* extension);
  ByteVector content_;
  std::string name_;
  std::string path_;
  std::string problem_;
  bool reported_ = false;

 private:
  class FileStore : public DataStore {
   public:
    FileStore(AddInFileSource& source, char kind, const char* extension)
        : source_(source), kind_(kind), extension_(extension) {}
    uint32_t KindTag() override { return kTagStorage; }
    bool IsReservedName(const std::string&) override { return false; }
    bool IsSystemFolder(const std::string&) override { return false; }
    int ChildKind() override { return 8; }
    std::string DefaultFolderName() override { return "user_bin"; }
    int MaxNameLength() override { return -1; }
    bool IsValidName(const std::string&) override { return true; }
    std::string SecondaryExtension() override { return extension_; }
    std::string SizeText(uint32_t) override { return {}; }
    std::string KindText(const std::string&) override { return {}; }
    std::string AttributeText(int32_t) override { return {}; }
    bool List(const StoreCallContext& context) override;
    // The header of the add-in as the handheld stores it: "user_bin\" and the file's name.
    bool Describe(const StoreCallContext& context, ByteVector* header, bool decline) override;
    bool Read(const StoreCallContext& context, ByteVector* data) override;
    bool Offer(const StoreCallContext&, ByteSpan, const std::string&, uint8_t* status, bool) override;
    bool Write(const StoreCallContext&, ByteSpan, ByteSpan, const std::string&) override { return false; }
    bool Move(const StoreCallContext&, StoreItem*) override { return false; }
    bool Rename(StoreItem* item, const std::string& name) override { return ComputerRenameItem(item, name); }
    bool CreateFolder(const StoreCallContext&, const std::string&) override { return false; }
    bool DeleteFolder(const StoreCallContext&) override { return false; }
    bool DeleteEntry(const StoreCallContext&) override { return false; }

   private:
    AddInFileSource& source_;
    char kind_;
    std::string extension_;
  };
  FileStore store_;
};

// One language add-in file, read whole as raw bytes; described as kind "b", listed as "p".
class LanguageFileSource : public AddInFileSource {
 public:
  explicit LanguageFileSource(const std::string& path) : AddInFileSource(path, 'b', ".lng") {}
};

// One exported data file, its record read at construction (none when it cannot be read).
class ExportedDataSource : public DataSource {
 public:
  explicit ExportedDataSource(std::string path);
  bool IsReadOnly() override { return false; }
  DataStore& Store() { return store_; }
  const ExportedDataRecord& Record() const { return record_; }
  bool Readable() const { return readable_; }
  // Readable(); when not, the first call shows "Unable to open <path>: <why>" (title "Error").
  // Every use of the record asks this first.
  bool Usable();
  // Usable(), saying why again when it was said before.
  bool CheckWhole() {
    reported_ = false;
    return Usable();
  }

 private:
  class RecordStore : public DataStore {
   public:
    explicit RecordStore(ExportedDataSource& source) : source_(source) {}
    uint32_t KindTag() override { return source_.record_.tag; }
    bool IsReservedName(const std::string&) override { return false; }
    bool IsSystemFolder(const std::string&) override { return false; }
    int ChildKind() override { return -1; }
    std::string DefaultFolderName() override { return source_.record_.folderName; }
    int MaxNameLength() override { return -1; }
    bool IsValidName(const std::string&) override { return true; }
    std::string SecondaryExtension() override { return ".xtb"; }
    std::string SizeText(uint32_t) override { return {}; }
    std::string KindText(const std::string&) override { return {}; }
    std::string AttributeText(int32_t) override { return {}; }
    bool List(const StoreCallContext& context) override;
    bool Describe(const StoreCallContext& context, ByteVector* description, bool decline) override;
    bool Read(const StoreCallContext& context, ByteVector* data) override;
    bool Offer(const StoreCallContext&, ByteSpan, const std::string&, uint8_t* status, bool) override;
    bool Write(const StoreCallContext&, ByteSpan, ByteSpan, const std::string&) override { return false; }
    bool Move(const StoreCallContext&, StoreItem*) override { return false; }
    bool Rename(StoreItem* item, const std::string& name) override { return ComputerRenameItem(item, name); }
    bool CreateFolder(const StoreCallContext&, const std::string&) override { return false; }
    bool DeleteFolder(const StoreCallContext&) override { return false; }
    bool DeleteEntry(const StoreCallContext& context) override;

   private:
    ExportedDataSource& source_;
  };
  std::string path_;
  ExportedDataRecord record_;
  bool readable_ = false;
  bool reported_ = false;
  RecordStore store_;
};

// Called by the handheld applications after they stored a variable (tag "SCM_"): writes it
// as an exported data file when a pending export request names it. Nothing ever makes such a
// request, so it returns at once.
void NotifyVariableStored(const char* folder, const char* name, uint32_t tag);
