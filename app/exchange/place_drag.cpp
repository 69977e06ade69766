// Drag sources and drop targets of the views of places.
#include "app/exchange/place_drag.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>
#include <utility>

#include "app/exchange/place_views.h"
#include "app/model/drag_packages.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"

namespace {

DragLoop& Loop() {
  static DragLoop loop;
  return loop;
}

// Set while this program runs a drag started with the right button: Qt's own drag loop reports
// no button on the drop once it is released.
bool rightDragRunning = false;

}  // namespace

// ---- the set under a drag

bool DropSet::Take(TLExchangeDocument& document, const QMimeData* data) {
  Clear();
  if (!data) return false;
  // The package wins: a package naming no live set of this process is refused outright, so
  // nothing is read through another process's data.
  if (data->hasFormat(QString::fromLatin1(kItemPackageMimeType))) {
    set_ = ExchangePackageSet(data);
    return set_ != nullptr;
  }
  if (!ExchangeAcceptsDroppedFiles(data)) return false;
  owned_ = ExchangeItemSetFromDroppedFiles(document, data);
  if (!owned_ || owned_->IsEmpty()) {
    owned_.reset();
    return false;
  }
  set_ = owned_.get();
  return true;
}

void DropSet::Clear() {
  set_ = nullptr;
  owned_.reset();
}

void DropSet::Drop(QAbstractScrollArea* view, const ItemHandle& target, QDropEvent* event) {
  // Out of the view first: the transfer may run the event loop.
  const std::unique_ptr<ItemSet> owned = std::move(owned_);
  ItemSet* set = std::exchange(set_, nullptr);
  Qt::DropAction effect = Qt::IgnoreAction;
  if (set && target) effect = PlaceDropEffect(*set, target, event->modifiers(), event->possibleActions());
  if (effect != Qt::IgnoreAction) {
    effect = IsRightButtonDrop(event)
                 ? DropItemsWithMenu(view, *set, target, effect, event->possibleActions(),
                                     view->viewport()->mapToGlobal(event->position().toPoint()))
                 : DropItems(*set, target, effect);
  }
  AnswerDrag(event, effect);
}

// ---- drops

