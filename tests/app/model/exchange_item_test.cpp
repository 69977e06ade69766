// Items: handles, children, events and their delivery, display texts, order and lookup.
#include <gtest/gtest.h>

#include "numtext/hh_font.h"
#include "test_places.h"

namespace { inline namespace TLX_UNITY_ID {

using ItemsTest = PlacesTest;

// Counts the deletions of its items.
class CountedItem : public PlainItem {
 public:
  // The counter belongs to the test and must outlive the item, because the destructor writes
  // through this pointer.
  CountedItem(int* deleted, const std::string& name) : PlainItem(nullptr, nullptr, name, nullptr), deleted_(deleted) {}
  ~CountedItem() override { ++*deleted_; }

 private:
  int* deleted_;
};

// The count is checked from both sides: a hold lost in the assignments would delete "x" at the
// Reset, and a hold too many would keep it alive when "second" takes "y".
TEST(ItemHandleTest, SelfAssignmentKeepsTheCountAndTheLastDropDeletesAtOnce) {
  int deleted = 0;
  {
    ItemHandle first(new CountedItem(&deleted, "x"));
    ItemHandle second = first;
    second = first;
    first = second;
    // Assigns the bare pointer of the item the handle already holds, which must leave the count as
    // it was.
    first = first.get();
    // A move onto itself must not empty the handle; the comparison below would fail if it did.
    second = std::move(second);
    ASSERT_EQ(first, second);
    first.Reset();
    EXPECT_EQ(deleted, 0);
    second = ItemHandle(new CountedItem(&deleted, "y"));  // drops the last hold of "x"
    EXPECT_EQ(deleted, 1);
  }
  // "first" is empty by now, so the end of the block drops only the hold on "y": 1 + 1 = 2.
  EXPECT_EQ(deleted, 2);
}

// A hub that counts its deletion.
class CountedHub : public HubItem {
 public:
  explicit CountedHub(int* deleted) : HubItem(nullptr, nullptr, "hub", nullptr), deleted_(deleted) {}
  ~CountedHub() override { ++*deleted_; }
  int GetKind() override { return static_cast<int>(ExchangeItemKind::Plain); }
  std::string GetPath() override { return {}; }
  int GetImage() override { return 0; }
  int LoadContextMenu() override { return 0; }
  bool CanAccept(const ItemHandle&) override { return false; }

