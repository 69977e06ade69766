// What a drag carries: the package of a dragged set, drop effects and the drop menu, files
// dropped from the file manager, and items rendered as files for it.
#include "app/model/drag_packages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/model/exchange_document.h"
#include "app/model/item_kinds.h"
#include "app/model/settings.h"
#include "test_places.h"

namespace { inline namespace TLX_UNITY_ID {

namespace fs = std::filesystem;

// A main-memory folder that takes no moves.
class NoMoveFolder : public TestFolder {
 public:
  using TestFolder::TestFolder;
  // Forces the drop code to fall back to a copy wherever the keys or the place would ask for a
  // move.
  bool AcceptsMove(const ItemHandle&) override { return false; }
};

// An item of the computer-folder kind with nothing behind it.
class BareFolder : public PlainItem {
 public:
  using PlainItem::PlainItem;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::ComputerFolder); }
};

class DragTest : public PlacesTest {
 protected:
  void SetUp() override {
    PlacesTest::SetUp();
    ASSERT_TRUE(temp_.isValid());
    // Three variables of three bytes each, so a drag of the whole main folder has three files to
    // offer.
    for (const char* name : {"x", "y", "z"}) a_->source->folders["main"][name] = {{1, 2, 3}, 1, false};
    // Indexing alone creates the entry, which gives an empty folder to drop into.
    a_->source->folders["work"];
    b_->source->folders["main"];
    // The items are looked up after the source has been filled, so that x can be found below main.
    main_ = Folder(a_, "main");
    work_ = Folder(a_, "work");
    x_ = main_->FindChild("x");
    ASSERT_TRUE(x_);
  }
  std::string Export() const { return temp_.path().toStdString() + "/Exported"; }
  // The error code keeps a missing export folder from throwing: the iterator is then at its end
  // and the set stays empty. Tests can therefore ask before anything has been exported.
  std::set<std::string> ExportedFiles() const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Export(), ec)) names.insert(entry.path().filename());
    return names;
  }
  // A file that cannot be opened reads as an empty string.
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  QTemporaryDir temp_;
  ItemHandle main_;
  ItemHandle work_;
  ItemHandle x_;
};

TEST_F(DragTest, TheKeysAndThePlacesDecideTheEffect) {
  ItemSet set;
  set.Add(x_);
  const ItemHandle other = Folder(b_, "main");
  struct Case {
    const char* what;
    ItemHandle target;
    Qt::KeyboardModifiers keys;
    Qt::DropAction effect;
  };
  // Without keys the place decides: work_ shares its place with x_ and gets a move, the other main
  // folder a copy. Control copies even within the place, shift with control links, and alt moves
  // even to the other place. Without a target, alt and control still give a copy, the rest
  // nothing. Dropping x_ onto itself or its parent is refused, in the first case even with control
  // held.
  const Case cases[] = {
      {"same place", work_, Qt::NoModifier, Qt::MoveAction},
      {"other place", other, Qt::NoModifier, Qt::CopyAction},
      {"shift alone", work_, Qt::ShiftModifier, Qt::MoveAction},
      {"ctrl", work_, Qt::ControlModifier, Qt::CopyAction},
      {"shift ctrl", work_, Qt::ShiftModifier | Qt::ControlModifier, Qt::LinkAction},
      {"alt", other, Qt::AltModifier, Qt::MoveAction},
      {"no target", {}, Qt::NoModifier, Qt::IgnoreAction},
      {"no target shift", {}, Qt::ShiftModifier, Qt::IgnoreAction},
      {"no target alt", {}, Qt::AltModifier, Qt::CopyAction},
      {"no target ctrl", {}, Qt::ControlModifier, Qt::CopyAction},
      {"onto itself", x_, Qt::ControlModifier, Qt::IgnoreAction},
      {"onto its parent", main_, Qt::NoModifier, Qt::IgnoreAction},
  };
  for (const Case& c : cases) EXPECT_EQ(ExchangeDropEffect(set, c.target, c.keys), c.effect) << c.what;

  ItemSet folder;
  folder.Add(main_);
  EXPECT_EQ(ExchangeDropEffect(folder, x_, Qt::NoModifier), Qt::IgnoreAction);  // into its own entry
  EXPECT_EQ(ExchangeModeOfEffect(Qt::LinkAction), TransferMode::Link);
  EXPECT_EQ(ExchangeModeOfEffect(Qt::IgnoreAction), TransferMode::None);
}

