// Thousands of random folder, variable, byte and list operations checked against a plain model:
// after every step the image is consistent, every variable equals the model's, and a refused
// operation leaves every byte of the image as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "mcs_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// The name is the map key and the size is bytes.size(), so neither can disagree with a second
// copy. Offsets are not modelled, because the comparison follows the store's own offsets to the
// data.
struct Var {
  uint8_t type = 0;
  uint8_t flags = 0;
  std::vector<uint8_t> bytes;
};

using Folder = std::map<std::string, Var>;  // by stored 8-byte name

// A result the model cannot name exactly: some error, with nothing changed.
constexpr int kAnyError = -1;

class Model {
 public:
  std::map<std::string, Folder> folders;
  std::string current = "main";

  Model() {
    // Indexing creates each folder empty. The @LOCAL and @REV folders are left out on purpose; the
    // store comparison lets them pass by index and expects them to be empty.
    for (const char* f : {"main", "@APLWORK", "system", "library"}) folders[f];
  }

  // A variable costs its data plus 20 bytes for its entry, and an empty folder costs nothing. One
  // 12-byte variable leaves 521888 - 32 = 521856.
  uint32_t Free() const {
    uint32_t used = 0;
    for (const auto& [name, f] : folders) {
      for (const auto& [vn, v] : f) used += 20 + static_cast<uint32_t>(v.bytes.size());
    }
    return 521888 - used;
  }
  // Returns null both for a missing folder and for a missing variable, so callers that need
  // different errors also ask HasFolder. The pointer stays valid while other variables are added,
  // until its own entry is erased.
  Var* Find(const std::string& folder, const std::string& name) {
    auto f = folders.find(folder);
    if (f == folders.end()) return nullptr;
    auto v = f->second.find(name);
    return v == f->second.end() ? nullptr : &v->second;
  }
  bool HasFolder(const std::string& folder) const { return folders.count(folder) != 0; }
};

std::string Name8(const std::string& text) { return text.substr(0, 8); }

// The lock is tested first, so a variable that is both locked and protected reports the lock. The
// store's error is compared exactly, so this order matters.
int Writable(const Var& v) {
  if (v.flags & kMcsLocked) return kMcsErrVarLocked;
  if (v.flags & kMcsProtected) return kMcsErrVarProtected;
  return kMcsOk;
}

// The list layout written independently of the store: elements as (tag, bytes).
using Elements = std::vector<std::pair<uint8_t, std::vector<uint8_t>>>;

// Layout: a 16-bit count, two zero bytes, one 4-byte word per element (tag in the top byte, start
// offset in the low 24 bits), then the data. Elements of 4 and 8 bytes make 4 + 8 + 12 = 24 bytes
// with starts 0 and 4. On false, out may be left partly filled.
bool ParseList(const std::vector<uint8_t>& b, Elements* out) {
  if (b.size() < 4) return false;
  const uint32_t n = b[0] | b[1] << 8;
  // Has to come before the subtraction below, which would wrap around if the words did not fit in
  // the buffer.
  if (b[2] || b[3] || 4 + 4 * n > b.size()) return false;
  const uint32_t area = static_cast<uint32_t>(b.size()) - 4 - 4 * n;
  if ((n == 0) != (area == 0)) return false;
  out->clear();
  for (uint32_t k = 0; k < n; ++k) {
    // An element ends where the next one starts; the last has no successor and ends with the data
    // area.
    uint32_t w, next = area;
    std::memcpy(&w, &b[4 + 4 * k], 4);
    if (k + 1 < n) {
      std::memcpy(&next, &b[8 + 4 * k], 4);
      next &= 0xFFFFFF;
    }
    const uint32_t start = w & 0xFFFFFF;
    // The first element starts at 0, each must end after it starts, and lengths are multiples of
    // 4, so gaps at the front, empty elements and offsets past the end are all refused.
    if ((k == 0 && start != 0) || start >= next || next > area || (next - start) % 4) return false;
    out->emplace_back(static_cast<uint8_t>(w >> 24),
                      std::vector<uint8_t>(b.begin() + 4 + 4 * n + start, b.begin() + 4 + 4 * n + next));
  }
  return true;
}