 private:
  int* deleted_;
};

// A hub that counted a hold on itself would never reach zero, so selecting itself must not keep it
// alive, while selecting another item and going back must leave the counts even.
TEST(HubItemTest, AHubSelectingItselfIsDeletedWithItsLastHandle) {
  int deleted = 0;
  {
    ItemHandle hub(new CountedHub(&deleted));
    hub->SetSelectedItem(hub);
    EXPECT_EQ(hub->GetSelectedItem(), hub);
    ItemHandle child(new CountedItem(&deleted, "child"));
    hub->AddExistingChild(child, false, false);
    hub->SetSelectedItem(child);
    EXPECT_EQ(hub->GetSelectedItem(), child);
    hub->SetSelectedItem(hub);  // the child's hold is given back
  }
  // One for the child and one for the hub. The local handle of the child goes first, so the child
  // lives on as the hub's child until the hub itself is deleted.
  EXPECT_EQ(deleted, 2);
}

TEST_F(ItemsTest, RemovingAnItemThatIsNoChildChangesNothing) {
  EventLog log(hub_.get(), {ItemEvent::kRemoved});
  ItemHandle stranger(new PlainItem(&document_, nullptr, "stranger", nullptr));
  const size_t children = hub_->Children().size();
  // The item passed in comes back even though nothing was removed, so the returned handle alone
  // does not tell whether it was a child.
  EXPECT_EQ(hub_->RemoveChild(stranger), stranger);
  EXPECT_EQ(hub_->Children().size(), children);
  EXPECT_TRUE(log.events.empty());

  // This handle keeps the item alive once the hub has let it go; the calls on it below depend on
  // that.
  ItemHandle removed = hub_->RemoveChild(ItemHandle(b_));
  // A log entry is the event's code followed by the item's name.
  EXPECT_EQ(log.events, std::vector<std::string>{"1 b.vtb"});
  EXPECT_FALSE(removed->GetParent());
  EXPECT_FALSE(removed->GetRoot());
  removed->Notify(ItemEvent::kChanged);  // reaches no one
  EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(ItemsTest, AUniqueNameIsComparedByteForByte) {
  ItemHandle folder = hub_->AddChild("main", nullptr, KindFactory<TestFolder>(), false, false, false);
  ItemHandle same(new TestFolder(&document_, nullptr, "main", nullptr));
  ItemHandle otherCase(new TestFolder(&document_, nullptr, "Main", nullptr));
  // "main" is already a child, so the item is refused without an error, and only its missing
  // parent shows it. "Main" differs in one byte and is taken.
  hub_->AddExistingChild(same, true, true);
  EXPECT_FALSE(same->GetParent());
  hub_->AddExistingChild(otherCase, true, true);
  EXPECT_EQ(otherCase->GetParent(), hub_);
  EXPECT_EQ(hub_->FindChild("Main"), otherCase);
  EXPECT_EQ(hub_->FindChild("main"), folder);
}

TEST_F(ItemsTest, APopulatedItemIsAnnouncedAgainWithoutAskingTheStore) {
  // Indexing alone creates an empty folder in the fake store.
  a_->source->folders["main"];
  a_->source->folders["work"];
  ItemHandle area = a_->Area();
  area->Populate();
  ASSERT_EQ(a_->source->listCalls, 1);
  EXPECT_FALSE(area->NeedsPopulate());
  EventLog log(hub_.get(), {ItemEvent::kChildrenListed});
  // The children are already read: both are announced once more, and the count of listings stays
  // at 1.
  area->Populate();
  EXPECT_EQ(a_->source->listCalls, 1);
  EXPECT_EQ(log.events, (std::vector<std::string>{"2 main", "2 work"}));
  // Forgets that the children were read, so the next Populate asks the store a second time.
  area->ResetChildrenRead();
  area->Populate();
  EXPECT_EQ(a_->source->listCalls, 2);
}

TEST_F(ItemsTest, SelectSendsItsEventsInOrder) {
  a_->source->folders["main"];
  a_->source->folders["work"];
  ItemHandle area = a_->Area();
  // The placeholder has to be there before the log starts, or its removal would be missing from
  // the expected events.
  area->EnsurePlaceholder();
  EventLog log(hub_.get(), {0, 1, 2, 7, 8});
  area->Select();
  // Each folder comes with a placeholder of its own.
  EXPECT_EQ(log.events, (std::vector<std::string>{"8 Other Data", "1 _placeholder", "0 main", "0 _placeholder",
                                                  "0 work", "0 _placeholder", "2 main", "2 work", "7 Other Data"}));
  EXPECT_FALSE(area->Placeholder());
  EXPECT_EQ(area->Children().size(), 2u);
  // Both glyph libraries were held while the children were replaced, and let go.
  EXPECT_EQ(document_.RegularFont().References(), 0);
}

// A listener that acts on the others while it is told.
struct ActingListener : ItemListener {
  ActingListener(ExchangeItem* item, std::function<void()> act) : ItemListener(item, ItemEvent::kChanged), act(act) {}
  // The call is counted before the action runs: the action may delete this listener, so no member
  // may be touched after it.
  void OnEvent(int, const ItemHandle&) override {
    ++calls;
    if (act) act();
  }
  std::function<void()> act;
  int calls = 0;
};

TEST_F(ItemsTest, ListenersMayComeAndGoDuringADelivery) {
  std::unique_ptr<ActingListener> late;
  std::unique_ptr<ActingListener> doomed;
  // Acts in full only on the first delivery; on the next one "late" exists and "doomed" is already
  // empty, so it changes nothing.
  ActingListener first(a_, [&] {
    if (!late) late = std::make_unique<ActingListener>(a_, nullptr);
    doomed.reset();
  });
  // Subscribed between "first" and "last", so that "first" can remove it while the delivery is
  // still under way.
  doomed = std::make_unique<ActingListener>(a_, nullptr);
  ActingListener last(a_, nullptr);
  a_->Notify(ItemEvent::kChanged);
  EXPECT_EQ(first.calls, 1);
  EXPECT_FALSE(doomed);  // unsubscribed before its turn: never called (ASan would see it)
  EXPECT_EQ(last.calls, 1);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->calls, 1);  // subscribed during the delivery: reached by it
  // A listener that unsubscribes itself while it is told.
  std::unique_ptr<ActingListener> self;
  // The action captures the pointer by reference and so sees the listener that is assigned only
  // after the lambda is made.
  self = std::make_unique<ActingListener>(a_, [&] { self.reset(); });
  a_->Notify(ItemEvent::kChanged);
  EXPECT_FALSE(self);
  EXPECT_EQ(last.calls, 2);
}

TEST_F(ItemsTest, TheLabelIsTheSignAndTheDisplayTextAndGlyphUseFollowsIt) {
  HhFontLibrary& font = document_.RegularFont();
  // Other texts may already use this letter, so the checks compare with this count and not with
  // zero.
  const int before = font.UseCount("q");
  a_->SetDisplayName("qq");
  EXPECT_EQ(a_->GetLabel(), "\xEE\x7Bqq");
  EXPECT_EQ(font.UseCount("q"), before + 4);  // twice in the display text, twice in the label
  const int sign = font.UseCount("\xEE\x7B");
  // Setting the same text again must give back as many glyphs as it takes, or the counts would
  // grow with each call.
  a_->SetDisplayName("qq");
  EXPECT_EQ(font.UseCount("q"), before + 4);
  EXPECT_EQ(font.UseCount("\xEE\x7B"), sign);
  a_->SetDisplayName("\xEC\xA1");  // a two-byte letter is one glyph
  EXPECT_EQ(font.UseCount("q"), before);
  // One use in the display text and one in the label. Counting by bytes would give other numbers.
  EXPECT_EQ(font.UseCount("\xEC\xA1"), 2);
  // The returned handle dies with this statement, so a_ points to a deleted item afterwards and
  // only the font may still be asked.
  hub_->RemoveChild(ItemHandle(a_));  // the last hold: the item goes and lets its glyphs go
  EXPECT_EQ(font.UseCount("\xEC\xA1"), 0);
}

TEST_F(ItemsTest, LabelsSortWithoutCaseAndWithoutTheSign) {
  // The literal is split because "a" is a hex digit and would otherwise be read as part of the
  // escape before it.
  EXPECT_LT(ExchangeCompareLabels("\xEE\x7B" "a", "b"), 0);
  EXPECT_EQ(ExchangeCompareLabels("ABC", "abc"), 0);
  EXPECT_GT(ExchangeCompareLabels("b", "\xEE\x7B" "A"), 0);
  EXPECT_NE(ExchangeCompareLabels("\xEE\x7B", ""), 0);  // a bare sign is a text of its own
  a_->SetDisplayName("b");
  // The sign at the front of this name has no say: "b" is compared with "a", so a_ sorts after b_.
  b_->SetDisplayName("\xEE\x7B" "a");
  EXPECT_GT(ExchangeCompareItems(*a_, *b_), 0);
}

TEST_F(ItemsTest, PathSearchStopsAtAVirtualHandheldFile) {
  // The path continues inside the file, which the search does not enter, so nothing is found, not
  // even the file itself.
  ItemPathFinder below("/home/user/a.vtb/main");
  below.Run(*hub_);
  EXPECT_FALSE(below.Found());
  EXPECT_TRUE(a_->FindChildOfKind(ExchangeItemKind::AreaRoot) == nullptr);  // not opened by the search
  ItemPathFinder exact("/home/user/a.vtb");
  exact.Run(*hub_);
  ASSERT_TRUE(exact.Found());
  EXPECT_EQ(exact.Item(), a_);
  ItemPathFinder otherCase("/home/user/A.vtb");  // host paths are case-sensitive
  otherCase.Run(*hub_);
  EXPECT_FALSE(otherCase.Found());
}

TEST_F(ItemsTest, CanHoldRefusesItselfItsParentAndItsOwnSubtree) {
  ItemHandle area = a_->Area();
  EXPECT_FALSE(area->CanHold(area));
  EXPECT_FALSE(a_->CanHold(area));     // already its child
  EXPECT_FALSE(area->CanHold(hub_));   // its ancestor
  EXPECT_TRUE(b_->CanHold(area));
  // Ancestry reaches over more than one level: the area's parent is a_, whose parent is the hub.
  EXPECT_TRUE(hub_->IsAncestorOf(area));
  EXPECT_FALSE(area->IsAncestorOf(hub_));
}

TEST_F(ItemsTest, InheritedAnswersComeFromThePlace) {
  ItemHandle area = a_->Area();
  a_->source->folders["main"];
  area->Populate();
  ItemHandle folder = area->FindChild("main");
  ASSERT_TRUE(folder);
  // The folder is two levels below the place and still answers with the place's source.
  EXPECT_EQ(folder->GetSource(), a_->source.get());
  EXPECT_EQ(folder->GetPlace(), a_);
  EXPECT_EQ(folder->GetStoreTag(), kTagMainMemory);
  // A folder lists by its name, a backslash and a star, the area by the star alone.
  EXPECT_EQ(folder->GetListingPath(), "main\\*");
  EXPECT_EQ(area->GetListingPath(), "*");
  EXPECT_TRUE(folder->CanDelete());
  // The hub stands above the places, so it has no source or store to pass on.
  EXPECT_FALSE(hub_->CanDelete());
  EXPECT_FALSE(hub_->GetSource());
  EXPECT_FALSE(hub_->GetStore());
}

}}  // namespace
