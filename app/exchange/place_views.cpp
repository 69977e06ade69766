// Tree and lists of places.
#include "app/exchange/place_views.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <iterator>
#include <map>
#include <span>
#include <tuple>

#include "app/exchange/glyph_text.h"
#include "app/model/drag_packages.h"

// The images' resources live in this static library: they are brought in where they are used.
static void InitItemImages() { Q_INIT_RESOURCE(item_images); }

namespace {

// These roles live in column 0 of a row. kItemRole holds the ExchangeItem as a raw pointer, while
// kCutRole and kDropRole are flags that stay unset until first needed. The numbers must differ
// from one another, or one value would overwrite another.
constexpr int kItemRole = Qt::UserRole + 1;
constexpr int kCutRole = Qt::UserRole + 2;
constexpr int kDropRole = Qt::UserRole + 3;

// A list's column: heading, alignment, and width as a multiple of a sample text's width in the
// list's font (or pixels, without a sample).
struct ListColumn {
  const char* heading;
  Qt::Alignment alignment;
  double times;
  const char* sample;
};

// The position in this table is the column number handed to GetColumnText, so reordering entries
// here also changes which text lands under which heading. Column 0 is the exception: Bind fills it
// with the display name.
constexpr ListColumn kItemColumns[] = {
    {"Name", Qt::AlignLeft, 3, "@APLWORK"},
    {"Type", Qt::AlignLeft, 1.25, "Virtual Tallybox"},
    {"Size", Qt::AlignRight, 1, "XXXXXXX bytes"},
    {"Attributes", Qt::AlignHCenter, 1.5, "Read-only"},
};
// Path has no sample, so its base is 1 and 400 is a width in pixels, whereas Name is three times
// the measured width of its sample.
constexpr ListColumn kImageColumns[] = {
    {"Name", Qt::AlignLeft, 3, "@APLWORK"},
    {"Path", Qt::AlignLeft, 400, nullptr},
};

// The span points into the constant tables above, so it stays valid after the call and may be kept
// by the caller.
std::span<const ListColumn> ListColumns(ListViewClass kind) {
  if (kind == ListViewClass::Image) return kImageColumns;
  return kItemColumns;
}

// The images items name by index, in the list's order: closed and open folder, connected
// handheld, computer, flash image, virtual handheld (or memory image), entry (twice), add-in,
// exported data. Ours are in the resources; folders and entries are the style's.
constexpr const char* kOwnImages[] = {
    nullptr, nullptr, "handheld", "computer", "flash_image", "virtual_handheld", nullptr, nullptr, "addin", "exported_data",
};
// Parallel to kOwnImages: where that table names an image, SP_CustomBase merely fills the slot and
// BaseImage does not read it. The static_assert compares the lengths alone, so a new image needs
// its entry at the same place in both tables.
constexpr QStyle::StandardPixmap kStyleImages[] = {
    QStyle::SP_DirClosedIcon, QStyle::SP_DirOpenIcon, QStyle::SP_CustomBase, QStyle::SP_CustomBase,
    QStyle::SP_CustomBase,    QStyle::SP_CustomBase,  QStyle::SP_FileIcon,   QStyle::SP_FileIcon,
    QStyle::SP_CustomBase,    QStyle::SP_CustomBase,
};
constexpr int kImageCount = static_cast<int>(std::size(kOwnImages));
static_assert(std::size(kStyleImages) == std::size(kOwnImages));
constexpr int kImageSizes[] = {16, 32};

// The index must already lie in 0 to kImageCount - 1, which ItemImage checks. An own name wins
// over the style: index 2 loads ":/items/handheld.xpm", while index 0 has no name and takes the
// style's closed folder.
QIcon BaseImage(int index) {
  if (const char* own = kOwnImages[index]) return QIcon(QStringLiteral(":/items/%1.xpm").arg(QLatin1String(own)));
  return QApplication::style()->standardIcon(kStyleImages[index]);
}

// The image with the link mark drawn over its lower left corner.
QPixmap WithOverlay(const QIcon& icon, int size) {
  // Allocated once and not deleted, so no icon is destroyed after the application object at exit.
  // Loading it needs the resources registered, which ItemImage does before its first call to this
  // function.
  static const auto* overlay = new QIcon(QStringLiteral(":/items/link_overlay.xpm"));
  QPixmap pixmap = icon.pixmap(size, size);
  QPainter painter(&pixmap);
  // The overlay is stretched over the whole pixmap, so where the mark appears is decided by the
  // overlay image itself and not by this rectangle.
  painter.drawPixmap(QRect(0, 0, pixmap.width(), pixmap.height()), overlay->pixmap(size, size));
  return pixmap;
}

}  // namespace

// Returns a cached icon for the combination, building it on first request. An index out of range
// gives a null icon; a selected index out of range falls back to index, so (3, -1) and (3, 3)
// share one cache entry.
QIcon ItemImage(int index, int selected, bool overlay) {
  if (index < 0 || index >= kImageCount) return {};
  if (selected < 0 || selected >= kImageCount) selected = index;
  // Made once per kind: the style reads its images from files. Kept to the end of the
  // process, as icons must not outlive the application at exit.
  static auto* made = [] {
    // Runs within the one-time initialisation of the cache, hence ahead of the first BaseImage
    // call, which would otherwise not find the ":/items/" files.
    InitItemImages();
    return new std::map<std::tuple<int, int, bool>, QIcon>();
  }();
  const auto key = std::make_tuple(index, selected, overlay);
  auto found = made->find(key);
  if (found != made->end()) return found->second;
  const QIcon base = BaseImage(index);
  const QIcon other = selected != index ? BaseImage(selected) : QIcon();
  // With an overlay the icon starts empty and receives just the composed pixmaps; starting from
  // base would leave unmarked images in it for Qt to choose from. Without one, base is used as it
  // is, and a differing selected image is added for the Selected mode.
  QIcon icon = overlay ? QIcon() : base;
  for (const int size : kImageSizes) {
    if (overlay) icon.addPixmap(WithOverlay(base, size));
    if (selected != index) icon.addPixmap(overlay ? WithOverlay(other, size) : other.pixmap(size, size), QIcon::Selected);
  }
  return made->emplace(key, icon).first->second;
}

