// Answering a modal dialog from a test: the answer runs once the dialog of the wanted class is
// the active modal widget, from the event loop that the dialog's own exec() runs.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <functional>

template <class W>
void WhenModal(const std::function<void(W*)>& answer) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (auto* widget = dynamic_cast<W*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      answer(widget);
    }
  });
  timer->start();
}
