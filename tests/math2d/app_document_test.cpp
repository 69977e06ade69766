// Application documents: counted references, the bounded touch count, links
// and their sweep, pairing across documents, and the versioned stored form
// under bad counts and newer versions.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "math2d/widgets/app_document.h"
#include "storage/stream_file.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

// The destructors of CountedLink and Doc put their own address here, so a test can ask whether an
// object is gone without touching its memory. An address stays in the set until SetUp clears it,
// which matters because a later object may be given the same one.
std::set<const void*> g_gone;

struct CountedLink : DocumentLink {
  static constexpr uint32_t kClass = 0x4C4B;
  explicit CountedLink(int key = 0, bool active = true) : key(key), active(active) {}
  ~CountedLink() override { g_gone.insert(this); }
  uint32_t ClassId() const override { return kClass; }
  void Notify() override { ++notified; }
  void Refresh() override { ++refreshed; }
  bool IsActive() const override { return active; }
  bool Test(int arg) const override { return key == arg; }
  int Key() const override { return key; }
  // The base part goes first and the key last. Load must read them in the same order, and the key
  // being last is what the cut stream in the bad count test relies on.
  void Save(DataStream& s) override {
    DocumentLink::Save(s);
    s.WriteInt32(key);
  }
  void Load(DataStream& s) override {
    DocumentLink::Load(s);
    key = s.ReadInt32();
  }
  int key;
  bool active;
  int notified = 0;
  int refreshed = 0;
};

// The version is chosen per object, so one class can play both the writer of a form and an older
// reader of it.
class Doc : public AppDocument {
 public:
  explicit Doc(int16_t version = 2) : version_(version) {}
  ~Doc() override { g_gone.insert(this); }
  int ClassNumber() const override { return 0x80E4; }
  int16_t Version() const override { return version_; }
  // The cast is unchecked. It holds because the tests add only CountedLinks and the factory in
  // LoadInto creates nothing else.
  CountedLink* Link(int i) const { return static_cast<CountedLink*>(Links().At(i)); }

 private:
  int16_t version_;
};

class RecordingFrame : public AppFrame {
 public:
  RecordingFrame() : AppFrame(UiRect::Of(0, 0, 159, 239), 80) {}
  void NotifyModelChanged(const void* model) override { changed.push_back(model); }
  void NotifyModelActivated(const void* model, int state) override { activated.push_back({model, state}); }
  std::vector<const void*> changed;
  std::vector<std::pair<const void*, int>> activated;
};

// The document is saved twice to one writer, once before StartWritingPass and once after it, so it
// must not change in between. The content is returned by value and so outlives the writer and its
// file.
std::vector<uint8_t> Saved(AppDocument& doc) {
  McsVarWriter writer(std::make_unique<MemoryStreamFile>());
  doc.Save(writer);
  writer.StartWritingPass();
  doc.Save(writer);
  EXPECT_EQ(writer.ErrorCode(), 0);
  return static_cast<MemoryStreamFile*>(writer.File())->Content();
}

// Reads the stored document into doc, with a factory for the test's links.
int32_t LoadInto(Doc& doc, std::vector<uint8_t> bytes) {
  McsVarReader reader(std::make_unique<MemoryStreamFile>(std::move(bytes)));
  // The factory has to be registered before Load, which needs it to create a link for each stored
  // kClass object.
  doc.AddLinkFactory(reader, CountedLink::kClass, [] { return new CountedLink; });
  // The envelope's class number is the caller's to read, as an object reader does.
  reader.ReadInt32();
  doc.Load(reader);
  return reader.ErrorCode();
}

class AppDocumentTest : public WindowSystemFixture {
 protected:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    g_gone.clear();
  }
};