namespace {

// Items whose tree's root shows overlays draw the link mark when they have one.
bool ShowsOverlay(ExchangeItem* item) {
  if (!item->HasOverlay()) return false;
  // The topmost ancestor decides for its whole tree, whatever the item's nearer parents say. An
  // item without a parent is its own root.
  ExchangeItem* root = item;
  while (root->Parent()) root = root->Parent();
  return root->ShowsOverlays();
}

// The row stores a plain pointer and does not keep the item alive, so rows have to go when their
// item is removed, as RemoveNode and RemoveRow see to. Binding a row again after a change renews
// pointer, name and icon and leaves its cut and drop flags alone.
void Bind(QTreeWidgetItem* row, ExchangeItem* item) {
  row->setData(0, kItemRole, QVariant::fromValue(static_cast<void*>(item)));
  row->setText(0, HandheldToQString(item->GetDisplayName()));
  row->setIcon(0, ItemImage(item->GetImage(), item->GetSelectedImage(), ShowsOverlay(item)));
}

}  // namespace

// A row that never had the flag set returns an invalid QVariant, which reads as false, so new rows
// need no initial value.
bool RowIsCut(const QTreeWidgetItem* row) { return row && row->data(0, kCutRole).toBool(); }

bool RowIsDropTarget(const QTreeWidgetItem* row) { return row && row->data(0, kDropRole).toBool(); }

// Builds the menu in one pass, calling state synchronously once for each entry that is not a
// separator. The callback is not kept after the return, which is why callers may capture locals by
// reference. The command id travels in the action's data, where the caller reads it once an entry
// is chosen.
std::unique_ptr<QMenu> MakeCommandMenu(const std::vector<MenuEntry>& entries,
                                       const std::function<bool(int, std::optional<QString>*)>& state,
                                       QWidget* parent) {
  auto menu = std::make_unique<QMenu>(parent);
  for (const MenuEntry& entry : entries) {
    if (entry.id == 0) {
      menu->addSeparator();
      continue;
    }
    // Declared inside the loop so that a label set for one entry cannot carry over to the next.
    // When state leaves it empty, the entry's own text is used.
    std::optional<QString> text;
    const bool enabled = state(entry.id, &text);
    QAction* action = menu->addAction(text ? *text : QString::fromLatin1(entry.text));
    action->setData(entry.id);
    action->setEnabled(enabled);
  }
  return menu;
}

// Gives null for a null row and for a row that was never bound, since an invalid QVariant yields a
// null pointer. Callers depend on this and pass the results of itemAt or currentItem straight in.
ExchangeItem* ItemOfRow(const QTreeWidgetItem* row) {
  return row ? static_cast<ExchangeItem*>(row->data(0, kItemRole).value<void*>()) : nullptr;
}

void HandheldNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  auto* item = static_cast<ExchangeItem*>(index.data(kItemRole).value<void*>());
  // The target of a drag is drawn as selected while the drag rests on it.
  QStyleOptionViewItem shown = option;
  // The flag is read from column 0 whichever column is being painted, so that the drop target is
  // highlighted across its whole row.
  if (index.siblingAtColumn(0).data(kDropRole).toBool()) shown.state |= QStyle::State_Selected;
  // Columns after the first carry no item pointer and hold ordinary text. They and items without
  // glyphs are left to Qt, still with the adjusted state so the drop highlight shows there too.
  if (index.column() != 0 || !item || !item->Glyphs()) {
    QStyledItemDelegate::paint(painter, shown, index);
    return;
  }
  // The style draws the background, selection and icon; the name is ours.
  QStyleOptionViewItem styled = shown;
  initStyleOption(&styled, index);
  // initStyleOption has just filled in the text from the model. Unless it is cleared here, the
  // style would draw the name and PaintHandheldText would draw it a second time on top.
  styled.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &styled, painter, widget);
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &styled, widget);
  const bool selected = shown.state & QStyle::State_Selected;
  // A cut item is drawn dimmed until it is pasted or the cut is replaced.
  const bool cut = index.data(kCutRole).toBool();
  // A cut item takes the disabled group's Text colour even when selected; an uncut one takes
  // HighlightedText when selected and Text otherwise. A drop target counts as selected here,
  // because shown already carries that state.
  const QColor ink = option.palette.color(cut ? QPalette::Disabled : QPalette::Active,
                                          selected && !cut ? QPalette::HighlightedText : QPalette::Text);
  PaintHandheldText(*painter, item->Glyphs(), item->GetDisplayName(), textRect, ink);
}

QSize HandheldNameDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  auto* item = static_cast<ExchangeItem*>(index.data(kItemRole).value<void*>());
  if (index.column() == 0 && item && item->Glyphs()) {
    const QSize text = HandheldTextSize(item->Glyphs(), item->GetDisplayName(), option.fontMetrics);
    // Grows Qt's size to fit the glyph text plus 24 pixels in width and 4 in height, and never
    // shrinks it. Qt's 110 by 18 with a glyph text of 100 by 16 becomes 124 by 20.
    size = size.expandedTo(QSize(text.width() + 24, text.height() + 4));
  }
  return size;
}

// commands may be null, and its uses in this class check for that. Both timers are single shot:
// hover_ expands a node the drag rests on, and rest_ delays acting on a selection made with the
// keyboard.
PlaceTree::PlaceTree(QWidget* parent, ExchangeCommands* commands)
    : QTreeWidget(parent), commands_(commands), edgeScroll_(this) {
  setHeaderHidden(true);
  setItemDelegate(new HandheldNameDelegate(this));
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  // The target is shown through kDropRole and the delegate instead of Qt's indicator line.
  setDropIndicatorShown(false);
  hover_.setSingleShot(true);
  hover_.setInterval(kHoverExpandMs);
  connect(&hover_, &QTimer::timeout, this, &PlaceTree::OnHoverRested);
  rest_.setSingleShot(true);
  rest_.setInterval(kKeyRestMs);
  connect(&rest_, &QTimer::timeout, this, &PlaceTree::ActOnSelection);
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentChanged(current); });
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
    ExchangeItem* item = ItemOfRow(node);
    // A node whose item cannot expand is neither expanded nor collapsed.
    if (item && !item->CanExpand()) {
      // Without the blocker this collapse would emit itemCollapsed, whose handler expands such a
      // node again, and the two handlers would keep calling each other.
      QSignalBlocker block(this);
      node->setExpanded(false);
      return;
    }
    if (!item) return;
    // Should Refresh raise events that remove this item, RemoveNode deletes the node. The handle
    // keeps the item usable as a key until the lookup below, and node itself must not be touched
    // after Refresh.
    ItemHandle keep(item);
    item->Refresh();
    // Read and found empty: the expander goes until a child comes.
    if (QTreeWidgetItem* still = NodeOf(item); still && still->childCount() == 0)
      still->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
    ExchangeItem* item = ItemOfRow(node);
    if (item && !item->CanExpand()) {
      QSignalBlocker block(this);
      node->setExpanded(true);
    }
  });
}

