// The tree of places and the lists of a place's contents: report-style QTreeWidgets whose
// nodes and rows carry their item and paint its name with the handheld glyphs.
#pragma once

#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/model/exchange_item.h"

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

// The item a node or row carries.
ExchangeItem* ItemOfRow(const QTreeWidgetItem* row);

// The tree of places: one node per shown item, kept in step with the item events at the root.
// A selection made with the keyboard acts after 500 ms of rest; one made with the mouse at once.
class PlaceTree : public QTreeWidget {
 public:
  explicit PlaceTree(QWidget* parent = nullptr);
  ~PlaceTree() override;
  void SetRoot(const ItemHandle& root);
  QTreeWidgetItem* NodeOf(const ExchangeItem* item) const;
  // Acts on the current node at once (what the rest timer does).
  void ActOnSelection();
  static constexpr int kKeyRestMs = 500;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const ItemHandle& item);
  void AddChildren(QTreeWidgetItem* node, ExchangeItem& item);
  void RemoveNode(const ExchangeItem* item);
  void OnCurrentChanged(QTreeWidgetItem* current);

  ItemHandle root_;
  std::map<const ExchangeItem*, QTreeWidgetItem*> nodes_;
  std::vector<std::unique_ptr<ItemListener>> listeners_;
  QTimer rest_;
  bool fromKeyboard_ = false;
  bool opensOnRest_ = false;
};

// The list of a container's children, in the columns of its class.
class PlaceList : public QTreeWidget {
 public:
  PlaceList(ListViewClass kind, QWidget* parent = nullptr);
  void SetContainer(const ItemHandle& container);
  ListViewClass Kind() const { return kind_; }
  const ItemHandle& Container() const { return container_; }

 private:
  void Fill();
  ListViewClass kind_;
  ItemHandle container_;
  std::vector<std::unique_ptr<ItemListener>> listeners_;
};