TEST_F(AppDocumentTest, ReferencesCountEachHolderAndTheLastReleaseDeletesDocumentAndLinks) {
  auto* doc = new Doc;
  auto* link = new CountedLink(1);
  doc->AddLink(link);
  // The raw pointer is not a holder. The count goes from 0 to 1 here, and from now on the
  // reference decides how long the document lives.
  DocumentRef a(doc);
  EXPECT_EQ(doc->UseCount(), 1);
  {
    DocumentRef b(a);
    DocumentRef c;
    // Assigning the raw pointer counts as well: a, b and c make three.
    c = doc;
    EXPECT_EQ(doc->UseCount(), 3);
    b = b;  // self-assignment changes no count
    c = a;
    EXPECT_EQ(doc->UseCount(), 3);
  }
  EXPECT_EQ(doc->UseCount(), 1);
  EXPECT_FALSE(g_gone.count(doc));
  // After this the pointers doc and link serve only as keys into g_gone and must not be
  // dereferenced.
  a.Release();
  EXPECT_FALSE(a);
  EXPECT_TRUE(g_gone.count(doc));
  EXPECT_TRUE(g_gone.count(link));
}

TEST_F(AppDocumentTest, TouchIsCountedTwentyTimesPerActivationAndSweepsTheLinks) {
  auto* frame = new RecordingFrame;
  UiGetObjectManager()->Add(frame, false);
  // Touch reports to the current application frame, so the counts below mean something only if
  // this frame is it.
  ASSERT_EQ(CurrentAppFrame(), frame);
  Doc doc;
  // The document lives on the stack but its links must come from new, because the document deletes
  // them.
  auto* kept = new CountedLink(1);
  auto* dropped = new CountedLink(2);
  doc.AddLink(kept);
  doc.AddLink(dropped);
  dropped->MarkDropped();
  // One call more than kMaxTouches. The first 20 each reach the frame and the kept link, and the
  // sweep deletes the dropped link on the way.
  for (int i = 0; i < 21; ++i) doc.Touch();
  EXPECT_EQ(doc.TouchCount(), AppDocument::kMaxTouches);
  EXPECT_EQ(frame->changed.size(), 20u);  // the 21st sends nothing
  EXPECT_EQ(kept->notified, 20);
  EXPECT_EQ(kept->refreshed, 20);
  EXPECT_TRUE(g_gone.count(dropped));
  ASSERT_EQ(doc.Links().Count(), 1);

  doc.Activate(7);
  EXPECT_EQ(doc.TouchCount(), 0);
  EXPECT_EQ(doc.ActiveState(), 7);
  ASSERT_EQ(frame->activated.size(), 1u);
  EXPECT_EQ(frame->activated[0], (std::pair<const void*, int>{&doc, 7}));
  // Activation has set the count back to 0, so this touch gets through again and makes the 21st
  // message.
  doc.Touch();
  EXPECT_EQ(frame->changed.size(), 21u);
}

TEST_F(AppDocumentTest, PairedLinksReachTheOtherDocumentAndActivationClearsPendingMarksAtBothEnds) {
  Doc first;
  Doc second;
  auto* inactive = new CountedLink(5, false);
  auto* mine = new CountedLink(1);
  auto* theirs = new CountedLink(9);
  auto* other = new CountedLink(3);
  auto* idle = new CountedLink(6, false);
  first.AddLink(inactive);
  first.AddLink(mine);
  first.AddLink(idle);
  second.AddLink(theirs);
  second.AddLink(other);
  // The pairs are inactive (5) with other (3), and mine (1) with theirs (9). The link idle has no
  // partner.
  DocumentLink::Pair(inactive, other);
  DocumentLink::Pair(mine, theirs);
  for (auto* l : {inactive, mine, theirs, other, idle}) l->SetPending(true);

  EXPECT_EQ(first.FindLink(9), mine);  // the inactive link's partner is skipped
  // FindLink tests the partner's key, not the link's own. Key 3 belongs to other, whose partner in
  // first is inactive, so nothing is found.
  EXPECT_EQ(first.FindLink(3), nullptr);
  EXPECT_EQ(first.FindLinkedDocument(), &second);

  for (int i = 0; i < 3; ++i) second.Touch();
  first.Activate(1);
  EXPECT_EQ(second.TouchCount(), 0);
  EXPECT_FALSE(mine->IsPending());
  EXPECT_FALSE(theirs->IsPending());
  EXPECT_FALSE(other->IsPending());  // the linked document's active link
  EXPECT_FALSE(inactive->IsPending());  // the partner of the linked document's active link
  // This link is neither active nor paired, so activation has no way to reach it.
  EXPECT_TRUE(idle->IsPending());

  // Deleting one end unpairs the other: nothing reaches a deleted link.
  second.DeleteLinksIf(9);
  EXPECT_TRUE(g_gone.count(theirs));
  EXPECT_EQ(mine->Partner(), nullptr);
  EXPECT_EQ(first.FindLinkedDocument(), nullptr);
  // This deletes inactive too, which must clear the partner of other, a link that second still
  // owns.
  first.DeleteLinks();
  EXPECT_EQ(first.Links().Count(), 0);
  EXPECT_EQ(other->Partner(), nullptr);
}