PlaceTree::~PlaceTree() {
  // focusInEvent registers the address of selection_ as the command source. It has to be withdrawn
  // before this object goes, or commands_ would be left with a dangling pointer.
  if (commands_) commands_->Withdraw(&selection_);
  // The selection was this view's.
  if (root_) root_->SetSelectedItem(ItemHandle());
}

// Replaces the whole tree; a null root leaves it empty. The old listeners go first, while the old
// root is still held and before its nodes are deleted, so that no event can reach a node that no
// longer exists.
void PlaceTree::SetRoot(const ItemHandle& root) {
  if (root_) root_->SetSelectedItem(ItemHandle());
  listeners_.clear();
  clear();
  nodes_.clear();
  root_ = root;
  if (!root_) return;
  // Shared by kAdded and kChildrenListed, so an item announced by both gets one node. An item
  // whose parent has no node is skipped: AddChildren picks it up if the parent's node is made
  // later.
  auto add = [this](const ItemHandle& item) {
    if (!item || item->IsHidden() || item->IsHiddenInTree() || NodeOf(item.get())) return;
    if (QTreeWidgetItem* parent = NodeOf(item->Parent())) AddNode(parent, item);
  };
  listeners_.push_back(std::make_unique<FunctionListener>(root_.get(), ItemEvent::kAdded, add));
  listeners_.push_back(std::make_unique<FunctionListener>(root_.get(), ItemEvent::kChildrenListed, add));
  listeners_.push_back(std::make_unique<FunctionListener>(
      root_.get(), ItemEvent::kRemoved, [this](const ItemHandle& item) { RemoveNode(item.get()); }));
  listeners_.push_back(std::make_unique<FunctionListener>(root_.get(), ItemEvent::kChanged, [this](const ItemHandle& item) {
    if (QTreeWidgetItem* node = NodeOf(item.get())) Bind(node, item.get());
  }));
  listeners_.push_back(
      std::make_unique<FunctionListener>(root_.get(), ItemEvent::kChildrenChanged, [this](const ItemHandle& item) {
        if (QTreeWidgetItem* node = NodeOf(item.get())) SortChildren(node);
      }));
  // The node is opened and selected before kRevealed goes out. A PlaceList whose container is this
  // item answers that event by making itself the active command source, so the notification has to
  // come last to have the final word.
  listeners_.push_back(std::make_unique<FunctionListener>(root_.get(), ItemEvent::kReveal, [this](const ItemHandle& item) {
    if (QTreeWidgetItem* node = NodeOf(item.get())) {
      node->setExpanded(true);
      SelectNode(node);
      item->Notify(ItemEvent::kRevealed);
    }
  }));
  listeners_.push_back(std::make_unique<FunctionListener>(root_.get(), ItemEvent::kCollapse, [this](const ItemHandle& item) {
    if (QTreeWidgetItem* node = NodeOf(item.get())) node->setExpanded(false);
  }));
  listeners_.push_back(std::make_unique<FunctionListener>(root_.get(), ItemEvent::kSelectNode, [this](const ItemHandle& item) {
    SelectNode(NodeOf(item.get()));
  }));
  // One handler body serves both events; code is captured by value because it changes with the
  // loop, and it decides whether the flag is set or cleared.
  for (int code : {ItemEvent::kCutMark, ItemEvent::kCutMarkRemoved}) {
    listeners_.push_back(std::make_unique<FunctionListener>(root_.get(), code, [this, code](const ItemHandle& item) {
      if (QTreeWidgetItem* node = NodeOf(item.get())) node->setData(0, kCutRole, code == ItemEvent::kCutMark);
    }));
  }
  // The root has no node yet, so children announced during this call are passed over by add.
  // AddNode on the next line then walks the finished list of children and builds the branch in one
  // go.
  root_->Populate();
  QTreeWidgetItem* top = AddNode(invisibleRootItem(), root_);
  top->setExpanded(true);
}

// A null item is not in the map and gives null, so callers can look up a parent or a drop target
// without checking it first.
QTreeWidgetItem* PlaceTree::NodeOf(const ExchangeItem* item) const {
  auto found = nodes_.find(item);
  return found == nodes_.end() ? nullptr : found->second;
}

// Creates the node and, through AddChildren, the nodes of the children already known, recursively.
// The item must not be null and must not have a node yet: a second one would take over its entry
// in nodes_ and leave the first unreachable.
QTreeWidgetItem* PlaceTree::AddNode(QTreeWidgetItem* parent, const ItemHandle& item) {
  auto* node = new QTreeWidgetItem();
  Bind(node, item.get());
  // The expander is shown for an item that can expand even while no children are known, because
  // they may not have been read yet. The itemExpanded handler takes it away once a refresh has
  // found none.
  node->setChildIndicatorPolicy(item->CanExpand() ? QTreeWidgetItem::ShowIndicator
                                                  : QTreeWidgetItem::DontShowIndicatorWhenChildless);
  // Siblings in the items' own order.
  int at = parent->childCount();
  // Stops at the first sibling that sorts after the new item; equal ones stay in front of it.
  // Inserting B between A and C passes A and stops at C, giving position 1. If no sibling sorts
  // after it, the node goes to the end.
  for (int i = 0; i < parent->childCount(); ++i) {
    ExchangeItem* sibling = ItemOfRow(parent->child(i));
    if (sibling && ExchangeCompareItems(*item, *sibling) < 0) {
      at = i;
      break;
    }
  }
  parent->insertChild(at, node);
  // Entered before the children are added, so that lookups by parent succeed from here on and the
  // duplicate check in AddChildren sees this node.
  nodes_[item.get()] = node;
  AddChildren(node, *item);
  return node;
}

