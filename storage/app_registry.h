// Application data registry: one LINK list per application in "@REV3", builders, sizing and clearing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/app_registry_format.h"
#include "storage/mcs_image.h"

inline constexpr char kAppLinkFolder[] = "@REV3";
inline constexpr char kAppLinkTag[] = "LINK";

// The resets that belong to the applications themselves. Storage calls them
// while clearing registered items; every default does nothing, and each
// application installs its own at start-up.
class AppDataHooks {
 public:
  virtual ~AppDataHooks() = default;
  // Numeric Solve puts its bounds "SolveUpr" and "SolveLwr" back.
  virtual void NumericSolveResetBounds() {}
  // The graph application deletes the variables of graph function number (1 to 100).
  virtual void GraphClearFunction(int /*number*/) {}
  // The sequence application deletes the terms of sequence 1 to 3 (a, b, c) of a
  // kind: 3136 those ending in n+1, 3138 in n+2, 3140 in E.
  virtual void SequenceClear(int /*sequence*/, int /*kind*/) {}
  // The statistics application writes "STATSYS" and "LISTSYS" anew with its
  // defaults, and puts its calculation record back.
  virtual void StatWriteDefaultGraphSettings() {}
  virtual void StatListSysReset() {}
  virtual void StatResetCalcRecord() {}
  // The geometry application's measurement labels back to their defaults.
  virtual void GeoResetMeasureLabels() {}
  // The clipboard variable was deleted: an open window showing it refreshes.
  virtual void ClipboardCleared() {}
};

// Adds one application's hooks (not owned; they must outlive their use).
// Every reset calls each installed object in installation order; adding an
// object already installed, or null, changes nothing.
void AppDataAddHooks(AppDataHooks* hooks);
// Removes every installed object. For tests.
void AppDataRemoveAllHooks();

// One application's list variable (type 85 in "@REV3"): builders that append
// to it in place and readers of its lines.
class AppLinkList {
 public:
  // Sets the list's variable name; ignored unless 1 to 8 bytes.
  void SetAppName(std::string_view name);
  const std::string& AppName() const { return name_; }

  // Deletes the old list and writes a new one of 4 bytes: header, or u16 1 and
  // u16 0 when header is null. The store's error.
  McsError Create(const uint8_t* header = nullptr);

  // Appends "<name>" or "</name>" with its padding. False when the list is
  // missing, not type 85, the text would pass 255 bytes or memory is full;
  // the list is unchanged then.
  bool AppendTag(std::string_view name, bool closing);

  // Item spec buffer of the builders: SetSpec copies the item, AppendSpec
  // adds "," and the item. False (buffer unchanged) beyond 255 bytes.
  static bool SetSpec(std::string& buffer, std::string_view item);
  static bool AppendSpec(std::string& buffer, std::string_view item);

  // Appends one entry line; false (list unchanged) when a piece is too long or
  // the list cannot take it, as for AppendTag.
  bool AddEntry(std::string_view application, std::string_view label, std::string_view spec);

  // Appends the end mark; false when the list cannot take it.
  bool Finish();

  // Finds the opening tag name: the count of lines from it up to and including
  // the closing tag (padding lines included), 0 when the list is missing, of
  // another type or malformed. *position receives where those lines begin.
  int FindTag(std::string_view name, size_t* position) const;

  // The k-th line after the opening tag found at position; false past the list.
  bool ReadEntryLine(size_t position, int k, std::string* line) const;

  static AppLinkFields ParseFields(std::string_view line) { return AppLinkParseFields(line); }

  // Mode 1 clears every item of the item spec, mode 2 returns the bytes
  // they take (data + 20 per variable), for the given application number
  // and line label.
  static uint32_t ProcessSpec(int mode, int application, std::string_view label, std::string_view spec);

  // Clears the items of every list, "Setup"'s first; with a label only the
  // lines of that label. Does nothing with more than 299 lists.
  static void ClearItems(const char* label);

  // Bytes the variable takes in memory (size + 20), 0 when missing.
  static uint32_t VariableSize(const char* folder, const char* name);

 private:
  // A copy of the list's bytes; empty when it is missing or not type 85.
  std::string Bytes() const;
  bool Append(const uint8_t* bytes, size_t count);

  std::string name_;
};

// Builds the lists of "Setup", "Graph", "Stat", "Solve", "Runcas" and "Calc", in this order.
void AppDataRegisterAll();

// Builds the "Runcas" list alone (the version upgrade rebuilds it).
void AppDataRegisterMain();

// Clears every registered item, writes the current "_osver" and resets the
// geometry application's measurement labels.
void AppDataResetAll();

// The geometry application's measurement labels back to their defaults (its hook).
void SysResetGeometryLabels();
