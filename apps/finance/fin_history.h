// The financial application's calculation history: the values and settings of one page
// (FinPageData), the history's nodes and the history itself, a document of the financial
// window, stored as "finance" in folder "system" while the application is closed.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/finance/fin_catalog.h"
#include "apps/finance/fin_format.h"
#include "math2d/widgets/app_document.h"
#include "ui/var_stream.h"
#include "numtext/decimal.h"

class DataStream;
class UiObject;

// The most Cash values a page keeps.
constexpr int32_t kFinMaxCashEntries = 80;

class FinPageData {
 public:
  struct FieldEntry {
    int32_t id = kFinTableEnd;
    std::vector<DecimalNumber> values;
  };
  struct SettingEntry {
    int32_t index = kFinTableEnd;
    int32_t value = 0;
  };

  FinPageData() = default;
  virtual ~FinPageData() = default;
  FinPageData(const FinPageData&) = delete;
  FinPageData& operator=(const FinPageData&) = delete;

  // One entry per table entry, without values; only while no field array exists.
  void InitFields(const FinFieldEntry* table);
  // One entry per table entry with FinaForm's value; only while no setting array exists.
  void InitSettings(const FinSettingEntry* table);
  // -1 when the field is not on the page, else 0.
  int32_t SetValues(int32_t id, const DecimalNumber* values, int32_t count);
  int32_t ClearField(int32_t id);
  void ClearValues();
  // The values, null when the field is absent or empty.
  const DecimalNumber* GetValues(int32_t id) const;
  int32_t GetCount(int32_t id) const;
  // The stored value, -1 when the page lacks the setting.
  int32_t GetSetting(int32_t index) const;
  // Writes FinaForm and the entry when the page has the setting.
  void SetSetting(int32_t index, int32_t value);
  // Every entry's value into FinaForm.
  void ApplySettings() const;
  // No values; every setting back to FinaForm's.
  void Reset();
  // The values of every field of other that this page has too.
  void CopyCommonFields(const FinPageData& other);

  virtual void Save(DataStream& stream) const;
  // Replaces the arrays by those read; true while the stream stays good. Every count is
  // checked against the bytes left before anything is allocated.
  virtual bool Load(DataStream& stream);

  // The entry counts including the ending entry, as stored (1 for arrays never built).
  int32_t FieldEntryCount() const { return static_cast<int32_t>(fields_.size()) + 1; }
  int32_t SettingEntryCount() const { return static_cast<int32_t>(settings_.size()) + 1; }
  bool FieldsBuilt() const { return fieldsBuilt_; }
  bool SettingsBuilt() const { return settingsBuilt_; }
  const std::vector<FieldEntry>& Fields() const { return fields_; }
  const std::vector<SettingEntry>& Settings() const { return settings_; }
  // True when the built arrays list exactly the fields and settings of the tables, in order.
  bool MatchesTables(const FinFieldEntry* fields, const FinSettingEntry* settings) const;
  // Rebuilds the arrays from the tables, keeping the values of the fields and settings the
  // page had (a field other than Cash keeps one value, Cash at most 80; a setting value
  // outside its options takes FinaForm's).
  void ConformTo(const FinFieldEntry* fields, const FinSettingEntry* settings);

 private:
  FieldEntry* Find(int32_t id);
  const FieldEntry* Find(int32_t id) const;
  SettingEntry* FindSetting(int32_t index);

  std::vector<FieldEntry> fields_;
  std::vector<SettingEntry> settings_;
  bool fieldsBuilt_ = false;
  bool settingsBuilt_ = false;
};

// One page of the history. The history deletes the chain of nodes.
struct FinHistoryNode {
  explicit FinHistoryNode(int32_t kindValue) : kind(kindValue), data(new FinPageData) {}
  ~FinHistoryNode() { delete data; }
  FinHistoryNode(const FinHistoryNode&) = delete;
  FinHistoryNode& operator=(const FinHistoryNode&) = delete;

  int32_t kind;
  FinPageData* data;
  FinHistoryNode* next = nullptr;
  FinHistoryNode* previous = nullptr;
};

class FinHistory : public AppDocument {
 public:
  static constexpr int kWindowNumber = 236;

  explicit FinHistory(UiObject* window);
  // Writes the snapshot back into FinaForm, then deletes the nodes.
  ~FinHistory() override;
  FinHistory(const FinHistory&) = delete;
  FinHistory& operator=(const FinHistory&) = delete;

  int ClassNumber() const override { return kWindowNumber; }
  int16_t Version() const override { return 1; }

  // The stored form of "finance": header, position of the current page, page count, pages.
  void Save(DataStream& stream) override;
  // Never fails visibly: damaged data leave one start page.
  void Load(DataStream& stream) override;

  // One start page, current.
  void Start();
  // Inserts the node after the current one (dropping the newer ones, and the start page).
  void Push(FinHistoryNode* node);
  void NewPage(int32_t kind);
  void RemoveCurrent();
  void Forward();
  void Back();
  void Reset();
  void SnapshotFormat();
  void RestoreFormat() const;

  FinHistoryNode* First() const { return first_; }
  FinHistoryNode* Last() const { return last_; }
  FinHistoryNode* Current() const { return current_; }
  int32_t NodeCount() const;
  int32_t CurrentPosition() const;
  const uint8_t* Snapshot() const { return snapshot_; }
  UiObject* Window() const { return window_; }

  // The stream header of "finance".
  static StreamHeader Header();

 private:
  void DestroyAll();
  // Deletes node and every node after it.
  static void DestroyChain(FinHistoryNode* node);

  uint8_t snapshot_[kFinSettingCount] = {};
  UiObject* window_;
  FinHistoryNode* first_ = nullptr;
  FinHistoryNode* last_ = nullptr;
  FinHistoryNode* current_ = nullptr;
};
