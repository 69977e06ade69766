// Small item kinds and a fake handheld source for the item model's tests: a hub, places with
// a main memory of folders and variables held in maps, scripted prompts and a recording
// operation dialog.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/model/conflicts.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"
#include "app/model/exchange_prompts.h"
#include "app/model/item_set.h"
#include "app/model/transfers.h"
#include "link/link_hooks.h"
#include "link/store_records.h"
#include "storage/virtual_image.h"

// Main memory as maps; its operations answer as a virtual handheld would.
class FakeSource : public HandheldDataSource {
 public:
  struct Variable {
    ByteVector data;
    uint8_t type = 1;
    bool locked = false;
  };
  // Folder name, then variable name. Names compare byte by byte, so "y" and "Y" are two variables,
  // and listings come out in sorted order.
  std::map<std::string, std::map<std::string, Variable>> folders;
  int listCalls = 0;
  // Counts only writes that were carried out; refused ones return before it.
  int writes = 0;
  bool failReadOf2nd = false;
  std::string failRead;  // a variable whose read fails

  bool IsReadOnly() override { return false; }

  // Lists one level per call: the folders when asked about the area, the variables when asked
  // about a folder. An unknown folder gives false, an empty one true with no items.
  bool ListMainMemory(const StoreCallContext& c) override {
    ++listCalls;
    if (c.item->GetKind() == static_cast<int>(ExchangeItemKind::AreaRoot)) {
      for (auto& [name, vars] : folders) {
        // For a folder the size field carries the number of its variables, not bytes.
        c.item->FindOrCreateChild({name, static_cast<int32_t>(vars.size()), "Folder", 'U'});
      }
      return true;
    }
    // A folder item's path is just its name, so it serves directly as the key of the map.
    auto folder = folders.find(c.item->GetPath());
    if (folder == folders.end()) return false;
    for (auto& [name, v] : folder->second) {
      c.item->FindOrCreateChild({name, static_cast<int32_t>(v.data.size()), "Expression", v.locked ? 'L' : 'U'});
    }
    return true;
  }
  // Looks up with find, as indexing would create the missing folder or variable. The pointer stays
  // good until that variable is erased, because std::map does not move its elements.
  Variable* Find(const std::string& folder, const std::string& name) {
    auto f = folders.find(folder);
    if (f == folders.end()) return nullptr;
    auto v = f->second.find(name);
    return v == f->second.end() ? nullptr : &v->second;
  }
  bool DescribeVariable(const StoreCallContext& c, ByteVector* d, bool) override {
    // The item is the variable itself, so the folder comes from its parent path. When something is
    // offered or written, the item is the receiving folder and the name comes as an argument.
    Variable* v = Find(c.item->GetParentPath(), c.item->GetStoredName());
    if (!v) return false;
    *d = VariableDescription{c.item->GetParentPath(), c.item->GetStoredName(), static_cast<uint32_t>(v->data.size()),
                             v->type, v->locked}
             .ToBytes();
    return true;
  }
  bool ReadVariable(const StoreCallContext& c, ByteVector* data) override {
    // Checked before the lookup, so the chosen variable still lists and describes normally and
    // fails only when its data is read.
    if (c.item->GetStoredName() == failRead) return false;
    Variable* v = Find(c.item->GetParentPath(), c.item->GetStoredName());
    if (!v) return false;
    *data = v->data;
    return true;
  }
  // The result says whether the offer could be answered, not whether the name is free. A locked or
  // existing variable returns true and is reported through status; false is kept for an unreadable
  // description or an unknown folder.
  bool OfferVariable(const StoreCallContext& c, ByteSpan d, const std::string& name, uint8_t* status, bool) override {
    if (!VariableDescription::FromBytes(d)) {
      *status = kOfferRefused;
      return false;
    }
    if (!folders.count(c.item->GetPath())) {
      *status = kOfferNoFolder;
      return false;
    }
    // The lock is tested before mere existence, since a locked variable exists too and would
    // otherwise be offered for overwriting.
    Variable* v = Find(c.item->GetPath(), name);
    *status = !v ? kOfferFree : v->locked ? kOfferLocked : kOfferExists;
    return true;
  }
  // Stores under the name passed in, not the one in the description, and takes only the type from
  // there. It replaces an existing variable without looking at its lock, and the result is
  // unlocked; conflicts are reported by OfferVariable.
  bool WriteVariable(const StoreCallContext& c, ByteSpan d, ByteSpan data, const std::string& name) override {
    auto description = VariableDescription::FromBytes(d);
    // The folder must be known here, because the indexing below would create it silently.
    if (!description || !folders.count(c.item->GetPath())) return false;
    ++writes;
    folders[c.item->GetPath()][name] = Variable{ByteVector(data.begin(), data.end()), description->type, false};
    return true;
  }
  bool RenameEntry(StoreItem* item, const std::string& name) override {
    auto& vars = folders[item->GetParentPath()];
    auto v = vars.find(item->GetStoredName());
    // A taken name is refused, and that includes the variable's own present name.
    if (v == vars.end() || vars.count(name)) return false;
    // Adding a map element leaves the iterator v valid, so the variable can be copied to the new
    // key before the old one is erased.
    vars[name] = v->second;
    vars.erase(item->GetStoredName());
    return true;
  }
  bool MoveVariable(const StoreCallContext&, StoreItem*) override { return false; }
  bool CreateFolder(const StoreCallContext&, const std::string& name) override {
    // The lookup alone creates the folder. One that is already there keeps its variables, and the
    // answer is still true.
    folders[name];
    return true;
  }
  // erase returns how many elements went, so the result is true only if the folder existed. Its
  // variables go with it.
  bool DeleteFolder(const StoreCallContext& c) override { return folders.erase(c.item->GetPath()) == 1; }
  bool DeleteVariable(const StoreCallContext& c) override {
    auto f = folders.find(c.item->GetParentPath());
    return f != folders.end() && f->second.erase(c.item->GetStoredName()) == 1;
  }
  // The fake has main memory only, so from here on the calls for stored documents and their
  // folders report failure.
  bool ListStorage(const StoreCallContext&) override { return false; }
  bool DescribeDocument(const StoreCallContext&, ByteVector*, bool) override { return false; }
  bool ReadDocument(const StoreCallContext&, ByteVector*) override { return false; }
  bool OfferDocument(const StoreCallContext&, ByteSpan, const std::string&, uint8_t* status, bool) override {
    *status = kOfferRefused;
    return false;
  }
  bool WriteDocument(const StoreCallContext&, ByteSpan, ByteSpan, const std::string&) override { return false; }
  bool RenameDocument(StoreItem*, const std::string&) override { return false; }
  bool MoveDocument(const StoreCallContext&, StoreItem*) override { return false; }
  bool CreateStorageFolder(const StoreCallContext&, const std::string&) override { return false; }
  bool DeleteStorageFolder(const StoreCallContext&) override { return false; }
  bool DeleteStorageEntry(const StoreCallContext&) override { return false; }
};

