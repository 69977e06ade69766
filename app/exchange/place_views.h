// The tree of places and the lists of a place's contents: report-style QTreeWidgets whose
// nodes and rows carry their item and paint its name with the handheld glyphs.
#pragma once

#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/exchange/commands.h"
#include "app/exchange/place_drag.h"
#include "app/model/exchange_item.h"

class QMenu;

// Paints column 0 with the row's item label in handheld glyphs; an item without a glyph
// library falls back to the view's own text drawing.
class HandheldNameDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Calls a function for each event of one code at the root of an item's tree.
class FunctionListener : public ItemListener {
 public:
  FunctionListener(ExchangeItem* item, int code, std::function<void(const ItemHandle&)> handler)
      : ItemListener(item, code), handler_(std::move(handler)) {}
  void OnEvent(int, const ItemHandle& item) override { handler_(item); }

 private:
  std::function<void(const ItemHandle&)> handler_;
};

// The icon of an item's image index (none out of range), with the image of another index in
// the selected state, and the link mark over its lower left corner when overlay holds.
QIcon ItemImage(int index, int selected, bool overlay);

// The item a node or row carries.
ExchangeItem* ItemOfRow(const QTreeWidgetItem* row);

// Whether a node or row is drawn dimmed as cut.
bool RowIsCut(const QTreeWidgetItem* row);
// Whether a node or row is drawn as the target of a drag.
bool RowIsDropTarget(const QTreeWidgetItem* row);

// The tree of places: one node per shown item, kept in step with the item events at the root.
// A selection made with the keyboard acts after 500 ms of rest; one made with the mouse at once.
class PlaceTree : public QTreeWidget {
 public:
  explicit PlaceTree(QWidget* parent = nullptr, ExchangeCommands* commands = nullptr);
  ~PlaceTree() override;
  void SetRoot(const ItemHandle& root);
  QTreeWidgetItem* NodeOf(const ExchangeItem* item) const;
  // Acts on the current node at once (what the rest timer does).
  void ActOnSelection();
  const ViewSelection& Selection() const { return selection_; }
  // The context menu of a node's item as it would show (entries trimmed, states updated while
  // the node's item is the commands' context); none when the item has no menu.
  std::unique_ptr<QMenu> ContextMenuFor(QTreeWidgetItem* node);
  // The tree's own command: expands or collapses the node.
  void OpenOrClose(QTreeWidgetItem* node);
  // The width the shown nodes take, indentation included.
  int NamesWidth() const { return sizeHintForColumn(0); }
  static constexpr int kKeyRestMs = 500;

  // Drags a node's item out of the tree (what a drag with either button starts).
  void DragNode(QTreeWidgetItem* node, bool rightButton);
  // The item of the node a drag shows as its target; none outside a drag.
  ExchangeItem* DropTarget() const { return dropItem_.get(); }
  // A drag resting this long over a collapsed node opens it.
  static constexpr int kHoverExpandMs = 2000;
  bool HoverTimerRunning() const { return hover_.isActive(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supported) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const ItemHandle& item);
  void AddChildren(QTreeWidgetItem* node, ExchangeItem& item);
  void RemoveNode(const ExchangeItem* item);
  void SortChildren(QTreeWidgetItem* node);
  void OnCurrentChanged(QTreeWidgetItem* current);
  void SelectNode(QTreeWidgetItem* node);
  void SetDropTarget(QTreeWidgetItem* node);
  void OnHoverRested();

  ItemHandle root_;
  ExchangeCommands* commands_;
  FixedSelection selection_;
  std::map<const ExchangeItem*, QTreeWidgetItem*> nodes_;
  std::vector<std::unique_ptr<ItemListener>> listeners_;
  QTimer rest_;
  bool fromKeyboard_ = false;
  bool opensOnRest_ = false;
  // Dragging and dropping.
  DropSet drop_;
  ItemHandle dropItem_;
  QTimer hover_;
  QPoint hoverPoint_;
  RightButtonDrag rightDrag_;
  DragEdgeScroll edgeScroll_;
};

// The list of a container's children, in the columns of its class.
class PlaceList : public QTreeWidget, public ViewSelection {
 public:
  PlaceList(ListViewClass kind, QWidget* parent = nullptr, ExchangeCommands* commands = nullptr);
  ~PlaceList() override;
  void SetContainer(const ItemHandle& container);
  // Lets go of the container and of the commands: the list shows nothing and follows nothing
  // until it is deleted (a list replaced from inside one of its own events).
  void Detach();
  ListViewClass Kind() const { return kind_; }
  QTreeWidgetItem* RowOf(const ExchangeItem* item) const;

  // The selection: the selected items in the order they were selected, the focus item (the
  // container while nothing is selected).
  std::vector<ItemHandle> Items() const override;
  ItemHandle Item() const override;
  ItemHandle Container() const override { return container_; }

  // The context menu of a row's item, or of the container for none (the background menu).
  std::unique_ptr<QMenu> ContextMenuFor(QTreeWidgetItem* row);
  // Opens the current row's item when it is selected, else the container.
  void OpenCurrent();

  // Drags the selected rows' items, in row order, out of the list.
  void DragSelection(bool rightButton);
  // The item of the row a drag shows as its target; none outside a drag or over the
  // background.
  ExchangeItem* DropTarget() const { return dropItem_.get(); }

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supported) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Fill();
  QTreeWidgetItem* MakeRow(ExchangeItem* item);
  void SetColumns(QTreeWidgetItem* row, ExchangeItem* item);
  void InsertRow(ExchangeItem* item);
  void RemoveRow(ExchangeItem* item);
  void SortRows();
  void OnSelectionChanged();
  void SetDropTarget(QTreeWidgetItem* row);
  ListViewClass kind_;
  ExchangeCommands* commands_;
  ItemHandle container_;
  std::vector<ItemHandle> selected_;
  std::vector<std::unique_ptr<ItemListener>> listeners_;
  std::map<const ExchangeItem*, QTreeWidgetItem*> rows_;
  // Dragging and dropping.
  DropSet drop_;
  ItemHandle dropItem_;
  RightButtonDrag rightDrag_;
  DragEdgeScroll edgeScroll_;
};

// Builds a menu of entries; each entry's state comes from state (enabled, text), and choosing
// one calls run with its id. Separators stay as they are.
std::unique_ptr<QMenu> MakeCommandMenu(const std::vector<MenuEntry>& entries,
                                       const std::function<bool(int id, std::optional<QString>* text)>& state,
                                       QWidget* parent);