TEST_F(DragTest, ARightButtonDropOffersMoveOnlyWhereTheItemsMayMove) {
  ItemSet set;
  set.Add(x_);
  const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  // Reduces a menu to the id and default mark of each entry, so that order and default can be
  // compared in one step.
  auto ids = [](const std::vector<DropMenuEntry>& menu) {
    std::vector<std::pair<int, bool>> out;
    for (const DropMenuEntry& entry : menu) out.emplace_back(entry.id, entry.isDefault);
    return out;
  };
  // The effect passed in picks the default entry: a move marks id 2, which also comes first here.
  // No link entry appears although the allowed actions include LinkAction.
  const auto toWork = ExchangeDropMenu(set, work_, ExchangeDropEffect(set, work_, Qt::NoModifier), all);
  EXPECT_EQ(ids(toWork), (std::vector<std::pair<int, bool>>{{2, true}, {1, false}, {-1, false}, {0, false}}));
  EXPECT_EQ(toWork[0].text, "Move To Here");
  EXPECT_EQ(toWork[1].text, "Copy To Here");
  EXPECT_EQ(toWork[3].text, "Cancel");

  ItemHandle noMove = a_->Area()->AddChild("fixed", &document_.RegularFont(), KindFactory<NoMoveFolder>(), false,
                                           true, false);
  a_->source->folders["fixed"];
  // Alt asks for a move, but this folder takes none, so the effect becomes a copy. The menu then
  // lacks entry 2 and copy is the default.
  const Qt::DropAction effect = ExchangeDropEffect(set, noMove, Qt::AltModifier);
  EXPECT_EQ(effect, Qt::CopyAction);
  EXPECT_EQ(ids(ExchangeDropMenu(set, noMove, effect, all)),
            (std::vector<std::pair<int, bool>>{{1, true}, {-1, false}, {0, false}}));
  // A drag that may not move offers no move either.
  EXPECT_EQ(ids(ExchangeDropMenu(set, work_, Qt::CopyAction, Qt::CopyAction | Qt::LinkAction)),
            (std::vector<std::pair<int, bool>>{{1, true}, {-1, false}, {0, false}}));
  // The chosen id is turned back into a drop action; Cancel has id 0 and becomes IgnoreAction.
  EXPECT_EQ(ExchangeEffectOfMenuId(2), Qt::MoveAction);
  EXPECT_EQ(ExchangeEffectOfMenuId(1), Qt::CopyAction);
  EXPECT_EQ(ExchangeEffectOfMenuId(0), Qt::IgnoreAction);
}

TEST_F(DragTest, OnlyThisProcesssLiveSetsAreFoundThroughAPackage) {
  auto set = std::make_unique<ItemSet>();
  set->Add(x_);
  QByteArray stale;
  {
    ExchangeDragSource source(document_, *set, Export());
    EXPECT_EQ(ExchangePackageSet(&source), set.get());
    // Kept past the end of the drag source. The set itself still lives when these bytes are tried
    // again below, so it is the end of the source that makes them void.
    stale = source.data(QString::fromLatin1(kItemPackageMimeType));
    // Other MIME data with the same bytes leads to the same set, so the bytes identify it and not
    // the object that carries them.
    QMimeData copy;
    copy.setData(QString::fromLatin1(kItemPackageMimeType), stale);
    EXPECT_EQ(ExchangePackageSet(&copy), set.get());
  }
  const QByteArray pid = QByteArray::number(static_cast<qint64>(getpid()));
  // The bare address of a live set must be refused too: bytes from a package are not to be taken
  // for a pointer.
  const uintptr_t address = reinterpret_cast<uintptr_t>(set.get());
  // An accepted package has the prefix, this process's id and one number. Tried here are an ended
  // source, another process id, a missing number, one field too many, a negative number, one of
  // twenty nines that exceeds 64 bits, raw address bytes, nothing at all, and 5000 digits.
  for (const QByteArray& bytes :
       {stale, QByteArray("tlx-item-package ") + QByteArray::number(getpid() + 1) + " 1",
        QByteArray("tlx-item-package ") + pid, QByteArray("tlx-item-package ") + pid + " 1 2",
        QByteArray("tlx-item-package ") + pid + " -1", QByteArray("tlx-item-package ") + pid + " 99999999999999999999",
        QByteArray(reinterpret_cast<const char*>(&address), sizeof address), QByteArray(), QByteArray(5000, '1')}) {
    QMimeData foreign;
    foreign.setData(QString::fromLatin1(kItemPackageMimeType), bytes);
    EXPECT_EQ(ExchangePackageSet(&foreign), nullptr) << bytes.toHex().toStdString();
  }
  EXPECT_EQ(ExchangePackageSet(nullptr), nullptr);
}