void PlaceTree::AddChildren(QTreeWidgetItem* node, ExchangeItem& item) {
  for (const ItemHandle& child : item.Children()) {
    if (child && child != item.Placeholder() && !child->IsHidden() && !child->IsHiddenInTree() &&
        !NodeOf(child.get()))
      AddNode(node, child);
  }
}

void PlaceTree::SortChildren(QTreeWidgetItem* node) {
  // In the items' order (Qt's own sort would compare the texts with case).
  auto before = [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    ExchangeItem* x = ItemOfRow(a);
    ExchangeItem* y = ItemOfRow(b);
    return x && y && ExchangeCompareItems(*x, *y) < 0;
  };
  std::vector<QTreeWidgetItem*> children;
  for (int i = 0; i < node->childCount(); ++i) children.push_back(node->child(i));
  // Most of the cost below is avoided when the order already holds, and the tree's expansion and
  // current node are then not disturbed at all.
  if (std::is_sorted(children.begin(), children.end(), before)) return;
  // Taking nodes out forgets which were expanded and which was current: both are put back.
  std::vector<QTreeWidgetItem*> expanded;
  std::vector<QTreeWidgetItem*> pending(children);
  while (!pending.empty()) {
    QTreeWidgetItem* next = pending.back();
    pending.pop_back();
    if (next->isExpanded()) expanded.push_back(next);
    // The walk goes down the whole branch, not just the direct children, because taking a child
    // out loses the expansion of everything beneath it as well.
    for (int i = 0; i < next->childCount(); ++i) pending.push_back(next->child(i));
  }
  QTreeWidgetItem* current = currentItem();
  // Putting the state back would otherwise emit itemExpanded, refreshing each reopened item, and
  // currentItemChanged, selecting the current item anew, although nothing has changed for the
  // user.
  QSignalBlocker block(this);
  QList<QTreeWidgetItem*> taken = node->takeChildren();
  std::stable_sort(taken.begin(), taken.end(), before);
  node->addChildren(taken);
  for (QTreeWidgetItem* again : expanded) again->setExpanded(true);
  if (current) setCurrentItem(current);
}

void PlaceTree::RemoveNode(const ExchangeItem* item) {
  QTreeWidgetItem* node = NodeOf(item);
  if (!node) return;
  // Forget the node and everything below it before Qt deletes them.
  std::vector<QTreeWidgetItem*> pending{node};
  while (!pending.empty()) {
    QTreeWidgetItem* next = pending.back();
    pending.pop_back();
    nodes_.erase(ItemOfRow(next));
    for (int i = 0; i < next->childCount(); ++i) pending.push_back(next->child(i));
  }
  // Deleting a node removes it from its parent along with its descendants. If the current node was
  // among them, Qt may make another one current, and OnCurrentChanged then runs with nodes_
  // already free of the removed branch.
  delete node;
}

// A change made by mouse or by code is acted on at once. One made during keyPressEvent starts
// rest_ instead, so stepping through five nodes quickly opens the last one alone; Home and End
// start no timer.
void PlaceTree::OnCurrentChanged(QTreeWidgetItem* current) {
  if (!current) return;
  if (fromKeyboard_) {
    if (opensOnRest_) rest_.start();
    return;
  }
  ActOnSelection();
}

// Acts on the current node: the root, selection_, the item and the commands are told in that
// order, so that whatever Select or SelectionChanged sets off already finds the new selection in
// place. Stopping rest_ first keeps a pending key press from acting a second time.
void PlaceTree::ActOnSelection() {
  rest_.stop();
  ItemHandle item(ItemOfRow(currentItem()));
  if (!item) return;
  if (root_) root_->SetSelectedItem(item);
  selection_.Set({item}, item, item->GetParent());
  item->Select();
  if (commands_) commands_->SelectionChanged();
}

void PlaceTree::SelectNode(QTreeWidgetItem* node) {
  if (!node) return;
  // setCurrentItem emits nothing when the node is already current, so the action is run directly
  // in that case. Otherwise it follows from currentItemChanged.
  if (node == currentItem()) {
    ActOnSelection();
  } else {
    setCurrentItem(node);
  }
}

void PlaceTree::mousePressEvent(QMouseEvent* event) {
  // A right click shows the clicked node's menu without moving the selection.
  if (event->button() == Qt::RightButton) {
    // The base class does not see this press, so focus has to be taken by hand. Gaining it runs
    // focusInEvent, which makes this tree the active command source.
    setFocus(Qt::MouseFocusReason);
    rightDrag_.Press(event->position().toPoint());
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void PlaceTree::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::RightButton) {
    // The item dragged is the one under the press point; by the time the drag distance is passed,
    // the pointer may be over another node.
    if (rightDrag_.Move(event)) DragNode(itemAt(rightDrag_.PressPoint()), true);
    return;
  }
  QTreeWidget::mouseMoveEvent(event);
}

void PlaceTree::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // The menu of a click, not of a drag.
    rightDrag_.Release(viewport(), event->modifiers());
    event->accept();
    return;
  }
  QTreeWidget::mouseReleaseEvent(event);
}

void PlaceTree::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  if (commands_) commands_->SetActiveSource(&selection_);
}

void PlaceTree::OpenOrClose(QTreeWidgetItem* node) {
  ExchangeItem* item = ItemOfRow(node);
  if (!item || !item->CanExpand()) return;
  if (!node->isExpanded()) {
    node->setExpanded(true);
    return;
  }
  // Collapsing a node above the selection selects the node first.
  ItemHandle current(ItemOfRow(currentItem()));
  // Goes through SelectNode so that the item's Select and the commands follow the move, and the
  // selection does not stay inside a branch about to be hidden.
  if (node != currentItem() && current && item->IsAncestorOf(current)) SelectNode(node);
  node->setExpanded(false);
}

