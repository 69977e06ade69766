// Page values, the history's list of pages and the stored form of "finance".
#include "apps/finance/fin_history.h"

#include <algorithm>

#include "ui/data_stream.h"

namespace {

// The stored settings when the history is made, before FinaForm is read.
constexpr uint8_t kDefaultSettings[kFinSettingCount] = {0, 0, 2, 0, 1, 0, 0, 0, 1};

// The fewest bytes a stored field entry, setting entry and page take.
constexpr int64_t kFieldEntryBytes = 8;
constexpr int64_t kSettingEntryBytes = 8;
constexpr int64_t kNumberBytes = 12;
// An unbuilt page is the smallest: its kind, a field count of 1 and a setting count of 1, four
// bytes each.
constexpr int64_t kPageBytes = 12;

// A stored count: below 1 counts as 1; more entries than the bytes left can hold fail.
bool ReadEntryCount(DataStream& stream, int64_t entryBytes, int32_t* entries) {
  const int32_t stored = stream.ReadInt32();
  if (stream.Failed()) return false;
  // Stored counts include the ending entry, so 3 means two real entries. Raising to 1 before
  // subtracting also keeps the most negative count from overflowing.
  const int64_t n = std::max<int32_t>(stored, 1) - 1;
  // With 20 bytes left and 8-byte entries, 20 / 8 allows two entries and a third is refused. This
  // bounds the memory that Load reserves by what the stream can really hold.
  if (n > stream.MaxReadable() / entryBytes) {
    stream.SetErrorGeneral();
    return false;
  }
  *entries = static_cast<int32_t>(n);
  return true;
}

bool ValidSettingValue(const FinSettingEntry* entry, int32_t value) {
  return value >= 0 && value < FinSettingOptionCount(entry);
}

}  // namespace

// ---------------------------------------------------------------------------
// FinPageData

FinPageData::FieldEntry* FinPageData::Find(int32_t id) {
  // The pointer leads into the vector, so it holds only until fields_ is rebuilt or replaced.
  for (FieldEntry& e : fields_)
    if (e.id == id) return &e;
  return nullptr;
}

const FinPageData::FieldEntry* FinPageData::Find(int32_t id) const {
  for (const FieldEntry& e : fields_)
    if (e.id == id) return &e;
  return nullptr;
}

FinPageData::SettingEntry* FinPageData::FindSetting(int32_t index) {
  for (SettingEntry& e : settings_)
    if (e.index == index) return &e;
  return nullptr;
}

void FinPageData::InitFields(const FinFieldEntry* table) {
  // The flag decides, not an empty vector: a page whose table lists nothing still counts as built.
  if (fieldsBuilt_) return;
  fields_.clear();
  for (const FinFieldEntry* e = table; e && e->id != kFinTableEnd; ++e) fields_.push_back(FieldEntry{e->id, {}});
  fieldsBuilt_ = true;
}

void FinPageData::InitSettings(const FinSettingEntry* table) {
  if (settingsBuilt_) return;
  settings_.clear();
  // One object serves the whole loop, so FinaForm is read once and written back once however many
  // settings the page has.
  FinFormat format;
  for (const FinSettingEntry* e = table; e && e->index != kFinTableEnd; ++e)
    settings_.push_back(SettingEntry{e->index, format.Get(e->index)});
  settingsBuilt_ = true;
}

int32_t FinPageData::SetValues(int32_t id, const DecimalNumber* values, int32_t count) {
  FieldEntry* e = Find(id);
  if (!e) return -1;
  // Null values or a negative count empty the field instead of failing. The values must not come
  // from this same field, because assign may not read from the vector it is changing.
  if (!values || count < 0) count = 0;
  e->values.assign(values, values + count);
  return 0;
}

int32_t FinPageData::ClearField(int32_t id) {
  FieldEntry* e = Find(id);
  if (!e) return -1;
  e->values.clear();
  return 0;
}

void FinPageData::ClearValues() {
  for (FieldEntry& e : fields_) e.values.clear();
}

const DecimalNumber* FinPageData::GetValues(int32_t id) const {
  const FieldEntry* e = Find(id);
  // An empty field and an absent one both give null; GetCount answers 0 for both as well. The
  // pointer is good until the field's values change.
  return e && !e->values.empty() ? e->values.data() : nullptr;
}