TEST_F(DragTest, SetsWithoutFileKindsOfferNoFiles) {
  ItemSet folders;
  folders.Add(hub_->AddChild("folder", &document_.RegularFont(), KindFactory<BareFolder>(), false, false, false));
  ExchangeDragSource source(document_, folders, Export());
  EXPECT_EQ(source.formats(), QStringList{QString::fromLatin1(kItemPackageMimeType)});
  EXPECT_FALSE(source.hasUrls());
  EXPECT_TRUE(source.urls().isEmpty());

  ItemSet entries;
  entries.Add(x_);
  ExchangeDragSource offering(document_, entries, Export());
  // The file list is promised from the kinds of the items alone; asking for the format does not
  // start an export.
  EXPECT_TRUE(offering.hasFormat(QString::fromLatin1(kUriListMimeType)));
  EXPECT_EQ(offering.Renderings(), 0);  // nothing written until a receiver asks
  EXPECT_TRUE(ExportedFiles().empty());
}

TEST_F(DragTest, AFolderDraggedOutIsExportedOnceAndOnlyItsOwnFilesAreRemoved) {
  ItemSet set;
  set.Add(main_);
  std::set<std::string> first;
  {
    ExchangeDragSource source(document_, set, Export());
    // Asking for the URLs is what writes the files, one for each of the variables x, y and z.
    const QList<QUrl> urls = source.urls();
    ASSERT_EQ(urls.size(), 3);
    first = ExportedFiles();
    EXPECT_EQ(first.size(), 3u);
    for (const QUrl& url : urls) {
      ASSERT_TRUE(url.isLocalFile());
      // Cuts off the export folder and the slash after it, which leaves the bare file name to look
      // up in the set.
      EXPECT_TRUE(first.count(url.toLocalFile().toStdString().substr(Export().size() + 1)));
    }
    EXPECT_EQ(Read(urls[0].toLocalFile().toStdString()).substr(0, 9), "VTB.XDATA");
    // Asked again: the same list, nothing written again.
    EXPECT_EQ(source.urls(), urls);
    EXPECT_FALSE(source.data(QString::fromLatin1(kUriListMimeType)).isEmpty());
    // Still three, one for each variable, after two calls of urls and one of data: the later
    // requests use the first result.
    EXPECT_EQ(source.Renderings(), 3);
    EXPECT_EQ(ExportedFiles(), first);
    // Finishing removes the exported files even after a copy, so a receiver must have read them by
    // then.
    source.Finish(Qt::CopyAction);
    EXPECT_TRUE(ExportedFiles().empty());
  }
  // Files of the same names already there: the new ones take suffixes, the old ones stay.
  for (const std::string& name : first) std::ofstream(Export() + "/" + name) << "keep";
  {
    ExchangeDragSource source(document_, set, Export());
    EXPECT_EQ(source.urls().size(), 3);
    // Three old files and three new ones with suffixes. When the source goes out of scope only the
    // new ones may disappear, which the comparison with the first names and the "keep" texts
    // confirm.
    EXPECT_EQ(ExportedFiles().size(), 6u);
  }  // ended without Finish: removed all the same
  EXPECT_EQ(ExportedFiles(), first);
  for (const std::string& name : first) EXPECT_EQ(Read(Export() + "/" + name), "keep");
  EXPECT_EQ(a_->source->folders["main"].size(), 3u);  // a drag out moves nothing of the handheld
}

TEST_F(DragTest, TheDraggedItemsGoOnlyAfterAMoveThatTookTheFirstFile) {
  ItemSet set;
  set.Add(x_);
  struct Case {
    Qt::DropAction action;
    bool takeFile;
    bool deleted;
  };
  // The deleting case must stay last, because the cases before it still need x on the handheld. In
  // the third a move is reported but the file was left in place, so x is kept.
  for (const Case& c : {Case{Qt::CopyAction, true, false}, Case{Qt::IgnoreAction, true, false},
                        Case{Qt::MoveAction, false, false}, Case{Qt::MoveAction, true, true}}) {
    ExchangeDragSource source(document_, set, Export());
    ASSERT_EQ(source.urls().size(), 1);
    // Plays the receiver that moves the file away. Both paths lie in the same temporary folder, so
    // a rename is enough, and it replaces the file taken in an earlier case.
    if (c.takeFile) fs::rename(source.Paths()[0], temp_.path().toStdString() + "/taken.xtb");
    source.Finish(c.action);
    EXPECT_EQ(a_->source->Find("main", "x") == nullptr, c.deleted) << c.action << " " << c.takeFile;
  }
}

class DroppedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    home_ = dir_.path().toStdString() + "/home";
    outside_ = dir_.path().toStdString() + "/outside";
    mkdir(home_.c_str(), 0777);
    mkdir(outside_.c_str(), 0777);
    document_ = std::make_unique<TLExchangeDocument>(home_);
  }
  static void Touch(const std::string& path) { std::ofstream(path) << "x"; }
  // The caller owns the returned object; the tests put it into a unique_ptr.
  static QMimeData* Urls(const QByteArray& list) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kUriListMimeType), list);
    return data;
  }
  // Encodes the path as a file URL and ends it with CR LF, the line end of a URI list, so results
  // can simply be joined.
  static QByteArray Url(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded() + "\r\n";
  }

  QTemporaryDir dir_;
  std::string home_;
  std::string outside_;
  std::unique_ptr<TLExchangeDocument> document_;
};