// Returns null for a null node, an unbound one or an item without menu entries. The
// ContextSelection lasts until the return and so covers the Update calls made while the menu is
// built; contextMenuEvent sets up another for the execution.
std::unique_ptr<QMenu> PlaceTree::ContextMenuFor(QTreeWidgetItem* node) {
  ItemHandle item(ItemOfRow(node));
  if (!item) return nullptr;
  std::vector<MenuEntry> entries = ContextMenuEntries(item->LoadContextMenu());
  if (entries.empty()) return nullptr;
  TrimTreeMenu(item->GetKind(), entries);
  ContextSelection context(commands_, FixedSelection({item}, item, item->GetParent()));
  return MakeCommandMenu(
      entries,
      [this, node, &item](int id, std::optional<QString>* text) {
        // Open is answered by the tree itself and works without commands_: its label follows the
        // node's present state, and contextMenuEvent carries it out through OpenOrClose.
        if (id == Command::kOpen) {
          *text = node->isExpanded() ? QStringLiteral("C&ollapse") : QStringLiteral("&Expand");
          return item->CanExpand();
        }
        return commands_ && commands_->Update(id, text) && ExchangeCommands::HasWork(id);
      },
      this);
}

void PlaceTree::contextMenuEvent(QContextMenuEvent* event) {
  if (rightDrag_.Defer(event)) return;
  QTreeWidgetItem* node = nullptr;
  QPoint at;
  if (event->reason() == QContextMenuEvent::Mouse) {
    node = itemAt(event->pos());
    at = event->globalPos();
  } else {
    // From the keyboard the menu belongs to the current node, or to the first one when none is
    // current, and opens 5 pixels inside that node's corner.
    node = currentItem() ? currentItem() : topLevelItem(0);
    if (node) at = viewport()->mapToGlobal(visualItemRect(node).topLeft() + QPoint(5, 5));
  }
  // The menu runs its own event loop, during which the node may be deleted. The handle keeps the
  // item, and the node is looked up afresh with NodeOf before it is used again.
  ItemHandle item(ItemOfRow(node));
  std::unique_ptr<QMenu> menu = ContextMenuFor(node);
  if (!menu) return;
  // The selection stays where it was; the chosen command acts on the node's item.
  QAction* chosen = menu->exec(at);
  if (!chosen || !item) return;
  const int id = chosen->data().toInt();
  if (id == Command::kOpen) {
    if (QTreeWidgetItem* still = NodeOf(item.get())) OpenOrClose(still);
    return;
  }
  ContextSelection context(commands_, FixedSelection({item}, item, item->GetParent()));
  if (commands_) commands_->Execute(id);
}

void PlaceTree::keyPressEvent(QKeyEvent* event) {
  // Qt emits currentItemChanged from within the base class call below, so the flag has to be set
  // before it and cleared straight after; OnCurrentChanged reads it in between.
  fromKeyboard_ = true;
  // Home and End move the selection without opening the node they reach.
  opensOnRest_ = event->key() != Qt::Key_Home && event->key() != Qt::Key_End;
  // Each new key cancels the opening still waiting from the one before.
  rest_.stop();
  QTreeWidget::keyPressEvent(event);
  fromKeyboard_ = false;
}

void PlaceTree::keyReleaseEvent(QKeyEvent* event) {
  // The rest is counted from the release of the last key.
  if (rest_.isActive()) rest_.start();
  QTreeWidget::keyReleaseEvent(event);
}

// ---- the tree's drags

void PlaceTree::startDrag(Qt::DropActions) { DragNode(currentItem(), false); }

void PlaceTree::DragNode(QTreeWidgetItem* node, bool rightButton) {
  ItemHandle item(ItemOfRow(node));
  if (!item || !item->CanDrag() || !item->Document()) return;
  RunItemDrag(this, *item->Document(), {item}, rightButton);
}

// Remembers the item rather than the node, so a target removed during the drag is simply not found
// next time and no deleted node is touched. Passing null clears the highlight.
void PlaceTree::SetDropTarget(QTreeWidgetItem* node) {
  QTreeWidgetItem* old = NodeOf(dropItem_.get());
  if (old == node && node) return;
  if (old) old->setData(0, kDropRole, false);
  dropItem_ = ItemOfRow(node);
  if (node) node->setData(0, kDropRole, true);
  viewport()->update();
}

void PlaceTree::OnHoverRested() {
  QTreeWidgetItem* node = NodeOf(dropItem_.get());
  ExchangeItem* item = ItemOfRow(node);
  // A node with children, or one whose children were never read.
  if (!node || node->isExpanded() || !item->CanExpand() || (node->childCount() == 0 && !item->NeedsPopulate())) return;
  node->setExpanded(true);
  viewport()->repaint();
}

void PlaceTree::dragEnterEvent(QDragEnterEvent* event) {
  viewport()->update();
  // Take fills drop_, which the later moves read. dragLeaveEvent clears it and dropEvent hands it
  // on, so a move that finds no set is ignored.
  if (!root_ || !root_->Document() || !drop_.Take(*root_->Document(), event->mimeData())) {
    event->ignore();
    return;
  }
  // Accepted, so that the moves follow, even when no effect shows yet.
  event->setDropAction(ExchangeDropEffect(*drop_.Get(), ItemHandle(), event->modifiers()));
  event->accept();
}

void PlaceTree::dragMoveEvent(QDragMoveEvent* event) {
  ItemSet* set = drop_.Get();
  if (!set) {
    event->ignore();
    return;
  }
  const QPoint at = event->position().toPoint();
  edgeScroll_.Follow(at);
  QTreeWidgetItem* node = itemAt(at);
  if (!node) {
    SetDropTarget(nullptr);
    AnswerDrag(event, Qt::IgnoreAction);
    return;
  }
  // The rest is counted again whenever the pointer moves.
  if (hover_.isActive() && at != hoverPoint_) hover_.stop();
  // At one point the timer runs on undisturbed; moving from (10, 10) to (11, 10) stops it above
  // and restarts it here. Once it has fired, the next move event starts it again.
  if (!hover_.isActive()) {
    hoverPoint_ = at;
    hover_.start();
  }
  // Has to come before the answer, which takes the target from dropItem_. The node is highlighted
  // even when it cannot take the set and the effect turns out to be none.
  SetDropTarget(node);
  AnswerDrag(event, PlaceDropEffect(*set, dropItem_, event->modifiers(), event->possibleActions()));
}