int32_t FinPageData::GetCount(int32_t id) const {
  const FieldEntry* e = Find(id);
  return e ? static_cast<int32_t>(e->values.size()) : 0;
}

int32_t FinPageData::GetSetting(int32_t index) const {
  for (const SettingEntry& e : settings_)
    if (e.index == index) return e.value;
  return -1;
}

void FinPageData::SetSetting(int32_t index, int32_t value) {
  SettingEntry* e = FindSetting(index);
  // A setting the page does not list leaves FinaForm untouched as well. Otherwise both copies
  // change together, FinaForm keeping the low byte and the entry the whole value.
  if (!e) return;
  FinFormat format;
  format.Set(index, value);
  e->value = value;
}

void FinPageData::ApplySettings() const {
  FinFormat format;
  // Settings that the page does not list keep the value FinaForm already has, which is why
  // FinCalcPage::Activate restores the snapshot before calling this.
  for (const SettingEntry& e : settings_) format.Set(e.index, e.value);
}

void FinPageData::Reset() {
  ClearValues();
  FinFormat format;
  // The entries and the built flags stay, so the page keeps its layout and needs no new Init
  // calls.
  for (SettingEntry& e : settings_) e.value = format.Get(e.index);
}

void FinPageData::CopyCommonFields(const FinPageData& other) {
  // Copying onto itself would assign each vector from its own range.
  if (&other == this) return;
  // SetValues refuses the fields this page lacks, and its -1 is ignored here. A field that is
  // empty in the other page is emptied here too.
  for (const FieldEntry& e : other.fields_)
    SetValues(e.id, e.values.data(), static_cast<int32_t>(e.values.size()));
}

void FinPageData::Save(DataStream& stream) const {
  stream.WriteInt32(FieldEntryCount());
  for (const FieldEntry& e : fields_) {
    stream.WriteInt32(e.id);
    stream.WriteInt32(static_cast<int32_t>(e.values.size()));
    for (const DecimalNumber& v : e.values) stream.WriteNumber(v);
  }
  stream.WriteInt32(SettingEntryCount());
  for (const SettingEntry& e : settings_) {
    stream.WriteInt32(e.index);
    stream.WriteInt32(e.value);
  }
}

bool FinPageData::Load(DataStream& stream) {
  // Reading goes into local vectors, so any failure below leaves the page as it was before the
  // call.
  std::vector<FieldEntry> fields;
  std::vector<SettingEntry> settings;
  int32_t count = 0;
  if (!ReadEntryCount(stream, kFieldEntryBytes, &count)) return false;
  fields.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    FieldEntry e;
    e.id = stream.ReadInt32();
    const int32_t c = stream.ReadInt32();
    if (stream.Failed()) return false;
    // The check comes before resize, so a damaged count cannot ask for more values than the
    // remaining bytes could hold.
    if (c < 0 || c > stream.MaxReadable() / kNumberBytes) {
      stream.SetErrorGeneral();
      return false;
    }
    e.values.resize(static_cast<size_t>(c));
    for (DecimalNumber& v : e.values) stream.ReadNumber(&v);
    if (stream.Failed()) return false;
    fields.push_back(std::move(e));
  }
  if (!ReadEntryCount(stream, kSettingEntryBytes, &count)) return false;
  settings.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    SettingEntry e;
    e.index = stream.ReadInt32();
    e.value = stream.ReadInt32();
    settings.push_back(e);
  }
  if (stream.Failed()) return false;
  // A page that was never shown stores no entries at all; it stays unbuilt, so that its first
  // showing builds it from its tables.
  const bool built = !fields.empty() || !settings.empty();
  fields_ = std::move(fields);
  settings_ = std::move(settings);
  fieldsBuilt_ = settingsBuilt_ = built;
  return true;
}

