// The items' images: our own for the handheld kinds and files, the style's for folders and
// entries, and the link mark of items that show one.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "app/exchange/main_frame.h"
#include "app/exchange/place_views.h"
#include "app/model/item_kinds.h"

namespace { inline namespace TLX_UNITY_ID {

QImage ImageOf(const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
  return icon.pixmap(16, 16, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A root whose tree shows the items' link marks, and a child that has one.
class MarkedRoot : public HubItem {
 public:
  explicit MarkedRoot(TLExchangeDocument* document) : HubItem(document, nullptr, "Root", nullptr) { SetDisplayName("Root"); }
  int GetKind() override { return static_cast<int>(ExchangeItemKind::ComputerRoot); }
  std::string GetPath() override { return {}; }
  int GetImage() override { return 3; }
  int LoadContextMenu() override { return 0; }
  bool CanAccept(const ItemHandle&) override { return false; }
  bool ShowsOverlays() override { return shows; }
  bool shows = true;
};

class MarkedItem : public PlainItem {
 public:
  MarkedItem(ExchangeItem* parent, const std::string& name, bool mark)
      : PlainItem(parent->Document(), parent, name, nullptr), mark_(mark) {
    SetDisplayName(name);
  }
  int GetImage() override { return 4; }
  bool HasOverlay() override { return mark_; }

 private:
  bool mark_;
};

}}  // namespace

TEST(ItemImagesTest, EveryIndexHasAnImageAndOursAreTheirOwn) {
  for (int index = 0; index < 10; ++index) {
    const QImage image = ImageOf(ItemImage(index, index, false));
    ASSERT_FALSE(image.isNull()) << index;
    EXPECT_EQ(image.size(), QSize(16, 16)) << index;
  }
  EXPECT_TRUE(ItemImage(-1, -1, false).isNull());
  EXPECT_TRUE(ItemImage(10, 10, false).isNull());
  // The handheld kinds and the files are told apart.
  const int own[] = {2, 3, 4, 5, 8, 9};
  for (int a : own) {
    for (int b : own) {
      if (a != b) {
        EXPECT_NE(ImageOf(ItemImage(a, a, false)), ImageOf(ItemImage(b, b, false))) << a << " " << b;
      }
    }
  }
  // A folder's open image is its selected one.
  EXPECT_EQ(ImageOf(ItemImage(0, 1, false), QIcon::Selected), ImageOf(ItemImage(1, 1, false)));
}

TEST(ItemImagesTest, TheLinkMarkCoversTheLowerLeftCornerOnlyWhereTheRootShowsIt) {
  const QImage plain = ImageOf(ItemImage(4, 4, false));
  const QImage marked = ImageOf(ItemImage(4, 4, true));
  EXPECT_EQ(marked.pixel(0, 15), qRgb(0, 0, 0));
  EXPECT_EQ(marked.pixel(15, 0), plain.pixel(15, 0));  // the rest is the image's
  EXPECT_NE(marked, plain);

  QTemporaryDir home;
  CMainFrame frame(home.path().toStdString());
  auto* root = new MarkedRoot(&frame.Document());
  ItemHandle held(root);
  ItemHandle with(new MarkedItem(root, "with", true));
  ItemHandle without(new MarkedItem(root, "without", false));
  root->AddExistingChild(with, true, false);
  root->AddExistingChild(without, true, false);
  PlaceTree tree;
  tree.SetRoot(held);
  EXPECT_EQ(ImageOf(tree.NodeOf(with.get())->icon(0)), marked);
  EXPECT_EQ(ImageOf(tree.NodeOf(without.get())->icon(0)), plain);
  root->shows = false;
  PlaceList list(ListViewClass::Folder);
  list.SetContainer(held);
  EXPECT_EQ(ImageOf(list.RowOf(with.get())->icon(0)), plain);
}