void PlaceTree::dragLeaveEvent(QDragLeaveEvent*) {
  edgeScroll_.Stop();
  drop_.Clear();
  hover_.stop();
  SetDropTarget(nullptr);
}

void PlaceTree::dropEvent(QDropEvent* event) {
  edgeScroll_.Stop();
  hover_.stop();
  // The node marked by the last move is preferred to the one now under the pointer. The handle is
  // copied here because SetDropTarget(nullptr) on the next line empties dropItem_.
  const ItemHandle target = dropItem_ ? dropItem_ : ItemHandle(ItemOfRow(itemAt(event->position().toPoint())));
  SetDropTarget(nullptr);
  drop_.Drop(this, target, event);
}

PlaceList::PlaceList(ListViewClass kind, QWidget* parent, ExchangeCommands* commands)
    : QTreeWidget(parent), kind_(kind), commands_(commands), edgeScroll_(this) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The columns keep their widths; the space right of the last one stays empty.
  header()->setStretchLastSection(false);
  const std::span<const ListColumn> columns = ListColumns(kind);
  setColumnCount(static_cast<int>(columns.size()));
  for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
    const ListColumn& shape = columns[static_cast<size_t>(column)];
    headerItem()->setText(column, QString::fromLatin1(shape.heading));
    headerItem()->setTextAlignment(column, shape.alignment | Qt::AlignVCenter);
    // A column's width is its factor times the sample's width in this font, cut to whole pixels: a
    // Type sample 90 pixels wide gives 1.25 * 90 = 112.5, hence 112. Without a sample the base is
    // 1 and the factor is the width itself.
    const double base = shape.sample ? fontMetrics().horizontalAdvance(QString::fromLatin1(shape.sample)) : 1;
    setColumnWidth(column, static_cast<int>(shape.times * base));
  }
  setItemDelegate(new HandheldNameDelegate(this));
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(false);
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem*, int) { OpenCurrent(); });
}

PlaceList::~PlaceList() {
  // The list registers itself as a command source in focusInEvent and on kRevealed, so it must
  // withdraw before it goes. The listeners capture this and are dropped while rows and maps still
  // exist.
  if (commands_) commands_->Withdraw(this);
  listeners_.clear();
}

// Listeners on the old container are dropped before it is let go, then new ones are set up and
// Fill builds the rows. A null container leaves the list empty.
void PlaceList::SetContainer(const ItemHandle& container) {
  listeners_.clear();
  container_ = container;
  selected_.clear();
  if (container_) {
    // Rows follow their items one by one: a listing of n entries costs n insertions, not n
    // refills.
    auto ofContainer = [this](const ItemHandle& item) { return item && item->Parent() == container_.get(); };
    // Updates the row if there is one and inserts it otherwise, so an item reported by both kAdded
    // and kChildrenListed appears once. For an existing row just the further columns are renewed;
    // name and icon are left to Bind.
    auto show = [this, ofContainer](const ItemHandle& item) {
      if (!ofContainer(item)) return;
      if (QTreeWidgetItem* row = RowOf(item.get())) {
        SetColumns(row, item.get());
      } else if (!item->IsHidden() && item != container_->Placeholder()) {
        InsertRow(item.get());
      }
    };
    listeners_.push_back(std::make_unique<FunctionListener>(container_.get(), ItemEvent::kAdded, show));
    listeners_.push_back(std::make_unique<FunctionListener>(container_.get(), ItemEvent::kChildrenListed, show));
    // A change may affect the name and therefore the order, so the row is bound again, its columns
    // renewed and the list sorted before scrolling. The row pointer survives SortRows, which moves
    // rows without deleting them.
    listeners_.push_back(std::make_unique<FunctionListener>(container_.get(), ItemEvent::kChanged, [this, show](const ItemHandle& item) {
      QTreeWidgetItem* row = RowOf(item.get());
      if (!row) return;
      Bind(row, item.get());
      show(item);
      SortRows();
      scrollToItem(row);
    }));
    listeners_.push_back(std::make_unique<FunctionListener>(container_.get(), ItemEvent::kRevealed, [this](const ItemHandle& item) {
      if (item == container_ && commands_) commands_->SetActiveSource(this);
    }));
    listeners_.push_back(std::make_unique<FunctionListener>(container_.get(), ItemEvent::kShowRow, [this](const ItemHandle& item) {
      if (QTreeWidgetItem* row = RowOf(item.get())) scrollToItem(row);
    }));
    listeners_.push_back(std::make_unique<FunctionListener>(container_.get(), ItemEvent::kSelectRow, [this](const ItemHandle& item) {
      // The row becomes the selection (a new file is what the next command should act on),
      // not one more selected row beside what was selected before.
      if (QTreeWidgetItem* row = RowOf(item.get())) setCurrentItem(row, 0, QItemSelectionModel::ClearAndSelect);
    }));
    listeners_.push_back(std::make_unique<FunctionListener>(container_.get(), ItemEvent::kRemoved, [this](const ItemHandle& item) {
      if (item) RemoveRow(item.get());
    }));
    listeners_.push_back(std::make_unique<FunctionListener>(container_.get(), ItemEvent::kChildrenChanged, [this](const ItemHandle& item) {
      // Changes among the children of some item further down do not concern these rows.
      if (item == container_) SortRows();
    }));
    for (int code : {ItemEvent::kCutMark, ItemEvent::kCutMarkRemoved}) {
      listeners_.push_back(std::make_unique<FunctionListener>(container_.get(), code, [this, code](const ItemHandle& item) {
        if (QTreeWidgetItem* row = RowOf(item.get())) row->setData(0, kCutRole, code == ItemEvent::kCutMark);
      }));
    }
  }
  Fill();
}

// Cuts the list off from commands_ and its container while the widget lives on. The pointer is
// cleared after withdrawing, so later events and the destructor skip the commands.
void PlaceList::Detach() {
  if (commands_) commands_->Withdraw(this);
  commands_ = nullptr;
  SetContainer(ItemHandle());
}

QTreeWidgetItem* PlaceList::RowOf(const ExchangeItem* item) const {
  auto found = rows_.find(item);
  return found == rows_.end() ? nullptr : found->second;
}