// The comparison goes by position: the same ids in another order do not match, and neither does an
// array with entries beyond the table's end. Value counts and setting ranges are checked too, so a
// match means the page can be shown as it is.
bool FinPageData::MatchesTables(const FinFieldEntry* fields, const FinSettingEntry* settings) const {
  size_t i = 0;
  for (const FinFieldEntry* e = fields; e && e->id != kFinTableEnd; ++e, ++i) {
    if (i >= fields_.size() || fields_[i].id != e->id) return false;
    const size_t most = e->id == kFinCash ? kFinMaxCashEntries : 1;
    if (fields_[i].values.size() > most) return false;
  }
  if (i != fields_.size()) return false;
  i = 0;
  for (const FinSettingEntry* e = settings; e && e->index != kFinTableEnd; ++e, ++i)
    if (i >= settings_.size() || settings_[i].index != e->index || !ValidSettingValue(e, settings_[i].value))
      return false;
  return i == settings_.size();
}

void FinPageData::ConformTo(const FinFieldEntry* fields, const FinSettingEntry* settings) {
  std::vector<FieldEntry> newFields;
  for (const FinFieldEntry* e = fields; e && e->id != kFinTableEnd; ++e) {
    FieldEntry entry{e->id, {}};
    if (const FieldEntry* old = Find(e->id)) {
      const size_t most = e->id == kFinCash ? kFinMaxCashEntries : 1;
      // The first values are kept and the rest dropped: of 100 Cash values 80 stay, of 3 values in
      // another field one stays.
      entry.values.assign(old->values.begin(), old->values.begin() + std::min(most, old->values.size()));
    }
    newFields.push_back(std::move(entry));
  }
  std::vector<SettingEntry> newSettings;
  // FinaForm is opened only for a page that has settings, which spares the others a read and a
  // write of the variable.
  if (settings && settings->index != kFinTableEnd) {
    FinFormat format;
    for (const FinSettingEntry* e = settings; e->index != kFinTableEnd; ++e) {
      const SettingEntry* old = FindSetting(e->index);
      const bool keep = old && ValidSettingValue(e, old->value);
      newSettings.push_back(SettingEntry{e->index, keep ? old->value : format.Get(e->index)});
    }
  }
  fields_ = std::move(newFields);
  settings_ = std::move(newSettings);
  fieldsBuilt_ = settingsBuilt_ = true;
}

// ---------------------------------------------------------------------------
// FinHistory

FinHistory::FinHistory(UiObject* window) : window_(window) {
  std::copy(std::begin(kDefaultSettings), std::end(kDefaultSettings), snapshot_);
  Start();
  SnapshotFormat();
}

FinHistory::~FinHistory() {
  RestoreFormat();
  DestroyAll();
}

StreamHeader FinHistory::Header() { return StreamHeader("Financial", "Calculations", 1, 0); }

void FinHistory::DestroyChain(FinHistoryNode* node) {
  // From the end, so that a long history never recurses.
  if (!node) return;
  FinHistoryNode* last = node;
  while (last->next) last = last->next;
  // The node before the cut becomes the end of its list. The caller still has to correct last_ and
  // current_, as Push does.
  if (node->previous) node->previous->next = nullptr;
  while (true) {
    // The link is read before its node is deleted. It is taken as null at the starting node, which
    // ends the loop there and keeps older nodes alive.
    FinHistoryNode* previous = last == node ? nullptr : last->previous;
    delete last;
    if (!previous) break;
    last = previous;
  }
}

void FinHistory::DestroyAll() {
  DestroyChain(first_);
  first_ = last_ = current_ = nullptr;
}

void FinHistory::Start() {
  DestroyAll();
  first_ = last_ = current_ = new FinHistoryNode(kFinStartPage);
}

void FinHistory::Push(FinHistoryNode* node) {
  if (!node) return;
  // DestroyAll nulls all three pointers, so the new node then becomes a list of one instead of
  // being linked to a deleted start page.
  if (current_ && current_->kind == kFinStartPage) DestroyAll();
  if (current_ && current_->next) {
    // With pages A, B, C and A current, pushing D deletes B and C and leaves A, D.
    DestroyChain(current_->next);
    last_ = current_;
  }
  node->next = nullptr;
  node->previous = current_;
  if (current_) current_->next = node;
  if (!first_) first_ = node;
  last_ = current_ = node;
}

void FinHistory::NewPage(int32_t kind) { Push(new FinHistoryNode(kind)); }