TEST_F(DroppedFilesTest, OnlyExistingLocalFilesOfTheManagedKindsBecomeItems) {
  Touch(home_ + "/a.vtb");
  Touch(home_ + "/notes.txt");
  Touch(outside_ + "/b.XTB");
  mkdir((home_ + "/folder.vtb").c_str(), 0777);
  // Of nine lines two survive. The others are a kind that is not managed, a remote URL, a missing
  // file, a directory with a managed suffix, a path whose bytes are not valid UTF-8, a comment and
  // plain text. The capital XTB shows that the case of the suffix does not matter.
  std::unique_ptr<QMimeData> data(Urls(Url(home_ + "/notes.txt") + Url(home_ + "/a.vtb") +
                                       "https://example.org/c.vtb\r\n" + Url(home_ + "/missing.vtb") +
                                       Url(home_ + "/folder.vtb") + "file:///tmp/%FF%FE.vtb\r\n# a comment\r\n" +
                                       "not a url at all\r\n" + Url(outside_ + "/b.XTB")));
  EXPECT_TRUE(ExchangeAcceptsDroppedFiles(data.get()));
  const std::unique_ptr<ItemSet> set = ExchangeItemSetFromDroppedFiles(*document_, data.get());
  ASSERT_EQ(set->Items().size(), 2u);
  EXPECT_EQ(set->Items()[0]->GetPath(), home_ + "/a.vtb");
  EXPECT_EQ(set->Items()[0]->GetParent(),
            document_->ComputerRoot()->FindChildOfKind(ExchangeItemKind::ComputerPathFolder));
  // The items keep the order of the list, and a file outside the home folder gets an item as well.
  EXPECT_EQ(set->Items()[1]->GetPath(), outside_ + "/b.XTB");
  EXPECT_EQ(set->Mode(), TransferMode::None);
}

TEST_F(DroppedFilesTest, DropsWithoutManagedFilesAreRefused) {
  Touch(home_ + "/notes.txt");
  QByteArray many;
  for (int i = 0; i < 5000; ++i) many += Url(home_ + "/notes.txt");
  many += Url(home_ + "/late.vtb");
  // The file really exists, so the refusal of the flood comes from its place as number 5001 in the
  // list and not from a missing file.
  Touch(home_ + "/late.vtb");
  std::unique_ptr<QMimeData> flood(Urls(many));
  // Only so many URLs are looked at: a managed file after them is not reached.
  EXPECT_FALSE(ExchangeAcceptsDroppedFiles(flood.get()));
  std::unique_ptr<QMimeData> text(Urls(Url(home_ + "/notes.txt")));
  EXPECT_FALSE(ExchangeAcceptsDroppedFiles(text.get()));
  // Without usable files the answer is an empty set and not a null pointer.
  EXPECT_TRUE(ExchangeItemSetFromDroppedFiles(*document_, text.get())->IsEmpty());
  QMimeData plain;
  // The path names a managed file but is offered as plain text, which does not count as a dropped
  // file.
  plain.setText(QString::fromStdString(home_ + "/late.vtb"));
  EXPECT_FALSE(ExchangeAcceptsDroppedFiles(&plain));
  EXPECT_FALSE(ExchangeAcceptsDroppedFiles(nullptr));
  static const char kGarbage[] = "\xff\xfe\x00\x01 file://";
  // The length is given explicitly so that the zero byte inside does not end the data early; the
  // minus one drops the terminator of the literal.
  std::unique_ptr<QMimeData> garbage(Urls(QByteArray(kGarbage, sizeof kGarbage - 1)));
  EXPECT_FALSE(ExchangeAcceptsDroppedFiles(garbage.get()));
}

TEST(ExportFolderTest, IsExportedBelowTheBaseFolder) {
  QTemporaryDir data;
  // The variable must be set before the settings folders are built, so that they land in the
  // temporary folder.
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  ResetSettingsForTest();
  BuildSettingsFolders("RX-TL4");
  const std::string folder = ExchangeExportFolder();
  EXPECT_EQ(folder, GetBaseFolder() + "/Exported");
  struct stat st {};
  EXPECT_EQ(stat(folder.c_str(), &st), 0);
  // Forgets the settings that point into the temporary folder, which is deleted when the test
  // ends. The checks above do not stop the test when they fail, so this is reached in that case
  // too.
  ResetSettingsForTest();
  qunsetenv("XDG_DATA_HOME");
}

}}  // namespace