TEST_F(AppDocumentTest, StoredFormRoundTripsItsLinksAndRefusesNewerVersions) {
  Doc doc(3);
  doc.AddLink(new CountedLink(11));
  doc.AddLink(new CountedLink(22));
  auto* gone = new CountedLink(33);
  doc.AddLink(gone);
  gone->MarkDropped();  // swept before the save
  const std::vector<uint8_t> bytes = Saved(doc);
  // The next check reads ten bytes from the start, which would run past the end of a shorter
  // vector.
  ASSERT_GE(bytes.size(), 10u);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10)),
            (std::vector<uint8_t>{0, 0, 0, 0xE4, 0, 3, 0, 0, 0, 2}));  // 0x80E4 masked, version, count

  Doc same(3);
  EXPECT_EQ(LoadInto(same, bytes), 0);
  EXPECT_EQ(same.StoredVersion(), 3);
  ASSERT_EQ(same.Links().Count(), 2);
  EXPECT_EQ(same.Link(0)->key, 11);
  EXPECT_EQ(same.Link(1)->key, 22);

  // The version is read and kept before it is refused, so StoredVersion reports 3 although no link
  // is loaded.
  Doc older(2);
  EXPECT_EQ(LoadInto(older, bytes), kStreamErrNewerVersion);
  EXPECT_EQ(older.StoredVersion(), 3);
  EXPECT_EQ(older.Links().Count(), 0);
}

TEST_F(AppDocumentTest, BadLinkCountsReadOnlyWhatTheStreamHolds) {
  Doc doc(3);
  doc.AddLink(new CountedLink(11));
  doc.AddLink(new CountedLink(22));
  const std::vector<uint8_t> good = Saved(doc);
  struct Case {
    uint32_t count;
    size_t cut;  // bytes kept; 0 keeps all
    int links;
  };
  // As signed numbers the first two counts are negative and load nothing. The counts 0x7FFFFFFF
  // and 1000 exceed the stream, and the two links present are kept. Cutting two bytes breaks the
  // second link's key, so only the first link remains.
  for (const Case& c : {Case{0x80000000u, 0, 0}, Case{0xFFFFFFFFu, 0, 0}, Case{0x7FFFFFFFu, 0, 2},
                        Case{2, good.size() - 2, 1}, Case{1000, 0, 2}}) {
    std::vector<uint8_t> bytes = good;
    // The count fills bytes 6 to 9, after the class number and the version, highest byte first:
    // 1000 becomes 0, 0, 3, 0xE8.
    for (int i = 0; i < 4; ++i) bytes[6 + i] = static_cast<uint8_t>(c.count >> (24 - 8 * i));
    if (c.cut) bytes.resize(c.cut);
    Doc loaded(3);
    LoadInto(loaded, bytes);
    EXPECT_EQ(loaded.Links().Count(), c.links) << c.count << " cut " << c.cut;
  }
  // A link referred to twice by index is adopted once.
  std::vector<uint8_t> twice = good;
  // The low byte of the count goes from 2 to 3, and the third entry appended below is only an
  // index, 1, to an object already read.
  twice[9] = 3;
  const uint8_t again[] = {0, 0, 0, 1};
  twice.insert(twice.end(), again, again + 4);
  Doc loaded(3);
  EXPECT_EQ(LoadInto(loaded, twice), 0);
  EXPECT_EQ(loaded.Links().Count(), 2);
}

}}  // namespace