Qt::DropAction PlaceDropEffect(const ItemSet& set, const ItemHandle& target, Qt::KeyboardModifiers keys,
                               Qt::DropActions allowed) {
  if (!target || !ExchangeCanDropOrPaste(set, target)) return Qt::IgnoreAction;
  const Qt::DropAction effect = ExchangeDropEffect(set, target, keys);
  if (effect == Qt::IgnoreAction || (allowed & effect)) return effect;
  // A link is made as a copy anyway, and a source that refuses a move may still give a copy.
  return (allowed & Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
}

Qt::DropAction DropItems(ItemSet& set, const ItemHandle& target, Qt::DropAction effect) {
  const TransferMode mode = ExchangeModeOfEffect(effect);
  if (mode == TransferMode::None || !target || !target->Document()) return Qt::IgnoreAction;
  set.SetMode(mode);
  return target->Document()->RunTransfer(set, target) ? effect : Qt::IgnoreAction;
}

Qt::DropAction DropItemsWithMenu(QWidget* view, ItemSet& set, const ItemHandle& target, Qt::DropAction effect,
                                 Qt::DropActions allowed, QPoint globalPos) {
  QMenu menu(view);
  for (const DropMenuEntry& entry : ExchangeDropMenu(set, target, effect, allowed)) {
    if (entry.id < 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromStdString(entry.text));
    action->setData(entry.id);
    if (entry.isDefault) menu.setDefaultAction(action);
  }
  QAction* chosen = menu.exec(globalPos);
  const Qt::DropAction choice = chosen ? ExchangeEffectOfMenuId(chosen->data().toInt()) : Qt::IgnoreAction;
  return choice == Qt::IgnoreAction ? Qt::IgnoreAction : DropItems(set, target, choice);
}

void AnswerDrag(QDropEvent* event, Qt::DropAction effect) {
  event->setDropAction(effect);
  event->setAccepted(effect != Qt::IgnoreAction);
}

bool IsRightButtonDrop(const QDropEvent* event) {
  return (event && (event->buttons() & Qt::RightButton)) || rightDragRunning;
}

// ---- scrolling near the edges

DragEdgeScroll::DragEdgeScroll(QAbstractScrollArea* view) : view_(view) {
  timer_.setInterval(kIntervalMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
}

QPoint DragEdgeScroll::Direction(QPoint at) const {
  const QRect area = view_->viewport()->rect();
  if (!area.contains(at)) return {};
  auto axis = [](int from, int low, int high) { return from - low < kMargin ? -1 : high - from < kMargin ? 1 : 0; };
  return {axis(at.x(), area.left(), area.right()), axis(at.y(), area.top(), area.bottom())};
}

void DragEdgeScroll::Follow(QPoint at) {
  at_ = at;
  if (Direction(at).isNull()) {
    timer_.stop();
  } else if (!timer_.isActive()) {
    timer_.start();
  }
}

void DragEdgeScroll::Step() {
  const QPoint direction = Direction(at_);
  bool moved = false;
  for (const auto& [bar, step] : {std::make_pair(view_->horizontalScrollBar(), direction.x()),
                                  std::make_pair(view_->verticalScrollBar(), direction.y())}) {
    if (step == 0) continue;
    const int before = bar->value();
    bar->triggerAction(step < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    moved = moved || bar->value() != before;
  }
  if (!moved) timer_.stop();
}

// ---- drags

void SetDragLoop(DragLoop loop) { Loop() = std::move(loop); }

Qt::DropAction RunItemDrag(QWidget* view, TLExchangeDocument& document, const std::vector<ItemHandle>& items,
                           bool rightButton) {
  ItemSet set;
  for (const ItemHandle& item : items) {
    if (item && (item->CanDrag() || item->CanCopy() || item->CanMove())) set.Add(item);
  }
  if (set.IsEmpty()) return Qt::IgnoreAction;
  Qt::DropActions allowed = Qt::CopyAction | Qt::LinkAction;
  if (set.CanMoveAll()) allowed |= Qt::MoveAction;
  // The drag owns its data; the data refers to the set, which outlives both.
  auto* data = new ExchangeDragSource(document, set, ExchangeExportFolder());
  QDrag drag(view);
  drag.setMimeData(data);
  const ItemHandle& first = set.Items().front();
  drag.setPixmap(ItemImage(first->GetImage(), first->GetImage(), false).pixmap(32, 32));
  const bool wasRight = std::exchange(rightDragRunning, rightButton);
  const Qt::DropAction action = Loop() ? Loop()(drag, allowed) : drag.exec(allowed, Qt::CopyAction);
  rightDragRunning = wasRight;
  // A drop inside the program moved the items itself; only a move into the file manager leaves
  // their deletion to the drag.
  data->Finish(drag.target() ? Qt::CopyAction : action);
  return action;
}

// ---- the right button

void RightButtonDrag::Press(QPoint at) {
  held_ = true;
  press_ = at;
  menu_.reset();
}

bool RightButtonDrag::Move(const QMouseEvent* event) {
  if (!held_ || !(event->buttons() & Qt::RightButton)) return false;
  if ((event->position().toPoint() - press_).manhattanLength() < QApplication::startDragDistance()) return false;
  held_ = false;
  menu_.reset();
  return true;
}

bool RightButtonDrag::Defer(const QContextMenuEvent* event) {
  if (!held_ || event->reason() != QContextMenuEvent::Mouse) return false;
  menu_ = std::make_pair(event->pos(), event->globalPos());
  return true;
}

void RightButtonDrag::Release(QWidget* viewport, Qt::KeyboardModifiers keys) {
  held_ = false;
  if (const auto menu = std::exchange(menu_, std::nullopt)) {
    QContextMenuEvent asked(QContextMenuEvent::Mouse, menu->first, menu->second, keys);
    QCoreApplication::sendEvent(viewport, &asked);
  }
}