// The inverse of ParseList. It makes two passes because every word comes before the first data
// byte; the running offset must stay below 2^24 or it would spill into the tag.
std::vector<uint8_t> BuildList(const Elements& e) {
  std::vector<uint8_t> b(4, 0);
  b[0] = static_cast<uint8_t>(e.size());
  b[1] = static_cast<uint8_t>(e.size() >> 8);
  uint32_t at = 0;
  for (const auto& [tag, bytes] : e) {
    const uint32_t w = uint32_t{tag} << 24 | at;
    b.insert(b.end(), reinterpret_cast<const uint8_t*>(&w), reinterpret_cast<const uint8_t*>(&w) + 4);
    at += static_cast<uint32_t>(bytes.size());
  }
  for (const auto& [tag, bytes] : e) b.insert(b.end(), bytes.begin(), bytes.end());
  return b;
}

class McsRandomTest : public McsTest {
 protected:
  // With a fixed seed the same steps are replayed on each run, so the step number in a failure
  // message is enough to reach the failure again.
  std::mt19937 rng{20261212};
  Model model;

  // Uses a plain remainder because the standard fixes the generator's output but not that of its
  // distributions, so a distribution could give other steps on another library. n must not be 0.
  uint32_t Pick(uint32_t n) { return rng() % n; }
  // The array length is deduced from the argument. An item listed twice is drawn twice as often,
  // as 4 is among the byte counts in Step.
  template <typename T, size_t N>
  const T& PickOf(const T (&items)[N]) {
    return items[Pick(N)];
  }
  std::vector<uint8_t> RandomBytes(uint32_t n) {
    std::vector<uint8_t> b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
  }
  uint32_t RandomSize() {
    switch (Pick(10)) {
      case 0: return Pick(9);                      // often 0 or not a multiple of 4
      case 1:
      // 20000 to 139996 bytes: four of the largest already exceed the 521888 available, which is
      // how the out-of-room errors are reached.
      case 2: return 4 * (5000 + Pick(30000));     // large: memory runs full now and then
      default: return 4 * (1 + Pick(16));
    }
  }

  // Compares every variable and folder of the store with the model.
  void ExpectStoreMatchesModel(int step) {
    ASSERT_EQ(McsCheckMemory(), kMcsOk) << "step " << step;
    for (int i = 1; i <= kMcsFolderCount; ++i) {
      McsFolderEntry* f = nullptr;
      McsGetFolderEntryByIndex(i, &f);
      // An empty name marks an unused folder slot.
      if (f->name[0] == 0) continue;
      const std::string fname(f->name, strnlen(f->name, 8));
      // Indexes 90 to 132 are the @LOCAL and @REV folders the model leaves out. They are compared
      // with an empty folder below, so a variable turning up in one of them fails the count.
      ASSERT_TRUE(model.HasFolder(fname) || (i >= 90 && i <= 132)) << fname << " step " << step;
      const Folder empty;
      const Folder& mf = model.HasFolder(fname) ? model.folders[fname] : empty;
      ASSERT_EQ(f->count, mf.size()) << fname << " step " << step;
      const McsVarEntry* dir = reinterpret_cast<McsVarEntry*>(McsAddrToPtr(f->directory));
      int k = 0;
      for (const auto& [vname, v] : mf) {  // the map's order is the directory's
        const McsVarEntry& e = dir[k++];
        ASSERT_EQ(std::string(e.name, strnlen(e.name, 8)), vname) << fname << " step " << step;
        ASSERT_EQ(e.type, v.type) << fname << "/" << vname << " step " << step;
        ASSERT_EQ(e.flags, v.flags) << fname << "/" << vname << " step " << step;
        ASSERT_EQ(e.folder, i);
        ASSERT_EQ(uint32_t{e.size}, v.bytes.size()) << fname << "/" << vname << " step " << step;
        // An entry's offset counts from the start of its folder's directory, not from the start of
        // the image.
        ASSERT_EQ(std::memcmp(McsAddrToPtr(f->directory + e.offset), v.bytes.data(), v.bytes.size()), 0)
            << fname << "/" << vname << " step " << step;
      }
    }
    ASSERT_EQ(McsGetFreeSpace(), model.Free()) << "step " << step;
  }

  // Returns a value, so it reports through EXPECT and carries on after a mismatch; the caller has
  // to check HasFailure before relying on the model.
  int Step();
};