// Makes a bound row and enters it in rows_, but does not put it in the widget. Until the caller
// inserts it, the caller is responsible for it.
QTreeWidgetItem* PlaceList::MakeRow(ExchangeItem* item) {
  auto* row = new QTreeWidgetItem();
  Bind(row, item);
  const std::span<const ListColumn> columns = ListColumns(kind_);
  for (size_t column = 1; column < columns.size(); ++column)
    row->setTextAlignment(static_cast<int>(column), columns[column].alignment | Qt::AlignVCenter);
  SetColumns(row, item);
  // A row made after its item was cut has missed the kCutMark event, so the pending set is asked
  // instead. A set waiting to be copied leaves the row undimmed.
  const ItemSet* pending = commands_ ? commands_->Pending() : nullptr;
  if (pending && pending->Mode() == TransferMode::Move && pending->Contains(ItemHandle(item)))
    row->setData(0, kCutRole, true);
  rows_[item] = row;
  return row;
}

void PlaceList::SetColumns(QTreeWidgetItem* row, ExchangeItem* item) {
  for (int column = 1; column < columnCount(); ++column) {
    const QString text = HandheldToQString(item->GetColumnText(column));
    // Texts that have not changed are not written, which spares the view an update for each of
    // them.
    if (row->text(column) != text) row->setText(column, text);
  }
}

void PlaceList::Fill() {
  // Keeps clear() from emitting itemSelectionChanged while rows_ and selected_ still describe the
  // old rows; selected_ is emptied by hand below.
  QSignalBlocker block(this);
  clear();
  rows_.clear();
  selected_.clear();
  if (!container_) return;
  // The items are sorted before any row exists and the rows are added in one batch, so neither
  // SortRows nor a search for each insertion is needed.
  std::vector<ExchangeItem*> rows;
  for (const ItemHandle& child : container_->Children()) {
    if (child && child != container_->Placeholder() && !child->IsHidden()) rows.push_back(child.get());
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](ExchangeItem* a, ExchangeItem* b) { return ExchangeCompareItems(*a, *b) < 0; });
  QList<QTreeWidgetItem*> made;
  made.reserve(static_cast<qsizetype>(rows.size()));
  for (ExchangeItem* item : rows) made.push_back(MakeRow(item));
  addTopLevelItems(made);
}

void PlaceList::InsertRow(ExchangeItem* item) {
  // After the last row that does not sort after it.
  int low = 0;
  int high = topLevelItemCount();
  // A binary search, which relies on the rows being sorted already. Inserting C into A, C, C, D
  // looks at position 2 (C, so low becomes 3), then at 3 (D, so high becomes 3), and inserts at 3,
  // behind its equals.
  while (low < high) {
    const int middle = (low + high) / 2;
    ExchangeItem* other = ItemOfRow(topLevelItem(middle));
    if (other && ExchangeCompareItems(*item, *other) < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  insertTopLevelItem(low, MakeRow(item));
}

void PlaceList::RemoveRow(ExchangeItem* item) {
  auto found = rows_.find(item);
  if (found == rows_.end()) return;
  QTreeWidgetItem* row = found->second;
  // Both records are dropped before the row is deleted, because the deletion can change the
  // selection and run OnSelectionChanged, which must not meet the removed item there.
  rows_.erase(found);
  std::erase(selected_, ItemHandle(item));
  delete row;
}

void PlaceList::SortRows() {
  const int count = topLevelItemCount();
  std::vector<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) rows.push_back(topLevelItem(i));
  auto before = [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    ExchangeItem* x = ItemOfRow(a);
    ExchangeItem* y = ItemOfRow(b);
    return x && y && ExchangeCompareItems(*x, *y) < 0;
  };
  if (std::is_sorted(rows.begin(), rows.end(), before)) return;
  QSignalBlocker block(this);
  // Taking rows out deselects them. The signals are blocked, so selected_ keeps its order of
  // selection, and the rows found through it are selected again at the end.
  const std::vector<ItemHandle> keep = selected_;
  QList<QTreeWidgetItem*> taken;
  while (topLevelItemCount() > 0) taken.push_back(takeTopLevelItem(topLevelItemCount() - 1));
  std::vector<QTreeWidgetItem*> sorted(taken.begin(), taken.end());
  std::stable_sort(sorted.begin(), sorted.end(), before);
  addTopLevelItems(QList<QTreeWidgetItem*>(sorted.begin(), sorted.end()));
  for (const ItemHandle& item : keep) {
    if (QTreeWidgetItem* row = RowOf(item.get())) row->setSelected(true);
  }
}

void PlaceList::OnSelectionChanged() {
  // In the order of selection: the rows still selected keep their places, new ones follow.
  std::vector<ItemHandle> now;
  // Qt's order here need not be the order of selection, so it serves to tell which rows are
  // selected and, below, to append the new ones. With C and A already chosen, adding B gives C, A,
  // B.
  for (QTreeWidgetItem* row : selectedItems()) now.emplace_back(ItemOfRow(row));
  std::erase_if(selected_, [&now](const ItemHandle& item) { return std::find(now.begin(), now.end(), item) == now.end(); });
  for (const ItemHandle& item : now) {
    if (std::find(selected_.begin(), selected_.end(), item) == selected_.end()) selected_.push_back(item);
  }
  if (commands_) commands_->SelectionChanged();
}

std::vector<ItemHandle> PlaceList::Items() const { return selected_; }

// The item a command is mainly about: the current row's if it is selected, else the one selected
// first, else the container when nothing is selected.
ItemHandle PlaceList::Item() const {
  if (!selected_.empty()) {
    ItemHandle current(ItemOfRow(currentItem()));
    if (current && std::find(selected_.begin(), selected_.end(), current) != selected_.end()) return current;
    return selected_.front();
  }
  return container_;
}

void PlaceList::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  if (commands_) commands_->SetActiveSource(this);
}

void PlaceList::OpenCurrent() {
  QTreeWidgetItem* row = currentItem();
  // With no current row, or one that is not selected, the container itself is opened.
  ExchangeItem* item = row && row->isSelected() ? ItemOfRow(row) : container_.get();
  // The temporary handle holds the item until Open returns, even if opening it makes this list
  // drop the item's row.
  if (item) ItemHandle(item)->Open();
}

