// Answering a modal dialog from a test: the answer runs once the dialog of the wanted class is
// the active modal widget, from the event loop that the dialog's own exec() runs, whenever that
// happens. A test never waits forever on a dialog: when none of the class came within the
// deadline, or the answered one is still open a deadline after its answer, the test fails with
// the dialog's class and title, and a dialog left open is rejected so that its exec() returns.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cxxabi.h>
#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>

namespace when_modal {

// Generous, for the sanitized build on a busy machine: a passing test never comes near them.
inline constexpr int kArrivalMs = 30000;
inline constexpr int kCloseMs = 30000;

inline std::string TypeName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

inline std::string CurrentTest() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

}  // namespace when_modal

template <class W>
void WhenModal(const std::function<void(W*)>& answer) {
  struct Watch {
    // Dropped as soon as the watch ends: what the answer holds (items, handles) must not
    // outlive the test, and the timer itself is deleted only by a later turn of the loop.
    std::function<void(W*)> answer;
    std::string wanted = when_modal::TypeName(typeid(W));
    std::string test = when_modal::CurrentTest();
    QElapsedTimer clock;
    QPointer<QWidget> answered;  // null again once the answered dialog is deleted
    bool wasAnswered = false;
    bool done = false;
  };
  auto* timer = new QTimer;
  auto watch = std::make_shared<Watch>();
  watch->answer = answer;
  watch->clock.start();
  auto finish = [timer, watch] {
    watch->done = true;
    watch->answer = nullptr;
    timer->stop();
    timer->deleteLater();
  };
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, watch, finish] {
    if (watch->done) return;
    if (watch->test != when_modal::CurrentTest()) {
      // The test that waited has ended: its dialog came and closed, or it failed.
      if (!watch->wasAnswered) {
        ADD_FAILURE() << "a " << watch->wanted << " dialog awaited by " << watch->test << " never came";
      } else if (watch->answered && watch->answered->isVisible()) {
        ADD_FAILURE() << "a " << watch->wanted << " dialog answered in " << watch->test << " outlived it";
      }
      finish();
      return;
    }
    if (!watch->wasAnswered) {
      if (auto* widget = dynamic_cast<W*>(QApplication::activeModalWidget())) {
        watch->answered = widget;
        watch->wasAnswered = true;
        watch->clock.restart();
        watch->answer(widget);
        // The answer may have closed and deleted the dialog already; otherwise the watch ends
        // when the dialog does, before its exec() returns to the test.
        if (!watch->answered || !watch->answered->isVisible()) {
          finish();
        } else {
          if (auto* dialog = qobject_cast<QDialog*>(widget)) QObject::connect(dialog, &QDialog::finished, timer, finish);
          QObject::connect(widget, &QObject::destroyed, timer, finish);
        }
      } else if (watch->clock.elapsed() > when_modal::kArrivalMs) {
        ADD_FAILURE() << "no " << watch->wanted << " dialog became the active modal widget within "
                      << when_modal::kArrivalMs / 1000 << " s";
        finish();
      }
      return;
    }
    if (!watch->answered || !watch->answered->isVisible()) {
      finish();
    } else if (watch->clock.elapsed() > when_modal::kCloseMs) {
      ADD_FAILURE() << "the " << watch->answered->metaObject()->className() << " dialog \""
                    << watch->answered->windowTitle().toStdString() << "\" was still open "
                    << when_modal::kCloseMs / 1000 << " s after the test answered it";
      QWidget* open = watch->answered;
      finish();
      if (auto* dialog = qobject_cast<QDialog*>(open)) {
        dialog->reject();
      } else {
        open->close();
      }
    }
  });
  timer->start();
}

// Takes name (a file, or with an empty name the folder itself) in folder of a file dialog and
// accepts it. The name goes straight into the dialog's name field: selectFile() leaves the field
// alone once it has the focus, which depends on how soon the window system activated the dialog,
// and accept() then has nothing to take and leaves the dialog open.
inline void AnswerFileDialog(QFileDialog* files, const QString& folder, const QString& name) {
  files->setDirectory(folder);
  auto* field = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(field, nullptr) << "the file dialog has no name field";
  field->setText(name.isEmpty() ? folder : name);
  QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
}