template <class Kind>
class KindFactory : public ChildFactory {
 public:
  // Kind needs the usual four-argument constructor, which the item kinds here inherit or repeat.
  // The new item goes straight into a handle.
  ItemHandle Create(TLExchangeDocument* d, ExchangeItem* parent, const std::string& name,
                    HhFontLibrary* glyphs) const override {
    ItemHandle item(new Kind(d, parent, name, glyphs));
    // Starts with the display name equal to the stored name; a kind that shows a shorter one has
    // to set it later.
    item->SetDisplayName(name);
    return item;
  }
};

// A variable of a main-memory folder.
class TestEntry : public ExchangeItem {
 public:
  using ExchangeItem::ExchangeItem;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::HandheldEntry); }
  std::string GetPath() override { return {}; }
  int GetImage() override { return 1; }
  int LoadContextMenu() override { return 0; }
  bool CanAccept(const ItemHandle&) override { return false; }
  // Keeps a copy of the record, so GetEntryRecord can hand out a pointer that stays good as long
  // as the item lives.
  void UpdateFromEntry(const EntryRecord& entry) override { record = entry; }
  const EntryRecord* GetEntryRecord() override { return &record; }
  bool CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) override {
    return ExchangeCopyEntry(dialog, *this, destination);
  }
  bool Delete() override { return ExchangeDeleteEntry(*this); }
  // Passes the question up: the folder asks the area, and the area its store. Without a parent the
  // limit is 0.
  int GetMaxNameLength() override { return Parent() ? Parent()->GetMaxNameLength() : 0; }
  EntryRecord record;
};

// A main-memory folder.
class TestFolder : public ExchangeItem {
 public:
  using ExchangeItem::ExchangeItem;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::HandheldFolder); }
  std::string GetPath() override { return GetName(); }
  int GetImage() override { return 2; }
  int LoadContextMenu() override { return 0; }
  bool CanAccept(const ItemHandle& item) override { return ExchangeCanAccept(Receiver::HandheldFolder, *this, *item); }
  ItemHandle CreateChild(const std::string& name) override {
    return AddChild(name, Glyphs(), KindFactory<TestEntry>(), false, true, false);
  }
  bool Delete() override { return ExchangeDeleteFolder(*this); }
  // Asks for the area's folder limit, which is the store's name limit, so folders and the
  // variables in them share one maximum.
  int GetMaxNameLength() override { return Parent() ? Parent()->GetMaxFolderNameLength() : 0; }
};

