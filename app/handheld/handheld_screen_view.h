// HandheldScreenView: a widget that shows the window system's 160 x 240
// screen scaled by a whole-number zoom, and turns the mouse and keys into
// the window system's pen and key messages; F2 shows or hides the soft
// keyboard and F10 is the menu key.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include "ui/lcd_screen.h"

class HandheldScreenView : public QWidget, public LcdHost {
 public:
  // The shortest time between two paints of what the handheld presents, in milliseconds.
  static constexpr int kPaintPauseMs = 20;

  explicit HandheldScreenView(int zoom = 2, QWidget* parent = nullptr);
  ~HandheldScreenView() override;

  // The screen's client size in screen pixels (the widget's size over the zoom).
  void ClientSize(int* width, int* height) const override;
  // Copies the presented part of the screen into the widget's image and paints it into the
  // window at once (no input is dispatched meanwhile), or, within the pause after the last
  // paint, holds it back for the next one.
  void Present(const uint8_t* rows, int stride, int width, int height, const UiRect& part, int offsetX,
               int offsetY) override;

  const QImage& Image() const { return image_; }
  int Zoom() const { return zoom_; }
  // The screen point under a widget point.
  UiPoint ScreenPoint(const QPoint& widgetPoint) const;
  // The key code of a key event for the window system (0: none).
  static uint16_t KeyCode(int qtKey, const QString& text);
  // True once Escape or a pen press came while the handheld was busy with a long computation;
  // cleared by the reading.
  static bool TakeBreakRequest();
  // Paints what the latest view held back once the pause after its last paint is over. A busy
  // wait or a long computation runs no event loop, so the program calls this when the
  // handheld reads its clock or polls the break key: the last drawing before a wait shows
  // during the wait.
  static void ShowHeldBack();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void PostPen(uint16_t type, const QPoint& at);
  void PaintHeldBack();
  static void NoteBreakKey();

  int zoom_;
  QImage image_;
  QPoint offset_;  // where the screen's top-left pixel lies, in screen pixels
  QTimer ticker_;
  bool painting_ = false;
  QRect heldBack_;             // presented but not yet painted, in widget pixels
  QElapsedTimer sincePaint_;   // since the last paint of what was presented
  static inline HandheldScreenView* shown_ = nullptr;  // the latest view made
};
