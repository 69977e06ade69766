// Dragging items out of the trees and lists, and dropping items or files from the file manager
// onto them: what the two kinds of view share.
#pragma once

#include <QPoint>
#include <QTimer>
#include <Qt>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/model/item_handle.h"
#include "app/model/item_set.h"

class QAbstractScrollArea;
class QContextMenuEvent;
class QDrag;
class QDropEvent;
class QMimeData;
class QMouseEvent;
class QWidget;
class TLExchangeDocument;

// The set a view is dragged over: the set of a drag of this program (named by its package), or
// one made from the files the file manager drops, which the view owns.
class DropSet {
 public:
  // From the data of a drag entering the view: the package wins, else droppable files. False
  // when the data gives no set.
  bool Take(TLExchangeDocument& document, const QMimeData* data);
  void Clear();
  ItemSet* Get() const { return set_; }
  // The drop onto target (none refuses it): the set is taken out of the view; the effect the
  // keys and the source allow is asked for in a menu after a right-button drag, then the
  // transfer runs; the event is answered with the effect done.
  void Drop(QAbstractScrollArea* view, const ItemHandle& target, QDropEvent* event);

 private:
  ItemSet* set_ = nullptr;
  std::unique_ptr<ItemSet> owned_;
};

// The effect of a drop of set onto target with the drop event's keys, limited to what the drag
// allows (a move the source does not allow becomes a copy when it allows that); none when the
// target cannot take the set.
Qt::DropAction PlaceDropEffect(const ItemSet& set, const ItemHandle& target, Qt::KeyboardModifiers keys,
                               Qt::DropActions allowed);

// The drop: the set's mode from the effect, then the transfer into target. The effect when the
// transfer succeeded, else none.
Qt::DropAction DropItems(ItemSet& set, const ItemHandle& target, Qt::DropAction effect);
// The drop of a right-button drag: "Move To Here" / "Copy To Here" / "Cancel" at the point,
// the default entry following effect; the chosen entry's drop.
Qt::DropAction DropItemsWithMenu(QWidget* view, ItemSet& set, const ItemHandle& target, Qt::DropAction effect,
                                 Qt::DropActions allowed, QPoint globalPos);
// Whether a drop event ends a drag started with the right button (its buttons say so, or the
// drag is this program's own right-button drag).
bool IsRightButtonDrop(const QDropEvent* event);
// Answers a drag event with an effect: accepted unless none.
void AnswerDrag(QDropEvent* event, Qt::DropAction effect);

// Scrolls a view while a drag rests near an edge of its viewport: a step toward that edge every
// 50 ms, until the drag moves away, leaves or drops, or the view can scroll no further.
class DragEdgeScroll {
 public:
  explicit DragEdgeScroll(QAbstractScrollArea* view);
  // The drag is at point at (viewport coordinates).
  void Follow(QPoint at);
  void Stop() { timer_.stop(); }
  bool Running() const { return timer_.isActive(); }
  static constexpr int kMargin = 16;
  static constexpr int kIntervalMs = 50;

 private:
  // The direction to scroll in at at: -1, 0 or 1 on each axis.
  QPoint Direction(QPoint at) const;
  void Step();

  QAbstractScrollArea* view_;
  QTimer timer_;
  QPoint at_;
};

// Drags the items that may go (dragged, copied or moved) out of view, under the pointer the
// image of the first: copy and link allowed, move too when every item may move. The files the
// drag exported are removed at its end, and items moved into the file manager deleted. Nothing
// for an empty set.
Qt::DropAction RunItemDrag(QWidget* view, TLExchangeDocument& document, const std::vector<ItemHandle>& items,
                           bool rightButton);
// The loop of a drag: QDrag::exec unless replaced (tests without a window system drop by hand).
using DragLoop = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions allowed)>;
void SetDragLoop(DragLoop loop);

// A drag with the right button, which Qt does not start itself: the press is remembered, a move
// past the drag distance starts the drag, and the context menu the press asked for waits for
// the release, showing only when no drag started.
class RightButtonDrag {
 public:
  void Press(QPoint at);
  // True when this move starts a drag from the press point.
  bool Move(const QMouseEvent* event);
  // True when the context menu must wait for the release (the button is still down).
  bool Defer(const QContextMenuEvent* event);
  // On the release: the menu that waited, if one did, is asked of the view again.
  void Release(QWidget* viewport, Qt::KeyboardModifiers keys);
  QPoint PressPoint() const { return press_; }

 private:
  bool held_ = false;
  QPoint press_;
  std::optional<std::pair<QPoint, QPoint>> menu_;  // local and global point
};