// The "Other Data" area of a place: holds the main-memory store.
class TestArea : public ExchangeItem {
 public:
  using ExchangeItem::ExchangeItem;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::AreaRoot); }
  std::string GetPath() override { return {}; }
  int GetImage() override { return 3; }
  int LoadContextMenu() override { return 0; }
  bool CanAccept(const ItemHandle& item) override { return ExchangeCanAccept(Receiver::HandheldArea, *this, *item); }
  bool AcceptsMove(const ItemHandle& item) override { return ExchangeAcceptsMove(Receiver::HandheldArea, *item); }
  ItemHandle CreateChild(const std::string& name) override {
    return AddChild(name, Glyphs(), KindFactory<TestFolder>(), true, true, false);
  }
  bool PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source) override {
    return ExchangePasteOntoArea(dialog, *this, source);
  }
  // Created on first use and then kept, so later calls return the same store. Without a source the
  // result is null and the next call tries again.
  DataStore* GetStore() override {
    if (!store_) {
      // The cast is unchecked and relies on the area standing below a place whose source is a
      // HandheldDataSource, as TestPlace's is.
      auto* source = static_cast<HandheldDataSource*>(GetSource());
      if (source) store_ = source->CreateMainMemoryArea();
    }
    return store_.get();
  }
  DataStore* GetNamingStore() override { return GetStore(); }
  bool CanDeleteChildren() override { return true; }
  bool CanMoveChildren() override { return true; }
  bool CanRenameChildren() override { return true; }
  std::string GetFolderNameSuffix() override { return {}; }
  // Without a store the limit is 0 instead of a null access.
  int GetMaxFolderNameLength() override { return GetStore() ? GetStore()->MaxNameLength() : 0; }

 private:
  std::unique_ptr<DataStore> store_;
};

// A virtual handheld with its own fake source and one area.
class TestPlace : public ExchangeItem {
 public:
  TestPlace(TLExchangeDocument* d, ExchangeItem* parent, const std::string& name, HhFontLibrary* glyphs)
      : ExchangeItem(d, parent, name, glyphs) {}
  int GetKind() override { return static_cast<int>(ExchangeItemKind::VirtualTallybox); }
  // The folder is fixed text and need not exist: "a.vtb" gives "/home/user/a.vtb", which tests
  // compare with stored paths.
  std::string GetPath() override { return "/home/user/" + GetName(); }
  int GetImage() override { return 4; }
  int LoadContextMenu() override { return 0; }
  bool CanAccept(const ItemHandle& item) override { return ExchangeCanAccept(Receiver::VirtualHandheld, *this, *item); }
  DataSource* GetSource() override { return source.get(); }
  DataSource* GetStateSource() override { return source.get(); }
  ItemHandle GetPlace() override { return ItemHandle(this); }
  // Only counts, so a test can see that a change asked for saving without a file being written.
  void SaveChanges() override { ++saves; }
  // Reuses the area if the place has one, so repeated calls do not add a second "Other Data" item.
  ItemHandle Area() {
    ItemHandle area = FindChildOfKind(ExchangeItemKind::AreaRoot);
    return area ? area : AddChild("Other Data", Glyphs(), KindFactory<TestArea>(), false, true, false);
  }
  // Public, so a test can fill the maps and set failures directly while the area's store works on
  // the same source.
  std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
  int saves = 0;
};

// The top of the test tree.
class TestHub : public HubItem {
 public:
  using HubItem::HubItem;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::TallyboxesRoot); }
  std::string GetPath() override { return {}; }
  int GetImage() override { return 0; }
  int LoadContextMenu() override { return 0; }
  bool CanAccept(const ItemHandle&) override { return false; }
};

// Records every event of the codes it listens to, as "code name".
class EventLog {
 public:
  EventLog(ExchangeItem* item, std::initializer_list<int> codes) {
    // One listener per code. Each is allocated separately, so its address does not change when the
    // vector grows.
    for (int code : codes) listeners_.push_back(std::make_unique<Listener>(item, code, this));
  }
  std::vector<std::string> events;

