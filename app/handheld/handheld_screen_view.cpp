// The viewer widget: presents, pen and key input, the 30 ms timer tick.
#include "app/handheld/handheld_screen_view.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QMouseEvent>
#include <QPainter>

#include "app/handheld/handheld_image.h"
#include "storage/sys_services.h"
#include "ui/host_keys.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 240;

bool g_breakRequested = false;

void Post(const UiMessage& m) {
  if (MessageQueue* q = UiGetMessageQueue()) q->Push(m);
}

}  // namespace

HandheldScreenView::HandheldScreenView(int zoom, QWidget* parent)
    : QWidget(parent), zoom_(std::max(zoom, 1)), image_(kWidth, kHeight, QImage::Format_RGB32) {
  image_.fill(Qt::white);
  setFixedSize(kWidth * zoom_, kHeight * zoom_);
  setFocusPolicy(Qt::StrongFocus);
  setWindowTitle(QStringLiteral("Handheld screen"));
  ticker_.setInterval(30);
  QObject::connect(&ticker_, &QTimer::timeout, [] {
    if (MessageQueue* q = UiGetMessageQueue()) q->Tick();
  });
  ticker_.start();
  shown_ = this;
}

HandheldScreenView::~HandheldScreenView() {
  if (shown_ == this) shown_ = nullptr;
}

void HandheldScreenView::ClientSize(int* width, int* height) const {
  *width = this->width() / zoom_;
  *height = this->height() / zoom_;
}

void HandheldScreenView::Present(const uint8_t* rows, int stride, int width, int height, const UiRect& part,
                                 int offsetX, int offsetY) {
  const QPoint offset(offsetX, offsetY);
  QRect changed(part.left, part.top, part.Width(), part.Height());
  if (image_.size() != QSize(width, height) || offset != offset_) {
    image_ = HandheldRowsToImage(rows, stride, width, height);
    offset_ = offset;
    changed = rect();
  } else {
    changed &= image_.rect();
    if (changed.isEmpty()) return;
    HandheldRowsIntoImage(rows, stride, changed, &image_);
    changed = QRect((changed.topLeft() + offset_) * zoom_, changed.size() * zoom_);
  }
  // The handheld draws while it works, and no event loop runs then to paint a later update:
  // what is drawn reaches the window now, as the handheld's own screen would show it (a
  // synchronous paint dispatches no input). Presents that come faster than the pause between
  // paints are gathered and painted together.
  heldBack_ |= changed;
  if (!isVisible() || painting_) {
    update(changed);
    return;
  }
  if (!sincePaint_.isValid() || sincePaint_.elapsed() >= kPaintPauseMs) {
    PaintHeldBack();
  } else {
    // The loop paints it when it runs; a clock reading or a break poll shows it sooner.
    update(changed);
  }
}

void HandheldScreenView::PaintHeldBack() {
  const QRect part = heldBack_;
  heldBack_ = QRect();
  sincePaint_.start();
  repaint(part);
}

void HandheldScreenView::ShowHeldBack() {
  HandheldScreenView* view = shown_;
  if (view && !view->heldBack_.isEmpty() && view->isVisible() && !view->painting_ &&
      view->sincePaint_.elapsed() >= kPaintPauseMs)
    view->PaintHeldBack();
}

void HandheldScreenView::paintEvent(QPaintEvent* event) {
  painting_ = true;
  QPainter painter(this);
  painter.fillRect(rect(), Qt::lightGray);
  painter.drawImage(QRect(offset_ * zoom_, image_.size() * zoom_), image_);
  if ((QRegion(heldBack_) - event->region()).isEmpty()) heldBack_ = QRect();
  painting_ = false;
}

UiPoint HandheldScreenView::ScreenPoint(const QPoint& p) const {
  UiPoint out;
  out.SetClamped(p.x() / zoom_ - offset_.x(), p.y() / zoom_ - offset_.y());
  return out;
}

void HandheldScreenView::PostPen(uint16_t type, const QPoint& at) {
  UiMessage m;
  m.type = type;
  m.SetPoint(ScreenPoint(at));
  Post(m);
}

void HandheldScreenView::NoteBreakKey() {
  if (SysBusyFlag()) g_breakRequested = true;
}

bool HandheldScreenView::TakeBreakRequest() {
  const bool requested = g_breakRequested;
  g_breakRequested = false;
  return requested;
}

void HandheldScreenView::mousePressEvent(QMouseEvent* e) {
  NoteBreakKey();
  PostPen(kUiMsgPenDown, e->position().toPoint());
}
void HandheldScreenView::mouseMoveEvent(QMouseEvent* e) { PostPen(kUiMsgPenMove, e->position().toPoint()); }
void HandheldScreenView::mouseReleaseEvent(QMouseEvent* e) { PostPen(kUiMsgPenUp, e->position().toPoint()); }

uint16_t HandheldScreenView::KeyCode(int key, const QString& text) {
  switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Delete: return 600;
    case Qt::Key_Home: return 602;
    case Qt::Key_End: return 603;
    case Qt::Key_PageUp: return 604;
    case Qt::Key_PageDown: return 605;
    case Qt::Key_Up: return 606;
    case Qt::Key_Down: return 607;
    case Qt::Key_Left: return 608;
    case Qt::Key_Right: return 609;
    default: break;
  }
  // Printable ASCII is its own handheld code; other characters are not typed.
  if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() < 0x7F) return text[0].unicode();
  return 0;
}

void HandheldScreenView::keyPressEvent(QKeyEvent* e) {
  // The handheld has no keyboard of its own: F2 shows or hides the soft one,
  // whose keys type into the fields with the pen.
  if (e->key() == Qt::Key_F2) {
    UiPressKeyboardKey();
    return;
  }
  // F10 is the handheld's menu key: it highlights the first item of the bar.
  if (e->key() == Qt::Key_F10) {
    UiPressMenuKey();
    return;
  }
  const uint16_t code = KeyCode(e->key(), e->text());
  if (code == 27) NoteBreakKey();
  if (code == 0) {
    QWidget::keyPressEvent(e);
    return;
  }
  UiPressKey(code);
}

void HandheldScreenView::closeEvent(QCloseEvent* e) {
  UiPostQuitRequest();
  UiSystemRequestQuit();
  QWidget::closeEvent(e);
}