// A null row stands for the background and gives the container's menu, cut down by
// TrimBackgroundMenu. The commands are asked about the whole selection together with the clicked
// item.
std::unique_ptr<QMenu> PlaceList::ContextMenuFor(QTreeWidgetItem* row) {
  ItemHandle item(row ? ItemOfRow(row) : container_.get());
  if (!item) return nullptr;
  std::vector<MenuEntry> entries = ContextMenuEntries(item->LoadContextMenu());
  if (entries.empty()) return nullptr;
  if (item == container_) TrimBackgroundMenu(entries);
  ContextSelection context(commands_, FixedSelection(selected_, item, container_));
  return MakeCommandMenu(
      entries,
      [this](int id, std::optional<QString>* text) {
        return commands_ && commands_->Update(id, text) && ExchangeCommands::HasWork(id);
      },
      this);
}

void PlaceList::contextMenuEvent(QContextMenuEvent* event) {
  if (rightDrag_.Defer(event)) return;
  QTreeWidgetItem* row = nullptr;
  QPoint at;
  if (event->reason() == QContextMenuEvent::Mouse) {
    row = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    at = event->globalPos();
  } else {
    // From the keyboard the menu is for the current row if it is selected, and otherwise for the
    // container, opening at the viewport's corner.
    row = currentItem() && currentItem()->isSelected() ? currentItem() : nullptr;
    at = viewport()->mapToGlobal(row ? visualItemRect(row).topLeft() + QPoint(5, 5) : QPoint(0, 0));
  }
  ItemHandle item(row ? ItemOfRow(row) : container_.get());
  std::unique_ptr<QMenu> menu = ContextMenuFor(row);
  if (!menu) return;
  QAction* chosen = menu->exec(at);
  if (!chosen || !item) return;
  const int id = chosen->data().toInt();
  // Made anew after the menu has closed, since the one in ContextMenuFor ended with that call. It
  // takes selected_ as it is now and stays in place while the chosen command runs.
  ContextSelection context(commands_, FixedSelection(selected_, item, container_));
  if (id == Command::kOpen) {
    item->Open();
  } else if (commands_) {
    commands_->Execute(id);
  }
}

// ---- the list's drags

void PlaceList::mousePressEvent(QMouseEvent* event) {
  // Unlike in the tree, the press also goes on to Qt, so a right click can change the selection
  // before its menu or drag begins.
  if (event->button() == Qt::RightButton) rightDrag_.Press(event->position().toPoint());
  QTreeWidget::mousePressEvent(event);
}

void PlaceList::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::RightButton) {
    if (rightDrag_.Move(event)) DragSelection(true);
    return;
  }
  QTreeWidget::mouseMoveEvent(event);
}

void PlaceList::mouseReleaseEvent(QMouseEvent* event) {
  // The menu of a click, not of a drag.
  if (event->button() == Qt::RightButton) rightDrag_.Release(viewport(), event->modifiers());
  QTreeWidget::mouseReleaseEvent(event);
}

void PlaceList::startDrag(Qt::DropActions) { DragSelection(false); }

void PlaceList::DragSelection(bool rightButton) {
  if (!container_ || !container_->Document()) return;
  std::vector<ItemHandle> items;
  // Walks the rows from the top, so the items are dragged in the order shown and not in the order
  // they were selected.
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = topLevelItem(i);
    if (row->isSelected()) items.emplace_back(ItemOfRow(row));
  }
  RunItemDrag(this, *container_->Document(), items, rightButton);
}

void PlaceList::SetDropTarget(QTreeWidgetItem* row) {
  QTreeWidgetItem* old = RowOf(dropItem_.get());
  if (old == row && row) return;
  if (old) old->setData(0, kDropRole, false);
  // As in the tree, the item is remembered and its row looked up when needed, so a row deleted
  // during the drag is not touched.
  dropItem_ = ItemOfRow(row);
  if (row) row->setData(0, kDropRole, true);
  viewport()->update();
}

void PlaceList::dragEnterEvent(QDragEnterEvent* event) {
  if (!container_ || !container_->Document() || !drop_.Take(*container_->Document(), event->mimeData())) {
    event->ignore();
    return;
  }
  // Accepted, so that the moves follow: a row may take what the container does not.
  const Qt::DropAction effect = ExchangeCanDropOrPaste(*drop_.Get(), container_)
                                    ? ExchangeDropEffect(*drop_.Get(), ItemHandle(), event->modifiers())
                                    : Qt::IgnoreAction;
  event->setDropAction(effect);
  event->accept();
}

void PlaceList::dragMoveEvent(QDragMoveEvent* event) {
  ItemSet* set = drop_.Get();
  if (!set) {
    event->ignore();
    return;
  }
  const QPoint at = event->position().toPoint();
  edgeScroll_.Follow(at);
  if (QTreeWidgetItem* row = itemAt(at)) {
    ItemHandle item(ItemOfRow(row));
    // A row that cannot take the set keeps the target shown before.
    if (!item || !ExchangeCanDropOrPaste(*set, item)) {
      AnswerDrag(event, Qt::IgnoreAction);
      return;
    }
    SetDropTarget(row);
    AnswerDrag(event, PlaceDropEffect(*set, item, event->modifiers(), event->possibleActions()));
    return;
  }
  // Over the empty area the drop is meant for the container, so no row is highlighted and the
  // effect is worked out for container_.
  SetDropTarget(nullptr);
  AnswerDrag(event, PlaceDropEffect(*set, container_, event->modifiers(), event->possibleActions()));
}

void PlaceList::dragLeaveEvent(QDragLeaveEvent*) {
  edgeScroll_.Stop();
  drop_.Clear();
  SetDropTarget(nullptr);
}

void PlaceList::dropEvent(QDropEvent* event) {
  edgeScroll_.Stop();
  // The target is taken from the pointer and not from dropItem_, which may still name an earlier
  // row when the pointer has moved on to one that refused the set. Beside the rows it is the
  // container.
  QTreeWidgetItem* row = itemAt(event->position().toPoint());
  const ItemHandle target = row ? ItemHandle(ItemOfRow(row)) : container_;
  SetDropTarget(nullptr);
  drop_.Drop(this, target, event);
}