 private:
  struct Listener : ItemListener {
    Listener(ExchangeItem* item, int code, EventLog* log) : ItemListener(item, code), log(log) {}
    void OnEvent(int code, const ItemHandle& item) override {
      // An event of code 3 for the item "x" is recorded as "3 x", in the order the events arrive.
      log->events.push_back(std::to_string(code) + " " + item->GetName());
    }
    // Points back to the log, which therefore must not be moved while its listeners exist.
    EventLog* log;
  };
  // Declared after events and so destroyed first: no listener outlives the list it writes to.
  std::vector<std::unique_ptr<Listener>> listeners_;
};

// Prompts answered from a script; records what was shown.
class ScriptedPrompts : public ExchangePrompts {
 public:
  struct Shown {
    int dialog;  // 184 for the error dialog
    std::string title;
    std::string text;
  };
  std::deque<int> answers;
  // Errors and questions share this list in the order shown, so back() is the latest of either
  // kind. Only questions use up an answer.
  std::vector<Shown> shown;
  void ShowErrorText(std::string_view title, std::string_view text, bool) override {
    shown.push_back({184, std::string(title), std::string(text)});
  }
  int AskConflict(int dialog, std::string_view title, std::string_view text) override {
    shown.push_back({dialog, std::string(title), std::string(text)});
    if (answers.empty()) {
      // A question the script did not foresee fails the test but still returns Cancel, so the code
      // under test can come to an end.
      ADD_FAILURE() << "unexpected question: " << text;
      return kAnswerCancel;
    }
    int answer = answers.front();
    answers.pop_front();
    // Passed on unchecked, which lets a test play a dialog closed without a valid button.
    return answer;
  }
};

// An operation dialog that records how it was ended.
class RecordingDialog : public LinkOperationDialog {
 public:
  bool PumpPendingMessages() override { return true; }
  void ProgressStep() override {}
  void SetTitle(std::string_view text) override { title = text; }
  void SetText(std::string_view t, bool) override { text = t; }
  // Each call adds an entry, so a test can check how often the dialog was ended as well as with
  // what result.
  void End(int result) override { ends.push_back(result); }
  std::string title;
  std::string text;
  std::vector<int> ends;
};

// A hub with two virtual places, scripted prompts installed, globals reset around each test.
class PlacesTest : public ::testing::Test {
 protected:
  // The globals are cleared before anything is built, so a test does not depend on which one ran
  // before it. The prompts are in place before the first item is made.
  void SetUp() override {
    LinkResetGlobals();
    ExchangeResetConflicts();
    ExchangeSetPrompts(&prompts_);
    hub_ = ItemHandle(new TestHub(&document_, nullptr, "Tallyboxes", &document_.RegularFont()));
    a_ = AddPlace("a.vtb");
    b_ = AddPlace("b.vtb");
  }
  void TearDown() override {
    // prompts_ is a member of the fixture and dies with it, so the global pointer to it has to be
    // cleared here.
    ExchangeSetPrompts(nullptr);
    ExchangeResetConflicts();
    LinkResetGlobals();
  }
  TestPlace* AddPlace(const std::string& name) {
    ItemHandle place = hub_->AddChild(name, &document_.RegularFont(), KindFactory<TestPlace>(), false, true, false);
    // The local handle ends here; the hub's child list keeps the place alive. The cast is right
    // because the factory above makes a TestPlace.
    return static_cast<TestPlace*>(place.get());
  }
  // The folder item of a place's area, listed.
  ItemHandle Folder(TestPlace* place, const std::string& name) {
    ItemHandle area = place->Area();
    // Items are made from the source at this point, so a test fills the maps beforehand. An
    // unknown folder name gives an empty handle, which the caller has to check.
    area->Populate();
    ItemHandle folder = area->FindChild(name);
    if (folder) folder->Populate();
    return folder;
  }

  // Declared before hub_ and so destroyed after it: the items hold pointers to the document and
  // its font.
  TLExchangeDocument document_;
  ScriptedPrompts prompts_;
  ItemHandle hub_;
  // Plain pointers that do not own the places; they are good only while hub_ keeps them as
  // children.
  TestPlace* a_ = nullptr;
  TestPlace* b_ = nullptr;
};

// Saves a freshly reset handheld (an empty main memory) as a virtual handheld file at path.
inline void SaveHandheld(const std::string& path) {
  VirtualImage image;
  // ASSERT works here because the function returns void, but it leaves only this function; the
  // calling test goes on unless it checks for the failure.
  ASSERT_TRUE(image.ResetMemory());
  // Success is the value 1, so the result is compared instead of being taken as true or false.
  ASSERT_EQ(image.SaveToFile(path.c_str()), 1);
  image.Discard();
}
