// Tree and lists of places.
#include "app/exchange/place_views.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include "app/exchange/glyph_text.h"

namespace {

constexpr int kItemRole = Qt::UserRole + 1;

QStringList ListHeaders(ListViewClass kind) {
  if (kind == ListViewClass::Variable) return {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Size")};
  return {QStringLiteral("Name")};
}

void Bind(QTreeWidgetItem* row, ExchangeItem* item) {
  row->setData(0, kItemRole, QVariant::fromValue(static_cast<void*>(item)));
  row->setText(0, HandheldToQString(item->GetDisplayName()));
}

}  // namespace

ExchangeItem* ItemOfRow(const QTreeWidgetItem* row) {
  return row ? static_cast<ExchangeItem*>(row->data(0, kItemRole).value<void*>()) : nullptr;
}

void HandheldNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  auto* item = static_cast<ExchangeItem*>(index.data(kItemRole).value<void*>());
  if (index.column() != 0 || !item || !item->Glyphs()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The style draws the background, selection and icon; the name is ours.
  QStyleOptionViewItem styled = option;
  initStyleOption(&styled, index);
  styled.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &styled, painter, widget);
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &styled, widget);
  const bool selected = option.state & QStyle::State_Selected;
  const QColor ink = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  PaintHandheldText(*painter, item->Glyphs(), item->GetDisplayName(), textRect, ink);
}

QSize HandheldNameDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  auto* item = static_cast<ExchangeItem*>(index.data(kItemRole).value<void*>());
  if (index.column() == 0 && item && item->Glyphs()) {
    const QSize text = HandheldTextSize(item->Glyphs(), item->GetDisplayName(), option.fontMetrics);
    size = size.expandedTo(QSize(text.width() + 24, text.height() + 4));
  }
  return size;
}

PlaceTree::PlaceTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setItemDelegate(new HandheldNameDelegate(this));
  rest_.setSingleShot(true);
  rest_.setInterval(kKeyRestMs);
  connect(&rest_, &QTimer::timeout, this, &PlaceTree::ActOnSelection);
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentChanged(current); });
  connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* node) {
    if (ExchangeItem* item = ItemOfRow(node)) item->Refresh();
  });
}

PlaceTree::~PlaceTree() {
  // The root's selection may be the root itself: dropping it lets the tree go.
  if (root_) root_->SetSelectedItem(ItemHandle());
}

void PlaceTree::SetRoot(const ItemHandle& root) {
  if (root_) root_->SetSelectedItem(ItemHandle());
  listeners_.clear();
  clear();
  nodes_.clear();
  root_ = root;
  if (!root_) return;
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
        if (QTreeWidgetItem* node = NodeOf(item.get())) node->sortChildren(0, Qt::AscendingOrder);
      }));
  QTreeWidgetItem* top = AddNode(invisibleRootItem(), root_);
  top->setExpanded(true);
}

QTreeWidgetItem* PlaceTree::NodeOf(const ExchangeItem* item) const {
  auto found = nodes_.find(item);
  return found == nodes_.end() ? nullptr : found->second;
}

QTreeWidgetItem* PlaceTree::AddNode(QTreeWidgetItem* parent, const ItemHandle& item) {
  auto* node = new QTreeWidgetItem();
  Bind(node, item.get());
  node->setChildIndicatorPolicy(item->CanExpand() ? QTreeWidgetItem::ShowIndicator
                                                  : QTreeWidgetItem::DontShowIndicatorWhenChildless);
  // Siblings in the items' own order.
  int at = parent->childCount();
  for (int i = 0; i < parent->childCount(); ++i) {
    ExchangeItem* sibling = ItemOfRow(parent->child(i));
    if (sibling && ExchangeCompareItems(*item, *sibling) < 0) {
      at = i;
      break;
    }
  }
  parent->insertChild(at, node);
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
  delete node;
}

void PlaceTree::OnCurrentChanged(QTreeWidgetItem* current) {
  if (!current) return;
  if (fromKeyboard_) {
    if (opensOnRest_) rest_.start();
    return;
  }
  ActOnSelection();
}

void PlaceTree::ActOnSelection() {
  rest_.stop();
  ItemHandle item(ItemOfRow(currentItem()));
  if (!item) return;
  if (root_) root_->SetSelectedItem(item);
  item->Select();
}

void PlaceTree::keyPressEvent(QKeyEvent* event) {
  fromKeyboard_ = true;
  // Home and End move the selection without opening the node they reach.
  opensOnRest_ = event->key() != Qt::Key_Home && event->key() != Qt::Key_End;
  rest_.stop();
  QTreeWidget::keyPressEvent(event);
  fromKeyboard_ = false;
}

void PlaceTree::keyReleaseEvent(QKeyEvent* event) {
  // The rest is counted from the release of the last key.
  if (rest_.isActive()) rest_.start();
  QTreeWidget::keyReleaseEvent(event);
}

PlaceList::PlaceList(ListViewClass kind, QWidget* parent) : QTreeWidget(parent), kind_(kind) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setHeaderLabels(ListHeaders(kind));
  setItemDelegate(new HandheldNameDelegate(this));
}

void PlaceList::SetContainer(const ItemHandle& container) {
  listeners_.clear();
  container_ = container;
  if (container_) {
    auto refill = [this](const ItemHandle& item) {
      if (item && (item == container_ || item->Parent() == container_.get())) Fill();
    };
    for (int code : {ItemEvent::kAdded, ItemEvent::kRemoved, ItemEvent::kChanged, ItemEvent::kChildrenChanged,
                     ItemEvent::kChildrenListed})
      listeners_.push_back(std::make_unique<FunctionListener>(container_.get(), code, refill));
  }
  Fill();
}

void PlaceList::Fill() {
  clear();
  if (!container_) return;
  const int columns = columnCount();
  std::vector<ExchangeItem*> rows;
  for (const ItemHandle& child : container_->Children()) {
    if (child && child != container_->Placeholder() && !child->IsHidden()) rows.push_back(child.get());
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](ExchangeItem* a, ExchangeItem* b) { return ExchangeCompareItems(*a, *b) < 0; });
  QList<QTreeWidgetItem*> made;
  made.reserve(static_cast<qsizetype>(rows.size()));
  for (ExchangeItem* item : rows) {
    auto* row = new QTreeWidgetItem();
    Bind(row, item);
    for (int column = 1; column < columns; ++column) row->setText(column, HandheldToQString(item->GetColumnText(column)));
    made.push_back(row);
  }
  addTopLevelItems(made);
}