void FinHistory::RemoveCurrent() {
  FinHistoryNode* node = current_;
  if (!node || node->kind == kFinStartPage) return;
  FinHistoryNode* next = node->next;
  FinHistoryNode* previous = node->previous;
  if (!next && !previous) {
    Start();
    return;
  }
  // The newer neighbour is preferred: removing B from A, B, C shows C, and removing C shows B. The
  // single remaining page was handled above, so one of the two exists here.
  current_ = next ? next : previous;
  if (previous) previous->next = next; else first_ = next;
  if (next) next->previous = previous; else last_ = previous;
  node->next = node->previous = nullptr;
  delete node;
}

void FinHistory::Forward() {
  if (current_ && current_ != last_) current_ = current_->next;
}

void FinHistory::Back() {
  if (current_ && current_ != first_) current_ = current_->previous;
}

void FinHistory::Reset() { Start(); }

// The snapshot holds the settings as they stand apart from any one page. RestoreFormat puts them
// back before a page applies its own and when the history ends.
void FinHistory::SnapshotFormat() {
  FinFormat format;
  for (int32_t i = 0; i < kFinSettingCount; ++i) snapshot_[i] = static_cast<uint8_t>(format.Get(i));
}

void FinHistory::RestoreFormat() const {
  FinFormat format;
  for (int32_t i = 0; i < kFinSettingCount; ++i) format.Set(i, snapshot_[i]);
}

int32_t FinHistory::NodeCount() const {
  int32_t n = 0;
  for (const FinHistoryNode* p = first_; p; p = p->next) ++n;
  return n;
}

// Counted from 0 at the oldest page. If the current page were not in the list, the result would
// equal NodeCount.
int32_t FinHistory::CurrentPosition() const {
  int32_t n = 0;
  for (const FinHistoryNode* p = first_; p && p != current_; p = p->next) ++n;
  return n;
}

void FinHistory::Save(DataStream& stream) {
  Header().Save(stream);
  stream.WriteInt32(CurrentPosition());
  stream.WriteInt32(NodeCount());
  for (const FinHistoryNode* p = first_; p; p = p->next) {
    stream.WriteInt32(p->kind);
    p->data->Save(stream);
  }
}

void FinHistory::Load(DataStream& stream) {
  DestroyAll();
  StreamHeader header = Header();
  header.Load(stream);
  const int32_t position = stream.ReadInt32();
  const int32_t n = stream.ReadInt32();
  // Each page takes at least 12 bytes, so with 30 bytes left a count of 3 is refused before any
  // page is made.
  if (stream.Failed() || n < 0 || n > stream.MaxReadable() / kPageBytes) {
    Start();
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    const int32_t kind = stream.ReadInt32();
    // Until Push takes the node over, this loop owns it, so each early way out deletes it.
    auto* node = new FinHistoryNode(kind);
    // The first page that fails ends the load: what follows it cannot be found.
    if (stream.Failed() || !node->data->Load(stream)) {
      delete node;
      break;
    }
    // Unknown kinds are skipped, and a start page never stands among other pages.
    if (kind < 0 || kind >= kFinStartPage) {
      // The kind is judged only after the page's data were read, because reading them is what
      // moves the stream to the next page.
      delete node;
      continue;
    }
    const FinFieldEntry* fields = FinFieldTable(kind);
    const FinSettingEntry* settings = FinSettingTable(kind);
    // Pages that were never shown stay unbuilt and get their arrays in FinCalcPage::Activate.
    // Built ones must fit the tables, since the page's controls follow them.
    if (node->data->FieldsBuilt() && !node->data->MatchesTables(fields, settings))
      node->data->ConformTo(fields, settings);
    // Push makes each page current, so the next one lands behind it and the stored order is kept.
    Push(node);
  }
  // A failed stream also discards the pages already pushed, as Start deletes the list first.
  // Without an accepted page, as with a count of 0, the start page stands in too.
  if (stream.Failed() || !first_) {
    Start();
    return;
  }
  current_ = last_;
  // The newest page stays current when the position is negative or past the end: position 5 in a
  // list of three runs p to null and changes nothing.
  if (position >= 0) {
    FinHistoryNode* p = first_;
    for (int32_t i = 0; i < position && p; ++i) p = p->next;
    if (p) current_ = p;
  }
}