// Only the first three exist at the start. The other four, "nofold" included, come and go through
// the folder operations.
const char* const kFolders[] = {"main", "@APLWORK", "system", "f1", "f2", "f3", "nofold"};
// "lst" is also the name used by the list operations, so those meet variables that plain writes
// and byte edits have changed. The empty name provokes the name errors.
const char* const kNames[] = {"a", "b", "c", "d", "abcdefgh", "Z", "x1", "lst", ""};

// Runs one random operation on the store and the model; returns the model's expected result.
// The store's result must equal it; an error must leave the image untouched.
int McsRandomTest::Step() {
  const std::string folder = PickOf(kFolders), name = PickOf(kNames);
  const std::string folder2 = PickOf(kFolders), name2 = PickOf(kNames);
  const std::string n8 = Name8(name), m8 = Name8(name2);
  // Null when the folder or the variable is missing. The branches below test conditions in the
  // order the store reports them, so an input that is wrong in two ways must still give the
  // expected one of the two errors.
  Var* v = model.Find(folder, n8);
  const bool badName = name.empty();
  McsError got;
  int want = kMcsOk;

  // Values 11 to 16 fall to the default, so about a third of the steps work on lists.
  switch (Pick(17)) {
    case 0:
    case 1: {  // write
      const uint32_t size = RandomSize();
      // One write in eight uses 0x50. Types from 0x40 up cannot be replaced later, so these
      // variables exercise that refusal.
      const uint8_t type = Pick(8) == 0 ? 0x50 : static_cast<uint8_t>(1 + Pick(20));
      const auto data = RandomBytes(size);
      got = McsWriteVariable(folder.c_str(), name.c_str(), type, size, data.data());
      if (size == 0 || size % 4) {
        want = kMcsErrSize;
      } else if (v) {
        if ((want = Writable(*v)) == kMcsOk && v->type >= 0x40) want = kMcsErrVarNotReplaceable;
        // A replacement keeps its entry and needs room only for the growth: 12 bytes becoming 20
        // needs 8 free. A new variable needs its size plus 20, and lack of room is reported before
        // a bad name or a missing folder.
        if (want == kMcsOk && size > v->bytes.size() && size - v->bytes.size() > model.Free())
          want = kMcsErrNoRoomToInsert;
        if (want == kMcsOk) {
          // The flags are left alone, so a marked variable keeps its mark when its contents are
          // replaced.
          v->bytes = data;
          v->type = type;
        }
      } else if (model.Free() < size + 20) {
        want = kMcsErrMemoryFull;
      } else if (badName) {
        want = kMcsErrInvalidName;
      } else if (!model.HasFolder(folder)) {
        want = kMcsErrFolderNotFound;
      } else {
        model.folders[folder][n8] = Var{type, 0, data};
      }
      break;
    }
    case 2: {  // delete
      got = McsDeleteVariable(folder.c_str(), name.c_str());
      if (badName) {
        want = kMcsErrInvalidName;
      } else if (!model.HasFolder(folder)) {
        want = kMcsErrFolderNotFound;
      } else if (!v) {
        want = kMcsErrVarNotFound;
      } else if ((want = Writable(*v)) == kMcsOk) {
        model.folders[folder].erase(n8);
      }
      break;
    }
    case 3:
    case 4: {  // insert, overwrite, remove bytes
      const uint32_t counts[] = {0, 2, 4, 8, 12, 4};
      const uint32_t count = PickOf(counts);
      const uint32_t size = v ? static_cast<uint32_t>(v->bytes.size()) : 16;
      // Reaches up to size + 5 to hit offsets past the end. The offset needs no alignment; for
      // insert and remove just the count must be a multiple of 4.
      const uint32_t offset = Pick(size + 6);
      const auto data = RandomBytes(count);
      const int kind = static_cast<int>(Pick(3));
      if (kind == 0) {
        got = McsInsertBytes(folder.c_str(), name.c_str(), offset, count, data.data());
      } else if (kind == 1) {
        got = McsWriteBytes(folder.c_str(), name.c_str(), offset, count, data.data());
      } else {
        got = McsRemoveBytes(folder.c_str(), name.c_str(), offset, count);
      }
      if (badName || !v) {
        want = kAnyError;
      } else if (kind == 0) {
        // A count of 0 succeeds before the flags are looked at, even on a locked variable.
        if (count % 4) want = kMcsErrSize;
        else if (count == 0) want = kMcsOk;
        else if ((want = Writable(*v)) != kMcsOk) {}
        else if (model.Free() < count) want = kMcsErrNoRoomToInsert;
        else if (offset > size) want = kMcsErrInsertOffset;
        else v->bytes.insert(v->bytes.begin() + offset, data.begin(), data.end());
      } else if (kind == 1) {
        // Here the flags come first and any count is allowed. With 16 bytes, count 12 at offset 8
        // passes both single checks but ends at 20, so it is a range error.
        if ((want = Writable(*v)) != kMcsOk) {}
        else if (count > size) want = kMcsErrWriteCount;
        else if (offset >= size) want = kMcsErrWriteOffset;
        else if (offset + count > size) want = kMcsErrWriteRange;
        else std::copy(data.begin(), data.end(), v->bytes.begin() + offset);
      } else {
        // Unlike a write, offset == size passes the offset check and then fails as a range error.
        // Removing every byte deletes the variable itself, so no variable of size 0 remains.
        if (count % 4) want = kMcsErrRemoveCount;
        else if (count == 0) want = kMcsOk;
        else if ((want = Writable(*v)) != kMcsOk) {}
        else if (offset > size) want = kMcsErrRemoveOffset;
        else if (offset == 0 && count == size) model.folders[folder].erase(n8);
        else if (offset + count > size) want = kMcsErrRemoveRange;
        else v->bytes.erase(v->bytes.begin() + offset, v->bytes.begin() + offset + count);
      }
      break;
    }
    case 5: {  // read
      const uint32_t size = v ? static_cast<uint32_t>(v->bytes.size()) : 16;
      const uint32_t offset = Pick(size + 2), count = Pick(size + 2);
      // The extra byte keeps the buffer non-empty when the count is 0.
      std::vector<uint8_t> out(count + 1, 0xCC);
      got = McsReadBytes(folder.c_str(), name.c_str(), offset, count, out.data());
      if (badName || !v) {
        want = kAnyError;
      } else if (v->flags & kMcsNoAccess) {
        // A lock does not stop reading; only the no-access flag does, and it is reported as
        // protected.
        want = kMcsErrVarProtected;
      } else if (count > size) {
        want = kMcsErrReadCount;
      } else if (offset >= size) {
        want = kMcsErrReadOffset;
      } else if (offset + count > size) {
        want = kMcsErrReadRange;
      } else {
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + count, v->bytes.begin() + offset));
      }
      break;
    }
    case 6:
    case 7: {  // copy or move
      const bool move = Pick(2) == 0;
      Var* t = model.Find(folder2, m8);
      got = move ? McsMoveVariable(folder.c_str(), name.c_str(), folder2.c_str(), name2.c_str())
                 : McsCopyVariable(folder.c_str(), name.c_str(), folder2.c_str(), name2.c_str());
      if (badName || name2.empty() || !v || !model.HasFolder(folder2)) {
        want = kAnyError;
        break;
      }
      const uint32_t size = static_cast<uint32_t>(v->bytes.size());
      if (move) {
        // A move ends by deleting its source, so the source must be writable. This comes before
        // the same-place test, so moving a locked variable onto itself is still refused.
        if ((want = Writable(*v)) != kMcsOk) break;
        if (folder == folder2 && n8 == m8) break;  // onto itself: nothing happens
        // A move needs room for a complete second copy, even if it replaces an existing target and
        // although its source is about to go.
        if (model.Free() < size + 20) {
          want = kMcsErrNoRoomToCopy;
          break;
        }
      } else if (v->flags & kMcsProtected) {
        // Copying reads the source without changing it, so a lock is no obstacle but protection
        // is.
        want = kMcsErrVarProtected;
        break;
      }
      if (t) {
        if ((want = Writable(*t)) == kMcsOk && t->type >= 0x40) want = kMcsErrVarNotReplaceable;
        if (want == kMcsOk && size > t->bytes.size() && size - t->bytes.size() > model.Free())
          want = kMcsErrNoRoomToInsert;
        if (want != kMcsOk) break;
        t->bytes = v->bytes;
        // An existing target keeps its own flags, while a newly created one starts with none; the
        // source's flags are not carried over in either case.
        t->type = v->type;
      } else {
        if (model.Free() < size + 20) {
          want = kMcsErrMemoryFull;
          break;
        }
        model.folders[folder2][m8] = Var{v->type, 0, v->bytes};
      }
      // Erased last, because v points into the model and its bytes are needed up to here.
      if (move) model.folders[folder].erase(n8);
      break;
    }
    case 8: {  // rename
      got = McsRenameVariable(folder.c_str(), name.c_str(), name2.c_str());
      if (badName || name2.empty() || !v) {
        want = kAnyError;
      } else if ((want = Writable(*v)) != kMcsOk) {
      } else if (model.Find(folder, m8)) {
        // Renaming a variable to its own name ends here too, since the new name is then already
        // taken.
        want = kMcsErrVarExists;
      } else if (model.Free() < v->bytes.size() + 20) {
        want = kMcsErrNoRoomToCopy;
      } else {
        // Copied before the erase, which destroys what v points to. Clearing the flags drops marks
        // that Writable let through.
        Var moved = *v;
        moved.flags = 0;
        model.folders[folder].erase(n8);
        model.folders[folder][m8] = moved;
      }
      break;
    }
    case 9: {  // flags
      const uint8_t flagSets[] = {0, kMcsLocked, kMcsNoWrite, kMcsNoAccess, kMcsMark80, kMcsLocked | kMcsMark40};
      const uint8_t flags = PickOf(flagSets);
      // Works whatever the current flags are. Without that, locked variables could not be unlocked
      // and would build up over the run.
      got = McsSetVariableFlags(folder.c_str(), name.c_str(), flags);
      if (badName || !v) want = kAnyError;
      else v->flags = flags;
      break;
    }
    case 10: {  // folders
      const int kind = static_cast<int>(Pick(4));
      const bool exists = model.HasFolder(folder);
      if (kind == 0) {
        // Running out of folder slots is not modelled: 3 to 89 are free at the start, and only
        // four names can be added.
        got = McsCreateFolder(folder.c_str());
        if (exists) want = kMcsErrFolderExists;
        else model.folders[folder];
      } else if (kind == 1) {
        got = McsDeleteFolder(folder.c_str());
        if (!exists) want = kMcsErrFolderNotFound;
        else if (folder == "main" || folder == "@APLWORK" || folder == "system") want = kMcsErrFolderReserved;
        else if (!model.folders[folder].empty()) want = kMcsErrFolderNotEmpty;
        else if (folder == model.current) want = kMcsErrFolderCurrent;
        else model.folders.erase(folder);
      } else if (kind == 2) {
        // "main" may be made current although it cannot be deleted; the other two reserved folders
        // are refused for both.
        got = McsSetCurrentFolder(folder.c_str());
        if (!exists) want = kMcsErrFolderNotFound;
        else if (folder == "@APLWORK" || folder == "system") want = kMcsErrFolderReserved;
        else model.current = folder;
      } else {
        // Returns before the store is called, so got is still unset and must not reach the
        // comparison at the end.
        if (Pick(4) != 0) return kMcsOk;  // clearing empties a lot: keep it rare
        got = McsClearFolder(folder.c_str());
        // Clearing ignores the flags: locked and protected variables go as well.
        if (!exists) want = kMcsErrFolderNotFound;
        else model.folders[folder].clear();
      }
      break;
    }
    default: {  // lists
      const char* list = "lst";
      Var* l = model.Find(folder, "lst");
      Elements e;
      // The type alone is not enough, because byte edits on "lst" can leave it with a broken
      // layout; such a variable counts as no list.
      const bool isList = l && l->type == kMcsTypeList && ParseList(l->bytes, &e);
      const uint8_t types[] = {1, 2, 5, 6, 18, 3};
      const uint8_t type = PickOf(types);
      const uint32_t size = Pick(6) == 0 ? 6 : 4 * (1 + Pick(8));
      // Covers each element, the append position e.size() and one index beyond it.
      const uint32_t index = Pick(static_cast<uint32_t>(e.size()) + 2);
      const bool goodElement = size % 4 == 0 && McsElementTag(type) != 0;
      const int kind = static_cast<int>(Pick(4));
      if (kind == 0) {
        const uint32_t count = Pick(6);
        got = McsCreateList(folder.c_str(), list, size, count, type);
        if (!goodElement || !model.HasFolder(folder)) {
          want = kAnyError;
          break;
        }
        const uint32_t bytes = count * (size + 4) + 4;
        // The old list's data and entry count as available, since the new list takes their place.
        // Three elements of 8 bytes need 3 * 12 + 4 = 40 bytes, plus 20 for the entry. Lack of
        // room is reported before the old list's flags.
        const uint32_t room = model.Free() + (l ? static_cast<uint32_t>(l->bytes.size()) + 20 : 0);
        if (room < bytes + 20) want = kMcsErrMemoryFull;
        else if (l && (want = Writable(*l)) != kMcsOk) {}
        else if (l && l->type >= 0x40) want = kMcsErrVarNotReplaceable;
        if (want != kMcsOk) break;
        Elements fresh(count, {McsElementTag(type), std::vector<uint8_t>(size, 0)});
        Var& target = model.folders[folder]["lst"];
        target.type = kMcsTypeList;
        target.bytes = BuildList(fresh);
        break;
      }
      if (kind == 1) {
        got = McsInsertListElement(folder.c_str(), list, size, index, type);
      } else if (kind == 2) {
        got = McsDeleteListElement(folder.c_str(), list, index);
      } else {
        const auto data = RandomBytes(size);
        got = McsSetListElement(folder.c_str(), list, size, index, type, data.data());
        // Changes just the local copy e; if the step turns out to be refused, l->bytes is not
        // rebuilt and the model stays as it was.
        if (isList && index < e.size()) e[index] = {McsElementTag(type), data};
      }
      if (!isList || Writable(*l) != kMcsOk) {
        want = kAnyError;
        break;
      }
      if (kind == 1) {
        // A new element costs its data plus its 4-byte word. An index equal to the element count
        // is valid and appends.
        if (!goodElement || index > e.size() || size + 4 > model.Free()) {
          want = kAnyError;
          break;
        }
        e.insert(e.begin() + index, {McsElementTag(type), std::vector<uint8_t>(size, 0)});
      } else if (kind == 2) {
        if (index >= e.size()) {
          want = kMcsErrElementIndex;
          break;
        }
        // Deleting the last remaining element leaves an empty 4-byte list, whereas removing all
        // bytes of a variable deletes it.
        e.erase(e.begin() + index);
      } else {
        if (!goodElement || index >= e.size()) {
          want = kAnyError;
          break;
        }
        // e[index] was replaced above; check room for the growth.
        Elements before;
        // Parsed again to get the old element's size, as e already holds the new one. The word
        // exists already, so only growth in the data needs room.
        ParseList(l->bytes, &before);
        if (size > before[index].second.size() && size - before[index].second.size() > model.Free()) {
          want = kAnyError;
          break;
        }
      }
      l->bytes = BuildList(e);
      break;
    }
  }
  if (want == kAnyError) {
    EXPECT_NE(got, kMcsOk);
  } else {
    EXPECT_EQ(got, want);
  }
  return want;
}

TEST_F(McsRandomTest, MixedOperationsKeepTheImageConsistent) {
  // One buffer for every step's picture of the image: a fresh half-megabyte
  // block per step cost more than the steps themselves under the sanitizer.
  std::vector<uint8_t> before(kMcsImageSize);
  for (int step = 0; step < 6000; ++step) {
    // Taken before every step, because whether the operation will be refused is not known until
    // Step returns.
    std::memcpy(before.data(), McsCurrentImage(), kMcsImageSize);
    const int want = Step();
    // Stops at the first mismatch; from then on model and store differ, and later steps would fail
    // merely as a consequence.
    if (HasFailure()) FAIL() << "at step " << step;
    if (want != kMcsOk) {
      // kAnyError differs from kMcsOk, so unnamed errors are checked here as well. The comparison
      // covers the header too, so a refused operation may not even set a change bit.
      ASSERT_EQ(std::memcmp(before.data(), McsCurrentImage(), kMcsImageSize), 0) << "refused step " << step;
    }
    ExpectStoreMatchesModel(step);
    if (HasFailure()) FAIL() << "at step " << step;
  }
}

}}  // namespace
