// An item as a store sees it, for the link's store tests: a kind, a path, a name, the
// parent's path, and the rows handed to it.
#pragma once

#include <string>
#include <vector>

#include "link/store_item.h"

class StoreItemDouble : public StoreItem {
 public:
  StoreItemDouble(ExchangeItemKind kind, std::string path, std::string name = {}, std::string parentPath = {})
      : kind_(kind), path_(std::move(path)), name_(std::move(name)), parentPath_(std::move(parentPath)) {}
  std::string GetPath() override { return path_; }
  std::string GetStoredName() override { return name_; }
  std::string GetParentPath() override { return parentPath_; }
  std::string GetListingPath() override { return path_.empty() ? "*" : path_ + "\\*"; }
  int GetKind() override { return static_cast<int>(kind_); }
  void FindOrCreateChild(const EntryRecord& entry) override { rows.push_back(entry); }
  // "name size type attribute" of each row.
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (const EntryRecord& r : rows) {
      out.push_back(r.name + " " + std::to_string(r.size) + " " + r.typeText + " " +
                    static_cast<char>(r.attributes & 0xFF));
    }
    return out;
  }
  std::vector<EntryRecord> rows;

 private:
  ExchangeItemKind kind_;
  std::string path_, name_, parentPath_;
};

// A variable folder\name, a folder, a storage entry path.
inline StoreItemDouble Variable(const std::string& folder, const std::string& name) {
  return StoreItemDouble(ExchangeItemKind::HandheldEntry, "", name, folder);
}
inline StoreItemDouble FolderItem(const std::string& name) {
  return StoreItemDouble(ExchangeItemKind::HandheldFolder, name, name);
}
